// Message maps: which handler a message reaches, and what happens to the rest.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core_test_util.h"

namespace {

using coretest::g_log;

// Bottom of a stack of maps on which CDerivedWnd, CMixin and CMixedWnd are built. Return values
// tell the handlers apart: 11 and 12 here, 21 in the derived class, 30 plus wParam in the
// template.
class CBaseWnd : public CWnd {
protected:
    afx_msg LRESULT OnOne(WPARAM, LPARAM) {
        g_log.push_back("base one");
        return 11;
    }
    afx_msg LRESULT OnTwo(WPARAM, LPARAM) {
        g_log.push_back("base two");
        return 12;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_MESSAGE(WM_APP + 1, OnOne)
ON_MESSAGE(WM_APP + 2, OnTwo)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
protected:
    // Not virtual, so it does not override the base's function. It wins because this class's map
    // has its own entry for the message and is searched earlier.
    afx_msg LRESULT OnOne(WPARAM, LPARAM) {
        g_log.push_back("derived one");
        return 21;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
ON_MESSAGE(WM_APP + 1, OnOne)
END_MESSAGE_MAP()

// A class template placed between a library class and the program's class.
template <class TBase>
class CMixin : public TBase {
protected:
    // Adding wParam shows that the parameter arrived too: 5 gives 35.
    afx_msg LRESULT OnThree(WPARAM wParam, LPARAM) {
        g_log.push_back("mixin three");
        return 30 + static_cast<LRESULT>(wParam);
    }
    DECLARE_MESSAGE_MAP()
};
// The second argument is the template parameter and the third the base whose map is searched next;
// here both are TBase.
BEGIN_TEMPLATE_MESSAGE_MAP(CMixin, TBase, TBase)
ON_MESSAGE(WM_APP + 3, OnThree)
END_MESSAGE_MAP()

UINT g_registered = RegisterWindowMessageA("QuarvelCoreTestMessage");

// The search starts in this class's map and goes on through CMixin, CDerivedWnd and CBaseWnd to
// CWnd, so one object covers the whole chain.
class CMixedWnd : public CMixin<CDerivedWnd> {
protected:
    // The message number is handed out by the system at run time, so its entry names a variable
    // where the ON_MESSAGE entries have a constant.
    afx_msg LRESULT OnRegistered(WPARAM, LPARAM) {
        g_log.push_back("registered");
        return 44;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMixedWnd, CMixin<CDerivedWnd>)
ON_REGISTERED_MESSAGE(g_registered, OnRegistered)
END_MESSAGE_MAP()

TEST(CoreMessageMap, MostDerivedEntryWinsAndBaseChainsAreFollowed) {
    CMixedWnd wnd;
    ASSERT_TRUE(coretest::CreatePopup(wnd));
    struct Case {
        UINT message;
        WPARAM wParam;
        LRESULT result;
        const char* handler;
    } cases[] = {
        {WM_APP + 1, 0, 21, "derived one"},  // the derived entry hides the base's
        {WM_APP + 2, 0, 12, "base two"},     // found in the base's map
        {WM_APP + 3, 5, 35, "mixin three"},  // the template's map, between the two
        {g_registered, 0, 44, "registered"},
        {WM_APP + 9, 0, 0, ""},  // no entry: the default window procedure
    };
    for (const Case& c : cases) {
        g_log.clear();
        // SendMessage hands back the handler's own return value, so result and log entry together
        // identify the function that ran.
        EXPECT_EQ(c.result, wnd.SendMessage(c.message, c.wParam, 0)) << std::hex << c.message;
        // An empty name in the table stands for no handler. The log is tested first because back()
        // must not be called on an empty vector.
        EXPECT_EQ(c.handler, g_log.empty() ? std::string() : g_log.back()) << std::hex << c.message;
        // Guards against a message running both the derived and the base handler: the first match
        // has to end the search.
        EXPECT_LE(g_log.size(), 1u);
    }
    wnd.DestroyWindow();
}

// An edit control taken over by an object that handles one message and lets
// another pass through Default.
class CEditProbe : public CWnd {
public:
    int setTextSeen = 0;

protected:
    afx_msg LRESULT OnApp(WPARAM, LPARAM) { return 99; }
    // Default hands the message now being handled to the procedure the control had before. Without
    // it the edit control would never store the text, and the length and text checks would fail.
    afx_msg LRESULT OnSetText(WPARAM, LPARAM) {
        ++setTextSeen;
        return Default();
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CEditProbe, CWnd)
ON_MESSAGE(WM_APP, OnApp)
ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

TEST(CoreMessageMap, SubclassedControlKeepsItsOwnProcedureForTheRest) {
    CWnd parent;
    ASSERT_TRUE(coretest::CreatePopup(parent));
    HWND hEdit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 5, 5, 100, 20, parent, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, hEdit);
    // Has to be read before SubclassWindow replaces it, to have something to compare with after
    // the unsubclassing.
    const LONG_PTR original = GetWindowLongPtrA(hEdit, GWLP_WNDPROC);

    CEditProbe probe;
    ASSERT_TRUE(probe.SubclassWindow(hEdit));
    EXPECT_EQ(&probe, CWnd::FromHandlePermanent(hEdit));
    // 99 can come from OnApp alone; the last send of this test shows that the control by itself
    // answers 0.
    EXPECT_EQ(99, SendMessageA(hEdit, WM_APP, 0, 0));
    SetWindowTextA(hEdit, "through Default");  // handled, then passed on
    EXPECT_EQ(1, probe.setTextSeen);
    // 15 is 7 letters, a space and 7 letters. The edit control's own procedure answers, as
    // CEditProbe has no entry for this message.
    EXPECT_EQ(15, SendMessageA(hEdit, WM_GETTEXTLENGTH, 0, 0));  // not in the map at all
    char text[32] = "";
    GetWindowTextA(hEdit, text, sizeof(text));
    EXPECT_STREQ("through Default", text);

    // The window outlives its tie to the object: the old procedure is back, the handle map no
    // longer knows the window, and WM_APP gives 0 again.
    EXPECT_EQ(hEdit, probe.UnsubclassWindow());
    EXPECT_EQ(original, GetWindowLongPtrA(hEdit, GWLP_WNDPROC));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hEdit));
    EXPECT_EQ(0, SendMessageA(hEdit, WM_APP, 0, 0));
    // Destroying the parent takes the edit control with it, so hEdit needs no call of its own.
    parent.DestroyWindow();
}

// Covers two kinds of failure, the library's memory exception and a standard C++ exception, each
// leaving its handler without a result.
class CThrowingWnd : public CWnd {
protected:
    afx_msg LRESULT OnLibraryFailure(WPARAM, LPARAM) { AfxThrowMemoryException(); }
    afx_msg LRESULT OnRuntimeFailure(WPARAM, LPARAM) { throw std::runtime_error("settings unreadable"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CThrowingWnd, CWnd)
ON_MESSAGE(WM_APP + 1, OnLibraryFailure)
ON_MESSAGE(WM_APP + 2, OnRuntimeFailure)
END_MESSAGE_MAP()

// Throws what is neither a library exception nor a standard one.
class CThrowingOtherWnd : public CWnd {
protected:
    afx_msg LRESULT OnFailure(WPARAM, LPARAM) { throw 42; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CThrowingOtherWnd, CWnd)
ON_MESSAGE(WM_APP + 3, OnFailure)
END_MESSAGE_MAP()

TEST(CoreMessageMap, ExceptionsOfAnyTypeStopAtTheWindowProcedure) {
    coretest::RecordedBoxes boxes;
    CThrowingOtherWnd wnd;
    ASSERT_TRUE(coretest::CreatePopup(wnd));
    // An int matches no exception class, so it takes a catch-all to stop it. The sender gets 0 in
    // place of a handler's result.
    EXPECT_EQ(0, wnd.SendMessage(WM_APP + 3));
    const std::vector<qvtest::RecordedBox> got = boxes.Boxes();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ("An unexpected error occurred: an exception of an unknown type", got[0].text);
    EXPECT_TRUE(::IsWindow(wnd.m_hWnd)) << "the window goes on";
    wnd.DestroyWindow();
}

// Exceptions must not unwind through the system code that called the window procedure. Both sends
// therefore have to return normally with 0, and the failure shows up as a message box instead.
TEST(CoreMessageMap, HandlerExceptionsAreReportedNotPropagatedIntoTheSystem) {
    coretest::RecordedBoxes boxes;
    CThrowingWnd wnd;
    ASSERT_TRUE(coretest::CreatePopup(wnd));
    EXPECT_EQ(0, wnd.SendMessage(WM_APP + 1));
    EXPECT_EQ(0, wnd.SendMessage(WM_APP + 2));
    const std::vector<qvtest::RecordedBox> got = boxes.Boxes();
    // One report per failure, in the order of the two sends, which is what the indexes below rely
    // on.
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ("Out of memory.", got[0].text);
    EXPECT_NE(std::string::npos, got[1].text.find("settings unreadable")) << got[1].text;
    EXPECT_TRUE(::IsWindow(wnd.m_hWnd)) << "the window goes on";
    wnd.DestroyWindow();
}

// Records what its scroll handlers receive.
class CScrollLog : public CWnd {
public:
    struct Call {
        UINT code, pos;
        int barId, barPos;
    };
    std::vector<Call> calls;

protected:
    // Queries the bar while the handler runs, so pScrollBar must not be NULL. That holds for
    // messages whose lParam carries a scroll bar's handle, as in this test.
    void Log(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
        calls.push_back({nSBCode, nPos, pScrollBar->GetDlgCtrlID(), pScrollBar->GetScrollPos()});
    }
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
        Log(nSBCode, nPos, pScrollBar);
    }
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
        Log(nSBCode, nPos, pScrollBar);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CScrollLog, CWnd)
ON_WM_HSCROLL()
ON_WM_VSCROLL()
END_MESSAGE_MAP()

TEST(CoreMessageMap, ScrollHandlersGetTheUnsignedPositionAndTheScrollBar) {
    CScrollLog parent;
    ASSERT_TRUE(coretest::CreatePopup(parent));
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(SBS_HORZ | WS_VISIBLE, CRect(0, 0, 100, 16), &parent, 77));
    // Widened before the positions are set, because SetScrollPos keeps a position within the range
    // and would cut 40000 down.
    bar.SetScrollRange(0, 60000);
    // 40000 is above 32767: taken as a signed 16-bit value it would arrive as -25536, so this row
    // proves the position is read unsigned.
    const struct {
        UINT message, code, pos;
    } cases[] = {
        {WM_HSCROLL, SB_THUMBTRACK, 40000},
        {WM_VSCROLL, SB_THUMBPOSITION, 123},
    };
    for (const auto& c : cases) {
        bar.SetScrollPos(static_cast<int>(c.pos));
        parent.calls.clear();
        // Code and position share wParam as low and high word, and lParam names the bar. Since the
        // message is sent by hand, the horizontal bar can serve for WM_VSCROLL too.
        parent.SendMessage(c.message, MAKEWPARAM(c.code, c.pos), reinterpret_cast<LPARAM>(bar.m_hWnd));
        ASSERT_EQ(1u, parent.calls.size()) << c.pos;
        EXPECT_EQ(c.code, parent.calls[0].code) << c.pos;
        EXPECT_EQ(c.pos, parent.calls[0].pos);
        EXPECT_EQ(77, parent.calls[0].barId) << c.pos;
        EXPECT_EQ(static_cast<int>(c.pos), parent.calls[0].barPos);
    }
    parent.DestroyWindow();
}

// A window that takes help requests itself (a dialog where F1 does nothing, say).
class CHelpTaker : public CWnd {
public:
    DWORD_PTR data = 0;
    UINT cmd = 0;
    // Keeps the request and does not call the base, so no help is started.
    void WinHelp(DWORD_PTR dwData, UINT nCmd) override {
        data = dwData;
        cmd = nCmd;
    }
};

TEST(CoreMessageMap, WinHelpCanBeOverridden) {
    CHelpTaker taker;
    // Through the base pointer the omitted nCmd takes the default declared in CWnd, while virtual
    // dispatch still picks the override. No window is needed.
    CWnd* wnd = &taker;
    wnd->WinHelp(7);
    EXPECT_EQ(7u, taker.data);
    EXPECT_EQ(static_cast<UINT>(HELP_CONTEXT), taker.cmd);
}

TEST(CoreMessageMap, OwnerDrawnMenuItemsGoToTheMenuHook) {
    // Static, because the hook is a plain function pointer: a lambda converts to one only without
    // captures, and statics can be used without capturing.
    static CWnd* hookWnd;
    static UINT hookItem;
    // Statics keep their values if the test is repeated in the same process, so both are reset
    // here.
    hookWnd = nullptr;
    hookItem = 0;
    // The hook is global. It is put back at the end so that later tests do not call into this one.
    BOOL (*const saved)(CWnd*, LPDRAWITEMSTRUCT) = afxMenuDrawItemHook;
    afxMenuDrawItemHook = [](CWnd* pWnd, LPDRAWITEMSTRUCT p) -> BOOL {
        hookWnd = pWnd;
        hookItem = p->itemID;
        return TRUE;
    };
    CWnd wnd;
    ASSERT_TRUE(coretest::CreatePopup(wnd));
    DRAWITEMSTRUCT dis = {};
    // The control type is what marks the item as belonging to a menu; the other fields stay zero
    // apart from the id checked below.
    dis.CtlType = ODT_MENU;
    dis.itemID = 4711;
    wnd.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    EXPECT_EQ(&wnd, hookWnd);
    EXPECT_EQ(4711u, hookItem);
    afxMenuDrawItemHook = saved;
    wnd.DestroyWindow();
}

}  // namespace
