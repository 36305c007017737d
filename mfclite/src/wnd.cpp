#include <afxwin.h>
#include <commctrl.h>

#include <cstring>
#include <exception>
#include <set>
#include <string>

#include "afximpl.h"

// ---------------------------------------------------------------------------
// Message maps

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

static bool IsCtlColor(UINT message) {
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

static bool EntryMatches(const AFX_MSGMAP_ENTRY* e, UINT nMsg, UINT nCode, UINT nID) {
    if (e->pnRegMessage) return *e->pnRegMessage != 0 && nMsg == *e->pnRegMessage;
    // ON_WM_CTLCOLOR stands for every WM_CTLCOLORxxx message.
    if (e->nMessage == WM_CTLCOLOR && IsCtlColor(nMsg)) return true;
    if (e->nMessage != nMsg || nID < e->nID || nID > e->nLastID) return false;
    // OnCmdMsg carries notification codes in 16 bits (MAKELONG(code, WM_NOTIFY)).
    if (nMsg == WM_NOTIFY) return LOWORD(e->nCode) == LOWORD(nCode);
    return e->nCode == nCode;
}

const AFX_MSGMAP_ENTRY* PASCAL CCmdTarget::FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMsg, UINT nCode,
                                                            UINT nID) {
    for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->pfn; ++e)
            if (EntryMatches(e, nMsg, nCode, nID)) return e;
    return nullptr;
}

BOOL CCmdTarget::DispatchToMap(UINT nMsg, UINT nCode, const AFX_MSGCALL& call) {
    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap;
         pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->pfn; ++e)
            if (EntryMatches(e, nMsg, nCode, call.nID) && e->pfn(this, call)) return TRUE;
    return FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    const bool notify = HIWORD(nCode) == WM_NOTIFY && nCode != static_cast<int>(CN_UPDATE_COMMAND_UI);
    const UINT nMsg = notify ? WM_NOTIFY : WM_COMMAND;
    const UINT code = notify ? LOWORD(nCode) : static_cast<UINT>(nCode);
    if (pHandlerInfo) {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), nMsg, code, nID);
        if (!e) return FALSE;
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pEntry = e;
        return TRUE;
    }
    LRESULT result = 0;
    const AFX_MSGCALL call = {nMsg, 0, 0, nID, pExtra, &result};
    return DispatchToMap(nMsg, code, call);
}

// ---------------------------------------------------------------------------
// Command UI

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    // Separators and popup entries have no command of their own.
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return TRUE;
    m_bEnableChanged = FALSE;
    const BOOL bResult = pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info = {nullptr, nullptr};
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return bResult;
}

// ---------------------------------------------------------------------------
// Hooks for the menu code

BOOL (*afxMenuDrawItemHook)(CWnd*, LPDRAWITEMSTRUCT) = nullptr;
BOOL (*afxMenuMeasureItemHook)(CWnd*, LPMEASUREITEMSTRUCT) = nullptr;

