// The standard control classes on the controls of a dialog template: the
// members with logic of their own, the check state of push buttons and the
// owner-draw calls that come back from the parent.
#include <string>
#include <vector>

#include "ctrl_fixture.h"
#include "qvtest/capture.h"

namespace {

using namespace mfctest;
using ControlClasses = ControlDialog;

// Windows keeps no check state for plain push buttons, so there the value set can come back only
// if the CButton object remembers it. The same round trip is run on a check box and an owner-drawn
// button.
TEST_F(ControlClasses, CheckStateOfEveryButtonKind) {
    CButton push, check, drawn;
    Bind(push, IDC_PUSH);
    Bind(check, IDC_CHECK);
    Bind(drawn, IDC_DRAWN);
    const struct {
        const char* what;
        CButton* button;
    } cases[] = {{"push button", &push}, {"check box", &check}, {"owner-drawn button", &drawn}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.button->GetCheck(), BST_UNCHECKED) << c.what;
        c.button->SetCheck(BST_CHECKED);
        EXPECT_EQ(c.button->GetCheck(), BST_CHECKED) << c.what;
        c.button->SetCheck(BST_UNCHECKED);
        EXPECT_EQ(c.button->GetCheck(), BST_UNCHECKED) << c.what;
    }
    // A check box's own state wins: a click the object never saw shows.
    check.SetCheck(BST_CHECKED);
    // The click toggles the control without going through SetCheck, so a state remembered from the
    // previous line would still say checked.
    check.SendMessage(BM_CLICK);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    // The type bits are masked out of the style to show that setting a check has not turned the
    // push button into another kind.
    EXPECT_EQ(push.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_PUSHBUTTON));
    EXPECT_FALSE(qvtest::SaveScreenshot(dlg_, "mfclite_controls").empty());
}

// Records the owner-draw calls; orders items by their item data.
template <class Base>
class Recorder : public Base {
public:
    void DrawItem(LPDRAWITEMSTRUCT) override { calls.push_back("draw"); }
    // The height set here is the one the test later expects from GetItemHeight.
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
        calls.push_back("measure");
        mis->itemHeight = 15;
    }
    // Returns the negative, zero or positive order that a sorted control needs. The values are
    // compared rather than subtracted because they are unsigned and a difference could wrap
    // around.
    int CompareItem(LPCOMPAREITEMSTRUCT cis) override {
        compared = true;
        return cis->itemData1 < cis->itemData2 ? -1 : cis->itemData1 > cis->itemData2 ? 1 : 0;
    }
    // Keeps the item's data, not its index, so the test can tell which item went after sorting has
    // moved them.
    void DeleteItem(LPDELETEITEMSTRUCT dis) override { deleted.push_back(dis->itemData); }
    std::vector<std::string> calls;
    std::vector<ULONG_PTR> deleted;
    bool compared = false;
};

// Separate from Recorder because CButton has just DrawItem to override; the measure, compare and
// delete calls belong to lists and combo boxes.
class DrawRecorder : public CButton {
public:
    void DrawItem(LPDRAWITEMSTRUCT) override { calls.push_back("draw"); }
    std::vector<std::string> calls;
};

TEST_F(ControlClasses, OwnerDrawCallsComeBackToTheControls) {
    DrawRecorder button;
    Bind(button, IDC_DRAWN);
    // Paints before it returns, so no message pump is needed. Windows sends the draw request to
    // the parent dialog, which must hand it back to the button for the call to be recorded.
    button.RedrawWindow();
    EXPECT_EQ(button.calls, std::vector<std::string>{"draw"});

    Recorder<CListBox> list;
    Bind(list, IDC_DRAWN_LIST);
    Recorder<CComboBox> combo;
    Bind(combo, IDC_DRAWN_COMBO);
    for (ULONG_PTR data : {3, 1, 2}) {
        // The owner-drawn controls hold no strings, so the pointer argument is stored as the
        // item's data and a plain number can be passed in its place.
        list.AddString(reinterpret_cast<LPCTSTR>(data));
        combo.AddString(reinterpret_cast<LPCTSTR>(data));
    }
    for (int i = 0; i < 3; ++i) {
        // Added as 3, 1, 2, the items must read 1, 2, 3, so position i holds i + 1.
        EXPECT_EQ(list.GetItemData(i), static_cast<DWORD_PTR>(i + 1)) << "sorted by CompareItem, list " << i;
        EXPECT_EQ(combo.GetItemData(i), static_cast<DWORD_PTR>(i + 1))
            << "sorted by CompareItem, combo " << i;
    }
    EXPECT_TRUE(list.compared);
    EXPECT_TRUE(combo.compared);
    EXPECT_EQ(list.GetItemHeight(0), 15);
    // DeleteString returns how many items remain. The list loses index 0, whose data is 1, and the
    // combo loses index 1, whose data is 2; the deleted vectors must hold exactly those values.
    EXPECT_EQ(list.DeleteString(0), 2);
    EXPECT_EQ(combo.DeleteString(1), 2);
    EXPECT_EQ(list.deleted, std::vector<ULONG_PTR>{1});
    EXPECT_EQ(combo.deleted, std::vector<ULONG_PTR>{2});
}

