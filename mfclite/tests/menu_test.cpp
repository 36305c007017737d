// Menus: owner-drawn items reach their CMenu object, the tracking record of
// TrackPopupMenu, and the handle maps.
#include <gtest/gtest.h>

#include <vector>

#include "afxwin.h"
#include "qvtest/pump.h"

namespace {

const UINT kMenuBarId = 12711;  // menu_test.rc
const UINT kOpenId = 12712;
const UINT kRecentOneId = 12713;

// Records what reaches it; measures every item 80 x 20.
class RecordingMenu : public CMenu {
public:
    struct Measured {
        UINT id;
        ULONG_PTR data;
        HWND trackingWindow;
        HMENU trackingMenu;
    };
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
        measured.push_back({mis->itemID, mis->itemData, AfxGetTrackingWindow(), AfxGetTrackingMenu()});
        mis->itemWidth = 80;
        mis->itemHeight = 20;
    }
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        drawn.push_back(dis->itemID);
        ::FillRect(dis->hDC, &dis->rcItem, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
    }
    std::vector<Measured> measured;
    std::vector<UINT> drawn;
};

// A window of ours: its default handlers hand owner-drawn menu items to the
// menu objects. It closes a popup menu once all its items were drawn.
class OwnerWnd : public CWnd {
public:
    RecordingMenu* shown = nullptr;
    int ticks = 0;
    afx_msg void OnTimer(UINT_PTR) {
        // Bounded: a popup that never draws is closed after a while too.
        if ((shown != nullptr && shown->drawn.size() >= 2) || ++ticks > 200) ::EndMenu();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OwnerWnd, CWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

class MenuOwner : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(wnd_.CreateEx(0, AfxRegisterWndClass(0), "Menu owner",
                                  WS_OVERLAPPED | WS_SYSMENU | WS_VISIBLE, 50, 50, 200, 150, nullptr,
                                  nullptr));
        hwnd_ = wnd_.m_hWnd;
        qvtest::PumpPending();
    }
    void TearDown() override {
        wnd_.DestroyWindow();
        AfxDeleteTempMaps();
    }
    OwnerWnd wnd_;
    HWND hwnd_ = nullptr;
};

TEST_F(MenuOwner, TrackedOwnerDrawnPopupIsMeasuredAndDrawnThroughItsObject) {
    RecordingMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(MF_OWNERDRAW, 101, reinterpret_cast<LPCTSTR>(0x1111)));
    ASSERT_TRUE(menu.AppendMenu(MF_OWNERDRAW, 102, reinterpret_cast<LPCTSTR>(0x2222)));
    wnd_.shown = &menu;
    wnd_.SetForegroundWindow();
    wnd_.SetTimer(1, 20);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, 100, 100, &wnd_);
    wnd_.KillTimer(1);

    ASSERT_EQ(menu.measured.size(), 2u);
    const struct {
        UINT id;
        ULONG_PTR data;
    } expected[] = {{101, 0x1111}, {102, 0x2222}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(menu.measured[i].id, expected[i].id) << "item " << i;
        EXPECT_EQ(menu.measured[i].data, expected[i].data) << "item " << i;
        EXPECT_EQ(menu.measured[i].trackingWindow, hwnd_) << "while tracking, item " << i;
        EXPECT_EQ(menu.measured[i].trackingMenu, menu.m_hMenu) << "while tracking, item " << i;
    }
    EXPECT_GE(menu.drawn.size(), 2u);
    EXPECT_EQ(AfxGetTrackingWindow(), nullptr) << "cleared after tracking";
    EXPECT_EQ(AfxGetTrackingMenu(), nullptr) << "cleared after tracking";
}

