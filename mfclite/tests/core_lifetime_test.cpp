// Objects whose window never came to be, and threads the library did not start.
#include <afxwin.h>
#include <gtest/gtest.h>

#include "core_test_util.h"

namespace {

int g_postNcDestroys = 0;

// Deletes itself when its window is gone, as a program's modeless windows do.
class CSelfDeleting : public CWnd {
public:
    bool failCreate = false;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT) { return failCreate ? -1 : 0; }
    void PostNcDestroy() override {
        ++g_postNcDestroys;
        delete this;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSelfDeleting, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(CoreCreation, FailedCreationEndsASelfDeletingObjectOnce) {
    const struct {
        const char* what;
        const char* className;  // NULL: the library's own class
        bool failCreate;
    } cases[] = {
        {"unknown window class", "QvNoSuchClass", false},
        {"WM_CREATE refuses", nullptr, true},
    };
    for (const auto& c : cases) {
        g_postNcDestroys = 0;
        const int permanent = AfxMapHWND()->GetPermanentCount();
        auto* pWnd = new CSelfDeleting;
        pWnd->failCreate = c.failCreate;
        const char* cls = c.className ? c.className : AfxRegisterWndClass(0);
        EXPECT_FALSE(pWnd->CreateEx(0, cls, "never", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr)) << c.what;
        EXPECT_EQ(1, g_postNcDestroys) << c.what;
        EXPECT_EQ(permanent, AfxMapHWND()->GetPermanentCount()) << c.what << ": no entry is left";
        // The next creation is not bound to the object that failed.
        CWnd next;
        EXPECT_TRUE(coretest::CreatePopup(next)) << c.what;
        EXPECT_EQ(CWnd::FromHandlePermanent(next.m_hWnd), &next) << c.what;
        next.DestroyWindow();
    }
}

// What the worker saw of its own state while it ran.
struct WorkerSeen {
    HWND hWnd;
    int statesWhileRunning = 0;
    int wndTemporaries = 0;
    int gdiTemporaries = 0;
    bool brushIsABrush = false;
};

DWORD WINAPI ForeignWorker(LPVOID param) {
    auto* seen = static_cast<WorkerSeen*>(param);
    CWnd* pWnd = CWnd::FromHandle(seen->hWnd);
    CGdiObject* pBrush = CGdiObject::FromHandle(::GetSysColorBrush(COLOR_WINDOW));
    seen->brushIsABrush = pBrush->IsKindOf(RUNTIME_CLASS(CBrush));
    seen->wndTemporaries = pWnd ? AfxMapHWND()->GetTemporaryCount() : -1;
    seen->gdiTemporaries = AfxMapHGDIOBJ()->GetTemporaryCount();
    seen->statesWhileRunning = AfxGetThreadStateCount();
    return 0;  // ends without a word to the library
}

TEST(CoreThreads, ThreadTheLibraryDidNotStartLeavesNothingBehind) {
    CWnd wnd;
    ASSERT_TRUE(coretest::CreatePopup(wnd));
    // The main dialog's temporaries stay in this thread's maps, untouched by the worker.
    AfxDeleteTempMaps();
    CWnd::FromHandle(::GetDesktopWindow());
    const int states = AfxGetThreadStateCount();

    WorkerSeen seen = {wnd.m_hWnd};
    HANDLE thread = ::CreateThread(nullptr, 0, ForeignWorker, &seen, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(thread, 10000));
    ::CloseHandle(thread);

    EXPECT_EQ(states + 1, seen.statesWhileRunning) << "the worker had a state of its own";
    EXPECT_EQ(1, seen.wndTemporaries) << "the wrapped window, in the worker's own map";
    EXPECT_EQ(1, seen.gdiTemporaries);
    EXPECT_TRUE(seen.brushIsABrush);
    EXPECT_EQ(states, AfxGetThreadStateCount()) << "the worker's state went with it";
    EXPECT_EQ(1, AfxMapHWND()->GetTemporaryCount()) << "this thread's temporaries are its own";
    EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(wnd.m_hWnd));
    AfxDeleteTempMaps();
    wnd.DestroyWindow();
}

}  // namespace
