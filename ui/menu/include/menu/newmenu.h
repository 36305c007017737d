#pragma once
// Owner-drawn menus. A CNewMenu keeps one record per item of the Windows
// menu it wraps and makes every item owner-drawn with its record as item
// data, so that the current draw style measures and paints it. Each popup is
// a child CNewMenu owned by its parent.
#include "afxwin.h"
#include "afxcmn.h"
#include "menu/icons.h"
#include "menu/options.h"
#include "menu/paint.h"

class CNewMenuItemData : public CObject {
    DECLARE_DYNCREATE(CNewMenuItemData)
public:
    CNewMenuItemData() = default;
    ~CNewMenuItemData() override;

    // The text with an accelerator text after a tab: hAccel -1 is the main
    // frame's default table, 0 none (the text is then cut at its tab).
    virtual CString GetText(HACCEL hAccel = nullptr) const;
    virtual void SetText(LPCTSTR lpszText) { m_szMenuText = lpszText; }
    // Takes a new icon set: a reference on the new one, the old one let go.
    void SetIcons(CNewMenuIcons* pIcons);

    CString m_szMenuText;
    UINT m_nTitleFlags = 0;  // bit 0 title, bit 1 column break after it, then the painter's flags
    UINT m_nFlags = 0;       // MF_ flags as the library last set them
    UINT_PTR m_nID = 0;      // command id; a popup's sub-menu handle; 0 for a separator
    UINT m_nSyncFlag = 0;    // taken mark of the synchronisation
    CNewMenuIcons* m_pMenuIcon = nullptr;
    int m_nMenuIconOffset = -1;
    DWORD_PTR m_pData = 0;  // the caller's value
};

class CNewMenuItemDataTitle : public CNewMenuItemData {
    DECLARE_DYNCREATE(CNewMenuItemDataTitle)
public:
    CNewMenuItemDataTitle() = default;

    COLORREF m_clrTitle = 0xFF000000;
    COLORREF m_clrLeft = 0xFF000000;   // second background colour
    COLORREF m_clrRight = 0xFF000000;  // first background colour
    CFont m_Font;
};

class CNewMenu : public CMenu {
    DECLARE_DYNCREATE(CNewMenu)
public:
    explicit CNewMenu(HMENU hParent = nullptr);
    ~CNewMenu() override;

    // ---- life ----
    virtual BOOL DestroyMenu();
    virtual BOOL LoadMenu(UINT nIDResource);
    virtual BOOL LoadMenu(LPCTSTR lpszResourceName);
    virtual BOOL LoadMenu(HMENU hMenu);

    // ---- owner draw ----
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override;
    virtual void DrawTitle(LPDRAWITEMSTRUCT lpDIS, BOOL bIsMenuBar);
    virtual BOOL EraseBkgnd(HWND hWnd, HDC hDC);
    virtual void PreparePopup();
    virtual BOOL OnClosePopup();

    // ---- routing for frames and dialogs ----
    static BOOL HandleMeasureItem(const MSG* pMsg);
    static LRESULT HandleInitMenuPopup(HWND hWndOwner, CMenu* pPopup, UINT nIndex, BOOL bSysMenu);
    static LRESULT HandleMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    // The CNewMenu of the tree under hMenu that holds an item with that
    // command id (a popup's: its sub-menu handle), depth-first; null when none.
    static CNewMenu* FindMenuOfId(HMENU hMenu, UINT_PTR nID, int* pPos = nullptr);

    // ---- the draw styles: measure, draw and title functions of the themes ----
    void MeasureItemStyleA(LPMEASUREITEMSTRUCT lpMIS, BOOL bIsMenuBar);
    void MeasureItemStyleB(LPMEASUREITEMSTRUCT lpMIS, BOOL bIsMenuBar);
    void MeasureItemStyleC(LPMEASUREITEMSTRUCT lpMIS, BOOL bIsMenuBar);
    void DrawItemClassic(LPDRAWITEMSTRUCT lpDIS, BOOL bIsMenuBar);
    void DrawItemFlat(LPDRAWITEMSTRUCT lpDIS, BOOL bIsMenuBar);
    void DrawItemMenuBarFlat(LPDRAWITEMSTRUCT lpDIS, BOOL bIsMenuBar);
    void DrawItemGradient(LPDRAWITEMSTRUCT lpDIS, BOOL bIsMenuBar);
    void DrawItemThemedFlat(LPDRAWITEMSTRUCT lpDIS, BOOL bIsMenuBar);
    void DrawMenuTitle(LPDRAWITEMSTRUCT lpDIS, BOOL bIsMenuBar);

