/*
 * A window control that lets the user select, drag, step and delete the pegs of a slider model and
 * tells the parent through WM_NOTIFY. m_nSelIndex is shared by the handlers and may go stale, so
 * they read it through ValidSel. Drags and key steps are tested by ClampPeg against the
 * neighbours' gaps, then go to the model, whose returned index becomes the new selection. Painting
 * and hit rectangles come from the renderer, which lives as long as the control.
 */
#include <skin/MultiSliderCtrl.h>

#include <algorithm>
#include <cstdlib>

#include <skin/MultiSliderRenderer.h>

IMPLEMENT_DYNAMIC(CMultiSliderCtrl, CWnd)

BEGIN_MESSAGE_MAP(CMultiSliderCtrl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_GETDLGCODE()
ON_WM_KILLFOCUS()
ON_WM_CAPTURECHANGED()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMultiSliderCtrl::CMultiSliderCtrl()
    : m_bUseSysColor(1),
      m_BkColor(0xFFFFFF),
      m_nPegCount(0),
      m_nMarkerSize(6),
      m_SelMarkerColor(0x00FF00),
      m_MarkerColor(0xFFFFFF),
      m_nThickness(-1),
      m_nSelIndex(-1),
      m_ptPress(0, 0),
      m_bToolTips(TRUE),
      m_strToolTipFormat("&SELPOS MB\nPosition: &SELPOS MB\n&Total Size: &SELPOS MB"),
      m_nOrientation(2),
      m_pRenderer(nullptr) {
    for (float& gap : m_fMinGap)
        gap = 10.0f;
    // Dialog templates name the class, so it must exist before any of them is created.
    const HINSTANCE hInst = AfxGetInstanceHandle();
    // DefWindowProcA is enough as the class procedure, because MFC puts its own in place when it
    // attaches a CWnd to the window.
    WNDCLASSA wc;
    if (!::GetClassInfoA(hInst, MULTISLIDER_CLASSNAME, &wc)) {
        ZeroMemory(&wc, sizeof(wc));
        wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = hInst;
        wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = MULTISLIDER_CLASSNAME;
        if (!::RegisterClassA(&wc)) AfxThrowResourceException();
    }
    // Created last, because the registration above can throw. The destructor does not run for a
    // half-built object, so a renderer made earlier would leak.
    m_pRenderer = new CMultiSliderRenderer(this);
}

CMultiSliderCtrl::~CMultiSliderCtrl() {
    // The window goes first, while the renderer its handlers use still exists.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) DestroyWindow();
    delete m_pRenderer;
    m_pRenderer = nullptr;
}

BOOL CMultiSliderCtrl::Create(const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, MULTISLIDER_CLASSNAME, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, id);
}

void CMultiSliderCtrl::PreSubclassWindow() {
    CWnd::PreSubclassWindow();
}

BOOL CMultiSliderCtrl::PreTranslateMessage(MSG* pMsg) {
    // A tooltip control does not see the mouse messages of another window by itself; relaying them
    // lets it time its showing and hiding.
    if (m_pRenderer->GetToolTip().m_hWnd) m_pRenderer->GetToolTip().RelayEvent(pMsg);
    return CWnd::PreTranslateMessage(pMsg);
}

// ---------------------------------------------------------------------------
// Operations

BOOL CMultiSliderCtrl::SetPegs(float min, float max, int count, const float* positions, const float* gaps,
                               const COLORREF* colors) {
    // The gap table has room for eight pegs; more would index past it.
    if (positions == nullptr || colors == nullptr || count < 0 || count > kMaxPegs || !(min < max))
        return FALSE;
    // When gaps is given it must hold kMaxPegs values, whatever count is, since the whole table is
    // copied.
    if (gaps != nullptr)
        for (int i = 0; i < kMaxPegs; ++i)
            m_fMinGap[i] = gaps[i];
    m_Model.RemoveAllPegs();
    // The range is set before any peg is added because AddPeg clamps to it; otherwise the new
    // positions would be cut to the old range.
    m_Model.SetMinPosition(min);
    m_Model.SetMaxPosition(max);
    m_nPegCount = count;
    // colors must hold count + 1 values. With two pegs, colors[0] is the start, colors[1] the
    // first peg, and colors[2] both the second peg and the end.
    for (int i = 0; i < count; ++i)
        m_Model.AddPeg(colors[i + 1], positions[i]);
    m_Model.SetStartColor(colors[0]);
    m_Model.SetEndColor(colors[count]);
    return TRUE;
}

