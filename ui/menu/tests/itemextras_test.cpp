// CNewMenu: title band, toolbar icons, check-mark images and the class
// library's item changes.
#include "menu/newmenu.h"
#include "menu_fixture.h"
#include "menu_test_res.h"

#include <string>

using menutest::Hex;

namespace {

using menutest::InStep;

// Tells whether the item at that position, not command id, starts a new menu column.
bool HasBreak(HMENU menu, UINT pos) {
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE;
    ::GetMenuItemInfoA(menu, pos, TRUE, &mii);
    return (mii.fType & MFT_MENUBREAK) != 0;
}

// Appends Alpha and Beta, with a separator ahead of them on request; position -1 means the end of
// the menu. The menu then has two items, or three with the separator.
void AddItems(CNewMenu& m, bool leadingSeparator) {
    if (leadingSeparator)
        m.AddODItemAt(static_cast<UINT>(-1), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr, -1);
    m.AddODItemAt(static_cast<UINT>(-1), MF_BYPOSITION, ID_CMD_A, "Alpha", -1);
    m.AddODItemAt(static_cast<UINT>(-1), MF_BYPOSITION, ID_CMD_B, "Beta", -1);
}

}  // namespace

TEST(NewMenuTitle, TitlesOnEmptyFilledAndSeparatorLedMenus) {
    // The records column shows where the title comes from: two items plus a new title make 3,
    // while a separator and two items stay at 3 because the separator itself becomes the title. On
    // an empty menu the call returns FALSE, yet the title is there and counts as 1.
    struct Case {
        const char* name;
        int items;  // 0 none, 1 items, 2 a plain separator and items
        UINT flags;
        BOOL result;
        INT_PTR records;
        bool breakAfter;
    } cases[] = {
        {"empty menu", 0, 0x04, FALSE, 1, false},
        {"with items", 1, 0x04, TRUE, 3, false},
        {"leading separator", 2, 0x08, TRUE, 3, false},
        {"vertical, column break", 1, 0x02, TRUE, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNewMenu m;
        m.CreatePopupMenu();
        if (c.items)
            AddItems(m, c.items == 2);
        // Colours are kept in the title's record, so setting them before there is one must fail.
        EXPECT_FALSE(m.SetMenuTitleColors(1, 2, 3)) << "no title yet";
        EXPECT_EQ(c.result, m.SetMenuTitle("Title", c.flags));
        EXPECT_EQ(c.records, m.GetRecordCount());
        EXPECT_TRUE(InStep(m));
        CNewMenuItemDataTitle* title = m.GetMenuTitle();
        ASSERT_NE(nullptr, title);
        EXPECT_EQ(m.GetRecord(0), title);
        // Bit 0x01 is added to the caller's flags, so 0x04 is stored as 0x05 and 0x02 as 0x03.
        EXPECT_EQ(c.flags | 1, title->m_nTitleFlags);
        EXPECT_STREQ("Title", title->m_szMenuText);
        EXPECT_TRUE(m.SetMenuTitleColors(RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3)));
        EXPECT_EQ(RGB(3, 3, 3), title->m_clrRight);
        // In the empty menu the title is the sole item, so there is no position 1 to ask for a
        // break.
        if (c.records > 1) {
            EXPECT_EQ(c.breakAfter, HasBreak(m, 1));
        }
    }
}

TEST(NewMenuTitle, ABreakFollowsTheFlagAndRemovalTakesTitleAndBreak) {
    CNewMenu m;
    m.CreatePopupMenu();
    AddItems(m, false);
    ASSERT_TRUE(m.SetMenuTitle("Side", 0x02));
    // The break belongs to the first item after the title, which puts the items in a column beside
    // the vertical band.
    EXPECT_TRUE(HasBreak(m, 1));
    ASSERT_TRUE(m.SetMenuTitle("Top", 0x00));
    EXPECT_FALSE(HasBreak(m, 1)) << "a horizontal title shares the column";
    EXPECT_EQ(3, m.GetRecordCount()) << "the title record is reused";
    ASSERT_TRUE(m.SetMenuTitle("Side", 0x02));
    EXPECT_TRUE(m.RemoveMenuTitle());
    EXPECT_EQ(2, m.GetRecordCount());
    // Alpha is back at position 0 and must have lost its break, or the menu would keep a column
    // split without a title.
    EXPECT_FALSE(HasBreak(m, 0));
    EXPECT_STREQ("Alpha", m.GetRecord(0)->m_szMenuText);
    EXPECT_TRUE(InStep(m));
    EXPECT_FALSE(m.RemoveMenuTitle()) << "no title left";
    EXPECT_EQ(nullptr, m.GetMenuTitle());
}

