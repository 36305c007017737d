// CNewMenu: adding, changing, finding and removing items, and the icon sets
// the items take.
#include "menu/newmenu.h"
#include "menuimpl.h"

#include <algorithm>
#include <vector>

namespace {

// Whether the toolbar resource of that id carries the command.
BOOL ToolBarHasCommand(UINT nToolBarID, UINT_PTR nID) {
    // The resource is read as an array of words: a header of four, the last of which is the entry
    // count, then one command id per entry. FALSE covers a missing resource as well as one without
    // the command, so callers can probe any id.
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC res = ::FindResourceA(module, MAKEINTRESOURCE(nToolBarID), MAKEINTRESOURCE(241));
    HGLOBAL global = res ? ::LoadResource(module, res) : nullptr;
    auto* words = global ? static_cast<const WORD*>(::LockResource(global)) : nullptr;
    DWORD size = res ? ::SizeofResource(module, res) : 0;
    // The order of these tests matters: words[3] may be read only once the size is known to cover
    // the 8-byte header. Five entries, for example, need 8 + 10 = 18 bytes. An nID of 0 is refused
    // so that a zero entry cannot count as a match.
    if (!words || size < 8 || size < 8u + 2u * words[3] || nID == 0)
        return FALSE;
    // Entries are 16 bits wide, so a larger command must not match by its low word: 0x10005 would
    // otherwise be found at an entry of 5.
    for (WORD i = 0; i < words[3]; ++i)
        if (words[4 + i] == static_cast<WORD>(nID) && static_cast<UINT>(nID) <= 0xFFFF)
            return TRUE;
    return FALSE;
}

}  // namespace

// ---------------------------------------------------------------------------
// Icon sets

void CNewMenu::GrowIconSize(CNewMenuIcons* pIcons) {
    // Both stay unset unless GetIconSize succeeds, so they are read only inside the branch. A null
    // set is allowed and changes nothing.
    int cx, cy;
    if (pIcons && pIcons->GetIconSize(&cx, &cy)) {
        // Width and height grow independently and never shrink here: 16 by 15 meeting a 20 by 14
        // set becomes 20 by 15.
        m_iconX = std::max(m_iconX, cx);
        m_iconY = std::max(m_iconY, cy);
    }
}

// The first single-picture set of the list that takes the picture, else a new
// set that joins the list; null and -1 when none takes it.
template <class Add>
static CNewMenuIcons* AddToSomeSet(int& nIndex, COLORREF crTransparent, Add add) {
    // Set before any attempt, so that every path that returns null also leaves -1 behind.
    nIndex = -1;
    CObList* list = MenuIconSetList(TRUE);
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CObject* set = list->GetNext(pos);
        // The list can hold other kinds of icon set; the static_cast below is valid only after
        // this check.
        if (!set->IsKindOf(RUNTIME_CLASS(CNewMenuBitmaps)))
            continue;
        // The callback reports -1 when this set does not take the picture, and the search then
        // goes on to the next one.
        int index = add(static_cast<CNewMenuBitmaps*>(set));
        if (index != -1) {
            nIndex = index;
            return static_cast<CNewMenuIcons*>(set);
        }
    }
    auto* set = new CNewMenuBitmaps;
    // The colour has to be in place before the first picture is offered to the new set.
    set->m_crTransparent = crTransparent;
    int index = add(set);
    // A new set joins the list only after it has taken its picture, so a failure leaves no empty
    // set behind and the object can simply be deleted.
    if (index == -1) {
        delete set;
        return nullptr;
    }
    list->AddTail(set);
    nIndex = index;
    return set;
}

// The menu background colour of the moment serves both as the picture's transparent colour and as
// the colour of a set made for it.
CNewMenuIcons* CNewMenu::GetIconsForResource(int& nIndex, UINT nID) {
    COLORREF transparent = GetMenuBackColor();
    return AddToSomeSet(nIndex, transparent,
                        [&](CNewMenuBitmaps* set) { return set->AddBitmapResource(nID, transparent); });
}

