// The harness's recorders and drivers, on plain Win32 windows.
#include <gtest/gtest.h>

#include <string>

#include "qvtest/drive.h"
#include "qvtest/msgbox.h"
#include "qvtest/msgseq.h"
#include "qvtest/pump.h"

namespace {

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
    SendMessageA(hwnd, WM_APP, 1, 0);
    PostMessageA(hwnd, WM_APP, 2, 0);
    qvtest::PumpPending();

    using E = qvtest::ExpectedMsg;
    EXPECT_EQ("", recorder.Compare({{WM_APP, 1, 0, E::kWParam}, {WM_APP, 2, 0, E::kWParam}}));
    const std::string diff = recorder.Compare({{WM_APP, 1, 0, E::kWParam}, {WM_APP, 3, 0, E::kWParam}});
    EXPECT_NE(std::string::npos, diff.find("w=0x3")) << diff;  // expected
    EXPECT_NE(std::string::npos, diff.find("w=0x2")) << diff;  // actual
    DestroyWindow(hwnd);
}

TEST(HarnessRecorder, BoxesGetQueuedAnswersThenTheDefault) {
    qvtest::MessageBoxRecorder boxes;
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
    qvtest::Driver driver([&] {
        found = qvtest::WaitForWindowNoPump("QvHarnessDrive", "close me");
        if (found) PostMessageA(found, WM_CLOSE, 0, 0);
    });
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !IsWindow(hwnd); }));
    EXPECT_TRUE(driver.Join());
    EXPECT_EQ(hwnd, found);
}

}  // namespace
