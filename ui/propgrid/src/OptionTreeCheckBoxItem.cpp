/*
 * Makes a check button the value window of a row. Without the focus the window is hidden and
 * DrawValue paints the state into the row; ActivateWindow brings the real button up.
 */
#include "propgrid/OptionTreeCheckBoxItem.h"

#include "propgrid/OptionTree.h"

BEGIN_MESSAGE_MAP(COptionTreeCheckBoxItem, COptionTreeWindowItem<COptionTreeCheckButton>)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

COptionTreeCheckBoxItem::COptionTreeCheckBoxItem() {
    SetItemKind(OT_ITEM_CHECKBOX);
}

BOOL COptionTreeCheckBoxItem::CreateWindowItem(int checked, DWORD options) {
    COptionTree* tree = GetTree();
    // The item must already be in a tree, and a second call fails.
    if (!tree || m_hWnd || !CreateValueWindow()) return FALSE;
    m_dwOptions = options;
    SetCheck(checked);
    SetOwnerTree(tree);
    return TRUE;
}

void COptionTreeCheckBoxItem::DrawValue(CDC* pDC, const RECT* valueRect) {
    if (m_bFocus || !GetTree() || !m_hWnd) return;
    PlaceWindow();
    const ValueDCState saved = PrepareValueDC(pDC);
    CRect rect(*valueRect);
    CRect text = rect;
    if (m_dwOptions & OTCB_SHOW_CHECK) {
        // For a value rectangle at 100, 40 the box spans 100 to 114 and 43 to 57, and the text
        // starts at 119.
        CRect box(rect.left, rect.top + 3, rect.left + 14, rect.top + 17);
        pDC->DrawFrameControl(&box, DFC_BUTTON,
                              DFCS_BUTTONCHECK | DFCS_FLAT | (GetCheck() == 1 ? DFCS_CHECKED : 0));
        text.left = box.right + 5;
    }
    if (m_dwOptions & OTCB_SHOW_TEXT) pDC->DrawText(StateText(), &text, DT_SINGLELINE | DT_VCENTER);
    RestoreValueDC(pDC, saved);
}

void COptionTreeCheckBoxItem::ActivateWindow() {
    ShowWithFocus();
}

void COptionTreeCheckBoxItem::OnSetFocus(CWnd* pOldWnd) {
    m_bFocus = 1;
    COptionTreeCheckButton::OnSetFocus(pOldWnd);
}

void COptionTreeCheckBoxItem::OnKillFocus(CWnd* pNewWnd) {
    // If the focus leaves the tree altogether the flag stays 1, so PlaceWindowHideInactive keeps
    // the button up.
    if (FocusStaysInTree(pNewWnd)) m_bFocus = 0;
    COptionTreeCheckButton::OnKillFocus(pNewWnd);
}

void COptionTreeCheckBoxItem::OnLButtonUp(UINT nFlags, CPoint point) {
    // The base toggles first, so the commit sees the new state.
    COptionTreeCheckButton::OnLButtonUp(nFlags, point);
    CommitChanges();
}
