// Exports whose work arrives with later library issues (zones, log-in, sector I/O, the
// file-system writer, check disk, device state). They exist now so the DLL exports its
// whole interface: each checks its handle like every export and then fails with cause
// 0xFF, "Not Implemented : <export>", logged without the device.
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

int QVAPI Qv02_ResetDevice(int handle) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnResetDevice, "Qv02_ResetDevice");
}

int QVAPI Qv02_RefreshWindow(int handle, int) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnRefreshWindow, "Qv02_RefreshWindow");
}

int QVAPI Qv02_UpdateParam(int handle) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnUpdateParam, "Qv02_UpdateParam");
}

int QVAPI Qv02_GetTotalCap(int handle, int*) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnGetTotalCap, "Qv02_GetTotalCap");
}

int QVAPI Qv02_GetSerialNo(int handle, char*, int*) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnGetSerialNo, "Qv02_GetSerialNo");
}

int QVAPI Qv02_GetMinZoneSize(const MinZoneSizeRequest*) {
    EnsureLibraryLoaded();
    return NotImplemented(kFnGetMinZoneSize, "Qv02_GetMinZoneSize");
}

// Answers "not high speed" and, as this export always does, records no error.
int QVAPI Qv02_IsHighSpeed(int) {
    EnsureLibraryLoaded();
    return 0;
}

int QVAPI Qv02_GetZoneInfo(int handle, ZoneInfoTable*) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnGetZoneInfo, "Qv02_GetZoneInfo");
}

int QVAPI Qv02_SetZoneInfo(int handle, const ZoneInfoTable*) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnSetZoneInfo, "Qv02_SetZoneInfo");
}

int QVAPI Qv02_Login(int handle, int, const char*) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnLogin, "Qv02_Login");
}

int QVAPI Qv02_LockDevice(int handle, int) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnLockDevice, "Qv02_LockDevice");
}

int QVAPI Qv02_GetCurLockMode(int handle, int, int*) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnGetCurLockMode, "Qv02_GetCurLockMode");
}

int QVAPI Qv02_ChangePin(int handle, int, const char*, const char*, const char*) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnChangePin, "Qv02_ChangePin");
}

int QVAPI Qv02_GetHint(int handle, int, char*) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnGetHint, "Qv02_GetHint");
}

int QVAPI Qv02_ReadSecByZone(int handle, int, unsigned int, unsigned int, void*) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnReadSecByZone, "Qv02_ReadSecByZone");
}

int QVAPI Qv02_WriteSecByZone(int handle, int, unsigned int, unsigned int, const void*) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnWriteSecByZone, "Qv02_WriteSecByZone");
}

int QVAPI Qv02_ReadUserData(int handle, void*) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnReadUserData, "Qv02_ReadUserData");
}

int QVAPI Qv02_WriteUserData(int handle, const void*) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnWriteUserData, "Qv02_WriteUserData");
}

int QVAPI Qv02_CheckDisk(int handle, int, CheckDiskProgressProc, int) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnCheckDisk, "Qv02_CheckDisk");
}

int QVAPI Qv02_IsWP(const DeviceListEntry*, int*) {
    EnsureLibraryLoaded();
    return NotImplemented(kFnIsWp, "Qv02_IsWP");
}

int QVAPI Qv02_GetWPMode(int handle, int*) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnGetWpMode, "Qv02_GetWPMode");
}

int QVAPI Qv02_SetWP(int handle, int) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnSetWp, "Qv02_SetWP");
}

int QVAPI Qv02_SetLED(int handle, int, int) {
    EnsureLibraryLoaded();
    return NotImplemented(handle, kFnSetLed, "Qv02_SetLED");
}

}  // extern "C"
