#include "LogInOutDlg.h"

#include "Messages.h"
#include "TollvaneApp.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CLogInOutDlg, CSecurityZoneDlg)
ON_LBN_SELCHANGE(IDC_LOGIN_LIST, OnSelChange)
ON_BN_CLICKED(IDC_LOGIN_LOGIN, OnLogIn)
ON_BN_CLICKED(IDC_LOGIN_LOGOUT, OnLogOut)
ON_BN_CLICKED(IDC_LOGIN_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

CLogInOutDlg::CLogInOutDlg(CWnd* pParent) : CSecurityZoneDlg(IDD_LOGINOUT, IDS_SECTION_LOGINOUT, pParent) {}

void CLogInOutDlg::DoDataExchange(CDataExchange* pDX) {
    CSecurityZoneDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LOGIN_LIST, zoneList);
    DDX_Control(pDX, IDC_LOGIN_PASSWORD_LABEL, passwordLabel);
    DDX_Control(pDX, IDC_LOGIN_HINT_LABEL, hintLabel);
    DDX_Control(pDX, IDC_LOGIN_PASSWORD, passwordEdit);
    DDX_Control(pDX, IDC_LOGIN_HINT, hintEdit);
    DDX_Control(pDX, IDC_LOGIN_LOGIN, logInButton);
    DDX_Control(pDX, IDC_LOGIN_LOGOUT, logOutButton);
    DDX_Control(pDX, IDC_LOGIN_CANCEL, cancelButton);
}

BOOL CLogInOutDlg::OnInitDialog() {
    StartSkin({&zoneList, &passwordLabel, &hintLabel, &passwordEdit, &hintEdit, &logInButton, &logOutButton,
               &cancelButton});

    BuildRows();
    CreateImageList(rowCount);
    CenterWindow();
    // A zone whose state cannot be read ends the list there; the rows before
    // it stay usable.
    ReadLockStates();
    FillList(zoneList);
    zoneList.SetCurSel(-1);

    passwordEdit.LimitText(QV_PASSWORD_LEN);
    hintEdit.LimitText(QV_HINT_LEN);
    const BOOL firstLoggedIn = IsRowLoggedIn(0);
    logInButton.EnableWindow(!firstLoggedIn);
    logOutButton.EnableWindow(firstLoggedIn);
    OnSelChange();
    return TRUE;
}

void CLogInOutDlg::OnSelChange() {
    const int row = zoneList.GetCurSel();
    if (row < 0 || row >= rowCount) return;
    const BOOL locked = !loggedIn[row];
    passwordEdit.EnableWindow(locked);
    passwordEdit.SetWindowText("");
    hintEdit.EnableWindow(locked);
    char hint[QV_HINT_LEN + 1] = {};
    if (locked) {
        CTollvaneApp* pApp = CTollvaneApp::GetInstance();
        if (pApp == nullptr || !pApp->GetHint(zoneNumbers[row], hint)) {
            hint[0] = '\0';
            ShowDeviceError(kMsgHintRead);
        }
        hint[QV_HINT_LEN] = '\0';
    }
    hintEdit.SetWindowText(hint);
    logInButton.EnableWindow(locked);
    logOutButton.EnableWindow(!locked);
}

void CLogInOutDlg::OnLogIn() {
    const int row = zoneList.GetCurSel();
    if (row < 0 || row >= rowCount) return;
    char password[QV_PASSWORD_LEN + 1];
    ReadEdit(passwordEdit, password, sizeof password, QV_PASSWORD_LEN);
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    const BOOL in = pApp && pApp->LogIn(zoneNumbers[row], password);
    SecureZeroMemory(password, sizeof password);
    if (in) {
        SetRowState(zoneList, row, TRUE);
        OnSelChange();
        return;
    }
    // A log-in that failed after the zone opened, and whose relock failed too, left the zone
    // open: the row shows it as it is, and offers Log Out. Read before the box, whose loop runs
    // other device calls (the tray menu, a disk arrival) that set the error anew.
    const bool leftOpen = pApp && pApp->GetDeviceManager().GetError() == kMsgZoneLeftOpen;
    ShowDeviceError(kMsgLoginFailed);
    if (leftOpen) {
        SetRowState(zoneList, row, TRUE);
        OnSelChange();
    }
}

void CLogInOutDlg::OnLogOut() {
    const int row = zoneList.GetCurSel();
    if (row < 0 || row >= rowCount) return;
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    if (pApp && pApp->LogOut(zoneNumbers[row])) {
        SetRowState(zoneList, row, FALSE);
        OnSelChange();
    } else {
        ShowDeviceError(kMsgLogoutFailed);
    }
}
