// The popup-menu window hook: subclassing over a popup's life, the messages
// sent to a subclassed popup, the frame geometry and pixels, the dialog handler.
#include "menu/menuwnd.h"
#include "menu/newframe.h"
#include "menu_fixture.h"
#include "qvtest/capture.h"

#include <functional>
#include <vector>

using menutest::Hex;

namespace {

// An owner window that routes the menu messages to the library and runs a
// check at each WM_ENTERIDLE; a timer ends a menu that a check left open.
class MenuOwner {
public:
    MenuOwner() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &MenuOwner::Proc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "QvMenuWndOwner";
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
        ::RegisterClassA(&wc);
        hwnd = ::CreateWindowExA(0, "QvMenuWndOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300,
                                 nullptr, nullptr, wc.hInstance, this);
    }
    ~MenuOwner() { ::DestroyWindow(hwnd); }

    // Tracks the menu; onIdle gets the popup window of each idle and returns
    // true to end the menu.
    void Track(HMENU menu, std::function<bool(HWND, int)> onIdle) {
        idle_ = std::move(onIdle);
        idles_ = 0;
        UINT_PTR guard = ::SetTimer(hwnd, 77, 3000, nullptr);
        // Through the class library, which records the tracked menu: the
        // library finds the items to measure there.
        CMenu::FromHandle(menu)->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN, 100, 100, CWnd::FromHandle(hwnd));
        ::KillTimer(hwnd, guard);
        idle_ = nullptr;
    }

    HWND hwnd = nullptr;
    int measured = 0;
    // Called after each item was drawn, with the system's record.
    std::function<void(const DRAWITEMSTRUCT&)> onDrawn;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_NCCREATE)
            ::SetWindowLongPtrA(h, GWLP_USERDATA,
                                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams));
        auto* self = reinterpret_cast<MenuOwner*>(::GetWindowLongPtrA(h, GWLP_USERDATA));
        switch (msg) {
        case WM_INITMENUPOPUP:
            CNewMenu::HandleInitMenuPopup(h, CMenu::FromHandle(reinterpret_cast<HMENU>(wp)), LOWORD(lp),
                                          HIWORD(lp));
            return 0;
        case WM_MEASUREITEM: {
            MSG m = {h, msg, wp, lp, 0, {0, 0}};
            if (CNewMenu::HandleMeasureItem(&m)) {
                ++self->measured;
                return 1;
            }
            break;
        }
        case WM_DRAWITEM: {
            auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lp);
            CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(dis->hwndItem));
            if (dis->CtlType == ODT_MENU && menu) {
                menu->DrawItem(dis);
                if (self && self->onDrawn)
                    self->onDrawn(*dis);
                return 1;
            }
            break;
        }
        case WM_ENTERIDLE:
            if (self && self->idle_ && wp == MSGF_MENU) {
                ++self->idles_;
                if (self->idle_(reinterpret_cast<HWND>(lp), self->idles_))
                    ::EndMenu();
            }
            return 0;
        case WM_TIMER:
            if (wp == 77)
                ::EndMenu();
            return 0;
        default:
            break;
        }
        return ::DefWindowProcA(h, msg, wp, lp);
    }

    std::function<bool(HWND, int)> idle_;
    int idles_ = 0;
};

struct PopupMenu {
    PopupMenu() {
        menu.CreatePopupMenu();
        sub = menu.AddODPopup("Sub");
        sub->AppendODItem("Inner", MF_OWNERDRAW, 201);
        menu.AppendODItem("Open", MF_OWNERDRAW, 101);
        menu.AppendODItem("Close", MF_OWNERDRAW, 102);
    }
    CNewMenu menu;
    CNewMenu* sub = nullptr;
};

bool Subclassed(HWND h) {
    return ::GetWindowLongPtrA(h, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(MenuWindowProc);
}

void ExpectNothingLeft(HWND popup) {
    EXPECT_EQ(0, GetMenuWindowCount());
    EXPECT_EQ(0, ::GlobalFindAtomA("OldMenuProc"));
    if (popup && ::IsWindow(popup)) {
        EXPECT_EQ(nullptr, ::GetPropA(popup, "OldMenuProc"));
    }
}

}  // namespace

