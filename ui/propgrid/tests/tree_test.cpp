// The option tree control and its row list: identifiers, notifications and
// vetoes, hit tests and the divider, keys, scrolling.
#include <gtest/gtest.h>

#include "grid_fixture.h"
#include "propgrid/OptionTreeStaticItem.h"
#include "test_kind.h"

using namespace gridtest;

namespace {

// Joins the codes into one text, so that a single comparison checks number and order, and a
// failure prints both lists in full.
std::string CodeList(const std::vector<int>& codes) {
    std::string s;
    for (int c : codes)
        s += std::to_string(c) + " ";
    return s;
}

}  // namespace

TEST_F(GridTest, IdentifiersAndDeletionNotices) {
    MakeTree();
    COptionTreeItem* a = tree.InsertItem(Plain("A"));
    COptionTreeItem* b = tree.InsertItem(Plain("B"), a);
    COptionTreeItem* c = tree.InsertItem(Plain("C"), a);
    EXPECT_EQ(a->GetId(), 1);
    EXPECT_EQ(b->GetId(), 2);
    EXPECT_EQ(c->GetId(), 3);
    ASSERT_EQ(host.notices.size(), 3u);
    EXPECT_EQ(host.notices[0].code, OTN_ITEM_INSERTED);
    EXPECT_EQ(host.notices[2].item, c);
    EXPECT_EQ(tree.FindItem(2), b);
    // An id that was never given out is answered with null, not with the nearest item.
    EXPECT_EQ(tree.FindItem(9), nullptr);

    // The parent first, then each child as it goes.
    host.notices.clear();
    // Deleting a parent takes its children along. From here on a, b and c are compared as
    // addresses only and must not be followed.
    tree.DeleteItem(a);
    ASSERT_EQ(CodeList(host.Codes()), CodeList({OTN_ITEM_DELETED, OTN_ITEM_DELETED, OTN_ITEM_DELETED}));
    EXPECT_EQ(host.notices[0].item, a);
    EXPECT_EQ(host.notices[1].item, b);
    EXPECT_EQ(host.notices[2].item, c);
    EXPECT_EQ(tree.GetRootItem()->GetFirstChild(), nullptr);

    // Deleting all sends one null first and leaves the root usable.
    COptionTreeItem* d = tree.InsertItem(Plain("D"));
    COptionTreeItem* e = tree.InsertItem(Plain("E"), d);
    host.notices.clear();
    tree.DeleteAllItems();
    // Two items but three notices: the null comes first, then d and its child e.
    ASSERT_EQ(host.notices.size(), 3u);
    EXPECT_EQ(host.notices[0].item, nullptr);
    EXPECT_EQ(host.notices[1].item, d);
    EXPECT_EQ(host.notices[2].item, e);
    // After DeleteAllItems the next id is 2, where a new tree starts at 1. Code must not count on
    // the first item having id 1.
    EXPECT_EQ(tree.InsertItem(Plain("F"))->GetId(), 2);
    EXPECT_EQ(tree.InsertItem(nullptr), nullptr);
}

TEST_F(GridTest, SendNotifyRangeAndReservedCodes) {
    MakeTree();
    host.answers[-1101] = 7;
    EXPECT_EQ(tree.SendNotify(-1101, nullptr), 7);
    // The codes right outside the range on both sides, one reserved code within it, and foreign
    // ones. A result of 0 could also be the host's own answer, so the empty notice list is what
    // proves that nothing was sent.
    for (int code : {-1104, -1100, -1111, static_cast<int>(NM_CLICK), static_cast<int>(NM_DBLCLK), 0}) {
        host.notices.clear();
        EXPECT_EQ(tree.SendNotify(code, nullptr), 0) << code;
        EXPECT_TRUE(host.notices.empty()) << "code " << code << " was sent";
    }
    // Switched off: nothing is sent, so no veto can come back.
    tree.SetNotify(0, &host);
    // The host would still answer 7 to this code, so 0 shows that it was not asked.
    EXPECT_EQ(tree.SendNotify(-1101, nullptr), 0);
    EXPECT_TRUE(host.notices.empty());
}

