/*
 * Lays out and paints a slider of coloured pegs for its owner control, and runs the owner's
 * tooltips. Pegs, colours and settings are read from the owner at each call; what is kept here is
 * the row switches, the tooltip windows and the tools last handed over. PosToPixel, GetStackLevel
 * and GetThickness are the base for hit testing, marker painting, the marker region and the tool
 * rectangles, so a change to one of them moves all of these together. Distances across the channel
 * run from the left edge when vertical and from the bottom edge when horizontal. EraseBackground
 * leaves the channel out and Draw fills it, so a full picture needs both.
 */
#include <skin/MultiSliderRenderer.h>

#include <algorithm>
#include <vector>

#include <skin/MultiSliderCtrl.h>

namespace {

// The system's record of this size is what the menu font is read from on every version.
static_assert(sizeof(NONCLIENTMETRICSA) == 340, "NONCLIENTMETRICSA without the padded border");

const int kRowMargin = 30;  // across the channel, room for a marker row
// Across the channel on a side with no marker row.
const int kNoRowMargin = 4;

// The three corners of a marker triangle, tip first.
void MarkerPoints(int x, int y, int s, int direction, POINT pt[3]) {
    // 0 points left, 1 down, 2 right and 3 up, with the base s pixels behind the tip. For x 70, y
    // 50, s 5 and direction 0 the tip is (70, 51) and the base runs from (75, 46) to (75, 56).
    // Painting and the marker region both take their corners from here, so they agree on the
    // shape.
    switch (direction) {
        case 0:
            pt[0] = {x, y + 1}, pt[1] = {x + s, y - s + 1}, pt[2] = {x + s, y + s + 1};
            break;
        case 1:
            pt[0] = {x + 1, y}, pt[1] = {x - s + 1, y - s}, pt[2] = {x + s + 1, y - s};
            break;
        case 2:
            pt[0] = {x - 1, y + 1}, pt[1] = {x - s - 1, y - s + 1}, pt[2] = {x - s - 1, y + s + 1};
            break;
        default:
            pt[0] = {x + 1, y + 1}, pt[1] = {x - s + 1, y + s + 1}, pt[2] = {x + s + 1, y + s + 1};
            break;
    }
}

}  // namespace

// The owner is kept as a plain pointer and is read by nearly every method, so it must outlive this
// object. Row 1 starts on and row 0 off; both tooltip windows are made later, on first use.
CMultiSliderRenderer::CMultiSliderRenderer(CMultiSliderCtrl* owner)
    : m_bRow0(FALSE), m_bRow1(TRUE), m_hTrackTip(nullptr), m_pOwner(owner), m_nToolCount(0) {
    ZeroMemory(&m_TrackToolInfo, sizeof(m_TrackToolInfo));
}

CMultiSliderRenderer::~CMultiSliderRenderer() {
    // The drag tip is a top-level window of its own: a slider that goes away
    // mid-drag (its dialog closed under it) must not leave it on screen.
    HideTrackingTip();
    // The ordinary tooltip exists only if UpdateToolTips has run with a live owner window.
    if (m_ToolTip.m_hWnd) m_ToolTip.DestroyWindow();
}

// Before the owner has a window this gives an empty rectangle, so the geometry below works with
// zero sizes instead of failing.
CRect CMultiSliderRenderer::Client() const {
    CRect rc(0, 0, 0, 0);
    if (m_pOwner->m_hWnd) m_pOwner->GetClientRect(&rc);
    return rc;
}

// ---------------------------------------------------------------------------
// Geometry

BOOL CMultiSliderRenderer::IsVertical() const {
    // Any orientation other than 0 or 1 goes by the current shape, and can therefore flip when the
    // control is resized. A square counts as vertical, and so does a control with no window yet,
    // as 0 >= 0.
    switch (m_pOwner->m_nOrientation) {
        case 0:
            return FALSE;
        case 1:
            return TRUE;
        default: {
            const CRect rc = Client();
            return rc.Height() >= rc.Width();
        }
    }
}

// A thickness of -1 means the whole client size across the channel. Any other value is used as it
// is, without being limited to the client area.
int CMultiSliderRenderer::GetThickness() const {
    if (m_pOwner->m_nThickness != -1) return m_pOwner->m_nThickness;
    const CRect rc = Client();
    return IsVertical() ? rc.Width() : rc.Height();
}