void AfxSetTrackingMenu(HWND hWndTrack, HMENU hMenuTrack) {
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

// ---------------------------------------------------------------------------
// Handle map

static CObject* NewTempWnd(HANDLE h) {
    CWnd* p = new CWnd;
    p->m_hWnd = static_cast<HWND>(h);
    return p;
}

static void DeleteTempWnd(CObject* p) {
    static_cast<CWnd*>(p)->m_hWnd = nullptr;
    delete p;
}

static const CHandleMapClass s_wndMapClass = {NewTempWnd, DeleteTempWnd};

CHandleMap* AfxMapHWND() {
    return CHandleMap::ForThread(s_wndMapClass);
}

HWND AfxGetSafeHwnd(const CWnd* pWnd) {
    return pWnd ? pWnd->m_hWnd : nullptr;
}

// ---------------------------------------------------------------------------
// The window procedure and the creation hook

void AfxReportHandlerException(const char* what) {
    CString text;
    text.Format("An unexpected error occurred: %s", what);
    AfxShowMessageBox(nullptr, text, AfxGetAppName(), MB_OK | MB_ICONSTOP);
}

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    AfxThreadState* state = AfxGetThreadState();
    const MSG outer = state->lastSentMsg;
    state->lastSentMsg.hwnd = hWnd;
    state->lastSentMsg.message = nMsg;
    state->lastSentMsg.wParam = wParam;
    state->lastSentMsg.lParam = lParam;

    LRESULT result = 0;
    AfxGuardHandler([&] { result = pWnd->WindowProc(nMsg, wParam, lParam); });

    // CWnd::OnNcDestroy lets go of the window, and a handler may delete the
    // object right after it: from here on pWnd is only touched while the map
    // still holds it for this handle. If it does, a handler took WM_NCDESTROY
    // without calling the base (or threw), and the object has yet to let go.
    if (nMsg == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd) pWnd->ReleaseDestroyedWindow();
    state->lastSentMsg = outer;
    return result;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    // Only a window whose object let go without unsubclassing gets here without
    // one; its own procedure is no longer known.
    if (!pWnd) return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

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
            pWnd->SubclassWindow(hWnd);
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
// CWnd

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CWnd::~CWnd() {
    if (m_hWnd && AfxMapHWND()->LookupPermanent(m_hWnd) == this) {
        DestroyWindow();
        // Deleted while its window is being destroyed, by a WM_NCDESTROY handler
        // that skipped the base: the window outlives this call for a moment, the
        // map entry must not.
        if (m_hWnd && AfxMapHWND()->LookupPermanent(m_hWnd) == this) Detach();
    }
}

CWnd* PASCAL CWnd::FromHandle(HWND hWnd) {
    return static_cast<CWnd*>(AfxMapHWND()->FromHandle(hWnd));
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd) {
    return hWnd ? static_cast<CWnd*>(AfxMapHWND()->LookupPermanent(hWnd)) : nullptr;
}

void PASCAL CWnd::DeleteTempMap() {
    AfxMapHWND()->DeleteTemp();
}

BOOL CWnd::Attach(HWND hWndNew) {
    if (!hWndNew || m_hWnd) return FALSE;
    CHandleMap* map = AfxMapHWND();
    if (map->LookupPermanent(hWndNew)) return FALSE;  // another object owns it
    m_hWnd = hWndNew;
    map->SetPermanent(hWndNew, this);
    return TRUE;
}

HWND CWnd::Detach() {
    return DetachFromMap(&AfxMapHWND, this, m_hWnd);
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
    HWND hWndControl = ::GetDlgItem(pParent->GetSafeHwnd(), static_cast<int>(nID));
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
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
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
    AfxUnhookWindowCreate();
    // A window that failed in WM_CREATE was destroyed and let go of already.
    return hWnd != nullptr;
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

BOOL PASCAL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    const DWORD style = static_cast<DWORD>(::GetWindowLongA(hWnd, GWL_STYLE));
    const DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle) return FALSE;
    ::SetWindowLongA(hWnd, GWL_STYLE, static_cast<LONG>(newStyle));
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
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
    for (HWND hChild = ::GetTopWindow(m_hWnd); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        ::SendMessageA(hChild, message, wParam, lParam);
        if (bDeep && ::GetTopWindow(hChild)) {
            CWnd child(hChild);
            child.SendMessageToDescendants(message, wParam, lParam, TRUE);
            child.m_hWnd = nullptr;
        }
    }
}

const MSG* PASCAL CWnd::GetCurrentMessage() {
    MSG* pMsg = &AfxGetThreadState()->lastSentMsg;
    const DWORD pos = ::GetMessagePos();
    pMsg->pt.x = static_cast<short>(LOWORD(pos));
    pMsg->pt.y = static_cast<short>(HIWORD(pos));
    pMsg->time = static_cast<DWORD>(::GetMessageTime());
    return pMsg;
}

