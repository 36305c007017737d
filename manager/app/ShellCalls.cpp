#include "ShellCalls.h"

#include <mfclite/systemlibs.h>

BOOL WINAPI ShellNotifyIcon(DWORD dwMessage, PNOTIFYICONDATAA lpData) {
    static const auto proc =
        LibraryEntry<decltype(&::Shell_NotifyIconA)>(Shell32Library(), "Shell_NotifyIconA");
    return proc ? proc(dwMessage, lpData) : FALSE;
}

HINSTANCE ShellExecuteOpen(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                           LPCSTR lpDirectory, INT nShowCmd) {
    static const auto proc = LibraryEntry<decltype(&::ShellExecuteA)>(Shell32Library(), "ShellExecuteA");
    // The shell's own code for a missing piece of the system.
    if (!proc) return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_DLLNOTFOUND));
    return proc(hwnd, lpOperation, lpFile, lpParameters, lpDirectory, nShowCmd);
}

HRESULT ShellGetSpecialFolderLocation(HWND hwnd, int nFolder, LPITEMIDLIST* ppidl) {
    static const auto proc =
        LibraryEntry<decltype(&::SHGetSpecialFolderLocation)>(Shell32Library(), "SHGetSpecialFolderLocation");
    return proc ? proc(hwnd, nFolder, ppidl) : E_NOTIMPL;
}

BOOL ShellGetSpecialFolderPath(HWND hwnd, LPSTR pszPath, int nFolder, BOOL fCreate) {
    static const auto proc =
        LibraryEntry<decltype(&::SHGetSpecialFolderPathA)>(Shell32Library(), "SHGetSpecialFolderPathA");
    return proc ? proc(hwnd, pszPath, nFolder, fCreate) : FALSE;
}
