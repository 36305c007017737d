// The popup-menu window hook: subclassing over a popup's life, the messages
// sent to a subclassed popup, the frame geometry and pixels, the dialog handler.
#include "menu/menuwnd.h"
#include "menu/newframe.h"
#include "menu_fixture.h"
#include "qvtest/capture.h"
#include "qvtest/msgseq.h"
#include "qvtest/pump.h"

#include <functional>
#include <vector>

using menutest::Hex;

namespace {

// An owner window that routes the menu messages to the library and runs a
// check at each WM_ENTERIDLE; a timer ends a menu that a check left open.
class MenuOwner {
public:
    // A checkerboard owner shows what a shade darkens behind the popup.
    explicit MenuOwner(bool checkerboard = false) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &MenuOwner::Proc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = checkerboard ? "QvMenuWndOwnerChecker" : "QvMenuWndOwner";
        if (checkerboard) {
            static const WORD rows[8] = {0x0F, 0x0F, 0x0F, 0x0F, 0xF0, 0xF0, 0xF0, 0xF0};
            pattern_ = ::CreateBitmap(8, 8, 1, 1, rows);
            board_ = ::CreatePatternBrush(pattern_);
            wc.hbrBackground = board_;
        } else {
            wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
        }
        ::RegisterClassA(&wc);
        hwnd = ::CreateWindowExA(0, wc.lpszClassName, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300,
                                 nullptr, nullptr, wc.hInstance, this);
    }
    ~MenuOwner() {
        ::DestroyWindow(hwnd);
        if (board_) {
            ::UnregisterClassA("QvMenuWndOwnerChecker", ::GetModuleHandleA(nullptr));
            ::DeleteObject(board_);
            ::DeleteObject(pattern_);
        }
    }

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
    HBITMAP pattern_ = nullptr;
    HBRUSH board_ = nullptr;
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

// An installer that fails as SetWindowsHookEx does when memory runs out.
HHOOK WINAPI FailingHookInstaller(int, HOOKPROC, HINSTANCE, DWORD) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

}  // namespace

