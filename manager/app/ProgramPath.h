#pragma once
// The manager's own program file. Every use of it (the program directory, the
// Install_Dir value, the Run value, the desktop shortcut, the restart) goes
// through GetProgramPath, so that tests can point the program at a scratch folder.
#include <afxwin.h>

// The full path of the running program, or the one set for a test.
CString GetProgramPath();
// "" returns to the running program's own path.
void SetProgramPath(LPCSTR path);
// The drive and directory of GetProgramPath, ending in a backslash; "" when unknown.
CString GetProgramDirectory();
