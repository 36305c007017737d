// CNewToolBar: set-up, layout, the painters of the four looks, drop-down menus.
#include "frames_test_res.h"
#include "menu/newframes.h"
#include "menu/newtoolbar.h"
#include "menu_fixture.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/pump.h"

namespace {

using menutest::Hex;

// A frame with an owner-drawn menu bar and the toolbar docked at its top.
struct BarFrame {
    // The frame is on the heap because an MFC frame window deletes itself once its window is
    // destroyed. The bar is a plain member and lives as long as this struct.
    CNewFrameWnd* frame = new CNewFrameWnd;
    CNewToolBar bar;
    // The order matters: the bar needs the frame as parent, LoadToolBar needs the bar's window,
    // and RecalcLayout can place the bar only after the frame has its size. Callers choose the
    // style beforehand, so that set-up and painting both run under it.
    explicit BarFrame(DWORD barStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER) {
        frame->LoadFrame(IDR_FRAME, WS_OVERLAPPEDWINDOW);
        bar.CreateEx(frame, TBSTYLE_FLAT, barStyle);
        bar.LoadToolBar(IDR_FRAME);
        frame->MoveWindow(30, 30, 360, 160);
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        Repaint();
    }
    void Repaint() {
        // RDW_FRAME includes the non-client area, where the gripper is drawn, and the two "now"
        // flags make the painting finish before the call returns, so a capture that follows sees
        // current pixels.
        bar.RedrawWindow(nullptr, nullptr,
                         RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW | RDW_ERASENOW);
        qvtest::PumpPending();
    }
    // The bar's window goes first, while its parent still exists. There is no delete for the
    // frame, since destroying its window already frees the object.
    ~BarFrame() {
        bar.DestroyWindow();
        frame->DestroyWindow();
    }
};

// Rebuilds the expected colours from the same bitmap resource, then draws image 0 of the normal
// and the disabled list on a coloured ground and compares pixels. Last, a failed load must leave
// the lists untouched.
TEST(NewToolBarSetup, ImagesMaskedByTopLeftPixelWithTintedDisabledCopies) {
    menutest::StyleScope styles;
    styles.Use(2);
    BarFrame f;
    ASSERT_EQ(3, f.bar.m_ImageList.GetImageCount());
    ASSERT_EQ(3, f.bar.m_DisabledImageList.GetImageCount());
    int colors = 0;
    CBitmap bitmap;
    // Attach hands the bitmap to the local object, which deletes it at the end of the scope.
    bitmap.Attach(LoadBitmapResource(MAKEINTRESOURCE(IDR_FRAME), nullptr, &colors));
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap* old = mem.SelectObject(&bitmap);
    const COLORREF mask = mem.GetPixel(0, 0);
    // A pixel of image 0 that is not the mask colour.
    int px = -1, py = -1;
    // Scans image 0 row by row and stops both loops at the first hit, because px turns
    // non-negative. If the image held nothing but the mask colour, px would stay -1 and the
    // assertion below would end the test.
    for (int y = 0; y < 15 && px < 0; ++y)
        for (int x = 0; x < 16 && px < 0; ++x)
            if (mem.GetPixel(x, y) != mask) px = x, py = y;
    // A bitmap can be selected into one device context at a time, so it is released before other
    // code works on it.
    mem.SelectObject(old);
    ASSERT_GE(px, 0);

    // The odd ground colour is unlikely to occur in the image, so finding it again after drawing
    // means the pixel was left transparent.
    menutest::Surface normal(16, 15, RGB(7, 8, 9));
    ::ImageList_Draw(f.bar.m_ImageList.GetSafeHandle(), 0, normal.dc, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(RGB(7, 8, 9), normal.At(0, 0)) << "the top-left colour is transparent";
    EXPECT_NE(RGB(7, 8, 9), normal.At(px, py));

    COLORREF tint = LightenColor(115, GetBarFaceColor());
    // The tinting works on the same bitmap that was scanned above, so px and py still point at a
    // pixel of the picture and its new colour is the expected one.
    MakeTintedGrayBitmap(&bitmap, 110, tint);
    old = mem.SelectObject(&bitmap);
    const COLORREF grey = mem.GetPixel(px, py);
    mem.SelectObject(old);
    menutest::Surface disabled(16, 15, RGB(7, 8, 9));
    ::ImageList_Draw(f.bar.m_DisabledImageList.GetSafeHandle(), 0, disabled.dc, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(grey, disabled.At(px, py))
        << Hex(disabled.At(px, py)) << " expected the tinted grey " << Hex(grey);
    EXPECT_EQ(RGB(7, 8, 9), disabled.At(0, 0)) << "the tinted copy keeps its mask";

    // The handle is compared as well as the count, because a rebuilt list could hold three images
    // too.
    HIMAGELIST before = f.bar.m_ImageList.GetSafeHandle();
    EXPECT_FALSE(f.bar.LoadToolBar(IDR_BARNOBMP)) << "the base fails without its bitmap";
    EXPECT_EQ(before, f.bar.m_ImageList.GetSafeHandle()) << "the lists stay as they were";
    EXPECT_EQ(3, f.bar.m_ImageList.GetImageCount());
}

TEST(NewToolBarSetup, DropDownButton) {
    BarFrame f;
    EXPECT_FALSE(f.bar.SetDropDownButton(ID_FR_NONE)) << "not on the bar";
    ASSERT_TRUE(f.bar.SetDropDownButton(ID_FR_SAVE));
    UINT id, style;
    int image;
    // For an MFC toolbar the style value packs two things: button styles in the low word and
    // button states in the high word. The checks below split it that way.
    f.bar.GetButtonInfo(f.bar.CommandToIndex(ID_FR_SAVE), id, style, image);
    EXPECT_TRUE(LOWORD(style) & TBSTYLE_DROPDOWN);
    // Compared for equality, so turning the button into a drop-down must leave it enabled with no
    // other state bit set.
    EXPECT_EQ(TBSTATE_ENABLED, HIWORD(style));
    EXPECT_TRUE(f.bar.SendMessage(TB_GETEXTENDEDSTYLE) & TBSTYLE_EX_DRAWDDARROWS);
}

// Each case inserts a fresh combo box, checks the separator that holds its place, and removes both
// again. The inside case also goes through a vertical and a horizontal dock.
TEST(NewToolBarSetup, InsertControlPlacesAndDocks) {
    CWnd unmade;
    BarFrame f;
    EXPECT_FALSE(f.bar.InsertControl(0, &unmade)) << "a control without a window";
    // Taken before any insertion. It stays the right expected index for the end cases because
    // every pass deletes the button it added.
    const int count = static_cast<int>(f.bar.SendMessage(TB_BUTTONCOUNT));
    struct Case {
        int index;
        int expected;
        const char* what;
    } cases[] = {{-1, count, "negative: at the end"}, {99, count, "past the end"}, {1, 1, "inside"}};
    for (const Case& c : cases) {
        CComboBox combo;
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 70, 100), &f.bar,
                                 ID_FR_COMBO));
        ASSERT_TRUE(f.bar.InsertControl(c.index, &combo)) << c.what;
        // The separator is found by the combo box's id, so the two must share it.
        const int at = f.bar.CommandToIndex(ID_FR_COMBO);
        EXPECT_EQ(c.expected, at) << c.what;
        UINT id, style;
        int width;
        // For a separator the last value is its width in pixels, not an image index.
        f.bar.GetButtonInfo(at, id, style, width);
        EXPECT_TRUE(LOWORD(style) & TBSTYLE_SEP) << c.what;
        EXPECT_EQ(70, width) << c.what << ": the separator is as wide as the control";
        if (c.index == 1) {
            // LM_COMMIT makes the bar apply the layout; without it the call would only work out a
            // size.
            f.bar.CalcDynamicLayout(-1, LM_VERTDOCK | LM_COMMIT);
            EXPECT_FALSE(combo.IsWindowVisible()) << "vertical dock hides the control";
            EXPECT_TRUE(f.bar.SendMessage(TB_GETSTATE, ID_FR_COMBO) & TBSTATE_HIDDEN) << "and its place";
            f.bar.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
            EXPECT_TRUE(combo.IsWindowVisible()) << "horizontal dock shows it";
            RECT item, cr;
            f.bar.GetItemRect(at, &item);
            ::InflateRect(&item, -1, -1);
            combo.GetWindowRect(&cr);
            f.bar.ScreenToClient(&cr);
            EXPECT_EQ(item.left, cr.left);
            // Half of the spare height goes above the control. With an item top of 3, an item
            // height of 20 and a control height of 14, the control starts at 3 + 6 / 2 = 6.
            EXPECT_EQ(item.top + (item.bottom - item.top - (cr.bottom - cr.top)) / 2, cr.top) << "centred";
        }
        // Restores the button count for the next case, and removes the place before its control is
        // destroyed.
        f.bar.SendMessage(TB_DELETEBUTTON, at);
        combo.DestroyWindow();
    }
}

