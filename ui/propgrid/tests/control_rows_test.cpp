// The rows built on controls: spinner, combo, date/time, IP address and
// hyperlink.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "propgrid/OptionTreeComboItem.h"
#include "propgrid/OptionTreeDateTimeItem.h"
#include "propgrid/OptionTreeHyperLinkItem.h"
#include "propgrid/OptionTreeIPAddressItem.h"
#include "propgrid/OptionTreeSpinnerItem.h"
#include "propgrid/OptionTreeSystem.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"

using namespace gridtest;

namespace {

// Returns at most 255 characters. The buffer starts zeroed, so a window without text, or a failed
// call, gives an empty string.
std::string TextOf(HWND hwnd) {
    char buffer[256] = {};
    ::GetWindowTextA(hwnd, buffer, sizeof(buffer));
    return buffer;
}

// Holds a key (Shift, Control) down in this thread's keyboard state.
class HeldKey {
public:
    // Saves the whole key table, then sets the high bit of one entry, which GetKeyState reports as
    // "down". The handlers see it because the tests send their messages on this same thread while
    // the object lives.
    explicit HeldKey(int vk) : vk_(vk) {
        ::GetKeyboardState(saved_);
        BYTE state[256];
        ::GetKeyboardState(state);
        state[vk] |= 0x80;
        ::SetKeyboardState(state);
    }
    // Puts back the whole saved table, so the key is up again at the end of the enclosing block.
    ~HeldKey() { ::SetKeyboardState(saved_); }

private:
    int vk_;
    BYTE saved_[256];
};

// Builds one category holding a row of each control type and a plain row. The typed pointers are
// borrowed: the tree has the rows, and a test that deletes one must stop using its pointer.
class ControlRows : public GridTest {
protected:
    // The rows are inserted and laid out before their windows are created. The start values matter
    // to the tests: the spinner holds 5 in the range 0 to 100, the combo shows "Second" and the
    // date is 2004-07-09. A failed ASSERT leaves Build but not the test that called it.
    void Build() {
        MakeTree(OTO_NOTIFY, 360, 320);
        cat = tree.InsertItem(Plain("Controls"));
        spinner = Add(new COptionTreeSpinnerItem, "Number");
        combo = Add(new COptionTreeComboItem, "Choice");
        date = Add(new COptionTreeDateTimeItem, "Date");
        ip = Add(new COptionTreeIPAddressItem, "Address");
        link = Add(new COptionTreeHyperLinkItem, "Link");
        other = tree.InsertItem(Plain("Other"), cat);
        tree.ExpandAll();
        Repaint();
        ASSERT_EQ(spinner->CreateWindowItem(OTSI_EDITABLE, 5, 0, 100), 1);
        ASSERT_EQ(combo->CreateWindowItem(0), 1);
        for (const char* s : {"First", "Second", "Third"}) combo->AddString(s);
        combo->SetCurSel(1);
        // The quoted dashes are literal text in the picker's format, so the date reads
        // "2004-07-09" whatever the locale's separator is.
        ASSERT_EQ(date->CreateWindowItem("yyyy'-'MM'-'dd", 0), 1);
        SYSTEMTIME st = {};
        st.wYear = 2004;
        st.wMonth = 7;
        st.wDay = 9;
        date->SetTime(&st);
        ASSERT_EQ(ip->CreateIPAddressItem(0), 1);
        ip->SetAddress(10, 0, 0, 1);
        // The three colours are normal, hover and visited, in that order. OTHL_USE_VISITED is left
        // out, so the third does not show until a test sets that option.
        ASSERT_EQ(link->CreateHyperlinkItem(OTHL_UNDERLINE_HOVER | OTHL_USE_HOVER, "http://quarvel.example/",
                                            RGB(0, 0, 255), RGB(255, 0, 0), RGB(128, 0, 128)),
                  1);
        link->OnTreeNotify(1);
        Repaint();
    }
    // Returns the row with its concrete type so that Build can keep typed pointers. The row goes
    // under cat, which must be set first.
    template <typename T>
    T* Add(T* item, const char* label) {
        item->SetLabelText(label);
        tree.InsertItem(item, cat);
        return item;
    }
    qvtest::Capture Shot() {
        Repaint();
        return qvtest::CaptureClient(List()->m_hWnd);
    }
    // Counts exact colour matches; the right and bottom edges of the rectangle are excluded.
    // Smoothed pixels at the edges of letters do not count, so callers compare against a low
    // threshold and not an exact number.
    static int CountIn(const qvtest::Capture& c, const CRect& r, COLORREF colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += c.At(x, y) == colour;
        return n;
    }
    COptionTreeItem* cat = nullptr;
    COptionTreeSpinnerItem* spinner = nullptr;
    COptionTreeComboItem* combo = nullptr;
    COptionTreeDateTimeItem* date = nullptr;
    COptionTreeIPAddressItem* ip = nullptr;
    COptionTreeHyperLinkItem* link = nullptr;
    COptionTreeItem* other = nullptr;
};

// ---- spinner ---------------------------------------------------------------------

TEST_F(ControlRows, SpinnerStepsWithinOrAroundItsLimits) {
    // With wrapping, a step past one limit lands on the other: Up at 100 gives 0 and Down at 0
    // gives 100. Without it the value stays at the limit. An empty edit counts as 0, so Up gives
    // 1.
    Build();
    HWND edit = spinner->GetEdit().GetSafeHwnd();
    struct Case {
        bool wrap;
        const char* start;
        UINT key;
        const char* expected;
    } const cases[] = {
        {true, "100", VK_UP, "0"},   {true, "0", VK_DOWN, "100"}, {false, "100", VK_UP, "100"},
        {false, "0", VK_DOWN, "0"},  {false, "", VK_UP, "1"},     {false, "41", VK_DOWN, "40"},
    };
    for (const Case& c : cases) {
        spinner->SetOption(OTSI_WRAP, c.wrap ? 1 : 0);
        ::SetWindowTextA(edit, c.start);
        ::SendMessageA(edit, WM_KEYDOWN, c.key, 1);
        EXPECT_EQ(TextOf(edit), c.expected) << "from \"" << c.start << "\" key " << c.key << " wrap " << c.wrap;
    }
    // A fraction is rounded to the nearest whole number for display, 2.6 to "3".
    spinner->SetValue(2.6);
    EXPECT_EQ(TextOf(edit), "3");
    EXPECT_EQ(COptionTreeSpinnerButton::IsNumericText("12.5"), 1);
    // A decimal point is accepted as numeric but a minus sign is not, and neither is empty text.
    EXPECT_EQ(COptionTreeSpinnerButton::IsNumericText("-3"), 0);
    EXPECT_EQ(COptionTreeSpinnerButton::IsNumericText("abc"), 0);
    EXPECT_EQ(COptionTreeSpinnerButton::IsNumericText(""), 0);
}

TEST_F(ControlRows, SpinnerArrowAtItsLimitIsDrawnInactive) {
    Build();
    // Wrapping must be off, because with it the up arrow could still step from 100 to 0.
    spinner->SetOption(OTSI_WRAP, 0);
    spinner->Activate();
    spinner->SetValue(100.0);
    spinner->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    CRect client;
    spinner->GetClientRect(&client);
    const qvtest::Capture shot = qvtest::CaptureClient(spinner->GetSafeHwnd());
    // The arrows take a strip 15 pixels wide that ends 2 pixels from the right edge. The up arrow
    // is its upper half.
    CRect up(client.right - 17, 0, client.right - 2, client.Height() / 2);
    // The same arrow drawn by the system, inactive, for comparison.
    CDC screen;
    // A screen DC obtained with GetDC must go back through ReleaseDC. It is therefore detached at
    // the end, since the CDC destructor would call DeleteDC on it.
    screen.Attach(::GetDC(nullptr));
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&screen, up.Width(), up.Height());
    CBitmap* old = mem.SelectObject(&bmp);
    CRect ref(0, 0, up.Width(), up.Height());
    mem.DrawFrameControl(&ref, DFC_SCROLL, DFCS_SCROLLUP | DFCS_INACTIVE);
    const qvtest::Capture expected = qvtest::CaptureDC(mem.GetSafeHdc(), 0, 0, up.Width(), up.Height());
    // Puts the old bitmap back after the capture, so that bmp is no longer selected when it is
    // destroyed.
    mem.SelectObject(old);
    ::ReleaseDC(nullptr, screen.Detach());
    int differ = 0;
    for (int y = 0; y < up.Height(); ++y)
        for (int x = 0; x < up.Width(); ++x) differ += shot.At(up.left + x, up.top + y) != expected.At(x, y);
    EXPECT_EQ(differ, 0) << "up arrow at 100 against the inactive reference";
    qvtest::SaveScreenshot(host.m_hWnd, "propgrid_controls");
}

