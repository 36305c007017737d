// Who sees a reflected message first: the message-sequence table of a parent with
// and without its own handler and a control with and without a reflected one.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_test_res.h"
#include "qvtest/msgseq.h"

namespace {

// Every handler of these tests announces itself with this message, sent to the
// parent dialog of the case, so that the recorder puts it in sequence with the
// message that caused it. wParam says who handled.
const UINT kProbe = WM_APP + 0x77;
// The failure text of the table test spells out these numbers as 1, 2 and 3, so a change here has
// to be made there too.
enum Who : WPARAM { kParentMap = 1, kChildReflected = 2, kMenuObject = 3 };
// The dialog of the row being run. It must be set before the message under test is sent, because
// the handlers probe it while that message is being handled.
HWND g_sink = nullptr;

// Sent, not posted, so the probe arrives while the handler is still running. A posted one would
// come only with a later message loop, outside the recorded sequence.
void Probe(Who who) {
    ::SendMessageA(g_sink, kProbe, who, 0);
}

// Both parents use the same ids for their controls, so one table row can be run against either
// dialog.
const UINT kChildWith = 3001;     // a control whose object has reflected handlers
const UINT kChildWithout = 3002;  // a control whose object has none
const UINT kMenuItem = 3101;

// Stock brushes belong to the system and need no deletion. The expected value and the handler's
// answer come from the same call, so the handles can be compared directly.
HBRUSH ParentBrush() {
    return static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
}
// Must differ from ParentBrush, as the brush that comes back shows whose answer the sender
// received.
HBRUSH ChildBrush() {
    return static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
}

class CReflectingChild : public CWnd {
protected:
    // The brush is not NULL, so the control counts as having chosen a colour.
    afx_msg HBRUSH CtlColor(CDC*, UINT) {
        Probe(kChildReflected);
        return ChildBrush();
    }
    void DrawItem(LPDRAWITEMSTRUCT) { Probe(kChildReflected); }
    // FALSE: the parent sees the click too.
    afx_msg BOOL OnClicked() {
        Probe(kChildReflected);
        return FALSE;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectingChild, CWnd)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_DRAWITEM_REFLECT()
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

class CProbeMenu : public CMenu {
public:
    // Called for an owner-drawn item when the parent has no WM_DRAWITEM handler of its own; the
    // table's last two rows show both sides.
    void DrawItem(LPDRAWITEMSTRUCT) override { Probe(kMenuObject); }
};

// A dialog with one control of each kind; its own map adds nothing.
class CPlainParent : public CDialog {
public:
    CPlainParent() : CDialog(IDD_CORE_BASIC) {}
    CReflectingChild m_with;
    // Bound to an object like m_with, but plain CWnd adds no reflected handlers. The rows for it
    // thus test an object that does not answer, not a window without an object.
    CWnd m_without;

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        const RECT rc = {0, 0, 40, 20};
        // Neither button has WS_VISIBLE, so they do not ask to be drawn themselves and add no draw
        // or colour messages to the recorded sequence.
        m_with.Create("BUTTON", "with", BS_OWNERDRAW, rc, this, kChildWith);
        m_without.Create("BUTTON", "without", BS_OWNERDRAW, rc, this, kChildWithout);
        return TRUE;
    }
};

// The same with handlers of its own that take the messages (never calling the base).
class CHandlingParent : public CPlainParent {
protected:
    // Answers without reflecting, which is why the control's probe is missing from the rows where
    // the parent handles colour.
    afx_msg HBRUSH OnCtlColor(CDC*, CWnd*, UINT) {
        Probe(kParentMap);
        return ParentBrush();
    }
    afx_msg void OnDrawItem(int, LPDRAWITEMSTRUCT) { Probe(kParentMap); }
    // Runs after the control's reflected handler, and only because that one returns FALSE; for
    // draw and colour messages the order is the other way round.
    afx_msg void OnClicked() { Probe(kParentMap); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CHandlingParent, CPlainParent)
ON_WM_CTLCOLOR()
ON_WM_DRAWITEM()
ON_BN_CLICKED(kChildWith, OnClicked)
ON_BN_CLICKED(kChildWithout, OnClicked)
END_MESSAGE_MAP()

enum Target { kToChildWith, kToChildWithout, kToDialogItself, kToMenu };

// One message sent to one kind of target, with the probes it should cause. An empty list means
// that no handler of these tests may run.
struct Case {
    const char* what;
    bool parentHandles;
    UINT message;
    Target target;
    std::vector<WPARAM> handlers;  // the probes expected after the message, in order
    HBRUSH brush;                  // the colour message's result; NULL: not compared
};

TEST(CoreReflectionOrder, ParentMapFirstForDrawAndColourControlFirstForNotifications) {
    // Both dialogs live through the whole table, and parentHandles picks one of them for each row.
    CPlainParent plain;
    CHandlingParent handling;
    ASSERT_TRUE(plain.Create(IDD_CORE_BASIC));
    ASSERT_TRUE(handling.Create(IDD_CORE_BASIC));
    CProbeMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // With MF_OWNERDRAW the last argument is item data and not a string, so a plain number will
    // do.
    ASSERT_TRUE(menu.AppendMenu(MF_OWNERDRAW, kMenuItem, reinterpret_cast<LPCSTR>(1)));
    // A valid device context for the messages to carry. The probing handlers do not paint on it,
    // so the screen's will serve.
    HDC hDC = ::GetDC(nullptr);

    // The rows with both sides handling show the rule. For a colour message the parent answers and
    // the control is not asked, so {kParentMap}; for a command the control goes first, declines
    // with FALSE, and the parent follows, so {kChildReflected, kParentMap}.
    const Case cases[] = {
        {"colour, parent handles, control reflects",
         true,
         WM_CTLCOLORBTN,
         kToChildWith,
         {kParentMap},
         ParentBrush()},
        {"colour, parent handles, control does not",
         true,
         WM_CTLCOLORBTN,
         kToChildWithout,
         {kParentMap},
         ParentBrush()},
        {"colour, parent has no handler, control reflects",
         false,
         WM_CTLCOLORBTN,
         kToChildWith,
         {kChildReflected},
         ChildBrush()},
        {"colour, neither handles", false, WM_CTLCOLORBTN, kToChildWithout, {}, nullptr},
        {"draw, parent handles, control reflects", true, WM_DRAWITEM, kToChildWith, {kParentMap}, nullptr},
        {"draw, parent handles, control does not", true, WM_DRAWITEM, kToChildWithout, {kParentMap}, nullptr},
        {"draw, parent has no handler, control reflects",
         false,
         WM_DRAWITEM,
         kToChildWith,
         {kChildReflected},
         nullptr},
        {"draw, neither handles", false, WM_DRAWITEM, kToChildWithout, {}, nullptr},
        {"control's command, both handle",
         true,
         WM_COMMAND,
         kToChildWith,
         {kChildReflected, kParentMap},
         nullptr},
        {"control's command, parent handles, control does not",
         true,
         WM_COMMAND,
         kToChildWithout,
         {kParentMap},
         nullptr},
        {"control's command, control handles, parent has no handler",
         false,
         WM_COMMAND,
         kToChildWith,
         {kChildReflected},
         nullptr},
        {"dialog's own colour, parent handles",
         true,
         WM_CTLCOLORDLG,
         kToDialogItself,
         {kParentMap},
         ParentBrush()},
        {"dialog's own colour, no handler", false, WM_CTLCOLORDLG, kToDialogItself, {}, nullptr},
        {"owner-drawn menu item, parent has no handler", false, WM_DRAWITEM, kToMenu, {kMenuObject}, nullptr},
        {"owner-drawn menu item, parent handles", true, WM_DRAWITEM, kToMenu, {kParentMap}, nullptr},
    };
    for (const Case& c : cases) {
        // The reference is to the common base, but the message goes to the window, so the map
        // searched is that of the actual object behind it.
        CPlainParent& parent = c.parentHandles ? handling : plain;
        g_sink = parent.m_hWnd;
        // For the dialog's own colour the target is the dialog itself. The menu rows get the same
        // handle but do not use it, as the menu's handle goes into hwndItem.
        HWND hWndChild = c.target == kToChildWith      ? parent.m_with.m_hWnd
                         : c.target == kToChildWithout ? parent.m_without.m_hWnd
                                                       : parent.m_hWnd;
        // Matters for the two controls only. With the dialog or the menu as target the value falls
        // to kChildWithout and is not sent.
        const UINT id = c.target == kToChildWith ? kChildWith : kChildWithout;
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = c.target == kToMenu ? ODT_MENU : ODT_BUTTON;
        dis.CtlID = c.target == kToMenu ? 0 : id;
        dis.itemID = c.target == kToMenu ? kMenuItem : 0;
        dis.itemAction = ODA_DRAWENTIRE;
        // For a menu item WM_DRAWITEM carries the menu's handle in this window field, hence the
        // cast.
        dis.hwndItem = c.target == kToMenu ? reinterpret_cast<HWND>(menu.m_hMenu) : hWndChild;
        dis.hDC = hDC;

        // These defaults suit the colour messages: device context in wParam, window in lParam.
        // WM_DRAWITEM replaces both; WM_COMMAND replaces wParam alone, since lParam already names
        // the control.
        WPARAM wParam = reinterpret_cast<WPARAM>(hDC);
        LPARAM lParam = reinterpret_cast<LPARAM>(hWndChild);
        if (c.message == WM_DRAWITEM) {
            wParam = dis.CtlID;
            lParam = reinterpret_cast<LPARAM>(&dis);
        } else if (c.message == WM_COMMAND) {
            wParam = MAKEWPARAM(id, BN_CLICKED);
        }

        // A new recorder for each row keeps earlier messages out of the comparison. It has to be
        // watching before the send.
        qvtest::MessageRecorder recorder;
        recorder.Watch(parent.m_hWnd, true);
        const LRESULT result = parent.SendMessage(c.message, wParam, lParam);
        // The message itself leads and the probes follow. A command that both sides handle gives
        // WM_COMMAND, then kProbe with 2, then kProbe with 1.
        std::vector<qvtest::ExpectedMsg> expected = {{c.message}};
        for (WPARAM who : c.handlers)
            expected.push_back({kProbe, who, 0, qvtest::ExpectedMsg::kWParam});
        EXPECT_EQ("", recorder.Compare(expected)) << c.what << " (probes: 1 parent's map, 2 control's "
                                                  << "reflected handler, 3 menu object)";
        // Without a handler the brush comes from the defaults, which this table does not pin down.
        if (c.brush) {
            EXPECT_EQ(reinterpret_cast<LRESULT>(c.brush), result) << c.what;
        }
    }
    ::ReleaseDC(nullptr, hDC);
    plain.DestroyWindow();
    handling.DestroyWindow();
}

// A scroll bar that scrolls its parent's view itself.
class CReflectingScrollBar : public CScrollBar {
public:
    std::vector<UINT> codes;

protected:
    // Notes the code alone; the position is 0 in the messages this test sends.
    void HScroll(UINT nSBCode, UINT) { codes.push_back(nSBCode); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectingScrollBar, CScrollBar)
ON_WM_HSCROLL_REFLECT()
END_MESSAGE_MAP()

TEST(CoreReflectionOrder, ScrollMessagesReachTheScrollBarThroughTheParentsBaseHandler) {
    // CPlainParent has no scroll handler, so it is the base class that must hand the message on to
    // the bar.
    CPlainParent parent;
    ASSERT_TRUE(parent.Create(IDD_CORE_BASIC));
    CReflectingScrollBar bar;
    ASSERT_TRUE(bar.Create(SBS_HORZ, CRect(0, 0, 100, 16), &parent, 3201));
    // The handle in lParam is what leads from the parent to the bar's object.
    parent.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), reinterpret_cast<LPARAM>(bar.m_hWnd));
    parent.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_PAGELEFT, 0), reinterpret_cast<LPARAM>(bar.m_hWnd));
    EXPECT_EQ((std::vector<UINT>{SB_LINERIGHT, SB_PAGELEFT}), bar.codes);
    // The window's own scroll bar (no control) reflects nowhere.
    parent.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINELEFT, 0), 0);
    // Still the two codes from before: with 0 in lParam there is no control to hand the message
    // to.
    EXPECT_EQ(2u, bar.codes.size());
    parent.DestroyWindow();
}

}  // namespace
