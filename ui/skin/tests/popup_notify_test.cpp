// The taskbar popup: its slide arithmetic, the edge it slides from, the
// state machine driven tick by tick, the mouse, its shape, and one run in
// real time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <skin/PopupNotify.h>
#include <skin/SkinImage.h>
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/msgseq.h"
#include "qvtest/pump.h"
#include "skin_fixture.h"
#include "skin_test_res.h"

namespace {

using skintest::kKey;

std::string Str(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + ")";
}

// A popup whose taskbar the test chooses.
class TestPopup : public CPopupNotify {
public:
    // Starts with both flags TRUE and an empty rectangle, which the geometry test expects to be
    // treated as no usable taskbar. The fixture and the tests overwrite it before calling Show.
    TaskbarInfo taskbar = {TRUE, TRUE, {0, 0, 0, 0}};
    TaskbarInfo QueryTaskbar() const override { return taskbar; }
};

// A background drawn by the test: a rounded shape of w x h on the transparent colour.
void DrawSkin(CBitmap& bitmap, int w, int h, COLORREF fill, int radius) {
    // A null window gives the DC of the whole screen. The bitmap is made compatible with it
    // because a fresh memory DC holds a monochrome bitmap, and a bitmap compatible with that would
    // lose the colours.
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    bitmap.Attach(::CreateCompatibleBitmap(screen.m_hDC, w, h));
    CBitmap* old = dc.SelectObject(&bitmap);
    // The whole bitmap takes the transparent colour first, so what the rounded shape leaves
    // uncovered at the corners stays transparent.
    dc.FillSolidRect(0, 0, w, h, kKey);
    CBrush brush;
    brush.CreateSolidBrush(fill);
    CBrush* oldBrush = dc.SelectObject(&brush);
    // With the null pen there is no outline, and GDI then draws the shape one pixel short at the
    // right and bottom. The w + 1 and h + 1 below make up for that, so the shape reaches the
    // bitmap's last row and column.
    HGDIOBJ oldPen = dc.SelectObject(::GetStockObject(NULL_PEN));
    dc.RoundRect(0, 0, w + 1, h + 1, radius, radius);
    // The old objects go back before the brush and the DC are destroyed. A bitmap still selected
    // here could not be selected into another DC by whoever uses it next.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    dc.SelectObject(old);
}

RECT WindowRect(HWND hwnd) {
    RECT r = {};
    ::GetWindowRect(hwnd, &r);
    return r;
}

class PopupTest : public ::testing::Test {
public:
    // The owner window is created without WS_VISIBLE; it only has to exist and receive the posted
    // clicks. The 30 px taskbar at the bottom is invented, so results do not depend on the
    // desktop's real one.
    void SetUp() override {
        ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), "Popup owner", WS_OVERLAPPEDWINDOW, 0, 0, 300,
                                     200, nullptr, nullptr));
        ASSERT_TRUE(popup_.Create(&parent_));
        sw_ = ::GetSystemMetrics(SM_CXSCREEN);
        sh_ = ::GetSystemMetrics(SM_CYSCREEN);
        popup_.taskbar = {TRUE, TRUE, {0, sh_ - 30, sw_, sh_}};
    }
    // The popup goes before its owner. AfxDeleteTempMaps then frees the temporary MFC wrappers,
    // which the idle part of a normal message loop would otherwise clear.
    void TearDown() override {
        popup_.DestroyWindow();
        parent_.DestroyWindow();
        AfxDeleteTempMaps();
    }
    // Backgrounds of 160 x 80 (A) and 120 x 60 (B), title and text areas, a close button.
    void Skin() {
        CBitmap a, b;
        DrawSkin(a, 160, 80, RGB(250, 240, 200), 20);
        DrawSkin(b, 120, 60, RGB(200, 220, 250), 30);
        ASSERT_TRUE(popup_.SetSkinBitmap(&a, &b, kKey, kKey));
        // The clicks in these tests aim at (145, 35), 5 px inside the button's place at (140, 30)
        // on appearance A. That point is right of the text area, which ends at x = 130, so the two
        // cannot be confused.
        ASSERT_TRUE(popup_.SetCloseButton(IDB_POPUP_CLOSE, 140, 30, 100, 30, 255, 0, 255));
        popup_.SetTitleRect(TRUE, {10, 5, 150, 25});
        popup_.SetTextRect(TRUE, {10, 30, 130, 70});
        popup_.SetTextA("Disk E: arrived", "Quarvel disk");
    }
    // SendMessage to a window of the same thread runs the handler before it returns. The tests can
    // therefore check the result of a tick on the next line without waiting for real time.
    void Tick(UINT id) { popup_.SendMessage(WM_TIMER, id, 0); }
    // Timer 1 until the slide-in has reached full size and handed over.
    void SlideIn() {
        // The limit of 400 ends the loop for a popup that never starts waiting, and the assertion
        // then reports it. A failed ASSERT leaves only this helper; the calling test runs on.
        for (int i = 0; i < 400 && popup_.GetState() != CPopupNotify::kWaiting; ++i)
            Tick(1);
        ASSERT_EQ(CPopupNotify::kWaiting, popup_.GetState());
    }
    void Hover(int x, int y) { popup_.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(x, y)); }
    void Up(int x, int y) { popup_.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    // Takes the clicks out of the owner's queue in the order they were posted. Removing them means
    // the next call sees only newer ones. The filter needs the lower message number first: text is
    // WM_USER + 124, title is WM_USER + 125.
    std::vector<UINT> PostedClicks() {
        std::vector<UINT> out;
        MSG msg;
        while (::PeekMessageA(&msg, parent_.m_hWnd, WM_POPUP_TEXTCLICK, WM_POPUP_TITLECLICK, PM_REMOVE)) {
            EXPECT_EQ(0u, msg.wParam);
            EXPECT_EQ(0, msg.lParam);
            out.push_back(msg.message);
        }
        return out;
    }
    int TimerMessages(DWORD ms) {
        // Counts the WM_TIMER messages that reach the popup while real time passes. Zero shows
        // that no timer with a period shorter than the wait is still running, which hand-sent
        // ticks could not show.
        qvtest::MessageRecorder recorder;
        recorder.Watch(popup_.m_hWnd);
        qvtest::PumpFor(ms);
        int n = 0;
        for (const auto& m : recorder.Messages())
            n += m.message == WM_TIMER;
        return n;
    }

    // Declared before the popup, so the C++ object of the owner outlives the popup's object.
    CWnd parent_;
    TestPopup popup_;
    int sw_ = 0, sh_ = 0;
};