TEST_F(ControlRows, SpinnerInputWithAndWithoutTheEditableOption) {
    Build();
    HWND edit = spinner->GetEdit().GetSafeHwnd();
    // EmptyClipboard makes the edit the clipboard owner. After SetClipboardData the memory belongs
    // to the system, which is why it is not freed here.
    auto setClipboard = [&](const char* text) {
        ::OpenClipboard(edit);
        ::EmptyClipboard();
        HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
        memcpy(::GlobalLock(mem), text, strlen(text) + 1);
        ::GlobalUnlock(mem);
        ::SetClipboardData(CF_TEXT, mem);
        ::CloseClipboard();
    };
    // Copies the text while the memory is locked; the handle stays the clipboard's own. The result
    // is empty when the clipboard cannot be opened or holds no text.
    auto clipboard = [&] {
        std::string text;
        if (::OpenClipboard(edit)) {
            if (HANDLE h = ::GetClipboardData(CF_TEXT)) {
                text = static_cast<const char*>(::GlobalLock(h));
                ::GlobalUnlock(h);
            }
            ::CloseClipboard();
        }
        return text;
    };
    // Each action starts from "12" with the caret at the end, and the last two fields give the
    // text expected with and without OTSI_EDITABLE. Locking stops typing, cutting and pasting, but
    // Up and Down still step: 13 and 11 in both columns. Delete leaves "12" either way, because
    // nothing follows the caret.
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* editable;
        const char* locked;
    } const cases[] = {
        {"typed digit", [&] { ::SendMessageA(edit, WM_CHAR, '7', 1); }, "127", "12"},
        {"Backspace", [&] { ::SendMessageA(edit, WM_CHAR, VK_BACK, 1); }, "1", "12"},
        {"Delete", [&] { ::SendMessageA(edit, WM_KEYDOWN, VK_DELETE, 1); }, "12", "12"},
        {"Shift+Delete",
         [&] {
             ::SendMessageA(edit, EM_SETSEL, 0, 1);
             // Shift is down just for the next message. With the first character selected,
             // Shift+Delete cuts the "1" and leaves "2".
             HeldKey shift(VK_SHIFT);
             ::SendMessageA(edit, WM_KEYDOWN, VK_DELETE, 1);
         },
         "2", "12"},
        {"Shift+Insert",
         [&] {
             // Pasting "9" at the caret behind "12" gives "129".
             setClipboard("9");
             HeldKey shift(VK_SHIFT);
             ::SendMessageA(edit, WM_KEYDOWN, VK_INSERT, 1);
         },
         "129", "12"},
        {"Up", [&] { ::SendMessageA(edit, WM_KEYDOWN, VK_UP, 1); }, "13", "13"},
        {"Down", [&] { ::SendMessageA(edit, WM_KEYDOWN, VK_DOWN, 1); }, "11", "11"},
    };
    for (int editable = 1; editable >= 0; --editable) {
        spinner->SetOption(OTSI_EDITABLE, editable);
        for (const Case& c : cases) {
            ::SetWindowTextA(edit, "12");
            ::SendMessageA(edit, EM_SETSEL, 2, 2);
            c.act();
            EXPECT_EQ(TextOf(edit), editable ? c.editable : c.locked) << c.what << (editable ? "" : ", locked");
        }
        // Ctrl+Insert copies either way.
        setClipboard("x");
        ::SetWindowTextA(edit, "34");
        ::SendMessageA(edit, EM_SETSEL, 0, -1);
        {
            // The inner block ends the held Control key before the menu commands below are sent.
            HeldKey control(VK_CONTROL);
            ::SendMessageA(edit, WM_KEYDOWN, VK_INSERT, 1);
        }
        // The clipboard held "x" before the key, so "34" can only come from this copy.
        EXPECT_EQ(clipboard(), "34") << "Ctrl+Insert, editable " << editable;
        // Copy and Select All from the menu act whatever the option says.
        setClipboard("x");
        ::SendMessageA(edit, EM_SETSEL, 0, 0);
        ::SendMessageA(edit, WM_COMMAND, OTSI_SELECTALL, 0);
        ::SendMessageA(edit, WM_COMMAND, WM_COPY, 0);
        // The menu entries use message numbers such as WM_COPY as their command ids, so a
        // WM_COMMAND carrying one acts like picking the entry. The selection was emptied first, so
        // the copy also proves that Select All worked.
        EXPECT_EQ(clipboard(), "34") << "menu Select All and Copy, editable " << editable;
        ::SendMessageA(edit, WM_COMMAND, WM_CLEAR, 0);
        // The selection from Select All still stands, so Delete removes the whole text when the
        // edit is editable and nothing when it is locked.
        EXPECT_EQ(TextOf(edit), editable ? "" : "34") << "menu Delete, editable " << editable;
    }
}

