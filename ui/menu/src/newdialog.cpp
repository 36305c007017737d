// CNewDialog, CMenuStyleScope and the redraw of one menu-bar item.
#include "menu/newframe.h"

// Puts an owner-drawn menu on a dialog, switches the shared menu style for the length of a scope,
// and repaints one menu-bar item on request. The dialog wraps its system menu and its own menu
// while it is initialised, and updates command states when a popup opens. The redraw builds a
// WM_DRAWITEM by hand and sends it to the frame, after leaving the item's data in a shared marker
// that the menu's draw code clears.
IMPLEMENT_DYNAMIC(CNewDialog, CDialog)

BEGIN_MESSAGE_MAP(CNewDialog, CNewFrame<CDialog>)
ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

CNewDialog::CNewDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : CNewFrame<CDialog>(lpszTemplateName, pParentWnd) {}

CNewDialog::CNewDialog(UINT nIDTemplate, CWnd* pParentWnd) : CNewFrame<CDialog>(nIDTemplate, pParentWnd) {}

BOOL CNewDialog::OnInitDialog() {
    BOOL result = CDialog::OnInitDialog();
    HMENU old = m_SystemNewMenu.Detach();
    HMENU sys = ::GetSystemMenu(m_hWnd, FALSE);
    // Detach gave up the old handle, so it has to be destroyed here. GetSystemMenu may return that
    // same handle again, and then it must survive for the Attach below.
    if (old != sys && ::IsMenu(old) && !::DestroyMenu(old))
        ShowLastErrorBox();
    m_SystemNewMenu.Attach(sys);
    m_DefaultNewMenu.LoadMenu(::GetMenu(m_hWnd));
    if (::IsMenu(m_DefaultNewMenu.m_hMenu))
        CNewMenu::ApplyMenuBackground(m_DefaultNewMenu.m_hMenu);
    return result;
}

void CNewDialog::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
    AfxCancelModes(m_hWnd);
    if (!bSysMenu)
        AfxUpdateMenuCommands(this, m_hWnd, pPopupMenu);
    CNewFrame<CDialog>::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
}

// ---------------------------------------------------------------------------

CMenuStyleScope::CMenuStyleScope(int nStyle) : m_nSavedFlags(MenuOptionFlags()) {
    m_nSavedStyle = SetMenuStyle(nStyle);
}

CMenuStyleScope::CMenuStyleScope(MenuStyleScopeFlags flags) : m_nSavedFlags(MenuOptionFlags()) {
    MenuOptionFlags() = flags;
    // The style is read before the odd bit goes in, so the destructor restores the caller's value:
    // a style of 4 runs as 5 inside the scope and is 4 again afterwards.
    m_nSavedStyle = GetMenuStyle();
    if (flags & kMenuScopeOddStyle)
        SetMenuStyle(m_nSavedStyle | 1);
}

CMenuStyleScope::~CMenuStyleScope() {
    SetMenuStyle(m_nSavedStyle);
    MenuOptionFlags() = m_nSavedFlags;
}

// ---------------------------------------------------------------------------

BOOL RedrawMenuBarItem(CWnd* pFrame, CMenu* pMenuBar, int nPosition, UINT nItemState) {
    if (!pFrame || !pMenuBar || nPosition == -1)
        return FALSE;
    HWND hWnd = pFrame->GetSafeHwnd();
    HMENU hMenu = pMenuBar->GetSafeHmenu();
    RECT item;
    if (!::GetMenuItemRect(hWnd, hMenu, static_cast<UINT>(nPosition), &item))
        return FALSE;
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_ID | MIIM_TYPE | MIIM_DATA;
    if (!::GetMenuItemInfoA(hMenu, static_cast<UINT>(nPosition), TRUE, &mii) || !(mii.fType & MFT_OWNERDRAW))
        return FALSE;
    HDC dc = ::GetWindowDC(hWnd);
    if (!dc)
        return FALSE;
    NONCLIENTMETRICSA ncm = {};
    ncm.cbSize = sizeof(ncm);
    ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    HFONT font = ::CreateFontIndirectA(&ncm.lfMenuFont);
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    // The item rectangle comes in screen coordinates, on Wine as on Windows.
    RECT window;
    ::GetWindowRect(hWnd, &window);
    ::OffsetRect(&item, -window.left, -window.top);
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_MENU;
    dis.itemID = mii.wID;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = nItemState;
    dis.hwndItem = reinterpret_cast<HWND>(hMenu);
    dis.hDC = dc;
    dis.rcItem = item;
    dis.itemData = mii.dwItemData;
    // SendMessage returns only after the item is drawn, so the marker has to be in place before
    // it.
    MenuBarRedrawMarker() = mii.dwItemData;
    POINT oldOrigin;
    ::SetWindowOrgEx(dc, 0, 0, &oldOrigin);
    ::SendMessageA(hWnd, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    ::SetWindowOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
    ::ReleaseDC(hWnd, dc);
    return TRUE;
}
