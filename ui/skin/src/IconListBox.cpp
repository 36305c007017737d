/*
 * An owner-drawn list box that gives its items a heap record (image index, two words, flags),
 * keeps the record's pointer in the item data and draws icon and wrapped text from it. Adding or
 * inserting an item goes through SetItemInfo, which makes the record; deletion, reset and window
 * destruction go through FreeRecord, so a record lives as long as its item. MeasureItem and
 * DrawItem share MeasureText and the icon size cached by SetImageList. In a variable-height list
 * the image list should be set before items are added, because Windows asks for an item's height
 * at that time.
 */
#include <skin/IconListBox.h>

IMPLEMENT_DYNAMIC(CIconListBox, CListBox)

BEGIN_MESSAGE_MAP(CIconListBox, CListBox)
ON_WM_DESTROY()
ON_CONTROL_REFLECT_EX(LBN_DBLCLK, OnDblClk)
END_MESSAGE_MAP()

IconListItem* CIconListBox::RecordOf(int nIndex) const {
    // Zero means no record yet, and LB_ERR is what GetItemData returns for a bad index. Any other
    // value is taken as a record pointer and later deleted, so callers must not store item data of
    // their own.
    const DWORD_PTR data = GetItemData(nIndex);
    if (data == 0 || data == static_cast<DWORD_PTR>(LB_ERR)) return nullptr;
    return reinterpret_cast<IconListItem*>(data);
}

void CIconListBox::FreeRecord(int nIndex) {
    delete RecordOf(nIndex);
    // Zeroing the data makes a second free of the same item find null instead of deleting the
    // record twice.
    if (nIndex >= 0 && nIndex < GetCount()) SetItemData(nIndex, 0);
}

int CIconListBox::AddString(LPCTSTR lpszText, int nImage) {
    const int nIndex = CListBox::AddString(lpszText);
    // The returned index is used because a sorted list box may place the text anywhere.
    if (nIndex >= 0) SetItemInfo(nIndex, 0, 0, nImage, 0, ILI_IMAGE);
    return nIndex;
}

int CIconListBox::InsertString(int nIndex, LPCTSTR lpszText, int nImage) {
    const int nNew = CListBox::InsertString(nIndex, lpszText);
    if (nNew >= 0) SetItemInfo(nNew, 0, 0, nImage, 0, ILI_IMAGE);
    return nNew;
}

int CIconListBox::DeleteString(int nIndex) {
    // The record goes first: once the item is deleted, its pointer can no longer be read.
    FreeRecord(nIndex);
    return CListBox::DeleteString(static_cast<UINT>(nIndex));
}

int CIconListBox::ReplaceString(int nIndex, LPCTSTR lpszText, int nImage) {
    const int nResult = DeleteString(nIndex);
    if (nResult == LB_ERR) return nResult;
    // The new record takes over only the image given here, not the old words or flags. Replacing
    // the last of three items works too: after the deletion two remain, and inserting at index 2
    // appends.
    return InsertString(nIndex, lpszText, nImage);
}

void CIconListBox::ResetContent() {
    for (int i = GetCount() - 1; i >= 0; --i)
        FreeRecord(i);
    CListBox::ResetContent();
}

int CIconListBox::SetItemInfo(int nIndex, int nWord0, int nWord1, int nImage, int nFlags, int nMask) {
    // Checked first: a record made for an item that does not exist would be lost.
    if (nIndex < 0 || nIndex >= GetCount()) return -1;
    IconListItem* pItem = RecordOf(nIndex);
    if (pItem == nullptr) {
        pItem = new IconListItem();
    }
    // Only fields named in nMask are written, so the zeros that callers pass for the others leave
    // an existing record's values alone.
    if (nMask & ILI_WORD0) pItem->nWord0 = nWord0;
    if (nMask & ILI_WORD1) pItem->nWord1 = nWord1;
    if (nMask & ILI_IMAGE) pItem->nImage = nImage;
    if (nMask & ILI_FLAGS) pItem->nFlags = nFlags;
    return SetItemDataPtr(nIndex, pItem);
}

int CIconListBox::GetItemWord0(int nIndex) const {
    const IconListItem* pItem = RecordOf(nIndex);
    return pItem ? pItem->nWord0 : -1;
}