TEST_F(GridTest, EnumItemsSkipsSubtreeButGoesOn) {
    MakeTree();
    COptionTreeItem* a = tree.InsertItem(Plain("A"));
    tree.InsertItem(Plain("A1"), a);
    COptionTreeItem* b = tree.InsertItem(Plain("B"));
    tree.InsertItem(Plain("B1"), b);
    std::string walk;
    // A lambda that captures nothing is needed for the plain function pointer, so the text and the
    // item to skip travel through the LPARAM.
    struct Ctx {
        std::string* walk;
        COptionTreeItem* skip;
    } ctx = {&walk, a};
    const BOOL all = tree.EnumItems(
        tree.GetRootItem(),
        [](COptionTree*, COptionTreeItem* item, LPARAM user) -> BOOL {
            Ctx* c = reinterpret_cast<Ctx*>(user);
            *c->walk += std::string(item->GetLabelText()) + " ";
            // FALSE skips the children of this item but not its siblings: A1 is missing from the
            // walk while B and B1 follow. The root itself is not visited.
            return item != c->skip;
        },
        reinterpret_cast<LPARAM>(&ctx));
    EXPECT_EQ(walk, "A B B1 ");
    // A single FALSE from the callback makes the whole result FALSE, although the walk ran to its
    // end.
    EXPECT_FALSE(all);
    EXPECT_FALSE(tree.EnumItems(
        nullptr, [](COptionTree*, COptionTreeItem*, LPARAM) -> BOOL { return TRUE; }, 0));
}

// A category with two options, expanded: rows at 0, 21 and 42.
class GeometryTest : public GridTest {
protected:
    // The width is a parameter because the column limits depend on it; the height stays at 300,
    // well below the 63 pixels the rows take.
    void Build(int width = 300) {
        MakeTree(OTO_NOTIFY, width, 300);
        cat = tree.InsertItem(Plain("Category"));
        opt1 = tree.InsertItem(Plain("Option"), cat);
        opt2 = tree.InsertItem(Plain("A longer option"), cat);
        tree.ExpandAll();
        Repaint();
    }
    COptionTreeItem* cat = nullptr;
    COptionTreeItem* opt1 = nullptr;
    COptionTreeItem* opt2 = nullptr;
};

TEST_F(GeometryTest, HitTestTable) {
    Build();
    // The table below is written for this column. The divider takes 5 pixels on either side of it,
    // 145 to 155 inclusive, but in option rows only: at y = 10, in the category row, 145 is label.
    ASSERT_EQ(tree.GetColumn(), 150);
    struct Case {
        int x, y, expected;
    } cases[] = {
        {145, 30, OTHT_DIVIDER}, {155, 30, OTHT_DIVIDER}, {156, 30, OTHT_VALUE},   {144, 30, OTHT_LABEL},
        {145, 10, OTHT_LABEL},   {156, 10, OTHT_VALUE},   {6, 8, OTHT_EXPAND_BOX}, {50, 50, OTHT_LABEL},
        {8, 30, OTHT_LABEL},     {50, 200, OTHT_NOWHERE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tree.HitTest(CPoint(c.x, c.y)), c.expected) << "at (" << c.x << ", " << c.y << ")";
    }
}