// Needs one colour more than the model has pegs at this moment, which may be fewer than the last
// SetPegs gave. Positions are passed back unchanged.
void CMultiSliderCtrl::SetPegColors(const COLORREF* colors) {
    if (colors == nullptr) return;
    const int n = m_Model.GetPegCount();
    for (int i = 0; i < n; ++i)
        m_Model.SetPeg(i, colors[i + 1], m_Model.GetPeg(i).m_Position);
    m_Model.SetStartColor(colors[0]);
    m_Model.SetEndColor(colors[n]);
    if (m_hWnd) Invalidate(TRUE);
}

void CMultiSliderCtrl::SetPegValues(const float* gaps) {
    if (gaps == nullptr) return;
    const int n = m_Model.GetPegCount();
    for (int i = 0; i < n && i < kMaxPegs; ++i)
        m_fMinGap[i] = gaps[i];
    // Pegs are corrected from left to right, so each is measured against a left neighbour that has
    // already been moved and a right one that has not. When ClampPeg returns FALSE it has put the
    // nearest allowed position in peg, and that is what gets stored.
    for (int i = 0; i < n; ++i) {
        CPeg peg = m_Model.GetPeg(i);
        if (!ClampPeg(peg.m_Position, i, m_nPegCount, peg)) m_Model.SetPeg(i, peg.m_Color, peg.m_Position);
    }
    if (m_hWnd) {
        CClientDC dc(this);
        m_pRenderer->Draw(&dc);
        Invalidate(TRUE);
    }
}

// The index is stored unchecked, and ValidSel decides at each use whether it still names a peg.
// Returns the previous raw value.
int CMultiSliderCtrl::SetSelIndex(int index) {
    const int previous = m_nSelIndex;
    m_nSelIndex = index;
    return previous;
}

void CMultiSliderCtrl::EnableToolTips(BOOL enable) {
    m_bToolTips = enable;
    CToolTipCtrl& tip = m_pRenderer->GetToolTip();
    if (tip.m_hWnd) tip.Activate(enable);
    // A slider not on the screen yet gets its tooltip at its first paint:
    // nobody points at it before.
    if (enable && (tip.m_hWnd || IsWindowVisible())) m_pRenderer->UpdateToolTips();
}

// The flags also steer the hit test in OnLButtonDown: a row that is off cannot be clicked. Nothing
// is repainted here.
void CMultiSliderCtrl::SetMarkerOption(BOOL row1, BOOL on) {
    (row1 ? m_pRenderer->m_bRow1 : m_pRenderer->m_bRow0) = on;
}

BOOL CMultiSliderCtrl::GetMarkerOption(BOOL row1) const {
    return row1 ? m_pRenderer->m_bRow1 : m_pRenderer->m_bRow0;
}

// Turns the stored selection into one that can be used now: -3 for the start, -2 for the end, an
// existing peg index, or -1 for everything else, such as an index left over from a deleted last
// peg.
int CMultiSliderCtrl::ValidSel() const {
    const int sel = m_nSelIndex;
    if (sel == -2 || sel == -3) return sel;
    return sel >= 0 && sel < m_Model.GetPegCount() ? sel : -1;
}

void CMultiSliderCtrl::GetSelectedPeg(CPeg& out) const {
    const int sel = ValidSel();
    out = sel == -1 ? m_pRenderer->m_EmptyPeg : m_Model.GetPeg(sel);
}

// Only ordinary pegs move; the start, the end and an empty selection return -1. The minimum gaps
// are not applied here, only the model's range, so OnKeyDown calls ClampPeg first.
int CMultiSliderCtrl::SetSelectedPegPos(float pos, BOOL redraw) {
    const int sel = ValidSel();
    if (sel < 0) return -1;
    m_nSelIndex = m_Model.SetPeg(sel, m_Model.GetPeg(sel).m_Color, pos);
    if (redraw && m_hWnd) Invalidate();
    return m_nSelIndex;
}

COLORREF CMultiSliderCtrl::SetSelectedPegColor(COLORREF color, BOOL redraw) {
    const int sel = ValidSel();
    if (sel == -1) return 0;
    const CPeg peg = m_Model.GetPeg(sel);
    const int moved = m_Model.SetPeg(sel, color, peg.m_Position);
    // SetPeg returns -1 for the start and end pegs even though it recolours them; storing that
    // would drop the selection.
    if (sel >= 0) m_nSelIndex = moved;
    if (redraw && m_hWnd) Invalidate();
    return peg.m_Color;
}

