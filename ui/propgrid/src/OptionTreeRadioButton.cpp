/*
 * Keeps a singly linked list of options and shows them as a column of radio buttons. Painting goes
 * through an off-screen DC into DrawOptions, which also stores in each node the rectangle that a
 * click is later tested against, so a click finds nothing until the window has painted once. A
 * click clears the other checks before setting its own, and the list owns its nodes until the
 * destructor frees them.
 */
#include "propgrid/OptionTreeRadioButton.h"

#include "propgrid/OptionTree.h"
#include "propgrid/OptionTreeMemDC.h"

BEGIN_MESSAGE_MAP(COptionTreeRadioButton, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONUP()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

COptionTreeRadioButton::~COptionTreeRadioButton() {
    while (m_pFirst) {
        OptionTreeRadioNode* next = m_pFirst->next;
        delete m_pFirst;
        m_pFirst = next;
    }
}

void COptionTreeRadioButton::AddOption(CString text, int checked) {
    OptionTreeRadioNode* node = new OptionTreeRadioNode;
    node->text = text;
    node->checked = checked;
    // Walks by the address of the link rather than by node, so an empty list needs no special
    // case: the first node is then stored straight into m_pFirst. Other checks are left alone
    // here.
    OptionTreeRadioNode** link = &m_pFirst;
    while (*link)
        link = &(*link)->next;
    *link = node;
}

OptionTreeRadioNode* COptionTreeRadioButton::GetRadioNode(int index) const {
    // Without this test a negative index would skip the loop and return the first node. An index
    // past the end returns null.
    if (index < 0) return nullptr;
    OptionTreeRadioNode* node = m_pFirst;
    while (node && index-- > 0)
        node = node->next;
    return node;
}

OptionTreeRadioNode* COptionTreeRadioButton::FindOption(CString text) const {
    for (OptionTreeRadioNode* node = m_pFirst; node; node = node->next) {
        // The comparison is case-sensitive, and with duplicate texts the first one added wins.
        if (node->text == text) return node;
    }
    return nullptr;
}

void COptionTreeRadioButton::UncheckAll() {
    for (OptionTreeRadioNode* node = m_pFirst; node; node = node->next)
        node->checked = 0;
}

int COptionTreeRadioButton::GetCheckedIndex() const {
    int index = 0;
    for (OptionTreeRadioNode* node = m_pFirst; node; node = node->next, ++index) {
        if (node->checked == 1) return index;
    }
    return -1;
}

int COptionTreeRadioButton::GetOptionCount() const {
    int count = 0;
    for (OptionTreeRadioNode* node = m_pFirst; node; node = node->next)
        ++count;
    return count;
}

void COptionTreeRadioButton::DrawOptions(CDC* pDC, const CRect& area, BOOL flat) {
    int y = area.top;
    for (OptionTreeRadioNode* node = m_pFirst; node; node = node->next) {
        // Rows are 16 pixels apart: with area.top 0 the first button spans 2 to 16 and the second
        // 18 to 32.
        const int top = y + 2;
        CRect button(area.left, top, area.left + 14, top + 14);
        pDC->DrawFrameControl(
            &button, DFC_BUTTON,
            DFCS_BUTTONRADIO | (node->checked == 1 ? DFCS_CHECKED : 0) | (flat ? DFCS_FLAT : 0));
        CRect text(area.left + 19, top, area.right, top + 14);
        pDC->DrawText(node->text, &text, DT_SINGLELINE | DT_VCENTER);
        // Hit rectangles are recorded only for the control's own window. A flat drawing uses the
        // coordinates of another DC, which would spoil the click test.
        if (!flat) {
            CRect measured = text;
            pDC->DrawText(node->text, &measured, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT);
            node->hit.SetRect(area.left, top, measured.right, top + 14);
        }
        y = top + 14;
    }
}

BOOL COptionTreeRadioButton::OnEraseBkgnd(CDC*) {
    return FALSE;
}

void COptionTreeRadioButton::OnPaint() {
    // Constructed before the early returns because it validates the update region; otherwise
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (!m_pTree) return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) return;
    // Declared after dc, so it is destroyed first and copies its picture while dc still exists.
    COptionTreeMemDC memDC(&dc, client);
    const BOOL enabled = m_pTree->GetSafeHwnd() && m_pTree->IsWindowEnabled();
    memDC.FillRect(&client, CBrush::FromHandle(::GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE)));
    CFont* oldFont = memDC.SelectObject(COptionTree::GetSharedFont());
    memDC.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    memDC.SetBkMode(TRANSPARENT);
    DrawOptions(&memDC, client, FALSE);
    if (oldFont) memDC.SelectObject(oldFont);
}

void COptionTreeRadioButton::OnLButtonUp(UINT nFlags, CPoint point) {
    for (OptionTreeRadioNode* node = m_pFirst; node; node = node->next) {
        if (node->hit.PtInRect(point)) {
            UncheckAll();
            node->checked = 1;
            Invalidate();
            UpdateWindow();
            break;
        }
    }
    CWnd::OnLButtonUp(nFlags, point);
}
