// A row whose value is an IPv4 address.
#include "propgrid/OptionTreeIPAddressItem.h"

#include <algorithm>
#include <vector>

#include "propgrid/OptionTree.h"
#include "propgrid/OptionTreeMemDC.h"

namespace {
// Edits an IPv4 address in four boxes over a row and draws it as dotted text while the row is not
// being edited. The control's own edit windows are subclassed on creation, placed side by side by
// LayoutFields, and report focus changes and field jumps through messages. Focus moving between
// the boxes stays within the item; once it goes elsewhere in the tree, the value is committed.
// m_bFocus decides who draws: DrawValue while it is clear, the live window while it is set.
const int kFieldGap = 5;
}  // namespace

BEGIN_MESSAGE_MAP(COptionTreeIPAddressItem, COptionTreeWindowItem<CIPAddressCtrl>)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_OTEDIT_KILLFOCUS, OnFieldKillFocus)
    ON_MESSAGE(WM_OTEDIT_NEXTFIELD, OnFieldNext)
END_MESSAGE_MAP()

COptionTreeIPAddressItem::COptionTreeIPAddressItem() {
    SetItemKind(OT_ITEM_IPADDRESS);
}

// The index runs from 0 to 3 and is not checked.
COptionTreeInPlaceEdit& COptionTreeIPAddressItem::Field(int index) {
    COptionTreeInPlaceEdit* fields[] = {&m_edit1, &m_edit2, &m_edit3, &m_edit4};
    return *fields[index];
}

// Null is ruled out first: a box without a window also has a null handle and would match it.
BOOL COptionTreeIPAddressItem::IsField(HWND hwnd) const {
    return hwnd && (hwnd == m_edit1.GetSafeHwnd() || hwnd == m_edit2.GetSafeHwnd() ||
                    hwnd == m_edit3.GetSafeHwnd() || hwnd == m_edit4.GetSafeHwnd());
}

int COptionTreeIPAddressItem::CreateIPAddressItem(DWORD dwStyle) {
    COptionTree* tree = GetTree();
    if (!tree || m_hWnd) return 0;
    const CRect rect = GetValueRect();
    const BOOL created =
        CIPAddressCtrl::Create(dwStyle | WS_CHILD | WS_VISIBLE, rect, tree->GetListWindow(), static_cast<UINT>(GetId()));
    if (!created) return created;
    SetFont(COptionTree::GetSharedFont(), TRUE);
    SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW | SWP_NOZORDER);
    // The window stays hidden until the row is activated; until then DrawValue shows the value.
    ShowWindow(SW_HIDE);

    // Bound by position, leftmost to E1: the boxes then show the fields left
    // to right whatever order the control made its edits in.
    std::vector<std::pair<int, HWND>> edits;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char cls[16] = {};
        ::GetClassNameA(child, cls, sizeof(cls));
        // Other kinds of child windows are passed over.
        if (lstrcmpiA(cls, "Edit") != 0) continue;
        CRect r;
        ::GetWindowRect(child, &r);
        edits.emplace_back(r.left, child);
    }
    std::stable_sort(edits.begin(), edits.end(),
                     [](const std::pair<int, HWND>& a, const std::pair<int, HWND>& b) { return a.first < b.first; });
    // Stops at four boxes, and at fewer if the control has fewer edits; the layout skips a box
    // without a window.
    for (size_t i = 0; i < edits.size() && i < 4; ++i) {
        // Subclassing routes the edit's messages through our box class, and the owner set next is
        // the window that handles its focus messages.
        Field(static_cast<int>(i)).SubclassWindow(edits[i].second);
        Field(static_cast<int>(i)).SetOwnerWindow(m_hWnd);
    }
    LayoutFields();
    return created;
}

int COptionTreeIPAddressItem::FieldWidth() const {
    CRect client;
    GetClientRect(&client);
    // The 25 is five gaps of kFieldGap: one before each box and one after the last. A client 225
    // wide gives (225 - 25) / 4 = 50, with boxes at 5, 60, 115 and 170, the last ending at 220.
    // Both numbers must change together.
    return (client.Width() - 25) / 4;
}