CNewMenuIcons* CNewMenu::GetIconsForImage(int& nIndex, UINT_PTR nID, CImageList* pList, int nImage) {
    nIndex = -1;
    if (!pList || !pList->GetSafeHandle() || nImage < 0)
        return nullptr;
    // ExtractIcon creates an icon that the caller owns. It has to outlive the whole search, as
    // each set in turn may be offered it, and is destroyed afterwards whether or not one took it.
    HICON icon = pList->ExtractIcon(nImage);
    if (!icon)
        return nullptr;
    CNewMenuIcons* result = AddToSomeSet(nIndex, GetMenuBackColor(), [&](CNewMenuBitmaps* set) {
        return set->AddIcon(icon, static_cast<UINT>(nID));
    });
    ::DestroyIcon(icon);
    return result;
}

CNewMenuIcons* CNewMenu::GetIconsForBitmap(int& nIndex, CBitmap* pBitmap) {
    nIndex = -1;
    if (!pBitmap || !pBitmap->GetSafeHandle())
        return nullptr;
    COLORREF transparent = GetMenuBackColor();
    return AddToSomeSet(nIndex, transparent,
                        [&](CNewMenuBitmaps* set) { return set->AddBitmap(pBitmap, transparent); });
}

// Finds the picture for a command from one number that can mean two things. A negative nIconID
// means no icon and gives null with -1.
CNewMenuIcons* CNewMenu::IconsOfId(UINT_PTR nID, int nIconID, int& nIndex) {
    nIndex = -1;
    if (nIconID < 0)
        return nullptr;
    // A toolbar resource that carries the command gives its icon; else the
    // icon id names a bitmap.
    if (ToolBarHasCommand(static_cast<UINT>(nIconID), nID)) {
        // Once the toolbar is known to carry the command there is no fallback: if its set cannot
        // be had, the result is null with -1 and the number is not tried as a bitmap.
        CNewMenuIcons* set = GetToolBarIcons(static_cast<UINT>(nIconID), nullptr);
        if (set)
            nIndex = set->FindIndex(static_cast<UINT>(nID));
        return set;
    }
    return GetIconsForResource(nIndex, static_cast<UINT>(nIconID));
}

// ---------------------------------------------------------------------------
// Adding

BOOL CNewMenu::MakeOwnerDrawn(UINT nPosition, UINT nFlags, UINT_PTR nID, CNewMenuItemData* pData) {
    // With MF_OWNERDRAW the system takes the last argument as the item's data, not as text. This
    // is how the record pointer gets into the menu, where ItemDataOf and the item value methods
    // read it back, so the record must live as long as the item points to it.
    return CMenu::ModifyMenu(nPosition, nFlags | MF_BYPOSITION | MF_OWNERDRAW, nID,
                             reinterpret_cast<LPCTSTR>(pData));
}

// Makes the record that stands behind one item. Null text becomes an empty string, and the icon
// offset is set only when there is both a set and an index of 0 or more. The callers put the
// record into m_MenuItemList, from which DropRecordAt later deletes it.
CNewMenuItemData* CNewMenu::NewRecord(LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, CNewMenuIcons* pIcons, int nIndex) {
    auto* rec = new CNewMenuItemData;
    rec->m_szMenuText = lpszText ? lpszText : "";
    rec->SetIcons(pIcons);
    rec->m_nFlags = nFlags;
    rec->m_nID = nID;
    if (pIcons && nIndex >= 0) {
        rec->m_nMenuIconOffset = nIndex;
        GrowIconSize(pIcons);
    }
    return rec;
}

// Adds the item in two steps: first as an ordinary text item, then turned into an owner-drawn one
// that carries the record. An nID of 0 makes a separator whatever the other flags say, which also
// drops MF_POPUP.
BOOL CNewMenu::AppendODItemIcons(LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, CNewMenuIcons* pIcons, int nIndex) {
    if (!m_hMenu)
        return FALSE;
    if (nID == 0)
        nFlags = (nFlags & MF_BYPOSITION) ? (MF_SEPARATOR | MF_OWNERDRAW | MF_BYPOSITION) : (MF_SEPARATOR | MF_OWNERDRAW);
    else
        nFlags |= MF_OWNERDRAW;
    // For a popup, nID is the handle of the sub-menu and not a command.
    if (nFlags & MF_POPUP)
        AdoptSubMenu(nID);
    SyncIfNeeded();
    CNewMenuItemData* rec = NewRecord(lpszText, nFlags, nID, pIcons, nIndex);
    m_MenuItemList.Add(rec);
    // MF_OWNERDRAW is held back here because with it the system would take the text pointer as
    // item data.
    if (!CMenu::AppendMenu(nFlags & ~MF_OWNERDRAW, nID, lpszText))
        return FALSE;
    return MakeOwnerDrawn(GetMenuItemCount() - 1, nFlags, nID, rec);
}

