// The choice among several disks: the rows the user reads, a double click that
// chooses, and a closed dialog that chooses nothing. Run on the NT line and,
// as a copy of this program, on the 95 line.
#include <windows.h>

#include <string>
#include <vector>

#include "DeviceManager.h"
#include "SelectDeviceDlg.h"
#include "device_fixture.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"

namespace {

// Vendor and product lines that close a row whenever the entry has a vendor. Both tests compare
// against this text, so it has to agree with kVendor and with the product name that Entry fills
// in.
const char kIdentity[] = "Vendor = USB-DISK\nProduct = QUARVEL_FLASHUSB";

// Only picks the screenshot suffix; the row test passes its platform explicitly, so both row
// formats are checked on either line.
bool Is95Line() {
    OSVERSIONINFOA v = {};
    v.dwOSVersionInfoSize = sizeof v;
    return GetVersionExA(&v) && v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

// "#32770" is the window class Windows gives to dialogs. A dialog that exists but is still hidden
// counts as not found, so the callbacks start from one that is on screen.
HWND FindDialog() {
    HWND dialog = FindWindowA("#32770", "Select Device");
    return dialog && IsWindowVisible(dialog) ? dialog : nullptr;
}

// A '-' keeps its slot but stores 0, so "-H" becomes {0, 'H'} and the row builder has to step over
// the gap. At most eight letters are taken.
DeviceListEntry Entry(const char* letters, int host, int target, const char* vendor) {
    DeviceListEntry e = {};
    for (int i = 0; letters[i] && i < 8; ++i)
        e.driveLetters[i] = letters[i] == '-' ? 0 : letters[i];
    e.hostId = host;
    e.targetId = target;
    lstrcpynA(e.vendor, vendor, sizeof e.vendor);
    lstrcpynA(e.product, "QUARVEL_FLASHUSB", sizeof e.product);
    return e;
}

}  // namespace

TEST(SelectDeviceRows, ShowLettersOrTheScsiAddressAndTheIdentity) {
    const std::string id = kIdentity;
    // Spacing depends on how many letters are really there: "FG" leaves a space after each volume,
    // while "E" and "-H" leave none. The SCSI address appears only on the 95 platform and only
    // without letters, so "M" at 0/0 still shows its volume. An empty vendor drops the product
    // line too, though Entry always sets a product.
    const struct Case {
        const char* name;
        DeviceListEntry entry;
        DWORD platform;
        std::string row;
    } cases[] = {
        {"one letter", Entry("E", -1, -1, kVendor), VER_PLATFORM_WIN32_NT, "Volume = (E:)\n" + id},
        {"two letters", Entry("FG", -1, -1, kVendor), VER_PLATFORM_WIN32_NT, "Volume = (F:) (G:) \n" + id},
        {"a zone without a letter first", Entry("-H", -1, -1, kVendor), VER_PLATFORM_WIN32_NT,
         "Volume = (H:)\n" + id},
        {"no letter, NT line", Entry("", -1, -1, kVendor), VER_PLATFORM_WIN32_NT, id},
        {"no letter, 95 line", Entry("", 1, 3, kVendor), VER_PLATFORM_WIN32_WINDOWS,
         "Host = 1\nTarget = 3\n" + id},
        {"letters, 95 line", Entry("M", 0, 0, kVendor), VER_PLATFORM_WIN32_WINDOWS, "Volume = (M:)\n" + id},
        {"no vendor", Entry("E", -1, -1, ""), VER_PLATFORM_WIN32_NT, "Volume = (E:)\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.row, std::string(CSelectDeviceDlg::BuildRowText(c.entry, c.platform))) << c.name;
}

class SelectDeviceTest : public SimDeviceTest {
protected:
    void SetUp() override {
        SimDeviceTest::SetUp();
        CDeviceManager::SetDeviceChooser(CSelectDeviceDlg::Choose);  // the dialog itself
        ASSERT_TRUE(dm.LoadAndInit()) << dm.GetError();
    }
    CDeviceManager dm;
};

TEST_F(SelectDeviceTest, ADoubleClickChoosesAndClosingChoosesNothing) {
    const struct Case {
        const char* name;
        qvsim::Generation gen;
        const char* revision;
    } cases[] = {
        {"K401", qvsim::Generation::K401, "1.10"},
        {"K402", qvsim::Generation::K402, "2.10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two disks differ in letter and serial, so the serial read back later proves which
        // one was opened.
        for (const char* letters : {"M-------", "N-------"}) {
            qvsim::DiskConfig config;
            config.gen = c.gen;
            config.revision = c.revision;
            config.serial = letters[0] == 'M' ? "FIRST" : "SECOND";
            config.letters = letters;
            AddSimDisk(config);
        }
        std::vector<std::string> rows;
        // Set up before SelectDevice, because that call does not return until the dialog has been
        // answered. The rows are captured by reference and checked after it returns.
        qvtest::RunWhen(FindDialog, [&] {
            HWND dialog = FindDialog();
            ASSERT_NE(nullptr, dialog) << "no select-device dialog";
            HWND list = GetDlgItem(dialog, CSelectDeviceDlg::kListId);
            rows = ListRows(list);
            // The keys that would end an ordinary dialog do nothing here.
            for (WPARAM key : {VK_ESCAPE, VK_RETURN, VK_F4})
                PostMessageA(list, WM_KEYDOWN, key, 0);
            // The keys are only posted, so the delay gives the dialog's message loop time to
            // handle them before the visibility check. Capturing by value matters, since the outer
            // callback has returned by then.
            qvtest::RunLater(100, [=] {
                EXPECT_TRUE(IsWindowVisible(dialog)) << "a key ended the dialog";
                qvtest::SaveScreenshot(dialog,
                                       std::string("select_device_") + c.name + (Is95Line() ? "_95" : ""));
                // LB_SETCURSEL sends no notification to the parent, so the double click is
                // delivered by hand as WM_COMMAND. Index 1 is the second row, disk N.
                SendMessageA(list, LB_SETCURSEL, 1, 0);
                SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(CSelectDeviceDlg::kListId, LBN_DBLCLK),
                             reinterpret_cast<LPARAM>(list));
            });
        });
        ASSERT_TRUE(dm.SelectDevice(kVendor, kProduct)) << dm.GetError();
        ASSERT_EQ(2u, rows.size());
        EXPECT_EQ(std::string("Volume = (M:)\n") + kIdentity, rows[0]);
        EXPECT_EQ(std::string("Volume = (N:)\n") + kIdentity, rows[1]);
        EXPECT_EQ(1, dm.GetSelectedIndex());
        SelectedDeviceInfo info;
        dm.GetDeviceInfo(info);
        EXPECT_STREQ("SECOND", info.serial);
        EXPECT_EQ(c.gen == qvsim::Generation::K402 ? 1 : 0, info.wpMode);

        // Runs while disk 1 is still selected, so the -1 below shows that closing also drops the
        // earlier choice.
        qvtest::RunWhen(FindDialog, [] { PostMessageA(FindDialog(), WM_CLOSE, 0, 0); });
        EXPECT_FALSE(dm.SelectDevice(kVendor, kProduct));
        EXPECT_EQ(kMsgNoDiskChosen, dm.GetError());
        EXPECT_EQ(-1, dm.GetSelectedIndex());
        EXPECT_FALSE(dm.IsOpen());
        // Restarts the fixture by hand so the next generation gets its own setup; the final SetUp
        // is matched by the framework's own TearDown.
        TearDown();
        dirs.clear();
        SetUp();
    }
}