// The client size along the channel, margins included; callers take off the 9 or 10 pixels they
// need.
int CMultiSliderRenderer::GetLength() const {
    const CRect rc = Client();
    return IsVertical() ? rc.Height() : rc.Width();
}

// Scales a position to the length less 10 pixels and starts at pixel 4. With a range of 0 to 1 and
// a length of 110, position 0 gives 4, 0.5 gives 54 and 1 gives 104. The cast drops the fraction.
int CMultiSliderRenderer::PosToPixel(float pos) const {
    const CMultiSlider& model = m_pOwner->m_Model;
    const float span = model.GetMaxPosition() - model.GetMinPosition();
    // Written as a negated test so that a span that is not a number also ends here, as does an
    // empty range; the division below would have no meaning for either.
    if (!(span > 0.0f)) return 4;
    return static_cast<int>(pos * static_cast<float>(GetLength() - 10) / span) + 4;
}

// Turns a mouse pixel into a position held within the model's limits. With a range of 0 to 1 and a
// length of 109, pixel 55 gives 50 / 100 = 0.5, while pixel 0 gives -0.05 and is raised to 0.
float CMultiSliderRenderer::PixelToPos(int pixel) const {
    const CMultiSlider& model = m_pOwner->m_Model;
    const float lo = model.GetMinPosition(), hi = model.GetMaxPosition();
    const int L = GetLength();
    // A control this short has no pixels to map; the division would give a
    // value that is not a number and slips past both limits.
    if (L <= 9) return lo;
    float pos = static_cast<float>(pixel - 5) * (hi - lo) / static_cast<float>(L - 9);
    if (pos < lo) pos = lo;
    if (pos > hi) pos = hi;
    return pos;
}

// Tells whether a peg's marker is drawn at the channel (0) or 11 pixels further out (1), so that
// crowded markers stay apart. The walk starts at peg 0 because each level depends on the one
// before it, and it expects pegs in order of position.
int CMultiSliderRenderer::GetStackLevel(int index) const {
    const CMultiSlider& model = m_pOwner->m_Model;
    if (index < 0 || index >= model.GetPegCount()) return 0;
    int level = 0;
    int previous = PosToPixel(model.GetPeg(0).m_Position);
    for (int i = 1; i <= index; ++i) {
        const int p = PosToPixel(model.GetPeg(i).m_Position);
        // A gap of more than 10 pixels starts again at level 0. Pegs at pixels 50, 55, 58 and 80
        // count 0, 1, 2, 0.
        level = previous < p - 10 ? 0 : level + 1;
        previous = p;
    }
    // There are just two levels, so a long crowd alternates: a count of 2 is drawn at level 0
    // again.
    return level % 2;
}

// The box in which a peg can be grabbed, 17 pixels across the channel and 9 along it, moved
// outward by the same 11 pixels per level as the drawn marker. With T at 100, a vertical row 1 peg
// spans 70 to 87 at level 0 and 81 to 98 at level 1. The index is not checked here; callers pass
// one from the model.
void CMultiSliderRenderer::GetPegRect(int index, CRect& out, BOOL row1) const {
    const int p = PosToPixel(m_pOwner->m_Model.GetPeg(index).m_Position);
    const int k = 11 * GetStackLevel(index);
    const int T = GetThickness();
    const int H = Client().Height();
    if (IsVertical()) {
        if (row1)
            out.SetRect(T + k - 30, p - 3, T + k - 13, p + 6);
        else
            out.SetRect(13 - k, p - 3, 30 - k, p + 6);
    } else {
        // The horizontal boxes mirror the vertical ones, because row 1 lies above the channel and
        // outward there means a smaller y.
        if (row1)
            out.SetRect(p - 3, H - T - k + 13, p + 6, H - T - k + 30);
        else
            out.SetRect(p - 3, H + k - 30, p + 6, H + k - 13);
    }
}

