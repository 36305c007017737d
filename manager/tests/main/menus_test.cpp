// The main window's menus on simulated disks: the commands' states in the tray
// and context menus, the context menu's rows, the language button's menu and
// the language switch through each of them.
#include <cstdio>
#include <regex>

#include "FormatDlg.h"
#include "Messages.h"
#include <skin/SkinProgress.h>
#include "TollvaneDlg.h"
#include "menu/newmenu.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/pump.h"
#include "resource.h"
#include "tollvane_fixture.h"

namespace {

// In both ids the number is the language's LangCode plus 33000: German's 1031 gives 34031 and
// English's 1033 gives 34033.
const UINT kGerman = 34031;
const UINT kEnglish = 34033;
// A row that opens a submenu has no command of its own. This is the value GetMenuItemID returns
// for such a row, and the tests find the language submenu's row by it.
const UINT kPopup = static_cast<UINT>(-1);

// Reads one entry of an ini-style file straight from disk, so a check sees what was stored and not
// what the program holds in memory. A missing entry gives an empty string. The path must be
// complete, because the profile functions look for a bare file name in the Windows directory.
std::string Setting(const std::string& file, const char* section, const char* key) {
    char value[MAX_PATH] = {};
    ::GetPrivateProfileStringA(section, key, "", value, sizeof(value), file.c_str());
    return value;
}

// The test language: every text differs from English.
const char kGermanIni[] =
    "[LANG_INFO]\r\nLanguage=German\r\nLangCode=1031\r\n"
    "[TRAY_MENU]\r\n16010=%s &Info...\r\n16011=&Zeigen\r\n16012=&Verbergen\r\n16013=&Formatieren\r\n"
    "16014=&Anmelden / Abmelden\r\n16015=&Kennwort wechseln\r\n16016=&Einstellungen\r\n16017=&Aussehen\r\n"
    "16018=&Sprache\r\n16019=%s &Beenden\r\n"
    "[TOLLVANE]\r\n16030=Tollvane 2.0 DE\r\n16031=Verkleinern\r\n16032=Anmelden\r\n16033=Kennwort\r\n"
    "16034=Formatieren\r\n16035=Sprache\r\n16036=Aussehen\r\n16037=Offen,Gesperrt\r\n16038=Plattenstatus\r\n"
    "16039=Formatiert %d %%\r\n16040=Gesamt %.2f MB\r\n16041=Frei %.2f MB\r\n"
    "[FORMAT]\r\n16090=Formatieren\r\n16099=Formatieren!\r\n16100=Abbrechen\r\n16101=Platte #%d\r\n"
    "16102=Farbe\r\n16103=Plattenart\r\n"
    "[POPUP]\r\n16155=Eine Platte ist da.\r\n16156=Die Platte ist fort.\r\n16157=Platte da\r\n"
    "16158=Platte fort\r\n";
// A language whose name is not the table's name for its code (French).
const char kDeutschIni[] =
    "[LANG_INFO]\r\nLanguage=Deutsch\r\nLangCode=1036\r\n[TRAY_MENU]\r\n16011=Zeigen\r\n";

// Turns the rows into one list in which a separator is 0, so a single comparison checks the
// commands, their order and the places of the separators.
std::vector<UINT> Ids(const std::vector<MenuRow>& rows) {
    std::vector<UINT> ids;
    for (const MenuRow& row : rows)
        ids.push_back(row.separator ? 0 : row.id);
    return ids;
}

// The menus a user opens on the window: a right click, or the language button.
TrackedMenu OpenContextMenu(CTollvaneDlg& dlg, const char* screenshot = nullptr,
                            const std::function<void(HMENU)>& inside = nullptr) {
    // WM_CONTEXTMENU carries screen coordinates, so the point is taken from the window's screen
    // rectangle: 40 right of and 60 below its top left corner.
    CRect rect;
    dlg.GetWindowRect(&rect);
    return ReadTrackedMenu(
        [&] {
            dlg.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(dlg.m_hWnd),
                            MAKELPARAM(rect.left + 40, rect.top + 60));
        },
        screenshot, inside);
}