// ---------------------------------------------------------------------------
// Painting

using menutest::ThemeOff;
using menutest::ThemeOn;

// Paints one button face per row into a memory surface and probes a single pixel. The bar has no
// window here, so the result depends on the look, the theme answer and the state passed in.
TEST(NewToolBarPaint, FaceTablePerLook) {
    // The system colours are replaced by values that differ from each other, so a painter that
    // picks the wrong one is caught, whatever scheme the machine uses.
    qvtest::SysColors look({{COLOR_HIGHLIGHT, RGB(10, 36, 106)},
                            {COLOR_HIGHLIGHTTEXT, RGB(250, 250, 240)},
                            {COLOR_BTNSHADOW, RGB(128, 120, 110)},
                            {COLOR_WINDOWTEXT, RGB(0, 0, 1)},
                            {COLOR_GRAYTEXT, RGB(140, 140, 141)}});
    menutest::StyleScope styles;
    MenuPlatformScope platform;
    platform->screenColors = 64000;
    CNewToolBar bar;
    const COLORREF h = RGB(10, 36, 106);
    struct Case {
        int style;
        QvIsThemeActiveFn theme;
        UINT state;
        POINT probe;
        // A function instead of a value, because the expected colour may depend on the look, which
        // is chosen only inside the loop, after the table has been built.
        COLORREF (*expected)();
        const char* what;
    };
    // Lambdas that convert to plain function pointers cannot capture, so the highlight colour they
    // need is static.
    static COLORREF hl;
    hl = h;
    // On the 23 by 22 face, (0, 0) and (22, 21) are opposite corners and hit the frame, while (11,
    // 11) hits the fill. Literal colours are in COLORREF order, blue first: 0x840204 is red 4,
    // green 2, blue 132.
    const Case cases[] = {
        {0, nullptr, CDIS_HOT, {0, 0}, [] { return RGB(250, 250, 240); }, "classic hot: raised"},
        {0,
         nullptr,
         CDIS_HOT,
         {22, 21},
         [] { return RGB(128, 120, 110); },
         "classic hot: raised, bottom right"},
        {0,
         nullptr,
         CDIS_HOT | CDIS_SELECTED,
         {0, 0},
         [] { return RGB(128, 120, 110); },
         "classic pressed: sunken"},
        {0, nullptr, CDIS_CHECKED, {0, 0}, [] { return RGB(128, 120, 110); }, "classic checked: sunken"},
        {0,
         nullptr,
         CDIS_INDETERMINATE,
         {0, 0},
         [] { return RGB(128, 120, 110); },
         "classic menu open: sunken"},
        {2, nullptr, CDIS_HOT, {11, 11}, [] { return GetHighlightBackColor(); }, "flat hot: fill"},
        {2, nullptr, CDIS_HOT, {0, 0}, [] { return hl; }, "flat hot: frame"},
        {2, nullptr, CDIS_CHECKED, {11, 11}, [] { return GetHighlightBackColor(); }, "flat checked as hot"},
        {2,
         nullptr,
         CDIS_INDETERMINATE,
         {11, 11},
         [] { return MixColor86(GetMenuBarColor(nullptr), ::GetSysColor(COLOR_WINDOW)); },
         "flat menu open: fill"},
        {2,
         nullptr,
         CDIS_INDETERMINATE,
         {0, 0},
         [] { return DarkenColor(128, GetMenuBarColor(nullptr)); },
         "flat menu open: frame"},
        {6, nullptr, CDIS_CHECKED, {11, 11}, [] { return LightenColor(60, hl); }, "gradient checked: fill"},
        {6, nullptr, CDIS_HOT, {0, 0}, [] { return DarkenColor(60, hl); }, "gradient hot: frame"},
        {8, ThemeOn, CDIS_HOT, {0, 0}, [] { return COLORREF(0x840204); }, "themed hot: pen"},
        {8, ThemeOn, CDIS_CHECKED, {11, 11}, [] { return COLORREF(0xC2EEFF); }, "themed checked: fill"},
        {8,
         ThemeOff,
         CDIS_HOT,
         {11, 11},
         [] { return GetHighlightBackColor(); },
         "themed without a theme: flat"},
    };
    for (const Case& c : cases) {
        styles.Use(c.style);
        // Set for every row, null included, so no row inherits the theme answer of the one before
        // it.
        platform->isThemeActive = c.theme;
        menutest::Surface s(23, 22, RGB(1, 2, 3));
        bar.DrawButtonFace(&s.dc, RECT{0, 0, 23, 22}, c.state, FALSE);
        EXPECT_EQ(c.expected(), s.At(c.probe.x, c.probe.y))
            << c.what << ": " << Hex(s.At(c.probe.x, c.probe.y)) << " expected " << Hex(c.expected());
    }
}

