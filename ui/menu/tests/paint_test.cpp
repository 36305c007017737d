// Painting services: style brushes, gradients, mnemonic text and glyphs.
#include "menu/icons.h"
#include "menu/paint.h"
#include "menu_fixture.h"
#include "menu_test_res.h"
#include "qvtest/capture.h"
#include "qvtest/pump.h"

#include <functional>

using menutest::Hex;
using menutest::Surface;

namespace {

// Distinct colours, so that counting the pixels of one of them tells which system colour a glyph
// was drawn in.
const COLORREF kPaintFace = RGB(70, 80, 90), kPaintMenu = RGB(10, 120, 30), kPaintText = RGB(0, 0, 200),
               kPaintHiText = RGB(200, 0, 0), kPaintGray = RGB(0, 150, 0);

// Gives each test its own system colours, platform record and style. Members are destroyed in
// reverse order after the test body, so the style goes first and the colours last.
class PaintFixture : public ::testing::Test {
protected:
    qvtest::SysColors colors{{{COLOR_BTNFACE, kPaintFace},
                              {COLOR_MENU, kPaintMenu},
                              {COLOR_MENUTEXT, kPaintText},
                              {COLOR_HIGHLIGHTTEXT, kPaintHiText},
                              {COLOR_GRAYTEXT, kPaintGray}}};
    MenuPlatformScope platform;
    menutest::StyleScope styles;
};

TEST_F(PaintFixture, StyleBrushByStyle) {
    platform->osCode = QV_OS_XP;
    // For these styles there is no brush at all, so callers have to handle a null result.
    for (int s : {0, 1, 4, 5, 6, 7}) {
        styles.Use(s);
        EXPECT_EQ(nullptr, GetMenuStyleBrush()) << "style " << s;
    }
    styles.Use(2);
    // The brush is shared between calls and styles, so a caller must not delete it.
    CBrush* solid = GetMenuStyleBrush();
    ASSERT_NE(nullptr, solid);
    EXPECT_EQ(solid, GetMenuStyleBrush()) << "unchanged colours give the same brush";
    styles.Use(3);
    EXPECT_EQ(solid, GetMenuStyleBrush()) << "styles 2 and 3 share it";
    LOGBRUSH lb;
    ASSERT_TRUE(solid->GetObject(sizeof(lb), &lb));
    EXPECT_EQ(UINT(BS_SOLID), lb.lbStyle);
    // Code XP is what makes this the button face colour; GetBarFaceColor answers COLOR_MENU under
    // the older codes.
    EXPECT_EQ(Hex(kPaintFace), Hex(lb.lbColor));
}

TEST_F(PaintFixture, GradientPatternOfTheThemedStyles) {
    platform->osCode = QV_OS_XP;
    platform->isThemeActive = nullptr;  // classic theme colours: COLOR_MENU to a blend with the window
    platform->screenColors = 64000;
    styles.Use(8);
    COLORREF first, second;
    GetMenuThemeColors(&first, &second, TRUE);
    CBrush* brush = GetMenuStyleBrush();
    ASSERT_NE(nullptr, brush);
    LOGBRUSH lb;
    ASSERT_TRUE(brush->GetObject(sizeof(lb), &lb));
    ASSERT_EQ(UINT(BS_PATTERN), lb.lbStyle);
    // The pattern repeats every (SM_CXFULLSCREEN + 16) rounded down to 8 pixels.
    int width = (::GetSystemMetrics(SM_CXFULLSCREEN) + 16) / 8 * 8;
    // One column wider than the pattern, so that column `width` shows the start of the next
    // repeat.
    Surface s(width + 1, 20);
    RECT all = {0, 0, width + 1, 20};
    s.dc.FillRect(&all, brush);
    EXPECT_EQ(Hex(first), Hex(s.At(0, 10)));
    EXPECT_NE(Hex(second), Hex(s.At(350, 10))) << "gradient over the first 700 pixels";
    EXPECT_EQ(Hex(second), Hex(s.At(700, 10))) << "second colour from pixel 700";
    EXPECT_EQ(Hex(second), Hex(s.At(width - 1, 19)));
    EXPECT_EQ(Hex(first), Hex(s.At(width, 19))) << "the pattern starts again at " << width;

    // Where a pattern would not show: solid brushes of the first colour.
    struct Case {
        const char* what;
        // Runs later, inside the loop, so that the change falls within that pass's own
        // MenuPlatformScope.
        std::function<void()> set;
    } cases[] = {
        {"OS code 2", [&] { platform->osCode = QV_OS_WIN95; }},
        {"OS code 5", [&] { platform->osCode = QV_OS_NT4; }},
        {"256 colours", [&] { platform->screenColors = 255; }},
        {"high contrast", [&] { platform->highContrast = TRUE; }},
    };
    int k = 0;
    for (const auto& c : cases) {
        // Scopes the change to one pass. If the OS code of an earlier case were still in force,
        // the colour count and contrast cases would pass without testing anything.
        MenuPlatformScope inner;
        // The cache is keyed by kind and first colour: a fresh colour per case.
        qvtest::SysColors menu({{COLOR_MENU, RGB(11 + k, 12, 13)}});
        ++k;
        c.set();
        CBrush* b = GetMenuStyleBrush();
        ASSERT_NE(nullptr, b) << c.what;
        ASSERT_TRUE(b->GetObject(sizeof(lb), &lb));
        EXPECT_EQ(UINT(BS_SOLID), lb.lbStyle) << c.what;
    }
}

TEST_F(PaintFixture, GradientBandsWithoutGradientFill) {
    // A null pointer selects the fallback, which draws strips of solid colour instead of calling
    // GradientFill.
    platform->gradientFill = nullptr;
    Surface s(10, 4);
    RECT r = {0, 0, 10, 4};
    const COLORREF from = RGB(0, 100, 200), to = RGB(80, 20, 40);
    FillGradient(&s.dc, &r, from, to, TRUE, FALSE);
    for (int x = 0; x < 10; ++x) {
        // Strips are two pixels wide, so both pixels of a pair share the even index. The divisor
        // is 8, the start of the last strip, which makes that strip exactly the end colour. At x =
        // 5, i is 4 and the colour is (40, 60, 120).
        int i = x & ~1;
        COLORREF c = RGB(::MulDiv(80, i, 8), 100 + ::MulDiv(-80, i, 8), 200 + ::MulDiv(-160, i, 8));
        EXPECT_EQ(Hex(c), Hex(s.At(x, 2))) << "x " << x;
    }
    // Two pixels across: one strip of the first colour (0 would wrap to 255).
    Surface narrow(2, 6);
    // The last strip starts at 0 here, so the divisor would be 0. MulDiv answers -1 to that, which
    // becomes 255 when cut to a byte.
    RECT strip = {0, 0, 2, 6};
    FillGradient(&narrow.dc, &strip, RGB(0, 0, 0), RGB(255, 255, 255), TRUE, TRUE);
    EXPECT_EQ(Hex(RGB(0, 0, 0)), Hex(narrow.At(1, 3)));
    RECT flat = {0, 0, 6, 2};
    Surface low(6, 2);
    // FALSE runs the gradient from top to bottom, so now the height of 2 is the critical size and
    // the width of 6 plays no part.
    FillGradient(&low.dc, &flat, RGB(0, 0, 0), RGB(255, 255, 255), FALSE, TRUE);
    EXPECT_EQ(Hex(RGB(0, 0, 0)), Hex(low.At(3, 1)));
}

TEST_F(PaintFixture, GradientFillVertical) {
    if (!platform->gradientFill) GTEST_SKIP() << "no GradientFill on this system";
    Surface s(4, 100);
    RECT r = {0, 0, 4, 100};
    FillGradient(&s.dc, &r, RGB(0, 0, 0), RGB(0, 0, 200), FALSE);
    EXPECT_EQ(Hex(RGB(0, 0, 0)), Hex(s.At(2, 0)));
    // Row 99 of 100 is one step short of the end, about 198. The margin of 3 covers this and the
    // rounding of GradientFill.
    EXPECT_NEAR(200, GetBValue(s.At(2, 99)), 3);
    EXPECT_NEAR(100, GetBValue(s.At(2, 50)), 3);
    EXPECT_EQ(GetBValue(s.At(0, 50)), GetBValue(s.At(3, 50))) << "constant across";
}

// Draws with a rotated TrueType font on white, in black.
struct TextSurface : Surface {
    CFont font;
    explicit TextSurface(int angle) : Surface(120, 120, RGB(255, 255, 255)) {
        LOGFONT lf = {};
        lf.lfHeight = -16;
        // Angles are in tenths of a degree, counted anticlockwise. In the default graphics mode
        // escapement and orientation have to be equal.
        lf.lfEscapement = lf.lfOrientation = angle;
        lstrcpyA(lf.lfFaceName, "Arial");
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        dc.SetTextColor(RGB(0, 0, 0));
        dc.SetBkMode(TRANSPARENT);
    }
    void Mnemonic(const char* text, UINT format = DT_VCENTER) {
        // A square centred on the 120 x 120 surface, so the layout can be turned by any of the
        // four angles without changing the space available.
        RECT r = {10, 10, 110, 110};
        DrawMnemonicText(dc, text, -1, &r, format);
    }
};

// Counts differing pixels and returns their bounding box through `box`. The scan covers a fixed
// 120 x 120 area, so a larger surface would need new loop limits. When nothing differs, the box
// stays inside out at (1000, 1000, -1, -1).
int Differences(const Surface& a, const Surface& b, RECT* box) {
    int n = 0;
    SetRect(box, 1000, 1000, -1, -1);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            if (a.At(x, y) != b.At(x, y)) {
                ++n;
                box->left = std::min<LONG>(box->left, x);
                box->top = std::min<LONG>(box->top, y);
                // One past the pixel, as in any RECT, so the box can be compared directly with
                // EqualRect.
                box->right = std::max<LONG>(box->right, x + 1);
                box->bottom = std::max<LONG>(box->bottom, y + 1);
            }
    return n;
}

TEST_F(PaintFixture, MnemonicUnderlineAtFourAngles) {
    for (int angle : {0, 900, 1800, 2700}) {
        TextSurface with(angle), without(angle);
        // Both surfaces draw the same letter at the same place, so the bar is all that can differ.
        // M has no descender, which keeps its ink clear of the bar.
        with.Mnemonic("&M");
        without.Mnemonic("M");
        TEXTMETRICA tm;
        ::GetTextMetricsA(with.dc, &tm);
        SIZE m;
        ::GetTextExtentPoint32A(with.dc, "M", 1, &m);
        int w = m.cx - tm.tmOverhang / 2, a = tm.tmAscent;
        // The bar lies under the letter after the "&", where the text starts,
        // one pixel past the baseline.
        RECT expected;
        switch (angle) {
            // Text starts 4 pixels inside the rectangle, at 14, and is centred across. With a
            // height of 18 and an ascent of 15, y is 51 and the bar fills row 67.
            case 0: {
                int x = 14, y = (120 - tm.tmHeight) / 2;
                SetRect(&expected, x, y + a + 1, x + w, y + a + 2);
                break;
            }
            // Text runs upwards from 110 - 4 = 106. The top of the letters faces left, so the
            // ascent is added to x and the bar extends from y towards smaller values.
            case 900: {
                int x = (120 - tm.tmHeight) / 2, y = 106;
                SetRect(&expected, x + a + 1, y - w, x + a + 2, y);
                break;
            }
            // The case for 0 turned about the centre. RECT ends are exclusive, so rows 67 to 68
            // become 120 - 68 = 52 to 120 - 67 = 53; that is why the offsets are -2 and -1 and not
            // -1 and 0.
            case 1800: {
                int x = 106, y = (120 + tm.tmHeight) / 2;
                SetRect(&expected, x - w, y - a - 2, x, y - a - 1);
                break;
            }
            // For 2700 the text runs downwards from 14 with the top of the letters facing right,
            // so the ascent is subtracted from x.
            default: {
                int x = (120 + tm.tmHeight) / 2, y = 14;
                SetRect(&expected, x - a - 2, y, x - a - 1, y + w);
                break;
            }
        }
        RECT box;
        int n = Differences(with, without, &box);
        // The expected box is one pixel thick and w long. A count of w together with an equal box
        // means that the bar has no gaps.
        EXPECT_EQ(w, n) << "angle " << angle << ": one bar as long as the letter";
        EXPECT_TRUE(EqualRect(&box, &expected))
            << "angle " << angle << ": bar at (" << box.left << "," << box.top << ")-(" << box.right << ","
            << box.bottom << "), expected (" << expected.left << "," << expected.top << ")-("
            << expected.right << "," << expected.bottom << ")";
    }
}

TEST_F(PaintFixture, MnemonicTextWithoutUnderline) {
    struct Case {
        const char* what;
        const char* text;
        UINT format;
        const char* same;  // drawn as this text without prefixes
    } cases[] = {
        {"doubled ampersand", "A&&M", DT_VCENTER, "A&M"},
        {"hidden prefix", "A&M", DT_VCENTER | DT_HIDEPREFIX, "AM"},
        {"lone ampersand at the end", "AM&", DT_VCENTER, "AM"},
    };
    for (const auto& c : cases) {
        TextSurface a(0), b(0);
        a.Mnemonic(c.text, c.format);
        // The same rectangle as in Mnemonic, because the plain text is clipped to it. Its
        // position, 14 across and centred, repeats the layout for angle 0, so zero differences
        // also rule out an underline.
        RECT r = {10, 10, 110, 110};
        TEXTMETRICA tm;
        ::GetTextMetricsA(b.dc, &tm);
        ::ExtTextOutA(b.dc, 14, (120 - tm.tmHeight) / 2, ETO_CLIPPED, &r, c.same, lstrlenA(c.same), nullptr);
        RECT box;
        EXPECT_EQ(0, Differences(a, b, &box)) << c.what;
    }
}

TEST_F(PaintFixture, CheckMarksAndSystemGlyphs) {
    RECT cell = {4, 4, 24, 24};
    Surface none(30, 30);
    EXPECT_FALSE(DrawCheckMark(&none.dc, cell, nullptr, nullptr, 0));
    // The surface has 30 * 30 = 900 pixels, and all of them still have the background colour.
    EXPECT_EQ(900, none.Count(RGB(1, 2, 3))) << "nothing drawn";

    Surface check(30, 30), bullet(30, 30), checkGlyph(30, 30), bulletGlyph(30, 30);
    CBitmap mark;
    // The contents are left undefined. For this call it matters that a checked bitmap is given,
    // not what it shows.
    mark.CreateBitmap(8, 8, 1, 1, nullptr);
    EXPECT_TRUE(DrawCheckMark(&check.dc, cell, nullptr, nullptr, ODS_CHECKED));
    EXPECT_TRUE(DrawCheckMark(&bullet.dc, cell, mark, nullptr, ODS_CHECKED));
    EXPECT_GT(check.Count(kPaintText), 10) << "the check glyph in the menu text colour";
    // The glyph rectangle is one pixel larger than the cell on each side, (3, 3, 25, 25). The
    // bullet uses it as it is; the check mark uses it moved to (4, 5, 26, 27).
    RECT r = cell;
    ::InflateRect(&r, 1, 1);
    RECT moved = r;
    ::OffsetRect(&moved, 1, 2);
    // The sunken frame lies one pixel inside the cell, (5, 5, 23, 23). It is drawn before the
    // glyph, which overlaps it.
    RECT edge = cell;
    ::InflateRect(&edge, -1, -1);
    ::DrawEdge(checkGlyph.dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    ::DrawEdge(bulletGlyph.dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    DrawMarlettGlyph(&checkGlyph.dc, &moved, kGlyphCheck, ODS_CHECKED);
    DrawMarlettGlyph(&bulletGlyph.dc, &r, kGlyphBullet, ODS_CHECKED);
    RECT box;
    EXPECT_EQ(0, Differences(check, checkGlyph, &box)) << "check mark glyph, moved by (1, 2)";
    EXPECT_EQ(0, Differences(bullet, bulletGlyph, &box)) << "a checked bitmap alone gives the bullet";
    // Makes sure that the two comparisons above tell check mark and bullet apart.
    EXPECT_NE(0, Differences(check, bullet, &box));

    Surface close(30, 30), renumbered(30, 30), selected(30, 30), other(30, 30);
    DrawSysCommandGlyph(&close.dc, &cell, SC_CLOSE, 0);
    // Windows uses the low four bits of a system command internally, so they must not affect which
    // glyph is chosen.
    DrawSysCommandGlyph(&renumbered.dc, &cell, SC_CLOSE + 1, 0);
    DrawSysCommandGlyph(&selected.dc, &cell, SC_CLOSE, ODS_SELECTED);
    DrawSysCommandGlyph(&other.dc, &cell, SC_SIZE, 0);
    EXPECT_GT(close.Count(kPaintText), 10);
    EXPECT_EQ(0, Differences(close, renumbered, &box)) << "0xF061 draws the close glyph";
    EXPECT_GT(selected.Count(kPaintHiText), 10) << "selected: highlight text colour";
    EXPECT_EQ(900, other.Count(RGB(1, 2, 3))) << "no glyph for other commands";
}

TEST(MenuGlyphs, SymbolFontIsInstalled) {
    // Without the font, Wine picks another face and the glyphs draw as letters.
    LOGFONT lf = {};
    lf.lfHeight = -16;
    // The zeroed value would mean ANSI_CHARSET, which can steer the font mapper away from a symbol
    // font. DEFAULT_CHARSET lets the name decide.
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpyA(lf.lfFaceName, "Marlett");
    HFONT font = ::CreateFontIndirectA(&lf);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, font);
    // GetTextFace names the font that was really selected, whereas the LOGFONT would just repeat
    // the request.
    char face[LF_FACESIZE] = "";
    ::GetTextFaceA(dc, sizeof(face), face);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::DeleteDC(dc);
    EXPECT_STREQ("Marlett", face);
}

// A window with what the services draw, for people to look at: the toolbar
// strip's three rows, the themed gradient pattern and the six glyphs.
TEST_F(PaintFixture, ServicesScreenshot) {
    platform->osCode = QV_OS_XP;
    platform->screenColors = 64000;
    // Replaces some of the fixture's test colours with natural ones for the picture, until the end
    // of this test.
    qvtest::SysColors look({{COLOR_MENU, RGB(236, 233, 216)},
                            {COLOR_MENUBAR, RGB(236, 233, 216)},
                            {COLOR_WINDOW, RGB(255, 255, 255)},
                            {COLOR_MENUTEXT, RGB(0, 0, 0)}});
    styles.Use(0);
    CNewMenuIcons set;
    // Set before LoadToolBar, which fills the image list drawn below.
    set.m_crTransparent = RGB(255, 0, 255);
    ASSERT_TRUE(set.LoadToolBar(MAKEINTRESOURCE(IDB_STRIP), nullptr));

    HWND w = ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE | WS_BORDER, 40, 40, 260, 150, nullptr,
                               nullptr, nullptr, nullptr);
    // Lets the new window handle its pending paint messages first; painted later, they would wipe
    // out what is drawn directly into its DC.
    qvtest::PumpPending();
    CDC* dc = CDC::FromHandle(::GetDC(w));
    dc->FillSolidRect(0, 0, 260, 150, RGB(255, 255, 255));
    // The list holds three images in a row for each button. Button 1 in row 2 is image 3 * 1 + 2 =
    // 5, drawn at (32, 50).
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k)
            ::ImageList_Draw(set.m_IconsList, 3 * k + row, *dc, 10 + 22 * k, 10 + 20 * row, ILD_NORMAL);
    // Style 0 has no brush, so the style must change before GetMenuStyleBrush is used below.
    styles.Use(8);
    // The pattern is aligned to the window's origin, so the band shows its columns 90 to 249, not
    // its start.
    RECT band = {90, 10, 250, 60};
    dc->FillRect(&band, GetMenuStyleBrush());
    const char glyphs[] = {kGlyphCheck,    kGlyphBullet,   kGlyphClose,
                           kGlyphMinimize, kGlyphMaximize, kGlyphRestore};
    for (int i = 0; i < 6; ++i) {
        RECT g = {10 + 30 * i, 90, 30 + 30 * i, 110};
        DrawMarlettGlyph(dc, &g, glyphs[i], 0);
    }
    RECT text = {10, 115, 250, 140};
    DrawMnemonicText(*dc, "&File && E&xit", -1, &text, DT_VCENTER);
    std::string path = qvtest::SaveScreenshot(w, "menu_paint_services");
    ::ReleaseDC(w, dc->Detach());
    ::DestroyWindow(w);
    // Checks that a picture was saved; judging its contents is left to the viewer.
    EXPECT_FALSE(path.empty());
}

}  // namespace