TrackedMenu OpenLanguageButtonMenu(CTollvaneDlg& dlg, const char* screenshot = nullptr,
                                   const std::function<void(HMENU)>& inside = nullptr) {
    return ReadTrackedMenu(
        [&] {
            // The same message a real button sends its parent on a click: the control's id with
            // BN_CLICKED, and the control's window handle in lParam.
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAIN_LANGUAGE, BN_CLICKED),
                            reinterpret_cast<LPARAM>(dlg.GetDlgItem(IDC_MAIN_LANGUAGE)->GetSafeHwnd()));
        },
        screenshot, inside);
}

// The states of the commands this window decides, in the order Show, Hide,
// Format, Log In/Out, Change Password, Preference, Skin: 'E' enabled, 'G'
// grey, '.' left to the command's handler.
const UINT kDecided[] = {33032, 33033, 33038, 33039, 33037, 33034, 33035};

// Writes one character for each entry of kDecided, whatever order the rows have, so the result has
// seven characters. A command without a row gives '-', which differs from both 'E' and 'G' and so
// fails wherever a state is expected.
std::string States(const std::vector<MenuRow>& rows) {
    std::string states;
    for (UINT id : kDecided) {
        const MenuRow* row = FindRow(rows, id);
        states += row ? (row->grayed ? 'G' : 'E') : '-';
    }
    return states;
}

// Only the expected string may hold '.', so the order of the arguments matters. A '.' accepts any
// character, '-' included, and therefore does not prove that the row exists. For example "GE.EE.."
// accepts "GEGEEEE" but not "EEGEEEE", which differs at Show.
bool Matches(const std::string& expected, const std::string& actual) {
    if (expected.size() != actual.size()) return false;
    for (size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != '.' && expected[i] != actual[i]) return false;
    return true;
}

// What stays as it was in every case: Exit and the language submenu (About
// follows its own handler).
void ExpectKeptRows(const TrackedMenu& menu, bool tray) {
    // ASSERT_NE stops the null row from being used below, but it leaves only this helper; the
    // calling test goes on with its next menu.
    const MenuRow* language = FindRow(menu.rows, kPopup);
    ASSERT_NE(nullptr, language);
    EXPECT_FALSE(language->grayed) << "the language submenu";
    // Exit is looked for in the tray menu alone, as the context menu has no such row.
    if (tray) {
        const MenuRow* exitRow = FindRow(menu.rows, ID_APP_EXIT);
        ASSERT_NE(nullptr, exitRow);
        EXPECT_FALSE(exitRow->grayed) << "Exit";
    }
}

}  // namespace

