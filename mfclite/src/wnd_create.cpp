// Creation of windows (the creation hook, window classes, subclassing) and their
// end: the object lets go of its window at WM_NCDESTROY.
#include <afxwin.h>

#include <set>
#include <string>

#include "afximpl.h"

static LRESULT CALLBACK AfxCbtFilterHook(int code, WPARAM wParam, LPARAM lParam) {
    AfxThreadState* state = AfxGetThreadState();
    if (code == HCBT_CREATEWND && state->pWndInit) {
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        // The system makes input-method windows of its own on a thread's first
        // window; they must not take the object meant for ours.
        char cls[16] = "";
        ::GetClassNameA(hWnd, cls, sizeof(cls));
        if (lstrcmpiA(cls, "IME") != 0 && lstrcmpiA(cls, "MSCTFIME UI") != 0) {
            CWnd* pWnd = state->pWndInit;
            state->pWndInit = nullptr;
            state->hWndInitBound = hWnd;
            // PreSubclassWindow is the program's code, inside the system's CreateWindowEx.
            AfxGuardHandler([&] { pWnd->SubclassWindow(hWnd); });
        }
    }
    return ::CallNextHookEx(state->hHookCreate, code, wParam, lParam);
}

void AfxHookWindowCreate(CWnd* pWnd) {
    AfxThreadState* state = AfxGetThreadState();
    if (!state->hHookCreate)
        state->hHookCreate = ::SetWindowsHookExA(WH_CBT, AfxCbtFilterHook, nullptr, ::GetCurrentThreadId());
    state->pWndInit = pWnd;
}

BOOL AfxUnhookWindowCreate() {
    AfxThreadState* state = AfxGetThreadState();
    if (state->hHookCreate) {
        ::UnhookWindowsHookEx(state->hHookCreate);
        state->hHookCreate = nullptr;
    }
    if (state->pWndInit) {
        state->pWndInit = nullptr;
        return FALSE;  // the window was never created
    }
    return TRUE;
}

BOOL AfxEndWindowCreate(CWnd* pWnd, HWND hWnd) {
    AfxThreadState* state = AfxGetThreadState();
    HWND hWndBound = state->hWndInitBound;
    state->hWndInitBound = nullptr;
    const BOOL bound = AfxUnhookWindowCreate();
    if (hWnd) return TRUE;
    if (!bound) {
        // Refused before the system made a window (an unknown class, say): the
        // object never had one, and a self-deleting one must still go.
        pWnd->PostNcDestroy();
    } else if (CWnd::FromHandlePermanent(hWndBound) == pWnd) {
        // The window went without its WM_NCDESTROY reaching us (WM_NCCREATE
        // refused it). When it did reach us, the object let go already and
        // may be deleted: it is only touched while the map still holds it.
        pWnd->ReleaseDestroyedWindow();
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// Window classes

static CRITICAL_SECTION* ClassLock() {
    static CRITICAL_SECTION cs;
    static const bool ready = (InitializeCriticalSection(&cs), true);
    (void)ready;
    return &cs;
}

BOOL AfxRegisterClass(WNDCLASSA* lpWndClass) {
    WNDCLASSA existing;
    if (::GetClassInfoA(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing)) return TRUE;
    return ::RegisterClassA(lpWndClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    static std::set<std::string> names;  // the returned pointers stay valid: set nodes never move
    HINSTANCE hInst = AfxGetInstanceHandle();
    char name[128];
    wsprintfA(name, "Afx:%p:%x:%p:%p:%p", static_cast<void*>(hInst), nClassStyle, static_cast<void*>(hCursor),
              static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    EnterCriticalSection(ClassLock());
    LPCSTR result = names.insert(name).first->c_str();
    LeaveCriticalSection(ClassLock());

    WNDCLASSA wc = {};
    wc.style = nClassStyle;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = hInst;
    wc.hIcon = hIcon;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = result;
    return AfxRegisterClass(&wc) ? result : nullptr;
}

// ---------------------------------------------------------------------------
// Creation and destruction

CWnd::~CWnd() {
    if (m_hWnd && AfxMapHWND()->LookupPermanent(m_hWnd) == this) {
        DestroyWindow();
        // Deleted while its window is being destroyed, by a WM_NCDESTROY handler
        // that skipped the base: the window outlives this call for a moment, the
        // map entry must not.
        if (m_hWnd && AfxMapHWND()->LookupPermanent(m_hWnd) == this) Detach();
    }
}

void CWnd::PreSubclassWindow() {}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!::IsWindow(hWnd) || !Attach(hWnd)) return FALSE;
    PreSubclassWindow();
    const WNDPROC old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    if (old != AfxWndProc) m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    HWND hWndControl = ::GetDlgItem(AfxGetSafeHwnd(pParent), static_cast<int>(nID));
    return hWndControl && SubclassWindow(hWndControl);
}

HWND CWnd::UnsubclassWindow() {
    if (m_pfnSuper) {
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        m_pfnSuper = nullptr;
    }
    return Detach();
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, AfxGetSafeHwnd(pParentWnd),
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, AfxGetSafeHwnd(pParentWnd),
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
    if (m_hWnd) return FALSE;  // one window per object
    CREATESTRUCTA cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                                  cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    return AfxEndWindowCreate(this, hWnd);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass) {
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    }
    return cs.lpszClass != nullptr;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    HWND hWnd = m_hWnd;
    CHandleMap* map = AfxMapHWND();
    const bool permanent = map->LookupPermanent(hWnd) == this;
    const BOOL result = ::DestroyWindow(hWnd);
    if (::IsWindow(hWnd)) return result;
    // A window attached without subclassing sends its WM_NCDESTROY past us: let
    // go here. A subclassed one let go at WM_NCDESTROY already, and its object
    // may be deleted by now, so it is only touched while the map still holds it.
    if (permanent) {
        if (map->LookupPermanent(hWnd) == this) Detach();
    } else if (m_hWnd == hWnd) {
        m_hWnd = nullptr;
    }
    return result;
}

void CWnd::PostNcDestroy() {}

int CWnd::OnCreate(LPCREATESTRUCT) {
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnNcDestroy() {
    Default();  // the original procedure frees what it keeps for the window
    ReleaseDestroyedWindow();
}

void CWnd::ReleaseDestroyedWindow() {
    // The last message of the window: give late messages back to the window's
    // own procedure, drop the map entry and let the object go.
    HWND hWnd = m_hWnd;
    if (m_pfnSuper && reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hWnd, GWLP_WNDPROC)) == AfxWndProc)
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    Detach();
    // The thread's main window is gone: nobody may reach it through
    // m_pMainWnd any more, and a thread whose Run loop lives for that window ends.
    CWinThread* pThread = AfxGetThread();
    if (pThread && pThread->m_pMainWnd == this) {
        pThread->m_pMainWnd = nullptr;
        if (AfxGetThreadState()->bInRun) ::PostQuitMessage(0);
    }
    PostNcDestroy();  // may delete the object
}
