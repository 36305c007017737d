// The format job and the commands around it, as the user meets them: the
// bar fed from the job's threads, the job's boxes holding the disk and the
// program until they are answered, Close during a job, and one dialog of the
// manager at a time whichever way a command comes.
#include <windows.h>

#include <dbt.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "FormatJob.h"
#include "FormatPlan.h"
#include "SelectDeviceDlg.h"
#include "Messages.h"
#include <skin/SkinProgress.h>
#include "TollvaneDlg.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/pump.h"
#include "resource.h"
#include "device_fixture.h"
#include "tollvane_fixture.h"

namespace {

// The visible dialogs of this thread other than the main window: the manager's
// dialogs and boxes.
std::vector<HWND> ManagerDialogs(HWND main) {
    std::vector<HWND> found;
    for (HWND h : qvtest::ThreadWindows()) {
        char cls[16] = {};
        ::GetClassNameA(h, cls, sizeof cls);
        if (h != main && ::IsWindowVisible(h) && std::strcmp(cls, "#32770") == 0) found.push_back(h);
    }
    return found;
}

// Cancels, while it lives, every dialog of the manager beyond the ones it was
// given, and counts them: a command that stacked a dialog is seen and the
// test goes on.
class ExtraDialogs {
public:
    ExtraDialogs(HWND main, std::vector<HWND> allowed) : main(main), allowed(std::move(allowed)) {
        active = this;
        timer = ::SetTimer(nullptr, 0, 30, Tick);
    }
    ~ExtraDialogs() {
        ::KillTimer(nullptr, timer);
        active = nullptr;
    }
    ExtraDialogs(const ExtraDialogs&) = delete;
    ExtraDialogs& operator=(const ExtraDialogs&) = delete;
    int Count() const { return static_cast<int>(seen.size()); }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (!active) return;
        for (HWND h : ManagerDialogs(active->main)) {
            bool known = false;
            for (HWND a : active->allowed)
                known = known || a == h;
            for (HWND s : active->seen)
                known = known || s == h;
            if (known) continue;
            active->seen.push_back(h);
            ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
        }
    }
    static ExtraDialogs* active;
    HWND main;
    std::vector<HWND> allowed;
    std::vector<HWND> seen;
    UINT_PTR timer = 0;
};
ExtraDialogs* ExtraDialogs::active = nullptr;

// The job's boxes shown for real on the window's thread: while one whose text
// starts with a rule's text is up, the rule's action runs inside its message
// loop (as the user's clicks would), then the box gets the rule's answer.
// Every other box goes to the fixture's recorder.
class LiveBoxes {
public:
    struct Rule {
        std::string text;
        int answer;
        std::function<void()> whileUp;
        bool shown = false;
    };
    explicit LiveBoxes(std::vector<Rule> rules) : rules(std::move(rules)) {
        active = this;
        thread = ::GetCurrentThreadId();
        previous = AfxSetMessageBoxProc(Proc);
    }
    ~LiveBoxes() {
        AfxSetMessageBoxProc(previous);
        active = nullptr;
    }
    LiveBoxes(const LiveBoxes&) = delete;
    LiveBoxes& operator=(const LiveBoxes&) = delete;
    // The box that is up, while its action runs.
    static HWND Box() { return active ? active->box : nullptr; }
    bool AllShown() const {
        for (const Rule& rule : rules)
            if (!rule.shown) return false;
        return true;
    }

private:
    static int Proc(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
        if (active && ::GetCurrentThreadId() == active->thread) {
            for (Rule& rule : active->rules) {
                if (rule.shown || std::string(text).compare(0, rule.text.size(), rule.text) != 0) continue;
                rule.shown = true;
                active->current = &rule;
                active->before = ManagerDialogs(nullptr);
                const UINT_PTR timer = ::SetTimer(nullptr, 0, 300, Up);
                const int answer = ::MessageBoxA(owner, text, caption, type);
                ::KillTimer(nullptr, timer);
                return answer;
            }
        }
        return active ? active->previous(owner, text, caption, type) : IDOK;
    }
    static void CALLBACK Up(HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        if (!active || !active->current) return;
        Rule& rule = *active->current;
        active->current = nullptr;
        // The box: the dialog of this thread that was not there before it.
        HWND box = nullptr;
        for (HWND h : ManagerDialogs(nullptr)) {
            bool old = false;
            for (HWND b : active->before)
                old = old || b == h;
            if (!old) box = h;
        }
        active->box = box;
        if (rule.whileUp) rule.whileUp();
        active->box = nullptr;
        EXPECT_NE(nullptr, box) << "no box for " << rule.text;
        if (box) ::PostMessageA(box, WM_COMMAND, rule.answer, 0);
    }

    static LiveBoxes* active;
    std::vector<Rule> rules;
    Rule* current = nullptr;
    std::vector<HWND> before;
    HWND box = nullptr;
    DWORD thread = 0;
    AFX_MESSAGEBOXPROC previous = nullptr;
};
LiveBoxes* LiveBoxes::active = nullptr;

}  // namespace

// The disk check reports from the library's thread and from the job's: the bar
// must show every step whole while the window paints it.
TEST_F(TollvaneTest, ProgressFromTwoThreadsReachesTheBarWhole) {
    AddDisk(Layout::NormalOnly);
    WriteIdentity("0000");
    bool ran = false;
    Run([&](CTollvaneDlg& dlg) {
        ran = true;
        auto* bar = dynamic_cast<CSkinProgress*>(dlg.GetDlgItem(IDC_MAIN_PROGRESS));
        ASSERT_NE(nullptr, bar);
        const int user = FormatProgressUser(dlg.m_hWnd);
        std::atomic<int> running{2};
        auto storm = [&](unsigned seed) {
            for (unsigned i = 0; i < 2000; ++i) {
                // Now and then an empty range, as a check that has not begun.
                const unsigned total = (i + seed) % 13 == 0 ? 0 : 1000 + (i % 3) * 700;
                FormatProgressProc(user, total ? (i * 7 + seed) % (total + 1) : 0, total);
            }
            --running;
        };
        std::thread first(storm, 1), second(storm, 5);
        const std::regex whole("Format completed [0-9]+ %");
        std::string torn;
        int reads = 0, bad = 0;
        bool counted = false;
        while (running > 0 || reads < 50) {
            qvtest::PumpPending();
            bar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            const std::string text = static_cast<LPCSTR>(CString(bar->GetText()));
            ++reads;
            counted = counted || !text.empty();
            if (counted && !std::regex_match(text, whole)) {
                ++bad;
                torn = text;
            }
        }
        first.join();
        second.join();
        qvtest::PumpFor(200);
        EXPECT_TRUE(counted) << "the bar never counted";
        EXPECT_EQ(0, bad) << "of " << reads << " reads; one was [" << torn << "]";
        EXPECT_TRUE(std::regex_match(static_cast<LPCSTR>(bar->GetText()), whole));
        const int percent = bar->GetPercent();
        EXPECT_TRUE(percent >= 0 && percent <= 100) << percent;
    });
    EXPECT_TRUE(ran);
}