TEST_F(TollvaneTest, MenuCommandsFollowTheDiskAndTheWindow) {
    struct Case {
        const char* name;
        bool disk;
        Layout layout;
        // Runs inside Run, once the window exists and before a menu is read, to bring the window
        // or the program into the case's state.
        std::function<void(TollvaneTest&, CTollvaneDlg&, CTollvaneApp&)> arrange;
        const char* states;
        // The default lets the other cases leave this field out; only the last one sets it.
        bool changePasswordOpen = false;  // the menus are read while the dialog is open
    };
    auto nothing = [](TollvaneTest&, CTollvaneDlg&, CTollvaneApp&) {};
    // Each states string follows the order of kDecided. "GE.EE.." means Show grey, Hide enabled,
    // Log In/Out and Change Password enabled, with Format, Preference and Skin not checked. When
    // the window is hidden, the first two letters change places.
    const Case cases[] = {
        // A disk whose only security zone is zone 0: both commands offered.
        {"security zone at 0", true, Layout::SecurityOnly, nothing, "GE.EE.."},
        {"normal and security, locked", true, Layout::NormalSecurity, nothing, "GE.EE.."},
        // Logged in, the user still reaches Log In / Out to log out.
        {"normal and security, logged in", true, Layout::NormalSecurity,
         [](TollvaneTest&, CTollvaneDlg&, CTollvaneApp& app) {
             // A failed assertion in a lambda returns from the lambda only: a failed login is
             // reported, and the menus are still read afterwards.
             ASSERT_TRUE(app.LogIn(1, "")) << app.GetLastErrorId();
             int unlocked = 0;
             ASSERT_TRUE(app.GetLockMode(1, unlocked));
             ASSERT_EQ(1, unlocked);
         },
         "GE.EE.."},
        {"no security zone", true, Layout::NormalOnly, nothing, "GE.GG.."},
        {"hidden", true, Layout::NormalOnly,
         [](TollvaneTest&, CTollvaneDlg& dlg, CTollvaneApp&) { dlg.SendMessage(WM_COMMAND, ID_HIDE); },
         "EG.GG.."},
        {"no disk", false, Layout::NormalOnly, nothing, "GGGGGGG"},
        // The selected disk is gone, but a matching one is attached: Show selects it.
        {"no disk selected, one attached", true, Layout::NormalOnly,
         [](TollvaneTest&, CTollvaneDlg&, CTollvaneApp& app) { app.ClearSelection(); }, "EGGGGGG"},
        {"the change-password dialog open", true, Layout::NormalSecurity, nothing, "GGGGGGG", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp before the test's body. Tearing down first gives
        // each case a fresh program and leaves one SetUp open for the framework's own TearDown at
        // the end.
        TearDown();
        SetUp();
        // The disk and the identity file are put in place before Run, so the window finds them
        // when it starts.
        if (c.disk) AddDisk(c.layout);
        WriteIdentity("0000");
        // Declared outside the lambda, so the menus read while the window was alive can be checked
        // after Run has returned.
        TrackedMenu tray, context;
        Run([&](CTollvaneDlg& dlg) {
            c.arrange(*this, dlg, *app);
            auto readMenus = [&] {
                tray = OpenTrayMenu();
                context = OpenContextMenu(dlg);
            };
            if (!c.changePasswordOpen) {
                readMenus();
                return;
            }
            bool opened = false;
            qvtest::ActionScope actions;
            // The action must be registered before the command is sent: the SendMessage below
            // returns only when the dialog has closed, so the menus have to be read from within
            // that call.
            qvtest::RunWhen(
                [&] {
                    // GetLastActivePopup returns the window itself when it has no popup, hence the
                    // comparison with dlg.m_hWnd. The visibility check waits until the dialog is
                    // really on the screen.
                    HWND popup = ::GetLastActivePopup(dlg.m_hWnd);
                    return dlg.IsDialogOpen() && popup != dlg.m_hWnd && ::IsWindowVisible(popup);
                },
                [&] {
                    opened = true;
                    // The dialog's handle is taken before the menus open, since their tracking
                    // could change the active popup. The cancel is posted, so this action finishes
                    // before the dialog closes.
                    HWND popup = ::GetLastActivePopup(dlg.m_hWnd);
                    readMenus();
                    ::PostMessageA(popup, WM_COMMAND, IDCANCEL, 0);
                });
            dlg.SendMessage(WM_COMMAND, ID_CHANGE_PASSWORD, 0);
            EXPECT_TRUE(opened) << "no change-password dialog";
            EXPECT_FALSE(dlg.IsDialogOpen());
        });
        // Outside the lambda an assertion ends the whole test, so the cases after a missing menu
        // are not run.
        ASSERT_FALSE(tray.rows.empty()) << "no tray menu";
        ASSERT_FALSE(context.rows.empty()) << "no context menu";
        // EXPECT_PRED2 prints both strings when it fails, so the position of the wrong letter
        // tells which command differs.
        EXPECT_PRED2(Matches, c.states, States(tray.rows)) << "tray";
        EXPECT_PRED2(Matches, c.states, States(context.rows)) << "context menu";
        ExpectKeptRows(tray, true);
        ExpectKeptRows(context, false);
    }
}

TEST_F(TollvaneTest, ContextMenuOffersTheWindowsCommands) {
    AddDisk(Layout::NormalOnly);
    WriteIdentity("0000");
    const std::string englishPath = Program("Languages\\English.ini");
    // The untouched text is kept because the file is rewritten twice below, and both edits start
    // from it.
    const std::string english = ReadFile(englishPath);
    // Zeros are separators. Counted from 0, the language submenu is at position 9, the index given
    // to GetSubMenu below; a row added or removed before it changes both places.
    const std::vector<UINT> all = {33032, 33033, 0, 33038, 33039, 33037, 0, 33034, 33035, kPopup};
    Run([&](CTollvaneDlg& dlg) {
        // Stays CLR_INVALID if the submenu is not found or is no CNewMenu, which makes the colour
        // check below fail instead of passing unnoticed.
        COLORREF languageBack = CLR_INVALID;
        const TrackedMenu menu = OpenContextMenu(dlg, "context-menu", [&](HMENU) {
            HMENU sub = AfxGetTrackingMenu() ? ::GetSubMenu(AfxGetTrackingMenu(), 9) : nullptr;
            // The colour has to be read while the menu is open. FromHandlePermanent finds only
            // menu objects the program itself has attached and creates no temporary wrapper; for a
            // null result dynamic_cast gives null as well.
            if (auto* languages = dynamic_cast<CNewMenu*>(CMenu::FromHandlePermanent(sub)))
                languageBack = languages->GetMenuBackColor();
        });
        EXPECT_EQ(all, Ids(menu.rows)) << "no About, no Exit";
        for (const MenuRow& row : menu.rows)
            EXPECT_TRUE(row.ownerDrawn) << row.id;
        // Guards rows[0] and rows.back(), which must not be used on an empty list.
        ASSERT_FALSE(menu.rows.empty());
        EXPECT_EQ("&Show", menu.rows[0].text);
        EXPECT_EQ("Lang&uage", menu.rows.back().text);
        EXPECT_EQ(RGB(0xC0, 0xC0, 0xC0), languageBack);
        // English is the only language offered at this point, so the submenu has a single row, and
        // that row is grey because the language is in use.
        ASSERT_EQ(1u, menu.sub.size());
        EXPECT_EQ(kEnglish, menu.sub[0].id);
        EXPECT_TRUE(menu.sub[0].grayed) << "the current language";

        // Row texts with conversions: "%s" takes the program's name, any
        // other conversion shows the text as written, in both menus.
        std::string texts = ReplaceLine(english, "16011=&Show", "16011=%s &Show");
        // The %s does not get the name filled in here: with %d and %n beside it the whole text
        // stays as written, and the check below expects exactly "&Hide %d%s%n".
        texts = ReplaceLine(texts, "16012=&Hide", "16012=&Hide %d%s%n");
        // The line is removed once with a CRLF ending and once with a bare LF, so the edit does
        // not depend on how the file ends its lines.
        texts = ReplaceLine(texts, "16013=&Format\r\n", "");
        // The file changes while the window is running and the next menus already show the new
        // texts, so the texts have to be read again after the start.
        WriteFile(englishPath, ReplaceLine(texts, "16013=&Format\n", ""));
        // Both menus are opened, the context menu first, before the loop body runs for either of
        // them.
        for (const TrackedMenu& m : {OpenContextMenu(dlg), OpenTrayMenu()}) {
            const MenuRow* show = FindRow(m.rows, 33032);
            const MenuRow* hide = FindRow(m.rows, 33033);
            ASSERT_TRUE(show && hide);
            EXPECT_EQ("Tollvane &Show", show->text);
            EXPECT_EQ("&Hide %d%s%n", hide->text);
            // A row the language leaves out shows the program's English text.
            const MenuRow* format = FindRow(m.rows, 33038);
            ASSERT_NE(nullptr, format);
            EXPECT_EQ("&Format", format->text);
        }
        // Changed or missing texts must not alter the rows themselves: the ids and separators are
        // the same as at the start.
        EXPECT_EQ(all, Ids(OpenContextMenu(dlg).rows));

        // A catalogue that cannot be rebuilt (its only file lost its code)
        // leaves the language row out, with a box that says so once; the
        // tray menu keeps the rows after it, Exit among them.
        WriteFile(englishPath,
                  ReplaceLine(ReplaceLine(english, "LangCode=1033\r\n", ""), "LangCode=1033\n", ""));
        // Counting starts here, so the single box expected below belongs to the menus opened from
        // now on.
        boxes.Clear();
        const TrackedMenu shortMenu = OpenContextMenu(dlg);
        // The shortened list is the full one without its last entry, the language submenu.
        EXPECT_EQ(std::vector<UINT>(all.begin(), all.end() - 1), Ids(shortMenu.rows));
        const auto got = boxes.Boxes();
        ASSERT_EQ(1u, got.size());
        EXPECT_NE(std::string::npos,
                  got[0].text.find(static_cast<LPCSTR>(app->GetMessageText(kMsgNoLanguageFile))))
            << got[0].text;
        // MB_ICONMASK keeps only the icon bits, so the buttons of the box do not affect the
        // comparison.
        EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), got[0].type & MB_ICONMASK);
        const TrackedMenu shortTray = OpenTrayMenu();
        EXPECT_EQ(
            (std::vector<UINT>{57664, 0, 33032, 33033, 0, 33038, 33039, 33037, 0, 33034, 33035, 0, 57665}),
            Ids(shortTray.rows));
        const MenuRow* exitRow = FindRow(shortTray.rows, 57665);
        ASSERT_NE(nullptr, exitRow);
        EXPECT_EQ("Tollvane E&xit", exitRow->text);
        // Checked after the tray menu has been opened too: the second menu meets the same broken
        // catalogue and must add no further box.
        EXPECT_EQ(1u, boxes.Count()) << "the box once";
    });
}

