// The MDI frame and child, and the mini frames of floating bars.
#include "afxext.h"

#include "afximpl.h"

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CMiniFrameWnd)

// The frame class when none is given; when it cannot be registered the
// object ends (PostNcDestroy) and the result is null.
static LPCSTR FrameClassOrEnd(CFrameWnd* pFrame) {
    if (AfxDeferRegisterFrameClass()) return AFX_WNDFRAMEORVIEW;
    // No window exists yet, so no WM_NCDESTROY will arrive to end the object; the call is made by
    // hand. After a null result the callers return at once without touching a member.
    static_cast<CWnd*>(pFrame)->PostNcDestroy();
    return nullptr;
}

// ---------------------------------------------------------------------------
// CMDIFrameWnd

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*) {
    // The window list goes under the last popup of the menu bar, as usual.
    HMENU bar = ::GetMenu(m_hWnd);
    // With a bar of File, Edit and Window, n is 3 and the popup at position 2 takes the window
    // list. Without a bar, n is 0 and the list is left out.
    int n = bar ? ::GetMenuItemCount(bar) : 0;
    CLIENTCREATESTRUCT ccs = {};
    ccs.hWindowMenu = n > 0 ? ::GetSubMenu(bar, n - 1) : nullptr;
    // The MDI client numbers its children upwards from this id, so menu commands must stay out of
    // that range.
    ccs.idFirstChild = AFX_IDM_FIRST_MDICHILD;
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    m_hWndMDIClient = ::CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                                        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS |
                                            WS_VSCROLL | WS_HSCROLL | MDIS_ALLCHILDSTYLES,
                                        0, 0, rc.right, rc.bottom, m_hWnd,
                                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)),
                                        AfxGetInstanceHandle(), &ccs);
    return m_hWndMDIClient != nullptr;
}

// DefFrameProc takes the place of DefWindowProc because it also serves the window list and the MDI
// client, for which it needs the client's handle.
LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefFrameProcA(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                             CCreateContext* pContext) {
    // After a failure the object may already have ended, so no member is set then.
    if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext)) return FALSE;
    // The menu shown while no child is active.
    m_hMenuDefault = ::GetMenu(m_hWnd);
    return TRUE;
}

// The client answers with the child's handle and writes the maximized flag through lParam. Without
// a client the flag is still set, to FALSE. Only permanent objects count, so a child without a C++
// object gives null.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const {
    BOOL maximized = FALSE;
    HWND h = m_hWndMDIClient ? reinterpret_cast<HWND>(::SendMessageA(m_hWndMDIClient, WM_MDIGETACTIVE, 0,
                                                                     reinterpret_cast<LPARAM>(&maximized)))
                             : nullptr;
    if (pbMaximized) *pbMaximized = maximized;
    CWnd* pWnd = h ? FromHandlePermanent(h) : nullptr;
    return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)) ? static_cast<CMDIChildWnd*>(pWnd) : nullptr;
}

// MDI keys such as Ctrl+F4 and Ctrl+F6 are tried before the base class sees the message, and a key
// used here goes no further.
BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg) {
    if (m_hWndMDIClient && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST &&
        ::TranslateMDISysAccel(m_hWndMDIClient, pMsg))
        return TRUE;
    return CFrameWnd::PreTranslateMessage(pMsg);
}

