/*
 * Keeps the application object, starts and ends threads, pumps their messages and shows message
 * boxes. The CWinApp constructor stores the object in g_pApp before WinMain starts; AfxWinMain
 * then fills in its names and calls InitApplication, InitInstance and Run in that order. Run
 * alternates between OnIdle and PumpMessage until WM_QUIT and finishes with ExitInstance. Threads
 * begun by AfxBeginThread go through ThreadEntry to the same virtual methods, or to a plain
 * function, and end in AfxEndThread. What belongs to one thread sits in its AfxThreadState, while
 * g_pApp, the resource handle and the message box procedure are shared by the whole module.
 */
#include <afxwin.h>

#include <process.h>

#include <cstdlib>
#include <cstring>

#include "afximpl.h"
#include "mfclite/boxtext.h"

// ---------------------------------------------------------------------------
// Modules and resources

static HINSTANCE g_hInstResource = nullptr;

HINSTANCE AfxGetInstanceHandle() {
    return AfxGetContainingModule();
}

HINSTANCE AfxGetResourceHandle() {
    // Until a program sets a handle, resources come from the module that contains the library;
    // setting NULL returns to that default.
    return g_hInstResource ? g_hInstResource : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hInstResource) {
    g_hInstResource = hInstResource;
}

// ---------------------------------------------------------------------------
// Message boxes

// The box the user sees: its text made to fit the screen first, whoever
// wrote it (a language file, a skin's file name).
static int SystemMessageBox(HWND hWndOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
    return ::MessageBoxA(hWndOwner, AfxFitBoxText(lpszText), lpszCaption, nType);
}

// Statically set to the system box, so a message box works even from the constructor of a global
// object.
static AFX_MESSAGEBOXPROC volatile g_pfnMessageBox = SystemMessageBox;

AFX_MESSAGEBOXPROC AfxSetMessageBoxProc(AFX_MESSAGEBOXPROC pfn) {
    // The exchange is atomic, so a box shown by another thread calls either the old procedure or
    // the new one. NULL puts the system box back, which keeps the pointer callable at all times
    // and the returned value fit to be passed in again later.
    void* previous = InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&g_pfnMessageBox),
                                                reinterpret_cast<void*>(pfn ? pfn : SystemMessageBox));
    return reinterpret_cast<AFX_MESSAGEBOXPROC>(previous);
}

int AfxShowMessageBox(HWND hWndOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
    return g_pfnMessageBox(hWndOwner, lpszText ? lpszText : "", lpszCaption, nType);
}

