// Notifications reach the control's own object first; owner-draw and colour
// messages reach it when the parent's handler hands them on.
#include <afxwin.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core_test_res.h"
#include "core_test_util.h"
#include "qvtest/capture.h"
#include "qvtest/msgseq.h"
#include "qvtest/pump.h"

namespace {

using coretest::g_log;
// Kept apart from g_log, so that colour messages sent during painting do not turn up among entries
// that are compared exactly.
std::vector<std::string> g_colours;
// A notification code of our own (common-control codes are negative).
const UINT kCoreNotify = static_cast<UINT>(-850);

// Reflects one message of each sort: drawing, a command that may go on to the parent, a command
// that may not, and a notification with a result.
class CDrawProbe : public CWnd {
public:
    // TRUE stops the click at the control; FALSE lets it go on to the parent's map.
    BOOL clickResult = FALSE;  // what the _EX handler answers

protected:
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) {
        g_log.push_back("child draw");
        // Fills the whole item with black, so that one pixel from the middle is enough to prove
        // the painting happened.
        FillRect(lpDIS->hDC, &lpDIS->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    afx_msg BOOL OnClicked() {
        g_log.push_back("child clicked");
        return clickResult;
    }
    // Returns nothing, so unlike OnClicked it has no means of passing the message on.
    afx_msg void OnDoubleClicked() { g_log.push_back("child double"); }
    // Differs from the parent's 1234, so the value the sender gets tells who answered.
    afx_msg void OnNotifyReflect(NMHDR*, LRESULT* pResult) { *pResult = 77; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDrawProbe, CWnd)
ON_WM_DRAWITEM_REFLECT()
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
ON_CONTROL_REFLECT(BN_DOUBLECLICKED, OnDoubleClicked)
ON_NOTIFY_REFLECT(kCoreNotify, OnNotifyReflect)
END_MESSAGE_MAP()

// An edit control that picks its own colours, or leaves them to its parent (NULL).
class CColourProbe : public CWnd {
public:
    HBRUSH brush = nullptr;

protected:
    // Logs before answering, so a request that is declined with a NULL brush leaves its entry as
    // well.
    afx_msg HBRUSH CtlColor(CDC*, UINT nCtlColor) {
        g_colours.push_back(nCtlColor == CTLCOLOR_EDIT ? "child colour edit" : "child colour other");
        return brush;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CColourProbe, CWnd)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CReflectDlg : public CDialog {
public:
    CReflectDlg() : CDialog(IDD_CORE_BASIC) {}
    CDrawProbe m_draw;
    CColourProbe m_edit;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        // These bindings are what reflection relies on: the parent hands a message on by window
        // handle, and the handle has to lead to an object with a reflected handler.
        DDX_Control(pDX, IDC_CORE_OWNERDRAW, m_draw);
        DDX_Control(pDX, IDC_CORE_EDIT, m_edit);
    }
    // The parent's map comes first; this parent lets the control choose before it does.
    afx_msg HBRUSH OnCtlColor(CDC*, CWnd* pWnd, UINT) {
        // Receives the control's answer when ReflectLastMsg reports the message as taken. If the
        // control returned NULL, the test expects the call to report failure, so the parent logs
        // its own entry and answers with grey.
        LRESULT picked = 0;
        if (ReflectLastMsg(pWnd->m_hWnd, &picked)) return reinterpret_cast<HBRUSH>(picked);
        g_colours.push_back(pWnd->m_hWnd == m_edit.m_hWnd ? "parent colour edit" : "parent colour other");
        return static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    }
    afx_msg void OnDrawItem(int, LPDRAWITEMSTRUCT lpDIS) {
        // Ends here if the control drew itself, so a "parent draw" entry means that the control
        // did not take the message.
        if (ReflectLastMsg(lpDIS->hwndItem)) return;
        g_log.push_back("parent draw");
    }
    afx_msg void OnParentClicked() { g_log.push_back("parent clicked"); }
    afx_msg void OnParentDouble() { g_log.push_back("parent double"); }
    afx_msg void OnPlainNotify(NMHDR*, LRESULT* pResult) { *pResult = 1234; }
    // The map entry spans ids 0 to 0xFFFF, so nID is the sole sign of which tool asked. TRUE ends
    // the routing with the result set here.
    afx_msg BOOL OnToolTipText(UINT nID, NMHDR*, LRESULT* pResult) {
        tipIds.push_back(nID);
        *pResult = 0;
        return TRUE;
    }

public:
    std::vector<UINT> tipIds;

protected:
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectDlg, CDialog)
ON_WM_DRAWITEM()
ON_WM_CTLCOLOR()
ON_BN_CLICKED(IDC_CORE_OWNERDRAW, OnParentClicked)
ON_BN_DOUBLECLICKED(IDC_CORE_OWNERDRAW, OnParentDouble)
ON_NOTIFY(kCoreNotify, IDC_CORE_PLAIN, OnPlainNotify)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

class CoreReflection : public ::testing::Test {
protected:
    // Entries left by an earlier test go first, as g_log is shared by the whole program.
    void SetUp() override {
        g_log.clear();
        ASSERT_TRUE(dlg_.Create(IDD_CORE_BASIC));
        dlg_.ShowWindow(SW_SHOW);
        // Lets the first painting finish before the test body starts; its draw entries would
        // otherwise land in a log that a test has just cleared.
        qvtest::PumpPending();
    }
    // Runs after a failed ASSERT too, so no dialog stays on screen for the next test.
    void TearDown() override { dlg_.DestroyWindow(); }
    CReflectDlg dlg_;
};

TEST_F(CoreReflection, ParentsDrawItemReachesTheOwnerDrawnControl) {
    g_log.clear();
    // Invalidate merely marks the area; UpdateWindow then sends WM_PAINT at once, so the draw
    // request has gone through the parent and back to the control before the log is checked.
    dlg_.m_draw.Invalidate();
    dlg_.m_draw.UpdateWindow();
    EXPECT_EQ(std::vector<std::string>{"child draw"}, g_log);
    // What the control's own DrawItem painted is on screen.
    const qvtest::Capture button = qvtest::CaptureClient(dlg_.m_draw);
    EXPECT_EQ(RGB(0, 0, 0), button.At(button.width / 2, button.height / 2));
    EXPECT_NE("", qvtest::SaveScreenshot(dlg_, "mfclite_owner_drawn_dialog"));
}

// Crosses the control's answer with the kind of map entry: the parent's handler is reached just in
// the row where the _EX handler returns FALSE.
TEST_F(CoreReflection, ReflectedCommandStopsUnlessTheExHandlerDeclines) {
    struct Case {
        BOOL childAnswer;
        UINT code;
        std::vector<std::string> expected;
    } cases[] = {
        {FALSE, BN_CLICKED, {"child clicked", "parent clicked"}},
        {TRUE, BN_CLICKED, {"child clicked"}},
        {FALSE, BN_DOUBLECLICKED, {"child double"}},  // ON_CONTROL_REFLECT always stops
    };
    for (const Case& c : cases) {
        g_log.clear();
        dlg_.m_draw.clickResult = c.childAnswer;
        // Built as the button would send it: id in the low word, code in the high word, and the
        // control's handle in lParam, by which the control is found.
        dlg_.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CORE_OWNERDRAW, c.code),
                         reinterpret_cast<LPARAM>(dlg_.m_draw.m_hWnd));
        EXPECT_EQ(c.expected, g_log) << "answer " << c.childAnswer << " code " << c.code;
    }
}

TEST_F(CoreReflection, ColourMessagesAskTheControlFirst) {
    HDC dc = GetDC(dlg_.m_edit);
    // In the first row the control answers black and the parent's fallback is not reached. In the
    // second it returns NULL, so both entries appear, the control's first, and the parent's grey
    // comes back.
    const struct {
        HBRUSH childBrush;
        HBRUSH result;
        std::vector<std::string> expected;
    } cases[] = {
        {static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)),
         static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)),
         {"child colour edit"}},
        {nullptr,
         static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)),
         {"child colour edit", "parent colour edit"}},
    };
    for (const auto& c : cases) {
        // Cleared per row, since painting or the row before may have left entries.
        g_colours.clear();
        dlg_.m_edit.brush = c.childBrush;
        const LRESULT r = dlg_.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                           reinterpret_cast<LPARAM>(dlg_.m_edit.m_hWnd));
        EXPECT_EQ(reinterpret_cast<LRESULT>(c.result), r);
        EXPECT_EQ(c.expected, g_colours);
    }
    ReleaseDC(dlg_.m_edit, dc);
}

