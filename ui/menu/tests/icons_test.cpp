// Icon sets: loading, the three images per icon, sharing and refresh.
#include "menu/icons.h"
#include "menu_fixture.h"
#include "menu_test_res.h"

using menutest::Hex;

namespace {

// The key colour handed to the loaders as transparent; pixels of it must let the surface behind
// the icon show through.
const COLORREF kMagenta = RGB(255, 0, 255);
const COLORREF kIconMenu = RGB(60, 90, 120);

// The pixel (x, y) of image i as drawn on a plain surface.
COLORREF ImagePixel(CImageList& list, int i, int x, int y, COLORREF back = RGB(1, 2, 3)) {
    // The back colour differs from the icon colours under test, so a pixel that reads back as it
    // was left uncovered by the image.
    menutest::Surface s(20, 20, back);
    ::ImageList_Draw(list, i, s.dc, 0, 0, ILD_NORMAL);
    return s.At(x, y);
}

// Members are built in declaration order and torn down in reverse: system colours first, then the
// platform, then the themes. SetUp runs after all three, so it can already change the platform and
// pick a style.
class IconSetFixture : public ::testing::Test {
protected:
    // The menu and menu bar colours are equal, so the expected tint is the same whichever of the
    // two is read.
    qvtest::SysColors colors{
        {{COLOR_MENU, kIconMenu}, {COLOR_MENUBAR, kIconMenu}, {COLOR_BTNFACE, RGB(30, 30, 30)}}};
    MenuPlatformScope platform;
    menutest::StyleScope styles;
    void SetUp() override {
        platform->osCode = QV_OS_NT4;  // menu bar colour = COLOR_MENU
        styles.Use(0);
    }
};

TEST_F(IconSetFixture, ToolBarStripGivesThreeImagesPerIcon) {
    CNewMenuIcons set;
    set.m_crTransparent = kMagenta;
    ASSERT_TRUE(set.LoadToolBar(MAKEINTRESOURCE(IDB_STRIP), nullptr));
    ASSERT_EQ(3, set.m_IDs.GetSize()) << "separators are skipped";
    EXPECT_EQ(DWORD(ID_CMD_A), set.m_IDs[0]);
    EXPECT_EQ(DWORD(ID_CMD_C), set.m_IDs[2]);
    // FindIndex gives an image index, not a position in m_IDs: ID_CMD_C is entry 2, and with three
    // images per icon it starts at 2 * 3 = 6.
    EXPECT_EQ(6, set.FindIndex(ID_CMD_C));
    EXPECT_EQ(-1, set.FindIndex(999));
    EXPECT_EQ(9, set.m_IconsList.GetImageCount());
    EXPECT_EQ(0, set.m_nColors) << "a 24-bit strip has no colour table";

    const COLORREF icons[] = {RGB(200, 40, 40), RGB(40, 160, 40), RGB(40, 40, 200)};
    COLORREF tint = LightenColor(115, kIconMenu);
    // Icon k owns images 3k (as drawn), 3k + 1 (darkened) and 3k + 2 (faded into the lightened
    // menu colour).
    for (int k = 0; k < 3; ++k) {
        COLORREF c = icons[k];
        EXPECT_EQ(Hex(c), Hex(ImagePixel(set.m_IconsList, 3 * k, 6, 6))) << "icon " << k;
        EXPECT_EQ(Hex(DarkenColor(50, c)), Hex(ImagePixel(set.m_IconsList, 3 * k + 1, 6, 6)))
            << "darkened " << k;
        // The plain mean of the channels: (200, 40, 40) gives 280 / 3 = 93 and (40, 160, 40) gives
        // 80.
        int grey = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
        // The weights add up to 255 while the shift divides by 256, so the result can't overflow a
        // channel: grey and tint both 255 give 65025 >> 8 = 254.
        COLORREF faded =
            RGB((110 * grey + 145 * GetRValue(tint)) >> 8, (110 * grey + 145 * GetGValue(tint)) >> 8,
                (110 * grey + 145 * GetBValue(tint)) >> 8);
        EXPECT_EQ(Hex(faded), Hex(ImagePixel(set.m_IconsList, 3 * k + 2, 6, 6))) << "faded " << k;
        for (int v = 0; v < 3; ++v)
            EXPECT_EQ(Hex(RGB(1, 2, 3)), Hex(ImagePixel(set.m_IconsList, 3 * k + v, 0, 0)))
                << "transparent corner of image " << 3 * k + v;
    }
}

TEST_F(IconSetFixture, ResourceNamesAndTables) {
    CNewMenuIcons byName;
    ASSERT_TRUE(byName.LoadToolBar("STRIPBAR", nullptr));
    EXPECT_EQ(3, byName.m_IDs.GetSize());
    EXPECT_TRUE(byName.IsSameResource("STRIPBAR", nullptr));
    EXPECT_FALSE(byName.IsSameResource("OTHER", nullptr));
    EXPECT_FALSE(byName.IsSameResource(MAKEINTRESOURCE(IDB_STRIP), nullptr)) << "an id never equals a string";

    CNewMenuIcons narrow;
    EXPECT_FALSE(narrow.LoadToolBar("NARROWBAR", nullptr)) << "a bitmap narrower than one icon";
    EXPECT_FALSE(narrow.LoadBitmap(16, 15, MAKEINTRESOURCE(IDB_NARROW), nullptr));
    EXPECT_FALSE(narrow.LoadBitmap(16, 15, MAKEINTRESOURCE(IDB_MISSING), nullptr));

    // A table holds the bitmap id, the icon width and height, then the command ids up to a closing
    // 0.
    const WORD table[] = {IDB_STRIP, 16, 15, ID_CMD_A, ID_CMD_B, ID_CMD_C, 0};
    const WORD longer[] = {IDB_STRIP, 16, 15, ID_CMD_A, ID_CMD_B, ID_CMD_C, 104, 0};
    const WORD other[] = {IDB_STRIP, 16, 15, ID_CMD_A, 999, ID_CMD_C, 0};
    CNewMenuIcons fromTable;
    ASSERT_TRUE(fromTable.LoadToolBar(table, kMagenta));
    EXPECT_EQ(9, fromTable.m_IconsList.GetImageCount());
    EXPECT_TRUE(fromTable.IsSameTable(table, kMagenta));
    // The comparison is one-sided: a command after the three loaded ones is ignored, while a
    // different id among them (999 in second place) or another transparent colour breaks the
    // match.
    EXPECT_TRUE(fromTable.IsSameTable(longer, kMagenta)) << "a longer table matches";
    EXPECT_FALSE(fromTable.IsSameTable(other, kMagenta));
    EXPECT_FALSE(fromTable.IsSameTable(table, RGB(0, 0, 0)));

    CBitmap strip;
    strip.LoadBitmap(IDB_STRIP);
    const UINT ids[] = {ID_CMD_A, ID_CMD_B, ID_CMD_C, 0};
    CNewMenuIcons fromBitmap;
    ASSERT_TRUE(fromBitmap.LoadBitmap(strip, 16, 15, ids, kMagenta));
    EXPECT_EQ(9, fromBitmap.m_IconsList.GetImageCount());
    EXPECT_TRUE(fromBitmap.IsSameBitmap(strip, 16, 15, ids));
    // The icon size counts as part of the identity, even with the same bitmap and ids.
    EXPECT_FALSE(fromBitmap.IsSameBitmap(strip, 20, 15, ids));
    EXPECT_FALSE(fromBitmap.LoadBitmap(nullptr, 16, 15, ids, kMagenta));
}

TEST_F(IconSetFixture, SingleBitmapsAndIcons) {
    CNewMenuBitmaps set;
    EXPECT_EQ(0, set.AddBitmapResource(IDB_SINGLE, kMagenta));
    // Adding a known resource returns the index of its existing icon, so the image count stays at
    // 3.
    EXPECT_EQ(0, set.AddBitmapResource(IDB_SINGLE, kMagenta)) << "the same resource twice";
    EXPECT_EQ(3, set.m_IconsList.GetImageCount());
    EXPECT_EQ(-1, set.AddBitmapResource(IDB_BIG, kMagenta)) << "another size";
    EXPECT_EQ(-1, set.AddBitmapResource(IDB_MISSING, kMagenta));
    EXPECT_EQ(3, set.m_IconsList.GetImageCount()) << "failures leave the set as it was";
    // The ids and the transparent colours hold one entry per icon here; a failed add must not
    // leave an entry behind in either array.
    EXPECT_EQ(1, set.m_IDs.GetSize());
    EXPECT_EQ(1, set.m_TransparentColors.GetSize());

    EXPECT_EQ(3, set.AddBitmapResource(IDB_SINGLE2, kMagenta)) << "a later icon keeps the 3k layout";
    // ExtractIcon hands out new handles that belong to the test, which destroys them after the
    // last AddIcon.
    HICON first = set.m_IconsList.ExtractIcon(0);
    HICON second = set.m_IconsList.ExtractIcon(3);
    EXPECT_EQ(6, set.AddIcon(first, 0));
    EXPECT_EQ(9, set.AddIcon(first, 0)) << "command 0 always appends";
    EXPECT_EQ(12, set.AddIcon(first, 500));
    EXPECT_EQ(12, set.AddIcon(second, 500)) << "a known command is replaced";
    // Five icons of three images: two bitmaps, two icons with command 0 and one for command 500.
    // The replacement added none.
    EXPECT_EQ(15, set.m_IconsList.GetImageCount());
    EXPECT_EQ(Hex(RGB(0, 150, 200)), Hex(ImagePixel(set.m_IconsList, 12, 6, 6)));
    // Replacing an icon must remake its derived copies too, not just image 12.
    EXPECT_EQ(Hex(DarkenColor(50, RGB(0, 150, 200))), Hex(ImagePixel(set.m_IconsList, 13, 6, 6)));
    ::DestroyIcon(first);
    ::DestroyIcon(second);

    CBitmap big;
    big.LoadBitmap(IDB_BIG);
    EXPECT_EQ(-1, set.AddBitmap(&big, kMagenta));
    CBitmap single;
    single.LoadBitmap(IDB_SINGLE);
    // The sixth icon starts at image 5 * 3 = 15, and its entry 5 in m_IDs carries command 0.
    EXPECT_EQ(15, set.AddBitmap(&single, kMagenta));
    EXPECT_EQ(DWORD(0), set.m_IDs[5]);
}

TEST_F(IconSetFixture, ReleaseLeavesTheListAndDeletes) {
    CObList* list = MenuIconSetList(TRUE);
    // The list is shared, so the test compares against its starting count instead of assuming it
    // is empty.
    INT_PTR before = list->GetCount();
    auto* set = new CNewMenuBitmaps;
    list->AddTail(set);
    EXPECT_EQ(1, set->AddRef());
    EXPECT_EQ(2, set->AddRef());
    EXPECT_EQ(1, set->Release());
    EXPECT_EQ(before + 1, list->GetCount());
    // The last Release takes the set off the list and deletes it, so the pointer must not be used
    // after this line and needs no delete.
    EXPECT_EQ(0, set->Release());
    EXPECT_EQ(before, list->GetCount());
    EXPECT_EQ(list, MenuIconSetList(FALSE)) << "the list stays";
}

// Counts the Reload calls in place of doing the work, so the set needs no images.
struct CountingSet : CNewMenuIcons {
    int reloads = 0;
    void Reload() override { ++reloads; }
};

DWORD g_tick;
DWORD WINAPI FakeTick() {
    return g_tick;
}

TEST_F(IconSetFixture, CleanupTickReloadsAfterTwoSeconds) {
    platform->getTickCount = FakeTick;
    // This set lives on the stack, so it must leave the list through RemoveAt before the test
    // ends; a Release down to zero would delete it.
    CountingSet set;
    CObList* list = MenuIconSetList(TRUE);
    list->AddTail(&set);
    g_tick = 0x40000000;
    MenuCleanupTick();
    // The first tick settles the starting time and may itself reload, depending on what ran
    // before, so the count starts afresh here.
    set.reloads = 0;
    g_tick += 2000;
    MenuCleanupTick();
    EXPECT_EQ(0, set.reloads) << "2000 ms are not enough";
    // Now 2001 ms after the first tick but 1 ms after the second: a tick that doesn't reload must
    // leave the starting time alone.
    g_tick += 1;
    MenuCleanupTick();
    EXPECT_EQ(1, set.reloads);
    list->RemoveAt(list->Find(&set));
}

TEST_F(IconSetFixture, ReloadRemakesTheCopiesForNewColours) {
    CNewMenuIcons set;
    set.m_crTransparent = kMagenta;
    ASSERT_TRUE(set.LoadToolBar(MAKEINTRESOURCE(IDB_STRIP), nullptr));
    // Image 2 is the faded copy of the first icon, the one that has the menu colour mixed in.
    COLORREF before = ImagePixel(set.m_IconsList, 2, 6, 6);
    qvtest::SysColors other({{COLOR_MENU, RGB(250, 250, 0)}});
    set.Reload();
    // The copies are replaced in place; appending them would shift the 3k indices that items hold.
    EXPECT_EQ(9, set.m_IconsList.GetImageCount());
    EXPECT_NE(Hex(before), Hex(ImagePixel(set.m_IconsList, 2, 6, 6)))
        << "the faded copy follows the menu colour";
}

}  // namespace
