// The owner-drawn bevel buttons and disclosure toggles, on a test dialog that
// binds one control of every kind. Pixels are read at points of the strokes
// that make up a frame, with distinct system colours set for each test.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BevelButton.h"
#include "buttons_test_res.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/msgseq.h"
#include "qvtest/pump.h"
#include "qvtest/syscolors.h"

namespace {

// The colours the tests set. The face lies above the shadow by an odd
// difference in red, so that a halving by division shows as an error of one.
const COLORREF kFace = RGB(201, 200, 190);
const COLORREF kShadow = RGB(100, 90, 80);
const COLORREF kDark = RGB(31, 20, 10);
const COLORREF kHighlight = RGB(250, 250, 240);
const COLORREF kLight = RGB(225, 226, 227);
const COLORREF kWindow = RGB(245, 246, 247);
const COLORREF kFrame = RGB(10, 20, 30);
// face + ((shadow - face) >> 1) and shadow + ((dark - shadow) >> 1), per channel.
const COLORREF kMid = RGB(150, 145, 135);
// The shift rounds towards minus infinity. In red, (31 - 100) >> 1 is -35 and gives 65, where a
// division would give -34 and 66; face to shadow likewise gives 150, not 151.
const COLORREF kDeep = RGB(65, 55, 45);

std::string Rgb(COLORREF c) {
    char buf[40];
    // CLR_INVALID has all its bits set, so without this case it would be written as (255, 255,
    // 255) and a point outside the capture would pass for white.
    if (c == CLR_INVALID) return "(outside)";
    std::snprintf(buf, sizeof(buf), "(%d, %d, %d)", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

// One dialog serves both ways of running: the fixture creates it modeless, and the arrow key test
// runs it modal. The controls have no windows until CDialog::OnInitDialog has called
// DoDataExchange, so their set-up follows that call.
class CButtonsDlg : public CDialog {
public:
    CButtonsDlg() : CDialog(IDD_BUTTONS) {}

    CBevelButton push, pushFlat, pushDisabled, pushLeft, pushIcon, pushBitmap;
    CBevelCheckBox check, checkCross, checkThird, checkFlat, checkDisabled, checkPushLike, checkLeftText;
    CBevelRadioButton radio1, radio2, radio3, radioFlat, radioDisabled, radioPushLike;
    CDisclosureButton red, green, toggleDisabled, toggleOpen, toggleRight;
    HICON icon = nullptr;
    // A member because a CBitmap deletes its GDI bitmap when it is destroyed; a local one would be
    // gone at the end of OnInitDialog, before the button is painted.
    CBitmap strip;
    // Empty unless a test sets it before the dialog is created. It runs last in OnInitDialog, when
    // the controls are bound and hold their starting state.
    std::function<void()> onInit;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_PUSH, push);
        DDX_Control(pDX, IDC_PUSH_FLAT, pushFlat);
        DDX_Control(pDX, IDC_PUSH_DISABLED, pushDisabled);
        DDX_Control(pDX, IDC_PUSH_LEFT, pushLeft);
        DDX_Control(pDX, IDC_PUSH_ICON, pushIcon);
        DDX_Control(pDX, IDC_PUSH_BITMAP, pushBitmap);
        DDX_Control(pDX, IDC_CHECK, check);
        DDX_Control(pDX, IDC_CHECK_CROSS, checkCross);
        DDX_Control(pDX, IDC_CHECK_THIRD, checkThird);
        DDX_Control(pDX, IDC_CHECK_FLAT, checkFlat);
        DDX_Control(pDX, IDC_CHECK_DISABLED, checkDisabled);
        DDX_Control(pDX, IDC_CHECK_PUSHLIKE, checkPushLike);
        DDX_Control(pDX, IDC_CHECK_LEFTTEXT, checkLeftText);
        DDX_Control(pDX, IDC_RADIO1, radio1);
        DDX_Control(pDX, IDC_RADIO2, radio2);
        DDX_Control(pDX, IDC_RADIO3, radio3);
        DDX_Control(pDX, IDC_RADIO_FLAT, radioFlat);
        DDX_Control(pDX, IDC_RADIO_DISABLED, radioDisabled);
        DDX_Control(pDX, IDC_RADIO_PUSHLIKE, radioPushLike);
        DDX_Control(pDX, IDC_TOGGLE_RED, red);
        DDX_Control(pDX, IDC_TOGGLE_GREEN, green);
        DDX_Control(pDX, IDC_TOGGLE_DISABLED, toggleDisabled);
        DDX_Control(pDX, IDC_TOGGLE_OPEN, toggleOpen);
        DDX_Control(pDX, IDC_TOGGLE_RIGHT, toggleRight);
    }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        icon = ::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_TARGET));
        pushIcon.SetIcon(icon);
        strip.LoadBitmap(IDB_STRIP);
        pushBitmap.SetBitmap(strip);
        checkCross.SetGlyphStyle(1);
        for (CDisclosureButton* t : {&red, &toggleDisabled, &toggleOpen}) t->SetColor(RGB(255, 0, 0));
        green.SetColor(RGB(0, 255, 0));
        // toggleRight is left out here and above, so DisclosureLayout finds its triangle still at
        // the right and can move it.
        for (CDisclosureButton* t : {&red, &green, &toggleDisabled, &toggleOpen}) t->SetGlyphLeft(TRUE);
        toggleOpen.SetExpanded(TRUE);
        if (onInit) onInit();
        return TRUE;
    }
};