// Draws a face with its arrow part, once enabled and once disabled, and counts ink pixels line by
// line.
TEST(NewToolBarPaint, DropDownArrowLines) {
    qvtest::SysColors look({{COLOR_WINDOWTEXT, RGB(0, 0, 1)}, {COLOR_GRAYTEXT, RGB(140, 140, 141)}});
    menutest::StyleScope styles;
    styles.Use(2);
    CNewToolBar bar;
    for (UINT state : {0u, UINT(CDIS_DISABLED)}) {
        menutest::Surface s(36, 22, RGB(1, 2, 3));
        bar.DrawButtonFace(&s.dc, RECT{0, 0, 36, 22}, state, TRUE);
        const COLORREF ink = state ? RGB(140, 140, 141) : RGB(0, 0, 1);
        // The arrow part is x 23..35, its centre (29, 11).
        EXPECT_EQ(5, s.Count(ink, RECT{20, 10, 36, 11})) << "top line, five pixels";
        // The bottom of a RECT is exclusive, so each count covers exactly one pixel row.
        EXPECT_EQ(3, s.Count(ink, RECT{20, 11, 36, 12})) << "middle line";
        EXPECT_EQ(1, s.Count(ink, RECT{20, 12, 36, 13})) << "tip";
        // Counts alone would accept an arrow drawn too far left or right. Five pixels from x 27
        // end at 31, which puts the tip at 29, and these two probes pin both points.
        EXPECT_EQ(ink, s.At(27, 10));
        EXPECT_EQ(ink, s.At(29, 12));
    }
}

