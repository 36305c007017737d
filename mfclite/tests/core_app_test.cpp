// The application's entry code, worker threads, message boxes and handle maps.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_test_res.h"
#include "core_test_util.h"
#include "qvtest/drive.h"
#include "qvtest/pump.h"

namespace {

// Logs the order of the two calls and lets the test choose whether InitInstance succeeds.
class CEntryApp : public CWinApp {
public:
    explicit CEntryApp(BOOL initResult) : CWinApp("Entry test"), initResult_(initResult) {}
    std::vector<std::string> log;

    BOOL InitInstance() override {
        log.push_back("init");
        // A program that goes on to Run ends its message loop like this.
        if (initResult_) ::PostQuitMessage(3);
        return initResult_;
    }
    int ExitInstance() override {
        log.push_back("exit");
        // The base class returns the exit code of the quit message. After a successful start that
        // is 3, giving 13; after a failed one no loop has run, giving 0 + 10 = 10.
        return CWinApp::ExitInstance() + 10;
    }

private:
    BOOL initResult_;
};

TEST(CoreApp, EntryCodeRunsExitInstanceEvenWhenInitInstanceFails) {
    const struct {
        BOOL init;
        int exitCode;
    } cases[] = {{FALSE, 10}, {TRUE, 13}};
    for (const auto& c : cases) {
        // Constructing the object makes it the current application and its destructor withdraws
        // it, so each case has its own and none is left after the loop.
        CEntryApp app(c.init);
        EXPECT_EQ(&app, AfxGetApp());
        EXPECT_EQ(c.exitCode, AfxWinMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOW));
        EXPECT_EQ((std::vector<std::string>{"init", "exit"}), app.log) << "InitInstance " << c.init;
        EXPECT_STREQ("Entry test", app.m_pszAppName);
        EXPECT_STREQ("mfclite_tests", app.m_pszExeName);
    }
    EXPECT_EQ(nullptr, AfxGetApp());
}

// A program whose main window lives in Run (not in a dialog of InitInstance).
class CWindowApp : public CWinApp {
public:
    CWnd window;
    // TRUE takes the path through Run; FALSE ends the window inside InitInstance, so that Run is
    // not reached.
    BOOL runs = TRUE;
    BOOL InitInstance() override {
        if (!coretest::CreatePopup(window)) return FALSE;
        m_pMainWnd = &window;
        if (!runs) {
            window.DestroyWindow();  // as a dialog-based program's main dialog ends
            return FALSE;
        }
        // Delayed so that the window is destroyed from within Run's message loop. The loop has to
        // notice this by itself, as no quit message is posted here.
        qvtest::RunLater(20, [this] { window.DestroyWindow(); });
        return TRUE;
    }
};

TEST(CoreApp, MainWindowGoneEndsRunAndLeavesNoDanglingPointer) {
    {
        CWindowApp app;
        EXPECT_EQ(0, AfxWinMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOW));
        EXPECT_EQ(nullptr, app.m_pMainWnd);
    }
    {
        CWindowApp app;
        app.runs = FALSE;
        AfxWinMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOW);
        EXPECT_EQ(nullptr, app.m_pMainWnd);
        // A WM_QUIT left in the thread's queue would end the next message loop at once, such as
        // that of a dialog opened later.
        MSG msg;
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
            << "no quit is left for what the program does after its main dialog";
    }
}

// Covers how arguments combine: "x.dat" after "-automation" still selects FileOpen but leaves the
// splash screen off, and after "/p" it supplies the file name without turning FilePrint back into
// FileOpen.
TEST(CoreApp, CommandLineFlags) {
    const struct {
        std::vector<const char*> args;
        int shellCommand;
        BOOL showSplash;
        const char* file;
    } cases[] = {
        {{}, CCommandLineInfo::FileNew, TRUE, ""},
        {{"E:"}, CCommandLineInfo::FileOpen, TRUE, "E:"},
        {{"/Embedding"}, CCommandLineInfo::FileNew, FALSE, ""},
        {{"-automation", "x.dat"}, CCommandLineInfo::FileOpen, FALSE, "x.dat"},
        {{"/p", "x.dat"}, CCommandLineInfo::FilePrint, TRUE, "x.dat"},
    };
    for (const auto& c : cases) {
        // Parsed the way ParseCommandLine hands the arguments over.
        CCommandLineInfo info;
        for (size_t i = 0; i < c.args.size(); ++i) {
            const char* arg = c.args[i];
            // The leading '-' or '/' is stripped and passed on as a flag, so "/p" arrives as "p"
            // with TRUE and "E:" arrives unchanged with FALSE.
            const BOOL flag = arg[0] == '-' || arg[0] == '/';
            info.ParseParam(flag ? arg + 1 : arg, flag, i + 1 == c.args.size());
        }
        const std::string first = c.args.empty() ? "" : c.args[0];
        EXPECT_EQ(c.shellCommand, info.m_nShellCommand) << first;
        EXPECT_EQ(c.showSplash, info.m_bShowSplash) << first;
        EXPECT_STREQ(c.file, info.m_strFileName) << first;
    }
}

