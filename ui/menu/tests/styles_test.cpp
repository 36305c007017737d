// The draw styles on synthesised owner-draw records.
#include "menu/newmenu.h"
#include "menu_fixture.h"
#include "menu_test_res.h"
#include "qvtest/capture.h"
#include "qvtest/pump.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using menutest::Hex;

namespace {

// The four colours differ from one another, so a probed pixel tells which system colour the
// painter took.
const COLORREF kThemeMenu = RGB(236, 233, 216), kThemeWindow = RGB(255, 255, 255),
               kThemeHighlight = RGB(49, 106, 197), kThemeFace = RGB(212, 208, 200);

using menutest::ThemeOn;

// Each test gets a fresh popup menu with four records, addressed by index throughout: 0 has an
// icon and a shortcut text, 1 is plain, 2 is a separator and 3 is checked. Inserting a record
// before these would shift the indexes. Draw passes one record straight to the owner-draw code
// with a chosen state, so no menu has to be opened.
class StyleFixture : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the menu goes first, while the colours, platform
    // scope and style scope still exist.
    qvtest::SysColors colors{{{COLOR_MENU, kThemeMenu},
                              {COLOR_MENUBAR, kThemeMenu},
                              {COLOR_WINDOW, kThemeWindow},
                              {COLOR_HIGHLIGHT, kThemeHighlight},
                              {COLOR_BTNFACE, kThemeFace},
                              {COLOR_MENUTEXT, RGB(0, 0, 0)},
                              {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
                              {COLOR_GRAYTEXT, RGB(150, 150, 150)}}};
    MenuPlatformScope platform;
    menutest::StyleScope styles;
    CNewMenu menu;
    void SetUp() override {
        // The baseline is many colours, no high contrast and no theme function; a test that needs
        // something else changes the platform after this.
        platform->screenColors = 64000;
        platform->highContrast = FALSE;
        platform->isThemeActive = nullptr;
        menu.CreatePopupMenu();
        // Magenta stands apart from the menu colour on purpose: styles 0, 1 and 4 are expected to
        // show kThemeMenu at x = 2, so painting the back colour there would fail the column probe.
        menu.SetMenuBackColor(RGB(255, 0, 255));
        // Position -1 appends, so the order of these calls fixes the record indexes.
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
        {0, false, kThemeHighlight, kThemeMenu},
        {1, false, kThemeHighlight, kThemeMenu},
        {2, false, GetHighlightBackColor(), MixColor86(kThemeMenu, kThemeWindow)},
        {3, false, GetHighlightBackColor(), MixColor86(kThemeMenu, kThemeWindow)},
        {4, false, kThemeHighlight, kThemeMenu},
        {9, true, RGB(0xFF, 0xEE, 0xC2), CLR_INVALID},
    };
    // The style and theme must be set before drawing, and each state gets its own surface so that
    // nothing of the selected drawing remains under the unselected one.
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
        // Only a lower bound is checked, because the number of pure black pixels depends on the
        // font and its smoothing.
        EXPECT_GT(u.Count(RGB(0, 0, 0)), 10) << "style " << c.style << ": text drawn";
    }
}

TEST_F(StyleFixture, FlatSeparatorAndOutline) {
    styles.Use(2);
    menutest::Surface s(200, 24);
    // With a height of 9 the centre row is 4. Row 2 must not have the line's colour, which rules
    // out a filled band.
    RECT r = {0, 0, 200, 9};
    Draw(s.dc, 2, 0, r);
    EXPECT_EQ(Hex(RGB(150, 150, 150)), Hex(s.At(100, 4))) << "separator line at the centre";
    EXPECT_NE(Hex(RGB(150, 150, 150)), Hex(s.At(100, 2)));
    menutest::Surface sel(200, 24);
    RECT item = {0, 0, 200, 22};
    Draw(sel.dc, 1, ODS_SELECTED, item);
    EXPECT_EQ(Hex(kThemeHighlight), Hex(sel.At(100, 0))) << "outline in the highlight colour";
}

