// Commands: dialog, then owner, then application; item states through CCmdUI.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_test_res.h"
#include "core_test_util.h"
#include "qvtest/drive.h"
#include "qvtest/pump.h"

namespace {

using coretest::g_log;

enum : UINT { ID_MAIN = 40001, ID_APP = 40002, ID_NONE = 40003, ID_CHILD = 40004 };

class CRouteApp : public CWinApp {
protected:
    afx_msg void OnAppCommand() { g_log.push_back("app"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRouteApp, CWinApp)
ON_COMMAND(ID_APP, OnAppCommand)
ON_COMMAND(ID_HELP, OnHelp)  // the programs' one library command
END_MESSAGE_MAP()
static_assert(ID_HELP == 57670 && AFX_IDS_APP_TITLE == 57344, "the ids the programs' resources use");

class CMainDlg : public CDialog {
public:
    CMainDlg() : CDialog(IDD_CORE_BASIC) {}

protected:
    afx_msg void OnMainCommand() { g_log.push_back("main"); }
    // A main window that asks before it closes: the question says no.
    afx_msg void OnClose() { g_log.push_back("close"); }
    afx_msg void OnUpdateMain(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMainDlg, CDialog)
ON_COMMAND(ID_MAIN, OnMainCommand)
ON_UPDATE_COMMAND_UI(ID_MAIN, OnUpdateMain)
ON_WM_CLOSE()
END_MESSAGE_MAP()

class CChildDlg : public CDialog {
public:
    CChildDlg() : CDialog(IDD_CORE_INNER) {}

protected:
    afx_msg void OnChildCommand() { g_log.push_back("child"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CChildDlg, CDialog)
ON_COMMAND(ID_CHILD, OnChildCommand)
END_MESSAGE_MAP()

class CoreRouting : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        ASSERT_TRUE(main_.Create(IDD_CORE_BASIC));
        main_.ShowWindow(SW_SHOW);
        app_.m_pMainWnd = &main_;
        ASSERT_TRUE(menu_.CreatePopupMenu());
        menu_.AppendMenu(MF_STRING, ID_MAIN, "Main");
        menu_.AppendMenu(MF_STRING, ID_APP, "Application");
        menu_.AppendMenu(MF_STRING, ID_NONE, "Nobody");
    }
    void TearDown() override {
        app_.m_pMainWnd = nullptr;
        main_.DestroyWindow();
    }
    CRouteApp app_;
    CMainDlg main_;
    CMenu menu_;
};

TEST_F(CoreRouting, TrayMenuCommandReachesTheMainDialogThenTheApplication) {
    // The tray window pops the menu up for the main dialog, which receives the
    // chosen command; the keyboard picks the item, as a user would.
    CWnd tray;
    ASSERT_TRUE(tray.CreateEx(0, AfxRegisterWndClass(0), "tray", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr));
    struct Case {
        int downs;
        std::vector<std::string> expected;
    } cases[] = {{1, {"main"}}, {2, {"app"}}, {3, {}}};
    for (const Case& c : cases) {
        // The safety EndMenu below goes with this case's menu.
        qvtest::ActionScope actions;
        g_log.clear();
        qvtest::BringToFront(main_);
        qvtest::RunWhen([] { return qvtest::WaitForWindowNoPump("#32768", nullptr, 0) != nullptr; },
                        [&] {
                            for (int i = 0; i < c.downs; ++i)
                                qvtest::PressKey(VK_DOWN);
                            qvtest::PressKey(VK_RETURN);
                            qvtest::RunLater(3000, [] { ::EndMenu(); });  // never leave the test hanging
                        });
        menu_.TrackPopupMenu(TPM_LEFTALIGN, 100, 100, &main_);
        qvtest::PumpFor(50);
        EXPECT_EQ(c.expected, g_log) << c.downs << " down";
    }
    tray.DestroyWindow();
}

TEST_F(CoreRouting, OwnedDialogPassesUnhandledCommandsToItsOwner) {
    CChildDlg child;
    ASSERT_TRUE(child.Create(IDD_CORE_INNER, &main_));
    const struct {
        UINT id;
        std::vector<std::string> expected;
    } cases[] = {{ID_CHILD, {"child"}}, {ID_MAIN, {"main"}}, {ID_APP, {"app"}}, {ID_NONE, {}}};
    for (const auto& c : cases) {
        g_log.clear();
        child.SendMessage(WM_COMMAND, c.id, 0);
        EXPECT_EQ(c.expected, g_log) << c.id;
    }
    child.DestroyWindow();
}

TEST_F(CoreRouting, CmdUIGreysItemsWithoutAHandler) {
    const struct {
        UINT index;
        BOOL disableIfNoHandler;
        UINT expectedState;
    } cases[] = {
        {0, TRUE, MF_CHECKED},  // its own update handler checks it
        {1, TRUE, 0},           // the application handles it
        {2, TRUE, MF_GRAYED},   // nobody does
        {2, FALSE, 0},          // unless asked not to grey
    };
    for (const auto& c : cases) {
        menu_.EnableMenuItem(c.index, MF_BYPOSITION | MF_ENABLED);
        CCmdUI state;
        state.m_pMenu = &menu_;
        state.m_nIndex = c.index;
        state.m_nIndexMax = menu_.GetMenuItemCount();
        state.m_nID = menu_.GetMenuItemID(c.index);
        state.DoUpdate(&main_, c.disableIfNoHandler);
        EXPECT_EQ(c.expectedState, menu_.GetMenuState(c.index, MF_BYPOSITION) & (MF_GRAYED | MF_CHECKED))
            << "item " << c.index << " disable " << c.disableIfNoHandler;
    }
}

TEST_F(CoreRouting, AppExitClosesTheMainWindowThroughItsOwnClose) {
    static_assert(ID_APP_ABOUT == 57664 && ID_APP_EXIT == 57665, "the ids the programs' menus use");
    // Chosen in a menu owned by the main dialog, which has no handler of its own.
    main_.SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
    EXPECT_EQ(std::vector<std::string>{"close"}, g_log);
    EXPECT_TRUE(::IsWindow(main_.m_hWnd)) << "the window's own WM_CLOSE handling decides";
    // The application's handler keeps the row enabled in the update loop.
    menu_.AppendMenu(MF_STRING | MF_GRAYED, ID_APP_EXIT, "Exit");
    CCmdUI state;
    state.m_pMenu = &menu_;
    state.m_nIndex = 3;
    state.m_nIndexMax = menu_.GetMenuItemCount();
    state.m_nID = ID_APP_EXIT;
    state.DoUpdate(&main_, TRUE);
    EXPECT_EQ(0u, menu_.GetMenuState(3, MF_BYPOSITION) & MF_GRAYED);
    // Without a main window it does nothing.
    app_.m_pMainWnd = nullptr;
    g_log.clear();
    app_.OnCmdMsg(ID_APP_EXIT, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(CoreRouting, CmdUITextKeepsTheItemState) {
    menu_.EnableMenuItem(2, MF_BYPOSITION | MF_GRAYED);
    CCmdUI state;
    state.m_pMenu = &menu_;
    state.m_nIndex = 2;
    state.m_nID = ID_NONE;
    state.SetText("Renamed");
    CString text;
    menu_.GetMenuString(2, text, MF_BYPOSITION);
    EXPECT_STREQ("Renamed", text);
    EXPECT_EQ(static_cast<UINT>(MF_GRAYED), menu_.GetMenuState(2, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_EQ(ID_NONE, menu_.GetMenuItemID(2));
}

}  // namespace