void CWnd::GetWindowText(CString& rString) const {
    const int n = ::GetWindowTextLengthA(m_hWnd);
    ::GetWindowTextA(m_hWnd, rString.GetBuffer(n), n + 1);
    rString.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
    rString.Empty();
    HWND hItem = ::GetDlgItem(m_hWnd, nID);
    if (!hItem) return 0;
    const int n = ::GetWindowTextLengthA(hItem);
    ::GetWindowTextA(hItem, rString.GetBuffer(n), n + 1);
    rString.ReleaseBuffer();
    return rString.GetLength();
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, pWndInsertAfter->GetSafeHwnd(), x, y, cx, cy, nFlags);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    const DWORD style = GetStyle();
    HWND hWndCenter = pAlternateOwner->GetSafeHwnd();
    if (!hWndCenter) hWndCenter = (style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);

    CRect rcArea, rcCenter, rcWindow;
    GetWindowRect(&rcWindow);
    if (style & WS_CHILD) {
        ::GetClientRect(hWndCenter, &rcArea);
        rcCenter = rcArea;
        ::MapWindowPoints(hWndCenter, nullptr, reinterpret_cast<LPPOINT>(&rcArea), 2);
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
    int x = (rcCenter.left + rcCenter.right) / 2 - rcWindow.Width() / 2;
    int y = (rcCenter.top + rcCenter.bottom) / 2 - rcWindow.Height() / 2;
    if (x + rcWindow.Width() > rcArea.right) x = rcArea.right - rcWindow.Width();
    if (x < rcArea.left) x = rcArea.left;
    if (y + rcWindow.Height() > rcArea.bottom) y = rcArea.bottom - rcWindow.Height();
    if (y < rcArea.top) y = rcArea.top;
    if (style & WS_CHILD) {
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
    return TRUE;
}

int CWnd::GetScrollLimit(int nBar) {
    SCROLLINFO info = {};
    if (!GetScrollInfo(nBar, &info, SIF_RANGE | SIF_PAGE)) return 0;
    const int page = info.nPage > 0 ? static_cast<int>(info.nPage) - 1 : 0;
    return info.nMax - page;
}

static HWND ParentOrOwner(HWND hWnd) {
    return (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD) ? ::GetParent(hWnd) : ::GetWindow(hWnd, GW_OWNER);
}

CWnd* CWnd::GetTopLevelParent() const {
    HWND hWnd = m_hWnd;
    for (HWND hNext; hWnd && (hNext = ParentOrOwner(hWnd)) != nullptr;)
        hWnd = hNext;
    return FromHandle(hWnd);
}

CWnd* CWnd::GetParentOwner() const {
    HWND hWnd = m_hWnd;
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
    if (path && ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) ::WinHelpA(m_hWnd, path, nCmd, dwData);
}

void CWnd::DoDataExchange(CDataExchange*) {}

// ---------------------------------------------------------------------------
// Dispatch

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd && pWnd->PreTranslateMessage(pMsg)) return TRUE;
        if (hWnd == hWndStop) break;
    }
    return FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    const MSG& msg = AfxGetThreadState()->lastSentMsg;
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

// The control a parent's message is about, for the messages that are reflected.
static HWND ReflectTarget(HWND hWndParent, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DRAWITEM: {
            const auto* p = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
            return p->CtlType == ODT_MENU ? nullptr : p->hwndItem;
        }
        case WM_MEASUREITEM: {
            const auto* p = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
            return p->CtlType == ODT_MENU ? nullptr : ::GetDlgItem(hWndParent, static_cast<int>(p->CtlID));
        }
        case WM_DELETEITEM: {
            const auto* p = reinterpret_cast<LPDELETEITEMSTRUCT>(lParam);
            return p->hwndItem ? p->hwndItem : ::GetDlgItem(hWndParent, static_cast<int>(p->CtlID));
        }
        case WM_COMPAREITEM:
            return reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)->hwndItem;
        default:
            (void)wParam;
            return IsCtlColor(message) ? reinterpret_cast<HWND>(lParam) : nullptr;
    }
}