// Checked items without an icon show the menu's check-mark images: image 0,
// or image 1 when selected; other items keep the glyph.
TEST_F(StyleFixture, CheckMarkImagesOfTheMenu) {
    const COLORREF normal = RGB(220, 160, 0), selected = RGB(0, 150, 200);
    ASSERT_TRUE(menu.SetCheckImages(IDB_SINGLE, IDB_SINGLE2));
    // The same image rule has to hold in each of these styles, so the loop repeats all three
    // states for each one.
    for (int style : {0, 2, 6, 8}) {
        styles.Use(style);
        SCOPED_TRACE(testing::Message() << "style " << style);
        RECT r = {0, 0, 200, 22};
        RECT cell = {0, 0, 30, 22};
        menutest::Surface a(200, 24), b(200, 24), c(200, 24);
        Draw(a.dc, 3, ODS_CHECKED, r);
        Draw(b.dc, 3, ODS_CHECKED | ODS_SELECTED, r);
        Draw(c.dc, 3, 0, r);
        // The exact count of 90 also fails for a clipped or stretched image, and the 30-pixel cell
        // keeps the label out of the count.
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
    // The fixture's Draw works on its popup menu, so the bar needs its own helper for record 0.
    auto draw = [&](HDC dc, RECT r) { menutest::DrawRecord(bar, 0, dc, r, ODS_SELECTED | 0x800); };
    struct Case {
        int style;
        int colors;
        // CLR_INVALID marks the 256-colour case, where a solid system colour is expected and there
        // is no base to darken.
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
            // With few colours the shade is one flat colour: x = 56 and x = 57 match at row 10,
            // while row 2 lies above the shade.
            EXPECT_EQ(Hex(::GetSysColor(COLOR_BTNSHADOW)), Hex(s.At(57, 10)));
            EXPECT_EQ(Hex(::GetSysColor(COLOR_BTNSHADOW)), Hex(s.At(56, 10)));
            EXPECT_NE(Hex(::GetSysColor(COLOR_BTNSHADOW)), Hex(s.At(57, 2)));
            continue;
        }
        // For an item 60 wide the shade covers x = 56 to 59. It grows stronger downwards, from 12
        // at row 5 to 30 at row 12 in the outermost column, and inwards, to 120 at x = 56 in that
        // same row 12.
        EXPECT_EQ(Hex(c.base), Hex(s.At(59, 2))) << "rows 0-3 unshaded";
        EXPECT_EQ(Hex(DarkenColor(12, c.base)), Hex(s.At(59, 5)));
        EXPECT_EQ(Hex(DarkenColor(30, c.base)), Hex(s.At(59, 12)));
        EXPECT_EQ(Hex(DarkenColor(120, c.base)), Hex(s.At(56, 12)));
        // The outline is derived from the menu bar colour in both styles, even where the shade
        // starts from the theme base colour.
        EXPECT_EQ(Hex(DarkenColor(128, GetMenuBarColor(bar.m_hMenu))), Hex(s.At(30, 0)))
            << "open item outline";
    }
}

