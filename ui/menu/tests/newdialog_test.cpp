// CNewDialog and CMenuStyleScope.
#include "menu/newframe.h"
#include "menu_fixture.h"
#include "menu_test_res.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/msgseq.h"
#include "qvtest/pump.h"

namespace {

// A dialog with the manager's way of handling its menus.
class TrayDialog : public CNewDialog {
public:
    TrayDialog() : CNewDialog(IDD_MENUDLG, nullptr) {}
    // Both command handlers raise this one counter, so a value of 1 proves that one command
    // arrived once, not which of the two it was.
    int opened = 0;
    // Holds the handle as it stood straight after the base class handled WM_CREATE. OnInitDialog
    // attaches the menu a second time, so the live member could not prove the earlier attachment.
    HMENU systemAtCreate = nullptr;
    UINT chosen = 0;
    CNewMenu* tracked = nullptr;

protected:
    // The base handler has to run before the handle is copied, because the attaching is part of
    // its work. Its result is passed on unchanged, since -1 from WM_CREATE would stop the window
    // from being created.
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        int r = CNewDialog::OnCreate(cs);
        systemAtCreate = m_SystemNewMenu.m_hMenu;
        return r;
    }
    afx_msg void OnOpen() { ++opened; }
    afx_msg void OnSave() { ++opened; }
    DECLARE_MESSAGE_MAP()
};

// ID_CMD_OPEN and ID_CMD_SAVE have entries, ID_CMD_C has none. MFC greys a command without a
// handler when a popup opens, and the greying tests depend on that gap, so an entry for ID_CMD_C
// would break them.
BEGIN_MESSAGE_MAP(TrayDialog, CNewDialog)
ON_WM_CREATE()
ON_COMMAND(ID_CMD_OPEN, OnOpen)
ON_COMMAND(ID_CMD_SAVE, OnSave)
END_MESSAGE_MAP()

TEST(NewDialog, SystemMenuAttachedAtCreateAndInit) {
    TrayDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_MENUDLG));
    EXPECT_NE(nullptr, dlg.systemAtCreate) << "attached at WM_CREATE";
    // FALSE asks for the window's current system menu. TRUE would reset that menu to the default
    // and make the comparison useless.
    EXPECT_EQ(::GetSystemMenu(dlg, FALSE), dlg.m_SystemNewMenu.m_hMenu) << "and again at OnInitDialog";
    EXPECT_EQ(nullptr, dlg.m_DefaultNewMenu.m_hMenu) << "a dialog without a menu";
    EXPECT_TRUE(dlg.IsKindOf(RUNTIME_CLASS(CDialog)));
    // IsKindOf would also pass with a class in between, so the direct base is checked by its name
    // as well.
    EXPECT_STREQ("CDialog", RUNTIME_CLASS(CNewDialog)->m_pBaseClass->m_lpszClassName);
    dlg.DestroyWindow();
}

TEST(NewDialog, UnhandledItemsAreGreyedSystemCommandsNot) {
    TrayDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_MENUDLG));
    CNewMenu menu;
    menu.CreatePopupMenu();
    menu.AppendODItem("&Open", MF_STRING, ID_CMD_OPEN);
    menu.AppendODItem("&Nothing", MF_STRING, ID_CMD_C);
    menu.AppendODItem("&Close", MF_STRING, SC_CLOSE);
    // The message is sent straight to the dialog and no menu opens. SendMessage returns after the
    // handler has run, so the item states can be read at once. The low word 0 is the popup's
    // position, and FALSE in the high word says that it is not the window menu.
    dlg.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu.m_hMenu), MAKELPARAM(0, FALSE));
    EXPECT_FALSE(menu.GetMenuState(0, MF_BYPOSITION) & MF_GRAYED) << "handled";
    EXPECT_TRUE(menu.GetMenuState(1, MF_BYPOSITION) & MF_GRAYED) << "no handler";
    EXPECT_FALSE(menu.GetMenuState(2, MF_BYPOSITION) & MF_GRAYED) << "system command";
    EXPECT_EQ(static_cast<HMENU>(menu), PendingPopupMenu()) << "the library prepared the popup";
    dlg.DestroyWindow();
}

