// The harness's recorders and drivers, on plain Win32 windows.
#include <windows.h>

#include <commctrl.h>  // NM_ codes
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvtest/drive.h"
#include "qvtest/msgbox.h"
#include "qvtest/msgseq.h"
#include "qvtest/pump.h"

namespace {

// Registering the class again in a later test fails, which does no harm because the first
// registration still stands. The window has to be visible, since the search in WaitForWindow skips
// hidden ones. DefWindowProcA destroys it on WM_CLOSE.
HWND MakeWindow(const char* title) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QvHarnessDrive";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "QvHarnessDrive", title, WS_POPUP | WS_VISIBLE, 10, 10, 80, 60, nullptr,
                           nullptr, wc.hInstance, nullptr);
}

TEST(HarnessRecorder, MismatchShowsBothSequences) {
    HWND hwnd = MakeWindow("recorded");
    qvtest::MessageRecorder recorder;
    recorder.Watch(hwnd);
    // The sent message is recorded during this call, the posted one only when PumpPending takes it
    // from the queue, so the order is 1, then 2.
    SendMessageA(hwnd, WM_APP, 1, 0);
    PostMessageA(hwnd, WM_APP, 2, 0);
    qvtest::PumpPending();

    using E = qvtest::ExpectedMsg;
    EXPECT_EQ("", recorder.Compare({{WM_APP, 1, 0, E::kWParam}, {WM_APP, 2, 0, E::kWParam}}));
    // Only the second row differs: 3 is expected where 2 was recorded, and the report must contain
    // both.
    const std::string diff = recorder.Compare({{WM_APP, 1, 0, E::kWParam}, {WM_APP, 3, 0, E::kWParam}});
    EXPECT_NE(std::string::npos, diff.find("w=0x3")) << diff;  // expected
    EXPECT_NE(std::string::npos, diff.find("w=0x2")) << diff;  // actual
    DestroyWindow(hwnd);
}

TEST(HarnessRecorder, PointedToFieldsAreCopiedComparedAndShown) {
    HWND hwnd = MakeWindow("fields");
    qvtest::MessageRecorder recorder;
    recorder.Watch(hwnd);
    NMHDR notify = {hwnd, 5, static_cast<UINT>(NM_CLICK)};
    // The structure holds the action before the state, while F::DrawItem below takes the state
    // before the action.
    DRAWITEMSTRUCT draw = {ODT_BUTTON, 3, 7, ODA_DRAWENTIRE, ODS_SELECTED, nullptr, nullptr, {}, 0};
    MEASUREITEMSTRUCT measure = {ODT_MENU, 0, 9, 0, 0, 0};
    WINDOWPOS pos = {hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER};
    SendMessageA(hwnd, WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&notify));
    SendMessageA(hwnd, WM_DRAWITEM, 3, reinterpret_cast<LPARAM>(&draw));
    SendMessageA(hwnd, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    // The records are stale once the messages are handled: the recorder kept copies.
    notify = {};
    draw = {};
    measure = {};
    pos = {};

    using E = qvtest::ExpectedMsg;
    using F = qvtest::MsgFields;
    // The zeros for wParam and lParam are not looked at, because kFields alone is set.
    std::vector<E> expected = {
        {WM_NOTIFY, 0, 0, E::kFields, F::Notify(static_cast<UINT>(NM_CLICK), 5)},
        {WM_DRAWITEM, 0, 0, E::kFields, F::DrawItem(ODT_BUTTON, 7, ODS_SELECTED, ODA_DRAWENTIRE)},
        {WM_MEASUREITEM, 0, 0, E::kFields, F::MeasureItem(ODT_MENU, 9)},
        {WM_WINDOWPOSCHANGED, 0, 0, E::kFields, F::WindowPos(SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER)},
    };
    EXPECT_EQ("", recorder.Compare(expected));

    // NM_DBLCLK is -3 and NM_CLICK is -2. One wrong row is enough to have all the rows printed, so
    // the other messages can be checked in the same text.
    expected[0].fields = F::Notify(static_cast<UINT>(NM_DBLCLK), 5);
    const std::string diff = recorder.Compare(expected);
    EXPECT_NE(std::string::npos, diff.find("WM_NOTIFY code=-3 id=5")) << diff;  // expected
    EXPECT_NE(std::string::npos, diff.find("WM_NOTIFY code=-2 id=5")) << diff;  // actual
    EXPECT_NE(std::string::npos, diff.find("WM_DRAWITEM type=4 item=7 state=0x1 action=0x1")) << diff;
    EXPECT_NE(std::string::npos, diff.find("WM_MEASUREITEM type=1 item=9")) << diff;
    // SWP_NOSIZE, SWP_NOMOVE and SWP_NOZORDER are 1, 2 and 4, together 0x7.
    EXPECT_NE(std::string::npos, diff.find("WM_WINDOWPOSCHANGED flags=0x7")) << diff;
    DestroyWindow(hwnd);
}

