// The popup-menu window hook: every "#32768" window of the thread is
// subclassed so that the current theme can frame it; dialogs optionally get
// a menu handler.
#include "menu/menuwnd.h"

#include "menuimpl.h"

#include <iterator>
#include <set>

namespace {

const char kOldProcProp[] = "OldMenuProc";
const char kTempHandlerProp[] = "CNewMenuTempHandler";

// The map empties itself at exit; records left then belong to windows that
// are gone with the process.
CMapPtrToPtr& WindowMap() {
    static CMapPtrToPtr map(10);
    return map;
}

HHOOK& HookHandle() {
    static HHOOK hook = nullptr;
    return hook;
}

bool ClassIs(HWND hWnd, const char* name) {
    char buffer[20] = {};
    return ::GetClassNameA(hWnd, buffer, sizeof(buffer)) == 6 && lstrcmpA(buffer, name) == 0;
}

WNDPROC OldProcOf(HWND hWnd) {
    return reinterpret_cast<WNDPROC>(::GetPropA(hWnd, kOldProcProp));
}

}  // namespace

DWORD& LastMenuKeyDownPos() {
    static DWORD pos = 0;
    return pos;
}

// ---------------------------------------------------------------------------
// Records

MenuWindowRecord::MenuWindowRecord(HWND hWnd, BOOL bOnSizing) : m_dwFlags(bOnSizing ? 1 : 0) {
    SetMenu(PendingPopupMenu());
    PendingPopupMenu() = nullptr;
    m_dwStyle = static_cast<DWORD>(::GetWindowLongA(hWnd, GWL_STYLE));
    m_dwExStyle = static_cast<DWORD>(::GetWindowLongA(hWnd, GWL_EXSTYLE));
}

MenuWindowRecord::~MenuWindowRecord() = default;

DWORD MenuWindowRecord::SetMenu(HMENU hMenu) {
    m_hMenu = hMenu;
    m_bOwnMenu = GetMenuFlagC() || NewMenuOf(hMenu) ? 1 : 0;
    return m_bOwnMenu;
}

MenuWindowRecord* FindMenuWindowRecord(HWND hWnd) {
    void* record = nullptr;
    return WindowMap().Lookup(hWnd, record) ? static_cast<MenuWindowRecord*>(record) : nullptr;
}

INT_PTR GetMenuWindowCount() {
    return WindowMap().GetCount();
}

// ---------------------------------------------------------------------------
// Subclassing

namespace {

// Gives a subclassed window the popup menu announced last.
void TakePendingMenu(HWND hWnd) {
    if (!PendingPopupMenu())
        return;
    if (MenuWindowRecord* record = FindMenuWindowRecord(hWnd)) {
        record->SetMenu(PendingPopupMenu());
        PendingPopupMenu() = nullptr;
        if (CNewMenuTheme* theme = GetCurrentMenuTheme())
            theme->OnInitWindow(hWnd);
    }
}

}  // namespace

BOOL SubclassMenuWindow(HWND hWnd, BOOL bOnSizing) {
    if (!ClassIs(hWnd, "#32768"))
        return FALSE;
    BOOL result = FALSE;
    CNewMenuTheme* theme = GetCurrentMenuTheme();
    if (!FindMenuWindowRecord(hWnd)) {
        LONG_PTR proc = ::GetWindowLongPtrA(hWnd, GWLP_WNDPROC);
        if (proc && !::GetPropA(hWnd, kOldProcProp)) {
            HANDLE saved = reinterpret_cast<HANDLE>(proc);
            if (!::SetPropA(hWnd, kOldProcProp, saved))
                ShowLastErrorBox();
            // Without the old procedure in the property the window could not
            // be restored: it is then left alone.
            if (::GetPropA(hWnd, kOldProcProp) == saved) {
                ::GlobalAddAtomA(kOldProcProp);
                if (!FindMenuWindowRecord(hWnd)) {
                    WindowMap().SetAt(hWnd, new MenuWindowRecord(hWnd, bOnSizing));
                    ::SetLastError(0);
                    if (!::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MenuWindowProc)))
                        ShowLastErrorBox();
                    result = TRUE;
                    if (theme)
                        theme->OnInitWindow(hWnd);
                }
            }
        }
    }
    // A reused popup window learns its new menu here.
    TakePendingMenu(hWnd);
    return result;
}

