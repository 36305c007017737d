// CFrameWnd: creation from resources, accelerators, command routing and the
// layout of its bars.
#include "afxext.h"

#include "afximpl.h"

// Builds a frame window from a window class, menu, title and accelerator table, then keeps bars
// and client pane fitted to its client area. LoadFrame leads through Create and CreateFrameEx to
// CreateEx, during which OnCreate makes the client and runs the first layout. Size changes,
// docking and floating all end in RecalcLayout, which reads alignment from each bar's m_dwStyle.
// Commands go to the frame first and then to the thread, and menu items are refreshed along that
// route just before a popup shows. Frames delete themselves in PostNcDestroy, so they must live on
// the heap.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_INITMENUPOPUP()
ON_WM_DESTROY()
END_MESSAGE_MAP()

const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

// Runs again for each frame created without a class of its own and on each LoadFrame, so it relies
// on AfxRegisterClass accepting a name that is already registered.
BOOL AfxDeferRegisterFrameClass() {
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hIcon = ::LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    // A system colour used as a class brush is passed as its index plus one, so that index 0 is
    // not taken for a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = AFX_WNDFRAMEORVIEW;
    return AfxRegisterClass(&wc);
}

// Walks the popup by position and lets pTarget enable, check or change each item through one
// reused CCmdUI. Handlers may add or remove items during the walk, so the count is read again
// after each update.
void AfxUpdateMenuCommands(CCmdTarget* pTarget, HWND hWnd, CMenu* pPopupMenu) {
    if (!pPopupMenu) return;
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    // A popup tracked on its own, such as a context menu, has no menu bar above it and counts as
    // its own parent.
    if (AfxGetTrackingMenu() == pPopupMenu->m_hMenu) {
        state.m_pParentMenu = pPopupMenu;
    } else if (::GetMenu(hWnd)) {
        HWND top = hWnd;
        // Only a top-level window has a menu bar; for a child window GetMenu does not return a
        // usable menu. The climb therefore stops at the first window without WS_CHILD.
        while (::GetWindowLongA(top, GWL_STYLE) & WS_CHILD)
            top = ::GetParent(top);
        HMENU parent = ::GetMenu(top);
        int n = parent ? ::GetMenuItemCount(parent) : 0;
        for (int i = 0; i < n; ++i) {
            if (::GetSubMenu(parent, i) == pPopupMenu->m_hMenu) {
                state.m_pParentMenu = CMenu::FromHandle(parent);
                break;
            }
        }
    }
    state.m_nIndexMax = pPopupMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        // Separators have ID 0 and take no command update.
        if (state.m_nID == 0) continue;
        // GetMenuItemID answers -1 for an item that opens a submenu. Such an item is updated under
        // the ID of the submenu's first entry, and is skipped if that entry is a separator or
        // another submenu.
        if (state.m_nID == static_cast<UINT>(-1)) {
            state.m_pSubMenu = pPopupMenu->GetSubMenu(static_cast<int>(state.m_nIndex));
            if (!state.m_pSubMenu) continue;
            state.m_nID = state.m_pSubMenu->GetMenuItemID(0);
            if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1)) continue;
            // FALSE keeps a submenu item from being disabled merely because no handler is found
            // for its first entry.
            state.DoUpdate(pTarget, FALSE);
        } else {
            state.m_pSubMenu = nullptr;
            // IDs from 0xF000 up belong to system commands, which the window handles without a
            // command handler, so they are not disabled for lack of one.
            state.DoUpdate(pTarget, state.m_nID < 0xF000);
        }
        UINT count = pPopupMenu->GetMenuItemCount();
        if (count < state.m_nIndexMax) {
            // A handler removed items, so step back by as many. With index 3 of 6 and one item
            // removed, the index becomes 2 and the count 5. If item 2 carries the ID just handled
            // it is stepped over, and the loop's own increment then reaches the next item not yet
            // seen.
            state.m_nIndex -= state.m_nIndexMax - count;
            while (state.m_nIndex < count &&
                   pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex)) == state.m_nID)
                ++state.m_nIndex;
        }
        state.m_nIndexMax = count;
    }
}