// Inserts before the given place, with the same two steps as AppendODItemIcons. Without
// MF_BYPOSITION, nPosition is a command that may sit anywhere in the tree; the call then starts
// again on the menu that holds it, by position.
BOOL CNewMenu::AddODItemIcons(UINT nPosition, LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, CNewMenuIcons* pIcons,
                              int nIndex) {
    if (!m_hMenu)
        return FALSE;
    if (!(nFlags & MF_BYPOSITION)) {
        int pos = -1;
        CNewMenu* holder = FindMenuOfId(m_hMenu, nPosition, &pos);
        if (!holder)
            return FALSE;
        return holder->AddODItemIcons(static_cast<UINT>(pos), lpszText, nFlags | MF_BYPOSITION, nID, pIcons, nIndex);
    }
    nFlags = nID == 0 ? (MF_SEPARATOR | MF_OWNERDRAW | MF_BYPOSITION) : (nFlags | MF_OWNERDRAW);
    int count = static_cast<int>(GetMenuItemCount());
    int pos = static_cast<int>(nPosition);
    // -1 and positions at or past the end append; below -1 there is no place.
    if (pos < -1)
        return FALSE;
    // In a menu of five items, -1 and 9 both become 5, and 5 itself stays, so all three append; -2
    // has already failed.
    if (pos == -1 || pos > count)
        pos = count;
    if (nFlags & MF_POPUP)
        AdoptSubMenu(nID);
    SyncIfNeeded();
    CNewMenuItemData* rec = NewRecord(lpszText, nFlags, nID, pIcons, nIndex);
    // The record goes in at the same index as the item's position. SetODItemText and
    // FindItemByText rely on that match when they use a list index as a menu position.
    m_MenuItemList.InsertAt(pos, rec);
    if (!CMenu::InsertMenu(static_cast<UINT>(pos), (nFlags & ~MF_OWNERDRAW) | MF_BYPOSITION, nID, lpszText))
        return FALSE;
    return MakeOwnerDrawn(static_cast<UINT>(pos), nFlags, nID, rec);
}

BOOL CNewMenu::AppendODItem(LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, int) {
    // This form names no image list: the item has no icon.
    return AppendODItemIcons(lpszText, nFlags, nID, nullptr, -1);
}

BOOL CNewMenu::AppendODItemImage(LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, CImageList* pList, int nImage) {
    // Left unset here because GetIconsForImage writes -1 before it does anything else. A failed
    // picture does not stop the append: the item is then added without an icon.
    int index;
    CNewMenuIcons* icons = GetIconsForImage(index, nID, pList, nImage);
    return AppendODItemIcons(lpszText, nFlags, nID, icons, index);
}

BOOL CNewMenu::AppendODItemBitmap(LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, CBitmap* pBitmap) {
    int index;
    CNewMenuIcons* icons = GetIconsForBitmap(index, pBitmap);
    return AppendODItemIcons(lpszText, nFlags, nID, icons, index);
}

BOOL CNewMenu::AddODItem(UINT nPosition, LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, int nIconID) {
    int index;
    // nID is passed along because nIconID may name a toolbar, in which the command picks the
    // picture.
    CNewMenuIcons* icons = IconsOfId(nID, nIconID, index);
    return AddODItemIcons(nPosition, lpszText, nFlags, nID, icons, index);
}

BOOL CNewMenu::AddODItemImage(UINT nPosition, LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, CImageList* pList,
                              int nImage) {
    int index;
    CNewMenuIcons* icons = GetIconsForImage(index, nID, pList, nImage);
    return AddODItemIcons(nPosition, lpszText, nFlags, nID, icons, index);
}

BOOL CNewMenu::AddODItemBitmap(UINT nPosition, LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, CBitmap* pBitmap) {
    int index;
    CNewMenuIcons* icons = GetIconsForBitmap(index, pBitmap);
    return AddODItemIcons(nPosition, lpszText, nFlags, nID, icons, index);
}

