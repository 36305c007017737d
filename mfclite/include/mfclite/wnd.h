#pragma once
// CCmdTarget, CCmdUI, message maps and CWnd.
//
// One dispatch path for every window of ours:
//   AfxWndProc -> CWnd::WindowProc -> CWnd::OnWndMsg -> the map entry's handler
//   (a handler that wants the system's behaviour calls Default) -> DefWindowProc,
//   which calls the window's original procedure (a subclassed control's own
//   procedure, the dialog procedure, or ::DefWindowProc).
// A message map is an array of entries, each with a small function (generated
// by the ON_ macro) that unpacks wParam/lParam and calls the member; the maps of
// a class and its bases are searched from the most derived one down.
#include <windows.h>
#include <windowsx.h>

#include "mfclite/object.h"
#include "mfclite/str.h"
#include "mfclite/types.h"

// Function-like macros of the system headers that share names with members.
#undef SubclassWindow
#undef GetNextWindow

class CCmdTarget;
class CCmdUI;
class CWnd;
class CDC;
class CMenu;
class CFont;
class CScrollBar;
class CDataExchange;
struct CCreateContext;

// ---------------------------------------------------------------------------
// Message maps

// Reflected messages are looked up as WM_REFLECT_BASE + the message.
#define WM_REFLECT_BASE 0xBC00
// Sent by our modal loops to the dialog when they go idle (lParam = idle count).
#define WM_KICKIDLE 0x036A
// Command codes for OnCmdMsg.
#define CN_COMMAND 0  // a command (same value as BN_CLICKED)
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

// Flags for RunModalLoop.
#define MLF_NOIDLEMSG 0x0001   // no WM_ENTERIDLE to the parent
#define MLF_NOKICKIDLE 0x0002  // no WM_KICKIDLE to the window
#define MLF_SHOWONIDLE 0x0004  // show the window when the loop first goes idle

// What a map entry's function receives.
struct AFX_MSGCALL {
    UINT nMsg;  // the message as sent (WM_CTLCOLORBTN, not WM_CTLCOLOR)
    WPARAM wParam;
    LPARAM lParam;
    UINT nID;          // command, control or notification sender id
    void* pExtra;      // CCmdUI* for updates, NMHDR* for notifications
    LRESULT* pResult;  // where the handler's result goes (0 beforehand)
};

// Calls the handler; returns FALSE when the handler declined (the _EX forms and
// reflections that return NULL), so that the search goes on.
typedef BOOL (*AFX_PMSGCALL)(CCmdTarget* pTarget, const AFX_MSGCALL& call);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;             // window message, WM_COMMAND, WM_NOTIFY, or WM_REFLECT_BASE + one of them
    UINT nCode;                // notification code (WM_COMMAND, WM_NOTIFY) or 0
    UINT nID;                  // first control/command id (0 for window messages)
    UINT nLastID;              // last id of the range
    const UINT* pnRegMessage;  // ON_REGISTERED_MESSAGE: the variable holding the message number
    AFX_PMSGCALL pfn;          // NULL ends the map
};

struct AFX_MSGMAP {
    const AFX_MSGMAP*(PASCAL* pfnGetBaseMap)();  // NULL for the root map
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// The handler a command id routes to (asked for by CCmdUI to find out whether one exists).
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    const AFX_MSGMAP_ENTRY* pEntry;
};

// The extra data of a WM_NOTIFY passed through OnCmdMsg.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

#define afx_msg

#define DECLARE_MESSAGE_MAP()                            \
protected:                                               \
    static const AFX_MSGMAP* PASCAL GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)               \
    const AFX_MSGMAP* theClass::GetMessageMap() const {      \
        return GetThisMessageMap();                          \
    }                                                        \
    const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() { \
        typedef theClass ThisClass;                          \
        typedef baseClass TheBaseClass;                      \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
// A class template's map: its base map is that of the template argument's class.
#define BEGIN_TEMPLATE_MESSAGE_MAP(theClass, type_name, baseClass)      \
    template <typename type_name>                                       \
    const AFX_MSGMAP* theClass<type_name>::GetMessageMap() const {      \
        return GetThisMessageMap();                                     \
    }                                                                   \
    template <typename type_name>                                       \
    const AFX_MSGMAP* PASCAL theClass<type_name>::GetThisMessageMap() { \
        typedef theClass<type_name> ThisClass;                          \
        typedef baseClass TheBaseClass;                                 \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                     \
    { 0, 0, 0, 0, nullptr, nullptr }                                                          \
    }                                                                                         \
    ;                                                                                         \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, _messageEntries}; \
    static_cast<void>(sizeof(ThisClass));                                                     \
    return &messageMap;                                                                       \
    }

// One entry: BODY runs with p_ (the object, as ThisClass*) and c_ (the AFX_MSGCALL)
// and returns TRUE when handled.
#define AFX_MSG_ENTRY(msg, code, id, lastId, regMsg, ...)                                     \
    {msg, code, id, lastId, regMsg, [](CCmdTarget* pTarget_, const AFX_MSGCALL& c_) -> BOOL { \
         ThisClass* p_ = static_cast<ThisClass*>(pTarget_);                                   \
         (void)p_;                                                                            \
         (void)c_;                                                                            \
         __VA_ARGS__                                                                          \
     }},

