// The grid's replaceable system calls.
#include "propgrid/OptionTreeSystem.h"

#include <shellapi.h>
#include <shlobj.h>

#include <mfclite/systemlibs.h>

namespace {

DWORD SystemGetVersion() {
    return ::GetVersion();
}

HINSTANCE SystemShellExecute(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                             LPCSTR lpDirectory, INT nShowCmd) {
    // The lookup runs once, on the first call, and its result is kept, even if the entry was not
    // found.
    static const auto proc = LibraryEntry<decltype(&::ShellExecuteA)>(Shell32Library(), "ShellExecuteA");
    // ShellExecute reports failure by values of 32 or less, so a missing entry looks to callers
    // like any other failed launch.
    if (!proc) return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_DLLNOTFOUND));
    return proc(hwnd, lpOperation, lpFile, lpParameters, lpDirectory, nShowCmd);
}

// These two pointers are never null: they start at the system versions, and the setters put those
// back when given null. The calls through them therefore need no test.
OptionTreeGetVersionProc g_getVersion = SystemGetVersion;
OptionTreeShellExecuteProc g_shellExecute = SystemShellExecute;

}  // namespace

DWORD OptionTreeGetVersion() {
    return g_getVersion();
}

HINSTANCE OptionTreeShellExecute(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                                 LPCSTR lpDirectory, INT nShowCmd) {
    return g_shellExecute(hwnd, lpOperation, lpFile, lpParameters, lpDirectory, nShowCmd);
}

// Returns the procedure in use before, so a caller can replace it for a while and then restore it.
OptionTreeGetVersionProc OptionTreeSetGetVersionProc(OptionTreeGetVersionProc proc) {
    const OptionTreeGetVersionProc previous = g_getVersion;
    g_getVersion = proc ? proc : SystemGetVersion;
    return previous;
}

OptionTreeShellExecuteProc OptionTreeSetShellExecuteProc(OptionTreeShellExecuteProc proc) {
    const OptionTreeShellExecuteProc previous = g_shellExecute;
    g_shellExecute = proc ? proc : SystemShellExecute;
    return previous;
}

BOOL OptionTreeGetFileName(BOOL bOpen, OPENFILENAMEA* ofn) {
    static const auto open =
        LibraryEntry<decltype(&::GetOpenFileNameA)>(ComDlg32Library(), "GetOpenFileNameA");
    static const auto save =
        LibraryEntry<decltype(&::GetSaveFileNameA)>(ComDlg32Library(), "GetSaveFileNameA");
    // Both entries are looked up on the first call, whichever dialog is wanted. A missing one
    // returns FALSE, the same result as a cancelled dialog.
    const auto proc = bOpen ? open : save;
    return proc ? proc(ofn) : FALSE;
}

HRESULT OptionTreeGetShellMalloc(IMalloc** ppMalloc) {
    static const auto proc = LibraryEntry<decltype(&::SHGetMalloc)>(Shell32Library(), "SHGetMalloc");
    if (!proc) {
        // Clears the output, so a caller that ignores the error does not use an uninitialised
        // pointer.
        if (ppMalloc) *ppMalloc = nullptr;
        return E_NOTIMPL;
    }
    return proc(ppMalloc);
}

LPITEMIDLIST OptionTreeBrowseForFolder(BROWSEINFOA* bi) {
    static const auto proc =
        LibraryEntry<decltype(&::SHBrowseForFolderA)>(Shell32Library(), "SHBrowseForFolderA");
    // Null is also what the dialog gives when the user cancels, so callers need only one test.
    return proc ? proc(bi) : nullptr;
}

BOOL OptionTreeGetPathFromIDList(LPCITEMIDLIST list, LPSTR path) {
    static const auto proc =
        LibraryEntry<decltype(&::SHGetPathFromIDListA)>(Shell32Library(), "SHGetPathFromIDListA");
    return proc ? proc(list, path) : FALSE;
}