// The job holds the disk and the program until its last box is answered: with
// the retry question and the completion box up, the menus' disk commands and
// Exit are grey and do nothing when sent anyway; Retry's short wait too. One
// job runs, its retry included.
TEST_F(TollvaneTest, TheJobsBoxesKeepTheJobUntilAnswered) {
    if (::GetVersion() & 0x80000000u) GTEST_SKIP() << "the format job's completion on the 95 line";
    AddDisk(Layout::NormalNormalPrivate);
    WriteIdentity("0000");
    const int kPrivate = 2;
    const uint32_t crc = FillZone(kPrivate, 7);
    bool ran = false;
    Run([&](CTollvaneDlg& dlg) {
        ran = true;
        int asked = 0;
        dlg.SetFormatPlanProvider([&](CTollvaneDlg&, FormatPlan&, BOOL& full) -> INT_PTR {
            full = FALSE;
            return ++asked == 1 ? IDOK : IDCANCEL;
        });
        // The zone writes of a job that keeps the private zone: the restore's one comes last.
        ASSERT_TRUE(Disk().ClearLog());
        dlg.SendDlgItemMessage(IDC_MAIN_FORMAT, BM_CLICK, 0, 0);
        ASSERT_TRUE(
            qvtest::PumpUntil([&] { return !dlg.IsJobRunning() && Enabled(dlg, IDC_MAIN_FORMAT); }, 120000));
        const int restoreWrite = CountK402(Disk().Log(), 0x0C);
        ASSERT_GT(restoreWrite, 1);
        qvsim::Fault fault;
        fault.selector = "write-zone";
        fault.nth = restoreWrite;
        ASSERT_TRUE(Disk().ArmFault(fault));
        ASSERT_TRUE(Disk().ClearLog());
        asked = 0;
        boxes.Clear();
        boxes.SetDefaultAnswer(IDCANCEL);

        int stacked = 0;
        auto whileUp = [&](const char* name) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(dlg.IsJobRunning());
            const TrackedMenu menu = OpenTrayMenu(nullptr, [&](HMENU) {
                // The tray brought the main window to the front, above its box (Wine stacks
                // windows without their owners): the box, then the menu, go on top for the picture.
                const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
                ::SetWindowPos(LiveBoxes::Box(), HWND_TOPMOST, 0, 0, 0, 0, keep);
                ::SetWindowPos(::FindWindowA("#32768", nullptr), HWND_TOPMOST, 0, 0, 0, 0, keep);
                qvtest::PumpFor(200);
                qvtest::SaveScreenshot(::GetDesktopWindow(), name);
            });
            for (UINT id : {static_cast<UINT>(ID_FORMAT), static_cast<UINT>(ID_APP_EXIT),
                            static_cast<UINT>(ID_SKIN), static_cast<UINT>(ID_LOGINOUT)}) {
                const MenuRow* row = FindRow(menu.rows, id);
                ASSERT_NE(nullptr, row) << id;
                EXPECT_TRUE(row->grayed) << id << " " << row->text;
            }
            ExtraDialogs extra(dlg.m_hWnd, ManagerDialogs(dlg.m_hWnd));
            for (UINT id :
                 {static_cast<UINT>(ID_FORMAT), static_cast<UINT>(ID_APP_EXIT), static_cast<UINT>(ID_EXIT),
                  static_cast<UINT>(ID_SKIN), static_cast<UINT>(ID_LOGINOUT)})
                dlg.SendMessage(WM_COMMAND, id, 0);
            qvtest::PumpFor(100);
            stacked += extra.Count();
            EXPECT_TRUE(dlg.ContinueModal());
        };
        bool inGap = false;
        // The failed restore's one box: its cause, what is kept, and Retry or Cancel.
        LiveBoxes live({{MessageText(kMsgRestoreFailed), IDRETRY,
                         [&] {
                             whileUp("job-retry-question-tray");
                             // The short wait before the retry starts.
                             qvtest::RunLater(100, [&] {
                                 inGap = dlg.IsJobRunning() != FALSE;
                                 dlg.SendMessage(WM_COMMAND, ID_FORMAT, 0);
                             });
                         }},
                        {MessageText(kMsgFormatCompleted), IDOK, [&] { whileUp("job-completed-tray"); }}});
        dlg.SendDlgItemMessage(IDC_MAIN_FORMAT, BM_CLICK, 0, 0);
        EXPECT_TRUE(qvtest::PumpUntil(
            [&] { return live.AllShown() && !dlg.IsJobRunning() && Enabled(dlg, IDC_MAIN_FORMAT); }, 300000));
        qvtest::PumpFor(300);
        EXPECT_TRUE(inGap) << "the job holds the disk while the retry waits";
        EXPECT_EQ(1, asked) << "one job";
        EXPECT_EQ(0, stacked) << "no dialog opened while a box was up";
        EXPECT_EQ(0u, boxes.Count()) << "no box beside the job's own";
        const auto log = Disk().Log();
        EXPECT_EQ(2, CountK402(log, 0x09) + CountK402(log, 0x15))
            << "the format and its retry checked the disk";
        EXPECT_TRUE(dlg.ContinueModal());
        boxes.SetDefaultAnswer(IDOK);
        dlg.SetFormatPlanProvider(nullptr);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(crc, ZoneCrc(kPrivate));
}

// Close and Exit during a job: refused, and the window comes up with its progress.
TEST_F(TollvaneTest, CloseDuringTheJobShowsTheJob) {
    if (::GetVersion() & 0x80000000u) GTEST_SKIP() << "the format job's completion on the 95 line";
    AddDisk(Layout::NormalOnly);
    WriteIdentity("0000");
    bool ran = false;
    Run([&](CTollvaneDlg& dlg) {
        ran = true;
        dlg.SetFormatPlanProvider([&](CTollvaneDlg&, FormatPlan&, BOOL& full) -> INT_PTR {
            full = TRUE;
            return IDOK;
        });
        boxes.Clear();
        boxes.SetDefaultAnswer(IDCANCEL);
        dlg.SendDlgItemMessage(IDC_MAIN_FORMAT, BM_CLICK, 0, 0);
        ASSERT_TRUE(dlg.IsJobRunning());
        const TrackedMenu menu = OpenTrayMenu();
        for (UINT id :
             {static_cast<UINT>(ID_FORMAT), static_cast<UINT>(ID_APP_EXIT), static_cast<UINT>(ID_SKIN),
              static_cast<UINT>(ID_LOGINOUT), static_cast<UINT>(ID_PREFERENCE)}) {
            const MenuRow* row = FindRow(menu.rows, id);
            ASSERT_NE(nullptr, row) << id;
            EXPECT_TRUE(row->grayed) << id << " " << row->text;
        }
        for (UINT message : {static_cast<UINT>(WM_CLOSE), static_cast<UINT>(WM_COMMAND)}) {
            dlg.ShowWindow(SW_HIDE);
            dlg.SendMessage(message, message == WM_COMMAND ? static_cast<WPARAM>(ID_EXIT) : 0, 0);
            EXPECT_TRUE(dlg.IsWindowVisible()) << message;
        }
        EXPECT_TRUE(dlg.IsJobRunning());
        EXPECT_TRUE(dlg.ContinueModal());
        EXPECT_EQ(0u, boxes.Count()) << "no question";
        ASSERT_TRUE(qvtest::PumpUntil([&] { return !dlg.IsJobRunning(); }, 300000));
        qvtest::PumpFor(200);
        EXPECT_TRUE(dlg.ContinueModal());
        boxes.SetDefaultAnswer(IDOK);
        dlg.SetFormatPlanProvider(nullptr);
    });
    EXPECT_TRUE(ran);
}

// With any of the manager's dialogs open, every command that opens one, from the
// buttons, the tray or the context menu, leaves that one dialog alone.
TEST_F(TollvaneTest, OneDialogAtATime) {
    AddDisk(Layout::NormalSecurity);
    WriteIdentity("0000");
    bool ran = false;
    Run([&](CTollvaneDlg& dlg) {
        ran = true;
        const UINT openers[] = {ID_FORMAT, ID_LOGINOUT, ID_CHANGE_PASSWORD, ID_PREFERENCE, ID_SKIN};
        const UINT buttons[] = {IDC_MAIN_FORMAT, IDC_MAIN_LOGINOUT, IDC_MAIN_CHANGEPW};
        for (UINT open : openers) {
            SCOPED_TRACE(open);
            bool up = false;
            int stacked = 0;
            size_t dialogs = 0;
            qvtest::ActionScope scope;
            qvtest::RunWhen([&] { return !ManagerDialogs(dlg.m_hWnd).empty(); },
                            [&] {
                                up = true;
                                const std::vector<HWND> first = ManagerDialogs(dlg.m_hWnd);
                                ExtraDialogs extra(dlg.m_hWnd, first);
                                for (UINT id : openers)
                                    dlg.SendMessage(WM_COMMAND, id, 0);
                                for (UINT id : buttons)
                                    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                                                    reinterpret_cast<LPARAM>(::GetDlgItem(dlg.m_hWnd, id)));
                                const TrackedMenu tray = OpenTrayMenu();
                                // What was open, should the tray offer a command beside it.
                                std::string open;
                                for (HWND h : first) {
                                    char title[128] = {};
                                    ::GetWindowTextA(h, title, sizeof title);
                                    open += std::string(" \"") + title + "\" " + BoxText(h);
                                }
                                for (UINT id : openers) {
                                    const MenuRow* row = FindRow(tray.rows, id);
                                    EXPECT_TRUE(row && row->grayed)
                                        << "tray " << id << (row ? "" : " missing") << " beside" << open;
                                }
                                qvtest::PumpFor(100);
                                stacked = extra.Count();
                                dialogs = ManagerDialogs(dlg.m_hWnd).size();
                                for (HWND h : first)
                                    ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
                            });
            dlg.SendMessage(WM_COMMAND, open, 0);
            EXPECT_TRUE(up) << "no dialog";
            EXPECT_EQ(0, stacked) << "dialogs stacked on the open one";
            EXPECT_EQ(1u, dialogs);
            EXPECT_FALSE(dlg.IsDialogOpen());
        }
    });
    EXPECT_TRUE(ran);
}