// Each call captures the whole client area again, so it shows the state at that moment. Loops over
// many pixels take one Capture and read from that instead.
COLORREF Px(CWnd& w, int x, int y) {
    return qvtest::CaptureClient(w.m_hWnd).At(x, y);
}
CRect Client(CWnd& w) {
    CRect r;
    w.GetClientRect(&r);
    return r;
}
// SendMessage returns only when the button has handled the message, and it does not go through the
// message queue. The coordinates are packed as 16-bit words: -8 travels as 0xFFF8 and is -8 again
// when read as a signed short.
void Send(CWnd& w, UINT msg, int x, int y, WPARAM keys = 0) {
    w.SendMessage(msg, keys, MAKELPARAM(x, y));
}
void Repaint(CWnd& w) {
    // RDW_UPDATENOW paints before the call returns, and RDW_ALLCHILDREN takes the buttons along
    // when w is the dialog. The pump afterwards handles what the painting has left in the queue.
    w.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    qvtest::PumpPending();
}
// The number of click notifications from control id among the recorded messages.
int Clicks(const qvtest::MessageRecorder& rec, int id) {
    int n = 0;
    // A button notifies its parent, with its id in the low word and the code in the high word, so
    // the recorder has to watch the dialog and not the button.
    for (const auto& m : rec.Messages())
        if (m.message == WM_COMMAND && LOWORD(m.wParam) == id && HIWORD(m.wParam) == BN_CLICKED) ++n;
    return n;
}

// The test framework builds a new fixture for each test, so check states, colours and frames set
// on the buttons by one test do not carry over to the next.
class BevelButtons : public ::testing::Test {
protected:
    void SetUp() override {
        // A failure here skips the test's body but not TearDown, which therefore has to cope with
        // an icon that was never loaded.
        ASSERT_TRUE(dlg.Create(IDD_BUTTONS));
        dlg.SetWindowPos(&CWnd::wndTop, 20, 20, 0, 0, SWP_NOSIZE);
        qvtest::PumpPending();
        Repaint(dlg);
    }
    void TearDown() override {
        dlg.DestroyWindow();
        if (dlg.icon) ::DestroyIcon(dlg.icon);
        // MFC makes temporary wrappers for windows without a bound object, such as the one
        // GetDlgItem returns for IDC_BLANK, and normally frees them when its message loop is idle.
        // Here they go at the end of each test, so no such pointer may be kept beyond it.
        AfxDeleteTempMaps();
    }
    // Expects the colour at (x, y) of w.
    void Expect(CWnd& w, int x, int y, COLORREF expected, const std::string& what) {
        EXPECT_EQ(Rgb(expected), Rgb(Px(w, x, y))) << what << " at (" << x << ", " << y << ")";
    }

    // Before the dialog, whose buttons take the colours at construction.
    qvtest::SysColors colors{{{COLOR_BTNFACE, kFace},
                              {COLOR_BTNSHADOW, kShadow},
                              {COLOR_3DDKSHADOW, kDark},
                              {COLOR_BTNHIGHLIGHT, kHighlight},
                              {COLOR_3DLIGHT, kLight},
                              {COLOR_WINDOW, kWindow},
                              {COLOR_WINDOWFRAME, kFrame}}};
    CButtonsDlg dlg;
};

// Top of the closed triangle's anchor for a toggle of client height h.
int AnchorY(CWnd& w) {
    // The 11 rows are centred, and an odd pixel left over goes below: a height of 20 leaves 9,
    // which gives 4 above and 5 below.
    return (Client(w).Height() - 11) >> 1;
}

}  // namespace

