// CWnd: its static members, its message map and the window operations that do more
// than forward to the system.
#include <afxwin.h>

#include "afximpl.h"

// ---------------------------------------------------------------------------
// CWnd

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
// Like wndTop, these wrap the system's special ordering values rather than real windows, for use
// as pWndInsertAfter in SetWindowPos.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// WM_NCDESTROY has to reach OnNcDestroy, which puts back the old window procedure, drops the map
// entry and calls PostNcDestroy.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
ON_WM_SYSCOLORCHANGE()
// The base handlers of the reflected messages: they hand each to the control it is about.
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_DELETEITEM()
ON_WM_COMPAREITEM()
ON_WM_CTLCOLOR()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
END_MESSAGE_MAP()

// ---------------------------------------------------------------------------
// The popup menu being tracked

void AfxSetTrackingMenu(HWND hWndTrack, HMENU hMenuTrack) {
    // Kept per thread, so menus tracked on two threads do not overwrite each other's record.
    AfxThreadState* state = AfxGetThreadState();
    state->hTrackingWindow = hWndTrack;
    state->hTrackingMenu = hMenuTrack;
}

HWND AfxGetTrackingWindow() {
    return AfxGetThreadState()->hTrackingWindow;
}

HMENU AfxGetTrackingMenu() {
    return AfxGetThreadState()->hTrackingMenu;
}

BOOL PASCAL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    const DWORD style = static_cast<DWORD>(::GetWindowLongA(hWnd, GWL_STYLE));
    // Removal comes first, so a bit named in both dwRemove and dwAdd ends up set.
    const DWORD newStyle = (style & ~dwRemove) | dwAdd;
    // FALSE says that the style was already as asked, and the window is then not touched.
    if (style == newStyle) return FALSE;
    ::SetWindowLongA(hWnd, GWL_STYLE, static_cast<LONG>(newStyle));
    // The system caches frame data, so a changed border or caption shows only after a call with
    // SWP_FRAMECHANGED in nFlags. Position, size and order stay as they are.
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL PASCAL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    const DWORD style = static_cast<DWORD>(::GetWindowLongA(hWnd, GWL_EXSTYLE));
    const DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle) return FALSE;
    ::SetWindowLongA(hWnd, GWL_EXSTYLE, static_cast<LONG>(newStyle));
    // As in ModifyStyle, the caller asks for this step by passing flags; with 0 only the style
    // bits change.
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
    for (HWND hChild = ::GetTopWindow(m_hWnd); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        ::SendMessageA(hChild, message, wParam, lParam);
        // A child gets the message before its own children do. Without bDeep only direct children
        // get it.
        if (bDeep && ::GetTopWindow(hChild)) {
            CWnd child(hChild);
            child.SendMessageToDescendants(message, wParam, lParam, TRUE);
            // The temporary object only lends its handle to the recursion and gives it up before
            // its destructor runs.
            child.m_hWnd = nullptr;
        }
    }
}

void CWnd::GetWindowText(CString& rString) const {
    const int n = ::GetWindowTextLengthA(m_hWnd);
    ::GetWindowTextA(m_hWnd, rString.GetBuffer(n), n + 1);
    // The length reported beforehand may be more than the text copied, so the final length is
    // taken from the buffer.
    rString.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
    // Emptied first, so a missing control gives an empty string along with the result 0.
    rString.Empty();
    HWND hItem = ::GetDlgItem(m_hWnd, nID);
    if (!hItem) return 0;
    const int n = ::GetWindowTextLengthA(hItem);
    ::GetWindowTextA(hItem, rString.GetBuffer(n), n + 1);
    rString.ReleaseBuffer();
    return rString.GetLength();
}