// ---------------------------------------------------------------------------
// One gate for every command: each row crosses two parties (a command sent
// while another command's box or dialog is up, a disk event during a dialog,
// the end of the session during the job) on a disk with a filled private
// zone. After every row the private zones read back as they were.

namespace {

const int kPrivateZone = 2;

HWND FindFormatDlg() {
    for (HWND hwnd : qvtest::ThreadWindows())
        if (::IsWindowVisible(hwnd) && ::GetDlgItem(hwnd, IDC_FORMAT_SLIDER)) return hwnd;
    return nullptr;
}

HWND FindSkinChooser() {
    for (HWND hwnd : qvtest::ThreadWindows())
        if (::IsWindowVisible(hwnd) && ::GetDlgItem(hwnd, IDC_SKIN_LIST)) return hwnd;
    return nullptr;
}

void SendVolumeEvent(CTollvaneDlg& main, WPARAM event, char letter) {
    DEV_BROADCAST_VOLUME volume = {};
    volume.dbcv_size = sizeof volume;
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    volume.dbcv_unitmask = 1UL << (letter - 'A');
    main.SendMessage(WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&volume));
}

// The disk checks a format begins with, in a disk's log.
int DiskChecks(const std::vector<qvsim::LogLine>& log) {
    return CountK402(log, 0x09) + CountK402(log, 0x15);
}

class CommandGateTest;

// One crossing, run in the program with its main window up.
struct GateRow {
    const char* name;
    int disks;             // of the same identity, each with a filled private zone
    const char* revision;  // of the disks: by default one with a write-protect mode; "2.00" is polled
    bool formats;          // the row's own job formats the disk
    void (CommandGateTest::*cross)(CTollvaneDlg& main);
};

void PrintTo(const GateRow& row, std::ostream* out) {
    *out << row.name;
}

