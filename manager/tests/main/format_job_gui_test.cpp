// The Format command of the main window on a simulated disk: the job runs on
// its own thread, the bar counts, the window refuses to end meanwhile, and
// the completion box brings the buttons back.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FormatDlg.h"
#include "FormatPlan.h"
#include "Messages.h"
#include <skin/SkinProgress.h>
#include "TollvaneDlg.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/pump.h"
#include "resource.h"
#include "device_fixture.h"
#include "sim_disk.h"
#include "tollvane_fixture.h"

namespace {

size_t CountBoxes(const qvtest::AfxRecordedBoxes& boxes, const std::string& text) {
    size_t n = 0;
    for (const auto& box : boxes.Boxes())
        if (box.text.find(text) != std::string::npos) ++n;
    return n;
}

// Calls `seen` each time the bar is set to a position: the window sets it from the job's
// news. The bar takes its percent and text before it sends itself the position, so here
// they are the ones just set, never half an update.
class BarPositions {
public:
    BarPositions(CSkinProgress& bar, std::function<void()> seen) : bar(bar), seen(std::move(seen)) {
        active = this;
        hook = ::SetWindowsHookExA(WH_CALLWNDPROC, Hook, nullptr, ::GetCurrentThreadId());
    }
    ~BarPositions() {
        if (hook) ::UnhookWindowsHookEx(hook);
        active = nullptr;
    }
    BarPositions(const BarPositions&) = delete;
    BarPositions& operator=(const BarPositions&) = delete;
    bool Installed() const { return hook != nullptr; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        const CWPSTRUCT* msg = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && active && msg->message == PBM_SETPOS && msg->hwnd == active->bar.m_hWnd)
            active->seen();
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static BarPositions* active;
    CSkinProgress& bar;
    std::function<void()> seen;
    HHOOK hook = nullptr;
};
BarPositions* BarPositions::active = nullptr;

}  // namespace

TEST_F(TollvaneTest, FormatRunsOnTheWorkerAndReportsWhenDone) {
    AddDisk(Layout::NormalOnly);
    WriteIdentity("0000");
    ShowDrives();
    bool ran = false;
    Run([&](CTollvaneDlg& dlg) {
        ran = true;
        const std::string exitQuestion = static_cast<LPCSTR>(app->GetMessageText(kMsgExitQuestion));
        const std::string completed = static_cast<LPCSTR>(app->GetMessageText(kMsgFormatCompleted));
        ASSERT_FALSE(exitQuestion.empty());
        ASSERT_FALSE(completed.empty());
        // The disk's own layout again, fully formatted.
        int asked = 0;
        dlg.SetFormatPlanProvider([&](CTollvaneDlg&, FormatPlan&, BOOL& full) -> INT_PTR {
            ++asked;
            full = TRUE;
            return IDOK;
        });
        // Any question the window should not have asked is cancelled.
        boxes.SetDefaultAnswer(IDCANCEL);
        boxes.Clear();
        auto* bar = dynamic_cast<CSkinProgress*>(dlg.GetDlgItem(IDC_MAIN_PROGRESS));
        ASSERT_NE(nullptr, bar);

        dlg.SendDlgItemMessage(IDC_MAIN_FORMAT, BM_CLICK, 0, 0);
        EXPECT_EQ(1, asked);
        ASSERT_TRUE(dlg.IsJobRunning()) << "the job runs on its own thread; the click returned";
        for (int id : {IDC_MAIN_FORMAT, IDC_MAIN_LOGINOUT, IDC_MAIN_CHANGEPW, IDC_MAIN_WRITEPROTECT})
            EXPECT_FALSE(Enabled(dlg, id)) << id;
        // While the job runs: no end of the program, no second format.
        dlg.SendMessage(WM_CLOSE);
        dlg.SendMessage(WM_COMMAND, ID_EXIT, 0);
        dlg.SendMessage(WM_COMMAND, ID_FORMAT, 0);
        EXPECT_EQ(0u, CountBoxes(boxes, exitQuestion)) << "refused without asking";
        EXPECT_EQ(1, asked);
        EXPECT_TRUE(dlg.ContinueModal());

        // The bar counts while the job runs, and says so.
        std::set<int> percents;
        std::vector<std::string> texts;
        bool shot = false;
        {
            BarPositions positions(*bar, [&] {
                const int percent = bar->GetPercent();
                percents.insert(percent);
                texts.push_back(static_cast<LPCSTR>(bar->GetText()));
                // Well under way, for the picture.
                if (!shot && percent >= 40 && percent < 100) {
                    bar->Invalidate();
                    bar->UpdateWindow();
                    shot = !qvtest::SaveScreenshot(dlg.m_hWnd, "format-progress").empty();
                }
            });
            ASSERT_TRUE(positions.Installed());
            const bool ended =
                qvtest::PumpUntil([&] { return !dlg.IsJobRunning() && boxes.Count() > 0; }, 300000);
            ASSERT_TRUE(ended) << "the job did not end";
        }
        EXPECT_TRUE(shot) << "no progress seen while the job ran";
        for (const std::string& text : texts)
            EXPECT_TRUE(std::regex_match(text, std::regex("Format completed [0-9]+ %"))) << text;
        EXPECT_GE(percents.size(), 2u) << "the percent advanced";

        // The completion box is the only box of the job.
        const auto got = boxes.Boxes();
        ASSERT_EQ(1u, got.size());
        EXPECT_NE(std::string::npos, got[0].text.find(completed)) << got[0].text;
        EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), got[0].type & MB_ICONMASK);
        qvtest::PumpFor(200);
        EXPECT_FALSE(dlg.IsJobRunning());
        EXPECT_TRUE(Enabled(dlg, IDC_MAIN_FORMAT));
        EXPECT_EQ(0, bar->GetPercent()) << "and the bar is empty again";
        EXPECT_TRUE(dlg.ContinueModal()) << "the refused close did not come back later";
        boxes.SetDefaultAnswer(IDOK);
    });
    EXPECT_TRUE(ran);
}

