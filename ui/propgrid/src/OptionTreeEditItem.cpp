/*
 * Lets a row's value be typed into an edit control, with multi-line, password and numeric modes
 * held in m_dwOptions. CreateWindowItem builds the control hidden, ActivateWindow shows it, and
 * DrawValue paints the text while m_bFocus is clear. Enter or a loss of focus can end in
 * CommitChanges. The typed getters and setters work on the control's text, so they need the window
 * to exist.
 */
#include "propgrid/OptionTreeEditItem.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "propgrid/OptionTree.h"

namespace {

const char kDigits[] = "1234567890";
// Signs not listed here pass IsNumeric: "12.5" counts as numeric, while "12a" and "1,000" do not.
const char kRejected[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ`~[]{}-_=+\\|'/?>,<";
static_assert(sizeof(kRejected) - 1 == 70, "52 letters and 18 signs");

}  // namespace

BEGIN_MESSAGE_MAP(COptionTreeEditItem, COptionTreeWindowItem<CEdit>)
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

COptionTreeEditItem::COptionTreeEditItem() {
    SetItemKind(OT_ITEM_EDIT);
}

BOOL COptionTreeEditItem::CreateWindowItem(DWORD options, DWORD extraStyle) {
    COptionTree* tree = GetTree();
    if (!tree || m_hWnd) return FALSE;
    DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    if (options & OTEI_MULTILINE) style |= ES_MULTILINE;
    if (options & OTEI_PASSWORD) style |= ES_PASSWORD;
    if (options & OTEI_NUMERIC) style |= ES_NUMBER;
    if (extraStyle) style |= extraStyle;
    const CRect value = GetValueRect();
    if (!CEdit::Create(style, value, tree->GetListWindow(), static_cast<UINT>(GetId()))) return FALSE;
    SetFont(COptionTree::GetSharedFont());
    ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
    // Replaces any options set before the window existed.
    m_dwOptions = options;
    SetSel(0, 0);
    if (options & OTEI_MULTILINE) SetHeight(75);
    MoveWindow(&value, TRUE);
    ShowWindow(SW_HIDE);
    return TRUE;
}

void COptionTreeEditItem::SetOption(DWORD bits, int on) {
    // Exactly 1 sets the bits; any other value, even a nonzero one, clears them.
    if (on == 1) {
        m_dwOptions |= bits;
    } else {
        m_dwOptions &= ~bits;
    }
    ApplyOptions();
}

// The edit control reads ES_PASSWORD and ES_MULTILINE only when it is created:
// the password character is switched by message, and a change of the line mode
// makes a new edit that keeps everything the user sees.
void COptionTreeEditItem::ApplyOptions() {
    const BOOL multi = (m_dwOptions & OTEI_MULTILINE) != 0;
    // Label position and height need no window, so they are updated even when there is none yet.
    SetLabelAtTop(multi ? 1 : 0);
    SetHeight(multi ? 75 : 21);
    if (!m_hWnd) return;

    const DWORD style = GetStyle();
    DWORD wanted = style & ~(ES_MULTILINE | ES_PASSWORD | ES_NUMBER);
    if (multi) wanted |= ES_MULTILINE;
    if (m_dwOptions & OTEI_PASSWORD) wanted |= ES_PASSWORD;
    if (m_dwOptions & OTEI_NUMERIC) wanted |= ES_NUMBER;
    if ((style & ES_MULTILINE) != (wanted & ES_MULTILINE)) {
        RecreateEdit(wanted);
    } else {
        // Touches just the bits that differ: turning numeric mode off removes ES_NUMBER and adds
        // nothing.
        ModifyStyle(style & ~wanted, wanted & ~style);
    }
    SetPasswordChar((m_dwOptions & OTEI_PASSWORD) ? '*' : 0);
    Invalidate();
}

// Text, place, font and focus state are all read before DestroyWindow, because the old handle
// cannot be asked afterwards.
void COptionTreeEditItem::RecreateEdit(DWORD style) {
    CString text;
    GetWindowText(text);
    CRect place;
    GetWindowRect(&place);
    CWnd* parent = CWnd::GetParent();
    parent->ScreenToClient(&place);
    const BOOL visible = IsWindowVisible();
    const BOOL focused = (::GetFocus() == m_hWnd);
    const UINT id = static_cast<UINT>(GetDlgCtrlID());
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    const int focusFlag = m_bFocus;

    DestroyWindow();
    // Created without WS_VISIBLE so that the new edit appears only after its font, text and place
    // are restored.
    if (!CEdit::Create((style & ~WS_VISIBLE) | WS_CHILD, place, parent, id)) return;
    ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetWindowText(text);
    MoveWindow(&place, FALSE);
    if (visible) ShowWindow(SW_SHOW);
    // Destroying a focused edit can run OnKillFocus, which may clear m_bFocus, so the saved value
    // is put back.
    m_bFocus = focusFlag;
    if (focused) SetFocus();
}

BOOL COptionTreeEditItem::IsNumeric(const CString& text) {
    const char* s = text;
    // Needs at least one digit and no rejected character, so an empty text fails.
    return strpbrk(s, kDigits) != nullptr && strpbrk(s, kRejected) == nullptr;
}

BOOL COptionTreeEditItem::ReadNumericText(CString& text) {
    if (!m_hWnd) return FALSE;
    GetWindowText(text);
    // Without OTEI_NUMERIC even "42" gives FALSE, though text is still filled in.
    return (m_dwOptions & OTEI_NUMERIC) && IsNumeric(text);
}

BOOL COptionTreeEditItem::GetEditDouble(double& value) {
    // A failed read leaves 0 in value, not what the caller had there.
    value = 0;
    CString text;
    if (!ReadNumericText(text)) return FALSE;
    value = atof(text);
    return TRUE;
}

BOOL COptionTreeEditItem::GetEditFloat(float& value) {
    double number = 0;
    const BOOL ok = GetEditDouble(number);
    value = static_cast<float>(number);
    return ok;
}

BOOL COptionTreeEditItem::GetEditLong(long& value) {
    value = 0;
    CString text;
    if (!ReadNumericText(text)) return FALSE;
    // Conversion stops at the first character that is not part of a whole number, so "12.5" gives
    // 12.
    value = atol(text);
    return TRUE;
}

BOOL COptionTreeEditItem::GetEditInt(int& value) {
    long number = 0;
    const BOOL ok = GetEditLong(number);
    value = static_cast<int>(number);
    return ok;
}

BOOL COptionTreeEditItem::GetEditDword(DWORD& value) {
    long number = 0;
    const BOOL ok = GetEditLong(number);
    value = static_cast<DWORD>(number);
    return ok;
}

void COptionTreeEditItem::SetText(const char* format, ...) {
    if (!m_hWnd) return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    // Longer results are cut to 511 characters plus the terminating zero; the largest double, 309
    // digits under "%.0f", still fits.
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    SetWindowText(buffer);
}

void COptionTreeEditItem::SetEditDouble(double value) {
    // Rounds to a whole number: 2.7 is written as "3".
    SetText("%.0f", value);
}
void COptionTreeEditItem::SetEditFloat(float value) {
    SetText("%.0f", static_cast<double>(value));
}
void COptionTreeEditItem::SetEditInt(int value) {
    SetText("%d", value);
}
void COptionTreeEditItem::SetEditLong(long value) {
    SetText("%ld", value);
}
void COptionTreeEditItem::SetEditDword(DWORD value) {
    SetText("%lu", static_cast<unsigned long>(value));
}

void COptionTreeEditItem::DrawValue(CDC* pDC, const RECT* valueRect) {
    if (m_bFocus || !GetTree() || !m_hWnd) return;
    PlaceWindow();
    CString text;
    GetWindowText(text);
    // One asterisk per character, so the painted row does not reveal the password that
    // GetWindowText returned.
    if (m_dwOptions & OTEI_PASSWORD) text = CString('*', text.GetLength());
    const ValueDCState saved = PrepareValueDC(pDC);
    CRect rect(*valueRect);
    // DT_VCENTER works only together with DT_SINGLELINE; multi-line text starts at the top and
    // keeps its line breaks.
    pDC->DrawText(text, &rect, (m_dwOptions & OTEI_MULTILINE) ? 0 : (DT_SINGLELINE | DT_VCENTER));
    RestoreValueDC(pDC, saved);
}

void COptionTreeEditItem::ActivateWindow() {
    if (!m_hWnd) return;
    ShowWindow(SW_SHOW);
    SetSel(0, 0);
    PlaceWindow();
    // Runs OnSetFocus, which sets m_bFocus and so stops DrawValue from painting over the edit.
    SetFocus();
}

UINT COptionTreeEditItem::OnGetDlgCode() {
    // Without this flag a dialog would handle Enter itself and OnKeyDown would not see it.
    return CEdit::OnGetDlgCode() | DLGC_WANTALLKEYS;
}

void COptionTreeEditItem::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // Enter commits but leaves the focus here; with ES_WANTRETURN it goes on to the edit as
    // ordinary input.
    if (nChar == VK_RETURN && m_hWnd && !(GetStyle() & ES_WANTRETURN)) {
        CommitChanges();
        return;
    }
    CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

void COptionTreeEditItem::OnSetFocus(CWnd* pOldWnd) {
    m_bFocus = 1;
    CEdit::OnSetFocus(pOldWnd);
}

void COptionTreeEditItem::OnKillFocus(CWnd* pNewWnd) {
    if (FocusStaysInTree(pNewWnd)) {
        m_bFocus = 0;
        CommitChanges();
    }
    CEdit::OnKillFocus(pNewWnd);
}