TEST_F(GeometryTest, ColumnClampsAndDividerDrops) {
    Build(200);
    tree.SetColumn(5);
    // The column keeps 16 pixels on both sides: 5 becomes 16, and in a tree 200 wide 190 becomes
    // 200 - 16 = 184.
    EXPECT_EQ(tree.GetColumn(), 16);
    tree.SetColumn(190);
    EXPECT_EQ(tree.GetColumn(), 184);

    tree.SetColumn(150);
    CRect client;
    List()->GetClientRect(&client);
    // A drag is held in tighter than SetColumn: it stops at 41 on the left and 25 pixels before
    // the right edge of the client area. A drop in between is taken as it is.
    struct Drop {
        int x, expected;
    } drops[] = {{10, 41}, {1000, static_cast<int>(client.right) - 25}, {100, 100}};
    for (const Drop& d : drops) {
        // Each drop moves the divider, so the next press has to start from where it is now; a
        // press at the first position would miss it.
        const int from = tree.GetColumn();
        List()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, 30));
        List()->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(d.x, 30));
        List()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(d.x, 30));
        EXPECT_EQ(tree.GetColumn(), d.expected) << "dropped at " << d.x;
    }
    // A press at the column of a category row is no drag.
    List()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 10));
    // Released far from where it was pressed, so a drag started by mistake would show as a changed
    // column. The press counts as an ordinary click and focuses the category.
    List()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 10));
    EXPECT_EQ(tree.GetColumn(), 100);
    EXPECT_EQ(tree.GetFocusedItem(), cat);
}

TEST_F(GeometryTest, DoubleClickOnDividerFitsWidestLabel) {
    Build();
    CClientDC dc(List());
    CFont* old = dc.SelectObject(COptionTree::GetSharedFont());
    // Measured with the font the list draws with. This is the widest of the three labels, so it
    // alone decides where the divider goes.
    const int width = dc.GetTextExtent(CString("A longer option")).cx;
    dc.SelectObject(old);
    List()->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(150, 30));
    // The label text starts 16 + 5 px in; the divider goes 5 px past its end.
    EXPECT_EQ(tree.GetColumn(), 21 + width + 5);
}

TEST_F(GeometryTest, ZeroSizeLaysNothingOut) {
    Build();
    CRect before;
    List()->GetWindowRect(&before);
    // The width is 0 but the height is not: one empty side is enough for the layout to leave the
    // list at its old size.
    tree.MoveWindow(0, 0, 0, 300);
    CRect after;
    List()->GetWindowRect(&after);
    EXPECT_EQ(after.Width(), before.Width());
    EXPECT_EQ(after.Height(), before.Height());
}

TEST_F(GeometryTest, VetoesStopExpandDragAndValueClick) {
    // The tree is built with notices on in both passes. The value only tells the loop whether to
    // switch them off again through SetNotify.
    for (DWORD options : {OTO_NOTIFY, DWORD(0)}) {
        SCOPED_TRACE(options ? "notify on: vetoes hold" : "notify off: no veto");
        Build();
        const bool vetoes = options != 0;
        if (!vetoes) tree.SetNotify(0, &host);
        // Any answer other than 0 refuses the request. The answers are set after Build, so they
        // cannot disturb the expanding done there.
        host.answers = {{OTN_EXPAND_REQUEST, 1}, {OTN_DIVIDER_DRAG, 1}, {OTN_VALUE_CLICK, 1}};

        ClickList(6, 8);  // expand box of the expanded category
        EXPECT_EQ(cat->IsExpanded(), vetoes ? 1 : 0);
        if (!vetoes) {
            // Without vetoes the first click closed the category. It is opened again, so that both
            // passes go on with the option rows in place.
            ClickList(6, 8);
        }
        ASSERT_EQ(cat->IsExpanded(), 1);

        List()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 30));
        // No mouse move is sent in between: the place of the release alone sets the column, 100
        // when the drag was allowed.
        List()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 30));
        EXPECT_EQ(tree.GetColumn(), vetoes ? 150 : 100);

        // Counted from the current column, which is 150 in one pass and 100 in the other, so the
        // click is in the value cell both times.
        ClickList(tree.GetColumn() + 30, 30);
        EXPECT_EQ(opt1->IsActive(), vetoes ? 0 : 1);
        // The veto stops the value from opening, not the row from taking the focus.
        EXPECT_EQ(tree.GetFocusedItem(), opt1);
        TearDown();
        // The host outlives the tree, so its record and its answers would leak into the next pass.
        // Clearing after TearDown also drops notices sent while the tree is taken down.
        host.notices.clear();
        host.answers.clear();
    }
}

