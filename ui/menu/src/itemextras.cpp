// CNewMenu: the title band, toolbar icons for all items, check-mark images
// and the class library's item changes kept owner-drawn.
#include "menu/newmenu.h"

#include "menuimpl.h"

// ---------------------------------------------------------------------------
// Changes through the class library

BOOL CNewMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    return ModifyKeepingRecord(nPosition, nFlags, nIDNewItem, lpszNewItem, nullptr);
}

BOOL CNewMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp) {
    return ModifyKeepingRecord(nPosition, nFlags, nIDNewItem, nullptr, pBmp);
}

// Lets the class library change the item, then updates the item's record to match and makes the
// item owner-drawn again. An item without a record gets only the plain change.
BOOL CNewMenu::ModifyKeepingRecord(UINT nPosition, UINT nFlags, UINT_PTR nID, LPCTSTR lpszText,
                                   const CBitmap* pBmp) {
    if (!(nFlags & MF_BYPOSITION)) {
        int pos = -1;
        // An ID may belong to a submenu, so the menu that holds it makes the change. The added
        // MF_BYPOSITION ends the recursion after one step.
        CNewMenu* holder = FindMenuOfId(m_hMenu, nPosition, &pos);
        return holder ? holder->ModifyKeepingRecord(static_cast<UINT>(pos), nFlags | MF_BYPOSITION, nID, lpszText, pBmp)
                      : FALSE;
    }
    if (nPosition >= GetMenuItemCount())
        return FALSE;
    SyncIfNeeded();
    // The record the item points to, taken before the change replaces the item data.
    void* data = reinterpret_cast<void*>(ItemDataOf(nPosition));
    CNewMenuItemData* rec = IsRecord(data) ? static_cast<CNewMenuItemData*>(data) : nullptr;
    // The CMenu:: prefix is needed: an unqualified call would come back here through the overloads
    // above.
    BOOL result = pBmp ? CMenu::ModifyMenu(nPosition, nFlags, nID, pBmp)
                       : CMenu::ModifyMenu(nPosition, nFlags, nID, lpszText);
    if (!result || !rec)
        return result;
    rec->m_nID = nID;
    if (pBmp)
        GetMenuString(nPosition, rec->m_szMenuText, MF_BYPOSITION);
    else
        rec->m_szMenuText = (nFlags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) || !lpszText ? "" : lpszText;
    // The record describes an owner-drawn item, so the bitmap flag goes, and MF_BYPOSITION only
    // says how the item was addressed.
    UINT flags = nFlags & ~(MF_BITMAP | MF_BYPOSITION);
    // An ID of 0 without a popup is treated as a separator.
    if (nID == 0 && !(flags & MF_POPUP))
        flags |= MF_SEPARATOR;
    rec->m_nFlags = flags | MF_OWNERDRAW;
    if (flags & MF_POPUP)
        AdoptSubMenu(nID);
    // The change above replaced the item data, so the item has to be pointed to its record again.
    MakeOwnerDrawn(nPosition, flags, nID, rec);
    return result;
}

// Returns TRUE without touching the menu when the item is already in the wanted state, and FALSE
// when it has no record.
BOOL CNewMenu::SetColumnBreak(UINT nPosition, BOOL bBreak) {
    CNewMenuItemData* rec = GetRecord(static_cast<INT_PTR>(nPosition));
    if (!rec)
        return FALSE;
    bool has = (rec->m_nFlags & MF_MENUBREAK) != 0;
    if (has == (bBreak != FALSE))
        return TRUE;
    // The states are known to differ here, so flipping the bit sets or clears it as asked.
    rec->m_nFlags ^= MF_MENUBREAK;
    return MakeOwnerDrawn(nPosition, rec->m_nFlags & ~MF_BYPOSITION, rec->m_nID, rec);
}

// ---------------------------------------------------------------------------
// Title band

