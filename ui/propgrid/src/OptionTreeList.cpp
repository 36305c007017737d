/*
 * Shows the rows of the option tree in a scrolling window and turns mouse and keyboard input into
 * focus, expansion, editing and column changes. The tree holds the items, the scroll offset, the
 * column and the focus; this window keeps only its cursors and the state of a divider drag.
 * Painting walks the top-level items and rebuilds the tree's list of visible rows, so changes are
 * followed by an immediate repaint. After a change in height, the scroll bar is updated before
 * that repaint, since it may move the offset. Many actions first notify through the tree, and a
 * nonzero answer stops them.
 */
#include "propgrid/OptionTreeList.h"

#include "propgrid/OptionTree.h"
#include "propgrid/OptionTreeMemDC.h"
#include "propgrid/propgrid_res.h"

#include <algorithm>

namespace {

// Pixels scrolled by one line step of the bar or one wheel message.
constexpr int kLine = 21;
// Width of the strip at the left edge; the vertical line is drawn at this x.
constexpr int kMargin = 16;

}  // namespace

BEGIN_MESSAGE_MAP(COptionTreeList, CWnd)
ON_WM_SIZE()
ON_WM_SIZING()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
ON_WM_VSCROLL()
ON_WM_GETDLGCODE()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

COptionTreeList::~COptionTreeList() {
    // The divider cursor is a shared resource cursor; only our copy of the hand is ours to destroy.
    if (m_hHandCursor) ::DestroyCursor(m_hHandCursor);
}

// The hand over expand boxes comes from the help program of the system, which
// is released again at once, so we keep a copy. Without it the system's own
// hand stands in, else the arrow: never no cursor at all.
HCURSOR COptionTreeList::LoadHandCursor() {
    // The 16 extra bytes hold the appended file name, which needs 14 with its terminator. The
    // length check below accepts at most MAX_PATH - 1 characters.
    char path[MAX_PATH + 16] = "";
    const UINT length = ::GetWindowsDirectoryA(path, MAX_PATH);
    HCURSOR copy = nullptr;
    if (length > 0 && length < MAX_PATH) {
        lstrcatA(path, "\\winhlp32.exe");
        if (HMODULE module = ::LoadLibraryA(path)) {
            if (HCURSOR hand = ::LoadCursorA(module, MAKEINTRESOURCEA(106))) {
                // The copy has to exist before the module is freed, because the loaded cursor
                // belongs to it.
                copy = static_cast<HCURSOR>(::CopyImage(hand, IMAGE_CURSOR, 0, 0, 0));
            }
            ::FreeLibrary(module);
        }
    }
    if (!copy) {
        if (HCURSOR hand = ::LoadCursor(nullptr, IDC_HAND)) {
            copy = static_cast<HCURSOR>(::CopyImage(hand, IMAGE_CURSOR, 0, 0, 0));
        }
    }
    if (!copy)
        copy = static_cast<HCURSOR>(::CopyImage(::LoadCursor(nullptr, IDC_ARROW), IMAGE_CURSOR, 0, 0, 0));
    return copy;
}

BOOL COptionTreeList::Create(DWORD dwStyle, RECT rcRect, CWnd* pParentWnd, UINT nID) {
    if (!m_hDividerCursor) {
        m_hDividerCursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_OT_DIVIDER));
    }
    // A repeated Create replaces the hand copy instead of leaking it.
    if (m_hHandCursor) ::DestroyCursor(m_hHandCursor);
    m_hHandCursor = LoadHandCursor();
    LPCSTR className =
        AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    return CWnd::Create(className, "", dwStyle | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rcRect, pParentWnd, nID);
}

// Clicks and keys pass this gate; scrolling and the cursor shape do not, so a locked tree can
// still be scrolled.
BOOL COptionTreeList::InputAllowed() const {
    return m_pTree && !m_pTree->IsLocked() && m_pTree->GetSafeHwnd() && m_pTree->IsWindowEnabled();
}

