// The owner-drawn-menu frames, the document template, the dock bar and the shade.
#include "frames_test_res.h"
#include "menu/newframes.h"
#include "menu_fixture.h"
#include "qvtest/capture.h"
#include "qvtest/msgseq.h"
#include "qvtest/pump.h"

namespace {

MENUITEMINFOA ItemInfo(HMENU menu, UINT pos) {
    // The struct is zeroed, so a failed query gives type 0 and data 0, and a check for
    // MFT_OWNERDRAW fails instead of reading leftovers. pos is a position, not a command id.
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_TYPE | MIIM_DATA;
    ::GetMenuItemInfoA(menu, pos, TRUE, &mii);
    return mii;
}
UINT ItemType(HMENU menu, UINT pos) {
    return ItemInfo(menu, pos).fType;
}
ULONG_PTR ItemData(HMENU menu, UINT pos) {
    return ItemInfo(menu, pos).dwItemData;
}

// Counts WM_INITIALUPDATE.
class Pane : public CWnd {
public:
    int initialUpdates = 0;

protected:
    afx_msg LRESULT OnInitialUpdate(WPARAM, LPARAM) {
        ++initialUpdates;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Pane, CWnd)
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdate)
END_MESSAGE_MAP()

int g_framesGone = 0;

class TestFrame : public CNewFrameWnd {
public:
    // The counter is shared between tests, so a test sets it to 0 before the step whose deletions
    // it counts.
    ~TestFrame() override { ++g_framesGone; }
    Pane pane;
    int opened = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        // The base class comes first, and its -1 is passed on so that window creation stops. The
        // pane is a member: its window goes with the frame's window, its object with the frame
        // object.
        if (CNewFrameWnd::OnCreate(cs) == -1) return -1;
        pane.Create(nullptr, "pane", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, AFX_IDW_PANE_FIRST);
        return 0;
    }
    afx_msg void OnOpen() { ++opened; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestFrame, CNewFrameWnd)
ON_WM_CREATE()
ON_COMMAND(ID_FR_OPEN, OnOpen)
END_MESSAGE_MAP()

TEST(NewFrameWnd, LoadFrameBuildsTitleOwnerDrawnMenuAndAccelerators) {
    menutest::StyleScope styles;
    styles.Use(2);
    // On the heap because CFrameWnd deletes itself in PostNcDestroy, which a frame on the stack
    // would not survive.
    auto* frame = new TestFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_FRAME, WS_OVERLAPPEDWINDOW));
    char title[64] = "";
    ::GetWindowTextA(*frame, title, sizeof(title));
    EXPECT_STREQ("Quarvel Frame", title) << "the text before the first newline";
    EXPECT_EQ(UINT(IDR_FRAME), frame->m_nIDHelp);
    HMENU bar = ::GetMenu(*frame);
    EXPECT_EQ(frame->m_DefaultNewMenu.m_hMenu, bar);
    EXPECT_EQ(bar, frame->m_hMenuDefault);
    for (UINT i = 0; i < 2; ++i) {
        EXPECT_TRUE(ItemType(bar, i) & MFT_OWNERDRAW) << "bar item " << i;
        EXPECT_TRUE(frame->m_DefaultNewMenu.IsRecord(reinterpret_cast<void*>(ItemData(bar, i))))
            << "bar item " << i << " carries its record";
    }
    EXPECT_EQ(1, frame->pane.initialUpdates) << "WM_INITIALUPDATE reaches the pane";
    EXPECT_EQ(::GetSystemMenu(*frame, FALSE), frame->m_SystemNewMenu.m_hMenu);

    // The key message is made by hand and given to PreTranslateMessage, which sends the command at
    // once, so opened can be read without pumping messages.
    MSG msg = {*frame, WM_KEYDOWN, VK_F7, 0, 0, {0, 0}};
    EXPECT_TRUE(frame->PreTranslateMessage(&msg)) << "F7 is the accelerator of Open";
    EXPECT_EQ(1, frame->opened);

    // The command-update protocol greys an item without a handler.
    HMENU file = ::GetSubMenu(bar, 0);
    // Sending the message runs the update pass without opening the popup, whose modal loop would
    // hold up the test. FALSE in the high word says that this is not the system menu.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), MAKELPARAM(0, FALSE));
    EXPECT_FALSE(::GetMenuState(file, 0, MF_BYPOSITION) & MF_GRAYED) << "Open has a handler";
    EXPECT_TRUE(::GetMenuState(file, 3, MF_BYPOSITION) & MF_GRAYED) << "Nothing has none";

    frame->ShowWindow(SW_SHOWNOACTIVATE);
    frame->MoveWindow(10, 10, 320, 160);
    frame->DrawMenuBar();
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ERASE);
    qvtest::PumpPending();
    qvtest::SaveScreenshot(*frame, "newframe_menubar");

    g_framesGone = 0;
    frame->DestroyWindow();
    EXPECT_EQ(1, g_framesGone) << "the frame deletes itself with its window";
}

