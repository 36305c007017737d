// One path for every message: WindowProc -> OnWndMsg -> the message map -> Default,
// with control notifications and owner-draw, measure and colour messages reflected
// to the child's own object, and command routing through OnCmdMsg.
#include <afxwin.h>
#include <commctrl.h>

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

// ---------------------------------------------------------------------------
// The window procedure and the creation hook

void AfxReportHandlerException(const char* what) {
    try {
        CString text;
        text.Format("An unexpected error occurred: %s", what ? what : "an exception of an unknown type");
        AfxShowMessageBox(nullptr, text, AfxGetAppName(), MB_OK | MB_ICONSTOP);
    } catch (...) {
        // Nothing more can be said (out of memory, or the message box threw):
        // the handler's failure stops here all the same.
    }
}

void AfxReportHandlerException(CException* e) {
    try {
        e->ReportError(MB_OK | MB_ICONSTOP);
    } catch (...) {
        // As above: the report failed, the exception still ends here.
    }
    e->Delete();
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

const MSG* PASCAL CWnd::GetCurrentMessage() {
    MSG* pMsg = &AfxGetThreadState()->lastSentMsg;
    const DWORD pos = ::GetMessagePos();
    pMsg->pt.x = static_cast<short>(LOWORD(pos));
    pMsg->pt.y = static_cast<short>(HIWORD(pos));
    pMsg->time = static_cast<DWORD>(::GetMessageTime());
    return pMsg;
}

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

// The control a parent's message is about, for the messages that are reflected
// (none for an owner-drawn menu item, which goes to its menu object instead).
static HWND ReflectTarget(HWND hWndParent, UINT message, LPARAM lParam) {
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
        case WM_HSCROLL:
        case WM_VSCROLL:
            return reinterpret_cast<HWND>(lParam);
        default:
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

// What the base handlers of the reflected messages do: hand the message being
// handled to the control's object. Only inside that message of this window, and
// never to the window itself (WM_CTLCOLORDLG names the dialog), which would ask
// the same map again.
static BOOL ReflectCurrentMsg(const CWnd* pParent, LRESULT* pResult) {
    const MSG& msg = AfxGetThreadState()->lastSentMsg;
    if (!pParent->m_hWnd || msg.hwnd != pParent->m_hWnd) return FALSE;
    HWND hWndChild = ReflectTarget(pParent->m_hWnd, msg.message, msg.lParam);
    if (!hWndChild || hWndChild == pParent->m_hWnd) return FALSE;
    return ReflectToChild(hWndChild, msg.message, msg.wParam, msg.lParam, pResult);
}

// The dispatch of every message a window of ours receives (WindowProc calls it,
// and DefWindowProc when it returns FALSE). The order, which the programs rely on:
// 1. WM_COMMAND from a control, and WM_NOTIFY: the control's own object first (its
//    ON_CONTROL_REFLECT / ON_NOTIFY_REFLECT entries, through OnChildNotify); unless
//    it took the notification, the parent's map and command routing (OnCmdMsg:
//    dialog -> owner -> application). Menu commands and accelerators go straight
//    to command routing.
// 2. Every other message, the draw, measure, compare, delete, colour and scroll
//    messages included: the parent's map first. A parent's handler decides; the
//    control is asked only when that handler calls the base. The base handlers
//    (CWnd::OnDrawItem, OnMeasureItem, OnCompareItem, OnDeleteItem, OnCtlColor,
//    OnHScroll, OnVScroll), which CWnd's own map reaches when the parent has
//    none, reflect the message to the control's object (its _REFLECT entries);
//    a control that takes it wins, else the system's default (Default) answers.
//    An owner-drawn menu item (ODT_MENU) goes to the permanent CMenu of its menu
//    instead. A message about the window itself (WM_CTLCOLORDLG) is not
//    reflected: it reaches the window's map once.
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
             message == WM_COMPAREITEM || message == WM_HSCROLL || message == WM_VSCROLL)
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
// The base handlers of the reflected messages

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (lpDrawItemStruct->CtlType == ODT_MENU) {
        if (afxMenuDrawItemHook && afxMenuDrawItemHook(this, lpDrawItemStruct)) return;
    } else if (ReflectCurrentMsg(this, nullptr)) {
        return;
    }
    Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    if (lpMeasureItemStruct->CtlType == ODT_MENU) {
        if (afxMenuMeasureItemHook && afxMenuMeasureItemHook(this, lpMeasureItemStruct)) return;
    } else if (ReflectCurrentMsg(this, nullptr)) {
        return;
    }
    Default();
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT) {
    if (!ReflectCurrentMsg(this, nullptr)) Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT) {
    LRESULT result = 0;
    if (ReflectCurrentMsg(this, &result)) return static_cast<int>(result);
    return static_cast<int>(Default());
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) {
    LRESULT result = 0;
    if (ReflectCurrentMsg(this, &result)) return reinterpret_cast<HBRUSH>(result);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {
    if (!ReflectCurrentMsg(this, nullptr)) Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
    if (!ReflectCurrentMsg(this, nullptr)) Default();
}