int CIconListBox::GetItemWord1(int nIndex) const {
    const IconListItem* pItem = RecordOf(nIndex);
    return pItem ? pItem->nWord1 : -1;
}

int CIconListBox::SetItemImage(int nIndex, int nImage, BOOL bRepaint) {
    const int nResult = SetItemInfo(nIndex, 0, 0, nImage, 0, ILI_IMAGE);
    if (bRepaint) Invalidate();
    return nResult;
}

void CIconListBox::GetItemImage(int nIndex, int* pImage) const {
    if (pImage == nullptr) return;
    const IconListItem* pItem = RecordOf(nIndex);
    *pImage = pItem ? pItem->nImage : -1;
}

void CIconListBox::EnableItem(int nIndex, BOOL bEnable, BOOL bRepaint) {
    const IconListItem* pItem = RecordOf(nIndex);
    if (pItem == nullptr) return;
    // The whole flag word is written back, so the other bits are carried over from the record.
    const int nFlags = bEnable ? (pItem->nFlags & ~ILI_DISABLED) : (pItem->nFlags | ILI_DISABLED);
    SetItemInfo(nIndex, 0, 0, 0, nFlags, ILI_FLAGS);
    if (bRepaint) Invalidate();
}

BOOL CIconListBox::IsItemEnabled(int nIndex) const {
    const IconListItem* pItem = RecordOf(nIndex);
    // An item without a record counts as enabled, and so does an index outside the list.
    return pItem == nullptr || !(pItem->nFlags & ILI_DISABLED);
}

int CIconListBox::MoveItem(int nFrom, int nTo, BOOL bSelect) {
    const int nCount = GetCount();
    // Both checked before anything changes: a bad target would lose the item.
    if (nFrom < 0 || nFrom >= nCount || nTo < 0 || nTo >= nCount) return -1;
    CString strText;
    GetText(nFrom, strText);
    const IconListItem* pItem = RecordOf(nFrom);
    const bool bHadRecord = pItem != nullptr;
    // Copied by value, because DeleteString frees the record pItem points to.
    const IconListItem copy = bHadRecord ? *pItem : IconListItem{};
    DeleteString(nFrom);
    // nTo is the final position, counted after the removal. Moving A from 0 to 2 in A B C D leaves
    // B C D, and inserting at 2 gives B C A D.
    const int nNew = InsertString(nTo, strText, -1);
    if (nNew < 0) return nNew;
    if (bHadRecord) SetItemInfo(nNew, copy.nWord0, copy.nWord1, copy.nImage, copy.nFlags, 0xF);
    if (bSelect) SetCurSel(nNew);
    return nNew;
}

int CIconListBox::MoveUp(int nIndex, BOOL bSelect) {
    // An item already at the top keeps its index and the selection is not touched, even with
    // bSelect.
    if (nIndex <= 0) return nIndex;
    return MoveItem(nIndex, nIndex - 1, bSelect);
}

int CIconListBox::MoveDown(int nIndex, BOOL bSelect) {
    if (nIndex >= GetCount() - 1) return nIndex;
    return MoveItem(nIndex, nIndex + 1, bSelect);
}

int CIconListBox::MoveToTop(int nIndex, BOOL bSelect) {
    if (nIndex <= 0) return nIndex;
    return MoveItem(nIndex, 0, bSelect);
}

int CIconListBox::MoveToBottom(int nIndex, BOOL bSelect) {
    if (nIndex >= GetCount() - 1) return nIndex;
    return MoveItem(nIndex, GetCount() - 1, bSelect);
}

void CIconListBox::SetImageList(CImageList* pImageList) {
    // Only the pointer is kept, so the image list must outlive its use here.
    m_pImageList = pImageList;
    m_cxIcon = m_cyIcon = 0;
    if (pImageList != nullptr && pImageList->m_hImageList != nullptr)
        ::ImageList_GetIconSize(pImageList->m_hImageList, &m_cxIcon, &m_cyIcon);
    if (m_hWnd) Invalidate();
}