TEST_F(BevelButtons, ColoursOfTheBevelsAndTheToggles) {
    dlg.green.SetColor(RGB(230, 240, 255));
    Repaint(dlg.green);
    struct Case {
        const char* what;
        CWnd* w;
        int x, y;  // negative: from the right or bottom edge
        COLORREF expected;
    };
    // Y comes from the red toggle but is used for the green one too, so both need the same height
    // in the template. X is the anchor column of a triangle at the left.
    const int Y = AnchorY(dlg.red), X = 10;
    // The light shade of a toggle is its colour plus 51 per channel, stopped at 255, and the mid
    // shade is its colour minus 51, stopped at 0. Pure red gives (255, 51, 51) and (204, 0, 0).
    // The pale colour reaches the upper limit in all three channels, and its mid shade is 230 - 51
    // = 179, 240 - 51 = 189 and 255 - 51 = 204.
    const Case cases[] = {
        {"push mid", &dlg.push, 1, 2, kMid},
        {"push deep top", &dlg.push, 0, 2, kDeep},
        {"push deep bottom right", &dlg.push, -1, -3, kDeep},
        {"push-like check mid", &dlg.checkPushLike, 1, 2, kMid},
        {"push-like check deep", &dlg.checkPushLike, 2, 0, kDeep},
        {"push-like radio mid", &dlg.radioPushLike, 2, 1, kMid},
        {"push-like radio deep", &dlg.radioPushLike, -3, -1, kDeep},
        {"red light", &dlg.red, X - 6, Y + 4, RGB(255, 51, 51)},
        {"red mid", &dlg.red, X - 5, Y + 7, RGB(204, 0, 0)},
        {"pale light", &dlg.green, X - 6, Y + 4, RGB(255, 255, 255)},
        {"pale mid", &dlg.green, X - 5, Y + 7, RGB(179, 189, 204)},
    };
    for (const Case& c : cases) {
        const CRect r = Client(*c.w);
        // The right and bottom of a client rectangle lie just outside it, so -1 is the last column
        // or row: in a button 80 pixels wide it reads column 79.
        Expect(*c.w, c.x < 0 ? r.right + c.x : c.x, c.y < 0 ? r.bottom + c.y : c.y, c.expected, c.what);
    }
}

TEST_F(BevelButtons, PushFrames) {
    CBevelButton& b = dlg.push;
    const CRect r = Client(b);
    const int w = r.Width(), h = r.Height();
    // Idle: the raised bevel.
    Expect(b, 2, h - 6, kHighlight, "idle highlight stroke");
    Expect(b, 5, h - 3, kMid, "idle mid stroke");
    Expect(b, 5, h - 2, kShadow, "idle shadow stroke");
    Expect(b, w / 2, 0, kFrame, "idle outline");

    // Held down: the sunken bevel, and the caption in the highlight colour on mid.
    Send(b, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    qvtest::PumpPending();
    // WM_PAINT comes only when the queue has nothing else, so any paint still due is forced before
    // the pixels are read.
    b.UpdateWindow();
    Expect(b, 1, h - 6, kDeep, "held deep stroke");
    Expect(b, 6, h / 2, kMid, "held face");
    const qvtest::Capture held = qvtest::CaptureClient(b.m_hWnd);
    // The margins of 6 columns and 4 rows keep the strokes of the bevel out of the count. Smoothed
    // edges of letters have other colours and are not counted, so the limit is set low.
    int highlightText = 0;
    for (int y = 4; y < h - 4; ++y)
        for (int x = 6; x < w - 6; ++x) highlightText += held.At(x, y) == kHighlight;
    EXPECT_GT(highlightText, 10) << "caption pixels in the highlight colour while held";
    // The press has to end here, because the same button is captured again below for the focus
    // comparison and would otherwise still be drawn held down.
    Send(b, WM_LBUTTONUP, 5, 5);
    qvtest::PumpPending();

    // Disabled: only the rounded rectangle in the shadow pen.
    CBevelButton& d = dlg.pushDisabled;
    const CRect dr = Client(d);
    Expect(d, dr.Width() / 2, 0, kShadow, "disabled outline");
    Expect(d, 2, dr.Height() - 6, kFace, "disabled has no highlight stroke");
    Expect(d, dr.Width() - 3, dr.Height() / 2, kFace, "disabled has no mid stroke");

    // Flat: window brush, inverted window outline.
    CBevelButton& f = dlg.pushFlat;
    const CRect fr = Client(f);
    // The inverse of the window colour is (10, 9, 8). It differs from kFrame, (10, 20, 30), so an
    // outline drawn in the ordinary frame colour would fail.
    Expect(f, fr.Width() / 2, 0, RGB(255 - 245, 255 - 246, 255 - 247), "flat outline");
    Expect(f, 3, fr.Height() / 2, kWindow, "flat fill");

    // Focused: the focus rectangle 4 pixels inside, and nothing else changes.
    qvtest::BringToFront(dlg.m_hWnd);
    // Another control takes the focus first, so that the capture before the change shows the
    // button without its focus rectangle.
    dlg.check.SetFocus();
    Repaint(b);
    const qvtest::Capture before = qvtest::CaptureClient(b.m_hWnd);
    b.SetFocus();
    Repaint(b);
    const qvtest::Capture after = qvtest::CaptureClient(b.m_hWnd);
    int onRect = 0, elsewhere = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (before.At(x, y) == after.At(x, y)) continue;
            // Four pixels inside means columns 4 and w - 5 and rows 4 and h - 5; for a width of 80
            // the columns are 4 and 75. The rectangle is dotted, so only part of these pixels
            // change, while no pixel anywhere else may.
            const bool edge = ((x == 4 || x == w - 5) && y >= 4 && y <= h - 5) ||
                              ((y == 4 || y == h - 5) && x >= 4 && x <= w - 5);
            (edge ? onRect : elsewhere)++;
        }
    EXPECT_GT(onRect, 10) << "focus rectangle pixels";
    EXPECT_EQ(0, elsewhere) << "pixels changed off the focus rectangle";
}