TEST(NewFrameWnd, MissingMenuEndsTheObjectOnce) {
    g_framesGone = 0;
    auto* frame = new TestFrame;
    // After this call the pointer is dangling, so the test reads the counter and does not touch
    // frame again.
    EXPECT_FALSE(frame->LoadFrame(IDR_NOMENU));
    EXPECT_EQ(1, g_framesGone) << "Create's PostNcDestroy deleted it; the caller must not";
}

// Where the system does not hot-track owner-drawn menu bars (NT 4 here), the
// item under the cursor is drawn hot at its own place in the frame's menu bar,
// below the caption, and nowhere else.
TEST(NewFrameWnd, HotMenuBarItemAtItsOwnPlace) {
    const COLORREF bar = RGB(240, 240, 240);
    qvtest::SysColors look({{COLOR_MENU, bar},
                            {COLOR_MENUBAR, bar},
                            {COLOR_WINDOW, RGB(255, 255, 255)},
                            {COLOR_HIGHLIGHT, RGB(49, 106, 197)},
                            {COLOR_MENUTEXT, RGB(0, 0, 0)}});
    menutest::StyleScope styles;
    styles.Use(3);
    MenuPlatformScope platform;
    platform->screenColors = 64000;
    platform->highContrast = FALSE;
    platform->remoteSession = FALSE;
    platform->osCode = QV_OS_NT4;
    auto* frame = new TestFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_FRAME, WS_OVERLAPPEDWINDOW));
    frame->MoveWindow(60, 50, 320, 160);
    frame->ShowWindow(SW_SHOW);
    frame->pane.SetFocus();  // the focus inside the frame: drawn hot, not inactive
    frame->DrawMenuBar();
    qvtest::PumpPending();
    HMENU menu = ::GetMenu(*frame);
    RECT items[2];
    for (UINT i = 0; i < 2; ++i)
        ASSERT_TRUE(::GetMenuItemRect(*frame, menu, i, &items[i]));
    // The item rectangles are in screen coordinates; hotShare takes the window's corner off them
    // to find the pixels in the capture.
    RECT window;
    frame->GetWindowRect(&window);
    const COLORREF hot = GetHighlightBackColor();
    // The share of an item's pixels in the hot fill, in window coordinates.
    auto hotShare = [&](const qvtest::Capture& c, const RECT& r) {
        // The share is a whole percentage, rounded down: of 1000 pixels, 600 hot ones give 60 and
        // fewer than 10 give 0. An empty rectangle gives 0 instead of a division by zero.
        int n = 0, all = 0;
        for (int y = r.top - window.top; y < r.bottom - window.top; ++y)
            for (int x = r.left - window.left; x < r.right - window.left; ++x, ++all)
                n += c.At(x, y) == hot;
        return all ? n * 100 / all : 0;
    };
    // WM_NCHITTEST takes screen coordinates, so the middle of the item can be sent as it is, and
    // the real cursor need not move.
    const POINT edit = {(items[1].left + items[1].right) / 2, (items[1].top + items[1].bottom) / 2};
    EXPECT_EQ(HTMENU, frame->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(edit.x, edit.y)));
    // The hit test does more than answer HTMENU: it also sets the hot item and has it drawn, which
    // the capture below relies on.
    EXPECT_EQ(1, frame->m_nHotMenuItem);
    qvtest::Capture c = qvtest::CaptureWindow(*frame);
    EXPECT_GT(hotShare(c, items[1]), 50) << "the second item is drawn hot where it is";
    EXPECT_EQ(0, hotShare(c, items[0])) << "the first item stays as it was";
    qvtest::SaveScreenshot(*frame, "newframe_menubar_hot");
    // Leaving the bar draws it normal again.
    frame->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.right - 8, window.bottom - 8));
    // The point eight pixels inside the lower right corner is off the menu bar, and -1 stands for
    // no hot item.
    EXPECT_EQ(-1, frame->m_nHotMenuItem);
    EXPECT_EQ(0, hotShare(qvtest::CaptureWindow(*frame), items[1]));
    frame->DestroyWindow();
}