void UnsubclassMenuWindow(HWND hWnd) {
    WNDPROC old = OldProcOf(hWnd);
    if (old) {
        ::SetLastError(0);
        if (!::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old)))
            ShowLastErrorBox();
    }
    ::RemovePropA(hWnd, kOldProcProp);
    ::GlobalDeleteAtom(::GlobalFindAtomA(kOldProcProp));
    if (MenuWindowRecord* record = FindMenuWindowRecord(hWnd)) {
        if (CNewMenuTheme* theme = GetCurrentMenuTheme())
            theme->OnUninitWindow(hWnd);
        WindowMap().RemoveKey(hWnd);
        delete record;
    }
}

namespace {

void OnPositionMessage(HWND hWnd, UINT msg, MenuWindowRecord* record, WINDOWPOS* pos) {
    if (msg == WM_WINDOWPOSCHANGING)
        if (CNewMenuTheme* theme = GetCurrentMenuTheme())
            theme->OnWindowPosChanging(hWnd, pos);
    if (pos->flags & SWP_NOMOVE)
        return;
    if (record->m_Point.x == 0 && record->m_Point.y == 0) {
        record->m_Point = {pos->x, pos->y};
    } else if (record->m_Point.x != pos->x || record->m_Point.y != pos->y) {
        if (pos->flags & SWP_NOSIZE) {
            record->m_Point = {pos->x, pos->y};
            record->m_Screen.DeleteObject();
        } else {
            UnsubclassMenuWindow(hWnd);
        }
    }
}

// The frame into the window DC, then the system's inside within it.
void OnNcPaint(HWND hWnd, WNDPROC old, MenuWindowRecord* record, CNewMenuTheme* theme, WPARAM wParam, LPARAM lParam,
               bool& forward, LRESULT& result) {
    if (record->m_dwFlags & 8)
        forward = false;
    if (record->m_bFramePainted && theme->HasFrame()) {
        if (HDC dc = ::GetWindowDC(hWnd)) {
            RECT inner;
            if (theme->DrawFrame(hWnd, dc, FALSE) && theme->GetInnerRect(hWnd, &inner)) {
                HRGN region = ::CreateRectRgn(inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1);
                forward = false;
                result = ::CallWindowProcA(old, hWnd, WM_NCPAINT, reinterpret_cast<WPARAM>(region), lParam);
                theme->DrawFrame(hWnd, dc, TRUE);
                ::DeleteObject(region);
            }
            ::ReleaseDC(hWnd, dc);
        }
    }
    (void)wParam;
    if (theme->HasFrame() && forward) {
        HDC dc = ::GetWindowDC(hWnd);
        theme->CaptureScreenBehind(hWnd, dc);
        ::ReleaseDC(hWnd, dc);
    }
}

void OnPrint(HWND hWnd, WNDPROC old, MenuWindowRecord* record, CNewMenuTheme* theme, HDC target, LPARAM lParam,
             bool& forward, LRESULT& result) {
    record->m_dwFlags |= 8;
    RECT wr;
    ::GetWindowRect(hWnd, &wr);
    int w = wr.right - wr.left, h = wr.bottom - wr.top;
    HDC mem = ::CreateCompatibleDC(target);
    HBITMAP bitmap = ::CreateCompatibleBitmap(target, w, h);
    HGDIOBJ oldBitmap = ::SelectObject(mem, bitmap);
    theme->DrawFrame(hWnd, mem, FALSE);
    RECT inner;
    if (theme->GetInnerRect(hWnd, &inner)) {
        ::OffsetRect(&inner, -wr.left, -wr.top);
        ::IntersectClipRect(mem, inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1);
        result = ::CallWindowProcA(old, hWnd, WM_PRINT, reinterpret_cast<WPARAM>(mem), lParam & ~PRF_NONCLIENT);
        ::BitBlt(target, 0, 0, w, h, mem, 0, 0, SRCCOPY);
        RECT client;
        ::GetClientRect(hWnd, &client);
        ::SelectClipRgn(mem, nullptr);
        ::IntersectClipRect(mem, client.left, client.top, client.right, client.bottom);
        ::SendMessageA(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), 0);
        ::SendMessageA(hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), lParam);
        POINT origin = {0, 0};
        ::ClientToScreen(hWnd, &origin);
        ::BitBlt(target, origin.x - wr.left, origin.y - wr.top, client.right - 1, client.bottom, mem, 0, 0, SRCCOPY);
        forward = false;
    }
    // Without an inner rectangle the system prints the window itself, so the
    // caller still gets a picture.
    ::SelectObject(mem, oldBitmap);
    record->m_dwFlags &= ~8u;
    ::DeleteDC(mem);
    ::DeleteObject(bitmap);
}

}  // namespace

