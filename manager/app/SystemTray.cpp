#include "SystemTray.h"

#include <menu/newframe.h>
#include <menu/newmenu.h>
#include <menu/options.h>

#include <cstring>

#include "MessageIds.h"
#include "TollvaneApp.h"
#include "TollvaneDlg.h"
#include "resource.h"

IMPLEMENT_DYNAMIC(CSystemTray, CWnd)

BEGIN_MESSAGE_MAP(CSystemTray, CWnd)
END_MESSAGE_MAP()

namespace {

// The tray menu, top to bottom. A row without a text key is a separator.
struct TrayRow {
    UINT id;
    UINT textKey;
    int icon;  // bitmap resource, -1 for none
};
const TrayRow kTrayRows[] = {
    {ID_APP_ABOUT, IDS_TRAY_ABOUT, IDB_TRAY_ABOUT},
    {0, 0, -1},
    {CSystemTray::kShow, IDS_TRAY_SHOW, -1},
    {CSystemTray::kHide, IDS_TRAY_HIDE, -1},
    {0, 0, -1},
    {CSystemTray::kFormat, IDS_TRAY_FORMAT, IDB_TRAY_FORMAT},
    {CSystemTray::kLogInOut, IDS_TRAY_LOGINOUT, IDB_TRAY_LOGINOUT},
    {CSystemTray::kChangePassword, IDS_TRAY_CHANGEPW, -1},
    {0, 0, -1},
    {CSystemTray::kPreference, IDS_TRAY_PREFERENCE, -1},
    {CSystemTray::kSkin, IDS_TRAY_SKIN, IDB_TRAY_SKIN},
    {CSystemTray::kLanguage, IDS_TRAY_LANGUAGE, IDB_TRAY_LANGUAGE},
    {0, 0, -1},
    {ID_APP_EXIT, IDS_TRAY_EXIT, -1},
};

}  // namespace

CSystemTray::CSystemTray() {
    memset(&iconData, 0, sizeof(iconData));
}