TEST(MenuHook, InstalledAtStartUpAndAFailingInstallerOnlyShowsTheError) {
    ASSERT_NE(nullptr, GetMenuHook());
    menutest::BoxScope boxes;
    RemoveMenuHook();
    EXPECT_FALSE(InstallMenuHook(FailingHookInstaller));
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
    // The message hook runs only while popups live: every message the
    // thread's windows get would pass through it.
    EXPECT_EQ(nullptr, GetMenuMessageHook());
    owner.Track(m.menu.m_hMenu, [&](HWND popup, int n) {
        EXPECT_NE(nullptr, GetMenuMessageHook());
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
    EXPECT_EQ(nullptr, GetMenuMessageHook());

    // Each new popup switches it on again.
    int subclassed = 0;
    for (int i = 0; i < 10; ++i)
        owner.Track(m.menu.m_hMenu, [&](HWND popup, int) {
            subclassed += Subclassed(popup);
            return true;
        });
    EXPECT_EQ(10, subclassed);
    ExpectNothingLeft(nullptr);
    EXPECT_EQ(nullptr, GetMenuMessageHook());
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

// The ink of a text drawn unclipped in the menu font on white; a bar label
// as the bar items draw it, with its mnemonic underline.
int FreeInk(const CString& text, UINT prefix = 0, bool barLabel = false) {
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
    if (barLabel)
        DrawMnemonicText(s.dc, text, text.GetLength(), &r, DT_SINGLELINE | DT_VCENTER | prefix);
    else
        ::DrawTextA(s.dc, text, text.GetLength(), &r, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | prefix);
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

// The bar items of every style show their whole label in the item rectangle
// the system gives them.
TEST(MenuHook, BarItemsDrawTheWholeTextInTheMeasuredItem) {
    menutest::StyleScope styles;
    qvtest::SysColors colors{{{COLOR_MENUTEXT, RGB(0, 0, 0)}, {COLOR_WINDOW, RGB(255, 255, 255)},
                              {COLOR_MENU, RGB(236, 233, 216)}, {COLOR_MENUBAR, RGB(236, 233, 216)}}};
    for (int style : {1, 3, 5, 7, 9}) {
        SCOPED_TRACE(testing::Message() << "style " << style);
        styles.Use(style);
        MenuOwner owner;
        CNewMenu bar;
        bar.CreateMenu();
        bar.SetPopup(FALSE);
        for (const char* t : {"&File", "&Edit", "&View", "Wide &Help"})
            bar.AddODPopup(t)->AppendODItem("Inner", MF_OWNERDRAW, 400);
        int drawn = 0;
        owner.onDrawn = [&](const DRAWITEMSTRUCT& dis) {
            if (dis.itemState & (ODS_SELECTED | ODS_HOTLIGHT | ODS_INACTIVE))
                return;
            auto* rec = reinterpret_cast<CNewMenuItemData*>(dis.itemData);
            CString text = rec->m_szMenuText;
            int want = FreeInk(text, (dis.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0, true);
            const RECT& r = dis.rcItem;
            int got = InkCount(qvtest::CaptureDC(dis.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top));
            EXPECT_EQ(want, got) << "\"" << static_cast<LPCTSTR>(text) << "\" in a bar item " << r.right - r.left
                                 << " wide";
            ++drawn;
        };
        ::SetMenu(owner.hwnd, bar.m_hMenu);
        ::DrawMenuBar(owner.hwnd);
        ::RedrawWindow(owner.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ERASE);
        qvtest::PumpPending();
        qvtest::SaveScreenshot(owner.hwnd, "menu_bar_text_" + std::to_string(style));
        ::SetMenu(owner.hwnd, nullptr);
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
        BOOL margins = FALSE;  // the system's own margin inside the client area
    } cases[] = {
        {1, FALSE, {2, 2, 95, 94}, {10, 9, 102, 102}, {32, 42, 143, 113}, TRUE},
        {1, TRUE, {2, 2, 98, 98}, {10, 9, 98, 98}, {32, 42, 147, 117}, TRUE},
        {0, FALSE, {0, 0, 100, 100}, {10, 10, 100, 100}, {30, 40, 150, 120}, FALSE},
        {1, FALSE, {2, 2, 95, 94}, {10, 9, 104, 105}, {32, 42, 143, 113}, TRUE, TRUE},
        {1, TRUE, {2, 2, 98, 98}, {10, 9, 100, 101}, {32, 42, 147, 117}, TRUE, TRUE},
        {0, FALSE, {0, 0, 100, 100}, {10, 10, 100, 100}, {30, 40, 150, 120}, FALSE, TRUE},
    };
    MenuPlatformScope platform;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " shadows " << c.shadows << " margins " << c.margins);
        platform->popupMargins = c.margins;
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

// Gives the record a screen copy of one colour, as if captured behind it.
void AttachScreenCopy(MenuWindowRecord* record, int w, int h, COLORREF c) {
    menutest::Surface screen(w, h, c);
    record->m_Screen.DeleteObject();
    record->m_Screen.Attach(::CreateCompatibleBitmap(screen.dc, w, h));
    CDC mem;
    mem.CreateCompatibleDC(&screen.dc);
    CBitmap* old = mem.SelectObject(&record->m_Screen);
    mem.BitBlt(0, 0, w, h, &screen.dc, 0, 0, SRCCOPY);
    mem.SelectObject(old);
}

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
    AttachScreenCopy(record, 110, 70, behind);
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

// The flat styles' frame: field-coloured strip, the icon column at x = 1,
// a darkened outline, the shade; plain outlines under high contrast; the
// outline left open where the popup meets its open menu-bar item.
TEST(MenuTheme, FlatFramePixelsAndTheJoinToTheMenuBar) {
    qvtest::SysColors colors{{{COLOR_MENU, RGB(236, 233, 216)}, {COLOR_MENUBAR, RGB(236, 233, 216)},
                              {COLOR_WINDOW, RGB(255, 255, 255)}, {COLOR_BTNFACE, RGB(212, 208, 200)},
                              {COLOR_BTNSHADOW, RGB(128, 128, 128)}, {COLOR_BTNTEXT, RGB(0, 0, 0)}}};
    menutest::StyleScope styles;
    styles.Use(0);
    DropShadowScope shadows(FALSE);
    MenuPlatformScope platform;
    CNewMenu bar;
    bar.CreateMenu();
    bar.SetPopup(FALSE);
    CNewMenu* file = bar.AddODPopup("File");
    ASSERT_NE(nullptr, file);
    OwnPopupWindow popup(200, 200, 100, 60);
    MenuWindowRecord* record = FindMenuWindowRecord(popup.hwnd);
    ASSERT_NE(nullptr, record);
    record->SetMenu(file->m_hMenu);
    record->m_Point = {200, 200};
    // The open "File" item: its bottom row is the popup's top row.
    RECT item = {210, 180, 260, 201};
    bar.SetMenuBarItemRect(&item);
    const COLORREF behind = RGB(200, 100, 50);
    AttachScreenCopy(record, 110, 70, behind);
    RECT wr;
    ::GetWindowRect(popup.hwnd, &wr);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;

    const COLORREF m = GetMenuBackgroundColor(file->m_hMenu);
    const COLORREF field = MixColor86(RGB(255, 255, 255), m);
    const COLORREF join = MixColor86(GetMenuBarColor(bar.m_hMenu), RGB(255, 255, 255));
    const COLORREF untouched = RGB(1, 2, 3);
    struct Case {
        const char* name;
        int screenColors;
        BOOL highContrast;
        COLORREF outline, column, shade, join;
    } cases[] = {
        {"true colour", 64000, FALSE, DarkenColor(128, m), MixColor86(m, RGB(255, 255, 255)), DarkenColor(90, behind),
         join},
        {"256 colours", 256, FALSE, DarkenColor(128, m), RGB(212, 208, 200), RGB(128, 128, 128), RGB(212, 208, 200)},
        {"high contrast", 64000, TRUE, RGB(0, 0, 0), field, untouched, join},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform->screenColors = c.screenColors;
        platform->highContrast = c.highContrast;
        CNewMenuTheme2 theme(2, nullptr, nullptr, nullptr, 1);
        menutest::Surface s(w, h, untouched);
        ASSERT_TRUE(theme.DrawFrame(popup.hwnd, s.dc, FALSE));
        EXPECT_EQ(Hex(c.outline), Hex(s.At(0, 10))) << "outline at the left";
        EXPECT_EQ(Hex(c.outline), Hex(s.At(5, 0))) << "outline beside the join";
        EXPECT_EQ(Hex(c.column), Hex(s.At(1, 10))) << "icon column in the frame";
        EXPECT_EQ(Hex(field), Hex(s.At(30, 1))) << "frame strip";
        EXPECT_EQ(Hex(c.shade), Hex(s.At(w - 3, 20))) << "shade";
        EXPECT_EQ(Hex(c.join), Hex(s.At(30, 0))) << "outline opened under the menu-bar item";
        EXPECT_EQ(Hex(c.outline), Hex(s.At(80, 0))) << "outline past the item";
    }

    // Not touching the item: the outline stays closed.
    RECT away = {400, 100, 450, 120};
    bar.SetMenuBarItemRect(&away);
    platform->highContrast = FALSE;
    platform->screenColors = 64000;
    CNewMenuTheme2 theme(2, nullptr, nullptr, nullptr, 1);
    menutest::Surface s(w, h, untouched);
    theme.DrawFrame(popup.hwnd, s.dc, FALSE);
    EXPECT_EQ(Hex(DarkenColor(128, m)), Hex(s.At(30, 0)));

    // The flat theme erases in the menu's bar colour, the base one in COLOR_MENU.
    menutest::Surface erased(w, h, untouched);
    EXPECT_TRUE(theme.EraseWindowBkgnd(popup.hwnd, erased.dc));
    EXPECT_EQ(Hex(GetMenuBarColor(file->m_hMenu)), Hex(erased.At(10, 10)));
    record->SetMenu(nullptr);
}

// A popup of a framing style: the first erase asks for one frame paint, the
// first frame paint only copies the screen, and a printed popup gets the
// frame and the items.
TEST(MenuHook, EvenStyleFramesThePopupItPrints) {
    qvtest::SysColors colors{{{COLOR_MENU, RGB(236, 233, 216)}, {COLOR_MENUBAR, RGB(236, 233, 216)},
                              {COLOR_WINDOW, RGB(255, 255, 255)}, {COLOR_MENUTEXT, RGB(0, 0, 0)}}};
    menutest::StyleScope styles;
    styles.Use(2);
    DropShadowScope shadows(FALSE);
    MenuOwner owner(true);
    qvtest::PumpPending();
    PopupMenu m;
    bool ran = false;
    owner.Track(m.menu.m_hMenu, [&](HWND popup, int) {
        ran = true;
        ::RedrawWindow(popup, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        qvtest::SaveScreenshot(popup, "menu_popup_even_style");
        MenuWindowRecord* record = FindMenuWindowRecord(popup);
        if (!record) {
            ADD_FAILURE() << "the popup is not subclassed";
            return true;
        }
        EXPECT_EQ(2u, record->m_dwFlags & 2) << "styles changed";
        EXPECT_EQ(0, ::GetWindowLongA(popup, GWL_STYLE) & WS_BORDER);

        // The first frame paint copies the screen and paints no frame.
        record->m_bFramePainted = 0;
        record->m_Screen.DeleteObject();
        ::SendMessageA(popup, WM_NCPAINT, 1, 0);
        EXPECT_NE(nullptr, record->m_Screen.GetSafeHandle()) << "screen copied";

        // The first erase asks for exactly one frame paint; the next asks none.
        RECT wr;
        ::GetWindowRect(popup, &wr);
        const int w = wr.right - wr.left, h = wr.bottom - wr.top;
        menutest::Surface mem(w, h, RGB(1, 2, 3));
        qvtest::MessageRecorder rec;
        rec.Watch(popup);
        ::SendMessageA(popup, WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem.dc.m_hDC), 0);
        ::SendMessageA(popup, WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem.dc.m_hDC), 0);
        qvtest::ExpectedMsg erase{WM_ERASEBKGND};
        qvtest::ExpectedMsg paint{WM_NCPAINT, 1, 0, qvtest::ExpectedMsg::kWParam};
        EXPECT_EQ("", rec.Compare({erase, paint, erase}));
        EXPECT_EQ(1u, record->m_bFramePainted);

        // Printed into a memory DC: frame and items, and bit 3 cleared after.
        menutest::Surface print(w, h, RGB(1, 2, 3));
        ::SendMessageA(popup, WM_PRINT, reinterpret_cast<WPARAM>(print.dc.m_hDC),
                       PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
        EXPECT_EQ(0u, record->m_dwFlags & 8);
        COLORREF menu = GetMenuBackgroundColor(m.menu.m_hMenu);
        EXPECT_EQ(Hex(DarkenColor(128, menu)), Hex(print.At(0, h / 2))) << "outline";
        EXPECT_EQ(Hex(MixColor86(menu, ::GetSysColor(COLOR_WINDOW))), Hex(print.At(1, h / 2))) << "icon column";
        EXPECT_GT(print.Count(::GetSysColor(COLOR_MENUTEXT), RECT{20, 2, w - 8, h - 8}), 20) << "item texts";
        return true;
    });
    EXPECT_TRUE(ran);
    ExpectNothingLeft(nullptr);
}

// Closing a popup undoes what opening it did: the system commands' numbers
// on XP and the bar's open-popup count.
TEST(MenuHook, ClosingAPopupRestoresIdsAndTheOpenCount) {
    menutest::StyleScope styles;
    styles.Use(3);
    MenuPlatformScope platform;
    platform->osCode = QV_OS_XP;
    MenuOwner owner;
    CNewMenu bar;
    bar.CreateMenu();
    bar.SetPopup(FALSE);
    CNewMenu* file = bar.AddODPopup("File");
    ASSERT_NE(nullptr, file);
    file->AppendODItem("Close", MF_OWNERDRAW, SC_CLOSE);
    ::SetMenu(owner.hwnd, bar.m_hMenu);
    ::DrawMenuBar(owner.hwnd);
    qvtest::PumpPending();
    RECT item;
    ASSERT_TRUE(::GetMenuItemRect(owner.hwnd, bar.m_hMenu, 0, &item));
    bar.SetMenuBarItemRect(&item);
    UINT idWhileOpen = 0;
    int openCount = -1;
    owner.Track(file->m_hMenu, [&](HWND, int) {
        idWhileOpen = file->GetMenuItemID(0);
        openCount = bar.m_nOpenPopups;
        return true;
    });
    qvtest::PumpPending();
    EXPECT_EQ(UINT(SC_CLOSE + 1), idWhileOpen);
    EXPECT_EQ(1, openCount);
    EXPECT_EQ(UINT(SC_CLOSE), file->GetMenuItemID(0));
    EXPECT_EQ(0, bar.m_nOpenPopups);
    ::SetMenu(owner.hwnd, nullptr);
}

namespace {
INT_PTR CALLBACK PlainDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}
}  // namespace

TEST(MenuTempHandler, ADialogInsideTheScopeRoutesItsMenusAndLetsGoAtDestroy) {
    CMenuStyleScope scope(static_cast<MenuStyleScopeFlags>(kMenuScopeDialogHandler | kMenuScopeDialogSysMenu));
    struct Tmpl {
        DLGTEMPLATE t;
        WORD menu, cls, title;
    } tmpl = {};
    tmpl.t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    tmpl.t.cx = 100;
    tmpl.t.cy = 60;
    HWND dlg = ::CreateDialogIndirectParamA(nullptr, &tmpl.t, nullptr, PlainDialogProc, 0);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(nullptr, GetMenuMessageHook()) << "the message hook ran only until the dialog's WM_CREATE";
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