TEST(NewDialog, MenuCharExecutesThroughTheLibrary) {
    TrayDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_MENUDLG));
    CNewMenu menu;
    menu.CreatePopupMenu();
    menu.AppendODItem("&Open", MF_STRING, ID_CMD_OPEN);
    menu.AppendODItem("&Save", MF_STRING, ID_CMD_SAVE);
    // The low word of wParam is the typed character and the high word the kind of menu. The lower
    // case 's' has to find "&Save", which stands at position 1, so the answer carries 1 in its low
    // word and MNC_EXECUTE in its high word.
    LRESULT r = dlg.SendMessage(WM_MENUCHAR, MAKEWPARAM('s', MF_POPUP), reinterpret_cast<LPARAM>(menu.m_hMenu));
    EXPECT_EQ(MAKELRESULT(1, MNC_EXECUTE), r);
    dlg.DestroyWindow();
}

TEST(MenuStyleScopeTest, NestedScopesRestoreInReverseOrder) {
    menutest::StyleScope styles;
    MenuPlatformScope platform;
    // With the Wine flag set, an even style would turn into the odd one of its pair, and the
    // checks for style 2 below would see 3.
    platform->wine = FALSE;
    styles.Use(1);
    // Starts from known option flags, so that the 0 expected after the inner scope is really a
    // restored value.
    MenuOptionFlags() = 0;
    {
        CMenuStyleScope outer(2);
        EXPECT_EQ(2, GetMenuStyle());
        {
            // The constant is passed where a style number is expected. It gives style 3 and also
            // sets the option flags, so the inner scope has two values to put back: style 2 and
            // flags 0.
            CMenuStyleScope inner(kMenuScopeOddStyle);
            EXPECT_EQ(3, GetMenuStyle()) << "bit 2: the odd style of the pair";
            EXPECT_EQ(DWORD(kMenuScopeOddStyle), MenuOptionFlags());
        }
        EXPECT_EQ(2, GetMenuStyle());
        EXPECT_EQ(0u, MenuOptionFlags());
    }
    EXPECT_EQ(1, GetMenuStyle());
}

}  // namespace