// Creates a child menu object and appends it as a popup. The check mark settings are copied from
// this menu, and m_checkmapsshare marks the image list as shared with it. Null is returned if the
// menu or its item cannot be made.
CNewMenu* CNewMenu::AddODPopup(LPCTSTR lpszText) {
    auto* child = new CNewMenu(m_hMenu);
    child->m_selectcheck = m_selectcheck;
    child->m_unselectcheck = m_unselectcheck;
    child->m_checkmaps = m_checkmaps;
    child->m_checkmapsshare = TRUE;
    if (!child->CreatePopupMenu()) {
        delete child;
        return nullptr;
    }
    HMENU sub = child->m_hMenu;
    if (!AppendODItemIcons(lpszText, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), nullptr, -1)) {
        delete child;
        return nullptr;
    }
    // Listing the handle makes the child ours: DeleteMenu then deletes the child object along with
    // the item. RemoveMenu only takes it off the list, and from then on the child is left to
    // whoever holds the pointer.
    m_SubMenus.Add(sub);
    return child;
}

// ---------------------------------------------------------------------------
// Changing

BOOL CNewMenu::ModifyODItemIcons(LPCTSTR lpszText, UINT_PTR nID, CNewMenuIcons* pIcons, int nIndex) {
    // Every item of the tree with that command, each with its own record.
    std::vector<std::pair<CNewMenu*, int>> places;
    // Collect once: the modifications change no structure.
    struct Walker {
        // Goes through the tree depth first and notes each match as a menu and a position. The
        // depth limit ends the recursion should menus be nested in a circle.
        static void Walk(HMENU hMenu, UINT_PTR nID, std::vector<std::pair<CNewMenu*, int>>& out, int depth) {
            if (!hMenu || !::IsMenu(hMenu) || depth > 32)
                return;
            // A plain menu without a CNewMenu has no records, so its own items are not collected,
            // but its sub-menus are still searched.
            CNewMenu* holder = NewMenuOf(hMenu);
            int count = ::GetMenuItemCount(hMenu);
            for (int i = 0; i < count; ++i) {
                HMENU sub = ::GetSubMenu(hMenu, i);
                UINT_PTR id = sub ? reinterpret_cast<UINT_PTR>(sub) : ::GetMenuItemID(hMenu, i);
                // A popup is compared by its whole handle, while a command is compared in 32 bits,
                // because GetMenuItemID returns no more than that.
                if (holder && (sub ? id == nID : static_cast<UINT>(id) == static_cast<UINT>(nID)))
                    out.push_back({holder, i});
                if (sub)
                    Walk(sub, nID, out, depth + 1);
            }
        }
    };
    Walker::Walk(m_hMenu, nID, places, 0);
    if (places.empty())
        return FALSE;
    // One failure turns the result to FALSE, but the remaining places are still changed.
    BOOL result = TRUE;
    for (auto& place : places) {
        CNewMenu* menu = place.first;
        UINT pos = static_cast<UINT>(place.second);
        menu->SyncIfNeeded();
        CNewMenuItemData* rec = menu->GetRecord(place.second);
        if (!rec) {
            result = FALSE;
            continue;
        }
        bool changed = false;
        // Null text means that the text stays as it is; only a real difference counts as a change.
        if (lpszText && rec->m_szMenuText != lpszText) {
            rec->m_szMenuText = lpszText;
            changed = true;
        }
        rec->SetIcons(pIcons);
        // Without a set the offset goes back to -1, so passing null icons takes an existing icon
        // away.
        rec->m_nMenuIconOffset = pIcons ? nIndex : -1;
        if (pIcons && nIndex >= 0)
            menu->GrowIconSize(pIcons);
        // MF_BYPOSITION says how a call addresses an item and is no property of the item, so it is
        // not kept in the record; the calls below add it again.
        rec->m_nFlags = (rec->m_nFlags & ~MF_BYPOSITION) | MF_OWNERDRAW;
        rec->m_nID = nID;
        // Only new text needs the extra pass as a text item. The owner-drawn pass below runs in
        // either case and puts the record pointer back.
        if (changed &&
            !menu->CMenu::ModifyMenu(pos, (rec->m_nFlags & ~MF_OWNERDRAW) | MF_BYPOSITION, nID, rec->m_szMenuText))
            result = FALSE;
        if (!menu->MakeOwnerDrawn(pos, rec->m_nFlags, nID, rec))
            result = FALSE;
    }
    return result;
}

