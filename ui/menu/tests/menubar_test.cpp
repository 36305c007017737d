// Menu-bar items of the gradient and themed flat styles on a frame window:
// the menu's own background brush lined up with the window, the gradients of
// hot and open items, the grey text of palette screens, and labels that turn
// with a vertical bar.
#include "frames_test_res.h"
#include "menu/newframes.h"
#include "menu_fixture.h"
#include "qvtest/capture.h"
#include "qvtest/pump.h"

#include <algorithm>
#include <cstdlib>
#include <string>

using menutest::Hex;

namespace {

const COLORREF kBarMenu = RGB(200, 160, 120), kBarWindow = RGB(255, 255, 255), kBarGray = RGB(150, 150, 150),
               kBarText = RGB(0, 0, 0);
const UINT kBarOpen = 0x800;    // the item's popup is open
const UINT kVertical = 0x8000;  // the item sits on a vertical bar

// The colour of the test's background pattern at window pixel (x, y): every
// pixel of one 16 x 8 tile differs, so a pattern that starts anywhere but at
// the window's corner shows.
COLORREF PatternAt(int x, int y) {
    return RGB(184 + 4 * (x % 16), 150 + 6 * (y % 8), 120);
}

bool Near(COLORREF a, COLORREF b, int tolerance) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

class MenuBarFrame : public ::testing::Test {
protected:
    qvtest::SysColors colors{{{COLOR_MENU, kBarMenu},
                              {COLOR_MENUBAR, kBarMenu},
                              {COLOR_WINDOW, kBarWindow},
                              {COLOR_HIGHLIGHT, RGB(49, 106, 197)},
                              {COLOR_BTNFACE, RGB(212, 208, 200)},
                              {COLOR_MENUTEXT, kBarText},
                              {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
                              {COLOR_GRAYTEXT, kBarGray}}};
    MenuPlatformScope platform;
    menutest::StyleScope styles;
    CNewFrameWnd* frame = nullptr;
    HBITMAP tile = nullptr;
    HBRUSH pattern = nullptr;
    RECT window = {};
    RECT items[4] = {};

    void SetUp() override {
        platform->screenColors = 64000;
        platform->highContrast = FALSE;
        platform->isThemeActive = nullptr;
        HDC screen = ::GetDC(nullptr);
        tile = ::CreateCompatibleBitmap(screen, 16, 8);
        ::ReleaseDC(nullptr, screen);
        HDC dc = ::CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(dc, tile);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                ::SetPixelV(dc, x, y, PatternAt(x, y));
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        pattern = ::CreatePatternBrush(tile);
    }
    void TearDown() override {
        Close();
        ::DeleteObject(pattern);
        ::DeleteObject(tile);
    }

    // A frame in that style whose menu bar holds File, Edit, View and Help.
    void Open(int style) {
        styles.Use(style);
        auto* made = new CNewFrameWnd;
        // A frame that fails to load has ended its object already.
        ASSERT_TRUE(made->LoadFrame(IDR_FRAME, WS_OVERLAPPEDWINDOW));
        frame = made;
        for (const char* text : {"&View", "&Help"})
            ASSERT_NE(nullptr, frame->m_DefaultNewMenu.AddODPopup(text));
        frame->MoveWindow(60, 50, 320, 160);
        frame->ShowWindow(SW_SHOW);
        Repaint();
    }
    void Close() {
        if (frame) frame->DestroyWindow();
        frame = nullptr;
    }
    // The menu's own background brush: the test's pattern.
    void UsePattern() {
        MENUINFO mi = {};
        mi.cbSize = sizeof(mi);
        mi.fMask = MIM_BACKGROUND;
        mi.hbrBack = pattern;
        ASSERT_TRUE(::SetMenuInfo(frame->m_DefaultNewMenu.m_hMenu, &mi));
        Repaint();
    }
    // The system draws the whole bar again; the item rectangles in window coordinates.
    void Repaint() {
        frame->DrawMenuBar();
        frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ERASE);
        qvtest::PumpPending();
        frame->GetWindowRect(&window);
        for (UINT i = 0; i < 4; ++i) {
            ASSERT_TRUE(::GetMenuItemRect(*frame, frame->m_DefaultNewMenu.m_hMenu, i, &items[i]));
            ::OffsetRect(&items[i], -window.left, -window.top);
        }
    }
    // Item 0 hot, item 1 open, the others as the system drew them.
    void HotAndOpen() {
        ASSERT_TRUE(RedrawMenuBarItem(frame, &frame->m_DefaultNewMenu, 0, ODS_HOTLIGHT));
        ASSERT_TRUE(RedrawMenuBarItem(frame, &frame->m_DefaultNewMenu, 1, ODS_SELECTED | kBarOpen));
    }
    // A frame of that style with item 0 hot and item 1 open, first in the
    // style's own look (kept as a screenshot), then on the test's pattern,
    // which the plain items 2 and 3 must show lined up with the window; the
    // capture of the latter.
    qvtest::Capture ShowBar(int style) {
        Open(style);
        if (HasFatalFailure()) return {};
        HotAndOpen();
        const std::string name = "menubar_style" + std::to_string(style);
        qvtest::SaveScreenshot(*frame, name);
        UsePattern();
        HotAndOpen();
        qvtest::SaveScreenshot(*frame, name + "_brush");
        qvtest::Capture c = qvtest::CaptureWindow(*frame);
        for (int y : {items[2].top + 1, items[2].bottom - 2})
            EXPECT_EQ("", PatternBreaks(c, y, items[2].left, items[3].right)) << "plain items";
        return c;
    }
    // Where row y of the capture leaves the pattern between x0 and x1: "" when nowhere.
    static std::string PatternBreaks(const qvtest::Capture& c, int y, int x0, int x1) {
        int wrong = 0;
        std::string first;
        for (int x = x0; x < x1; ++x) {
            if (c.At(x, y) == PatternAt(x, y)) continue;
            if (!wrong++)
                first = "at " + std::to_string(x) + "," + std::to_string(y) + " want " +
                        Hex(PatternAt(x, y)) + ", got " + Hex(c.At(x, y));
        }
        return wrong ? std::to_string(wrong) + " pixels off the pattern, first " + first : "";
    }
    static int Count(const qvtest::Capture& c, const RECT& r, COLORREF colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += c.At(x, y) == colour;
        return n;
    }
};

// Styles 6/7: a hot or open bar item is a vertical gradient of the menu
// colour inside its raised or sunken edge; a plain item shows the menu's own
// brush, lined up with the window, so neighbouring items join without a seam.
TEST_F(MenuBarFrame, GradientStylesHotOpenAndPlainBarItems) {
    const COLORREF top = LightenColor(30, kBarMenu), bottom = DarkenColor(30, kBarMenu);
    const COLORREF light = LightenColor(60, kBarMenu), dark = DarkenColor(60, kBarMenu);
    for (int style : {6, 7}) {
        SCOPED_TRACE(testing::Message() << "style " << style);
        qvtest::Capture c = ShowBar(style);
        ASSERT_FALSE(c.Empty());
        struct Lit {
            const RECT& r;
            COLORREF topEdge, bottomEdge;
            const char* what;
        } lit[] = {{items[0], light, dark, "hot"}, {items[1], dark, light, "open"}};
        for (const Lit& l : lit) {
            int x = l.r.left + 2;
            EXPECT_EQ(Hex(l.topEdge), Hex(c.At(x, l.r.top))) << l.what << ": top edge";
            EXPECT_EQ(Hex(l.bottomEdge), Hex(c.At(x, l.r.bottom - 1))) << l.what << ": bottom edge";
            COLORREF high = c.At(x, l.r.top + 1), low = c.At(x, l.r.bottom - 2);
            EXPECT_TRUE(Near(high, top, 4))
                << l.what << ": gradient starts at " << Hex(top) << ", got " << Hex(high);
            EXPECT_TRUE(Near(low, bottom, 4))
                << l.what << ": gradient ends at " << Hex(bottom) << ", got " << Hex(low);
        }
        Close();
    }
}

// Styles 8/9: the menu's own brush under every bar item, lined up with the
// window; a hot or open item covers all of it but the 4 pixels at its right,
// where the open item casts its shade on the brush.
TEST_F(MenuBarFrame, ThemedFlatStylesShowTheMenuBrushUnderBarItems) {
    for (int style : {8, 9}) {
        SCOPED_TRACE(testing::Message() << "style " << style);
        qvtest::Capture c = ShowBar(style);
        ASSERT_FALSE(c.Empty());
        const RECT& hot = items[0];
        EXPECT_EQ("", PatternBreaks(c, hot.top + 8, hot.right - 4, hot.right)) << "beside the hot item";
        const RECT& open = items[1];
        EXPECT_EQ("", PatternBreaks(c, open.top + 2, open.right - 4, open.right))
            << "above the open item's shade";
        int y = open.top + 10, x = open.right - 1;
        EXPECT_EQ(Hex(DarkenColor(30, PatternAt(x, y))), Hex(c.At(x, y))) << "the shade darkens the brush";
        Close();
    }
}

// Styles 8/9 draw grey bar text (grayed items, an inactive bar) in the base
// colour, 10% darker than the window, on palette screens of 256 colours or
// fewer, and in the grey-text colour above that.
TEST_F(MenuBarFrame, ThemedFlatGreyBarTextOnPaletteScreens) {
    const COLORREF base = DarkenColor(10, kBarWindow);
    struct Case {
        int style;
        int colors;
        COLORREF ink, notInk;
    } cases[] = {
        {8, 256, base, kBarGray},
        {9, 16, base, kBarGray},
        {8, 64000, kBarGray, base},
        {9, 257, kBarGray, base},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "style " << k.style << ", " << k.colors << " colours");
        platform->screenColors = k.colors;
        ASSERT_NO_FATAL_FAILURE(Open(k.style));
        ::EnableMenuItem(frame->m_DefaultNewMenu.m_hMenu, 2, MF_BYPOSITION | MF_GRAYED);
        UsePattern();
        ASSERT_TRUE(RedrawMenuBarItem(frame, &frame->m_DefaultNewMenu, 0, ODS_INACTIVE));
        qvtest::Capture c = qvtest::CaptureWindow(*frame);
        struct Grey {
            const RECT& r;
            const char* what;
        } greys[] = {{items[0], "inactive bar"}, {items[2], "grayed item"}};
        for (const Grey& g : greys) {
            EXPECT_GT(Count(c, g.r, k.ink), 10) << g.what << " in " << Hex(k.ink);
            EXPECT_EQ(0, Count(c, g.r, k.notInk)) << g.what << " not in " << Hex(k.notInk);
        }
        Close();
    }
}