// A separator that became the title is painted with the title's colours.
TEST(NewMenuTitle, ASeparatorTurnedTitleIsPaintedInItsColours) {
    menutest::StyleScope styles;
    CNewMenu m;
    m.CreatePopupMenu();
    AddItems(m, true);
    ASSERT_TRUE(m.SetMenuTitle("Title", 0x00));
    ASSERT_TRUE(m.SetMenuTitleColors(RGB(255, 255, 255), RGB(0, 0, 200), RGB(0, 120, 0)));
    // The title goes through each style's own drawing path, so the colours are checked in several
    // of them.
    for (int style : {0, 2, 6}) {
        styles.Use(style);
        menutest::Surface s(120, 24);
        menutest::DrawRecord(m, 0, s.dc, RECT{0, 0, 120, 20});
        // The third colour is the one for the right end: at x = 110 of a 120 pixel band it must be
        // reached exactly. The surface starts as RGB(1, 2, 3), so an unpainted band fails as well.
        EXPECT_EQ(Hex(RGB(0, 120, 0)), Hex(s.At(110, 10))) << "style " << style;
    }
}

TEST(NewMenuToolBar, ToolbarIconsReachEveryItemOfTheirCommand) {
    CNewMenu m;
    m.CreatePopupMenu();
    AddItems(m, false);
    CNewMenu* sub = m.AddODPopup("More");
    // The sub-menu holds the commands in another order and repeats A, so icons must be matched by
    // command and through nested menus, not by position.
    sub->AppendODItem("Gamma", MF_OWNERDRAW, ID_CMD_C);
    sub->AppendODItem("Alpha again", MF_OWNERDRAW, ID_CMD_A);
    // Taken before the first toolbar is loaded, for the comparison after DestroyMenu.
    INT_PTR sets = MenuIconSetList(TRUE)->GetCount();

    struct Place {
        CNewMenu* menu;
        int pos;
    };
    // Reads the image index that the item's record holds: three times the icon's place in its
    // toolbar, or -1 for no icon.
    auto index = [](Place p) { return p.menu->GetRecord(p.pos)->m_nMenuIconOffset; };
    // The resource toolbar: A, separator, B, separator, C.
    ASSERT_TRUE(m.LoadToolBar(IDB_STRIP));
    EXPECT_EQ(0, index({&m, 0}));
    EXPECT_EQ(3, index({&m, 1}));
    EXPECT_EQ(6, index({sub, 0}));
    EXPECT_EQ(0, index({sub, 1}));
    EXPECT_EQ(-1, index({&m, 2})) << "the popup item has no toolbar command";
    EXPECT_TRUE(InStep(m));
    EXPECT_TRUE(InStep(*sub));

    EXPECT_FALSE(m.LoadToolBar(IDB_MISSING));
    // Clears the icon first; otherwise the 0 left by the first toolbar would hide whether
    // LoadToolBars applied anything.
    ASSERT_TRUE(m.ModifyODItem(nullptr, ID_CMD_A, -1));
    EXPECT_EQ(-1, index({&m, 0}));
    const UINT both[] = {IDB_STRIP, IDB_MISSING};
    EXPECT_FALSE(m.LoadToolBars(both, 2)) << "one of two failed";
    EXPECT_EQ(0, index({&m, 0})) << "the one that loaded was applied";

    // A table of its own order: C, B, A.
    static const WORD table[] = {IDB_STRIP, 16, 15, ID_CMD_C, ID_CMD_B, ID_CMD_A, 0};
    ASSERT_TRUE(m.LoadToolBar(table));
    // The new set replaces the old icons, and its own order counts: A is now third, 2 * 3 = 6, and
    // C is first, 0.
    EXPECT_EQ(6, index({&m, 0}));
    EXPECT_EQ(3, index({&m, 1}));
    EXPECT_EQ(0, index({sub, 0}));

    m.DestroyMenu();
    // Items hold references to their icon sets, so destroying the menu and its sub-menu must bring
    // the shared list back to its earlier count.
    EXPECT_EQ(sets, MenuIconSetList(TRUE)->GetCount()) << "the sets went with their items";
}