// A negative nIconID removes the icon, since IconsOfId then gives null and -1.
BOOL CNewMenu::ModifyODItem(LPCTSTR lpszText, UINT_PTR nID, int nIconID) {
    int index = -1;
    CNewMenuIcons* icons = IconsOfId(nID, nIconID, index);
    return ModifyODItemIcons(lpszText, nID, icons, index);
}

BOOL CNewMenu::ModifyODItemImage(LPCTSTR lpszText, UINT_PTR nID, CImageList* pList, int nImage) {
    int index;
    CNewMenuIcons* icons = GetIconsForImage(index, nID, pList, nImage);
    // Held for the call: a new set must not go while the items change.
    if (icons)
        icons->AddRef();
    BOOL result = ModifyODItemIcons(lpszText, nID, icons, index);
    if (icons)
        icons->Release();
    return result;
}

BOOL CNewMenu::ModifyODItemBitmap(LPCTSTR lpszText, UINT_PTR nID, CBitmap* pBitmap) {
    // A null bitmap removes the icon but still applies the text.
    if (!pBitmap)
        return ModifyODItemIcons(lpszText, nID, nullptr, -1);
    CImageList list;
    // The image list cuts the bitmap into pictures m_iconX wide, and only picture 0 is used: of a
    // bitmap 32 wide at an icon width of 16, the left half becomes the icon.
    list.Create(m_iconX, m_iconY, ILC_COLORDDB | ILC_MASK, 1, 1);
    // Pixels in the menu background colour become the transparent part of the mask.
    list.Add(pBitmap, GetMenuBackColor());
    return ModifyODItemImage(lpszText, nID, &list, 0);
}

// Draws a small bordered rectangle and uses it as the icon of the command. An nHatch of -1 fills
// it solidly; other values are passed on as a GDI hatch style.
BOOL CNewMenu::ModifyODItemColor(LPCTSTR lpszText, UINT_PTR nID, COLORREF crFill, COLORREF crBorder, int nHatch) {
    CDC screen;
    // The screen DC is only borrowed. It is detached again before ReleaseDC, as the CDC destructor
    // would otherwise delete it.
    screen.Attach(::GetDC(nullptr));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap swatch;
    // Made from the screen DC on purpose: a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would have no colours.
    swatch.CreateCompatibleBitmap(&screen, m_iconX, m_iconY);
    ::ReleaseDC(nullptr, screen.Detach());
    CBitmap* oldBitmap = dc.SelectObject(&swatch);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, crBorder);
    CBrush brush;
    if (nHatch == -1)
        brush.CreateSolidBrush(crFill);
    else
        brush.CreateHatchBrush(nHatch, crFill);
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    // Rectangle leaves out its right and bottom coordinates, so the border falls on the last
    // column and row, m_iconX - 1 and m_iconY - 1.
    dc.Rectangle(0, 0, m_iconX, m_iconY);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    // The swatch must be out of the DC before it goes into the image list, because a bitmap can be
    // selected into only one DC at a time.
    dc.SelectObject(oldBitmap);
    return ModifyODItemBitmap(lpszText, nID, &swatch);
}