TEST(NewMDIFrameWnd, ShowMenuTable) {
    auto* frame = new CNewMDIFrameWnd;
    ASSERT_TRUE(frame->LoadFrame(IDR_FRAME, WS_OVERLAPPEDWINDOW));
    ASSERT_NE(nullptr, frame->m_hWndMDIClient);
    HMENU bar = ::GetMenu(*frame);
    ASSERT_NE(nullptr, bar);
    // The steps share one frame, so their order matters: each starts from the state that the one
    // before it left. In all five rows the result says whether the bar was shown before the call,
    // so showing a hidden menu gives FALSE.
    struct Step {
        BOOL show;
        BOOL result;
        bool barShown;
        const char* what;
    } steps[] = {
        {TRUE, TRUE, true, "show without a hide changes nothing"}, {FALSE, TRUE, false, "hide"},
        {FALSE, FALSE, false, "hide again keeps the hidden menu"}, {TRUE, FALSE, true, "show puts it back"},
        {TRUE, TRUE, true, "show again: nothing hidden"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.result, frame->ShowMenu(s.show)) << s.what;
        EXPECT_EQ(s.barShown ? bar : nullptr, ::GetMenu(*frame)) << s.what;
    }
    ::SetMenu(*frame, nullptr);
    // With no menu on the frame there is nothing to keep: the call gives FALSE and m_hHiddenMenu
    // stays null, so a later show has no handle to put back.
    EXPECT_FALSE(frame->ShowMenu(FALSE)) << "hide without a menu";
    EXPECT_EQ(nullptr, frame->m_hHiddenMenu);
    ::SetMenu(*frame, bar);
    // The bar is back on the frame by now because a window destroys the menu it carries, while a
    // detached one would be left over.
    frame->DestroyWindow();
}

// Opening the system menu makes its items owner-drawn.
void ExpectOwnerDrawnSystemMenu(CWnd* pWnd, HMENU held, const char* what) {
    // GetSystemMenu with FALSE gives the window's own copy, which must be the handle that the
    // frame's CNewMenu holds. TRUE in the high word of lParam below marks the message as one for
    // the system menu.
    HMENU sys = ::GetSystemMenu(*pWnd, FALSE);
    ASSERT_NE(nullptr, sys) << what;
    EXPECT_EQ(sys, held) << what;
    pWnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sys), MAKELPARAM(0, TRUE));
    EXPECT_TRUE(ItemType(sys, 0) & MFT_OWNERDRAW) << what;
}