#define AFX_POINT_LPARAM CPoint(GET_X_LPARAM(c_.lParam), GET_Y_LPARAM(c_.lParam))
#define AFX_RESULT(expr) *c_.pResult = (LRESULT)(expr)

// Window messages with their usual handler signatures.
#define AFX_WM_VOID0(wm, fn) AFX_MSG_ENTRY(wm, 0, 0, 0, nullptr, p_->fn(); return TRUE;)
#define ON_WM_PAINT() AFX_WM_VOID0(WM_PAINT, OnPaint)
#define ON_WM_NCPAINT() AFX_WM_VOID0(WM_NCPAINT, OnNcPaint)
#define ON_WM_DESTROY() AFX_WM_VOID0(WM_DESTROY, OnDestroy)
#define ON_WM_NCDESTROY() AFX_WM_VOID0(WM_NCDESTROY, OnNcDestroy)
#define ON_WM_CLOSE() AFX_WM_VOID0(WM_CLOSE, OnClose)
#define ON_WM_SYSCOLORCHANGE() AFX_WM_VOID0(WM_SYSCOLORCHANGE, OnSysColorChange)
#define ON_WM_CANCELMODE() AFX_WM_VOID0(WM_CANCELMODE, OnCancelMode)
#define ON_WM_MOUSELEAVE() AFX_WM_VOID0(WM_MOUSELEAVE, OnMouseLeave)
#define ON_WM_CREATE()                                                                              \
    AFX_MSG_ENTRY(WM_CREATE, 0, 0, 0, nullptr, AFX_RESULT(p_->OnCreate((LPCREATESTRUCT)c_.lParam)); \
                  return TRUE;)
#define ON_WM_ERASEBKGND()                                                       \
    AFX_MSG_ENTRY(WM_ERASEBKGND, 0, 0, 0, nullptr,                               \
                  AFX_RESULT(p_->OnEraseBkgnd(CDC::FromHandle((HDC)c_.wParam))); \
                  return TRUE;)
#define ON_WM_CTLCOLOR()                                                                              \
    AFX_MSG_ENTRY(                                                                                    \
        WM_CTLCOLOR, 0, 0, 0, nullptr,                                                                \
        AFX_RESULT(p_->OnCtlColor(CDC::FromHandle((HDC)c_.wParam), CWnd::FromHandle((HWND)c_.lParam), \
                                  c_.nMsg - WM_CTLCOLORMSGBOX));                                      \
        return TRUE;)
#define ON_WM_TIMER() \
    AFX_MSG_ENTRY(WM_TIMER, 0, 0, 0, nullptr, p_->OnTimer((UINT_PTR)c_.wParam); return TRUE;)
#define ON_WM_SIZE()                                                                               \
    AFX_MSG_ENTRY(WM_SIZE, 0, 0, 0, nullptr,                                                       \
                  p_->OnSize((UINT)c_.wParam, (short)LOWORD(c_.lParam), (short)HIWORD(c_.lParam)); \
                  return TRUE;)
#define ON_WM_MOVE()                                                                                         \
    AFX_MSG_ENTRY(WM_MOVE, 0, 0, 0, nullptr, p_->OnMove((short)LOWORD(c_.lParam), (short)HIWORD(c_.lParam)); \
                  return TRUE;)
#define ON_WM_SIZING()                                                                           \
    AFX_MSG_ENTRY(WM_SIZING, 0, 0, 0, nullptr, p_->OnSizing((UINT)c_.wParam, (LPRECT)c_.lParam); \
                  AFX_RESULT(TRUE); return TRUE;)
#define AFX_WM_MOUSE(wm, fn) \
    AFX_MSG_ENTRY(wm, 0, 0, 0, nullptr, p_->fn((UINT)c_.wParam, AFX_POINT_LPARAM); return TRUE;)
#define ON_WM_MOUSEMOVE() AFX_WM_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_WM_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_WM_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_WM_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_WM_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_WM_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_WM_MOUSE(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MOUSEHOVER() AFX_WM_MOUSE(WM_MOUSEHOVER, OnMouseHover)
#define AFX_WM_NCMOUSE(wm, fn) \
    AFX_MSG_ENTRY(wm, 0, 0, 0, nullptr, p_->fn((UINT)c_.wParam, AFX_POINT_LPARAM); return TRUE;)
#define ON_WM_NCMOUSEMOVE() AFX_WM_NCMOUSE(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() AFX_WM_NCMOUSE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() AFX_WM_NCMOUSE(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() AFX_WM_NCMOUSE(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
#define ON_WM_MOUSEWHEEL()                                                                           \
    AFX_MSG_ENTRY(                                                                                   \
        WM_MOUSEWHEEL, 0, 0, 0, nullptr,                                                             \
        AFX_RESULT(p_->OnMouseWheel(LOWORD(c_.wParam), (short)HIWORD(c_.wParam), AFX_POINT_LPARAM)); \
        return TRUE;)
#define AFX_WM_KEY(wm, fn)                                                                             \
    AFX_MSG_ENTRY(wm, 0, 0, 0, nullptr, p_->fn((UINT)c_.wParam, LOWORD(c_.lParam), HIWORD(c_.lParam)); \
                  return TRUE;)
