// A row whose value is a link opened with the shell.
#include "propgrid/OptionTreeHyperLinkItem.h"

#include "propgrid/OptionTree.h"
#include "propgrid/OptionTreeMemDC.h"
#include "propgrid/OptionTreeSystem.h"

// Shows a text in a child window over the tree row and opens it with the shell when it is clicked
// or activated. Painting also measures the text into m_rcLink, which the mouse handlers and the
// timer use to tell whether the pointer is on the link. Mouse moves turn the hover look on, and
// the timer turns it off once the pointer has gone. A read-only item is drawn grey and does not
// open.
BEGIN_MESSAGE_MAP(COptionTreeHyperLinkItem, COptionTreeWindowItem<CWnd>)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_KILLFOCUS()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

COptionTreeHyperLinkItem::COptionTreeHyperLinkItem() = default;

COptionTreeHyperLinkItem::~COptionTreeHyperLinkItem() {
    if (m_hCursor) ::DestroyCursor(m_hCursor);
}

// Sets the bits when on is exactly 1; other values, nonzero ones included, clear them.
void COptionTreeHyperLinkItem::SetOption(DWORD dwBit, int on) {
    if (on == 1) m_dwOptions |= dwBit;
    else
        m_dwOptions &= ~dwBit;
}

// Needs a tree and works once: it returns 0 when the window already exists or cannot be made.
int COptionTreeHyperLinkItem::CreateHyperlinkItem(DWORD dwOptions, LPCSTR lpszText, COLORREF crLink,
                                                  COLORREF crHover, COLORREF crVisited) {
    if (!GetTree() || m_hWnd) return 0;
    if (!CreateValueWindow()) return 0;
    CFont* font = COptionTree::GetSharedFont();
    // The underlined font is the shared one with the underline added, so both looks match in face
    // and size.
    LOGFONT lf = {};
    if (font) font->GetLogFont(&lf);
    lf.lfUnderline = 1;
    m_fontUnderline.DeleteObject();
    m_fontUnderline.CreateFontIndirect(&lf);
    m_crLink = crLink;
    m_crHover = crHover;
    m_crVisited = crVisited;
    m_strText = lpszText;
    m_dwOptions = dwOptions;
    LoadHandCursor();
    return 1;
}

void COptionTreeHyperLinkItem::LoadHandCursor() {
    // A cursor given earlier through SetLinkCursor is kept.
    if (m_hCursor) return;
    char path[MAX_PATH + 16] = {};
    const UINT n = ::GetWindowsDirectoryA(path, MAX_PATH);
    // The path is at most 259 characters here and the name adds 13, so with the closing null 273
    // of the 276 bytes are used.
    if (n > 0 && n < MAX_PATH) {
        lstrcatA(path, "\\winhlp32.exe");
        if (HMODULE module = ::LoadLibraryA(path)) {
            if (HCURSOR loaded = ::LoadCursorA(module, MAKEINTRESOURCE(106))) {
                // Copied because the loaded cursor belongs to the module, which is freed below.
                m_hCursor = static_cast<HCURSOR>(::CopyIcon(loaded));
                ::DestroyCursor(loaded);
            }
            ::FreeLibrary(module);
        }
    }
    // Without that cursor the pointer would vanish over the link: the
    // system's hand stands in, else the arrow.
    if (!m_hCursor) {
        HCURSOR stock = ::LoadCursor(nullptr, IDC_HAND);
        if (!stock) stock = ::LoadCursor(nullptr, IDC_ARROW);
        // A copy again, so that the destructor can destroy m_hCursor without touching the system's
        // cursor.
        if (stock) m_hCursor = static_cast<HCURSOR>(::CopyIcon(stock));
    }
}

// The item takes ownership of the cursor and destroys it later, so the caller must not. Null
// brings the default hand back.
void COptionTreeHyperLinkItem::SetLinkCursor(HCURSOR hCursor) {
    if (m_hCursor) ::DestroyCursor(m_hCursor);
    m_hCursor = hCursor;
    if (!m_hCursor) LoadHandCursor();
}

void COptionTreeHyperLinkItem::Open() {
    OptionTreeShellExecute(nullptr, "open", m_strText, nullptr, nullptr, SW_SHOW);
}

void COptionTreeHyperLinkItem::Place() {
    if (!m_hWnd) return;
    const CRect rect = GetValueRect();
    MoveWindow(&rect);
}

// Draws nothing into the tree's DC: it moves the window over the row, and the window paints
// itself.
void COptionTreeHyperLinkItem::DrawValue(CDC*, const RECT*) {
    if (GetTree()) Place();
}