// pParam is the text itself and is not copied here, so it must outlive the thread's use of it; the
// callers pass string literals.
UINT __cdecl BoxFromWorker(LPVOID pParam) {
    AfxMessageBox(static_cast<LPCSTR>(pParam), MB_ICONHAND);
    return 0;
}

TEST(CoreApp, MessageBoxesFromAnyThreadAreRecorded) {
    coretest::RecordedBoxes boxes;
    // Without an application object: captioned with the program's name, no owner.
    CWinThread* worker = AfxBeginThread(BoxFromWorker, const_cast<char*>("from a worker"));
    ASSERT_NE(nullptr, worker);
    // Waiting for each worker's box before the next one is raised fixes the order, so got[0] to
    // got[2] can be checked by index.
    ASSERT_TRUE(boxes.WaitForCount(1));

    {
        CWinApp app("Box test");
        CWnd main;
        ASSERT_TRUE(coretest::CreatePopup(main));
        // Gives the application a main window, so that the worker's box below has an owner it
        // could wrongly take.
        app.m_pMainWnd = &main;
        AfxBeginThread(BoxFromWorker, const_cast<char*>("worker with a main window"));
        ASSERT_TRUE(boxes.WaitForCount(2));
        AfxMessageBox(IDS_CORE_HELLO, MB_OK);
        // Cleared before the window goes, so that the application does not keep a pointer to a
        // window object about to leave scope.
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }

    const std::vector<qvtest::RecordedBox> got = boxes.Boxes();
    ASSERT_EQ(3u, got.size());
    // The test's own thread id, to show that the first box was really raised on the worker.
    const DWORD self = GetCurrentThreadId();
    EXPECT_EQ("from a worker", got[0].text);
    EXPECT_EQ("mfclite_tests", got[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), got[0].type);
    EXPECT_NE(self, got[0].threadId);
    EXPECT_EQ(nullptr, got[0].owner);
    EXPECT_EQ("worker with a main window", got[1].text);
    EXPECT_EQ("Box test", got[1].caption);
    EXPECT_EQ(nullptr, got[1].owner) << "a worker's box is not tied to the main thread's window";
    EXPECT_EQ("Hello from the string table", got[2].text);
    EXPECT_NE(nullptr, got[2].owner) << "the main thread's box belongs to the main window";
}

// Setting the event shows that the thread has run; the 5 returned becomes its exit code.
UINT __cdecl SignalAndEnd(LPVOID pParam) {
    SetEvent(static_cast<HANDLE>(pParam));
    return 5;
}

TEST(CoreApp, ThreadsStartedSuspendedCanBeKeptAndWaitedFor) {
    // Manual reset and initially unset: it stays unset for as long as the thread is suspended.
    HANDLE ran = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CWinThread* thread = AfxBeginThread(SignalAndEnd, ran, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(nullptr, thread);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(ran, 50)) << "suspended until resumed";
    // Must happen while the thread is still suspended. Once running, it could end and delete its
    // object before the test has read m_hThread.
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread->m_hThread, 5000));
    DWORD code = 0;
    GetExitCodeThread(thread->m_hThread, &code);
    EXPECT_EQ(5u, code);
    // With m_bAutoDelete off the object belongs to the test. The wait above has succeeded, so the
    // thread no longer uses it.
    delete thread;
    CloseHandle(ran);
}

// ---------------------------------------------------------------------------
// Handle maps

