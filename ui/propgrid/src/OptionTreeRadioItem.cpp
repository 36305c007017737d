#include "propgrid/OptionTreeRadioItem.h"

#include "propgrid/OptionTree.h"

BEGIN_MESSAGE_MAP(COptionTreeRadioItem, COptionTreeRadioButton)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

COptionTreeRadioItem::COptionTreeRadioItem() {
    SetItemKind(OT_ITEM_RADIO);
}

BOOL COptionTreeRadioItem::CreateWindowItem() {
    COptionTree* tree = GetTree();
    if (!tree || m_hWnd) return FALSE;
    LPCSTR className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    const CRect value = GetValueRect();
    if (!CWnd::Create(className, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, value,
                      tree->GetListWindow(), static_cast<UINT>(GetId()))) {
        return FALSE;
    }
    SetLabelAtTop(1);
    SetFont(COptionTree::GetSharedFont());
    COptionTreeRadioButton::SetTree(tree);
    SetWindowPos(nullptr, value.left, value.top, value.Width(), value.Height(),
                 SWP_SHOWWINDOW | SWP_NOZORDER);
    ShowWindow(SW_HIDE);
    return TRUE;
}

void COptionTreeRadioItem::InsertNewRadio(CString text, int checked) {
    if (checked == 1) UncheckAll();
    AddOption(text, checked);
    UpdateHeight();
    if (m_hWnd) Invalidate();
}

void COptionTreeRadioItem::DrawValue(CDC* pDC, const RECT* valueRect) {
    if (m_bWindowFocus || !GetTree() || !m_hWnd) return;
    const CRect value(*valueRect);
    SetWindowPos(nullptr, value.left, value.top, value.Width(), value.Height(),
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    const ValueDCState saved = PrepareValueDC(pDC);
    DrawOptions(pDC, value, TRUE);
    RestoreValueDC(pDC, saved);
}

void COptionTreeRadioItem::ActivateWindow() {
    if (!m_hWnd) return;
    const CRect value = GetValueRect();
    SetWindowPos(nullptr, value.left, value.top, value.Width(), value.Height(),
                 SWP_SHOWWINDOW | SWP_NOZORDER);
    SetFocus();
}

void COptionTreeRadioItem::PlaceWindow() {
    if (!m_hWnd) return;
    const CRect value = GetValueRect();
    SetWindowPos(nullptr, value.left, value.top, value.Width(), value.Height(),
                 SWP_NOACTIVATE | SWP_NOZORDER);
}

void COptionTreeRadioItem::PlaceWindowHideInactive() {
    PlaceWindow();
    if (m_hWnd && !m_bWindowFocus) ShowWindow(SW_HIDE);
    UpdateHeight();
}

void COptionTreeRadioItem::HideWindow() {
    if (m_hWnd) ShowWindow(SW_HIDE);
}

void COptionTreeRadioItem::DestroyItemWindow() {
    if (m_hWnd) DestroyWindow();
}

void COptionTreeRadioItem::OnSetFocus(CWnd* pOldWnd) {
    m_bWindowFocus = 1;
    COptionTreeRadioButton::OnSetFocus(pOldWnd);
}

void COptionTreeRadioItem::OnKillFocus(CWnd* pNewWnd) {
    // Focus leaving the tree (another program, another dialog) keeps the choice open.
    if (IsInTree(AfxGetSafeHwnd(pNewWnd))) m_bWindowFocus = 0;
    COptionTreeRadioButton::OnKillFocus(pNewWnd);
}

void COptionTreeRadioItem::OnLButtonUp(UINT nFlags, CPoint point) {
    const int before = GetCheckedIndex();
    COptionTreeRadioButton::OnLButtonUp(nFlags, point);
    if (GetCheckedIndex() != before) CommitChanges();
}
