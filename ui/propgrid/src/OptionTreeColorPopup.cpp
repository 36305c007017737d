/*
 * Runs a popup with a grid of fixed colours and optional text boxes above and below it for a
 * default and a custom colour. Mouse and arrow keys move the current selection, and
 * ChangeSelection sends each move to the report window as a preview. A click, Enter, Space, Escape
 * or a loss of activation goes to EndSelection, which may run the colour dialog, sends the final
 * report and destroys the window. That deletes the object, so it must come from new, and handlers
 * test a saved handle before going on.
 */
#include "propgrid/OptionTreeColorPopup.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct ColorEntry {
    COLORREF color;
    const char* name;
};

// A position in this table is also the cell index and the palette index. Cells fill row by row,
// eight to a row, so entry 10, "Dark Yellow", is in row 1, column 2. The names serve as tooltips.
const ColorEntry kColors[] = {
    {RGB(0, 0, 0), "Black"},
    {RGB(165, 42, 0), "Brown"},
    {RGB(0, 64, 64), "Dark Olive Green"},
    {RGB(0, 85, 0), "Dark Green"},
    {RGB(0, 0, 94), "Dark Teal"},
    {RGB(0, 0, 139), "Dark Blue"},
    {RGB(75, 0, 130), "Indigo"},
    {RGB(40, 40, 40), "Gray-80%"},
    {RGB(139, 0, 0), "Dark Red"},
    {RGB(255, 104, 32), "Orange"},
    {RGB(139, 139, 0), "Dark Yellow"},
    {RGB(0, 147, 0), "Green"},
    {RGB(56, 142, 142), "Teal"},
    {RGB(0, 0, 255), "Blue"},
    {RGB(123, 123, 192), "Blue-Gray"},
    {RGB(102, 102, 102), "Gray-50%"},
    {RGB(255, 0, 0), "Red"},
    {RGB(255, 173, 91), "Light Orange"},
    {RGB(50, 205, 50), "Lime"},
    {RGB(60, 179, 113), "Sea Green"},
    {RGB(127, 255, 212), "Aqua"},
    {RGB(125, 158, 192), "Light Blue"},
    {RGB(128, 0, 128), "Violet"},
    {RGB(127, 127, 127), "Gray-40%"},
    {RGB(255, 192, 203), "Pink"},
    {RGB(255, 215, 0), "Gold"},
    {RGB(255, 255, 0), "Yellow"},
    {RGB(0, 255, 0), "Bright Green"},
    {RGB(64, 224, 208), "Turquoise"},
    {RGB(192, 255, 255), "Skyblue"},
    {RGB(72, 0, 72), "Plum"},
    {RGB(192, 192, 192), "Gray-25%"},
    {RGB(255, 228, 225), "Rose"},
    {RGB(210, 180, 140), "Tan"},
    {RGB(255, 255, 224), "Light Yellow"},
    {RGB(152, 251, 152), "Pale Green "},
    {RGB(175, 238, 238), "Pale Turquoise"},
    {RGB(104, 131, 139), "Pale Blue"},
    {RGB(230, 230, 250), "Lavender"},
    {RGB(255, 255, 255), "White"},
};
constexpr int kTableSize = static_cast<int>(sizeof(kColors) / sizeof(kColors[0]));
static_assert(kTableSize == 40, "the popup offers 40 colours");

}  // namespace

BEGIN_MESSAGE_MAP(COptionTreeColorPopup, CWnd)
ON_WM_NCDESTROY()
ON_WM_LBUTTONUP()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_KEYDOWN()
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
ON_WM_KILLFOCUS()
ON_WM_ACTIVATEAPP()
END_MESSAGE_MAP()

COLORREF COptionTreeColorPopup::GetColor(int index) {
    // No range check: callers pass an index from 0 to m_nNumColors - 1.
    return kColors[index].color;
}

LPCSTR COptionTreeColorPopup::GetColorName(int index) {
    return kColors[index].name;
}

COptionTreeColorPopup::COptionTreeColorPopup() {
    Initialise();
}

COptionTreeColorPopup::COptionTreeColorPopup(CPoint pt, COLORREF color, COLORREF defaultColor,
                                             CWnd* pReportWnd, LPCSTR defaultText, LPCSTR customText) {
    Initialise();
    m_crInitialColor = m_crColor = color;
    m_crDefaultColor = defaultColor;
    m_hReportWnd = pReportWnd->GetSafeHwnd();
    m_strDefaultText = defaultText ? defaultText : "";
    m_strCustomText = customText ? customText : "";
    // A constructor cannot return the result, so the caller has to look for a missing window
    // handle.
    Create(pt, color, pReportWnd, defaultText, customText);
}

