// A stand-in for QrvlLibX.dll that only records which entry points were called
// and when it was unloaded, for the binder's load and unload tests. The record
// lives in the process environment (QV_FAKELIB_LOG), so that a test can still
// read it after the binder has unloaded this module. Built once with all 31
// names and once without Qv02_IsHighSpeed (QV_FAKE_MISSING_ONE).
#include <windows.h>

#include <string>

namespace {
void Record(const char* what) {
    char buffer[4096] = {};
    GetEnvironmentVariableA("QV_FAKELIB_LOG", buffer, sizeof(buffer));
    std::string log = buffer;
    log += what;
    log += ';';
    SetEnvironmentVariableA("QV_FAKELIB_LOG", log.c_str());
}
}  // namespace

#define QV_FAKE(name)                                            \
    extern "C" __declspec(dllexport) int __cdecl Qv02_##name() { \
        return Record(#name), 0;                                 \
    }

QV_FAKE(InitLibrary)
QV_FAKE(UninitLibrary)
QV_FAKE(GetLastError)
QV_FAKE(EnumDevice)
QV_FAKE(OpenDevice)
QV_FAKE(CloseDevice)
QV_FAKE(GetMemStatus)
QV_FAKE(CheckDisk)
QV_FAKE(UpdateParam)
QV_FAKE(RefreshWindow)
QV_FAKE(GetTotalCap)
QV_FAKE(IsWP)
QV_FAKE(SetLED)
QV_FAKE(ResetDevice)
QV_FAKE(GetSerialNo)
QV_FAKE(ReadSecByZone)
QV_FAKE(WriteSecByZone)
QV_FAKE(GetZoneInfo)
QV_FAKE(SetZoneInfo)
QV_FAKE(Login)
QV_FAKE(LockDevice)
QV_FAKE(GetCurLockMode)
QV_FAKE(ChangePin)
QV_FAKE(GetHint)
QV_FAKE(MakeFS)
QV_FAKE(GetMinZoneSize)
QV_FAKE(WriteUserData)
QV_FAKE(ReadUserData)
QV_FAKE(GetWPMode)
QV_FAKE(SetWP)
#ifndef QV_FAKE_MISSING_ONE
QV_FAKE(IsHighSpeed)
#endif
#undef QV_FAKE

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_DETACH) Record("detach");
    return TRUE;
}
