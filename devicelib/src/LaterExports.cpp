// Exports whose work arrives with later library issues (the file-system writer, check
// disk). They exist now so the DLL exports its whole interface: each checks its handle
// like every export and then fails with cause 0xFF, "Not Implemented : <export>", logged
// without the device.
#include "Library.h"

namespace {

constexpr int kCauseNotImplemented = 0xFF;

int NotImplemented(int function, const char* name) {
    Fail(nullptr, function << 8 | kCauseNotImplemented, "Not Implemented : %s", name);
    return 0;
}

int NotImplemented(int handle, int function, const char* name) {
    if (!CheckHandle(handle, function)) return 0;
    return NotImplemented(function, name);
}

}  // namespace

extern "C" {

int QVAPI Qv02_CheckDisk(int handle, int, CheckDiskProgressProc, int) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnCheckDisk, "Qv02_CheckDisk");
}

}  // extern "C"