TEST_F(TollvaneTest, LanguageSwitchRelabelsEverything) {
    struct Route {
        const char* name;
        bool skinned;
        std::function<TrackedMenu(CTollvaneDlg&, const std::function<void(HMENU)>&)> open;
        // The tray and context menus hold the languages in a submenu; the language button's menu
        // is itself the list of languages.
        bool languagesInSubmenu;
        // Set for the tray route only, which makes the switch while the format dialog is open.
        bool formatDialogOpen;
    };
    const Route routes[] = {
        {"tray", false,
         [](CTollvaneDlg&, const std::function<void(HMENU)>& in) { return OpenTrayMenu(nullptr, in); }, true,
         true},
        {"context menu", false,
         [](CTollvaneDlg& dlg, const std::function<void(HMENU)>& in) {
             return OpenContextMenu(dlg, nullptr, in);
         },
         true, false},
        {"language button", true,
         [](CTollvaneDlg& dlg, const std::function<void(HMENU)>& in) {
             return OpenLanguageButtonMenu(dlg, "language-menu", in);
         },
         false, false},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name);
        TearDown();
        SetUp();
        AddDisk(Layout::NormalOnly);
        WriteIdentity("0000");
        WriteFile(Program("Languages\\German.ini"), kGermanIni);
        WriteFile(Program("Languages\\Deutsch.ini"), kDeutschIni);
        const std::string settingsPath = Program("Setting.dat");
        // The skin is entered in the settings before Run, so the window starts with it. Only empty
        // entries match: "File=English.ini" has text before its line end and stays as it is.
        if (r.skinned) {
            const std::string settings = ReadFile(settingsPath);
            WriteFile(settingsPath, ReplaceLine(ReplaceLine(settings, "Name=\n", "Name=Default\n"), "File=\n",
                                                "File=Default.ini\n"));
        }
        // Cleared before the window starts, so the loop at the end of the lambda reports any box
        // shown during the whole run.
        boxes.Clear();
        Run([&](CTollvaneDlg& dlg) {
            // Chooses German in the route's menu, as a click on its row does.
            auto chooseGerman = [&]() -> TrackedMenu {
                // Posted, not sent: the command does not run inside this callback but when a
                // message loop takes it from the queue. That is why PumpFor follows chooseGerman
                // before the new texts are checked.
                return r.open(dlg, [&](HMENU) { dlg.PostMessage(WM_COMMAND, kGerman, 0); });
            };
            auto languageRows = [&](const TrackedMenu& m) { return r.languagesInSubmenu ? m.sub : m.rows; };
            CRect button;
            // The button's place is noted before the menu opens, to be compared with the menu's
            // rectangle later.
            if (r.skinned) dlg.GetDlgItem(IDC_MAIN_LANGUAGE)->GetWindowRect(&button);

            TrackedMenu before;
            // Set by the action below. Once the dialog has closed, the pointer only tells whether
            // the action ran and is not followed any more; what the checks need is copied into the
            // variables beside it.
            CFormatDlg* format = nullptr;
            int zoneCount = -1;
            std::string categoryAfter, startAfter;
            bool fullKept = false;
            if (r.formatDialogOpen) {
                // The switch comes while the format dialog is open, with the full format chosen.
                qvtest::ActionScope actions;
                // Registered before the click on Format, because that click returns only after the
                // dialog has closed.
                qvtest::RunWhen(
                    [] {
                        // With no active window the handle is null, IsWindowVisible returns FALSE
                        // and the cast is not reached. The cast tells the format dialog from any
                        // other window of the program.
                        HWND active = ::GetActiveWindow();
                        return ::IsWindowVisible(active) &&
                               dynamic_cast<CFormatDlg*>(CWnd::FromHandlePermanent(active)) != nullptr;
                    },
                    [&] {
                        format = dynamic_cast<CFormatDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
                        format->SendMessage(
                            WM_COMMAND, MAKEWPARAM(IDC_FORMAT_FULL, BN_CLICKED),
                            reinterpret_cast<LPARAM>(format->GetDlgItem(IDC_FORMAT_FULL)->m_hWnd));
                        // Counted after the full format is chosen and before the switch, so
                        // fullKept can show that the relabelling neither resets the choice nor
                        // changes the number of zones.
                        zoneCount = format->GetZoneCount();
                        before = chooseGerman();
                        qvtest::PumpFor(100);
                        categoryAfter = format->GetZoneItems(0).category->GetLabelText();
                        startAfter = Text(*format, IDC_FORMAT_START);
                        fullKept = format->IsDlgButtonChecked(IDC_FORMAT_FULL) == BST_CHECKED &&
                                   format->GetZoneCount() == zoneCount;
                        // RDW_UPDATENOW paints before the call returns, so the screenshot shows
                        // the new labels.
                        format->RedrawWindow(
                            nullptr, nullptr,
                            RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
                        qvtest::PumpFor(100);
                        qvtest::SaveScreenshot(format->m_hWnd, "format-dialog-relabelled");
                        // Cancels the dialog, without which the click that opened it would not
                        // return.
                        format->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FORMAT_CANCEL, BN_CLICKED), 0);
                    });
                dlg.SendDlgItemMessage(IDC_MAIN_FORMAT, BM_CLICK, 0, 0);
                ASSERT_NE(nullptr, format) << "no format dialog";
                // The text "Platte #%d" of entry 16101, filled with the number of the first zone,
                // 0.
                EXPECT_EQ("Platte #0", categoryAfter);
                EXPECT_EQ("Formatieren!", startAfter);
                EXPECT_TRUE(fullKept) << "the dialog's choices stay";
            } else {
                before = chooseGerman();
            }
            qvtest::PumpFor(100);

            // Before: English grey, German offered, the name outside the table not listed.
            const std::vector<MenuRow> offered = languageRows(before);
            // Three language files are present, but only two rows are expected: Deutsch.ini has
            // the code 1036 under a name that is not the table's and is left out.
            ASSERT_EQ(2u, offered.size());
            ASSERT_TRUE(FindRow(offered, kEnglish) && FindRow(offered, kGerman));
            EXPECT_TRUE(FindRow(offered, kEnglish)->grayed);
            EXPECT_FALSE(FindRow(offered, kGerman)->grayed);
            if (r.skinned) {
                // The menu's top left corner must meet the button's bottom left corner.
                EXPECT_EQ(button.left, before.rect.left) << "below the button's left edge";
                EXPECT_EQ(button.bottom, before.rect.top);
            }

            // After: stored, and every text in German.
            EXPECT_EQ("1031", Setting(settingsPath, "Language", "ID"));
            EXPECT_EQ("German.ini", Setting(settingsPath, "Language", "File"));
            EXPECT_EQ("Formatieren", Text(dlg, IDC_MAIN_FORMAT));
            EXPECT_EQ("Anmelden", Text(dlg, IDC_MAIN_LOGINOUT));
            // Entry 16037 holds two labels separated by a comma, "Offen,Gesperrt"; the second one
            // is shown here.
            EXPECT_EQ("Gesperrt", Text(dlg, IDC_MAIN_WRITEPROTECT)) << "the label of the unprotected state";
            const std::string total = Text(dlg, IDC_MAIN_TOTAL), free = Text(dlg, IDC_MAIN_FREE);
            // The format "Gesamt %.2f MB" gives digits, a point and two decimals. regex_match
            // needs the whole text to fit, so a leftover English word would fail.
            EXPECT_TRUE(std::regex_match(total, std::regex("Gesamt [0-9]+\\.[0-9]{2} MB"))) << total;
            EXPECT_TRUE(std::regex_match(free, std::regex("Frei [0-9]+\\.[0-9]{2} MB"))) << free;
            // TRUE selects the texts for an arriving disk (16155 and 16157), FALSE those for a
            // removed one (16156 and 16158).
            EXPECT_EQ("Eine Platte ist da.", std::string(dlg.GetPopup().GetText(TRUE)));
            EXPECT_EQ("Platte da", std::string(dlg.GetPopup().GetTitle(TRUE)));
            EXPECT_EQ("Die Platte ist fort.", std::string(dlg.GetPopup().GetText(FALSE)));
            EXPECT_EQ("Platte fort", std::string(dlg.GetPopup().GetTitle(FALSE)));
            auto* bar = dynamic_cast<CSkinProgress*>(dlg.GetDlgItem(IDC_MAIN_PROGRESS));
            ASSERT_NE(nullptr, bar);
            // The job's text shows at its next step.
            bar->SetPos(0);
            // "Formatiert %d %%" with position 0: %d becomes 0 and the doubled percent sign
            // becomes a single one.
            EXPECT_EQ("Formatiert 0 %", std::string(bar->GetText()));
            qvtest::SaveScreenshot(dlg.m_hWnd,
                                   r.skinned ? "main-window-german-skinned" : "main-window-german");

            // The menus follow: German grey now, English offered.
            const std::vector<MenuRow> after = languageRows(r.open(dlg, nullptr));
            // This time the menu was opened without a callback, so no command was posted and the
            // rows show the state the switch has left.
            ASSERT_TRUE(FindRow(after, kEnglish) && FindRow(after, kGerman));
            EXPECT_FALSE(FindRow(after, kEnglish)->grayed);
            EXPECT_TRUE(FindRow(after, kGerman)->grayed);
            for (const auto& box : boxes.Boxes())
                ADD_FAILURE() << "box: " << box.text;
        });
    }
}