CFrameWnd::~CFrameWnd() {
    // Tables loaded from resources are freed with the module; nothing to destroy.
    m_hAccelTable = nullptr;
}

BOOL CFrameWnd::LoadAccelTable(LPCTSTR lpszResourceName) {
    HACCEL table = ::LoadAcceleratorsA(AfxGetResourceHandle(), lpszResourceName);
    // On failure the table already in use stays in place.
    if (!table) return FALSE;
    m_hAccelTable = table;
    return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // A caller that names its own class keeps it; only a missing name falls back to the shared
    // frame class.
    if (!cs.lpszClass) {
        if (!AfxDeferRegisterFrameClass()) return FALSE;
        cs.lpszClass = AFX_WNDFRAMEORVIEW;
    }
    return TRUE;
}

// On failure the object may already have deleted itself, so a caller must not touch it after
// FALSE.
BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
    HMENU hMenu = nullptr;
    if (lpszMenuName) {
        hMenu = ::LoadMenuA(AfxGetResourceHandle(), lpszMenuName);
        if (!hMenu) {
            // No window exists yet to trigger the usual clean-up, so it is called by hand to
            // delete the object. Nothing after this line may use a member.
            PostNcDestroy();
            return FALSE;
        }
    }
    m_strTitle = lpszWindowName;
    if (!CreateFrameEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, hMenu,
                       pContext)) {
        // A window that came and went took its menu along.
        if (hMenu && ::IsMenu(hMenu)) ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::CreateFrameEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                              const RECT& rect, CWnd* pParentWnd, HMENU hMenu, CCreateContext* pContext) {
    // The default rectangle is CW_USEDEFAULT throughout (its width is not right - left).
    const bool byDefault = rect.left == CW_USEDEFAULT;
    const int cx = byDefault ? CW_USEDEFAULT : rect.right - rect.left;
    const int cy = byDefault ? CW_USEDEFAULT : rect.bottom - rect.top;
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, cx, cy,
                    AfxGetSafeHwnd(pParentWnd), hMenu, pContext);
}

// Gives the frame the icon that shares its resource ID. Without such an icon the shared class is
// returned, which LoadFrame has registered just before.
LPCSTR CFrameWnd::GetIconWndClass(DWORD, UINT nIDResource) {
    HICON hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
    if (!hIcon) return AFX_WNDFRAMEORVIEW;
    return AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW),
                               reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), hIcon);
}

// One resource ID names the title string, icon, menu and accelerator table. The menu is required,
// since Create fails without it; the others may be missing.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                          CCreateContext* pContext) {
    m_nIDHelp = nIDResource;
    CString title;
    if (title.LoadString(nIDResource)) {
        // Only the part before the first newline is the title: "Editor\nDoc\nText" gives "Editor".
        int newline = title.Find('\n');
        if (newline >= 0) title = title.Left(newline);
    }
    m_strTitle = title;
    if (!AfxDeferRegisterFrameClass()) return FALSE;
    LPCSTR cls = GetIconWndClass(dwDefaultStyle, nIDResource);
    if (!Create(cls, title, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCEA(nIDResource), 0,
                pContext))
        return FALSE;  // the object may be gone (PostNcDestroy)
    // Kept so that the frame's own menu is still known if another one is shown later.
    m_hMenuDefault = ::GetMenu(m_hWnd);
    LoadAccelTable(MAKEINTRESOURCEA(nIDResource));
    // Without a context the views get their first update here; a caller that passes a context must
    // send WM_INITIALUPDATE itself.
    if (!pContext) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    return TRUE;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*) {
    return TRUE;
}

void CFrameWnd::PostNcDestroy() {
    delete this;
}

// Runs while CreateEx is still in progress, so m_hMenuDefault and the accelerators are not set
// yet. Returning -1 makes the window creation fail.
int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    void* param = lpCreateStruct->lpCreateParams;
    // An MDI child's parameter is its MDICREATESTRUCT, which carries ours.
    if (param && (lpCreateStruct->dwExStyle & WS_EX_MDICHILD))
        param = reinterpret_cast<void*>(static_cast<MDICREATESTRUCTA*>(param)->lParam);
    if (!OnCreateClient(lpCreateStruct, static_cast<CCreateContext*>(param))) return -1;
    RecalcLayout();
    return 0;
}