namespace {

// The format dialog the main window opened, if any: a dialog of this thread with the zone slider.
HWND FindFormatDialog() {
    for (HWND hwnd : qvtest::ThreadWindows()) {
        if (::IsWindowVisible(hwnd) && ::GetDlgItem(hwnd, IDC_FORMAT_SLIDER)) return hwnd;
    }
    return nullptr;
}

}  // namespace

namespace {

// Whether the text lies in this thread's stack below the caller's frame: the frames of calls
// that returned, which keep what they held until later calls overwrite them.
bool InDeadStack(const char* text) {
    const NT_TIB* tib = reinterpret_cast<const NT_TIB*>(::NtCurrentTeb());
    volatile char here = 0;
    const char* low = static_cast<const char*>(tib->StackLimit);
    const char* high = const_cast<const char*>(&here);
    const size_t n = std::strlen(text);
    for (const char* p = low; p + n <= high; ++p)
        if (std::memcmp(p, text, n) == 0) return true;
    return false;
}

// Whether the text lies in the bytes of an object.
template <typename T>
bool InObject(const T& object, const char* text) {
    const char* from = reinterpret_cast<const char*>(&object);
    const char* end = from + sizeof object;
    return std::search(from, end, text, text + std::strlen(text)) != end;
}

// The format dialog's zone 1 made a security zone with this password and hint, typed into its
// rows as the grid commits them; then Format, whose warning the recorder answers.
void FormatWithPassword(const char* password, const char* hint) {
    CFormatDlg* dlg = dynamic_cast<CFormatDlg*>(CWnd::FromHandlePermanent(FindFormatDialog()));
    ASSERT_NE(nullptr, dlg);
    const ZoneOptionItems& zone = dlg->GetZoneItems(1);
    ASSERT_NE(nullptr, zone.zoneType);
    if (zone.zoneType->GetCheckedRadio() != 1) {
        zone.zoneType->UncheckAll();
        zone.zoneType->GetRadioNode(1)->checked = 1;
        zone.zoneType->Activate();
        zone.zoneType->CommitChanges();
    }
    ASSERT_NE(nullptr, zone.password);
    for (COptionTreeEditItem* row : {zone.password, zone.confirm, zone.hint}) {
        row->SetWindowText(row == zone.hint ? hint : password);
        row->Activate();
        row->CommitChanges();
    }
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_FORMAT_START, BN_CLICKED), 0);
}

}  // namespace

// A format's passwords: set through the same write as a password change, so that a backup copy
// that keeps refusing the new password is a warning with the completion, not a failure; and, once
// the job is done with them, found in no copy: neither in the main window nor in the stack frames
// of the format dialog and the command that ran it.
TEST_F(TollvaneTest, AFormatsPasswordsAreSetAndThenWiped) {
    static const char kPassword[] = "Zq8#Wp4x";
    AddDisk(Layout::NormalSecurity);
    WriteIdentity("0000");
    // Counts the block erases of a format: never fires.
    qvsim::Fault counter;
    counter.selector = "erase";
    counter.nth = 1000000;
    ASSERT_TRUE(Disk().ArmFault(counter));
    int erases = 0;
    for (const bool backupRefuses : {false, true}) {
        SCOPED_TRACE(backupRefuses ? "the backup refuses twice" : "plain");
        if (backupRefuses) {
            ASSERT_GT(erases, 1);
            Disk().ClearFaults();
            // The last erases of a format are the backup copy's, written at the last zone's password.
            for (int nth : {erases, erases + 1}) {
                qvsim::Fault fault;
                fault.selector = "erase";
                fault.nth = nth;
                ASSERT_TRUE(Disk().ArmFault(fault));
            }
        }
        bool ran = false, dialogShown = false;
        Run([&](CTollvaneDlg& dlg) {
            ran = true;
            boxes.SetDefaultAnswer(IDOK);
            boxes.Clear();
            qvtest::ActionScope scope;
            qvtest::RunWhen([] { return FindFormatDialog() != nullptr; },
                            [&] {
                                dialogShown = true;
                                FormatWithPassword(kPassword, "fmt hint");
                            });
            dlg.SendDlgItemMessage(IDC_MAIN_FORMAT, BM_CLICK, 0, 0);
            ASSERT_TRUE(dialogShown) << "no format dialog";
            ASSERT_TRUE(qvtest::PumpUntil([&] { return !dlg.IsJobRunning() && boxes.Count() > 1; }, 300000));
            qvtest::PumpFor(200);
            const auto got = boxes.Boxes();
            ASSERT_EQ(2u, got.size());
            EXPECT_EQ(0u, got[0].text.find("WARNING: Formatting")) << got[0].text;
            const std::string completed = static_cast<LPCSTR>(app->GetMessageText(kMsgFormatCompleted));
            const std::string warning = static_cast<LPCSTR>(app->GetMessageText(kMsgBackupStale));
            EXPECT_EQ(backupRefuses ? completed + " " + warning : completed + " ", got[1].text);
            EXPECT_EQ(static_cast<UINT>(backupRefuses ? MB_ICONEXCLAMATION : MB_ICONINFORMATION),
                      got[1].type & MB_ICONMASK);
            EXPECT_FALSE(InObject(dlg, kPassword)) << "the window's plan kept the password";
            EXPECT_FALSE(InDeadStack(kPassword)) << "a copy of the plan was left on the stack";
            EXPECT_TRUE(app->GetDeviceManager().Login(1, kPassword)) << app->GetDeviceManager().GetError();
            app->GetDeviceManager().Lock(1);
        });
        EXPECT_TRUE(ran);
        if (!backupRefuses) {
            Disk().With(
                [&](qvsim::DeviceModel&, qvsim::DiskConfig&, qvsim::RamState&, qvsim::FaultPlan& plan) {
                    erases = plan.faults.empty() ? 0 : plan.faults[0].seen;
                });
        }
    }
}