// Cut and Delete need a selection and an editable field, and Copy needs just the selection. Paste
// needs an editable field and text on the clipboard. Select All needs some text. Undo is off
// throughout, because the undo buffer is emptied before the menu opens.
TEST_F(ControlRows, SpinnerContextMenuStates) {
    Build();
    HWND edit = spinner->GetEdit().GetSafeHwnd();
    struct Case {
        const char* what;
        bool editable;
        const char* text;
        // Equal start and end values place the caret without a selection.
        int selStart, selEnd;
        bool clipboardText;
        // Undo, Cut, Copy, Paste, Delete, Select All
        bool enabled[6];
    } const cases[] = {
        {"editable, selection, clipboard", true, "123", 0, 2, true, {false, true, true, true, true, true}},
        {"editable, no selection", true, "123", 1, 1, true, {false, false, false, true, false, true}},
        {"editable, empty clipboard", true, "123", 0, 2, false, {false, true, true, false, true, true}},
        {"locked, selection", false, "123", 0, 2, true, {false, false, true, false, false, true}},
        {"locked, empty text", false, "", 0, 0, true, {false, false, false, false, false, false}},
    };
    // The order must match that of the enabled array, since the two are compared by position.
    const UINT ids[6] = {EM_UNDO, WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, OTSI_SELECTALL};
    for (const Case& c : cases) {
        spinner->SetOption(OTSI_EDITABLE, c.editable ? 1 : 0);
        ::SetWindowTextA(edit, c.text);
        ::SendMessageA(edit, EM_EMPTYUNDOBUFFER, 0, 0);
        ::SendMessageA(edit, EM_SETSEL, c.selStart, c.selEnd);
        ::OpenClipboard(edit);
        ::EmptyClipboard();
        if (c.clipboardText) {
            // Two bytes hold the "5" and its terminating null, which CF_TEXT requires.
            HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, 2);
            memcpy(::GlobalLock(mem), "5", 2);
            ::GlobalUnlock(mem);
            ::SetClipboardData(CF_TEXT, mem);
        }
        ::CloseClipboard();
        bool seen[6] = {};
        bool found = false;
        // Must be set up before WM_CONTEXTMENU is sent: the menu runs its own loop, and the send
        // returns only after EndMenu closes it. "#32768" is the system's class for menu windows.
        qvtest::RunWhen([] { return ::FindWindowA("#32768", nullptr) != nullptr; },
                        [&] {
                            HWND menuWnd = ::FindWindowA("#32768", nullptr);
                            HMENU menu = menuWnd ? reinterpret_cast<HMENU>(::SendMessageA(menuWnd, MN_GETHMENU, 0, 0)) : nullptr;
                            found = menu != nullptr;
                            // An entry counts as enabled when it is neither greyed nor disabled.
                            // For an id that the menu does not have, GetMenuState returns -1 with
                            // all bits set, so a missing entry reads as not enabled.
                            for (int i = 0; menu && i < 6; ++i)
                                seen[i] = !(::GetMenuState(menu, ids[i], MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
                            ::EndMenu();
                        },
                        3000);
        CRect r;
        ::GetWindowRect(edit, &r);
        ::SendMessageA(edit, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit), MAKELPARAM(r.left + 5, r.top + 5));
        // Checked before the states, because without a menu seen would stay all false and match
        // the last case.
        ASSERT_TRUE(found) << c.what;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(seen[i], c.enabled[i]) << c.what << ", entry " << i;
    }
}