void CIconListBox::SetFocusStyle(int nStyle, BOOL bRepaint) {
    if (nStyle < 0 || nStyle > 2) return;
    m_nFocusStyle = static_cast<BYTE>(nStyle);
    if (bRepaint && m_hWnd) Invalidate();
}

CRect CIconListBox::MeasureText(CDC* pDC, const CString& strText, int nWidth) const {
    CRect rc(0, 0, nWidth, 0);
    // DT_CALCRECT draws nothing and sets the height for text wrapped at nWidth. The font must
    // already be selected in pDC, and the other flags must match those of the drawing call in
    // DrawItem, or lines would break differently.
    pDC->DrawText(strText, &rc, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    return rc;
}

void CIconListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMIS) {
    CString strText;
    if (static_cast<int>(lpMIS->itemID) < GetCount()) GetText(static_cast<int>(lpMIS->itemID), strText);
    CRect rcClient;
    GetClientRect(&rcClient);
    CClientDC dc(this);
    // A window using the system font answers WM_GETFONT with null; the selection then fails, the
    // DC keeps its default font and there is nothing to restore.
    HGDIOBJ hOld = ::SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
    int nHeight = MeasureText(&dc, strText, rcClient.Width()).Height();
    if (hOld) ::SelectObject(dc, hOld);
    // The 4 matches the icon area's height in DrawItem. With a 16-pixel icon and 13-pixel text,
    // the height becomes 20, and 24 with the final padding.
    if (m_pImageList != nullptr && m_cyIcon + 4 > nHeight) nHeight = m_cyIcon + 4;
    lpMIS->itemHeight = static_cast<UINT>(nHeight + 4);
}

void CIconListBox::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
    const int nIndex = static_cast<int>(lpDIS->itemID);
    const IconListItem* pItem = (lpDIS->itemData == 0 || lpDIS->itemData == static_cast<ULONG_PTR>(LB_ERR))
                                    ? nullptr
                                    : reinterpret_cast<const IconListItem*>(lpDIS->itemData);
    if (pItem == nullptr) return;
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    const COLORREF crWindow = ::GetSysColor(COLOR_WINDOW);
    const COLORREF crHighlight = ::GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF crText = ::GetSysColor(COLOR_WINDOWTEXT);
    const BOOL bSelected = (lpDIS->itemState & ODS_SELECTED) != 0;
    const BOOL bFocused = (lpDIS->itemState & ODS_FOCUS) != 0;
    // Disabled wins over selected below: such an item gets grey text on the window colour, with no
    // highlight and no focus rectangle.
    const BOOL bDisabled = (lpDIS->itemState & ODS_DISABLED) != 0 || (pItem->nFlags & ILI_DISABLED) != 0;
    pDC->SetBkMode(TRANSPARENT);

    const CRect rcItem(lpDIS->rcItem);
    CRect rcIcon(0, 0, 0, 0);
    if (m_pImageList != nullptr)
        rcIcon.SetRect(rcItem.left, rcItem.top, rcItem.left + m_cxIcon + 6, rcItem.top + m_cyIcon + 4);
    CRect rcArea = rcItem;
    rcArea.left = rcIcon.right;
    CString strText;
    if (nIndex >= 0 && nIndex < GetCount()) GetText(nIndex, strText);
    CRect rcText = MeasureText(pDC, strText, rcArea.Width());
    // Centres the text vertically: 13-pixel text in a 24-pixel item starts (24 - 13) / 2 = 5
    // pixels down.
    rcText.OffsetRect(rcArea.left, rcArea.top + (rcArea.Height() - rcText.Height()) / 2);

    if (m_pImageList != nullptr) {
        // Style 0 extends the highlight and focus rectangle over the icon, style 1 limits both to
        // the area beside it, and style 2 to the text's own rectangle.
        const COLORREF crIconBack = (bSelected && m_nFocusStyle == 0 && !bDisabled) ? crHighlight : crWindow;
        DrawIconBackground(nIndex, pDC, rcItem, rcIcon, bDisabled, bSelected, crIconBack);
    }
    COLORREF crFore, crBack;
    if (bDisabled) {
        crFore = ::GetSysColor(COLOR_GRAYTEXT);
        crBack = crWindow;
    } else if (bSelected) {
        // Inverts the window text colour, so black becomes white; the mask keeps the COLORREF's
        // high byte zero.
        crFore = (~crText) & 0xFFFFFF;
        crBack = crHighlight;
    } else {
        crFore = crText;
        crBack = crWindow;
    }
    // Backgrounds are opaque fills, so they must come before the icon and text.
    DrawTextBackground(nIndex, pDC, rcItem, m_nFocusStyle == 2 ? rcText : rcArea, bDisabled, bSelected,
                       crBack);
    if (m_pImageList != nullptr) DrawIcon(nIndex, pDC, rcItem, rcIcon, pItem->nImage, bDisabled, bSelected);
    pDC->SetTextColor(crFore);
    pDC->DrawText(strText, &rcText, DT_WORDBREAK | DT_EXPANDTABS);
    if (bFocused && !bDisabled) {
        const CRect& rcFocus = m_nFocusStyle == 0 ? rcItem : m_nFocusStyle == 1 ? rcArea : rcText;
        pDC->DrawFocusRect(&rcFocus);
    }
}