TEST(MenuHook, InstalledAtStartUpAndAFailingInstallerOnlyShowsTheError) {
    ASSERT_NE(nullptr, GetMenuHook());
    menutest::BoxScope boxes;
    RemoveMenuHook();
    EXPECT_FALSE(InstallMenuHook([](int, HOOKPROC, HINSTANCE, DWORD) -> HHOOK {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }));
    EXPECT_EQ(nullptr, GetMenuHook());
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("Error", boxes.Boxes()[0].caption);

    // Without the hook the popup keeps the system's frame, yet its items are
    // still measured through the owner.
    {
        MenuOwner owner;
        PopupMenu m;
        HWND seen = nullptr;
        owner.Track(m.menu.m_hMenu, [&](HWND popup, int) {
            seen = popup;
            EXPECT_FALSE(Subclassed(popup));
            EXPECT_EQ(nullptr, FindMenuWindowRecord(popup));
            return true;
        });
        EXPECT_NE(nullptr, seen);
        EXPECT_GT(owner.measured, 0);
    }
    EXPECT_TRUE(InstallMenuHook());
    EXPECT_NE(nullptr, GetMenuHook());
}

TEST(MenuHook, PopupsAreSubclassedWhileOpenAndRestoredAfter) {
    menutest::StyleScope styles;
    styles.Use(3);  // the style the product runs under Wine
    MenuOwner owner;
    PopupMenu m;
    std::vector<HWND> popups;
    owner.Track(m.menu.m_hMenu, [&](HWND popup, int n) {
        if (n == 1) {
            popups.push_back(popup);
            MenuWindowRecord* record = FindMenuWindowRecord(popup);
            EXPECT_NE(nullptr, record);
            EXPECT_TRUE(Subclassed(popup));
            EXPECT_NE(nullptr, ::GetPropA(popup, "OldMenuProc"));
            if (record) {
                EXPECT_EQ(m.menu.m_hMenu, record->m_hMenu);
                EXPECT_EQ(1u, record->m_bOwnMenu);
                EXPECT_EQ(0u, record->m_dwFlags & 1);
            }
            qvtest::SaveScreenshot(popup, "menu_popup_odd_style");
            // Open the sub-menu as a user would.
            ::PostMessageA(popup, WM_KEYDOWN, VK_DOWN, 0);
            ::PostMessageA(popup, WM_KEYDOWN, VK_RIGHT, 0);
            return false;
        }
        if (GetMenuWindowCount() < 2)
            return n > 20;  // the sub-menu is not open yet
        EXPECT_EQ(2, GetMenuWindowCount());
        HWND inner = ::FindWindowExA(nullptr, nullptr, "#32768", nullptr);
        for (; inner; inner = ::FindWindowExA(nullptr, inner, "#32768", nullptr))
            if (inner != popups[0] && ::IsWindowVisible(inner))
                break;
        MenuWindowRecord* record = inner ? FindMenuWindowRecord(inner) : nullptr;
        EXPECT_NE(nullptr, record);
        if (record) {
            EXPECT_EQ(m.sub->m_hMenu, record->m_hMenu);
        }
        return true;
    });
    EXPECT_EQ(1u, popups.size());
    ExpectNothingLeft(popups.empty() ? nullptr : popups[0]);

    for (int i = 0; i < 10; ++i)
        owner.Track(m.menu.m_hMenu, [](HWND, int) { return true; });
    ExpectNothingLeft(nullptr);
    EXPECT_EQ(0, m.menu.m_nOpenPopups);
}