// Uses real docked bars, since background and separators are painted by the control itself. The
// look is set before each frame is built.
TEST(NewToolBarPaint, BackgroundSeparatorAndGripperPerLook) {
    qvtest::SysColors look({{COLOR_3DLIGHT, RGB(230, 220, 210)}, {COLOR_3DDKSHADOW, RGB(30, 20, 10)}});
    menutest::StyleScope styles;
    MenuPlatformScope platform;
    platform->screenColors = 64000;
    for (int style : {0, 2}) {
        styles.Use(style);
        BarFrame f;
        qvtest::Capture c = qvtest::CaptureClient(f.bar);
        ASSERT_FALSE(c.Empty());
        const COLORREF back =
            style == 0 ? RGB(230, 220, 210) : MixColor86(GetBarFaceColor(), ::GetSysColor(COLOR_WINDOW));
        // Five pixels right of the last button there is only bar background.
        RECT last;
        f.bar.GetItemRect(f.bar.SendMessage(TB_BUTTONCOUNT) - 1, &last);
        EXPECT_EQ(back, c.At(last.right + 5, 5))
            << "style " << style << ": background " << Hex(c.At(last.right + 5, 5));
        RECT sep;
        // Button 1 is a separator in this toolbar. Its dark line is expected one pixel left of the
        // middle: for an item from 23 to 31 that is 54 / 2 - 1 = 26.
        f.bar.GetItemRect(1, &sep);
        const int x = (sep.left + sep.right) / 2 - 1, y = (sep.top + sep.bottom) / 2;
        const COLORREF dark = style == 0 ? RGB(30, 20, 10) : DarkenColor(40, GetBarFaceColor());
        EXPECT_EQ(dark, c.At(x, y)) << "style " << style << ": separator " << Hex(c.At(x, y));
        if (style == 2) {
            // The gripper lies outside the client area, so this needs a capture of the whole
            // window, with coordinates counted from the window's corner.
            qvtest::Capture w = qvtest::CaptureWindow(f.bar);
            const COLORREF grip = DarkenShadowColor(GetBarFaceColor());
            EXPECT_EQ(grip, w.At(5, f.bar.m_cyTopBorder + 4))
                << "flat gripper line " << Hex(w.At(5, f.bar.m_cyTopBorder + 4));
        }
    }
}