// The title band's flags: gradient ends, sunken frame, engraved lines,
// rounded box, centred text, and a vertical title over the popup's height.
TEST_F(StyleFixture, TitlePainterFlags) {
    // These two edge colours are set on top of the fixture's, and the constants shadow and light
    // below repeat their values, so both places must change together.
    qvtest::SysColors edges{{{COLOR_BTNSHADOW, RGB(90, 90, 90)}, {COLOR_BTNHIGHLIGHT, RGB(250, 250, 250)}}};
    const COLORREF text = RGB(255, 255, 0), left = RGB(0, 0, 200), right = RGB(0, 120, 0);
    const COLORREF shadow = RGB(90, 90, 90), light = RGB(250, 250, 250);
    styles.Use(2);
    struct Probe {
        // On the 120 by 30 surface, x = -1 means 119 and y = -7 means 23.
        int x, y;  // negative: from the right or bottom
        COLORREF c;
        // Zero asks for an exact match. Only the far end of the gradient gets 4, since its last
        // column need not reach the end colour exactly.
        int tolerance = 0;  // per channel
    };
    // Flag 0x04 is expected to run from the colour called right at x = 0 to the one called left at
    // x = 119. For 0x10 the lines are light at row 23, shadow at 24 and 26, and light at 27, and
    // they do not begin as far left as x = 5.
    struct Case {
        UINT flags;
        std::vector<Probe> probes;
    } cases[] = {
        {0x00, {{60, 5, right}, {-5, 5, right}}},
        {0x04, {{0, 5, right}, {-1, 5, left, 4}}},
        {0x08, {{0, 5, shadow}, {5, 0, shadow}, {-1, 5, light}, {5, -1, light}}},
        {0x10, {{60, -7, light}, {60, -6, shadow}, {60, -4, shadow}, {60, -3, light}, {5, -4, right}}},
        {0x20, {{0, 0, kThemeMenu}, {60, 0, RGB(255, 255, 255)}, {60, 10, right}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        // A new menu for each case keeps one title from affecting the next. The title becomes
        // record 0, ahead of the item appended before it.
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
            // The channel values are bytes, which are promoted to int before the subtraction, so a
            // negative difference reaches abs intact.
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
                if (first < 0) first = i;
            }
        }
        // The region holds 300 pixels; the check below asks for more than 100, which leaves room
        // for glyphs drawn over the band.
        if (!columns) backs = s.Count(right, RECT{0, height - 10, 30, height});
        return std::vector<int>{first, last, backs};
    };
    std::vector<int> centred = inkSpan(0x40, RECT{0, 0, 160, 30}, 30, true);
    // Without ink both ends are -1 and the midpoint would mean nothing, so the test stops here.
    ASSERT_GE(centred[0], 0);
    EXPECT_NEAR(80, (centred[0] + centred[1]) / 2, 3) << "centred across the item";
    std::vector<int> plain = inkSpan(0x00, RECT{0, 0, 160, 30}, 30, true);
    EXPECT_LT(plain[0], 6) << "at the left without 0x40";
    // The item rectangle is only 20 high while the surface is 200, so a title painted just within
    // its item would fail both checks below.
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
            // The inner block exists to end the buffer's lifetime: the copy happens in its
            // destructor, so the final pixels can be read only after the closing brace.
            CNewMemDC buffer(&r, target.dc);
            // The fill uses the same rectangle as the target, so the buffer is addressed in the
            // target's coordinates.
            HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
            ::FillRect(buffer.m_hDC, &r, red);
            ::DeleteObject(red);
            EXPECT_EQ(Hex(RGB(1, 2, 3)), Hex(target.At(15, 15))) << "nothing before the end";
            // Cancelling comes after the drawing, to show that finished content is still
            // discarded.
            if (cancel) buffer.Cancel();
        }
        EXPECT_EQ(Hex(cancel ? RGB(1, 2, 3) : RGB(255, 0, 0)), Hex(target.At(15, 15))) << "cancel " << cancel;
        // The point (5, 15) is level with the rectangle but left of its edge at x = 10.
        EXPECT_EQ(Hex(RGB(1, 2, 3)), Hex(target.At(5, 15))) << "only the item's rectangle";
    }
}

namespace {

// The extent of a text in the menu font (bold for the default item).
SIZE MenuTextSize(const char* text, bool bold) {
    // Measures with plain GDI, independently of the menu code. The call counts an ampersand and a
    // tab as ordinary characters, so the expected widths include them.
    NONCLIENTMETRICSA ncm = {};
    // The system call needs the structure size filled in beforehand.
    ncm.cbSize = sizeof(ncm);
    ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    if (bold) ncm.lfMenuFont.lfWeight = FW_BOLD;
    HDC dc = ::GetDC(nullptr);
    HFONT font = ::CreateFontIndirectA(&ncm.lfMenuFont);
    // The previous font is kept so that it can be selected back before the new one is deleted; a
    // font still selected into a device context must not be deleted.
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::ReleaseDC(nullptr, dc);
    return size;
}

}  // namespace

