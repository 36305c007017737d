// The harness itself: a plain window paints known colours, and the capture
// reads them back from the window DC.
#include <gtest/gtest.h>

#include <cstdio>

#include "qvtest/capture.h"
#include "qvtest/pump.h"

namespace {

// Tests the capture helpers against windows whose pixels are known in advance. QuadrantProc paints
// every window here, the left half in one colour and the right half in another, and counts
// finished paints in g_paints. The fixture puts up a painted window on the test's thread; the
// tests then check captured pixels, the saved BMP's bytes, and a window whose own thread paints
// late and slowly.
const COLORREF kLeft = RGB(200, 30, 40);
const COLORREF kRight = RGB(20, 160, 90);
int g_paints = 0;
// Set during static initialisation, so it holds the id of the thread that loads the program;
// QuadrantProc compares a window's thread with it to pick the slow paint.
DWORD g_testThread = GetCurrentThreadId();

LRESULT CALLBACK QuadrantProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        // A client width of 200 gives mid = 100. FillRect leaves out the right edge, so columns 0
        // to 99 are left and 100 to 199 right.
        const int mid = r.right / 2;
        RECT left = {0, 0, mid, r.bottom};
        RECT right = {mid, 0, r.right, r.bottom};
        HBRUSH a = CreateSolidBrush(kLeft);
        HBRUSH b = CreateSolidBrush(kRight);
        FillRect(dc, &left, a);
        // The window of another thread takes its time over the painting, as a
        // busy machine makes any window do.
        if (GetWindowThreadProcessId(hwnd, nullptr) != g_testThread) Sleep(200);
        FillRect(dc, &right, b);
        DeleteObject(a);
        DeleteObject(b);
        EndPaint(hwnd, &ps);
        // Counted after both fills, so a half-painted window never counts.
        ++g_paints;
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

class PlainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = QuadrantProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "QvHarnessSmoke";
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        // The class stays registered between tests; a repeated call fails and the earlier
        // registration serves.
        RegisterClassA(&wc);
        hwnd_ = CreateWindowExA(0, "QvHarnessSmoke", "Harness", WS_POPUP | WS_VISIBLE, 40, 40, 200, 100,
                                nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(hwnd_, nullptr);
        // Sends WM_PAINT straight to QuadrantProc, without waiting for the message loop.
        UpdateWindow(hwnd_);
        ASSERT_TRUE(qvtest::PumpUntil([] { return g_paints > 0; }));
    }
    void TearDown() override {
        if (hwnd_) DestroyWindow(hwnd_);
    }
    HWND hwnd_ = nullptr;
};

TEST_F(PlainWindow, PixelsReadBackFromWindowDC) {
    const qvtest::Capture c = qvtest::CaptureWindow(hwnd_);
    ASSERT_EQ(c.width, 200);
    ASSERT_EQ(c.height, 100);
    EXPECT_EQ(c.At(10, 10), kLeft);
    // Columns 99 and 100 lie either side of the boundary, so a shift of one pixel shows up.
    EXPECT_EQ(c.At(99, 99), kLeft);
    EXPECT_EQ(c.At(100, 0), kRight);
    EXPECT_EQ(c.At(199, 50), kRight);
    EXPECT_EQ(c.At(200, 50), CLR_INVALID);
}

TEST_F(PlainWindow, ScreenshotIsAValidBmp) {
    const std::string path = qvtest::SaveScreenshot(hwnd_, "harness_smoke");
    ASSERT_FALSE(path.empty());
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER ih;
    ASSERT_EQ(std::fread(&fh, sizeof(fh), 1, f), 1u);
    ASSERT_EQ(std::fread(&ih, sizeof(ih), 1, f), 1u);
    // The first stored row is the bottom one; its first pixel is the left colour.
    unsigned char bgr[3];
    // Read straight after the two headers, so this also expects no palette or gap before the
    // pixels.
    ASSERT_EQ(std::fread(bgr, 3, 1, f), 1u);
    std::fclose(f);
    EXPECT_EQ(fh.bfType, 0x4D42);
    EXPECT_EQ(ih.biWidth, 200);
    EXPECT_EQ(ih.biHeight, 100);
    // BMP stores blue first: kLeft is the bytes 40, 30, 200.
    EXPECT_EQ(RGB(bgr[2], bgr[1], bgr[0]), kLeft);
}

// A window of another thread that has not painted yet, as a message box that has
// just come up: the screenshot shows it painted.
DWORD WINAPI LatePainter(LPVOID param) {
    // shared holds the ready event, the stop event and the window handle, which is stored before
    // ready is signalled.
    HANDLE* shared = static_cast<HANDLE*>(param);
    HWND hwnd = CreateWindowExA(0, "QvHarnessSmoke", "Late", WS_POPUP | WS_VISIBLE, 260, 40, 200, 100, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    shared[2] = hwnd;
    SetEvent(shared[0]);
    // No messages are handled meanwhile, so WM_PAINT stays pending while the test starts its
    // screenshot.
    Sleep(300);
    MSG msg;
    while (WaitForSingleObject(shared[1], 0) != WAIT_OBJECT_0) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        MsgWaitForMultipleObjects(1, &shared[1], FALSE, 50, QS_ALLINPUT);
    }
    // A window can be destroyed only by the thread that created it.
    DestroyWindow(hwnd);
    return 0;
}

TEST_F(PlainWindow, ScreenshotOfAnotherThreadsWindowWaitsForItsPaint) {
    HANDLE shared[3] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr),
                        nullptr};
    HANDLE thread = CreateThread(nullptr, 0, LatePainter, shared, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(shared[0], 10000));
    HWND late = static_cast<HWND>(shared[2]);
    const std::string path = qvtest::SaveScreenshot(late, "harness_late_paint");
    const qvtest::Capture c = qvtest::CaptureWindow(late);
    // The thread uses shared, on this stack, until it ends, so it is joined before the handles
    // close.
    SetEvent(shared[1]);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    CloseHandle(shared[0]);
    CloseHandle(shared[1]);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(kLeft, c.At(10, 10)) << "captured before the window painted";
    // The right half is filled after the 200 ms pause, so this catches a capture taken mid-paint.
    EXPECT_EQ(kRight, c.At(150, 50));
}

}  // namespace
