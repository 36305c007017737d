#include "DiskLock.h"

namespace {

DWORD g_waitMs = 30000;

// Inquiry fields are blank-padded; a backslash would make the name a path on the NT line.
void AppendField(std::string* name, const char* field) {
    std::string text(field);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    for (char& c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x21 || u > 0x7E || c == '\\') c = '_';
    }
    *name += text;
}

}  // namespace

std::string DiskLockName(const DeviceRecord& device) {
    std::string name = "QrvlLibX.Disk.";
    AppendField(&name, device.vendor);
    name += '.';
    AppendField(&name, device.product);
    return name;
}

DWORD SetDiskLockWait(DWORD milliseconds) {
    const DWORD before = g_waitMs;
    g_waitMs = milliseconds;
    return before;
}

// A kernel object shared between processes, not a touch point of the device or of the user:
// every binding of the library needs the same one, so it is not part of the OS seam.
CDiskLock::CDiskLock(const DeviceRecord& device) {
    mutex_ = CreateMutexA(nullptr, FALSE, DiskLockName(device).c_str());
    if (!mutex_) return;
    const DWORD result = WaitForSingleObject(mutex_, g_waitMs);
    // A process that died inside its chain leaves the mutex abandoned; the disk is then as that
    // chain left it, which the next open can still read (it restores from the temporary copy).
    held_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

CDiskLock::~CDiskLock() {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
}
