// A row whose value is a date or a time.
#include "propgrid/OptionTreeDateTimeItem.h"

#include "propgrid/OptionTree.h"

BEGIN_MESSAGE_MAP(COptionTreeDateTimeItem, CDateTimeCtrl)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

COptionTreeDateTimeItem::COptionTreeDateTimeItem() {
    SetItemKind(OT_ITEM_DATE);
}

int COptionTreeDateTimeItem::CreateWindowItem(LPCSTR lpszFormat, DWORD dwExtraStyle) {
    COptionTree* tree = GetTree();
    if (!tree || m_hWnd) return 0;
    const CRect rect = GetValueRect();
    const BOOL created =
        CDateTimeCtrl::Create(WS_CHILD | WS_VISIBLE | dwExtraStyle, rect, tree->GetListWindow(), static_cast<UINT>(GetId()));
    if (created != 1) return created;
    SetFont(COptionTree::GetSharedFont(), TRUE);
    SetFormat(lpszFormat);
    MoveWindow(&rect);
    ShowWindow(SW_HIDE);
    return 1;
}

void COptionTreeDateTimeItem::DrawValue(CDC* pDC, const RECT* valueRect) {
    if (m_bFocus || !GetTree() || !m_hWnd) return;
    MoveWindow(valueRect);
    CString text;
    GetWindowText(text);
    const ValueDCState saved = PrepareValueDC(pDC);
    CRect rect(*valueRect);
    pDC->DrawText(text, &rect, DT_SINGLELINE | DT_VCENTER);
    RestoreValueDC(pDC, saved);
}

void COptionTreeDateTimeItem::ActivateWindow() {
    if (!m_hWnd) return;
    const CRect rect = GetValueRect();
    ShowWindow(SW_SHOW);
    MoveWindow(&rect);
    SetFocus();
}

void COptionTreeDateTimeItem::PlaceWindow() {
    if (!m_hWnd) return;
    const CRect rect = GetValueRect();
    MoveWindow(&rect);
}

void COptionTreeDateTimeItem::PlaceWindowHideInactive() {
    PlaceWindow();
    if (m_hWnd && !m_bFocus) ShowWindow(SW_HIDE);
}

void COptionTreeDateTimeItem::HideWindow() {
    if (m_hWnd) ShowWindow(SW_HIDE);
}

void COptionTreeDateTimeItem::HideOnDeselect() {
    HideWindow();
}

void COptionTreeDateTimeItem::DestroyItemWindow() {
    if (m_hWnd) DestroyWindow();
}

void COptionTreeDateTimeItem::OnSetFocus(CWnd* pOldWnd) {
    m_bFocus = 1;
    CDateTimeCtrl::OnSetFocus(pOldWnd);
}

void COptionTreeDateTimeItem::OnKillFocus(CWnd* pNewWnd) {
    COptionTree* tree = GetTree();
    HWND next = pNewWnd ? pNewWnd->GetSafeHwnd() : nullptr;
    if (tree && next && ::IsChild(tree->GetSafeHwnd(), next)) {
        // The drop-down calendar is part of the picker.
        HWND calendar = reinterpret_cast<HWND>(::SendMessageA(m_hWnd, DTM_GETMONTHCAL, 0, 0));
        if (!calendar || calendar != next) {
            m_bFocus = 0;
            CommitChanges();
        }
    }
    CDateTimeCtrl::OnKillFocus(pNewWnd);
}
