// The draw styles on synthesised owner-draw records.
#include "menu/newmenu.h"
#include "menu_fixture.h"
#include "menu_test_res.h"
#include "qvtest/capture.h"
#include "qvtest/pump.h"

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
    void Draw(HDC dc, int i, UINT state, RECT r) {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_MENU;
        dis.itemID = static_cast<UINT>(menu.GetRecord(i)->m_nID);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hwndItem = reinterpret_cast<HWND>(menu.m_hMenu);
        dis.hDC = dc;
        dis.rcItem = r;
        dis.itemData = reinterpret_cast<ULONG_PTR>(menu.GetRecord(i));
        menu.DrawItem(&dis);
    }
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

TEST_F(StyleFixture, Gallery) {
    HWND w = ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE | WS_BORDER, 10, 10, 5 * 170 + 10,
                               10 * 26 + 10, nullptr, nullptr, nullptr, nullptr);
    qvtest::PumpPending();
    HDC dc = ::GetDC(w);
    RECT all = {0, 0, 5 * 170 + 10, 10 * 26 + 10};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    struct Column {
        int item;
        UINT state;
    } columns[] = {{0, 0}, {0, ODS_SELECTED}, {1, ODS_GRAYED}, {3, ODS_CHECKED}, {2, 0}};
    for (int style = 0; style < 10; ++style) {
        styles.Use(style);
        for (int c = 0; c < 5; ++c) {
            RECT r = {5 + c * 170, 5 + style * 26, 5 + c * 170 + 160, 5 + style * 26 + (columns[c].item == 2 ? 9 : 22)};
            Draw(dc, columns[c].item, columns[c].state, r);
        }
    }
    ::ReleaseDC(w, dc);
    EXPECT_FALSE(qvtest::SaveScreenshot(w, "menu_styles_gallery").empty());
    ::DestroyWindow(w);
}

}  // namespace