BOOL CNewMenu::SetMenuTitle(LPCTSTR lpszTitle, UINT nTitleFlags, int nIconID) {
    // Stays -1 when there is no icon; a negative nIconID asks for a title without one.
    int index = -1;
    CNewMenuIcons* icons = nIconID >= 0 ? GetIconsForResource(index, static_cast<UINT>(nIconID)) : nullptr;
    return SetMenuTitleIcons(lpszTitle, nTitleFlags, icons, index);
}

BOOL CNewMenu::SetMenuTitle(LPCTSTR lpszTitle, UINT nTitleFlags, CBitmap* pBitmap) {
    int index = -1;
    CNewMenuIcons* icons = GetIconsForBitmap(index, pBitmap);
    return SetMenuTitleIcons(lpszTitle, nTitleFlags, icons, index);
}

BOOL CNewMenu::SetMenuTitle(LPCTSTR lpszTitle, UINT nTitleFlags, CImageList* pList, int nImage) {
    int index = -1;
    CNewMenuIcons* icons = GetIconsForImage(index, 0, pList, nImage);
    return SetMenuTitleIcons(lpszTitle, nTitleFlags, icons, index);
}

// All SetMenuTitle overloads end here. An existing title is updated, a plain separator at the top
// is taken over, and otherwise a new item is inserted. A title that stands alone in the menu is
// set too, but the result is then FALSE.
BOOL CNewMenu::SetMenuTitleIcons(LPCTSTR lpszTitle, UINT nTitleFlags, CNewMenuIcons* pIcons, int nIndex) {
    if (!m_hMenu || !::IsMenu(m_hMenu))
        return FALSE;
    SyncIfNeeded();
    const UINT kTitleItem = MF_SEPARATOR | MF_OWNERDRAW | MF_BYPOSITION;
    CNewMenuItemData* first = GetRecord(0);
    CNewMenuItemDataTitle* title = nullptr;
    if (first && (first->m_nFlags & MF_SEPARATOR) && first->IsKindOf(RUNTIME_CLASS(CNewMenuItemDataTitle))) {
        title = static_cast<CNewMenuItemDataTitle*>(first);
    } else {
        title = new CNewMenuItemDataTitle;
        title->m_nFlags = kTitleItem;
        title->m_szMenuText = lpszTitle ? lpszTitle : "";
        if (first && (first->m_nFlags & MF_SEPARATOR)) {
            // A plain leading separator becomes the title: a title record
            // with the colours and font the painter reads takes its place.
            m_MenuItemList[0] = title;
            delete first;
        } else {
            // The record list and the menu must keep the same positions, so the record is taken
            // out again if the menu refuses the item.
            m_MenuItemList.InsertAt(0, title);
            if (!CMenu::InsertMenu(0, MF_SEPARATOR | MF_BYPOSITION, 0, lpszTitle)) {
                m_MenuItemList.RemoveAt(0);
                delete title;
                return FALSE;
            }
        }
        if (!MakeOwnerDrawn(0, kTitleItem, 0, title))
            return FALSE;
    }
    title->SetIcons(pIcons);
    // An index means something only together with a set, so -1 is stored when either is missing.
    title->m_nMenuIconOffset = pIcons && nIndex >= 0 ? nIndex : -1;
    title->m_szMenuText = lpszTitle ? lpszTitle : "";
    // Bit 0 marks the record as a title; RemoveMenuTitle looks for it.
    title->m_nTitleFlags = nTitleFlags | 1;
    if (m_MenuItemList.GetSize() < 2)
        return FALSE;
    // A vertical title (bit 1) stands in a column of its own.
    SetColumnBreak(1, (nTitleFlags & 2) != 0);
    return TRUE;
}