// A label on a vertical bar runs down the item, centred across it, whatever
// the style.
TEST_F(MenuBarFrame, VerticalBarLabelsTurnWithTheBar) {
    ASSERT_NO_FATAL_FAILURE(Open(6));
    CNewMenuItemData* file = frame->m_DefaultNewMenu.GetRecord(0);
    ASSERT_NE(nullptr, file);
    const RECT item = {40, 10, 64, 90};
    menutest::Surface gallery(10 * 30, 100, RGB(255, 255, 255));
    for (int style = 0; style < 10; ++style) {
        SCOPED_TRACE(testing::Message() << "style " << style);
        styles.Use(style);
        menutest::Surface s(100, 100, RGB(255, 255, 255));
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_MENU;
        dis.itemID = static_cast<UINT>(file->m_nID);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = kVertical;
        dis.hwndItem = reinterpret_cast<HWND>(frame->m_DefaultNewMenu.m_hMenu);
        dis.hDC = s.dc;
        dis.rcItem = item;
        dis.itemData = reinterpret_cast<ULONG_PTR>(file);
        frame->SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
        RECT ink = {100, 100, -1, -1};
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (s.At(x, y) == kBarText) {
                    ink.left = std::min<LONG>(ink.left, x);
                    ink.top = std::min<LONG>(ink.top, y);
                    ink.right = std::max<LONG>(ink.right, x + 1);
                    ink.bottom = std::max<LONG>(ink.bottom, y + 1);
                }
        std::string where = "ink (" + std::to_string(ink.left) + "," + std::to_string(ink.top) + ")-(" +
                            std::to_string(ink.right) + "," + std::to_string(ink.bottom) + ")";
        ASSERT_LT(ink.left, ink.right) << "no label drawn";
        EXPECT_TRUE(ink.left >= item.left && ink.right <= item.right && ink.top >= item.top &&
                    ink.bottom <= item.bottom)
            << where << " leaves the item";
        EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left) << where << ": the label runs down";
        EXPECT_NEAR((item.left + item.right) / 2, (ink.left + ink.right) / 2, 3)
            << where << ": centred across";
        ::BitBlt(gallery.dc, style * 30 + 3, 0, 24, 100, s.dc, item.left, 0, SRCCOPY);
    }
    const char* dir = getenv("QV_SCREENSHOT_DIR");
    qvtest::SaveBmp(qvtest::CaptureDC(gallery.dc, 0, 0, 10 * 30, 100),
                    std::string(dir ? dir : "screenshots") + "/menubar_vertical_labels.bmp");
}

}  // namespace