// Returns a peg index, or a negative code: -3 and -2 for the two small boxes beyond the thickness,
// -1 for nothing. Callers must test for a negative result before using it as an index.
int CMultiSliderRenderer::HitTest(int x, int y) const {
    const CPoint pt(x, y);
    // Pegs are tried first and in order, so where boxes overlap the lowest index wins, and a peg
    // wins over the two small boxes. Rows that are switched off take no hits.
    for (int i = 0; i < m_pOwner->m_Model.GetPegCount(); ++i) {
        CRect rc;
        if (m_bRow0) {
            GetPegRect(i, rc, FALSE);
            if (rc.PtInRect(pt)) return i;
        }
        if (m_bRow1) {
            GetPegRect(i, rc, TRUE);
            if (rc.PtInRect(pt)) return i;
        }
    }
    const int T = GetThickness();
    const int H = Client().Height();
    if (CRect(T + 8, 4, T + 15, 11).PtInRect(pt)) return -3;
    if (CRect(T + 8, H - 11, T + 15, H - 4).PtInRect(pt)) return -2;
    return -1;
}

// The framed area of the channel. With no rows it fills the whole thickness; otherwise each side
// gives up 30 pixels for a row or 4 without one. A vertical control with T at 100 and just row 1
// gets 4 to 70 across.
CRect CMultiSliderRenderer::GetChannelRect() const {
    const CRect rc = Client();
    const int W = rc.Width(), H = rc.Height(), T = GetThickness();
    const BOOL vertical = IsVertical();
    if (!m_bRow0 && !m_bRow1) return vertical ? CRect(0, 0, T, H) : CRect(0, H - T, W, H);
    const int m0 = m_bRow0 ? kRowMargin : kNoRowMargin;
    const int m1 = m_bRow1 ? kRowMargin : kNoRowMargin;
    // In the horizontal case row 1 takes its margin from the top and row 0 from the bottom.
    return vertical ? CRect(m0, 4, T - m1, H - 4) : CRect(4, H - T + m1, W - 4, H - m0);
}

void CMultiSliderRenderer::GetMarkerRegion(CRgn& rgn) const {
    // The caller may pass a region that already holds a handle, which has to go before a new one
    // is created in it. The empty rectangle gives RGN_OR a valid target, and remains the result
    // when there are no pegs or rows.
    rgn.DeleteObject();
    rgn.CreateRectRgn(0, 0, 0, 0);
    const int s = m_pOwner->m_nMarkerSize;
    const int T = GetThickness();
    const int H = Client().Height();
    const BOOL vertical = IsVertical();
    for (int i = 0; i < m_pOwner->m_Model.GetPegCount(); ++i) {
        const int p = PosToPixel(m_pOwner->m_Model.GetPeg(i).m_Position);
        // Tip positions from here on repeat those of DrawPegMarkers. Both must change together, or
        // the region no longer covers the markers on screen.
        const int k = 11 * GetStackLevel(i);
        for (int row = 0; row < 2; ++row) {
            if (!(row ? m_bRow1 : m_bRow0)) continue;
            POINT pt[3];
            if (row)
                vertical ? MarkerPoints(T - 30 + k, p, s, 0, pt)
                         : MarkerPoints(p, H - (T - 30 + k) - 1, s, 1, pt);
            else
                vertical ? MarkerPoints(30 - k, p, s, 2, pt) : MarkerPoints(p, H - (30 - k) - 1, s, 3, pt);
            // The bounding box with the outline's last pixel row and column.
            CRect box(pt[0].x, pt[0].y, pt[0].x, pt[0].y);
            for (const POINT& q : pt) {
                box.left = std::min<LONG>(box.left, q.x);
                box.top = std::min<LONG>(box.top, q.y);
                box.right = std::max<LONG>(box.right, q.x);
                box.bottom = std::max<LONG>(box.bottom, q.y);
            }
            // A region leaves out its right and bottom edges, while the outline is drawn on them.
            box.right += 1;
            box.bottom += 1;
            CRgn one;
            one.CreateRectRgnIndirect(&box);
            rgn.CombineRgn(&rgn, &one, RGN_OR);
        }
    }
}

// ---------------------------------------------------------------------------
// Painting

