// The format dialog on a simulated disk: the zone layout it offers, the option
// tree a user works, and the plan "Format" hands over. The dialog runs modally;
// the checks run inside its loop, and the message boxes are recorded.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "AppSkinServices.h"
#include "FormatDlg.h"
#include "ProgramPath.h"
#include "TollvaneApp.h"
#include "app_fixture.h"
#include "bmp_fixture.h"
#include "device_fixture.h"
#include <skin/MultiSliderRenderer.h>
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/msgbox.h"
#include "qvtest/pump.h"
#include "qvtest/syscolors.h"

namespace {

// Runs the format dialog modally on a simulated disk and works its controls from inside the modal
// loop. A test selects a disk with UseDisk, queues answers for the message boxes it expects and
// calls Run, which executes the test's steps once the window is visible and ends the dialog if
// they did not. The helpers set a control's value and then send the notification the dialog would
// get from a user, so its own handlers do the work. Results are read inside the steps or, for the
// plan and the minimums, from the dialog object after it has closed.
constexpr unsigned kMB = 1u << 20;
// Compared as a whole with the recorded box, so the space after the line break and the capitals
// count.
const char kWarning[] =
    "WARNING: Formatting will erase ALL data on this disk.\n To format the disk, Click OK, To Quit, click "
    "CANCEL";

// The size is given in MB, the start in bytes: Zone(QV_ZONE_SECURITY, 30, kMB) has size 31457280
// and start 1048576. The product is 32 bits wide and wraps from 4096 MB on.
ZoneInfoEntry Zone(unsigned char type, unsigned sizeMB, unsigned start = 0) {
    ZoneInfoEntry e = {};
    e.type = type;
    e.start = start;
    e.size = sizeMB * kMB;
    return e;
}

// Appends at the table's count, so it relies on a default FormatPlan starting with a count of 0.
// The number of entries is not checked against the table's room.
FormatPlan PlanOf(std::initializer_list<ZoneInfoEntry> zones) {
    FormatPlan plan;
    for (const ZoneInfoEntry& z : zones)
        plan.zones.zones[plan.zones.count++] = z;
    return plan;
}

// The dialog as the main window runs it, with what ended it kept.
class FormatDlgUnderTest : public CFormatDlg {
public:
    // The handle alone is not enough: after EndDialog the window exists until the modal loop
    // returns, while ContinueModal is false at once.
    bool Running() { return m_hWnd && ContinueModal(); }
};

// The user's ways of committing a row: the value first, then the commit the
// grid makes when the row loses its edit.
void Commit(COptionTreeItem* item) {
    item->Activate();
    item->CommitChanges();
}
// The flag is set directly in the node, which does not clear its neighbours. Without UncheckAll
// two choices would be marked at the commit.
void ChooseRadio(COptionTreeRadioItem* radio, int index) {
    radio->UncheckAll();
    radio->GetRadioNode(index)->checked = 1;
    Commit(radio);
}
void SetBoot(COptionTreeCheckBoxItem* box, int on) {
    box->SetCheck(on);
    Commit(box);
}
// Setting the text directly passes by an edit field's limit on typed characters, so a test can
// hand the dialog a text longer than a user could type.
void Type(COptionTreeEditItem* edit, const std::string& text) {
    edit->SetWindowText(text.c_str());
    Commit(edit);
}

// Counts the direct children, not their descendants. A null item gives 0, so a row that does not
// exist counts as one without children.
int Children(COptionTreeItem* item) {
    int n = 0;
    for (COptionTreeItem* c = item ? item->GetFirstChild() : nullptr; c; c = c->GetNextSibling())
        ++n;
    return n;
}

// SetCurSel sends no notification, so the command is sent by hand. Entry 0 stands for one zone: a
// count of 3 selects entry 2.
void SelectZoneCount(CFormatDlg& dlg, int count) {
    CComboBox* combo = static_cast<CComboBox*>(dlg.GetDlgItem(CFormatDlg::kZoneCountId));
    combo->SetCurSel(count - 1);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CFormatDlg::kZoneCountId, CBN_SELENDOK), (LPARAM)combo->m_hWnd);
}

// Changes the model first and then tells the dialog, in the order a finished drag would. The peg
// is read again after SetPeg, so the notice carries the position the model holds.
void MovePeg(CFormatDlg& dlg, int index, float position) {
    CMultiSliderCtrl& slider = dlg.GetSlider();
    CPeg peg = slider.GetModel()->GetPeg(index);
    slider.GetModel()->SetPeg(index, peg.m_Color, position);
    NMMULTISLIDER notice = {};
    notice.hdr.hwndFrom = slider.m_hWnd;
    notice.hdr.idFrom = CFormatDlg::kSliderId;
    notice.hdr.code = MSN_PEGMOVED;
    notice.peg = slider.GetModel()->GetPeg(index);
    notice.index = index;
    dlg.SendMessage(WM_NOTIFY, CFormatDlg::kSliderId, (LPARAM)&notice);
}

// Sends the button's command without moving the mouse or pressing the button. SendMessage returns
// when the handler is done, including any recorded box, so the next line can read the outcome.
void Click(CFormatDlg& dlg, int id) {
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)dlg.GetDlgItem(id)->m_hWnd);
}

}  // namespace

class FormatDialogTest : public SimDeviceTest {
protected:
    // The order matters: the program folder is filled before the app is made on it, the library is
    // copied in before LoadAndInit loads it, and the registry key of an earlier run is removed
    // before anything reads it. The sizes of IO.SYS (40000 bytes) and Kestrune.exe (3 MB) return
    // in the test of the minimums.
    void SetUp() override {
        SimDeviceTest::SetUp();
        folder.Write("Setting.dat", kTestSettings);
        folder.MakeDir("Languages");
        folder.MakeDir("Skins");
        folder.MakeDir("Boot");
        folder.Write("Boot\\IO.SYS", std::string(40000, 'B'));
        // The security files: a log-in program large enough to raise the security minimum.
        folder.Write("Kestrune.exe", std::string(3 * kMB, 'K'));
        folder.Write("Languages\\English.ini", "[LANG_INFO]\r\nLanguage=English\r\nLangCode=1033\r\n");
        // The library is loaded from the program folder: the simulated one beside this test.
        char exe[MAX_PATH] = {};
        ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
        std::string library = exe;
        // Keeps the test program's path up to and including the last backslash and puts the
        // library's name behind it.
        library = library.substr(0, library.rfind('\\') + 1) + "QrvlLibX.dll";
        ASSERT_TRUE(::CopyFileA(library.c_str(), (folder / "QrvlLibX.dll").c_str(), FALSE)) << library;
        app = MakeTestApp(folder);
        app->SetLanguageCode(1033);
        services.reset(new CAppSkinServices(*app));
        SetSkinAppServices(services.get());
        AfxSetMessageBoxProc(&qvtest::MessageBoxRecorder::Proc);
        DeleteRegistry();
        ASSERT_TRUE(app->GetDeviceManager().LoadAndInit()) << app->GetLastErrorId();
    }
    // The services were built on the app, so they are released before it. The scratch folder is a
    // member and outlives both.
    void TearDown() override {
        DeleteRegistry();
        AfxSetMessageBoxProc(nullptr);
        services.reset();
        app.reset();
        SetProgramPath("");
        SimDeviceTest::TearDown();
    }
    // Deletes the test identity's key with everything below it and leaves the other disks' keys
    // alone. The result is ignored, because a key that is not there is the normal case before the
    // first test.
    void DeleteRegistry() {
        std::string key =
            std::string(CTollvaneApp::GetBaseKeyPath()) + "\\" + kTestVendor + "_" + kTestProduct;
        ::SHDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    }