class CommandGateTest : public TollvaneTest, public ::testing::WithParamInterface<GateRow> {
public:
    void ExitQuestionThenTrayFormat(CTollvaneDlg& main);
    void WarningThenTrayExit(CTollvaneDlg& main);
    void WarningThenRemovalOfTheSelectedDisk(CTollvaneDlg& main);
    void ArrivalDuringTheFormatDialogThenTheJob(CTollvaneDlg& main);
    void SkinNotSavedThenTrayFormat(CTollvaneDlg& main);
    void WriteProtectedDiskFormatThreeTimes(CTollvaneDlg& main);
    void BusyDiskDuringShow(CTollvaneDlg& main);
    void EndOfSessionOkAndCancelDuringTheJob(CTollvaneDlg& main);
    void FailedCommandsAtAnArrival(CTollvaneDlg& main);
    void LockLabelFollowsTheMode(CTollvaneDlg& main);

protected:
    // Runs the row's crossing in the program with its main window up, and checks what
    // every row keeps: the private zones, and no format without a job of the row's own.
    void RunCrossing(const GateRow& row);
    void Prepare(int diskCount, const char* revision = nullptr) {
        for (int i = 0; i < diskCount; ++i) {
            AddDisk(Layout::NormalNormalPrivate, revision);
            crcs.push_back(FillZone(kPrivateZone, 11 + i, i));
        }
        WriteIdentity("0000");
        for (int i = 0; i < diskCount; ++i)
            ASSERT_TRUE(Disk(i).ClearLog());
    }
    std::string Listed(int first, int last) const {
        std::string list;
        for (int i = first; i <= last; ++i)
            list += disks[i] + ";";
        return list;
    }
    // The plan the format dialog would give, counted: the job formats fully, so that it lasts.
    void CountPlans(CTollvaneDlg& main) {
        main.SetFormatPlanProvider([this](CTollvaneDlg&, FormatPlan&, BOOL& full) -> INT_PTR {
            ++plans;
            full = TRUE;
            return IDOK;
        });
    }
    bool WaitForJobEnd(CTollvaneDlg& main) {
        return qvtest::PumpUntil([&] { return !main.IsJobRunning(); }, 300000);
    }
    // Sends the commands while the dialogs or boxes that are up stay; counts what else opened.
    int SendBeside(CTollvaneDlg& main, const std::vector<UINT>& commands) {
        ExtraDialogs extra(main.m_hWnd, ManagerDialogs(main.m_hWnd));
        const size_t recorded = boxes.Count();
        for (UINT id : commands)
            main.SendMessage(WM_COMMAND, id, 0);
        qvtest::PumpFor(200);
        return extra.Count() + static_cast<int>(boxes.Count() - recorded);
    }

    std::vector<uint32_t> crcs;
    int plans = 0;
    char letter = 0;  // the selected disk's first drive
    HANDLE settingsLock = INVALID_HANDLE_VALUE;
};

}  // namespace

TEST_P(CommandGateTest, CrossingCommands) {
    if (::GetVersion() & 0x80000000u) GTEST_SKIP() << "the format job's completion on the 95 line";
    const GateRow& row = GetParam();
    Prepare(row.disks, row.revision);
    if (row.disks > 1) {
        CDeviceManager::SetDeviceChooser([](const DeviceListEntry*, int, int& chosen) {
            chosen = 0;
            return true;
        });
    }
    RunCrossing(row);
    if (row.disks > 1) CDeviceManager::SetDeviceChooser(CSelectDeviceDlg::Choose);
}

