// A number row with an edit and two repeating arrow buttons.
#include "propgrid/OptionTreeSpinnerItem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "propgrid/OptionTree.h"
#include "propgrid/OptionTreeMemDC.h"

namespace {
// The arrows' column at the right of the spinner window.
const int kArrowColumn = 17;
}  // namespace

// ---- edit ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COptionTreeSpinnerEdit, CEdit)
    ON_WM_CREATE()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_CONTEXTMENU()
    ON_WM_KILLFOCUS()
    ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

BOOL COptionTreeSpinnerEdit::Editable() const {
    // Without an owner the text counts as not editable, yet OnKeyDown and OnChar block input only
    // when an owner is set.
    return m_pOwner && m_pOwner->IsOption(OTSI_EDITABLE);
}

int COptionTreeSpinnerEdit::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    return CEdit::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

void COptionTreeSpinnerEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // The arrow keys step the value through the owner. SendMessage waits, so the new text is in
    // place before the edit handles the key itself.
    if (m_pOwner && m_pOwner->GetSafeHwnd()) {
        if (nChar == VK_UP) m_pOwner->SendMessage(WM_OTSPIN_UP);
        else if (nChar == VK_DOWN)
            m_pOwner->SendMessage(WM_OTSPIN_DOWN);
    }
    // A text the user may not change: Delete, Shift+Delete (cut) and
    // Shift+Insert (paste) change it through key-downs, not characters.
    if (m_pOwner && !Editable()) {
        const bool shift = ::GetKeyState(VK_SHIFT) < 0;
        if (nChar == VK_DELETE || (nChar == VK_INSERT && shift)) return;
    }
    CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

void COptionTreeSpinnerEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // Swallows typed characters, Backspace included, since that also arrives as a character.
    if (m_pOwner && !Editable()) return;
    CEdit::OnChar(nChar, nRepCnt, nFlags);
}

void COptionTreeSpinnerEdit::OnKillFocus(CWnd* pNewWnd) {
    // Focus passing to the spinner window itself is not a loss. The message is posted, so the
    // commit runs after the focus change has finished rather than in the middle of it.
    if (m_pOwner && m_pOwner->GetSafeHwnd() &&
        (!pNewWnd || AfxGetSafeHwnd(pNewWnd) != m_pOwner->GetSafeHwnd()))
        m_pOwner->PostMessage(WM_OTSPIN_EDITLOST);
    CEdit::OnKillFocus(pNewWnd);
}

void COptionTreeSpinnerEdit::OnChange() {
    // Posted, so the spinner repaints its arrows once the edit has finished with the change.
    if (m_pOwner && m_pOwner->GetSafeHwnd()) m_pOwner->PostMessage(WM_OTSPIN_CHANGED);
}

void COptionTreeSpinnerEdit::OnContextMenu(CWnd*, CPoint pos) {
    if (!m_pOwner) return;
    const BOOL editable = Editable();
    const BOOL readOnly = (GetStyle() & ES_READONLY) != 0;
    int start = 0, end = 0;
    GetSel(start, end);
    // Equal ends mean only a caret, with nothing to cut, copy or delete.
    const BOOL selection = start != end;
    const UINT off = MF_GRAYED | MF_DISABLED;
    auto state = [off](BOOL on) { return on ? MF_ENABLED : off; };

    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    // The command ids of the edit actions are the window messages themselves, which lets OnCommand
    // send the id straight back to this edit.
    menu.AppendMenu(MF_STRING | state(editable && CanUndo() && !readOnly), EM_UNDO, "&Undo");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | state(editable && selection && !readOnly), WM_CUT, "Cu&t");
    menu.AppendMenu(MF_STRING | state(selection), WM_COPY, "&Copy");
    menu.AppendMenu(MF_STRING | state(editable && ::IsClipboardFormatAvailable(CF_TEXT) && !readOnly), WM_PASTE,
                    "&Paste");
    menu.AppendMenu(MF_STRING | state(editable && selection && !readOnly), WM_CLEAR, "&Delete");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | state(GetWindowTextLength() > 0), OTSI_SELECTALL, "Select &All");
    // Without TPM_RETURNCMD the choice comes back as WM_COMMAND to this window, and so reaches
    // OnCommand.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pos.x, pos.y, this);
}