void CMultiSliderRenderer::Draw(CDC* pDC) {
    // The order matters. Markers go over the channel and labels, the selected peg is painted again
    // so that a neighbour cannot cover it, and the frame goes last so that its edge stays whole.
    DrawChannel(pDC);
    DrawRangeLabels(pDC);
    DrawMarkers(pDC);
    // The index is read after DrawMarkers has replaced it with a checked one.
    DrawSelection(pDC, m_pOwner->m_nSelIndex);
    DrawChannelFrame(pDC);
}

// Fills what lies around the channel and leaves the channel itself to DrawChannel. Painting both
// there would make it flicker.
void CMultiSliderRenderer::EraseBackground(CDC* pDC) {
    const CRect rc = Client();
    const int W = rc.Width(), H = rc.Height(), T = GetThickness();
    CRect inner;
    if (!m_bRow0 && !m_bRow1)
        inner = IsVertical() ? CRect(0, 4, T, H - 4) : CRect(4, H - T, W - 4, H);
    else if (IsVertical())
        inner.SetRect(m_bRow0 ? kRowMargin : kNoRowMargin, 4, T - (m_bRow1 ? kRowMargin : 3), H - 4);
    else
        inner = GetChannelRect();
    CBrush own;
    const HBRUSH brush = m_pOwner->BackgroundBrush(own);
    // The excluded area has to be undone afterwards, or later drawing on the same device context
    // would be cut out of the channel.
    const int saved = pDC->SaveDC();
    pDC->ExcludeClipRect(&inner);
    ::FillRect(pDC->m_hDC, &rc, brush);
    pDC->RestoreDC(saved);
}

void CMultiSliderRenderer::DrawChannelFrame(CDC* pDC) {
    const CRect frame = GetChannelRect();
    pDC->Draw3dRect(&frame, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
}

// Paints the colour run as a strip one pixel thick, then stretches it across the channel. The
// model is thus asked for one colour per pixel of length, not per pixel of area.
void CMultiSliderRenderer::DrawChannel(CDC* pDC) {
    const CRect rc = Client();
    const int H = rc.Height(), T = GetThickness(), L = GetLength();
    if (H <= 10) return;
    const BOOL rows = m_bRow0 || m_bRow1;
    // With rows shown, the strip lies 5 pixels in from each end, inside the frame that starts at
    // pixel 4.
    const int N = rows ? L - 10 : L;
    // A skin may make the control shorter than the channel's margins.
    if (N <= 0) return;
    const BOOL vertical = IsVertical();

    std::vector<BYTE> table(static_cast<size_t>(N) * 3);
    // The table holds three bytes per entry in blue, green, red order, hence the reversed indexes
    // in RGB below.
    m_pOwner->m_Model.GetStepColorTable(table.data(), N);

    CDC mem;
    if (!mem.CreateCompatibleDC(pDC)) return;
    CBitmap line;
    // The bitmap is made from the target context: a fresh memory context holds a monochrome
    // bitmap, and one made to match it would lose the colours.
    if (!line.Attach(::CreateCompatibleBitmap(pDC->m_hDC, vertical ? 1 : N, vertical ? N : 1))) return;
    CBitmap* old = mem.SelectObject(&line);
    for (int i = 0; i < N; ++i) {
        const BYTE* e = &table[static_cast<size_t>(i) * 3];
        const COLORREF c = RGB(e[2], e[1], e[0]);
        vertical ? mem.SetPixelV(0, i, c) : mem.SetPixelV(i, 0, c);
    }
    if (!rows) {
        if (vertical)
            pDC->StretchBlt(0, 0, T, L, &mem, 0, 0, 1, N, SRCCOPY);
        else
            pDC->StretchBlt(0, H - T, L, T, &mem, 0, 0, N, 1, SRCCOPY);
    } else if (vertical) {
        const int x = m_bRow0 ? 30 : 5;
        // The width left between the margins. With T at 100 and just row 1, it is 100 - 60 + 24 =
        // 64 from x 5, so the strip ends at 69, one pixel inside the channel's edge at 70.
        const int M = T - 60 + (m_bRow1 ? 0 : 26) + (m_bRow0 ? 0 : 24);
        // A thin control can make this zero or negative, and StretchBlt would take a negative size
        // as a request to mirror.
        if (M > 0) pDC->StretchBlt(x, 5, M, N, &mem, 0, 0, 1, N, SRCCOPY);
    } else {
        // Row 1 lies on the top side of a horizontal channel, row 0 on the bottom.
        const int y = H - T + (m_bRow1 ? 30 : 5);
        // The two corrections change places against the vertical case, because here the strip
        // starts on row 1's side.
        const int M = T - 60 + (m_bRow0 ? 0 : 26) + (m_bRow1 ? 0 : 24);
        if (M > 0) pDC->StretchBlt(5, y, N, M, &mem, 0, 0, N, 1, SRCCOPY);
    }
    // The strip must leave the context before its destructor runs, as GDI does not delete a bitmap
    // that is still selected.
    mem.SelectObject(old);
}

// Fills the triangle without a pen and then draws its outline as separate lines.
void CMultiSliderRenderer::DrawMarker(CDC* pDC, int x, int y, int size, COLORREF fill, int direction) {
    POINT pt[3];
    MarkerPoints(x, y, size, direction, pt);
    CBrush brush;
    brush.CreateSolidBrush(fill);
    CBrush* oldBrush = pDC->SelectObject(&brush);
    HGDIOBJ oldPen = pDC->SelectObject(::GetStockObject(NULL_PEN));
    pDC->Polygon(pt, 3);
    CPen outline;
    outline.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWTEXT));
    pDC->SelectObject(&outline);
    pDC->MoveTo(pt[0]);
    pDC->LineTo(pt[1]);
    pDC->LineTo(pt[2]);
    // Back to the first corner, as LineTo leaves out the end pixel of a line.
    pDC->LineTo(pt[0]);
    // The first pen and brush return before the local ones are destroyed; oldPen was saved ahead
    // of both pen changes.
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldBrush);
}