void CommandGateTest::RunCrossing(const GateRow& row) {
    bool ran = false;
    const Result result = Run([&](CTollvaneDlg& main) {
        ran = true;
        letter = app->GetZoneDriveLetter(0);
        (this->*row.cross)(main);
        main.SetFormatPlanProvider(nullptr);
        EXPECT_LE(ManagerDialogs(main.m_hWnd).size(), 1u);
    });
    if (settingsLock != INVALID_HANDLE_VALUE) ::CloseHandle(settingsLock);
    EXPECT_TRUE(ran) << "start: " << result.init << " " << (boxes.Count() ? boxes.Boxes()[0].text : "");
    EXPECT_TRUE(result.exitRan);
    for (size_t i = 0; i < crcs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(crcs[i], ZoneCrc(kPrivateZone, i)) << "the private zone changed";
    }
    // Rows without a job of their own: no format reached any disk.
    if (!row.formats) {
        for (size_t i = 0; i < crcs.size(); ++i)
            EXPECT_EQ(0, DiskChecks(Disk(i).Log())) << "disk " << i << " was formatted";
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachCrossing, CommandGateTest,
    ::testing::Values(
        GateRow{"ExitQuestionThenTrayFormat", 1, nullptr, false,
                &CommandGateTest::ExitQuestionThenTrayFormat},
        GateRow{"WarningThenTrayExit", 1, nullptr, false, &CommandGateTest::WarningThenTrayExit},
        GateRow{"WarningThenRemovalOfTheSelectedDisk", 2, nullptr, false,
                &CommandGateTest::WarningThenRemovalOfTheSelectedDisk},
        GateRow{"ArrivalDuringTheFormatDialogThenTheJob", 1, "2.00", true,
                &CommandGateTest::ArrivalDuringTheFormatDialogThenTheJob},
        GateRow{"SkinNotSavedThenTrayFormat", 1, nullptr, false,
                &CommandGateTest::SkinNotSavedThenTrayFormat},
        GateRow{"WriteProtectedDiskFormatThreeTimes", 1, nullptr, false,
                &CommandGateTest::WriteProtectedDiskFormatThreeTimes},
        GateRow{"BusyDiskDuringShow", 1, nullptr, false, &CommandGateTest::BusyDiskDuringShow},
        GateRow{"EndOfSessionOkAndCancelDuringTheJob", 1, nullptr, true,
                &CommandGateTest::EndOfSessionOkAndCancelDuringTheJob},
        GateRow{"FailedCommandsAtAnArrival", 1, nullptr, false, &CommandGateTest::FailedCommandsAtAnArrival},
        GateRow{"LockLabelFollowsTheMode", 1, nullptr, false, &CommandGateTest::LockLabelFollowsTheMode}),
    [](const ::testing::TestParamInfo<GateRow>& info) { return std::string(info.param.name); });

// The exit question is up; Format from the tray must not start under it.
void CommandGateTest::ExitQuestionThenTrayFormat(CTollvaneDlg& main) {
    CountPlans(main);
    int stacked = -1;
    bool jobUnderQuestion = false;
    LiveBoxes live({{MessageText(kMsgExitQuestion), IDOK, [&] {
                         stacked = SendBeside(main, {ID_FORMAT, ID_LOGINOUT, ID_PREFERENCE});
                         jobUnderQuestion = main.IsJobRunning() != FALSE;
                     }}});
    main.SendMessage(WM_COMMAND, ID_EXIT, 0);
    qvtest::PumpFor(200);
    EXPECT_TRUE(live.AllShown());
    EXPECT_EQ(0, stacked) << "nothing opens over the question";
    EXPECT_EQ(0, plans) << "no format was planned";
    EXPECT_FALSE(jobUnderQuestion);
    EXPECT_FALSE(main.ContinueModal()) << "OK on the question ends the program";
}

// The WARNING of the format dialog is up; Exit from the tray brings it to the front
// and asks nothing over it: the user answers the WARNING first.
void CommandGateTest::WarningThenTrayExit(CTollvaneDlg& main) {
    bool asked = false;
    HWND warning = nullptr, front = nullptr;
    LiveBoxes live({{"WARNING: Formatting", IDCANCEL,
                     [&] {
                         warning = LiveBoxes::Box();
                         ::SetForegroundWindow(main.m_hWnd);
                         main.SendMessage(WM_COMMAND, ID_EXIT, 0);
                         front = ::GetForegroundWindow();
                         ::PostMessageA(FindFormatDlg(), WM_COMMAND, IDCANCEL, 0);
                     }},
                    {MessageText(kMsgExitQuestion), IDOK, [&] { asked = true; }}});
    qvtest::ActionScope scope;
    qvtest::RunWhen(
        [] { return FindFormatDlg() != nullptr; },
        [] { ::SendMessageA(FindFormatDlg(), WM_COMMAND, MAKEWPARAM(IDC_FORMAT_START, BN_CLICKED), 0); });
    main.SendMessage(WM_COMMAND, ID_FORMAT, 0);
    EXPECT_FALSE(asked) << "the exit question stacked on the WARNING";
    EXPECT_NE(nullptr, warning);
    EXPECT_EQ(warning, front) << "the WARNING is not in front";
    EXPECT_FALSE(main.IsJobRunning()) << "the WARNING was cancelled";
    qvtest::PumpFor(200);
    EXPECT_TRUE(main.ContinueModal());
    EXPECT_EQ(0u, boxes.Count());
}

// The selected disk goes while the WARNING is up; a second disk of the same identity stays.
void CommandGateTest::WarningThenRemovalOfTheSelectedDisk(CTollvaneDlg& main) {
    int selectedAfter = -2;
    LiveBoxes live({{"WARNING: Formatting", IDOK, [&] {
                         ::SetEnvironmentVariableA("QRVL_SIM_DISKS", Listed(1, 1).c_str());
                         SendVolumeEvent(main, DBT_DEVICEREMOVECOMPLETE, letter);
                         selectedAfter = app->GetSelectedIndex();
                     }}});
    qvtest::ActionScope scope;
    qvtest::RunWhen(
        [] { return FindFormatDlg() != nullptr; },
        [] { ::SendMessageA(FindFormatDlg(), WM_COMMAND, MAKEWPARAM(IDC_FORMAT_START, BN_CLICKED), 0); });
    main.SendMessage(WM_COMMAND, ID_FORMAT, 0);
    EXPECT_TRUE(live.AllShown());
    EXPECT_EQ(0, selectedAfter) << "the other disk is selected";
    EXPECT_FALSE(main.IsJobRunning()) << "the plan was for the disk that went";
    EXPECT_TRUE(WaitForJobEnd(main));
    ::SetEnvironmentVariableA("QRVL_SIM_DISKS", Listed(0, 1).c_str());
}

// A volume arrives while the format dialog is up; then the job runs alone on the disk.
void CommandGateTest::ArrivalDuringTheFormatDialogThenTheJob(CTollvaneDlg& main) {
    main.SetFormatPlanProvider([&](CTollvaneDlg&, FormatPlan&, BOOL& full) -> INT_PTR {
        SendVolumeEvent(main, DBT_DEVICEARRIVAL, letter);
        main.GetPopup().Hide();
        qvtest::PumpFor(1500);
        EXPECT_TRUE(Disk().ClearLog());
        full = TRUE;
        return IDOK;
    });
    int asked = -1;
    LiveBoxes live(
        {{MessageText(kMsgFormatCompleted), IDOK, [&] { asked = CountK402(Disk().Log(), 0x07); }}});
    main.SendMessage(WM_COMMAND, ID_FORMAT, 0);
    EXPECT_TRUE(main.IsJobRunning());
    EXPECT_TRUE(qvtest::PumpUntil([&] { return live.AllShown() && !main.IsJobRunning(); }, 300000));
    EXPECT_EQ(0, asked) << "write-protect queries from the window during the job";
}

// Setting.dat cannot be written: the skin's box is up when Format comes from the tray.
void CommandGateTest::SkinNotSavedThenTrayFormat(CTollvaneDlg& main) {
    CountPlans(main);
    settingsLock = ::CreateFileA(Program("Setting.dat").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, settingsLock);
    int stacked = -1;
    LiveBoxes live({{MessageText(kMsgSkinSave), IDOK, [&] {
                         stacked = SendBeside(main, {ID_FORMAT, ID_SKIN});
                     }}});
    qvtest::ActionScope scope;
    qvtest::RunWhen([] { return FindSkinChooser() != nullptr; },
                    [] {
                        HWND chooser = FindSkinChooser();
                        HWND list = ::GetDlgItem(chooser, IDC_SKIN_LIST);
                        const LRESULT item = ::SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                            reinterpret_cast<LPARAM>("Ember"));
                        ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
                        ::SendMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDC_SKIN_LIST, LBN_SELCHANGE),
                                       reinterpret_cast<LPARAM>(list));
                        ::SendMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDC_SKIN_APPLY, BN_CLICKED), 0);
                    });
    main.SendMessage(WM_COMMAND, ID_SKIN, 0);
    EXPECT_TRUE(live.AllShown());
    EXPECT_EQ(0, stacked);
    EXPECT_EQ(0, plans);
    EXPECT_TRUE(WaitForJobEnd(main));
    ::CloseHandle(settingsLock);
    settingsLock = INVALID_HANDLE_VALUE;
}

// The write-protected box is up: two more Formats bring it to the front, none stacks a box.
void CommandGateTest::WriteProtectedDiskFormatThreeTimes(CTollvaneDlg& main) {
    ASSERT_TRUE(
        qvsim::ImageStore(disks[0]).With([](qvsim::DeviceModel&, qvsim::DiskConfig& config, qvsim::RamState&,
                                            qvsim::FaultPlan&) { config.hwWriteProtect = true; }));
    CountPlans(main);
    int stacked = -1;
    LiveBoxes live({{MessageText(kMsgWriteProtected), IDOK, [&] {
                         stacked = SendBeside(main, {ID_FORMAT, ID_FORMAT});
                     }}});
    main.SendMessage(WM_COMMAND, ID_FORMAT, 0);
    EXPECT_TRUE(live.AllShown());
    EXPECT_EQ(0, stacked) << "boxes stacked on the first";
    EXPECT_EQ(0, plans);
}

// The disk is busy for a moment as Show asks for it: it stays selected.
void CommandGateTest::BusyDiskDuringShow(CTollvaneDlg& main) {
    SelectedDeviceInfo before = {};
    app->GetDeviceInfo(before);
    main.SendMessage(WM_COMMAND, ID_HIDE, 0);
    qvsim::Fault fault;
    // The disk is listed but does not open.
    fault.selector = "mem-status";
    fault.count = 1000;
    ASSERT_TRUE(Disk().ArmFault(fault));
    main.SendMessage(WM_COMMAND, ID_SHOW, 0);
    Disk().ClearFaults();
    SelectedDeviceInfo after = {};
    app->GetDeviceInfo(after);
    EXPECT_EQ(0, app->GetSelectedIndex());
    EXPECT_STREQ(before.serial, after.serial);
    EXPECT_TRUE(main.IsWindowVisible());
    EXPECT_TRUE(Enabled(main, IDC_MAIN_FORMAT));
}