// A switch that fails tells why and leaves the language as it was.
TEST_F(TollvaneTest, FailedLanguageSwitchChangesNothing) {
    struct Case {
        const char* name;
        // Runs after the window has started, so the start still finds an intact installation and
        // only the switch meets the damage.
        std::function<void(TollvaneTest&)> prepare;
        int message;
    } cases[] = {
        {"no language folder",
         [](TollvaneTest& t) {
             ::DeleteFileA(t.Program("Languages\\German.ini").c_str());
             ::DeleteFileA(t.Program("Languages\\English.ini").c_str());
             ::RemoveDirectoryA(t.Program("Languages").c_str());
         },
         kMsgLanguageDir},
        // The current entries are read first, to be put back should a write fail.
        {"a settings file without the language's file entry",
         [](TollvaneTest& t) {
             // Only the value of the file entry is emptied. The language's ID entry stays, and the
             // check below expects it still to be 1033.
             WriteFile(t.Program("Setting.dat"),
                       ReplaceLine(ReadFile(t.Program("Setting.dat")), "File=English.ini", "File="));
         },
         kMsgSetLanguage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        AddDisk(Layout::NormalOnly);
        WriteIdentity("0000");
        WriteFile(Program("Languages\\German.ini"), kGermanIni);
        Run([&](CTollvaneDlg& dlg) {
            c.prepare(*this);
            // Taken before the attempt, so the comparison at the end needs no fixed English text.
            const std::string formatText = Text(dlg, IDC_MAIN_FORMAT);
            boxes.Clear();
            // Sent, not posted: when the call returns the switch has been tried and its box
            // recorded, so no pumping is needed.
            dlg.SendMessage(WM_COMMAND, kGerman, 0);
            const auto got = boxes.Boxes();
            ASSERT_EQ(1u, got.size());
            EXPECT_NE(std::string::npos,
                      got[0].text.find(static_cast<LPCSTR>(app->GetMessageText(c.message))))
                << got[0].text;
            EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), got[0].type & MB_ICONMASK);
            EXPECT_EQ("1033", Setting(Program("Setting.dat"), "Language", "ID"));
            EXPECT_EQ(formatText, Text(dlg, IDC_MAIN_FORMAT));
            // The stored ID and the running program's code are checked separately, because a
            // half-done switch could change one without the other.
            EXPECT_EQ(1033, app->GetLanguageCode());
        });
    }
}