TEST_F(ControlRows, SpinnerRepeatsWhileHeldAndStopsOnRelease) {
    Build();
    ASSERT_TRUE(qvtest::BringToFront(host.m_hWnd));
    spinner->Activate();
    qvtest::PumpPending();
    CRect client;
    spinner->GetClientRect(&client);
    // Nine pixels from the right edge and three from the top is well inside the up arrow.
    const CPoint upArrow(client.right - 9, 3);
    HWND edit = spinner->GetEdit().GetSafeHwnd();
    // The input carries no position, so it acts wherever the cursor is. The cursor has to be
    // placed with SetCursorPos first.
    auto mouse = [](DWORD flags) {
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dwFlags = flags;
        ::SendInput(1, &in, sizeof(in));
    };
    auto value = [&] { return atoi(TextOf(edit).c_str()); };
    struct Case {
        const char* what;
        std::function<void()> end;
    } const cases[] = {
        {"release over the arrow", [&] { mouse(MOUSEEVENTF_LEFTUP); }},
        {"release off the spinner",
         [&] {
             // A point in the list away from the spinner. The spinner must still notice the
             // release there, although the cursor has left it.
             CPoint away(10, 200);
             List()->ClientToScreen(&away);
             ::SetCursorPos(away.x, away.y);
             mouse(MOUSEEVENTF_MOVE);
             qvtest::PumpFor(20);
             mouse(MOUSEEVENTF_LEFTUP);
         }},
        {"cancel mode", [&] { spinner->SendMessage(WM_CANCELMODE); }},
    };
    for (const Case& c : cases) {
        // Starting again from 5 leaves room below the limit of 100, so a halt cannot be mistaken
        // for having reached it.
        spinner->SetValue(5);
        CPoint at = upArrow;
        spinner->ClientToScreen(&at);
        ::SetCursorPos(at.x, at.y);
        mouse(MOUSEEVENTF_MOVE);
        qvtest::PumpFor(20);
        mouse(MOUSEEVENTF_LEFTDOWN);
        // From 5 to 8 takes three steps on a single press, which proves that the holding repeats
        // and not just the press itself.
        EXPECT_TRUE(qvtest::PumpUntil([&] { return value() >= 8; }, 5000)) << c.what << ": repeats while held";
        c.end();
        qvtest::PumpUntil([&] { return !spinner->IsRepeating(); }, 2000);
        // The value is read after the repeat has ended and again 300 ms later; a timer still
        // running would have changed it.
        const int stopped = value();
        qvtest::PumpFor(300);
        EXPECT_EQ(value(), stopped) << c.what << ": no step after the end";
        EXPECT_FALSE(spinner->IsRepeating()) << c.what;
        // The cancel mode case ends the repeat with the button still down. Releasing it here keeps
        // the pressed state from reaching the next case or test.
        if (::GetAsyncKeyState(VK_LBUTTON) < 0) mouse(MOUSEEVENTF_LEFTUP);
        qvtest::PumpFor(20);
    }
}