namespace {

// Enumeration callback that writes the first visible menu window through p. Returning FALSE ends
// the enumeration, so a later match cannot overwrite it. A class name too long for the buffer is
// cut to 15 characters and therefore cannot equal "#32768".
BOOL CALLBACK FindVisibleMenuWindow(HWND w, LPARAM p) {
    char cls[16] = "";
    ::GetClassNameA(w, cls, sizeof(cls));
    if (lstrcmpA(cls, "#32768") == 0 && ::IsWindowVisible(w)) {
        *reinterpret_cast<HWND*>(p) = w;
        return FALSE;
    }
    return TRUE;
}

// Looks at the windows of the calling thread, so it has to run on the thread that tracks the menu.
// The result is null while no popup is visible.
HWND FindMenuWindow() {
    HWND found = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindVisibleMenuWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Builds the tray-like menu inside CMenuStyleScope(2) and tracks it; the
// even style frames the popup once the Wine flag is cleared.
void TrackTrayMenu(bool clearWineFlag, const char* screenshot) {
    MenuPlatformScope platform;
    if (clearWineFlag)
        platform->wine = FALSE;
    // Fixed colours keep the screenshot from depending on the colours of the desktop it is taken
    // on.
    qvtest::SysColors look({{COLOR_MENU, RGB(240, 240, 240)},
                            {COLOR_MENUBAR, RGB(240, 240, 240)},
                            {COLOR_WINDOW, RGB(255, 255, 255)},
                            {COLOR_HIGHLIGHT, RGB(49, 106, 197)},
                            {COLOR_MENUTEXT, RGB(0, 0, 0)},
                            {COLOR_GRAYTEXT, RGB(150, 150, 150)}});
    // Read before the style scope below opens, to be compared with the style after that scope has
    // closed.
    int before = GetMenuStyle();
    TrayDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_MENUDLG));
    dlg.ShowWindow(SW_SHOW);
    qvtest::PumpPending();
    std::vector<int> heights, measured;
    {
        CMenuStyleScope scope(2);
        // Asking for 2 gives 3 while the Wine flag is set, so the expected style follows the flag
        // and not the parameter.
        EXPECT_EQ(GetMenuPlatform().wine ? 3 : 2, GetMenuStyle());
        CNewMenu menu;
        menu.CreatePopupMenu();
        menu.SetMenuBackColor(RGB(255, 0, 255));
        // Position -1 appends. The rows end up as 0 Open, 1 Nothing, 2 separator, 3 Checked, 4
        // Language and 5 Exit, and the state checks after tracking use these positions.
        menu.AddODItem(static_cast<UINT>(-1), "&Open", MF_BYPOSITION, ID_CMD_OPEN, IDB_SINGLE);
        menu.AddODItem(static_cast<UINT>(-1), "&Nothing", MF_BYPOSITION, ID_CMD_C, -1);
        menu.AddODItemAt(static_cast<UINT>(-1), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr, -1);
        menu.AddODItem(static_cast<UINT>(-1), "&Checked", MF_BYPOSITION | MF_CHECKED, ID_CMD_SAVE, -1);
        CNewMenu* sub = menu.AddODPopup("&Language");
        sub->AddODItem(static_cast<UINT>(-1), "English", MF_BYPOSITION, ID_CMD_A, -1);
        menu.AddODItem(static_cast<UINT>(-1), "E&xit", MF_BYPOSITION, SC_CLOSE, -1);
        menu.SetDefaultItem(0, TRUE);
        // Measures the records directly, with the id and record pointer that WM_MEASUREITEM would
        // carry. MeasureItemStyleC belongs to styles 2 and 3 alike, so the heights hold with and
        // without the Wine flag. They are compared later with what the open popup shows.
        for (INT_PTR i = 0; i < menu.GetRecordCount(); ++i) {
            MEASUREITEMSTRUCT mis = {};
            mis.CtlType = ODT_MENU;
            mis.itemID = static_cast<UINT>(menu.GetRecord(i)->m_nID);
            mis.itemData = reinterpret_cast<ULONG_PTR>(menu.GetRecord(i));
            menu.MeasureItemStyleC(&mis, FALSE);
            measured.push_back(static_cast<int>(mis.itemHeight));
        }
        bool saved = false;
        // TrackPopupMenu does not return until the menu closes, so the inspection has to be
        // scheduled beforehand. It runs while the menu is open and captures locals by reference,
        // which are still alive because this block is waiting in the tracking call.
        qvtest::RunLater(400, [&] {
            HWND w = FindMenuWindow();
            // Without a visible popup nothing is recorded: saved stays false and heights stays
            // empty, and both make the test fail later.
            if (!w)
                return;
            for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
                RECT r;
                ::GetMenuItemRect(dlg, menu, i, &r);
                heights.push_back(r.bottom - r.top);
            }
            ::RedrawWindow(w, nullptr, nullptr, RDW_UPDATENOW);
            // The name of the saved file is empty on failure, so saved tells both that the popup
            // was found and that its picture was written.
            saved = !qvtest::SaveScreenshot(w, screenshot).empty();
            ::PostMessageA(w, WM_KEYDOWN, VK_DOWN, 0);
            ::PostMessageA(w, WM_KEYDOWN, VK_RETURN, 0);
        });
        // Closes the menu should the keys not reach it, so that the test never hangs.
        qvtest::ActionScope guard;
        // The delay is far longer than the 400 ms of the inspection, so the popup is not closed
        // before it has been looked at.
        qvtest::RunLater(3000, [] { ::EndMenu(); });
        RECT wr;
        dlg.GetWindowRect(&wr);
        // The dialog is the owner and so receives the messages to prepare and measure the popup,
        // and the chosen command. Without TPM_RETURNCMD that command is posted as WM_COMMAND, so
        // the pumping that follows is needed before dlg.opened is checked.
        menu.TrackPopupMenu(TPM_LEFTALIGN, wr.left + 20, wr.top + 40, &dlg);
        qvtest::PumpFor(100);
        EXPECT_TRUE(saved);
        EXPECT_GT(menu.GetMenuState(1, MF_BYPOSITION) & MF_GRAYED, 0u) << "no handler: grey";
        EXPECT_EQ(0u, menu.GetMenuState(0, MF_BYPOSITION) & MF_GRAYED);
        EXPECT_EQ(0u, menu.GetMenuState(5, MF_BYPOSITION) & MF_GRAYED) << "system command";
    }
    EXPECT_EQ(1, dlg.opened) << "VK_DOWN, VK_RETURN chose the first item";
    // Under Wine a restored even style lands on the odd one of its pair.
    int expected = GetMenuPlatform().wine && before % 2 == 0 ? before + 1 : before;
    EXPECT_EQ(expected, GetMenuStyle()) << "the previous style is back";
    // Must stop the test on a mismatch, because the loop below indexes both vectors with the same
    // counter.
    ASSERT_EQ(measured.size(), heights.size());
    for (size_t i = 0; i < heights.size(); ++i)
        EXPECT_EQ(measured[i], heights[i]) << "item " << i;
    dlg.DestroyWindow();
}