namespace {

// Pixels darker than mid-grey in a capture: the ink of black text on the
// light item fields.
int InkCount(const qvtest::Capture& c) {
    int n = 0;
    for (uint32_t p : c.pixels)
        n += ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
    return n;
}

// The ink of a text drawn unclipped in the menu font on white.
int FreeInk(const CString& text) {
    if (text.IsEmpty())
        return 0;
    menutest::Surface s(400, 40, RGB(255, 255, 255));
    NONCLIENTMETRICSA ncm = {};
    ncm.cbSize = sizeof(ncm);
    ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    HFONT font = ::CreateFontIndirectA(&ncm.lfMenuFont);
    HGDIOBJ old = ::SelectObject(s.dc, font);
    ::SetTextColor(s.dc, RGB(0, 0, 0));
    ::SetBkMode(s.dc, TRANSPARENT);
    RECT r = {10, 5, 390, 35};
    ::DrawTextA(s.dc, text, text.GetLength(), &r, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    ::SelectObject(s.dc, old);
    ::DeleteObject(font);
    return InkCount(qvtest::CaptureDC(s.dc, 0, 0, 400, 40));
}

}  // namespace

// The flat styles measure their items wide enough for the text they draw:
// every label and accelerator text shows whole in the item the system gives.
TEST(MenuHook, FlatStylesDrawTheWholeTextInTheMeasuredItem) {
    menutest::StyleScope styles;
    qvtest::SysColors colors{{{COLOR_MENUTEXT, RGB(0, 0, 0)}, {COLOR_WINDOW, RGB(255, 255, 255)},
                              {COLOR_MENU, RGB(236, 233, 216)}, {COLOR_MENUBAR, RGB(236, 233, 216)}}};
    // The odd ones: the styles that run under Wine, in the system's frame.
    for (int style : {3, 9}) {
        SCOPED_TRACE(testing::Message() << "style " << style);
        styles.Use(style);
        MenuOwner owner;
        CNewMenu menu;
        menu.CreatePopupMenu();
        const char* texts[] = {"Open", "Close", "Wide item text", "Save as\tCtrl+Shift+S"};
        UINT id = 300;
        for (const char* t : texts)
            menu.AppendODItem(t, MF_OWNERDRAW, id++);
        int drawn = 0;
        owner.onDrawn = [&](const DRAWITEMSTRUCT& dis) {
            if (dis.itemState & ODS_SELECTED)
                return;
            auto* rec = reinterpret_cast<CNewMenuItemData*>(dis.itemData);
            CString text = rec->m_szMenuText;
            int tab = text.Find('\t');
            int want = tab < 0 ? FreeInk(text) : FreeInk(text.Left(tab)) + FreeInk(text.Mid(tab + 1));
            const RECT& r = dis.rcItem;
            int got = InkCount(qvtest::CaptureDC(dis.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top));
            EXPECT_EQ(want, got) << "\"" << static_cast<LPCTSTR>(text) << "\" in an item " << r.right - r.left
                                 << " wide";
            ++drawn;
        };
        owner.Track(menu.m_hMenu, [&](HWND popup, int) {
            qvtest::SaveScreenshot(popup, "menu_popup_flat_text_" + std::to_string(style));
            return true;
        });
        EXPECT_GE(drawn, 4);
    }
}

TEST(MenuHook, HidingMovingAndResizingASubclassedPopup) {
    menutest::StyleScope styles;
    styles.Use(3);  // the style the product runs under Wine
    MenuOwner owner;
    PopupMenu m;
    bool ran = false;
    owner.Track(m.menu.m_hMenu, [&](HWND popup, int) {
        ran = true;
        ::SendMessageA(popup, WM_SHOWWINDOW, 0, 0);
        EXPECT_FALSE(Subclassed(popup));
        EXPECT_EQ(nullptr, FindMenuWindowRecord(popup));

        // A reused window learns its menu from the next sizing message.
        PendingPopupMenu() = m.menu.m_hMenu;
        ::SendMessageA(popup, QV_WM_MENUSIZING, 0, 0);
        MenuWindowRecord* record = FindMenuWindowRecord(popup);
        EXPECT_TRUE(Subclassed(popup));
        if (!record) {
            ADD_FAILURE() << "no record after the sizing message";
            return true;
        }
        EXPECT_EQ(1u, record->m_dwFlags & 1);
        EXPECT_EQ(m.menu.m_hMenu, record->m_hMenu);
        EXPECT_EQ(nullptr, PendingPopupMenu());

        RECT wr;
        ::GetWindowRect(popup, &wr);
        record->m_Point = {wr.left, wr.top};
        record->m_Screen.Attach(::CreateBitmap(4, 4, 1, 32, nullptr));
        WINDOWPOS move = {popup, nullptr, wr.left + 5, wr.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER};
        ::SendMessageA(popup, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&move));
        EXPECT_EQ(record, FindMenuWindowRecord(popup)) << "a move alone keeps the subclassing";
        EXPECT_EQ(nullptr, record->m_Screen.GetSafeHandle()) << "but drops the screen copy";
        EXPECT_EQ(wr.left + 5, record->m_Point.x);

        WINDOWPOS both = {popup, nullptr, wr.left + 20, wr.top + 20, 50, 50, SWP_NOZORDER};
        ::SendMessageA(popup, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&both));
        EXPECT_FALSE(Subclassed(popup));
        EXPECT_EQ(nullptr, FindMenuWindowRecord(popup));
        return true;
    });
    EXPECT_TRUE(ran);
    ExpectNothingLeft(nullptr);
}