    // ---- painting services that need the menu ----
    // The current style's background brush on hMenu when it is a CNewMenu.
    static void ApplyMenuBackground(HMENU hMenu);
    void DrawSysCommandGlyphShadowed(CDC* pDC, const RECT* pRect, UINT nID, UINT nState);

    // ---- items (all return 0, null or -1 on failure) ----
    BOOL AppendODItem(LPCTSTR lpszText, UINT nFlags = MF_OWNERDRAW, UINT_PTR nID = 0, int nIconID = -1);
    BOOL AppendODItem(UINT nFlags, UINT_PTR nID, LPCTSTR lpszText, int nIconID = -1) {
        return AppendODItem(lpszText, nFlags, nID, nIconID);
    }
    BOOL AppendODItemImage(LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, CImageList* pList, int nImage);
    BOOL AppendODItemImage(UINT nFlags, UINT_PTR nID, LPCTSTR lpszText, CImageList* pList, int nImage) {
        return AppendODItemImage(lpszText, nFlags, nID, pList, nImage);
    }
    BOOL AppendODItemBitmap(LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, CBitmap* pBitmap);
    BOOL AppendODItemBitmap(UINT nFlags, UINT_PTR nID, LPCTSTR lpszText, CBitmap* pBitmap) {
        return AppendODItemBitmap(lpszText, nFlags, nID, pBitmap);
    }
    BOOL AddODItem(UINT nPosition, LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, int nIconID = -1);
    BOOL AddODItemAt(UINT nPosition, UINT nFlags, UINT_PTR nID, LPCTSTR lpszText, int nIconID = -1) {
        return AddODItem(nPosition, lpszText, nFlags, nID, nIconID);
    }
    BOOL AddODItemImage(UINT nPosition, LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, CImageList* pList, int nImage);
    BOOL AddODItemImageAt(UINT nPosition, UINT nFlags, UINT_PTR nID, LPCTSTR lpszText, CImageList* pList,
                          int nImage) {
        return AddODItemImage(nPosition, lpszText, nFlags, nID, pList, nImage);
    }
    BOOL AddODItemBitmap(UINT nPosition, LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, CBitmap* pBitmap);
    BOOL AddODItemBitmapAt(UINT nPosition, UINT nFlags, UINT_PTR nID, LPCTSTR lpszText, CBitmap* pBitmap) {
        return AddODItemBitmap(nPosition, lpszText, nFlags, nID, pBitmap);
    }
    CNewMenu* AddODPopup(LPCTSTR lpszText);

    BOOL ModifyODItem(LPCTSTR lpszText, UINT_PTR nID, int nIconID = -1);
    BOOL ModifyODItemImage(LPCTSTR lpszText, UINT_PTR nID, CImageList* pList, int nImage);
    BOOL ModifyODItemBitmap(LPCTSTR lpszText, UINT_PTR nID, CBitmap* pBitmap);
    BOOL ModifyODItemColor(LPCTSTR lpszText, UINT_PTR nID, COLORREF crFill, COLORREF crBorder, int nHatch = -1);
    BOOL SetODItemText(LPCTSTR lpszNewText, LPCTSTR lpszOldText, int nIconID = -1);

    BOOL GetMenuText(UINT nPosition, CString& rText, UINT nFlags = MF_BYPOSITION);
    BOOL SetMenuText(UINT nPosition, LPCTSTR lpszText, UINT nFlags = MF_BYPOSITION);
    BOOL ChangeItemId(UINT_PTR nOldID, UINT_PTR nNewID);
    CMenu* GetSubMenu(int nPosition) const;
    CMenu* GetSubMenuByText(LPCTSTR lpszText);
    int FindItemByText(LPCTSTR lpszText) const;
    // The record and its holding menu of the first item of the tree with that
    // command id (a popup's: its sub-menu handle), depth-first.
    CNewMenuItemData* FindItemData(UINT_PTR nID, CNewMenu** ppHolder = nullptr);