// The first click on the value shows the spinner and does not step it. Three clicks on the up
// arrow then take 5 to 8 without a notice. Clicking another row commits, with a single notice for
// the three steps.
TEST_F(ControlRows, ThreeClicksRaiseTheSpinnerAndAnotherRowCommits) {
    Build();
    ASSERT_TRUE(qvtest::BringToFront(host.m_hWnd));
    const CRect value = spinner->GetValueRect();
    qvtest::Click(List()->m_hWnd, CPoint(value.left + 10, value.top + 8));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return ::IsWindowVisible(spinner->GetSafeHwnd()) != 0; }, 3000));
    CRect client;
    spinner->GetClientRect(&client);
    for (int i = 0; i < 3; ++i) {
        qvtest::Click(spinner->GetSafeHwnd(), CPoint(client.right - 9, 3));
        qvtest::PumpFor(50);
    }
    EXPECT_EQ(TextOf(spinner->GetEdit().GetSafeHwnd()), "8");
    EXPECT_EQ(host.Count(OTN_ITEM_CHANGED), 0);
    const CRect otherRow = combo->GetValueRect();
    // The click falls at x = 30 in the combo's row, left of the value, on its label.
    qvtest::Click(List()->m_hWnd, CPoint(30, otherRow.top + 8));
    // Waits for the first notice. The exact count below then fails if the commit announced itself
    // twice.
    qvtest::PumpUntil([&] { return host.Count(OTN_ITEM_CHANGED) > 0; }, 3000);
    EXPECT_EQ(host.Count(OTN_ITEM_CHANGED), 1);
}

// ---- commits -------------------------------------------------------------------------

TEST_F(ControlRows, CommitTable) {
    Build();
    ASSERT_TRUE(qvtest::BringToFront(host.m_hWnd));
    // item and window point to the same object through its two bases: the row is activated and
    // committed through one, and its visibility is checked through the other. notices counts the
    // change notices, and shownAfter tells whether the control is still up after the action.
    struct Case {
        const char* what;
        COptionTreeItem* item;
        CWnd* window;
        std::function<void()> act;
        int notices;
        bool shownAfter;
    };
    const std::vector<Case> cases = {
        {"spinner, focus to the list", spinner, spinner, [&] { List()->SetFocus(); }, 1, false},
        {"spinner edit, focus to the list", spinner, spinner,
         [&] {
             // The edit is a child of the spinner, so here the commit has to start from the child
             // losing the focus.
             spinner->GetEdit().SetFocus();
             List()->SetFocus();
             qvtest::PumpPending();
         },
         1, false},
        {"combo, selection only", combo, combo,
         [&] {
             // SetCurSel sends no notification, so the CBN_SELCHANGE that a user's choice would
             // cause is sent to the window's parent by hand. A selection alone must not commit.
             combo->SetCurSel(2);
             combo->CComboBox::GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(combo->GetDlgCtrlID(), CBN_SELCHANGE),
                                                         reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
         },
         0, true},
        {"combo, focus to the list", combo, combo, [&] { List()->SetFocus(); }, 1, false},
        {"picker, calendar takes the focus", date, date,
         [&] {
             // WM_KILLFOCUS names in wParam the window that gains the focus. It is sent by hand,
             // so the focus does not really move.
             HWND calendar = reinterpret_cast<HWND>(date->SendMessage(DTM_GETMONTHCAL));
             date->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(calendar));
         },
         0, true},
        {"picker, focus to the list", date, date, [&] { List()->SetFocus(); }, 1, false},
        {"IP, field to field", ip, ip,
         [&] {
             // The focus moves between two fields of the same row, which must not count as leaving
             // it.
             ip->Field(0).SetFocus();
             ip->Field(2).SetFocus();
         },
         0, true},
        {"IP, focus to the list", ip, ip,
         [&] {
             ip->Field(1).SetFocus();
             List()->SetFocus();
         },
         1, false},
    };
    for (const Case& c : cases) {
        host.notices.clear();
        c.item->Activate();
        qvtest::PumpPending();
        c.act();
        qvtest::PumpPending();
        EXPECT_EQ(host.Count(OTN_ITEM_CHANGED), c.notices) << c.what;
        EXPECT_EQ(::IsWindowVisible(c.window->GetSafeHwnd()) != 0, c.shownAfter) << c.what;
        // Closes the rows that stayed up so that the next case starts with none active. A notice
        // it causes is removed by the clear at the top of the loop.
        c.item->CommitChanges();
        qvtest::PumpPending();
    }

    // A second top-level window takes the focus: only the spinner's edit commits.
    CWnd second;
    // A popup without a parent, so the focus leaves the host window altogether and not just the
    // row.
    second.CreateEx(0, AfxRegisterWndClass(0), "second", WS_POPUP | WS_VISIBLE, 500, 40, 100, 100, nullptr, nullptr);
    struct Away {
        COptionTreeItem* item;
        std::function<void()> focusInside;
        int notices;
    } const away[] = {
        {spinner, [&] { spinner->GetEdit().SetFocus(); }, 1},
        {combo, [&] { combo->SetFocus(); }, 0},
        {date, [&] { date->SetFocus(); }, 0},
        {ip, [&] { ip->Field(0).SetFocus(); }, 0},
    };
    for (const Away& a : away) {
        host.notices.clear();
        a.item->Activate();
        // The focus must be inside the control first, or moving it to the other window would take
        // nothing from the row.
        a.focusInside();
        qvtest::PumpPending();
        ::SetFocus(second.GetSafeHwnd());
        qvtest::PumpPending();
        // The combo, the picker and the IP row stay uncommitted here, although in the table above
        // moving the focus to the list commits them.
        EXPECT_EQ(host.Count(OTN_ITEM_CHANGED), a.notices) << a.item->GetLabelText();
        a.item->CommitChanges();
    }
    second.DestroyWindow();
}

