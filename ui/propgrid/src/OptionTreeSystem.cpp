// The grid's replaceable system calls.
#include "propgrid/OptionTreeSystem.h"

#include <shellapi.h>

namespace {

DWORD SystemGetVersion() {
    return ::GetVersion();
}

// shell32 is loaded on the first link opened: a program that shows a grid
// need not load the shell (and all it brings along) at its start.
HINSTANCE SystemShellExecute(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                             LPCSTR lpDirectory, INT nShowCmd) {
    static const HMODULE shell = ::LoadLibraryA("shell32.dll");
    static const auto proc = shell ? reinterpret_cast<decltype(&::ShellExecuteA)>(
                                         reinterpret_cast<void*>(::GetProcAddress(shell, "ShellExecuteA")))
                                   : nullptr;
    if (!proc) return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_DLLNOTFOUND));
    return proc(hwnd, lpOperation, lpFile, lpParameters, lpDirectory, nShowCmd);
}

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
