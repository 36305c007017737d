// The log-in dialog in this process, against simulated disks through the
// simulator's binding of the device library: its texts, its actions on the
// disk, and the broadcasts it reacts to. Message boxes are recorded.
#include <afxwin.h>
#include <dbt.h>
#include <shlwapi.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ImageStore.h"
#include "LoginDlg.h"
#include "OsSeam.h"
#include "ProcessHelpers.h"
#include "SimOsSeam.h"
#include "sim_disk.h"
#include "TrailerLayout.h"
#include "listings_registry.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/afxmsgbox.h"
#include "qvtest/pump.h"

namespace {

// These two are the identity AddDisk and Run use unless a test passes its own. The language tests
// find the same pair, joined by an underscore, as the registry subkey USB-DISK_QUARVEL_FLASHUSB,
// so a change here has to be made there too.
const char kVendor[] = "USB-DISK";
const char kProduct[] = "QUARVEL_FLASHUSB";
// Six characters, within the eight the password fields accept, so the limit never cuts it on the
// way to the disk.
const char kPassword[] = "pw1234";
const char kHint[] = "the hint";

using RecordedBoxes = qvtest::AfxRecordedBoxes;

// The program looks for the manager's language file through the keys a
// manager leaves at its start. Another test program that ran the manager in
// this prefix before may have left them; these tests begin without a manager.
class NoManagerInstalled : public ::testing::Environment {
public:
    // SHDeleteKeyA removes the key with its subkeys. Its result is ignored, because a key that is
    // not there is already the wanted state. It runs once, before the first test, and googletest
    // owns and deletes the environment object.
    void SetUp() override { ::SHDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wendarcore"); }
};
::testing::Environment* const noManager = ::testing::AddGlobalTestEnvironment(new NoManagerInstalled);

// Removes a WM_QUIT that ended a dialog, so that it cannot end the next test's loop.
void DrainQuit() {
    MSG msg;
    // The message range is WM_QUIT alone, so timers, paints and posted messages stay in the queue.
    // The loop goes on until none is found, since more than one quit can have been posted by the
    // time a dialog is gone.
    while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// A dialog with access to what the tests check.
class CTestLoginDlg : public CLoginDlg {
public:
    using CLoginDlg::changeToggle;
    using CLoginDlg::CLoginDlg;
    using CLoginDlg::collapsedRect;
    using CLoginDlg::fullRect;
    using CLoginDlg::hintRect;
    using CLoginDlg::hintShown;
    using CLoginDlg::hintToggle;
    using CLoginDlg::loggedIn;
    using CLoginDlg::panelOpen;
    using CLoginDlg::zone;
};

// Reads the text of a control of the dialog in this process. The end-to-end tests cannot use it on
// their dialog, which belongs to another process and has no CWnd here.
CString ItemText(CWnd& dlg, int id) {
    CString s;
    dlg.GetDlgItemText(id, s);
    return s;
}

// Sends the dialog the command a button would send, so its handler has finished when SendMessage
// returns, and then handles what was posted meanwhile. The button itself gets no mouse message:
// its glyph does not flip as with MouseClick, and a disabled button would not stop the command.
// The control must exist, as its pointer is used unchecked.
void Click(CTestLoginDlg& dlg, int id) {
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                    reinterpret_cast<LPARAM>(dlg.GetDlgItem(id)->m_hWnd));
    qvtest::PumpPending();
}
// A mouse click on a toggle, which flips its glyph as a real one does.
void MouseClick(CWnd& button) {
    // The button takes the press and reports its click at the release, provided the point is still
    // inside it. Both messages therefore carry the same client position, four pixels from the top
    // left corner.
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    qvtest::PumpPending();
}
// The height of the whole window, caption and frame included. The tests tell which view is open by
// comparing it with the heights of collapsedRect, hintRect and fullRect.
int WindowHeight(CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    return r.Height();
}

// Simulated disks and the simulator's binding of the library for one test.
class LoginDisks : public SimDisksTest {
protected:
    LoginDisks() : SimDisksTest("login") {}

    void SetUp() override {
        // The variable is set before the seam is made and stays set for the test, so that programs
        // started by the end-to-end tests inherit it. TearDown removes it again.
        SetEnvironmentVariableA("QRVL_SIM_NO_WAIT", "1");
        // The fixture owns the seam and SetOsSeam is given the bare pointer, so the object has to
        // outlive its use by the dialog and the library.
        seam.reset(qvsim::CreateSimOsSeam());
        SetOsSeam(seam.get());
    }
    void TearDown() override {
        Qv02_InitLibrary();
        // The global pointer is cleared here, while the seam still exists. The unique_ptr frees it
        // later with the fixture, and the pointer would then lead to a deleted object.
        SetOsSeam(nullptr);
        SetEnvironmentVariableA("QRVL_SIM_NO_WAIT", nullptr);
        SimDisksTest::TearDown();
        // GetDlgItem hands out temporary CWnd objects that MFC normally frees in its idle time.
        // The tests have no application loop with idle time, so they are freed at the end of each
        // test.
        AfxDeleteTempMaps();
    }

    // A disk with a locked security zone (K402: zone 0 normal, zone 1 security;
    // K401: zone 0 security) holding kPassword and kHint.
    std::string AddDisk(qvsim::Generation gen, const char* revision, const char* letters,
                        const char* vendor = kVendor, const char* product = kProduct) {
        qvsim::DiskConfig config;
        config.vendor = vendor;
        config.product = product;
        config.gen = gen;
        config.revision = revision;
        config.letters = letters;
        config.blocksPerBank = 256;
        // The number is the count of disks before this one, which keeps serials apart within a
        // test: the first disk gets SER000000 and the second SER000001.
        config.serial = "SER00000" + std::to_string(dirs.size());
        AddSimDisk(config);
        // A fatal assertion leaves just the function it stands in, so a failed AddSimDisk still
        // returns here. Without this check dirs.back() could be read from an empty vector, or name
        // the folder of an earlier disk.
        if (HasFatalFailure()) return std::string();
        const std::string dir = dirs.back();

        Qv02_InitLibrary();
        DeviceList list = {};
        EXPECT_EQ(1, Qv02_EnumDevice(vendor, product, &list));
        // The disks are listed in the order of their folders.
        EXPECT_EQ(static_cast<int>(dirs.size()), list.count) << "the new disk is not listed";
        // The last entry is taken as the new disk only when the list is complete. With two folders
        // but one disk listed, the last entry would be the older disk, and the lines below would
        // lay out its zones anew.
        const DeviceListEntry* entry =
            list.count == static_cast<int>(dirs.size()) ? &list.entries[list.count - 1] : nullptr;
        if (!entry) return dir;
        const int h = Qv02_OpenDevice(entry);
        EXPECT_NE(QV_INVALID_DEVICE, h);
        const bool k402 = gen == qvsim::Generation::K402;
        if (k402)
            LayOutSimZones(h, {{QV_ZONE_NORMAL, 32}, {QV_ZONE_SECURITY, 0}});
        else
            LayOutSimZones(h, {{QV_ZONE_SECURITY, 0}});
        // The index follows from the order of the zones laid out above and must be changed
        // together with it. Tests use the same numbers when they call Locked or Qv02_Login.
        const int security = k402 ? 1 : 0;
        // The password and the hint go in first and the lock comes last, so every test starts with
        // a zone whose lock reads 1. Tests that see 0 later know that a log-in opened it.
        EXPECT_EQ(1, Qv02_ChangePin(h, security, "", kPassword, kHint));
        EXPECT_EQ(1, Qv02_LockDevice(h, security));
        Qv02_CloseDevice(h);
        Qv02_UninitLibrary();
        // The commands of this set-up are dropped from the log, so that a test reading the log
        // sees what was done to the disk afterwards.
        qvsim::ImageStore(dir).ClearLog();
        return dir;
    }
    // Reads the lock from the image in the disk's folder instead of asking the library, so it also
    // works while the program runs in another process. It returns 1 for locked and 0 for open. A
    // failed Peek gives -1, which matches neither and fails the comparison. The zone number is not
    // checked.
    static int Locked(const std::string& dir, int zone) {
        qvsim::DiskConfig config;
        qvsim::RamState ram;
        if (!qvsim::ImageStore(dir).Peek(&config, &ram)) return -1;
        return ram.locks[zone];
    }
    // The tests compare two of these counts: equal numbers before and after an action mean that it
    // sent the disk no command.
    static size_t LogSize(const std::string& dir) { return qvsim::ImageStore(dir).Log().size(); }

    // Runs the dialog for the drive argument; script runs inside its loop and
    // must end it (or have it end). Returns the dialog's result.
    INT_PTR Run(const char* drive, const std::function<void(CTestLoginDlg&)>& script,
                const char* vendor = kVendor) {
        CTestLoginDlg dlg(drive);
        // The identity is put in after construction and before DoModal, so it is in place when the
        // window is made and the dialog looks for its disk. Both strings must fit the dialog's
        // arrays, since strcpy does not check.
        std::strcpy(dlg.vendorId, vendor);
        std::strcpy(dlg.productId, kProduct);
        bool ran = false;
        // DoModal does not return until the dialog ends, so the script is put on a timer first and
        // runs from the dialog's own message loop 30 ms later. The window test skips the script
        // when the timer fires after the dialog has already gone.
        qvtest::RunLater(30, [&] {
            ran = true;
            if (::IsWindow(dlg.m_hWnd)) script(dlg);
        });
        const INT_PTR result = dlg.DoModal();
        // An MFC modal loop that meets WM_QUIT posts it again for the loop outside it. Here there
        // is none, so the message would stay and end the dialog of the next Run.
        DrainQuit();
        // A dialog that ended before the script could run leaves its timer behind.
        if (!ran) qvtest::PumpFor(80);
        return result;
    }