    // The one disk of the test, of the fixture's identity, selected.
    void UseDisk(qvsim::Generation gen, const char* revision, bool formatted = true) {
        qvsim::DiskConfig config;
        config.gen = gen;
        config.revision = revision;
        config.vendor = kTestVendor;
        config.product = kTestProduct;
        config.letters = "E-------";
        AddSimDisk(config, formatted);
        // A failed assertion in AddSimDisk returns from that helper alone, so it has to be asked
        // for here; otherwise dirs.back() could name an older disk or none.
        ASSERT_FALSE(HasFatalFailure());
        // Names the newest disk alone. Tests that call this in a loop add a disk each time, and
        // with the earlier ones still listed SelectDevice would find several of the same identity.
        SetEnvironmentVariableA("QRVL_SIM_DISKS", (dirs.back() + ";").c_str());
        ASSERT_TRUE(app->SelectDevice()) << app->GetLastErrorId();
    }

    // Runs the dialog with the plan; steps run inside its loop once it shows.
    // A dialog the steps left open is cancelled.
    INT_PTR Run(FormatDlgUnderTest& dlg, const FormatPlan& plan, std::function<void()> steps) {
        // The steps are registered before DoModal, which blocks until the dialog ends, so they may
        // refer to the caller's locals. If the dialog refuses to open, they do not run and the
        // caller's variables keep their start values; tests choose these so that an expectation
        // fails. An assertion that fails in the steps leaves only the steps, and the dialog is
        // still ended.
        dlg.SetFormatPlan(plan);
        qvtest::ActionScope scope;
        qvtest::RunWhen([&] { return dlg.m_hWnd && ::IsWindowVisible(dlg.m_hWnd); },
                        [&] {
                            if (!dlg.m_hWnd) return;
                            // Every window a test opens is kept as it first showed.
                            static int shots = 0;
                            const ::testing::TestInfo* test =
                                ::testing::UnitTest::GetInstance()->current_test_info();
                            qvtest::SaveScreenshot(dlg.m_hWnd, std::string("format-") + test->name() + "-" +
                                                                   std::to_string(++shots));
                            steps();
                            // IDABORT is neither of the results the dialog's buttons give, so a
                            // test that expects IDOK or IDCANCEL sees that no button ended it.
                            if (dlg.Running()) dlg.EndDialog(IDABORT);
                        });
        return dlg.DoModal();
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const qvtest::RecordedBox& b : boxes.Boxes())
            texts.push_back(b.text);
        return texts;
    }

    ScratchProgramFolder folder;
    std::unique_ptr<CTollvaneApp> app;
    std::unique_ptr<CAppSkinServices> services;
    qvtest::MessageBoxRecorder boxes;
};

TEST_F(FormatDialogTest, DeviceModelFromTheRevision) {
    // The rows sit on both sides of a change: 3.00 is model 4 and 3.01 already model 5. The row
    // without a known model must stay last, because the disk it selects is the one the dialog is
    // opened on below.
    const struct {
        const char* revision;
        qvsim::Generation gen;
        int model;
    } cases[] = {
        {"1.10", qvsim::Generation::K401, 1}, {"2.10", qvsim::Generation::K402, 2},
        {"2.30", qvsim::Generation::K402, 3}, {"3.00", qvsim::Generation::K402, 4},
        {"3.01", qvsim::Generation::K402, 5}, {"3.50", qvsim::Generation::K402, 5},
        {"4.00", qvsim::Generation::K402, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.revision);
        UseDisk(c.gen, c.revision);
        EXPECT_EQ(c.model, app->GetDeviceModel());
    }

    // An unknown model refuses to run.
    boxes.Clear();
    FormatDlgUnderTest dlg;
    // The refusal comes from the dialog itself, which ends with IDCANCEL after its one box.
    EXPECT_EQ(IDCANCEL, Run(dlg, PlanOf({Zone(0, 8)}), [] {}));
    EXPECT_EQ(std::vector<std::string>{"Unknown Device Model!"}, BoxTexts());
    EXPECT_EQ(MB_ICONHAND, boxes.Boxes().at(0).type & MB_ICONMASK);
}

// The first-generation disk: one zone of the whole capacity, in bytes, with
// the boot fields of zone 0's rows.
TEST_F(FormatDialogTest, ModelOneFormatsOneZoneOfTheWholeCapacity) {
    UseDisk(qvsim::Generation::K401, "1.10");
    int capacity = 0;
    ASSERT_TRUE(app->GetTotalCap(capacity));
    FormatDlgUnderTest dlg;
    // Starts at a value no combo box can give, so steps that did not run are not taken for an
    // answer.
    int offered = -1;
    // Queued before the click: the erase warning comes up inside it and needs its answer there and
    // then.
    boxes.QueueAnswer(IDOK);
    const INT_PTR result = Run(dlg, PlanOf({Zone(0, 10)}), [&] {
        CComboBox* combo = static_cast<CComboBox*>(dlg.GetDlgItem(CFormatDlg::kZoneCountId));
        offered = combo->GetCount();
        SetBoot(dlg.GetZoneItems(0).boot, 1);
        Click(dlg, CFormatDlg::kFormatId);
    });
    EXPECT_EQ(1, offered);
    ASSERT_EQ(IDOK, result) << ::testing::PrintToString(BoxTexts());
    const FormatPlan plan = dlg.GetFormatPlan();
    EXPECT_EQ(1, plan.zones.count);
    EXPECT_EQ(QV_ZONE_NORMAL, plan.zones.zones[0].type);
    // The plan handed in says 10 MB; this model ignores it and takes the capacity the library
    // reports.
    EXPECT_EQ(static_cast<unsigned>(capacity), plan.zones.zones[0].size);
    EXPECT_EQ(1, plan.bootOption);
    EXPECT_EQ(kBootTypeUsbZip, plan.bootType);
    EXPECT_EQ(0, dlg.IsFullFormat());
}