// Changes the first item whose stored text equals the old one, accelerator part and case included.
// The search takes this menu's own records first, then the listed sub-menus, then the others, each
// with the whole of its tree.
BOOL CNewMenu::SetODItemText(LPCTSTR lpszNewText, LPCTSTR lpszOldText, int nIconID) {
    if (!lpszOldText)
        return FALSE;
    SyncIfNeeded();
    CNewMenu* holder = nullptr;
    int place = -1;
    for (INT_PTR i = 0; i < m_MenuItemList.GetSize() && !holder; ++i) {
        if (GetRecord(i)->m_szMenuText == lpszOldText) {
            holder = this;
            place = static_cast<int>(i);
        }
    }
    if (!holder) {
        for (INT_PTR i = 0; i < m_SubMenus.GetSize() && !holder; ++i) {
            CNewMenu* sub = NewMenuOf(m_SubMenus[i]);
            if (sub && sub->SetODItemText(lpszNewText, lpszOldText, nIconID))
                return TRUE;
        }
        // A sub-menu that is not among ours (loaded ones are) may still be a CNewMenu.
        UINT count = GetMenuItemCount();
        for (UINT i = 0; i < count; ++i) {
            CNewMenu* sub = NewMenuOf(::GetSubMenu(m_hMenu, static_cast<int>(i)));
            bool listed = false;
            // Listed sub-menus have already been searched above, so they are passed over here.
            for (INT_PTR k = 0; k < m_SubMenus.GetSize(); ++k)
                listed = listed || (sub && m_SubMenus[k] == sub->m_hMenu);
            if (sub && !listed && sub->SetODItemText(lpszNewText, lpszOldText, nIconID))
                return TRUE;
        }
        return FALSE;
    }
    CNewMenuItemData* rec = GetRecord(place);
    bool changed = false;
    if (lpszNewText && rec->m_szMenuText != lpszNewText) {
        rec->m_szMenuText = lpszNewText;
        changed = true;
    }
    // A negative nIconID changes only the offset and leaves the record's icon set in place. From 0
    // up, the number names a bitmap resource and both are replaced.
    rec->m_nMenuIconOffset = nIconID;
    if (nIconID >= 0) {
        int index;
        CNewMenuIcons* icons = GetIconsForResource(index, static_cast<UINT>(nIconID));
        rec->SetIcons(icons);
        rec->m_nMenuIconOffset = icons ? index : -1;
        GrowIconSize(icons);
    }
    // A new icon lives in the record alone, so the system menu is touched only when the text
    // differs.
    if (!changed)
        return TRUE;
    UINT pos = static_cast<UINT>(place);
    if (!CMenu::ModifyMenu(pos, (rec->m_nFlags & ~MF_OWNERDRAW) | MF_BYPOSITION, rec->m_nID, rec->m_szMenuText))
        return FALSE;
    return MakeOwnerDrawn(pos, rec->m_nFlags, rec->m_nID, rec);
}

// ---------------------------------------------------------------------------
// Texts and ids

BOOL CNewMenu::GetMenuText(UINT nPosition, CString& rText, UINT nFlags) {
    if (!(nFlags & MF_BYPOSITION)) {
        int pos = -1;
        CNewMenu* holder = FindMenuOfId(m_hMenu, nPosition, &pos);
        return holder ? holder->GetMenuText(static_cast<UINT>(pos), rText, MF_BYPOSITION) : FALSE;
    }
    SyncIfNeeded();
    CNewMenuItemData* rec = GetRecord(static_cast<int>(nPosition));
    if (!rec)
        return FALSE;
    // The text comes from the record and not from the system menu.
    rText = rec->GetText(TextAccelerator());
    return TRUE;
}

BOOL CNewMenu::SetMenuText(UINT nPosition, LPCTSTR lpszText, UINT nFlags) {
    if (!(nFlags & MF_BYPOSITION)) {
        int pos = -1;
        CNewMenu* holder = FindMenuOfId(m_hMenu, nPosition, &pos);
        return holder ? holder->SetMenuText(static_cast<UINT>(pos), lpszText, MF_BYPOSITION) : FALSE;
    }
    SyncIfNeeded();
    CNewMenuItemData* rec = GetRecord(static_cast<int>(nPosition));
    if (!rec)
        return FALSE;
    rec->m_szMenuText = lpszText ? lpszText : "";
    // The state has to be read before the first ModifyMenu, which replaces the item's flags.
    UINT state = GetMenuState(nPosition, MF_BYPOSITION);
    // A popup keeps its sub-menu (its state's high byte is an item count);
    // every item keeps its check and grey state through both changes.
    bool popup = ::GetSubMenu(m_hMenu, static_cast<int>(nPosition)) != nullptr;
    // A greyed popup with three items reads 0x0311, and the low byte keeps 0x11. A greyed
    // owner-drawn command reads 0x101 and keeps 1. The bits taken out would stop the system from
    // reading the argument as text.
    UINT flags = popup ? ((state & 0xFF) | MF_POPUP) : (state & ~(MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP));
    UINT_PTR id = popup ? reinterpret_cast<UINT_PTR>(::GetSubMenu(m_hMenu, static_cast<int>(nPosition))) : rec->m_nID;
    if (!CMenu::ModifyMenu(nPosition, flags | MF_BYPOSITION, id, rec->m_szMenuText))
        return FALSE;
    return MakeOwnerDrawn(nPosition, flags, id, rec);
}

