// Options, platform queries and colours of the menu library.
#include "menu/options.h"
#include "menu_fixture.h"
#include "menu_test_res.h"

#include <vector>

using menutest::Hex;

namespace {

// One row of the colour table. The library calls run while the table is being built, so the loop
// merely compares results; `what` names the row in a failure message.
struct ColourCase {
    const char* what;
    COLORREF actual;
    COLORREF expected;
};

TEST(MenuColours, ArithmeticEndCases) {
    // Channels are worked out one by one. DarkenColor(50) leaves 205 of 255 parts, so 100 becomes
    // 80 (100 * 205 / 255 = 80.4). The 219 in two rows is 255 * 220 / 256 = 219.1 cut down, and
    // also 86 percent of 255. Mind the argument order: BlendColor's number weighs the second
    // colour, while MixColor86 and MixColor70 give the larger share to the first.
    const ColourCase cases[] = {
        {"LightenColor(255, c) is white", LightenColor(255, RGB(18, 52, 86)), RGB(255, 255, 255)},
        {"DarkenColor(255, c) is black", DarkenColor(255, RGB(18, 52, 86)), RGB(0, 0, 0)},
        {"DarkenColor(50, c)", DarkenColor(50, RGB(255, 100, 0)), RGB(205, 80, 0)},
        {"BlendColor(a, -1, w) is -1", BlendColor(RGB(1, 2, 3), CLR_INVALID, 100), CLR_INVALID},
        {"BlendColor(black, white, 220)", BlendColor(RGB(0, 0, 0), RGB(255, 255, 255), 220),
         RGB(219, 219, 219)},
        {"MixColor86(white, black)", MixColor86(RGB(255, 255, 255), RGB(0, 0, 0)), RGB(219, 219, 219)},
        {"MixColor70", MixColor70(RGB(100, 0, 0), RGB(0, 0, 100)), RGB(70, 0, 30)},
        {"AddToColor stops at 255", AddToColor(100, RGB(200, 10, 0)), RGB(255, 110, 100)},
        {"GrayColor", GrayColor(RGB(10, 20, 30)), RGB(20, 20, 20)},
        {"DarkenShadowColor", DarkenShadowColor(RGB(100, 100, 100)), RGB(70, 70, 109)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(c.expected), Hex(c.actual)) << c.what;
    // The sum of the three channels is compared strictly, so 3 * 128 stays on the dark side and
    // one more step in a single channel tips it.
    EXPECT_FALSE(IsLightColor(RGB(128, 128, 128))) << "384 is not light";
    EXPECT_TRUE(IsLightColor(RGB(129, 128, 128))) << "385 is light";
}

TEST(MenuColours, TintedGrayBitmap) {
    // Pixel 0 averages to (30 + 60 + 90) / 3 = 60 and pixel 1 is white. The first checks the
    // returned colour, the second the change made to the bitmap.
    menutest::Surface s(2, 1, RGB(30, 60, 90));
    s.dc.SetPixel(1, 0, RGB(255, 255, 255));
    // GDI lets a bitmap be selected into one DC at a time, and GetDIBits wants it in none. The
    // bitmap therefore leaves the surface's DC before the conversion, and a 1 x 1 bitmap takes its
    // place.
    CBitmap* bitmap = &s.bitmap;
    ::SelectObject(s.dc, ::GetStockObject(BLACK_PEN));  // keeps the DC alive while the bitmap is read
    ::SelectObject(s.dc, ::CreateBitmap(1, 1, 1, 1, nullptr));
    // Returns the converted colour of pixel (0, 0). Red is (6600 + 29000) >> 8 = 139, green 6600
    // >> 8 = 25 and blue (6600 + 14500) >> 8 = 82. The weights add up to 255 while the shift
    // divides by 256, so white tinted with white would end at 254.
    COLORREF first = MakeTintedGrayBitmap(bitmap, 110, RGB(200, 0, 100));
    // grey 60: (110 * 60 + 145 * channel) >> 8
    EXPECT_EQ(Hex(RGB(139, 25, 82)), Hex(first));
    ::DeleteObject(::SelectObject(s.dc, s.bitmap));
    // Read after the bitmap is selected back into the DC, which shows that the conversion works on
    // the bitmap passed in. Red here is (110 * 255 + 145 * 200) >> 8 = 57050 >> 8 = 222.
    EXPECT_EQ(Hex(RGB(222, 109, 166)), Hex(s.At(1, 0))) << "white pixel, grey 255";
}

// ---------------------------------------------------------------------------

DWORD g_version;
// Holds the answer of FakeGetVersionEx. The fakes are passed as plain function pointers and carry
// no state, so their answers are globals that a test sets before each call.
OSVERSIONINFOA g_versionEx;
BOOL g_versionExOk;
DWORD WINAPI FakeGetVersion() {
    return g_version;
}
// On failure the caller's structure stays untouched and the last error is nonzero;
// ShowLastErrorBox shows nothing for error 0.
BOOL WINAPI FakeGetVersionEx(LPOSVERSIONINFOA vi) {
    if (!g_versionExOk) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The test value-initialises g_versionEx, so its size field is 0. The caller's size is kept
    // aside and put back after the copy, since the real call treats it as input.
    DWORD size = vi->dwOSVersionInfoSize;
    *vi = g_versionEx;
    vi->dwOSVersionInfoSize = size;
    return TRUE;
}

// GetVersion packs the major version into the low byte and the minor into the next; a set top bit
// marks Win32s and Windows 9x. So 0xC0000A04 is 4.10 with the bit set, code 3, and 0x0A280105 is
// 5.1 without it, code 7. The bit matters because 95 and NT 4 both report 4.0 but need codes 2 and
// 5. Version 6.1 shares the code of 5.1.
TEST(MenuPlatform, OsCodeFromVersionValues) {
    struct Case {
        const char* system;
        DWORD version;
        DWORD major, minor;
        int code;
    } cases[] = {
        {"Win32s", 0x80000003, 3, 10, 0}, {"NT 3.51", 0x04210003, 3, 51, 1}, {"95", 0xC3B60004, 4, 0, 2},
        {"98", 0xC0000A04, 4, 10, 3},     {"Me", 0xC0005A04, 4, 90, 4},      {"NT 4", 0x05650004, 4, 0, 5},
        {"2000", 0x08930005, 5, 0, 6},    {"XP", 0x0A280105, 5, 1, 7},       {"Wine", 0x1DB10106, 6, 1, 7},
    };
    menutest::BoxScope boxes;
    g_versionExOk = TRUE;
    for (const auto& c : cases) {
        g_version = c.version;
        g_versionEx = OSVERSIONINFOA();
        g_versionEx.dwMajorVersion = c.major;
        g_versionEx.dwMinorVersion = c.minor;
        EXPECT_EQ(c.code, ComputeOsVersionCode(FakeGetVersion, FakeGetVersionEx)) << c.system;
    }
    EXPECT_EQ(0u, boxes.Count());

    // g_versionEx still holds 6.1 from the last case and g_version says 5.1, yet the result is 1,
    // the code of NT 3.51. After a failed query neither number is used.
    g_versionExOk = FALSE;
    g_version = 0x0A280105;
    EXPECT_EQ(1, ComputeOsVersionCode(FakeGetVersion, FakeGetVersionEx)) << "zeroed fields on the NT line";
    // Fatal on failure, because the next line reads element 0.
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("Error", boxes.Boxes()[0].caption);
}

TEST(MenuPlatform, StartUpDetections) {
    // Read with no MenuPlatformScope around it, so this test sees the detected values as long as
    // other tests have put their changes back.
    const MenuPlatform& p = GetMenuPlatform();
    EXPECT_EQ(ComputeOsVersionCode(::GetVersion, ::GetVersionExA), p.osCode);
    EXPECT_TRUE(p.wine) << "these tests run under Wine";
    EXPECT_TRUE(p.popupMargins) << "Wine keeps a margin inside popups";
    if (p.osCode == QV_OS_WIN98)
        EXPECT_EQ(nullptr, p.gradientFill) << "no GradientFill on Windows 98";
    else
        EXPECT_NE(nullptr, p.gradientFill);
    EXPECT_FALSE(p.remoteSession);
}

// ---------------------------------------------------------------------------

TEST(MenuOptions, StyleSwitchFollowsTheWineRule) {
    menutest::StyleScope styles;
    MenuPlatformScope platform;
    // With wine set, 4 and 2 are stored as 5 and 3; with it clear, 4 stays 4. Setters and getters
    // report the stored number, which is why SetMenuStyle(2) answers 5 although 4 was asked for
    // before.
    platform->wine = TRUE;
    // Leaves no style current, so the first SetMenuStyle has no previous one to report.
    SetCurrentMenuTheme(nullptr);
    EXPECT_EQ(-1, SetMenuStyle(4)) << "no style was current";
    EXPECT_EQ(5, GetMenuStyle());
    EXPECT_EQ(5, SetMenuStyle(2));
    EXPECT_EQ(3, GetMenuStyle());
    // The answer -1 has two meanings, no previous style and a refused number. A caller has to ask
    // GetMenuStyle to tell them apart.
    EXPECT_EQ(-1, SetMenuStyle(12));
    EXPECT_EQ(3, GetMenuStyle()) << "an unknown style changes nothing";
    platform->wine = FALSE;
    EXPECT_EQ(3, SetMenuStyle(4));
    EXPECT_EQ(4, GetMenuStyle());
}

TEST(MenuOptions, SettersReturnThePreviousValue) {
    struct Case {
        const char* name;
        DWORD (*set)(DWORD);
        DWORD (*get)();
    } cases[] = {{"A", SetMenuFlagA, GetMenuFlagA},
                 {"B", SetMenuFlagB, GetMenuFlagB},
                 {"C", SetMenuFlagC, GetMenuFlagC},
                 {"accelerators", SetShowAccelerators, GetShowAccelerators}};
    // The order of calls matters: set(0) reveals the default, and set(1) proves that the 0 was
    // stored and also restores the default for later tests.
    for (const auto& c : cases) {
        EXPECT_EQ(1u, c.set(0)) << c.name << " defaults to 1";
        EXPECT_EQ(0u, c.get()) << c.name;
        EXPECT_EQ(0u, c.set(1)) << c.name;
    }
    LOGFONT saved, lf;
    // Kept for the last line of the test, which restores the default title font. The expectations
    // in between are non-fatal, so that line runs even when one of them fails.
    GetTitleFont(&saved);
    EXPECT_EQ(16, saved.lfHeight);
    EXPECT_EQ(FW_BOLD, saved.lfWeight);
    EXPECT_STREQ("Arial", saved.lfFaceName);
    CFont font;
    // CreatePointFont counts in tenths of a point, so 120 is 12 points.
    font.CreatePointFont(120, "Tahoma");
    SetTitleFont(&font);
    GetTitleFont(&lf);
    EXPECT_STREQ("Tahoma", lf.lfFaceName);
    SetTitleFont(&saved);
}

// ---------------------------------------------------------------------------

const COLORREF kMenu = RGB(10, 20, 30), kMenuBar = RGB(40, 50, 60), kFace = RGB(70, 80, 90),
               kWindow = RGB(200, 210, 220), kHighlight = RGB(0, 0, 128), kCaption = RGB(193, 193, 193);

// Set-up for tests that replace system colours, the platform record and the flat menu setting.
// That setting belongs to the whole session, so SetUp reads it and TearDown writes it back, also
// after a skipped test or a fatal failure.
class MenuColourFixture : public ::testing::Test {
protected:
    // The values differ from one another, so a result tells which system colour was picked.
    qvtest::SysColors colors{{{COLOR_MENU, kMenu},
                              {COLOR_MENUBAR, kMenuBar},
                              {COLOR_BTNFACE, kFace},
                              {COLOR_WINDOW, kWindow},
                              {COLOR_HIGHLIGHT, kHighlight},
                              {COLOR_ACTIVECAPTION, kCaption}}};
    MenuPlatformScope platform;
    // SPI_SETFLATMENU takes the BOOL itself in the pointer argument, not its address, hence the
    // widening through INT_PTR. The last 0 keeps the change out of the user profile.
    void SetFlat(BOOL on) {
        ::SystemParametersInfoA(SPI_SETFLATMENU, 0, reinterpret_cast<PVOID>(static_cast<INT_PTR>(on)), 0);
    }
    // Starts at FALSE, so a system that does not know the query counts as not flat.
    BOOL Flat() {
        BOOL on = FALSE;
        ::SystemParametersInfoA(SPI_GETFLATMENU, 0, &on, 0);
        return on;
    }
    void SetUp() override { savedFlat_ = Flat(); }
    void TearDown() override { SetFlat(savedFlat_); }
    BOOL savedFlat_ = FALSE;
};

using menutest::ThemeOn;

TEST_F(MenuColourFixture, MenuBrushOnlyASolidOneGivesItsColour) {
    CMenu menu;
    menu.CreatePopupMenu();
    CBrush solid;
    solid.CreateSolidBrush(RGB(1, 2, 3));
    MENUINFO mi = {};
    mi.cbSize = sizeof(mi);
    mi.fMask = MIM_BACKGROUND;
    mi.hbrBack = solid;
    ::SetMenuInfo(menu, &mi);
    EXPECT_EQ(Hex(RGB(1, 2, 3)), Hex(GetMenuBackgroundColor(menu)));
    EXPECT_EQ(Hex(RGB(1, 2, 3)), Hex(GetMenuBarColor(menu)));

    CBitmap pattern;
    // CreateBitmap expects rows padded to 16 bits, so each row of 8 pixels takes one WORD.
    WORD bits[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    pattern.CreateBitmap(8, 8, 1, 1, bits);
    CBrush patternBrush;
    patternBrush.CreatePatternBrush(&pattern);
    mi.hbrBack = patternBrush;
    ::SetMenuInfo(menu, &mi);
    // Fixes the fallback: with this code both functions answer COLOR_MENU even when flat menus are
    // on, as the table in the next test shows.
    platform->osCode = QV_OS_NT4;
    EXPECT_EQ(Hex(kMenu), Hex(GetMenuBackgroundColor(menu))) << "a pattern brush is no colour (not black)";
    EXPECT_EQ(Hex(kMenu), Hex(GetMenuBarColor(menu)));
}

// Flat menus turn the background to COLOR_MENUBAR under code XP; the bar takes that colour with
// flat menus or an active theme. Under the older codes both stay COLOR_MENU whatever the switches
// say. The bar face is COLOR_BTNFACE for 2000 and XP but COLOR_MENU for 95 and NT 4.
TEST_F(MenuColourFixture, SystemBranchesByOsCodeFlatMenusAndTheme) {
    platform->isThemeActive = nullptr;
    SetFlat(TRUE);
    // The first two rows differ in the flat setting alone, so they need a system where it can be
    // switched.
    if (!Flat()) GTEST_SKIP() << "flat menus cannot be switched here";
    struct Case {
        int os;
        BOOL flat;
        BOOL theme;
        COLORREF background, bar, face;
    } cases[] = {
        {QV_OS_XP, TRUE, FALSE, kMenuBar, kMenuBar, kFace}, {QV_OS_XP, FALSE, FALSE, kMenu, kMenu, kFace},
        {QV_OS_XP, FALSE, TRUE, kMenu, kMenuBar, kFace},    {QV_OS_WIN95, TRUE, TRUE, kMenu, kMenu, kMenu},
        {QV_OS_NT4, TRUE, FALSE, kMenu, kMenu, kMenu},      {QV_OS_WIN2K, TRUE, TRUE, kMenu, kMenu, kFace},
    };
    for (const auto& c : cases) {
        platform->osCode = c.os;
        platform->isThemeActive = c.theme ? ThemeOn : nullptr;
        SetFlat(c.flat);
        EXPECT_EQ(Hex(c.background), Hex(GetMenuBackgroundColor())) << "os " << c.os << " flat " << c.flat;
        EXPECT_EQ(Hex(c.bar), Hex(GetMenuBarColor())) << "os " << c.os << " theme " << c.theme;
        EXPECT_EQ(Hex(c.face), Hex(GetBarFaceColor())) << "os " << c.os;
    }
}

TEST_F(MenuColourFixture, HighlightByColourCountAndContrast) {
    platform->screenColors = 0;
    GetScreenColorCount();
    EXPECT_EQ(64000, platform->screenColors) << "a true-colour screen reports -1, kept as 64000";
    // With many colours the highlight is 70 percent window and 30 percent highlight: red 140,
    // green 147, blue 154 + 38 = 192. Up to 256 colours the plain window colour is used instead.
    EXPECT_EQ(Hex(MixColor70(kWindow, kHighlight)), Hex(GetHighlightBackColor()));
    platform->screenColors = 20;
    EXPECT_EQ(Hex(kWindow), Hex(GetHighlightBackColor()));
    platform->screenColors = 256;
    EXPECT_EQ(Hex(kWindow), Hex(GetHighlightBackColor()));
    // The count is still 256 here, so this shows that high contrast takes precedence over the
    // colour count.
    platform->highContrast = TRUE;
    EXPECT_EQ(Hex(kHighlight), Hex(GetHighlightBackColor()));
}

// Fake theme data: the caption colour a test chooses.
COLORREF g_themeCaption;
HTHEME WINAPI FakeOpen(HWND, LPCWSTR) {
    return reinterpret_cast<HTHEME>(0x1234);
}
HRESULT WINAPI FakeClose(HTHEME) {
    return 0;
}
// Answers the chosen caption for one property and a fixed grey for the others, so a lookup of the
// wrong property shows up as a wrong mix.
HRESULT WINAPI FakeColor(HTHEME, int, int, int prop, COLORREF* c) {
    *c = prop == 3821 ? g_themeCaption : RGB(240, 240, 240);
    return 0;
}

TEST_F(MenuColourFixture, ThemeColours) {
    platform->osCode = QV_OS_WIN95;
    COLORREF first = 0, second = 0;
    // An old OS code gives the same colour twice, which leaves no gradient to draw.
    GetMenuThemeColors(&first, &second, TRUE);
    EXPECT_EQ(Hex(kMenu), Hex(first));
    EXPECT_EQ(Hex(kMenu), Hex(second));

    platform->osCode = QV_OS_XP;
    platform->isThemeActive = nullptr;
    GetMenuThemeColors(&first, &second, TRUE);
    EXPECT_EQ(Hex(kMenu), Hex(first)) << "no theme library: classic colours";
    EXPECT_EQ(Hex(BlendColor(kMenu, kWindow, 220)), Hex(second));

    // Active theme without a main window: the mix of edge and caption, with
    // the three tuned substitutions.
    platform->isThemeActive = ThemeOn;
    {
        qvtest::SysColors white({{COLOR_WINDOW, RGB(255, 255, 255)}});
        // Guards the substitution checked next, which applies to this exact mix. White darkened by
        // 10 is 245; 70 percent of it and 30 percent of 193 round to 172 + 58 = 230, or 0xE6. As
        // COLORREFs the hex values read blue, green, red.
        ASSERT_EQ(Hex(0xE6E6E6), Hex(MixColor70(DarkenColor(10, RGB(255, 255, 255)), kCaption)));
        GetMenuThemeColors(&first, &second, TRUE);
        EXPECT_EQ(Hex(0xE5D7D7), Hex(first));
        EXPECT_EQ(Hex(LightenColor(100, 0xE5D7D7)), Hex(second));
        // FALSE asks for the dark pair: the same base colour, darkened by 20 for the first and
        // lightened by 200 for the second.
        GetMenuThemeColors(&first, &second, FALSE);
        EXPECT_EQ(Hex(DarkenColor(20, 0xE5D7D7)), Hex(first)) << "dark";
        EXPECT_EQ(Hex(LightenColor(200, 0xE5D7D7)), Hex(second));
    }

    // With a main window the theme's caption colour decides.
    CWinApp app("menu test");
    CWnd main;
    main.CreateEx(0, "STATIC", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    // From here on a main window can be found, and the second colour is lightened by 110 instead
    // of 100.
    app.m_pMainWnd = &main;
    platform->openThemeData = FakeOpen;
    platform->closeThemeData = FakeClose;
    platform->getThemeColor = FakeColor;
    platform->themeFunctionsBound = TRUE;
    const struct {
        COLORREF caption, first;
    } tuned[] = {{0x86B8AA, 0xAADADA}, {0xBEA3A4, 0xE5D7D7}, {0xE55400, 0xF5C2A3}};
    for (const auto& t : tuned) {
        g_themeCaption = t.caption;
        GetMenuThemeColors(&first, &second, TRUE);
        EXPECT_EQ(Hex(t.first), Hex(first)) << "caption " << Hex(t.caption);
        EXPECT_EQ(Hex(LightenColor(110, t.first)), Hex(second));
        EXPECT_EQ(Hex(t.first), Hex(GetThemeBaseColor()));
    }
    // Must come before DestroyWindow: MFC posts a quit message when the window in m_pMainWnd is
    // destroyed, and a later test's message loop would receive it.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

// ---------------------------------------------------------------------------

TEST(MenuBitmaps, LoadBitmapResourceByIdByNameAndMissing) {
    struct Case {
        const char* what;
        LPCTSTR name;
        bool found;
        int colors;
    } cases[] = {
        {"id, 4 bits", MAKEINTRESOURCE(IDB_C16), true, 16},
        {"string name of a 4-bit bitmap", "NAMEDC16", true, 16},
        {"string name of a 24-bit bitmap", "STRIPBAR", true, 0},
        {"missing id", MAKEINTRESOURCE(IDB_MISSING), false, 0},
        {"missing name", "NOSUCHBITMAP", false, 0},
    };
    for (const auto& c : cases) {
        // A start value that no case expects, so the 0 of the missing bitmaps must have been
        // written by the call.
        int colors = 99;
        HBITMAP b = LoadBitmapResource(c.name, nullptr, &colors);
        EXPECT_EQ(c.found, b != nullptr) << c.what;
        EXPECT_EQ(c.colors, colors) << c.what;
        // The caller owns the bitmap it gets.
        if (b) ::DeleteObject(b);
    }
}

TEST(MenuBitmaps, DibColourCount) {
    struct Case {
        WORD bits;
        DWORD used;
        int colors;
    } cases[] = {{1, 0, 2}, {4, 0, 16}, {8, 0, 256}, {24, 0, 0}, {32, 0, 0}, {8, 5, 5}};
    // A nonzero biClrUsed wins; otherwise up to 8 bits give 1 << bits, and 24 and 32 bits give 0
    // because they need no colour table.
    for (const auto& c : cases) {
        BITMAPINFOHEADER h = {};
        h.biSize = sizeof(h);
        h.biBitCount = c.bits;
        h.biClrUsed = c.used;
        EXPECT_EQ(c.colors, GetDibColorCount(&h)) << c.bits << " bits, " << c.used << " used";
    }
    int colors = 0;
    HBITMAP b = LoadBitmapResource(MAKEINTRESOURCE(IDB_C8USED), nullptr, &colors);
    EXPECT_EQ(5, colors) << "biClrUsed of a resource";
    ::DeleteObject(b);
}

TEST(MenuPlatform, LastErrorBox) {
    menutest::BoxScope boxes;
    ::SetLastError(0);
    // Takes its input from the thread's last error, so no other API call may come between
    // SetLastError and this one.
    ShowLastErrorBox();
    EXPECT_EQ(0u, boxes.Count()) << "last error 0 shows nothing";

    ::SetLastError(ERROR_FILE_NOT_FOUND);
    ShowLastErrorBox();
    ::SetLastError(0x2FFFFFFF);
    // Bit 29 is set in 0x2FFFFFFF, which marks application-defined codes. The system has no text
    // for it, so the fallback message appears.
    ShowLastErrorBox();
    auto shown = boxes.Boxes();
    ASSERT_EQ(2u, shown.size());
    // The expected text comes from the system itself because it depends on the installed language.
    // It is compared untrimmed.
    char system[256] = "";
    ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     ERROR_FILE_NOT_FOUND, 0x400, system, sizeof(system), nullptr);
    EXPECT_EQ(system, shown[0].text);
    EXPECT_FALSE(shown[0].text.empty());
    EXPECT_EQ("Error", shown[0].caption);
    EXPECT_EQ(UINT(MB_ICONINFORMATION), shown[0].type);
    EXPECT_EQ("Error message 0x2fffffff not found", shown[1].text);
    EXPECT_EQ("Error", shown[1].caption);
}

TEST(MenuPlatform, MenuTimerIds) {
    // SetTimer accepts a null window and then makes a thread timer with an id of its own;
    // SetMenuTimer has to answer 0 instead.
    EXPECT_EQ(0u, SetMenuTimer(nullptr, 100));
    HWND w = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(31u, SetMenuTimer(w, 100));
    EXPECT_EQ(31u, SetMenuTimer(w, 100)) << "an existing timer 31 is replaced";
    ::DestroyWindow(w);
    EXPECT_EQ(0u, SetMenuTimer(w, 100)) << "a destroyed window";
}

}  // namespace