TEST(PopupTiming, Table) {
    // First row: 500 ms / 10 ms = 50 steps and 100 px / 50 = 2 px, then 200 / 10 = 20 steps of 5
    // px out. Last row: 30 px cannot fill 50 steps, so the step is 1 px and the period stretches
    // to 500 / 30 = 16 ms.
    const struct {
        UINT showMs, hideMs, extent, tick;
        CPopupNotify::Timing expected;
        const char* what;
    } cases[] = {
        {500, 200, 100, 10, {10, 2, 10, 5}, "NT line: 50 steps of 2 px in, 20 of 5 out"},
        {500, 200, 100, 50, {50, 10, 50, 25}, "95 line: 10 steps of 10 px in, 4 of 25 out"},
        {500, 5, 100, 10, {10, 2, 10, 100}, "a hide shorter than a tick: one step"},
        {500, 200, 30, 10, {16, 1, 10, 1}, "a small extent limits the steps"},
    };
    for (const auto& c : cases) {
        const CPopupNotify::Timing t = CPopupNotify::ComputeTiming(c.showMs, c.hideMs, c.extent, c.tick);
        EXPECT_EQ(c.expected.showPeriod, t.showPeriod) << c.what;
        EXPECT_EQ(c.expected.showStep, t.showStep) << c.what;
        EXPECT_EQ(c.expected.hidePeriod, t.hidePeriod) << c.what;
        EXPECT_EQ(c.expected.hideStep, t.hideStep) << c.what;
    }
    // The tick comes from the platform line, once per popup.
    BOOL (*saved)() = CPopupNotify::s_pfnIsNtPlatform;
    // A lambda without captures converts to the plain function pointer. The pointer is static and
    // shared by all popups, so it is put back below; the checks between are EXPECTs, which do not
    // leave the test early.
    CPopupNotify::s_pfnIsNtPlatform = [] { return FALSE; };
    // A new popup is made after each change of the pointer, because an existing one would keep the
    // tick it already has.
    EXPECT_EQ(50u, CPopupNotify().GetTick());
    CPopupNotify::s_pfnIsNtPlatform = [] { return TRUE; };
    EXPECT_EQ(10u, CPopupNotify().GetTick());
    CPopupNotify::s_pfnIsNtPlatform = saved;
}