class CNoteDestroy : public CWnd {
public:
    bool* destroyed;
    explicit CNoteDestroy(bool* flag) : destroyed(flag) {}
    void PostNcDestroy() override { *destroyed = true; }
};

// Deletes itself at WM_NCDESTROY after the base handler, as the programs' windows
// do. Its memory is kept, with a plain wrapper of the same window planted in it:
// code that reads the dead object afterwards finds the handle it expects, and
// letting go of it clears that handle, which the test sees.
class CSelfDeletingKept : public CWnd {
public:
    static HWND s_window;
    static CWnd* s_remains;
    // Runs after the destructors, on memory that is still allocated. Instead of freeing it, a CWnd
    // holding the old handle is built in the same place, and the test has to release it later.
    static void operator delete(void* p) { s_remains = new (p) CWnd(s_window); }

    afx_msg void OnNcDestroy() {
        // Saved first, because the base handler clears m_hWnd and operator delete needs the handle
        // for the wrapper.
        s_window = m_hWnd;
        CWnd::OnNcDestroy();
        // No member may be touched after this; the memory now holds another object.
        delete this;
    }
    DECLARE_MESSAGE_MAP()
};
HWND CSelfDeletingKept::s_window = nullptr;
CWnd* CSelfDeletingKept::s_remains = nullptr;

BEGIN_MESSAGE_MAP(CSelfDeletingKept, CWnd)
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

TEST(CoreHandleMap, TemporariesForForeignWindowsLiveUntilTheCleanUpPoint) {
    // Drops temporaries left by earlier code, so that the count of 1 below is this test's own.
    AfxDeleteTempMaps();
    CHandleMap* map = AfxMapHWND();
    // Created through the plain API, so no CWnd object knows this window yet and FromHandle has to
    // make a temporary.
    HWND foreign = CreateWindowExA(0, "STATIC", "foreign", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    CWnd* temp = CWnd::FromHandle(foreign);
    ASSERT_NE(nullptr, temp);
    EXPECT_EQ(foreign, temp->m_hWnd);
    EXPECT_EQ(temp, CWnd::FromHandle(foreign));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(foreign));
    EXPECT_EQ(1, map->GetTemporaryCount());

    // A window taken over for good replaces its temporary at once.
    CWnd owner;
    // From here temp is no longer valid: the map has dropped it in favour of owner.
    ASSERT_TRUE(owner.SubclassWindow(foreign));
    EXPECT_EQ(&owner, CWnd::FromHandle(foreign));
    EXPECT_EQ(0, map->GetTemporaryCount());
    // The clean-up point must leave the permanent entry alone, so that owner can still destroy its
    // window.
    AfxDeleteTempMaps();
    owner.DestroyWindow();
    EXPECT_EQ(nullptr, owner.m_hWnd);
}