BOOL COptionTreeSpinnerEdit::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // Copy and Select All leave the text as it is: they work also where the
    // user may not change it.
    if (id == WM_COPY) {
        SendMessage(WM_COPY);
        return TRUE;
    }
    if (id == OTSI_SELECTALL) {
        SetSel(0, -1);
        return TRUE;
    }
    // Checked again here, so the changing commands depend on the option and not only on the greyed
    // menu entries.
    if (!Editable()) return FALSE;
    if (id == EM_UNDO || id == WM_CUT || id == WM_PASTE || id == WM_CLEAR) {
        SendMessage(id);
        return TRUE;
    }
    return CEdit::OnCommand(wParam, lParam);
}

// ---- spinner window ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COptionTreeSpinnerButton, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_MOVE()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_TIMER()
    ON_WM_CAPTURECHANGED()
    ON_WM_CANCELMODE()
    ON_MESSAGE(WM_OTSPIN_CHANGED, OnEditChanged)
    ON_MESSAGE(WM_OTSPIN_UP, OnEditUp)
    ON_MESSAGE(WM_OTSPIN_DOWN, OnEditDown)
END_MESSAGE_MAP()

void COptionTreeSpinnerButton::SetOption(DWORD mask, int on) {
    // Only the value 1 switches the bits on; any other number, 2 for example, clears them.
    if (on == 1) m_dwOptions |= mask;
    else
        m_dwOptions &= ~mask;
}

void COptionTreeSpinnerButton::SetValue(double value) {
    if (!m_edit.GetSafeHwnd()) return;
    CString text;
    // The edit holds whole numbers, so a fraction is rounded: 7.6 is shown as 8. The range is not
    // applied here; StepUp and StepDown check it before they call.
    text.Format("%.0f", value);
    m_edit.SetWindowText(text);
}

void COptionTreeSpinnerButton::SetValue(float value) {
    SetValue(static_cast<double>(value));
}

void COptionTreeSpinnerButton::SetValue(int value) {
    if (!m_edit.GetSafeHwnd()) return;
    CString text;
    text.Format("%d", value);
    m_edit.SetWindowText(text);
}

void COptionTreeSpinnerButton::SetValue(long value) {
    SetValue(static_cast<int>(value));
}

void COptionTreeSpinnerButton::SetValue(UINT value) {
    SetValue(static_cast<int>(value));
}

CString COptionTreeSpinnerButton::GetText() const {
    CString text;
    if (m_edit.GetSafeHwnd()) m_edit.GetWindowText(text);
    return text;
}

BOOL COptionTreeSpinnerButton::GetValue(double& value) const {
    // The text in the edit is the only store of the value. Empty or unreadable text gives 0 and
    // still returns TRUE, because the result tells only whether the edit window exists.
    value = m_edit.GetSafeHwnd() ? std::atof(GetText()) : 0;
    return m_edit.GetSafeHwnd() != nullptr;
}

BOOL COptionTreeSpinnerButton::GetValue(float& value) const {
    value = m_edit.GetSafeHwnd() ? static_cast<float>(std::atof(GetText())) : 0;
    return m_edit.GetSafeHwnd() != nullptr;
}

BOOL COptionTreeSpinnerButton::GetValue(int& value) const {
    value = m_edit.GetSafeHwnd() ? std::atoi(GetText()) : 0;
    return m_edit.GetSafeHwnd() != nullptr;
}

BOOL COptionTreeSpinnerButton::GetValue(long& value) const {
    value = m_edit.GetSafeHwnd() ? std::atol(GetText()) : 0;
    return m_edit.GetSafeHwnd() != nullptr;
}

BOOL COptionTreeSpinnerButton::GetValue(UINT& value) const {
    value = m_edit.GetSafeHwnd() ? static_cast<UINT>(std::atol(GetText())) : 0;
    return m_edit.GetSafeHwnd() != nullptr;
}

