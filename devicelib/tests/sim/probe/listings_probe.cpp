// Lists the disks through the library as it ships (its own transports and the Win32 binding of
// the OS seam) and prints what a caller gets, one line each, for the listing tests under Wine:
//
//   listings_probe VENDOR PRODUCT
//
// prints "line me=M", "enum result=R error=0xE count=N", then per entry "entry LETTERS host
// target [vendor] [product] [revision] open=O" (letters 0 shown as '-').
//
// One call is bent: the configuration manager's CM_Get_Device_ID_ExA is a stub under Wine, so the
// probe answers it with SetupAPI's CM_Get_Device_IDA for the same device set.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "AspiTransport.h"
#include "OsSeam.h"
#include "QrvlLibX.h"

namespace {

// Passes calls on to the platform seam, so the library runs against the real system interface.
// Three are answered here instead: the device id lookup, message boxes and starting a program, the
// last two because a test has nobody to close a window.
class CWineSeam : public IOsSeam {
public:
    CWineSeam() : s_(CreatePlatformSeam()) {
        // The leading colons pick the Win32 functions over the members of the same names. The
        // module is not released, because getId_ points into it; if the load or the lookup fails,
        // getId_ stays null.
        if (HMODULE setupApi = ::LoadLibraryA("setupapi.dll"))
            getId_ = reinterpret_cast<decltype(getId_)>(
                reinterpret_cast<void*>(::GetProcAddress(setupApi, "CM_Get_Device_IDA")));
    }
    HANDLE OpenVolume(char letter) override { return s_->OpenVolume(letter); }
    BOOL CloseVolume(HANDLE v) override { return s_->CloseVolume(v); }
    BOOL ScsiPassThrough(HANDLE v, SCSI_PASS_THROUGH* r, DWORD l, DWORD* n) override {
        return s_->ScsiPassThrough(v, r, l, n);
    }
    BOOL ScsiPassThroughDirect(HANDLE v, SCSI_PASS_THROUGH_DIRECT* r, DWORD l, DWORD* n) override {
        return s_->ScsiPassThroughDirect(v, r, l, n);
    }
    DWORD GetLogicalDrives() override { return s_->GetLogicalDrives(); }
    DWORD GetLogicalDriveStringsA(DWORD l, LPSTR b) override { return s_->GetLogicalDriveStringsA(l, b); }
    UINT GetDriveTypeA(LPCSTR p) override { return s_->GetDriveTypeA(p); }
    HDEVINFO SetupDiGetClassDevsA(const GUID* g, PCSTR e, HWND w, DWORD f) override {
        return s_->SetupDiGetClassDevsA(g, e, w, f);
    }
    BOOL SetupDiEnumDeviceInfo(HDEVINFO s, DWORD i, PSP_DEVINFO_DATA d) override {
        return s_->SetupDiEnumDeviceInfo(s, i, d);
    }
    BOOL SetupDiGetDeviceInfoListDetailA(HDEVINFO s, PSP_DEVINFO_LIST_DETAIL_DATA_A d) override {
        return s_->SetupDiGetDeviceInfoListDetailA(s, d);
    }
    BOOL SetupDiSetClassInstallParamsA(HDEVINFO s, PSP_DEVINFO_DATA d, PSP_CLASSINSTALL_HEADER p,
                                       DWORD n) override {
        return s_->SetupDiSetClassInstallParamsA(s, d, p, n);
    }
    BOOL SetupDiCallClassInstaller(DI_FUNCTION f, HDEVINFO s, PSP_DEVINFO_DATA d) override {
        return s_->SetupDiCallClassInstaller(f, s, d);
    }
    BOOL SetupDiDestroyDeviceInfoList(HDEVINFO s) override { return s_->SetupDiDestroyDeviceInfoList(s); }
    CONFIGRET CM_Get_Device_ID_ExA(DEVINST i, PCHAR b, ULONG l, ULONG f, HMACHINE) override {
        // The machine handle is dropped, as the substitute takes none and works on the local
        // machine. Without the substitute the lookup fails with CR_FAILURE.
        return getId_ ? getId_(i, b, l, f) : CR_FAILURE;
    }
    LONG RegOpenKeyExA(HKEY r, LPCSTR p, DWORD o, REGSAM a, PHKEY k) override {
        return s_->RegOpenKeyExA(r, p, o, a, k);
    }
    LONG RegQueryValueExA(HKEY k, LPCSTR n, LPDWORD r, LPDWORD t, LPBYTE d, LPDWORD l) override {
        return s_->RegQueryValueExA(k, n, r, t, d, l);
    }
    LONG RegCloseKey(HKEY k) override { return s_->RegCloseKey(k); }
    BOOL GetVersionExA(LPOSVERSIONINFOA i) override { return s_->GetVersionExA(i); }
    bool IsUserAdministrator() override { return s_->IsUserAdministrator(); }
    UINT GetWindowsDirectoryA(LPSTR b, UINT n) override { return s_->GetWindowsDirectoryA(b, n); }
    void Sleep(DWORD ms) override { s_->Sleep(ms); }
    DWORD WaitForSingleObject(HANDLE h, DWORD ms) override { return s_->WaitForSingleObject(h, ms); }
    HMODULE LoadLibraryA(LPCSTR n) override { return s_->LoadLibraryA(n); }
    FARPROC GetProcAddress(HMODULE m, LPCSTR n) override { return s_->GetProcAddress(m, n); }
    BOOL FreeLibrary(HMODULE m) override { return s_->FreeLibrary(m); }
    int MessageBoxA(HWND w, LPCSTR t, LPCSTR c, UINT f) override {
        std::printf("message [%s]\n", t);  // never blocks the test on a dialog
        (void)w, (void)c, (void)f;
        return IDOK;
    }
    void SHChangeNotify(LONG e, UINT f, LPCVOID a, LPCVOID b) override { s_->SHChangeNotify(e, f, a, b); }
    HINSTANCE ShellExecuteA(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT) override {
        // ShellExecute reports success with a value above 32, so 33 is the smallest that passes
        // for a started program.
        return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));  // no windows opened by a test
    }