    // The class library's changes, with the item kept owner-drawn on its record.
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp);

    // ---- title band (a leading owner-drawn separator) ----
    BOOL SetMenuTitle(LPCTSTR lpszTitle, UINT nTitleFlags, int nIconID = -1);
    BOOL SetMenuTitle(LPCTSTR lpszTitle, UINT nTitleFlags, CBitmap* pBitmap);
    BOOL SetMenuTitle(LPCTSTR lpszTitle, UINT nTitleFlags, CImageList* pList, int nImage);
    CNewMenuItemDataTitle* GetMenuTitle();
    // Unset colours are 0xFF000000.
    BOOL SetMenuTitleColors(COLORREF crTitle, COLORREF crLeft, COLORREF crRight);
    BOOL RemoveMenuTitle();

    // ---- toolbar icons for every item whose command a toolbar carries ----
    BOOL LoadToolBar(UINT nToolBar, HINSTANCE hInst = nullptr);
    BOOL LoadToolBars(const UINT* pToolBars, int nCount, HINSTANCE hInst = nullptr);
    // Command ids end with 0; a transparent colour of -1 is the menu's bitmap background colour.
    BOOL LoadToolBar(HBITMAP hBitmap, int nWidth, int nHeight, const UINT* pIDs,
                     COLORREF crTransparent = static_cast<COLORREF>(-1));
    // Table: bitmap resource id, icon width, icon height, command ids ending with 0.
    BOOL LoadToolBar(const WORD* pToolInfo, COLORREF crTransparent = static_cast<COLORREF>(-1));
    void AssignToolBarIcons(CNewMenuIcons* pIcons);
    // The set of the library-wide list made from that toolbar resource, loaded when missing.
    CNewMenuIcons* GetToolBarIcons(UINT nToolBar, HINSTANCE hInst = nullptr);

    // ---- check-mark images: image 0 for items, image 1 for selected items ----
    BOOL SetCheckImages(UINT nNormal, UINT nSelected);
    BOOL AddCheckImage(CImageList* pList, UINT nBitmapID);
    CImageList* GetCheckImages() const { return m_checkmaps; }

    BOOL RemoveMenu(UINT nPosition, UINT nFlags);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    int RemoveItemByText(LPCTSTR lpszText, int nMode = 0);

    // The caller's value of an item (by position or command): set gives 1,
    // get the value; 0 and -1 when the item has no record of this menu.
    BOOL SetItemValue(UINT nItem, DWORD_PTR dwValue, BOOL bByPosition = TRUE);
    DWORD_PTR GetItemValue(UINT nItem, BOOL bByPosition = TRUE);

    void SetIconSize(int cx, int cy) {
        m_iconX = cx;
        m_iconY = cy;
    }
    COLORREF SetMenuBackColor(COLORREF crBack);
    // The transparent colour of bitmaps (0xFF000000: COLOR_BTNFACE).
    COLORREF GetMenuBackColor() const;
    HACCEL SetAcceleratorSource(HACCEL hAccel);
    HACCEL GetAcceleratorSource() const { return m_hAccelToDraw; }

    HMENU GetParentMenu() const { return m_hParentMenu; }
    BOOL IsPopup() const { return m_bIsPopupMenu; }
    BOOL SetPopup(BOOL bPopup);
    void SetMenuBarItemRect(HDC hDC, const RECT* pRect);
    void SetMenuBarItemRect(const RECT* pRect);
    RECT GetMenuBarItemRect() const { return m_LastActiveMenuRect; }
    void SetSpareValue(DWORD dwValue) { m_dwSpare = dwValue; }
    DWORD GetSpareValue() const { return m_dwSpare; }

    // The records, index i of menu position i after synchronisation.
    INT_PTR GetRecordCount() const { return m_MenuItemList.GetSize(); }
    CNewMenuItemData* GetRecord(INT_PTR i) const {
        return i >= 0 && i < m_MenuItemList.GetSize() ? static_cast<CNewMenuItemData*>(m_MenuItemList[i]) : nullptr;
    }
    BOOL IsRecord(const void* p) const;
    // Brings the records in step with the Windows menu.
    void SynchronizeMenu();

    // Icon sets of the library-wide list for this menu.
    CNewMenuIcons* GetIconsForResource(int& nIndex, UINT nID);
    CNewMenuIcons* GetIconsForImage(int& nIndex, UINT_PTR nID, CImageList* pList, int nImage);
    CNewMenuIcons* GetIconsForBitmap(int& nIndex, CBitmap* pBitmap);

    int m_iconX = 16;
    int m_iconY = 15;
    HWND m_hWndOwner = nullptr;
    COLORREF m_bitmapBackground = 0xFF000000;
    int m_selectcheck = -1;
    int m_unselectcheck = -1;
    int m_nOpenPopups = 0;