// Zone sizes from the slider: spread after a count change, moved pegs,
// hundredths of a MB in whole KB, and the private zones kept behind.
TEST_F(FormatDialogTest, PlanSizesFromTheSlider) {
    UseDisk(qvsim::Generation::K402, "2.10");
    // The incoming 60 + 60 MB fix the total at 120. A position is rounded to hundredths of a MB
    // and then cut to whole KB: 12.345 becomes 12.35, times 1024 is 12646.4, so 12646 KB or
    // 12949504 bytes. The far zone's 107.65 gives 110233.6, so 110233 KB or 112878592 bytes. The
    // two together are 1 KB short of 120 MB, which the plan accepts.
    struct Case {
        const char* name;
        int count;   // zones chosen in the combo
        float peg0;  // where peg 0 is moved to, or 0 to leave the spread
        std::vector<unsigned> sizes;
    } cases[] = {
        {"three zones spread", 3, 0, {41943040, 41943040, 41943040}},
        // The far zone is 120 - 12.345 in single precision, 107.654999 MB: 107.65 MB.
        {"12.345 MB", 2, 12.345f, {12949504, 112878592}},
        {"two zones spread", 2, 0, {62914560, 62914560}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormatDlgUnderTest dlg;
        float pegs[2] = {-1, -1};
        boxes.QueueAnswer(IDOK);
        const INT_PTR result = Run(dlg, PlanOf({Zone(0, 60), Zone(0, 60)}), [&] {
            SelectZoneCount(dlg, c.count);
            // Read after the new count and before the move, so these are the positions of the even
            // spread.
            pegs[0] = dlg.GetSlider().GetModel()->GetPeg(0).m_Position;
            // There is one peg fewer than zones, so the second exists only with three.
            if (c.count > 2) pegs[1] = dlg.GetSlider().GetModel()->GetPeg(1).m_Position;
            if (c.peg0 > 0) MovePeg(dlg, 0, c.peg0);
            Click(dlg, CFormatDlg::kFormatId);
        });
        ASSERT_EQ(IDOK, result) << ::testing::PrintToString(BoxTexts());
        if (c.count == 3) {
            EXPECT_FLOAT_EQ(40.0f, pegs[0]);
            EXPECT_FLOAT_EQ(80.0f, pegs[1]);
        }
        const FormatPlan plan = dlg.GetFormatPlan();
        ASSERT_EQ(c.count, plan.zones.count);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(c.sizes[i], plan.zones.zones[i].size) << "zone " << i;
            EXPECT_EQ(0u, plan.zones.zones[i].start);
            EXPECT_EQ(QV_ZONE_NORMAL, plan.zones.zones[i].type);
            // Compares the whole block, not just the strings, so leftover bytes behind a
            // terminator would be found as well.
            const ZonePasswordBlock none = {};
            EXPECT_EQ(0, memcmp(&none, &plan.passwords[i], sizeof(none))) << "zone " << i;
        }
        EXPECT_EQ(0, plan.bootOption);
        EXPECT_EQ(kBootTypeNone, plan.bootType);
        EXPECT_EQ(std::vector<std::string>{kWarning}, BoxTexts());
        // The next case expects exactly one warning in the list.
        boxes.Clear();
    }
}

// Two private zones: six zones at most, the incoming security zone keeps its
// kind and asks for its password, and the private entries follow unchanged.
TEST_F(FormatDialogTest, PrivateZonesStayBehindTheNewOnes) {
    UseDisk(qvsim::Generation::K402, "2.10");
    const ZoneInfoEntry private1 = Zone(QV_ZONE_PRIVATE, 3, 65536),
                        private2 = Zone(QV_ZONE_PRIVATE, 2, 131072);
    FormatDlgUnderTest dlg;
    int offered = -1, selected = -1, passwordRows = -1;
    std::vector<std::string> refused;
    // Answers are used in the order they are queued, so these two must match the order in which
    // the boxes appear.
    boxes.QueueAnswer(IDOK);  // the empty password's box
    boxes.QueueAnswer(IDOK);  // the erase warning
    // The rows in the dialog count the zones that are not private. The security zone is entry 2 of
    // the incoming table but zone 1 here, and the combo stands on entry 1 for two zones.
    const INT_PTR result = Run(
        dlg, PlanOf({Zone(QV_ZONE_NORMAL, 20), private1, Zone(QV_ZONE_SECURITY, 30, kMB), private2}), [&] {
            CComboBox* combo = static_cast<CComboBox*>(dlg.GetDlgItem(CFormatDlg::kZoneCountId));
            offered = combo->GetCount();
            selected = combo->GetCurSel();
            const ZoneOptionItems& zone1 = dlg.GetZoneItems(1);
            passwordRows = Children(zone1.zoneType);
            Click(dlg, CFormatDlg::kFormatId);
            // Taken between the two clicks, because the list later holds the erase warning too.
            refused = BoxTexts();
            Type(zone1.password, "secret");
            Type(zone1.confirm, "secret");
            Type(zone1.hint, "the usual");
            Click(dlg, CFormatDlg::kFormatId);
        });
    EXPECT_EQ(6, offered);
    EXPECT_EQ(1, selected);
    EXPECT_EQ(3, passwordRows);
    EXPECT_EQ(std::vector<std::string>{"Please type a password"}, refused);
    ASSERT_EQ(IDOK, result) << ::testing::PrintToString(BoxTexts());
    const FormatPlan plan = dlg.GetFormatPlan();
    ASSERT_EQ(4, plan.zones.count);
    EXPECT_EQ(QV_ZONE_NORMAL, plan.zones.zones[0].type);
    EXPECT_EQ(20 * kMB, plan.zones.zones[0].size);
    EXPECT_EQ(QV_ZONE_SECURITY, plan.zones.zones[1].type);
    // The incoming zone has a size of 30 MB and starts at 1 MB; the dialog treats both as its
    // width and plans 31 MB.
    EXPECT_EQ(31 * kMB, plan.zones.zones[1].size) << "a security zone's width counts its front area";
    // The private zones were entries 1 and 3 and now follow the two others, in their old order and
    // with their old start and size.
    for (int i : {2, 3}) {
        const ZoneInfoEntry& expected = i == 2 ? private1 : private2;
        EXPECT_EQ(QV_ZONE_PRIVATE, plan.zones.zones[i].type);
        EXPECT_EQ(expected.start, plan.zones.zones[i].start);
        EXPECT_EQ(expected.size, plan.zones.zones[i].size);
    }
    EXPECT_STREQ("secret", plan.passwords[1].newPassword);
    EXPECT_STREQ("secret", plan.passwords[1].confirmPassword);
    EXPECT_STREQ("the usual", plan.passwords[1].hint);
}