LRESULT CALLBACK MenuWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC old = OldProcOf(hWnd);
    MenuWindowRecord* record = FindMenuWindowRecord(hWnd);
    if (!old)
        return ::DefWindowProcA(hWnd, msg, wParam, lParam);
    if (!record)
        return ::CallWindowProcA(old, hWnd, msg, wParam, lParam);
    CNewMenuTheme* theme = GetCurrentMenuTheme();
    bool forward = true;
    LRESULT result = 0;
    bool own = record->m_bOwnMenu && theme;
    switch (msg) {
    case WM_NCCALCSIZE:
        if (own && theme->OnNcCalcSize(hWnd, reinterpret_cast<RECT*>(lParam)))
            forward = false;
        break;
    case WM_ERASEBKGND:
        if (own) {
            if (theme->HasFrame() && !(record->m_dwFlags & 8) && !record->m_bFramePainted) {
                record->m_bFramePainted = 1;
                ::SendMessageA(hWnd, WM_NCPAINT, 1, 0);
            }
            if (theme->EraseWindowBkgnd(hWnd, reinterpret_cast<HDC>(wParam))) {
                forward = false;
                result = 1;
            }
        }
        break;
    case WM_SHOWWINDOW:
        if (!wParam)
            UnsubclassMenuWindow(hWnd);
        break;
    case WM_NCDESTROY:
        UnsubclassMenuWindow(hWnd);
        break;
    case WM_WINDOWPOSCHANGING:
        // Some systems create the window of a tracked popup before they
        // announce its menu: the announcement then comes before the window
        // is placed, and a handle taken at creation was an older one.
        TakePendingMenu(hWnd);
        OnPositionMessage(hWnd, msg, record, reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case WM_WINDOWPOSCHANGED:
        OnPositionMessage(hWnd, msg, record, reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case WM_NCPAINT:
        if (own)
            OnNcPaint(hWnd, old, record, theme, wParam, lParam, forward, result);
        break;
    case WM_KEYDOWN:
        LastMenuKeyDownPos() = ::GetMessagePos();
        break;
    case WM_PRINT:
        if (own && theme->HasFrame())
            OnPrint(hWnd, old, record, theme, reinterpret_cast<HDC>(wParam), lParam, forward, result);
        break;
    default:
        break;
    }
    return forward ? ::CallWindowProcA(old, hWnd, msg, wParam, lParam) : result;
}

// ---------------------------------------------------------------------------
// The hooks
//
// A message hook (WH_CALLWNDPROC) puts every message sent to any window of the
// thread through the system's hook chain, which costs more than most messages
// themselves (under Wine two server round trips each, a hundred times a plain
// SendMessage), and a repaint sends dozens. It is needed only for the popup
// menu windows (their WM_CREATE, and the sizing message of a reused one) and,
// in a dialog-handler scope, for a dialog's WM_CREATE. So the standing hook is
// a creation hook (WH_CBT), which runs only as windows come and go: it switches
// the message hook on when such a window is made, and off again once the
// thread's last popup-menu window is destroyed and no dialog awaits its
// WM_CREATE.

namespace {

HHOOK& MessageHookHandle() {
    static HHOOK hook = nullptr;
    return hook;
}

// The popup-menu windows made since the message hook went on, and the dialogs
// made in a dialog-handler scope that have yet to see their WM_CREATE.
std::set<HWND>& MenuWindowsAlive() {
    static std::set<HWND> windows;
    return windows;
}

std::set<HWND>& DialogsAwaitingCreate() {
    static std::set<HWND> windows;
    return windows;
}

void EngageMessageHook() {
    if (MessageHookHandle())
        return;
    // Should the system refuse, popups keep the system frame (as without the
    // start-up hook); a message box in the middle of a window's creation
    // would do more harm than that.
    MessageHookHandle() =
        ::SetWindowsHookExA(WH_CALLWNDPROC, MenuCallWndProcHook, nullptr, ::GetCurrentThreadId());
}

// Switches the message hook off unless a popup-menu window still lives or a
// dialog still awaits its WM_CREATE; gone windows are forgotten on the way.
void ReleaseMessageHook() {
    for (std::set<HWND>* windows : {&MenuWindowsAlive(), &DialogsAwaitingCreate()})
        for (auto it = windows->begin(); it != windows->end();)
            it = ::IsWindow(*it) ? std::next(it) : windows->erase(it);
    if (!MessageHookHandle() || !MenuWindowsAlive().empty() || !DialogsAwaitingCreate().empty())
        return;
    ::UnhookWindowsHookEx(MessageHookHandle());
    MessageHookHandle() = nullptr;
}

BOOL CALLBACK NoteMenuWindow(HWND hWnd, LPARAM) {
    if (ClassIs(hWnd, "#32768"))
        MenuWindowsAlive().insert(hWnd);
    return TRUE;
}

LRESULT CALLBACK MenuCbtHook(int code, WPARAM wParam, LPARAM lParam) {
    HWND hWnd = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_CREATEWND) {
        if (ClassIs(hWnd, "#32768")) {
            MenuWindowsAlive().insert(hWnd);
            EngageMessageHook();
        } else if ((MenuOptionFlags() & 1) && ClassIs(hWnd, "#32770")) {
            DialogsAwaitingCreate().insert(hWnd);
            EngageMessageHook();
        }
    } else if (code == HCBT_DESTROYWND) {
        if (MenuWindowsAlive().erase(hWnd) + DialogsAwaitingCreate().erase(hWnd) > 0)
            ReleaseMessageHook();
    }
    return ::CallNextHookEx(HookHandle(), code, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK MenuCallWndProcHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const CWPSTRUCT* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (cwp->message == WM_CREATE || cwp->message == QV_WM_MENUSIZING) {
            BOOL done = SubclassMenuWindow(cwp->hwnd, cwp->message == QV_WM_MENUSIZING);
            if (!done && (MenuOptionFlags() & 1) && cwp->message == WM_CREATE && ClassIs(cwp->hwnd, "#32770"))
                new CNewMenuTempHandler(cwp->hwnd);  // it registers itself and goes at WM_DESTROY
            if (cwp->message == WM_CREATE && DialogsAwaitingCreate().erase(cwp->hwnd) > 0)
                ReleaseMessageHook();
        }
    }
    return ::CallNextHookEx(MessageHookHandle(), code, wParam, lParam);
}

HHOOK GetMenuHook() {
    return HookHandle();
}

HHOOK GetMenuMessageHook() {
    return MessageHookHandle();
}

BOOL InstallMenuHook(QvSetHookFn installer) {
    if (HookHandle())
        return TRUE;
    if (!installer)
        installer = ::SetWindowsHookExA;
    HookHandle() = installer(WH_CBT, MenuCbtHook, nullptr, ::GetCurrentThreadId());
    if (!HookHandle()) {
        ShowLastErrorBox();
        return FALSE;
    }
    // Popups already open (the hook came back while a menu ran) are watched
    // as if they had been made now.
    ::EnumThreadWindows(::GetCurrentThreadId(), NoteMenuWindow, 0);
    if (!MenuWindowsAlive().empty())
        EngageMessageHook();
    return TRUE;
}

void RemoveMenuHook() {
    if (!HookHandle())
        return;
    if (!::UnhookWindowsHookEx(HookHandle()))
        ShowLastErrorBox();
    HookHandle() = nullptr;
    MenuWindowsAlive().clear();
    DialogsAwaitingCreate().clear();
    ReleaseMessageHook();
}

// ---------------------------------------------------------------------------
// The dialog handler

CNewMenuTempHandler::CNewMenuTempHandler(HWND hWnd) : m_SystemMenu(nullptr), m_hWnd(hWnd) {
    ::SetPropA(hWnd, kTempHandlerProp, this);
    m_oldWndProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CNewMenuTempHandler::WindowProc)));
}