// Inverts the pixels under the outline, so a second call with the same arguments puts the picture
// back. The null brush keeps the inside untouched.
void CMultiSliderRenderer::DrawInvertedMarker(CDC* pDC, int x, int y, int size, int direction) {
    POINT pt[3];
    MarkerPoints(x, y, size, direction, pt);
    const int oldRop = pDC->SetROP2(R2_NOT);
    HGDIOBJ oldPen = pDC->SelectObject(::GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = pDC->SelectObject(::GetStockObject(NULL_BRUSH));
    pDC->Polygon(pt, 3);
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
    pDC->SetROP2(oldRop);
}

// Draws one peg in each row that is on, and ignores an index outside the model. With T at 100, a
// vertical row 1 tip is at x 70, the channel's edge, or at 81 for level 1.
void CMultiSliderRenderer::DrawPegMarkers(CDC* pDC, int index, COLORREF fill) {
    if (index < 0 || index >= m_pOwner->m_Model.GetPegCount()) return;
    const int s = m_pOwner->m_nMarkerSize;
    const int p = PosToPixel(m_pOwner->m_Model.GetPeg(index).m_Position);
    const int k = 11 * GetStackLevel(index);
    const int T = GetThickness();
    const int H = Client().Height();
    if (IsVertical()) {
        if (m_bRow1) DrawMarker(pDC, T - 30 + k, p, s, fill, 0);
        if (m_bRow0) DrawMarker(pDC, 30 - k, p, s, fill, 2);
    } else {
        if (m_bRow1) DrawMarker(pDC, p, H - (T - 30 + k) - 1, s, fill, 1);
        if (m_bRow0) DrawMarker(pDC, p, H - (30 - k) - 1, s, fill, 3);
    }
}

void CMultiSliderRenderer::DrawMarkers(CDC* pDC) {
    // The checked selection is written back to the owner, so painting also corrects an index that
    // no longer fits the pegs.
    const int sel = m_pOwner->ValidSel();
    m_pOwner->m_nSelIndex = sel;
    for (int i = 0; i < m_pOwner->m_Model.GetPegCount(); ++i)
        DrawPegMarkers(pDC, i, i == sel ? m_pOwner->m_SelMarkerColor : m_pOwner->m_MarkerColor);
}

void CMultiSliderRenderer::DrawSelection(CDC* pDC, int index) {
    if (index < 0 || m_pOwner->m_Model.GetPegCount() == 0) return;
    DrawPegMarkers(pDC, index, m_pOwner->m_SelMarkerColor);
}

// Writes the lowest and highest position at the two ends, and nothing when no row is on, since
// there is then no margin to hold them.
void CMultiSliderRenderer::DrawRangeLabels(CDC* pDC) {
    if (!m_bRow0 && !m_bRow1) return;
    const CRect rc = Client();
    const int W = rc.Width(), H = rc.Height(), T = GetThickness();
    const BOOL vertical = IsVertical();

    NONCLIENTMETRICSA ncm = {};
    ncm.cbSize = sizeof(ncm);
    ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    LOGFONTA lf = {};
    lf.lfHeight = 10;
    lf.lfWeight = 10;
    lf.lfCharSet = static_cast<BYTE>(::GetTextCharsetInfo(pDC->m_hDC, nullptr, 0));
    // The menu font's face is taken if its character set is above 2. A failed query leaves the
    // record zeroed and so ends at the fixed face too.
    lstrcpynA(lf.lfFaceName, ncm.lfMenuFont.lfCharSet > 2 ? ncm.lfMenuFont.lfFaceName : "MS Sans Serif",
              LF_FACESIZE);
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* oldFont = pDC->SelectObject(&font);
    const COLORREF oldColor = pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    const int oldMode = pDC->SetBkMode(TRANSPARENT);

    const CMultiSlider& model = m_pOwner->m_Model;
    CString text;
    text.Format("%.2f", static_cast<double>(model.GetMinPosition()));
    UINT format = DT_SINGLELINE;
    CRect label;
    if (m_bRow1) {
        if (vertical) {
            label.SetRect(T - 30, 0, T, 8);
            format |= DT_RIGHT;
        } else {
            label.SetRect(4, H - T + 15, 11, H - T + 8);
        }
    }
    // With both rows on, row 0's place replaces the one just set for row 1.
    if (m_bRow0) label = vertical ? CRect(8, 4, 15, 11) : CRect(4, H - 8, 11, H - 15);
    label.right = label.left + 20;
    label.bottom = label.top + 10;
    if (!vertical) {
        // Keep a horizontal control's label inside it, beside the marker rows.
        if (m_bRow1 && !m_bRow0) label.OffsetRect(0, H - T + 2 - label.top);
        // For row 0 the box runs from H - 8 to H + 2 and is moved up by 2, to end at the bottom
        // edge.
        if (label.bottom > H) label.OffsetRect(0, H - label.bottom);
    }
    // A big disk's sizes are wider than their boxes: they are drawn whole rather than cut.
    pDC->DrawText(text, &label, format | DT_NOCLIP);

    text.Format("%.2f", static_cast<double>(model.GetMaxPosition()));
    if (vertical) {
        if (m_bRow1)
            label.SetRect(T - 30, H - 14, T, H), format = DT_SINGLELINE | DT_RIGHT;
        else
            label.SetRect(0, H - 14, 30, H), format = DT_SINGLELINE;
    } else {
        // Takes its height from the first label, so that one has to be placed before this.
        label.SetRect(W - 34, label.top, W - 4, label.bottom);
        format = DT_SINGLELINE | DT_RIGHT;
    }
    pDC->DrawText(text, &label, format | DT_NOCLIP);

    pDC->SetBkMode(oldMode);
    pDC->SetTextColor(oldColor);
    pDC->SelectObject(oldFont);
}

// Writes the same word in a 7-pixel box at both ends of each visible row.
void CMultiSliderRenderer::DrawPegEnds(CDC* pDC) {
    const CRect rc = Client();
    const int W = rc.Width(), H = rc.Height(), T = GetThickness();
    const BOOL vertical = IsVertical();
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    for (int row = 0; row < 2; ++row) {
        if (!(row ? m_bRow1 : m_bRow0)) continue;
        // Across the channel: the middle of the row's margin.
        const int across = row ? (vertical ? T - 20 : H - T + 10) : (vertical ? 13 : H - 20);
        CRect ends[2];
        if (vertical)
            ends[0].SetRect(across, 0, across + 7, 7), ends[1].SetRect(across, H - 7, across + 7, H);
        else
            ends[0].SetRect(0, across, 7, across + 7), ends[1].SetRect(W - 7, across, W, across + 7);
        for (CRect& r : ends)
            pDC->DrawText("Peg", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
    pDC->SetBkMode(oldMode);
}

// ---------------------------------------------------------------------------
// Tooltips

std::vector<CMultiSliderRenderer::Tool> CMultiSliderRenderer::WantedTools() const {
    std::vector<Tool> tools;
    const CMultiSlider& model = m_pOwner->m_Model;
    const CString& format = m_pOwner->m_strToolTipFormat;
    if (format.IsEmpty()) return tools;

    for (int i = 0; i < model.GetPegCount(); ++i) {
        CString text = GetFormatLine(format, 1);
        FormatToolTip(text, model.GetPeg(i));
        for (int row = 0; row < 2; ++row) {
            if (!(row ? m_bRow1 : m_bRow0)) continue;
            CRect rc;
            GetPegRect(i, rc, row);
            // Peg ids start at 6, clear of the channel's id 2. A peg shown in both rows gives two
            // entries with the same id and text but different rectangles.
            tools.push_back({text, rc, static_cast<UINT_PTR>(i + 6)});
        }
    }
    CString total = GetFormatLine(format, 2);
    // The channel's text is filled in from the model's end peg.
    FormatToolTip(total, model.GetEndPeg());
    if (total.IsEmpty()) return tools;
    const CRect client = Client();
    const int W = client.Width(), H = client.Height(), T = GetThickness();
    const int m0 = m_bRow0 ? kRowMargin : kNoRowMargin;
    const int m1 = m_bRow1 ? kRowMargin : kNoRowMargin;
    CRect rc;
    if (IsVertical())
        rc.SetRect(m0, 4, T - m1, H > 10 ? H - 4 : H);
    else
        rc.SetRect(4, H - T + m1, W > 10 ? W - 4 : W, H - m0);
    tools.push_back({total, rc, 2});
    return tools;
}

// Brings the tooltip in line with WantedTools, creating it on the first call that finds an owner
// window.
void CMultiSliderRenderer::UpdateToolTips() {
    if (!m_pOwner->m_hWnd) return;
    if (!m_ToolTip.m_hWnd && !m_ToolTip.Create(m_pOwner, 0)) return;
    // This counts pegs, not tools; with both rows on there are more tools than this.
    m_nToolCount = m_pOwner->m_Model.GetPegCount();
    std::vector<Tool> tools = WantedTools();
    // The slider asks at every paint. A rebuild costs the tooltip a few
    // messages per tool, and the tooltip asks the slider back: when the pegs,
    // the rows and the format call for the tools it has, they stay.
    const auto same = [](const Tool& a, const Tool& b) {
        return a.id == b.id && ::EqualRect(&a.rect, &b.rect) && a.text == b.text;
    };
    // The sizes are compared first because std::equal reads as many items from the second list as
    // the first one has. The tooltip's own count is checked too, so tools lost there lead to a
    // rebuild.
    if (tools.size() == m_arrTools.size() &&
        std::equal(tools.begin(), tools.end(), m_arrTools.begin(), same) &&
        m_ToolTip.GetToolCount() == static_cast<int>(tools.size()))
        return;
    // Every tool of this tooltip is one of ours from the last rebuild.
    TOOLINFOA ti;
    // Tool 0 is fetched each time, since deleting it moves the others down. The count taken at the
    // start bounds the loop even if a delete fails.
    for (int n = m_ToolTip.GetToolCount(); n > 0; --n) {
        ZeroMemory(&ti, sizeof(ti));
        ti.cbSize = CToolTipCtrl::kToolInfoSize;
        if (!::SendMessageA(m_ToolTip.m_hWnd, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&ti))) break;
        ::SendMessageA(m_ToolTip.m_hWnd, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    }
    for (const Tool& tool : tools)
        m_ToolTip.AddTool(m_pOwner, tool.text, &tool.rect, tool.id);
    m_arrTools = std::move(tools);
}

// Shows the drag tip at a screen position. The text is used when the tip is first made; once it
// exists, further calls move it and UpdateTrackingTip changes its words.
void CMultiSliderRenderer::ShowTrackingTip(CPoint screenPos, const CString& text) {
    if (text.IsEmpty()) return;
    if (!m_hTrackTip) {
        INITCOMMONCONTROLSEX init = {sizeof(init), ICC_BAR_CLASSES};
        ::InitCommonControlsEx(&init);
        m_hTrackTip = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP | TTS_NOPREFIX,
                                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                        nullptr, AfxGetInstanceHandle(), nullptr);
        if (!m_hTrackTip) return;
        // The tool record points into this member string, so the text has to be stored before the
        // pointer is taken and must stay alive with the tip.
        m_strTrackText = text;
        ZeroMemory(&m_TrackToolInfo, sizeof(m_TrackToolInfo));
        m_TrackToolInfo.cbSize = CToolTipCtrl::kToolInfoSize;
        // A tracking tool is placed and shown by the two messages below rather than by the mouse.
        // The position goes first, so the tip does not appear at an old place.
        m_TrackToolInfo.uFlags = TTF_TRACK;
        m_TrackToolInfo.lpszText = const_cast<LPSTR>(static_cast<LPCSTR>(m_strTrackText));
        ::SendMessageA(m_hTrackTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&m_TrackToolInfo));
    }
    ::SendMessageA(m_hTrackTip, TTM_TRACKPOSITION, 0, MAKELPARAM(screenPos.x, screenPos.y));
    ::SendMessageA(m_hTrackTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&m_TrackToolInfo));
}

