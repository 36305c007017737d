// The log-in/out and change-password dialogs on simulated disks, driven as a
// user drives them: rows and hints read back from the windows, boxes through
// the recorder, and the zones' lock state and hints read back from the disk.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "AppSkinServices.h"
#include "ChangePasswordDlg.h"
#include "LogInOutDlg.h"
#include "Messages.h"
#include "TollvaneApp.h"
#include "app_device_fixture.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "resource.h"

namespace {

// The application with a skin path a test chooses.
class SkinnableApp : public CTollvaneApp {
public:
    // The copy stops at the size of the array, terminator included, so a longer path is cut, not
    // overrun. The tests set the path before they construct a dialog.
    void SetSkinFile(const std::string& path) {
        lstrcpynA(skin.skinPath, path.c_str(), sizeof skin.skinPath);
    }
};

// One zone to lay out; its place in the vector is its zone number on the disk. The pointers are
// not owned, and PrepareDisk copies at most 8 characters of the password and 512 of the hint.
struct PreparedZone {
    unsigned char type;
    const char* password;
    const char* hint;
};

// The buffer starts zeroed, so a control that is missing reads as an empty string. Its 1023 usable
// characters leave room for the longest hint.
std::string Text(HWND dialog, int id) {
    char text[1024] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// LB_SETCURSEL moves the selection without notifying the parent, so the LBN_SELCHANGE that a real
// click would cause is sent by hand. Without it the dialog would not learn of the new row.
void Select(HWND dialog, int listId, int row) {
    HWND list = GetDlgItem(dialog, listId);
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// The command goes straight to the dialog and is handled before this returns, so the caller can
// read the result at once. It also arrives when the button is disabled, since no real click is
// involved.
void Press(HWND dialog, int id) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A missing control counts as disabled, because IsWindowEnabled answers FALSE for a null window.
bool Enabled(HWND dialog, int id) {
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

}  // namespace

// Each test prepares a disk, constructs a dialog and registers an action with RunWhen before
// calling DoModal. The action then works the open dialog and stores what it sees in locals of the
// test, and the checks follow once DoModal has returned. The dialogs reach the application through
// the registered services object.
class ZoneDialogTest : public SimAppTest<SkinnableApp> {
protected:
    void SetUp() override {
        SimAppTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is tested here
        // before app is used.
        if (HasFatalFailure()) return;
        // Built anew for the current app on every SetUp, because the tests that loop over cases
        // call SetUp again themselves. The new object must be registered each time, as the dialogs
        // hold to the last one registered.
        services.reset(new CAppSkinServices(*app));
        SetSkinAppServices(services.get());
    }
    std::unique_ptr<CAppSkinServices> services;

    // A disk alone in the list, laid out with these zones and their passwords.
    void PrepareDisk(qvsim::Generation gen, const char* revision, const std::vector<PreparedZone>& zones) {
        qvsim::DiskConfig config;
        config.gen = gen;
        config.revision = revision;
        AddSimDisk(config);
        ASSERT_TRUE(dm.SelectDevice(kVendor, kProduct)) << dm.GetError();
        int capacity = 0;
        ASSERT_TRUE(dm.GetTotalCap(capacity)) << dm.GetError();
        ZoneInfoTable table = {};
        // Sized for the largest number of zones, not for those in use, since Format receives only
        // a bare pointer. Unused entries stay zeroed.
        std::vector<ZonePasswordBlock> passwords(QV_MAX_ZONES, ZonePasswordBlock());
        table.count = static_cast<int>(zones.size());
        // An equal share per zone, rounded down to a multiple of 16384, with the last zone taking
        // what is left. With a capacity of 100000 and three zones, 33333 rounds down to 32768, and
        // the last zone gets 100000 - 65536 = 34464. The list of zones must not be empty, as its
        // size is the divisor.
        const unsigned share = static_cast<unsigned>(capacity) / table.count / 16384 * 16384;
        for (size_t i = 0; i < zones.size(); ++i) {
            table.zones[i].type = zones[i].type;
            table.zones[i].size = i + 1 < zones.size() ? share : static_cast<unsigned>(capacity) - share * i;
            // The limits count the terminator: 9 keeps eight password characters, so "12345678"
            // just fits, and 513 keeps a hint of 512.
            lstrcpynA(passwords[i].newPassword, zones[i].password, 9);
            lstrcpynA(passwords[i].confirmPassword, zones[i].password, 9);
            lstrcpynA(passwords[i].hint, zones[i].hint, 513);
        }
        ASSERT_TRUE(dm.Format(MakeFsOptions(), table, passwords.data(), false, 0, NoProgress, 0))
            << dm.GetError();
        ASSERT_TRUE(dm.SelectDevice(kVendor, kProduct)) << dm.GetError();
        // Comes last, so that the commands spent on preparing the disk are not counted by a test.
        ClearLogs();
    }
    // 1 logged in, 0 locked, -1 unreadable.
    int LockMode(int zone) {
        int mode = -1;
        return dm.GetLockMode(zone, mode) ? mode : -1;
    }
    std::string Message(int id) { return std::string(app->GetMessageText(static_cast<unsigned>(id))); }
    // Texts in the order the boxes appeared. Comparing the whole list also proves that no further
    // box came up.
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const qvtest::RecordedBox& b : boxes.Boxes())
            texts.push_back(b.text);
        return texts;
    }

    // Lives as long as the test, so a test that loops over cases has to clear it before the next
    // one.
    qvtest::MessageBoxRecorder boxes;
};

// Row numbers and zone numbers differ: the list shows security zones only. On the K402 layout zone
// 0 is normal, so row 0 is zone 1, while on the K401 layout the only zone is a security zone and
// row 0 is zone 0. That offset is what firstZone holds.
TEST_F(ZoneDialogTest, LogInAndOutOfEachSecurityZone) {
    const struct Case {
        const char* name;
        qvsim::Generation gen;
        const char* revision;
        std::vector<PreparedZone> zones;
        std::vector<std::string> rows;
        int firstZone;
    } cases[] = {
        {"K402",
         qvsim::Generation::K402,
         "2.10",
         {{QV_ZONE_NORMAL, "", ""},
          {QV_ZONE_SECURITY, "12345678", "first hint"},
          {QV_ZONE_SECURITY, "pw2", "two"}},
         {"F:", "G:"},
         1},
        {"K401", qvsim::Generation::K401, "1.10", {{QV_ZONE_SECURITY, "12345678", "first hint"}}, {"E:"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrepareDisk(c.gen, c.revision, c.zones);
        // The zone must start out locked, or the log-in below would prove nothing.
        ASSERT_EQ(0, LockMode(c.firstZone));
        CLogInOutDlg dlg;
        std::vector<std::string> rows;
        std::string hint, loggedInHint;
        bool lockedAfterWrong = false, editsOffWhenIn = false, logOutOnlyWhenIn = false;
        int modeIn = -1, modeOut = -1;
        std::vector<std::string> texts;
        // Registered before DoModal, which blocks until the dialog ends. The condition waits for a
        // visible window, so the action finds the list already filled.
        qvtest::RunWhen(
            [&] { return dlg.m_hWnd && IsWindowVisible(dlg.m_hWnd); },
            [&] {
                HWND d = dlg.m_hWnd;
                rows = ListRows(GetDlgItem(d, IDC_LOGIN_LIST));
                Select(d, IDC_LOGIN_LIST, 0);
                hint = Text(d, IDC_LOGIN_HINT);
                // The ninth character cannot be typed: the eight before it log in.
                SetDlgItemTextA(d, IDC_LOGIN_PASSWORD, "wrong");
                Press(d, IDC_LOGIN_LOGIN);
                // The dialog's row and the disk are asked separately, here and after the log-in,
                // so a dialog that only believes its own state is caught.
                lockedAfterWrong = !dlg.IsRowLoggedIn(0) && LockMode(c.firstZone) == 0;
                SendDlgItemMessageA(d, IDC_LOGIN_PASSWORD, EM_REPLACESEL, 0,
                                    reinterpret_cast<LPARAM>(""));  // keeps the edit's limit in force below
                SetDlgItemTextA(d, IDC_LOGIN_PASSWORD, "");
                // Sent as typed characters because an edit control applies its length limit to
                // typing and not to text set by WM_SETTEXT. The '9' is dropped and "12345678", the
                // zone's password, remains.
                for (const char* ch = "123456789"; *ch; ++ch)
                    SendDlgItemMessageA(d, IDC_LOGIN_PASSWORD, WM_CHAR, static_cast<WPARAM>(*ch), 0);
                Press(d, IDC_LOGIN_LOGIN);
                modeIn = LockMode(c.firstZone);
                loggedInHint = Text(d, IDC_LOGIN_HINT);
                editsOffWhenIn =
                    dlg.IsRowLoggedIn(0) && !Enabled(d, IDC_LOGIN_PASSWORD) && !Enabled(d, IDC_LOGIN_HINT);
                logOutOnlyWhenIn = !Enabled(d, IDC_LOGIN_LOGIN) && Enabled(d, IDC_LOGIN_LOGOUT);
                qvtest::SaveScreenshot(d, std::string("login-dialog-") + c.name);
                Press(d, IDC_LOGIN_LOGOUT);
                modeOut = LockMode(c.firstZone);
                // Something has to end the dialog, or DoModal would not return.
                Press(d, IDC_LOGIN_CANCEL);
            });
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        EXPECT_EQ(c.rows, rows);
        EXPECT_EQ("first hint", hint);
        // One box for the whole run, from the wrong password; the good log-in and the log-out must
        // add none.
        const std::vector<std::string> expected = {Message(kMsgLoginFailed) + " " + Message(0x1604)};
        EXPECT_EQ(expected, BoxTexts());
        EXPECT_TRUE(lockedAfterWrong);
        EXPECT_EQ(1, modeIn) << "the eight typed characters did not log in";
        EXPECT_EQ("", loggedInHint);
        EXPECT_TRUE(editsOffWhenIn);
        EXPECT_TRUE(logOutOnlyWhenIn);
        EXPECT_EQ(0, modeOut);
        EXPECT_FALSE(dlg.IsRowLoggedIn(0));
        // Starts the next case from scratch. The recorder outlives TearDown and is cleared by
        // hand, and dirs is emptied so that the next disk is again the first. SetUp also has to
        // follow the last case, because the test framework runs its own TearDown afterwards.
        boxes.Clear();
        TearDown();
        dirs.clear();
        SetUp();
    }
}

// A zone whose lock state cannot be read: the box, and the rows before it stay usable.
TEST_F(ZoneDialogTest, AnUnreadableLockStateKeepsTheRowsBeforeIt) {
    PrepareDisk(qvsim::Generation::K402, "2.10",
                {{QV_ZONE_NORMAL, "", ""}, {QV_ZONE_SECURITY, "a", "h1"}, {QV_ZONE_SECURITY, "b", "h2"}});
    // The second read of a lock state fails. It is armed after PrepareDisk, so the preparation
    // cannot use it up. The first security zone, F:, is still read, and the second is left out of
    // the list.
    Arm("lock-mode", 0, 2);
    CLogInOutDlg dlg;
    std::vector<std::string> rows;
    int modeIn = -1;
    qvtest::RunWhen([&] { return dlg.m_hWnd && IsWindowVisible(dlg.m_hWnd); },
                    [&] {
                        HWND d = dlg.m_hWnd;
                        rows = ListRows(GetDlgItem(d, IDC_LOGIN_LIST));
                        Select(d, IDC_LOGIN_LIST, 0);
                        SetDlgItemTextA(d, IDC_LOGIN_PASSWORD, "a");
                        Press(d, IDC_LOGIN_LOGIN);
                        // This read must get through, so the fault may strike only the second read
                        // and not the ones after it.
                        modeIn = LockMode(1);
                        Press(d, IDC_LOGIN_CANCEL);
                    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(std::vector<std::string>{"F:"}, rows);
    // Fatal when there is no box, because the next check indexes the first one.
    ASSERT_GE(boxes.Count(), 1u);
    // Position 0 means the text begins with the message; whatever follows it is left open.
    EXPECT_EQ(0u, BoxTexts()[0].find(Message(kMsgLockStateRead))) << BoxTexts()[0];
    EXPECT_EQ(1u, boxes.Count());
    EXPECT_EQ(1, modeIn);
}

TEST_F(ZoneDialogTest, ChangePasswordRefusesAMismatchAndChangesWithALongHint) {
    PrepareDisk(qvsim::Generation::K402, "2.10",
                {{QV_ZONE_NORMAL, "", ""}, {QV_ZONE_SECURITY, "old", "h1"}, {QV_ZONE_SECURITY, "b", "h2"}});
    const std::string longHint(512, 'h');
    CChangePasswordDlg dlg;
    std::vector<std::string> rows;
    int commandsAfterMismatch = -1;
    qvtest::RunWhen([&] { return dlg.m_hWnd && IsWindowVisible(dlg.m_hWnd); },
                    [&] {
                        HWND d = dlg.m_hWnd;
                        rows = ListRows(GetDlgItem(d, IDC_CHANGEPW_LIST));
                        // No row is selected by the test: the change is expected to apply to the
                        // first row, which is zone 1.
                        SetDlgItemTextA(d, IDC_CHANGEPW_CURRENT, "old");
                        SetDlgItemTextA(d, IDC_CHANGEPW_NEW, "newpass");
                        // Differs from the new password only in the case of its last letter, so
                        // the comparison has to be case-sensitive.
                        SetDlgItemTextA(d, IDC_CHANGEPW_CONFIRM, "newpasS");
                        SetDlgItemTextA(d, IDC_CHANGEPW_HINT, longHint.c_str());
                        // Cleared right before the press, so the count covers the refused change
                        // alone. It must be 0, as a mismatch is found before the disk is asked.
                        ClearLogs();
                        Press(d, IDC_CHANGEPW_CHANGE);
                        commandsAfterMismatch = Commands();
                        // The confirmation is put right before the current password is made wrong,
                        // so this second press gets past the mismatch check and it is the disk
                        // that refuses.
                        SetDlgItemTextA(d, IDC_CHANGEPW_CONFIRM, "newpass");
                        SetDlgItemTextA(d, IDC_CHANGEPW_CURRENT, "wrong");
                        Press(d, IDC_CHANGEPW_CHANGE);
                        SetDlgItemTextA(d, IDC_CHANGEPW_CURRENT, "old");
                        qvtest::SaveScreenshot(d, "change-password-dialog");
                        Press(d, IDC_CHANGEPW_CHANGE);
                        Press(d, IDC_CHANGEPW_CANCEL);
                    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ((std::vector<std::string>{"F:", "G:"}), rows);
    EXPECT_EQ(0, commandsAfterMismatch);
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_EQ(3u, texts.size());
    // A box joins two parts with a space; with no second part the text ends in that space.
    EXPECT_EQ(Message(kMsgPasswordMismatch) + " ", texts[0]);
    // The library's error word for the refused password follows the message.
    EXPECT_EQ(0u, texts[1].find(Message(kMsgChangeFailed) + " (0x")) << texts[1];
    EXPECT_EQ(Message(kMsgPasswordChanged) + " ", texts[2]);
    EXPECT_TRUE(dlg.IsChanged());
    // One byte more than the longest hint, for the terminator. All 512 characters must come back,
    // so a hint cut anywhere on the way fails the comparison.
    char hint[QV_HINT_LEN + 1] = {};
    ASSERT_TRUE(dm.GetHint(1, hint)) << dm.GetError();
    EXPECT_EQ(longHint, std::string(hint));
    // The old password is tried first, before the new one opens the zone.
    EXPECT_FALSE(dm.Login(1, "old"));
    EXPECT_TRUE(dm.Login(1, "newpass")) << dm.GetError();
}

// A log-in whose refresh fails: the zone opened but Windows does not show it. No zone stays
// open behind a box that says the log-in failed: it is locked again and the box says so, or,
// when the relock fails too, the box and the row say that the zone is open.
TEST_F(ZoneDialogTest, ALogInWhoseRefreshFailsLeavesNoZoneOpenUnsaid) {
    // Both cases fail the refresh after the zone has opened. In the second the relock fails as
    // well, so the zone really stays open, and mode decides what the disk, the row and the log-out
    // button must show.
    const struct {
        const char* name;
        std::vector<const char*> failing;
        int secondMessage;
        int mode;  // of the zone afterwards: 1 open, 0 locked
    } cases[] = {
        {"relocked", {"change-media"}, kMsgLoginRelocked, 0},
        {"relock fails", {"change-media", "lock"}, kMsgZoneLeftOpen, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrepareDisk(qvsim::Generation::K402, "2.10",
                    {{QV_ZONE_NORMAL, "", ""}, {QV_ZONE_SECURITY, "pw", "h"}});
        CLogInOutDlg dlg;
        bool rowIn = false, logOutOffered = false;
        qvtest::RunWhen([&] { return dlg.m_hWnd && IsWindowVisible(dlg.m_hWnd); },
                        [&] {
                            HWND d = dlg.m_hWnd;
                            Select(d, IDC_LOGIN_LIST, 0);
                            SetDlgItemTextA(d, IDC_LOGIN_PASSWORD, "pw");
                            // Armed just before the press, so that neither the preparation nor the
                            // filling of the list meets the faults.
                            for (const char* selector : c.failing)
                                Arm(selector);
                            Press(d, IDC_LOGIN_LOGIN);
                            rowIn = dlg.IsRowLoggedIn(0) != FALSE;
                            logOutOffered = Enabled(d, IDC_LOGIN_LOGOUT);
                            Press(d, IDC_LOGIN_CANCEL);
                        });
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        // Lifted before the lock state is read below, so that the check itself cannot run into a
        // fault.
        for (size_t i = 0; i < dirs.size(); ++i)
            Disk(i).ClearFaults();
        EXPECT_EQ(std::vector<std::string>{Message(kMsgLoginFailed) + " " + Message(c.secondMessage)},
                  BoxTexts());
        EXPECT_EQ(c.mode, LockMode(1));
        // For the zone left open, the row must say so and log-out must be offered, which gives the
        // user a way to close it.
        EXPECT_EQ(c.mode == 1, rowIn) << "the row shows the zone as it is";
        EXPECT_EQ(c.mode == 1, logOutOffered);
        boxes.Clear();
        TearDown();
        dirs.clear();
        SetUp();
    }
}

// What a password change reports is what the disk does: an empty new password is refused
// before the disk is touched; a change whose backup write fails stands (with a warning when the
// backup refuses its second write as well); a change whose main write fails keeps the current
// password and says so, rather than that it was refused; a disk that stops answering at the main
// block's write (every command from then on fails) leaves the outcome unknown, and the box says
// what to do.
TEST_F(ZoneDialogTest, AChangeReportsWhatTheDiskDoes) {
    // The numbers in failingErases count the erases of one change: the first belongs to the main
    // block, the second to the backup and the third to the backup's second try. So {2} fails the
    // backup once, and {2, 3} fails its retry too.
    const struct {
        const char* name;
        const char* fresh;
        std::vector<int> failingErases;
        int first, second;  // the box's two parts (second -1: the library's word)
        const char* opens;  // null: either password may
        // This and the next field have defaults, so only the case that stops the disk has to spell
        // them out.
        int pulledAt = 0;   // the command of the change from which every command fails
        int word = QV_CHANGEPIN_NOT_WRITTEN;
    } cases[] = {
        {"empty new password", "", {}, kMsgPasswordMismatch, 0, "old"},
        {"backup write fails", "newpass", {2}, kMsgPasswordChanged, 0, "newpass"},
        {"backup write fails twice", "newpass", {2, 3}, kMsgPasswordChanged, kMsgBackupStale, "newpass"},
        {"main write fails", "newpass", {1}, kMsgChangeNotWritten, -1, "old"},
        // The block goes in one piece, the fifth command of the change.
        {"the disk stops answering", "newpass", {}, kMsgChangeUnknown, -1, nullptr, 5, QV_CHANGEPIN_UNKNOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrepareDisk(qvsim::Generation::K402, "2.10",
                    {{QV_ZONE_NORMAL, "", ""}, {QV_ZONE_SECURITY, "old", "h1"}});
        CChangePasswordDlg dlg;
        int commands = -1;
        qvtest::RunWhen([&] { return dlg.m_hWnd && IsWindowVisible(dlg.m_hWnd); },
                        [&] {
                            HWND d = dlg.m_hWnd;
                            SetDlgItemTextA(d, IDC_CHANGEPW_CURRENT, "old");
                            SetDlgItemTextA(d, IDC_CHANGEPW_NEW, c.fresh);
                            SetDlgItemTextA(d, IDC_CHANGEPW_CONFIRM, c.fresh);
                            SetDlgItemTextA(d, IDC_CHANGEPW_HINT, "new hint");
                            for (int nth : c.failingErases)
                                Arm("erase", 0, nth);
                            if (c.pulledAt) {
                                // The change opens the disk first: its commands count on.
                                ClearLogs();
                                int mode = 0;
                                ASSERT_TRUE(dm.GetLockMode(1, mode)) << dm.GetError();
                                // Reading the lock state opens the disk and then sends one command
                                // of its own, so all but one belong to the opening. If four
                                // commands were logged, open is 3.
                                const int open = Commands() - 1;
                                qvsim::Fault pulled;
                                pulled.selector = "any";
                                // Counted from the opening: with open at 3 and pulledAt at 5, the
                                // eighth command is the first to fail.
                                pulled.nth = open + c.pulledAt;
                                // Large enough to cover every later command of the change, so the
                                // disk does not come back by itself.
                                pulled.count = 100000;
                                ASSERT_TRUE(Disk(0).ArmFault(pulled));
                            }
                            // The probe above sent commands as well; from here on only those of
                            // the change count.
                            ClearLogs();
                            Press(d, IDC_CHANGEPW_CHANGE);
                            commands = Commands();
                            Press(d, IDC_CHANGEPW_CANCEL);
                        });
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        // The fault would otherwise still be in force for the log-ins that find out which password
        // holds.
        Disk(0).ClearFaults();
        const std::vector<std::string> texts = BoxTexts();
        ASSERT_EQ(1u, texts.size());
        // A second part of -1 means that the library's word follows in brackets, in hexadecimal,
        // and only the beginning of the text is compared. In the other cases the whole text must
        // match, with 0 standing for an empty second part.
        if (c.second == -1) {
            char word[16];
            std::snprintf(word, sizeof word, " (0x%x)", c.word);
            EXPECT_EQ(0u, texts[0].find(Message(c.first) + word)) << texts[0];
        } else {
            EXPECT_EQ(Message(c.first) + " " + (c.second ? Message(c.second) : std::string()), texts[0]);
        }
        if (!*c.fresh) {
            EXPECT_EQ(0, commands) << "the disk was touched";
        }
        // A stale backup still counts as a change, because the new password is in force. An
        // unknown outcome does not count as one.
        EXPECT_EQ(c.first == kMsgPasswordChanged, dlg.IsChanged() != FALSE);
        if (c.pulledAt) Disk(0).Replug();
        if (c.opens) {
            EXPECT_TRUE(dm.Login(1, c.opens)) << dm.GetError();
        } else {
            // When the outcome is unknown either password may be the valid one, but one of them
            // must open the zone: the disk may not be left with neither.
            EXPECT_TRUE(dm.Login(1, "newpass") || dm.Login(1, "old")) << "neither password opens";
        }
        // The log-in above opened the zone, so it is locked again before the fixture is torn down.
        dm.Lock(1);
        boxes.Clear();
        TearDown();
        dirs.clear();
        SetUp();
    }
}

TEST_F(ZoneDialogTest, ADiskWithoutSecurityZonesOffersNothingToChange) {
    PrepareDisk(qvsim::Generation::K402, "2.10", {{QV_ZONE_NORMAL, "", ""}});
    CChangePasswordDlg dlg;
    bool editsOff = false;
    // Starts at a value that cannot pass for the expected 0 if the action never runs.
    size_t rows = 99;
    qvtest::RunWhen([&] { return dlg.m_hWnd && IsWindowVisible(dlg.m_hWnd); },
                    [&] {
                        HWND d = dlg.m_hWnd;
                        rows = ListRows(GetDlgItem(d, IDC_CHANGEPW_LIST)).size();
                        editsOff = !Enabled(d, IDC_CHANGEPW_CURRENT) && !Enabled(d, IDC_CHANGEPW_NEW) &&
                                   !Enabled(d, IDC_CHANGEPW_CONFIRM) && !Enabled(d, IDC_CHANGEPW_HINT);
                        // Sent although there is no zone to choose; the dialog must answer with
                        // its message and do nothing else.
                        Press(d, IDC_CHANGEPW_CHANGE);
                        Press(d, IDC_CHANGEPW_CANCEL);
                    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(0u, rows);
    EXPECT_TRUE(editsOff);
    EXPECT_EQ(std::vector<std::string>{Message(kMsgNoZoneSelected) + " "}, BoxTexts());
}

// A skin whose background cannot be loaded: the dialog comes up unskinned,
// with its frame and its zones.
TEST_F(ZoneDialogTest, AnUnloadableSkinBackgroundLeavesTheDialogUnskinnedAndFilled) {
    PrepareDisk(qvsim::Generation::K402, "2.10", {{QV_ZONE_SECURITY, "a", "h1"}});
    folder->MakeDir("Skins");
    // The skin file itself is readable, but the bitmap it names is never written, so only the
    // loading of the background fails.
    folder->Write("Skins\\Broken.ini", "[LOGINOUT]\r\nmain=missing.bmp,FF00FF\r\n");
    app->SetSkinFile(*folder / "Skins\\Broken.ini");
    CLogInOutDlg dlg;
    std::vector<std::string> rows;
    bool framed = false;
    qvtest::RunWhen([&] { return dlg.m_hWnd && IsWindowVisible(dlg.m_hWnd); },
                    [&] {
                        HWND d = dlg.m_hWnd;
                        rows = ListRows(GetDlgItem(d, IDC_LOGIN_LIST));
                        // WS_CAPTION consists of two style bits, so the result is compared with
                        // the full mask; a test for nonzero would also accept a plain border.
                        framed = (GetWindowLongA(d, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
                        qvtest::SaveScreenshot(d, "login-dialog-broken-skin");
                        Press(d, IDC_LOGIN_CANCEL);
                    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(std::vector<std::string>{"E:"}, rows);
    EXPECT_TRUE(framed);
    EXPECT_FALSE(dlg.IsSkinned());
}

// The shipped skin, for the look.
TEST_F(ZoneDialogTest, TheDefaultSkinShapesBothDialogs) {
    PrepareDisk(qvsim::Generation::K402, "2.10",
                {{QV_ZONE_NORMAL, "", ""}, {QV_ZONE_SECURITY, "a", "h1"}, {QV_ZONE_SECURITY, "b", "h2"}});
    app->SetSkinFile(QV_MANAGER_DATA_DIR "\\Skins\\Default\\Default.ini");
    {
        // Each dialog has its own scope, so the first is destroyed before the second is built.
        CLogInOutDlg dlg;
        qvtest::RunWhen([&] { return dlg.m_hWnd && IsWindowVisible(dlg.m_hWnd); },
                        [&] {
                            Select(dlg.m_hWnd, IDC_LOGIN_LIST, 0);
                            qvtest::SaveScreenshot(dlg.m_hWnd, "login-dialog-skinned");
                            // Calls the handler of the skin's close button directly; DoModal must
                            // then return IDCANCEL, just as it does for the Cancel button.
                            dlg.OnSkinButton(IDC_LOGIN_CLOSE);
                        });
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        EXPECT_TRUE(dlg.IsSkinned());
    }
    {
        CChangePasswordDlg dlg;
        qvtest::RunWhen([&] { return dlg.m_hWnd && IsWindowVisible(dlg.m_hWnd); },
                        [&] {
                            qvtest::SaveScreenshot(dlg.m_hWnd, "change-password-dialog-skinned");
                            dlg.OnSkinButton(IDC_CHANGEPW_CLOSE);
                        });
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        EXPECT_TRUE(dlg.IsSkinned());
    }
    // Loading the shipped skin must not bring up a box. If one appeared, its text is printed, and
    // the count guards the index.
    EXPECT_EQ(0u, boxes.Count()) << (boxes.Count() ? boxes.Boxes()[0].text : "");
}
