// CNewPropertyPage and CNewPropertySheet.
#include "frames_test_res.h"
#include "menu/newsheet.h"
#include "menu_fixture.h"
#include "qvtest/capture.h"
#include "qvtest/pump.h"

namespace {

// Covers both ways to name a page template, a numeric resource id and a string. No window is
// created, so the assertions see just what the constructors leave behind: a null menu handle and
// -1 as the hot item.
TEST(NewPropertyPage, ConstructorsTakeTemplateAndCaption) {
    CNewPropertyPage byId(IDP_PAGE, IDS_PAGECAP);
    EXPECT_EQ(MAKEINTRESOURCE(IDP_PAGE), byId.m_psp.pszTemplate);
    EXPECT_EQ(UINT(IDP_PAGE), byId.m_nIDHelp);
    EXPECT_EQ(CString("General"), byId.m_strCaption);
    // The structure carries the address of the page object itself, so the value belongs to this
    // one instance and would be wrong in a bytewise copy.
    EXPECT_EQ(reinterpret_cast<LPARAM>(&byId), byId.m_psp.lParam);
    CNewPropertyPage byName("NAMEDPAGE", 0);
    EXPECT_STREQ("NAMEDPAGE", byName.m_psp.pszTemplate);
    // Caption id 0 means no caption text is loaded.
    EXPECT_TRUE(byName.m_strCaption.IsEmpty());
    EXPECT_EQ(nullptr, byName.m_SystemNewMenu.m_hMenu);
    EXPECT_EQ(-1, byName.m_nHotMenuItem);
}

// Runs the resource-id and the text constructor through one table, with different parents and
// start pages so that swapped or dropped arguments show up.
TEST(NewPropertySheet, ConstructorsTakeCaptionParentAndPage) {
    CWnd parent;
    struct Case {
        CNewPropertySheet* sheet;
        const char* caption;
        CWnd* parent;
        UINT page;
    };
    CNewPropertySheet byId(IDS_SHEETCAP, &parent, 2);
    CNewPropertySheet byText("Quarvel", nullptr, 1);
    for (const Case& c : {Case{&byId, "Disk Properties", &parent, 2}, Case{&byText, "Quarvel", nullptr, 1}}) {
        EXPECT_EQ(CString(c.caption), c.sheet->m_strCaption);
        EXPECT_EQ(c.parent, c.sheet->m_pParentWnd);
        EXPECT_EQ(c.page, c.sheet->m_psh.nStartPage);
    }
}

// A sheet whose window gets a menu and whose system-menu member holds another
// menu before OnInitDialog.
class MenuSheet : public CNewPropertySheet {
public:
    MenuSheet() : CNewPropertySheet("Disk Properties") {}
    HMENU stale = nullptr;
    bool staleGone = false;  // the held menu is destroyed before OnInitDialog

protected:
    // Runs while Create is still making the window. The base handler goes first, then the
    // system-menu member is given a foreign popup, so the later dialog set-up has an old handle to
    // replace.
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        if (CNewPropertySheet::OnCreate(cs) == -1) return -1;
        // Detach empties the member without destroying what it held, which leaves room for the new
        // handle.
        m_SystemNewMenu.Detach();
        stale = ::CreatePopupMenu();
        m_SystemNewMenu.Attach(stale);
        // Destroying through the API leaves the member unaware, so it keeps a handle whose menu no
        // longer exists.
        if (staleGone) ::DestroyMenu(stale);
        ::SetMenu(m_hWnd, ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_FRAME)));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MenuSheet, CNewPropertySheet)
ON_WM_CREATE()
END_MESSAGE_MAP()

bool g_shotSaved = false;

// Runs inside the menu's loop: keeps the sheet with its open menu, then closes the menu.
void CALLBACK ShootAndCloseMenu(HWND hWnd, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(hWnd, id);
    RECT r;
    ::GetWindowRect(hWnd, &r);
    // The screen is captured instead of the sheet because an open popup is a window of its own;
    // the extra 120 and 40 pixels keep the part that hangs over the sheet's edge.
    HDC screen = ::GetDC(nullptr);
    qvtest::Capture c =
        qvtest::CaptureDC(screen, r.left, r.top, r.right - r.left + 120, r.bottom - r.top + 40);
    ::ReleaseDC(nullptr, screen);
    const char* dir = getenv("QV_SCREENSHOT_DIR");
    g_shotSaved = qvtest::SaveBmp(c, std::string(dir ? dir : "screenshots") + "/newsheet_sysmenu.bmp");
    ::EndMenu();
}

// Create is modeless and returns after the set-up, so the handles can be compared directly. The
// second half opens the real menu and lets a timer end it.
TEST(NewPropertySheet, InitDialogTakesSystemAndDialogMenus) {
    menutest::BoxScope boxes;
    menutest::StyleScope styles;
    styles.Use(2);
    MenuSheet sheet;
    CNewPropertyPage page(IDP_PAGE, IDS_PAGECAP);
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create());
    // FALSE asks for the window's current system menu; TRUE would reset it and spoil the
    // comparison.
    HMENU sys = ::GetSystemMenu(sheet, FALSE);
    EXPECT_EQ(sys, sheet.m_SystemNewMenu.m_hMenu) << "the system menu is attached";
    EXPECT_FALSE(::IsMenu(sheet.stale)) << "the older menu of the member is destroyed";
    EXPECT_EQ(0u, boxes.Boxes().size()) << "no box";
    HMENU bar = ::GetMenu(sheet);
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(bar, sheet.m_DefaultNewMenu.m_hMenu);
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_TYPE;
    ::GetMenuItemInfoA(bar, 0, TRUE, &mii);
    EXPECT_TRUE(mii.fType & MFT_OWNERDRAW) << "the dialog menu is owner-drawn";
    EXPECT_NE(nullptr, page.m_hWnd) << "the page is bound to its object";

    // The system menu opened: owner-drawn, and kept as a screenshot.
    sheet.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sys), MAKELPARAM(0, TRUE));
    ::GetMenuItemInfoA(sys, 0, TRUE, &mii);
    EXPECT_TRUE(mii.fType & MFT_OWNERDRAW) << "system menu items are owner-drawn once opened";
    sheet.ShowWindow(SW_SHOW);
    sheet.SetWindowPos(nullptr, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    qvtest::PumpPending();
    // TrackPopupMenu blocks until the menu closes. The timer therefore has to be set before it,
    // and the flag cleared before that, so that a true value proves the callback ran in this loop.
    g_shotSaved = false;
    ::SetTimer(sheet, 77, 300, ShootAndCloseMenu);
    RECT r;
    ::GetWindowRect(sheet, &r);
    ::TrackPopupMenu(sys, TPM_LEFTALIGN, r.left + 8, r.top + 24, 0, sheet, nullptr);
    EXPECT_TRUE(g_shotSaved);
    sheet.DestroyWindow();
}

TEST(NewPropertySheet, HeldSystemMenuAlreadyGoneShowsNoBox) {
    menutest::BoxScope boxes;
    MenuSheet sheet;
    // OnCreate reads this flag, so it must be set before Create.
    sheet.staleGone = true;
    CNewPropertyPage page(IDP_PAGE, IDS_PAGECAP);
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(::GetSystemMenu(sheet, FALSE), sheet.m_SystemNewMenu.m_hMenu) << "the system menu is attached";
    EXPECT_EQ(0u, boxes.Boxes().size()) << "no box for the menu that could not be destroyed";
    sheet.DestroyWindow();
}

}  // namespace