TEST_F(TollvaneTest, FormatCommandAsksTheFormatDialogAndCancelStartsNoJob) {
    AddDisk(Layout::NormalOnly);
    WriteIdentity("0000");
    bool shown = false, ran = false;
    Run([&](CTollvaneDlg& dlg) {
        ran = true;
        qvtest::RunWhen([] { return FindFormatDialog() != nullptr; },
                        [&] {
                            shown = true;
                            ::SendMessage(FindFormatDialog(), WM_COMMAND,
                                          MAKEWPARAM(IDC_FORMAT_CANCEL, BN_CLICKED), 0);
                        });
        dlg.SendDlgItemMessage(IDC_MAIN_FORMAT, BM_CLICK, 0, 0);
        EXPECT_TRUE(shown) << "no format dialog";
        EXPECT_FALSE(dlg.IsJobRunning());
        EXPECT_TRUE(Enabled(dlg, IDC_MAIN_FORMAT));
    });
    EXPECT_TRUE(ran);
}

namespace {

// The format job through the window on a disk with a private zone: Format clicked, the plan
// taken from the format dialog's seam, the boxes answered by the recorder.
class FormatWindowTest : public TollvaneTest {
protected:
    // Clicks Format and pumps until the window has the job back, after a retry too: the job
    // ended and the buttons enabled again. `change` edits the plan (the disk's own layout);
    // `seen` runs each time the bar is sent a position, while the job waits for it.
    bool FormatAndWait(CTollvaneDlg& dlg, const std::function<void()>& seen = nullptr,
                       const std::function<void(FormatPlan&)>& change = nullptr) {
        dlg.SetFormatPlanProvider([&](CTollvaneDlg&, FormatPlan& plan, BOOL& full) -> INT_PTR {
            if (change) change(plan);
            full = FALSE;
            return IDOK;
        });
        auto* bar = dynamic_cast<CSkinProgress*>(dlg.GetDlgItem(IDC_MAIN_PROGRESS));
        if (!bar) return false;
        BarPositions positions(*bar, [&] {
            if (seen) seen();
        });
        dlg.SendDlgItemMessage(IDC_MAIN_FORMAT, BM_CLICK, 0, 0);
        const bool back =
            qvtest::PumpUntil([&] { return !dlg.IsJobRunning() && Enabled(dlg, IDC_MAIN_FORMAT); }, 120000);
        dlg.SetFormatPlanProvider(nullptr);
        return back;
    }
    // The selected disk's private zones saved in the program's Temp\ as a format saves them,
    // without the record beside it (as an earlier version left its copies, or a user who
    // deleted it): a copy the program never removes on its own.
    bool SaveImageInTemp() {
        if (!SaveCopyWithRecord()) return false;
        for (const std::string& name : FilesIn(Program("Temp\\")))
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".crc") == 0)
                ::DeleteFileA((Program("Temp\\") + name).c_str());
        return true;
    }
    // A copy declined at the question is set aside; the user moves it back to have it offered again.
    bool TakeBackSetAside() {
        const std::string aside = Program("Temp\\Set aside\\");
        const std::vector<std::string> names = FilesIn(aside);
        for (const std::string& name : names)
            if (!::MoveFileA((aside + name).c_str(), (Program("Temp\\") + name).c_str())) return false;
        return !names.empty();
    }
    bool SaveCopyWithRecord() {
        SelectedDeviceInfo disk;
        app->GetDeviceInfo(disk);
        AppSettings settings;
        app->GetSettings(settings);
        char stamp[32] = {};
        app->MakeTimeStamp(stamp);
        ::CreateDirectoryA(Program("Temp\\").c_str(), nullptr);
        return app->SaveZoneImage(settings.vendorId, settings.productId, disk.serial, disk.zones,
                                  (Program("Temp\\") + stamp + ".").c_str()) != FALSE;
    }
    // Pumps until the job a click started has ended and the window has it back.
    bool WaitForJob(CTollvaneDlg& dlg) {
        return qvtest::PumpUntil([&] { return !dlg.IsJobRunning() && Enabled(dlg, IDC_MAIN_FORMAT); },
                                 120000);
    }
    // The boxes so far, by the messages they start with (kEraseWarning: the format dialog's
    // own question); then forgotten.
    static const int kEraseWarning = 0;
    void ExpectBoxes(const std::vector<int>& ids) {
        const auto got = boxes.Boxes();
        boxes.Clear();
        std::string all;
        for (const auto& box : got)
            all += "[" + box.text + "] ";
        ASSERT_EQ(ids.size(), got.size()) << all;
        for (size_t i = 0; i < ids.size(); ++i) {
            CString text = "WARNING: Formatting will erase ALL data";
            if (ids[i] != kEraseWarning) CTollvaneApp::ExpandLineBreaks(text, app->GetMessageText(ids[i]));
            EXPECT_EQ(0u, got[i].text.find(static_cast<LPCSTR>(text)))
                << "box " << i << ": expected " << ids[i] << " (" << static_cast<LPCSTR>(text) << "), got "
                << got[i].text;
        }
    }
    std::vector<std::string> TempFiles() const { return ZoneCopiesIn(Program("Temp\\")); }
    unsigned PowerOns() const {
        qvsim::DiskConfig config;
        qvsim::RamState ram;
        EXPECT_TRUE(Disk().Peek(&config, &ram));
        return ram.powerOns;
    }
    void ArmZoneFault(const char* selector, int nth) {
        qvsim::Fault fault;
        fault.selector = selector;
        fault.nth = nth;
        ASSERT_TRUE(Disk().ArmFault(fault)) << selector;
    }

    // The disk laid out anew behind the program's back (as a format ended mid-way leaves
    // it), and selected again.
    void LayOut(std::initializer_list<SimZone> zones) {
        const int h = OpenDisk(0);
        ASSERT_NE(QV_INVALID_DEVICE, h);
        LayOutSimZones(h, zones);
        CloseDisk(h);
        ASSERT_TRUE(app->Reselect());
    }
    // What the format dialog showed: the end of its zone bar in MB and how many zones it
    // offered to lay out.
    struct DialogView {
        bool shown = false;
        float barEnd = -1;
        int zoneChoices = -1;
        std::string lastChoice;
    };
    // Clicks Format, reads the format dialog (the screenshot taken when named) and ends it
    // with the button given.
    DialogView ReadFormatDialog(CTollvaneDlg& dlg, int button, const char* screenshot = nullptr) {
        DialogView view;
        // A dialog that never came leaves no action behind for the next one.
        qvtest::ActionScope scope;
        qvtest::RunWhen(
            [] { return FindFormatDialog() != nullptr; },
            [&] {
                HWND hwnd = FindFormatDialog();
                auto* format = dynamic_cast<CFormatDlg*>(CWnd::FromHandlePermanent(hwnd));
                if (!format) return;
                view.shown = true;
                view.barEnd = format->GetSlider().GetMaxPosition();
                auto* combo = static_cast<CComboBox*>(format->GetDlgItem(CFormatDlg::kZoneCountId));
                view.zoneChoices = combo->GetCount();
                CString text;
                if (view.zoneChoices > 0) combo->GetLBText(view.zoneChoices - 1, text);
                view.lastChoice = static_cast<LPCSTR>(text);
                if (screenshot) {
                    format->RedrawWindow(nullptr, nullptr,
                                         RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                    qvtest::SaveScreenshot(hwnd, screenshot);
                }
                ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
            });
        dlg.SendDlgItemMessage(IDC_MAIN_FORMAT, BM_CLICK, 0, 0);
        return view;
    }

    static const int kPrivate = 2;  // of Layout::NormalNormalPrivate
};

}  // namespace