// Checks the looks that paint a gradient behind a docked bar. The theme query answers no
// throughout, so the themed look has to derive its colours from system colours, here the replaced
// active caption.
TEST(NewToolBarPaint, DockedGradientAndThemedBars) {
    qvtest::SysColors look({{COLOR_3DLIGHT, RGB(230, 220, 210)},
                            {COLOR_3DDKSHADOW, RGB(30, 20, 10)},
                            {COLOR_ACTIVECAPTION, RGB(40, 90, 200)}});
    menutest::StyleScope styles;
    MenuPlatformScope platform;
    platform->screenColors = 64000;
    platform->isThemeActive = ThemeOff;
    for (int style : {6, 8}) {
        styles.Use(style);
        BarFrame f;
        const COLORREF c = GetMenuBackgroundColor(nullptr);
        qvtest::Capture w = qvtest::CaptureWindow(f.bar);
        ASSERT_FALSE(w.Empty());
        // The closing line under a docked bar; without a theme the themed look has no fourth colour.
        const COLORREF closing = DarkenColor(150, c);
        // Probed in mid-width, away from the gripper and the side borders; height - 3 is the third
        // row from the bottom.
        EXPECT_EQ(closing, w.At(w.width / 2, w.height - 3))
            << "style " << style << ": closing line " << Hex(w.At(w.width / 2, w.height - 3));
        const int L = f.bar.m_cxLeftBorder, T = f.bar.m_cyTopBorder;
        // The gradient look darkens the menu background, whereas the themed look starts from the
        // caption colour set above, so the two expected values share no source.
        const COLORREF grip = style == 6 ? DarkenColor(100, c) : DarkenColor(10, RGB(40, 90, 200));
        EXPECT_EQ(grip, w.At(L + 4, T + 5)) << "style " << style << ": gripper " << Hex(w.At(L + 4, T + 5));
        if (style == 8) {
            EXPECT_EQ(RGB(255, 255, 255), w.At(L + 5, T + 7)) << "the white squares under the themed ones";
        }
        qvtest::Capture client = qvtest::CaptureClient(f.bar);
        RECT sep;
        f.bar.GetItemRect(1, &sep);
        const int x = (sep.left + sep.right) / 2 - 1, y = (sep.top + sep.bottom) / 2;
        // Here too the sources differ: the replaced dark shadow colour is lightened for the
        // gradient look, and the theme base colour is darkened for the themed one.
        const COLORREF dark =
            style == 6 ? LightenColor(150, RGB(30, 20, 10)) : DarkenColor(40, GetThemeBaseColor());
        EXPECT_EQ(dark, client.At(x, y)) << "style " << style << ": separator " << Hex(client.At(x, y));
    }
}