// The three measures for popup and bar items, separators and the system
// command rule, against the system's own metrics and text extents.
TEST_F(StyleFixture, MeasureTable) {
    const int cyMenu = ::GetSystemMetrics(SM_CYMENU), cxCheck = ::GetSystemMetrics(SM_CXMENUCHECK);
    const int ix = menu.m_iconX, iy = menu.m_iconY;
    // This makes record 3 the default item, which the bold row of the table relies on.
    menu.SetDefaultItem(ID_CMD_C);
    using Fn = void (CNewMenu::*)(LPMEASUREITEMSTRUCT, BOOL);
    // Fills a measure request as the system would, with the record's address in itemData, and
    // calls the given member function. Taking that function as a parameter lets one table cover
    // all three measures.
    auto measure = [&](Fn fn, int i, BOOL bar) {
        MEASUREITEMSTRUCT mis = {};
        mis.CtlType = ODT_MENU;
        mis.itemID = static_cast<UINT>(menu.GetRecord(i)->m_nID);
        mis.itemData = reinterpret_cast<ULONG_PTR>(menu.GetRecord(i));
        (menu.*fn)(&mis, bar);
        return SIZE{static_cast<LONG>(mis.itemWidth), static_cast<LONG>(mis.itemHeight)};
    };
    // Measure A takes the text with its tab as it stands, while B and C are expected to be as wide
    // as if three letters n replaced the tab.
    SIZE tabbed = MenuTextSize("&Open\tCtrl+O", false), nnn = MenuTextSize("&OpennnnCtrl+O", false);
    SIZE bold = MenuTextSize("&Checked", true);
    // Items are at least as high as their text; separators are not.
    auto raised = [&](int h) { return std::max<int>(h, tabbed.cy); };
    // The heights differ by style. With an icon height of 15 and a menu height of 20, A gives
    // max(20, 19) = 20, B gives max(20, 21) = 21 and C gives 22, because 20 is not above 23. With
    // a menu height of 24 all three give 24. Text taller than that raises the result.
    struct Case {
        const char* name;
        Fn fn;
        int item;
        BOOL bar;
        int width, height;
    } cases[] = {
        {"A popup", &CNewMenu::MeasureItemStyleA, 0, FALSE, tabbed.cx + 2 * ix + 2,
         raised(std::max(cyMenu, iy + 4))},
        {"B popup", &CNewMenu::MeasureItemStyleB, 0, FALSE, nnn.cx + 2 * ix + 2,
         raised(std::max(cyMenu, iy + 6))},
        {"C popup", &CNewMenu::MeasureItemStyleC, 0, FALSE, ix + nnn.cx + cyMenu / 2 + 6,
         raised(cyMenu > iy + 8 ? cyMenu : iy + 7)},
        {"A bar", &CNewMenu::MeasureItemStyleA, 0, TRUE, tabbed.cx - cxCheck / 2,
         raised(std::max(cyMenu, iy + 4))},
        {"C bar", &CNewMenu::MeasureItemStyleC, 0, TRUE, nnn.cx - 6,
         raised(cyMenu > iy + 8 ? cyMenu : iy + 7)},
        {"A default item in bold", &CNewMenu::MeasureItemStyleA, 3, FALSE, bold.cx + 2 * ix + 2,
         raised(std::max(cyMenu, iy + 4))},
        {"A separator", &CNewMenu::MeasureItemStyleA, 2, FALSE, 3, 3},
        {"C separator", &CNewMenu::MeasureItemStyleC, 2, FALSE, 3, 3},
    };
    for (const Case& c : cases) {
        SIZE got = measure(c.fn, c.item, c.bar);
        EXPECT_EQ(c.width, got.cx) << c.name;
        EXPECT_EQ(c.height, got.cy) << c.name;
    }

    // A system command is as wide as the next command after it; the last keeps its own.
    menu.AddODItem(static_cast<UINT>(-1), "&Close", MF_BYPOSITION, SC_CLOSE, -1);
    // The three added items become records 4, 5 and 6, so the wide ordinary item sits between two
    // system commands.
    menu.AddODItem(static_cast<UINT>(-1), "A much wider item text", MF_BYPOSITION, ID_CMD_A, -1);
    menu.AddODItem(static_cast<UINT>(-1), "&Move", MF_BYPOSITION, SC_MOVE, -1);
    // The close command must take its width from record 5, although its own text is much shorter.
    SIZE close = measure(&CNewMenu::MeasureItemStyleA, 4, FALSE);
    SIZE wide = measure(&CNewMenu::MeasureItemStyleA, 5, FALSE);
    SIZE move = measure(&CNewMenu::MeasureItemStyleA, 6, FALSE);
    EXPECT_EQ(wide.cx, close.cx);
    EXPECT_EQ(cyMenu, close.cy);
    // No command follows the last record, so the normal popup width formula applies to its own
    // text.
    EXPECT_EQ(MenuTextSize("&Move", false).cx + 2 * ix + 2, move.cx) << "the last item";
}