protected:
    BOOL AppendODItemIcons(LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, CNewMenuIcons* pIcons, int nIndex);
    BOOL AddODItemIcons(UINT nPosition, LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, CNewMenuIcons* pIcons,
                        int nIndex);
    BOOL ModifyODItemIcons(LPCTSTR lpszText, UINT_PTR nID, CNewMenuIcons* pIcons, int nIndex);
    CNewMenuItemData* MakeODItem(UINT nPosition, UINT nFlags, UINT_PTR nID, LPCTSTR lpszText);
    // A record for a new item: text, icon set, flags and id.
    CNewMenuItemData* NewRecord(LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, CNewMenuIcons* pIcons, int nIndex);
    BOOL SetMenuTitleIcons(LPCTSTR lpszTitle, UINT nTitleFlags, CNewMenuIcons* pIcons, int nIndex);
    BOOL ModifyKeepingRecord(UINT nPosition, UINT nFlags, UINT_PTR nID, LPCTSTR lpszText, const CBitmap* pBmp);
    // Sets or clears MF_MENUBREAK on the item at that position.
    BOOL SetColumnBreak(UINT nPosition, BOOL bBreak);
    // Icon set and index of an icon id (toolbar or bitmap resource).
    CNewMenuIcons* IconsOfId(UINT_PTR nID, int nIconID, int& nIndex);
    void GrowIconSize(CNewMenuIcons* pIcons);
    BOOL MakeOwnerDrawn(UINT nPosition, UINT nFlags, UINT_PTR nID, CNewMenuItemData* pData);
    void AdoptSubMenu(UINT_PTR hSubMenu);
    // Removes the record of the item at that position (checked before).
    void DropRecordAt(UINT nPosition, BOOL bDeleteChild);
    ULONG_PTR ItemDataOf(UINT nPosition) const;
    HACCEL TextAccelerator() const { return GetShowAccelerators() ? m_hAccelToDraw : nullptr; }
    void SyncIfNeeded() {
        if (GetMenuItemCount() != static_cast<UINT>(m_MenuItemList.GetSize()))
            SynchronizeMenu();
    }

    CPtrArray m_MenuItemList;
    CArray<HMENU, HMENU> m_SubMenus;
    CImageList* m_checkmaps = nullptr;
    BOOL m_checkmapsshare = FALSE;
    HMENU m_hParentMenu = nullptr;
    BOOL m_bIsPopupMenu = TRUE;
    RECT m_LastActiveMenuRect = {0, 0, 0, 0};
    DWORD m_dwSpare = 0;
    HACCEL m_hAccelToDraw = reinterpret_cast<HACCEL>(-1);

    void MeasureCommon(LPMEASUREITEMSTRUCT lpMIS, BOOL bIsMenuBar, int nKind);
    // The check-mark image a checked item without an icon shows, -1 for none.
    int CheckListImage(UINT nState, BOOL bHasIcon) const;
    SIZE MeasureText(UINT_PTR nID, const CNewMenuItemData* pData, BOOL bTabs) const;
    void DrawFlatKind(LPDRAWITEMSTRUCT lpDIS, BOOL bIsMenuBar, BOOL bThemed);
    void DrawClassicKind(LPDRAWITEMSTRUCT lpDIS, BOOL bIsMenuBar, BOOL bGradient);

    friend class CNewMenuItemData;
};

// GetMessagePos at the last key press in an open popup (focus marks of
// disabled items drawn selected).
DWORD& LastKeyDownPos();
// The marker that RedrawMenuBarItem leaves on the item it painted hot.
DWORD_PTR& MenuBarRedrawMarker();
// The popup announced last by HandleInitMenuPopup (read by the popup-window hook).
HMENU& PendingPopupMenu();