// A RECT is laid out as two POINTs, left/top and right/bottom, so the second corner is reached by
// adding 1 to the pointer.
void CWnd::ClientToScreen(LPRECT lpRect) const {
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, AfxGetSafeHwnd(pWndInsertAfter), x, y, cx, cy, nFlags);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    const DWORD style = GetStyle();
    HWND hWndCenter = AfxGetSafeHwnd(pAlternateOwner);
    // A child is centred in its parent, any other window on its owner.
    if (!hWndCenter) hWndCenter = (style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);

    CRect rcArea, rcCenter, rcWindow;
    GetWindowRect(&rcWindow);
    if (style & WS_CHILD) {
        ::GetClientRect(hWndCenter, &rcArea);
        rcCenter = rcArea;
        ::MapWindowPoints(hWndCenter, nullptr, reinterpret_cast<LPPOINT>(&rcArea), 2);
        // Now in screen coordinates, like rcWindow, so the sums below can mix the rectangles.
        rcCenter = rcArea;
    } else {
        // An invisible or minimised owner is no place to centre on: use the screen.
        if (hWndCenter && (!::IsWindowVisible(hWndCenter) || ::IsIconic(hWndCenter))) hWndCenter = nullptr;
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcArea, 0);
        if (hWndCenter)
            ::GetWindowRect(hWndCenter, &rcCenter);
        else
            rcCenter = rcArea;
    }
    // With a centre area from 100 to 500 and a window 200 wide, x is 300 - 100 = 200.
    int x = (rcCenter.left + rcCenter.right) / 2 - rcWindow.Width() / 2;
    int y = (rcCenter.top + rcCenter.bottom) / 2 - rcWindow.Height() / 2;
    if (x + rcWindow.Width() > rcArea.right) x = rcArea.right - rcWindow.Width();
    // The left edge is checked after the right, and the top after the bottom, so a window larger
    // than the area keeps its upper left corner in view.
    if (x < rcArea.left) x = rcArea.left;
    if (y + rcWindow.Height() > rcArea.bottom) y = rcArea.bottom - rcWindow.Height();
    if (y < rcArea.top) y = rcArea.top;
    if (style & WS_CHILD) {
        // SetWindowPos takes a child's position in its parent's client coordinates, so the screen
        // position is converted back.
        POINT pt = {x, y};
        ::ScreenToClient(hWndCenter, &pt);
        x = pt.x;
        y = pt.y;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) {
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
    // The system's call returns the thumb position, where 0 is an ordinary value, so it is not
    // passed on as success or failure.
    return TRUE;
}

int CWnd::GetScrollLimit(int nBar) {
    SCROLLINFO info = {};
    if (!GetScrollInfo(nBar, &info, SIF_RANGE | SIF_PAGE)) return 0;
    // The thumb cannot go beyond nMax - (nPage - 1): a maximum of 99 with a page of 10 gives 90.
    // Without a page size the limit is nMax itself.
    const int page = info.nPage > 0 ? static_cast<int>(info.nPage) - 1 : 0;
    return info.nMax - page;
}

static HWND ParentOrOwner(HWND hWnd) {
    return (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD) ? ::GetParent(hWnd) : ::GetWindow(hWnd, GW_OWNER);
}

CWnd* CWnd::GetTopLevelParent() const {
    HWND hWnd = m_hWnd;
    // Climbs through parents and owners alike, so a control in an owned dialog leads to the window
    // that owns the dialog, or further up.
    for (HWND hNext; hWnd && (hNext = ParentOrOwner(hWnd)) != nullptr;)
        hWnd = hNext;
    return FromHandle(hWnd);
}

CWnd* CWnd::GetParentOwner() const {
    HWND hWnd = m_hWnd;
    // Stops at the first window that is not a child and does not go on to its owner, unlike
    // GetTopLevelParent.
    while (hWnd && (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);
    return FromHandle(hWnd);
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
    return AfxShowMessageBox(m_hWnd, lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}

void CWnd::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    // As CWinApp::OnHelp: there is no help file unless the program names one.
    CWinApp* pApp = AfxGetApp();
    LPCSTR path = pApp ? pApp->m_pszHelpFilePath : nullptr;
    // Without an application object, a path or an existing file, the request is dropped silently.
    if (path && ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) ::WinHelpA(m_hWnd, path, nCmd, dwData);
}

// Does nothing, so a class with no data to exchange need not override it.
void CWnd::DoDataExchange(CDataExchange*) {}
