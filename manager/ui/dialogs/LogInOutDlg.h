#pragma once
// Logging in to a security zone of the selected disk with its password, and
// out of it again. The list shows each security zone by drive letter with its
// lock state; a locked zone shows its hint.
#include "SecurityZoneDlg.h"

class CLogInOutDlg : public CSecurityZoneDlg {
public:
    explicit CLogInOutDlg(CWnd* pParent = nullptr);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnSelChange();
    afx_msg void OnLogIn();
    afx_msg void OnLogOut();
    DECLARE_MESSAGE_MAP()

    CIconListBox zoneList;
    CSkinStatic passwordLabel;
    CSkinStatic hintLabel;
    CSkinEdit passwordEdit;
    CSkinEdit hintEdit;
    CSkinCommandButton logInButton;
    CSkinCommandButton logOutButton;
    CSkinCommandButton cancelButton;
};