// ---- combo and picker ------------------------------------------------------------------

TEST_F(ControlRows, ComboAndPickerShowTheirValues) {
    Build();
    combo->Activate();
    CRect dropped;
    combo->GetDroppedControlRect(&dropped);
    CRect window;
    combo->GetWindowRect(&window);
    // The combo was given the value height plus 100; its window keeps the
    // closed height, and Wine reports the list's room without it.
    EXPECT_EQ(dropped.Height() + window.Height(), combo->GetValueRect().Height() + 100)
        << "dropped " << dropped.top << ".." << dropped.bottom << " window " << window.top << ".." << window.bottom;
    // The commit hides the combo again, so the list itself draws the row in the capture below.
    combo->CommitChanges();

    EXPECT_EQ(TextOf(combo->GetSafeHwnd()), "Second");
    EXPECT_EQ(TextOf(date->GetSafeHwnd()), "2004-07-09");
    // The inactive rows draw those texts as a plain text would be drawn.
    const qvtest::Capture shot = Shot();
    // The casts give both entries one type, which the braced list of the loop needs.
    for (COptionTreeItem* item : {static_cast<COptionTreeItem*>(combo), static_cast<COptionTreeItem*>(date)}) {
        const CRect value = item->GetValueRect();
        const std::string text = TextOf(item == combo ? combo->GetSafeHwnd() : date->GetSafeHwnd());
        CDC screen;
        screen.Attach(::GetDC(nullptr));
        CDC mem;
        mem.CreateCompatibleDC(&screen);
        CBitmap bmp;
        bmp.CreateCompatibleBitmap(&screen, value.Width(), value.Height());
        CBitmap* old = mem.SelectObject(&bmp);
        // The reference is drawn at the origin of its own bitmap with the row's colours and the
        // shared font. Later its pixel (x, y) is compared with the row's pixel shifted by
        // value.left and value.top.
        mem.FillSolidRect(0, 0, value.Width(), value.Height(), item->GetValueBackColor());
        CFont* oldFont = mem.SelectObject(COptionTree::GetSharedFont());
        mem.SetTextColor(item->GetValueTextColor());
        mem.SetBkMode(TRANSPARENT);
        CRect r(0, 0, value.Width(), value.Height());
        mem.DrawText(text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER);
        const qvtest::Capture ref = qvtest::CaptureDC(mem.GetSafeHdc(), 0, 0, value.Width(), value.Height());
        mem.SelectObject(oldFont);
        mem.SelectObject(old);
        ::ReleaseDC(nullptr, screen.Detach());
        int differ = 0;
        for (int y = 0; y < value.Height(); ++y)
            for (int x = 0; x < value.Width() - 2; ++x) differ += shot.At(value.left + x, value.top + y) != ref.At(x, y);
        EXPECT_EQ(differ, 0) << text;
    }
}

// ---- IP address ------------------------------------------------------------------------

