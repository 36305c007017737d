// The popup grid of an image row.
#include "propgrid/OptionTreeImagePopup.h"

#include "propgrid/OptionTree.h"
#include "propgrid/OptionTreeMemDC.h"

namespace {
// This is more than twice kFrame, so the edges of two neighbouring cells never touch: they take 3
// + 3 of the 10 pixels.
const int kCellGap = 10;  // between cells and around them
const int kFrame = 3;   // the edge drawn around a hot or selected cell
}  // namespace

BEGIN_MESSAGE_MAP(COptionTreeImagePopup, CWnd)
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_WM_NCDESTROY()
    ON_WM_ACTIVATEAPP()
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

COptionTreeImagePopup::COptionTreeImagePopup(int x, int y, int cx, int cy, int nColumns, CImageList* pImages,
                                             COptionTree* pTree, const CStringArray& texts, int nSelected,
                                             CWnd* pReport)
    : m_ptHover(x, y),
      m_pTree(pTree),
      m_pImages(pImages),
      m_pReport(pReport),
      m_cx(cx),
      m_cy(cy),
      m_nColumns(nColumns > 0 ? nColumns : 3),
      m_nSelected(nSelected) {
    m_texts.Copy(texts);
    // Create reads the sizes, images and texts, so it runs after all of them are set. A column
    // count of zero or less has become 3 by then, which keeps the divisions in Layout valid.
    // OnNcDestroy deletes the object, so it has to be allocated with new.
    Create(x, y);
}

// A missing list and a list without a handle both count as zero images. The result is also the
// value by which ImageAt reports a miss.
int COptionTreeImagePopup::ImageCount() const {
    return m_pImages && m_pImages->GetSafeHandle() ? m_pImages->GetImageCount() : 0;
}

BOOL COptionTreeImagePopup::Create(int x, int y) {
    LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, ::GetSysColorBrush(COLOR_BTNFACE));
    // The 100 by 100 size is provisional; Layout replaces it and keeps only the position.
    if (!CreateEx(0, cls, "", WS_POPUP | WS_VISIBLE, x, y, 100, 100, m_pReport ? m_pReport->GetSafeHwnd() : nullptr,
                  nullptr))
        return 0;
    ShowWindow(SW_SHOWNA);
    // The order matters: Layout sets m_nRows for MakeCells, and MakeToolTips needs the finished
    // cells.
    Layout();
    MakeCells();
    MakeToolTips();
    // With the capture, a click outside the popup also reaches OnLButtonUp and can close it.
    SetCapture();
    return 1;
}

void COptionTreeImagePopup::Layout() {
    const int count = ImageCount();
    // Rounds up to whole rows: 7 images in 3 columns give 2 + 1 = 3 rows. Without images the grid
    // has as many rows as columns.
    m_nRows = count ? count / m_nColumns + (count % m_nColumns ? 1 : 0) : m_nColumns;
    CRect rect;
    GetWindowRect(&rect);
    // One gap more than there are cells in each direction: 3 columns of 16 pixels need 3 * 26 + 10
    // = 88.
    MoveWindow(rect.left, rect.top, m_nColumns * (m_cx + kCellGap) + kCellGap, m_nRows * (m_cy + kCellGap) + kCellGap);
}

void COptionTreeImagePopup::MakeCells() {
    m_cells.RemoveAll();
    for (int row = 0; row < m_nRows; ++row)
        for (int column = 0; column < m_nColumns; ++column) {
            // With 16 pixel cells the third column starts at 10 + 2 * 26 = 62. Rows are filled
            // completely, so there can be more cells than images.
            CRect cell(kCellGap + column * (m_cx + kCellGap), kCellGap + row * (m_cy + kCellGap), 0, 0);
            cell.right = cell.left + m_cx;
            cell.bottom = cell.top + m_cy;
            m_cells.Add(cell);
        }
}

void COptionTreeImagePopup::MakeToolTips() {
    if (!m_toolTip.Create(this)) return;
    const int count = ImageCount();
    for (int i = 0; i < count && i < m_cells.GetSize(); ++i) {
        CRect cell = m_cells[i];
        // Texts are matched to images by index; an image past the end of the texts gets an empty
        // one.
        m_toolTip.AddTool(this, i < m_texts.GetSize() ? static_cast<LPCSTR>(m_texts[i]) : "", &cell, 1);
    }
    m_toolTip.Activate(TRUE);
}

// Returns the index of the image under the point, or the image count for a gap or a cell without
// an image. With 7 images in 3 columns, cells 7 and 8 both give 7. bGrowSelected lets the frame
// around the selected cell count as part of it.
int COptionTreeImagePopup::ImageAt(CPoint point, BOOL bGrowSelected) const {
    const int count = ImageCount();
    for (int i = 0; i < m_cells.GetSize(); ++i) {
        CRect cell = m_cells[i];
        if (bGrowSelected && i == m_nSelected) cell.InflateRect(kFrame, kFrame);
        if (cell.PtInRect(point)) return i < count ? i : count;
    }
    return count;
}

void COptionTreeImagePopup::Report() {
    // SendMessage returns only after the receiver has handled the selection.
    if (m_pReport && m_pReport->GetSafeHwnd())
        m_pReport->SendMessage(WM_OTIMAGE_SELECT, 0, static_cast<LPARAM>(m_nSelected));
}

BOOL COptionTreeImagePopup::PreTranslateMessage(MSG* pMsg) {
    if (m_toolTip.GetSafeHwnd()) m_toolTip.RelayEvent(pMsg);
    // Takes the capture back if another window got it in the meantime.
    if (::GetCapture() != m_hWnd) SetCapture();
    return CWnd::PreTranslateMessage(pMsg);
}