// The default item is drawn in bold as it was measured, whether or not the
// system marks it ODS_DEFAULT.
TEST_F(StyleFixture, DefaultItemDrawnBoldAsMeasured) {
    RECT r = {0, 0, 200, 22};
    for (int style : {0, 3}) {
        styles.Use(style);
        // The three surfaces hold the item as normal, as marked by the system state, and as the
        // menu's own default without that state.
        menutest::Surface plain(200, 24), marked(200, 24), asDefault(200, 24);
        Draw(plain.dc, 1, 0, r);
        Draw(marked.dc, 1, ODS_DEFAULT, r);
        menu.SetDefaultItem(ID_CMD_B);
        Draw(asDefault.dc, 1, 0, r);
        // Passing -1 clears the default again. Otherwise the next style's plain drawing would be
        // bold too and the comparison would fail.
        menu.SetDefaultItem(static_cast<UINT>(-1));
        // Bold strokes cover more pixels, so counting black ones tells the weights apart without
        // comparing glyph shapes.
        int thin = plain.Count(RGB(0, 0, 0)), bold = marked.Count(RGB(0, 0, 0));
        EXPECT_GT(bold, thin) << "style " << style;
        EXPECT_EQ(bold, asDefault.Count(RGB(0, 0, 0))) << "style " << style;
    }
}

// Vertical titles: the larger of text height and icon width, narrowed by the
// check-mark width except under Wine, then the lines' or the box's room.
TEST_F(StyleFixture, MeasureVerticalTitles) {
    LOGFONT lf;
    GetTitleFont(&lf);
    // With both angles at zero the font lies flat, so text.cy is the line height, which becomes
    // the width of a vertical title.
    lf.lfEscapement = lf.lfOrientation = 0;
    HDC dc = ::GetDC(nullptr);
    HFONT font = ::CreateFontIndirectA(&lf);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE text;
    ::GetTextExtentPoint32A(dc, "Title", 5, &text);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::ReleaseDC(nullptr, dc);
    const int cxCheck = ::GetSystemMetrics(SM_CXMENUCHECK);
    struct Case {
        UINT flags;
        BOOL wine;
        int extra;
    } cases[] = {{0x02, FALSE, 0}, {0x12, FALSE, 8}, {0x22, FALSE, 4}, {0x12, TRUE, 8}, {0x22, TRUE, 4}};
    for (const Case& c : cases) {
        platform->wine = c.wine;
        ASSERT_TRUE(menu.SetMenuTitle("Title", c.flags));
        MEASUREITEMSTRUCT mis = {};
        mis.CtlType = ODT_MENU;
        // The record is fetched after the title is set, in each round, because setting the title
        // decides what record 0 is.
        mis.itemData = reinterpret_cast<ULONG_PTR>(menu.GetRecord(0));
        menu.MeasureItemStyleC(&mis, FALSE);
        // With a text height of 20 and a check mark 15 wide, flags 0x12 give 20 - 15 + 8 = 13, or
        // 28 under Wine. The difference is held at zero before the extra room is added, so a small
        // font cannot make it negative.
        int want = std::max<int>(text.cy - (c.wine ? 0 : cxCheck), 0) + c.extra;
        EXPECT_EQ(UINT(want), mis.itemWidth) << "flags 0x" << std::hex << c.flags << " wine " << c.wine;
        EXPECT_EQ(0u, mis.itemHeight);
    }
}

