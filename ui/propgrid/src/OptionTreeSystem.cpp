// The grid's replaceable system calls.
#include "propgrid/OptionTreeSystem.h"

#include <shellapi.h>

namespace {

DWORD SystemGetVersion() {
    return ::GetVersion();
}

HINSTANCE SystemShellExecute(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                             LPCSTR lpDirectory, INT nShowCmd) {
    return ::ShellExecuteA(hwnd, lpOperation, lpFile, lpParameters, lpDirectory, nShowCmd);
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