void CFrameWnd::OnSize(UINT nType, int, int) {
    Default();
    // A minimized frame has no useful client area, and laying out in it would squeeze the bars and
    // pane to nothing.
    if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu) {
    AfxCancelModes(m_hWnd);
    // The system menu's items are not application commands and are left to Windows.
    if (!bSysMenu) AfxUpdateMenuCommands(this, m_hWnd, pPopupMenu);
}

// WM_DESTROY reaches the parent before its children are destroyed, so clearing the pointers here
// keeps GetDockBar from returning a bar that is about to delete itself.
void CFrameWnd::OnDestroy() {
    // The dock bars are children and go with the window; they delete themselves.
    for (CDockBar*& bar : m_pDockBars)
        bar = nullptr;
    Default();
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
    // Accelerators come before the base class, so a key combination in the table becomes a command
    // and is not also delivered as a keystroke.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable &&
        ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg))
        return TRUE;
    return CWnd::PreTranslateMessage(pMsg);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The frame's own handlers win over the thread's, and the thread sees only what they leave
    // unhandled.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    CWinThread* pThread = AfxGetThread();
    return pThread && pThread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

CFrameWnd* CWnd::GetParentFrame() const {
    // The search starts at the parent, so a frame never finds itself. Windows without a permanent
    // wrapper are passed over, not treated as the end of the chain.
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        CWnd* pWnd = FromHandlePermanent(h);
        if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(pWnd);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Bars

void CFrameWnd::GetPaneRect(RECT* pRect) {
    ::GetClientRect(m_hWnd, pRect);
    // Reads where the visible bars are now and moves each edge inward past the furthest one, so
    // the result is right only after RecalcLayout has placed them. Two top bars ending at 28 and
    // 54 give a top of 54, whatever their order.
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        CWnd* pWnd = FromHandlePermanent(h);
        if (!pWnd || !pWnd->IsKindOf(RUNTIME_CLASS(CControlBar)) ||
            !(::GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE))
            continue;
        RECT r;
        ::GetWindowRect(h, &r);
        ScreenToClient(&r);
        DWORD align = static_cast<CControlBar*>(pWnd)->m_dwStyle & CBRS_ALIGN_ANY;
        if (align & CBRS_ALIGN_TOP)
            pRect->top = r.bottom > pRect->top ? r.bottom : pRect->top;
        else if (align & CBRS_ALIGN_BOTTOM)
            pRect->bottom = r.top < pRect->bottom ? r.top : pRect->bottom;
        else if (align & CBRS_ALIGN_LEFT)
            pRect->left = r.right > pRect->left ? r.right : pRect->left;
        else if (align & CBRS_ALIGN_RIGHT)
            pRect->right = r.left < pRect->right ? r.left : pRect->right;
    }
}

