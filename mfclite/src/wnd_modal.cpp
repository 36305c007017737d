// The modal loop of CWnd and its idle step.
#include <afxwin.h>

#include "afximpl.h"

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
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
        AfxThreadState* state = AfxGetThreadState();
        POINT& lastPt = state->ptLastMouseMove;
        if (msg.message == state->nLastMouseMoveMsg && msg.pt.x == lastPt.x && msg.pt.y == lastPt.y)
            return false;
        lastPt = msg.pt;
        state->nLastMouseMoveMsg = msg.message;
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