// The session's end is asked for during the job, then OK and Cancel come: the job
// goes on to its end; idle, only Cancel asks the exit question.
void CommandGateTest::EndOfSessionOkAndCancelDuringTheJob(CTollvaneDlg& main) {
    CountPlans(main);
    boxes.SetDefaultAnswer(IDCANCEL);
    main.SendMessage(WM_COMMAND, ID_FORMAT, 0);
    ASSERT_TRUE(main.IsJobRunning());
    EXPECT_EQ(FALSE, main.SendMessage(WM_QUERYENDSESSION, 0, 0)) << "the session may not end now";
    main.PostMessage(WM_COMMAND, IDOK, 0);
    main.PostMessage(WM_COMMAND, IDCANCEL, 0);
    qvtest::PumpFor(2000);
    EXPECT_TRUE(main.ContinueModal()) << "the program ended under the job";
    for (const auto& box : boxes.Boxes())
        EXPECT_NE(0u, box.text.find(MessageText(kMsgExitQuestion))) << "a question during the job";
    EXPECT_TRUE(WaitForJobEnd(main));
    qvtest::PumpFor(200);
    boxes.Clear();
    // Idle: IDOK confirms nothing, IDCANCEL asks the exit question first.
    EXPECT_NE(FALSE, main.SendMessage(WM_QUERYENDSESSION, 0, 0));
    main.SendMessage(WM_COMMAND, IDOK, 0);
    main.SendMessage(WM_COMMAND, IDCANCEL, 0);
    qvtest::PumpFor(200);
    EXPECT_TRUE(main.ContinueModal());
    std::vector<std::string> texts;
    for (const auto& box : boxes.Boxes())
        texts.push_back(box.text);
    EXPECT_EQ(std::vector<std::string>{MessageText(kMsgExitQuestion) + " "}, texts);
    boxes.SetDefaultAnswer(IDOK);
}

// The disk is gone from the list for a moment: the tray finds no disk and three
// commands fail; it comes back. The window offers what the selection allows.
void CommandGateTest::FailedCommandsAtAnArrival(CTollvaneDlg& main) {
    ::SetEnvironmentVariableA("QRVL_SIM_DISKS", "");
    OpenTrayMenu();
    EXPECT_EQ(0, SendBeside(main, {ID_FORMAT, ID_LOGINOUT, ID_CHANGE_PASSWORD}))
        << "commands on no disk open nothing";
    ::SetEnvironmentVariableA("QRVL_SIM_DISKS", Listed(0, 0).c_str());
    SendVolumeEvent(main, DBT_DEVICEARRIVAL, letter);
    qvtest::PumpFor(200);
    const bool selected = app->GetSelectedIndex() != -1;
    EXPECT_EQ(selected, Enabled(main, IDC_MAIN_FORMAT)) << "the Format button follows the selection";
    EXPECT_EQ(nullptr, FindFormatDlg());
    main.SendMessage(WM_COMMAND, ID_SHOW, 0);
    EXPECT_NE(-1, app->GetSelectedIndex());
    EXPECT_TRUE(Enabled(main, IDC_MAIN_FORMAT));
    const TrackedMenu tray = OpenTrayMenu();
    const MenuRow* format = FindRow(tray.rows, ID_FORMAT);
    EXPECT_TRUE(format && !format->grayed);
}

// A disk with a write-protect mode: the label follows the toggle, and a switch moved
// while the disk was away shows when the window comes back.
void CommandGateTest::LockLabelFollowsTheMode(CTollvaneDlg& main) {
    CWnd* button = main.GetDlgItem(IDC_MAIN_WRITEPROTECT);
    ASSERT_NE(nullptr, button);
    EXPECT_EQ("Lock", Text(main, IDC_MAIN_WRITEPROTECT));
    button->SendMessage(BM_CLICK);
    EXPECT_EQ("Unlock", Text(main, IDC_MAIN_WRITEPROTECT)) << "protected";
    button->SendMessage(BM_CLICK);
    EXPECT_EQ("Lock", Text(main, IDC_MAIN_WRITEPROTECT));
    ASSERT_TRUE(
        qvsim::ImageStore(disks[0]).With([](qvsim::DeviceModel&, qvsim::DiskConfig& config, qvsim::RamState&,
                                            qvsim::FaultPlan&) { config.hwWriteProtect = true; }));
    SendVolumeEvent(main, DBT_DEVICEREMOVECOMPLETE, letter);
    SendVolumeEvent(main, DBT_DEVICEARRIVAL, letter);
    main.GetPopup().Hide();
    main.SendMessage(WM_COMMAND, ID_SHOW, 0);
    EXPECT_EQ("Unlock", Text(main, IDC_MAIN_WRITEPROTECT)) << "the switch";
    EXPECT_EQ(0u, boxes.Count());
    ASSERT_TRUE(
        qvsim::ImageStore(disks[0]).With([](qvsim::DeviceModel&, qvsim::DiskConfig& config, qvsim::RamState&,
                                            qvsim::FaultPlan&) { config.hwWriteProtect = false; }));
}

// ---------------------------------------------------------------------------
// More crossings, one test per row, on the same fixture: a disk without a
// serial number, Exit and Show while a box is up, the window and the tray
// after failed looks at the disk, and the lock button while the job runs.

namespace {

HWND FindDialogWith(int controlId) {
    for (HWND hwnd : qvtest::ThreadWindows())
        if (::IsWindowVisible(hwnd) && ::GetDlgItem(hwnd, controlId)) return hwnd;
    return nullptr;
}

// The left and right columns of a control as the window shows them: its frame, no text.
std::vector<COLORREF> FrameColumns(CTollvaneDlg& main, int id) {
    const qvtest::Capture window = qvtest::CaptureClient(main.m_hWnd);
    CRect rect;
    main.GetDlgItem(id)->GetWindowRect(&rect);
    main.ScreenToClient(&rect);
    std::vector<COLORREF> columns;
    for (int x : {rect.left + 1, rect.left + 2, rect.right - 3, rect.right - 2})
        for (int y = rect.top; y < rect.bottom; ++y)
            columns.push_back(window.At(x, y));
    return columns;
}

}  // namespace

