// CNewMenu: records, synchronisation, loading and the routing of menu messages.
#include "menu/newmenu.h"
#include "menuimpl.h"

#include <algorithm>
#include <vector>

// Mirrors Windows menus in CNewMenu objects whose item records let the menus be owner-drawn.
// Loading attaches a handle, wraps its sub-menus recursively and then synchronises, which matches
// records to the live items and gives the system a record's address as item data. The Handle
// functions take in window messages and find the CNewMenu concerned by handle, or by id and data;
// the current theme supplies measuring and drawing. Opening and closing a popup must pair up: the
// parent's count of open popups and, on XP, some system command ids are changed by one and put
// back by the other.
IMPLEMENT_DYNCREATE(CNewMenuItemData, CObject)
IMPLEMENT_DYNCREATE(CNewMenuItemDataTitle, CNewMenuItemData)
IMPLEMENT_DYNCREATE(CNewMenu, CMenu)

DWORD_PTR& MenuBarRedrawMarker() {
    static DWORD_PTR marker = 0;
    return marker;
}

HMENU& PendingPopupMenu() {
    static HMENU pending = nullptr;
    return pending;
}

CNewMenu* NewMenuOf(HMENU hMenu) {
    if (!hMenu || !::IsMenu(hMenu))
        return nullptr;
    // The permanent map yields just the objects attached to a handle, so a plain menu gives null
    // here instead of a temporary CMenu wrapper.
    CMenu* menu = CMenu::FromHandlePermanent(hMenu);
    return menu && menu->IsKindOf(RUNTIME_CLASS(CNewMenu)) ? static_cast<CNewMenu*>(menu) : nullptr;
}

namespace {

// Ids that may be a sub-menu handle are compared with the 32-bit item ids
// of the system's structures on their low 32 bits.
bool SameId(UINT_PTR a, UINT_PTR b) {
    return static_cast<UINT>(a) == static_cast<UINT>(b);
}


UINT_PTR ItemIdAt(HMENU hMenu, int pos, HMENU* pSub = nullptr) {
    HMENU sub = ::GetSubMenu(hMenu, pos);
    if (pSub)
        *pSub = sub;
    // GetMenuItemID gives -1 for an item that opens a sub-menu, so such an item goes by its
    // sub-menu's handle. Its record stores the same value as m_nID, which lets the two be
    // compared.
    return sub ? reinterpret_cast<UINT_PTR>(sub) : ::GetMenuItemID(hMenu, pos);
}

ULONG_PTR ItemDataAt(HMENU hMenu, UINT pos) {
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_DATA;
    if (!::GetMenuItemInfoA(hMenu, pos, TRUE, &mii))
        return 0;
    return mii.dwItemData;
}

struct Occurrence {
    CNewMenu* menu;
    int pos;
};

// Every item of the tree with that id, depth-first: a sub-menu is searched
// before the later items of its parent.
void CollectOccurrences(HMENU hMenu, UINT_PTR nID, std::vector<Occurrence>& out, int depth = 0) {
    // The depth limit ends the recursion even if a menu is reachable from itself.
    if (!hMenu || !::IsMenu(hMenu) || depth > 32)
        return;
    CNewMenu* holder = NewMenuOf(hMenu);
    int count = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < count; ++i) {
        HMENU sub;
        UINT_PTR id = ItemIdAt(hMenu, i, &sub);
        // A sub-menu has to match on the full handle, while a command id is compared on its low 32
        // bits. A command id that equals the low half of some handle therefore does not pick out
        // that popup.
        if (holder && (sub ? id == nID : SameId(id, nID)))
            out.push_back({holder, i});
        if (sub)
            CollectOccurrences(sub, nID, out, depth + 1);
    }
}