void CMultiSliderRenderer::UpdateTrackingTip(const CString& text) {
    if (!m_hTrackTip) return;
    m_strTrackText = text;
    // The assignment may have moved the string's buffer, so the pointer is taken again before the
    // tooltip reads it.
    m_TrackToolInfo.lpszText = const_cast<LPSTR>(static_cast<LPCSTR>(m_strTrackText));
    ::SendMessageA(m_hTrackTip, TTM_SETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&m_TrackToolInfo));
    ::SendMessageA(m_hTrackTip, TTM_UPDATE, 0, 0);
}

void CMultiSliderRenderer::HideTrackingTip() {
    if (!m_hTrackTip) return;
    const HWND tip = m_hTrackTip;
    // Cleared before the window goes, because DestroyWindow sends messages and a call arriving
    // during it must not find the old handle. The next ShowTrackingTip creates a new tip.
    m_hTrackTip = nullptr;
    ::DestroyWindow(tip);
}

// Returns line n, counted from 0, or an empty string when there is no such line. For "a\nb\nc" and
// n 1, start becomes 2 and end 3, which gives "b".
CString CMultiSliderRenderer::GetFormatLine(const CString& format, int n) {
    if (n < 0) return CString();
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const int lf = format.Find('\n', start);
        if (lf < 0) return CString();
        start = lf + 1;
    }
    const int end = format.Find('\n', start);
    return end < 0 ? format.Mid(start) : format.Mid(start, end - start);
}

// Replaces the tokens in the text itself. A red byte of 128 turns &HEXR into 80, &FLOATR into
// 0.502 and &R into 128; green and blue work the same way. Tokens need no separator after them, so
// &R is also replaced at the start of a longer word.
void CMultiSliderRenderer::FormatToolTip(CString& text, const CPeg& peg) {
    const unsigned r = peg.m_Color & 0xFF, g = (peg.m_Color >> 8) & 0xFF, b = (peg.m_Color >> 16) & 0xFF;
    CString v;
    text.Replace("&&", "&");
    v.Format("%.2f", static_cast<double>(peg.m_Position));
    text.Replace("&SELPOS", v);
    const struct {
        LPCSTR token;
        unsigned value;
    } bytes[] = {{"R", r}, {"G", g}, {"B", b}};
    for (const auto& x : bytes) {
        v.Format("%2.2X", x.value);
        text.Replace(CString("&HEX") + x.token, v);
    }
    for (const auto& x : bytes) {
        v.Format("%0.3f", static_cast<double>(x.value) / 255.0);
        text.Replace(CString("&FLOAT") + x.token, v);
    }
    for (const auto& x : bytes) {
        v.Format("%u", x.value);
        text.Replace(CString("&") + x.token, v);
    }
}