TEST_F(MenuOwner, MeasuringFindsTheMenuHoldingTheItem) {
    // A menu bar whose "File" popup and nested "Recent" popup have objects of
    // their own; the bar itself has none.
    CMenu bar;
    ASSERT_TRUE(bar.LoadMenu(kMenuBarId));
    HMENU file = ::GetSubMenu(bar, 0);
    HMENU recent = ::GetSubMenu(file, 1);
    HMENU bareMenu = bar.Detach();
    ASSERT_TRUE(::SetMenu(hwnd_, bareMenu));
    RecordingMenu fileMenu, recentMenu;
    ASSERT_TRUE(fileMenu.Attach(file));
    ASSERT_TRUE(recentMenu.Attach(recent));
    // A system menu item with an object of its own.
    RecordingMenu sysMenu;
    ASSERT_TRUE(sysMenu.Attach(::GetSystemMenu(hwnd_, FALSE)));
    ASSERT_TRUE(sysMenu.AppendMenu(MF_OWNERDRAW, 0x7770, static_cast<LPCTSTR>(nullptr)));
    // A popup being tracked for another window is not searched.
    RecordingMenu tracked;
    ASSERT_TRUE(tracked.CreatePopupMenu());
    ASSERT_TRUE(tracked.AppendMenu(MF_OWNERDRAW, 0x6660, static_cast<LPCTSTR>(nullptr)));

    const struct {
        const char* what;
        UINT id;
        RecordingMenu* expected;  // null: not routed
    } cases[] = {
        {"item of the bar's popup", kOpenId, &fileMenu},
        {"item of the nested popup", kRecentOneId, &recentMenu},
        {"popup item measured under its handle", static_cast<UINT>(reinterpret_cast<UINT_PTR>(recent)),
         &fileMenu},
        {"system menu item", 0x7770, &sysMenu},
        {"unknown id", 4242, nullptr},
        {"item of a popup tracked elsewhere", 0x6660, nullptr},
    };
    AfxSetTrackingMenu(::GetDesktopWindow(), tracked);
    for (const auto& c : cases) {
        for (RecordingMenu* m : {&fileMenu, &recentMenu, &sysMenu, &tracked})
            m->measured.clear();
        MEASUREITEMSTRUCT mis = {ODT_MENU, 0, c.id, 0, 0, 0};
        wnd_.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
        for (RecordingMenu* m : {&fileMenu, &recentMenu, &sysMenu, &tracked})
            EXPECT_EQ(m->measured.size(), m == c.expected ? 1u : 0u) << c.what;
        EXPECT_EQ(mis.itemHeight, c.expected != nullptr ? 20u : 0u) << c.what;
    }
    AfxSetTrackingMenu(nullptr, nullptr);

    MEASUREITEMSTRUCT button = {ODT_BUTTON, 1, kOpenId, 0, 0, 0};
    EXPECT_FALSE(CMenu::RouteMeasureItem(hwnd_, &button)) << "only menu items";
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_MENU;
    dis.itemID = kOpenId;
    dis.hwndItem = reinterpret_cast<HWND>(file);
    wnd_.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    EXPECT_EQ(fileMenu.drawn.size(), 1u) << "drawing names the menu";

    // The window's menus are the attached objects.
    EXPECT_EQ(wnd_.GetMenu()->GetSubMenu(0), &fileMenu);
    EXPECT_EQ(wnd_.GetSystemMenu(FALSE), &sysMenu);

    sysMenu.Detach();
    recentMenu.Detach();
    fileMenu.Detach();
    ::SetMenu(hwnd_, nullptr);
    ::DestroyMenu(bareMenu);
}