TEST_F(ControlRows, IPFieldsLayoutTextAndOrder) {
    Build();
    ip->Activate();
    // At a width of 125 the fields are 25 wide and start at 5 + 30 * i, so the second runs from 35
    // to 60. That leaves gaps of 5 pixels at 30, 60 and 90 for the dots.
    ip->MoveWindow(0, 0, 125, 20);
    ip->LayoutFields();
    const int xs[4] = {5, 35, 65, 95};
    for (int i = 0; i < 4; ++i) {
        CRect r;
        ip->Field(i).GetWindowRect(&r);
        // GetWindowRect gives screen coordinates, while the expected positions are relative to the
        // row's window.
        ip->ScreenToClient(&r);
        EXPECT_EQ(r.left, xs[i]) << "field " << i;
        EXPECT_EQ(r.Width(), 25) << "field " << i;
    }
    ip->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const qvtest::Capture dots = qvtest::CaptureClient(ip->GetSafeHwnd());
    for (int x : {30, 60, 90}) {
        // Any pixel in the text colour inside the gap counts as a dot; its shape is not checked.
        int ink = 0;
        for (int dx = 0; dx < 5; ++dx)
            for (int y = 0; y < 20; ++y) ink += dots.At(x + dx, y) == ip->GetValueTextColor();
        EXPECT_GT(ink, 0) << "dot at " << x;
    }
    ip->SetAddress(10, 0, 0, 1);
    const char* expected[4] = {"10", "0", "0", "1"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(TextOf(ip->Field(i).GetSafeHwnd()), expected[i]) << "box " << i;

    // "Next field" walks left to right and stops at the last.
    for (int i = 0; i < 4; ++i) {
        // The focus starts in the field named by the message, so that for the last field "stays
        // where it is" can be told from "never had it".
        ip->Field(i).SetFocus();
        ip->SendMessage(WM_USER + 1003, reinterpret_cast<WPARAM>(ip->Field(i).GetSafeHwnd()));
        EXPECT_EQ(::GetFocus(), ip->Field(i < 3 ? i + 1 : 3).GetSafeHwnd()) << "after field " << i;
    }
    // Ends the editing so that the list draws the address below, and not the row's window.
    ip->CommitChanges();
    List()->SetFocus();
    qvtest::PumpPending();

    const CRect value = ip->GetValueRect();
    qvtest::Capture shot = Shot();
    EXPECT_GT(CountIn(shot, value, ::GetSysColor(COLOR_WINDOWTEXT)), 10) << "10.0.0.1 in the window text colour";
    ip->SetReadOnly(1);
    shot = Shot();
    // Not one pixel in the normal text colour may remain, so the whole value has turned grey, dots
    // included.
    EXPECT_EQ(CountIn(shot, value, ::GetSysColor(COLOR_WINDOWTEXT)), 0);
    EXPECT_GT(CountIn(shot, value, ::GetSysColor(COLOR_GRAYTEXT)), 10) << "grey when read-only";

    tree.DeleteItem(ip);
    // The row is gone with DeleteItem, so the pointer is cleared before anything can use it.
    ip = nullptr;
    qvtest::PumpPending();
}

// Counts, as the row goes, the field edits that still hold a window.
int g_boundAtDeletion = -1;
// A derived destructor runs before those of the base and its members, so the fields still exist
// and can be asked for their windows. The count starts at -1, which lets 0 prove two things: that
// the row was really deleted and that its fields had let go of their windows before.
struct IPProbe : COptionTreeIPAddressItem {
    ~IPProbe() override {
        g_boundAtDeletion = 0;
        for (int i = 0; i < 4; ++i) g_boundAtDeletion += Field(i).GetSafeHwnd() != nullptr;
    }
};

TEST_F(ControlRows, DeletingTheIPRowUnbindsItsFields) {
    Build();
    // The tree takes the row and DeleteItem destroys it. The result is read from the global
    // because probe is no longer valid then.
    IPProbe* probe = new IPProbe;
    tree.InsertItem(probe, cat);
    Repaint();
    ASSERT_EQ(probe->CreateIPAddressItem(0), 1);
    tree.DeleteItem(probe);
    EXPECT_EQ(g_boundAtDeletion, 0) << "field edits still holding windows";
}

// ---- hyperlink -------------------------------------------------------------------------

std::vector<std::string> g_opened;
// Takes the place of ShellExecute: it notes the verb and the target and starts nothing.
// ShellExecute reports success with a value above 32, hence the 33.
HINSTANCE RecordOpen(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, INT) {
    g_opened.push_back(std::string(verb) + " " + file);
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));
}

// Routes the opening of links into g_opened for the length of a test. The previous procedure is
// kept and put back before the base fixture takes down the tree.
class HyperlinkRows : public ControlRows {
protected:
    void SetUp() override {
        g_opened.clear();
        previous_ = OptionTreeSetShellExecuteProc(RecordOpen);
    }
    void TearDown() override {
        OptionTreeSetShellExecuteProc(previous_);
        ControlRows::TearDown();
    }
    OptionTreeShellExecuteProc previous_ = nullptr;
};

