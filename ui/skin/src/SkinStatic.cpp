/*
 * Draws a static control's text without a background of its own, so what the parent painted stays
 * visible. OnEnable records the state and asks for a repaint, and OnPaint then chooses plain or
 * embossed text.
 */
#include <skin/SkinStatic.h>

IMPLEMENT_DYNAMIC(CSkinStatic, CStatic)

BEGIN_MESSAGE_MAP(CSkinStatic, CStatic)
ON_WM_ENABLE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CSkinStatic::CSkinStatic() = default;

void CSkinStatic::PreSubclassWindow() {
    CStatic::PreSubclassWindow();
    m_font.TakeFrom(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

void CSkinStatic::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CString strText;
    GetWindowText(strText);
    CFont* pOldFont = dc.SelectObject(&m_font.m_font);
    dc.SetBkMode(TRANSPARENT);
    if (m_bEnabled) {
        dc.SetTextColor(m_colors.m_crText);
        dc.DrawText(strText, &rc, m_nTextFormat);
    } else {
        // The light copy goes first, one pixel right and down; the dark text drawn over it makes
        // the engraved look.
        CRect rcShadow = rc;
        rcShadow.OffsetRect(1, 1);
        dc.SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
        dc.DrawText(strText, &rcShadow, m_nTextFormat);
        dc.SetTextColor(::GetSysColor(COLOR_BTNSHADOW));
        dc.DrawText(strText, &rc, m_nTextFormat);
    }
    if (pOldFont) dc.SelectObject(pOldFont);
}

void CSkinStatic::OnEnable(BOOL bEnable) {
    CStatic::OnEnable(bEnable);
    m_bEnabled = bEnable;
    Invalidate();
}

BOOL CSkinStatic::OnEraseBkgnd(CDC*) {
    // The dialog's skin shows through.
    return FALSE;
}

HBRUSH CSkinStatic::CtlColor(CDC* pDC, UINT nCtlColor) {
    // A null brush leaves other control types to the usual handling.
    if (nCtlColor != CTLCOLOR_STATIC) return nullptr;
    // The hollow brush paints nothing behind the text.
    m_colors.MakeHollow();
    pDC->SetBkMode(TRANSPARENT);
    pDC->SelectObject(&m_font.m_font);
    return static_cast<HBRUSH>(m_colors.m_brBk.m_hObject);
}