#define ON_WM_KEYDOWN() AFX_WM_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_WM_KEY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_WM_KEY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() AFX_WM_KEY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_WM_KEY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_SYSCHAR() AFX_WM_KEY(WM_SYSCHAR, OnSysChar)
#define ON_WM_SETFOCUS()                                                                            \
    AFX_MSG_ENTRY(WM_SETFOCUS, 0, 0, 0, nullptr, p_->OnSetFocus(CWnd::FromHandle((HWND)c_.wParam)); \
                  return TRUE;)
#define ON_WM_KILLFOCUS()                                                                             \
    AFX_MSG_ENTRY(WM_KILLFOCUS, 0, 0, 0, nullptr, p_->OnKillFocus(CWnd::FromHandle((HWND)c_.wParam)); \
                  return TRUE;)
#define ON_WM_ENABLE() AFX_MSG_ENTRY(WM_ENABLE, 0, 0, 0, nullptr, p_->OnEnable((BOOL)c_.wParam); return TRUE;)
#define ON_WM_SHOWWINDOW()                                                                             \
    AFX_MSG_ENTRY(WM_SHOWWINDOW, 0, 0, 0, nullptr, p_->OnShowWindow((BOOL)c_.wParam, (UINT)c_.lParam); \
                  return TRUE;)
#define ON_WM_ACTIVATE()                                                                                   \
    AFX_MSG_ENTRY(WM_ACTIVATE, 0, 0, 0, nullptr,                                                           \
                  p_->OnActivate(LOWORD(c_.wParam), CWnd::FromHandle((HWND)c_.lParam), HIWORD(c_.wParam)); \
                  return TRUE;)
#define ON_WM_ACTIVATEAPP()                                                                               \
    AFX_MSG_ENTRY(WM_ACTIVATEAPP, 0, 0, 0, nullptr, p_->OnActivateApp((BOOL)c_.wParam, (DWORD)c_.lParam); \
                  return TRUE;)
#define ON_WM_MOUSEACTIVATE()                                                                          \
    AFX_MSG_ENTRY(WM_MOUSEACTIVATE, 0, 0, 0, nullptr,                                                  \
                  AFX_RESULT(p_->OnMouseActivate(CWnd::FromHandle((HWND)c_.wParam), LOWORD(c_.lParam), \
                                                 HIWORD(c_.lParam)));                                  \
                  return TRUE;)
#define ON_WM_NCACTIVATE()                                                                        \
    AFX_MSG_ENTRY(WM_NCACTIVATE, 0, 0, 0, nullptr, AFX_RESULT(p_->OnNcActivate((BOOL)c_.wParam)); \
                  return TRUE;)
#define ON_WM_NCHITTEST() \
    AFX_MSG_ENTRY(WM_NCHITTEST, 0, 0, 0, nullptr, AFX_RESULT(p_->OnNcHitTest(AFX_POINT_LPARAM)); return TRUE;)
#define ON_WM_NCCALCSIZE()                                                          \
    AFX_MSG_ENTRY(WM_NCCALCSIZE, 0, 0, 0, nullptr,                                  \
                  p_->OnNcCalcSize((BOOL)c_.wParam, (NCCALCSIZE_PARAMS*)c_.lParam); \
                  return TRUE;)
#define ON_WM_WINDOWPOSCHANGING()                                                                         \
    AFX_MSG_ENTRY(WM_WINDOWPOSCHANGING, 0, 0, 0, nullptr, p_->OnWindowPosChanging((WINDOWPOS*)c_.lParam); \
                  return TRUE;)
#define ON_WM_WINDOWPOSCHANGED()                                                                        \
    AFX_MSG_ENTRY(WM_WINDOWPOSCHANGED, 0, 0, 0, nullptr, p_->OnWindowPosChanged((WINDOWPOS*)c_.lParam); \
                  return TRUE;)
#define ON_WM_GETMINMAXINFO()                                                                      \
    AFX_MSG_ENTRY(WM_GETMINMAXINFO, 0, 0, 0, nullptr, p_->OnGetMinMaxInfo((MINMAXINFO*)c_.lParam); \
                  return TRUE;)
#define ON_WM_GETDLGCODE() \
    AFX_MSG_ENTRY(WM_GETDLGCODE, 0, 0, 0, nullptr, AFX_RESULT(p_->OnGetDlgCode()); return TRUE;)
#define ON_WM_SETCURSOR()                                                                          \
    AFX_MSG_ENTRY(WM_SETCURSOR, 0, 0, 0, nullptr,                                                  \
                  AFX_RESULT(p_->OnSetCursor(CWnd::FromHandle((HWND)c_.wParam), LOWORD(c_.lParam), \
                                             HIWORD(c_.lParam)));                                  \
                  return TRUE;)
#define ON_WM_CONTEXTMENU()                                                               \
    AFX_MSG_ENTRY(WM_CONTEXTMENU, 0, 0, 0, nullptr,                                       \
                  p_->OnContextMenu(CWnd::FromHandle((HWND)c_.wParam), AFX_POINT_LPARAM); \
                  return TRUE;)