// The owner of an application-level box: the main window, but only on its own
// thread (a box owned by another thread's window ties the two threads' input together).
static HWND MessageBoxOwner() {
    CWinApp* pApp = AfxGetApp();
    HWND hWnd = pApp ? AfxGetSafeHwnd(pApp->m_pMainWnd) : nullptr;
    if (!hWnd || !::IsWindow(hWnd) || ::GetWindowThreadProcessId(hWnd, nullptr) != ::GetCurrentThreadId())
        return nullptr;
    // When the main window has a dialog open, the box must belong to that dialog, or it would
    // leave the dialog enabled beneath it.
    return ::GetLastActivePopup(hWnd);
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp) {
    // With an application object the box goes through the virtual DoMessageBox, so a program can
    // override it; both ways end in AfxShowMessageBox.
    if (CWinApp* pApp = AfxGetApp()) return pApp->DoMessageBox(lpszText, nType, nIDHelp);
    return AfxShowMessageBox(MessageBoxOwner(), lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    CString text;
    if (!text.LoadString(nIDPrompt)) text.Format("Message %u (its text is missing).", nIDPrompt);
    // A help id of -1 means none was given, and the prompt's own id then serves as the help
    // context.
    return AfxMessageBox(text, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}

// ---------------------------------------------------------------------------
// Threads

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {}

CWinThread::~CWinThread() {
    // The thread's handle stays open after the thread has ended and is closed here, so whoever
    // keeps the object can still wait on m_hThread.
    if (m_hThread) ::CloseHandle(m_hThread);
    AfxThreadState* state = AfxGetThreadState();
    // Only the destroying thread's state is checked. It must not go on pointing to a deleted
    // object, since AfxGetThread would return it.
    if (state->pThread == this) state->pThread = nullptr;
}

static unsigned __stdcall ThreadEntry(void* pParam) {
    CWinThread* pThread = static_cast<CWinThread*>(pParam);
    AfxGetThreadState()->pThread = pThread;
    UINT nResult;
    // A thread with a procedure runs just that. Otherwise the object's virtual methods are used,
    // and ExitInstance runs once on either path: Run calls it itself, so it is called directly
    // only when InitInstance returns FALSE.
    if (pThread->m_pfnThreadProc) {
        nResult = pThread->m_pfnThreadProc(pThread->m_pThreadParams);
    } else {
        nResult = pThread->InitInstance() ? static_cast<UINT>(pThread->Run())
                                          : static_cast<UINT>(pThread->ExitInstance());
    }
    AfxEndThread(nResult, TRUE);
    return nResult;  // not reached
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
    unsigned threadId = 0;
    // Started suspended so that m_hThread and m_nThreadID are set before the thread
    // can end (and delete this object).
    const uintptr_t h =
        _beginthreadex(lpSecurityAttrs, nStackSize, ThreadEntry, this, CREATE_SUSPENDED, &threadId);
    if (!h) return FALSE;
    m_hThread = reinterpret_cast<HANDLE>(h);
    m_nThreadID = threadId;
    // From here on the thread may end and delete this object, so no member is touched after the
    // resume.
    if (!(dwCreateFlags & CREATE_SUSPENDED)) ::ResumeThread(m_hThread);
    return TRUE;
}

CWnd* CWinThread::GetMainWnd() {
    // An active window set for the thread takes precedence over the main window; PumpMessage also
    // uses the result as the window where pre-translation stops.
    return m_pActiveWnd ? m_pActiveWnd : m_pMainWnd;
}

// A thread without a procedure must override this to reach Run, as FALSE sends ThreadEntry
// straight to ExitInstance.
BOOL CWinThread::InitInstance() {
    return FALSE;
}

BOOL CWinThread::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL CWinThread::PumpMessage() {
    // GetMessage returns 0 only for WM_QUIT, which stays in m_msgCur so that ExitInstance can take
    // the exit code from it.
    if (!::GetMessageA(&m_msgCur, nullptr, 0, 0)) return FALSE;
    if (!AfxPreTranslateMessage(&m_msgCur, AfxGetSafeHwnd(GetMainWnd()))) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::OnIdle(LONG lCount) {
    // Only the first idle step after a message cleans up. Returning FALSE says that no idle work
    // is left, so Run then waits in GetMessage.
    if (lCount == 0) AfxIdleCleanup();
    return FALSE;
}

int CWinThread::Run() {
    AfxThreadState* state = AfxGetThreadState();
    ++state->nLoopDepth;
    // The outer value is kept and put back, so a Run nested in another one on the same thread does
    // not clear the flag for it.
    const bool outerInRun = state->bInRun;
    state->bInRun = true;
    LONG lIdleCount = 0;
    bool bIdle = true;
    MSG msg;
    int result;
    for (;;) {
        // Idle steps go on while the queue is empty and OnIdle asks for more. The peek leaves the
        // message in the queue for PumpMessage. With the base OnIdle there is one step, with count
        // 0, and then the loop blocks until the next message.
        while (bIdle && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            if (!OnIdle(lIdleCount++)) bIdle = false;
        if (!PumpMessage()) {
            // The loop counts as finished before ExitInstance runs, so a modal loop opened there
            // is seen as the outermost one.
            --state->nLoopDepth;
            state->bInRun = outerInRun;
            result = ExitInstance();
            break;
        }
        bIdle = true;
        lIdleCount = 0;
    }
    // ExitInstance may have deleted this object, so only locals are used after it.
    return result;
}

int CWinThread::ExitInstance() {
    return m_msgCur.message == WM_QUIT ? static_cast<int>(m_msgCur.wParam) : 0;
}

void CWinThread::Delete() {
    if (m_bAutoDelete) delete this;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
    CWinThread* pThread = new CWinThread(pfnThreadProc, pParam);
    // Always created suspended, so that the priority is set before the thread runs its first
    // instruction. A caller who passed CREATE_SUSPENDED must resume it; any other creation flag is
    // ignored.
    if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        delete pThread;
        return nullptr;
    }
    pThread->SetThreadPriority(nPriority);
    // Once resumed, an auto-deleting object may vanish at any moment. A caller that needs the
    // object later clears m_bAutoDelete while the thread is still suspended.
    if (!(dwCreateFlags & CREATE_SUSPENDED)) pThread->ResumeThread();
    return pThread;
}

void AfxEndThread(UINT nExitCode, BOOL bDelete) {
    AfxThreadState* state = AfxGetThreadState();
    CWinThread* pThread = state->pThread;
    if (pThread && bDelete) {
        // The object goes before the thread state, because its destructor asks for that state and
        // would make a new one if it had been freed already.
        state->pThread = nullptr;
        pThread->Delete();
    }
    AfxTermThreadState();
    // The thread ends inside this call, so destructors of objects still on its stack do not run.
    _endthreadex(nExitCode);
}

// ---------------------------------------------------------------------------
// The application

static CWinApp* g_pApp = nullptr;

CWinApp* AfxGetApp() {
    return g_pApp;
}

CWinThread* AfxGetThread() {
    if (CWinThread* pThread = AfxGetThreadState()->pThread) return pThread;
    CWinApp* pApp = g_pApp;
    // The application object is not entered in the thread state by its constructor, so its thread
    // is recognised by id. Other threads not started by the library get NULL.
    return pApp && pApp->m_nThreadID == ::GetCurrentThreadId() ? pApp : nullptr;
}

CWnd* AfxGetMainWnd() {
    CWinThread* pThread = AfxGetThread();
    return pThread ? pThread->GetMainWnd() : nullptr;
}

LPCSTR AfxGetAppName() {
    CWinApp* pApp = g_pApp;
    if (pApp && pApp->m_pszAppName) return pApp->m_pszAppName;
    // Without an application object: the module's file title.
    static char title[MAX_PATH];
    // Worked out on the first call and kept: a module path of C:\APPS\PAD.EXE gives PAD.
    if (!title[0]) {
        char path[MAX_PATH] = "";
        ::GetModuleFileNameA(AfxGetInstanceHandle(), path, MAX_PATH);
        const char* name = std::strrchr(path, '\\');
        lstrcpynA(title, name ? name + 1 : path, MAX_PATH);
        if (char* dot = std::strrchr(title, '.')) *dot = '\0';
    }
    return title;
}

BOOL AfxPreTranslateMessage(MSG* pMsg, HWND hWndStop) {
    CWinThread* pThread = AfxGetThread();
    // The thread object sees the message before the windows do; TRUE means it was consumed and
    // must not be dispatched.
    if (pThread && pThread->PreTranslateMessage(pMsg)) return TRUE;
    return CWnd::WalkPreTranslateTree(hWndStop, pMsg);
}

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL) {
    if (bFlag) {
        // Switches are compared without regard to case, and unknown ones are skipped without an
        // error.
        if (lstrcmpiA(pszParam, "pt") == 0) {
            m_nShellCommand = FilePrintTo;
        } else if (lstrcmpiA(pszParam, "p") == 0) {
            m_nShellCommand = FilePrint;
        } else if (lstrcmpiA(pszParam, "dde") == 0) {
            m_nShellCommand = FileDDE;
        } else if (lstrcmpiA(pszParam, "unregister") == 0 || lstrcmpiA(pszParam, "unregserver") == 0) {
            m_nShellCommand = AppUnregister;
        } else if (lstrcmpiA(pszParam, "embedding") == 0) {
            m_bRunEmbedded = TRUE;
            m_bShowSplash = FALSE;
        } else if (lstrcmpiA(pszParam, "automation") == 0) {
            m_bRunAutomated = TRUE;
            m_bShowSplash = FALSE;
        }
        return;
    }
    // Plain arguments: the file, then printer, driver and port for "print to".
    if (m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
        // Only the default command turns into an open, so a print or DDE switch given before the
        // file name survives. For example, /pt a.txt P D Q keeps FilePrintTo and stores a.txt as
        // file, P as printer, D as driver and Q as port.
        if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
    } else if (m_nShellCommand == FilePrintTo) {
        if (m_strPrinterName.IsEmpty())
            m_strPrinterName = pszParam;
        else if (m_strDriverName.IsEmpty())
            m_strDriverName = pszParam;
        else if (m_strPortName.IsEmpty())
            m_strPortName = pszParam;
    }
}

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR lpszAppName) {
    if (lpszAppName) {
        m_strAppName = lpszAppName;
        // Points into the member string, which must therefore not change while the name is in use.
        m_pszAppName = m_strAppName;
    }
    // The application object is built on the main thread, before the entry code.
    m_nThreadID = ::GetCurrentThreadId();
    m_hThread = ::GetCurrentThread();
    m_hInstance = AfxGetInstanceHandle();
    g_pApp = this;
}

CWinApp::~CWinApp() {
    if (g_pApp == this) g_pApp = nullptr;
    delete m_pDocManager;
    m_hThread = nullptr;  // the pseudo handle is not ours to close
}

void CWinApp::DoWaitCursor(int nCode) {
    // A positive code begins a wait, a negative one ends it and 0 sets the cursor again for the
    // present count. Calls nest: after +1, +1, -1 the count is 1 and the wait cursor stays; one
    // more -1 restores the cursor saved by the first call. Surplus ends are held at 0.
    m_nWaitCursorCount += nCode;
    if (m_nWaitCursorCount < 0) m_nWaitCursorCount = 0;
    if (m_nWaitCursorCount > 0) {
        HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
        if (nCode > 0 && m_nWaitCursorCount == 1) m_hcurWaitCursorRestore = previous;
    } else {
        ::SetCursor(m_hcurWaitCursorRestore ? m_hcurWaitCursorRestore : ::LoadCursorA(nullptr, IDC_ARROW));
    }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    for (int i = 1; i < __argc; ++i) {
        const char* pszParam = __argv[i];
        const BOOL bFlag = pszParam[0] == '-' || pszParam[0] == '/';
        // One leading sign is removed, so ParseParam gets "pt" for both -pt and /pt.
        if (bFlag) ++pszParam;
        rCmdInfo.ParseParam(pszParam, bFlag, i == __argc - 1);
    }
}

BOOL CWinApp::InitApplication() {
    return TRUE;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return CWinThread::ExitInstance();
}

int CWinApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT) {
    return AfxShowMessageBox(MessageBoxOwner(), lpszPrompt, AfxGetAppName(), nType);
}