// Returns null when the first item is not a title record, including for an empty menu. The record
// stays owned by the menu.
CNewMenuItemDataTitle* CNewMenu::GetMenuTitle() {
    if (!m_hMenu || !::IsMenu(m_hMenu))
        return nullptr;
    SyncIfNeeded();
    CNewMenuItemData* first = GetRecord(0);
    return first && first->IsKindOf(RUNTIME_CLASS(CNewMenuItemDataTitle)) ? static_cast<CNewMenuItemDataTitle*>(first)
                                                                         : nullptr;
}

// Only stores the colours in the title's record, so a title must have been set before.
BOOL CNewMenu::SetMenuTitleColors(COLORREF crTitle, COLORREF crLeft, COLORREF crRight) {
    CNewMenuItemDataTitle* title = GetMenuTitle();
    if (!title)
        return FALSE;
    title->m_clrTitle = crTitle;
    title->m_clrLeft = crLeft;
    title->m_clrRight = crRight;
    return TRUE;
}

BOOL CNewMenu::RemoveMenuTitle() {
    SyncIfNeeded();
    CNewMenuItemData* first = GetRecord(0);
    if (!first || !(first->m_nFlags & MF_SEPARATOR) || !(first->m_nTitleFlags & 1))
        return FALSE;
    // The break sits on the item after the title, so it is cleared while that item is still at
    // position 1.
    SetColumnBreak(1, FALSE);
    RemoveMenu(0, MF_BYPOSITION);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Toolbar icons

CNewMenuIcons* CNewMenu::GetToolBarIcons(UINT nToolBar, HINSTANCE hInst) {
    // Sets are shared by all menus: one loaded earlier from the same resource and module is
    // returned instead of loading it again.
    CObList* list = MenuIconSetList(TRUE);
    LPCTSTR name = MAKEINTRESOURCE(nToolBar);
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        auto* set = static_cast<CNewMenuIcons*>(list->GetNext(pos));
        if (set->IsSameResource(name, hInst))
            return set;
    }
    auto* set = new CNewMenuIcons;
    // Must be set before LoadToolBar, which masks the pictures with this colour.
    set->m_crTransparent = GetMenuBackColor();
    if (!set->LoadToolBar(name, hInst)) {
        delete set;
        return nullptr;
    }
    list->AddTail(set);
    return set;
}

// Gives each toolbar command found in this menu its picture from the set. The final Release may
// delete the set, so callers must not use the pointer afterwards.
void CNewMenu::AssignToolBarIcons(CNewMenuIcons* pIcons) {
    if (!pIcons)
        return;
    // Held for the walk: a set that no item takes in the end is let go after it.
    pIcons->AddRef();
    for (INT_PTR i = pIcons->m_IDs.GetSize() - 1; i >= 0; --i) {
        UINT id = pIcons->m_IDs[i];
        // IDs that no item carries are passed over. The normal picture of the ID at position i is
        // image 3i, so position 2 gives 6.
        if (id != 0 && FindMenuOfId(m_hMenu, id))
            ModifyODItemIcons(nullptr, id, pIcons, static_cast<int>(3 * i));
    }
    pIcons->Release();
}

BOOL CNewMenu::LoadToolBar(UINT nToolBar, HINSTANCE hInst) {
    CNewMenuIcons* set = GetToolBarIcons(nToolBar, hInst);
    if (!set)
        return FALSE;
    AssignToolBarIcons(set);
    return TRUE;
}

// Carries on after a toolbar that fails to load, and returns FALSE if one or more did. A count of
// 0 gives TRUE.
BOOL CNewMenu::LoadToolBars(const UINT* pToolBars, int nCount, HINSTANCE hInst) {
    if (!pToolBars)
        return FALSE;
    BOOL all = TRUE;
    for (int i = 0; i < nCount; ++i)
        if (!LoadToolBar(pToolBars[i], hInst))
            all = FALSE;
    return all;
}