// Changes the one item that FindMenuOfId finds, unlike ModifyODItemIcons, which changes every item
// with the command.
BOOL CNewMenu::ChangeItemId(UINT_PTR nOldID, UINT_PTR nNewID) {
    int pos = -1;
    CNewMenu* holder = FindMenuOfId(m_hMenu, nOldID, &pos);
    if (!holder)
        return FALSE;
    holder->SyncIfNeeded();
    CNewMenuItemData* rec = holder->GetRecord(pos);
    if (!rec)
        return FALSE;
    rec->m_nID = nNewID;
    return holder->MakeOwnerDrawn(static_cast<UINT>(pos), rec->m_nFlags, nNewID, rec);
}

CMenu* CNewMenu::GetSubMenu(int nPosition) const {
    return CMenu::GetSubMenu(nPosition);
}

CMenu* CNewMenu::GetSubMenuByText(LPCTSTR lpszText) {
    if (!lpszText)
        return nullptr;
    UINT count = GetMenuItemCount();
    for (UINT i = 0; i < count; ++i) {
        CString text;
        GetMenuString(i, text, MF_BYPOSITION);
        // An owner-drawn item may have no string in the system menu, in which case its record
        // supplies the text. IsRecord comes before the cast because item data need not be one of
        // our records.
        if (text.IsEmpty()) {
            ULONG_PTR data = ItemDataOf(i);
            if (IsRecord(reinterpret_cast<void*>(data)))
                text = reinterpret_cast<CNewMenuItemData*>(data)->GetText(TextAccelerator());
        }
        // The first match ends the search, even if that item has no sub-menu and the result is
        // therefore null.
        if (text == lpszText)
            return CMenu::GetSubMenu(static_cast<int>(i));
    }
    return nullptr;
}