TEST_F(GeometryTest, ClickSendsFocusChangeBeforeTheFocusMoves) {
    Build();
    host.notices.clear();
    ClickList(50, 30);
    ClickList(200, 50);
    ASSERT_EQ(CodeList(host.Codes()), CodeList({OTN_FOCUS_CHANGED, OTN_FOCUS_CHANGED, OTN_VALUE_CLICK}));
    EXPECT_EQ(host.notices[0].item, opt1);
    // focusedThen is the item that had the focus when the notice arrived. It is still the old one,
    // so a host can look at what is being left; the new one is in item.
    EXPECT_EQ(host.notices[0].focusedThen, nullptr);
    EXPECT_EQ(host.notices[1].item, opt2);
    EXPECT_EQ(host.notices[1].focusedThen, opt1);
    EXPECT_EQ(tree.GetFocusedItem(), opt2);
    EXPECT_TRUE(opt2->IsSelected());
    EXPECT_FALSE(opt1->IsSelected());

    // Read-only: selected and focused, never activated.
    opt1->SetReadOnly(1);
    // x = 200 is in the value cell, where a click on a writable item would activate it.
    ClickList(200, 30);
    EXPECT_EQ(tree.GetFocusedItem(), opt1);
    EXPECT_EQ(opt1->IsActive(), 0);

    // Below the rows: the focus goes, with a null notice even when nothing was focused.
    host.notices.clear();
    // The rows end at y = 63. The first click takes the focus away from opt1, the second finds
    // none, and both must send a notice.
    ClickList(50, 250);
    ClickList(50, 250);
    ASSERT_EQ(host.Count(OTN_FOCUS_CHANGED), 2);
    EXPECT_EQ(host.notices.back().item, nullptr);
    EXPECT_EQ(tree.GetFocusedItem(), nullptr);
}

// Keys on a fixed tree: Cat1 (expanded: o1, o2), Cat2 (collapsed: o3).
class KeyTest : public GridTest {
protected:
    void Build() {
        MakeTree();
        cat1 = tree.InsertItem(Plain("Cat1"));
        o1 = tree.InsertItem(Plain("o1"), cat1);
        o2 = tree.InsertItem(Plain("o2"), cat1);
        cat2 = tree.InsertItem(Plain("Cat2"));
        o3 = tree.InsertItem(Plain("o3"), cat2);
        // Only Cat1 is opened, so the visible rows are Cat1, o1, o2 and Cat2, and o3 can be
        // reached only after Cat2 is expanded.
        cat1->Expand(1);
        tree.Relayout();
        Repaint();
    }
    // Finds an item by its label. The empty name in the table matches none and gives null, which
    // is also what the tree returns when nothing is focused.
    COptionTreeItem* Named(const char* name) {
        for (COptionTreeItem* i : {cat1, o1, o2, cat2, o3}) {
            if (i->GetLabelText() == name) return i;
        }
        return nullptr;
    }
    COptionTreeItem *cat1 = nullptr, *o1 = nullptr, *o2 = nullptr, *cat2 = nullptr, *o3 = nullptr;
};