void CIconListBox::DrawTextBackground(int, CDC* pDC, const RECT&, const RECT& rcArea, BOOL, BOOL,
                                      COLORREF crBack) {
    pDC->SetBkColor(crBack);
    pDC->FillSolidRect(&rcArea, crBack);
}

void CIconListBox::DrawIconBackground(int, CDC* pDC, const RECT& rcItem, const RECT& rcIconArea, BOOL, BOOL,
                                      COLORREF crBack) {
    pDC->SetBkColor(crBack);
    // Fills the full item height, not just the icon area's, so wrapped text taller than the icon
    // leaves no unpainted strip beneath it.
    pDC->FillSolidRect(rcIconArea.left, rcIconArea.top, rcIconArea.right - rcIconArea.left,
                       rcItem.bottom - rcItem.top, crBack);
}

void CIconListBox::DrawIcon(int, CDC* pDC, const RECT&, const RECT& rcIconArea, int nImage, BOOL bDisabled,
                            BOOL) {
    if (m_pImageList == nullptr || nImage < 0) return;
    // Centres the icon in its area, which is 6 pixels wider and 4 taller than the image.
    const CPoint pt(rcIconArea.left + 3, rcIconArea.top + 2);
    if (!bDisabled) {
        // Straight from the list: an icon made of the image on every paint
        // costs several times the drawing itself.
        m_pImageList->Draw(pDC, nImage, pt, ILD_TRANSPARENT);
        return;
    }
    // DrawState needs an icon handle for the disabled look; ExtractIcon creates one that must be
    // destroyed after use.
    HICON hIcon = m_pImageList->ExtractIcon(nImage);
    if (hIcon == nullptr) return;
    // The cast chooses between the HBRUSH and CBrush* overloads, which a bare nullptr would leave
    // ambiguous.
    pDC->DrawState(pt, CSize(m_cxIcon, m_cyIcon), hIcon, DST_ICON | DSS_DISABLED,
                   static_cast<HBRUSH>(nullptr));
    ::DestroyIcon(hIcon);
}

// Returning TRUE ends the reflected notification here, so the parent does not hear of a
// double-click on a disabled item; FALSE lets it through.
BOOL CIconListBox::OnDblClk() {
    const DWORD dwPos = ::GetMessagePos();
    // The macros keep the sign, which matters on a monitor left of or above the primary one, where
    // screen coordinates are negative.
    CPoint point(GET_X_LPARAM(dwPos), GET_Y_LPARAM(dwPos));
    ScreenToClient(&point);
    BOOL bOutside = TRUE;
    const UINT nItem = ItemFromPoint(point, bOutside);
    // ItemFromPoint gives the nearest item even for a click in blank space, so bOutside must be
    // checked before the item's state.
    return !bOutside && !IsItemEnabled(static_cast<int>(nItem));
}

void CIconListBox::OnDestroy() {
    // The items can still be read while WM_DESTROY is handled, so the records are freed before the
    // base class continues.
    for (int i = GetCount() - 1; i >= 0; --i)
        FreeRecord(i);
    CListBox::OnDestroy();
}
