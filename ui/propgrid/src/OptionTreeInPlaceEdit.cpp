// An edit that reports focus loss and field completion to an owner window.
#include "propgrid/OptionTreeInPlaceEdit.h"

BEGIN_MESSAGE_MAP(COptionTreeInPlaceEdit, CEdit)
    ON_WM_KILLFOCUS()
    ON_CONTROL_REFLECT_EX(EN_MAXTEXT, OnMaxText)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

void COptionTreeInPlaceEdit::OnKillFocus(CWnd* pNewWnd) {
    if (::IsWindow(m_hOwner))
        ::SendMessageA(m_hOwner, WM_OTEDIT_KILLFOCUS, reinterpret_cast<WPARAM>(pNewWnd ? pNewWnd->GetSafeHwnd() : nullptr), 0);
    CEdit::OnKillFocus(pNewWnd);
}

BOOL COptionTreeInPlaceEdit::OnMaxText() {
    // Without an owner the parent gets the notification as from a plain edit.
    if (!::IsWindow(m_hOwner)) return FALSE;
    ::SendMessageA(m_hOwner, WM_OTEDIT_NEXTFIELD, reinterpret_cast<WPARAM>(m_hWnd), 0);
    return TRUE;
}

void COptionTreeInPlaceEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_DELETE && m_hWnd && ::IsWindow(m_hOwner))
        ::SendMessageA(m_hOwner, WM_OTEDIT_NEXTFIELD, reinterpret_cast<WPARAM>(m_hWnd), 0);
    CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}
