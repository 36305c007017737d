// CMenu.
#include "afxwin.h"

namespace {

// Temporary wrappers never destroy the menu: the handle is cleared first.
const CHandleMapClass kMenuMapClass = {[](HANDLE h) -> CObject* {
                                           // The handle is stored directly, not through Attach,
                                           // because the map's FromHandle records the new object
                                           // as a temporary itself.
                                           auto* p = new CMenu;
                                           p->m_hMenu = static_cast<HMENU>(h);
                                           return p;
                                       },
                                       [](CObject* p) {
                                           static_cast<CMenu*>(p)->m_hMenu = nullptr;
                                           delete p;
                                       }};

// ::DestroyMenu destroys the sub-menus as well: their objects let go of them
// first, so that none is left holding a dead handle that a later menu may get.
void DetachSubMenus(HMENU hMenu) {
    // For an invalid handle the count is -1 and the loop does not run.
    const int count = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < count; ++i) {
        HMENU sub = ::GetSubMenu(hMenu, i);
        // Commands and separators have no sub-menu.
        if (sub == nullptr) continue;
        DetachSubMenus(sub);
        // Only permanent objects need this; temporary ones have their handle cleared when they are
        // deleted.
        if (CMenu* pSub = CMenu::FromHandlePermanent(sub)) pSub->Detach();
    }
}

// HMENU is only a carrier here: with MF_BITMAP the menu calls expect the bitmap handle in their
// text argument, and the callers cast it once more.
HMENU ItemHandle(const CBitmap* pBmp) {
    return reinterpret_cast<HMENU>(mfclite::HandleOf(pBmp));
}

}  // namespace

// Each thread has its own map, found by the address of kMenuMapClass, so a permanent object
// attached on one thread is not found from another.
CHandleMap* AfxMapHMENU() {
    return CHandleMap::ForThread(kMenuMapClass);
}

// A window's default OnDrawItem and OnMeasureItem reach the menu objects
// through these hooks.
const struct MenuHooks {
    // Runs when g_menuHooks is constructed, during static initialisation, so no explicit set-up
    // call is needed.
    MenuHooks() {
        afxMenuDrawItemHook = [](CWnd* pWnd, LPDRAWITEMSTRUCT lpDrawItemStruct) {
            return CMenu::RouteDrawItem(AfxGetSafeHwnd(pWnd), lpDrawItemStruct);
        };
        afxMenuMeasureItemHook = [](CWnd* pWnd, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
            return CMenu::RouteMeasureItem(AfxGetSafeHwnd(pWnd), lpMeasureItemStruct);
        };
    }
} g_menuHooks;

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::~CMenu() {
    // The object owns its menu; call Detach first when the menu must outlive it.
    DestroyMenu();
}

// The result may be a temporary that DeleteTempMap deletes, so callers should neither keep nor
// delete it. The cast holds because this map creates only CMenu objects.
CMenu* PASCAL CMenu::FromHandle(HMENU hMenu) {
    return static_cast<CMenu*>(AfxMapHMENU()->FromHandle(hMenu));
}

CMenu* PASCAL CMenu::FromHandlePermanent(HMENU hMenu) {
    return static_cast<CMenu*>(AfxMapHMENU()->LookupPermanent(hMenu));
}

void PASCAL CMenu::DeleteTempMap() {
    AfxMapHMENU()->DeleteTemp();
}

BOOL CMenu::Attach(HMENU hMenu) {
    return AttachToMap(&AfxMapHMENU, this, m_hMenu, hMenu);
}

HMENU CMenu::Detach() {
    return DetachFromMap(&AfxMapHMENU, this, m_hMenu);
}

BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName) {
    return Attach(::LoadMenuA(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CMenu::DestroyMenu() {
    if (m_hMenu == nullptr) return FALSE;
    // This must come while the menu still exists, since the sub-menus are found through it. A
    // second DestroyMenu finds no handle and returns FALSE.
    DetachSubMenus(m_hMenu);
    return ::DestroyMenu(Detach());
}

// MF_BITMAP is added here, as in the two methods below, so callers pass only the other flags.
BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp) {
    return ::AppendMenuA(m_hMenu, nFlags | MF_BITMAP, nIDNewItem, reinterpret_cast<LPCSTR>(ItemHandle(pBmp)));
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp) {
    return ::InsertMenuA(m_hMenu, nPosition, nFlags | MF_BITMAP, nIDNewItem,
                         reinterpret_cast<LPCSTR>(ItemHandle(pBmp)));
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp) {
    return ::ModifyMenuA(m_hMenu, nPosition, nFlags | MF_BITMAP, nIDNewItem,
                         reinterpret_cast<LPCSTR>(ItemHandle(pBmp)));
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
    // The first call only measures, without the terminating null: for "Open" it gives 4, so the
    // buffer needs 5. A missing item or an empty text leaves rString empty.
    const int n = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
    if (n <= 0) {
        rString.Empty();
        return 0;
    }
    const int got = ::GetMenuStringA(m_hMenu, nIDItem, rString.GetBuffer(n + 1), n + 1, nFlags);
    rString.ReleaseBuffer(got);
    return got;
}

CMenu* CMenu::GetSubMenu(int nPos) const {
    HMENU h = ::GetSubMenu(m_hMenu, nPos);
    return h != nullptr ? FromHandle(h) : nullptr;
}

// The menu does not take over the bitmaps; they must live as long as it shows them.
BOOL CMenu::SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap* pBmpUnchecked,
                               const CBitmap* pBmpChecked) {
    return ::SetMenuItemBitmaps(m_hMenu, nPosition, nFlags,
                                static_cast<HBITMAP>(mfclite::HandleOf(pBmpUnchecked)),
                                static_cast<HBITMAP>(mfclite::HandleOf(pBmpChecked)));
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
    HWND hWnd = AfxGetSafeHwnd(pWnd);
    // WM_MEASUREITEM arrives while the popup is being tracked, and RouteMeasureItem needs to know
    // which menu that is. The old pair is put back rather than cleared, so a popup opened from
    // within another leaves the outer one's tracking intact.
    const HWND savedWindow = AfxGetTrackingWindow();
    const HMENU savedMenu = AfxGetTrackingMenu();
    AfxSetTrackingMenu(hWnd, m_hMenu);
    // With TPM_RETURNCMD the result is the chosen command, not a BOOL.
    const BOOL result = ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, hWnd, lpRect);
    AfxSetTrackingMenu(savedWindow, savedMenu);
    return result;
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}

void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}

// Searches depth first and returns the permanent object of the menu that contains the item, not of
// the item's own sub-menu. If File holds commands 100 and 101, a search of the bar for 101 gives
// File's object. The handle is checked first because a tracked menu may have been destroyed
// meanwhile.
CMenu* PASCAL CMenu::FindPopupMenuFromID(HMENU hMenu, UINT nID) {
    if (hMenu == nullptr || !::IsMenu(hMenu)) return nullptr;
    const int count = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < count; ++i) {
        HMENU sub = ::GetSubMenu(hMenu, i);
        if (sub != nullptr) {
            // An owner-drawn popup item is measured under its sub-menu's handle.
            if (static_cast<UINT>(reinterpret_cast<UINT_PTR>(sub)) == nID) return FromHandlePermanent(hMenu);
            if (CMenu* found = FindPopupMenuFromID(sub, nID)) return found;
        } else if (::GetMenuItemID(hMenu, i) == nID) {
            return FromHandlePermanent(hMenu);
        }
    }
    return nullptr;
}

BOOL PASCAL CMenu::RouteDrawItem(HWND, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (lpDrawItemStruct == nullptr || lpDrawItemStruct->CtlType != ODT_MENU) return FALSE;
    // For menus hwndItem holds the menu handle, so no search by id is needed as it is for
    // measuring.
    CMenu* pMenu = FromHandlePermanent(reinterpret_cast<HMENU>(lpDrawItemStruct->hwndItem));
    if (pMenu == nullptr) return FALSE;
    pMenu->DrawItem(lpDrawItemStruct);
    return TRUE;
}

BOOL PASCAL CMenu::RouteMeasureItem(HWND hWnd, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    if (lpMeasureItemStruct == nullptr || lpMeasureItemStruct->CtlType != ODT_MENU) return FALSE;
    // A measure request names the item but not its menu. The tracked popup is searched first, then
    // the menu bar, then the system menu, and the first permanent object found is used.
    const UINT id = lpMeasureItemStruct->itemID;
    CMenu* pMenu = nullptr;
    if (hWnd != nullptr && AfxGetTrackingWindow() == hWnd)
        pMenu = FindPopupMenuFromID(AfxGetTrackingMenu(), id);
    // For a null window the style is 0 and GetMenu gives null, so the search ends without a match.
    const LONG style = ::GetWindowLongA(hWnd, GWL_STYLE);
    // A child window has no menu: GetMenu would give its control id.
    if (pMenu == nullptr && (style & WS_CHILD) == 0) pMenu = FindPopupMenuFromID(::GetMenu(hWnd), id);
    // Asking for the system menu of a window without one would make a copy.
    if (pMenu == nullptr && (style & WS_SYSMENU) != 0)
        pMenu = FindPopupMenuFromID(::GetSystemMenu(hWnd, FALSE), id);
    if (pMenu == nullptr) return FALSE;
    pMenu->MeasureItem(lpMeasureItemStruct);
    return TRUE;
}

// ---- CWnd members that hand out menus ---------------------------------------------
// The permanent object of the menu when there is one, else a temporary.

CMenu* CWnd::GetMenu() const {
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}

// Null removes the menu. The window does not destroy the menu it had before, so that one still
// needs an owner.
BOOL CWnd::SetMenu(CMenu* pMenu) {
    return ::SetMenu(m_hWnd, pMenu != nullptr ? pMenu->m_hMenu : nullptr);
}

// With bRevert TRUE the system resets the menu and returns no handle, so the result is null.
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const {
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}