// The select-disabled option off: a disabled item drawn selected shows a
// focus mark once the message position is the last key-down position; the
// prepared-images option picks the darkened and faded copies of an icon.
TEST_F(StyleFixture, SelectDisabledAndPreparedImageOptions) {
    // The flags outlive this test, so they are saved here and put back below. The checks in
    // between are EXPECT, since a failed ASSERT would return at once and skip the restoring calls.
    DWORD savedA = GetMenuFlagA(), savedB = GetMenuFlagB();
    SetMenuFlagA(0);
    RECT r = {0, 0, 200, 22};
    for (int style : {0, 2}) {
        styles.Use(style);
        // One more than the current position guarantees a mismatch on the first drawing. No
        // message is fetched between the two drawings, so the second finds the position the first
        // one stored.
        LastKeyDownPos() = ::GetMessagePos() + 1;
        menutest::Surface first(200, 24), again(200, 24);
        Draw(first.dc, 1, ODS_GRAYED | ODS_SELECTED, r);  // stores the position
        Draw(again.dc, 1, ODS_GRAYED | ODS_SELECTED, r);  // the same position: focus mark
        COLORREF fieldAt = first.At(100, 0);
        EXPECT_NE(Hex(kThemeHighlight), Hex(fieldAt)) << "style " << style << ": drawn unselected";
        // Style 2 outlines the item's field, so its top row takes the highlight colour while the
        // middle row stays as it was. Style 0 draws a rectangle that needs not be solid, so only
        // the number of changed pixels in the top row is checked.
        if (style == 2) {
            EXPECT_EQ(Hex(kThemeHighlight), Hex(again.At(100, 0))) << "outlined item field";
            EXPECT_EQ(Hex(first.At(100, 11)), Hex(again.At(100, 11))) << "the field, not the selection";
        } else {
            int changed = 0;
            for (int x = 0; x < 200; ++x)
                changed += first.At(x, 0) != again.At(x, 0);
            EXPECT_GT(changed, 20) << "focus rectangle";
        }
    }
    SetMenuFlagA(savedA);

    const COLORREF iconColour = RGB(220, 160, 0);
    const RECT cell = {0, 0, 30, 22};
    styles.Use(2);
    for (DWORD prepared : {0u, 1u}) {
        SetMenuFlagB(prepared);
        menutest::Surface plain(200, 24), disabled(200, 24);
        Draw(plain.dc, 0, 0, r);
        Draw(disabled.dc, 0, ODS_GRAYED | ODS_DISABLED, r);
        // Without prepared images the icon appears in its own colour, 90 pixels of it; with them
        // that exact colour must be gone, as the faded copy replaces it.
        EXPECT_EQ(prepared ? 0 : 90, plain.Count(iconColour, cell)) << "prepared " << prepared;
        // The base is the icon column colour of style 2, the same mix the first test expects at x
        // = 2.
        COLORREF silhouette = DarkenColor(70, MixColor86(kThemeMenu, kThemeWindow));
        // Both sides are truth values: more than 20 silhouette pixels must be present without
        // prepared images and must not be with them.
        EXPECT_EQ(prepared == 0, disabled.Count(silhouette, cell) > 20) << "prepared " << prepared;
        EXPECT_EQ(0, disabled.Count(iconColour, cell));
    }
    SetMenuFlagB(savedB);
}

// Every style in every state, for people to look at.
TEST_F(StyleFixture, Gallery) {
    struct Column {
        int item;
        UINT state;
        DWORD selectDisabled;  // the select-disabled option while drawing
    } columns[] = {
        {1, 0, 1},                          // normal
        {1, ODS_SELECTED, 1},               // selected
        {1, ODS_GRAYED, 1},                 // grayed
        {1, ODS_GRAYED | ODS_SELECTED, 0},  // grayed and selected, option off
        {3, ODS_CHECKED, 1},                // checked without icon
        {0, ODS_CHECKED, 1},                // checked with icon
        {0, 0, 1},                          // icon
        {2, 0, 1},                          // separator
    };
    // The column count must match the table above. Each cell leaves a gap of 8 pixels across and 4
    // below a normal item.
    const int kCols = 8, kWidth = 124, kRow = 26;
    HWND w = ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE | WS_BORDER, 5, 10, kCols * kWidth + 10,
                               10 * kRow + 10, nullptr, nullptr, nullptr, nullptr);
    // Pending messages are handled before drawing, because the pictures go straight to the window
    // and a later paint of the control would wipe them out.
    qvtest::PumpPending();
    HDC dc = ::GetDC(w);
    RECT all = {0, 0, kCols * kWidth + 10, 10 * kRow + 10};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    DWORD saved = GetMenuFlagA();
    for (int style = 0; style < 10; ++style) {
        styles.Use(style);
        for (int c = 0; c < kCols; ++c) {
            // The option is set for each cell, as only the grayed and selected column needs it
            // off.
            SetMenuFlagA(columns[c].selectDisabled);
            // Style 1 in column 2, for example, gets left 253, top 31, right 369 and bottom 53; a
            // separator would end at 40.
            RECT r = {5 + c * kWidth, 5 + style * kRow, 5 + c * kWidth + kWidth - 8,
                      5 + style * kRow + (columns[c].item == 2 ? 9 : 22)};
            Draw(dc, columns[c].item, columns[c].state, r);
        }
    }
    SetMenuFlagA(saved);
    ::ReleaseDC(w, dc);
    // The only check is that the picture was saved; the window must still exist at this point.
    EXPECT_FALSE(qvtest::SaveScreenshot(w, "menu_styles_gallery").empty());
    ::DestroyWindow(w);
}

}  // namespace
