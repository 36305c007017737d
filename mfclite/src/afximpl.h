#pragma once
// State shared by the library's sources: per module and per thread.
#include <windows.h>

#include <exception>
#include <utility>
#include <vector>

#include "mfclite/object.h"

class CHandleMap;
struct CHandleMapClass;
class CWinThread;
class CWnd;

// What the library keeps for each thread that uses it.
struct AfxThreadState {
    std::vector<std::pair<const CHandleMapClass*, CHandleMap*>> maps;
    // How many of our message loops (the thread's Run, modal loops) are running
    // on this thread; temporaries are only cleaned up in the outermost one.
    int nLoopDepth = 0;
    // CWinThread::Run is running on this thread (the program has no other main loop).
    bool bInRun = false;
    // The thread object when the thread was started by the library (or is the application's).
    CWinThread* pThread = nullptr;
    // The window being created by CWnd::CreateEx or a dialog: the creation hook
    // binds it to the first message its handle receives.
    CWnd* pWndInit = nullptr;
    HHOOK hHookCreate = nullptr;
    // The window the hook bound that object to, until the creation call returns.
    HWND hWndInitBound = nullptr;
    // The last mouse move the modal loop went idle after: repeats of it do not
    // count as something happening.
    POINT ptLastMouseMove = {-1, -1};
    UINT nLastMouseMoveMsg = 0;
    // The message being handled, for GetCurrentMessage and Default.
    MSG lastSentMsg = {};
    // The popup menu being tracked by TrackPopupMenu, and its window.
    HWND hTrackingWindow = nullptr;
    HMENU hTrackingMenu = nullptr;
};

// The calling thread's state, made on first use.
AfxThreadState* AfxGetThreadState();
// Frees the calling thread's state (its handle maps and temporaries).
void AfxTermThreadState();

// Ends a creation that AfxHookWindowCreate(pWnd) began, once the system's call
// returned hWnd. When no window came of it, the object has let go of the handle
// the hook gave it and has had its PostNcDestroy, once (it may be deleted then).
BOOL AfxEndWindowCreate(CWnd* pWnd, HWND hWnd);

// The idle step's clean-up of temporary handle objects (outermost loop only).
void AfxIdleCleanup();

// Runs a handler called from the system's code. An exception must not unwind
// through the system's frames: whatever is thrown, the handler's failure is
// reported and the message counts as handled. The reports themselves throw
// nothing out (what = NULL: an exception of a type we do not know).
void AfxReportHandlerException(const char* what);
void AfxReportHandlerException(CException* e);
template <class F>
void AfxGuardHandler(F handler) {
    try {
        handler();
    } catch (CException* e) {
        AfxReportHandlerException(e);
    } catch (const std::exception& e) {
        AfxReportHandlerException(e.what());
    } catch (...) {
        AfxReportHandlerException(static_cast<const char*>(nullptr));
    }
}

// The module that contains the library: the program, or the DLL that links it.
HINSTANCE AfxGetContainingModule();