// The CNewMenu of the tree that holds an item with that id and item data.
CNewMenu* FindByIdAndData(HMENU hMenu, UINT nID, ULONG_PTR data, int depth = 0) {
    if (!hMenu || !::IsMenu(hMenu) || depth > 32)
        return nullptr;
    int count = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < count; ++i) {
        HMENU sub;
        UINT_PTR id = ItemIdAt(hMenu, i, &sub);
        // The id alone is not enough, since several menus may hold the same command; the item data
        // tells them apart. If the matching item sits in a plain menu, the search goes on.
        if (SameId(id, nID) && ItemDataAt(hMenu, static_cast<UINT>(i)) == data) {
            if (CNewMenu* holder = NewMenuOf(hMenu))
                return holder;
        }
        if (sub) {
            if (CNewMenu* found = FindByIdAndData(sub, nID, data, depth + 1))
                return found;
        }
    }
    return nullptr;
}

// Takes a rectangle in screen coordinates. RedrawWindow wants client coordinates, in which the
// menu bar lies above zero: with the client origin at y 150, a bar item at y 130 becomes -20.
// RDW_FRAME is needed because the bar belongs to the frame, not the client area.
void RedrawBarRect(HWND hWndOwner, RECT r) {
    if (!::IsWindow(hWndOwner))
        return;
    r.right += 10;
    r.bottom += 10;
    POINT origin = {0, 0};
    ::ClientToScreen(hWndOwner, &origin);
    ::OffsetRect(&r, -origin.x, -origin.y);
    ::RedrawWindow(hWndOwner, &r, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

}  // namespace

// ---------------------------------------------------------------------------
// Item records

CNewMenuItemData::~CNewMenuItemData() {
    if (m_pMenuIcon)
        m_pMenuIcon->Release();
}

// The new set is referenced before the old one is released, so passing the set already held cannot
// drop its last reference. Null just lets go of the current set.
void CNewMenuItemData::SetIcons(CNewMenuIcons* pIcons) {
    if (pIcons)
        pIcons->AddRef();
    if (m_pMenuIcon)
        m_pMenuIcon->Release();
    m_pMenuIcon = pIcons;
}

// Returns the text with the shortcut column settled. A null table, or a popup item, cuts the text
// at the tab, so "Save\tCtrl+S" becomes "Save". With a table, a text that already has a tab is
// kept as it is, and one without gets its keys appended, separated by commas. The value -1 stands
// for the main frame's default accelerator table.
CString CNewMenuItemData::GetText(HACCEL hAccel) const {
    CString text = m_szMenuText;
    if (m_nFlags & MF_POPUP)
        hAccel = nullptr;
    int tab = text.Find('\t');
    if (hAccel && tab < 0) {
        HACCEL table = hAccel;
        if (hAccel == reinterpret_cast<HACCEL>(-1)) {
            table = nullptr;
            CWnd* main = AfxGetMainWnd();
            if (main && main->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
                table = static_cast<CFrameWnd*>(main)->GetDefaultAccelerator();
        }
        // Called without a buffer, CopyAcceleratorTable returns the number of entries, which sizes
        // the vector for the second call.
        int n = table ? ::CopyAcceleratorTableA(table, nullptr, 0) : 0;
        if (n > 0) {
            std::vector<ACCEL> entries(static_cast<size_t>(n));
            n = ::CopyAcceleratorTableA(table, entries.data(), n);
            CString keys;
            for (int i = 0; i < n; ++i) {
                const ACCEL& a = entries[static_cast<size_t>(i)];
                // Accelerator commands are 16 bits wide, so the id is compared on its low word.
                if (a.cmd != LOWORD(m_nID))
                    continue;
                if (!keys.IsEmpty())
                    keys += ", ";
                if (a.fVirt & FALT)
                    keys += "Alt+";
                if (a.fVirt & FCONTROL)
                    keys += "Ctrl+";
                if (a.fVirt & FSHIFT)
                    keys += "Shift+";
                if (a.fVirt & FVIRTKEY) {
                    char name[65] = "";
                    ::GetKeyNameTextA(static_cast<LONG>(::MapVirtualKeyA(a.key, 0) << 16), name, 64);
                    keys += name;
                } else {
                    keys += static_cast<char>(a.key);
                }
            }
            if (!keys.IsEmpty())
                text += "\t" + keys;
        }
    } else if (!hAccel && tab >= 0) {
        text = text.Left(tab);
    }
    return text;
}

// ---------------------------------------------------------------------------
// Life

CNewMenu::CNewMenu(HMENU hParent) : m_hParentMenu(hParent) {}

CNewMenu::~CNewMenu() {
    DestroyMenu();
}

// Sub-menu objects go first and are released with delete, so a CNewMenu whose handle is in
// m_SubMenus must have been made with new. The lists are emptied and the check maps pointer
// cleared, so the destructor can call this again after an explicit call. Shared check maps are
// left to their owner.
BOOL CNewMenu::DestroyMenu() {
    for (INT_PTR i = m_SubMenus.GetSize() - 1; i >= 0; --i) {
        CMenu* child = CMenu::FromHandlePermanent(m_SubMenus[i]);
        if (child && child->IsKindOf(RUNTIME_CLASS(CNewMenu)))
            delete child;
    }
    m_SubMenus.RemoveAll();
    for (INT_PTR i = m_MenuItemList.GetSize() - 1; i >= 0; --i)
        delete static_cast<CNewMenuItemData*>(m_MenuItemList[i]);
    m_MenuItemList.RemoveAll();
    if (m_checkmaps && !m_checkmapsshare)
        delete m_checkmaps;
    m_checkmaps = nullptr;
    return CMenu::DestroyMenu();
}

BOOL CNewMenu::LoadMenu(UINT nIDResource) {
    return LoadMenu(MAKEINTRESOURCE(nIDResource));
}

BOOL CNewMenu::LoadMenu(LPCTSTR lpszResourceName) {
    HMENU hMenu = ::LoadMenuA(AfxGetResourceHandle(), lpszResourceName);
    if (!hMenu)
        return FALSE;
    // A successful load attaches the handle, and this object then destroys it. On failure nothing
    // has taken it over, so it is destroyed here.
    if (LoadMenu(hMenu))
        return TRUE;
    ::DestroyMenu(hMenu);
    return FALSE;
}

// Takes over the handle. The sub-menus are wrapped before SynchronizeMenu runs, because that step
// looks up their CNewMenu objects to set the parent handle. A sub-menu that cannot be wrapped is
// skipped and stays a plain menu.
BOOL CNewMenu::LoadMenu(HMENU hMenu) {
    if (!hMenu || !::IsMenu(hMenu) || !Attach(hMenu))
        return FALSE;
    m_bIsPopupMenu = FALSE;
    int count = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < count; ++i) {
        HMENU sub = ::GetSubMenu(hMenu, i);
        if (!sub)
            continue;
        auto* child = new CNewMenu(m_hMenu);
        if (!child->LoadMenu(sub)) {
            delete child;
            continue;
        }
        m_SubMenus.Add(sub);
        // Set after the child's own LoadMenu, which resets the flag to FALSE.
        child->m_bIsPopupMenu = TRUE;
    }
    SynchronizeMenu();
    return TRUE;
}

// Compares addresses without following p, so it can be asked about item data that may not be a
// record at all.
BOOL CNewMenu::IsRecord(const void* p) const {
    if (!p)
        return FALSE;
    for (INT_PTR i = 0; i < m_MenuItemList.GetSize(); ++i)
        if (m_MenuItemList[i] == p)
            return TRUE;
    return FALSE;
}

void CNewMenu::AdoptSubMenu(UINT_PTR hSubMenu) {
    if (CNewMenu* sub = NewMenuOf(reinterpret_cast<HMENU>(hSubMenu)))
        sub->m_hParentMenu = m_hMenu;
}

// Turns the existing item at nPosition into one described by a new record. The record is returned
// even if ModifyMenu fails, and it is not yet in m_MenuItemList: the caller must add it. For an
// owner-drawn item the system keeps the record's address, so the record has to live as long as the
// item refers to it.
CNewMenuItemData* CNewMenu::MakeODItem(UINT nPosition, UINT nFlags, UINT_PTR nID, LPCTSTR lpszText) {
    auto* rec = new CNewMenuItemData;
    rec->m_nFlags = nFlags;
    rec->m_nID = nID;
    rec->m_szMenuText = lpszText ? lpszText : "";
    if (nFlags & MF_POPUP)
        AdoptSubMenu(nID);
    BOOL ok;
    // Owner draw is tested first, because a separator or popup can carry that flag too and then
    // needs the record as its data rather than a text.
    if (nFlags & MF_OWNERDRAW)
        ok = CMenu::ModifyMenu(nPosition, nFlags, nID, reinterpret_cast<LPCTSTR>(rec));
    else if (nFlags & MF_BITMAP)
        ok = CMenu::ModifyMenu(nPosition, nFlags, nID, lpszText);
    else if (nFlags & MF_SEPARATOR)
        ok = CMenu::ModifyMenu(nPosition, nFlags, nID, static_cast<LPCTSTR>(nullptr));
    else
        ok = CMenu::ModifyMenu(nPosition, nFlags, nID, rec->GetText(TextAccelerator()));
    if (!ok)
        ShowLastErrorBox();
    return rec;
}

// Brings the records in line with the live menu, whose items may have been added, removed or
// moved. Each item visited claims a record with its id or gets a new one; records left unclaimed
// are deleted. With records for ids 10, 20, 30 and a menu now holding 30, 10, 40, the list ends as
// 30, 10 and a new 40, and the record for 20 is gone.
void CNewMenu::SynchronizeMenu() {
    if (!m_hMenu)
        return;
    CPtrArray taken;
    for (INT_PTR i = 0; i < m_MenuItemList.GetSize(); ++i)
        static_cast<CNewMenuItemData*>(m_MenuItemList[i])->m_nSyncFlag = 0;
    // A record can be claimed once per pass. Separators share the id 0, so without the flag two of
    // them would end up with the same record.
    auto take = [this](UINT_PTR id) -> CNewMenuItemData* {
        for (INT_PTR i = 0; i < m_MenuItemList.GetSize(); ++i) {
            auto* rec = static_cast<CNewMenuItemData*>(m_MenuItemList[i]);
            if (!rec->m_nSyncFlag && rec->m_nID == id) {
                rec->m_nSyncFlag = 1;
                return rec;
            }
        }
        return nullptr;
    };
    UINT count = GetMenuItemCount();
    for (UINT i = 0; i < count && i < 0x10000; ++i) {
        UINT state = GetMenuState(i, MF_BYPOSITION);
        if (state == static_cast<UINT>(-1))
            break;
        CNewMenuItemData* rec = nullptr;
        CString text;
        // Bitmap items get a record to keep the list in step, but the item itself is not modified,
        // so the system goes on drawing it.
        if (state & MF_BITMAP) {
            UINT_PTR id = GetMenuItemID(static_cast<int>(i));
            rec = take(id);
            if (!rec) {
                rec = new CNewMenuItemData;
                rec->m_nFlags = state;
                rec->m_nID = id;
            }
        } else if (state & MF_POPUP) {
            UINT_PTR h = reinterpret_cast<UINT_PTR>(::GetSubMenu(m_hMenu, static_cast<int>(i)));
            rec = take(h);
            GetMenuString(i, text, MF_BYPOSITION);
            if (!rec) {
                // The high byte of a popup's state is its item count, not flags.
                rec = MakeODItem(i, (state & 0xFF) | MF_POPUP | MF_BYPOSITION | MF_OWNERDRAW, h, text);
            } else if (!text.IsEmpty()) {
                rec->m_szMenuText = text;
            }
            if (CNewMenu* sub = NewMenuOf(reinterpret_cast<HMENU>(h))) {
                if (sub->m_hParentMenu != m_hMenu)
                    sub->m_hParentMenu = m_hMenu;
            }
        } else if (state & MF_SEPARATOR) {
            UINT flags = state | MF_BYPOSITION | MF_OWNERDRAW;
            rec = take(0);
            if (rec) {
                rec->m_nFlags = flags;
                CMenu::ModifyMenu(i, flags, 0, reinterpret_cast<LPCTSTR>(rec));
            } else {
                rec = MakeODItem(i, flags, 0, "");
            }
        } else {
            UINT_PTR id = GetMenuItemID(static_cast<int>(i));
            UINT flags = state | MF_BYPOSITION | MF_OWNERDRAW;
            GetMenuString(i, text, MF_BYPOSITION);
            rec = take(id);
            if (rec) {
                rec->m_nFlags = flags;
                // An empty string leaves the stored text alone, so a record keeps its text when
                // the system has none to give.
                if (!text.IsEmpty())
                    rec->m_szMenuText = text;
                CMenu::ModifyMenu(i, flags, id, reinterpret_cast<LPCTSTR>(rec));
            } else {
                rec = MakeODItem(i, flags, id, text);
            }
        }
        rec->m_nSyncFlag = 1;
        taken.Add(rec);
    }
    for (INT_PTR i = 0; i < m_MenuItemList.GetSize(); ++i) {
        auto* rec = static_cast<CNewMenuItemData*>(m_MenuItemList[i]);
        bool kept = false;
        for (INT_PTR k = 0; k < taken.GetSize() && !kept; ++k)
            kept = taken[k] == rec;
        if (!kept)
            delete rec;
    }
    // Rebuilt in the order of the menu, so a record's index is its item's position, whatever the
    // order was before.
    m_MenuItemList.RemoveAll();
    for (INT_PTR k = 0; k < taken.GetSize(); ++k)
        m_MenuItemList.Add(taken[k]);
}

// ---------------------------------------------------------------------------
// Owner draw

static BOOL IsMenuBarItem(CNewMenu* pMenu, UINT nID) {
    // The id is either an item of this menu or, for a popup, the handle of this menu itself. In
    // the second case the item sits in the parent, so it is the parent that decides: the File
    // popup of a bar counts as a bar item, a popup nested inside File does not.
    int count = static_cast<int>(pMenu->GetMenuItemCount());
    for (int i = 0; i < count; ++i) {
        if (SameId(ItemIdAt(pMenu->m_hMenu, i), nID))
            return !pMenu->GetParentMenu() && !pMenu->IsPopup();
    }
    if (!pMenu->GetParentMenu())
        return !pMenu->IsPopup();
    CNewMenu* parent = NewMenuOf(pMenu->GetParentMenu());
    return parent && !parent->IsPopup();
}

void CNewMenu::MeasureItem(LPMEASUREITEMSTRUCT lpMIS) {
    CNewMenuTheme* theme = GetCurrentMenuTheme();
    if (!lpMIS || !theme || !theme->m_pMeasureItem)
        return;
    BOOL bar = IsMenuBarItem(this, lpMIS->itemID);
    CNewMenu* target = this;
    // A popup item, bar items included, is measured under its sub-menu's
    // handle while its record lives in the parent.
    if (m_hParentMenu && !FindItemData(lpMIS->itemID)) {
        if (CNewMenu* parent = NewMenuOf(m_hParentMenu))
            target = parent;
    }
    (target->*(theme->m_pMeasureItem))(lpMIS, bar);
}

void CNewMenu::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
    CNewMenuTheme* theme = GetCurrentMenuTheme();
    if (!lpDIS)
        return;
    BOOL bar = !m_hParentMenu && !m_bIsPopupMenu;
    // A hot-lit draw leaves the marker set; the first draw of the marked bar item without the hot
    // light resets it.
    if (bar && lpDIS->itemData == MenuBarRedrawMarker() && !(lpDIS->itemState & ODS_HOTLIGHT))
        MenuBarRedrawMarker() = 0;
    if (theme && theme->m_pDrawItem)
        (this->*(theme->m_pDrawItem))(lpDIS, bar);
}