// Sends hand-made custom-draw notifications, one per drawing stage, and checks the code that tells
// the control how to go on. A stage outside the handled ones gives 0, which is the default
// drawing.
TEST(NewToolBarPaint, CustomDrawReturnCodes) {
    BarFrame f;
    menutest::Surface s(30, 30);
    struct Case {
        DWORD stage;
        LRESULT result;
    } cases[] = {{CDDS_PREPAINT, 0x34},
                 {CDDS_POSTPAINT, 0x24},
                 {CDDS_ITEMPOSTPAINT, 0x24},
                 {CDDS_ITEMPREPAINT, CDRF_SKIPDEFAULT},
                 {CDDS_PREERASE, 0}};
    for (const Case& c : cases) {
        // Filled in as the control would do it, with the bar as sender and a real button id,
        // because the item stage looks at a button.
        NMTBCUSTOMDRAW cd = {};
        cd.nmcd.hdr.hwndFrom = f.bar;
        cd.nmcd.hdr.idFrom = AFX_IDW_TOOLBAR;
        cd.nmcd.hdr.code = NM_CUSTOMDRAW;
        cd.nmcd.dwDrawStage = c.stage;
        cd.nmcd.hdc = s.dc;
        cd.nmcd.rc = {0, 0, 23, 22};
        cd.nmcd.dwItemSpec = ID_FR_OPEN;
        // Sent to the frame and not to the bar, since a control notifies its parent; the way back
        // from frame to bar is thus covered too.
        EXPECT_EQ(c.result, f.frame->SendMessage(WM_NOTIFY, AFX_IDW_TOOLBAR, reinterpret_cast<LPARAM>(&cd)))
            << "stage 0x" << std::hex << c.stage;
    }
}

// Keeps pictures for viewing; the assertions only require that each file was written. A drop-down
// and a checked button are added so that one picture shows several faces.
TEST(NewToolBarPaint, ScreenshotsOfTheFourLooksAndFloating) {
    menutest::StyleScope styles;
    const struct {
        int style;
        const char* name;
    } looks[] = {{0, "newtoolbar_classic"},
                 {2, "newtoolbar_flat"},
                 {6, "newtoolbar_gradient"},
                 {8, "newtoolbar_themed"}};
    for (const auto& l : looks) {
        styles.Use(l.style);
        BarFrame f;
        f.bar.SetDropDownButton(ID_FR_SAVE);
        // TB_SETSTATE replaces the whole state, so the enabled bit has to be passed along or the
        // button would turn grey.
        f.bar.SendMessage(TB_SETSTATE, ID_FR_CUT, MAKELONG(TBSTATE_CHECKED | TBSTATE_ENABLED, 0));
        f.frame->RecalcLayout();
        f.frame->DrawMenuBar();
        f.Repaint();
        EXPECT_FALSE(qvtest::SaveScreenshot(*f.frame, l.name).empty());
    }
    styles.Use(2);
    BarFrame f;
    // Docking has to be enabled before the bar can float, as this is also where the frame learns
    // which dock bar class to use.
    f.frame->EnableDocking(CBRS_ALIGN_ANY, RUNTIME_CLASS(CNewDockBar));
    f.frame->FloatControlBar(&f.bar, POINT{420, 60});
    EXPECT_TRUE(f.bar.IsFloating());
    // Once floating, the bar's parent frame is the small floating window and no longer the main
    // frame.
    CFrameWnd* mini = f.bar.GetParentFrame();
    ASSERT_NE(nullptr, mini);
    EXPECT_TRUE(mini->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)));
    // Shows the window without activating it, so the main frame keeps the activation.
    mini->ShowWindow(SW_SHOWNA);
    f.Repaint();
    EXPECT_FALSE(qvtest::SaveScreenshot(*mini, "newtoolbar_floating").empty());
}

// A floating bar, lying (the frame's default) or upright.
struct FloatingBar : BarFrame {
    CFrameWnd* mini = nullptr;
    // The base constructor has already docked and painted the bar at the top, so this moves a
    // finished bar into its own window and paints it again. The window pointer may stay null,
    // which is why it is tested before use.
    explicit FloatingBar(DWORD align) {
        frame->EnableDocking(CBRS_ALIGN_ANY, RUNTIME_CLASS(CNewDockBar));
        frame->FloatControlBar(&bar, POINT{420, 60}, align);
        mini = bar.GetParentFrame();
        if (mini) mini->ShowWindow(SW_SHOWNA);
        Repaint();
    }
};