TEST(CMenuMaps, AttachFromHandleAndTemporaries) {
    CMenu owner;
    ASSERT_TRUE(owner.CreatePopupMenu());
    EXPECT_EQ(CMenu::FromHandlePermanent(owner), &owner);
    EXPECT_EQ(CMenu::FromHandle(owner), &owner);
    HMENU other = ::CreatePopupMenu();
    EXPECT_FALSE(owner.Attach(other)) << "an object holds one menu";
    CMenu second;
    EXPECT_FALSE(second.Attach(owner)) << "another object owns the menu";
    EXPECT_EQ(second.m_hMenu, nullptr);
    EXPECT_EQ(CMenu::FromHandlePermanent(owner), &owner) << "the first owner keeps it";

    AfxDeleteTempMaps();
    CMenu* temp = CMenu::FromHandle(other);
    ASSERT_NE(temp, nullptr);
    EXPECT_NE(temp, &owner);
    EXPECT_EQ(CMenu::FromHandle(other), temp);
    EXPECT_EQ(CMenu::FromHandlePermanent(other), nullptr);
    EXPECT_EQ(AfxMapHMENU()->GetTemporaryCount(), 1);
    AfxDeleteTempMaps();
    EXPECT_EQ(AfxMapHMENU()->GetTemporaryCount(), 0) << "the clean-up point deletes temporaries";
    EXPECT_TRUE(::IsMenu(other)) << "cleaning up a temporary leaves the menu";

    HMENU mine = owner;
    EXPECT_TRUE(owner.DestroyMenu());
    EXPECT_FALSE(::IsMenu(mine));
    EXPECT_EQ(CMenu::FromHandlePermanent(mine), nullptr);
    {
        CMenu scoped;
        ASSERT_TRUE(scoped.Attach(other));
    }
    EXPECT_FALSE(::IsMenu(other)) << "the owner destroys its menu";
}

TEST(CMenuMaps, DestroyingAMenuDetachesTheObjectsOfItsSubMenus) {
    CMenu bar;
    ASSERT_TRUE(bar.LoadMenu(kMenuBarId));
    HMENU file = ::GetSubMenu(bar, 0);
    HMENU recent = ::GetSubMenu(file, 1);
    CMenu fileMenu, recentMenu;
    ASSERT_TRUE(fileMenu.Attach(file));
    ASSERT_TRUE(recentMenu.Attach(recent));
    EXPECT_TRUE(bar.DestroyMenu());
    const struct {
        const char* what;
        CMenu* menu;
        HMENU h;
    } cases[] = {{"popup", &fileMenu, file}, {"nested popup", &recentMenu, recent}};
    for (const auto& c : cases) {
        EXPECT_FALSE(::IsMenu(c.h)) << c.what;
        EXPECT_EQ(c.menu->m_hMenu, nullptr) << c.what;
        EXPECT_EQ(CMenu::FromHandlePermanent(c.h), nullptr) << c.what;
    }
}

TEST(CMenuItems, LoadedMenuAndBitmapItems) {
    CMenu bar;
    ASSERT_TRUE(bar.LoadMenu(kMenuBarId));
    CMenu* file = bar.GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(bar.GetSubMenu(1), nullptr);
    CString text;
    EXPECT_EQ(file->GetMenuString(kOpenId, text, MF_BYCOMMAND), 5);
    EXPECT_STREQ(text, "&Open");
    EXPECT_EQ(file->GetMenuString(4242, text, MF_BYCOMMAND), 0);
    EXPECT_STREQ(text, "");

    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateBitmap(8, 8, 1, 1, nullptr));
    ASSERT_TRUE(file->AppendMenu(MF_STRING, 77, &bmp));
    MENUITEMINFO mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_TYPE | MIIM_ID;
    ASSERT_TRUE(file->GetMenuItemInfo(77, &mii));
    EXPECT_TRUE(mii.fType & MFT_BITMAP);
    ASSERT_TRUE(file->ModifyMenu(77, MF_BYCOMMAND | MF_OWNERDRAW, 78, reinterpret_cast<LPCTSTR>(0x42)));
    mii.fMask = MIIM_TYPE | MIIM_DATA;
    ASSERT_TRUE(file->GetMenuItemInfo(2, &mii, TRUE));
    EXPECT_TRUE(mii.fType & MFT_OWNERDRAW);
    EXPECT_EQ(mii.dwItemData, 0x42u);
    AfxDeleteTempMaps();
}

}  // namespace