void CNewMenu::DrawTitle(LPDRAWITEMSTRUCT lpDIS, BOOL bIsMenuBar) {
    CNewMenuTheme* theme = GetCurrentMenuTheme();
    if (theme && theme->m_pDrawTitle)
        (this->*(theme->m_pDrawTitle))(lpDIS, bIsMenuBar);
}

BOOL CNewMenu::EraseBkgnd(HWND hWnd, HDC hDC) {
    RECT r;
    ::GetClientRect(hWnd, &r);
    HBRUSH brush = ::CreateSolidBrush(GetMenuBackgroundColor(nullptr));
    ::FillRect(hDC, &r, brush);
    ::DeleteObject(brush);
    return TRUE;
}

// The items are synchronised each time a popup opens, which picks up changes made to the menu
// since the last time. OnClosePopup undoes the id changes below, so that SC_CLOSE and the others
// carry their real values while the popup is closed.
void CNewMenu::PreparePopup() {
    m_bIsPopupMenu = TRUE;
    SynchronizeMenu();
    // The system draws its own glyphs on these ids; ours are drawn by the styles.
    if (GetOsVersionCode() == QV_OS_XP) {
        ChangeItemId(SC_RESTORE, SC_RESTORE + 1);
        ChangeItemId(SC_CLOSE, SC_CLOSE + 1);
        ChangeItemId(SC_MINIMIZE, SC_MINIMIZE + 1);
    }
}