TEST(NewFrames, ChildAndMiniFramesGetOwnerDrawnSystemMenus) {
    auto* frame = new CNewMDIFrameWnd;
    ASSERT_TRUE(frame->LoadFrame(IDR_FRAME, WS_OVERLAPPEDWINDOW));
    auto* child = new CNewMDIChildWnd;
    ASSERT_TRUE(child->Create(nullptr, "Child", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                              CFrameWnd::rectDefault, frame));
    EXPECT_EQ(child, frame->MDIGetActive());
    EXPECT_EQ(frame, child->GetMDIFrame());
    ExpectOwnerDrawnSystemMenu(child, child->m_SystemNewMenu.m_hMenu, "MDI child");

    auto* mini = new CNewMiniFrameWnd;
    ASSERT_TRUE(mini->Create(nullptr, "Mini", WS_POPUP | WS_CAPTION | WS_SYSMENU, CRect(40, 40, 200, 120),
                             frame, 0u));
    EXPECT_TRUE(mini->GetExStyle() & WS_EX_TOOLWINDOW);
    ExpectOwnerDrawnSystemMenu(mini, mini->m_SystemNewMenu.m_hMenu, "mini frame");

    auto* dock = new CNewMiniDockFrameWnd;
    // Create also makes the dock bar inside the frame, already marked as floating.
    ASSERT_TRUE(dock->Create(frame, CBRS_ALIGN_TOP));
    ASSERT_NE(nullptr, dock->m_pDockBar);
    EXPECT_TRUE(dock->m_pDockBar->m_bFloating);
    ExpectOwnerDrawnSystemMenu(dock, dock->m_SystemNewMenu.m_hMenu, "mini dock frame");
    frame->DestroyWindow();  // the owned and child frames go with it
}

// ---------------------------------------------------------------------------
// Document template

TEST(NewMultiDocTemplate, IdZeroKeepsTheBaseMenu) {
    // With id 0 there is no resource to load, so neither the base's handle nor the CNewMenu member
    // may hold a menu.
    CNewMultiDocTemplate t(0, nullptr, RUNTIME_CLASS(CNewMDIChildWnd), nullptr);
    EXPECT_EQ(nullptr, t.m_hMenuShared);
    EXPECT_EQ(nullptr, t.m_NewMenuShared.m_hMenu);
    EXPECT_EQ(RUNTIME_CLASS(CNewMDIChildWnd), t.m_pFrameClass);
}

TEST(NewMultiDocTemplate, SharedMenuIsOwnerDrawnWithToolbarIconsAndGoesOnce) {
    CWinApp app("menu test");
    menutest::StyleScope styles;
    // On the heap because the document manager deletes the templates that are added to it.
    auto* t = new CNewMultiDocTemplate(IDR_FRAME, nullptr, RUNTIME_CLASS(CNewMDIChildWnd), nullptr);
    HMENU shared = t->m_hMenuShared;
    ASSERT_NE(nullptr, shared);
    // Two members name one menu handle, so just one of them may destroy it; the end of this test
    // looks at what is left afterwards.
    EXPECT_EQ(shared, t->m_NewMenuShared.m_hMenu) << "the member holds the base's menu";
    EXPECT_NE(nullptr, t->m_hAccelTable);
    EXPECT_TRUE(ItemType(shared, 0) & MFT_OWNERDRAW);
    CNewMenu* holder = nullptr;
    CNewMenuItemData* open = t->m_NewMenuShared.FindItemData(ID_FR_OPEN, &holder);
    ASSERT_NE(nullptr, open);
    EXPECT_NE(nullptr, open->m_pMenuIcon) << "Open shows the toolbar's icon";
    CNewMenuItemData* none = t->m_NewMenuShared.FindItemData(ID_FR_NONE, &holder);
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(nullptr, none->m_pMenuIcon) << "not on the toolbar";

    app.AddDocTemplate(t);
    styles.Use(8);
    CBrush* brush = GetMenuStyleBrush();
    ASSERT_NE(nullptr, brush);
    CNewMenu::ApplyMenuBackground(nullptr);
    MENUINFO mi = {};
    mi.cbSize = sizeof(mi);
    // GetMenuInfo fills just the fields named in fMask; without MIM_BACKGROUND hbrBack would stay
    // null.
    mi.fMask = MIM_BACKGROUND;
    ASSERT_TRUE(::GetMenuInfo(shared, &mi));
    EXPECT_EQ(static_cast<HBRUSH>(brush->GetSafeHandle()), mi.hbrBack) << "style 8 reaches the shared menu";

    // The application deletes its templates; the shared menu is destroyed once.
    delete app.m_pDocManager;
    // Cleared because the destructor of CWinApp deletes the document manager too.
    app.m_pDocManager = nullptr;
    EXPECT_FALSE(::IsMenu(shared));
    // Windows can give the same handle value to a later menu, and a mapping left behind would then
    // lead to the old object.
    EXPECT_EQ(nullptr, CMenu::FromHandlePermanent(shared)) << "no object is left mapped to it";
}