void CMultiSliderCtrl::DeleteSelected(BOOL redraw) {
    const int sel = ValidSel();
    if (sel == -1) return;
    // Copied before removal, since the parent is told the data of a peg that is by then gone from
    // the model.
    const CPeg removed = m_Model.GetPeg(sel);
    if (sel >= 0) m_Model.RemovePeg(sel);
    // The selection moves to the peg on the left: deleting peg 2 selects 1, and deleting peg 0
    // gives -1, which becomes the start, -3.
    int next = sel == -3 ? -3 : sel - 1;
    if (next < 0) next = -3;
    m_nSelIndex = next;
    if (redraw && m_hWnd) Invalidate();
    // The messages go out after the model and selection are updated, so a handler that queries the
    // control sees the new state.
    Notify(MSN_PEGREMOVED, removed, sel);
    Notify(MSN_SELCHANGE, m_Model.GetPeg(next), next);
    Notify(MSN_CHANGED, m_pRenderer->m_EmptyPeg, -1);
}

// Returns TRUE when x is allowed and leaves peg alone, so the caller uses x itself. Otherwise it
// returns FALSE with the nearest limit in peg.m_Position. With pegs at 20, 50 and 80 and gaps of
// 10, the middle one may lie from 30 to 70; x = 75 gives FALSE and 70. The start and end pegs are
// not limited.
BOOL CMultiSliderCtrl::ClampPeg(float x, int index, int count, CPeg& peg) const {
    // The model may hold fewer pegs than the last SetPegs gave (a deletion):
    // the neighbours read must exist.
    count = std::min(count, m_Model.GetPegCount());
    const float lo = m_Model.GetMinPosition(), hi = m_Model.GetMaxPosition();
    float lower, upper;
    if (index == -3 || index == -2) return TRUE;
    if (index == 0) {
        lower = lo + m_fMinGap[0];
        const float next = m_Model.GetPegCount() == 1 ? hi : m_Model.GetPeg(1).m_Position;
        upper = next - m_fMinGap[1];
    } else if (index > 0 && index == count - 1) {
        lower = m_Model.GetPeg(index - 1).m_Position + m_fMinGap[index - 1];
        upper = hi - m_fMinGap[count - 1];
    } else if (index > 0 && index < count - 1) {
        lower = m_Model.GetPeg(index - 1).m_Position + m_fMinGap[index - 1];
        upper = m_Model.GetPeg(index + 1).m_Position - m_fMinGap[index + 1];
    } else {
        return TRUE;
    }
    if (x < lower) {
        peg.m_Position = lower;
        return FALSE;
    }
    if (x > upper) {
        peg.m_Position = upper;
        return FALSE;
    }
    return TRUE;
}

// SendMessage returns only after the parent has handled the message, so nm can live on the stack;
// the parent must copy what it wants to keep. Without a window or a parent nothing is sent.
void CMultiSliderCtrl::Notify(UINT code, const CPeg& peg, int index) {
    const HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (!parent) return;
    NMMULTISLIDER nm;
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = code;
    nm.peg = peg;
    nm.index = index;
    ::SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// The system brush is shared and must not be deleted. A custom one belongs to own, which must be
// empty on entry and outlive every use of the returned handle.
HBRUSH CMultiSliderCtrl::BackgroundBrush(CBrush& own) const {
    if (m_bUseSysColor) return ::GetSysColorBrush(COLOR_BTNFACE);
    own.CreateSolidBrush(m_BkColor);
    return static_cast<HBRUSH>(own.m_hObject);
}

// ---------------------------------------------------------------------------
// Messages

void CMultiSliderCtrl::OnPaint() {
    CPaintDC dc(this);
    m_pRenderer->Draw(&dc);
    // A stale index is written back as -1 here, so it cannot come to life again when pegs are
    // added later.
    m_nSelIndex = ValidSel();
    if (m_bToolTips) m_pRenderer->UpdateToolTips();
}

BOOL CMultiSliderCtrl::OnEraseBkgnd(CDC* pDC) {
    m_pRenderer->EraseBackground(pDC);
    // TRUE tells Windows that the background is done, so it does not erase with the class brush as
    // well.
    return TRUE;
}

void CMultiSliderCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
    SetFocus();
    // With the capture, moves and the button release reach this window even when the pointer
    // leaves it during a drag.
    SetCapture();
    m_ptPress = point;
    int hit = -1;
    // The search stops at the first hit, so where markers overlap the lowest peg index wins.
    for (int i = 0; i < m_Model.GetPegCount() && hit < 0; ++i) {
        CRect rc;
        if (m_pRenderer->m_bRow0) {
            m_pRenderer->GetPegRect(i, rc, FALSE);
            if (rc.PtInRect(point)) hit = i;
        }
        if (hit < 0 && m_pRenderer->m_bRow1) {
            m_pRenderer->GetPegRect(i, rc, TRUE);
            if (rc.PtInRect(point)) hit = i;
        }
    }
    if (hit >= 0) {
        SetSelIndex(hit);
    } else {
        const int old = ValidSel();
        if (old >= 0) {
            // The old marker is drawn back in the ordinary colour at once, since no repaint is
            // requested here.
            CClientDC dc(this);
            m_pRenderer->DrawPegMarkers(&dc, old, m_MarkerColor);
        }
        m_nSelIndex = -1;
    }
    Notify(MSN_SELCHANGE, hit >= 0 ? m_Model.GetPeg(hit) : m_pRenderer->m_EmptyPeg, m_nSelIndex);
    (void)nFlags;
    Default();
}