private:
    // Owns the platform seam for as long as this object lives, which must cover the library's use
    // of it.
    std::unique_ptr<IOsSeam> s_;
    CONFIGRET(WINAPI* getId_)(DEVINST, PSTR, ULONG, ULONG) = nullptr;
};

}  // namespace

// Exit code 2 means missing arguments. Once the arguments are there the code is 0, even when the
// enumeration fails: the outcome is in the printed lines, and a test has to read those.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: listings_probe VENDOR PRODUCT\n");
        return 2;
    }
    CWineSeam seam;
    // The seam goes in before the library is initialised and is taken out after the library is
    // shut down, because it is a local object that the library reaches by pointer in between.
    SetOsSeam(&seam);
    Qv02_InitLibrary();
    std::printf("line me=%d\n", CAspiTransport::IsWindowsMe());
    // Zeroed, so that count is 0 and the loop prints nothing if the enumeration leaves the list
    // alone.
    DeviceList list = {};
    const int result = Qv02_EnumDevice(argv[1], argv[2], &list);
    // The error word is fetched only when the result is 0; any other result prints error=0x0.
    std::printf("enum result=%d error=0x%X count=%d\n", result, result ? 0u : Qv02_GetLastError(),
                list.count);
    // Bounded by the array as well as by count. The line above prints count as reported, so it may
    // be larger than the number of entries printed.
    for (int i = 0; i < list.count && i < QV_MAX_LIST_ENTRIES; ++i) {
        const DeviceListEntry& e = list.entries[i];
        // Eight letters and a terminator: a disk with E on its first unit and nothing else prints
        // as "E-------".
        char letters[9] = {};
        for (int u = 0; u < 8; ++u)
            letters[u] = e.driveLetters[u] ? e.driveLetters[u] : '-';
        // Tries the entry as a caller would and closes it again at once, so that no device is
        // still open when the next entry is tried. A failed open is printed as open=0 and does not
        // end the listing.
        const int handle = Qv02_OpenDevice(&e);
        const bool opened = handle != QV_INVALID_DEVICE;
        if (opened) Qv02_CloseDevice(handle);
        std::printf("entry %s %d %d [%s] [%s] [%s] open=%d\n", letters, e.hostId, e.targetId, e.vendor,
                    e.product, e.revision, opened ? 1 : 0);
    }
    Qv02_UninitLibrary();
    SetOsSeam(nullptr);
    std::fflush(stdout);
    return 0;
}