// ---------------------------------------------------------------------------
// Dock bar

class DockFrame : public CFrameWnd {};

struct DockBars {
    DockFrame* frame = new DockFrame;
    CNewDockBar* top = new CNewDockBar;
    CNewDockBar* low = new CNewDockBar;
    DockBars(DWORD borders = 0) {
        frame->Create(nullptr, "Docks", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 340, 200));
        // The bars delete themselves with their windows, and so does the frame, so the destructor
        // has just the frame window to destroy.
        top->m_bAutoDelete = low->m_bAutoDelete = TRUE;
        top->Create(frame, WS_CHILD | WS_VISIBLE | borders, 1);
        low->Create(frame, WS_CHILD | WS_VISIBLE | borders, 2);
        // Two bars of one parent, the second one 37 pixels further right.
        top->MoveWindow(0, 0, 200, 20);
        low->MoveWindow(37, 40, 200, 20);
        Repaint();
    }
    void Repaint() {
        // Paints the client and non-client areas before it returns, so that a capture straight
        // after it shows finished bars.
        for (CWnd* w : {static_cast<CWnd*>(top), static_cast<CWnd*>(low)})
            w->RedrawWindow(nullptr, nullptr,
                            RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW | RDW_ERASENOW);
        qvtest::PumpPending();
    }
    ~DockBars() { frame->DestroyWindow(); }
};

TEST(NewDockBar, BrushPhaseLinesUpAcrossBarsOfOneParent) {
    menutest::StyleScope styles;
    MenuPlatformScope platform;
    platform->screenColors = 64000;
    for (int style : {2, 8}) {
        styles.Use(style);
        DockBars bars;
        qvtest::Capture a = qvtest::CaptureWindow(*bars.top);
        qvtest::Capture b = qvtest::CaptureWindow(*bars.low);
        int differ = 0;
        // Pixel x + 37 of the upper bar and pixel x of the lower one lie at the same screen x. The
        // largest x is 147, and 147 + 37 = 184 stays inside the 200-pixel bar.
        for (int x = 0; x < 150; x += 7)
            differ += a.At(x + 37, 10) != b.At(x, 10);
        EXPECT_EQ(0, differ) << "style " << style << ": pixels at one screen x differ";
        if (style == 8) qvtest::SaveScreenshot(*bars.frame, "newdockbar_style8");
    }
}

TEST(NewDockBar, StylesWithoutBrushEraseAsPlainDockBar) {
    menutest::StyleScope styles;
    qvtest::SysColors look({{COLOR_BTNFACE, RGB(200, 190, 180)}});
    for (int style : {0, 1, 4, 5, 6, 7}) {
        styles.Use(style);
        DockBars bars;
        qvtest::Capture a = qvtest::CaptureWindow(*bars.top);
        EXPECT_EQ(RGB(200, 190, 180), a.At(50, 10))
            << "style " << style << ": " << menutest::Hex(a.At(50, 10));
    }
}