class MoreCrossingsTest : public CommandGateTest {
public:
    void DiskWithoutSerialFormatAndChangePassword(CTollvaneDlg& main);
    void ExitWhileABoxIsUp(CTollvaneDlg& main);
    void ShowWhileABoxIsUp(CTollvaneDlg& main);
    void BusyDiskAtTheTrayLook(CTollvaneDlg& main);
    void UnlistedAtAnArrivalThenFormat(CTollvaneDlg& main);
    void DroppedDiskReturnsAtItsArrival(CTollvaneDlg& main);
    void LockButtonDuringTheJob(CTollvaneDlg& main);

protected:
    // With the box of a Format on a write-protected disk up, runs the check inside its loop.
    void WhileWriteProtectedBoxUp(CTollvaneDlg& main, const std::function<void(HWND box)>& check) {
        ASSERT_TRUE(qvsim::ImageStore(disks[0]).With(
            [](qvsim::DeviceModel&, qvsim::DiskConfig& config, qvsim::RamState&, qvsim::FaultPlan&) {
                config.hwWriteProtect = true;
            }));
        LiveBoxes live({{MessageText(kMsgWriteProtected), IDOK, [&] { check(LiveBoxes::Box()); }}});
        main.SendMessage(WM_COMMAND, ID_FORMAT, 0);
        EXPECT_TRUE(live.AllShown());
        ASSERT_TRUE(qvsim::ImageStore(disks[0]).With(
            [](qvsim::DeviceModel&, qvsim::DiskConfig& config, qvsim::RamState&, qvsim::FaultPlan&) {
                config.hwWriteProtect = false;
            }));
    }
};

// A row of this table with no disks has one disk of a normal and a security
// zone without a serial number; the lock button's row shows the skin (its
// frames are the skin's). Unlike the crossings above, these run on both lines.
TEST_P(MoreCrossingsTest, Crossing) {
    const GateRow& row = GetParam();
    if (row.disks == 0) {
        AddDisk(Layout::NormalSecurity, nullptr, "");
        WriteIdentity("0000");
    } else {
        Prepare(row.disks, row.revision);
    }
    if (std::strcmp(row.name, "LockButtonDuringTheJob") == 0) UseSkin("Default", "Default.ini");
    RunCrossing(row);
}

namespace {

// A row of MoreCrossingsTest.
GateRow More(const char* name, int disks, bool formats, void (MoreCrossingsTest::*cross)(CTollvaneDlg&)) {
    return GateRow{name, disks, nullptr, formats,
                   static_cast<void (CommandGateTest::*)(CTollvaneDlg&)>(cross)};
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    EachCrossing, MoreCrossingsTest,
    ::testing::Values(
        More("DiskWithoutSerialFormatAndChangePassword", 0, true,
             &MoreCrossingsTest::DiskWithoutSerialFormatAndChangePassword),
        More("ExitWhileABoxIsUp", 1, false, &MoreCrossingsTest::ExitWhileABoxIsUp),
        More("ShowWhileABoxIsUp", 1, false, &MoreCrossingsTest::ShowWhileABoxIsUp),
        More("BusyDiskAtTheTrayLook", 1, false, &MoreCrossingsTest::BusyDiskAtTheTrayLook),
        More("UnlistedAtAnArrivalThenFormat", 1, false, &MoreCrossingsTest::UnlistedAtAnArrivalThenFormat),
        More("DroppedDiskReturnsAtItsArrival", 1, false, &MoreCrossingsTest::DroppedDiskReturnsAtItsArrival),
        More("LockButtonDuringTheJob", 1, true, &MoreCrossingsTest::LockButtonDuringTheJob)),
    [](const ::testing::TestParamInfo<GateRow>& info) { return std::string(info.param.name); });

// A serial number that reads empty is legal: the commands work as on any disk.
void MoreCrossingsTest::DiskWithoutSerialFormatAndChangePassword(CTollvaneDlg& main) {
    ASSERT_EQ(0, app->GetSelectedIndex());
    EXPECT_EQ("", std::string(app->GetSerialNumber()));
    int asked = 0;
    main.SetFormatPlanProvider([&](CTollvaneDlg&, FormatPlan& plan, BOOL& full) -> INT_PTR {
        ++asked;
        for (int zone = 0; zone < plan.zones.count; ++zone) {
            if (plan.zones.zones[zone].type != QV_ZONE_SECURITY) continue;
            strcpy(plan.passwords[zone].newPassword, "5678");
            strcpy(plan.passwords[zone].confirmPassword, "5678");
        }
        full = FALSE;
        return IDOK;
    });
    main.SendDlgItemMessage(IDC_MAIN_FORMAT, BM_CLICK, 0, 0);
    EXPECT_EQ(1, asked) << "Format opened nothing";
    EXPECT_TRUE(WaitForJobEnd(main));
    qvtest::PumpFor(200);
    EXPECT_EQ(0, app->GetSelectedIndex()) << "the disk is selected again after the format";
    std::vector<std::string> texts;
    for (const auto& box : boxes.Boxes())
        texts.push_back(box.text);
    EXPECT_EQ(std::vector<std::string>{MessageText(kMsgFormatCompleted) + " "}, texts);
    boxes.Clear();
    bool opened = false;
    qvtest::ActionScope scope;
    qvtest::RunWhen([] { return FindDialogWith(IDC_CHANGEPW_NEW) != nullptr; },
                    [&] {
                        opened = true;
                        HWND dlg = FindDialogWith(IDC_CHANGEPW_NEW);
                        ::SendDlgItemMessageA(dlg, IDC_CHANGEPW_LIST, LB_SETCURSEL, 0, 0);
                        ::SetDlgItemTextA(dlg, IDC_CHANGEPW_CURRENT, "5678");
                        ::SetDlgItemTextA(dlg, IDC_CHANGEPW_NEW, "9012");
                        ::SetDlgItemTextA(dlg, IDC_CHANGEPW_CONFIRM, "9012");
                        ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_CHANGEPW_CHANGE, BN_CLICKED), 0);
                        ::PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
                    });
    main.SendDlgItemMessage(IDC_MAIN_CHANGEPW, BM_CLICK, 0, 0);
    EXPECT_TRUE(opened) << "Change Password opened nothing";
    texts.clear();
    for (const auto& box : boxes.Boxes())
        texts.push_back(box.text);
    EXPECT_EQ(std::vector<std::string>{MessageText(kMsgPasswordChanged) + " "}, texts);
    main.SetFormatPlanProvider(nullptr);
}

// Exit (the tray's row sends ID_APP_EXIT), ID_EXIT and IDCANCEL while a box is up:
// the box comes to the front, no question stacks on it, and the program goes on.
void MoreCrossingsTest::ExitWhileABoxIsUp(CTollvaneDlg& main) {
    WhileWriteProtectedBoxUp(main, [&](HWND box) {
        for (UINT id :
             {static_cast<UINT>(ID_APP_EXIT), static_cast<UINT>(ID_EXIT), static_cast<UINT>(IDCANCEL)}) {
            SCOPED_TRACE(id);
            ::SetForegroundWindow(main.m_hWnd);
            EXPECT_EQ(0, SendBeside(main, {id})) << "a box stacked on the box";
            EXPECT_EQ(box, ::GetForegroundWindow()) << "the box is not in front";
            EXPECT_TRUE(main.ContinueModal());
        }
    });
    EXPECT_TRUE(main.ContinueModal()) << "the program ended";
    EXPECT_EQ(0u, boxes.Count());
}