CNewMenuTempHandler::~CNewMenuTempHandler() {
    ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldWndProc));
    ::RemovePropA(m_hWnd, kTempHandlerProp);
    m_SystemMenu.DestroyMenu();
}

LRESULT CNewMenuTempHandler::CallOldWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::CallWindowProcA(m_oldWndProc, m_hWnd, msg, wParam, lParam);
}

LRESULT CALLBACK CNewMenuTempHandler::WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* handler = static_cast<CNewMenuTempHandler*>(::GetPropA(hWnd, kTempHandlerProp));
    if (!handler)
        return ::DefWindowProcA(hWnd, msg, wParam, lParam);
    return handler->OnMessage(msg, wParam, lParam);
}

LRESULT CNewMenuTempHandler::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITMENUPOPUP: {
        LRESULT r = CallOldWindowProc(msg, wParam, lParam);
        CNewMenu::HandleInitMenuPopup(m_hWnd, CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam),
                                      HIWORD(lParam));
        return r;
    }
    case WM_MENUCHAR: {
        CMenu* menu = CMenu::FromHandle(reinterpret_cast<HMENU>(lParam));
        if (menu && menu->IsKindOf(RUNTIME_CLASS(CNewMenu)))
            return CNewMenu::HandleMenuChar(LOWORD(wParam), HIWORD(wParam), menu);
        break;
    }
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        if (m_SystemMenu.m_hMenu && dis && dis->CtlType == ODT_MENU) {
            if (CNewMenu* menu = NewMenuOf(reinterpret_cast<HMENU>(dis->hwndItem))) {
                menu->DrawItem(dis);
                return 1;
            }
        }
        break;
    }
    case WM_MEASUREITEM: {
        MSG m = {m_hWnd, msg, wParam, lParam, 0, {0, 0}};
        if (CNewMenu::HandleMeasureItem(&m))
            return 1;
        break;
    }
    case WM_INITDIALOG:
        if (MenuOptionFlags() & 2) {
            LRESULT r = CallOldWindowProc(msg, wParam, lParam);
            HMENU sys = ::GetSystemMenu(m_hWnd, FALSE);
            if (sys && ::IsMenu(sys) && !NewMenuOf(sys))
                m_SystemMenu.Attach(sys);
            return r;
        }
        break;
    case WM_DESTROY: {
        LRESULT r = CallOldWindowProc(msg, wParam, lParam);
        delete this;
        return r;
    }
    default:
        break;
    }
    return CallOldWindowProc(msg, wParam, lParam);
}