// Returns TRUE when the popup hung directly from a menu bar. The count is then set to zero rather
// than just lowered, so the next popup to open counts as the first again and HandleInitMenuPopup
// redraws the bar item.
BOOL CNewMenu::OnClosePopup() {
    if (GetOsVersionCode() == QV_OS_XP) {
        if (ChangeItemId(SC_CLOSE + 1, SC_CLOSE) && ::IsWindow(m_hWndOwner))
            ::SetWindowPos(m_hWndOwner, nullptr, 0, 0, 0, 0,
                           SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        ChangeItemId(SC_RESTORE + 1, SC_RESTORE);
        ChangeItemId(SC_MINIMIZE + 1, SC_MINIMIZE);
    }
    CNewMenu* parent = NewMenuOf(m_hParentMenu);
    if (!parent)
        return FALSE;
    --parent->m_nOpenPopups;
    if (parent->IsPopup())
        return FALSE;
    parent->m_nOpenPopups = 0;
    if (!::IsRectEmpty(&parent->m_LastActiveMenuRect))
        RedrawBarRect(m_hWndOwner, parent->m_LastActiveMenuRect);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Routing

BOOL CNewMenu::HandleMeasureItem(const MSG* pMsg) {
    if (!pMsg || pMsg->message != WM_MEASUREITEM)
        return FALSE;
    auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(pMsg->lParam);
    if (!mis || mis->CtlType != ODT_MENU)
        return FALSE;
    // A popup item is measured under its sub-menu's handle; a plain command id
    // may equal the low word of some menu handle, so only our own sub-menus count.
    if (CNewMenu* sub = NewMenuOf(reinterpret_cast<HMENU>(static_cast<UINT_PTR>(mis->itemID)))) {
        sub->MeasureItem(mis);
        return TRUE;
    }
    HWND hWnd = pMsg->hwnd;
    CNewMenu* holder = nullptr;
    // The menu being tracked is tried first, as a context menu belongs to no window and would not
    // be found through the window's own menu or its system menu below.
    if (hWnd && AfxGetTrackingWindow() == hWnd)
        holder = FindByIdAndData(AfxGetTrackingMenu(), mis->itemID, mis->itemData);
    LONG style = hWnd ? ::GetWindowLongA(hWnd, GWL_STYLE) : 0;
    // A child window has no menu: GetMenu would give its control id.
    if (!holder && hWnd && !(style & WS_CHILD))
        holder = FindByIdAndData(::GetMenu(hWnd), mis->itemID, mis->itemData);
    // Asking for the system menu of a window without one would make a copy.
    if (!holder && hWnd && (style & WS_SYSMENU))
        holder = FindByIdAndData(::GetSystemMenu(hWnd, FALSE), mis->itemID, mis->itemData);
    if (!holder)
        return FALSE;
    holder->MeasureItem(mis);
    return TRUE;
}

LRESULT CNewMenu::HandleInitMenuPopup(HWND hWndOwner, CMenu* pPopup, UINT, BOOL) {
    if (!pPopup)
        return 0;
    // Noted before the check for a CNewMenu, so plain popups are recorded as well.
    PendingPopupMenu() = pPopup->m_hMenu;
    CNewMenu* popup = NewMenuOf(pPopup->m_hMenu);
    if (!popup)
        return 0;
    popup->m_hWndOwner = hWndOwner;
    popup->PreparePopup();
    if (CNewMenu* parent = NewMenuOf(popup->m_hParentMenu)) {
        // Redraws the last active bar item when the bar goes from no open popup to one; further
        // popups, and those opened from another popup, just raise the count.
        if (++parent->m_nOpenPopups == 1 && !parent->IsPopup() && !::IsRectEmpty(&parent->m_LastActiveMenuRect))
            RedrawBarRect(hWndOwner, parent->m_LastActiveMenuRect);
    }
    return 1;
}

// Finds the item whose text holds the typed mnemonic. Both sides are upper-cased: 's' becomes
// "&S", which is found in "&SAVE". The first match wins if two items share a letter, and its
// position goes back with MNC_EXECUTE. Zero means no match.
LRESULT CNewMenu::HandleMenuChar(UINT nChar, UINT, CMenu* pMenu) {
    if (!pMenu || !pMenu->IsKindOf(RUNTIME_CLASS(CNewMenu)))
        return 0;
    auto* menu = static_cast<CNewMenu*>(pMenu);
    char key[3] = {'&', static_cast<char>(nChar), 0};
    ::CharUpperA(key);
    menu->SyncIfNeeded();
    UINT count = menu->GetMenuItemCount();
    for (UINT i = 0; i < count; ++i) {
        CString text;
        if (!menu->GetMenuText(i, text, MF_BYPOSITION))
            continue;
        ::CharUpperA(text.GetBuffer(text.GetLength()));
        text.ReleaseBuffer();
        if (text.Find(key) >= 0)
            return MAKELRESULT(i, MNC_EXECUTE);
    }
    return 0;
}

// Gives the first occurrence in depth-first order that lies in a CNewMenu. If there is none, it
// returns null and leaves *pPos unchanged.
CNewMenu* CNewMenu::FindMenuOfId(HMENU hMenu, UINT_PTR nID, int* pPos) {
    std::vector<Occurrence> found;
    CollectOccurrences(hMenu, nID, found);
    if (found.empty())
        return nullptr;
    if (pPos)
        *pPos = found.front().pos;
    return found.front().menu;
}

CNewMenuItemData* CNewMenu::FindItemData(UINT_PTR nID, CNewMenu** ppHolder) {
    int pos = -1;
    CNewMenu* holder = FindMenuOfId(m_hMenu, nID, &pos);
    if (!holder)
        return nullptr;
    // The position comes from the live menu, so the holder's records are brought up to date before
    // one is fetched by that position.
    holder->SyncIfNeeded();
    if (ppHolder)
        *ppHolder = holder;
    return holder->GetRecord(pos);
}

// ---------------------------------------------------------------------------
// Small accessors

BOOL CNewMenu::SetPopup(BOOL bPopup) {
    BOOL old = m_bIsPopupMenu;
    m_bIsPopupMenu = bPopup;
    return old;
}

// The rectangle comes in the coordinates of a window DC and is stored in screen coordinates, as
// RedrawBarRect expects: a left edge of 10 in a window at x 200 is kept as 210. A memory DC has no
// window, so the old rectangle stays. The overload without a DC stores its rectangle unchanged.
void CNewMenu::SetMenuBarItemRect(HDC hDC, const RECT* pRect) {
    if (m_bIsPopupMenu || !pRect)
        return;
    HWND hWnd = ::WindowFromDC(hDC);
    if (!hWnd)
        return;
    RECT w;
    ::GetWindowRect(hWnd, &w);
    m_LastActiveMenuRect = *pRect;
    ::OffsetRect(&m_LastActiveMenuRect, w.left, w.top);
}

void CNewMenu::SetMenuBarItemRect(const RECT* pRect) {
    if (pRect)
        m_LastActiveMenuRect = *pRect;
}

COLORREF CNewMenu::SetMenuBackColor(COLORREF crBack) {
    COLORREF old = m_bitmapBackground;
    m_bitmapBackground = crBack;
    return old;
}

COLORREF CNewMenu::GetMenuBackColor() const {
    // The value 0xFF000000 means that no colour was set; the system colour is then read at each
    // call and follows changes to it.
    return m_bitmapBackground == 0xFF000000 ? ::GetSysColor(COLOR_BTNFACE) : m_bitmapBackground;
}

HACCEL CNewMenu::SetAcceleratorSource(HACCEL hAccel) {
    HACCEL old = m_hAccelToDraw;
    m_hAccelToDraw = hAccel;
    return old;
}

// ---------------------------------------------------------------------------
// Painting services that need the menu

void CNewMenu::ApplyMenuBackground(HMENU hMenu) {
    CBrush* brush = GetMenuStyleBrush();
    if (!brush)
        return;
    MENUINFO mi = {};
    mi.cbSize = sizeof(mi);
    mi.fMask = MIM_BACKGROUND;
    mi.hbrBack = static_cast<HBRUSH>(brush->GetSafeHandle());
    if (NewMenuOf(hMenu))
        ::SetMenuInfo(hMenu, &mi);
    // The shared menus of the document templates show the same background.
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pDocManager)
        return;
    POSITION pos = app->m_pDocManager->GetFirstDocTemplatePosition();
    while (pos) {
        CDocTemplate* t = app->m_pDocManager->GetNextDocTemplate(pos);
        if (!t || !t->IsKindOf(RUNTIME_CLASS(CMultiDocTemplate)))
            continue;
        HMENU shared = static_cast<CMultiDocTemplate*>(t)->m_hMenuShared;
        if (NewMenuOf(shared))
            ::SetMenuInfo(shared, &mi);
    }
}

void CNewMenu::DrawSysCommandGlyphShadowed(CDC* pDC, const RECT* pRect, UINT nID, UINT nState) {
    char glyph = SysCommandGlyph(nID);
    if (!glyph || !pRect)
        return;
    RECT r = *pRect;
    // Centres a box of icon height on the rectangle. With m_iconY at 16, a height of 12 grows by 2
    // at top and bottom; a height of 20 gives -2 and shrinks to 16.
    int grow = (m_iconY - (r.bottom - r.top)) >> 1;
    r.top -= grow;
    r.bottom += grow;
    BOOL bold = (nState & ODS_DEFAULT) != 0;
    COLORREF old;
    if (nState & (ODS_GRAYED | ODS_INACTIVE)) {
        old = pDC->SetTextColor(::GetSysColor(COLOR_GRAYTEXT));
        DrawMarlettChar(pDC, &r, glyph, bold);
    } else if (nState & ODS_SELECTED) {
        // The caller's colour is taken from this first SetTextColor. The second one below returns
        // the shadow colour, which must not end up in old. Shadow and glyph are each moved one
        // pixel in opposite directions, so they lie two pixels apart.
        old = pDC->SetTextColor(DarkenShadowColor(GetHighlightBackColor()));
        RECT shadow = r;
        ::OffsetRect(&shadow, 1, 1);
        DrawMarlettChar(pDC, &shadow, glyph, bold);
        pDC->SetTextColor(::GetSysColor(COLOR_MENUTEXT));
        RECT lifted = r;
        ::OffsetRect(&lifted, -1, -1);
        DrawMarlettChar(pDC, &lifted, glyph, bold);
    } else {
        old = pDC->SetTextColor(::GetSysColor(COLOR_MENUTEXT));
        DrawMarlettChar(pDC, &r, glyph, bold);
    }
    pDC->SetTextColor(old);
}