double COptionTreeSpinnerButton::GetValue() const {
    double value = 0;
    // The result is dropped on purpose: without an edit window the overload has already set the
    // value to 0.
    GetValue(value);
    return value;
}

// Accepts text that has at least one digit and none of the refused characters. "12.5" gives 1,
// since a dot is in neither list; "-5" gives 0 because of the sign, and empty text gives 0 for
// want of a digit.
int COptionTreeSpinnerButton::IsNumericText(LPCSTR lpszText) {
    static const char kDigits[] = "1234567890";
    static const char kRefused[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ`~[]{}-_=+\\|'/?>,<";
    if (!lpszText) return 0;
    bool digit = false;
    for (const char* p = lpszText; *p; ++p) {
        if (std::strchr(kRefused, *p)) return 0;
        if (std::strchr(kDigits, *p)) digit = true;
    }
    return digit ? 1 : 0;
}

// With a range of 0 to 10, stepping up from 10 gives 0 when OTSI_WRAP is set and leaves 10
// otherwise. Without wrapping, a typed 50 also stays as it is, since 51 is beyond the upper limit.
void COptionTreeSpinnerButton::StepUp() {
    const double v = GetValue();
    if (IsOption(OTSI_WRAP)) SetValue(v + 1 > m_upper ? m_lower : v + 1);
    else if (v + 1 <= m_upper)
        SetValue(v + 1);
}

// The mirror of StepUp: in a range of 0 to 10, stepping down from 0 gives 10 with wrapping and
// changes nothing without it. A typed 50 goes to 49, because only the lower limit is tested.
void COptionTreeSpinnerButton::StepDown() {
    const double v = GetValue();
    if (IsOption(OTSI_WRAP)) SetValue(v - 1 >= m_lower ? v - 1 : m_upper);
    else if (v - 1 >= m_lower)
        SetValue(v - 1);
}

int COptionTreeSpinnerButton::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    // Returning -1 from here or below makes Windows abandon the creation, so a spinner window
    // never exists without its edit.
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    CRect rect;
    GetClientRect(&rect);
    rect.right -= kArrowColumn;
    if (!m_edit.Create(WS_CHILD | WS_VISIBLE | ES_NUMBER | ES_AUTOHSCROLL, rect, this, kEditId)) return -1;
    m_edit.SetSel(0, 0);
    if (CFont* font = COptionTree::GetSharedFont()) m_edit.SetFont(font);
    m_edit.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
    m_edit.SetOwner(this);
    int delay = 0;
    // The arrows follow the user's keyboard settings. The delay setting runs from 0 to 3, giving
    // 250 to 1000 milliseconds before the first repeat; 500 is used if the query fails.
    m_nFirstDelay = ::SystemParametersInfoA(SPI_GETKEYBOARDDELAY, 0, &delay, 0) ? (delay + 1) * 250 : 500;
    DWORD speed = 0;
    // A speed of 0 repeats every 400 milliseconds and the fastest, 31, every 28, because 400 - 31
    // * 12 = 28.
    m_nRepeat = ::SystemParametersInfoA(SPI_GETKEYBOARDSPEED, 0, &speed, 0) ? 400 - speed * 12 : 200;
    return 0;
}

void COptionTreeSpinnerButton::OnDestroy() {
    if (m_edit.GetSafeHwnd()) m_edit.DestroyWindow();
    CWnd::OnDestroy();
}

void COptionTreeSpinnerButton::PlaceEdit() {
    // Move and size messages can arrive while the edit does not exist yet, during creation, or no
    // longer exists.
    if (!m_edit.GetSafeHwnd()) return;
    CRect rect;
    GetClientRect(&rect);
    // In a client area 100 wide the edit covers 0 to 83, and the remaining 17 pixels belong to the
    // arrows.
    rect.right -= kArrowColumn;
    m_edit.SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
}

void COptionTreeSpinnerButton::OnMove(int x, int y) {
    PlaceEdit();
    CWnd::OnMove(x, y);
}

void COptionTreeSpinnerButton::OnSize(UINT nType, int cx, int cy) {
    PlaceEdit();
    CWnd::OnSize(nType, cx, cy);
}

BOOL COptionTreeSpinnerButton::OnEraseBkgnd(CDC*) {
    // OnPaint fills the whole client area, so erasing first would only add flicker.
    return 0;
}

void COptionTreeSpinnerButton::OnPaint() {
    CPaintDC paint(this);
    if (!m_pTree) return;
    CRect client;
    GetClientRect(&client);
    COptionTreeMemDC dc(&paint, client);
    // Press tests clicks against these rectangles, so they must match what is drawn. In a client
    // area 100 wide and 21 high, both arrows span 83 to 98, the upper from 0 to 10 and the lower
    // from 10 to 21.
    m_rcUp.SetRect(client.right - kArrowColumn, 0, client.right - 2, client.Height() / 2);
    m_rcDown.SetRect(client.right - kArrowColumn, client.Height() / 2, client.right - 2, client.bottom);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    const double value = GetValue();
    const bool wrap = IsOption(OTSI_WRAP) != 0;
    UINT up = DFCS_SCROLLUP, down = DFCS_SCROLLDOWN;
    // An arrow at its limit is drawn inactive even while pressed. With wrapping there is always a
    // next value, so neither arrow is greyed.
    if (!wrap && value >= m_upper) up |= DFCS_INACTIVE;
    else if (m_bUpPressed)
        up |= DFCS_PUSHED;
    if (!wrap && value <= m_lower) down |= DFCS_INACTIVE;
    else if (m_bDownPressed)
        down |= DFCS_PUSHED;
    CRect upRect = m_rcUp, downRect = m_rcDown;
    dc.DrawFrameControl(&upRect, DFC_SCROLL, up);
    dc.DrawFrameControl(&downRect, DFC_SCROLL, down);
}

// Does one step for the arrow under the point, both for the first click and for each timer tick. A
// point outside both arrows leaves the two flags clear and changes nothing.
void COptionTreeSpinnerButton::Press(CPoint point) {
    m_bUpPressed = m_bDownPressed = 0;
    // Kept for OnTimer, which has no mouse position of its own.
    m_ptPress = point;
    if (m_rcUp.PtInRect(point)) {
        m_bUpPressed = 1;
        StepUp();
    } else if (m_rcDown.PtInRect(point)) {
        m_bDownPressed = 1;
        StepDown();
    }
}

void COptionTreeSpinnerButton::OnLButtonDown(UINT nFlags, CPoint point) {
    Press(point);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The repeat runs while the button is held: with the mouse captured the
    // release ends it wherever it happens.
    SetCapture();
    // The first wait is the longer one, so a short click makes a single step. Phase 1 tells
    // OnTimer that this wait is still running.
    SetTimer(kRepeatTimer, m_nFirstDelay);
    m_nTimerPhase = 1;
    m_bTimer = TRUE;
    CWnd::OnLButtonDown(nFlags, point);
}

void COptionTreeSpinnerButton::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kRepeatTimer) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    if (m_nTimerPhase == 1) {
        // Setting a timer with the same id replaces the old one, so the first tick changes the
        // interval from the initial delay to the repeat rate.
        SetTimer(kRepeatTimer, m_nRepeat);
        m_nTimerPhase = 0;
    }
    // Repeats at the point first pressed, not at the present mouse position, so sliding off the
    // arrow does not stop the stepping.
    Press(m_ptPress);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// The common end of a repeat, whether by release, lost capture or cancelled mode. The redraw shows
// the arrows raised again.
void COptionTreeSpinnerButton::StopRepeat() {
    KillTimer(kRepeatTimer);
    m_bTimer = FALSE;
    m_nTimerPhase = 0;
    m_bUpPressed = m_bDownPressed = 0;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void COptionTreeSpinnerButton::OnLButtonUp(UINT nFlags, CPoint point) {
    // Comes before the capture is released: releasing it triggers OnCaptureChanged, which then
    // finds m_bTimer already FALSE and does not stop the repeat a second time.
    StopRepeat();
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    CWnd::OnLButtonUp(nFlags, point);
}

void COptionTreeSpinnerButton::OnCaptureChanged(CWnd* pWnd) {
    // If another window takes the capture, the button release may never arrive here, and the timer
    // would go on stepping.
    if (m_bTimer && (!pWnd || AfxGetSafeHwnd(pWnd) != m_hWnd)) StopRepeat();
    CWnd::OnCaptureChanged(pWnd);
}

void COptionTreeSpinnerButton::OnCancelMode() {
    if (m_bTimer) StopRepeat();
    // The capture is given up only if this window holds it, so that of another window is left
    // alone.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    CWnd::OnCancelMode();
}

LRESULT COptionTreeSpinnerButton::OnEditChanged(WPARAM, LPARAM) {
    // A typed value can reach or leave a limit, which changes whether an arrow is drawn inactive.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return 0;
}

LRESULT COptionTreeSpinnerButton::OnEditUp(WPARAM, LPARAM) {
    StepUp();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return 0;
}

LRESULT COptionTreeSpinnerButton::OnEditDown(WPARAM, LPARAM) {
    StepDown();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return 0;
}

// ---- item ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COptionTreeSpinnerItem, COptionTreeWindowItem<COptionTreeSpinnerButton>)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_MESSAGE(WM_OTSPIN_EDITLOST, OnEditLost)
END_MESSAGE_MAP()

COptionTreeSpinnerItem::COptionTreeSpinnerItem() {
    SetItemKind(OT_ITEM_SPINNER);
}

int COptionTreeSpinnerItem::CreateWindowItem(DWORD dwOptions, double value, double lower, double upper) {
    COptionTree* tree = GetTree();
    if (!tree || m_hWnd) return 0;
    // Must come before SetValue, which does nothing until the edit has been created along with the
    // window.
    if (!CreateValueWindow()) return 0;
    m_dwOptions = dwOptions;
    SetRange(lower, upper);
    SetValue(value);
    // Set last: OnPaint draws nothing without a tree, so the first picture already has the
    // options, range and value.
    COptionTreeSpinnerButton::SetTree(tree);
    return 1;
}

void COptionTreeSpinnerItem::DrawValue(CDC* pDC, const RECT* valueRect) {
    // While the row has the focus the live window shows the value, and drawing here would hide it.
    if (m_bFocus || !GetTree() || !m_hWnd) return;
    SetWindowPos(nullptr, valueRect->left, valueRect->top, valueRect->right - valueRect->left,
                 valueRect->bottom - valueRect->top, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    DrawValueText(pDC, valueRect, GetText());
}

void COptionTreeSpinnerItem::ActivateWindow() {
    ShowWithFocus();
}

void COptionTreeSpinnerItem::OnSetFocus(CWnd* pOldWnd) {
    m_bFocus = 1;
    COptionTreeSpinnerButton::OnSetFocus(pOldWnd);
}

void COptionTreeSpinnerItem::OnKillFocus(CWnd* pNewWnd) {
    // Focus moving into the spinner's own edit is still editing, so it must not end the row's
    // focus or commit.
    if (FocusStaysInTree(pNewWnd) && AfxGetSafeHwnd(pNewWnd) != m_edit.GetSafeHwnd()) {
        // Cleared before the commit because DrawValue skips the row while it is set; a redraw
        // during the commit can then show the text.
        m_bFocus = 0;
        CommitChanges();
    }
    COptionTreeSpinnerButton::OnKillFocus(pNewWnd);
}

// Handles the message posted by the edit when focus goes anywhere but the spinner window. Unlike
// OnKillFocus it does not ask whether the focus stayed in the tree.
LRESULT COptionTreeSpinnerItem::OnEditLost(WPARAM, LPARAM) {
    m_bFocus = 0;
    CommitChanges();
    return 0;
}