void COptionTreeImagePopup::OnDestroy() {
    if (m_toolTip.GetSafeHwnd()) m_toolTip.DestroyWindow();
    // Reports on every way of closing. A click or Return has reported before, so the receiver must
    // accept the same selection twice.
    Report();
    CWnd::OnDestroy();
}

BOOL COptionTreeImagePopup::OnEraseBkgnd(CDC*) {
    // OnPaint fills the whole client area itself, so erasing first would only cause flicker.
    return 0;
}

void COptionTreeImagePopup::OnNcDestroy() {
    CWnd::OnNcDestroy();
    // This is the last message of the window; no member may be used after this line.
    delete this;
}

void COptionTreeImagePopup::OnActivateApp(BOOL bActive, DWORD dwThreadID) {
    CWnd::OnActivateApp(bActive, dwThreadID);
    ::ReleaseCapture();
}

void COptionTreeImagePopup::OnPaint() {
    CPaintDC paint(this);
    // The paint DC already exists here, so the update region is validated even without a tree.
    if (!m_pTree) return;
    CRect client;
    GetClientRect(&client);
    COptionTreeMemDC dc(&paint, client);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldText = dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    CFont* oldFont = COptionTree::GetSharedFont() ? dc.SelectObject(COptionTree::GetSharedFont()) : nullptr;
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));

    const int count = ImageCount();
    for (int i = 0; i < count && i < m_cells.GetSize(); ++i) {
        const CRect cell = m_cells[i];
        CRect frame = cell;
        frame.InflateRect(kFrame, kFrame);
        // Hover is tested first, so a cell that is both hot and selected is drawn raised.
        if (cell.PtInRect(m_ptHover)) {
            dc.DrawEdge(&frame, BDR_RAISEDINNER, BF_RECT);
        } else if (i == m_nSelected) {
            // The halftone brush has a monochrome pattern, which takes its two colours from the
            // text and background colours of the DC.
            const COLORREF oldBack = dc.SetBkColor(::GetSysColor(COLOR_BTNFACE));
            const COLORREF oldFore = dc.SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
            CBrush* oldBrush = dc.SelectObject(CDC::GetHalftoneBrush());
            dc.SetBrushOrg(0, 0);
            for (int y = frame.top; y < frame.bottom; ++y) dc.PatBlt(frame.left, y, frame.Width(), 1, PATCOPY);
            dc.SelectObject(oldBrush);
            dc.SetBkColor(oldBack);
            dc.SetTextColor(oldFore);
            dc.DrawEdge(&frame, BDR_SUNKENOUTER, BF_RECT);
        }
        // The image comes after the frame, since the halftone fill covers the whole cell.
        m_pImages->Draw(&dc, i, cell.TopLeft(), ILD_NORMAL);
    }
    if (count == 0) dc.DrawText("No Images.", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    CRect edge = client;
    dc.DrawEdge(&edge, EDGE_RAISED, BF_RECT);

    if (oldFont) dc.SelectObject(oldFont);
    dc.SetTextColor(oldText);
    dc.SetBkMode(oldMode);
}

void COptionTreeImagePopup::OnMouseMove(UINT nFlags, CPoint point) {
    // Over the selected cell the hover point is left alone, so the cell that was hot before stays
    // raised.
    if (ImageAt(point, FALSE) != m_nSelected) {
        m_ptHover = point;
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    CWnd::OnMouseMove(nFlags, point);
}

void COptionTreeImagePopup::OnLButtonUp(UINT nFlags, CPoint point) {
    CRect client;
    GetClientRect(&client);
    // A click outside skips the choice and closes the popup with the selection it had.
    if (client.PtInRect(point)) {
        // A cell without an image (the grid's last row, or a grid with no
        // images) is no choice: the popup stays as it was.
        const int hit = ImageAt(point, TRUE);
        if (hit >= ImageCount()) {
            CWnd::OnLButtonUp(nFlags, point);
            return;
        }
        m_nSelected = hit;
    }
    Report();
    ::ReleaseCapture();
    // Destroying the window deletes this object, so not even the base handler may be called
    // afterwards.
    DestroyWindow();
}

void COptionTreeImagePopup::OnKillFocus(CWnd* pNewWnd) {
    Report();
    ::ReleaseCapture();
    CWnd::OnKillFocus(pNewWnd);
}

void COptionTreeImagePopup::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // -1 means that no image is selected, so there is no cell to move from.
    if (m_nSelected == -1) {
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    const int count = ImageCount();
    bool moved = false;
    switch (nChar) {
    case VK_RETURN:
        Report();
        [[fallthrough]];
    case VK_ESCAPE:
        ::ReleaseCapture();
        DestroyWindow();
        // The object is gone by now, so the base call at the end must be skipped.
        return;
    case VK_LEFT:
        if (m_nSelected > 0) --m_nSelected;
        moved = true;
        break;
    case VK_UP:
        // Moves only if there is a row above: with 3 columns, index 3 goes to 0 while index 2
        // stays.
        if (m_nSelected > m_nColumns - 1) m_nSelected -= m_nColumns;
        moved = true;
        break;
    case VK_RIGHT:
        if (m_nSelected + 1 < count) ++m_nSelected;
        moved = true;
        break;
    case VK_DOWN:
        // Stops at the last image, not at the last cell: with 7 images in 3 columns, 3 goes to 6,
        // but 4 stays because 7 is past the end.
        if (m_nSelected + m_nColumns < count) m_nSelected += m_nColumns;
        moved = true;
        break;
    default:
        break;
    }
    if (moved) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}