void CMultiSliderCtrl::OnMouseMove(UINT nFlags, CPoint point) {
    const int sel = ValidSel();
    // The button state comes from the message, not the device, so that
    // synthetic drags behave as real ones. A control too short to map pixels
    // to positions takes no steps.
    if (!(nFlags & MK_LBUTTON) || sel < 0 || m_pRenderer->GetLength() <= 10) {
        Default();
        return;
    }
    const BOOL vertical = m_pRenderer->IsVertical();
    int along;
    // A pointer that strays more than 200 pixels sideways sends the peg back to where the button
    // went down, and it follows again when the pointer returns. At exactly 200 it still follows.
    if (vertical)
        along = std::abs(point.x - m_ptPress.x) > 200 ? m_ptPress.y : point.y;
    else
        along = std::abs(point.y - m_ptPress.y) > 200 ? m_ptPress.x : point.x;
    const float pos = m_pRenderer->PixelToPos(along);
    CPeg peg = m_Model.GetPeg(sel);
    // A position that breaks a gap is dropped rather than pulled to the limit: peg is only a local
    // copy, so the slider's peg stays at its last allowed place.
    if (!ClampPeg(pos, sel, m_nPegCount, peg)) return;

    CRgn before, after;
    // One region is taken before the move and one after it. Their difference is just the area the
    // markers have left, so only that is filled.
    m_pRenderer->GetMarkerRegion(before);
    m_nSelIndex = m_Model.SetPeg(sel, peg.m_Color, pos);
    m_pRenderer->GetMarkerRegion(after);
    {
        CClientDC dc(this);
        // The markers' old places are cleared first, so that nothing just drawn is wiped.
        before.CombineRgn(&before, &after, RGN_DIFF);
        CBrush own;
        ::FillRgn(dc.m_hDC, static_cast<HRGN>(before.m_hObject), BackgroundBrush(own));
        m_pRenderer->DrawMarkers(&dc);
        m_pRenderer->DrawRangeLabels(&dc);
        m_pRenderer->DrawSelection(&dc, m_nSelIndex);
        m_pRenderer->DrawChannel(&dc);
    }
    // Read back from the model, because SetPeg clamps the position and may have changed the index.
    const CPeg moved = m_Model.GetPeg(m_nSelIndex);
    if (m_bToolTips) UpdateDragTip(moved, point);
    Notify(MSN_PEGMOVING, moved, m_nSelIndex);
    Notify(MSN_CHANGED, moved, m_nSelIndex);
}

void CMultiSliderCtrl::UpdateDragTip(const CPeg& peg, CPoint point) {
    CString text = CMultiSliderRenderer::GetFormatLine(m_strToolTipFormat, 0);
    CMultiSliderRenderer::FormatToolTip(text, peg);
    // The tip is placed only when it is first shown; while it exists, further moves pass on the
    // new text alone.
    if (m_pRenderer->GetTrackingTip()) {
        m_pRenderer->UpdateTrackingTip(text);
        return;
    }
    CRect rc;
    GetClientRect(&rc);
    const int T = m_pRenderer->GetThickness();
    // Each stack level shifts the tip by 11 pixels. In a horizontal control 60 high with T = 20
    // and level 1, y is 60 - 20 - 11 - 7 = 22.
    const int k = 11 * m_pRenderer->GetStackLevel(ValidSel());
    CPoint at = m_pRenderer->IsVertical() ? CPoint(T + k - 7, point.y - 8)
                                          : CPoint(point.x - 8, rc.Height() - T - k - 7);
    ClientToScreen(&at);
    m_pRenderer->ShowTrackingTip(at, text);
}