// Each bar takes a strip off rc and the pane gets the rest. In an 800 by 600 client, a top bar 28
// high takes 0 to 28 over the full width, a left bar 50 wide then runs from 28 to 600, and the
// pane becomes (50, 28, 800, 600). Of two bars on one side, the earlier in child order lies
// further out.
void CFrameWnd::RecalcLayout(BOOL) {
    if (!m_hWnd) return;
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    // Top and bottom bars take the whole width, then the side bars the height left.
    for (int pass = 0; pass < 2; ++pass) {
        for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
            CWnd* pWnd = FromHandlePermanent(h);
            if (!pWnd || !pWnd->IsKindOf(RUNTIME_CLASS(CControlBar)) ||
                !(::GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE))
                continue;
            CControlBar* bar = static_cast<CControlBar*>(pWnd);
            DWORD align = bar->m_dwStyle & CBRS_ALIGN_ANY;
            const bool horz = (align & CBRS_ORIENT_HORZ) != 0;
            // Bars without an alignment are not placed by the frame. Pass 0 takes the horizontal
            // bars and pass 1 the vertical ones.
            if (!align || (pass == 0) != horz) continue;
            CSize size = bar->CalcFixedLayout(TRUE, horz);
            RECT r = rc;
            if (align & CBRS_ALIGN_TOP) {
                r.bottom = r.top + size.cy;
                rc.top = r.bottom;
            } else if (align & CBRS_ALIGN_BOTTOM) {
                r.top = r.bottom - size.cy;
                rc.bottom = r.top;
            } else if (align & CBRS_ALIGN_LEFT) {
                r.right = r.left + size.cx;
                rc.left = r.right;
            } else {
                r.left = r.right - size.cx;
                rc.right = r.left;
            }
            ::SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
    // If the bars need more room than there is, rc turns inside out and the pane keeps its old
    // place.
    if (pane && rc.right >= rc.left && rc.bottom >= rc.top)
        ::SetWindowPos(pane, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

// kDockSides, kDockIds and m_pDockBars share one index, so their order must stay the same.
static const DWORD kDockSides[4] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};
static const UINT kDockIds[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                                 AFX_IDW_DOCKBAR_RIGHT};

void CFrameWnd::EnableDocking(DWORD dwDockStyle, CRuntimeClass* pDockBarClass) {
    if (!pDockBarClass) pDockBarClass = RUNTIME_CLASS(CDockBar);
    for (int i = 0; i < 4; ++i) {
        // A side that already has its dock bar is skipped, so the method can be called again to
        // add further sides.
        if (!(dwDockStyle & kDockSides[i]) || m_pDockBars[i]) continue;
        CObject* pObject = pDockBarClass->CreateObject();
        if (!pObject) continue;
        if (!pObject->IsKindOf(RUNTIME_CLASS(CDockBar))) {
            delete pObject;
            continue;
        }
        CDockBar* bar = static_cast<CDockBar*>(pObject);
        // Must be set before Create, because a failed creation relies on it to free the object.
        bar->m_bAutoDelete = TRUE;
        // A failed creation deletes the object (auto-delete).
        if (bar->Create(this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | kDockSides[i],
                        kDockIds[i]))
            m_pDockBars[i] = bar;
    }
    RecalcLayout();
}

CDockBar* CFrameWnd::GetDockBar(UINT nDockBarID) const {
    for (int i = 0; i < 4; ++i)
        if (kDockIds[i] == nDockBarID) return m_pDockBars[i];
    return nullptr;
}

// An ID of 0, or one whose dock bar does not exist, falls back to the bar's own style: the first
// enabled side it allows, in the order top, bottom, left, right.
void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID) {
    if (!pBar) return;
    CDockBar* dock = nDockBarID ? GetDockBar(nDockBarID) : nullptr;
    for (int i = 0; !dock && i < 4; ++i)
        if (pBar->m_dwStyle & kDockSides[i]) dock = m_pDockBars[i];
    if (!dock) return;
    // Read before the move, because the check below needs the dock the bar came from.
    CDockBar* old = pBar->m_pDockBar;
    dock->DockControlBar(pBar);
    // A floating frame left empty goes away.
    if (old && old != dock && old->m_bFloating) {
        CWnd* mini = old->GetParent();
        if (mini) mini->DestroyWindow();
    }
    RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, POINT point, DWORD dwStyle) {
    if (!pBar) return;
    // A class set in m_pFloatingFrameClass replaces the standard mini frame, but it must derive
    // from CMiniDockFrameWnd or the call ends with the bar where it was.
    CObject* pObject = m_pFloatingFrameClass ? m_pFloatingFrameClass->CreateObject() : new CMiniDockFrameWnd;
    if (!pObject) return;
    if (!pObject->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) {
        delete pObject;
        return;
    }
    CMiniDockFrameWnd* mini = static_cast<CMiniDockFrameWnd*>(pObject);
    if (!mini->Create(this, dwStyle & CBRS_ALIGN_ANY)) return;  // deleted itself
    mini->m_pDockBar->DockControlBar(pBar);
    // The mini frame is laid out before it is moved and shown, so it first appears at the right
    // place with its bar fitted.
    mini->RecalcLayout();
    ::SetWindowPos(mini->m_hWnd, nullptr, point.x, point.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The main frame closes up the space the bar may have left.
    RecalcLayout();
}
