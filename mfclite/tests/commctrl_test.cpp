// The common-control classes on the controls of a dialog template, and
// tooltips shown through RelayEvent.
#include <string>

#include "ctrl_fixture.h"

namespace {

using namespace mfctest;
using CommonControls = ControlDialog;

// Each setter returns the position before the call, so an expected value belongs to the call above
// it. The new range 10 to 90 has already moved the position up to 10, which SetPos(40) returns;
// OffsetPos(5) returns 40 and leaves 45, and StepIt returns 45 and leaves 45 + 7 = 52.
TEST_F(CommonControls, ProgressAndSpinRangesAndPositions) {
    CProgressCtrl progress;
    Bind(progress, IDC_PROGRESS);
    progress.SetRange(10, 90);
    int lower = 0, upper = 0;
    progress.GetRange(lower, upper);
    EXPECT_EQ(lower, 10);
    EXPECT_EQ(upper, 90);
    EXPECT_EQ(progress.SetPos(40), 10) << "the previous position";
    EXPECT_EQ(progress.OffsetPos(5), 40);
    progress.SetStep(7);
    EXPECT_EQ(progress.StepIt(), 45);
    EXPECT_EQ(progress.GetPos(), 52);
    // 100000 does not fit in 16 bits, so the limits come back whole only if the 32-bit range
    // message is used.
    progress.SetRange32(-100, 100000);
    progress.GetRange(lower, upper);
    EXPECT_EQ(lower, -100);
    EXPECT_EQ(upper, 100000);

    CSpinButtonCtrl spin;
    Bind(spin, IDC_SPIN);
    spin.SetRange(-5, 20);
    spin.GetRange(lower, upper);
    EXPECT_EQ(lower, -5);
    EXPECT_EQ(upper, 20);
    spin.SetRange32(-70000, 70000);
    spin.GetRange32(lower, upper);
    EXPECT_EQ(lower, -70000);
    EXPECT_EQ(upper, 70000);
    // The range is narrowed again so that 12 and 30 are both valid positions inside it.
    spin.SetRange(0, 50);
    spin.SetPos(12);
    EXPECT_EQ(spin.SetPos(30), 12);
    // The position is in the low word; the high word of the control's answer is an error flag and
    // is left out of the comparison.
    EXPECT_EQ(LOWORD(spin.GetPos()), 30);
    CEdit buddy;
    Bind(buddy, IDC_BUDDY);
    EXPECT_EQ(spin.SetBuddy(&buddy), nullptr);
    EXPECT_EQ(spin.GetBuddy(), &buddy);
}

TEST_F(CommonControls, DateTimeValueNoneAndRange) {
    CDateTimeCtrl picker;
    Bind(picker, IDC_DATE);
    SYSTEMTIME day = {};
    day.wYear = 2004;
    day.wMonth = 2;
    day.wDay = 29;
    day.wHour = 13;
    ASSERT_TRUE(picker.SetTime(&day));
    SYSTEMTIME got = {};
    EXPECT_EQ(picker.GetTime(&got), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(got.wYear, 2004);
    EXPECT_EQ(got.wMonth, 2);
    EXPECT_EQ(got.wDay, 29);
    ASSERT_TRUE(picker.SetTime(nullptr)) << "a DTS_SHOWNONE picker can hold no date";
    EXPECT_EQ(picker.GetTime(&got), static_cast<DWORD>(GDT_NONE));

    // The lower limit reuses 29 February, which exists in 2000 as well; a year such as 2001 would
    // make the date invalid.
    SYSTEMTIME from = day;
    from.wYear = 2000;
    ASSERT_TRUE(picker.SetRange(&from, nullptr));
    SYSTEMTIME lo = {}, hi = {};
    // The result says which limits are set. With no upper limit given it is GDTR_MIN alone, and hi
    // holds nothing to check.
    EXPECT_EQ(picker.GetRange(&lo, &hi), static_cast<DWORD>(GDTR_MIN));
    EXPECT_EQ(lo.wYear, 2000);
    EXPECT_TRUE(picker.SetFormat("yyyy'/'MM'/'dd"));
    // The picker still holds no date from SetTime(nullptr), so the date is set again before its
    // text is read.
    ASSERT_TRUE(picker.SetTime(&day));
    CString text;
    picker.GetWindowText(text);
    EXPECT_STREQ(text, "2004/02/29");
}

TEST_F(CommonControls, IPAddressFields) {
    CIPAddressCtrl ip;
    Bind(ip, IDC_IP);
    EXPECT_TRUE(ip.IsBlank());
    ip.SetAddress(192, 168, 1, 20);
    BYTE f0 = 0, f1 = 0, f2 = 0, f3 = 0;
    EXPECT_EQ(ip.GetAddress(f0, f1, f2, f3), 4);
    EXPECT_EQ(f0, 192);
    EXPECT_EQ(f1, 168);
    EXPECT_EQ(f2, 1);
    EXPECT_EQ(f3, 20);
    DWORD address = 0;
    EXPECT_EQ(ip.GetAddress(address), 4);
    EXPECT_EQ(address, static_cast<DWORD>(MAKEIPADDRESS(192, 168, 1, 20)));
    ip.ClearAddress();
    EXPECT_TRUE(ip.IsBlank());
}

// Passes over hidden tooltips. The first visible one is written to the HWND that lp points to, and
// FALSE then ends the enumeration.
BOOL CALLBACK FindVisibleToolTip(HWND hwnd, LPARAM lp) {
    char cls[32] = {};
    ::GetClassNameA(hwnd, cls, sizeof(cls));
    if (lstrcmpiA(cls, TOOLTIPS_CLASSA) == 0 && ::IsWindowVisible(hwnd)) {
        *reinterpret_cast<HWND*>(lp) = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The visible tooltip window of this thread, if any.
HWND VisibleToolTip() {
    HWND found = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindVisibleToolTip, reinterpret_cast<LPARAM>(&found));
    return found;
}

// A mouse move over pt (client coordinates of wnd), with the cursor put there too.
MSG MouseMoveAt(CWnd& wnd, CPoint pt) {
    // Two coordinate systems are needed: lParam carries the client point, while msg.pt and the
    // cursor take the screen point, so pt itself must stay unconverted.
    CPoint screen = pt;
    wnd.ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    MSG msg = {};
    msg.hwnd = wnd.m_hWnd;
    msg.message = WM_MOUSEMOVE;
    msg.lParam = MAKELPARAM(pt.x, pt.y);
    msg.pt = screen;
    return msg;
}

TEST_F(CommonControls, RelayedToolTipAppearsForItsTool) {
    CButton push;
    Bind(push, IDC_PUSH);
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&dlg_));
    CRect client;
    push.GetClientRect(&client);
    // Two tools share the button: this one is a rectangle with id 1, the next one the whole
    // window. DelTool without an id removes the latter, so the count goes from 2 to 1 and "first"
    // remains to be renamed.
    ASSERT_TRUE(tip.AddTool(&push, "first", &client, 1));
    ASSERT_TRUE(tip.AddTool(&push, "whole button"));
    EXPECT_EQ(tip.GetToolCount(), 2);
    tip.DelTool(&push);
    EXPECT_EQ(tip.GetToolCount(), 1);
    tip.UpdateTipText("Push me", &push, 1);
    tip.SetDelayTime(TTDT_INITIAL, 1);
    tip.Activate(TRUE);

    ::SetForegroundWindow(dlg_);
    MSG msg = MouseMoveAt(push, client.CenterPoint());
    tip.RelayEvent(&msg);
    // RelayEvent only lets the tooltip start its delay; the tip appears while messages are pumped.
    ASSERT_TRUE(qvtest::PumpUntil([] { return VisibleToolTip() != nullptr; }, 3000));
    EXPECT_EQ(VisibleToolTip(), tip.m_hWnd);
    char text[32] = {};
    ::GetWindowTextA(tip, text, sizeof(text));
    EXPECT_STREQ(text, "Push me");
}

// A list box whose items are its tools, with their texts asked for.
class TipList : public CListBox {
public:
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override {
        BOOL outside = TRUE;
        // ItemFromPoint names the nearest item even for a point beside the items, so outside
        // decides whether there is a tool at all.
        const UINT index = ItemFromPoint(point, outside);
        if (outside) return -1;
        GetItemRect(index, &pTI->rect);
        pTI->hwnd = m_hWnd;
        // The item index serves as the tool's id and comes back as the id of OnNeedText, which
        // fetches that item's text.
        pTI->uId = index;
        pTI->lpszText = LPSTR_TEXTCALLBACK;
        return index;
    }
    BOOL OnNeedText(UINT id, NMHDR* pNMHDR, LRESULT* pResult) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(pNMHDR);
        GetText(static_cast<int>(id), asked);
        // szText is a fixed array in the notification, so a longer item text is cut to fit, with
        // its terminating null.
        lstrcpynA(info->szText, asked, sizeof(info->szText));
        *pResult = 0;
        return TRUE;
    }
    CString asked;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TipList, CListBox)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnNeedText)
END_MESSAGE_MAP()

TEST_F(CommonControls, ListBoxItemsAreToolsWhenToolTipsAreEnabled) {
    TipList list;
    Bind(list, IDC_LIST);
    list.AddString("zero");
    list.AddString("one");
    // EnableToolTips returns the previous state: FALSE here, TRUE when it is switched off at the
    // end.
    EXPECT_FALSE(list.EnableToolTips(TRUE));
    CRect item;
    list.GetItemRect(1, &item);

    ::SetForegroundWindow(dlg_);
    MSG msg = MouseMoveAt(list, item.CenterPoint());
    // Called directly in place of a message loop. It starts the tooltip but does not consume the
    // mouse move, hence FALSE.
    EXPECT_FALSE(list.PreTranslateMessage(&msg));
    ASSERT_TRUE(qvtest::PumpUntil([] { return VisibleToolTip() != nullptr; }, 3000));
    EXPECT_STREQ(list.asked, "one");
    char text[32] = {};
    ::GetWindowTextA(VisibleToolTip(), text, sizeof(text));
    EXPECT_STREQ(text, "one");
    EXPECT_TRUE(list.EnableToolTips(FALSE));
}

}  // namespace