static BOOL ReflectToChild(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    CWnd* pChild = CWnd::FromHandlePermanent(hWndChild);
    if (!pChild) return FALSE;
    LRESULT result = 0;
    if (!pChild->OnChildNotify(message, wParam, lParam, &result)) return FALSE;
    if (pResult) *pResult = result;
    return TRUE;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT lResult = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        *pResult = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        if (!OnNotify(wParam, lParam, &lResult)) return FALSE;
        *pResult = lResult;
        return TRUE;
    }
    if (HWND hWndChild = ReflectTarget(m_hWnd, message, wParam, lParam)) {
        if (ReflectToChild(hWndChild, message, wParam, lParam, &lResult)) {
            *pResult = lResult;
            return TRUE;
        }
    }
    const AFX_MSGCALL call = {message, wParam, lParam, 0, nullptr, &lResult};
    if (!DispatchToMap(message, 0, call)) return FALSE;
    *pResult = lResult;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT nID = LOWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    if (!hWndCtrl) {
        nCode = CN_COMMAND;  // a menu command or an accelerator
    } else if (ReflectToChild(hWndCtrl, WM_COMMAND, wParam, lParam, nullptr)) {
        return TRUE;  // the control handled its own notification
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    if (ReflectToChild(pNMHDR->hwndFrom, WM_NOTIFY, wParam, lParam, pResult)) return TRUE;
    UINT nID = static_cast<UINT>(pNMHDR->idFrom);
    // A tooltip asking for the text of a tool that is a window names it by its
    // handle (TTF_IDISHWND), which is no control id: route it by the window's id.
    if ((pNMHDR->code == TTN_NEEDTEXTA || pNMHDR->code == TTN_NEEDTEXTW) &&
        (reinterpret_cast<NMTTDISPINFOA*>(pNMHDR)->uFlags & TTF_IDISHWND))
        nID = static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(pNMHDR->idFrom)));
    AFX_NOTIFY notify = {pResult, pNMHDR};
    return OnCmdMsg(nID, static_cast<int>(MAKELONG(pNMHDR->code, WM_NOTIFY)), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT result = 0;
    const AFX_MSGCALL call = {message, wParam, lParam, 0, nullptr, &result};
    BOOL handled = FALSE;
    if (message == WM_COMMAND)
        handled = DispatchToMap(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), call);
    else if (message == WM_NOTIFY)
        handled = DispatchToMap(WM_REFLECT_BASE + WM_NOTIFY, reinterpret_cast<NMHDR*>(lParam)->code, call);
    else if (message == WM_DRAWITEM || message == WM_MEASUREITEM || message == WM_DELETEITEM ||
             message == WM_COMPAREITEM)
        handled = DispatchToMap(WM_REFLECT_BASE + message, 0, call);
    else if (IsCtlColor(message))
        handled = DispatchToMap(WM_REFLECT_BASE + WM_CTLCOLOR, 0, call);
    if (handled && pResult) *pResult = result;
    return handled;
}

BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
    const MSG& msg = AfxGetThreadState()->lastSentMsg;
    return ReflectToChild(hWndChild, msg.message, msg.wParam, msg.lParam, pResult);
}

// ---------------------------------------------------------------------------
// The modal loop

BOOL CWnd::ContinueModal() {
    return (m_nFlags & WF_CONTINUEMODAL) && m_hWnd && ::IsWindow(m_hWnd);
}

void CWnd::EndModalLoop(int nResult) {
    m_nModalResult = nResult;
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        // Wake the loop, which may be waiting in GetMessage (EndModalLoop may come from outside it).
        if (m_hWnd) ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
    }
}

// Messages after which the loop goes idle again: not the ones that keep coming
// without anything happening (cursor blinks, repeated mouse moves, paints).
static bool IsIdleMessage(const MSG& msg) {
    static POINT lastPt = {-1, -1};
    static UINT lastMsg = 0;
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
        if (msg.message == lastMsg && msg.pt.x == lastPt.x && msg.pt.y == lastPt.y) return false;
        lastPt = msg.pt;
        lastMsg = msg.message;
        return true;
    }
    return msg.message != WM_PAINT && msg.message != 0x0118;  // 0x0118: the caret's system timer
}

int CWnd::RunModalLoop(DWORD dwFlags) {
    AfxThreadState* state = AfxGetThreadState();
    ++state->nLoopDepth;
    m_nFlags |= WF_MODALLOOP;

    bool bIdle = true;
    LONG lIdleCount = 0;
    bool bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    HWND hWndParent = ::GetParent(m_hWnd);
    MSG msg;
    bool quit = false;

    while (ContinueModal()) {
        while (bIdle && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (bShowIdle) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                bShowIdle = false;
            }
            if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent && lIdleCount == 0)
                ::SendMessageA(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(m_hWnd));
            const bool more =
                !(dwFlags & MLF_NOKICKIDLE) && SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount);
            CWinThread* pThread = AfxGetThread();
            const BOOL threadMore = pThread ? pThread->OnIdle(lIdleCount) : (AfxIdleCleanup(), FALSE);
            ++lIdleCount;
            bIdle = more || threadMore;
            if (!ContinueModal()) break;
        }
        if (!ContinueModal()) break;

        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            // WM_QUIT ends this loop and every loop around it.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            quit = true;
            break;
        }
        if (bShowIdle && (msg.message == 0x0118 || msg.message == WM_SYSKEYDOWN)) {
            ShowWindow(SW_SHOWNORMAL);
            UpdateWindow();
            bShowIdle = false;
        }
        if (!AfxPreTranslateMessage(&msg, m_hWnd)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        if (IsIdleMessage(msg)) {
            bIdle = true;
            lIdleCount = 0;
        }
    }

    m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
    --state->nLoopDepth;
    return quit ? -1 : m_nModalResult;
}

