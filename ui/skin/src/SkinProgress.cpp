/*
 * Draws a progress bar with its own colours or bitmap and a percent text. SetPos turns the
 * position into a percent and a finished text, then passes it to the base control; OnPaint only
 * reads these members. Painting goes to an off-screen bitmap that is copied to the window in one
 * step, which avoids flicker. SetRange resets position, percent and text, so it belongs before
 * SetPos.
 */
#include <skin/SkinProgress.h>

#include <skin/SkinFormat.h>
#include <skin/SkinImage.h>

IMPLEMENT_DYNAMIC(CSkinProgress, CProgressCtrl)

BEGIN_MESSAGE_MAP(CSkinProgress, CProgressCtrl)
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {
// What the bar says when its format text cannot take the percent.
const char kFallbackFormat[] = "Format completed %d";
}  // namespace

CSkinProgress::CSkinProgress() : m_strFormat(kFallbackFormat) {}

void CSkinProgress::PreSubclassWindow() {
    ModifyStyle(0, PBS_SMOOTH);
    CProgressCtrl::PreSubclassWindow();
    // The font is fetched through a message, which needs the window already attached.
    m_font.TakeFrom(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

void CSkinProgress::SetRange(int nLower, int nUpper) {
    m_nLower = nLower;
    m_nUpper = nUpper;
    m_nPos = 0;
    m_nPercent = 0;
    m_strText.Empty();
    // The base call takes 16-bit limits; the full values stay in the members, which OnPaint uses.
    if (m_hWnd) CProgressCtrl::SetRange(static_cast<short>(nLower), static_cast<short>(nUpper));
}

void CSkinProgress::SetPos(int nPos) {
    m_nPos = nPos;
    // The range starts as 0..0: no percent of nothing.
    m_nPercent = m_nUpper > 0 ? static_cast<int>(nPos * 100.0 / m_nUpper) : 0;
    // With an upper limit of 200, position 50 gives 25 percent. The text is built before the base
    // control is told, because that call can cause a repaint.
    if (m_bShowText && !SkinFormatInt(m_strText, m_strFormat, m_nPercent))
        SkinFormatInt(m_strText, kFallbackFormat, m_nPercent);
    if (m_hWnd) CProgressCtrl::SetPos(nPos);
}

void CSkinProgress::SetStep(int nStep) {
    m_nStep = nStep;
    if (m_hWnd) CProgressCtrl::SetStep(nStep);
}

void CSkinProgress::SetText(LPCTSTR lpszFormat) {
    // Only the format changes here; m_strText is built from it at the next SetPos.
    m_strFormat = lpszFormat ? lpszFormat : "";
    if (m_hWnd) Invalidate();
}

void CSkinProgress::SetBarBitmap(RECT rect, CBitmap* pSource) {
    m_bmBar.DeleteObject();
    if (m_hWnd == nullptr || pSource == nullptr) return;
    CClientDC dc(this);
    if (dc.m_hDC == nullptr) return;
    CopyBitmapRect(&dc, m_bmBar, *pSource, rect.left, rect.top, rect.right, rect.bottom);
    m_bHasBarBitmap = TRUE;
}

BOOL CSkinProgress::LoadBarBitmap(UINT nID) {
    m_bmBar.DeleteObject();
    if (!m_bmBar.LoadBitmap(nID)) return FALSE;
    m_bHasBarBitmap = TRUE;
    return TRUE;
}

void CSkinProgress::OnPaint() {
    CPaintDC dcPaint(this);
    const COLORREF crFill = m_crFill == SKIN_DEFAULT_COLOR ? ::GetSysColor(COLOR_HIGHLIGHT) : m_crFill;
    const COLORREF crBack = m_crBk == SKIN_DEFAULT_COLOR ? ::GetSysColor(COLOR_WINDOW) : m_crBk;
    if (!m_bSizeCached) {
        GetClientRect(&m_rcClient);
        m_nWidth = m_rcClient.Width();
        m_nHeight = m_rcClient.Height();
        m_bSizeCached = TRUE;
    }
    // An empty range would divide by zero below. CPaintDC has already validated the window, so
    // returning causes no paint loop.
    if (m_nLower >= m_nUpper || m_nWidth <= 0 || m_nHeight <= 0) return;

    CDC dc;
    CBitmap bmOff;
    if (!dc.CreateCompatibleDC(&dcPaint) || !bmOff.CreateCompatibleBitmap(&dcPaint, m_nWidth, m_nHeight))
        return;
    HGDIOBJ hOldBitmap = ::SelectObject(dc, bmOff.m_hObject);

    CBrush brBack(crBack);
    HGDIOBJ hOldBrush = ::SelectObject(dc, brBack.m_hObject);
    // Fills with the selected background brush and outlines with the DC's default black pen; the
    // bar is deflated by 1 to stay inside that line.
    dc.Rectangle(&m_rcClient);

    const double fraction = static_cast<double>(m_nPos - m_nLower) / (m_nUpper - m_nLower);
    const int nSplit = m_rcClient.left + static_cast<int>(m_rcClient.Width() * fraction);
    CRect rcBar = m_rcClient;
    rcBar.DeflateRect(1, 1);
    // At width 200 and 50 percent the right edge is 100 + 1 = 101. At 100 percent it would be 201,
    // so the next line holds it at 199.
    rcBar.right = m_nWidth * m_nPercent / 100 + rcBar.left;
    if (rcBar.right > m_rcClient.right - 1) rcBar.right = m_rcClient.right - 1;

    HGDIOBJ hOldFont = nullptr;
    // The flag alone is not enough: a setter may have deleted the bitmap and returned early, and
    // the flat bar is then drawn.
    if (m_bHasBarBitmap && m_bmBar.m_hObject != nullptr) {
        CDC dcBar;
        if (dcBar.CreateCompatibleDC(&dc)) {
            HGDIOBJ hOld = ::SelectObject(dcBar, m_bmBar.m_hObject);
            dc.BitBlt(rcBar.left, rcBar.top, rcBar.Width(), rcBar.Height(), &dcBar, 0, 0, SRCCOPY);
            ::SelectObject(dcBar, hOld);
        }
        hOldFont = ::SelectObject(dc, m_font.m_font.m_hObject);
    } else {
        CWnd* pParent = GetParent();
        HFONT hParentFont = pParent ? reinterpret_cast<HFONT>(pParent->SendMessage(WM_GETFONT)) : nullptr;
        if (hParentFont) hOldFont = ::SelectObject(dc, hParentFont);
        // Nothing sets a border colour: the bar is then drawn flat in its fill.
        CPen pen(PS_SOLID, 1, m_crBorder == SKIN_DEFAULT_COLOR ? crFill : m_crBorder);
        CBrush brFill(crFill);
        HGDIOBJ hOldPen = ::SelectObject(dc, pen.m_hObject);
        ::SelectObject(dc, brFill.m_hObject);
        // At 0 percent both edges are equal and no bar is drawn.
        if (rcBar.right > rcBar.left) dc.Rectangle(&rcBar);
        ::SelectObject(dc, hOldPen);
        ::SelectObject(dc, brBack.m_hObject);
    }

    if (m_bShowText) {
        dc.SetBkMode(TRANSPARENT);
        const UINT nFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        CRect rcText = m_rcClient;
        CRgn rgn;
        // The same text is drawn twice in the same place, clipped left and then right of nSplit.
        // By default a letter crossing the split is thus part background colour, part fill colour,
        // and readable on both sides.
        rgn.CreateRectRgn(m_rcClient.left, m_rcClient.top, nSplit, m_rcClient.bottom);
        dc.SelectClipRgn(&rgn);
        dc.SetTextColor(m_crText == SKIN_DEFAULT_COLOR ? crBack : m_crText);
        dc.DrawText(m_strText, &rcText, nFormat);
        // The DC clips with a copy of the region, so rgn can be reshaped and selected again.
        rgn.SetRectRgn(nSplit, m_rcClient.top, m_rcClient.right, m_rcClient.bottom);
        dc.SelectClipRgn(&rgn);
        dc.SetTextColor(m_crText == SKIN_DEFAULT_COLOR ? crFill : m_crText);
        dc.DrawText(m_strText, &rcText, nFormat);
        dc.SelectClipRgn(nullptr);
    }
    dcPaint.BitBlt(0, 0, m_nWidth, m_nHeight, &dc, 0, 0, SRCCOPY);
    // The bitmap and brush are destroyed before dc, so they must be deselected first.
    if (hOldFont) ::SelectObject(dc, hOldFont);
    ::SelectObject(dc, hOldBrush);
    ::SelectObject(dc, hOldBitmap);
}