BOOL CNewMenu::LoadToolBar(HBITMAP hBitmap, int nWidth, int nHeight, const UINT* pIDs, COLORREF crTransparent) {
    // A colour of -1 stands for the menu background.
    if (crTransparent == static_cast<COLORREF>(-1))
        crTransparent = GetMenuBackColor();
    CObList* list = MenuIconSetList(TRUE);
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        auto* set = static_cast<CNewMenuIcons*>(list->GetNext(pos));
        if (set->IsSameBitmap(hBitmap, nWidth, nHeight, pIDs)) {
            AssignToolBarIcons(set);
            return TRUE;
        }
    }
    auto* set = new CNewMenuIcons;
    if (!set->LoadBitmap(hBitmap, nWidth, nHeight, pIDs, crTransparent)) {
        delete set;
        return FALSE;
    }
    // The set must be in the list before it is assigned. If no item takes it, Release removes it
    // from the list and deletes it; adding it afterwards would store a dead pointer.
    list->AddTail(set);
    AssignToolBarIcons(set);
    return TRUE;
}

BOOL CNewMenu::LoadToolBar(const WORD* pToolInfo, COLORREF crTransparent) {
    // Resolved before the search, because IsSameTable compares the colour with the one stored in
    // each set.
    if (crTransparent == static_cast<COLORREF>(-1))
        crTransparent = GetMenuBackColor();
    CObList* list = MenuIconSetList(TRUE);
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        auto* set = static_cast<CNewMenuIcons*>(list->GetNext(pos));
        if (set->IsSameTable(pToolInfo, crTransparent)) {
            AssignToolBarIcons(set);
            return TRUE;
        }
    }
    auto* set = new CNewMenuIcons;
    if (!set->LoadToolBar(pToolInfo, crTransparent)) {
        delete set;
        return FALSE;
    }
    list->AddTail(set);
    AssignToolBarIcons(set);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Check-mark images

BOOL CNewMenu::AddCheckImage(CImageList* pList, UINT nBitmapID) {
    if (!pList || !pList->GetSafeHandle())
        return FALSE;
    // The bitmap is loaded once just to learn its colour count; only 16-colour bitmaps are loaded
    // a second time, with mapped colours.
    int colors = 0;
    HBITMAP loaded = LoadBitmapResource(MAKEINTRESOURCE(nBitmapID), nullptr, &colors);
    if (!loaded)
        return FALSE;
    CBitmap bitmap;
    if (colors == 16) {
        // The standard button colours follow the system's.
        ::DeleteObject(loaded);
        if (!bitmap.LoadMappedBitmap(nBitmapID))
            return FALSE;
    } else {
        bitmap.Attach(loaded);
    }
    return pList->Add(&bitmap, GetMenuBackColor()) >= 0;
}

// Loads the pair of check images as one unit, normal first and selected second. Resource numbers
// below 1 are refused before anything is changed.
BOOL CNewMenu::SetCheckImages(UINT nNormal, UINT nSelected) {
    if (static_cast<int>(nNormal) < 1 || static_cast<int>(nSelected) < 1)
        return FALSE;
    m_unselectcheck = static_cast<int>(nNormal);
    m_selectcheck = static_cast<int>(nSelected);
    // A list shared with the parent stays the parent's: this menu gets its own.
    if (!m_checkmaps || m_checkmapsshare) {
        m_checkmaps = new CImageList;
        m_checkmapsshare = FALSE;
    } else {
        m_checkmaps->DeleteImageList();
    }
    // The order of the calls fixes the indexes: the normal image is added before the selected one.
    // The chain stops at the first failure.
    BOOL ok = m_checkmaps->Create(m_iconX, m_iconY, ILC_COLORDDB | ILC_MASK, 2, 1) &&
              AddCheckImage(m_checkmaps, nNormal) && AddCheckImage(m_checkmaps, nSelected);
    // Half a pair is not kept: the list is emptied and both numbers go to -1, while the list
    // object itself stays for the next call.
    if (!ok) {
        m_checkmaps->DeleteImageList();
        m_unselectcheck = m_selectcheck = -1;
    }
    return ok;
}