TEST(NewMenuCheckImages, OwnListsForParentAndChildAndFailuresLeaveThemEmpty) {
    CNewMenu parent;
    parent.CreatePopupMenu();
    ASSERT_TRUE(parent.SetCheckImages(IDB_SINGLE, IDB_SINGLE2));
    CImageList* parentList = parent.GetCheckImages();
    ASSERT_NE(nullptr, parentList);
    EXPECT_EQ(2, parentList->GetImageCount());
    CNewMenu* child = parent.AddODPopup("Child");
    ASSERT_NE(nullptr, child);
    EXPECT_EQ(parentList, child->GetCheckImages()) << "a new child shares the parent's images";

    // The rows run in order on the same child and build on each other: it first shares the
    // parent's list, then gets its own, then has its own emptied by a failure.
    struct Case {
        const char* name;
        UINT normal, selected;
        BOOL result;
        int childImages;  // -1: the child still shares the parent's list
        int ids;          // the child's ids afterwards (both)
    } cases[] = {
        {"id 0 changes nothing", 0, IDB_SINGLE, FALSE, -1, IDB_SINGLE},
        {"own images", IDB_SINGLE2, IDB_SINGLE2, TRUE, 2, IDB_SINGLE2},
        {"missing bitmap", IDB_MISSING, IDB_SINGLE, FALSE, 0, -1},
    };
    // Known ids to start from, so the first row can show that a refused call leaves both of them
    // alone.
    child->m_selectcheck = child->m_unselectcheck = IDB_SINGLE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, child->SetCheckImages(c.normal, c.selected));
        if (c.childImages < 0) {
            EXPECT_EQ(parentList, child->GetCheckImages());
        } else {
            // After a failed load the child still has a list, but one with no images, and its ids
            // are -1. A test for null alone doesn't tell whether there is anything to draw.
            ASSERT_NE(nullptr, child->GetCheckImages());
            EXPECT_NE(parentList, child->GetCheckImages());
            EXPECT_EQ(c.childImages, child->GetCheckImages()->GetImageCount());
        }
        EXPECT_EQ(c.ids, child->m_selectcheck);
        EXPECT_EQ(c.ids, child->m_unselectcheck);
        // The child must make a list of its own before changing images; writing to the shared one
        // would change the parent's too.
        EXPECT_EQ(parentList, parent.GetCheckImages()) << "the parent keeps its list";
        EXPECT_EQ(2, parentList->GetImageCount());
    }
    // Each menu deletes only its own list.
    parent.DestroyMenu();
}

TEST(NewMenuModify, ClassLibraryChangesKeepTheItemOwnerDrawn) {
    CNewMenu m;
    m.CreatePopupMenu();
    AddItems(m, false);
    // Kept to compare addresses later: a change must update this record, not put a new one in its
    // place.
    CNewMenuItemData* beta = m.GetRecord(1);
    // By command, new id and text.
    ASSERT_TRUE(m.ModifyMenu(ID_CMD_B, MF_BYCOMMAND | MF_STRING, ID_CMD_C, "Gamma"));
    // Plain MF_STRING was passed, so this checks that the item was turned back to owner-drawn with
    // its record as item data.
    EXPECT_TRUE(InStep(m));
    EXPECT_EQ(beta, m.GetRecord(1)) << "the item keeps its record";
    EXPECT_STREQ("Gamma", beta->m_szMenuText);
    EXPECT_EQ(UINT_PTR(ID_CMD_C), beta->m_nID);
    EXPECT_EQ(UINT(ID_CMD_C), m.GetMenuItemID(1));

    // To a popup: the sub-menu's object becomes a child of this menu.
    CNewMenu other;
    other.CreatePopupMenu();
    // With MF_POPUP the id argument carries the popup's menu handle instead of a command.
    ASSERT_TRUE(m.ModifyMenu(0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(other.m_hMenu), "Other"));
    EXPECT_TRUE(InStep(m));
    EXPECT_EQ(m.m_hMenu, other.GetParentMenu());
    EXPECT_EQ(other.m_hMenu, ::GetSubMenu(m, 0));
    EXPECT_STREQ("Other", m.GetRecord(0)->m_szMenuText);
    ::RemoveMenu(m, 0, MF_BYPOSITION);  // the popup stays the test's own
    // The system call above went past the CNewMenu object, so its records must be matched to the
    // menu again. One item is left, Gamma, now at position 0.
    m.SynchronizeMenu();

    // A bitmap item.
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(IDB_SINGLE));
    // The overload that takes a CBitmap; it turns the Gamma item into a bitmap item with command
    // ID_CMD_A.
    ASSERT_TRUE(m.ModifyMenu(0, MF_BYPOSITION | MF_BITMAP, ID_CMD_A, &bitmap));
    EXPECT_TRUE(InStep(m));
    EXPECT_EQ(UINT(ID_CMD_A), m.GetMenuItemID(0));

    // One item remains, so position 9 is out of range, and 999 is no command of this menu. Both
    // calls must fail and leave records and items in step.
    EXPECT_FALSE(m.ModifyMenu(9, MF_BYPOSITION | MF_STRING, ID_CMD_A, "Nowhere"));
    EXPECT_FALSE(m.ModifyMenu(999, MF_BYCOMMAND | MF_STRING, ID_CMD_A, "No such command"));
    EXPECT_TRUE(InStep(m));
}