// The private zone's data go to Temp\ while the disk is formatted and checked, come back
// unchanged, and the disk is reset once they are back (the format itself skipped its reset).
TEST_F(FormatWindowTest, KeepsThePrivateZone) {
    AddDisk(Layout::NormalNormalPrivate);
    WriteIdentity("0000");
    const uint32_t crc = FillZone(kPrivate, 7);
    const ZoneInfoTable before = ZoneTable();
    const unsigned powerOns = PowerOns();
    bool ran = false;
    Run([&](CTollvaneDlg& dlg) {
        ran = true;
        bool imageWhileChecked = false;
        ASSERT_TRUE(FormatAndWait(dlg, [&] { imageWhileChecked |= TempFiles().size() == 1; }));
        ExpectBoxes({kMsgFormatCompleted});
        EXPECT_TRUE(imageWhileChecked) << "the image is in Temp\\ while the disk is checked";
        EXPECT_TRUE(TempFiles().empty()) << "and gone once restored";
        EXPECT_EQ(powerOns + 1, PowerOns()) << "one reset, after the restore";
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(crc, ZoneCrc(kPrivate)) << "the private data";
    const ZoneInfoTable after = ZoneTable();
    ASSERT_EQ(before.count, after.count);
    for (int i = 0; i < after.count; ++i)
        EXPECT_EQ(before.zones[i].type, after.zones[i].type) << i;
}

// A restore that fails is offered for retry. Retry formats again and restores the data;
// Cancel keeps the image, resets the disk, and the next Format offers the image (asked
// twice, the second answer decides) and restores it.
TEST_F(FormatWindowTest, AFailedRestoreIsRetriedOrKeptForTheNextFormat) {
    AddDisk(Layout::NormalNormalPrivate);
    WriteIdentity("0000");
    const uint32_t crc = FillZone(kPrivate, 7);
    bool ran = false;
    Run([&](CTollvaneDlg& dlg) {
        ran = true;
        // The zone writes of a job that keeps the private zone: the restore's one comes last.
        ASSERT_TRUE(Disk().ClearLog());
        ASSERT_TRUE(FormatAndWait(dlg));
        ExpectBoxes({kMsgFormatCompleted});
        const int restoreWrite = CountK402(Disk().Log(), 0x0C);
        ASSERT_GT(restoreWrite, 1);

        ArmZoneFault("write-zone", restoreWrite);
        boxes.QueueAnswer(IDRETRY);
        ASSERT_TRUE(FormatAndWait(dlg));
        ExpectBoxes({kMsgRestoreFailed, kMsgFormatCompleted});
        EXPECT_TRUE(TempFiles().empty());
        EXPECT_EQ(crc, ZoneCrc(kPrivate)) << "restored by the retry";

        const uint32_t crc2 = FillZone(kPrivate, 9);
        ArmZoneFault("write-zone", restoreWrite);
        const unsigned powerOns = PowerOns();
        boxes.QueueAnswer(IDCANCEL);
        ASSERT_TRUE(FormatAndWait(dlg));
        ExpectBoxes({kMsgRestoreFailed});
        EXPECT_EQ(1u, TempFiles().size()) << "the image is kept";
        EXPECT_EQ(powerOns + 1, PowerOns()) << "the disk is reset after Cancel";

        boxes.QueueAnswer(IDYES);
        ASSERT_TRUE(FormatAndWait(dlg));
        ExpectBoxes({kMsgZoneBackupFound, kMsgFormatCompleted});
        EXPECT_TRUE(TempFiles().empty());
        EXPECT_EQ(crc2, ZoneCrc(kPrivate)) << "the kept image restored";
    });
    EXPECT_TRUE(ran);
}

// A save that fails stops the job before anything on the disk changes.
TEST_F(FormatWindowTest, AFailedSaveLeavesTheDiskAsItWas) {
    AddDisk(Layout::NormalNormalPrivate);
    WriteIdentity("0000");
    const uint32_t crc = FillZone(kPrivate, 7);
    const ZoneInfoTable before = ZoneTable();
    bool ran = false;
    Run([&](CTollvaneDlg& dlg) {
        ran = true;
        ASSERT_TRUE(Disk().ClearLog());
        ArmZoneFault("read-zone", 1);
        // A new layout, which must not reach the disk.
        ASSERT_TRUE(FormatAndWait(dlg, nullptr, [&](FormatPlan& plan) {
            plan.zones.zones[0].size += before.zones[2].size / 4;
            plan.zones.zones[1].size -= before.zones[2].size / 4;
        }));
        ExpectBoxes({kMsgFormatFailed});
        const auto log = Disk().Log();
        EXPECT_EQ(0, CountK402(log, 0x09) + CountK402(log, 0x15)) << "no disk check";
        EXPECT_EQ(0, CountK402(log, 0x0C)) << "no zone write";
        EXPECT_TRUE(TempFiles().empty());
    });
    EXPECT_TRUE(ran);
    const ZoneInfoTable after = ZoneTable();
    EXPECT_EQ(0, memcmp(&before, &after, sizeof(before))) << "the old layout";
    EXPECT_EQ(crc, ZoneCrc(kPrivate)) << "the private data";
}

// What a format ended mid-way leaves: the private zone's image in Temp\ and a disk laid out
// without it. Accepting the image at the next Format gives the new layout the zone back at
// the image's size, and the data return into it.
TEST_F(FormatWindowTest, AnAcceptedImageGetsItsPrivateZoneBack) {
    if (::GetVersion() & 0x80000000u) GTEST_SKIP() << "the format job's completion on the 95 line";
    AddDisk(Layout::NormalNormalPrivate);
    WriteIdentity("0000");
    const uint32_t crc = FillZone(kPrivate, 7);
    bool ran = false;
    Run([&](CTollvaneDlg& dlg) {
        ran = true;
        ASSERT_TRUE(SaveImageInTemp());
        // The interrupted format's layout: the private zone's room went to the zone before it.
        boxes.QueueAnswer(IDNO);
        ASSERT_TRUE(FormatAndWait(dlg, nullptr, [](FormatPlan& plan) {
            plan.zones.zones[1].size += plan.zones.zones[2].size;
            plan.zones.count = 2;
        }));
        ExpectBoxes({kMsgZoneBackupFound, kMsgFormatCompleted});
        ASSERT_EQ(2, ZoneTable().count);
        EXPECT_TRUE(TempFiles().empty()) << "No sets the copy aside" << ::testing::PrintToString(TempFiles());
        ASSERT_TRUE(TakeBackSetAside());
        ASSERT_EQ(1u, TempFiles().size());

        boxes.QueueAnswer(IDYES);
        ASSERT_TRUE(FormatAndWait(dlg));
        ExpectBoxes({kMsgZoneBackupFound, kMsgFormatCompleted});
        EXPECT_TRUE(TempFiles().empty()) << "the image is gone once its data are back";
    });
    EXPECT_TRUE(ran);
    const ZoneInfoTable after = ZoneTable();
    ASSERT_EQ(3, after.count);
    EXPECT_EQ(QV_ZONE_PRIVATE, after.zones[kPrivate].type);
    EXPECT_EQ(crc, ZoneCrc(kPrivate)) << "the private data";
}

// An image whose zone cannot fit the layout is refused before the disk is touched, and kept.
TEST_F(FormatWindowTest, AnImageThatCannotFitIsKept) {
    AddDisk(Layout::NormalNormalPrivate);
    WriteIdentity("0000");
    bool ran = false;
    Run([&](CTollvaneDlg& dlg) {
        ran = true;
        ASSERT_TRUE(SaveImageInTemp());
        SelectedDeviceInfo disk;
        app->GetDeviceInfo(disk);
        ASSERT_TRUE(Disk().ClearLog());
        boxes.QueueAnswer(IDYES);
        // A layout with no room left for the zone: one small zone.
        ASSERT_TRUE(FormatAndWait(dlg, nullptr, [&](FormatPlan& plan) {
            plan.zones.count = 1;
            plan.zones.zones[0].size = disk.zones.zones[2].size / 2;
        }));
        ExpectBoxes({kMsgZoneBackupFound, kMsgNoPrivateZone});
        EXPECT_EQ(1u, TempFiles().size()) << "the image is kept";
        const auto log = Disk().Log();
        EXPECT_EQ(0, CountK402(log, 0x09) + CountK402(log, 0x15) + CountK402(log, 0x0C)) << "nothing sent";
    });
    EXPECT_TRUE(ran);
}

// The image a format ended mid-way left behind, accepted at the first question: the format
// dialog lays out the disk with the image's zone already in it (its room gone from the zone
// bar, one zone fewer to lay out), and the format gives the zone its data back. Where the
// zone cannot fit, the command ends before the dialog, with nothing sent to the disk.
TEST_F(FormatWindowTest, TheFormatDialogShowsTheZoneOfAnAcceptedImage) {
    if (::GetVersion() & 0x80000000u) GTEST_SKIP() << "the format job's completion on the 95 line";
    AddDisk(Layout::NormalNormalPrivate);
    WriteIdentity("0000");
    const uint32_t crc = FillZone(kPrivate, 7);
    const unsigned imageSize = ZoneTable().zones[kPrivate].size;
    // The zones' sizes together, in MB.
    auto MB = [](const ZoneInfoTable& table) {
        double sum = 0;
        for (int i = 0; i < table.count; ++i)
            sum += table.zones[i].size / 1048576.0;
        return sum;
    };
    bool ran = false;
    Run([&](CTollvaneDlg& dlg) {
        ran = true;
        ASSERT_TRUE(SaveImageInTemp());
        ASSERT_EQ(1u, TempFiles().size());
        const std::string imageName = TempFiles()[0];

        // The last zone is too small to give the zone its room.
        LayOut({{QV_ZONE_NORMAL, 0}, {QV_ZONE_NORMAL, 32}});
        ASSERT_TRUE(Disk().ClearLog());
        boxes.QueueAnswer(IDYES);
        const DialogView refused = ReadFormatDialog(dlg, IDC_FORMAT_CANCEL);
        EXPECT_FALSE(refused.shown);
        ExpectBoxes({kMsgZoneBackupFound, kMsgNoPrivateZone});
        const auto log = Disk().Log();
        EXPECT_EQ(0,
                  CountK402(log, 0x03) + CountK402(log, 0x09) + CountK402(log, 0x15) + CountK402(log, 0x0C))
            << "nothing written";
        EXPECT_EQ(std::vector<std::string>{imageName}, TempFiles()) << "the image is kept";
        EXPECT_FALSE(dlg.IsJobRunning());
        EXPECT_FALSE(dlg.IsDialogOpen());
        EXPECT_TRUE(Enabled(dlg, IDC_MAIN_FORMAT));

        LayOut({{QV_ZONE_NORMAL, 64}, {QV_ZONE_NORMAL, 0}});
        boxes.QueueAnswer(IDNO);
        const DialogView declined = ReadFormatDialog(dlg, IDC_FORMAT_CANCEL);
        ExpectBoxes({kMsgZoneBackupFound});
        ASSERT_TRUE(declined.shown);
        EXPECT_NEAR(MB(ZoneTable()), declined.barEnd, 0.01) << "the zone bar spans the disk's zones";

        // Declined, then started: the disk is laid out as the dialog showed it, without
        // the image, and the image stays. No second question can override the first.
        const ZoneInfoTable laidOut = ZoneTable();
        boxes.QueueAnswer(IDNO);
        boxes.QueueAnswer(IDOK);  // the dialog's warning that the disk will be erased
        ASSERT_TRUE(ReadFormatDialog(dlg, IDC_FORMAT_START).shown);
        ASSERT_TRUE(WaitForJob(dlg));
        ExpectBoxes({kMsgZoneBackupFound, kEraseWarning, kMsgFormatCompleted});
        EXPECT_TRUE(TempFiles().empty()) << "No sets the copy aside" << ::testing::PrintToString(TempFiles());
        ASSERT_TRUE(TakeBackSetAside()) << "the image is kept";
        const ZoneInfoTable declinedTable = ZoneTable();
        ASSERT_EQ(2, declinedTable.count) << "no private zone";
        EXPECT_NEAR(laidOut.zones[1].size / 1048576.0, declinedTable.zones[1].size / 1048576.0, 0.02)
            << "the last zone has the room back";

        const double zonesNow = MB(ZoneTable());
        boxes.QueueAnswer(IDYES);
        boxes.QueueAnswer(IDOK);
        const DialogView accepted = ReadFormatDialog(dlg, IDC_FORMAT_START, "format-dialog-accepted-image");
        ASSERT_TRUE(accepted.shown);
        EXPECT_NEAR(zonesNow - imageSize / 1048576.0, accepted.barEnd, 0.01)
            << "the zone bar ends where the image's zone begins";
        EXPECT_EQ(declined.zoneChoices - 1, accepted.zoneChoices);
        EXPECT_EQ(std::to_string(accepted.zoneChoices), accepted.lastChoice);
        ASSERT_TRUE(WaitForJob(dlg));
        ExpectBoxes({kMsgZoneBackupFound, kEraseWarning, kMsgFormatCompleted});
        EXPECT_TRUE(TempFiles().empty()) << "the image is gone once its data are back";
    });
    EXPECT_TRUE(ran);
    const ZoneInfoTable after = ZoneTable();
    ASSERT_EQ(3, after.count);
    EXPECT_EQ(QV_ZONE_PRIVATE, after.zones[kPrivate].type);
    EXPECT_EQ(imageSize, after.zones[kPrivate].size);
    EXPECT_EQ(crc, ZoneCrc(kPrivate)) << "the private data";
}

namespace {

// A command of the disk's log as a fault selector names it: "F1.xx" for a vendor command,
// else its operation code.
std::string SelectorOf(const qvsim::LogLine& line) {
    if (line.cdb.size() >= 12 && line.cdb.compare(0, 2, "F1") == 0) return "F1." + line.cdb.substr(10, 2);
    return line.cdb.substr(0, 2);
}

}  // namespace

// A fault at each device command of a format, one row each, on a disk whose private zone is
// full: afterwards the zone's data are on the disk byte for byte, or in the image that the
// next Format offers and puts back; the user is told what failed; the job has ended and the
// window takes commands again.
TEST_F(FormatWindowTest, AFaultAtAnyStepOfAFormatLosesNoPrivateData) {
    if (::GetVersion() & 0x80000000u) GTEST_SKIP() << "the format job's completion on the 95 line";
    AddDisk(Layout::NormalNormalPrivate);
    WriteIdentity("0000");
    const ZoneInfoTable layout = ZoneTable();
    bool ran = false;
    Run([&](CTollvaneDlg& dlg) {
        ran = true;
        // A format without a fault: where each step's commands come.
        ASSERT_TRUE(Disk().ClearLog());
        ASSERT_TRUE(FormatAndWait(dlg));
        ExpectBoxes({kMsgFormatCompleted});
        std::vector<std::string> commands;
        std::string sequence;
        for (const qvsim::LogLine& line : Disk().Log()) {
            commands.push_back(SelectorOf(line));
            sequence += " " + commands.back();
        }
        SCOPED_TRACE("a format's commands:" + sequence);
        auto find = [&](const std::string& selector, size_t from, int occurrence = 1) {
            for (size_t i = from; i < commands.size(); ++i)
                if (commands[i] == selector && --occurrence == 0) return i;
            return commands.size();
        };
        auto findLast = [&](const std::string& selector) {
            size_t at = commands.size();
            for (size_t i = 0; i < commands.size(); ++i)
                if (commands[i] == selector) at = i;
            return at;
        };
        const size_t check = std::min(find("F1.09", 0), find("F1.15", 0));
        const size_t restore = findLast("F1.0C");
        enum Outcome { kOnTheDisk, kImageKept };
        struct Row {
            const char* step;
            size_t at;  // the command that fails, in the format above
            std::vector<int> answers;
            std::vector<int> boxes;
            Outcome outcome;
        } rows[] = {
            {"save the private zone", find("F1.0B", 0), {}, {kMsgFormatFailed}, kOnTheDisk},
            // The check fails at its first command: the disk still holds the zone's data, and
            // the copy goes.
            {"check the disk", check, {}, {kMsgFormatFailed}, kOnTheDisk},
            // The disk check writes its record back (system and temporary block); the zone
            // table's own write is the next one, to the system block.
            {"write the zone table", find("F1.03", check, 3), {}, {kMsgFormatFailed}, kImageKept},
            {"lay the file systems", find("F1.0C", 0), {}, {kMsgFormatFailed}, kOnTheDisk},
            // The disk takes up the new table from its system block.
            {"end the format", find("F1.05", 0), {}, {kMsgFormatFailed}, kOnTheDisk},
            {"put the private data back", restore, {IDCANCEL}, {kMsgRestoreFailed}, kImageKept},
            // The reset opens the disk first; it goes no further when that fails.
            {"reset the disk", find("F1.01", restore), {}, {kMsgFormatFailed}, kOnTheDisk},
        };
        const int kButtons[] = {IDC_MAIN_FORMAT, IDC_MAIN_LOGINOUT, IDC_MAIN_CHANGEPW, IDC_MAIN_WRITEPROTECT};
        std::map<int, bool> enabled;
        for (int id : kButtons)
            enabled[id] = Enabled(dlg, id);
        unsigned seed = 10;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.step);
            ASSERT_LT(row.at, commands.size()) << "no such command";
            const std::string selector = commands[row.at];
            int nth = 0;
            for (size_t i = 0; i <= row.at; ++i)
                nth += commands[i] == selector;
            // Each row starts from the same layout, so that its command comes where it came above.
            const ZoneInfoTable before = ZoneTable();
            if (memcmp(&before, &layout, sizeof(layout)) != 0)
                LayOut({{QV_ZONE_NORMAL, 64}, {QV_ZONE_NORMAL, 0}, {QV_ZONE_PRIVATE, 4}});
            const uint32_t crc = FillZone(kPrivate, ++seed);
            ASSERT_TRUE(Disk().ClearLog());
            ArmZoneFault(selector.c_str(), nth);
            for (int answer : row.answers)
                boxes.QueueAnswer(answer);
            ASSERT_TRUE(FormatAndWait(dlg)) << "the job did not end";
            ExpectBoxes(row.boxes);
            bool fired = false;
            for (const qvsim::LogLine& line : Disk().Log())
                fired |= !line.fault.empty() && SelectorOf(line) == selector;
            EXPECT_TRUE(fired) << selector << " #" << nth;

            EXPECT_EQ(CJobState::kIdle, dlg.JobState().GetPhase());
            EXPECT_FALSE(dlg.IsDialogOpen());
            EXPECT_TRUE(dlg.ContinueModal());
            for (int id : kButtons)
                EXPECT_EQ(enabled[id], Enabled(dlg, id)) << id;
            if (row.outcome == kImageKept) {
                EXPECT_EQ(1u, TempFiles().size()) << "the image is kept";
                // And offered by the next Format, which puts it back.
                boxes.QueueAnswer(IDYES);
                ASSERT_TRUE(FormatAndWait(dlg));
                ExpectBoxes({kMsgZoneBackupFound, kMsgFormatCompleted});
            }
            EXPECT_TRUE(TempFiles().empty());
            // A disk check that ran may have left the disk one zone: the private zone is then
            // the image's, behind it.
            const ZoneInfoTable now = ZoneTable();
            int zone = -1;
            for (int i = 0; i < now.count; ++i)
                if (now.zones[i].type == QV_ZONE_PRIVATE) zone = i;
            ASSERT_EQ(now.count - 1, zone) << "a private zone, last";
            EXPECT_EQ(layout.zones[kPrivate].size, now.zones[zone].size);
            EXPECT_EQ(crc, ZoneCrc(zone)) << "the private data";
        }
    });
    EXPECT_TRUE(ran);
}