TEST(NewDockBar, NonClientPaintErasesBeforeTheBorders) {
    menutest::StyleScope styles;
    qvtest::SysColors look({{COLOR_BTNHIGHLIGHT, RGB(250, 10, 10)}, {COLOR_BTNSHADOW, RGB(10, 10, 250)}});
    styles.Use(8);
    DockBars bars(CBRS_BORDER_TOP | CBRS_BORDER_BOTTOM);
    qvtest::MessageRecorder rec;
    rec.Watch(*bars.top);
    // A wParam of 1 stands for the whole window instead of an update region. The erase has to come
    // within this paint and before the borders, since a background drawn after them would cover
    // them.
    bars.top->SendMessage(WM_NCPAINT, 1, 0);
    EXPECT_EQ("", rec.Compare({{WM_NCPAINT}, {WM_ERASEBKGND}})) << "the background through WM_ERASEBKGND";
    qvtest::Capture a = qvtest::CaptureWindow(*bars.top);
    EXPECT_EQ(RGB(250, 10, 10), a.At(60, 0))
        << "top border over the background: " << menutest::Hex(a.At(60, 0));
    EXPECT_EQ(RGB(10, 10, 250), a.At(60, 19)) << "bottom border: " << menutest::Hex(a.At(60, 19));
}

// ---------------------------------------------------------------------------
// Shade

TEST(ShadeWindow, PainterBlendsBothStripsWithRoundedEnds) {
    MenuPlatformScope platform;
    platform->screenColors = 64000;
    const COLORREF c = RGB(0, 0, 128), p = RGB(200, 100, 40);
    struct Probe {
        RECT strip;
        int x, y;
        // The weight given to BlendColor. In the middle of a strip it starts at 80 beside the
        // window and rises by 40 a pixel, so row 3 has 80 + 3 * 40 = 200. In a rounded end it is
        // 255 less ten times the product of the distance from the end and 4 minus the distance
        // from the window: pixel (57, 1) is 2 from the end and 1 from the window, so 255 - 2 * 3 *
        // 10 = 195.
        long a;
        const char* what;
    } probes[] = {
        {{0, 0, 5, 40}, 0, 0, 255, "right strip: top corner"},
        {{0, 0, 5, 40}, 1, 3, 255 - 3 * 3 * 10, "right strip: rounded top"},
        {{0, 0, 5, 40}, 0, 20, 80, "right strip: middle, next to the window"},
        {{0, 0, 5, 40}, 4, 20, 240, "right strip: middle, outer edge"},
        {{0, 0, 60, 5}, 2, 1, 255 - 3 * 2 * 10, "bottom strip: rounded left end"},
        {{0, 0, 60, 5}, 30, 0, 80, "bottom strip: middle, next to the window"},
        {{0, 0, 60, 5}, 30, 3, 200, "bottom strip: middle, row 3"},
        {{0, 0, 60, 5}, 57, 1, 255 - 2 * 3 * 10, "bottom strip: rounded right end"},
        {{0, 0, 60, 5}, 59, 4, 255, "bottom strip: last pixel"},
    };
    for (const Probe& pr : probes) {
        // A new surface for each probe, filled with p, gives the blend a known background without
        // traces of an earlier strip. DrawShade gets no word on which side the strip is for, so
        // its shape has to tell.
        menutest::Surface s(80, 50, p);
        DrawShade(s.dc, &pr.strip, c);
        EXPECT_EQ(BlendColor(c, p, pr.a), s.At(pr.x, pr.y))
            << pr.what << ": " << menutest::Hex(s.At(pr.x, pr.y)) << " expected "
            << menutest::Hex(BlendColor(c, p, pr.a));
        EXPECT_EQ(p, s.At(pr.strip.right + 2, pr.strip.bottom + 2)) << pr.what << ": outside untouched";
    }
}