void CMultiSliderCtrl::OnLButtonUp(UINT nFlags, CPoint point) {
    const int sel = ValidSel();
    if (sel != -1) {
        {
            CClientDC dc(this);
            CRect rc;
            GetClientRect(&rc);
            const int T = m_pRenderer->GetThickness();
            // The strip of thickness T, on the left when vertical and at the bottom when
            // horizontal, is left out of the fill because nothing below redraws it.
            if (m_pRenderer->IsVertical())
                dc.FillSolidRect(T, 0, rc.Width() - T, rc.Height(), 0xFFFFFF);
            else
                dc.FillSolidRect(0, 0, rc.Width(), rc.Height() - T, 0xFFFFFF);
            m_pRenderer->DrawMarkers(&dc);
            m_pRenderer->DrawRangeLabels(&dc);
            m_pRenderer->DrawSelection(&dc, sel);
        }
        m_pRenderer->HideTrackingTip();
        const CPeg peg = m_Model.GetPeg(sel);
        // Sent whenever something is selected at release, so a click that did not move the peg
        // reports it too.
        Notify(MSN_PEGMOVED, peg, sel);
        Notify(MSN_CHANGED, peg, sel);
    }
    // A notification handler may have given the capture to another window, and releasing it then
    // would cut that window off.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    (void)nFlags;
    (void)point;
    Default();
}

void CMultiSliderCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    const int count = m_Model.GetPegCount();
    const int sel = ValidSel();
    if (nChar == VK_TAB) {
        // With two pegs the cycle is -3, 0, 1, -2 and back to -3. No selection leads to the start,
        // and without pegs Tab alternates between start and end.
        int next;
        if (sel == -3)
            next = count > 0 ? 0 : -2;
        else if (sel == -2 || sel == -1)
            next = -3;
        else
            next = sel + 1 < count ? sel + 1 : -2;
        CClientDC dc(this);
        if (sel >= 0) m_pRenderer->DrawPegMarkers(&dc, sel, m_MarkerColor);
        m_nSelIndex = next;
        if (next >= 0) m_pRenderer->DrawPegMarkers(&dc, next, m_SelMarkerColor);
    } else if (sel >= 0) {
        const float pos = m_Model.GetPeg(sel).m_Position;
        const float lo = m_Model.GetMinPosition(), hi = m_Model.GetMaxPosition();
        bool step = true;
        float p = pos;
        switch (nChar) {
            // The steps are fixed amounts in position units, not shares of the range; max and min
            // stop them at its ends.
            case VK_PRIOR:
                p = std::max(pos - 0.1f, lo);
                break;
            case VK_NEXT:
                p = std::min(pos + 0.1f, hi);
                break;
            case VK_HOME:
                p = lo;
                break;
            case VK_END:
                p = hi;
                break;
            case VK_LEFT:
            case VK_UP:
                p = std::max(pos - 0.025f, lo);
                break;
            case VK_RIGHT:
            case VK_DOWN:
                p = std::min(pos + 0.025f, hi);
                break;
            default:
                step = false;
                break;
        }
        CPeg limit = m_Model.GetPeg(sel);
        // limit only receives a corrected position that is not used: a step that breaks a gap is
        // dropped whole, with no move and no message.
        if (step && ClampPeg(p, sel, m_nPegCount, limit)) {
            const int now = SetSelectedPegPos(p, TRUE);
            const CPeg peg = m_Model.GetPeg(now);
            Notify(MSN_PEGMOVED, peg, now);
            Notify(MSN_CHANGED, peg, now);
        }
    }
    (void)nRepCnt;
    (void)nFlags;
    Default();
}

UINT CMultiSliderCtrl::OnGetDlgCode() {
    // Without this a dialog would take Tab and the arrow keys for moving between controls, and
    // OnKeyDown would not see them.
    return DLGC_WANTALLKEYS;
}

void CMultiSliderCtrl::OnKillFocus(CWnd* pNewWnd) {
    CWnd::OnKillFocus(pNewWnd);
}

void CMultiSliderCtrl::OnDestroy() {
    // A dialog ended during a drag takes the slider with it, and the drag tip must go too.
    m_pRenderer->HideTrackingTip();
    CWnd::OnDestroy();
}

void CMultiSliderCtrl::OnCaptureChanged(CWnd* pWnd) {
    // Whatever took the mouse away (a dialog closing, a menu) ends the drag,
    // and the drag tip with it.
    m_pRenderer->HideTrackingTip();
    CWnd::OnCaptureChanged(pWnd);
}
