#pragma once
// Changing the password and the hint of one security zone of the selected
// disk: the current password, the new one twice, and the new hint.
#include "SecurityZoneDlg.h"

class CChangePasswordDlg : public CSecurityZoneDlg {
public:
    explicit CChangePasswordDlg(CWnd* pParent = nullptr);

    // A fresh image list with the locked icon count times.
    BOOL PrepareImageList(int count);
    // Whether the last attempt changed the password.
    BOOL IsChanged() const { return changed; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnChange();
    DECLARE_MESSAGE_MAP()

    CIconListBox zoneList;
    CSkinStatic currentLabel;
    CSkinStatic newLabel;
    CSkinStatic confirmLabel;
    CSkinStatic hintLabel;
    CSkinEdit currentEdit;
    CSkinEdit newEdit;
    CSkinEdit confirmEdit;
    CSkinEdit hintEdit;
    CSkinCommandButton changeButton;
    CSkinCommandButton cancelButton;
    BOOL changed = FALSE;
};