TEST(NewDialogMenus, TrayMenuTrackedEndToEnd) { TrackTrayMenu(false, "menu_tray_style"); }

TEST(NewDialogMenus, TrayMenuInTheFramedEvenStyle) { TrackTrayMenu(true, "menu_tray_style_even"); }

// A dialog with a menu bar; its hot-tracking state is public.
class BarDialog : public CNewDialog {
public:
    BarDialog() : CNewDialog(IDD_BARDLG, nullptr) {}
};

// On systems that do not hot-track owner-drawn menu bars the dialog draws the
// item under the cursor hot and polls with a timer.
TEST(NewDialogHotTracking, ItemUnderTheCursorByOsCodeFocusAndMenuLoop) {
    // The same two values are set as system colours and searched for in the captured pixels, so
    // they must stay identical in both uses.
    const COLORREF bar = RGB(240, 240, 240), gray = RGB(150, 150, 150);
    qvtest::SysColors look({{COLOR_MENU, bar},
                            {COLOR_MENUBAR, bar},
                            {COLOR_WINDOW, RGB(255, 255, 255)},
                            {COLOR_HIGHLIGHT, RGB(49, 106, 197)},
                            {COLOR_MENUTEXT, RGB(0, 0, 0)},
                            {COLOR_GRAYTEXT, gray}});
    menutest::StyleScope styles;
    styles.Use(3);
    MenuPlatformScope platform;
    platform->screenColors = 64000;
    platform->highContrast = FALSE;
    // Taken before the loop overwrites osCode, because the last case needs the version that was
    // really detected.
    const int detected = GetOsVersionCode();
    BarDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_BARDLG));
    dlg.ShowWindow(SW_SHOW);
    qvtest::PumpPending();
    HMENU menu = ::GetMenu(dlg);
    ASSERT_NE(nullptr, menu);
    RECT item;
    ASSERT_TRUE(::GetMenuItemRect(dlg, menu, 0, &item));
    // GetMenuItemRect gives screen coordinates, which is what WM_NCHITTEST expects, so the centre
    // needs no conversion. The point inside the client area does, and gets it below.
    POINT centre = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    RECT client;
    dlg.GetClientRect(&client);
    POINT inside = {client.right - 5, client.bottom - 5};
    dlg.ClientToScreen(&inside);

    // What the item shows: 'h' hot (selection fill), 'n' normal, 'g' normal with grey text.
    auto look_at = [&]() {
        RECT wr;
        dlg.GetWindowRect(&wr);
        qvtest::Capture c = qvtest::CaptureWindow(dlg);
        // Turns the item's screen position into one relative to the window's top left corner,
        // where the captured picture starts.
        int x0 = item.left - wr.left, y0 = item.top - wr.top;
        // One pixel near the corner decides whether the item is hot. This comes first because the
        // pixel counts below separate black from grey text and say nothing about the fill.
        if (c.At(x0 + 3, y0 + 3) == GetHighlightBackColor())
            return 'h';
        int black = 0, grey = 0;
        for (int y = y0; y < item.bottom - wr.top; ++y)
            for (int x = x0; x < item.right - wr.left; ++x) {
                // Counts exact matches; smoothed edge pixels fall in neither group. With equal
                // counts, even 0 and 0, the item is taken as normal.
                black += c.At(x, y) == RGB(0, 0, 0);
                grey += c.At(x, y) == gray;
            }
        return grey > black ? 'g' : 'n';
    };
    auto reset = [&]() {
        // A hit test inside the client area makes the dialog drop a hot item left by the case
        // before. The bar is then redrawn and the messages pumped, so the next look starts from a
        // normal picture.
        dlg.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y));
        ::DrawMenuBar(dlg);
        qvtest::PumpPending();
    };
    // The look and the tracking are separate expectations. With the focus outside the dialog, NT 4
    // keeps a hot item and a timer but draws the item normal, and 98 draws its text grey. XP
    // tracks nothing unless the session is remote.
    struct Case {
        const char* name;
        int os;  // -1: as detected
        BOOL remote;
        bool focusInside;
        char shows;
        bool tracking;  // a hot item and the timer
    } cases[] = {
        {"NT 4, focus inside", QV_OS_NT4, FALSE, true, 'h', true},
        {"98, focus inside", QV_OS_WIN98, FALSE, true, 'h', true},
        {"XP", QV_OS_XP, FALSE, true, 'n', false},
        {"XP in a remote session", QV_OS_XP, TRUE, true, 'h', true},
        {"95, focus outside", QV_OS_WIN95, FALSE, false, 'n', true},
        {"NT 4, focus outside", QV_OS_NT4, FALSE, false, 'n', true},
        {"98, focus outside", QV_OS_WIN98, FALSE, false, 'g', true},
        {"as detected, focus inside", -1, FALSE, true, detected < QV_OS_WIN2K ? 'h' : 'n', detected < QV_OS_WIN2K},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform->osCode = c.os < 0 ? detected : c.os;
        platform->remoteSession = c.remote;
        ::SetFocus(c.focusInside ? ::GetDlgItem(dlg, IDC_EDIT) : nullptr);
        reset();
        LRESULT hit = dlg.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y));
        // The dialog reacts to the hit test but still has to report the menu area, or clicks on
        // the bar would stop working.
        EXPECT_EQ(HTMENU, hit);
        EXPECT_EQ(c.shows, look_at());
        // 0 is the position of the item under the cursor, and -1 means that there is no hot item.
        EXPECT_EQ(c.tracking ? 0 : -1, dlg.m_nHotMenuItem);
        // A running timer has an id from 31 to 99; 0 stands for no timer.
        EXPECT_EQ(c.tracking, dlg.m_nMenuTimerId >= 31 && dlg.m_nMenuTimerId <= 99) << dlg.m_nMenuTimerId;
        // The cursor leaves the bar: drawn normal, timer gone.
        dlg.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y));
        EXPECT_EQ(-1, dlg.m_nHotMenuItem);
        EXPECT_EQ(0u, dlg.m_nMenuTimerId);
        if (c.shows == 'h') {
            EXPECT_EQ('n', look_at()) << "after leaving";
        }
    }

    // Entering the menu loop ends the tracking and draws the item normal.
    platform->osCode = QV_OS_NT4;
    // NT 4 with the focus in the edit field is a combination that showed the item hot in the table
    // above.
    platform->remoteSession = FALSE;
    ::SetFocus(::GetDlgItem(dlg, IDC_EDIT));
    reset();
    dlg.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y));
    // Stops here if the item is not hot, since the checks after the menu loop starts would then
    // pass without proving anything.
    ASSERT_EQ('h', look_at());
    // The loop is just announced by message and no menu opens, so the test goes on without
    // blocking.
    dlg.SendMessage(WM_ENTERMENULOOP, FALSE, 0);
    EXPECT_EQ(0u, dlg.m_nMenuTimerId);
    EXPECT_EQ(-1, dlg.m_nHotMenuItem);
    EXPECT_EQ('n', look_at());
    dlg.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y));
    EXPECT_EQ(-1, dlg.m_nHotMenuItem) << "nothing while the menu loop runs";
    // Has to come before the plain bar is tried. Otherwise the running loop alone would explain
    // why nothing gets hot.
    dlg.SendMessage(WM_EXITMENULOOP, FALSE, 0);

    // A bar that is no CNewMenu is left alone.
    CMenu plain;
    plain.CreateMenu();
    plain.AppendMenu(MF_STRING, ID_CMD_A, "&Plain");
    // SetMenu does not destroy the bar it replaces. The old handle is kept and put back before the
    // window goes, because a window destroys the menu it holds, and the plain one belongs to its
    // own CMenu object.
    HMENU own = ::GetMenu(dlg);
    ::SetMenu(dlg, plain);
    ::DrawMenuBar(dlg);
    qvtest::PumpPending();
    RECT plainItem;
    ::GetMenuItemRect(dlg, plain, 0, &plainItem);
    dlg.SendMessage(WM_NCHITTEST, 0, MAKELPARAM((plainItem.left + plainItem.right) / 2, plainItem.top + 3));
    EXPECT_EQ(-1, dlg.m_nHotMenuItem);
    EXPECT_EQ(0u, dlg.m_nMenuTimerId);
    ::SetMenu(dlg, own);
    dlg.DestroyWindow();
}