// The rows a zone's kind and boot choice bring and take, the minimum each
// choice hands the slider, and the boot fields of the plan.
TEST_F(FormatDialogTest, OptionTreeTransitions) {
    UseDisk(qvsim::Generation::K402, "2.10");
    FormatDlgUnderTest dlg;
    Run(dlg, PlanOf({Zone(0, 60), Zone(0, 60)}), [&] {
        // The checks below tell the minimums apart by value, so they would prove little if two of
        // them were equal or zero.
        ASSERT_GT(dlg.GetMinSecurity(), dlg.GetMinNormal());
        ASSERT_GT(dlg.GetMinNormal(), 0);
        // The dialog keeps the minimums in bytes and the slider works in MB.
        const float normal = dlg.GetMinNormal() / 1048576.0f, boot = dlg.GetMinBoot() / 1048576.0f,
                    security = dlg.GetMinSecurity() / 1048576.0f;
        // References, not copies: the dialog fills and clears these pointers as rows come and go,
        // and a copy would go on pointing to rows that are deleted.
        const ZoneOptionItems& z0 = dlg.GetZoneItems(0);
        const ZoneOptionItems& z1 = dlg.GetZoneItems(1);
        EXPECT_STREQ("Disk #0", z0.category->GetLabelText());
        EXPECT_STREQ("Disk #1", z1.category->GetLabelText());
        EXPECT_TRUE(z0.category->IsExpanded() && z1.category->IsExpanded()) << "two zones show expanded";
        EXPECT_EQ(nullptr, z1.boot) << "only zone 0 has boot rows";

        ChooseRadio(z1.zoneType, 1);
        ASSERT_EQ(3, Children(z1.zoneType));
        EXPECT_STREQ("Password", z1.password->GetLabelText());
        EXPECT_STREQ("Confirm Password", z1.confirm->GetLabelText());
        EXPECT_STREQ("Hint", z1.hint->GetLabelText());
        EXPECT_TRUE(z1.password->GetStyle() & ES_PASSWORD);
        EXPECT_FALSE(z1.hint->GetStyle() & ES_PASSWORD);
        EXPECT_FLOAT_EQ(security, dlg.GetZoneMin(1));
        ChooseRadio(z1.zoneType, 0);
        // The password rows are removed, not hidden, and their pointer is reset. Code that holds
        // such a row over a change of kind must fetch it again.
        EXPECT_EQ(0, Children(z1.zoneType));
        EXPECT_EQ(nullptr, z1.password);
        EXPECT_FLOAT_EQ(normal, dlg.GetZoneMin(1));

        // Boot files: the type row with "USB ZIP" chosen.
        SetBoot(z0.boot, 1);
        ASSERT_NE(nullptr, z0.bootType);
        EXPECT_EQ(0, z0.bootType->GetCheckedRadio());
        EXPECT_STREQ("USB ZIP", z0.bootType->GetRadioNode(0)->text);
        EXPECT_STREQ("USB HARD", z0.bootType->GetRadioNode(1)->text);
        EXPECT_FLOAT_EQ(boot, dlg.GetZoneMin(0));
        FormatPlan plan;
        // Builds the plan from the rows as they stand and leaves the dialog open, so it can be
        // called after each change.
        ASSERT_EQ(1, dlg.BuildFormatPlan(plan));
        EXPECT_EQ(1, plan.bootOption);
        EXPECT_EQ(kBootTypeUsbZip, plan.bootType);
        ChooseRadio(z0.bootType, 1);
        ASSERT_EQ(1, dlg.BuildFormatPlan(plan));
        EXPECT_EQ(kBootTypeUsbHard, plan.bootType);

        // A security zone 0 carries no boot files.
        ChooseRadio(z0.zoneType, 1);
        EXPECT_EQ(0, z0.boot->GetCheck());
        EXPECT_EQ(1, z0.boot->IsReadOnly());
        EXPECT_EQ(nullptr, z0.bootType);
        EXPECT_FLOAT_EQ(security, dlg.GetZoneMin(0));
        ChooseRadio(z0.zoneType, 0);
        // Going back to a normal zone unlocks the boot row but does not bring the earlier choice
        // back.
        EXPECT_EQ(0, z0.boot->GetCheck());
        EXPECT_EQ(0, z0.boot->IsReadOnly());
        EXPECT_FLOAT_EQ(normal, dlg.GetZoneMin(0));
        ASSERT_EQ(1, dlg.BuildFormatPlan(plan));
        EXPECT_EQ(0, plan.bootOption);
        EXPECT_EQ(kBootTypeNone, plan.bootType);

        // A count change starts over: three zones, all normal, collapsed.
        ChooseRadio(z1.zoneType, 1);
        SelectZoneCount(dlg, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(dlg.GetZoneItems(i).category->IsExpanded()) << "zone " << i;
            EXPECT_EQ(0, dlg.GetZoneItems(i).zoneType->GetCheckedRadio()) << "zone " << i;
        }
    });
}

// The slider keeps each zone at least its minimum, and the plan takes the
// sizes the slider then shows.
TEST_F(FormatDialogTest, AZoneGrownToItsNewMinimumIsPlannedAtThatSize) {
    UseDisk(qvsim::Generation::K402, "2.10");
    FormatDlgUnderTest dlg;
    FormatPlan plan = {};
    float minimum = 0;
    Run(dlg, PlanOf({Zone(0, 60), Zone(0, 60)}), [&] {
        minimum = dlg.GetMinSecurity() / 1048576.0f;
        // The peg goes below the later minimum while the zone is still a normal one. The change of
        // kind on the next line then has to push it up, at the cost of zone 1.
        MovePeg(dlg, 0, 0.5f);  // zone 0 far below the security minimum
        ChooseRadio(dlg.GetZoneItems(0).zoneType, 1);
        Type(dlg.GetZoneItems(0).password, "pw");
        Type(dlg.GetZoneItems(0).confirm, "pw");
        ASSERT_EQ(1, dlg.BuildFormatPlan(plan));
    });
    // Checks that the test had something to show: with a minimum of 0.5 MB or less the peg would
    // not have to move.
    ASSERT_GT(minimum, 0.5f);
    // Rounding to hundredths of a MB can take up to about 5243 bytes and the cut to whole KB up to
    // 1023 more, so 10240 bytes of slack cover both. The sum below allows twice that, once per
    // zone.
    EXPECT_GE(plan.zones.zones[0].size + 10240u, static_cast<unsigned>(minimum * 1048576.0f));
    EXPECT_NEAR(120.0 * kMB, static_cast<double>(plan.zones.zones[0].size) + plan.zones.zones[1].size,
                20480.0);
}