// A dialog procedure's return value normally says just whether a message was handled, so the
// handler's result has to be passed back by another way. The exact numbers prove that it arrives
// and is not reduced to TRUE.
TEST_F(CoreReflection, NotifyResultReachesTheSenderThroughTheDialog) {
    // No object with reflected handlers is bound to this control, so the parent's ON_NOTIFY entry
    // answers.
    NMHDR plain = {dlg_.GetDlgItem(IDC_CORE_PLAIN)->m_hWnd, IDC_CORE_PLAIN, kCoreNotify};
    EXPECT_EQ(1234, dlg_.SendMessage(WM_NOTIFY, IDC_CORE_PLAIN, reinterpret_cast<LPARAM>(&plain)));
    // Same code, but from the bound button: its own handler answers first with 77, and the parent
    // has no entry for this id.
    NMHDR reflected = {dlg_.m_draw.m_hWnd, IDC_CORE_OWNERDRAW, kCoreNotify};
    EXPECT_EQ(77, dlg_.SendMessage(WM_NOTIFY, IDC_CORE_OWNERDRAW, reinterpret_cast<LPARAM>(&reflected)));
}

TEST_F(CoreReflection, ToolTipTextRequestsAreRoutedByToolId) {
    // A stand-in for the tooltip window: a window without an object of ours.
    HWND tip = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    // Here idFrom is the tool's id itself, so 3 must reach the handler unchanged.
    NMTTDISPINFOA byIndex = {};
    byIndex.hdr = {tip, 3, TTN_NEEDTEXTA};
    NMTTDISPINFOA byWindow = {};
    // With TTF_IDISHWND set, idFrom holds a window handle and not an id. The handler must still
    // get the control's id, so the handle has to be turned into IDC_CORE_PLAIN on the way.
    byWindow.hdr = {tip, reinterpret_cast<UINT_PTR>(dlg_.GetDlgItem(IDC_CORE_PLAIN)->m_hWnd), TTN_NEEDTEXTA};
    byWindow.uFlags = TTF_IDISHWND;
    dlg_.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&byIndex));
    dlg_.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&byWindow));
    EXPECT_EQ((std::vector<UINT>{3, IDC_CORE_PLAIN}), dlg_.tipIds);
    DestroyWindow(tip);
}

