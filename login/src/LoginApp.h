#pragma once
// Kestrune's application object. Started from the disk without arguments it
// copies itself to the temp folder under the Windows directory and starts the
// copy with its drive ("E:"); started with the drive it runs the log-in dialog.
#include <afxwin.h>

class CLoginApp : public CWinApp {
public:
    // Always FALSE: the modal dialog's loop is the program's main loop.
    BOOL InitInstance() override;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Phase 1: the copy into the temp folder and its start.
    void StartTempCopy(const char* windowsDir, const char* ownPath);
    // Phase 2: the per-drive mutex, the identity and the dialog.
    void RunDialog(const char* ownPath);
};