void CWinApp::OnHelp() {
    // There is no help file unless the program names one.
    if (m_pszHelpFilePath && ::GetFileAttributesA(m_pszHelpFilePath) != INVALID_FILE_ATTRIBUTES)
        ::WinHelpA(AfxGetSafeHwnd(AfxGetMainWnd()), m_pszHelpFilePath, HELP_FINDER, 0);
}

void CWinApp::OnAppExit() {
    if (CWnd* pMainWnd = m_pMainWnd) {
        // Closing is requested as if by the user, so the window's own WM_CLOSE handling decides
        // whether the program ends.
        if (::IsWindow(pMainWnd->m_hWnd)) pMainWnd->SendMessage(WM_CLOSE);
    }
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    CWinApp* pApp = AfxGetApp();
    if (!pApp) {
        AfxShowMessageBox(nullptr, "This program has no application object.", AfxGetAppName(),
                          MB_OK | MB_ICONSTOP);
        return -1;
    }
    pApp->m_hInstance = hInstance;
    pApp->m_hPrevInstance = hPrevInstance;
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
    pApp->m_nThreadID = ::GetCurrentThreadId();

    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(hInstance, path, MAX_PATH);
    const char* name = std::strrchr(path, '\\');
    pApp->m_strExeName = name ? name + 1 : path;
    const int dot = pApp->m_strExeName.ReverseFind('.');
    // Without a dot ReverseFind gives -1 and the name stays whole, as does a name whose only dot
    // comes first.
    if (dot > 0) pApp->m_strExeName = pApp->m_strExeName.Left(dot);
    pApp->m_pszExeName = pApp->m_strExeName;
    if (!pApp->m_pszAppName) {
        // The title string of the program's resources, else the exe name.
        if (!pApp->m_strAppName.LoadString(AFX_IDS_APP_TITLE)) pApp->m_strAppName = pApp->m_strExeName;
        pApp->m_pszAppName = pApp->m_strAppName;
    }
    if (!pApp->m_pszHelpFilePath) {
        // The default help file lies beside the program: C:\APPS\PAD.EXE gives C:\APPS\PAD.HLP.
        // OnHelp checks that it exists before using it.
        pApp->m_strHelpFile = path;
        const int ext = pApp->m_strHelpFile.ReverseFind('.');
        if (ext > 0) pApp->m_strHelpFile = pApp->m_strHelpFile.Left(ext);
        pApp->m_strHelpFile += ".HLP";
        pApp->m_pszHelpFilePath = pApp->m_strHelpFile;
    }

    int nReturnCode;
    if (!pApp->InitApplication()) {
        nReturnCode = -1;
    } else if (!pApp->InitInstance()) {
        // Dialog-based programs end here after their main dialog: ExitInstance still runs.
        nReturnCode = pApp->ExitInstance();
    } else {
        nReturnCode = pApp->Run();
    }
    // The idle clean-up no longer runs after the main loop, so the remaining temporary objects are
    // released here.
    AfxDeleteTempMaps();
    return nReturnCode;
}

// The programs' entry point. It lives beside CWinApp, whose constructor every
// program links, because the C runtime asks for WinMain only after the library
// has been searched: in a file of its own it would never be linked in.
extern "C" int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