void COptionTreeList::RepaintNow() {
    // RDW_UPDATENOW paints before the call returns, so code after it works with row positions that
    // are up to date.
    if (GetSafeHwnd()) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// ---------------------------------------------------------------------------
// Scrolling

void COptionTreeList::UpdateScrollBars() {
    if (!m_pTree || !GetSafeHwnd()) return;
    int total = 0;
    for (COptionTreeItem* item = m_pTree->GetRootItem()->GetFirstChild(); item;
         item = item->GetNextSibling()) {
        total += item->GetTotalHeight();
    }
    CRect client;
    GetClientRect(&client);
    // With a client height of 199 the page is 200, and content of 500 pixels allows offsets from 0
    // to 300.
    const int page = client.Height() + 1;

    // After a collapse the old offset may lie past the new end: keep it inside
    // [0, total - page] so the rows and the bar agree.
    int offset = m_pTree->GetOrigin().y;
    if (total < page || offset < 0) {
        offset = 0;
    } else if (offset > total - page) {
        offset = total - page;
    }
    // The corrected offset goes to the tree as well as to the bar, because the rows are painted
    // from the tree's value.
    m_pTree->SetOriginOffset(offset);

    SCROLLINFO info;
    memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = total;
    info.nPage = static_cast<UINT>(page);
    info.nPos = offset;
    SetScrollInfo(SB_VERT, &info, TRUE);

    m_pTree->SetColumn(m_pTree->GetColumn());
}

void COptionTreeList::OnVScroll(int nCode, int nPosition) {
    if (!m_pTree) return;
    // Takes the keyboard focus from an open item window before the rows move under it.
    SetFocus();
    CRect client;
    GetClientRect(&client);
    const int page = client.Height() + 1;
    int offset = m_pTree->GetOrigin().y;
    switch (nCode) {
        case SB_LINEUP:
            offset -= kLine;
            break;
        case SB_LINEDOWN:
            offset += kLine;
            break;
        case SB_PAGEUP:
            offset -= page;
            break;
        case SB_PAGEDOWN:
            offset += page;
            break;
        case SB_THUMBTRACK:
            // Only this case uses nPosition, so the wheel handler can pass 0.
            offset = nPosition;
            break;
        default:
            break;
    }
    int rangeMin = 0;
    int rangeMax = 0;
    GetScrollRange(SB_VERT, &rangeMin, &rangeMax);
    // With a range of 500 and a page of 200, a line down from 290 gives 311 and is cut to 300.
    offset = std::min(std::max(offset, rangeMin), rangeMax - page);
    // Rows shorter than the list have no room to scroll: never above the first row.
    if (offset < rangeMin) offset = rangeMin;
    m_pTree->SetOriginOffset(offset);
    SetScrollPos(SB_VERT, offset, TRUE);
    RepaintNow();
}

void COptionTreeList::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
    OnVScroll(static_cast<int>(nSBCode), static_cast<int>(nPos));
    Default();
}

