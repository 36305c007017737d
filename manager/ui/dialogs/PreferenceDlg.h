#pragma once
// The four preferences of the manager: always on top, the arriving disk's
// autorun command, start with Windows, and the desktop shortcut. Apply stores
// them; Cancel leaves the stored ones as they were.
#include <afxwin.h>

#include "ManagerSkinDialog.h"
#include <skin/SkinButton.h>

class CPreferenceDlg : public CManagerSkinDialog {
public:
    // With no parent (the first run) Apply only stores the preferences.
    explicit CPreferenceDlg(CWnd* pParent = nullptr);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnUnskinnedLook(bool backgroundFailed) override;

    afx_msg void OnApply();
    afx_msg void OnAlwaysOnTop();
    afx_msg void OnAutorun();
    afx_msg void OnAutoStart();
    afx_msg void OnShortCut();
    DECLARE_MESSAGE_MAP()

    BYTE autoStart = 0;
    BYTE alwaysOnTop = 0;
    BYTE shortCut = 0;
    BYTE autorun = 0;
    CSkinCommandButton alwaysOnTopButton;
    CSkinCommandButton autorunButton;
    CSkinCommandButton autoStartButton;
    CSkinCommandButton shortCutButton;
    CSkinCommandButton applyButton;
    CSkinCommandButton cancelButton;
    CStatic frame;

private:
    void Toggle(BYTE& flag, CSkinCommandButton& button);
};