TEST_F(KeyTest, KeyTable) {
    // Left and Right ask for expansion even on an option row. If nothing opens or closes, the
    // focus moves one row instead: Left on the collapsed Cat2 goes up to o2, while Right opens it
    // and stays. Up and Down stop at the ends without a notice.
    struct Case {
        const char* start;  // focused item before the key, "" for none
        UINT key;
        bool shift;
        const char* focus;       // focused item after, "" for none
        std::vector<int> codes;  // notices in order
        const char* active;      // item activated by the key, "" for none
        int cat2Expanded;
    } cases[] = {
        {"", VK_HOME, false, "Cat1", {OTN_FOCUS_CHANGED}, "", 0},
        {"", VK_END, false, "Cat2", {OTN_FOCUS_CHANGED}, "", 0},
        {"o1", VK_UP, false, "Cat1", {OTN_FOCUS_CHANGED}, "", 0},
        {"o2", VK_DOWN, false, "Cat2", {OTN_FOCUS_CHANGED}, "", 0},
        {"Cat2", VK_DOWN, false, "Cat2", {}, "", 0},
        {"Cat1", VK_UP, false, "Cat1", {}, "", 0},
        {"o1", VK_TAB, false, "o2", {OTN_FOCUS_CHANGED}, "o2", 0},
        {"o2", VK_TAB, true, "o1", {OTN_FOCUS_CHANGED}, "o1", 0},
        {"Cat1", VK_TAB, false, "Cat1", {}, "", 0},
        {"o1", VK_RETURN, false, "o1", {}, "o1", 0},
        {"Cat1", VK_RETURN, false, "Cat1", {}, "", 0},
        {"Cat2", VK_LEFT, false, "o2", {OTN_EXPAND_REQUEST, OTN_FOCUS_CHANGED}, "", 0},
        {"Cat2", VK_RIGHT, false, "Cat2", {OTN_EXPAND_REQUEST}, "", 1},
        {"o1", VK_RIGHT, false, "o2", {OTN_EXPAND_REQUEST, OTN_FOCUS_CHANGED}, "", 0},
        {"o2", VK_LEFT, false, "o1", {OTN_EXPAND_REQUEST, OTN_FOCUS_CHANGED}, "", 0},
        {"", VK_LEFT, false, "", {}, "", 0},
    };
    BYTE keys[256];
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("from '") + c.start + "' key " + std::to_string(c.key) +
                     (c.shift ? " +shift" : ""));
        Build();
        COptionTreeItem* start = Named(c.start);
        if (start) {
            // Focus and selection are set together, as a click leaves them; setting the focus
            // alone does not stand for a click.
            tree.SetFocusedItem(start);
            start->SetSelected(1);
        }
        // Building the tree and setting the focus send notices of their own, which must not mix
        // with those of the key.
        host.notices.clear();
        ::GetKeyboardState(keys);
        const BYTE oldShift = keys[VK_SHIFT];
        if (c.shift) {
            // The high bit marks a key as held down. It is set in this thread's key table, since
            // there is no real Shift press behind the test.
            keys[VK_SHIFT] = 0x80;
            ::SetKeyboardState(keys);
        }
        Key(c.key);
        // Put back at once, or the keys of the cases that follow would be taken as shifted.
        keys[VK_SHIFT] = oldShift;
        ::SetKeyboardState(keys);

        EXPECT_EQ(tree.GetFocusedItem(), Named(c.focus));
        EXPECT_EQ(CodeList(host.Codes()), CodeList(c.codes));
        // Looks at all five items, so a key that activates the wrong one is caught. With no name
        // given, Named returns null and none may be active.
        for (COptionTreeItem* i : {cat1, o1, o2, cat2, o3}) {
            EXPECT_EQ(i->IsActive(), i == Named(c.active) ? 1 : 0) << i->GetLabelText();
        }
        EXPECT_EQ(cat2->IsExpanded(), c.cat2Expanded);
        TearDown();
    }
}

TEST_F(KeyTest, CollapsingOverTheFocusClearsIt) {
    Build();
    ClickList(50, 30);  // o1
    ASSERT_EQ(tree.GetFocusedItem(), o1);
    host.notices.clear();
    // o1 loses its row when its category closes, so it can keep neither focus nor selection. The
    // request goes out first, then the focus notice with a null item.
    ClickList(6, 8);  // the box of Cat1
    EXPECT_EQ(cat1->IsExpanded(), 0);
    EXPECT_EQ(tree.GetFocusedItem(), nullptr);
    ASSERT_EQ(CodeList(host.Codes()), CodeList({OTN_EXPAND_REQUEST, OTN_FOCUS_CHANGED}));
    EXPECT_EQ(host.notices[1].item, nullptr);
    EXPECT_FALSE(o1->IsSelected());
}