#define ON_WM_SYSCOMMAND() \
    AFX_MSG_ENTRY(WM_SYSCOMMAND, 0, 0, 0, nullptr, p_->OnSysCommand((UINT)c_.wParam, c_.lParam); return TRUE;)
#define ON_WM_CAPTURECHANGED()                                             \
    AFX_MSG_ENTRY(WM_CAPTURECHANGED, 0, 0, 0, nullptr,                     \
                  p_->OnCaptureChanged(CWnd::FromHandle((HWND)c_.lParam)); \
                  return TRUE;)
#define ON_WM_QUERYDRAGICON() \
    AFX_MSG_ENTRY(WM_QUERYDRAGICON, 0, 0, 0, nullptr, AFX_RESULT(p_->OnQueryDragIcon()); return TRUE;)
#define ON_WM_QUERYNEWPALETTE() \
    AFX_MSG_ENTRY(WM_QUERYNEWPALETTE, 0, 0, 0, nullptr, AFX_RESULT(p_->OnQueryNewPalette()); return TRUE;)
#define ON_WM_PALETTECHANGED()                                             \
    AFX_MSG_ENTRY(WM_PALETTECHANGED, 0, 0, 0, nullptr,                     \
                  p_->OnPaletteChanged(CWnd::FromHandle((HWND)c_.wParam)); \
                  return TRUE;)
#define ON_WM_DEVICECHANGE()                                                             \
    AFX_MSG_ENTRY(WM_DEVICECHANGE, 0, 0, 0, nullptr,                                     \
                  AFX_RESULT(p_->OnDeviceChange((UINT)c_.wParam, (DWORD_PTR)c_.lParam)); \
                  return TRUE;)
#define ON_WM_ENTERMENULOOP() \
    AFX_MSG_ENTRY(WM_ENTERMENULOOP, 0, 0, 0, nullptr, p_->OnEnterMenuLoop((BOOL)c_.wParam); return TRUE;)
#define ON_WM_EXITMENULOOP() \
    AFX_MSG_ENTRY(WM_EXITMENULOOP, 0, 0, 0, nullptr, p_->OnExitMenuLoop((BOOL)c_.wParam); return TRUE;)
#define ON_WM_INITMENUPOPUP()                                                                 \
    AFX_MSG_ENTRY(WM_INITMENUPOPUP, 0, 0, 0, nullptr,                                         \
                  p_->OnInitMenuPopup(CMenu::FromHandle((HMENU)c_.wParam), LOWORD(c_.lParam), \
                                      (BOOL)HIWORD(c_.lParam));                               \
                  return TRUE;)
#define ON_WM_MENUCHAR()                                                           \
    AFX_MSG_ENTRY(WM_MENUCHAR, 0, 0, 0, nullptr,                                   \
                  AFX_RESULT(p_->OnMenuChar(LOWORD(c_.wParam), HIWORD(c_.wParam),  \
                                            CMenu::FromHandle((HMENU)c_.lParam))); \
                  return TRUE;)
#define ON_WM_MENUSELECT()                                                                  \
    AFX_MSG_ENTRY(WM_MENUSELECT, 0, 0, 0, nullptr,                                          \
                  p_->OnMenuSelect(LOWORD(c_.wParam), HIWORD(c_.wParam), (HMENU)c_.lParam); \
                  return TRUE;)
#define ON_WM_DRAWITEM()                                                       \
    AFX_MSG_ENTRY(WM_DRAWITEM, 0, 0, 0, nullptr,                               \
                  p_->OnDrawItem((int)c_.wParam, (LPDRAWITEMSTRUCT)c_.lParam); \
                  AFX_RESULT(TRUE); return TRUE;)
#define ON_WM_MEASUREITEM()                                                          \
    AFX_MSG_ENTRY(WM_MEASUREITEM, 0, 0, 0, nullptr,                                  \
                  p_->OnMeasureItem((int)c_.wParam, (LPMEASUREITEMSTRUCT)c_.lParam); \
                  AFX_RESULT(TRUE); return TRUE;)
#define ON_WM_DELETEITEM()                                                         \
    AFX_MSG_ENTRY(WM_DELETEITEM, 0, 0, 0, nullptr,                                 \
                  p_->OnDeleteItem((int)c_.wParam, (LPDELETEITEMSTRUCT)c_.lParam); \
                  AFX_RESULT(TRUE); return TRUE;)
#define ON_WM_COMPAREITEM()                                                                      \
    AFX_MSG_ENTRY(WM_COMPAREITEM, 0, 0, 0, nullptr,                                              \
                  AFX_RESULT(p_->OnCompareItem((int)c_.wParam, (LPCOMPAREITEMSTRUCT)c_.lParam)); \
                  return TRUE;)
// The position is the unsigned word of wParam: a thumb past 32767 stays positive.
#define AFX_WM_SCROLL(wm, fn)                                                                               \
    AFX_MSG_ENTRY(                                                                                          \
        wm, 0, 0, 0, nullptr,                                                                               \
        p_->fn(LOWORD(c_.wParam), (UINT)HIWORD(c_.wParam), (CScrollBar*)CWnd::FromHandle((HWND)c_.lParam)); \
        return TRUE;)
