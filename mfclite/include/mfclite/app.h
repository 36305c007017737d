#pragma once
// CWinThread, CWinApp and the application-wide Afx functions.
//
// The library also works without an application object (a DLL, a static
// library, a test): every Afx function below then falls back to the module the
// library is linked into and to no main window.
#include <windows.h>

#include "mfclite/object.h"
#include "mfclite/str.h"
#include "mfclite/wnd.h"

class CDocManager;
class CDocTemplate;

// ---------------------------------------------------------------------------
// Modules and resources

// The module whose code this is (the program, or a DLL that links the library).
HINSTANCE AfxGetInstanceHandle();
// Where dialog templates, strings, icons, bitmaps and cursors are loaded from;
// the instance handle unless set otherwise.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);

// ---------------------------------------------------------------------------
// Message boxes

// Every message box of every program goes through this one function, so that a
// test can record boxes instead of blocking on them. It may be called from any
// thread, with or without an owner window.
typedef int (*AFX_MESSAGEBOXPROC)(HWND hWndOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType);
// Installs pfn (NULL restores the system's MessageBoxA); returns the previous function.
AFX_MESSAGEBOXPROC AfxSetMessageBoxProc(AFX_MESSAGEBOXPROC pfn);
int AfxShowMessageBox(HWND hWndOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType);

// The caption is the application's name; the owner is the main window when it
// belongs to the calling thread, else none.
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text is string resource nIDPrompt.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// ---------------------------------------------------------------------------
// Threads

typedef UINT(__cdecl* AFX_THREADPROC)(LPVOID);

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    ~CWinThread() override;

    // Cleared when its window is destroyed; a thread running Run then ends.
    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    // Deleted when its thread ends (worker threads from AfxBeginThread): clear it,
    // with the thread created suspended, to wait on m_hThread.
    BOOL m_bAutoDelete = TRUE;
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    operator HANDLE() const { return m_hThread; }

    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0,
                      LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
    int GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
    BOOL SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        return ::PostThreadMessageA(m_nThreadID, message, wParam, lParam);
    }

    virtual CWnd* GetMainWnd();
    virtual BOOL InitInstance();
    // The thread's message loop; returns ExitInstance's code after WM_QUIT.
    virtual int Run();
    // Sees every message of every loop of the thread first; TRUE swallows it.
    // The default swallows nothing (the windows' own chain runs after it).
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PumpMessage();
    // The idle step of the message loops: cleans up temporary handle objects.
    virtual BOOL OnIdle(LONG lCount);
    virtual int ExitInstance();
    virtual void Delete();

    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;
    MSG m_msgCur = {};  // the last message PumpMessage fetched
};

// Starts a worker thread running pfnThreadProc(pParam); the returned object
// deletes itself when the thread ends (unless m_bAutoDelete is cleared first).
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                           int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Ends the calling thread of ours (from inside its procedure).
void AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);
// The thread object of the calling thread: the application for the main thread,
// the object of an AfxBeginThread thread, else NULL.
CWinThread* AfxGetThread();

// ---------------------------------------------------------------------------
// The application

class CCommandLineInfo : public CObject {
public:
    CCommandLineInfo() = default;
    ~CCommandLineInfo() override = default;
    // One argument: bFlag when it started with '-' or '/' (removed), bLast for the last one.
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

    enum {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppUnregister,
        FileNothing = -1
    } m_nShellCommand = FileNew;
    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCSTR m_pszAppName =
        nullptr;  // the name given, else the resource string AFX_IDS_APP_TITLE, else the exe name
    LPCSTR m_pszExeName = nullptr;  // the program's file name without folder and extension
    LPCSTR m_pszHelpFilePath = nullptr;
    LPCSTR m_pszProfileName = nullptr;
    LPCSTR m_pszRegistryKey = nullptr;
    HINSTANCE m_hInstance = nullptr;
    HINSTANCE m_hPrevInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;

    HICON LoadIcon(LPCSTR lpszResourceName) const {
        return ::LoadIconA(AfxGetResourceHandle(), lpszResourceName);
    }
    HICON LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCEA(nIDResource)); }
    HICON LoadStandardIcon(LPCSTR lpszIconName) const { return ::LoadIconA(nullptr, lpszIconName); }
    HCURSOR LoadCursor(LPCSTR lpszResourceName) const {
        return ::LoadCursorA(AfxGetResourceHandle(), lpszResourceName);
    }
    HCURSOR LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCEA(nIDResource)); }
    HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const { return ::LoadCursorA(nullptr, lpszCursorName); }
    // 1 shows the wait cursor (counted), -1 takes one back, 0 shows it again if any is pending.
    virtual void DoWaitCursor(int nCode);

    // Nothing to do on the systems we support; kept for the programs' start-up code.
    BOOL Enable3dControls() { return TRUE; }
    BOOL Enable3dControlsStatic() { return TRUE; }

    void ParseCommandLine(CCommandLineInfo& rCmdInfo);

    virtual BOOL InitApplication();
    BOOL InitInstance() override;
    int ExitInstance() override;
    // Shows an AfxMessageBox; the default goes to the replaceable message-box function.
    virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);

    afx_msg void OnHelp();
    // ID_APP_EXIT: closes the main window as its own Close would (WM_CLOSE),
    // so that whatever the window asks before it closes is asked here too.
    afx_msg void OnAppExit();

    // The document templates: the first AddDocTemplate makes the manager,
    // which the application deletes with the templates it owns.
    CDocManager* m_pDocManager = nullptr;
    void AddDocTemplate(CDocTemplate* pTemplate);

    DECLARE_MESSAGE_MAP()

private:
    CString m_strAppName;
    CString m_strExeName;
    CString m_strHelpFile;
    int m_nWaitCursorCount = 0;
    HCURSOR m_hcurWaitCursorRestore = nullptr;
    friend int AfxWinMain(HINSTANCE, HINSTANCE, LPSTR, int);
};

// The application object, or NULL (DLLs, tests without one).
CWinApp* AfxGetApp();
// The calling thread's main window, or NULL.
CWnd* AfxGetMainWnd();
LPCSTR AfxGetAppName();

// The programs' entry code: InitInstance, then Run, or ExitInstance at once when
// InitInstance returns FALSE (dialog-based programs run their main dialog inside
// InitInstance and return FALSE). Returns the exit code.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

// Kept for the programs' start-up code; nothing to enable.
inline void AfxEnableControlContainer() {}