TEST_F(CoreReflection, ClickOnOwnerDrawnButtonArrivesOnceAtEachTarget) {
    // The whole road of a real click: the button's own procedure sends the
    // notification, the dialog reflects it, the child declines, the parent handles it.
    qvtest::MessageRecorder recorder;
    // Starts after the fixture has shown the dialog and pumped, so the messages of its first
    // display are not recorded.
    recorder.Watch(dlg_.m_hWnd);
    g_log.clear();
    // The button runs through press and release within this call and sends its WM_COMMAND
    // directly, so no pumping is needed before the checks.
    dlg_.m_draw.SendMessage(BM_CLICK);
    EXPECT_EQ("", recorder.Compare({{WM_COMMAND, MAKEWPARAM(IDC_CORE_OWNERDRAW, BN_CLICKED), 0,
                                     qvtest::ExpectedMsg::kWParam}}));
    std::vector<std::string> clicks;  // the pushed look is drawn too: leave the drawing out
    for (const std::string& entry : g_log)
        if (entry != "child draw") clicks.push_back(entry);
    EXPECT_EQ((std::vector<std::string>{"child clicked", "parent clicked"}), clicks);
    // The drawing caused by the click must have been taken by the control as well, with nothing
    // falling back to the parent.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "parent draw"), 0);
}

}  // namespace