    // Owned here and lent to SetOsSeam, which TearDown resets before this member is destroyed.
    std::unique_ptr<IOsSeam> seam;
    // Records boxes for the whole test and not for one Run. A test that runs the dialog several
    // times has to call Clear in between, or its counts include the boxes of earlier rounds.
    RecordedBoxes boxes;
};

}  // namespace

TEST_F(LoginDisks, WrongAndRightPasswordThenSuspendLocksAndEnds) {
    const std::string dir = AddDisk(qvsim::Generation::K402, "2.10", "TU------");
    // The start values of these flags and of unlockedAfterLogin are ones the checks after Run
    // refuse, so a script that never ran fails the test instead of passing unnoticed.
    bool hidden = false, alive = false;
    int unlockedAfterLogin = -1;
    Run("U:", [&](CTestLoginDlg& dlg) {
        // U is the second letter of "TU------", so the dialog has to work on zone 1, the security
        // zone.
        EXPECT_EQ(1, dlg.zone);
        CRect r;
        dlg.GetWindowRect(&r);
        EXPECT_EQ(CPoint(0, 0), r.TopLeft());
        EXPECT_EQ(dlg.collapsedRect.Height(), r.Height());
        EXPECT_TRUE(dlg.GetExStyle() & WS_EX_TOPMOST);
        EXPECT_FALSE(qvtest::SaveScreenshot(dlg.m_hWnd, "kestrune_collapsed").empty());

        dlg.SetDlgItemText(IDC_PASSWORD, "wrong");
        Click(dlg, IDOK);
        // This one is an ASSERT because the next line reads the first box, which does not exist
        // when none was recorded.
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_EQ("Incorrect Password!", boxes.Boxes()[0].text);
        // The type of a box also holds its buttons and other flags. The mask leaves the icon bits
        // alone for the comparison.
        EXPECT_EQ(static_cast<UINT>(MB_ICONSTOP), boxes.Boxes()[0].type & MB_ICONMASK);
        EXPECT_EQ(1, Locked(dir, 1));

        dlg.SetDlgItemText(IDC_PASSWORD, kPassword);
        Click(dlg, IDOK);
        // Read now, because the suspend below locks the zone again and the state after the log-in
        // could no longer be seen. The window flags are taken here for the same reason: the
        // suspend ends the dialog.
        unlockedAfterLogin = Locked(dir, 1);
        hidden = !dlg.IsWindowVisible();
        alive = ::IsWindow(dlg.m_hWnd) != FALSE;
        // The script calls no EndDialog. Its Run returns because a logged-in program of revision
        // 2.10 locks and ends on this message.
        dlg.SendMessage(WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    });
    EXPECT_EQ(0, unlockedAfterLogin);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(alive);
    EXPECT_EQ(1, Locked(dir, 1)) << "the suspend locks the zone";
    // The count is still the one box of the wrong password, so neither the right password nor the
    // suspend showed another.
    EXPECT_EQ(1u, boxes.Count());
}

TEST_F(LoginDisks, HintViewAndPasswordChange) {
    const std::string dir = AddDisk(qvsim::Generation::K401, "1.00", "V-------");
    // Exactly the limit of the hint field, so a loss of even the last character between the field,
    // the disk and the hint view shows in the comparison at the end.
    const std::string longHint(512, 'h');
    std::string readBack;
    Run("V:", [&](CTestLoginDlg& dlg) {
        // The limits of the fields.
        EXPECT_EQ(8u, static_cast<UINT>(dlg.SendDlgItemMessage(IDC_PASSWORD, EM_GETLIMITTEXT)));
        EXPECT_EQ(8u, static_cast<UINT>(dlg.SendDlgItemMessage(IDC_NEW_PASSWORD, EM_GETLIMITTEXT)));
        EXPECT_EQ(8u, static_cast<UINT>(dlg.SendDlgItemMessage(IDC_CONFIRM_PASSWORD, EM_GETLIMITTEXT)));
        EXPECT_EQ(512u, static_cast<UINT>(dlg.SendDlgItemMessage(IDC_NEW_HINT, EM_GETLIMITTEXT)));

        // Show Hint opens the hint view; the glyph follows the view.
        MouseClick(*dlg.GetDlgItem(IDC_SHOW_HINT));
        EXPECT_EQ(CString(kHint), ItemText(dlg, IDC_HINT_DISPLAY));
        EXPECT_EQ(dlg.hintRect.Height(), WindowHeight(dlg));
        // While one view is open the toggle of the other is disabled, so the two never have to
        // share the window. The same is checked the other way round for the change view below.
        EXPECT_FALSE(dlg.GetDlgItem(IDC_CHANGE_TOGGLE)->IsWindowEnabled());
        EXPECT_EQ(1, dlg.hintToggle.IsExpanded());
        EXPECT_FALSE(qvtest::SaveScreenshot(dlg.m_hWnd, "kestrune_hint_view").empty());
        MouseClick(*dlg.GetDlgItem(IDC_SHOW_HINT));
        EXPECT_EQ(dlg.collapsedRect.Height(), WindowHeight(dlg));
        EXPECT_EQ(0, dlg.hintToggle.IsExpanded());
        EXPECT_TRUE(dlg.GetDlgItem(IDC_CHANGE_TOGGLE)->IsWindowEnabled());

        // The change-password view.
        MouseClick(*dlg.GetDlgItem(IDC_CHANGE_TOGGLE));
        EXPECT_EQ(dlg.fullRect.Height(), WindowHeight(dlg));
        EXPECT_EQ(1, dlg.changeToggle.IsExpanded());
        EXPECT_FALSE(dlg.GetDlgItem(IDC_SHOW_HINT)->IsWindowEnabled());
        EXPECT_FALSE(qvtest::SaveScreenshot(dlg.m_hWnd, "kestrune_change_password").empty());

        struct Bad {
            const char* oldPw;
            const char* newPw;
            const char* confirm;
            const char* message;
        };
        // The first three rows fail on the new password alone: it is empty, it has no
        // confirmation, or it differs from it in case. The first row has two equal fields and is
        // still refused. The last row passes these checks and is refused for its current password,
        // so it needs the disk.
        const Bad bad[] = {
            {kPassword, "", "", "Incorrect New Password!"},
            {kPassword, "new1", "", "Incorrect New Password!"},
            {kPassword, "new1", "NEW1", "Incorrect New Password!"},
            {"wrong", "new1", "new1", "Incorrect Password!"},
        };
        for (const Bad& b : bad) {
            SCOPED_TRACE(std::string(b.newPw) + "/" + b.confirm + "/" + b.oldPw);
            boxes.Clear();
            // Taken before the click and compared after it in the rows whose new password is bad:
            // the fields must be judged before the disk is opened, so the log may not grow. The
            // row with the wrong current password is left out, as the disk has to answer there.
            const size_t before = LogSize(dir);
            dlg.SetDlgItemText(IDC_PASSWORD, b.oldPw);
            dlg.SetDlgItemText(IDC_NEW_PASSWORD, b.newPw);
            dlg.SetDlgItemText(IDC_CONFIRM_PASSWORD, b.confirm);
            Click(dlg, IDC_APPLY);
            ASSERT_EQ(1u, boxes.Count());
            EXPECT_EQ(b.message, boxes.Boxes()[0].text);
            if (std::string(b.message) == "Incorrect New Password!") {
                EXPECT_EQ(before, LogSize(dir)) << "disk opened";
            }
            // A refused change leaves its view open, so the user can correct the fields. The next
            // row depends on this too, since it clicks Apply without opening the view again.
            EXPECT_EQ(1, dlg.panelOpen);
        }

        // Success with a hint of the full 512 characters.
        boxes.Clear();
        dlg.SetDlgItemText(IDC_PASSWORD, kPassword);
        dlg.SetDlgItemText(IDC_NEW_PASSWORD, "new1");
        dlg.SetDlgItemText(IDC_CONFIRM_PASSWORD, "new1");
        dlg.SetDlgItemText(IDC_NEW_HINT, longHint.c_str());
        Click(dlg, IDC_APPLY);
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_EQ("Password Changed!", boxes.Boxes()[0].text);
        EXPECT_EQ(0u, boxes.Boxes()[0].type & MB_ICONMASK);
        EXPECT_EQ(dlg.collapsedRect.Height(), WindowHeight(dlg));
        EXPECT_EQ(0, dlg.changeToggle.IsExpanded());
        EXPECT_EQ(CString("new1"), ItemText(dlg, IDC_NEW_PASSWORD)) << "the fields keep their text";

        // The new hint, read back whole through the hint view.
        MouseClick(*dlg.GetDlgItem(IDC_SHOW_HINT));
        // Copied into a std::string outside the script, because the dialog and its controls are
        // gone when the comparison runs.
        readBack = static_cast<LPCSTR>(ItemText(dlg, IDC_HINT_DISPLAY));
        // Closing the hint view keeps what was typed as the new hint.
        MouseClick(*dlg.GetDlgItem(IDC_SHOW_HINT));
        EXPECT_EQ(CString(longHint.c_str()), ItemText(dlg, IDC_NEW_HINT));
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(longHint, readBack);
}

// A change tells what the disk did: a refused current password is an incorrect one, a write
// the disk did not take keeps the current password and says so, a change whose backup
// write fails stands (with a warning when the backup refuses its second write too), and a disk
// that stops answering at the write leaves the outcome unknown and says what to do.
TEST_F(LoginDisks, AChangeToldByWhatTheDiskDid) {
    const std::string dir = AddDisk(qvsim::Generation::K402, "2.10", "TU------");
    // This list serves the fifth case, which opens the disk by hand inside the script. The lambda
    // below fetches a list of its own each time, after starting the library anew.
    DeviceList list = {};
    Qv02_EnumDevice(kVendor, kProduct, &list);
    // Tries a password on the disk through the library and tells whether it opened zone 1. The
    // zone is locked again whatever the answer, so a probe does not leave it open for the next
    // case.
    const auto opens = [&](const char* password) {
        Qv02_InitLibrary();
        DeviceList list = {};
        Qv02_EnumDevice(kVendor, kProduct, &list);
        const int h = Qv02_OpenDevice(&list.entries[0]);
        const int in = Qv02_Login(h, 1, password);
        Qv02_LockDevice(h, 1);
        Qv02_CloseDevice(h);
        Qv02_GetLastError();
        return in == 1;
    };
    const struct {
        const char* current;
        const char* fresh;
        // Which erase commands of the change shall fail, counted from 1. The first belongs to the
        // write of the password itself, the second to that of the backup and the third to the
        // second try at the backup. So {2} is made good by the retry and {2, 3} leaves the old
        // backup.
        std::vector<int> failingErases;
        const char* box;
        UINT icon;
        const char* inForce;  // null: either password may be
        int pulledAt = 0;     // the command of the change from which every command fails
    } cases[] = {
        {"wrong", "n1", {}, "Incorrect Password!", MB_ICONSTOP, kPassword},
        {kPassword,
         "n1",
         {1},
         "The disk did not take the new password: the current one is still in force!",
         MB_ICONSTOP,
         kPassword},
        {kPassword, "n2", {2}, "Password Changed!", 0, "n2"},
        {"n2",
         "n3",
         {2, 3},
         "Password Changed!\r\nThe disk's backup copy still holds the old password: change it again to renew "
         "it!",
         MB_ICONEXCLAMATION,
         "n3"},
        // The block goes in one piece, the fifth command of the change.
        {"n3",
         "n4",
         {},
         "The disk stopped answering during the change: unplug it, plug it in again and try the new password "
         "first!",
         MB_ICONSTOP,
         nullptr,
         5},
    };
    // The cases build on each other and cannot be reordered. The password stays pw1234 through the
    // first two, becomes n2 in the third and n3 in the fourth, and the fifth starts from n3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        boxes.Clear();
        Run("U:", [&](CTestLoginDlg& dlg) {
            MouseClick(*dlg.GetDlgItem(IDC_CHANGE_TOGGLE));
            dlg.SetDlgItemText(IDC_PASSWORD, c.current);
            dlg.SetDlgItemText(IDC_NEW_PASSWORD, c.fresh);
            dlg.SetDlgItemText(IDC_CONFIRM_PASSWORD, c.fresh);
            // The faults are armed once the dialog is up and its fields are filled, so that its
            // start is not disturbed. Several can wait at once, one for each number in the list.
            for (int nth : c.failingErases) {
                qvsim::Fault fault;
                fault.selector = "erase";
                fault.nth = nth;
                ASSERT_TRUE(qvsim::ImageStore(dir).ArmFault(fault));
            }
            if (c.pulledAt) {
                // The change opens the disk first: its commands count on.
                qvsim::ImageStore(dir).ClearLog();
                // Opening and closing the disk here measures how many commands that takes, because
                // the change will do the same before its own first command. The log was emptied
                // just before, so its size is that number.
                const int h = Qv02_OpenDevice(&list.entries[0]);
                Qv02_CloseDevice(h);
                qvsim::Fault pulled;
                pulled.selector = "any";
                // The position counts from the start of the change, opening included. If opening
                // took 3 commands, the fault would begin at the 8th, which is the fifth of the
                // change proper.
                pulled.nth = static_cast<int>(qvsim::ImageStore(dir).Log().size()) + c.pulledAt;
                // Far more commands than a change sends, so the disk stays silent from that point
                // on.
                pulled.count = 100000;
                ASSERT_TRUE(qvsim::ImageStore(dir).ArmFault(pulled));
            }
            Click(dlg, IDC_APPLY);
            dlg.EndDialog(IDCANCEL);
        });
        // The faults must go before the password is tried below, or the probe itself would fail
        // and look like a wrong password.
        qvsim::ImageStore(dir).ClearFaults();
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_EQ(c.box, boxes.Boxes()[0].text);
        EXPECT_EQ(c.icon, boxes.Boxes()[0].type & MB_ICONMASK);
        if (c.inForce) {
            EXPECT_TRUE(opens(c.inForce));
        } else {
            // The disk that fell silent is unplugged and plugged in again first, as its box tells
            // the user to do. The write may or may not have reached it, so either password is
            // accepted, but one of them has to open.
            ASSERT_TRUE(qvsim::ImageStore(dir).Replug());
            EXPECT_TRUE(opens(c.fresh) || opens(c.current)) << "neither password opens";
        }
    }
}

TEST_F(LoginDisks, RemovalOfItsOwnDriveEndsIt) {
    AddDisk(qvsim::Generation::K402, "2.10", "TU------");
    struct Case {
        const char* what;
        WPARAM event;
        DWORD type;
        DWORD size;
        DWORD mask;
        bool ends;
    };
    // A volume broadcast names its drives as bits, with A as bit 0. T is bit 19, U bit 20 and W
    // bit 22, so the mask of U is 0x100000 and that of U and W together 0x500000.
    const DWORD T = 1u << ('T' - 'A'), U = 1u << ('U' - 'A'), W = 1u << ('W' - 'A');
    // Each row differs from the first in one thing: the mask, the event, the device type or the
    // size. A row that should not end the dialog therefore shows which check holds it back. The
    // size 12 covers the three header fields and ends before the mask, so the mask may not be
    // read.
    const Case cases[] = {
        {"U", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_VOLUME, sizeof(DEV_BROADCAST_VOLUME), U, true},
        {"U and W", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_VOLUME, sizeof(DEV_BROADCAST_VOLUME), U | W, true},
        {"T", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_VOLUME, sizeof(DEV_BROADCAST_VOLUME), T, false},
        {"arrival of U", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, sizeof(DEV_BROADCAST_VOLUME), U, false},
        {"not a volume", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_PORT, sizeof(DEV_BROADCAST_VOLUME), U, false},
        {"short header", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_VOLUME, 12, U, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool endedAtOnce = false;
        Run("U:", [&](CTestLoginDlg& dlg) {
            DEV_BROADCAST_VOLUME v = {};
            v.dbcv_size = c.size;
            v.dbcv_devicetype = c.type;
            v.dbcv_unitmask = c.mask;
            dlg.SendMessage(WM_DEVICECHANGE, c.event, reinterpret_cast<LPARAM>(&v));
            MSG msg;
            // Looks for the quit without taking it out. The dialog's loop still has to find it, or
            // a dialog that ended by itself would run on and Run would not return.
            endedAtOnce = ::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
            if (!endedAtOnce) dlg.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(c.ends, endedAtOnce);
    }
}

TEST_F(LoginDisks, RevisionsThatStayResident) {
    struct Case {
        const char* revision;
        qvsim::Generation gen;
        bool resident;
    };
    // The rows stand at the edges of the ranges: 2.22 still stays after the log-in and 2.23 no
    // longer does, while 1.00 stays and 1.10 does not.
    const Case cases[] = {
        {"1.00", qvsim::Generation::K401, true},  {"1.10", qvsim::Generation::K401, false},
        {"2.00", qvsim::Generation::K402, true},  {"2.22", qvsim::Generation::K402, true},
        {"2.23", qvsim::Generation::K402, false}, {"2.30", qvsim::Generation::K402, false},
    };
    // The disks of earlier rows remain plugged in, so every row needs free letters. The letter
    // moves on by two each time, from M through O, Q, S and U to W, though a K401 disk uses just
    // the first of its pair.
    char letter = 'M';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.revision);
        // A second-generation disk has its security zone second.
        const bool k402 = c.gen == qvsim::Generation::K402;
        // A K402 disk gets a letter for each of its two zones, so 2.00 has "QR------" and the
        // dialog is started for R. A K401 disk has one letter, as in "M-------". Both strings are
        // eight characters long.
        const std::string letters = k402 ? std::string{letter, static_cast<char>(letter + 1)} + "------"
                                         : std::string{letter} + "-------";
        const int zone = k402 ? 1 : 0;
        const std::string dir = AddDisk(c.gen, c.revision, letters.c_str());
        const std::string drive = std::string(1, letters[zone]) + ":";
        letter = static_cast<char>(letter + 2);
        bool stayed = false;
        Run(drive.c_str(), [&](CTestLoginDlg& dlg) {
            dlg.SetDlgItemText(IDC_PASSWORD, kPassword);
            Click(dlg, IDOK);
            // Resident means that the window still exists but is hidden. A dialog that ended has
            // no window, and one whose log-in failed is still visible, so both give false.
            stayed = ::IsWindow(dlg.m_hWnd) && !dlg.IsWindowVisible();
            if (stayed) dlg.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(c.resident, stayed);
        // The zone is open in the rows that ended as well, so those dialogs went away after a
        // successful log-in and not because of a failure.
        EXPECT_EQ(0, Locked(dir, zone)) << "logged in";
    }
}

TEST_F(LoginDisks, SuspendBeforeLogIn) {
    const std::string resident = AddDisk(qvsim::Generation::K402, "2.10", "TU------");
    // Both disks have their security zone second, U: on the first and W: on this one, and differ
    // in the revision. That alone decides whether the suspend locks.
    const std::string other = AddDisk(qvsim::Generation::K402, "2.30", "SW------");
    // Both zones open, as after a log-in by the manager.
    Qv02_InitLibrary();
    DeviceList list = {};
    ASSERT_EQ(1, Qv02_EnumDevice(kVendor, kProduct, &list));
    // The zones are opened through the library, so neither dialog below has logged in itself. The
    // test can then show that the lock at a suspend depends on the revision and not on a log-in by
    // the same dialog.
    for (int i = 0; i < list.count; ++i) {
        const int h = Qv02_OpenDevice(&list.entries[i]);
        EXPECT_EQ(1, Qv02_Login(h, 1, kPassword));
        Qv02_CloseDevice(h);
    }
    Qv02_UninitLibrary();
    ASSERT_EQ(0, Locked(resident, 1));
    ASSERT_EQ(0, Locked(other, 1));
    for (const char* drive : {"U:", "W:"}) {
        SCOPED_TRACE(drive);
        bool ended = false;
        Run(drive, [&](CTestLoginDlg& dlg) {
            dlg.SendMessage(WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
            MSG msg;
            ended = ::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
            if (!ended) dlg.EndDialog(IDCANCEL);
        });
        // Both dialogs end on the suspend, though one of them has locked its zone and the other
        // has left it open.
        EXPECT_TRUE(ended);
    }
    EXPECT_EQ(1, Locked(resident, 1)) << "a resident revision locks";
    EXPECT_EQ(0, Locked(other, 1)) << "another revision only ends";
    EXPECT_EQ(0u, boxes.Count());
}

// Failures of the disk while the program acts on it, armed in the simulator.
TEST_F(LoginDisks, DiskFailuresDuringItsActions) {
    // Arms one failure for the next command of the given kind. The lambda returns nothing, as an
    // ASSERT in it requires.
    auto arm = [](const std::string& dir, const char* selector) {
        qvsim::Fault fault;
        fault.selector = selector;
        fault.kind = qvsim::FaultKind::Fail;
        ASSERT_TRUE(qvsim::ImageStore(dir).ArmFault(fault)) << selector;
    };
    // A lock that fails at a suspend keeps the program with the zone open; nobody reads a box
    // on a sleeping computer, so the user is told when it wakes.
    struct Suspend {
        qvsim::Generation gen;
        const char* letters;
        const char* drive;
        int zone;
        const char* selector;
    };
    // The two generations lock in different ways, so the lock is made to fail at the command it
    // depends on: "lock" on K402 and "end-format" on K401. The dialog has to react alike to both.
    const Suspend suspends[] = {
        {qvsim::Generation::K402, "TU------", "U:", 1, "lock"},
        {qvsim::Generation::K401, "V-------", "V:", 0, "end-format"},
    };
    for (const Suspend& c : suspends) {
        SCOPED_TRACE(c.selector);
        const std::string dir = AddDisk(c.gen, c.gen == qvsim::Generation::K402 ? "2.10" : "1.00", c.letters);
        // True here and 99 below are values the checks refuse, so a script that did not run cannot
        // pass for a program that stayed and said nothing.
        bool ended = true;
        size_t boxesAsleep = 99;
        Run(c.drive, [&](CTestLoginDlg& dlg) {
            dlg.SetDlgItemText(IDC_PASSWORD, kPassword);
            Click(dlg, IDOK);
            // Armed after the log-in, so that the failure waits for the lock at the suspend and
            // does not hit the start of the dialog or the log-in itself.
            arm(dir, c.selector);
            dlg.SendMessage(WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
            MSG msg;
            ended = ::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
            // Counted between the suspend and the first wake-up message, which shows whether a box
            // came too early. The total after Run cannot tell, since it would be 1 either way.
            boxesAsleep = boxes.Count();
            dlg.SendMessage(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
            // One wake tells it once.
            dlg.SendMessage(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
            // Ended by hand, because the failed lock keeps this program running with its zone
            // open.
            if (!ended) dlg.EndDialog(IDCANCEL);
        });
        EXPECT_FALSE(ended) << "a failed lock ended the program";
        EXPECT_EQ(0, Locked(dir, c.zone));
        EXPECT_EQ(0u, boxesAsleep);
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_EQ("The zone could not be locked: it is open!", boxes.Boxes()[0].text);
        boxes.Clear();
        qvsim::ImageStore(dir).ClearFaults();
    }

    // The drive that fails to show the opened zone: the zone is locked again and the user is
    // told so, or told that it is open when the relock fails too; the dialog still works: a
    // second try logs in.
    const std::string dir = AddDisk(qvsim::Generation::K402, "2.10", "MN------");
    const struct {
        std::vector<const char*> failing;
        int locked;
        const char* box;
    } refreshes[] = {
        {{"change-media"}, 1, "Windows could not show the opened zone: it was locked again!"},
        {{"change-media", "lock"}, 0, "The zone could not be locked: it is open!"},
    };
    for (const auto& c : refreshes) {
        SCOPED_TRACE(c.box);
        boxes.Clear();
        Run("N:", [&](CTestLoginDlg& dlg) {
            // Armed before the log-in, unlike in the suspend rows: the failure belongs to the step
            // inside the log-in that makes Windows show the zone, and in the second row also to
            // the lock that should undo it.
            for (const char* selector : c.failing)
                arm(dir, selector);
            dlg.SetDlgItemText(IDC_PASSWORD, kPassword);
            Click(dlg, IDOK);
            EXPECT_EQ(c.locked, Locked(dir, 1));
            EXPECT_TRUE(dlg.IsWindowVisible());
            // The flag has to stay 0 even in the row whose zone remains open, because otherwise
            // the second click below would not be taken as a new log-in.
            EXPECT_EQ(0, dlg.loggedIn);
            ASSERT_EQ(1u, boxes.Count());
            EXPECT_EQ(c.box, boxes.Boxes()[0].text);
            EXPECT_EQ(static_cast<UINT>(MB_ICONSTOP), boxes.Boxes()[0].type & MB_ICONMASK);
            qvsim::ImageStore(dir).ClearFaults();
            // The password is not typed again, so this also shows that a log-in that failed half
            // way leaves it in its field. With the faults gone the same click opens the zone and
            // adds no box.
            Click(dlg, IDOK);
            EXPECT_EQ(0, Locked(dir, 1));
            EXPECT_EQ(1, dlg.loggedIn);
            EXPECT_EQ(1u, boxes.Count());
            dlg.EndDialog(IDCANCEL);
        });
        // The next round starts from a locked zone.
        Qv02_InitLibrary();
        DeviceList list = {};
        Qv02_EnumDevice(kVendor, kProduct, &list);
        // The dialog ended with the zone open, so the test locks it through the library. The new
        // disk is the last entry of the list, as the two disks of the suspend rows come before it.
        const int h = Qv02_OpenDevice(&list.entries[list.count - 1]);
        Qv02_LockDevice(h, 1);
        Qv02_CloseDevice(h);
    }

    // A disk that does not answer when an action opens it.
    for (int action : {IDOK, IDC_SHOW_HINT, IDC_APPLY}) {
        SCOPED_TRACE(action);
        boxes.Clear();
        Run("N:", [&](CTestLoginDlg& dlg) {
            dlg.SetDlgItemText(IDC_PASSWORD, kPassword);
            // The new password and its confirmation are there for Apply, which would otherwise
            // refuse the empty fields before it reached the disk. The other two actions do not
            // need them.
            dlg.SetDlgItemText(IDC_NEW_PASSWORD, "new1");
            dlg.SetDlgItemText(IDC_CONFIRM_PASSWORD, "new1");
            // Armed when the dialog has already found its disk, so it is the action that meets the
            // silent disk and not the start of the dialog.
            arm(dir, "mem-status");
            Click(dlg, action);
            dlg.EndDialog(IDCANCEL);
        });
        qvsim::ImageStore(dir).ClearFaults();
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_EQ("Plug In Device!", boxes.Boxes()[0].text);
    }
}

TEST_F(LoginDisks, GlyphsFollowTheViewWhenAClickIsRefused) {
    AddDisk(qvsim::Generation::K402, "2.10", "TU------");
    // On the normal zone the hint cannot be read.
    Run("T:", [&](CTestLoginDlg& dlg) {
        // A real click flips the glyph before the dialog has decided anything. When the hint
        // cannot be read the view stays closed, so the dialog has to turn the glyph back, which a
        // click by command alone would not show.
        MouseClick(*dlg.GetDlgItem(IDC_SHOW_HINT));
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_EQ("Get Hint Fail!", boxes.Boxes()[0].text);
        EXPECT_EQ(0, dlg.hintShown);
        EXPECT_EQ(0, dlg.hintToggle.IsExpanded()) << "after Get Hint Fail!";
        // Space opens the change view without a mouse click on the glyph.
        CWnd* toggle = dlg.GetDlgItem(IDC_CHANGE_TOGGLE);
        toggle->SetFocus();
        toggle->SendMessage(WM_KEYDOWN, VK_SPACE, 0);
        // The key data of a real release: a repeat count of 1, with the two top bits saying that
        // the key was down before and is now going up. The button acts on this release and not on
        // the press.
        toggle->SendMessage(WM_KEYUP, VK_SPACE, 0xC0000001);
        qvtest::PumpPending();
        EXPECT_EQ(1, dlg.panelOpen);
        EXPECT_EQ(1, dlg.changeToggle.IsExpanded()) << "after space";
        boxes.Clear();
        dlg.SetDlgItemText(IDC_PASSWORD, "anything");
        Click(dlg, IDOK);
        EXPECT_EQ(1u, boxes.Count()) << "log-in on a normal zone";
        dlg.EndDialog(IDCANCEL);
    });
    // Logged in, the toggles do nothing and keep their glyphs.
    Run("U:", [&](CTestLoginDlg& dlg) {
        dlg.SetDlgItemText(IDC_PASSWORD, kPassword);
        Click(dlg, IDOK);
        // The resident dialog is hidden by now, but messages sent to its buttons still arrive. The
        // click flips the glyph as before, and the dialog has to put it back because no view
        // opens.
        MouseClick(*dlg.GetDlgItem(IDC_CHANGE_TOGGLE));
        EXPECT_EQ(0, dlg.panelOpen);
        EXPECT_EQ(0, dlg.changeToggle.IsExpanded()) << "after a click while logged in";
        dlg.EndDialog(IDCANCEL);
    });
}

TEST_F(LoginDisks, NoDiskOrNoneWithItsLetter) {
    // No disk of the identity: the box, then the end.
    const INT_PTR result = Run("U:", [](CTestLoginDlg&) {});
    EXPECT_EQ(IDOK, result);
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("Plug In Device!", boxes.Boxes()[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONSTOP), boxes.Boxes()[0].type & MB_ICONMASK);
    // Disks, but none with the letter: no box.
    boxes.Clear();
    AddDisk(qvsim::Generation::K402, "2.10", "TU------");
    Run("X:", [](CTestLoginDlg&) {});
    EXPECT_EQ(0u, boxes.Count());
    // Of two disks, the second has the letter.
    AddDisk(qvsim::Generation::K401, "1.00", "V-------");
    bool unlocked = false;
    // The lower-case letter has to find the disk on V:, so the drive argument is compared without
    // regard to case.
    Run("v:", [&](CTestLoginDlg& dlg) {
        dlg.SetDlgItemText(IDC_PASSWORD, kPassword);
        Click(dlg, IDOK);
        // The second folder is the K401 disk, whose security zone is number 0. Reading its lock
        // proves that the log-in went to this disk and not to the first one listed.
        unlocked = Locked(dirs[1], 0) == 0;
        if (::IsWindow(dlg.m_hWnd)) dlg.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(unlocked);
}

TEST_F(LoginDisks, AboutBox) {
    AddDisk(qvsim::Generation::K402, "2.10", "TU------");
    std::string line;
    Run("U:", [&](CTestLoginDlg& dlg) {
        // Set up before the command is sent, because SendMessage does not return while the About
        // box is open. The box's own message loop runs this check and then the action that closes
        // it.
        qvtest::RunWhen([] { return qvtest::WaitForWindowNoPump("#32770", "About Kestrune", 0) != nullptr; },
                        [&] {
                            HWND about = qvtest::WaitForWindowNoPump("#32770", "About Kestrune", 0);
                            if (!about) return;
                            qvtest::SaveScreenshot(about, "kestrune_about");
                            // Walks over the child windows of the box and keeps the text that
                            // contains "Version". The search needs no control id, but if two texts
                            // held the word the later one would win.
                            for (HWND c = ::GetWindow(about, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
                                char text[100] = {};
                                ::GetWindowTextA(c, text, sizeof(text));
                                if (std::strstr(text, "Version")) line = text;
                            }
                            ::PostMessageA(about, WM_COMMAND, IDOK, 0);
                        });
        dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ("Kestrune Version 3.22", line);
}

// ---------------------------------------------------------------------------
// Texts

namespace {

// Writes the bytes as they are, with no change to line ends, so callers put \r\n into the text
// themselves. A file of the same name is replaced. The system function of the same name is reached
// with the leading colons.
void WriteFile(const std::string& path, const std::string& text) {
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h) << path;
    DWORD written = 0;
    ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(h);
}

// The order of the members matters, since the expected values are plain lists in this order:
// caption of log-in, exit, hint, change and apply, the password label, the box shown without a
// disk, and last the text for a changed password.
struct Shown {
    std::string login, exit, hint, change, apply, label, message;
    std::string changed;
};

}  // namespace

class LoginTexts : public ::testing::Test {
protected:
    LoginTexts() : scratch("logintexts") {}
    void TearDown() override {
        // Files go before folders, because a folder has to be empty to be removed. A file written
        // by several cases is listed more than once, and deleting it again merely fails.
        for (const std::string& f : files)
            ::DeleteFileA(f.c_str());
        // Folders are removed in the reverse order of their making, so that "first\Language" is
        // gone when its parent "first" has its turn.
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            ::RemoveDirectoryA(it->c_str());
        AfxDeleteTempMaps();
    }
    // Makes one level only, so the parent has to be made first, and notes the path for TearDown.
    // It returns the path so that a caller can go on building below it.
    std::string Folder(const std::string& path) {
        ::CreateDirectoryA(path.c_str(), nullptr);
        folders.push_back(path);
        return path;
    }
    // Replaces a file of the same name. Setting.dat is written this way by several cases in the
    // same folder, each putting its own in the place of the one before.
    void File(const std::string& path, const std::string& text) {
        WriteFile(path, text);
        files.push_back(path);
    }
    // The dialog's texts with no disk: captions, and the box it shows.
    Shown Texts() {
        RecordedBoxes boxes;
        // Points the simulator at a folder this fixture does not make, so there is no disk. It is
        // set before the seam is created and taken away again at the end.
        SetEnvironmentVariableA("QRVL_SIM_DISKS", (scratch / "none").c_str());
        std::unique_ptr<IOsSeam> seam(qvsim::CreateSimOsSeam());
        SetOsSeam(seam.get());
        CTestLoginDlg dlg("U:");
        Shown s;
        // Made without a modal loop, so the captions can be read straight after creation even
        // though the dialog has no disk to work with.
        if (dlg.Create(IDD_LOGIN)) {
            s.login = ItemText(dlg, IDOK);
            s.exit = ItemText(dlg, IDCANCEL);
            s.hint = ItemText(dlg, IDC_SHOW_HINT);
            s.change = ItemText(dlg, IDC_CHANGE_TOGGLE);
            s.apply = ItemText(dlg, IDC_APPLY);
            s.label = ItemText(dlg, IDC_PASSWORD_LABEL);
            s.changed = dlg.TextOf(CLoginDlg::kChanged);
            dlg.DestroyWindow();
        }
        qvtest::PumpPending();
        // The text stays empty when there was no box or more than one. No expected row has an
        // empty message, so either case fails the comparison.
        if (boxes.Count() == 1) s.message = boxes.Boxes()[0].text;
        // The seam is a local object here and is freed when this function returns, so the global
        // pointer is cleared first.
        SetOsSeam(nullptr);
        SetEnvironmentVariableA("QRVL_SIM_DISKS", nullptr);
        return s;
    }

    qvsim::ScratchDir scratch;
    std::vector<std::string> files, folders;
};

TEST_F(LoginTexts, FromTheManagersLanguageOrTheDefaults) {
    // The two managers keep their language differently. The first has a folder Language, numbers
    // such as 1230, and a setting in [Lang_Skin]. The second has a folder Languages, numbers such
    // as 16057, and a setting in [Language]. The same dialog text is reached through either
    // number.
    const std::string first = Folder(scratch / "first");
    Folder(first + "\\Language");
    const std::string second = Folder(scratch / "second");
    Folder(second + "\\Languages");
    File(first + "\\Language\\english.ini",
         "[LOGIN]\r\n1230=Sign in\r\n1231=Quit\r\n1232=Hint?\r\n[CHANGEPW]\r\n1240=New PIN\r\n1244=PIN\r\n"
         "[MESSAGE]\r\n16404=Insert\\nthe disk\r\n16552=Done\r\n");
    // This file has no text 16552, the one for a changed password. The German row therefore
    // expects the built-in "Password Changed!" among translated texts: the fallback works for each
    // text and not for the file as a whole.
    File(second + "\\Languages\\deutsch.ini",
         "[LOGINOUT]\r\n16057=Anmelden\r\n16051=Ende\r\n16054=Hinweis\r\n[CHANGEPW]\r\n16070=Kennwort\r\n"
         "16073=PIN2\r\n[MESSAGE]\r\n16404=Kein Datentraeger\r\n");

    struct Case {
        const char* what;
        std::function<void(CRegistryFixture&)> setup;
        Shown expected;
    };
    const std::string wend = "SOFTWARE\\Wendarcore";
    const std::string tollvane = wend + "\\Tollvane 2.0";
    const Shown defaults{"LogIn",           "EXIT",     "Show Hint",       "Change Password",
                         "Change Password", "Password", "Plug In Device!", "Password Changed!"};
    const Shown german{"Anmelden", "Ende", "Hinweis",           "Kennwort",
                       "Kennwort", "PIN2", "Kein Datentraeger", "Password Changed!"};
    // The file holds a backslash and an n in "Insert\nthe disk", and the dialog has to turn these
    // two characters into a real line break, \r\n.
    const Shown english{"Sign in", "Quit", "Hint?", "New PIN", "New PIN", "PIN", "Insert\r\nthe disk",
                        "Done"};
    const Case cases[] = {
        {"no manager", [](CRegistryFixture&) {}, defaults},
        {"second layout behind a subkey without Install_Dir",
         [&](CRegistryFixture& reg) {
             // The subkey "Tollvane 2.0" has no Install_Dir of its own. The value sits one level
             // deeper, in the subkey named after the disk's identity, so the search has to go down
             // to it.
             reg.Key("SOFTWARE", "Wendarcore\\Tollvane 2.0\\USB-DISK_QUARVEL_FLASHUSB");
             // The folder ends in a backslash here and has none in the rows of the first layout,
             // so the dialog must be able to join the file names in both forms.
             reg.String(tollvane + "\\USB-DISK_QUARVEL_FLASHUSB", "Install_Dir", second + "\\");
             File(second + "\\Setting.dat", "[Language]\r\nFile=deutsch.ini\r\n");
         },
         german},
        {"empty values count as missing",
         [&](CRegistryFixture& reg) {
             reg.Key("SOFTWARE", "Wendarcore\\Tollvane 2.0\\USB-DISK_QUARVEL_FLASHUSB");
             reg.String(tollvane + "\\USB-DISK_QUARVEL_FLASHUSB", "Install_Dir", second + "\\");
             // Of these texts only 16051 has a value, so the exit button reads "Ende". The others
             // are empty or absent and fall back to the built-in texts, so that no button is left
             // without a caption.
             File(second + "\\Languages\\leer.ini",
                  "[LOGINOUT]\r\n16057=\r\n16051=Ende\r\n[CHANGEPW]\r\n16073=\r\n[MESSAGE]\r\n16404=\r\n");
             File(second + "\\Setting.dat", "[Language]\r\nFile=leer.ini\r\n");
         },
         {"LogIn", "Ende", "Show Hint", "Change Password", "Change Password", "Password", "Plug In Device!",
          "Password Changed!"}},
        {"values that show no word count as missing",
         [&](CRegistryFixture& reg) {
             reg.Key("SOFTWARE", "Wendarcore\\Tollvane 2.0\\USB-DISK_QUARVEL_FLASHUSB");
             reg.String(tollvane + "\\USB-DISK_QUARVEL_FLASHUSB", "Install_Dir", second + "\\");
             // Line breaks and blanks alone would show as an empty button or box. They pass a
             // plain test for an empty string, so the dialog has to look for something visible.
             // Text 16051 is again the one that counts.
             File(second + "\\Languages\\blank.ini",
                  "[LOGINOUT]\r\n16057=\\n\r\n16051=Ende\r\n[CHANGEPW]\r\n16073=  \\n \\n\r\n[MESSAGE]\r\n"
                  "16404=\\n\\n\\n\\n\\n\\n\\n\\n\r\n");
             File(second + "\\Setting.dat", "[Language]\r\nFile=blank.ini\r\n");
         },
         {"LogIn", "Ende", "Show Hint", "Change Password", "Change Password", "Password", "Plug In Device!",
          "Password Changed!"}},
        {"first layout, a subkey without the value passed over",
         [&](CRegistryFixture& reg) {
             // "A Old" comes before "B Manager" and has no Install_Dir. The search may not stop
             // there, or it would never reach the manager behind it.
             reg.Key("SOFTWARE", "Wendarcore\\A Old");
             reg.Key("SOFTWARE", "Wendarcore\\B Manager");
             reg.String(wend + "\\B Manager", "Install_Dir", first);
             // In this layout the entry holds a name and a file, divided by a comma. From
             // "English,english.ini" the dialog takes the part behind the comma as the file to
             // read.
             File(first + "\\Setting.dat", "[Lang_Skin]\r\nLanguage=English,english.ini\r\n");
         },
         english},
        {"the manager's shipped English file",
         [&](CRegistryFixture& reg) {
             const std::string shipped = Folder(scratch / "shipped");
             Folder(shipped + "\\Languages");
             // The path comes from the build with forward slashes. They are turned round and the
             // path is put behind Z:, the drive under which Wine shows the root of the host's file
             // system.
             std::string languages = QV_LANGUAGES_DIR;
             for (char& ch : languages)
                 if (ch == '/') ch = '\\';
             const std::string english = shipped + "\\Languages\\English.ini";
             ASSERT_TRUE(::CopyFileA(("Z:" + languages + "\\English.ini").c_str(), english.c_str(), FALSE));
             // This file was copied and not written through File, so it is noted by hand.
             // Otherwise it would stay and its folder could not be removed.
             files.push_back(english);
             reg.Key("SOFTWARE", "Wendarcore\\Tollvane 2.0\\USB-DISK_QUARVEL_FLASHUSB");
             reg.String(tollvane + "\\USB-DISK_QUARVEL_FLASHUSB", "Install_Dir", shipped + "\\");
             File(shipped + "\\Setting.dat", "[Language]\r\nID=1033\r\nFile=English.ini\r\n");
         },
         {"Login", "Close", "Hint", "Change Password", "Change Password", "Current Password",
          "Device Handle is invalid, can't open device", "The password has been changed."}},
        {"first layout entry without a comma",
         [&](CRegistryFixture& reg) {
             reg.Key("SOFTWARE", "Wendarcore\\B Manager");
             reg.String(wend + "\\B Manager", "Install_Dir", first);
             // Without a comma there is no file part, so the dialog keeps its built-in texts,
             // although the entry by itself would be the name of a file that exists.
             File(first + "\\Setting.dat", "[Lang_Skin]\r\nLanguage=english.ini\r\n");
         },
         defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shown got;
        {
            // The registry fixture lives in this inner block, so its keys are set up, read by the
            // dialog and done with before the texts are compared and the next case makes its own.
            CRegistryFixture reg;
            c.setup(reg);
            got = Texts();
        }
        EXPECT_EQ(c.expected.login, got.login);
        EXPECT_EQ(c.expected.exit, got.exit);
        EXPECT_EQ(c.expected.hint, got.hint);
        EXPECT_EQ(c.expected.change, got.change);
        EXPECT_EQ(c.expected.apply, got.apply);
        EXPECT_EQ(c.expected.label, got.label);
        EXPECT_EQ(c.expected.message, got.message);
        EXPECT_EQ(c.expected.changed, got.changed);
    }
}

// ---------------------------------------------------------------------------
// End to end: the simulated program started from a removable drive (U:, set up
// by the test runner beside the prefix) in processes of its own.

namespace {

std::string BuildDir() {
    // The result is an empty string when the variable is not set. The paths built from it then
    // lead nowhere, and the first copy of the program in SetUp reports it.
    char dir[MAX_PATH] = {};
    ::GetEnvironmentVariableA("QV_BUILD_DIR", dir, sizeof(dir));
    return dir;
}
std::string TempCopy(char letter) {
    char windows[MAX_PATH] = {};
    ::GetWindowsDirectoryA(windows, sizeof(windows));
    // The name the program gives its copy: the letter of the drive in front of the old name, in
    // the temp folder of Windows. With Windows in C:\windows the copy of U: is
    // C:\windows\temp\UKestrune.exe. Its boxes carry the title UKestrune.
    return std::string(windows) + "\\temp\\" + letter + "Kestrune.exe";
}
std::string ReadAll(const std::string& path) {
    std::string data;
    // Opened with sharing for reading and writing, so that a program can be read while it runs.
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return data;
    char buf[65536];
    DWORD n = 0;
    // At the end of a file ReadFile succeeds with a count of 0, so the loop has to look at both.
    // With the result alone it would never stop.
    while (::ReadFile(h, buf, sizeof(buf), &n, nullptr) && n)
        data.append(buf, n);
    ::CloseHandle(h);
    return data;
}
bool MutexExists(const char* name) {
    HANDLE h = ::OpenMutexA(SYNCHRONIZE, FALSE, name);
    // The handle is closed at once. A named mutex lives as long as anyone has it open, so a handle
    // kept here would make the guard seem alive after its program had ended.
    if (h) ::CloseHandle(h);
    return h != nullptr;
}

// Carries the search into the callback and the window back out of it, because EnumWindows passes
// on a single value.
struct FindArgs {
    const char* className;
    const char* title;
    DWORD pid;  // 0: any process but this one
    HWND found;
    DWORD except;  // a process whose windows do not count
};
BOOL CALLBACK FindOther(HWND hwnd, LPARAM lParam) {
    auto* a = reinterpret_cast<FindArgs*>(lParam);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    // TRUE goes on to the next window. Windows of this process are passed over in every case, so
    // neither a dialog of the test itself nor a box of its own can be taken for one of the
    // program.
    if (pid == ::GetCurrentProcessId() || (a->pid && pid != a->pid) || pid == a->except) return TRUE;
    char text[256] = {};
    ::GetClassNameA(hwnd, text, sizeof(text));
    if (std::strcmp(text, a->className) != 0) return TRUE;
    ::GetWindowTextA(hwnd, text, sizeof(text));
    if (std::strcmp(text, a->title) != 0) return TRUE;
    a->found = hwnd;
    // FALSE ends the search, so the first match is kept.
    return FALSE;
}
// A top-level window of another process (hidden ones too), waited for (timeoutMs guards
// against a hang; a short one looks whether a window comes that must not).
HWND WaitForOther(const char* className, const char* title, DWORD pid = 0,
                  DWORD timeoutMs = qvtest::kPatienceMs, DWORD except = 0) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        FindArgs a = {className, title, pid, nullptr, except};
        ::EnumWindows(FindOther, reinterpret_cast<LPARAM>(&a));
        // The time is checked after a search, so there is at least one even with a timeout of 0.
        // The subtraction is unsigned and stays right when the tick count wraps round to 0. On a
        // timeout the result is null.
        if (a.found || ::GetTickCount() - start > timeoutMs) return a.found;
        // Pumps instead of sleeping, so that this thread keeps handling its own messages while it
        // waits.
        qvtest::PumpFor(20);
    }
}
DWORD ProcessOf(HWND hwnd) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}
// Starts a program and waits for its end; its exit code, or -1 when it did not start or end.
int RunAndWait(const std::string& program, const std::string& args, const std::string& folder) {
    // The blank is added only when there are arguments, so that a program started without any sees
    // an empty command line, as when a user starts it. The string is a local copy because
    // CreateProcess is given a pointer it may write through.
    std::string line = "\"" + program + "\"" + (args.empty() ? "" : " " + args);
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si,
                          &pi))
        return -1;
    // Stays -1 when the wait runs out. The program is then left running, and its handles are
    // closed all the same.
    DWORD code = static_cast<DWORD>(-1);
    if (::WaitForSingleObject(pi.hProcess, qvtest::kPatienceMs) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}
// Starts a program without waiting; its process id, or 0.
DWORD Start(const std::string& program, const std::string& args, const std::string& folder) {
    std::string line = "\"" + program + "\" " + args;
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si,
                          &pi))
        return 0;
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    // The handles are closed already, so callers go on with the id. They add it to started, which
    // lets TearDown end the process.
    return pi.dwProcessId;
}
// Ends a process of ours that a test left running, by its id.
void EndProcess(DWORD pid) {
    // The right to wait is asked for besides the right to end, because the function waits until
    // the process is really gone: its program file cannot be deleted before that. A null handle is
    // taken as a process that has already ended.
    HANDLE h = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (!h) return;
    ::TerminateProcess(h, 1);
    ::WaitForSingleObject(h, qvtest::kPatienceMs);
    ::CloseHandle(h);
}
bool WaitForEnd(DWORD pid, DWORD timeoutMs = qvtest::kPatienceMs) {
    HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    // A process that can no longer be opened counts as ended. Tests that expect a program to stay
    // call this with a short time such as 200 ms and want false.
    if (!h) return true;
    const bool ended = ::WaitForSingleObject(h, timeoutMs) == WAIT_OBJECT_0;
    ::CloseHandle(h);
    return ended;
}
// Tells a window of another process that the drive of this letter is gone.
void SendRemoval(HWND dlg, char letter) {
    // The broadcast is sent and not posted, since this structure lies on the stack and has to
    // exist until the dialog has dealt with it. The time limit keeps a dialog that hangs from
    // stopping the test.
    DEV_BROADCAST_VOLUME v = {};
    v.dbcv_size = sizeof(v);
    v.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    v.dbcv_unitmask = 1u << (letter - 'A');
    DWORD_PTR result = 0;
    ::SendMessageTimeoutA(dlg, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&v),
                          SMTO_NORMAL, qvtest::kPatienceMs, &result);
}
std::string BoxText(HWND box) {
    // A Windows message box keeps its text in a static control with the id 0xFFFF. Longer texts
    // are cut to the 511 characters that fit in front of the closing zero.
    char text[512] = {};
    ::GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
    return text;
}

}  // namespace

class LoginEndToEnd : public LoginDisks {
protected:
    void SetUp() override {
        LoginDisks::SetUp();
        program = BuildDir() + "\\sim\\Kestrune.exe";
        // Copies left by an earlier run are removed first. Otherwise a test that expects no copy
        // would find an old one, and one that expects a copy could pass without it.
        for (char c : {'C', 'U', 'V', 'W'})
            ::DeleteFileA(TempCopy(c).c_str());
        ASSERT_TRUE(::CopyFileA(program.c_str(), "U:\\Kestrune.exe", FALSE)) << "U: is not set up";
        // The program copies itself only from a removable drive, so without this type the tests
        // would fail later with no hint of the cause.
        ASSERT_EQ(DRIVE_REMOVABLE, ::GetDriveTypeA("U:\\"));
    }
    void TearDown() override {
        // The programs are ended before their files are deleted, because Windows does not delete
        // the file of a running program. Ids of programs that have already ended do no harm here.
        for (DWORD pid : started)
            EndProcess(pid);
        for (char c : {'C', 'U', 'V', 'W'})
            ::DeleteFileA(TempCopy(c).c_str());
        ::DeleteFileA("U:\\Kestrune.exe");
        ::DeleteFileA("V:\\Kestrune.exe");
        ::DeleteFileA("U:\\sub\\Kestrune.exe");
        ::RemoveDirectoryA("U:\\sub");
        ::DeleteFileA("W:\\Kestrune.exe");
        LoginDisks::TearDown();
    }
    // Starts the program on the drive as a user does; the dialog of its copy, or null.
    HWND StartFromDrive(char letter) {
        const std::string root = std::string(1, letter) + ":\\";
        // The program on the drive starts its copy and ends with 0 without waiting for it. The
        // dialog therefore belongs to a different process, which is found by its window.
        EXPECT_EQ(0, RunAndWait(root + "Kestrune.exe", "", root));
        HWND dlg =
            WaitForOther("#32770", "Kestrune", 0, qvtest::kPatienceMs, started.empty() ? 0 : started.back());
        if (dlg) started.push_back(ProcessOf(dlg));
        return dlg;
    }

    // The next box of the program's process: its text, once OK closed it ("" when none came).
    static std::string AnswerBox(DWORD pid, const char* title) {
        HWND box = WaitForOther("#32770", title, pid);
        if (!box) return "";
        // Read before OK is posted, because the text is gone with the box.
        const std::string text = BoxText(box);
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        // Waits until the box has really closed. Otherwise a following search for the same title
        // could find this one again.
        qvtest::PumpUntil([&] { return !::IsWindow(box); });
        return text;
    }

    std::string program;
    // Process ids of the programs a test has started, which TearDown ends. They are added as soon
    // as they are known, so that a failed assertion leaves no program behind.
    std::vector<DWORD> started;
};

TEST_F(LoginEndToEnd, FromTheDiskToLogInAndSuspendOnBothLines) {
    struct Case {
        const char* what;
        qvsim::Generation gen;
        char drive;
        int zone;
        bool win98;
    };
    const Case cases[] = {
        {"K402 on NT", qvsim::Generation::K402, 'U', 1, false},
        {"K401 on NT", qvsim::Generation::K401, 'V', 0, false},
        {"K402 on 98", qvsim::Generation::K402, 'U', 1, true},
        {"K401 on 98", qvsim::Generation::K401, 'V', 0, true},
    };
    // The 95 line's layer beside the copies, which run as Windows 98 programs when asked.
    const std::string aspi = TempCopy('X').substr(0, TempCopy('X').rfind('\\')) + "\\WNASPI32.DLL";
    // The folder is cut out of the name of a copy at its last backslash, which gives for example
    // C:\windows\temp. The DLL is put there once for the four cases and deleted after the last.
    ASSERT_TRUE(::CopyFileA((BuildDir() + "\\sim\\WNASPI32.DLL").c_str(), aspi.c_str(), FALSE));
    // One disk of each generation, locked again by the suspend that ends each run.
    const std::string k402 = AddDisk(qvsim::Generation::K402, "2.10", "TU------");
    const std::string k401 = AddDisk(qvsim::Generation::K401, "1.00", "V-------");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two cases share each disk, so a run relies on the one before having left the zone
        // locked. The last checks of each round confirm it.
        const std::string& dir = c.gen == qvsim::Generation::K402 ? k402 : k401;
        const std::string root = std::string(1, c.drive) + ":\\";
        const std::string onDisk = root + "Kestrune.exe";
        const std::string copy = TempCopy(c.drive);
        const std::string boxTitle = std::string(1, c.drive) + "Kestrune";
        const std::string mutex = std::string(1, c.drive) + ":";
        // Copied anew in each round, since the end of the round deletes the program from the
        // drive.
        ASSERT_TRUE(::CopyFileA(program.c_str(), onDisk.c_str(), FALSE));
        CRegistryFixture user(HKEY_CURRENT_USER);
        if (c.win98) {
            // Wine looks up settings for a single program by the name of its file. The key is made
            // for the copy, such as UKestrune.exe, so the copy runs as under Windows 98 with the
            // DLL beside it, while the program on the drive keeps the normal settings.
            const std::string app = "Software\\Wine\\AppDefaults\\" + boxTitle + ".exe";
            user.Key("", app + "\\DllOverrides");
            user.String(app + "\\DllOverrides", "wnaspi32", "native");
            user.String(app, "Version", "win98");
        }
        // An older file of the copy's name is overwritten.
        HANDLE old = ::CreateFileA(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ::CloseHandle(old);

        EXPECT_EQ(0, RunAndWait(onDisk, "", root));
        HWND dlg = WaitForOther("#32770", "Kestrune");
        ASSERT_NE(nullptr, dlg) << "the copy's dialog";
        const DWORD pid = ProcessOf(dlg);
        started.push_back(pid);
        EXPECT_EQ(ReadAll(onDisk), ReadAll(copy)) << "the copy is the program";
        EXPECT_TRUE(MutexExists(mutex.c_str()));
        // The dialog belongs to another process, so its collapsedRect cannot be read as in the
        // tests above. The height of the marker control in its window is compared instead.
        CRect r, marker;
        ::GetWindowRect(dlg, &r);
        ::GetWindowRect(::GetDlgItem(dlg, IDC_COLLAPSED_MARKER), &marker);
        EXPECT_EQ(CPoint(0, 0), r.TopLeft());
        EXPECT_EQ(marker.Height(), r.Height());
        EXPECT_TRUE(::GetWindowLongA(dlg, GWL_EXSTYLE) & WS_EX_TOPMOST);

        // A wrong password.
        ::SendMessageA(::GetDlgItem(dlg, IDC_PASSWORD), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("wrong"));
        ::PostMessageA(::GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
        // The click is posted and not sent. The handler shows a modal box, so a sent click would
        // not return until the box was closed, and the test could never get to closing it.
        HWND box = WaitForOther("#32770", boxTitle.c_str(), pid);
        ASSERT_NE(nullptr, box);
        EXPECT_EQ("Incorrect Password!", BoxText(box));
        // Control 0x440 is asked for the icon of the box, and 0 means that it has none. The test
        // of the password change expects that 0 for its success box.
        EXPECT_NE(0, ::SendDlgItemMessageA(box, 0x440, STM_GETICON, 0, 0)) << "the box has an icon";
        if (!c.win98 && c.drive == 'U') qvtest::SaveScreenshot(box, "kestrune_box_incorrect_password");
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        qvtest::PumpUntil([&] { return !::IsWindow(box); });
        EXPECT_EQ(1, Locked(dir, c.zone));

        // The right one: unlocked, hidden, still running.
        ::SendMessageA(::GetDlgItem(dlg, IDC_PASSWORD), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kPassword));
        ::PostMessageA(::GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
        // The log-in runs in the other process after the posted click, so its end is seen by the
        // window disappearing. The next line checks it again, because the wait alone does not tell
        // how it ended.
        qvtest::PumpUntil([&] { return !::IsWindowVisible(dlg); });
        EXPECT_FALSE(::IsWindowVisible(dlg));
        EXPECT_EQ(0, Locked(dir, c.zone));
        // A log-in that ended the program would hide the window just as well. The short wait tells
        // the two apart.
        EXPECT_FALSE(WaitForEnd(pid, 200)) << "the resident copy ended";

        // The computer suspends: locked, ended, the mutex gone.
        DWORD_PTR result = 0;
        ::SendMessageTimeoutA(dlg, WM_POWERBROADCAST, PBT_APMSUSPEND, 0, SMTO_NORMAL, qvtest::kPatienceMs,
                              &result);
        EXPECT_TRUE(WaitForEnd(pid));
        EXPECT_EQ(1, Locked(dir, c.zone));
        // The guard has to go with the process. If it stayed, the next program for this drive
        // would take itself for a second one and end without a window.
        EXPECT_FALSE(MutexExists(mutex.c_str()));
        ::DeleteFileA(onDisk.c_str());
        ::DeleteFileA(copy.c_str());
    }
    ::DeleteFileA(aspi.c_str());
}

// The resident program that cannot lock its zone when the computer sleeps: it stays, and when
// the computer wakes its box says that the zone is open.
TEST_F(LoginEndToEnd, ALockThatFailsOnSuspendIsToldAtResume) {
    const std::string dir = AddDisk(qvsim::Generation::K402, "2.10", "TU------");
    const HWND dlg = StartFromDrive('U');
    ASSERT_NE(nullptr, dlg);
    const DWORD pid = ProcessOf(dlg);
    ::SendMessageA(::GetDlgItem(dlg, IDC_PASSWORD), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kPassword));
    ::PostMessageA(::GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
    qvtest::PumpUntil([&] { return !::IsWindowVisible(dlg); });
    ASSERT_FALSE(::IsWindowVisible(dlg));
    // Armed while the zone is already open, so that it hits the lock at the suspend. The test does
    // not clear it before the second suspend, which relies on it having failed one lock only.
    qvsim::Fault fault;
    fault.selector = "lock";
    ASSERT_TRUE(qvsim::ImageStore(dir).ArmFault(fault));
    DWORD_PTR result = 0;
    ::SendMessageTimeoutA(dlg, WM_POWERBROADCAST, PBT_APMSUSPEND, 0, SMTO_NORMAL, qvtest::kPatienceMs,
                          &result);
    EXPECT_FALSE(WaitForEnd(pid, 200)) << "it ended with the zone open";
    EXPECT_EQ(0, Locked(dir, 1));
    ::PostMessageA(dlg, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
    // The wake-up message was posted, because the program answers it with a modal box and a sent
    // message would have waited for that box to be closed.
    HWND box = WaitForOther("#32770", "UKestrune", pid);
    ASSERT_NE(nullptr, box) << "nothing told at resume";
    EXPECT_EQ("The zone could not be locked: it is open!", BoxText(box));
    qvtest::SaveScreenshot(box, "kestrune_box_zone_open");
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    qvtest::PumpUntil([&] { return !::IsWindow(box); });
    // The next sleep locks it and ends the program.
    ::SendMessageTimeoutA(dlg, WM_POWERBROADCAST, PBT_APMSUSPEND, 0, SMTO_NORMAL, qvtest::kPatienceMs,
                          &result);
    EXPECT_TRUE(WaitForEnd(pid));
    // The same program now locks on the second suspend, so the failed first try did not make it
    // forget that its zone was open.
    EXPECT_EQ(1, Locked(dir, 1));
}

TEST_F(LoginEndToEnd, RemovalOfItsDriveEndsTheHiddenCopy) {
    const std::string dir = AddDisk(qvsim::Generation::K402, "2.10", "TU------");
    const HWND dlg = StartFromDrive('U');
    ASSERT_NE(nullptr, dlg);
    const DWORD pid = ProcessOf(dlg);
    // A second start for the same drive ends at once, without a window.
    const std::string copy = TempCopy('U');
    // The copy is started directly with its drive as the argument, the way the program on the
    // drive starts it. It finds the guard of the first program and ends with 0. That this returns
    // at all shows that no dialog was waiting for the user.
    EXPECT_EQ(0, RunAndWait(copy, "U:", "C:\\"));
    ::SendMessageA(::GetDlgItem(dlg, IDC_PASSWORD), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kPassword));
    ::PostMessageA(::GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
    qvtest::PumpUntil([&] { return !::IsWindowVisible(dlg); });
    ASSERT_FALSE(::IsWindowVisible(dlg));
    // The window is hidden at this point, but it still receives messages and has to react to the
    // loss of its drive.
    SendRemoval(dlg, 'U');
    EXPECT_TRUE(WaitForEnd(pid));
    EXPECT_FALSE(MutexExists("U:"));
}

TEST_F(LoginEndToEnd, NoCopyOutsideTheRootOfARemovableDrive) {
    ::CreateDirectoryA("U:\\sub", nullptr);
    ASSERT_TRUE(::CopyFileA(program.c_str(), "U:\\sub\\Kestrune.exe", FALSE));
    ASSERT_TRUE(::CopyFileA(program.c_str(), "W:\\Kestrune.exe", FALSE));
    const std::string local = scratch / "Kestrune.exe";
    ASSERT_TRUE(::CopyFileA(program.c_str(), local.c_str(), FALSE));
    struct Case {
        std::string path, folder;
        char letter;
    };
    // The first program is on the removable drive but in a subfolder, the second in the root of
    // W:, and the third in a scratch folder. In none of them do both conditions hold, the root and
    // a removable drive, so each must end without a copy.
    const Case cases[] = {
        {"U:\\sub\\Kestrune.exe", "U:\\sub", 'U'},
        {"W:\\Kestrune.exe", "W:\\", 'W'},
        {local, scratch.Path(), local[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(0, RunAndWait(c.path, "", c.folder));
        // SetUp deleted older copies, so a file found here would have been made by this start. The
        // letter is that of the drive the program was started from.
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(TempCopy(c.letter).c_str()))
            << "a copy was made";
        const std::string mutex = std::string(1, c.letter) + ":";
        EXPECT_FALSE(MutexExists(mutex.c_str()));
    }
    ::DeleteFileA(local.c_str());
}

TEST_F(LoginEndToEnd, AFileThatCannotBeReplacedIsNotStarted) {
    // A program of the copy's name, held open so that the copy fails.
    ASSERT_TRUE(::CopyFileA(program.c_str(), TempCopy('U').c_str(), FALSE));
    // The handle shares reading but not writing, so the program cannot overwrite the file.
    // Starting it would still be possible, and that is what must not happen: after a failed copy
    // the file may be some other program.
    HANDLE held = ::CreateFileA(TempCopy('U').c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    AddDisk(qvsim::Generation::K402, "2.10", "TU------");
    EXPECT_EQ(0, RunAndWait("U:\\Kestrune.exe", "", "U:\\"));
    // The window is expected not to come, so the wait is cut to 1500 ms instead of the usual
    // patience. If one does come, its process is noted so that TearDown can end it.
    HWND dlg = WaitForOther("#32770", "Kestrune", 0, 1500);
    if (dlg) started.push_back(ProcessOf(dlg));
    EXPECT_EQ(nullptr, dlg) << "the held file ran";
    EXPECT_FALSE(MutexExists("U:"));
    ::CloseHandle(held);
}

// The hint and the password change in the program's own process, with real boxes.
TEST_F(LoginEndToEnd, HintAndPasswordChangeFromTheDisk) {
    const std::string dir = AddDisk(qvsim::Generation::K402, "2.10", "TU------");
    const HWND dlg = StartFromDrive('U');
    ASSERT_NE(nullptr, dlg);
    const DWORD pid = ProcessOf(dlg);
    auto height = [&](HWND w) {
        CRect r;
        ::GetWindowRect(w, &r);
        return r.Height();
    };
    auto text = [&](int id) {
        // Room for the hint of 512 characters and its closing zero, so the comparison below sees
        // the whole of it.
        char buf[600] = {};
        ::GetDlgItemTextA(dlg, id, buf, sizeof(buf));
        return std::string(buf);
    };
    auto click = [&](int id) {
        // The command is sent and waited for, which suits the hint toggle because it shows no box
        // here. Clicks that lead to a box are posted further down.
        DWORD_PTR result = 0;
        ::SendMessageTimeoutA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                              reinterpret_cast<LPARAM>(::GetDlgItem(dlg, id)), SMTO_NORMAL,
                              qvtest::kPatienceMs, &result);
    };
    auto set = [&](int id, const char* value) {
        ::SendMessageA(::GetDlgItem(dlg, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value));
    };

    // Show Hint opens the hint view; a second click closes it.
    click(IDC_SHOW_HINT);
    EXPECT_EQ(kHint, text(IDC_HINT_DISPLAY));
    EXPECT_EQ(height(::GetDlgItem(dlg, IDC_HINT_MARKER)), height(dlg));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg, IDC_CHANGE_TOGGLE)));
    click(IDC_SHOW_HINT);
    EXPECT_EQ(height(::GetDlgItem(dlg, IDC_COLLAPSED_MARKER)), height(dlg));

    // A wrong old password keeps the change view open.
    ::PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_CHANGE_TOGGLE, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dlg, IDC_CHANGE_TOGGLE)));
    // The toggle was clicked with a posted message, so the other process gets a moment to open the
    // view before its height is taken as the value to compare with.
    qvtest::PumpFor(100);
    const int full = height(dlg);
    set(IDC_PASSWORD, "wrong");
    set(IDC_NEW_PASSWORD, "new1");
    set(IDC_CONFIRM_PASSWORD, "new1");
    ::PostMessageA(::GetDlgItem(dlg, IDC_APPLY), BM_CLICK, 0, 0);
    EXPECT_EQ("Incorrect Password!", AnswerBox(pid, "UKestrune"));
    EXPECT_EQ(full, height(dlg)) << "the change view closed";

    // Success, with a hint of 512 characters: the box has no icon and the view closes.
    const std::string longHint(512, 'k');
    set(IDC_PASSWORD, kPassword);
    set(IDC_NEW_HINT, longHint.c_str());
    ::PostMessageA(::GetDlgItem(dlg, IDC_APPLY), BM_CLICK, 0, 0);
    HWND box = WaitForOther("#32770", "UKestrune", pid);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ("Password Changed!", BoxText(box));
    EXPECT_EQ(0, ::SendDlgItemMessageA(box, 0x440, STM_GETICON, 0, 0)) << "the box has an icon";
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    qvtest::PumpUntil([&] { return !::IsWindow(box); });
    // The collapsed height shows that success closed the view, whereas the wrong password above
    // left it at its full height.
    EXPECT_EQ(height(::GetDlgItem(dlg, IDC_COLLAPSED_MARKER)), height(dlg));
    click(IDC_SHOW_HINT);
    EXPECT_EQ(longHint, text(IDC_HINT_DISPLAY)) << "the new hint, read back whole";
    click(IDC_SHOW_HINT);

    // The removal of its own drive ends the visible dialog and frees the drive's guard.
    SendRemoval(dlg, 'U');
    EXPECT_TRUE(WaitForEnd(pid));
    EXPECT_FALSE(MutexExists("U:"));
    // Nobody logged in during this test. Reading the hint and changing the password both reach the
    // disk, but neither may leave the zone open.
    EXPECT_EQ(1, Locked(dir, 1)) << "the zone was opened";
}

// A password of nine characters put into the edits by a message, past their limit of eight: the
// change keeps the eight that typing would have kept, as the disk shows after a replug, and the
// log-in takes the same nine as those eight. The resident program keeps no password in its edit.
TEST_F(LoginEndToEnd, ANineCharacterPasswordIsCutAsTypingCutsItAndLeavesNoCopy) {
    const std::string dir = AddDisk(qvsim::Generation::K402, "2.10", "TU------");
    const HWND dlg = StartFromDrive('U');
    ASSERT_NE(nullptr, dlg);
    const DWORD pid = ProcessOf(dlg);
    auto set = [&](int id, const char* value) {
        ::SendMessageA(::GetDlgItem(dlg, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value));
    };
    ::PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_CHANGE_TOGGLE, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dlg, IDC_CHANGE_TOGGLE)));
    set(IDC_PASSWORD, kPassword);
    set(IDC_NEW_PASSWORD, "abcdefghi");
    set(IDC_CONFIRM_PASSWORD, "abcdefghi");
    ::PostMessageA(::GetDlgItem(dlg, IDC_APPLY), BM_CLICK, 0, 0);
    // WM_SETTEXT does not respect the limit of an edit, so both fields held all nine characters.
    // The change still succeeds, and the library shows below what the disk got.
    EXPECT_EQ("Password Changed!", AnswerBox(pid, "UKestrune"));

    ASSERT_TRUE(qvsim::ImageStore(dir).Replug());
    Qv02_InitLibrary();
    DeviceList list = {};
    ASSERT_EQ(1, Qv02_EnumDevice(kVendor, kProduct, &list));
    const int h = Qv02_OpenDevice(&list.entries[0]);
    ASSERT_NE(QV_INVALID_DEVICE, h);
    // The old password is tried first on the locked zone, so that its refusal means something. The
    // eight characters have to open it, which shows that the ninth was cut and not stored.
    EXPECT_EQ(0, Qv02_Login(h, 1, kPassword)) << "the old password still opens";
    EXPECT_EQ(1, Qv02_Login(h, 1, "abcdefgh")) << std::hex << Qv02_GetLastError();
    // Locked again, so that the open zone further down can only come from the log-in of the
    // program.
    EXPECT_EQ(1, Qv02_LockDevice(h, 1));
    Qv02_CloseDevice(h);
    Qv02_UninitLibrary();

    set(IDC_PASSWORD, "abcdefghi");
    ::PostMessageA(::GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
    qvtest::PumpUntil([&] { return !::IsWindowVisible(dlg); });
    ASSERT_FALSE(::IsWindowVisible(dlg)) << "the log-in failed";
    EXPECT_EQ(0, Locked(dir, 1));
    // Asked of the edit itself: GetWindowText gives another process's window's caption only.
    char left[16] = {};
    ::SendMessageA(::GetDlgItem(dlg, IDC_PASSWORD), WM_GETTEXT, sizeof left, reinterpret_cast<LPARAM>(left));
    EXPECT_STREQ("", left) << "the resident program keeps the password in its edit";
}

// Copies of the program stamped for other disks: each finds only its own.
TEST_F(LoginEndToEnd, RestampedCopiesFindOnlyTheirOwnDisk) {
    struct Case {
        const char* what;
        const char* diskVendor;
        const char* diskProduct;
        const char* stampVendor;  // null: a trailer of zeros
        const char* stampProduct;
        bool found;
    };
    // The disk and the stamp are given apart. In the first two rows they agree and the program has
    // to find the disk, in the last two they do not and it has to answer as if there were none.
    const Case cases[] = {
        {"full-width identity", "ABCDEFGH", "0123456789ABCDEF", "ABCDEFGH", "0123456789ABCDEF", true},
        {"five-character vendor", "QUARV", "FLASH", "QUARV", "FLASH", true},
        // The library lists the disks of its own supported identities whatever is asked:
        // these cases use a disk of another identity.
        {"another identity", "ABCDEFGH", "0123456789ABCDEF", "OTHER", "PRODUCT", false},
        {"all zeros", "ABCDEFGH", "0123456789ABCDEF", nullptr, nullptr, false},
    };
    const std::string image = ReadAll(program);
    // The position of the trailer is the size of the file less that of the trailer. With a shorter
    // file, such as the empty string from a failed read, this would wrap to a huge number.
    ASSERT_GT(image.size(), kShortTrailerSize);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's disk is the only one: disks of one letter would hide each other.
        RemoveDisks();
        const std::string dir =
            AddDisk(qvsim::Generation::K402, "2.10", "TU------", c.diskVendor, c.diskProduct);
        std::string stamped = image;
        // Starts as zeros and stays so in the row without a stamp. Otherwise the vendor is written
        // at the front and the product directly behind it, each enciphered to the full width of
        // its field.
        unsigned char trailer[kShortTrailerSize] = {};
        if (c.stampVendor) {
            EncipherTrailerField(c.stampVendor, trailer, kTrailerVendorSize);
            EncipherTrailerField(c.stampProduct, trailer + kTrailerVendorSize, kTrailerProductSize);
        }
        // The trailer takes the place of the last bytes of the file, so its length does not
        // change. Each row works on a fresh copy of the image, and the stamp of one row cannot
        // reach the next.
        stamped.replace(stamped.size() - kShortTrailerSize, kShortTrailerSize,
                        reinterpret_cast<const char*>(trailer), kShortTrailerSize);
        HANDLE h = ::CreateFileA("U:\\Kestrune.exe", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        DWORD written = 0;
        ::WriteFile(h, stamped.data(), static_cast<DWORD>(stamped.size()), &written, nullptr);
        ::CloseHandle(h);

        EXPECT_EQ(0, RunAndWait("U:\\Kestrune.exe", "", "U:\\"));
        if (c.found) {
            HWND dlg = WaitForOther("#32770", "Kestrune");
            ASSERT_NE(nullptr, dlg) << "no dialog for its disk";
            const DWORD pid = ProcessOf(dlg);
            started.push_back(pid);
            ::SendMessageA(::GetDlgItem(dlg, IDC_PASSWORD), WM_SETTEXT, 0,
                           reinterpret_cast<LPARAM>(kPassword));
            ::PostMessageA(::GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
            qvtest::PumpUntil([&] { return !::IsWindowVisible(dlg); });
            EXPECT_EQ(0, Locked(dir, 1)) << "logged in to its disk";
            DWORD_PTR result = 0;
            ::SendMessageTimeoutA(dlg, WM_POWERBROADCAST, PBT_APMSUSPEND, 0, SMTO_NORMAL, qvtest::kPatienceMs,
                                  &result);
            // The program has to be gone before the next row, which puts a new file on the drive
            // whose copy must replace this one. The suspend also leaves the zone locked.
            EXPECT_TRUE(WaitForEnd(pid));
        } else {
            HWND box = WaitForOther("#32770", "UKestrune");
            ASSERT_NE(nullptr, box) << "no box";
            // There is no dialog to take the process from in this branch, so it comes from the
            // box. Closing that box has to end the program by itself.
            const DWORD pid = ProcessOf(box);
            started.push_back(pid);
            EXPECT_EQ("Plug In Device!", BoxText(box));
            ::PostMessageA(box, WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(WaitForEnd(pid)) << "the program stayed after the box";
            EXPECT_EQ(1, Locked(dir, 1));
        }
        EXPECT_FALSE(MutexExists("U:"));
    }
}

// Programs of two drives run side by side; a second one for a drive ends at once.
TEST_F(LoginEndToEnd, OneProgramPerDrive) {
    AddDisk(qvsim::Generation::K402, "2.10", "TU------");
    AddDisk(qvsim::Generation::K401, "1.00", "V-------");
    ASSERT_TRUE(::CopyFileA(program.c_str(), "V:\\Kestrune.exe", FALSE));
    ASSERT_NE(nullptr, StartFromDrive('U'));
    // The program of U: is still running, so StartFromDrive leaves its process out of the search.
    // The dialog found here is therefore that of V:.
    ASSERT_NE(nullptr, StartFromDrive('V')) << "the program of V: did not run beside the one of U:";
    EXPECT_TRUE(MutexExists("U:"));
    EXPECT_TRUE(MutexExists("V:"));
    // The names of the guards differ by case: a lower-case letter is another guard.
    const DWORD lower = Start(TempCopy('U'), "u:", "C:\\");
    ASSERT_NE(0u, lower);
    started.push_back(lower);
    // Searched by process id, since the dialog for U: has the same class and title and would be
    // found as well. It can appear because mutex names are case-sensitive: "u:" is free while "U:"
    // is taken.
    EXPECT_NE(nullptr, WaitForOther("#32770", "Kestrune", lower)) << "no dialog for u:";
    EXPECT_TRUE(MutexExists("u:"));
}

TEST_F(LoginEndToEnd, ShippedProgramWithoutADisk) {
    // A different build from the one used above, started as it lies in its folder and with the
    // drive already given as the argument. It makes no copy, so the title of its box is Kestrune
    // without a letter in front.
    const std::string shipped = BuildDir() + "\\login\\Kestrune.exe";
    std::string line = "\"" + shipped + "\" E:";
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // Started here and not through Start, because the process handle is needed to wait for the end
    // after the box is closed.
    ASSERT_TRUE(
        ::CreateProcessA(shipped.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    started.push_back(pi.dwProcessId);
    HWND box = WaitForOther("#32770", "Kestrune", pi.dwProcessId);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ("Plug In Device!", BoxText(box));
    qvtest::SaveScreenshot(box, "kestrune_box_plug_in_device");
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(pi.hProcess, qvtest::kPatienceMs));
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
}