BOOL COptionTreeList::OnMouseWheel(UINT, short zDelta, CPoint) {
    if (!m_pTree) return TRUE;
    int rangeMin = 0;
    int rangeMax = 0;
    GetScrollRange(SB_VERT, &rangeMin, &rangeMax);
    CRect client;
    GetClientRect(&client);
    // Content lower than the client area does not scroll, and then the focus is not taken either.
    if (rangeMax - rangeMin >= client.Height()) {
        SetFocus();
        // One message moves one line whatever the size of zDelta; only its sign counts.
        OnVScroll(zDelta < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
    }
    return TRUE;
}

// Drops the focus when the focused item is no longer visible, for example after its parent was
// collapsed. Otherwise keys would go on acting on a row the user can't see.
void COptionTreeList::ClearFocusIfHidden() {
    if (!m_pTree) return;
    COptionTreeItem* focused = m_pTree->GetFocusedItem();
    if (!focused || m_pTree->IsItemVisible(focused)) return;
    focused->SetSelected(0);
    m_pTree->SetFocusedItem(nullptr);
    m_pTree->SendNotify(OTN_FOCUS_CHANGED, nullptr);
    RepaintNow();
}

// ---------------------------------------------------------------------------
// Size and painting

void COptionTreeList::OnSize(UINT nType, int cx, int cy) {
    if (m_pTree) {
        // The bar comes first because it may correct the scroll offset that the item windows are
        // then placed by.
        UpdateScrollBars();
        m_pTree->PlaceAllItemWindows();
        RepaintNow();
    }
    CWnd::OnSize(nType, cx, cy);
}

void COptionTreeList::OnSizing(UINT nSide, LPRECT lpRect) {
    if (m_pTree) {
        UpdateScrollBars();
        m_pTree->PlaceAllItemWindows();
        RepaintNow();
    }
    CWnd::OnSizing(nSide, lpRect);
}

BOOL COptionTreeList::OnEraseBkgnd(CDC*) {
    return FALSE;
}

void COptionTreeList::OnPaint() {
    CPaintDC dc(this);
    // The paint DC already exists, so a list without a tree does not get the same paint message
    // again and again.
    if (!m_pTree) return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) return;

    COptionTreeMemDC memDC(&dc, client);

    // Cleared before the walk below, in which each painted row adds itself again; otherwise
    // collapsed rows would stay listed.
    m_pTree->ClearVisibleList();
    m_pTree->ClearLabelRects();

    const BOOL enabled = m_pTree->IsWindowEnabled();
    memDC.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    CRect inner = client;
    inner.DeflateRect(2, 2);
    memDC.FillSolidRect(&inner, ::GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    const BOOL shadeMargin = (m_pTree->GetOptions() & OTO_SHADE_MARGIN) || !enabled;
    memDC.FillSolidRect(0, 0, kMargin, client.Height(),
                        ::GetSysColor(shadeMargin ? COLOR_BTNFACE : COLOR_WINDOW));

    memDC.IntersectClipRect(&client);
    // Counts from the start of the content, not of the window: PaintRow subtracts the scroll
    // offset itself.
    int y = 0;
    for (COptionTreeItem* item = m_pTree->GetRootItem()->GetFirstChild(); item;
         item = item->GetNextSibling()) {
        // The returned height includes expanded descendants, so the next top-level row starts
        // below all of them.
        y += item->PaintRow(&memDC, &client, 0, y);
    }
    memDC.SelectClipRgn(nullptr);

    COptionTreeItem::DrawVertLine(&memDC, kMargin, 0, client.Height());
    CRect edge = client;
    memDC.DrawEdge(&edge, BDR_SUNKENOUTER, BF_RECT);

    if (m_bDragging) {
        static const WORD kChecker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
        CBitmap pattern;
        pattern.CreateBitmap(8, 8, 1, 1, kChecker);
        CBrush brush(&pattern);
        // Centres the 4 pixel wide drag line on the position.
        const int x = m_nDragPos - 2;
        // The brush origin moves with the line, so the pattern looks the same at every position.
        memDC.SetBrushOrg(x, 0);
        CBrush* oldBrush = memDC.SelectObject(&brush);
        // PATINVERT combines the pattern with the finished rows, so the line has to be drawn last.
        memDC.PatBlt(x, 0, 4, client.Height(), PATINVERT);
        // The brush must be out of the DC before it is destroyed at the end of this block.
        memDC.SelectObject(oldBrush);
    }
}

BOOL COptionTreeList::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (m_pTree && nHitTest == HTCLIENT) {
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        const int hit = m_pTree->HitTest(point);
        if (hit == OTHT_DIVIDER) {
            ::SetCursor(m_hDividerCursor);
            // TRUE ends the handling; the base class would set the arrow of the window class
            // again.
            return TRUE;
        }
        if (hit == OTHT_EXPAND_BOX) {
            ::SetCursor(m_hHandCursor);
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

// ---------------------------------------------------------------------------
// Mouse

void COptionTreeList::ToggleExpand(COptionTreeItem* item) {
    item->Expand(item->IsExpanded() ? 0 : 1);
    UpdateScrollBars();
    RepaintNow();
    ClearFocusIfHidden();
}

void COptionTreeList::OnLButtonDown(UINT nFlags, CPoint point) {
    if (InputAllowed()) {
        m_pTree->SendNotify(NM_CLICK, nullptr);
        SetFocus();
        const int hit = m_pTree->HitTest(point);
        if (hit == OTHT_DIVIDER) {
            // The drag starts only if the notification returns 0.
            if (!m_pTree->SendNotify(OTN_DIVIDER_DRAG, nullptr)) {
                m_bDragging = 1;
                // The capture makes sure the button release arrives here even outside the window,
                // where the drag has to end too.
                SetCapture();
                m_nDragPos = m_pTree->GetColumn();
                RepaintNow();
            }
        } else if (hit == OTHT_EXPAND_BOX) {
            COptionTreeItem* item = m_pTree->FindItemAtPoint(point);
            // The notification is sent only for items with children, and a nonzero answer leaves
            // the state as it is.
            if (item && item->GetFirstChild() && !m_pTree->SendNotify(OTN_EXPAND_REQUEST, item)) {
                ToggleExpand(item);
            }
        } else if (COptionTreeItem* item = m_pTree->FindItemAtPoint(point)) {
            // Old marks are cleared first, so only the clicked item is marked afterwards.
            m_pTree->SetSelectedMarks(nullptr, 0);
            item->SetSelected(1);
            // Sent before SetFocusedItem, so during the notification the tree still names the old
            // focused item.
            if (item != m_pTree->GetFocusedItem()) m_pTree->SendNotify(OTN_FOCUS_CHANGED, item);
            BOOL activate = FALSE;
            if (hit == OTHT_VALUE && !item->IsTopLevel()) {
                // Only a click on the value opens an edit, and a nonzero answer or a read-only
                // item prevents it; a click on the label just selects.
                activate = !m_pTree->SendNotify(OTN_VALUE_CLICK, item) && !item->IsReadOnly();
            }
            // Focusing may scroll, and scrolling takes the keyboard focus: the
            // item's window opens only afterwards, at its scrolled place.
            m_pTree->SetFocusedItem(item);
            if (activate) item->Activate();
            RepaintNow();
        } else {
            m_pTree->SetSelectedMarks(nullptr, 0);
            m_pTree->SetFocusedItem(nullptr);
            m_pTree->SendNotify(OTN_FOCUS_CHANGED, nullptr);
            RepaintNow();
        }
    }
    CWnd::OnLButtonDown(nFlags, point);
}

void COptionTreeList::OnLButtonUp(UINT nFlags, CPoint point) {
    if (InputAllowed() && m_bDragging) {
        m_bDragging = 0;
        ::ReleaseCapture();
        CRect client;
        GetClientRect(&client);
        // Keeps both columns usable: the divider stays at 41 or more and 25 pixels from the right
        // edge. In a client area 300 wide, a release at 290 puts it at 275.
        const int column =
            (point.x <= 40) ? 41 : std::min(static_cast<int>(point.x), static_cast<int>(client.right - 25));
        m_pTree->SetColumn(column);
        m_pTree->PlaceAllItemWindows();
        RepaintNow();
    }
    CWnd::OnLButtonUp(nFlags, point);
}

void COptionTreeList::OnMouseMove(UINT nFlags, CPoint point) {
    // During a drag only the marker moves; the column itself changes when the button is released.
    if (m_pTree && m_bDragging) {
        m_nDragPos = point.x;
        RepaintNow();
    }
    CWnd::OnMouseMove(nFlags, point);
}

void COptionTreeList::AutoSizeColumn() {
    CRect client;
    GetClientRect(&client);
    const CRect widest = m_pTree->GetWidestLabelRect();
    // Leaves 5 pixels after the widest label, with the same right limit as a dragged divider.
    m_pTree->SetColumn(std::min(static_cast<int>(widest.right + 5), static_cast<int>(client.right - 25)));
    m_pTree->PlaceAllItemWindows();
    RepaintNow();
}

void COptionTreeList::OnLButtonDblClk(UINT nFlags, CPoint point) {
    if (InputAllowed()) {
        m_pTree->SendNotify(NM_DBLCLK, nullptr);
        const int hit = m_pTree->HitTest(point);
        COptionTreeItem* item = m_pTree->FindItemAtPoint(point);
        // Items without children react only on the divider; there is nothing to expand.
        if (item && item->GetFirstChild()) {
            if (hit == OTHT_DIVIDER) {
                AutoSizeColumn();
            } else if (hit == OTHT_VALUE && !item->IsTopLevel()) {
                // the value's own window handles the double click
            } else {
                // On the expand box only the state changes, not the focus. The first press of the
                // double click has already toggled it through OnLButtonDown, so the second toggles
                // it back.
                if (hit != OTHT_EXPAND_BOX) {
                    COptionTreeItem* old = m_pTree->GetFocusedItem();
                    m_pTree->SetSelectedMarks(nullptr, 0);
                    m_pTree->SetFocusedItem(item);
                    item->SetSelected(1);
                    if (item != old) m_pTree->SendNotify(OTN_FOCUS_CHANGED, item);
                }
                if (!m_pTree->SendNotify(OTN_EXPAND_REQUEST, item)) ToggleExpand(item);
            }
        } else if (hit == OTHT_DIVIDER) {
            AutoSizeColumn();
        }
    }
    CWnd::OnLButtonDblClk(nFlags, point);
}

// ---------------------------------------------------------------------------
// Keys

void COptionTreeList::ActivateFocused() {
    COptionTreeItem* focused = m_pTree->GetFocusedItem();
    // Top-level items have no value cell and read-only ones accept no edit, so both are passed
    // over.
    if (focused && !focused->IsTopLevel() && !focused->IsReadOnly()) focused->Activate();
}

void COptionTreeList::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (InputAllowed()) {
        COptionTreeItem* focused = m_pTree->GetFocusedItem();
        UINT key = nChar;
        if ((key == VK_LEFT || key == VK_RIGHT) && focused) {
            const BOOL vetoed = m_pTree->SendNotify(OTN_EXPAND_REQUEST, focused) != 0;
            const BOOL collapse = (key == VK_LEFT);
            // Left acts on an expanded item and Right on a collapsed one. In the other cases, and
            // after a veto, the key moves the focus up or down instead.
            if (!vetoed && focused->GetFirstChild() && (focused->IsExpanded() != 0) == collapse) {
                ToggleExpand(focused);
                // 0 matches no case below, so the focus doesn't move as well.
                key = 0;
            } else {
                key = collapse ? VK_UP : VK_DOWN;
            }
        }
        switch (key) {
            case VK_TAB:
                if (focused && !focused->IsTopLevel()) {
                    // A negative state means that Shift is held, and Tab then goes backwards.
                    if (::GetKeyState(VK_SHIFT) < 0) {
                        m_pTree->FocusPrev();
                    } else {
                        m_pTree->FocusNext();
                    }
                }
                // Opens the item that now has the focus, so Tab leads from one value edit to the
                // next. From a top-level item Tab doesn't move and nothing opens.
                ActivateFocused();
                RepaintNow();
                break;
            case VK_RETURN:
                ActivateFocused();
                break;
            case VK_END:
                if (m_pTree->FocusLast()) RepaintNow();
                break;
            case VK_HOME:
                m_pTree->FocusFirst();
                if (m_pTree->GetFocusedItem()) RepaintNow();
                break;
            case VK_UP:
                if (m_pTree->FocusPrev()) RepaintNow();
                break;
            case VK_DOWN:
                if (m_pTree->FocusNext()) RepaintNow();
                break;
            default:
                break;
        }
    }
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

UINT COptionTreeList::OnGetDlgCode() {
    // In a dialog, the arrows, Tab and Return would otherwise be used for moving between controls
    // and never get to OnKeyDown.
    return DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
}

void COptionTreeList::OnSetFocus(CWnd* pOldWnd) {
    RepaintNow();
    CWnd::OnSetFocus(pOldWnd);
}

void COptionTreeList::OnKillFocus(CWnd* pNewWnd) {
    CWnd::OnKillFocus(pNewWnd);
}