TEST_F(PopupTest, EdgesAndGeometry) {
    Skin();
    // The step of 3 comes from 160 / 50 rounded down: 53 steps give 159, so a 54th is needed and
    // gives 162. Vertically 80 / 50 gives steps of 1, which end exactly at 80.
    const int W = 160, H = 80;
    // Across a side taskbar 160 px go in 50 steps of 3: the last step overshoots to 162.
    const int W2 = 162;
    const int sw = sw_, sh = sh_;
    // The edges are 0 left, 1 top, 2 right and 3 bottom. A start rectangle has no thickness in the
    // slide direction and lies on the taskbar's inner side. The last three rows expect the bottom
    // of the screen, since the taskbar is absent, hidden or empty.
    const struct {
        CPopupNotify::TaskbarInfo taskbar;
        int edge;
        RECT start, full;
        const char* what;
    } cases[] = {
        {{TRUE, TRUE, {0, sh - 30, sw, sh}},
         3,
         {sw - W, sh - 30, sw, sh - 30},
         {sw - W, sh - 30 - H, sw, sh - 30},
         "bottom"},
        {{TRUE, TRUE, {0, 0, sw, 30}}, 1, {sw - W, 30, sw, 30}, {sw - W, 30, sw, 30 + H}, "top"},
        {{TRUE, TRUE, {0, 0, 60, sh}},
         0,
         {60, sh - H, 60, sh},
         {60, sh - H, 60 + W2, sh},
         "left, right edge at 60"},
        {{TRUE, TRUE, {sw - 60, 0, sw, sh}},
         2,
         {sw - 60, sh - H, sw - 60, sh},
         {sw - 60 - W2, sh - H, sw - 60, sh},
         "right"},
        {{FALSE, FALSE, {0, 0, 0, 0}}, 3, {sw - W, sh, sw, sh}, {sw - W, sh - H, sw, sh}, "no taskbar"},
        {{TRUE, FALSE, {0, sh - 30, sw, sh}},
         3,
         {sw - W, sh, sw, sh},
         {sw - W, sh - H, sw, sh},
         "hidden taskbar"},
        {{TRUE, TRUE, {0, 0, 0, 0}}, 3, {sw - W, sh, sw, sh}, {sw - W, sh - H, sw, sh}, "empty taskbar"},
    };
    RECT work = {};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    ASSERT_EQ(Str({0, 0, sw, sh}), Str(work)) << "the fallback cases expect a full-screen work area";
    for (const auto& c : cases) {
        popup_.taskbar = c.taskbar;
        popup_.Show(500, 3000, 200);
        // Checked before any tick: Show itself picks the edge, places the window with zero
        // thickness and makes it visible.
        EXPECT_EQ(c.edge, popup_.GetEdge()) << c.what;
        EXPECT_TRUE(popup_.IsWindowVisible()) << c.what;
        EXPECT_EQ(Str(c.start), Str(WindowRect(popup_.m_hWnd))) << c.what << ", at the start";
        SlideIn();
        EXPECT_EQ(Str(c.full), Str(WindowRect(popup_.m_hWnd))) << c.what << ", at full size";
        // Back to hidden, so that the next case starts a new slide from its own edge.
        popup_.Hide();
    }
}