TEST_F(HyperlinkRows, OpensOnTheTextOnlyAndNeverWhenReadOnly) {
    Build();
    link->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const CRect text = link->GetLinkRect();
    // With an empty rectangle the clicks below would miss for the wrong reason, so the test stops
    // here.
    ASSERT_FALSE(text.IsRectEmpty());
    // Twenty pixels right of the text is still in the row's window but not on the link. It must
    // neither open the link nor mark it visited.
    link->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(text.right + 20, text.top + 2));
    EXPECT_TRUE(g_opened.empty()) << "beside the text";
    EXPECT_EQ(link->GetVisited(), 0);
    link->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(text.left + 2, text.top + 2));
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0], "open http://quarvel.example/");
    EXPECT_EQ(link->GetVisited(), 1);

    g_opened.clear();
    link->SetReadOnly(1);
    link->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(text.left + 2, text.top + 2));
    // For this row activation itself opens the link, so read-only has to block this way in as well
    // as the click.
    link->Activate();
    EXPECT_TRUE(g_opened.empty()) << "read-only";
    link->SetReadOnly(0);
    link->Activate();
    EXPECT_EQ(g_opened.size(), 1u) << "activation opens the link";
    link->CommitChanges();
}

TEST_F(HyperlinkRows, ColoursUnderlineAndHover) {
    Build();
    ASSERT_TRUE(qvtest::BringToFront(host.m_hWnd));
    // Repaints first, so each call counts the current state. With bottomOnly just the last three
    // pixel rows of the text are counted, which is where the underline lies.
    auto ink = [&](COLORREF colour, bool bottomOnly) {
        link->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const qvtest::Capture c = qvtest::CaptureClient(link->GetSafeHwnd());
        CRect r = link->GetLinkRect();
        if (bottomOnly) r.top = r.bottom - 3;
        return CountIn(c, r, colour);
    };
    // The link is not hovered yet and has no underline, so this counts what the letters alone
    // leave in the bottom rows. It is the baseline for the hover check.
    const int plainBottom = ink(RGB(0, 0, 255), true);
    EXPECT_GT(ink(RGB(0, 0, 255), false), 10) << "link colour";
    EXPECT_EQ(ink(RGB(255, 0, 0), false), 0);

    // Hover: the mouse over the text.
    const CRect text = link->GetLinkRect();
    CPoint over(text.left + 3, (text.top + text.bottom) / 2);
    link->ClientToScreen(&over);
    ::SetCursorPos(over.x, over.y);
    link->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(text.left + 3, (text.top + text.bottom) / 2));
    EXPECT_EQ(link->IsHovered(), 1);
    EXPECT_NE(::GetCursor(), nullptr) << "the pointer stays visible over the link";
    EXPECT_EQ(::GetCursor(), link->GetLinkCursor());
    EXPECT_GT(ink(RGB(255, 0, 0), false), 10) << "hover colour";
    // The letters are the same in both colours, so red pixels beyond the blue baseline come from
    // the underline.
    EXPECT_GT(ink(RGB(255, 0, 0), true), plainBottom) << "underlined while hovered";

    // The hover ends without further input once the mouse has gone.
    CPoint awayPt(5, 5);
    List()->ClientToScreen(&awayPt);
    ::SetCursorPos(awayPt.x, awayPt.y);
    // No mouse message is sent to the link here, so the row has to find out for itself that the
    // cursor has left, within two seconds.
    EXPECT_TRUE(qvtest::PumpUntil([&] { return link->IsHovered() == 0; }, 2000));
    EXPECT_GT(ink(RGB(0, 0, 255), false), 10);

    // Visited colour after an open, with its option.
    link->SetOption(OTHL_USE_VISITED, 1);
    link->SetVisited(1);
    EXPECT_GT(ink(RGB(128, 0, 128), false), 10) << "visited colour";
    link->SetReadOnly(1);
    // The link is still marked as visited, so this also shows that grey takes precedence over the
    // visited colour.
    EXPECT_GT(ink(::GetSysColor(COLOR_GRAYTEXT), false), 10) << "grey when read-only";

    // Collapsing the category hides the window, expanding shows it again.
    cat->Expand(0);
    EXPECT_FALSE(::IsWindowVisible(link->GetSafeHwnd()));
    cat->Expand(1);
    EXPECT_TRUE(::IsWindowVisible(link->GetSafeHwnd()));
}

TEST_F(HyperlinkRows, RealClickOnTheTextOpensIt) {
    Build();
    ASSERT_TRUE(qvtest::BringToFront(host.m_hWnd));
    link->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const CRect text = link->GetLinkRect();
    // A full click through the input path, where the tests above send just the button release to
    // the window.
    qvtest::Click(link->GetSafeHwnd(), CPoint(text.left + 3, (text.top + text.bottom) / 2));
    qvtest::PumpUntil([] { return !g_opened.empty(); }, 2000);
    // Exactly one entry: a press and release that both opened the link would give two.
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0], "open http://quarvel.example/");
}

}  // namespace