// While a format job runs, the menus and the language switch leave the disk alone: the
// context menu shows its disk commands grey, and the language stays.
TEST_F(TollvaneTest, MenusDoNothingDuringAFormatJob) {
    // The top bit of GetVersion's result is set on Windows 95, 98 and Me, where this test is
    // skipped.
    if (::GetVersion() & 0x80000000u) GTEST_SKIP() << "the format job's completion on the 95 line";
    AddDisk(Layout::NormalOnly);
    WriteIdentity("0000");
    WriteFile(Program("Languages\\German.ini"), kGermanIni);
    const std::string settingsPath = Program("Setting.dat");
    const std::string settings = ReadFile(settingsPath);
    WriteFile(settingsPath, ReplaceLine(ReplaceLine(settings, "Name=\n", "Name=Default\n"), "File=\n",
                                        "File=Default.ini\n"));
    Run([&](CTollvaneDlg& dlg) {
        // Takes the place of the format dialog: it answers IDOK at once with full set to FALSE and
        // leaves the plan as it was handed over, so the click below starts a job without waiting
        // for a user.
        dlg.SetFormatPlanProvider([](CTollvaneDlg&, FormatPlan&, BOOL& full) -> INT_PTR {
            full = FALSE;
            return IDOK;
        });
        const std::string completed = static_cast<LPCSTR>(app->GetMessageText(kMsgFormatCompleted));
        boxes.SetDefaultAnswer(IDCANCEL);
        boxes.Clear();
        dlg.SendDlgItemMessage(IDC_MAIN_FORMAT, BM_CLICK, 0, 0);
        // The click has returned while the job is still going, so the commands below really arrive
        // during it.
        ASSERT_TRUE(dlg.IsJobRunning());
        bool tracked = false;
        std::vector<MenuRow> rows;
        {
            qvtest::ActionScope actions;
            qvtest::RunWhen([] { return AfxGetTrackingMenu() != nullptr; },
                            [&] {
                                // The rows are copied while the menu is open; EndMenu then closes
                                // it, which lets the SendMessage that opened it return.
                                tracked = true;
                                rows = ReadMenu(AfxGetTrackingMenu());
                                ::EndMenu();
                            });
            CRect rect;
            dlg.GetWindowRect(&rect);
            dlg.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(dlg.m_hWnd),
                            MAKELPARAM(rect.left + 40, rect.top + 60));
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAIN_LANGUAGE, BN_CLICKED),
                            reinterpret_cast<LPARAM>(dlg.GetDlgItem(IDC_MAIN_LANGUAGE)->GetSafeHwnd()));
            // Sends the command without going through a menu, so a grey row cannot be what stops
            // it: the command itself has to leave the language alone.
            dlg.SendMessage(WM_COMMAND, kGerman, 0);
            // Noted before pumping, which could let the job finish. If it had already ended, the
            // checks below would say nothing about a running job, so the test is skipped.
            const bool stillRunning = dlg.IsJobRunning();
            qvtest::PumpFor(300);
            if (!stillRunning) GTEST_SKIP() << "the job ended before the commands came";
        }
        EXPECT_TRUE(tracked) << "the context menu";
        // A missing row fails here just as an enabled one does.
        for (UINT id : {ID_FORMAT, ID_LOGINOUT, ID_CHANGE_PASSWORD, ID_PREFERENCE, ID_SKIN, ID_HIDE}) {
            const MenuRow* row = FindRow(rows, id);
            EXPECT_TRUE(row && row->grayed) << id << " is grey while the job runs";
        }
        EXPECT_EQ("1033", Setting(settingsPath, "Language", "ID"));
        EXPECT_EQ(1033, app->GetLanguageCode());
        // Pumps until a box with the completion text turns up, ignoring other boxes, or the limit
        // runs out. The window thus stays alive until the job has reported its end.
        EXPECT_TRUE(qvtest::PumpUntil(
            [&] {
                for (const auto& box : boxes.Boxes())
                    if (box.text.find(completed) != std::string::npos) return true;
                return false;
            },
            300000))
            << "no completion box";
        qvtest::PumpFor(200);
        // Set back only after the completion box has come and the last messages have been handled,
        // so the boxes of the job all get IDCANCEL.
        boxes.SetDefaultAnswer(IDOK);
    });
}