// Lying bars are checked for the gradient of a row, upright bars for their column of buttons and
// for the separator lines between them.
TEST(NewToolBarPaint, FloatingBarsRowsAndSeparators) {
    qvtest::SysColors look({{COLOR_3DLIGHT, RGB(230, 220, 210)}, {COLOR_3DDKSHADOW, RGB(30, 20, 10)}});
    menutest::StyleScope styles;
    MenuPlatformScope platform;
    platform->screenColors = 64000;
    platform->isThemeActive = ThemeOff;
    // The first two colours of a floating bar's gradient.
    auto gradientOf = [](int style, COLORREF* first, COLORREF* second) {
        if (style == 6) {
            const COLORREF c = GetMenuBackgroundColor(nullptr);
            *first = LightenColor(60, c);
            *second = c;
        } else {
            // The themed gradient runs the other way round: it starts with the second theme colour
            // and reaches a blend of both at the middle.
            COLORREF a, b;
            GetMenuThemeColors(&a, &b, FALSE);
            *first = b;
            *second = BlendColor(a, b, 100);
        }
    };
    // Repeats the separator colour of each look, so that the loop over all four can compare
    // without branches of its own.
    auto separatorOf = [](int style) {
        switch (style) {
            case 2:
                return DarkenColor(40, GetBarFaceColor());
            case 6:
                return LightenColor(150, RGB(30, 20, 10));
            case 8:
                return DarkenColor(40, GetThemeBaseColor());
            default:
                return RGB(30, 20, 10);
        }
    };
    for (int style : {6, 8}) {
        styles.Use(style);
        FloatingBar f(CBRS_ALIGN_TOP);
        ASSERT_TRUE(f.bar.IsFloating());
        qvtest::Capture c = qvtest::CaptureClient(f.bar);
        ASSERT_FALSE(c.Empty());
        COLORREF first, second;
        gradientOf(style, &first, &second);
        RECT row;
        f.bar.GetItemRect(1, &row);  // the separator: no face over the background
        EXPECT_EQ(first, c.At(row.left, row.top))
            << "style " << style << ": the row's gradient starts at its top " << Hex(c.At(row.left, row.top));
        // The second colour is expected at half the row's height. A row from 2 to 24 is probed at
        // 2 + 22 / 2 = 13.
        const int middle = row.top + (row.bottom - row.top) / 2;
        EXPECT_EQ(second, c.At(row.left, middle))
            << "style " << style << ": the row's middle " << Hex(c.At(row.left, middle));
        if (style == 6) {
            EXPECT_FALSE(qvtest::SaveScreenshot(*f.mini, "newtoolbar_floating_gradient").empty());
        }
    }
    for (int style : {0, 2, 6, 8}) {
        styles.Use(style);
        FloatingBar f(CBRS_ALIGN_LEFT);
        ASSERT_TRUE(f.bar.IsFloating());
        const int count = static_cast<int>(f.bar.SendMessage(TB_BUTTONCOUNT));
        RECT client, last;
        f.bar.GetClientRect(&client);
        f.bar.GetItemRect(count - 1, &last);
        EXPECT_LE(last.bottom, client.bottom)
            << "style " << style << ": one button a row, all inside the bar";
        // Rules out a bar that merely wrapped once or twice: with buttons 22 pixels high, the last
        // one must start below 44.
        EXPECT_GT(last.top, 2 * (last.bottom - last.top))
            << "style " << style << ": the buttons stand in a column";
        qvtest::Capture c = qvtest::CaptureClient(f.bar);
        ASSERT_FALSE(c.Empty());
        // Starts at 1 because each separator is measured against the item before it.
        for (int i = 1; i < count; ++i) {
            UINT id, buttonStyle;
            int image;
            f.bar.GetButtonInfo(i, id, buttonStyle, image);
            if (!(buttonStyle & TBSTYLE_SEP)) continue;
            RECT sep, prev;
            f.bar.GetItemRect(i, &sep);
            f.bar.GetItemRect(i - 1, &prev);
            // On an upright bar the line lies halfway between the bottom edges of the previous
            // item and the separator. With edges at 22 and 30, it is looked for at y 26, in the
            // middle of the bar's width.
            const int y = (sep.bottom + prev.bottom) / 2, x = (client.left + client.right) / 2;
            EXPECT_EQ(separatorOf(style), c.At(x, y)) << "style " << style << ": the line of separator " << i
                                                      << " between the rows " << Hex(c.At(x, y));
        }
        if (style == 6) {
            EXPECT_FALSE(qvtest::SaveScreenshot(*f.mini, "newtoolbar_floating_upright").empty());
        }
    }
}

