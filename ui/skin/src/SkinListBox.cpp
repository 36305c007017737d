/*
 * Colours a list box from the skin and shows the text of the item under the pointer as a tooltip.
 * The tip takes two steps: OnToolHitTest gives the framework the item's index as the tool id and
 * asks for a text callback, and OnToolTipText later gets that id back and copies the item's text
 * into the request.
 */
#include <skin/SkinListBox.h>

#include <cstring>

IMPLEMENT_DYNAMIC(CSkinListBox, CListBox)

BEGIN_MESSAGE_MAP(CSkinListBox, CListBox)
ON_WM_CTLCOLOR_REFLECT()
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

CSkinListBox::CSkinListBox() : m_font(*this) {}

void CSkinListBox::PreSubclassWindow() {
    CListBox::PreSubclassWindow();
    EnableToolTips(m_bToolTips);
}

void CSkinListBox::SetBkBitmap(CBitmap* pBitmap) {
    m_bmBk.DeleteObject();
    // Ownership of the bitmap moves here; the caller's CBitmap is left empty.
    if (pBitmap != nullptr && pBitmap->m_hObject != nullptr) m_bmBk.Attach(pBitmap->Detach());
}

HBRUSH CSkinListBox::CtlColor(CDC* pDC, UINT) {
    pDC->SetTextColor(m_colors.m_crText);
    pDC->SetBkColor(m_colors.m_crBk);
    // The brush still belongs to m_colors, which must keep it alive while the list paints.
    return static_cast<HBRUSH>(m_colors.m_brBk.m_hObject);
}

int CSkinListBox::ItemUnder(CPoint point) const {
    const int nCount = GetCount();
    for (int i = GetTopIndex(); i >= 0 && i < nCount; ++i) {
        CRect rc;
        if (GetItemRect(i, &rc) == LB_ERR) break;
        if (rc.PtInRect(point)) return i;
    }
    return -1;
}

INT_PTR CSkinListBox::OnToolHitTest(CPoint point, TOOLINFO* pTI) const {
    const int nItem = ItemUnder(point);
    if (nItem < 0 || pTI == nullptr) return -1;
    GetItemRect(nItem, &pTI->rect);
    pTI->hwnd = m_hWnd;
    pTI->uId = static_cast<UINT_PTR>(nItem);
    pTI->lpszText = LPSTR_TEXTCALLBACKA;
    // Returning the index lets MFC notice a move to another item and renew the tip.
    return nItem;
}

BOOL CSkinListBox::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
    UINT_PTR nItem = pNMHDR->idFrom;
    const UINT uFlags = pNMHDR->code == TTN_NEEDTEXTA ? reinterpret_cast<NMTTDISPINFOA*>(pNMHDR)->uFlags
                                                      : reinterpret_cast<NMTTDISPINFOW*>(pNMHDR)->uFlags;
    if (uFlags & TTF_IDISHWND) nItem = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(nItem)));

    // The tip shows at most 79 characters: the request's buffer holds 80.
    char szText[80] = "";
    // An index past the end, as after items were removed, gives an empty tip.
    if (nItem < static_cast<UINT_PTR>(GetCount())) {
        CString strItem;
        GetText(static_cast<int>(nItem), strItem);
        std::strncpy(szText, strItem, sizeof(szText) - 1);
    }
    if (pNMHDR->code == TTN_NEEDTEXTA) {
        NMTTDISPINFOA* pInfo = reinterpret_cast<NMTTDISPINFOA*>(pNMHDR);
        std::memcpy(pInfo->szText, szText, sizeof(szText));
    } else {
        NMTTDISPINFOW* pInfo = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR);
        const int n = ::MultiByteToWideChar(CP_ACP, 0, szText, -1, pInfo->szText, 80);
        // n counts the terminator: "abc" gives 4, so the zero goes to index 3. A failed conversion
        // gives 0 and an empty text.
        pInfo->szText[n > 0 ? n - 1 : 0] = L'\0';
        pInfo->szText[79] = L'\0';
    }
    *pResult = 0;
    return TRUE;
}
