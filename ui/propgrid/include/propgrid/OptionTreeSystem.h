#pragma once
// The grid's touch points with the system that tests replace: the version
// query and the shell's open call.
#include <windows.h>

typedef DWORD (*OptionTreeGetVersionProc)();
typedef HINSTANCE (*OptionTreeShellExecuteProc)(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile,
                                                LPCSTR lpParameters, LPCSTR lpDirectory, INT nShowCmd);

// GetVersion, or its replacement.
DWORD OptionTreeGetVersion();
// ShellExecuteA, or its replacement.
HINSTANCE OptionTreeShellExecute(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                                 LPCSTR lpDirectory, INT nShowCmd);

// Replace the calls (NULL puts the system's back); each returns the previous one.
OptionTreeGetVersionProc OptionTreeSetGetVersionProc(OptionTreeGetVersionProc proc);
OptionTreeShellExecuteProc OptionTreeSetShellExecuteProc(OptionTreeShellExecuteProc proc);
