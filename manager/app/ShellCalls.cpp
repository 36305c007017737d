#include "ShellCalls.h"

namespace {

// The entry point of shell32, loaded once for the program's life (the tray
// thread and the window's thread may ask at the same time).
template <class Proc>
Proc ShellEntry(const char* name) {
    static const HMODULE module = ::LoadLibraryA("shell32.dll");
    return module ? reinterpret_cast<Proc>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

}  // namespace

BOOL WINAPI ShellNotifyIcon(DWORD dwMessage, PNOTIFYICONDATAA lpData) {
    static const auto proc = ShellEntry<decltype(&::Shell_NotifyIconA)>("Shell_NotifyIconA");
    return proc ? proc(dwMessage, lpData) : FALSE;
}

HINSTANCE ShellExecuteOpen(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                           LPCSTR lpDirectory, INT nShowCmd) {
    static const auto proc = ShellEntry<decltype(&::ShellExecuteA)>("ShellExecuteA");
    // The shell's own code for a missing piece of the system.
    if (!proc) return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_DLLNOTFOUND));
    return proc(hwnd, lpOperation, lpFile, lpParameters, lpDirectory, nShowCmd);
}

HRESULT ShellGetSpecialFolderLocation(HWND hwnd, int nFolder, LPITEMIDLIST* ppidl) {
    static const auto proc =
        ShellEntry<decltype(&::SHGetSpecialFolderLocation)>("SHGetSpecialFolderLocation");
    return proc ? proc(hwnd, nFolder, ppidl) : E_NOTIMPL;
}

BOOL ShellGetSpecialFolderPath(HWND hwnd, LPSTR pszPath, int nFolder, BOOL fCreate) {
    static const auto proc = ShellEntry<decltype(&::SHGetSpecialFolderPathA)>("SHGetSpecialFolderPathA");
    return proc ? proc(hwnd, pszPath, nFolder, fCreate) : FALSE;
}