TEST(CoreHandleMap, IdleStepOfTheOutermostLoopCleansUpOnly) {
    CHandleMap* map = AfxMapHWND();
    HWND foreign = CreateWindowExA(0, "STATIC", "foreign", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    CDialog outer(IDD_CORE_BASIC);
    // -1 marks a step that never ran; each of the three checks at the end would then fail.
    int tempsInNested = -1, tempsAfterNested = -1, tempsAfterIdle = -1;
    // Has to be set up before DoModal, which does not return until the dialog ends. The same holds
    // for the inner dialog.
    qvtest::RunWhen([&] { return outer.m_hWnd && outer.IsWindowVisible(); },
                    [&] {
                        CWnd::FromHandle(foreign);  // held by this handler for the rest of its message
                        CDialog inner(IDD_CORE_INNER, &outer);
                        qvtest::RunWhen([&] { return inner.m_hWnd && inner.IsWindowVisible(); },
                                        [&] {
                                            tempsInNested = map->GetTemporaryCount();
                                            inner.EndDialog(IDOK);
                                        });
                        // Runs a second message loop while the outer handler is still on the
                        // stack. A clean-up in that loop would delete objects the handler may go
                        // on using.
                        inner.DoModal();
                        tempsAfterNested = map->GetTemporaryCount();
                        // The outer loop's next idle step cleans up; a busy machine
                        // may see a timer first, so wait for it rather than a while.
                        qvtest::RunWhen([&] { return map->GetTemporaryCount() == 0; },
                                        [&] {
                                            tempsAfterIdle = map->GetTemporaryCount();
                                            outer.EndDialog(IDOK);
                                        });
                    });
    outer.DoModal();
    EXPECT_GE(tempsInNested, 1) << "the nested loop's idle step leaves the outer handler's objects alone";
    EXPECT_GE(tempsAfterNested, 1);
    EXPECT_EQ(0, tempsAfterIdle) << "the outermost loop's idle step cleans up";
    // No object owns this window, since its temporary has been cleaned up, so it is destroyed by
    // hand.
    DestroyWindow(foreign);
}

TEST(CoreHandleMap, NoEntrySurvivesItsWindow) {
    CHandleMap* map = AfxMapHWND();
    // Counts are compared with this starting value, as the map may already hold entries that are
    // not this test's.
    const int before = map->GetPermanentCount();
    bool destroyed = false;
    {
        // Destroyed behind the object's back.
        CNoteDestroy wnd(&destroyed);
        ASSERT_TRUE(coretest::CreatePopup(wnd));
        EXPECT_EQ(before + 1, map->GetPermanentCount());
        ::DestroyWindow(wnd.m_hWnd);
        EXPECT_EQ(nullptr, wnd.m_hWnd);
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(before, map->GetPermanentCount());
    }
    {
        // Attached without subclassing: the object lets go when it destroys the window.
        CWnd attached;
        ASSERT_TRUE(attached.Attach(CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr,
                                                    GetModuleHandleA(nullptr), nullptr)));
        // The unnamed CWnd lives only for this statement. Had it been given the window, its
        // destructor would have taken the window down with it.
        EXPECT_FALSE(CWnd().Attach(attached.m_hWnd)) << "one object per window";
        EXPECT_TRUE(attached.DestroyWindow());
        EXPECT_EQ(before, map->GetPermanentCount());
    }
    // Declared outside the block because the handle is needed after the object that held it is
    // gone.
    HWND orphan;
    {
        // The object goes first: its window goes with it.
        CWnd wnd;
        ASSERT_TRUE(coretest::CreatePopup(wnd));
        orphan = wnd.m_hWnd;
    }
    EXPECT_FALSE(IsWindow(orphan));
    EXPECT_EQ(before, map->GetPermanentCount());
}

TEST(CoreHandleMap, WindowThatDeletesItselfAtNcDestroyIsNotTouchedAgain) {
    CHandleMap* map = AfxMapHWND();
    const int before = map->GetPermanentCount();
    // Two routes to the same end. With ::DestroyWindow only the window procedure is at work on the
    // object; with CWnd::DestroyWindow a member function is also still running when the object
    // deletes itself, and must not use it afterwards.
    const struct {
        const char* how;
        void (*destroy)(CWnd* pWnd);
    } cases[] = {
        {"::DestroyWindow", [](CWnd* pWnd) { ::DestroyWindow(pWnd->m_hWnd); }},
        {"CWnd::DestroyWindow", [](CWnd* pWnd) { pWnd->DestroyWindow(); }},
    };
    for (const auto& c : cases) {
        auto* wnd = new CSelfDeletingKept;
        ASSERT_TRUE(coretest::CreatePopup(*wnd)) << c.how;
        // Copied now, because wnd must not be used once destroy has run.
        HWND hWnd = wnd->m_hWnd;
        // Reset for each case, so that a leftover from the first cannot pass for a deletion in the
        // second.
        CSelfDeletingKept::s_remains = nullptr;
        c.destroy(wnd);
        CWnd* remains = CSelfDeletingKept::s_remains;
        ASSERT_NE(nullptr, remains) << c.how << ": the object deleted itself";
        EXPECT_EQ(hWnd, remains->m_hWnd)
            << c.how << ": the library touched the object after it deleted itself";
        EXPECT_FALSE(IsWindow(hWnd)) << c.how;
        EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd)) << c.how;
        EXPECT_EQ(before, map->GetPermanentCount()) << c.how;
        // The window is already gone; clearing the handle keeps the destructor from trying to
        // destroy it.
        remains->m_hWnd = nullptr;
        // The wrapper was built by placement new, so it is destroyed explicitly and its memory
        // then freed by the global operator delete, which the class's own operator had not done.
        remains->~CWnd();
        ::operator delete(static_cast<void*>(remains));
    }
}

}  // namespace
