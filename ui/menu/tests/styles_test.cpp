// The draw styles on synthesised owner-draw records.
#include "menu/newmenu.h"
#include "menu_fixture.h"
#include "menu_test_res.h"
#include "qvtest/capture.h"
#include "qvtest/pump.h"

#include <cstdlib>
#include <vector>

using menutest::Hex;

namespace {

const COLORREF kMenu = RGB(236, 233, 216), kWindow = RGB(255, 255, 255), kHighlight = RGB(49, 106, 197),
               kFace = RGB(212, 208, 200);

BOOL WINAPI ThemeOn() { return TRUE; }

class StyleFixture : public ::testing::Test {
protected:
    qvtest::SysColors colors{{{COLOR_MENU, kMenu},
                              {COLOR_MENUBAR, kMenu},
                              {COLOR_WINDOW, kWindow},
                              {COLOR_HIGHLIGHT, kHighlight},
                              {COLOR_BTNFACE, kFace},
                              {COLOR_MENUTEXT, RGB(0, 0, 0)},
                              {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
                              {COLOR_GRAYTEXT, RGB(150, 150, 150)}}};
    MenuPlatformScope platform;
    menutest::StyleScope styles;
    CNewMenu menu;
    void SetUp() override {
        platform->screenColors = 64000;
        platform->highContrast = FALSE;
        platform->isThemeActive = nullptr;
        menu.CreatePopupMenu();
        menu.SetMenuBackColor(RGB(255, 0, 255));
        menu.AddODItem(static_cast<UINT>(-1), "&Open\tCtrl+O", MF_BYPOSITION, ID_CMD_OPEN, IDB_SINGLE);
        menu.AddODItem(static_cast<UINT>(-1), "&Plain", MF_BYPOSITION, ID_CMD_B, -1);
        menu.AddODItemAt(static_cast<UINT>(-1), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr, -1);
        menu.AddODItem(static_cast<UINT>(-1), "&Checked", MF_BYPOSITION | MF_CHECKED, ID_CMD_C, -1);
    }
    // Draws item i of the menu with that state into the rectangle.
    void Draw(HDC dc, int i, UINT state, RECT r) { menutest::DrawRecord(menu, i, dc, r, state); }
};

TEST_F(StyleFixture, SelectionFillAndIconColumnByStyle) {
    struct Case {
        int style;
        bool theme;
        COLORREF selection;  // at the right end of a selected item
        COLORREF column;     // at x = 2 of an unselected item, CLR_INVALID: not probed
    } cases[] = {
        {0, false, kHighlight, kMenu},
        {1, false, kHighlight, kMenu},
        {2, false, GetHighlightBackColor(), MixColor86(kMenu, kWindow)},
        {3, false, GetHighlightBackColor(), MixColor86(kMenu, kWindow)},
        {4, false, kHighlight, kMenu},
        {9, true, RGB(0xFF, 0xEE, 0xC2), CLR_INVALID},
    };
    for (const auto& c : cases) {
        styles.Use(c.style);
        platform->isThemeActive = c.theme ? ThemeOn : nullptr;
        menutest::Surface s(200, 24);
        RECT r = {0, 0, 200, 22};
        Draw(s.dc, 1, ODS_SELECTED, r);
        EXPECT_EQ(Hex(c.selection), Hex(s.At(190, 11))) << "style " << c.style;
        menutest::Surface u(200, 24);
        Draw(u.dc, 1, 0, r);
        if (c.column != CLR_INVALID) {
            EXPECT_EQ(Hex(c.column), Hex(u.At(2, 11))) << "style " << c.style;
        }
        EXPECT_GT(u.Count(RGB(0, 0, 0)), 10) << "style " << c.style << ": text drawn";
    }
}

TEST_F(StyleFixture, FlatSeparatorAndOutline) {
    styles.Use(2);
    menutest::Surface s(200, 24);
    RECT r = {0, 0, 200, 9};
    Draw(s.dc, 2, 0, r);
    EXPECT_EQ(Hex(RGB(150, 150, 150)), Hex(s.At(100, 4))) << "separator line at the centre";
    EXPECT_NE(Hex(RGB(150, 150, 150)), Hex(s.At(100, 2)));
    menutest::Surface sel(200, 24);
    RECT item = {0, 0, 200, 22};
    Draw(sel.dc, 1, ODS_SELECTED, item);
    EXPECT_EQ(Hex(kHighlight), Hex(sel.At(100, 0))) << "outline in the highlight colour";
}

// Checked items without an icon show the menu's check-mark images: image 0,
// or image 1 when selected; other items keep the glyph.
TEST_F(StyleFixture, CheckMarkImagesOfTheMenu) {
    const COLORREF normal = RGB(220, 160, 0), selected = RGB(0, 150, 200);
    ASSERT_TRUE(menu.SetCheckImages(IDB_SINGLE, IDB_SINGLE2));
    for (int style : {0, 2, 6, 8}) {
        styles.Use(style);
        SCOPED_TRACE(testing::Message() << "style " << style);
        RECT r = {0, 0, 200, 22};
        RECT cell = {0, 0, 30, 22};
        menutest::Surface a(200, 24), b(200, 24), c(200, 24);
        Draw(a.dc, 3, ODS_CHECKED, r);
        Draw(b.dc, 3, ODS_CHECKED | ODS_SELECTED, r);
        Draw(c.dc, 3, 0, r);
        EXPECT_EQ(90, a.Count(normal, cell));
        EXPECT_EQ(90, b.Count(selected, cell));
        EXPECT_EQ(0, c.Count(normal, cell)) << "unchecked: no image";
    }
}

// An open menu-bar item of the flat styles casts a 4-pixel shade at its
// right: from the bar colour in 2/3, from the pixels there in 8/9.
TEST_F(StyleFixture, OpenFlatMenuBarItemShade) {
    CNewMenu bar;
    bar.CreateMenu();
    bar.SetPopup(FALSE);
    CNewMenu* file = bar.AddODPopup("File");
    ASSERT_NE(nullptr, file);
    auto draw = [&](HDC dc, RECT r) { menutest::DrawRecord(bar, 0, dc, r, ODS_SELECTED | 0x800); };
    struct Case {
        int style;
        int colors;
        COLORREF base;  // the colour the shade darkens
    } cases[] = {
        {2, 64000, GetMenuBarColor(bar.m_hMenu)},
        {8, 64000, GetThemeBaseColor()},
        {2, 256, CLR_INVALID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << ", " << c.colors << " colours");
        styles.Use(c.style);
        platform->screenColors = c.colors;
        menutest::Surface s(60, 20);
        draw(s.dc, RECT{0, 0, 60, 20});
        if (c.base == CLR_INVALID) {
            EXPECT_EQ(Hex(::GetSysColor(COLOR_BTNSHADOW)), Hex(s.At(57, 10)));
            EXPECT_EQ(Hex(::GetSysColor(COLOR_BTNSHADOW)), Hex(s.At(56, 10)));
            EXPECT_NE(Hex(::GetSysColor(COLOR_BTNSHADOW)), Hex(s.At(57, 2)));
            continue;
        }
        EXPECT_EQ(Hex(c.base), Hex(s.At(59, 2))) << "rows 0-3 unshaded";
        EXPECT_EQ(Hex(DarkenColor(12, c.base)), Hex(s.At(59, 5)));
        EXPECT_EQ(Hex(DarkenColor(30, c.base)), Hex(s.At(59, 12)));
        EXPECT_EQ(Hex(DarkenColor(120, c.base)), Hex(s.At(56, 12)));
        EXPECT_EQ(Hex(DarkenColor(128, GetMenuBarColor(bar.m_hMenu))), Hex(s.At(30, 0))) << "open item outline";
    }
}

// The title band's flags: gradient ends, sunken frame, engraved lines,
// rounded box, centred text, and a vertical title over the popup's height.
TEST_F(StyleFixture, TitlePainterFlags) {
    qvtest::SysColors edges{{{COLOR_BTNSHADOW, RGB(90, 90, 90)}, {COLOR_BTNHIGHLIGHT, RGB(250, 250, 250)}}};
    const COLORREF text = RGB(255, 255, 0), left = RGB(0, 0, 200), right = RGB(0, 120, 0);
    const COLORREF shadow = RGB(90, 90, 90), light = RGB(250, 250, 250);
    styles.Use(2);
    struct Probe {
        int x, y;  // negative: from the right or bottom
        COLORREF c;
        int tolerance = 0;  // per channel
    };
    struct Case {
        UINT flags;
        std::vector<Probe> probes;
    } cases[] = {
        {0x00, {{60, 5, right}, {-5, 5, right}}},
        {0x04, {{0, 5, right}, {-1, 5, left, 4}}},
        {0x08, {{0, 5, shadow}, {5, 0, shadow}, {-1, 5, light}, {5, -1, light}}},
        {0x10, {{60, -7, light}, {60, -6, shadow}, {60, -4, shadow}, {60, -3, light}, {5, -4, right}}},
        {0x20, {{0, 0, kMenu}, {60, 0, RGB(255, 255, 255)}, {60, 10, right}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        CNewMenu m;
        m.CreatePopupMenu();
        m.AppendODItem("Item", MF_OWNERDRAW, ID_CMD_A);
        ASSERT_TRUE(m.SetMenuTitle("T", c.flags));
        m.SetMenuTitleColors(text, left, right);
        menutest::Surface s(120, 30);
        menutest::DrawRecord(m, 0, s.dc, RECT{0, 0, 120, 30});
        for (const Probe& p : c.probes) {
            int x = p.x < 0 ? 120 + p.x : p.x, y = p.y < 0 ? 30 + p.y : p.y;
            COLORREF got = s.At(x, y);
            bool close = std::abs(GetRValue(got) - GetRValue(p.c)) <= p.tolerance &&
                        std::abs(GetGValue(got) - GetGValue(p.c)) <= p.tolerance &&
                        std::abs(GetBValue(got) - GetBValue(p.c)) <= p.tolerance;
            EXPECT_TRUE(close) << "at " << x << "," << y << ": want " << Hex(p.c) << ", got " << Hex(got);
        }
    }

    // Centred text (0x40) and a vertical title (0x02) over the whole height.
    auto inkSpan = [&](UINT flags, RECT item, int height, bool columns) {
        CNewMenu m;
        m.CreatePopupMenu();
        m.AppendODItem("Item", MF_OWNERDRAW, ID_CMD_A);
        m.SetMenuTitle("Title", flags);
        m.SetMenuTitleColors(text, left, right);
        menutest::Surface s(160, height);
        menutest::DrawRecord(m, 0, s.dc, item);
        int first = -1, last = -1, backs = 0;
        int n = columns ? 160 : height;
        for (int i = 0; i < n; ++i) {
            bool ink = false;
            for (int j = 0; j < (columns ? height : 30); ++j)
                ink |= (columns ? s.At(i, j) : s.At(j, i)) == text;
            if (ink) {
                last = i;
                if (first < 0)
                    first = i;
            }
        }
        if (!columns)
            backs = s.Count(right, RECT{0, height - 10, 30, height});
        return std::vector<int>{first, last, backs};
    };
    std::vector<int> centred = inkSpan(0x40, RECT{0, 0, 160, 30}, 30, true);
    ASSERT_GE(centred[0], 0);
    EXPECT_NEAR(80, (centred[0] + centred[1]) / 2, 3) << "centred across the item";
    std::vector<int> plain = inkSpan(0x00, RECT{0, 0, 160, 30}, 30, true);
    EXPECT_LT(plain[0], 6) << "at the left without 0x40";
    std::vector<int> vertical = inkSpan(0x02, RECT{0, 0, 30, 20}, 200, false);
    EXPECT_GT(vertical[1], 150) << "the vertical text starts near the bottom of the popup";
    EXPECT_GT(vertical[2], 100) << "the band reaches the bottom";
}

// The item buffer copies its drawing to the target at the end, unless cancelled.
TEST(MenuItemBuffer, CopiesAtTheEndUnlessCancelled) {
    for (bool cancel : {false, true}) {
        menutest::Surface target(40, 40, RGB(1, 2, 3));
        RECT r = {10, 10, 30, 20};
        {
            CNewMemDC buffer(&r, target.dc);
            HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
            ::FillRect(buffer.m_hDC, &r, red);
            ::DeleteObject(red);
            EXPECT_EQ(Hex(RGB(1, 2, 3)), Hex(target.At(15, 15))) << "nothing before the end";
            if (cancel)
                buffer.Cancel();
        }
        EXPECT_EQ(Hex(cancel ? RGB(1, 2, 3) : RGB(255, 0, 0)), Hex(target.At(15, 15))) << "cancel " << cancel;
        EXPECT_EQ(Hex(RGB(1, 2, 3)), Hex(target.At(5, 15))) << "only the item's rectangle";
    }
}

// Every style in every state, for people to look at.
TEST_F(StyleFixture, Gallery) {
    struct Column {
        int item;
        UINT state;
        DWORD selectDisabled;  // the select-disabled option while drawing
    } columns[] = {
        {1, 0, 1},                           // normal
        {1, ODS_SELECTED, 1},                // selected
        {1, ODS_GRAYED, 1},                  // grayed
        {1, ODS_GRAYED | ODS_SELECTED, 0},   // grayed and selected, option off
        {3, ODS_CHECKED, 1},                 // checked without icon
        {0, ODS_CHECKED, 1},                 // checked with icon
        {0, 0, 1},                           // icon
        {2, 0, 1},                           // separator
    };
    const int kCols = 8, kWidth = 124, kRow = 26;
    HWND w = ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE | WS_BORDER, 5, 10, kCols * kWidth + 10,
                               10 * kRow + 10, nullptr, nullptr, nullptr, nullptr);
    qvtest::PumpPending();
    HDC dc = ::GetDC(w);
    RECT all = {0, 0, kCols * kWidth + 10, 10 * kRow + 10};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    DWORD saved = GetMenuFlagA();
    for (int style = 0; style < 10; ++style) {
        styles.Use(style);
        for (int c = 0; c < kCols; ++c) {
            SetMenuFlagA(columns[c].selectDisabled);
            RECT r = {5 + c * kWidth, 5 + style * kRow, 5 + c * kWidth + kWidth - 8,
                      5 + style * kRow + (columns[c].item == 2 ? 9 : 22)};
            Draw(dc, columns[c].item, columns[c].state, r);
        }
    }
    SetMenuFlagA(saved);
    ::ReleaseDC(w, dc);
    EXPECT_FALSE(qvtest::SaveScreenshot(w, "menu_styles_gallery").empty());
    ::DestroyWindow(w);
}

}  // namespace
