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
    int opened = 0;
    HMENU systemAtCreate = nullptr;
    UINT chosen = 0;
    CNewMenu* tracked = nullptr;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        int r = CNewDialog::OnCreate(cs);
        systemAtCreate = m_SystemNewMenu.m_hMenu;
        return r;
    }
    afx_msg void OnOpen() { ++opened; }
    afx_msg void OnSave() { ++opened; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TrayDialog, CNewDialog)
ON_WM_CREATE()
ON_COMMAND(ID_CMD_OPEN, OnOpen)
ON_COMMAND(ID_CMD_SAVE, OnSave)
END_MESSAGE_MAP()

TEST(NewDialog, SystemMenuAttachedAtCreateAndInit) {
    TrayDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_MENUDLG));
    EXPECT_NE(nullptr, dlg.systemAtCreate) << "attached at WM_CREATE";
    EXPECT_EQ(::GetSystemMenu(dlg, FALSE), dlg.m_SystemNewMenu.m_hMenu) << "and again at OnInitDialog";
    EXPECT_EQ(nullptr, dlg.m_DefaultNewMenu.m_hMenu) << "a dialog without a menu";
    EXPECT_TRUE(dlg.IsKindOf(RUNTIME_CLASS(CDialog)));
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
    LRESULT r = dlg.SendMessage(WM_MENUCHAR, MAKEWPARAM('s', MF_POPUP), reinterpret_cast<LPARAM>(menu.m_hMenu));
    EXPECT_EQ(MAKELRESULT(1, MNC_EXECUTE), r);
    dlg.DestroyWindow();
}

TEST(MenuStyleScopeTest, NestedScopesRestoreInReverseOrder) {
    menutest::StyleScope styles;
    MenuPlatformScope platform;
    platform->wine = FALSE;
    styles.Use(1);
    MenuOptionFlags() = 0;
    {
        CMenuStyleScope outer(2);
        EXPECT_EQ(2, GetMenuStyle());
        {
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