COptionTreeColorPopup::~COptionTreeColorPopup() = default;

void COptionTreeColorPopup::Initialise() {
    m_nNumColors = std::min(kTableSize, 100);
    // The grid has no shape until SetWindowSize; the index functions guard against zero columns
    // until then.
    m_nNumColumns = 0;
    m_nNumRows = 0;
    m_nBoxSize = 18;
    m_nMargin = 2;
    // Leaves at least 5 pixels for the swatch. Box 18 with margin 2 leaves 12 and stays; a margin
    // of 6 would leave 4, so the box would grow to 19.
    if (m_nBoxSize - 2 * m_nMargin - 2 < 5) m_nBoxSize = 2 * m_nMargin + 7;
    // Two separate marks: m_nCurrentSel follows mouse and keys, m_nChosenColorSel is the cell of
    // the colour the popup opened with.
    m_nCurrentSel = OTCP_NONE;
    m_nChosenColorSel = OTCP_NONE;

    NONCLIENTMETRICSA metrics;
    memset(&metrics, 0, sizeof(metrics));
    metrics.cbSize = sizeof(metrics);
    ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    m_Font.CreateFontIndirect(&metrics.lfMessageFont);

    // LOGPALETTE already contains one entry, so the buffer is one entry larger than needed.
    std::vector<BYTE> buffer(sizeof(LOGPALETTE) + m_nNumColors * sizeof(PALETTEENTRY));
    LOGPALETTE* palette = reinterpret_cast<LOGPALETTE*>(buffer.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(m_nNumColors);
    for (int i = 0; i < m_nNumColors; ++i) {
        palette->palPalEntry[i].peRed = GetRValue(kColors[i].color);
        palette->palPalEntry[i].peGreen = GetGValue(kColors[i].color);
        palette->palPalEntry[i].peBlue = GetBValue(kColors[i].color);
        palette->palPalEntry[i].peFlags = 0;
    }
    m_Palette.CreatePalette(palette);
}

BOOL COptionTreeColorPopup::Create(CPoint pt, COLORREF color, CWnd* pReportWnd, LPCSTR defaultText,
                                   LPCSTR customText) {
    m_hReportWnd = pReportWnd->GetSafeHwnd();
    m_crInitialColor = m_crColor = color;
    LPCSTR className =
        AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, ::GetSysColorBrush(COLOR_BTNFACE));
    // The size of 100 is provisional. The window must exist before SetWindowSize can measure the
    // texts with its DC.
    if (!CreateEx(0, className, "", WS_POPUP | WS_VISIBLE, pt.x, pt.y, 100, 100, m_hReportWnd, nullptr)) {
        return FALSE;
    }
    // Shows the popup without activating it.
    ShowWindow(SW_SHOWNA);
    if (customText) m_strCustomText = customText;
    if (defaultText) m_strDefaultText = defaultText;
    // The order matters: the texts are measured here, and the tooltips need the final cell
    // rectangles.
    SetWindowSize();
    CreateToolTips();
    FindCellFromColor(color);
    // With the capture the popup also sees a button release outside itself, which OnLButtonUp
    // takes as a cancel.
    SetCapture();
    return TRUE;
}

// ---------------------------------------------------------------------------
// Index arithmetic

int COptionTreeColorPopup::GetIndex(int row, int column) const {
    // The two text boxes use their own index as both row and column, so they are sorted out before
    // the range tests.
    if ((row == OTCP_CUSTOM_BOX || column == OTCP_CUSTOM_BOX) && HasCustom()) return OTCP_CUSTOM_BOX;
    if ((row == OTCP_DEFAULT_BOX || column == OTCP_DEFAULT_BOX) && HasDefault()) return OTCP_DEFAULT_BOX;
    if (row < 0 || column < 0 || row >= m_nNumRows) return OTCP_NONE;
    // The second test matters for a last row that is not full. Row 1, column 2 gives 1 * 8 + 2 =
    // 10, while row 5 of a five-row grid has already been refused.
    if (column < m_nNumColumns && row * m_nNumColumns + column < m_nNumColors)
        return row * m_nNumColumns + column;
    return OTCP_NONE;
}