// Scrolling: a category of `rows` options in a 300-px list.
class ScrollTest : public GridTest {
protected:
    // Appends numbered rows and returns the last one, or null when rows is 0.
    COptionTreeItem* Fill(COptionTreeItem* parent, int rows) {
        COptionTreeItem* last = nullptr;
        for (int i = 0; i < rows; ++i)
            last = tree.InsertItem(Plain(("row " + std::to_string(i)).c_str()), parent);
        return last;
    }
    int Offset() const { return tree.GetOrigin().y; }
};

TEST_F(ScrollTest, WheelOnlyWhenRowsOverflow) {
    MakeTree();
    COptionTreeItem* cat = tree.InsertItem(Plain("Cat"));
    // Four rows of 21 pixels take 84 of the 300, so nothing can scroll yet, whether by wheel,
    // thumb or page.
    Fill(cat, 3);
    tree.ExpandAll();
    List()->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(100, 100));
    EXPECT_EQ(Offset(), 0);
    // Nor does the bar move rows that fit below the top.
    List()->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 50), 0);
    EXPECT_EQ(Offset(), 0);
    List()->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    EXPECT_EQ(Offset(), 0);
    // Now there are 24 rows, 504 pixels in all, and the wheel has somewhere to go.
    Fill(cat, 20);
    Repaint();
    // A turn of 1 moves a whole row, as the full 120 does: the direction counts, and a small turn
    // is not lost. The larger turn back must stop at 0.
    List()->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -1), MAKELPARAM(100, 100));
    EXPECT_EQ(Offset(), 21);
    List()->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 360), MAKELPARAM(100, 100));
    EXPECT_EQ(Offset(), 0);
}

TEST_F(ScrollTest, EnsureVisibleOffsets) {
    MakeTree();
    COptionTreeItem* cat = tree.InsertItem(Plain("Cat"));
    Fill(cat, 20);  // rows 1..20 at 21 px each; 441 in all
    tree.ExpandAll();
    Repaint();
    CRect client;
    List()->GetClientRect(&client);
    // The category has id 1, so row n has id n + 1 and id 19 is row 18. Its top is at 378; with a
    // client height of 300 the offset becomes 378 + 42 - 300 = 120.
    COptionTreeItem* row18 = tree.FindItem(19);
    tree.SetFocusedItem(row18);
    // Below the view: the row ends one row above the bottom.
    EXPECT_EQ(Offset(), 18 * 21 + 2 * 21 - client.Height());
    // Row 1 is above the view now. Scrolling up puts its top exactly at the top of the list, with
    // no spare row as there is at the bottom.
    tree.SetFocusedItem(tree.FindItem(2));
    EXPECT_EQ(Offset(), 21);
    // A collapsed category opens for a row inside it.
    cat->Expand(0);
    tree.Relayout();
    // Id 5 is inside the category just closed and has no row. Focusing it has to open the parent
    // first, or there would be no place to scroll to.
    tree.SetFocusedItem(tree.FindItem(5));
    EXPECT_EQ(cat->IsExpanded(), 1);
    EXPECT_TRUE(tree.IsItemVisible(tree.FindItem(5)));
}