// Show from the tray, its double click and its menu while a box is up: the box comes
// (or goes back) to the front.
void MoreCrossingsTest::ShowWhileABoxIsUp(CTollvaneDlg& main) {
    WhileWriteProtectedBoxUp(main, [&](HWND box) {
        ::SetForegroundWindow(main.m_hWnd);
        EXPECT_EQ(0, SendBeside(main, {ID_SHOW}));
        EXPECT_EQ(box, ::GetForegroundWindow()) << "Show raised the window under the box";
        ::SetForegroundWindow(main.m_hWnd);
        ::SendMessageA(FindTrayWindow(), WM_TRAY_NOTIFY, IDI_TRAY_ICON, WM_LBUTTONDBLCLK);
        EXPECT_EQ(box, ::GetForegroundWindow()) << "the double click raised the window under the box";
        OpenTrayMenu();
        EXPECT_EQ(box, ::GetForegroundWindow()) << "the tray menu left the window over the box";
    });
    EXPECT_TRUE(main.ContinueModal());
}

// The disk is listed but answers nothing as the tray looks: it stays selected,
// and the tray and the window offer the same.
void MoreCrossingsTest::BusyDiskAtTheTrayLook(CTollvaneDlg& main) {
    qvsim::Fault fault;
    fault.selector = "mem-status";
    fault.count = 1000;
    ASSERT_TRUE(Disk().ArmFault(fault));
    const TrackedMenu tray = OpenTrayMenu();
    Disk().ClearFaults();
    const MenuRow* format = FindRow(tray.rows, ID_FORMAT);
    ASSERT_NE(nullptr, format);
    EXPECT_EQ(!format->grayed, Enabled(main, IDC_MAIN_FORMAT)) << "the tray and the window disagree";
    // The 95 line lists a disk only when it answers: there a disk that answers nothing is gone.
    if (::GetVersion() & 0x80000000u) return;
    EXPECT_EQ(0, app->GetSelectedIndex());
    EXPECT_TRUE(Enabled(main, IDC_MAIN_FORMAT)) << "a busy disk is not gone";
    main.SetFormatPlanProvider([&](CTollvaneDlg&, FormatPlan&, BOOL&) -> INT_PTR {
        ++plans;
        return IDCANCEL;
    });
    main.SendMessage(WM_COMMAND, ID_FORMAT, 0);
    EXPECT_EQ(1, plans) << "Format once the disk answers again";
    EXPECT_EQ(0u, boxes.Count());
}

// The disk is not listed for a moment as a volume arrives; once it is back,
// Format reads its state.
void MoreCrossingsTest::UnlistedAtAnArrivalThenFormat(CTollvaneDlg& main) {
    ::SetEnvironmentVariableA("QRVL_SIM_DISKS", "");
    SendVolumeEvent(main, DBT_DEVICEARRIVAL, letter);
    ::SetEnvironmentVariableA("QRVL_SIM_DISKS", Listed(0, 0).c_str());
    main.GetPopup().Hide();
    main.SetFormatPlanProvider([&](CTollvaneDlg&, FormatPlan&, BOOL&) -> INT_PTR {
        ++plans;
        return IDCANCEL;
    });
    main.SendMessage(WM_COMMAND, ID_FORMAT, 0);
    EXPECT_EQ(1, plans) << "no format dialog";
    for (const auto& box : boxes.Boxes())
        ADD_FAILURE() << "box: " << box.text;
}

// The tray finds the disk gone: the window shows no disk. It comes back: the window shows it.
void MoreCrossingsTest::DroppedDiskReturnsAtItsArrival(CTollvaneDlg& main) {
    const std::string total = Text(main, IDC_MAIN_TOTAL);
    ::SetEnvironmentVariableA("QRVL_SIM_DISKS", "");
    const TrackedMenu gone = OpenTrayMenu();
    const MenuRow* format = FindRow(gone.rows, ID_FORMAT);
    EXPECT_TRUE(format && format->grayed);
    EXPECT_EQ(-1, app->GetSelectedIndex());
    for (int id : {IDC_MAIN_FORMAT, IDC_MAIN_LOGINOUT, IDC_MAIN_CHANGEPW, IDC_MAIN_WRITEPROTECT})
        EXPECT_FALSE(Enabled(main, id)) << id;
    EXPECT_TRUE(qvtest::PumpUntil([&] { return Text(main, IDC_MAIN_TOTAL) != total; }))
        << "the figures of a disk that went: " << total;
    ::SetEnvironmentVariableA("QRVL_SIM_DISKS", Listed(0, 0).c_str());
    SendVolumeEvent(main, DBT_DEVICEARRIVAL, letter);
    main.GetPopup().Hide();
    EXPECT_EQ(0, app->GetSelectedIndex()) << "the disk that came back is not selected";
    EXPECT_TRUE(Enabled(main, IDC_MAIN_FORMAT));
    EXPECT_TRUE(qvtest::PumpUntil([&] { return Text(main, IDC_MAIN_TOTAL) == total; }))
        << Text(main, IDC_MAIN_TOTAL) << " for " << total;
    const TrackedMenu back = OpenTrayMenu();
    format = FindRow(back.rows, ID_FORMAT);
    EXPECT_TRUE(format && !format->grayed);
    EXPECT_EQ(0u, boxes.Count());
}

// During the job every command button looks disabled, the lock button as the others.
void MoreCrossingsTest::LockButtonDuringTheJob(CTollvaneDlg& main) {
    ASSERT_TRUE(Enabled(main, IDC_MAIN_WRITEPROTECT));
    const std::vector<COLORREF> enabledLock = FrameColumns(main, IDC_MAIN_WRITEPROTECT);
    CountPlans(main);
    main.SendMessage(WM_COMMAND, ID_FORMAT, 0);
    ASSERT_TRUE(main.IsJobRunning());
    main.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_FALSE(Enabled(main, IDC_MAIN_WRITEPROTECT));
    const std::vector<COLORREF> lock = FrameColumns(main, IDC_MAIN_WRITEPROTECT);
    EXPECT_TRUE(lock == FrameColumns(main, IDC_MAIN_FORMAT))
        << "the lock button's frame is not the disabled one";
    EXPECT_FALSE(lock == enabledLock);
    qvtest::SaveScreenshot(main.m_hWnd, "lock-button-during-job");
    EXPECT_TRUE(WaitForJobEnd(main));
    qvtest::PumpFor(200);
    EXPECT_TRUE(Enabled(main, IDC_MAIN_WRITEPROTECT));
}