CSystemTray::~CSystemTray() {
    RemoveIcon();
    flagImages.DeleteImageList();
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

void CSystemTray::RemoveIcon() {
    if (!m_bIconShown) return;
    iconData.uFlags = 0;
    ::Shell_NotifyIconA(NIM_DELETE, &iconData);
    m_bIconShown = FALSE;
}

BOOL CSystemTray::Create(UINT uCallbackMessage, LPCSTR lpszTip, HICON hIcon, UINT uID) {
    if (!CreateEx(0, AfxRegisterWndClass(0), "Tollvane Tray Menu Window", WS_POPUP, 0, 0, 0, 0, nullptr,
                  nullptr))
        return FALSE;
    memset(&iconData, 0, sizeof(iconData));
    // The record as the shell of every system we run on reads it (tip of 128 characters).
    iconData.cbSize = NOTIFYICONDATAA_V2_SIZE;
    iconData.hWnd = m_hWnd;
    iconData.uID = uID;
    iconData.hIcon = hIcon;
    iconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    iconData.uCallbackMessage = uCallbackMessage;
    lstrcpynA(iconData.szTip, lpszTip ? lpszTip : "", sizeof(iconData.szTip));
    m_bIconShown = ::Shell_NotifyIconA(NIM_ADD, &iconData);
    return m_bIconShown;
}

BOOL CSystemTray::SetIcon(UINT nIDResource) {
    HICON hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
    iconData.uFlags = NIF_ICON;
    iconData.hIcon = hIcon;
    return ::Shell_NotifyIconA(NIM_MODIFY, &iconData);
}

BOOL CSystemTray::SetNotificationWnd(CWnd* pWnd) {
    if (!pWnd || !::IsWindow(pWnd->m_hWnd)) return FALSE;
    iconData.hWnd = pWnd->m_hWnd;
    iconData.uFlags = 0;
    return ::Shell_NotifyIconA(NIM_MODIFY, &iconData);
}

CWnd* CSystemTray::GetNotificationWnd() const {
    return CWnd::FromHandle(iconData.hWnd);
}

LRESULT CSystemTray::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (iconData.uCallbackMessage && message == iconData.uCallbackMessage)
        return OnTrayNotification(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CSystemTray::OnTrayNotification(WPARAM wParam, LPARAM lParam) {
    if (wParam != iconData.uID) return 0;
    CTollvaneDlg* pMain = dynamic_cast<CTollvaneDlg*>(AfxGetMainWnd());
    // While a format runs, the disk must not be changed under it.
    if (pMain && pMain->IsJobRunning()) return 0;

    CMenuStyleScope style(2);
    CNewMenu menu;
    menu.CreatePopupMenu();
    // The row icons are drawn on magenta, as the language flags are.
    menu.SetMenuBackColor(RGB(255, 0, 255));
    flagImages.DeleteImageList();
    flagImages.Create(IDB_LANGUAGE_FLAGS, 20, 1, RGB(255, 0, 255));
    POINT cursor;
    ::GetCursorPos(&cursor);

    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    switch (lParam) {
        case WM_LBUTTONDBLCLK:
            if (!pMain || !pApp || pMain->IsWindowVisible()) return 1;
            if (pApp->IsDevicePresent() || pApp->SelectDevice()) {
                pMain->ShowWindow(SW_SHOWNORMAL);
                pMain->SetForegroundWindow();
                pMain->RefreshDiskStatus();
            }
            return 1;
        case WM_RBUTTONUP:
            if (pMain) pMain->SetForegroundWindow();
            BuildMenu(menu);
            menu.TrackPopupMenu(0, cursor.x, cursor.y, pMain ? static_cast<CWnd*>(pMain) : this);
            return 1;
        default:
            return 1;
    }
}

void CSystemTray::BuildMenu(CNewMenu& menu) {
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    if (!pApp) return;
    const CString section(MAKEINTRESOURCEA(IDS_TRAY_MENU_SECTION));
    UINT position = 0;
    for (const TrayRow& row : kTrayRows) {
        if (!row.textKey) {
            menu.AddODItemAt(position++, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr, -1);
            continue;
        }
        CString key;
        key.Format("%u", row.textKey);
        CString text = pApp->GetLanguageText(pApp->GetLanguageCode(), section, key);
        if (text.IsEmpty()) continue;
        if (text.Find("%s") >= 0) {
            CString formatted;
            formatted.Format(text, static_cast<LPCSTR>(pApp->GetAppName()));
            text = formatted;
        }
        if (row.id != kLanguage) {
            menu.AddODItem(position++, text, MF_BYPOSITION | MF_STRING, row.id, row.icon);
            continue;
        }

        // The language row: a submenu of the installed language files.
        CString dir;
        std::vector<LanguageEntry> entries;
        if (!pApp->GetLanguageDir(dir) || !pApp->ReloadLanguages(dir, entries)) {
            pApp->ShowMessage(kMsgLanguageDir, 0, MB_OK | MB_ICONHAND);
            return;
        }
        CNewMenu* pLanguages = menu.AddODPopup(text);
        if (!pLanguages) return;
        ++position;
        UINT j = 0;
        for (const LanguageEntry& entry : entries) {
            int index = 0;
            const int id = CTollvaneApp::GetLanguageMenuId(index, entry.wLangCode, entry.szLanguage);
            CString name;
            if (!id || !name.LoadString(id) || name.IsEmpty()) continue;
            UINT flags = MF_BYPOSITION | MF_STRING;
            if (entry.wLangCode == pApp->GetLanguageCode()) flags |= MF_DISABLED | MF_GRAYED;
            pLanguages->AddODItemImage(j++, name, flags, id, &flagImages, index);
        }
        menu.SetODItemText(text, text, row.icon);
    }
}