#define ON_WM_HSCROLL() AFX_WM_SCROLL(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() AFX_WM_SCROLL(WM_VSCROLL, OnVScroll)
#define ON_WM_COPYDATA()                                                                                     \
    AFX_MSG_ENTRY(WM_COPYDATA, 0, 0, 0, nullptr,                                                             \
                  AFX_RESULT(p_->OnCopyData(CWnd::FromHandle((HWND)c_.wParam), (COPYDATASTRUCT*)c_.lParam)); \
                  return TRUE;)
#define ON_WM_ENDSESSION() \
    AFX_MSG_ENTRY(WM_ENDSESSION, 0, 0, 0, nullptr, p_->OnEndSession((BOOL)c_.wParam); return TRUE;)
#define ON_WM_QUERYENDSESSION() \
    AFX_MSG_ENTRY(WM_QUERYENDSESSION, 0, 0, 0, nullptr, AFX_RESULT(p_->OnQueryEndSession()); return TRUE;)

// Any message, handler LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) \
    AFX_MSG_ENTRY(message, 0, 0, 0, nullptr, AFX_RESULT(p_->memberFxn(c_.wParam, c_.lParam)); return TRUE;)
// A message number from RegisterWindowMessage, kept in the UINT variable nMessageVariable.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                             \
    AFX_MSG_ENTRY(0xC000, 0, 0, 0, &nMessageVariable, AFX_RESULT(p_->memberFxn(c_.wParam, c_.lParam)); \
                  return TRUE;)

// Commands (menus, accelerators, buttons): void fn(), or void fn(UINT id) for ranges.
#define ON_COMMAND(id, memberFxn) \
    AFX_MSG_ENTRY(WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), nullptr, p_->memberFxn(); return TRUE;)
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                       \
    AFX_MSG_ENTRY(WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), nullptr, p_->memberFxn(c_.nID); \
                  return TRUE;)
// Command state: void fn(CCmdUI*). The handler may ask for routing to go on (ContinueRouting).
#define ON_UPDATE_COMMAND_UI(id, memberFxn) ON_UPDATE_COMMAND_UI_RANGE(id, id, memberFxn)
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                \
    AFX_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(idLast), nullptr, \
                  CCmdUI* pCmdUI_ = static_cast<CCmdUI*>(c_.pExtra);                     \
                  pCmdUI_->m_bContinueRouting = FALSE; p_->memberFxn(pCmdUI_);           \
                  return !pCmdUI_->m_bContinueRouting;)
// Control notifications through WM_COMMAND: void fn().
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                       \
    AFX_MSG_ENTRY(WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr, p_->memberFxn(); \
                  return TRUE;)
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                            \
    AFX_MSG_ENTRY(WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), nullptr, \
                  p_->memberFxn(c_.nID);                                                \
                  return TRUE;)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// WM_NOTIFY: void fn(NMHDR*, LRESULT*); the _EX forms: BOOL fn(UINT id, NMHDR*, LRESULT*),
// FALSE letting the search go on.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                      \
    AFX_MSG_ENTRY(WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr, \
                  p_->memberFxn(static_cast<AFX_NOTIFY*>(c_.pExtra)->pNMHDR,       \
                                static_cast<AFX_NOTIFY*>(c_.pExtra)->pResult);     \
                  return TRUE;)
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                            \
    AFX_MSG_ENTRY(WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), nullptr, \
                  p_->memberFxn(c_.nID, static_cast<AFX_NOTIFY*>(c_.pExtra)->pNMHDR,   \
                                static_cast<AFX_NOTIFY*>(c_.pExtra)->pResult);         \
                  return TRUE;)
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                            \
    AFX_MSG_ENTRY(WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr,          \
                  return p_->memberFxn(c_.nID, static_cast<AFX_NOTIFY*>(c_.pExtra)->pNMHDR, \
                                       static_cast<AFX_NOTIFY*>(c_.pExtra)->pResult);)
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn)                              \
    AFX_MSG_ENTRY(WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), nullptr,      \
                  return p_->memberFxn(c_.nID, static_cast<AFX_NOTIFY*>(c_.pExtra)->pNMHDR, \
                                       static_cast<AFX_NOTIFY*>(c_.pExtra)->pResult);)

// Reflected to the control's own object. Notifications (WM_COMMAND, WM_NOTIFY) reach it
// before its parent's map; draw, measure, compare, delete, colour and scroll messages
// after it, from the parent's base handler (see CWnd::OnWndMsg).
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                                   \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_COMMAND, (UINT)(wNotifyCode), 0, 0, nullptr, p_->memberFxn(); \
                  return TRUE;)
// BOOL fn(): FALSE lets the parent handle the notification too.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_COMMAND, (UINT)(wNotifyCode), 0, 0, nullptr, return p_->memberFxn();)
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                  \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, (UINT)(wNotifyCode), 0, 0, nullptr, \
                  p_->memberFxn((NMHDR*)c_.lParam, c_.pResult);                    \
                  return TRUE;)
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                               \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, (UINT)(wNotifyCode), 0, 0, nullptr, \
                  return p_->memberFxn((NMHDR*)c_.lParam, c_.pResult);)