TEST_F(FormatDialogTest, PasswordValidation) {
    UseDisk(qvsim::Generation::K402, "2.10");
    const std::string hint512(512, 'h');
    // With a box text the row is refused and stored is not used; without one the row is accepted
    // and stored is what both password fields of the plan must hold. Ten characters show the cut
    // to eight.
    struct Case {
        const char* name;
        std::string password, confirm, hint;
        const char* box;  // the refusal, or null
        UINT icon;
        const char* stored;
    } cases[] = {
        {"mismatch", "abc", "abd", "", "ERR_PASSWORD_NEWCONFIRM", 0, nullptr},
        {"empty", "", "", "", "Please type a password", MB_ICONHAND, nullptr},
        {"ten characters", "0123456789", "0123456789", "", nullptr, 0, "01234567"},
        {"512-character hint", "pw", "pw", hint512, nullptr, 0, "pw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormatDlgUnderTest dlg;
        FormatPlan plan = {};
        int built = -1;
        bool open = false;
        boxes.Clear();
        Run(dlg, PlanOf({Zone(QV_ZONE_NORMAL, 60), Zone(QV_ZONE_SECURITY, 60, kMB)}), [&] {
            const ZoneOptionItems& z1 = dlg.GetZoneItems(1);
            Type(z1.password, c.password);
            Type(z1.confirm, c.confirm);
            Type(z1.hint, c.hint);
            // Called directly at first, then through the Format button for the refused rows. Both
            // ways must refuse alike, hence the two boxes expected below.
            built = dlg.BuildFormatPlan(plan);
            boxes.QueueAnswer(IDOK);
            // Accepted rows are not clicked: that would bring up the erase warning and end the
            // dialog.
            if (c.box) Click(dlg, CFormatDlg::kFormatId);
            open = dlg.Running();
        });
        if (c.box) {
            EXPECT_EQ(0, built);
            EXPECT_TRUE(open) << "the dialog stays open";
            ASSERT_EQ(2u, boxes.Count()) << ::testing::PrintToString(BoxTexts());
            for (const qvtest::RecordedBox& b : boxes.Boxes()) {
                EXPECT_EQ(c.box, b.text);
                EXPECT_EQ(c.icon, b.type & MB_ICONMASK);
            }
            continue;
        }
        ASSERT_EQ(1, built) << ::testing::PrintToString(BoxTexts());
        EXPECT_STREQ(c.stored, plan.passwords[1].newPassword);
        EXPECT_STREQ(c.stored, plan.passwords[1].confirmPassword);
        EXPECT_EQ(c.hint, plan.passwords[1].hint);
    }
}

// The password and hint fields stop where the disk does, as the log-in fields: what the user
// types beyond 8 or 512 characters is not taken, rather than cut from the plan unseen.
TEST_F(FormatDialogTest, PasswordAndHintFieldsStopWhereTheDiskDoes) {
    UseDisk(qvsim::Generation::K402, "2.10");
    FormatDlgUnderTest dlg;
    FormatPlan plan = {};
    CString password, confirm, hint;
    int built = -1;
    Run(dlg, PlanOf({Zone(QV_ZONE_NORMAL, 60), Zone(QV_ZONE_SECURITY, 60, kMB)}), [&] {
        const ZoneOptionItems& z1 = dlg.GetZoneItems(1);
        // Sends the text as single characters, since the limit of an edit field applies to typing
        // and not to a text set by the program. The cast keeps a character above 127 from turning
        // into a negative value.
        const auto typeKeys = [](COptionTreeEditItem* edit, const std::string& text) {
            for (char ch : text)
                edit->SendMessage(WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(ch)), 0);
            Commit(edit);
        };
        typeKeys(z1.password, "0123456789");
        typeKeys(z1.confirm, "0123456789");
        // 600 characters are typed and 512 stay; the last 88 must be dropped by the field.
        typeKeys(z1.hint, std::string(600, 'h'));
        z1.password->GetWindowText(password);
        z1.confirm->GetWindowText(confirm);
        z1.hint->GetWindowText(hint);
        built = dlg.BuildFormatPlan(plan);
    });
    EXPECT_STREQ("01234567", password);
    EXPECT_STREQ("01234567", confirm);
    EXPECT_EQ(512, hint.GetLength());
    ASSERT_EQ(1, built) << ::testing::PrintToString(BoxTexts());
    EXPECT_STREQ("01234567", plan.passwords[1].newPassword);
    EXPECT_EQ(std::string(512, 'h'), plan.passwords[1].hint);
}

// The minimums asked of the library: the request carries the capacity in
// sectors, the zone kind and the files to copy. The library answers the same
// for the same request, and more for the security files.
TEST_F(FormatDialogTest, MinimumsComeFromTheRequestedFiles) {
    UseDisk(qvsim::Generation::K402, "2.10");
    int capacity = 0;
    ASSERT_TRUE(app->GetTotalCap(capacity));
    // Builds the request independently of the dialog, starting from zeros so that unused file
    // slots are equal. The kind is 0 for a normal zone and 1 for a security zone, and the capacity
    // is divided by 512 because the request counts sectors.
    auto ask = [&](int kind, std::vector<int> sizes) {
        MinZoneSizeRequest r = {};
        r.capacity = capacity / 512;
        r.addFatArea = kind;
        r.fileCount = static_cast<unsigned char>(sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i)
            r.fileSizes[i] = sizes[i];
        int out = -1;
        EXPECT_TRUE(app->GetMinZoneSize(out, r));
        return out;
    };
    FormatDlgUnderTest dlg;
    // No steps are needed: the dialog works out its minimums as it opens and keeps them after it
    // has closed.
    Run(dlg, PlanOf({Zone(0, 60), Zone(0, 60)}), [] {});
    EXPECT_EQ(ask(0, {}), dlg.GetMinNormal());
    EXPECT_EQ(ask(0, {40000}), dlg.GetMinBoot());
    EXPECT_EQ(ask(1, {3 * static_cast<int>(kMB)}), dlg.GetMinSecurity());
    // With the files left out the minimum is smaller, so the 3 MB log-in program really was part
    // of the dialog's request.
    EXPECT_GT(dlg.GetMinSecurity(), ask(1, {}));
    EXPECT_TRUE(boxes.Boxes().empty()) << ::testing::PrintToString(BoxTexts());
}

