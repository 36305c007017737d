// A row whose value is a date or a time.
#include "propgrid/OptionTreeDateTimeItem.h"

#include "propgrid/OptionTree.h"

// Edits a date or time in a picker that is created hidden and shown by ActivateWindow. Outside
// editing, DrawValue takes the text the control has already formatted and paints it. Losing focus
// commits the value only if FocusStaysInTree returns true and the focus has not gone to the
// picker's own calendar.
BEGIN_MESSAGE_MAP(COptionTreeDateTimeItem, COptionTreeWindowItem<CDateTimeCtrl>)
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
    // A null format gives the control's default for its style.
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
    DrawValueText(pDC, valueRect, text);
}

void COptionTreeDateTimeItem::ActivateWindow() {
    ShowWithFocus();
}

void COptionTreeDateTimeItem::OnSetFocus(CWnd* pOldWnd) {
    m_bFocus = 1;
    CDateTimeCtrl::OnSetFocus(pOldWnd);
}

void COptionTreeDateTimeItem::OnKillFocus(CWnd* pNewWnd) {
    if (FocusStaysInTree(pNewWnd)) {
        // The drop-down calendar is part of the picker.
        HWND calendar = reinterpret_cast<HWND>(::SendMessageA(m_hWnd, DTM_GETMONTHCAL, 0, 0));
        // Focus moving into the open calendar keeps m_bFocus set and commits nothing, so editing
        // goes on.
        if (!calendar || calendar != AfxGetSafeHwnd(pNewWnd)) {
            m_bFocus = 0;
            CommitChanges();
        }
    }
    CDateTimeCtrl::OnKillFocus(pNewWnd);
}