TEST_F(PopupTest, StateMachine) {
    Skin();
    popup_.Show(500, 3000, 200);  // 80 px in 50 steps of 1 px, out in 20 steps of 4 px
    EXPECT_TRUE(popup_.IsWindowVisible());
    // Show makes the window visible but leaves the state at kHidden; the first timer 1 tick is
    // what turns it into kShowing.
    EXPECT_EQ(CPopupNotify::kHidden, popup_.GetState());
    int height = 0;
    for (int i = 1; i <= 3; ++i) {
        Tick(1);
        const RECT r = WindowRect(popup_.m_hWnd);
        EXPECT_EQ(height + 1, r.bottom - r.top) << "tick " << i;
        height = r.bottom - r.top;
    }
    EXPECT_EQ(CPopupNotify::kShowing, popup_.GetState());

    // Full size with the mouse on it: the popup holds; the mouse leaving lets it go on.
    for (int i = 0; i < 200 && WindowRect(popup_.m_hWnd).bottom - WindowRect(popup_.m_hWnd).top < 80; ++i)
        Tick(1);
    // Reaching 80 px does not end the showing state by itself. The handover to waiting takes one
    // more tick, and the mouse message is sent just before that tick.
    const RECT full = WindowRect(popup_.m_hWnd);
    popup_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(50, 50));
    // Two ticks without a change prove the hold, since a single tick is enough to hand over once
    // the mouse has left.
    Tick(1);
    Tick(1);
    EXPECT_EQ(CPopupNotify::kShowing, popup_.GetState());
    EXPECT_EQ(Str(full), Str(WindowRect(popup_.m_hWnd)));
    popup_.SendMessage(WM_MOUSELEAVE);
    Tick(1);
    EXPECT_EQ(CPopupNotify::kWaiting, popup_.GetState());

    // Timer 2 hands over to timer 3, which slides the popup out.
    Tick(2);
    // Timer 2 only ends the wait. The state becomes kHiding with the first timer 3 tick, which
    // also takes the first 4 px: 80 - 4 = 76, with the bottom edge staying on the taskbar.
    EXPECT_EQ(CPopupNotify::kWaiting, popup_.GetState());
    Tick(3);
    EXPECT_EQ(CPopupNotify::kHiding, popup_.GetState());
    RECT r = WindowRect(popup_.m_hWnd);
    EXPECT_EQ(76, r.bottom - r.top);
    EXPECT_EQ(full.bottom, r.bottom);

    // Show meanwhile: back to full size at once.
    popup_.Show(500, 3000, 200);
    EXPECT_EQ(Str(full), Str(WindowRect(popup_.m_hWnd)));
    // The renewed Show goes through the wait again, so timer 2 must come before timer 3. Twenty
    // steps of 4 px then hide the popup; the limit is 40.
    Tick(2);
    for (int i = 0; i < 40 && popup_.IsWindowVisible(); ++i)
        Tick(3);
    EXPECT_FALSE(popup_.IsWindowVisible());
    EXPECT_EQ(CPopupNotify::kHidden, popup_.GetState());

    // Two Shows before the first tick start from the same geometry.
    popup_.Show(500, 3000, 200);
    const RECT first = WindowRect(popup_.m_hWnd);
    popup_.Show(500, 3000, 200);
    EXPECT_EQ(Str(first), Str(WindowRect(popup_.m_hWnd)));
    Tick(1);
    r = WindowRect(popup_.m_hWnd);
    // A height of 1, not 2, shows that the second Show did not add a second step or move the
    // start.
    EXPECT_EQ(1, r.bottom - r.top);
    popup_.Hide();
}

TEST_F(PopupTest, CloseClickHidesInEveryPhase) {
    Skin();
    const struct {
        const char* phase;
        // The lambdas capture nothing and get the fixture as an argument. They call its helpers
        // through a PopupTest pointer, which compiles only because those helpers are public.
        void (*reach)(PopupTest*);
    } phases[] = {
        {"showing", [](PopupTest* t) { t->Tick(1), t->Tick(1); }},
        {"waiting", [](PopupTest* t) { t->SlideIn(); }},
        {"between timers 2 and 3", [](PopupTest* t) { t->SlideIn(), t->Tick(2); }},
        {"hiding", [](PopupTest* t) { t->SlideIn(), t->Tick(2), t->Tick(3); }},
    };
    for (const auto& p : phases) {
        popup_.Show(500, 3000, 200);
        p.reach(this);
        // The hover comes first because a button release counts only for the area last hovered.
        // After two showing ticks the window is only 2 px high, yet the click at y = 35 is still
        // expected to close it.
        Hover(145, 35);
        Up(145, 35);
        EXPECT_FALSE(popup_.IsWindowVisible()) << p.phase;
        EXPECT_EQ(CPopupNotify::kHidden, popup_.GetState()) << p.phase;
        EXPECT_EQ(0, TimerMessages(300)) << "timer messages after a close click while " << p.phase;
    }
}