// A minimum that cannot be had is shown once, stays 0 and lets that zone shrink freely.
TEST_F(FormatDialogTest, FailedMinimumsAreShownAndLeftAtZero) {
    // Without a language the boxes carry the program's English texts (16670, 16667).
    const std::string kListFailed = "The list of security files cannot be read.";
    const std::string kNoCapacity = "Reading the capacity of the disk failed.";
    // Without a security file one minimum fails and one box appears. Without a capacity all three
    // fail, and each shows its own box.
    struct Case {
        const char* name;
        bool formatted;
        const char* securityFiles;
        std::vector<std::string> texts;  // the boxes' first parts
        int normal, boot, security;      // 1 when the minimum is had
    } cases[] = {
        {"no security file", true, "Count=0\r\n", {kListFailed}, 1, 1, 0},
        {"no capacity",
         false,
         "Count=1\r\nValue0=Kestrune.exe\r\n",
         {kNoCapacity, kNoCapacity, kNoCapacity},
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string settings = kTestSettings;
        const std::string shipped = "Count=1\r\nValue0=Kestrune.exe\r\n";
        // If the test settings no longer contain this text, find returns npos and replace throws,
        // so the case cannot run unnoticed with the list unchanged.
        settings.replace(settings.find(shipped), shipped.size(), c.securityFiles);
        // The app was made in SetUp with the original settings. The new list takes effect because
        // the file is read again for the dialog.
        folder.Write("Setting.dat", settings);
        UseDisk(qvsim::Generation::K402, "2.10");
        if (!c.formatted) {
            // The selected disk's letter now leads to a disk without a format: no capacity.
            qvsim::DiskConfig blank;
            blank.vendor = kTestVendor;
            blank.product = kTestProduct;
            blank.letters = "E-------";
            // Comes after SelectDevice, which needs a formatted disk here. The selection stays in
            // place and only the later reading of the capacity meets the blank disk.
            AddSimDisk(blank, false);
            SetEnvironmentVariableA("QRVL_SIM_DISKS", (dirs.back() + ";").c_str());
        }
        boxes.Clear();
        FormatDlgUnderTest dlg;
        float zoneMin = -1;
        Run(dlg, PlanOf({Zone(QV_ZONE_SECURITY, 60, kMB), Zone(0, 60)}),
            [&] { zoneMin = dlg.GetZoneMin(0); });
        EXPECT_EQ(c.normal, dlg.GetMinNormal() > 0);
        EXPECT_EQ(c.boot, dlg.GetMinBoot() > 0);
        EXPECT_EQ(c.security, dlg.GetMinSecurity() > 0);
        EXPECT_EQ(0.0f, zoneMin) << "the security zone may shrink to nothing";
        const std::vector<qvtest::RecordedBox> shown = boxes.Boxes();
        ASSERT_EQ(c.texts.size(), shown.size()) << ::testing::PrintToString(BoxTexts());
        for (size_t i = 0; i < shown.size(); ++i) {
            // Only the start is compared, as the box goes on after the sentence.
            EXPECT_EQ(c.texts[i], shown[i].text.substr(0, c.texts[i].size()));
            EXPECT_EQ(MB_ICONHAND, shown[i].type & MB_ICONMASK);
        }
    }
}

// The dialog ends only through its buttons: the erase warning's Cancel keeps it
// and its plan, keys that would end a dialog do nothing.
TEST_F(FormatDialogTest, OnlyItsButtonsEndIt) {
    UseDisk(qvsim::Generation::K402, "2.10");
    const FormatPlan incoming = PlanOf({Zone(0, 60), Zone(0, 60)});
    FormatDlgUnderTest dlg;
    bool openAfterCancel = false, openAfterKeys = false, planKept = false;
    INT_PTR result = Run(dlg, incoming, [&] {
        boxes.QueueAnswer(IDCANCEL);
        MovePeg(dlg, 0, 30);
        Click(dlg, CFormatDlg::kFormatId);
        openAfterCancel = dlg.Running();
        // The peg was moved before Format was declined, yet the plan must equal the incoming one:
        // it is replaced only after the warning is confirmed.
        const FormatPlan kept = dlg.GetFormatPlan();
        planKept = memcmp(&kept, &incoming, sizeof(kept)) == 0;
        // Real key presses go to the window with the focus, so the dialog has to be in front. With
        // the focus on Format, the return key would start it if the dialog let it through.
        ASSERT_TRUE(qvtest::BringToFront(dlg.m_hWnd));
        dlg.GetDlgItem(CFormatDlg::kFormatId)->SetFocus();
        for (WORD key : {WORD(VK_ESCAPE), WORD(VK_RETURN), WORD(VK_F4)})
            qvtest::PressKey(key);
        // The keys arrive as queued messages; without this wait the check would run before the
        // dialog has seen them.
        qvtest::PumpFor(100);
        openAfterKeys = dlg.Running();
        boxes.QueueAnswer(IDOK);
        Click(dlg, CFormatDlg::kFormatId);
    });
    EXPECT_TRUE(openAfterCancel);
    EXPECT_TRUE(planKept);
    EXPECT_TRUE(openAfterKeys);
    EXPECT_EQ(IDOK, result);
    // One box belongs to the declined Format and one to the confirmed one. A third would mean that
    // a key had reached the button.
    EXPECT_EQ(2u, boxes.Count()) << "one warning per Format, nothing from the keys";
    // The moved peg outlived the declined warning, so the second Format plans 30 MB without a new
    // move.
    EXPECT_EQ(30 * kMB, dlg.GetFormatPlan().zones.zones[0].size);

    // A second dialog, because the first has already ended with IDOK.
    FormatDlgUnderTest cancelled;
    EXPECT_EQ(IDCANCEL, Run(cancelled, incoming, [&] { Click(cancelled, CFormatDlg::kCancelId); }));
    const FormatPlan after = cancelled.GetFormatPlan();
    EXPECT_EQ(0, memcmp(&incoming.zones, &after.zones, sizeof(incoming.zones)));
}

TEST_F(FormatDialogTest, QuickOrFullFormat) {
    UseDisk(qvsim::Generation::K402, "2.10");
    FormatDlgUnderTest dlg;
    int quickChecked = -1, fullAfter = -1, quickAfter = -1;
    LONG style = 0;
    Run(dlg, PlanOf({Zone(0, 60)}), [&] {
        // Masked to the button's type, as other style bits share the value.
        style = dlg.GetDlgItem(CFormatDlg::kQuickId)->GetStyle() & BS_TYPEMASK;
        quickChecked = static_cast<int>(dlg.GetDlgItem(CFormatDlg::kQuickId)->SendMessage(BM_GETCHECK));
        // The button is not an automatic one, and Click sends just its command. Both check marks
        // below therefore show what the dialog's handler did.
        Click(dlg, CFormatDlg::kFullId);
        fullAfter = static_cast<int>(dlg.GetDlgItem(CFormatDlg::kFullId)->SendMessage(BM_GETCHECK));
        quickAfter = static_cast<int>(dlg.GetDlgItem(CFormatDlg::kQuickId)->SendMessage(BM_GETCHECK));
    });
    EXPECT_EQ(BS_RADIOBUTTON, style) << "without a skin the choices are option buttons";
    EXPECT_EQ(BST_CHECKED, quickChecked);
    EXPECT_EQ(BST_CHECKED, fullAfter);
    EXPECT_EQ(BST_UNCHECKED, quickAfter);
    EXPECT_EQ(1, dlg.IsFullFormat());
}

// A colour choice recolours the slider and is kept in the registry at once.
TEST_F(FormatDialogTest, ColourChoiceIsSavedAtOnce) {
    UseDisk(qvsim::Generation::K402, "2.10");
    // The start-up makes the identity's key; the colours go there.
    HKEY made = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, app->GetIdentityKeyPath(), 0, nullptr, 0,
                                               KEY_ALL_ACCESS, nullptr, &made, nullptr));
    ::RegCloseKey(made);
    FormatDlgUnderTest dlg;
    COLORREF endColour = 0;
    // Ends with Cancel on purpose: the colour has to be kept even though the format plan is given
    // up.
    Run(dlg, PlanOf({Zone(0, 60), Zone(0, 60)}), [&] {
        COptionTreeColorItem* colour = dlg.GetZoneItems(1).color;
        colour->SetColorValue(RGB(1, 2, 3));
        Commit(colour);
        // With two zones, zone 1 is the last one and lies behind the only peg, so its colour is
        // the slider's end colour.
        endColour = dlg.GetSlider().GetModel()->GetEndColor();
        Click(dlg, CFormatDlg::kCancelId);
    });
    EXPECT_EQ(RGB(1, 2, 3), endColour);
    EXPECT_EQ(RGB(1, 2, 3), app->GetDiskColors()[1]);
    const std::string key =
        std::string(CTollvaneApp::GetBaseKeyPath()) + "\\" + kTestVendor + "_" + kTestProduct;
    // Read directly from the registry, since the app's own list could hold the colour without it
    // having been saved.
    DWORD value = 0, size = sizeof(value);
    ASSERT_EQ(ERROR_SUCCESS,
              ::SHGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), "Disk1_Color", nullptr, &value, &size));
    EXPECT_EQ(RGB(1, 2, 3), value);
}

