#pragma once
// The popup-menu windows ("#32768") of the user-interface thread are
// subclassed from their creation until they are hidden or destroyed, so that
// the current theme can frame them while the system still runs the menu.
// Optionally, dialogs ("#32770") get a small handler that routes their menu
// messages to the library (see CMenuStyleScope's option flags).
#include "menu/newmenu.h"

// One per subclassed popup-menu window, owned by the window map.
class MenuWindowRecord {
public:
    MenuWindowRecord(HWND hWnd, BOOL bOnSizing);
    ~MenuWindowRecord();
    MenuWindowRecord(const MenuWindowRecord&) = delete;
    MenuWindowRecord& operator=(const MenuWindowRecord&) = delete;

    // Stores the popup's menu; returns the new own-menu flag.
    DWORD SetMenu(HMENU hMenu);

    DWORD m_dwStyle = 0;
    DWORD m_dwExStyle = 0;
    POINT m_Point = {0, 0};  // captured screen position; (0, 0): not yet
    DWORD m_dwFlags = 0;     // bit 0 made on 0x1E2, bit 1 styles changed, bit 3 serving WM_PRINT
    DWORD m_bFramePainted = 0;
    HMENU m_hMenu = nullptr;
    CBitmap m_Screen;  // the screen under the window, 10 pixels larger each way
    DWORD m_bOwnMenu = 1;
};

// The flat styles' theme: the frame in the flat colours, the icon column
// running on through it, and the popup joined to its open menu-bar item.
class CNewMenuTheme2 : public CNewMenuTheme {
public:
    using CNewMenuTheme::CNewMenuTheme;
    BOOL DrawFrame(HWND hWnd, HDC hDC, BOOL bOutlineOnly) override;
    BOOL EraseWindowBkgnd(HWND hWnd, HDC hDC) override;
};

// The system's popup-menu sizing message, sent when a popup window is reused.
const UINT QV_WM_MENUSIZING = 0x1E2;

MenuWindowRecord* FindMenuWindowRecord(HWND hWnd);
INT_PTR GetMenuWindowCount();
BOOL SubclassMenuWindow(HWND hWnd, BOOL bOnSizing);
void UnsubclassMenuWindow(HWND hWnd);
LRESULT CALLBACK MenuWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The message hook; it runs only while popup-menu windows live (or a dialog of
// a dialog-handler scope awaits its WM_CREATE), switched by the start-up hook.
LRESULT CALLBACK MenuCallWndProcHook(int code, WPARAM wParam, LPARAM lParam);
// GetMessagePos at the last WM_KEYDOWN that reached a subclassed popup.
DWORD& LastMenuKeyDownPos();

// The start-up's hook step (a creation hook, which switches the message hook
// on and off), with the installer as a seam. A failing
// installer shows the error box and leaves no hook: popups keep the system
// frame, items are still measured and drawn through their owner window.
typedef HHOOK(WINAPI* QvSetHookFn)(int, HOOKPROC, HINSTANCE, DWORD);
BOOL InstallMenuHook(QvSetHookFn installer = nullptr);
void RemoveMenuHook();
HHOOK GetMenuHook();
// The message hook while it runs, else null.
HHOOK GetMenuMessageHook();

// Routes a dialog's menu messages to the library while the dialog lives;
// it deletes itself at WM_DESTROY.
class CNewMenuTempHandler {
public:
    explicit CNewMenuTempHandler(HWND hWnd);
    ~CNewMenuTempHandler();
    CNewMenuTempHandler(const CNewMenuTempHandler&) = delete;
    CNewMenuTempHandler& operator=(const CNewMenuTempHandler&) = delete;

    LRESULT CallOldWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

    CNewMenu m_SystemMenu;
    WNDPROC m_oldWndProc = nullptr;
    HWND m_hWnd = nullptr;

private:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
};
