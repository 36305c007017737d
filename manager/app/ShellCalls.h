#pragma once
// The shell functions the manager calls, bound on their first call: the
// program starts without shell32 and what it brings along, none of which its
// window needs, and loads it when the tray icon, a shortcut or an autorun
// command first asks for it. A shell that cannot be loaded fails each call as
// the function itself fails.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

BOOL WINAPI ShellNotifyIcon(DWORD dwMessage, PNOTIFYICONDATAA lpData);
HINSTANCE ShellExecuteOpen(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                           LPCSTR lpDirectory, INT nShowCmd);
HRESULT ShellGetSpecialFolderLocation(HWND hwnd, int nFolder, LPITEMIDLIST* ppidl);
BOOL ShellGetSpecialFolderPath(HWND hwnd, LPSTR pszPath, int nFolder, BOOL fCreate);