// After a language change the rows read the new texts; what the user chose stays.
TEST_F(FormatDialogTest, RelabelFollowsTheLanguage) {
    UseDisk(qvsim::Generation::K402, "2.10");
    folder.Write("Languages\\Test.ini",
                 "[LANG_INFO]\r\nLanguage=Testish\r\nLangCode=1031\r\n"
                 "[FORMAT]\r\n16101=Zone %d\r\n16102=Farbe\r\n16103=Art\r\n16104=Normal\r\n16105=Sicher\r\n"
                 "16106=Start\r\n16107=Startart\r\n16108=An\r\n16109=Aus\r\n16110=ZIP\r\n16111=HDD\r\n"
                 "16112=Kennwort\r\n16113=Nochmals\r\n16114=Hinweis\r\n");
    FormatDlgUnderTest dlg;
    Run(dlg, PlanOf({Zone(0, 60), Zone(0, 60)}), [&] {
        // The rows have to survive the relabelling. These references show the same zone before and
        // after it, with the choices made in between.
        const ZoneOptionItems& z0 = dlg.GetZoneItems(0);
        const ZoneOptionItems& z1 = dlg.GetZoneItems(1);
        ChooseRadio(z1.zoneType, 1);
        Type(z1.password, "kept");
        SetBoot(z0.boot, 1);
        z0.color->SetColorValue(RGB(9, 8, 7));
        // The code has to match LangCode in the file written above, otherwise the new texts are
        // not found.
        app->SetLanguageCode(1031);
        ASSERT_TRUE(dlg.RelabelOptionTree());
        // The %d in the text takes the zone's index, 1.
        EXPECT_STREQ("Zone 1", z1.category->GetLabelText());
        EXPECT_STREQ("Farbe", z1.color->GetLabelText());
        EXPECT_STREQ("Art", z1.zoneType->GetLabelText());
        EXPECT_STREQ("Sicher", z1.zoneType->GetRadioNode(1)->text);
        EXPECT_STREQ("Kennwort", z1.password->GetLabelText());
        EXPECT_STREQ("Nochmals", z1.confirm->GetLabelText());
        EXPECT_STREQ("Hinweis", z1.hint->GetLabelText());
        EXPECT_STREQ("Start", z0.boot->GetLabelText());
        EXPECT_STREQ("An", z0.boot->GetCheckedText());
        EXPECT_STREQ("Startart", z0.bootType->GetLabelText());
        EXPECT_STREQ("HDD", z0.bootType->GetRadioNode(1)->text);
        EXPECT_EQ(1, z1.zoneType->GetCheckedRadio());
        CString typed;
        z1.password->GetWindowText(typed);
        EXPECT_STREQ("kept", typed);
        EXPECT_EQ(1, z0.boot->GetCheck());
        EXPECT_EQ(RGB(9, 8, 7), z0.color->GetColorValue());
        // A translation that formats the index as text is shown as written.
        folder.Write("Languages\\Test.ini",
                     "[LANG_INFO]\r\nLanguage=Testish\r\nLangCode=1031\r\n[FORMAT]\r\n16101=Zone %s\r\n");
        // The folder is loaded again because the file behind the same language code has changed.
        app->GetLanguageFiles().Load((folder / "Languages\\").c_str());
        dlg.RelabelOptionTree();
        // The index is a number; formatted with %s it would be taken for an address. The text
        // therefore appears unformatted.
        EXPECT_STREQ("Zone %s", z0.category->GetLabelText());
        EXPECT_STREQ("Color", z0.color->GetLabelText()) << "a missing text falls back to the string table";
    });
}

// What the user sees: three zones, zone 1 a security zone, every group open.
// The real mouse reaches the same handlers: a click on zone 1's "Security
// Disk" brings its password rows, and a drag of the first peg sizes zone 0.
TEST_F(FormatDialogTest, ScreenshotAndRealInput) {
    UseDisk(qvsim::Generation::K402, "2.10");
    FormatDlgUnderTest dlg;
    int rows = -1;
    float before = -1, after = -1, planned = -1;
    std::string shot;
    Run(dlg, PlanOf({Zone(0, 40), Zone(0, 40), Zone(0, 40)}), [&] {
        ASSERT_TRUE(qvtest::BringToFront(dlg.m_hWnd));
        COptionTree& tree = dlg.GetOptionTree();
        const ZoneOptionItems& z1 = dlg.GetZoneItems(1);
        // Three zones open collapsed, and a row inside a closed group has no place on the screen
        // to click.
        for (int i = 0; i < 3; ++i)
            dlg.GetZoneItems(i).category->Expand(1);
        tree.Relayout();
        tree.EnsureVisible(z1.zoneType);
        // Drawn at once, because the clicks below use positions that must agree with what is on
        // the screen.
        tree.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        qvtest::PumpFor(50);

        // The type row's value: the first click opens its radio window, the second picks "Security Disk".
        CWnd* list = tree.GetListWindow();
        const CRect v = z1.zoneType->GetValueRect();
        qvtest::Click(list->m_hWnd, CPoint(v.left + 30, v.top + 4));
        // The click is handled while messages are pumped, so the test waits for the radio window
        // instead of reading it at once. After two seconds it goes on, and the later expectations
        // fail.
        qvtest::PumpUntil([&] { return z1.zoneType->IsWindowVisible() != FALSE; }, 2000);
        z1.zoneType->UpdateWindow();
        // 25 pixels down is inside the second choice. The point depends on the height of a choice,
        // so a change in how the rows are drawn has to be followed here.
        qvtest::Click(z1.zoneType->m_hWnd, CPoint(5, 2 + 16 + 7));
        qvtest::PumpUntil([&] { return z1.zoneType->GetCheckedRadio() == 1; }, 2000);
        rows = Children(z1.zoneType);

        // The first peg's marker, dragged 40 px to the right.
        CMultiSliderCtrl& slider = dlg.GetSlider();
        before = dlg.GetPegPos(0);
        CRect marker;
        // Asked of the renderer, so the drag starts on the marker wherever the current layout puts
        // it.
        slider.GetRenderer()->GetPegRect(0, marker, TRUE);
        const CPoint from = marker.CenterPoint();
        qvtest::MoveMouseTo(slider.m_hWnd, from);
        INPUT press = {};
        press.type = INPUT_MOUSE;
        press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        ::SendInput(1, &press, sizeof(press));
        qvtest::PumpFor(30);
        // Ten moves of 4 pixels with pumping in between, so the slider gets a series of moves with
        // the button down, as in a real drag, and not a single jump.
        for (int dx = 4; dx <= 40; dx += 4) {
            qvtest::MoveMouseTo(slider.m_hWnd, CPoint(from.x + dx, from.y));
            qvtest::PumpFor(10);
        }
        // Copied from the press, with the flag changed to button up. Without the release the
        // slider would stay in its drag and the clicks of later tests would go astray.
        INPUT release = press;
        release.mi.dwFlags = MOUSEEVENTF_LEFTUP;
        ::SendInput(1, &release, sizeof(release));
        qvtest::PumpFor(100);
        after = dlg.GetPegPos(0);
        // Zone 1 is a security zone since the click above, and a plan without a password would be
        // refused.
        Type(z1.password, "pw");
        Type(z1.confirm, "pw");
        FormatPlan plan;
        if (dlg.BuildFormatPlan(plan)) planned = plan.zones.zones[0].size / 1048576.0f;

        tree.EnsureVisible(z1.category);
        dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
        qvtest::PumpFor(100);
        shot = qvtest::SaveScreenshot(dlg.m_hWnd, "format-dialog");
    });
    EXPECT_EQ(3, rows) << "the click reached the type row";
    EXPECT_FLOAT_EQ(40.0f, before);
    EXPECT_GT(after, before + 1) << "the drag moved the first peg";
    // The plan holds hundredths of a MB in whole KB, so it may differ slightly from the peg's
    // position. It stays at -1 if no plan could be built.
    EXPECT_NEAR(after, planned, 0.01f);
    EXPECT_FALSE(shot.empty());
}