void COptionTreeIPAddressItem::LayoutFields() {
    if (!m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    const int w = FieldWidth();
    for (int i = 0; i < 4; ++i) {
        COptionTreeInPlaceEdit& field = Field(i);
        if (field.GetSafeHwnd())
            field.SetWindowPos(nullptr, kFieldGap + i * (w + kFieldGap), 0, w, client.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void COptionTreeIPAddressItem::DrawValue(CDC* pDC, const RECT* valueRect) {
    // While the item has the focus its window is on screen and shows the value itself.
    if (m_bFocus || !GetTree() || !m_hWnd) return;
    // Keeps the hidden window in step with the row, so it is in place when it is next shown.
    SetWindowPos(nullptr, valueRect->left, valueRect->top, valueRect->right - valueRect->left,
                 valueRect->bottom - valueRect->top, SWP_NOACTIVATE | SWP_NOZORDER | SWP_HIDEWINDOW);
    LayoutFields();
    BYTE b0 = 0, b1 = 0, b2 = 0, b3 = 0;
    GetAddress(b0, b1, b2, b3);
    CString text;
    text.Format("%d.%d.%d.%d", b0, b1, b2, b3);
    CFont* oldFont = pDC->SelectObject(COptionTree::GetSharedFont());
    const COLORREF oldText = pDC->SetTextColor(
        ::GetSysColor((IsReadOnly() || !IsTreeEnabled()) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldBack = pDC->SetBkColor(GetValueBackColor());
    CRect rect(*valueRect);
    pDC->DrawText(text, &rect, DT_SINGLELINE | DT_VCENTER);
    pDC->SetBkColor(oldBack);
    pDC->SetBkMode(oldMode);
    pDC->SetTextColor(oldText);
    pDC->SelectObject(oldFont);
}

void COptionTreeIPAddressItem::ActivateWindow() {
    ShowWithFocus();
    LayoutFields();
}

void COptionTreeIPAddressItem::PlaceWindow() {
    // The base class may resize the control, so the boxes are laid out after it.
    COptionTreeWindowItem<CIPAddressCtrl>::PlaceWindow();
    LayoutFields();
}

void COptionTreeIPAddressItem::OnSetFocus(CWnd* pOldWnd) {
    m_bFocus = 1;
    CIPAddressCtrl::OnSetFocus(pOldWnd);
}

void COptionTreeIPAddressItem::OnKillFocus(CWnd* pNewWnd) {
    // Moving into one of our own boxes is not leaving the item, so nothing is committed and
    // m_bFocus stays set.
    if (FocusStaysInTree(pNewWnd) && !IsField(AfxGetSafeHwnd(pNewWnd))) {
        m_bFocus = 0;
        CommitChanges();
    }
    CIPAddressCtrl::OnKillFocus(pNewWnd);
}

BOOL COptionTreeIPAddressItem::OnEraseBkgnd(CDC*) {
    // OnPaint covers the whole client area, so erasing first would just flicker.
    return 0;
}

void COptionTreeIPAddressItem::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    COptionTreeMemDC dc(&paint, client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
    CFont* oldFont = COptionTree::GetSharedFont2() ? dc.SelectObject(COptionTree::GetSharedFont2()) : nullptr;
    const COLORREF oldText = dc.SetTextColor(GetValueTextColor());
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const int w = FieldWidth();
    for (int i = 1; i <= 3; ++i) {
        // Dot i goes into the gap after box i. With boxes 50 wide the dots start at 55, 110 and
        // 165, just where the boxes end. The rectangle starts empty and DT_CALCRECT gives it the
        // dot's size before the real drawing.
        CRect dot(i * (kFieldGap + w), 0, i * (kFieldGap + w), 0);
        dc.DrawText(".", 1, &dot, DT_CALCRECT | DT_SINGLELINE | DT_CENTER);
        dc.DrawText(".", 1, &dot, DT_SINGLELINE | DT_CENTER);
    }
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldText);
    if (oldFont) dc.SelectObject(oldFont);
}

void COptionTreeIPAddressItem::OnDestroy() {
    // The control destroys its edits after this: they must be ours no more.
    for (int i = 0; i < 4; ++i)
        if (Field(i).GetSafeHwnd()) Field(i).UnsubclassWindow();
    // Comes after the boxes have been released, since the control goes on to tear itself down.
    CIPAddressCtrl::OnDestroy();
}

LRESULT COptionTreeIPAddressItem::OnFieldKillFocus(WPARAM wParam, LPARAM) {
    COptionTree* tree = GetTree();
    if (!tree || !m_hWnd) return 0;
    HWND next = reinterpret_cast<HWND>(wParam);
    // wParam is the window that gets the focus. Another box of ours means that editing goes on.
    if (IsField(next)) return 0;
    // Focus going to nothing or to a window outside the tree commits nothing here and leaves
    // m_bFocus set.
    if (next && ::IsChild(tree->GetSafeHwnd(), next)) {
        m_bFocus = 0;
        CommitChanges();
    }
    return 1;
}

LRESULT COptionTreeIPAddressItem::OnFieldNext(WPARAM wParam, LPARAM) {
    HWND from = reinterpret_cast<HWND>(wParam);
    if (!GetTree() || !IsField(from)) return 0;
    // wParam is the box that asks. The loop stops before the last one, which has no successor and
    // keeps the focus, though 1 is still returned.
    for (int i = 0; i < 3; ++i)
        if (Field(i).GetSafeHwnd() == from) {
            Field(i + 1).SetFocus();
            break;
        }
    return 1;
}
