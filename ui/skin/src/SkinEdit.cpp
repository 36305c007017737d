/*
 * Runs an edit control that paints in its skin colours and shows or hides its vertical scroll bar
 * by the height of its text. Change notifications, the registered message and each message through
 * PreTranslateMessage lead to UpdateScrollBarFromText, which passes the window's text to
 * UpdateScrollBar. m_bScrollBarShown holds the last state set there, so the bar is touched only
 * when the answer changes.
 */
#include <skin/SkinEdit.h>

const UINT UWM_CHECKTEXT_MSG =
    ::RegisterWindowMessageA("UWM_CHECKTEXT_MSG-{D53C7065_FD4C_138A_BC72_01A0253651C0}");

IMPLEMENT_DYNAMIC(CSkinEdit, CEdit)

BEGIN_MESSAGE_MAP(CSkinEdit, CEdit)
ON_WM_CTLCOLOR_REFLECT()
ON_CONTROL_REFLECT_EX(EN_CHANGE, OnChange)
ON_REGISTERED_MESSAGE(UWM_CHECKTEXT_MSG, OnCheckText)
END_MESSAGE_MAP()

CSkinEdit::CSkinEdit() : m_font(*this) {}

void CSkinEdit::SetPasswordMode(BOOL bPassword) {
    m_bPassword = bPassword;
    // A template's edit exists before this is called; on TRUE it hides what
    // is typed at once. A multi-line edit cannot.
    if (bPassword && m_hWnd != nullptr && !(GetStyle() & ES_MULTILINE)) {
        SetPasswordChar('*');
        Invalidate();
    }
}

BOOL CSkinEdit::PreCreateWindow(CREATESTRUCT& cs) {
    // Replaces the requested style outright, so flags the caller passed in do not survive.
    cs.style = m_bPassword
                   ? (WS_CHILD | WS_VISIBLE | ES_PASSWORD)
                   : (WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_WANTRETURN | ES_AUTOVSCROLL | ES_MULTILINE);
    return CEdit::PreCreateWindow(cs);
}

void CSkinEdit::SetText(LPCTSTR lpszText) {
    // A multi-line edit sends no EN_CHANGE for WM_SETTEXT, so the new text is measured here; null
    // counts as empty.
    UpdateScrollBar(lpszText ? lpszText : "");
    SetWindowText(lpszText);
}

void CSkinEdit::SetBkBitmap(CBitmap* pBitmap) {
    m_bmBk.DeleteObject();
    // Takes the handle over: the caller's CBitmap is left empty. A null or empty one just clears
    // the background.
    if (pBitmap != nullptr && pBitmap->m_hObject != nullptr) m_bmBk.Attach(pBitmap->Detach());
}

void CSkinEdit::SetToolTipText(CString strText) {
    m_toolTip.SetText(*this, strText);
}

void CSkinEdit::SetToolTipText(const CString* pText) {
    if (pText != nullptr) m_toolTip.SetText(*this, *pText);
}

BOOL CSkinEdit::PreTranslateMessage(MSG* pMsg) {
    m_toolTip.Relay(*this, pMsg);
    UpdateScrollBarFromText();
    return CEdit::PreTranslateMessage(pMsg);
}

HBRUSH CSkinEdit::CtlColor(CDC* pDC, UINT) {
    pDC->SetTextColor(m_colors.m_crText);
    pDC->SetBkColor(m_colors.m_crBk);
    return static_cast<HBRUSH>(m_colors.m_brBk.m_hObject);
}

BOOL CSkinEdit::OnChange() {
    UpdateScrollBarFromText();
    return FALSE;  // the dialog hears of the change too
}

LRESULT CSkinEdit::OnCheckText(WPARAM, LPARAM) {
    UpdateScrollBarFromText();
    return 0;
}

void CSkinEdit::UpdateScrollBarFromText() {
    if (m_hWnd == nullptr) return;
    CString strText;
    GetWindowText(strText);
    UpdateScrollBar(strText);
}

void CSkinEdit::UpdateScrollBar(const CString& strText) {
    if (m_hWnd == nullptr) return;
    CRect rc;
    GetClientRect(&rc);
    int nLineHeight = 0;
    HFONT hFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    if (hFont != nullptr) {
        CClientDC dc(this);
        HGDIOBJ hOld = ::SelectObject(dc, hFont);
        SIZE size = {};
        ::GetTextExtentPoint32A(dc, " ", 1, &size);
        nLineHeight = size.cy;
        ::SelectObject(dc, hOld);
    }
    int nLines = 1;
    for (int i = 0; i < strText.GetLength(); ++i)
        if (strText[i] == '\n') ++nLines;
    // With 16-pixel lines, five newlines make 6 lines or 96 pixels: a 90-pixel client area shows
    // the bar, a 96-pixel one does not. Without a font the height is 0 and the bar hides.
    const BOOL bShow = nLineHeight * nLines > rc.Height();
    if (!bShow != !m_bScrollBarShown) {
        ShowScrollBar(SB_VERT, bShow);
        m_bScrollBarShown = bShow;
    }
}