// HBRUSH fn(CDC*, UINT nCtlColor); NULL lets the parent choose.
#define ON_WM_CTLCOLOR_REFLECT()                                                                            \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, nullptr,                                          \
                  HBRUSH hbr_ = p_->CtlColor(CDC::FromHandle((HDC)c_.wParam), c_.nMsg - WM_CTLCOLORMSGBOX); \
                  if (!hbr_) return FALSE; AFX_RESULT(hbr_); return TRUE;)
#define ON_WM_DRAWITEM_REFLECT()                                   \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_DRAWITEM, 0, 0, 0, nullptr, \
                  p_->DrawItem((LPDRAWITEMSTRUCT)c_.lParam);       \
                  AFX_RESULT(TRUE); return TRUE;)
#define ON_WM_MEASUREITEM_REFLECT()                                   \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_MEASUREITEM, 0, 0, 0, nullptr, \
                  p_->MeasureItem((LPMEASUREITEMSTRUCT)c_.lParam);    \
                  AFX_RESULT(TRUE); return TRUE;)
#define ON_WM_DELETEITEM_REFLECT()                                   \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_DELETEITEM, 0, 0, 0, nullptr, \
                  p_->DeleteItem((LPDELETEITEMSTRUCT)c_.lParam);     \
                  AFX_RESULT(TRUE); return TRUE;)
#define ON_WM_COMPAREITEM_REFLECT()                                            \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_COMPAREITEM, 0, 0, 0, nullptr,          \
                  AFX_RESULT(p_->CompareItem((LPCOMPAREITEMSTRUCT)c_.lParam)); \
                  return TRUE;)
// void fn(UINT nSBCode, UINT nPos), for a scroll bar control that scrolls its parent's view.
#define ON_WM_HSCROLL_REFLECT()                                            \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_HSCROLL, 0, 0, 0, nullptr,          \
                  p_->HScroll(LOWORD(c_.wParam), (UINT)HIWORD(c_.wParam)); \
                  return TRUE;)
#define ON_WM_VSCROLL_REFLECT()                                            \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_VSCROLL, 0, 0, 0, nullptr,          \
                  p_->VScroll(LOWORD(c_.wParam), (UINT)HIWORD(c_.wParam)); \
                  return TRUE;)

// ---------------------------------------------------------------------------
// Command targets

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;

    // Looks nID/nCode up in this object's maps and calls the handler. nCode is
    // CN_COMMAND or a control notification, CN_UPDATE_COMMAND_UI (pExtra is the
    // CCmdUI), or MAKELONG(code, WM_NOTIFY) (pExtra is an AFX_NOTIFY). With
    // pHandlerInfo it only reports the handler it would call.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // The maps of this object's class, most derived first.
    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();

    // The first entry for the message (and code and id) in the class's maps, or NULL.
    static const AFX_MSGMAP_ENTRY* PASCAL FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMsg, UINT nCode,
                                                           UINT nID);
    // Calls every matching entry in map order until one accepts the message (the
    // _EX handlers may decline); TRUE when one did.
    BOOL DispatchToMap(UINT nMsg, UINT nCode, const AFX_MSGCALL& call);
};

// The state of one user-interface item (menu item or control) for update handlers.
class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;               // position in the menu
    CMenu* m_pMenu = nullptr;        // the menu of the item, or NULL for a control
    CMenu* m_pSubMenu = nullptr;     // the item's popup, if any
    CMenu* m_pParentMenu = nullptr;  // the menu that holds m_pMenu, when that is a popup of it
    CWnd* m_pOther = nullptr;        // the control, for items that are not menu items
    BOOL m_bEnableChanged = FALSE;   // an update handler called Enable
    BOOL m_bContinueRouting = FALSE;
    UINT m_nIndexMax = 0;  // the item count of m_pMenu

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);  // 0 unchecked, 1 checked
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCSTR lpszText);
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks pTarget's update handler for the item's state; without one, greys the
    // item when bDisableIfNoHndler and no command handler exists for it either.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

// ---------------------------------------------------------------------------
// Hooks for the menu code

// Set by the menu classes: draw or measure an owner-drawn menu item (ODT_MENU)
// through the permanent CMenu of its menu. CWnd's default OnDrawItem and
// OnMeasureItem call them; they return FALSE when no menu object took the item.
extern BOOL (*afxMenuDrawItemHook)(CWnd* pWnd, LPDRAWITEMSTRUCT lpDrawItemStruct);
extern BOOL (*afxMenuMeasureItemHook)(CWnd* pWnd, LPMEASUREITEMSTRUCT lpMeasureItemStruct);

// The popup menu that TrackPopupMenu is tracking on this thread, and its window
// (NULL when none); the menu code records them around the call.
void AfxSetTrackingMenu(HWND hWndTrack, HMENU hMenuTrack);
HWND AfxGetTrackingWindow();
HMENU AfxGetTrackingMenu();

// ---------------------------------------------------------------------------
// Windows

// The window handle of pWnd, NULL for a NULL pointer.
HWND AfxGetSafeHwnd(const CWnd* pWnd);