// ---------------------------------------------------------------------------
// Drop-down menus

struct DropDownProbe {
    // Filled from inside the menu's loop and read after it, because the state and the joined
    // rectangle exist only while the menu is open.
    CNewToolBar* bar;
    UINT state = 0;
    RECT joined = {};
    RECT button = {};
    bool fallbackClosed = false;
};

// Opens a real drop-down menu twice. First the mouse moves to another button, which must close the
// menu; then it moves over the same button, where the menu must stay until the fallback ends it.
TEST(NewToolBarDropDown, TrackingStateJoinAndClosingByAnotherButton) {
    menutest::StyleScope styles;
    styles.Use(2);
    for (bool other : {true, false}) {
        BarFrame f;
        f.bar.SetDropDownButton(ID_FR_SAVE);
        f.frame->SetForegroundWindow();
        qvtest::PumpPending();
        CNewMenu* popup = static_cast<CNewMenu*>(f.frame->m_DefaultNewMenu.GetSubMenu(0));
        ASSERT_NE(nullptr, popup);
        ASSERT_TRUE(popup->IsKindOf(RUNTIME_CLASS(CNewMenu)));
        const int index = f.bar.CommandToIndex(ID_FR_SAVE);
        DropDownProbe probe{&f.bar};
        f.bar.GetItemRect(index, &probe.button);
        // The bar reports client coordinates, but the rectangle stored in the parent's menu is in
        // screen coordinates.
        f.bar.ClientToScreen(&probe.button);
        RECT target;
        f.bar.GetItemRect(other ? f.bar.CommandToIndex(ID_FR_OPEN) : index, &target);
        // The frame's activation can come late on a busy machine and close a
        // menu opened before it: one that closed before the probe looked at it
        // is opened again, a few times at the most.
        bool looked = false;
        qvtest::RetryUntil(looked, [&] {
            qvtest::ActionScope actions;
            // Queued before the menu opens, because TrackDropDownMenu does not return while the
            // menu is up and its message loop is what runs these actions.
            qvtest::RunLater(300, [&] {
                looked = true;
                // State and rectangle are read before the mouse moves, since that move may close
                // the menu and clear both.
                probe.state = static_cast<UINT>(f.bar.SendMessage(TB_GETSTATE, ID_FR_SAVE));
                probe.joined = f.frame->m_DefaultNewMenu.GetMenuBarItemRect();
                qvtest::MoveMouseTo(
                    f.bar, POINT{(target.left + target.right) / 2, (target.top + target.bottom) / 2});
                // Without this the run over the same button would never end. It also tells the two
                // runs apart: if the mouse closed the menu within 700 ms, the flag stays false.
                qvtest::RunLater(700, [&] {
                    probe.fallbackClosed = true;
                    ::EndMenu();
                });
            });
            f.bar.TrackDropDownMenu(ID_FR_SAVE, popup);
        });
        EXPECT_TRUE(probe.state & TBSTATE_INDETERMINATE) << "the menu-open look while open";
        EXPECT_TRUE(::EqualRect(&probe.joined, &probe.button))
            << "the parent's menu-bar rectangle is the button's";
        EXPECT_FALSE(f.bar.SendMessage(TB_GETSTATE, ID_FR_SAVE) & TBSTATE_INDETERMINATE)
            << "cleared afterwards";
        // -1 means no drop-down is open; a stale index would still name the button after its menu
        // has gone.
        EXPECT_EQ(-1, f.bar.m_nDropDownIndex);
        if (other)
            EXPECT_FALSE(probe.fallbackClosed) << "the mouse over another button closed the menu";
        else
            EXPECT_TRUE(probe.fallbackClosed) << "over the same button the menu stays open";
        // Lets late messages from the closed menu arrive while the bar and the frame still exist.
        qvtest::PumpFor(50);
    }
}

}  // namespace