void AfxIdleCleanup() {
    // Only the outermost loop: a nested loop runs inside a handler that may still
    // hold temporary objects of the outer message.
    if (AfxGetThreadState()->nLoopDepth <= 1) AfxDeleteTempMaps();
}

void AfxCancelModes(HWND hWndRcvr) {
    HWND hWndCapture = ::GetCapture();
    if (hWndCapture && hWndCapture != hWndRcvr) ::SendMessageA(hWndCapture, WM_CANCELMODE, 0, 0);

    // A combo box with its list dropped down (the focus may be in its edit field).
    HWND hWndFocus = ::GetFocus();
    for (int level = 0; hWndFocus && level < 2; ++level, hWndFocus = ::GetParent(hWndFocus)) {
        if (hWndFocus == hWndRcvr) break;
        char cls[16] = "";
        ::GetClassNameA(hWndFocus, cls, sizeof(cls));
        if (lstrcmpiA(cls, "ComboBox") == 0) {
            if (::SendMessageA(hWndFocus, CB_GETDROPPEDSTATE, 0, 0))
                ::SendMessageA(hWndFocus, CB_SHOWDROPDOWN, FALSE, 0);
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Default handlers: the system's behaviour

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
void CWnd::OnClose() {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
void CWnd::OnNcPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) {
    return reinterpret_cast<HBRUSH>(Default());
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnSizing(UINT, LPRECT) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseHover(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseLeave() {
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnNcMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnNcLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnNcLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnNcLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnEnable(BOOL) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {
    Default();
}
void CWnd::OnActivateApp(BOOL, DWORD) {
    Default();
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) {
    return static_cast<int>(Default());
}
BOOL CWnd::OnNcActivate(BOOL) {
    return static_cast<BOOL>(Default());
}
LRESULT CWnd::OnNcHitTest(CPoint) {
    return Default();
}
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) {
    Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*) {
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*) {
    Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) {
    Default();
}
UINT CWnd::OnGetDlgCode() {
    return static_cast<UINT>(Default());
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnContextMenu(CWnd*, CPoint) {
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}
void CWnd::OnCaptureChanged(CWnd*) {
    Default();
}
HCURSOR CWnd::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(Default());
}
BOOL CWnd::OnQueryNewPalette() {
    return static_cast<BOOL>(Default());
}
void CWnd::OnPaletteChanged(CWnd*) {
    Default();
}
BOOL CWnd::OnDeviceChange(UINT, DWORD_PTR) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnSysColorChange() {
    // The system tells top-level windows only; controls that keep colours of
    // their own (owner-drawn buttons, say) must hear of the change as well.
    if (!(GetStyle() & WS_CHILD)) SendMessageToDescendants(WM_SYSCOLORCHANGE, 0, 0, TRUE);
    Default();
}
void CWnd::OnCancelMode() {
    Default();
}
void CWnd::OnEnterMenuLoop(BOOL) {
    Default();
}
void CWnd::OnExitMenuLoop(BOOL) {
    Default();
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) {
    Default();
}
LRESULT CWnd::OnMenuChar(UINT, UINT, CMenu*) {
    return Default();
}
void CWnd::OnMenuSelect(UINT, UINT, HMENU) {
    Default();
}
void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT) {
    Default();
}
int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT) {
    return static_cast<int>(Default());
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
    Default();
}
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnEndSession(BOOL) {
    Default();
}
BOOL CWnd::OnQueryEndSession() {
    return static_cast<BOOL>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (lpDrawItemStruct->CtlType == ODT_MENU && afxMenuDrawItemHook &&
        afxMenuDrawItemHook(this, lpDrawItemStruct))
        return;
    Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    if (lpMeasureItemStruct->CtlType == ODT_MENU && afxMenuMeasureItemHook &&
        afxMenuMeasureItemHook(this, lpMeasureItemStruct))
        return;
    Default();
}