// The bar through one job that keeps a private zone: it rises through the save (its
// first 40 %), the format (to 75 %) and the restore, and reads 100 only once all is done.
TEST_F(FormatWindowTest, TheBarRisesThroughSaveFormatAndRestore) {
    if (::GetVersion() & 0x80000000u) GTEST_SKIP() << "the format job's completion on the 95 line";
    AddDisk(Layout::NormalNormalPrivate);
    WriteIdentity("0000");
    const uint32_t crc = FillZone(kPrivate, 7);
    bool ran = false;
    Run([&](CTollvaneDlg& dlg) {
        ran = true;
        auto* bar = dynamic_cast<CSkinProgress*>(dlg.GetDlgItem(IDC_MAIN_PROGRESS));
        ASSERT_NE(nullptr, bar);
        std::vector<int> percents;
        std::set<int> shot;
        const int kPhaseEnds[] = {40, 75, 100};
        ASSERT_TRUE(FormatAndWait(dlg, [&] {
            const int percent = bar->GetPercent();
            percents.push_back(percent);
            // One picture inside each phase.
            for (int phase = 0; phase < 3; ++phase) {
                const int from = phase ? kPhaseEnds[phase - 1] : 0;
                if (percent > from && percent < kPhaseEnds[phase] && shot.insert(phase).second) {
                    bar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                    qvtest::SaveScreenshot(dlg.m_hWnd, "format-progress-phase-" + std::to_string(phase));
                }
            }
        }));
        ExpectBoxes({kMsgFormatCompleted});
        ASSERT_FALSE(percents.empty());
        std::string seen;
        for (int percent : percents)
            seen += " " + std::to_string(percent);
        SCOPED_TRACE("the bar's positions:" + seen);
        for (size_t i = 1; i < percents.size(); ++i)
            EXPECT_GE(percents[i], percents[i - 1]) << "position " << i << " went back";
        EXPECT_EQ(100, percents.back()) << "the end reads 100";
        EXPECT_EQ(1, std::count(percents.begin(), percents.end(), 100)) << "100 only at the end";
        EXPECT_EQ(3u, shot.size()) << "a position inside the save, the format and the restore each";
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(crc, ZoneCrc(kPrivate));
}