int CNewMenu::FindItemByText(LPCTSTR lpszText) const {
    if (!lpszText)
        return -1;
    int count = static_cast<int>(GetMenuItemCount());
    // A menu made up of popups alone, such as a menu bar, always gives -1. One ordinary item is
    // enough for popup texts to be found too.
    bool allPopups = count > 0;
    for (int i = 0; i < count && allPopups; ++i)
        allPopups = ::GetSubMenu(m_hMenu, i) != nullptr;
    if (allPopups)
        return -1;
    for (INT_PTR i = 0; i < m_MenuItemList.GetSize(); ++i)
        if (GetRecord(i)->m_szMenuText == lpszText)
            return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------------------
// Removing

void CNewMenu::DropRecordAt(UINT nPosition, BOOL bDeleteChild) {
    // Has to run while the item is still in the menu, because both the sub-menu and the record
    // pointer are read from it.
    HMENU sub = ::GetSubMenu(m_hMenu, static_cast<int>(nPosition));
    if (sub) {
        bool ours = false;
        // Runs backwards so that RemoveAt does not shift entries that are still to be checked.
        for (INT_PTR k = m_SubMenus.GetSize() - 1; k >= 0; --k) {
            if (m_SubMenus[k] == sub) {
                m_SubMenus.RemoveAt(k);
                ours = true;
            }
        }
        if (ours && bDeleteChild)
            delete NewMenuOf(sub);
    }
    // The record the item points to; else the one at its place.
    void* data = reinterpret_cast<void*>(ItemDataOf(nPosition));
    INT_PTR index = -1;
    for (INT_PTR i = 0; i < m_MenuItemList.GetSize() && index < 0; ++i)
        if (m_MenuItemList[i] == data)
            index = i;
    if (index < 0 && static_cast<INT_PTR>(nPosition) < m_MenuItemList.GetSize())
        index = nPosition;
    if (index >= 0) {
        delete GetRecord(index);
        m_MenuItemList.RemoveAt(index);
    }
}

// Gives 0 both when the item cannot be read and when its data is 0.
ULONG_PTR CNewMenu::ItemDataOf(UINT nPosition) const {
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_DATA;
    return ::GetMenuItemInfoA(m_hMenu, nPosition, TRUE, &mii) ? mii.dwItemData : 0;
}

BOOL CNewMenu::RemoveMenu(UINT nPosition, UINT nFlags) {
    if (!(nFlags & MF_BYPOSITION)) {
        int pos = -1;
        CNewMenu* holder = FindMenuOfId(m_hMenu, nPosition, &pos);
        return holder ? holder->RemoveMenu(static_cast<UINT>(pos), MF_BYPOSITION) : FALSE;
    }
    // The position is unsigned, so a -1 passed in arrives as a huge number and is refused here
    // too.
    if (nPosition >= GetMenuItemCount())
        return FALSE;
    SyncIfNeeded();
    // RemoveMenu leaves the sub-menu and its child object alive.
    DropRecordAt(nPosition, FALSE);
    // The record is already deleted while the item still points to it, so nothing that could draw
    // the menu may come between the two calls.
    return CMenu::RemoveMenu(nPosition, MF_BYPOSITION);
}

BOOL CNewMenu::DeleteMenu(UINT nPosition, UINT nFlags) {
    if (!(nFlags & MF_BYPOSITION)) {
        int pos = -1;
        CNewMenu* holder = FindMenuOfId(m_hMenu, nPosition, &pos);
        return holder ? holder->DeleteMenu(static_cast<UINT>(pos), MF_BYPOSITION) : FALSE;
    }
    if (nPosition >= GetMenuItemCount())
        return FALSE;
    SyncIfNeeded();
    // The handle and whether it is ours must be found out before DropRecordAt, which takes the
    // handle off m_SubMenus.
    HMENU sub = ::GetSubMenu(m_hMenu, static_cast<int>(nPosition));
    bool child = false;
    for (INT_PTR k = 0; k < m_SubMenus.GetSize(); ++k)
        child = child || m_SubMenus[k] == sub;
    DropRecordAt(nPosition, FALSE);
    if (sub && child && NewMenuOf(sub)) {
        // The child destroys its own menu: the item only has to go.
        BOOL removed = CMenu::RemoveMenu(nPosition, MF_BYPOSITION);
        delete NewMenuOf(sub);
        return removed;
    }
    // For a sub-menu that is not ours, the system's DeleteMenu destroys the sub-menu together with
    // the item.
    return CMenu::DeleteMenu(nPosition, MF_BYPOSITION);
}

// Removes the item with that text or its neighbours: mode 0 the item, 1 the one before, 2 the one
// after, 3 both neighbours. The result is the position before any removal, or -1 if the text is
// not found; it does not tell whether something was removed.
int CNewMenu::RemoveItemByText(LPCTSTR lpszText, int nMode) {
    int p = FindItemByText(lpszText);
    if (p < 0)
        return -1;
    auto remove = [this](int pos) {
        // An item at position 0 has none before it, and p - 1 is then skipped. A place past the
        // end is refused by RemoveMenu itself.
        if (pos >= 0)
            RemoveMenu(static_cast<UINT>(pos), MF_BYPOSITION);
    };
    switch (nMode) {
    case 0: remove(p); break;
    case 1: remove(p - 1); break;
    case 2: remove(p + 1); break;
    case 3:
        // The higher place goes first. With p at 4 this removes 5 and then 3; the other way round,
        // removing 3 would move everything down and 5 would hit the item that was at 6.
        remove(p + 1);
        remove(p - 1);
        break;
    default: break;
    }
    return p;
}

// ---------------------------------------------------------------------------
// Item values

BOOL CNewMenu::SetItemValue(UINT nItem, DWORD_PTR dwValue, BOOL bByPosition) {
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_DATA;
    // The item's own data slot holds the record pointer, so the caller's value is kept inside the
    // record. Items without a record cannot hold one.
    if (!::GetMenuItemInfoA(m_hMenu, nItem, bByPosition, &mii) || !IsRecord(reinterpret_cast<void*>(mii.dwItemData)))
        return FALSE;
    reinterpret_cast<CNewMenuItemData*>(mii.dwItemData)->m_pData = dwValue;
    return TRUE;
}

// Gives -1 when the item has no record, which a caller cannot tell from a stored value of -1.
DWORD_PTR CNewMenu::GetItemValue(UINT nItem, BOOL bByPosition) {
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_DATA;
    if (!::GetMenuItemInfoA(m_hMenu, nItem, bByPosition, &mii) || !IsRecord(reinterpret_cast<void*>(mii.dwItemData)))
        return static_cast<DWORD_PTR>(-1);
    return reinterpret_cast<CNewMenuItemData*>(mii.dwItemData)->m_pData;
}
