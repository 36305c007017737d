// The standard controls: buttons, statics, edits, list boxes and combo boxes.
#include "afxcmn.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

// ---- CButton --------------------------------------------------------------------

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

// The system keeps a check state only for check boxes and radio buttons, so those types are asked
// directly. Other types, such as an owner-drawn button, answer BM_GETCHECK with 0; for them the
// value last given to SetCheck is returned.
int CButton::GetCheck() const {
    switch (GetButtonStyle() & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
        case BS_3STATE:
        case BS_AUTO3STATE:
            return static_cast<int>(::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0));
        default:
            return m_nCheck;
    }
}

// The state is both remembered and sent: GetCheck reads one or the other depending on the button
// type.
void CButton::SetCheck(int nCheck) {
    m_nCheck = nCheck;
    ::SendMessageA(m_hWnd, BM_SETCHECK, nCheck, 0);
}

// Paints nothing by default; an owner-drawn button gets its looks from a derived class.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// The parent receives WM_DRAWITEM and hands it back here, with lParam pointing at the drawing
// data. A TRUE result in pResult tells the system that the item was drawn; pResult may be null.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult != nullptr) *pResult = TRUE;
    return TRUE;
}

// ---- CStatic, CEdit ----------------------------------------------------------------

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}

// The positions come back through the two pointers, not through the message's return value, which
// has only 16 bits for each.
void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
    DWORD start = 0, end = 0;
    ::SendMessageA(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    nStartChar = static_cast<int>(start);
    nEndChar = static_cast<int>(end);
}

// The start is in the low word and the end in the high word. The casts to short keep the sign, so
// 0xFFFF arrives as -1: MAKELONG(0, -1) becomes SetSel(0, -1) and selects the whole text.
void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll) {
    SetSel(static_cast<short>(LOWORD(dwSelection)), static_cast<short>(HIWORD(dwSelection)), bNoScroll);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
    ::SendMessageA(m_hWnd, EM_SETSEL, nStartChar, nEndChar);
    // EM_SETSEL does not scroll by itself, so a selection outside the visible part stays out of
    // view unless this follows.
    if (!bNoScroll) ::SendMessageA(m_hWnd, EM_SCROLLCARET, 0, 0);
}

int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const {
    // EM_GETLINE reads the buffer size from the buffer's first word.
    if (nMaxLength < static_cast<int>(sizeof(WORD))) return 0;
    *reinterpret_cast<WORD*>(lpszBuffer) = static_cast<WORD>(nMaxLength);
    // The control copies the line without a terminating null. The caller has to end the text at
    // the returned count, which is 0 for a line that does not exist.
    return static_cast<int>(::SendMessageA(m_hWnd, EM_GETLINE, nIndex, reinterpret_cast<LPARAM>(lpszBuffer)));
}

// ---- CListBox --------------------------------------------------------------------

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

// Asks for the length first, then lets the control copy into a buffer of that size. An index
// without an item leaves rString empty.
void CListBox::GetText(int nIndex, CString& rString) const {
    const int n = GetTextLen(nIndex);
    if (n == LB_ERR) {
        rString.Empty();
        return;
    }
    const int got = GetText(nIndex, rString.GetBuffer(n));
    // The length reported beforehand may be larger than the text copied, so the string is cut to
    // the count actually received. An error here also ends in an empty string.
    rString.ReleaseBuffer(got == LB_ERR ? 0 : got);
}

// The reply packs two values: the low word is the item nearest to the point, the high word is
// nonzero when the point lies outside the client area. A reply of 0x00010004 gives item 4 with
// bOutside TRUE.
UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
    const DWORD r = static_cast<DWORD>(::SendMessageA(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y)));
    bOutside = HIWORD(r) != 0;
    return LOWORD(r);
}

// Both indexes travel as 16-bit halves of one value, so neither can exceed 65535. The message
// works on multiple-selection lists only; others return LB_ERR.
int CListBox::SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem) {
    return static_cast<int>(
        ::SendMessageA(m_hWnd, LB_SELITEMRANGE, bSelect, MAKELONG(nFirstItem, nLastItem)));
}

// The list owns its tooltip object, which stays null if no tooltip was ever needed.
CListBox::~CListBox() {
    delete m_pToolTip;
}

// Returns the previous setting. Switching off only deactivates an existing tooltip, so switching
// on again can reuse it.
BOOL CListBox::EnableToolTips(BOOL bEnable) {
    const BOOL old = m_bToolTips;
    m_bToolTips = bEnable;
    // The result can be ignored: without a window yet, PreTranslateMessage tries again at the next
    // mouse message.
    if (bEnable) MakeToolTip();
    if (m_pToolTip != nullptr && m_pToolTip->m_hWnd != nullptr) m_pToolTip->Activate(bEnable);
    return old;
}

