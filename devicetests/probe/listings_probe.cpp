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
#include "QrvlLibX.h"
#include "forwarding_seam.h"

namespace {

class CWineSeam : public CForwardingSeam {
public:
    CWineSeam() : CForwardingSeam(CreatePlatformSeam()) {
        if (HMODULE setupApi = ::LoadLibraryA("setupapi.dll"))
            getId_ = reinterpret_cast<decltype(getId_)>(
                reinterpret_cast<void*>(::GetProcAddress(setupApi, "CM_Get_Device_IDA")));
    }
    CONFIGRET CM_Get_Device_ID_ExA(DEVINST i, PCHAR b, ULONG l, ULONG f, HMACHINE) override {
        return getId_ ? getId_(i, b, l, f) : CR_FAILURE;
    }
    int MessageBoxA(HWND w, LPCSTR t, LPCSTR c, UINT f) override {
        std::printf("message [%s]\n", t);  // never blocks the test on a dialog
        (void)w, (void)c, (void)f;
        return IDOK;
    }
    HINSTANCE ShellExecuteA(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT) override {
        return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));  // no windows opened by a test
    }

private:
    CONFIGRET(WINAPI* getId_)(DEVINST, PSTR, ULONG, ULONG) = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: listings_probe VENDOR PRODUCT\n");
        return 2;
    }
    CWineSeam seam;
    SetOsSeam(&seam);
    Qv02_InitLibrary();
    std::printf("line me=%d\n", CAspiTransport::IsWindowsMe());
    DeviceList list = {};
    const int result = Qv02_EnumDevice(argv[1], argv[2], &list);
    std::printf("enum result=%d error=0x%X count=%d\n", result, result ? 0u : Qv02_GetLastError(),
                list.count);
    for (int i = 0; i < list.count && i < QV_MAX_LIST_ENTRIES; ++i) {
        const DeviceListEntry& e = list.entries[i];
        char letters[9] = {};
        for (int u = 0; u < 8; ++u)
            letters[u] = e.driveLetters[u] ? e.driveLetters[u] : '-';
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