TEST(MenuHook, KeyDownRecordsTheMessagePosition) {
    menutest::StyleScope styles;
    styles.Use(3);  // the style the product runs under Wine
    MenuOwner owner;
    PopupMenu m;
    LastMenuKeyDownPos() = 0xFFFFFFFF;
    owner.Track(m.menu.m_hMenu, [&](HWND popup, int n) {
        ::SendMessageA(popup, WM_KEYDOWN, VK_DOWN, 0);
        (void)n;
        return true;
    });
    EXPECT_NE(0xFFFFFFFFu, LastMenuKeyDownPos());
}

namespace {

// A plain window standing in for a popup in the geometry table.
struct PlainWindow {
    PlainWindow() {
        hwnd = ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 30, 40, 120, 80, nullptr, nullptr,
                                 nullptr, nullptr);
    }
    ~PlainWindow() { ::DestroyWindow(hwnd); }
    HWND hwnd;
};

class DropShadowScope {
public:
    explicit DropShadowScope(BOOL on) {
        ::SystemParametersInfoA(SPI_GETDROPSHADOW, 0, &saved_, 0);
        ::SystemParametersInfoA(SPI_SETDROPSHADOW, 0, reinterpret_cast<void*>(static_cast<INT_PTR>(on)), 0);
    }
    ~DropShadowScope() {
        ::SystemParametersInfoA(SPI_SETDROPSHADOW, 0, reinterpret_cast<void*>(static_cast<INT_PTR>(saved_)), 0);
    }

private:
    BOOL saved_ = FALSE;
};

}  // namespace