TEST_F(ScrollTest, CollapseKeepsOffsetInRange) {
    MakeTree();
    COptionTreeItem* a = tree.InsertItem(Plain("A"));
    Fill(a, 20);
    COptionTreeItem* b = tree.InsertItem(Plain("B"));
    Fill(b, 10);
    tree.ExpandAll();
    Repaint();
    CRect client;
    List()->GetClientRect(&client);
    const int page = client.Height() + 1;
    // Called directly because WM_VSCROLL carries a position of 16 bits only, too few for 100000.
    // The value is far past the end, so the offset must be cut to the last valid one.
    static_cast<COptionTreeList*>(List())->OnVScroll(SB_THUMBTRACK, 100000);
    EXPECT_EQ(Offset(), 32 * 21 - page);

    // B is row 21, after A and its 20 rows, so its top is at 441. Taking off the offset turns that
    // into a place in the view, and 8 more pixels hit the box.
    ClickList(6, (32 - 11) * 21 - Offset() + 8);  // the box of B
    ASSERT_EQ(b->IsExpanded(), 0);
    // A, its 20 rows and B remain, 22 in all. With a client height of 300 the offset falls from
    // 672 - 301 = 371 to 462 - 301 = 161.
    EXPECT_EQ(Offset(), 22 * 21 - page);
    EXPECT_EQ(List()->GetScrollPos(SB_VERT), Offset());
    // Rows end at the bottom of the list, not above it.
    EXPECT_EQ(tree.FindItemAtPoint(CPoint(50, client.Height() - 2)), b);
}

TEST_F(ScrollTest, ValueClickOnHalfHiddenRowOpensAtScrolledPlace) {
    MakeTree();
    COptionTreeItem* cat = tree.InsertItem(Plain("Cat"));
    std::vector<TestKind*> kinds;
    for (int i = 0; i < 20; ++i) {
        TestKind* kind = new TestKind;
        kind->SetLabelText("edit");
        tree.InsertItem(kind, cat);
        // Comes after InsertItem, because the edit takes its parent window and its control id from
        // the tree.
        ASSERT_TRUE(kind->CreateWindowItem());
        kinds.push_back(kind);
    }
    tree.ExpandAll();
    Repaint();
    CRect client;
    List()->GetClientRect(&client);
    // Find the row cut by the bottom edge.
    COptionTreeItem* cut = tree.FindItemAtPoint(CPoint(200, client.Height() - 1));
    ASSERT_NE(cut, nullptr);
    // Taken before the click, while the offset is still 0. The location does not include
    // scrolling, so the offset is subtracted below to get the place in the view.
    const int top = cut->GetLocation().y;
    // The test means something only if a row is really cut. With a client height of 300 it is row
    // 14, from 294 to 315.
    ASSERT_GT(top + cut->GetHeight(), client.Height());

    ClickList(200, client.Height() - 2);
    // Only the category is not a TestKind, and it is at the top. The cast has to be static_cast,
    // since the item is the second base of TestKind and the address shifts.
    TestKind* kind = static_cast<TestKind*>(cut);
    EXPECT_EQ(::GetFocus(), kind->m_hWnd);
    EXPECT_TRUE(kind->IsWindowVisible());
    // The list has to scroll before the edit opens. With a height of 300 the offset becomes 294 +
    // 42 - 300 = 36, so the edit belongs at 258; placed before the scroll, it would stay at 294.
    EXPECT_EQ(Offset(), top + 2 * 21 - client.Height());
    CRect placed;
    kind->GetWindowRect(&placed);
    List()->ScreenToClient(&placed);
    EXPECT_EQ(placed.top, top - Offset());
    EXPECT_EQ(placed.left, tree.GetColumn() + 5);
}

TEST_F(GeometryTest, LockedTreeIgnoresInputAndDisablesItsParent) {
    Build();
    tree.SetLocked(1);
    EXPECT_EQ(tree.IsLocked(), 1);
    EXPECT_FALSE(host.IsWindowEnabled());
    host.notices.clear();
    ClickList(50, 30);
    // A row click, a key and a click on the box cover the three ways in; none may send a notice,
    // move the focus or close the category.
    Key(VK_HOME);
    ClickList(6, 8);
    EXPECT_TRUE(host.notices.empty());
    EXPECT_EQ(tree.GetFocusedItem(), nullptr);
    EXPECT_EQ(cat->IsExpanded(), 1);
    tree.SetLocked(0);
    EXPECT_TRUE(host.IsWindowEnabled());
    // The same click as in the locked tree. That it works now shows that the lock, not the
    // position, held it back.
    ClickList(50, 30);
    EXPECT_EQ(tree.GetFocusedItem(), opt1);
}