// The active child gets the first chance at a command; the frame handles only what the child
// leaves.
BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    CMDIChildWnd* active = MDIGetActive();
    if (active && active->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---------------------------------------------------------------------------
// CMDIChildWnd

BOOL CMDIChildWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext) {
    // Without a given parent, the main window serves, provided it is an MDI frame.
    if (!pParentWnd) {
        CWnd* main = AfxGetMainWnd();
        if (main && main->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
            pParentWnd = static_cast<CMDIFrameWnd*>(main);
    }
    if (!pParentWnd || !pParentWnd->m_hWndMDIClient) {
        PostNcDestroy();
        return FALSE;
    }
    if (!lpszClassName && !(lpszClassName = FrameClassOrEnd(this))) return FALSE;
    m_strTitle = lpszWindowName;
    // With CW_USEDEFAULT in left, right - left would be meaningless and could overflow, so the
    // default is passed on for the size too. Otherwise {10, 20, 210, 170} gives position 10, 20
    // and size 200 by 150.
    const bool byDefault = rect.left == CW_USEDEFAULT;
    MDICREATESTRUCTA mcs = {};
    mcs.szClass = lpszClassName;
    mcs.szTitle = lpszWindowName;
    mcs.hOwner = AfxGetInstanceHandle();
    mcs.x = rect.left;
    mcs.y = rect.top;
    mcs.cx = byDefault ? CW_USEDEFAULT : rect.right - rect.left;
    mcs.cy = byDefault ? CW_USEDEFAULT : rect.bottom - rect.top;
    // The child is created hidden and unmaximized; both bits of dwStyle are applied at the end.
    // WS_MAXIMIZE without WS_VISIBLE therefore has no effect.
    mcs.style = dwStyle & ~(WS_MAXIMIZE | WS_VISIBLE);
    // In WM_CREATE, lpCreateParams points to this MDICREATESTRUCT, not to the context itself, so a
    // reader has to go through its lParam.
    mcs.lParam = reinterpret_cast<LPARAM>(pContext);
    // The MDI client creates the window while it handles WM_MDICREATE, so the hook must be set
    // just before the send and ended just after it.
    AfxHookWindowCreate(this);
    HWND hWnd = reinterpret_cast<HWND>(
        ::SendMessageA(pParentWnd->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    if (!AfxEndWindowCreate(this, hWnd)) return FALSE;
    if (dwStyle & WS_VISIBLE) {
        ::ShowWindow(hWnd, (dwStyle & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
        ::SendMessageA(pParentWnd->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hWnd), 0);
    }
    return TRUE;
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
    // The child's direct parent is the MDI client; the frame is one level further up.
    HWND client = ::GetParent(m_hWnd);
    CWnd* pWnd = client ? FromHandlePermanent(::GetParent(client)) : nullptr;
    return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? static_cast<CMDIFrameWnd*>(pWnd) : nullptr;
}

// The request goes to the client, not to DestroyWindow, so that the client can update its window
// list and activate another child.
void CMDIChildWnd::MDIDestroy() {
    ::SendMessageA(::GetParent(m_hWnd), WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefMDIChildProcA(m_hWnd, message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// CMiniFrameWnd

BEGIN_MESSAGE_MAP(CMiniFrameWnd, CFrameWnd)
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

BOOL CMiniFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                           CWnd* pParentWnd, UINT nID) {
    if (!lpszClassName && !(lpszClassName = FrameClassOrEnd(this))) return FALSE;
    m_strTitle = lpszWindowName;
    // The same CreateEx argument is a control id for a child window but a menu handle for a popup.
    // Passing nID for a popup would make it a bogus menu, so it is dropped there.
    const bool child = (dwStyle & WS_CHILD) != 0;
    return CreateEx(WS_EX_TOOLWINDOW, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, AfxGetSafeHwnd(pParentWnd),
                    child ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)) : nullptr, nullptr);
}

LRESULT CMiniFrameWnd::OnNcHitTest(CPoint) {
    // The tool window's own caption, borders and buttons, as the system reports them.
    return Default();
}

// ---------------------------------------------------------------------------
// CMiniDockFrameWnd

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CMiniFrameWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

BOOL CMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle) {
    // The frame starts with no size; RecalcLayout later fits it to the bar.
    RECT none = {0, 0, 0, 0};
    if (!CMiniFrameWnd::Create(nullptr, "", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, none,
                               pParent, 0u))
        return FALSE;
    m_pDockBar = new CDockBar(TRUE);
    m_pDockBar->m_bAutoDelete = TRUE;
    if (!m_pDockBar->Create(this, WS_CHILD | WS_VISIBLE | (dwBarStyle & CBRS_ALIGN_ANY),
                            AFX_IDW_DOCKBAR_FLOAT)) {
        // Cleared before the window goes, so a RecalcLayout during destruction returns early.
        m_pDockBar = nullptr;
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

// The size is worked out from the inside: the dock bar's layout gives the client area, and the
// frame is grown around it. If the bar needs 200 by 30 and the borders and caption add 6 and 26,
// the frame becomes 206 by 56 and the bar fills the client area from 0, 0.
void CMiniDockFrameWnd::RecalcLayout(BOOL) {
    if (!m_hWnd || !m_pDockBar || !m_pDockBar->m_hWnd) return;
    CSize size = m_pDockBar->CalcFixedLayout(FALSE, (m_pDockBar->m_dwStyle & CBRS_ORIENT_VERT) == 0);
    RECT r = {0, 0, size.cx, size.cy};
    ::AdjustWindowRectEx(&r, GetStyle(), FALSE, GetExStyle());
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(m_pDockBar->m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMiniDockFrameWnd::OnClose() {
    // Closing a floating bar hides it; it stays with its frame.
    ShowWindow(SW_HIDE);
}