namespace {
// Lives outside the test because the clock is a plain function pointer and cannot carry state of
// its own.
DWORD colourChangeTick;
DWORD WINAPI ColourChangeTick() {
    return colourChangeTick;
}
}  // namespace

// A colour change reaches the menus: icon copies are made anew and the menu
// bar gets the current style's background.
TEST(NewDialogHotTracking, SystemColourChangeRefreshesIconsAndBackground) {
    menutest::StyleScope styles;
    styles.Use(2);
    BarDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_BARDLG));
    // The zeroed structure holds a null brush, so setting it clears the bar's background. A brush
    // found after the message must therefore have been put there by the colour change.
    MENUINFO mi = {};
    mi.cbSize = sizeof(mi);
    mi.fMask = MIM_BACKGROUND;
    ::SetMenuInfo(dlg.m_DefaultNewMenu, &mi);
    DWORD& tick = colourChangeTick;
    MenuPlatformScope platform;
    // From here on time moves when the test changes tick, and 5000 ms pass between the clean-up
    // call and the colour change without any waiting.
    platform->getTickCount = ColourChangeTick;
    tick = 0x10000000;
    MenuCleanupTick();
    // Overrides Reload so that it counts calls and makes no images, which shows directly whether
    // the colour change reached this set.
    struct Counting : CNewMenuIcons {
        void Reload() override { ++reloads; }
        int reloads = 0;
    } set;
    CObList* list = MenuIconSetList(TRUE);
    // The list stores the bare pointer of an object on the stack.
    list->AddTail(&set);
    tick += 5000;
    dlg.SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_EQ(1, set.reloads);
    ::GetMenuInfo(dlg.m_DefaultNewMenu, &mi);
    EXPECT_EQ(GetMenuStyleBrush()->GetSafeHandle(), mi.hbrBack);
    // Must happen before the test ends, or the shared list would keep a pointer to a destroyed
    // object.
    list->RemoveAt(list->Find(&set));
    dlg.DestroyWindow();
}

