// A row whose value is chosen from a drop-down list.
#include "propgrid/OptionTreeComboItem.h"

#include "propgrid/OptionTree.h"

// Shows a drop-down list as a row's value, using a real combo box that stays hidden until the row
// is activated. While m_bFocus is clear, DrawValue paints the control's text itself; the focus
// handlers set and clear that flag. CreateWindowItem must succeed first, since drawing and
// activation do nothing without a window.
BEGIN_MESSAGE_MAP(COptionTreeComboItem, COptionTreeWindowItem<CComboBox>)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

COptionTreeComboItem::COptionTreeComboItem() {
    SetItemKind(OT_ITEM_COMBOBOX);
}

int COptionTreeComboItem::CreateWindowItem(DWORD dwExtraStyle) {
    COptionTree* tree = GetTree();
    if (!tree || m_hWnd) return 0;
    const CRect rect = GetValueRect();
    const BOOL created = CComboBox::Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | dwExtraStyle, rect,
                                           tree->GetListWindow(), static_cast<UINT>(GetId()));
    if (created != 1) return created;
    SetFont(COptionTree::GetSharedFont(), TRUE);
    MoveWindow(&rect);
    ShowWindow(SW_HIDE);
    return 1;
}

void COptionTreeComboItem::DrawValue(CDC* pDC, const RECT* valueRect) {
    if (m_bFocus || !GetTree() || !m_hWnd) return;
    MoveWindow(valueRect);
    CString text;
    GetWindowText(text);
    DrawValueText(pDC, valueRect, text);
}

void COptionTreeComboItem::ActivateWindow() {
    if (!m_hWnd) return;
    const CRect rect = GetValueRect();
    ShowWindow(SW_SHOW);
    // The height of a combo box includes its opened list: a row 20 pixels high with a drop-down
    // height of 100 needs 120.
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height() + m_nDropDownHeight);
    SetFocus();
}

void COptionTreeComboItem::OnSetFocus(CWnd* pOldWnd) {
    m_bFocus = 1;
    CComboBox::OnSetFocus(pOldWnd);
}

void COptionTreeComboItem::OnKillFocus(CWnd* pNewWnd) {
    if (FocusStaysInTree(pNewWnd)) {
        m_bFocus = 0;
        CommitChanges();
    }
    CComboBox::OnKillFocus(pNewWnd);
}
