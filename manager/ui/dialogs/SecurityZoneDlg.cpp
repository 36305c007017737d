/*
 * Keeps a table with one row per security zone, in parallel arrays and an image list that share
 * the row index. The calls build on one another: BuildRows sets rowCount, CreateImageList makes
 * room for the icons, ReadLockStates fills flags and icons and may shorten rowCount, and FillList
 * shows what is left. Later changes go through SetRowState, which keeps flag and icon in step.
 */
#include "SecurityZoneDlg.h"

#include <io.h>

#include "Messages.h"
#include "TollvaneApp.h"
#include "resource.h"

CSecurityZoneDlg::CSecurityZoneDlg(UINT nIDTemplate, UINT nSectionId, CWnd* pParent)
    : CManagerSkinDialog(nIDTemplate, nSectionId, pParent) {
    HINSTANCE hInstance = AfxGetResourceHandle();
    // Loaded without LR_SHARED, so this object owns both icons and its destructor must destroy
    // them.
    lockedIcon =
        static_cast<HICON>(::LoadImageA(hInstance, MAKEINTRESOURCEA(IDI_ZONE_LOCKED), IMAGE_ICON, 24, 24, 0));
    loggedInIcon = static_cast<HICON>(
        ::LoadImageA(hInstance, MAKEINTRESOURCEA(IDI_ZONE_LOGGEDIN), IMAGE_ICON, 24, 24, 0));
}

CSecurityZoneDlg::~CSecurityZoneDlg() {
    // The window goes first, while the icons and the image list its controls may use still exist.
    if (m_hWnd) DestroyWindow();
    if (lockedIcon) ::DestroyIcon(lockedIcon);
    if (loggedInIcon) ::DestroyIcon(loggedInIcon);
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
    // A negative count becomes 0 and one above QV_MAX_ZONES becomes QV_MAX_ZONES, before it bounds
    // the reads below.
    const int count =
        info.zones.count < 0 ? 0 : (info.zones.count > QV_MAX_ZONES ? QV_MAX_ZONES : info.zones.count);
    for (int zone = 0; zone < count; ++zone) {
        if (info.zones.zones[zone].type != QV_ZONE_SECURITY) continue;
        // Row and zone number can differ: if only zones 1 and 2 are security zones, they become
        // rows 0 and 1. Device calls therefore take zoneNumbers[row], not the row.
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
        // The failing row's index becomes the new count: if row 2 of 3 fails, rowCount is 2 and
        // rows 0 and 1 remain.
        if (pApp == nullptr || !pApp->GetLockMode(zoneNumbers[row], mode)) {
            // The rows read so far stay listed.
            rowCount = row;
            ShowDeviceError(kMsgLockStateRead);
            return FALSE;
        }
        // Only mode 1 counts as logged in; every other value shows as locked.
        loggedIn[row] = mode == 1 ? 1 : 0;
        // Added in row order, so the image index equals the row, which FillList and SetRowState
        // rely on.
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

// The buffer needs nSize of at least nMax + 1, so that a zero stays behind the longest text. A
// text of 5 characters with nMax 8 copies 5 and leaves the rest zero.
void CSecurityZoneDlg::ReadEdit(CWnd& edit, char* buffer, int nSize, int nMax) {
    memset(buffer, 0, static_cast<size_t>(nSize));
    CString text;
    edit.GetWindowText(text);
    const int n = text.GetLength() < nMax ? text.GetLength() : nMax;
    memcpy(buffer, static_cast<LPCSTR>(text), static_cast<size_t>(n));
    WipeText(text);
}

// Reads the last device error at the time of the call, so another device call in between could
// change what is shown.
void CSecurityZoneDlg::ShowDeviceError(int nMessageId) {
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    if (pApp)
        pApp->ShowMessage(static_cast<unsigned>(nMessageId),
                          static_cast<unsigned>(pApp->GetDeviceManager().GetError()), MB_ICONHAND);
}