TEST(MenuTheme, FrameGeometryWithAndWithoutSystemShadows) {
    PlainWindow w;
    struct Case {
        DWORD frame;
        BOOL shadows;
        RECT ncRect;      // of (0, 0, 100, 100)
        RECT posRect;     // x, y, cx, cy of (10, 10, 100, 100)
        RECT innerRect;   // of the window at (30, 40, 150, 120)
        BOOL posResult;
    } cases[] = {
        {1, FALSE, {2, 2, 95, 94}, {10, 9, 102, 102}, {32, 42, 143, 113}, TRUE},
        {1, TRUE, {2, 2, 98, 98}, {10, 9, 98, 98}, {32, 42, 147, 117}, TRUE},
        {0, FALSE, {0, 0, 100, 100}, {10, 10, 100, 100}, {30, 40, 150, 120}, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " shadows " << c.shadows);
        DropShadowScope shadows(c.shadows);
        CNewMenuTheme theme(2, nullptr, nullptr, nullptr, c.frame);
        RECT r = {0, 0, 100, 100};
        EXPECT_FALSE(theme.OnNcCalcSize(w.hwnd, &r));
        EXPECT_TRUE(::EqualRect(&r, &c.ncRect)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        WINDOWPOS pos = {w.hwnd, nullptr, 10, 10, 100, 100, 0};
        EXPECT_EQ(c.posResult, theme.OnWindowPosChanging(w.hwnd, &pos));
        EXPECT_EQ(c.posRect.left, pos.x);
        EXPECT_EQ(c.posRect.top, pos.y);
        EXPECT_EQ(c.posRect.right, pos.cx);
        EXPECT_EQ(c.posRect.bottom, pos.cy);
        RECT inner;
        EXPECT_TRUE(theme.GetInnerRect(w.hwnd, &inner));
        EXPECT_TRUE(::EqualRect(&inner, &c.innerRect))
            << inner.left << "," << inner.top << "," << inner.right << "," << inner.bottom;

        // Both kinds still erase the inside.
        menutest::Surface s(130, 90);
        EXPECT_TRUE(theme.EraseWindowBkgnd(w.hwnd, s.dc));
        EXPECT_EQ(Hex(::GetSysColor(COLOR_MENU)), Hex(s.At(10, 10)));
    }
}

namespace {

// A popup-menu window of our own: the hook subclasses it at creation.
struct OwnPopupWindow {
    OwnPopupWindow(int x, int y, int w, int h) {
        hwnd = ::CreateWindowExA(0, "#32768", "", WS_POPUP, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
        // The frame's non-client area comes with the next size calculation.
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ~OwnPopupWindow() { ::DestroyWindow(hwnd); }
    HWND hwnd;
};

}  // namespace

TEST(MenuTheme, FrameOutlineStripAndShadePixels) {
    menutest::StyleScope styles;
    styles.Use(0);
    DropShadowScope shadows(FALSE);
    OwnPopupWindow popup(200, 200, 100, 60);
    ASSERT_TRUE(popup.hwnd);
    MenuWindowRecord* record = FindMenuWindowRecord(popup.hwnd);
    ASSERT_NE(nullptr, record);
    const COLORREF behind = RGB(200, 100, 50);
    {
        menutest::Surface screen(110, 70, behind);
        record->m_Screen.Attach(::CreateCompatibleBitmap(screen.dc, 110, 70));
        CDC mem;
        mem.CreateCompatibleDC(&screen.dc);
        CBitmap* old = mem.SelectObject(&record->m_Screen);
        mem.BitBlt(0, 0, 110, 70, &screen.dc, 0, 0, SRCCOPY);
        mem.SelectObject(old);
    }
    RECT wr;
    ::GetWindowRect(popup.hwnd, &wr);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    CNewMenuTheme theme(0, nullptr, nullptr, nullptr, 1);
    menutest::Surface s(w, h, RGB(1, 2, 3));
    ASSERT_TRUE(theme.DrawFrame(popup.hwnd, s.dc, FALSE));
    EXPECT_EQ(Hex(::GetSysColor(COLOR_HIGHLIGHT)), Hex(s.At(0, 10))) << "outline";
    EXPECT_EQ(Hex(::GetSysColor(COLOR_HIGHLIGHT)), Hex(s.At(w - 5, 10)));
    EXPECT_EQ(Hex(GetMenuBackgroundColor()), Hex(s.At(1, 10))) << "frame strip";
    struct Px {
        int x, y;
        long n;  // darkening of the captured pixel; -1 kept as captured
    } px[] = {
        {w - 1, 10, 30},  {w - 4, 10, 120}, {w - 1, 4, 6},     {w - 2, 7, 48},
        {w - 1, 2, -1},   {10, h - 1, 30},  {10, h - 4, 120},  {2, h - 1, -1},
        {w - 1, h - 1, 6}, {5, h - 1, 12},
    };
    for (const Px& p : px) {
        COLORREF want = p.n < 0 ? behind : DarkenColor(p.n, behind);
        EXPECT_EQ(Hex(want), Hex(s.At(p.x, p.y))) << "shade at " << p.x << "," << p.y;
    }
}

TEST(MenuTempHandler, ADialogInsideTheScopeRoutesItsMenusAndLetsGoAtDestroy) {
    CMenuStyleScope scope(static_cast<MenuStyleScopeFlags>(kMenuScopeDialogHandler | kMenuScopeDialogSysMenu));
    struct Tmpl {
        DLGTEMPLATE t;
        WORD menu, cls, title;
    } tmpl = {};
    tmpl.t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    tmpl.t.cx = 100;
    tmpl.t.cy = 60;
    HWND dlg = ::CreateDialogIndirectParamA(nullptr, &tmpl.t, nullptr,
                                            [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_TRUE(dlg);
    auto* handler = static_cast<CNewMenuTempHandler*>(::GetPropA(dlg, "CNewMenuTempHandler"));
    ASSERT_NE(nullptr, handler);
    HMENU sys = ::GetSystemMenu(dlg, FALSE);
    EXPECT_EQ(sys, handler->m_SystemMenu.m_hMenu) << "the system menu became the handler's CNewMenu";
    // A menu message reaches the library: the popup is announced to the hook.
    PendingPopupMenu() = nullptr;
    ::SendMessageA(dlg, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sys), MAKELPARAM(0, 1));
    EXPECT_EQ(sys, PendingPopupMenu());
    PendingPopupMenu() = nullptr;
    ::DestroyWindow(dlg);
    EXPECT_EQ(nullptr, ::GetPropA(dlg, "CNewMenuTempHandler"));
}
