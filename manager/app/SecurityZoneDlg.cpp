#include "SecurityZoneDlg.h"

#include <io.h>

#include "MessageIds.h"
#include "TollvaneApp.h"
#include "resource.h"

CSecurityZoneDlg::CSecurityZoneDlg(UINT nIDTemplate, UINT nSectionId, CWnd* pParent)
    : CSkinDialog(nIDTemplate, pParent), sectionId(nSectionId) {
    HINSTANCE hInstance = AfxGetResourceHandle();
    lockedIcon = static_cast<HICON>(::LoadImageA(hInstance, MAKEINTRESOURCEA(IDI_ZONE_LOCKED), IMAGE_ICON, 24, 24, 0));
    loggedInIcon =
        static_cast<HICON>(::LoadImageA(hInstance, MAKEINTRESOURCEA(IDI_ZONE_LOGGEDIN), IMAGE_ICON, 24, 24, 0));
}

CSecurityZoneDlg::~CSecurityZoneDlg() {
    if (m_hWnd) DestroyWindow();
    if (lockedIcon) ::DestroyIcon(lockedIcon);
    if (loggedInIcon) ::DestroyIcon(loggedInIcon);
}

BOOL CSecurityZoneDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN &&
        (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_RETURN || pMsg->wParam == VK_F4))
        return TRUE;
    return CSkinDialog::PreTranslateMessage(pMsg);
}

void CSecurityZoneDlg::OnSkinButton(UINT nControlId) {
    const SkinSection* pSection = FindSkinSection(sectionId);
    if (pSection && nControlId == static_cast<UINT>(pSection->nFirstId) + 1) EndDialog(IDCANCEL);
}

void CSecurityZoneDlg::StartSkin(const std::vector<std::pair<int, CWnd*>>& controls) {
    SetSectionId(sectionId);
    InitControlTable();
    CSkinDialog::OnInitDialog();

    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    const CString skinPath = pApp ? pApp->GetSkinPath() : CString();
    SetSkinMode(!skinPath.IsEmpty() && _access(skinPath, 4) == 0);
    if (IsSkinned()) {
        SetSkinPath(skinPath);
        for (const auto& control : controls) AddSkinControl(control.first, control.second);
        const SkinSection* pSection = FindSkinSection(sectionId);
        const UINT titleId = pSection ? static_cast<UINT>(pSection->nFirstId) : 0;
        titleText.reset(new CSkinStatic);
        if (titleText->Create("", WS_CHILD | WS_VISIBLE | SS_CENTER, CRect(10, 10, 110, 40), this, titleId))
            AddSkinControl(SKIN_TITLE, titleText.get());
        else
            titleText.reset();
        closeButton.reset(new CSkinCommandButton);
        if (closeButton->Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 1, 1), this, titleId + 1))
            AddSkinControl(SKIN_BUTTON, closeButton.get());
        else
            closeButton.reset();
        ApplySkin(sectionId, TRUE, skinPath);
        // Without its background the dialog would stay a frameless, empty
        // shape: it comes up unskinned instead and lists its zones.
        if (LoadSkinBackground() != SKIN_BACKGROUND_LOADED) {
            SetSkinMode(FALSE);
            ApplySkin(sectionId, FALSE, skinPath);
            if (titleText) titleText->ShowWindow(SW_HIDE);
            if (closeButton) closeButton->ShowWindow(SW_HIDE);
        }
    } else {
        ApplySkin(sectionId, FALSE, skinPath);
    }
    ApplyLanguage();
}

void CSecurityZoneDlg::BuildRows() {
    rowCount = 0;
    memset(loggedIn, 0, sizeof loggedIn);
    memset(zoneNumbers, 0, sizeof zoneNumbers);
    memset(driveLetters, 0, sizeof driveLetters);
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    if (pApp == nullptr) return;
    SelectedDeviceInfo info = {};
    pApp->GetDeviceInfo(info);
    const int count = info.zones.count < 0 ? 0 : (info.zones.count > QV_MAX_ZONES ? QV_MAX_ZONES : info.zones.count);
    for (int zone = 0; zone < count; ++zone) {
        if (info.zones.zones[zone].type != QV_ZONE_SECURITY) continue;
        driveLetters[rowCount] = info.entry.driveLetters[zone];
        zoneNumbers[rowCount] = static_cast<unsigned char>(zone);
        ++rowCount;
    }
}

BOOL CSecurityZoneDlg::CreateImageList(int count) {
    imageList.DeleteImageList();
    return imageList.Create(24, 24, ILC_MASK | ILC_COLOR4, count, 1);
}

BOOL CSecurityZoneDlg::ReadLockStates() {
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    for (int row = 0; row < rowCount; ++row) {
        int mode = 0;
        if (pApp == nullptr || !pApp->GetLockMode(zoneNumbers[row], mode)) {
            // The rows read so far stay listed.
            rowCount = row;
            ShowDeviceError(kMsgLockStateRead);
            return FALSE;
        }
        loggedIn[row] = mode == 1 ? 1 : 0;
        imageList.Add(loggedIn[row] ? loggedInIcon : lockedIcon);
    }
    return TRUE;
}

void CSecurityZoneDlg::FillList(CIconListBox& list) {
    list.SetImageList(&imageList);
    list.ResetContent();
    for (int row = 0; row < rowCount; ++row) {
        CString text;
        text.Format("%c:", driveLetters[row] ? driveLetters[row] : '?');
        list.InsertString(row, text, row);
    }
}

void CSecurityZoneDlg::SetRowState(CIconListBox& list, int row, BOOL bLoggedIn) {
    loggedIn[row] = bLoggedIn ? 1 : 0;
    imageList.Replace(row, bLoggedIn ? loggedInIcon : lockedIcon);
    list.Invalidate();
    list.UpdateWindow();
}

void CSecurityZoneDlg::ReadEdit(CWnd& edit, char* buffer, int nSize, int nMax) {
    memset(buffer, 0, static_cast<size_t>(nSize));
    CString text;
    edit.GetWindowText(text);
    const int n = text.GetLength() < nMax ? text.GetLength() : nMax;
    memcpy(buffer, static_cast<LPCSTR>(text), static_cast<size_t>(n));
}

void CSecurityZoneDlg::ShowDeviceError(int nMessageId) {
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    if (pApp)
        pApp->ShowMessage(static_cast<unsigned>(nMessageId),
                          static_cast<unsigned>(pApp->GetDeviceManager().GetError()), MB_ICONHAND);
}