namespace {

// A 24-bit picture of one colour, with the transparent colour in its corners.
void WriteBitmap(const std::string& path, int width, int height, COLORREF colour) {
    const std::vector<uint8_t> bmp = MakeBmp(width, height, [&](int x, int y) {
        const bool corner = (x < 2 || x >= width - 2) && (y < 2 || y >= height - 2);
        // The corners are blocks of 2 by 2 pixels, drawn only in pictures wider than 100: the 420
        // pixel background and the 400 pixel button get them, the 64 pixel close button stays in
        // one colour.
        return corner && width > 100 ? RGB(255, 0, 255) : colour;
    });
    WriteFileBytes(path, std::string(bmp.begin(), bmp.end()));
}

}  // namespace

class SkinnedFormatDialogTest : public FormatDialogTest {
protected:
    // A skin for the format dialog: a background, and every control placed on it.
    void UseSkin(const char* background) {
        folder.MakeDir("Skins\\Test");
        const std::string dir = folder / "Skins\\Test\\";
        WriteBitmap(dir + "bg.bmp", 420, 440, RGB(40, 60, 110));
        WriteBitmap(dir + "close.bmp", 64, 16, RGB(200, 60, 60));
        WriteBitmap(dir + "button.bmp", 400, 22, RGB(180, 190, 210));
        const std::string text = std::string("[SKIN_INFO]\r\nTitle=Test\r\n[FORMAT]\r\nmain=") + background +
                                 ",FF00FF\r\n"
                                 "16090=12,6,200,20,Tahoma,9,1,0,FFFFFF,1,0\r\n"
                                 "16091=close.bmp,0,0,64,16,396,6,Tahoma,8,0,0,000000,0,C,N,0\r\n"
                                 "16092=16,38,90,16,Tahoma,8,0,0,FFFFFF,1,0\r\n"
                                 "16093=110,34,60,200\r\n"
                                 "16094=16,64,90,16,Tahoma,8,0,0,FFFFFF,1,0\r\n"
                                 "16095=button.bmp,0,0,400,22,110,60,Tahoma,8,0,0,000000,1,C,N,0\r\n"
                                 "16096=button.bmp,0,0,400,22,220,60,Tahoma,8,0,0,000000,1,C,N,0\r\n"
                                 "16097=16,92,388,48\r\n"
                                 "16098=16,146,388,240\r\n"
                                 "16099=button.bmp,0,0,400,22,196,402,Tahoma,8,0,0,000000,1,C,N,0\r\n"
                                 "16100=button.bmp,0,0,400,22,304,402,Tahoma,8,0,0,000000,1,C,N,0\r\n";
        folder.Write("Skins\\Test\\test.ini", text);
        SkinInfo skin = {};
        lstrcpyA(skin.skinPath, (dir + "test.ini").c_str());
        lstrcpyA(skin.title, "Test");
        // Saved after the pictures and the skin's text are in place, so the skin can be read
        // completely from then on.
        ASSERT_TRUE(app->SaveSkin(skin));
    }
};

// Skinned, the dialog loses its frame and the skin's close button cancels it.
TEST_F(SkinnedFormatDialogTest, SkinCloseButtonCancels) {
    UseDisk(qvsim::Generation::K402, "2.10");
    UseSkin("bg.bmp");
    FormatDlgUnderTest dlg;
    // Starts with all bits set, so the check for a missing caption fails if the steps did not run.
    LONG style = -1;
    const INT_PTR result = Run(dlg, PlanOf({Zone(0, 60), Zone(0, 60)}), [&] {
        style = dlg.GetStyle();
        CWnd* close = dlg.GetDlgItem(CFormatDlg::kCloseId);
        ASSERT_NE(nullptr, close);
        ASSERT_TRUE(qvtest::BringToFront(dlg.m_hWnd));
        qvtest::SaveScreenshot(dlg.m_hWnd, "format-dialog-skinned");
        CRect r;
        close->GetClientRect(&r);
        // A real click, which shows that the button is visible, within reach and wired to Cancel,
        // where a sent command would show only the last.
        qvtest::Click(close->m_hWnd, r.CenterPoint());
        // The button acts once messages are pumped. Leaving earlier would let Run end the dialog
        // with IDABORT and hide the result.
        qvtest::PumpUntil([&] { return !dlg.Running(); }, 2000);
    });
    EXPECT_EQ(0, style & WS_CAPTION);
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_TRUE(boxes.Boxes().empty()) << ::testing::PrintToString(BoxTexts());
}

// A skin whose background cannot be loaded leaves the dialog in its plain look,
// with its language texts and the quick format chosen.
TEST_F(SkinnedFormatDialogTest, UnloadableBackgroundGivesThePlainLook) {
    UseDisk(qvsim::Generation::K402, "2.10");
    UseSkin("missing.bmp");
    folder.Write("Languages\\English.ini",
                 "[LANG_INFO]\r\nLanguage=English\r\nLangCode=1033\r\n[FORMAT]\r\n16100=Close it\r\n");
    FormatDlgUnderTest dlg;
    // These start values are the opposite of what is expected below, so steps that did not run
    // cannot pass.
    LONG style = 0, quickType = 0;
    int quickChecked = -1;
    CString cancelText;
    bool formatInside = false, titleShown = true;
    Run(dlg, PlanOf({Zone(0, 60), Zone(0, 60)}), [&] {
        style = dlg.GetStyle();
        quickType = dlg.GetDlgItem(CFormatDlg::kQuickId)->GetStyle() & BS_TYPEMASK;
        quickChecked = static_cast<int>(dlg.GetDlgItem(CFormatDlg::kQuickId)->SendMessage(BM_GETCHECK));
        dlg.GetDlgItem(CFormatDlg::kCancelId)->GetWindowText(cancelText);
        // Every control stays inside the window where the template puts it, not where the skin would.
        CRect client, format;
        dlg.GetClientRect(&client);
        dlg.GetDlgItem(CFormatDlg::kFormatId)->GetWindowRect(&format);
        dlg.ScreenToClient(&format);
        // PtInRect leaves out the right and bottom edge, and BottomRight lies just past the last
        // pixel. One is taken off in both directions, so a button that touches the window's edge
        // still counts as inside.
        formatInside =
            client.PtInRect(format.TopLeft()) && client.PtInRect(format.BottomRight() - CSize(1, 1));
        // A title control that does not exist counts as not shown, as does one that is hidden.
        titleShown =
            dlg.GetDlgItem(CFormatDlg::kTitleId) && dlg.GetDlgItem(CFormatDlg::kTitleId)->IsWindowVisible();
        qvtest::SaveScreenshot(dlg.m_hWnd, "format-dialog-no-background");
    });
    EXPECT_TRUE(formatInside);
    EXPECT_FALSE(titleShown) << "the skin's own title goes with the skin";
    EXPECT_EQ(WS_CAPTION, style & WS_CAPTION);
    EXPECT_EQ(BS_RADIOBUTTON, quickType);
    EXPECT_EQ(BST_CHECKED, quickChecked);
    EXPECT_STREQ("Close it", cancelText);
}