// The tooltip is made once the list has a window: EnableToolTips may come first.
BOOL CListBox::MakeToolTip() {
    if (m_pToolTip != nullptr && m_pToolTip->m_hWnd != nullptr) return TRUE;
    if (m_hWnd == nullptr) return FALSE;
    // The object survives a failed Create below and is used again at the next attempt.
    if (m_pToolTip == nullptr) m_pToolTip = new CToolTipCtrl;
    if (!m_pToolTip->Create(this, TTS_ALWAYSTIP)) return FALSE;
    m_pToolTip->Activate(TRUE);
    // A new tooltip window has no tools, so a hit remembered from before must not lead to a
    // deletion in it.
    m_nLastHit = -1;
    return TRUE;
}

// -1 means that nothing under the point has a tip. An override returns a value identifying the
// item and fills in the TOOLINFO.
INT_PTR CListBox::OnToolHitTest(CPoint, TOOLINFO*) const {
    return -1;
}

BOOL CListBox::PreTranslateMessage(MSG* pMsg) {
    // MakeToolTip comes last so that the tooltip is created only when a mouse message for this
    // list arrives with tips enabled.
    if (m_bToolTips && pMsg->hwnd == m_hWnd && pMsg->message >= WM_MOUSEFIRST &&
        pMsg->message <= WM_MOUSELAST && MakeToolTip())
        FilterToolTipMessage(pMsg);
    return CWnd::PreTranslateMessage(pMsg);
}

// Keeps at most one tool registered, the one under the mouse. Moving from hit 2 to hit 3 deletes
// the tool of 2 and adds that of 3; while the hit stays the same, the message is merely relayed.
void CListBox::FilterToolTipMessage(MSG* pMsg) {
    TOOLINFO ti;
    ZeroMemory(&ti, sizeof(ti));
    const INT_PTR hit = OnToolHitTest(CPoint(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam)), &ti);
    if (hit != m_nLastHit) {
        if (m_nLastHit != -1) {
            TOOLINFO old;
            ZeroMemory(&old, sizeof(old));
            // The tooltip identifies a tool by its window and id together, hence the pair saved
            // when the tool was added.
            old.cbSize = CToolTipCtrl::kToolInfoSize;
            old.hwnd = m_hToolWnd;
            old.uId = m_nToolId;
            ::SendMessageA(m_pToolTip->m_hWnd, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&old));
        }
        // Cleared before the add, so that a failed add leaves -1 and the next mouse message tries
        // again.
        m_nLastHit = -1;
        if (hit != -1) {
            ti.cbSize = CToolTipCtrl::kToolInfoSize;
            if (ti.hwnd == nullptr) ti.hwnd = m_hWnd;
            // Without a text of its own, the tool makes the tooltip ask ti.hwnd for one when it is
            // about to show.
            if (ti.lpszText == nullptr) ti.lpszText = LPSTR_TEXTCALLBACKA;
            if (::SendMessageA(m_pToolTip->m_hWnd, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti))) {
                m_nLastHit = hit;
                m_hToolWnd = ti.hwnd;
                m_nToolId = ti.uId;
            }
        }
    }
    // Relayed after the exchange, so that the tooltip judges the event by the current tool.
    m_pToolTip->RelayEvent(pMsg);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// 0 says that two items rank equal, so a sorted owner-drawn list needs an override to get a
// meaningful order.
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) {
    return 0;
}
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}

namespace {

// The owner-draw messages a list or combo box gets back from its parent.
template <class T>
BOOL OnOwnerDrawNotify(T* pCtrl, UINT message, LPARAM lParam, LRESULT* pResult) {
    // TRUE is the reply for drawing, measuring and deleting; a comparison replaces it with the
    // order of the two items.
    LRESULT result = TRUE;
    switch (message) {
        case WM_DRAWITEM:
            pCtrl->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
            break;
        case WM_MEASUREITEM:
            pCtrl->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
            break;
        case WM_COMPAREITEM:
            result = pCtrl->CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
            break;
        case WM_DELETEITEM:
            pCtrl->DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
            break;
        default:
            // pResult stays untouched here, and the caller passes the message on to CWnd.
            return FALSE;
    }
    if (pResult != nullptr) *pResult = result;
    return TRUE;
}

}  // namespace

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (OnOwnerDrawNotify(this, message, lParam, pResult)) return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- CComboBox -------------------------------------------------------------------

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
    const int n = GetLBTextLen(nIndex);
    if (n == CB_ERR) {
        rString.Empty();
        return;
    }
    // As in CListBox::GetText, the count returned by the copy decides the final length, not the
    // one asked for beforehand.
    const int got = GetLBText(nIndex, rString.GetBuffer(n));
    rString.ReleaseBuffer(got == CB_ERR ? 0 : got);
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) {
    return 0;
}
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (OnOwnerDrawNotify(this, message, lParam, pResult)) return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("SCROLLBAR", nullptr, dwStyle, rect, pParentWnd, nID);
}
