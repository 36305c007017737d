#pragma once
// The program's shortcut on the user's desktop, kept in step with the
// ShortCut preference.
#include <afxwin.h>

// Creates (create TRUE) or deletes the shortcut in the desktop folder; 1 when
// that folder was found, else 0 and nothing changes.
int UpdateDesktopShortcut(BOOL create);

// Creates or deletes "<folder><program name>.lnk" to the running program. An
// empty folder means the desktop under USERPROFILE. An existing shortcut is
// overwritten; a missing one is no error when deleting.
void CreateDesktopShortcut(BOOL create, LPCSTR folder, LPCSTR arguments, LPCSTR description);
