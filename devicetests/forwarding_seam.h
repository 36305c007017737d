// An OS seam that passes every call on to a seam it owns. The seams of the simulated-disk tests
// and of the probes derive from it and bend only the calls they name.
#pragma once

#include <memory>

#include "OsSeam.h"

// Hands each OS call to an inner seam with its arguments unchanged and returns the inner seam's
// result. A derived seam overrides the few calls it wants to change and can call the base version
// for the real answer. Seams can therefore be stacked, each call travelling down until one of them
// answers it. The constructor chosen decides whether the inner seam is deleted along with this
// one.
class CForwardingSeam : public IOsSeam {
public:
    // Takes ownership, so the pointer must come from new and must not be deleted or owned
    // elsewhere. It must not be null, because calls go through it unchecked.
    explicit CForwardingSeam(IOsSeam* inner) : owned_(inner), s_(inner) {}
    // Passes on to a seam it does not own, which outlives this one.
    explicit CForwardingSeam(IOsSeam& inner) : s_(&inner) {}

    // The override on each forwarder makes the build fail if its signature drifts from the
    // interface, so a call cannot quietly stop being passed on.
    HANDLE OpenVolume(char letter) override { return s_->OpenVolume(letter); }
    BOOL CloseVolume(HANDLE v) override { return s_->CloseVolume(v); }
    // The request and the returned length go on as pointers, so what the inner seam writes there
    // lands directly in the caller's memory.
    BOOL ScsiPassThrough(HANDLE v, SCSI_PASS_THROUGH* r, DWORD n, DWORD* got) override {
        return s_->ScsiPassThrough(v, r, n, got);
    }
    BOOL ScsiPassThroughDirect(HANDLE v, SCSI_PASS_THROUGH_DIRECT* r, DWORD n, DWORD* got) override {
        return s_->ScsiPassThroughDirect(v, r, n, got);
    }
    DWORD GetLogicalDrives() override { return s_->GetLogicalDrives(); }
    DWORD GetLogicalDriveStringsA(DWORD n, LPSTR b) override { return s_->GetLogicalDriveStringsA(n, b); }
    UINT GetDriveTypeA(LPCSTR root) override { return s_->GetDriveTypeA(root); }
    HDEVINFO SetupDiGetClassDevsA(const GUID* g, PCSTR e, HWND w, DWORD f) override {
        return s_->SetupDiGetClassDevsA(g, e, w, f);
    }
    BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD i, PSP_DEVINFO_DATA d) override {
        return s_->SetupDiEnumDeviceInfo(set, i, d);
    }
    BOOL SetupDiGetDeviceInfoListDetailA(HDEVINFO set, PSP_DEVINFO_LIST_DETAIL_DATA_A d) override {
        return s_->SetupDiGetDeviceInfoListDetailA(set, d);
    }
    BOOL SetupDiSetClassInstallParamsA(HDEVINFO set, PSP_DEVINFO_DATA d, PSP_CLASSINSTALL_HEADER p,
                                       DWORD n) override {
        return s_->SetupDiSetClassInstallParamsA(set, d, p, n);
    }
    BOOL SetupDiCallClassInstaller(DI_FUNCTION f, HDEVINFO set, PSP_DEVINFO_DATA d) override {
        return s_->SetupDiCallClassInstaller(f, set, d);
    }
    BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) override { return s_->SetupDiDestroyDeviceInfoList(set); }
    CONFIGRET CM_Get_Device_ID_ExA(DEVINST i, PCHAR b, ULONG n, ULONG f, HMACHINE m) override {
        return s_->CM_Get_Device_ID_ExA(i, b, n, f, m);
    }
    LONG RegOpenKeyExA(HKEY k, LPCSTR sub, DWORD o, REGSAM a, PHKEY r) override {
        return s_->RegOpenKeyExA(k, sub, o, a, r);
    }
    LONG RegQueryValueExA(HKEY k, LPCSTR v, LPDWORD r, LPDWORD t, LPBYTE d, LPDWORD n) override {
        return s_->RegQueryValueExA(k, v, r, t, d, n);
    }
    LONG RegCloseKey(HKEY k) override { return s_->RegCloseKey(k); }
    // A derived seam that alters the version should call this first and change the structure
    // afterwards, since the inner seam fills it.
    BOOL GetVersionExA(LPOSVERSIONINFOA i) override { return s_->GetVersionExA(i); }
    bool IsUserAdministrator() override { return s_->IsUserAdministrator(); }
    UINT GetWindowsDirectoryA(LPSTR b, UINT n) override { return s_->GetWindowsDirectoryA(b, n); }
    void Sleep(DWORD ms) override { s_->Sleep(ms); }
    DWORD WaitForSingleObject(HANDLE h, DWORD ms) override { return s_->WaitForSingleObject(h, ms); }
    HMODULE LoadLibraryA(LPCSTR f) override { return s_->LoadLibraryA(f); }
    FARPROC GetProcAddress(HMODULE m, LPCSTR n) override { return s_->GetProcAddress(m, n); }
    BOOL FreeLibrary(HMODULE m) override { return s_->FreeLibrary(m); }
    int MessageBoxA(HWND w, LPCSTR t, LPCSTR c, UINT f) override { return s_->MessageBoxA(w, t, c, f); }
    void SHChangeNotify(LONG e, UINT f, LPCVOID a, LPCVOID b) override { s_->SHChangeNotify(e, f, a, b); }
    HINSTANCE ShellExecuteA(HWND w, LPCSTR o, LPCSTR f, LPCSTR p, LPCSTR d, INT c) override {
        return s_->ShellExecuteA(w, o, f, p, d, c);
    }

private:
    // Stays empty when the seam was passed by reference, so nothing is deleted then. Holding a
    // unique_ptr also makes the class non-copyable, which keeps two wrappers from deleting the
    // same seam.
    std::unique_ptr<IOsSeam> owned_;
    // Set by both constructors and used by all the forwarders, so they need not know who owns the
    // seam.
    IOsSeam* s_;
};