TEST_F(PopupTest, Mouse) {
    Skin();
    popup_.Show(500, 3000, 200);
    SlideIn();
    Hover(20, 10);
    Up(20, 10);
    Hover(20, 50);
    Up(20, 50);
    // (20, 10) lies in the title area, y 5 to 25, and (20, 50) in the text area, y 30 to 70. The
    // title's message comes first because it was clicked first.
    EXPECT_EQ((std::vector<UINT>{WM_USER + 125, WM_USER + 124}), PostedClicks());

    // Leaving the window forgets the hovered area, so the release that follows posts nothing and
    // leaves the popup open.
    Hover(20, 50);
    popup_.SendMessage(WM_MOUSELEAVE);
    Up(20, 50);
    EXPECT_TRUE(PostedClicks().empty());
    EXPECT_TRUE(popup_.IsWindowVisible());

    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    // A TRUE result stops the default handling, which would set the class cursor again. The arrow
    // was set beforehand, so the hand found afterwards must come from the popup.
    EXPECT_TRUE(popup_.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(popup_.m_hWnd),
                                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(::LoadCursorA(nullptr, IDC_HAND), ::GetCursor());

    Hover(145, 35);
    Up(145, 35);
    EXPECT_FALSE(popup_.IsWindowVisible());
    EXPECT_TRUE(PostedClicks().empty());
}

// The real mouse: the system's hover and leave notices drive the same clicks.
TEST_F(PopupTest, RealMouseHoverAndLeave) {
    Skin();
    popup_.Show(500, 3000, 200);
    SlideIn();
    const RECT r = WindowRect(popup_.m_hWnd);
    qvtest::MessageRecorder recorder;
    recorder.Watch(popup_.m_hWnd);
    // Builds a condition for PumpUntil. The message number is captured by value because the
    // parameter is gone once the inner lambda is returned; the recorder lives as long as the test
    // and is captured by reference.
    auto arrived = [&](UINT message) {
        return [&recorder, message] {
            for (const auto& m : recorder.Messages())
                if (m.message == message) return true;
            return false;
        };
    };
    ::SetCursorPos(r.left + 20, r.top + 10);
    // Pumping here lets the first move be handled before the pointer goes one pixel further.
    qvtest::PumpFor(20);
    ::SetCursorPos(r.left + 21, r.top + 11);
    ASSERT_TRUE(qvtest::PumpUntil(arrived(WM_MOUSEHOVER), 3000)) << "no hover notice";
    Up(21, 11);
    EXPECT_EQ((std::vector<UINT>{WM_USER + 125}), PostedClicks());

    ::SetCursorPos(r.left - 50, r.top - 50);
    ASSERT_TRUE(qvtest::PumpUntil(arrived(WM_MOUSELEAVE), 3000)) << "no leave notice";
    // The release is sent to a point inside the title although the real pointer is outside the
    // window. Only the leave notice can make it post nothing.
    Up(21, 11);
    EXPECT_TRUE(PostedClicks().empty());
    popup_.Hide();
}

TEST_F(PopupTest, ShapesAndFailures) {
    // No bitmaps yet: nothing to slide, no timer.
    popup_.Show(500, 3000, 200);
    EXPECT_FALSE(popup_.IsWindowVisible());
    EXPECT_EQ(0, TimerMessages(100));

    CBitmap a, b;
    DrawSkin(a, 160, 80, RGB(250, 240, 200), 20);
    DrawSkin(b, 120, 60, RGB(200, 220, 250), 30);
    ASSERT_TRUE(popup_.SetSkinBitmap(&a, &b, kKey, kKey));
    SIZE size;
    CRgn expected, actual;
    // Attach hands the region to the CRgn, which deletes it. The other region is created empty
    // because GetWindowRgn copies into an existing region and returns ERROR when the window has
    // none.
    expected.Attach(CreateRegionFromBitmap(a, kKey, &size));
    actual.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, popup_.GetWindowRgn(actual));
    EXPECT_TRUE(::EqualRgn(expected, actual)) << "the window takes appearance A's shape";

    ASSERT_TRUE(popup_.SetSkinBitmap(IDB_POPUP_A, IDB_POPUP_B, kKey, kKey));
    CBitmap fromResource;
    fromResource.LoadBitmap(IDB_POPUP_A);
    CRgn second;
    second.Attach(CreateRegionFromBitmap(fromResource, kKey, &size));
    // The resource bitmap is 200 px wide against 160 for the drawn one, so the two shapes cannot
    // match by chance.
    EXPECT_EQ(200, size.cx);
    ASSERT_NE(ERROR, popup_.GetWindowRgn(actual));
    EXPECT_TRUE(::EqualRgn(second, actual)) << "a second skin replaces the shape";
    EXPECT_FALSE(::EqualRgn(expected, actual));

    // A missing resource changes nothing: the popup still shows with what it had.
    EXPECT_FALSE(popup_.SetSkinBitmap(IDB_POPUP_A, 9999, kKey, kKey));
    EXPECT_FALSE(popup_.SetCloseButton(9999, 0, 0, 0, 0));
    popup_.Show(500, 3000, 200);
    SlideIn();
    // 100 px in 50 steps of 2 px ends exactly at 100, so the full size equals that of the resource
    // bitmap.
    const RECT r = WindowRect(popup_.m_hWnd);
    EXPECT_EQ(200, r.right - r.left);
    EXPECT_EQ(100, r.bottom - r.top);
    ASSERT_NE(ERROR, popup_.GetWindowRgn(actual));
    EXPECT_TRUE(::EqualRgn(second, actual));
    popup_.Hide();
}