// With GetColumn the inverse of GetIndex: index 10 gives row 10 / 8 = 1 and column 10 % 8 = 2. A
// text box gives its own index for both, so the key handler can treat it like a position.
int COptionTreeColorPopup::GetRow(int index) const {
    if (index == OTCP_CUSTOM_BOX && HasCustom()) return OTCP_CUSTOM_BOX;
    if (index == OTCP_DEFAULT_BOX && HasDefault()) return OTCP_DEFAULT_BOX;
    // Without the column test a call before SetWindowSize would divide by zero.
    if (index < 0 || index >= m_nNumColors || m_nNumColumns == 0) return OTCP_NONE;
    return index / m_nNumColumns;
}

int COptionTreeColorPopup::GetColumn(int index) const {
    if (index == OTCP_CUSTOM_BOX && HasCustom()) return OTCP_CUSTOM_BOX;
    if (index == OTCP_DEFAULT_BOX && HasDefault()) return OTCP_DEFAULT_BOX;
    if (index < 0 || index >= m_nNumColors || m_nNumColumns == 0) return OTCP_NONE;
    return index % m_nNumColumns;
}

// ---------------------------------------------------------------------------
// Layout

void COptionTreeColorPopup::SetWindowSize() {
    CSize text(0, 0);
    if (HasDefault() || HasCustom()) {
        CClientDC dc(this);
        CFont* oldFont = dc.SelectObject(&m_Font);
        if (HasCustom()) text = dc.GetTextExtent(m_strCustomText);
        if (HasDefault()) {
            const CSize size = dc.GetTextExtent(m_strDefaultText);
            // Both boxes share one size, large enough for the longer and the taller text.
            text.cx = std::max(text.cx, size.cx);
            text.cy = std::max(text.cy, size.cy);
        }
        if (oldFont) dc.SelectObject(oldFont);
        // Margins around the text, then more height for the frame: with margin 2 a text 13 high
        // becomes 17 and then 23.
        text.cx += 2 * m_nMargin;
        text.cy += 2 * m_nMargin;
        text.cy += 2 * m_nMargin + 2;
    }

    m_nNumColumns = 8;
    // Rounds up, so a remainder gets a row of its own: 40 colours need 5 rows, 41 would need 6.
    m_nNumRows = m_nNumColors / m_nNumColumns + ((m_nNumColors % m_nNumColumns) ? 1 : 0);

    // Only the top left corner of the current window is kept. Eight columns and five rows of 18
    // with margin 2 make the grid 148 wide and 94 high.
    GetWindowRect(&m_WindowRect);
    m_WindowRect.right = m_WindowRect.left + m_nNumColumns * m_nBoxSize + 2 * m_nMargin;
    m_WindowRect.bottom = m_WindowRect.top + m_nNumRows * m_nBoxSize + 2 * m_nMargin;

    if (HasDefault()) {
        // A text wider than the grid widens the window; after that the box is stretched to the
        // window's width.
        if (text.cx > m_WindowRect.Width()) m_WindowRect.right = m_WindowRect.left + text.cx;
        text.cx = m_WindowRect.Width() - 2 * m_nMargin;
        // With the text height of 23 from above, the box runs from 2 to 27, and the window grows
        // by 25 + 4, from 94 to 123.
        m_DefaultTextRect.SetRect(m_nMargin, m_nMargin, m_nMargin + text.cx, text.cy + 2 * m_nMargin);
        m_WindowRect.bottom += m_DefaultTextRect.Height() + 2 * m_nMargin;
    }
    if (HasCustom()) {
        if (text.cx > m_WindowRect.Width()) m_WindowRect.right = m_WindowRect.left + text.cx;
        text.cx = m_WindowRect.Width() - 2 * m_nMargin;
        // The custom box starts at the height reached so far, so the default box must be laid out
        // before it: from 123 to 148, with the window then 152 high.
        const int height = m_WindowRect.Height();
        m_CustomTextRect.SetRect(m_nMargin, height, m_nMargin + text.cx, height + m_nMargin + text.cy);
        m_WindowRect.bottom += m_CustomTextRect.Height() + 2 * m_nMargin;
    }

    // Stay on the screen: left of the right edge, and above the report window
    // when the bottom would run off.
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    if (m_WindowRect.right > screenWidth) m_WindowRect.OffsetRect(screenWidth - m_WindowRect.right, 0);
    // Comes after the right edge, so a popup wider than the screen keeps its left side in view.
    if (m_WindowRect.left < 0) m_WindowRect.OffsetRect(-m_WindowRect.left, 0);
    if (m_WindowRect.bottom > screenHeight) {
        CRect report;
        ::GetWindowRect(m_hReportWnd, &report);
        // Moves up by both heights: a report window 20 high and a popup 152 high give 172.
        m_WindowRect.OffsetRect(0, -(report.Height() + m_WindowRect.Height()));
    }
    // m_WindowRect stays in screen coordinates; OnLButtonUp compares the release point with it.
    MoveWindow(&m_WindowRect, TRUE);
}