class CHandleMap;
// The calling thread's map of window objects.
CHandleMap* AfxMapHWND();

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd() = default;
    explicit CWnd(HWND hWnd) : m_hWnd(hWnd) {}  // a plain wrapper, not in any map
    ~CWnd() override;

    HWND m_hWnd = nullptr;

    // Positions for SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    operator HWND() const { return m_hWnd; }
    // Where the object may be missing, ask AfxGetSafeHwnd(pWnd): a call through a
    // null pointer is undefined, whatever this member does with it.
    HWND GetSafeHwnd() const { return AfxGetSafeHwnd(this); }

    // Handle maps (see handlemap.h): the permanent object, else a temporary one.
    static CWnd* PASCAL FromHandle(HWND hWnd);
    static CWnd* PASCAL FromHandlePermanent(HWND hWnd);
    static void PASCAL DeleteTempMap();
    BOOL Attach(HWND hWndNew);
    HWND Detach();

    // Subclassing: the object takes over the window's messages; the window's own
    // procedure gets what the object does not handle.
    virtual void PreSubclassWindow();
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    // Creation. Create makes a child (adds WS_CHILD).
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual BOOL DestroyWindow();

    // Styles.
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0) {
        return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags);
    }
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0) {
        return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
    }
    // nFlags, when not 0, go to SetWindowPos (with SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE).
    static BOOL PASCAL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
    static BOOL PASCAL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::PostMessageA(m_hWnd, message, wParam, lParam);
    }
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);
    // The message being handled on this thread.
    static const MSG* PASCAL GetCurrentMessage();

    // Text and font.
    void SetWindowText(LPCSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }
    int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const {
        return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
    }
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;

    // Geometry.
    void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
    void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
    void ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
    void ScreenToClient(LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
        ::MapWindowPoints(m_hWnd, AfxGetSafeHwnd(pwndTo), lpPoint, nCount);
    }
    void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const {
        ::MapWindowPoints(m_hWnd, AfxGetSafeHwnd(pwndTo), reinterpret_cast<LPPOINT>(lpRect), 2);
    }
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE) {
        ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
    }
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE) {
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
                   bRepaint);
    }
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const { return ::GetWindowPlacement(m_hWnd, lpwndpl); }
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl) { return ::SetWindowPlacement(m_hWnd, lpwndpl); }
    void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
    int SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }
    int GetWindowRgn(HRGN hRgn) const { return ::GetWindowRgn(m_hWnd, hRgn); }

    // State.
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    void SetRedraw(BOOL bRedraw = TRUE) { SendMessage(WM_SETREDRAW, bRedraw, 0); }
    HICON SetIcon(HICON hIcon, BOOL bBigIcon) {
        return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bBigIcon, reinterpret_cast<LPARAM>(hIcon)));
    }
    HICON GetIcon(BOOL bBigIcon) const {
        return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, WM_GETICON, bBigIcon, 0));
    }

    // Painting.
    void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
    void InvalidateRgn(HRGN hRgn, BOOL bErase = TRUE) { ::InvalidateRgn(m_hWnd, hRgn, bErase); }
    void ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, HRGN hRgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
        return ::RedrawWindow(m_hWnd, lpRectUpdate, hRgnUpdate, flags);
    }
    BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* pDC);
    CDC* BeginPaint(LPPAINTSTRUCT lpPaint);
    void EndPaint(LPPAINTSTRUCT lpPaint) { ::EndPaint(m_hWnd, lpPaint); }

    // Focus, capture, activation.
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* PASCAL GetFocus() { return FromHandle(::GetFocus()); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* PASCAL GetCapture() { return FromHandle(::GetCapture()); }
    CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
    static CWnd* PASCAL GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    static CWnd* PASCAL GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
    static CWnd* PASCAL GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
    static CWnd* PASCAL WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
    static CWnd* PASCAL FindWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName) {
        return FromHandle(::FindWindowA(lpszClassName, lpszWindowName));
    }

    // Timers.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr) {
        return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
    }
    BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

    // Scrolling.
    int GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE) {
        return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw);
    }
    void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const {
        ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos);
    }
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE) {
        ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
    }
    BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
    BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    int GetScrollLimit(int nBar);
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE) { ::ShowScrollBar(m_hWnd, nBar, bShow); }
    BOOL EnableScrollBar(int nSBFlags, UINT nArrowFlags = ESB_ENABLE_BOTH) {
        return ::EnableScrollBar(m_hWnd, nSBFlags, nArrowFlags);
    }
    void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr) {
        ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
    }

    // Hierarchy.
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* SetParent(CWnd* pWndNewParent) {
        return FromHandle(::SetParent(m_hWnd, AfxGetSafeHwnd(pWndNewParent)));
    }
    // The owner, else the parent: a child control has no owner of its own, and
    // the window it reports to is its parent.
    CWnd* GetOwner() const {
        HWND hWndOwner = ::GetWindow(m_hWnd, GW_OWNER);
        return FromHandle(hWndOwner ? hWndOwner : ::GetParent(m_hWnd));
    }
    CWnd* GetTopLevelParent() const;
    // The nearest ancestor that is a frame window of ours, or null.
    class CFrameWnd* GetParentFrame() const;
    CWnd* GetParentOwner() const;
    CWnd* GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
    CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
    CWnd* GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
    CWnd* GetLastActivePopup() const { return FromHandle(::GetLastActivePopup(m_hWnd)); }
    BOOL IsChild(const CWnd* pWnd) const { return ::IsChild(m_hWnd, AfxGetSafeHwnd(pWnd)); }
    CWnd* ChildWindowFromPoint(POINT point) const {
        return FromHandle(::ChildWindowFromPoint(m_hWnd, point));
    }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    int SetDlgCtrlID(int nID) {
        return static_cast<int>(::SetWindowLongPtrA(m_hWnd, GWLP_ID, static_cast<LONG_PTR>(nID)));
    }

    // Dialog items.
    CWnd* GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
    void GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }
    void SetDlgItemText(int nID, LPCSTR lpszString) { ::SetDlgItemTextA(m_hWnd, nID, lpszString); }
    int GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const {
        return static_cast<int>(::GetDlgItemTextA(m_hWnd, nID, lpStr, nMaxCount));
    }
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE) {
        ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned);
    }
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const {
        return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
    }
    void CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
    UINT IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
    void CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck) {
        ::CheckRadioButton(m_hWnd, nIDFirst, nIDLast, nIDCheck);
    }
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendDlgItemMessageA(m_hWnd, nID, message, wParam, lParam);
    }
    CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const {
        return FromHandle(::GetNextDlgTabItem(m_hWnd, AfxGetSafeHwnd(pWndCtl), bPrevious));
    }
    CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const {
        return FromHandle(::GetNextDlgGroupItem(m_hWnd, AfxGetSafeHwnd(pWndCtl), bPrevious));
    }

    // Menus.
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* pMenu);
    CMenu* GetSystemMenu(BOOL bRevert) const;
    void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }

    // A message box owned by this window, through the one replaceable message-box function.
    int MessageBox(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // Opens the application's help file at dwData (nCmd as for ::WinHelp); nothing
    // when the program has no help file. A window may override it (to ignore help, say).
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);

    // Dialog data exchange: DoDataExchange with bSaveAndValidate (TRUE: controls to members).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);

    // Message handling.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Offers pMsg to PreTranslateMessage of its window and each parent up to hWndStop.
    static BOOL PASCAL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The system's handling of the message being handled now.
    LRESULT Default();
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Called on the control for messages its parent received about it; TRUE stops the message.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Hands the current message to the object of hWndChild; TRUE when it handled it.
    static BOOL PASCAL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
    virtual void PostNcDestroy();

    // Our own modal loop (CDialog::DoModal): runs until EndModalLoop.
    int RunModalLoop(DWORD dwFlags = 0);
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int nResult);

    // Handlers: each does the system's handling (Default) unless noted.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    // The system's handling, then the object lets go of the window: the original
    // procedure is put back, the map entry and m_hWnd are cleared, a main window
    // stops being the thread's, and PostNcDestroy is called. A derived handler
    // calls it first and may then delete the object.
    afx_msg void OnNcDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg void OnNcPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnSizing(UINT nSide, LPRECT lpRect);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseHover(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonUp(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg BOOL OnNcActivate(BOOL bActive);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg UINT OnGetDlgCode();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
    afx_msg void OnSysColorChange();
    afx_msg void OnCancelMode();
    afx_msg void OnEnterMenuLoop(BOOL bIsTrackPopupMenu);
    afx_msg void OnExitMenuLoop(BOOL bIsTrackPopupMenu);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    // ODT_MENU items go to the menu hooks; other items were reflected to their control already.
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    afx_msg void OnDeleteItem(int nIDCtl, LPDELETEITEMSTRUCT lpDeleteItemStruct);
    afx_msg int OnCompareItem(int nIDCtl, LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
    afx_msg void OnEndSession(BOOL bEnding);
    afx_msg BOOL OnQueryEndSession();

protected:
    WNDPROC m_pfnSuper = nullptr;  // the window's own procedure, when we subclassed it
    int m_nModalResult = 0;
    DWORD m_nFlags = 0;  // WF_ flags below

    enum : DWORD {
        WF_CONTINUEMODAL = 0x0001,  // RunModalLoop goes on
        WF_MODALLOOP = 0x0002,      // RunModalLoop is running
    };

    DECLARE_MESSAGE_MAP()

private:
    // The tear-down of OnNcDestroy, after the system's handling.
    void ReleaseDestroyedWindow();

    friend LRESULT AfxCallWndProc(CWnd*, HWND, UINT, WPARAM, LPARAM);
    friend BOOL AfxEndWindowCreate(CWnd*, HWND);
};

// The window procedure of every window with an object of ours.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Binds pWnd to the next window created on this thread (from its first message on).
void AfxHookWindowCreate(CWnd* pWnd);
BOOL AfxUnhookWindowCreate();

// Registers (once) a window class with our procedure and returns its name, valid
// for the life of the program.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                           HICON hIcon = nullptr);
// Registers a class as given; TRUE also when it is registered already.
BOOL AfxRegisterClass(WNDCLASSA* lpWndClass);

// Ends menus, captures and combo drop-downs of the windows of this thread before
// something modal happens (hWndRcvr keeps its capture).
void AfxCancelModes(HWND hWndRcvr);

// Offers a message to the thread's PreTranslateMessage, then to the windows from its
// target up to hWndStop. TRUE when someone took it.
BOOL AfxPreTranslateMessage(MSG* pMsg, HWND hWndStop);