// Start-up registered a theme per style: even ones frame their popups, and
// the pairs share their functions.
TEST(MenuStartUp, TenThemesWithTheirFrameFlagsAndFunctions) {
    // A row covers an even style and the odd one after it: the row for 6 checks 6 and 7. Five rows
    // make ten themes, which share one function for drawing titles.
    struct Row {
        int style;
        QvMeasureFn measure;
        QvDrawFn draw;
    } rows[] = {
        {0, &CNewMenu::MeasureItemStyleA, &CNewMenu::DrawItemClassic},
        {2, &CNewMenu::MeasureItemStyleC, &CNewMenu::DrawItemFlat},
        {4, &CNewMenu::MeasureItemStyleA, &CNewMenu::DrawItemMenuBarFlat},
        {6, &CNewMenu::MeasureItemStyleB, &CNewMenu::DrawItemGradient},
        {8, &CNewMenu::MeasureItemStyleC, &CNewMenu::DrawItemThemedFlat},
    };
    for (const Row& r : rows) {
        for (int s : {r.style, r.style + 1}) {
            CNewMenuTheme* theme = FindMenuTheme(s);
            ASSERT_NE(nullptr, theme) << "style " << s;
            // HasFrame returns a BOOL, so it is compared with FALSE first to get a plain bool. Of
            // 6 and 7, for example, just 6 has a frame.
            EXPECT_EQ(s % 2 == 0, theme->HasFrame() != FALSE) << "style " << s;
            EXPECT_TRUE(theme->m_pMeasureItem == r.measure) << "style " << s;
            EXPECT_TRUE(theme->m_pDrawItem == r.draw) << "style " << s;
            EXPECT_TRUE(theme->m_pDrawTitle == &CNewMenu::DrawMenuTitle) << "style " << s;
        }
    }
}

}  // namespace
