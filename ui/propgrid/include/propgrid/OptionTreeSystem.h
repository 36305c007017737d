#pragma once
// The grid's touch points with the system: the version query and the shell's
// open call, which tests replace, and the file and folder choices.
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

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

// The common dialogs' file choice (GetOpenFileNameA or GetSaveFileNameA) and
// the shell's folder choice, bound on their first call; without the library
// each fails as the system's call fails when the user cancels.
BOOL OptionTreeGetFileName(BOOL bOpen, OPENFILENAMEA* ofn);
HRESULT OptionTreeGetShellMalloc(IMalloc** ppMalloc);
LPITEMIDLIST OptionTreeBrowseForFolder(BROWSEINFOA* bi);
BOOL OptionTreeGetPathFromIDList(LPCITEMIDLIST list, LPSTR path);
