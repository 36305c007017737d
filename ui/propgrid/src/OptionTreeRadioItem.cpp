/*
 * Puts the radio button window into a tree row that has two looks. While the row has the focus the
 * real window is shown and takes the clicks; otherwise DrawValue hides that window and draws the
 * same options flat on the tree's DC. A click commits only when the checked index really changes.
 */
#include "propgrid/OptionTreeRadioItem.h"

#include "propgrid/OptionTree.h"

BEGIN_MESSAGE_MAP(COptionTreeRadioItem, COptionTreeWindowItem<COptionTreeRadioButton>)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

COptionTreeRadioItem::COptionTreeRadioItem() {
    SetItemKind(OT_ITEM_RADIO);
}

BOOL COptionTreeRadioItem::CreateWindowItem() {
    COptionTree* tree = GetTree();
    // A second call fails on m_hWnd, so an existing window is never created twice.
    if (!tree || m_hWnd || !CreateValueWindow()) return FALSE;
    SetLabelAtTop(1);
    COptionTreeRadioButton::SetTree(tree);
    return TRUE;
}

void COptionTreeRadioItem::InsertNewRadio(CString text, int checked) {
    // Clearing first keeps at most one option checked when the new one arrives checked.
    if (checked == 1) UncheckAll();
    AddOption(text, checked);
    UpdateHeight();
    if (m_hWnd) Invalidate();
}

void COptionTreeRadioItem::DrawValue(CDC* pDC, const RECT* valueRect) {
    if (m_bFocus || !GetTree() || !m_hWnd) return;
    const CRect value(*valueRect);
    SetWindowPos(nullptr, value.left, value.top, value.Width(), value.Height(),
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    const ValueDCState saved = PrepareValueDC(pDC);
    DrawOptions(pDC, value, TRUE);
    RestoreValueDC(pDC, saved);
}

void COptionTreeRadioItem::ActivateWindow() {
    ShowWithFocus();
}

void COptionTreeRadioItem::PlaceWindowHideInactive() {
    COptionTreeWindowItem::PlaceWindowHideInactive();
    UpdateHeight();
}

void COptionTreeRadioItem::OnSetFocus(CWnd* pOldWnd) {
    m_bFocus = 1;
    COptionTreeRadioButton::OnSetFocus(pOldWnd);
}

void COptionTreeRadioItem::OnKillFocus(CWnd* pNewWnd) {
    // Focus leaving the tree (another program, another dialog) keeps the choice open.
    if (FocusStaysInTree(pNewWnd)) m_bFocus = 0;
    COptionTreeRadioButton::OnKillFocus(pNewWnd);
}

void COptionTreeRadioItem::OnLButtonUp(UINT nFlags, CPoint point) {
    // Taken before the base handler moves the check; clicking the option already checked therefore
    // commits nothing.
    const int before = GetCheckedIndex();
    COptionTreeRadioButton::OnLButtonUp(nFlags, point);
    if (GetCheckedIndex() != before) CommitChanges();
}