TEST(ShadeWindow, FlatShadowAt256Colours) {
    MenuPlatformScope platform;
    platform->screenColors = 256;
    qvtest::SysColors look({{COLOR_BTNSHADOW, RGB(90, 80, 70)}});
    menutest::Surface s(20, 50, RGB(200, 100, 40));
    RECT strip = {0, 0, 5, 40};
    DrawShade(s.dc, &strip, RGB(0, 0, 128));
    // All 200 pixels take COLOR_BTNSHADOW: at 256 colours neither the colour argument nor the
    // rounded ends play a part.
    EXPECT_EQ(5 * 40, s.Count(RGB(90, 80, 70), strip));
    EXPECT_EQ(RGB(200, 100, 40), s.At(10, 10));
}

TEST(ShadeWindow, StripsBesideTheWindowOwnedTopmostAndTransparent) {
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(
        frame->Create(nullptr, "Shaded", WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(100, 100, 300, 220)));
    RECT w;
    frame->GetWindowRect(&w);
    HWND right = CreateShadeWindows(*frame);
    ASSERT_NE(nullptr, right);
    HWND bottom = nullptr;
    // CreateShadeWindows returns the right strip alone, so the bottom one is looked up among the
    // top-level windows by class and owner; the owner check keeps out the strips of other windows.
    for (HWND h = ::GetWindow(::GetDesktopWindow(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        char cls[32] = "";
        ::GetClassNameA(h, cls, sizeof(cls));
        if (lstrcmpA(cls, "ShadeWindow") == 0 && h != right && ::GetWindow(h, GW_OWNER) == frame->m_hWnd)
            bottom = h;
    }
    ASSERT_NE(nullptr, bottom);
    // The strips are five pixels wide and begin five pixels in from the window's top and left. The
    // bottom one also takes the corner, so the two meet at w.bottom without overlapping.
    struct Expect {
        HWND h;
        RECT r;
        const char* what;
    } strips[] = {
        {bottom, {w.left + 5, w.bottom, w.right + 5, w.bottom + 5}, "bottom strip"},
        {right, {w.right, w.top + 5, w.right + 5, w.bottom}, "right strip"},
    };
    for (const Expect& e : strips) {
        RECT r;
        ::GetWindowRect(e.h, &r);
        EXPECT_TRUE(::EqualRect(&r, &e.r))
            << e.what << ": (" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom
            << ") expected (" << e.r.left << "," << e.r.top << ")-(" << e.r.right << "," << e.r.bottom << ")";
        EXPECT_EQ(frame->m_hWnd, ::GetWindow(e.h, GW_OWNER)) << e.what;
        EXPECT_TRUE(::GetWindowLongA(e.h, GWL_EXSTYLE) & WS_EX_TOPMOST) << e.what;
        EXPECT_TRUE(::IsWindowVisible(e.h)) << e.what;
        // With HTTRANSPARENT the system passes the mouse on to windows beneath that belong to the
        // same thread.
        EXPECT_EQ(HTTRANSPARENT, ::SendMessageA(e.h, WM_NCHITTEST, 0, MAKELPARAM(w.right + 2, w.bottom + 2)))
            << e.what;
    }
    qvtest::PumpPending();
    // The strips are windows of their own, so the picture is taken from the screen. It begins 10
    // pixels left of and above the window and ends 20 pixels past its right and bottom edges.
    HDC screen = ::GetDC(nullptr);
    qvtest::Capture shot =
        qvtest::CaptureDC(screen, w.left - 10, w.top - 10, w.right - w.left + 30, w.bottom - w.top + 30);
    ::ReleaseDC(nullptr, screen);
    const char* dir = getenv("QV_SCREENSHOT_DIR");
    qvtest::SaveBmp(shot, std::string(dir ? dir : "screenshots") + "/shade_strips.bmp");
    frame->DestroyWindow();
    EXPECT_FALSE(::IsWindow(right)) << "owned strips go with the window";
}

}  // namespace