TEST(HarnessRecorder, BoxesGetQueuedAnswersThenTheDefault) {
    qvtest::MessageBoxRecorder boxes;
    // The queued IDNO goes to the first box although the default is set before any box comes; the
    // second finds the queue empty and gets IDCANCEL.
    boxes.QueueAnswer(IDNO);
    boxes.SetDefaultAnswer(IDCANCEL);
    EXPECT_EQ(IDNO, qvtest::MessageBoxRecorder::Proc(nullptr, "first", "t", MB_YESNO));
    EXPECT_EQ(IDCANCEL, qvtest::MessageBoxRecorder::Proc(nullptr, "second", "t", MB_OKCANCEL));
    ASSERT_EQ(2u, boxes.Count());
    EXPECT_EQ("second", boxes.Boxes()[1].text);
}

TEST(HarnessDriver, SecondThreadFindsAndClosesAWindow) {
    HWND hwnd = MakeWindow("close me");
    HWND found = nullptr;
    // Declared after the variables its action refers to, so its destructor waits for the thread
    // before they go.
    qvtest::Driver driver([&] {
        found = qvtest::WaitForWindowNoPump("QvHarnessDrive", "close me");
        // A thread cannot destroy a window of another thread, so it posts WM_CLOSE and the pumping
        // below lets the owner do it.
        if (found) PostMessageA(found, WM_CLOSE, 0, 0);
    });
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !IsWindow(hwnd); }));
    // Join comes before found is read, as the other thread writes it.
    EXPECT_TRUE(driver.Join());
    EXPECT_EQ(hwnd, found);
}

TEST(HarnessDriver, ActionsEndWithTheirScope) {
    // What ran, in order; an action left over from a scope must never add to it.
    std::vector<std::string> ran;
    {
        qvtest::ActionScope scope;
        // While this action runs, the current scope is the one it was set in, which is how the
        // chained action gets the same scope.
        qvtest::RunLater(0, [&] {
            ran.push_back("first");
            // Set by an action of the scope: it belongs to the scope too.
            qvtest::RunLater(5000, [&] { ran.push_back("chained"); });
        });
        // The condition never holds, so this keeps setting a new 10 ms timer; the end of the scope
        // has to cancel whichever one is pending.
        qvtest::RunWhen([] { return false; }, [&] { ran.push_back("polled"); }, 60000);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return !ran.empty(); }, 5000));
    }
    // Set after the scope has ended, so it must run although the scope's own actions were dropped.
    qvtest::RunLater(0, [&] { ran.push_back("outside"); });
    ASSERT_TRUE(qvtest::PumpUntil([&] { return ran.size() >= 2; }, 5000));
    qvtest::PumpFor(100);
    EXPECT_EQ((std::vector<std::string>{"first", "outside"}), ran);
}

}  // namespace
