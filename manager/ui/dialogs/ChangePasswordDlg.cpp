#include "ChangePasswordDlg.h"

#include <cstring>

#include "Messages.h"
#include "TollvaneApp.h"
#include "resource.h"

namespace {
const int kHintBuffer = 521;
}  // namespace

BEGIN_MESSAGE_MAP(CChangePasswordDlg, CSecurityZoneDlg)
ON_BN_CLICKED(IDC_CHANGEPW_CHANGE, OnChange)
ON_BN_CLICKED(IDC_CHANGEPW_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

CChangePasswordDlg::CChangePasswordDlg(CWnd* pParent)
    : CSecurityZoneDlg(IDD_CHANGEPASSWORD, IDS_SECTION_CHANGEPW, pParent) {}

void CChangePasswordDlg::DoDataExchange(CDataExchange* pDX) {
    CSecurityZoneDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CHANGEPW_LIST, zoneList);
    DDX_Control(pDX, IDC_CHANGEPW_CURRENT_LABEL, currentLabel);
    DDX_Control(pDX, IDC_CHANGEPW_NEW_LABEL, newLabel);
    DDX_Control(pDX, IDC_CHANGEPW_CONFIRM_LABEL, confirmLabel);
    DDX_Control(pDX, IDC_CHANGEPW_HINT_LABEL, hintLabel);
    DDX_Control(pDX, IDC_CHANGEPW_CURRENT, currentEdit);
    DDX_Control(pDX, IDC_CHANGEPW_NEW, newEdit);
    DDX_Control(pDX, IDC_CHANGEPW_CONFIRM, confirmEdit);
    DDX_Control(pDX, IDC_CHANGEPW_HINT, hintEdit);
    DDX_Control(pDX, IDC_CHANGEPW_CHANGE, changeButton);
    DDX_Control(pDX, IDC_CHANGEPW_CANCEL, cancelButton);
}

BOOL CChangePasswordDlg::PrepareImageList(int count) {
    if (!CreateImageList(count)) return FALSE;
    for (int i = 0; i < count; ++i)
        imageList.Add(lockedIcon);
    return TRUE;
}

BOOL CChangePasswordDlg::OnInitDialog() {
    StartSkin({&zoneList, &currentLabel, &newLabel, &confirmLabel, &hintLabel, &currentEdit, &newEdit,
               &confirmEdit, &hintEdit, &changeButton, &cancelButton});

    changed = FALSE;
    BuildRows();
    CreateImageList(rowCount);
    // A zone whose state cannot be read ends the list there; the rows before
    // it stay usable.
    ReadLockStates();
    FillList(zoneList);
    if (rowCount > 0) zoneList.SetCurSel(0);

    currentEdit.LimitText(QV_PASSWORD_LEN);
    newEdit.LimitText(QV_PASSWORD_LEN);
    confirmEdit.LimitText(QV_PASSWORD_LEN);
    hintEdit.LimitText(QV_HINT_LEN);
    const BOOL any = rowCount > 0;
    currentEdit.EnableWindow(any);
    newEdit.EnableWindow(any);
    confirmEdit.EnableWindow(any);
    hintEdit.EnableWindow(any);
    CenterWindow();
    return TRUE;
}

void CChangePasswordDlg::OnChange() {
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    // The disk keeps 8 characters of a password. Each edit is read as that many, so that a text
    // set past an edit's limit by a message is cut as typing cuts it, before the new password
    // and its confirmation are compared. The dialog's copies go when the command ends; the edits
    // keep theirs.
    char oldPassword[QV_PASSWORD_LEN + 1];
    char newPassword[QV_PASSWORD_LEN + 1];
    char confirmation[QV_PASSWORD_LEN + 1];
    char hint[kHintBuffer];
    ReadEdit(currentEdit, oldPassword, sizeof oldPassword, QV_PASSWORD_LEN);
    ReadEdit(newEdit, newPassword, sizeof newPassword, QV_PASSWORD_LEN);
    ReadEdit(confirmEdit, confirmation, sizeof confirmation, QV_PASSWORD_LEN);
    ReadEdit(hintEdit, hint, sizeof hint, QV_HINT_LEN);
    const bool mismatch = strcmp(newPassword, confirmation) != 0;
    SecureZeroMemory(confirmation, sizeof confirmation);
    const int row = zoneList.GetCurSel();
    if (mismatch) {
        if (pApp) pApp->ShowMessage(kMsgPasswordMismatch, 0, MB_ICONHAND);
        changed = FALSE;
    } else if (row < 0 || row >= rowCount) {
        if (pApp) pApp->ShowMessage(kMsgNoZoneSelected, 0, MB_ICONHAND);
    } else if (newPassword[0] == '\0') {
        // An empty new password would open the zone to anyone: refused before the disk is
        // touched, as the log-in program and the format refuse it.
        if (pApp) pApp->ShowMessage(kMsgPasswordMismatch, 0, MB_ICONHAND);
        changed = FALSE;
    } else if (pApp && pApp->ChangePassword(zoneNumbers[row], oldPassword, newPassword, hint)) {
        changed = TRUE;
        // The change stands; a backup copy left with the old password is for the user to mend.
        if (pApp->GetDeviceManager().GetError() == kMsgBackupStale)
            pApp->ShowMessage(kMsgPasswordChanged, kMsgBackupStale, MB_ICONEXCLAMATION);
        else
            pApp->ShowMessage(kMsgPasswordChanged, 0, MB_ICONINFORMATION);
    } else {
        // A write the disk did not take is no refused password: the current one still opens. A
        // disk that stopped answering during the write may hold either one.
        const int error = pApp ? pApp->GetDeviceManager().GetError() : 0;
        ShowDeviceError(error == QV_CHANGEPIN_UNKNOWN       ? kMsgChangeUnknown
                        : error == QV_CHANGEPIN_NOT_WRITTEN ? kMsgChangeNotWritten
                                                            : kMsgChangeFailed);
        changed = FALSE;
    }
    SecureZeroMemory(oldPassword, sizeof oldPassword);
    SecureZeroMemory(newPassword, sizeof newPassword);
    SecureZeroMemory(hint, sizeof hint);
}