// The product's own taskbar query, in real time: under Wine there is no
// usable taskbar, so the popup rises at the bottom right.
TEST(PopupSmoke, ShowDefaultRisesStaysAndHides) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "Popup owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                50, 50, 300, 200, nullptr, nullptr));
    // The owner is brought forward first, so that the foreground check below starts from another
    // window than the popup.
    qvtest::BringToFront(parent.m_hWnd);
    qvtest::PumpFor(50);

    CPopupNotify popup;
    ASSERT_TRUE(popup.Create(&parent));
    ASSERT_TRUE(popup.SetSkinBitmap(IDB_POPUP_A, IDB_POPUP_B, kKey, kKey));
    ASSERT_TRUE(popup.SetCloseButton(IDB_POPUP_CLOSE, 176, 5, 176, 5, 255, 0, 255));
    popup.SetTitleRect(TRUE, {12, 4, 170, 26});
    popup.SetTitleRect(FALSE, {12, 4, 170, 26});
    popup.SetTextRect(TRUE, {12, 32, 188, 92});
    popup.SetTextRect(FALSE, {12, 32, 188, 92});
    popup.SetTitleFont("Tahoma", 9, 1, 5);
    popup.SetTextFont("Tahoma", 9, 0, 4);
    popup.SetTitleColors(RGB(60, 40, 0), RGB(0x00, 0x00, 0x66));
    popup.SetTextA("Disk E: is ready to use.", "Quarvel disk arrived");
    popup.SetTextB("Disk E: may now be unplugged.", "Quarvel disk removed");

    const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    popup.ShowDefault(TRUE);
    // The two flags that start true can only be cleared, and the two that start false can only be
    // set. One bad moment during the run is therefore still seen at the end.
    bool full = false, shot = false, foregroundKept = true, topmost = true;
    const bool hidden = qvtest::PumpUntil(
        [&] {
            // The popup never takes the foreground (other programs on the desktop may).
            if (::GetForegroundWindow() == popup.m_hWnd) foregroundKept = false;
            if (popup.IsWindowVisible()) {
                topmost = topmost && (popup.GetExStyle() & WS_EX_TOPMOST);
                const RECT r = WindowRect(popup.m_hWnd);
                // Runs once, at the first look that finds the full height of 100. Earlier looks
                // would catch the popup partway through its slide.
                if (!full && r.bottom - r.top >= 100) {
                    full = true;
                    EXPECT_EQ(Str({sw - 200, sh - 100, sw, sh}), Str(r)) << "bottom right";
                }
                // Out and staying: the picture of the arrival notice.
                if (full && !shot && popup.GetState() == CPopupNotify::kWaiting) {
                    // Set before the picture is taken, so there is only one. UpdateWindow paints
                    // what is still pending so that the capture shows it.
                    shot = true;
                    popup.UpdateWindow();
                    qvtest::SaveScreenshot(popup.m_hWnd, "popup_arrival");
                }
            }
            // Being hidden counts only after full size was seen; otherwise a popup that never
            // appeared would pass as one that went away.
            return full && !popup.IsWindowVisible();
        },
        8000);
    EXPECT_TRUE(full) << "the popup reached full size";
    EXPECT_TRUE(hidden) << "the popup slid back and hid";
    EXPECT_TRUE(foregroundKept);
    EXPECT_TRUE(topmost);
    char cls[64] = "";
    ::GetClassNameA(popup.m_hWnd, cls, sizeof(cls));
    EXPECT_STREQ("TaskbarNotifierClass", cls);

    // Appearance B, driven to full size tick by tick for its picture.
    popup.ShowDefault(FALSE);
    // Only appearance B's slide-in is driven by hand; the pump further down then lets its window
    // settle before the picture.
    for (int i = 0; i < 200 && popup.GetState() != CPopupNotify::kWaiting; ++i)
        popup.SendMessage(WM_TIMER, 1);
    popup.UpdateWindow();
    qvtest::PumpFor(50);
    EXPECT_NE("", qvtest::SaveScreenshot(popup.m_hWnd, "popup_removal"));
    popup.Hide();
    popup.DestroyWindow();
    parent.DestroyWindow();
}

}  // namespace