void COptionTreeHyperLinkItem::ActivateWindow() {
    if (!m_hWnd) return;
    Place();
    SetFocus();
    // Activating the row is enough to open the link; a read-only item just takes the focus.
    if (!IsReadOnly()) Open();
}

void COptionTreeHyperLinkItem::PlaceWindowHideInactive() {
    Place();
}

void COptionTreeHyperLinkItem::PlaceWindow() {
    Place();
}

void COptionTreeHyperLinkItem::OnTreeNotify(int value) {
    if (m_hWnd) ShowWindow(value == 1 ? SW_SHOW : SW_HIDE);
}

BOOL COptionTreeHyperLinkItem::OnEraseBkgnd(CDC*) {
    // OnPaint fills the whole client area through a memory DC, so erasing first would just
    // flicker.
    return 0;
}

void COptionTreeHyperLinkItem::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    COptionTreeMemDC dc(&paint, client);
    CBrush* oldBrush = dc.SelectObject(CBrush::FromHandle(::GetSysColorBrush(COLOR_WINDOW)));
    dc.PatBlt(0, 0, client.Width(), client.Height(), PATCOPY);

    const bool underline = (m_dwOptions & OTHL_UNDERLINE) || ((m_dwOptions & OTHL_UNDERLINE_HOVER) && m_bHover);
    CFont* font = underline && m_fontUnderline.GetSafeHandle() ? &m_fontUnderline : COptionTree::GetSharedFont();
    CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldBack = dc.SetBkColor(GetValueBackColor());
    COLORREF text = m_crLink;
    // Read-only wins over hover, and hover over visited.
    if (IsReadOnly()) text = ::GetSysColor(COLOR_GRAYTEXT);
    else if (m_bHover && (m_dwOptions & OTHL_USE_HOVER))
        text = m_crHover;
    else if (m_bVisited && (m_dwOptions & OTHL_USE_VISITED))
        text = m_crVisited;
    const COLORREF oldText = dc.SetTextColor(text);
    CRect rect = client;
    dc.DrawText(m_strText, &rect, DT_SINGLELINE | DT_VCENTER);
    CRect measured = client;
    // Measured while the drawing font is still selected. DT_CALCRECT draws nothing and shrinks the
    // rectangle to the text: 80 pixels of text in a client 200 wide leave 80, so a click to the
    // right of it misses the link.
    dc.DrawText(m_strText, &measured, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT);
    m_rcLink = measured;

    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBack);
    dc.SetBkMode(oldMode);
    if (oldFont) dc.SelectObject(oldFont);
    dc.SelectObject(oldBrush);
}

void COptionTreeHyperLinkItem::OnLButtonUp(UINT nFlags, CPoint point) {
    if (!IsReadOnly()) {
        KillTimer(kHoverTimer);
        if (m_rcLink.PtInRect(point)) {
            m_bVisited = 1;
            Open();
            // Restarted so that the hover look ends if the pointer leaves while the target is
            // opening.
            SetTimer(kHoverTimer, 100, nullptr);
        }
        Invalidate();
        UpdateWindow();
    }
    CWnd::OnLButtonUp(nFlags, point);
}

void COptionTreeHyperLinkItem::OnMouseMove(UINT nFlags, CPoint point) {
    if (!IsReadOnly()) {
        m_bHover = 0;
        KillTimer(kHoverTimer);
        if (m_rcLink.PtInRect(point)) {
            m_bHover = 1;
            if (m_hCursor) ::SetCursor(m_hCursor);
            // No mouse move arrives once the pointer has left the window, so a check every 100 ms
            // finds out. Each move restarts the wait.
            SetTimer(kHoverTimer, 100, nullptr);
        }
        Invalidate();
        UpdateWindow();
    }
    CWnd::OnMouseMove(nFlags, point);
}

void COptionTreeHyperLinkItem::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kHoverTimer) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        CRect screen = m_rcLink;
        // The cursor position is in screen coordinates, so the link rectangle is converted before
        // the test.
        ClientToScreen(&screen);
        if (!screen.PtInRect(cursor)) {
            KillTimer(kHoverTimer);
            m_bHover = 0;
            Invalidate();
            UpdateWindow();
        }
    }
    CWnd::OnTimer(nIDEvent);
}

void COptionTreeHyperLinkItem::OnKillFocus(CWnd* pNewWnd) {
    if (FocusStaysInTree(pNewWnd)) {
        m_bFocus = 0;
        CommitChanges();
    }
    CWnd::OnKillFocus(pNewWnd);
}

void COptionTreeHyperLinkItem::OnSetFocus(CWnd* pOldWnd) {
    m_bFocus = 1;
    CWnd::OnSetFocus(pOldWnd);
}