TEST_F(ControlClasses, ListBoxTextsHitTestAndSelection) {
    CListBox list;
    Bind(list, IDC_LIST);
    EXPECT_EQ(list.AddString("beta"), 0);
    EXPECT_EQ(list.AddString("alpha"), 1);
    // The list is not sorted: "beta" and "alpha" keep their order of arrival, and inserting at 1
    // gives beta, gamma, alpha. The indexes below rely on this.
    EXPECT_EQ(list.InsertString(1, "gamma"), 1);
    CString text;
    list.GetText(1, text);
    EXPECT_STREQ(text, "gamma");
    list.GetText(7, text);
    EXPECT_STREQ(text, "") << "an index past the end gives an empty text";
    // The initialisers run from top to bottom, so SelectString has already selected item 2 when
    // GetCurSel is read; swapping those rows would break the check. A start index of -1 searches
    // from the first item.
    const struct {
        const char* what;
        int got, expected;
    } cases[] = {
        {"count", list.GetCount(), 3},
        {"text length", list.GetTextLen(2), 5},
        {"prefix search", list.FindString(-1, "ga"), 1},
        {"exact search ignores case", list.FindStringExact(-1, "ALPHA"), 2},
        {"exact search needs the whole text", list.FindStringExact(-1, "alp"), LB_ERR},
        {"select by prefix", list.SelectString(-1, "al"), 2},
        {"selection", list.GetCurSel(), 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;

    // The control stores just the address of the local string and does not own it.
    ASSERT_NE(list.SetItemDataPtr(0, &text), LB_ERR);
    EXPECT_EQ(list.GetItemDataPtr(0), &text);
    CRect item;
    ASSERT_NE(list.GetItemRect(1, &item), LB_ERR);
    // Starts as TRUE so that the FALSE expected below proves the call wrote to it.
    BOOL outside = TRUE;
    EXPECT_EQ(list.ItemFromPoint(item.CenterPoint(), outside), 1u);
    EXPECT_FALSE(outside);
    CRect client;
    list.GetClientRect(&client);
    // Two pixels above the bottom edge lies free space, since three items do not fill the list.
    list.ItemFromPoint(CPoint(5, client.bottom - 2), outside);
    EXPECT_TRUE(outside) << "below the last item";
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ControlClasses, ComboBoxTextsAndEditSelection) {
    CComboBox combo, dropList;
    Bind(combo, IDC_COMBO);
    Bind(dropList, IDC_DROP_LIST);
    // The same checks run on the combo box with an edit field and on the drop-down list. Both keep
    // the order of arrival: red 0, green 1, greenish 2.
    for (CComboBox* c : {&combo, &dropList}) {
        c->AddString("red");
        c->AddString("green");
        c->AddString("greenish");
        CString text;
        c->GetLBText(1, text);
        EXPECT_STREQ(text, "green");
        c->GetLBText(9, text);
        EXPECT_STREQ(text, "");
        EXPECT_EQ(c->GetLBTextLen(2), 8);
        EXPECT_EQ(c->FindStringExact(-1, "GREEN"), 1);
        // The search begins at the item after index 1, so it skips "green" and finds "greenish" by
        // its prefix; from -1 it would return 1.
        EXPECT_EQ(c->FindString(1, "green"), 2) << "searches after the start";
        EXPECT_EQ(c->SelectString(-1, "greenish"), 2);
        EXPECT_EQ(c->GetCurSel(), 2);
        EXPECT_NE(c->SetItemData(0, 0x1234), CB_ERR);
        EXPECT_EQ(c->GetItemData(0), 0x1234u);
    }
    combo.SetWindowText("abcdef");
    EXPECT_TRUE(combo.SetEditSel(1, 3));
    // The selection comes back packed, with the start in the low word and the end in the high
    // word. With six characters of text, an end of -1 below reads back as 6.
    EXPECT_EQ(combo.GetEditSel(), static_cast<DWORD>(MAKELONG(1, 3)));
    EXPECT_TRUE(combo.SetEditSel(2, -1));
    EXPECT_EQ(combo.GetEditSel(), static_cast<DWORD>(MAKELONG(2, 6))) << "-1 selects to the end";
    EXPECT_EQ(dropList.SetEditSel(0, 1), CB_ERR) << "a drop-down list has no edit";
}

TEST_F(ControlClasses, EditLinesAndSelection) {
    CEdit edit, multi;
    Bind(edit, IDC_EDIT);
    Bind(multi, IDC_MULTI_EDIT);
    multi.SetWindowText("one\r\ntwo two");
    EXPECT_EQ(multi.GetLineCount(), 2);
    char line[16] = {};
    // The control is told the buffer size through the buffer's first word and adds no terminator,
    // so the text is built from the returned count of 7.
    EXPECT_EQ(multi.GetLine(1, line, sizeof(line)), 7);
    EXPECT_EQ(std::string(line, 7), "two two");
    EXPECT_EQ(multi.GetLine(1, line, 1), 0) << "no room for the size word";
    // "one" and its line break take five characters, so the second line starts at 5 and character
    // 6 lies in it.
    EXPECT_EQ(multi.LineIndex(1), 5);
    EXPECT_EQ(multi.LineFromChar(6), 1);

    edit.SetWindowText("quarvel");
    edit.SetSel(2, 5);
    int start = 0, end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);
    // Characters 2 to 4, "arv", are replaced by two, and the caret ends up empty after them at 2 +
    // 2 = 4.
    edit.ReplaceSel("ZZ");
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "quZZel");
    EXPECT_EQ(edit.GetSel(), static_cast<DWORD>(MAKELONG(4, 4)));
    // The limit restricts what the user can type; the six characters already there may exceed it.
    edit.SetLimitText(3);
    EXPECT_EQ(edit.GetLimitText(), 3u);

    CStatic label;
    // The text comes from the dialog template, so it also shows that the object is attached to the
    // right control.
    Bind(label, IDC_STATIC_TEXT);
    label.GetWindowText(text);
    EXPECT_STREQ(text, "Static text");
}

}  // namespace