TEST_F(BevelButtons, ClickNotifications) {
    struct Step {
        UINT msg;
        int x, y;  // or the key for key messages
    };
    const int out = -8;
    struct Case {
        const char* what;
        CBevelButton* b;
        std::vector<Step> steps;
        int clicks;
        int check;  // the check state afterwards, -1 for a push button
    };
    // Windows reports the second press of a double click as WM_LBUTTONDBLCLK, and it has to count
    // as a press of its own, hence two clicks. A press that leaves the button counts only if the
    // mouse is back inside at the release.
    const Case cases[] = {
        {"push: double click", &dlg.push,
         {{WM_LBUTTONDOWN, 5, 5}, {WM_LBUTTONUP, 5, 5}, {WM_LBUTTONDBLCLK, 5, 5}, {WM_LBUTTONUP, 5, 5}}, 2, -1},
        {"check: click", &dlg.check, {{WM_LBUTTONDOWN, 5, 5}, {WM_LBUTTONUP, 5, 5}}, 1, 1},
        {"check: out and released", &dlg.check,
         {{WM_LBUTTONDOWN, 5, 5}, {WM_MOUSEMOVE, out, out}, {WM_LBUTTONUP, out, out}}, 0, 0},
        {"check: out and back", &dlg.check,
         {{WM_LBUTTONDOWN, 5, 5}, {WM_MOUSEMOVE, out, out}, {WM_MOUSEMOVE, 6, 6}, {WM_LBUTTONUP, 6, 6}}, 1, 1},
        {"check: space", &dlg.check, {{WM_KEYDOWN, VK_SPACE, 0}, {WM_KEYUP, VK_SPACE, 0}}, 1, 1},
        {"check: release without a press", &dlg.check, {{WM_LBUTTONUP, 5, 5}}, 0, 0},
        {"radio: click", &dlg.radio2, {{WM_LBUTTONDOWN, 5, 5}, {WM_LBUTTONUP, 5, 5}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one dialog, so the states left by the row before are put back first. The
        // recorder is made after that and sees only what the row's own steps cause.
        dlg.check.SetCheck(0);
        dlg.radio1.SetCheck(1);
        dlg.radio2.SetCheck(0);
        dlg.radio3.SetCheck(1);  // two checked: the click must clear the others
        qvtest::MessageRecorder rec;
        rec.Watch(dlg.m_hWnd);
        for (const Step& s : c.steps) {
            // Key steps carry the virtual key in x, and the 1 is a repeat count of one. Mouse
            // steps report the left button as held, except at the release.
            if (s.msg == WM_KEYDOWN || s.msg == WM_KEYUP)
                c.b->SendMessage(s.msg, s.x, 1);
            else
                Send(*c.b, s.msg, s.x, s.y, s.msg == WM_LBUTTONUP ? 0 : MK_LBUTTON);
            qvtest::PumpPending();
        }
        EXPECT_EQ(c.clicks, Clicks(rec, c.b->GetDlgCtrlID()));
        if (c.check >= 0) {
            EXPECT_EQ(c.check, c.b->GetCheck());
        }
        if (c.b == &dlg.radio2) {
            EXPECT_EQ(0, dlg.radio1.GetCheck());
            EXPECT_EQ(0, dlg.radio3.GetCheck());
        }
        ::ReleaseCapture();
    }
}

// Real input is used because Windows then chooses the receiver. The press on the background does
// not capture the mouse, so the release goes to the check box under the cursor, which has seen no
// press.
TEST_F(BevelButtons, ReleaseOverACheckBoxAfterAPressElsewhereChangesNothing) {
    qvtest::BringToFront(dlg.m_hWnd);
    qvtest::MessageRecorder rec;
    rec.Watch(dlg.m_hWnd);
    CRect box;
    dlg.GetDlgItem(IDC_BLANK)->GetWindowRect(&box);
    dlg.ScreenToClient(&box);
    // A press on the dialog's background, moved onto the check box and released there.
    POINT background = {box.right + 4, box.bottom + 2};
    qvtest::MoveMouseTo(dlg.m_hWnd, background);
    qvtest::PumpFor(50);
    // The position stays zero and no move flag is set, so both button events happen where the
    // cursor is at that moment.
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    ::SendInput(1, &in, sizeof(in));
    // Injected input reaches the window through the message queue some time after SendInput
    // returns, so each step is given time to arrive before the next one starts.
    qvtest::PumpFor(50);
    qvtest::MoveMouseTo(dlg.check.m_hWnd, POINT{5, 5});
    qvtest::PumpFor(50);
    in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(1, &in, sizeof(in));
    qvtest::PumpFor(100);
    EXPECT_EQ(0, dlg.check.GetCheck());
    EXPECT_EQ(0, Clicks(rec, IDC_CHECK));

    // The same button clicked for real toggles, as a check of the drive itself.
    qvtest::Click(dlg.check.m_hWnd, POINT{5, 5});
    qvtest::PumpFor(100);
    EXPECT_EQ(1, dlg.check.GetCheck());
    EXPECT_EQ(1, Clicks(rec, IDC_CHECK));
}

// The arrow keys are turned into moves within a radio group by the dialog manager, which the modal
// loop of MFC calls for each key message, so this test runs DoModal and not the fixture. DoModal
// returns only after EndDialog, so the steps run from timers, each one starting the next.
TEST(BevelRadioKeys, ArrowKeysMoveTheCheckAndTheFocusInTheGroup) {
    CButtonsDlg dlg;
    int steps = 0;
    // Problems found inside the modal loop are gathered here and reported once DoModal has
    // returned.
    std::vector<std::string> problems;
    qvtest::MessageRecorder* rec = nullptr;
    dlg.onInit = [&] {
        dlg.radio1.SetCheck(1);
        dlg.radio1.SetFocus();
    };
    // The three checks are compared as one string, such as 010 for the second radio. Clearing the
    // recorder at the end makes the next count cover one step only.
    auto check = [&](const char* when, CWnd* focus, int c1, int c2, int c3, int clicks) {
        std::string got = std::to_string(dlg.radio1.GetCheck()) + std::to_string(dlg.radio2.GetCheck()) +
                          std::to_string(dlg.radio3.GetCheck());
        std::string want = std::to_string(c1) + std::to_string(c2) + std::to_string(c3);
        if (got != want) problems.push_back(std::string(when) + ": checks " + got + ", expected " + want);
        // Comparing pointers works because GetFocus returns the permanent object of a control
        // bound by DDX_Control, not a temporary wrapper.
        if (CWnd::GetFocus() != focus)
            problems.push_back(std::string(when) + ": focus on id " +
                               std::to_string(CWnd::GetFocus() ? CWnd::GetFocus()->GetDlgCtrlID() : 0));
        int n = Clicks(*rec, IDC_RADIO1) + Clicks(*rec, IDC_RADIO2) + Clicks(*rec, IDC_RADIO3);
        if (n != clicks)
            problems.push_back(std::string(when) + ": " + std::to_string(n) + " notifications, expected " +
                               std::to_string(clicks));
        rec->Clear();
    };
    qvtest::RunLater(50, [&] {
        // Made here because the recorder needs the dialog's window, which does not exist before
        // DoModal.
        rec = new qvtest::MessageRecorder;
        rec->Watch(dlg.m_hWnd);
        // OnInitDialog returns TRUE, so Windows sets the focus to the first control in tab order
        // after onInit has run; it is set again here. The keys are then posted, not sent, as a
        // sent message would bypass the loop that translates them.
        dlg.radio1.SetFocus();
        ::PostMessageA(dlg.radio1.m_hWnd, WM_KEYDOWN, VK_DOWN, 1);
        qvtest::RunLater(100, [&] {
            check("down", &dlg.radio2, 0, 1, 0, 1);
            ::PostMessageA(::GetFocus(), WM_KEYDOWN, VK_UP, 1);
            qvtest::RunLater(100, [&] {
                check("up", &dlg.radio1, 1, 0, 0, 1);
                ::PostMessageA(::GetFocus(), WM_KEYDOWN, VK_LEFT, 1);
                qvtest::RunLater(100, [&] {
                    check("left, round to the last", &dlg.radio3, 0, 0, 1, 1);
                    // Focus on an unchecked radio goes on to the checked one.
                    dlg.radio2.SetFocus();
                    // This check follows SetFocus without a timer, so the focus must have moved on
                    // to the checked radio by the time that call returns, and without a click
                    // notification.
                    check("focus on an unchecked radio", &dlg.radio3, 0, 0, 1, 0);
                    // Set only at the end of the chain: if the dialog closes earlier, steps is
                    // still 0 and the test fails.
                    steps = 4;
                    dlg.EndDialog(IDOK);
                });
            });
        });
    });
    dlg.DoModal();
    delete rec;
    EXPECT_EQ(4, steps);
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST_F(BevelButtons, CheckStates) {
    dlg.push.SetCheck(1);
    EXPECT_EQ(0, dlg.push.GetCheck()) << "a push button keeps no check state";

    // The 3-D check box's mark: (x0, y0) is one pixel inside the mark's frame.
    CBevelCheckBox& c = dlg.check;
    // The -1 leads to the top row of the mark's frame and the +1 to the row inside it: a height of
    // 20 gives 4, then 3, then 4.
    const int x0 = 1, y0 = ((Client(c).Height() - 12) >> 1) - 1 + 1;
    struct Case {
        int state;
        COLORREF tickStart, bar, tickJoint;
    };
    // The tick covers its start and its joint but not the middle of the bar. The bar of the third
    // state covers the first two points and leaves the mid colour at the joint.
    const Case cases[] = {
        {0, kFace, kFace, kFace},
        {1, kDark, kFace, kDark},
        {2, kDark, kDark, kMid},
    };
    for (const Case& k : cases) {
        c.SetCheck(k.state);
        qvtest::PumpPending();
        EXPECT_EQ(k.state, c.GetCheck());
        const std::string what = "state " + std::to_string(k.state);
        Expect(c, x0 + 2, y0 + 4, k.tickStart, what + ": start of the tick and the bar");
        Expect(c, x0 + 5, y0 + 4, k.bar, what + ": middle of the bar");
        Expect(c, x0 + 4, y0 + 6, k.tickJoint, what + ": joint of the tick");
    }
    // The cross.
    dlg.checkCross.SetCheck(1);
    Expect(dlg.checkCross, x0 + 3, y0 + 2, kDark, "cross stroke");

    // A checked push-like check box is sunken over the highlight/face dither.
    dlg.checkPushLike.SetCheck(1);
    qvtest::PumpPending();
    const qvtest::Capture cap = qvtest::CaptureClient(dlg.checkPushLike.m_hWnd);
    // In a dither of single pixels, neighbours in a row differ and diagonal ones are equal. Which
    // colour falls on (6, 6) depends on where the pattern starts, so both orders are accepted.
    const COLORREF a = cap.At(6, 6), b = cap.At(7, 6), d = cap.At(7, 7);
    EXPECT_TRUE((a == kHighlight && b == kFace) || (a == kFace && b == kHighlight))
        << "neighbours " << Rgb(a) << " " << Rgb(b);
    EXPECT_EQ(Rgb(a), Rgb(d)) << "diagonal neighbour";
    Expect(dlg.checkPushLike, 1, Client(dlg.checkPushLike).Height() - 6, kShadow, "sunken first stroke");
}

TEST_F(BevelButtons, DisclosureClickPaintsTheInBetweenFrameThenLeavesTheFinalOne) {
    CDisclosureButton& t = dlg.red;
    const int X = 10, Y = AnchorY(t);
    Expect(t, X - 7, Y + 5, ::GetSysColor(COLOR_WINDOWFRAME), "closed triangle's back");
    qvtest::MessageRecorder rec;
    rec.Watch(dlg.m_hWnd);
    Send(t, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    Send(t, WM_LBUTTONUP, 5, 5);
    qvtest::PumpPending();
    EXPECT_EQ(1, t.IsExpanded());

    // After the notification: the in-between frame, then the final one.
    int draws = -1;
    // -1 means that the notification has not been seen yet, so the paints for the press and the
    // release are left out. The order draw, draw, command, draw, draw gives 2.
    for (const auto& m : rec.Messages()) {
        if (m.message == WM_COMMAND && LOWORD(m.wParam) == IDC_TOGGLE_RED) draws = 0;
        if (draws >= 0 && m.message == WM_DRAWITEM && m.wParam == IDC_TOGGLE_RED) ++draws;
    }
    EXPECT_EQ(2, draws) << "paints after the click notification";
    // The screen keeps the final (open) triangle: its top edge, where the
    // in-between frame has only the background.
    Expect(t, X - 8, Y + 3, kFrame, "open triangle's top edge");
    Expect(t, X - 7, Y + 8, kFace, "below the open triangle");

    // SetExpanded: one paint, no animation.
    rec.Clear();
    t.SetExpanded(0);
    qvtest::PumpPending();
    int paints = 0;
    // The comparison adds 1 for a paint of this toggle and 0 for any other message.
    for (const auto& m : rec.Messages()) paints += m.message == WM_DRAWITEM && m.wParam == IDC_TOGGLE_RED;
    EXPECT_EQ(1, paints);
    Expect(t, X - 7, Y + 5, kFrame, "closed again");

    // Disabled: flat in the shadow colour, and a real click changes nothing.
    CDisclosureButton& d = dlg.toggleDisabled;
    Expect(d, X - 7, Y + 5, kShadow, "disabled triangle");
    Expect(d, X - 5, Y + 5, kShadow, "disabled triangle, inside");
    rec.Clear();
    qvtest::BringToFront(dlg.m_hWnd);
    // A sent mouse message would reach even a disabled window, whereas Windows withholds real
    // mouse input from it; only a real click shows what a user would get.
    qvtest::Click(d.m_hWnd, POINT{5, 5});
    qvtest::PumpFor(100);
    EXPECT_EQ(0, d.IsExpanded());
    EXPECT_EQ(0, Clicks(rec, IDC_TOGGLE_DISABLED));
}

TEST_F(BevelButtons, DisclosureLayout) {
    // Binding widens the control by 12 pixels and keeps its top-left corner.
    CRect templ(251, 71, 251 + 60, 71 + 12);
    // The rectangle repeats the control's place in the dialog template, in dialog units, and has
    // to change along with it. It is mapped to pixels first because the 12 that binding adds are
    // pixels.
    dlg.MapDialogRect(&templ);
    CRect bound;
    dlg.toggleRight.GetWindowRect(&bound);
    dlg.ScreenToClient(&bound);
    EXPECT_EQ(templ.TopLeft(), bound.TopLeft());
    EXPECT_EQ(templ.Width() + 12, bound.Width());
    EXPECT_EQ(templ.Height(), bound.Height());

    // SetGlyphLeft moves the triangle to the left and the caption 16 pixels right.
    CDisclosureButton& t = dlg.toggleRight;
    // The first column in [from, to) holding caption (dark) pixels.
    auto firstDarkColumn = [&](int from, int to) {
        const qvtest::Capture cap = qvtest::CaptureClient(t.m_hWnd);
        // Columns are searched from the left, so the result is where the caption begins; -1 means
        // that the range has no such pixel.
        for (int x = from; x < to; ++x)
            for (int y = 0; y < cap.height; ++y)
                if (cap.At(x, y) == kFrame) return x;
        return -1;
    };
    const int w = Client(t).Width(), Y = AnchorY(t);
    Expect(t, w - 2 - 7, Y + 5, kFrame, "triangle at the right");
    // The triangle's outline has the same colour as the caption pixels searched for, so the range
    // stops before it. After the move to the left the search starts at column 11, past the anchor
    // at 10, for the same reason.
    const int textBefore = firstDarkColumn(0, w - 12);
    ASSERT_GE(textBefore, 0) << "no caption found";
    t.SetGlyphLeft(TRUE);
    Expect(t, 10 - 7, Y + 5, kFrame, "triangle at the left");
    Expect(t, w - 2 - 7, Y + 5, kFace, "nothing left at the right");
    EXPECT_EQ(textBefore + 16, firstDarkColumn(11, w));
}

TEST_F(BevelButtons, ImagesAndTheirFrames) {
    // The icon, 32 x 32 (twice its hot spot), centred.
    {
        const CRect r = Client(dlg.pushIcon);
        // The shift and the division agree as long as the button is at least as large as the icon.
        // In a smaller one an odd difference would split them: -3 >> 1 is -2, but -3 / 2 is -1.
        const int x = (r.Width() - 32) >> 1, y = (r.Height() - 32) / 2;
        Expect(dlg.pushIcon, x + 15, y + 15, RGB(200, 0, 0), "icon centre");
        Expect(dlg.pushIcon, x + 15, y + 19, RGB(255, 255, 255), "icon ring");
        Expect(dlg.pushIcon, x + 1, y + 1, kFace, "icon's transparent corner");
    }
    // The bitmap, by its own size (24 x 16), with frames by alignment.
    CBevelButton& b = dlg.pushBitmap;
    const CRect r = Client(b);
    const int w = r.Width(), h = r.Height();
    const int cx = (w - 24) >> 1, cy = (h - 16) / 2;
    Expect(b, cx, cy, RGB(0, 0, 0), "bitmap corner, centred");
    Expect(b, cx + 3, cy + 3, RGB(0, 0, 200), "bitmap's blue half");
    struct Case {
        const char* what;
        DWORD align;
        int frame;
        POINT image;   // a pixel of the bitmap's black border
        POINT edge;    // a pixel of the frame
        COLORREF edgeColor;
    };
    // A frame is one pixel wide and moves the image in by one: at the left the image starts at
    // column 5 without a frame and at 6 with one. A raised frame has the highlight at the left and
    // top and the shadow at the right and bottom; a sunken one swaps them.
    const Case cases[] = {
        {"left raised", BS_LEFT, 1, {6, cy + 8}, {5, cy + 8}, kHighlight},
        {"left sunken", BS_LEFT, 2, {6, cy + 8}, {5, cy + 8}, kShadow},
        {"right raised", BS_RIGHT, 1, {w - 7, cy + 8}, {w - 6, cy + 8}, kShadow},
        {"right sunken", BS_RIGHT, 2, {w - 7, cy + 8}, {w - 6, cy + 8}, kHighlight},
        {"top raised", BS_TOP, 1, {cx + 8, 5}, {cx + 8, 4}, kHighlight},
        {"bottom sunken", BS_BOTTOM, 2, {cx + 8, h - 6}, {cx + 8, h - 5}, kHighlight},
        {"no frame, left", BS_LEFT, 0, {5, cy + 8}, {4, cy + 8}, kFace},
    };
    for (const Case& c : cases) {
        // BS_CENTER is BS_LEFT and BS_RIGHT together, and BS_VCENTER is BS_TOP and BS_BOTTOM, so
        // removing these two clears whatever alignment the row before had set.
        b.ModifyStyle(BS_CENTER | BS_VCENTER, c.align);
        b.SetImageFrame(c.frame);
        qvtest::PumpPending();
        Expect(b, c.image.x, c.image.y, RGB(0, 0, 0), std::string(c.what) + ": image");
        Expect(b, c.edge.x, c.edge.y, c.edgeColor, std::string(c.what) + ": frame");
    }
    // Disabled: the image in the disabled look, not its own colours.
    b.ModifyStyle(BS_CENTER | BS_VCENTER, 0);
    b.SetImageFrame(0);
    b.EnableWindow(FALSE);
    Repaint(b);
    const COLORREF disabled = Px(b, cx + 3, cy + 3);
    EXPECT_NE(Rgb(RGB(0, 0, 200)), Rgb(disabled)) << "disabled image keeps its colours";
}

TEST_F(BevelButtons, SystemColourChangeRepaintsEveryButtonInTheNewColours) {
    // In red, 181 + ((100 - 181) >> 1) is 181 - 41 = 140, again an odd difference that tells the
    // shift from a division.
    const COLORREF newFace = RGB(181, 170, 160);  // with kShadow: mid (140, 130, 120)
    const int index = COLOR_BTNFACE;
    ::SetSysColors(1, &index, &newFace);
    // Sent directly, so that the dialog has handled it before the repaint. MFC passes the message
    // on from a top-level window to its child windows, which is how the buttons come to read the
    // new colours.
    dlg.SendMessage(WM_SYSCOLORCHANGE);
    Repaint(dlg);
    Expect(dlg.push, 1, 2, RGB(140, 130, 120), "push mid");
    Expect(dlg.checkPushLike, 1, 2, RGB(140, 130, 120), "push-like check mid");
    Expect(dlg.push, 5, Client(dlg.push).Height() / 2, newFace, "push face");
}

// The pictures are meant to be looked at: the test itself fails only if saving one gives an empty
// result.
TEST_F(BevelButtons, Screenshots) {
    dlg.check.SetCheck(1);
    dlg.checkCross.SetCheck(1);
    dlg.checkThird.SetCheck(2);
    dlg.checkFlat.SetCheck(1);
    dlg.checkDisabled.SetCheck(1);
    dlg.checkPushLike.SetCheck(1);
    dlg.checkLeftText.SetCheck(1);
    dlg.radio2.SetCheck(1);
    dlg.radioFlat.SetCheck(1);
    dlg.radioDisabled.SetCheck(1);
    dlg.pushIcon.SetImageFrame(1);
    dlg.pushBitmap.SetImageFrame(2);
    dlg.green.SetExpanded(TRUE);
    Repaint(dlg);
    EXPECT_FALSE(qvtest::SaveScreenshot(dlg.m_hWnd, "buttons_all_kinds").empty());
    dlg.red.SetExpanded(FALSE);
    // For the second picture the open toggle turns green and the disabled one opens, which the
    // first picture does not show.
    dlg.toggleOpen.SetColor(RGB(0, 255, 0));
    dlg.toggleDisabled.SetExpanded(TRUE);
    Repaint(dlg);
    EXPECT_FALSE(qvtest::SaveScreenshot(dlg.m_hWnd, "buttons_disclosure").empty());
}