void COptionTreeColorPopup::CreateToolTips() {
    // A failure only costs the tips; the popup works without them.
    if (!m_ToolTip.Create(this)) return;
    for (int i = 0; i < m_nNumColors; ++i) {
        CRect cell;
        if (!GetCellRect(i, &cell)) continue;
        m_ToolTip.AddTool(this, GetColorName(i), &cell, 1);
    }
    m_ToolTip.Activate(TRUE);
}

void COptionTreeColorPopup::FindCellFromColor(COLORREF color) {
    // The default box is tried first, so a default colour that is also in the table marks the box
    // and not the cell.
    if (color == m_crDefaultColor && HasDefault()) {
        m_nChosenColorSel = OTCP_DEFAULT_BOX;
        return;
    }
    for (int i = 0; i < m_nNumColors; ++i) {
        if (GetColor(i) == color) {
            m_nChosenColorSel = i;
            return;
        }
    }
    // A colour found nowhere counts as a custom one, if that box exists.
    m_nChosenColorSel = HasCustom() ? OTCP_CUSTOM_BOX : OTCP_NONE;
}

// Gives a cell's rectangle in client coordinates, or FALSE with the rectangle untouched if the
// index has none.
BOOL COptionTreeColorPopup::GetCellRect(int index, LPRECT rect) const {
    if (index == OTCP_CUSTOM_BOX) {
        if (!HasCustom()) return FALSE;
        *rect = m_CustomTextRect;
        return TRUE;
    }
    if (index == OTCP_DEFAULT_BOX) {
        if (!HasDefault()) return FALSE;
        *rect = m_DefaultTextRect;
        return TRUE;
    }
    if (index < 0 || index >= m_nNumColors || m_nNumColumns == 0) return FALSE;
    // Index 10 with box 18 and margin 2 gives left 38 and top 20; a default box 25 high moves the
    // top to 47.
    rect->left = GetColumn(index) * m_nBoxSize + m_nMargin;
    rect->top = GetRow(index) * m_nBoxSize + m_nMargin;
    if (HasDefault()) rect->top += m_DefaultTextRect.Height() + m_nMargin;
    rect->right = rect->left + m_nBoxSize;
    rect->bottom = rect->top + m_nBoxSize;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Selection and the end

void COptionTreeColorPopup::RepaintCell(int index) {
    if (!m_hWnd) return;
    // Draws straight away rather than invalidating, so the highlight follows the mouse without
    // repainting the whole grid.
    CClientDC dc(this);
    if (index == OTCP_DEFAULT_BOX) {
        if (HasDefault()) DrawDefaultBox(&dc);
    } else if (index == OTCP_CUSTOM_BOX) {
        if (HasCustom()) DrawCustomBox(&dc);
    } else {
        DrawCell(&dc, index);
    }
}

void COptionTreeColorPopup::ChangeSelection(int index) {
    if (index > m_nNumColors) index = OTCP_CUSTOM_BOX;
    const int old = m_nCurrentSel;
    if ((old >= 0 && old < m_nNumColors) || old == OTCP_CUSTOM_BOX || old == OTCP_DEFAULT_BOX) {
        // Cleared before the repaint, or the old cell would be drawn as current again.
        m_nCurrentSel = OTCP_NONE;
        RepaintCell(old);
    }
    m_nCurrentSel = index;
    RepaintCell(index);

    if (index == OTCP_CUSTOM_BOX) {
        // "More Colors..." shows the colour the popup started with until the dialog gives another.
        ::SendMessageA(m_hReportWnd, WM_OTCOLOR_PREVIEW, static_cast<WPARAM>(m_crInitialColor), 0);
    } else if (index == OTCP_DEFAULT_BOX) {
        // Here and for a cell m_crColor takes the new colour, which is what EndSelection reports
        // later. The custom box leaves it alone, as its colour comes from the dialog.
        m_crColor = m_crDefaultColor;
        ::SendMessageA(m_hReportWnd, WM_OTCOLOR_PREVIEW, static_cast<WPARAM>(m_crColor), 0);
    } else if (index >= 0 && index < m_nNumColors) {
        m_crColor = GetColor(index);
        ::SendMessageA(m_hReportWnd, WM_OTCOLOR_PREVIEW, static_cast<WPARAM>(m_crColor), 0);
    }
}

// Ends the popup with a report. While the colour dialog runs an end (a lost
// activation) only reports; the popup goes once the dialog has returned. The
// window's destruction deletes this object, so callers touch no member after.
void COptionTreeColorPopup::EndSelection(UINT message) {
    // The object may be deleted while the report is being handled, so only this local handle can
    // be trusted to tell afterwards.
    HWND self = m_hWnd;
    ::ReleaseCapture();
    // The custom box stands for a colour not yet known, so the dialog has to ask for it before the
    // report. The capture was released first, since the dialog needs the mouse.
    if (message != WM_OTCOLOR_CANCELLED && m_nCurrentSel == OTCP_CUSTOM_BOX) {
        m_bChildWindowVisible = 1;
        CColorDialog dialog(m_crInitialColor, CC_FULLOPEN | CC_ANYCOLOR, this);
        if (dialog.DoModal() == IDOK) {
            m_crColor = dialog.GetColor();
        } else {
            // Cancelling the dialog cancels the popup as a whole.
            message = WM_OTCOLOR_CANCELLED;
        }
        m_bChildWindowVisible = 0;
    }
    // A cancel carries the starting colour, so the receiver can undo the previews with it.
    if (message == WM_OTCOLOR_CANCELLED) m_crColor = m_crInitialColor;
    ::SendMessageA(m_hReportWnd, message, static_cast<WPARAM>(m_crColor), 0);
    // The window test comes first: the member may be read only while the object still exists.
    if (!::IsWindow(self) || m_bChildWindowVisible) return;
    DestroyWindow();
}

// ---------------------------------------------------------------------------
// Messages

void COptionTreeColorPopup::OnNcDestroy() {
    CWnd::OnNcDestroy();
    // WM_NCDESTROY is the last message a window gets, and the base handler has already detached
    // the handle.
    delete this;
}

void COptionTreeColorPopup::OnLButtonUp(UINT nFlags, CPoint point) {
    HWND self = m_hWnd;
    const DWORD pos = ::GetMessagePos();
    // m_WindowRect is in screen coordinates, so the message position is used and not the client
    // point. The signed macros keep positions left of or above the primary screen negative.
    const CPoint screen(GET_X_LPARAM(pos), GET_Y_LPARAM(pos));
    // A release anywhere inside counts, also between cells; the last selection is then the one
    // chosen.
    EndSelection(m_WindowRect.PtInRect(screen) ? WM_OTCOLOR_CHOSEN : WM_OTCOLOR_CANCELLED);
    // EndSelection usually has deleted this object by now, and then the base must not be called.
    if (::IsWindow(self)) CWnd::OnLButtonUp(nFlags, point);
}

void COptionTreeColorPopup::OnMouseMove(UINT nFlags, CPoint point) {
    point.Offset(-m_nMargin, -m_nMargin);
    int index = OTCP_NONE;
    BOOL found = TRUE;
    if (HasCustom() && m_CustomTextRect.PtInRect(point)) {
        index = OTCP_CUSTOM_BOX;
    } else if (HasDefault() && m_DefaultTextRect.PtInRect(point)) {
        index = OTCP_DEFAULT_BOX;
    } else {
        // Takes the default box out, so that plain division finds the cell. Point 40, 50 becomes
        // 38, 48 without the margins and 38, 23 below a box 25 high: row 1, column 2, index 10.
        if (HasDefault()) point.y -= m_DefaultTextRect.Height();
        index = GetIndex(point.y / m_nBoxSize, point.x / m_nBoxSize);
        found = index >= 0 && index < m_nNumColors;
    }
    // Over a spot without a cell the last selection stays. Comparing with the current one avoids a
    // repaint and a preview for each mouse step within a cell.
    if (found && index != m_nCurrentSel) ChangeSelection(index);
    CWnd::OnMouseMove(nFlags, point);
}

void COptionTreeColorPopup::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // The arrow keys work on this row and column pair and turn it back into an index once, at the
    // end of their case. For a text box both hold the box's own index.
    int row = GetRow(m_nCurrentSel);
    int column = GetColumn(m_nCurrentSel);
    const int lastRow = GetRow(m_nNumColors - 1);
    const int lastColumn = GetColumn(m_nNumColors - 1);
    auto set = [&](int r, int c) {
        row = r;
        column = c;
    };
    auto afterGrid = [&]() {  // past the grid: "More Colors...", else "Automatic", else the first cell
        if (HasCustom()) {
            set(OTCP_CUSTOM_BOX, OTCP_CUSTOM_BOX);
        } else if (HasDefault()) {
            set(OTCP_DEFAULT_BOX, OTCP_DEFAULT_BOX);
        } else {
            set(0, 0);
        }
    };
    auto beforeGrid = [&]() {  // before the grid: "Automatic", else "More Colors...", else the last cell
        if (HasDefault()) {
            set(OTCP_DEFAULT_BOX, OTCP_DEFAULT_BOX);
        } else if (HasCustom()) {
            set(OTCP_CUSTOM_BOX, OTCP_CUSTOM_BOX);
        } else {
            set(lastRow, lastColumn);
        }
    };
    auto backFromDefault = [&]() {  // back from "Automatic": "More Colors...", else the last cell
        if (HasCustom()) {
            set(OTCP_CUSTOM_BOX, OTCP_CUSTOM_BOX);
        } else {
            set(lastRow, lastColumn);
        }
    };
    auto onFromCustom = [&]() {  // on from "More Colors...": "Automatic", else the first cell
        if (HasDefault()) {
            set(OTCP_DEFAULT_BOX, OTCP_DEFAULT_BOX);
        } else {
            set(0, 0);
        }
    };

    switch (nChar) {
        case VK_DOWN:
            if (row == OTCP_DEFAULT_BOX) {
                set(0, 0);
            } else if (row == OTCP_CUSTOM_BOX) {
                onFromCustom();
            } else {
                ++row;
                // Down from index 34, row 4 and column 2, leads to row 5, which has no index, so
                // the move leaves the grid.
                if (GetIndex(row, column) < 0) afterGrid();
            }
            ChangeSelection(GetIndex(row, column));
            break;
        case VK_UP:
            if (row == OTCP_DEFAULT_BOX) {
                backFromDefault();
            } else if (row == OTCP_CUSTOM_BOX) {
                set(lastRow, lastColumn);
            } else if (row > 0) {
                --row;
            } else {
                beforeGrid();
            }
            ChangeSelection(GetIndex(row, column));
            break;
        case VK_RIGHT:
            if (row == OTCP_DEFAULT_BOX) {
                set(0, 0);
            } else if (row == OTCP_CUSTOM_BOX) {
                onFromCustom();
            } else {
                if (column < m_nNumColumns - 1) {
                    ++column;
                } else {
                    // Runs on into the next row: from index 7 to row 1, column 0, which is 8.
                    // After the last cell there is no index and the move leaves the grid.
                    column = 0;
                    ++row;
                }
                if (GetIndex(row, column) == OTCP_NONE) afterGrid();
            }
            ChangeSelection(GetIndex(row, column));
            break;
        case VK_LEFT:
            if (row == OTCP_DEFAULT_BOX) {
                backFromDefault();
            } else if (row == OTCP_CUSTOM_BOX) {
                set(lastRow, lastColumn);
            } else if (column > 0) {
                --column;
            } else if (row > 0) {
                // The mirror of the move to the right: index 8 goes back to row 0, column 7.
                --row;
                column = m_nNumColumns - 1;
            } else {
                beforeGrid();
            }
            ChangeSelection(GetIndex(row, column));
            break;
        case VK_RETURN:
        case VK_SPACE:
            EndSelection(WM_OTCOLOR_CHOSEN);
            // Returns without the base handler, since the popup may already be deleted.
            return;
        case VK_ESCAPE:
            m_crColor = m_crInitialColor;
            EndSelection(WM_OTCOLOR_CANCELLED);
            return;
        default:
            break;
    }
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

BOOL COptionTreeColorPopup::OnQueryNewPalette() {
    Invalidate();
    UpdateWindow();
    return CWnd::OnQueryNewPalette();
}

void COptionTreeColorPopup::OnPaletteChanged(CWnd* pFocusWnd) {
    // Realizing the popup's own palette raises this message too; reacting to that would repaint
    // without end.
    if (pFocusWnd->GetSafeHwnd() != m_hWnd) {
        Invalidate();
        UpdateWindow();
    }
    CWnd::OnPaletteChanged(pFocusWnd);
}

// Losing the focus gives up the capture but does not end the popup; that is left to a click, a key
// or the loss of activation.
void COptionTreeColorPopup::OnKillFocus(CWnd* pNewWnd) {
    ::ReleaseCapture();
    CWnd::OnKillFocus(pNewWnd);
}

void COptionTreeColorPopup::OnActivateApp(BOOL bActive, DWORD dwThreadID) {
    HWND self = m_hWnd;
    // Another application coming to the front cancels the popup, as it would otherwise be left
    // open behind it.
    if (!bActive) EndSelection(WM_OTCOLOR_CANCELLED);
    if (::IsWindow(self)) CWnd::OnActivateApp(bActive, dwThreadID);
}

BOOL COptionTreeColorPopup::PreTranslateMessage(MSG* pMsg) {
    // The tooltip control sees no mouse messages of its own for these cells, so they are passed on
    // before dispatch.
    if (m_ToolTip.GetSafeHwnd()) m_ToolTip.RelayEvent(pMsg);
    HWND capture = ::GetCapture();
    // Takes the capture back from another window of this thread, as a release outside the popup
    // would go unseen. If nobody has it, it was given up on purpose and stays so.
    if (capture && capture != m_hWnd) SetCapture();
    return CWnd::PreTranslateMessage(pMsg);
}

// ---------------------------------------------------------------------------
// Painting

void COptionTreeColorPopup::OnPaint() {
    CPaintDC dc(this);
    if (HasDefault()) DrawDefaultBox(&dc);
    for (int i = 0; i < m_nNumColors; ++i)
        DrawCell(&dc, i);
    if (HasCustom()) DrawCustomBox(&dc);
    CRect client;
    GetClientRect(&client);
    // The frame comes last, so that the fills of the boxes and cells cannot cover it.
    dc.DrawEdge(&client, EDGE_RAISED, BF_RECT);
}

void COptionTreeColorPopup::DrawSwatch(CDC* pDC, const CRect& rect, COLORREF color) {
    CPalette* oldPalette = nullptr;
    const BOOL paletteDevice = (pDC->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
    if (paletteDevice) {
        // On a palette display the colours must be realized before drawing, or they would be
        // matched to whatever the system palette holds.
        oldPalette = pDC->SelectPalette(&m_Palette, FALSE);
        pDC->RealizePalette();
    }
    CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    // PALETTERGB picks the nearest entry of the selected palette; on a display without palettes it
    // acts like RGB.
    CBrush brush(PALETTERGB(GetRValue(color), GetGValue(color), GetBValue(color)));
    CPen* oldPen = pDC->SelectObject(&pen);
    CBrush* oldBrush = pDC->SelectObject(&brush);
    pDC->Rectangle(&rect);
    // Pen and brush are locals, so the DC must let go of them before they are destroyed.
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
    if (paletteDevice && oldPalette) pDC->SelectPalette(oldPalette, FALSE);
}

namespace {

// The chosen cell's background: a dither of highlight on face.
void FillDither(CDC* pDC, const CRect& rect) {
    // The halftone brush is a monochrome pattern and takes its two colours from the DC's text and
    // background colours.
    const COLORREF oldText = pDC->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
    const COLORREF oldBack = pDC->SetBkColor(::GetSysColor(COLOR_BTNFACE));
    pDC->SetBrushOrg(0, 0);
    CBrush* oldBrush = pDC->SelectObject(CDC::GetHalftoneBrush());
    for (int y = rect.top; y < rect.bottom; ++y)
        pDC->PatBlt(rect.left, y, rect.Width(), 1, PATCOPY);
    pDC->SelectObject(oldBrush);
    pDC->SetTextColor(oldText);
    pDC->SetBkColor(oldBack);
}

}  // namespace

void COptionTreeColorPopup::DrawBoxText(CDC* pDC, const CString& text, CRect rect) {
    CFont* oldFont = pDC->SelectObject(&m_Font);
    // Transparent text keeps the fill or dither already drawn beneath it.
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    pDC->DrawText(text, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    pDC->SetBkMode(oldMode);
    if (oldFont) pDC->SelectObject(oldFont);
}

void COptionTreeColorPopup::DrawCell(CDC* pDC, int index) {
    CRect rect;
    if (!GetCellRect(index, &rect)) return;
    // The current mark wins over the chosen one: a current cell is plain and raised, a chosen one
    // dithered and sunken, and a cell that is both looks current.
    if (index == m_nChosenColorSel && index != m_nCurrentSel) {
        FillDither(pDC, rect);
    } else {
        // Repaints the whole cell, which also removes the edge of its earlier state.
        pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    }
    if (index == m_nCurrentSel) {
        pDC->DrawEdge(&rect, BDR_RAISEDINNER, BF_RECT);
    } else if (index == m_nChosenColorSel) {
        pDC->DrawEdge(&rect, BDR_SUNKENOUTER, BF_RECT);
    }
    CRect swatch = rect;
    // Leaves room for the edge and the margin: a cell of 18 keeps a swatch of 18 - 2 * 3 = 12.
    swatch.DeflateRect(m_nMargin + 1, m_nMargin + 1);
    DrawSwatch(pDC, swatch, GetColor(index));
}

void COptionTreeColorPopup::DrawDefaultBox(CDC* pDC) {
    CRect box = m_DefaultTextRect;
    pDC->FillSolidRect(&box, ::GetSysColor(COLOR_BTNFACE));
    CRect rect = box;
    rect.DeflateRect(1, 1);
    if (m_nChosenColorSel == OTCP_DEFAULT_BOX && m_nCurrentSel != OTCP_DEFAULT_BOX) {
        FillDither(pDC, rect);
    } else {
        pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    }

    CRect outline = rect;
    outline.DeflateRect(3, 2, 3, 3);
    CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CPen* oldPen = pDC->SelectObject(&pen);
    // With the null brush Rectangle draws just the outline and keeps the background inside.
    HGDIOBJ oldBrush = pDC->SelectObject(::GetStockObject(NULL_BRUSH));
    pDC->Rectangle(&outline);
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);

    if (m_nCurrentSel == OTCP_DEFAULT_BOX) {
        pDC->DrawEdge(&rect, BDR_RAISEDINNER, BF_RECT);
    } else if (m_nChosenColorSel == OTCP_DEFAULT_BOX) {
        pDC->DrawEdge(&rect, BDR_SUNKENOUTER, BF_RECT);
    }

    DrawBoxText(pDC, m_strDefaultText, rect);

    // One cell's size at the outline's corner, shrunk as in DrawCell, so the default colour looks
    // like a swatch of the grid.
    CRect swatch(outline.left, outline.top, outline.left + m_nBoxSize, outline.top + m_nBoxSize);
    swatch.DeflateRect(m_nMargin + 1, m_nMargin + 1);
    DrawSwatch(pDC, swatch, m_crDefaultColor);
}

void COptionTreeColorPopup::DrawCustomBox(CDC* pDC) {
    CRect rect = m_CustomTextRect;
    // The top 2 * m_nMargin pixels stay free for the separator drawn below.
    rect.top += 2 * m_nMargin;
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));

    const int left = m_CustomTextRect.left + m_nMargin;
    const int width = m_CustomTextRect.Width() - 2 * m_nMargin;
    // A dark line directly above a light one looks like a groove between the grid and the box.
    pDC->FillSolidRect(left, m_CustomTextRect.top, width, 1, ::GetSysColor(COLOR_BTNSHADOW));
    pDC->FillSolidRect(left, m_CustomTextRect.top + 1, width, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));

    rect.DeflateRect(1, 1);
    const BOOL chosenOnly = m_nChosenColorSel == OTCP_CUSTOM_BOX && m_nCurrentSel != OTCP_CUSTOM_BOX;
    // The chosen state is a lighter flat fill here, where the cells and the default box use the
    // dither.
    pDC->FillSolidRect(&rect, ::GetSysColor(chosenOnly ? COLOR_3DLIGHT : COLOR_BTNFACE));
    if (m_nCurrentSel == OTCP_CUSTOM_BOX) pDC->DrawEdge(&rect, BDR_RAISEDINNER, BF_RECT);

    DrawBoxText(pDC, m_strCustomText, rect);
}
