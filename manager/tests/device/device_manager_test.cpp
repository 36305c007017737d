// The device manager on simulated disks: choosing the disk, finding it again,
// the write protection, and that no operation leaves the disk open.
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DeviceManager.h"
#include "device_fixture.h"

namespace {

// What the chooser was shown, and what it answers.
std::vector<DeviceListEntry> g_shown;
int g_answer = -1;
bool Chooser(const DeviceListEntry* entries, int count, int& chosen) {
    g_shown.assign(entries, entries + count);
    chosen = g_answer;
    return g_answer >= 0;
}

qvsim::DiskConfig Config(qvsim::Generation gen, const char* revision, const char* serial,
                         const char* letters) {
    qvsim::DiskConfig c;
    c.gen = gen;
    c.revision = revision;
    c.serial = serial;
    c.letters = letters;
    return c;
}

}  // namespace

class DeviceManagerTest : public SimDeviceTest {
protected:
    void SetUp() override {
        SimDeviceTest::SetUp();
        g_shown.clear();
        g_answer = -1;
        CDeviceManager::SetDeviceChooser(Chooser);
        ASSERT_TRUE(dm.LoadAndInit()) << dm.GetError();
    }
    void TearDown() override {
        CDeviceManager::SetDeviceChooser(nullptr);
        SimDeviceTest::TearDown();
    }
    SelectedDeviceInfo Info() const {
        SelectedDeviceInfo i;
        dm.GetDeviceInfo(i);
        return i;
    }
    CDeviceManager dm;
};

TEST_F(DeviceManagerTest, SelectsTheOnlyDiskWithoutAsking) {
    struct Case {
        const char* name;
        qvsim::Generation gen;
        const char* revision;
        int wpMode;
    } cases[] = {
        {"K401 1.10", qvsim::Generation::K401, "1.10", 0},
        {"K402 2.00", qvsim::Generation::K402, "2.00", 0},
        {"K402 2.10", qvsim::Generation::K402, "2.10", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddSimDisk(Config(c.gen, c.revision, "SERIAL-1", "E-------"));
        ASSERT_TRUE(dm.SelectDevice(kVendor, kProduct)) << dm.GetError();
        EXPECT_TRUE(g_shown.empty());
        EXPECT_EQ(0, dm.GetSelectedIndex());
        EXPECT_EQ(c.wpMode, Info().wpMode);
        EXPECT_STREQ("SERIAL-1", Info().serial);
        EXPECT_EQ('E', dm.GetZoneDriveLetter(0));
        EXPECT_FALSE(dm.IsOpen());
        // Below revision 2.0 the write protection is not offered, and nothing is sent.
        ClearLogs();
        EXPECT_EQ(c.wpMode == 1, dm.SetWP(1));
        if (c.wpMode == 0) {
            EXPECT_EQ(0, CountK402(Disk().Log(), 0x13));
        }
        EXPECT_FALSE(dm.IsOpen());
        TearDown();
        dirs.clear();
        SetUp();
    }
}

TEST_F(DeviceManagerTest, AsksAmongSeveralDisksAndKeepsTheChoice) {
    AddSimDisk(Config(qvsim::Generation::K402, "2.10", "FIRST", "E-------"));
    AddSimDisk(Config(qvsim::Generation::K402, "2.10", "SECOND", "M-------"));
    g_answer = 1;
    ASSERT_TRUE(dm.SelectDevice(kVendor, kProduct)) << dm.GetError();
    ASSERT_EQ(2u, g_shown.size());
    EXPECT_EQ('E', g_shown[0].driveLetters[0]);
    EXPECT_EQ('M', g_shown[1].driveLetters[0]);
    EXPECT_EQ(1, dm.GetSelectedIndex());
    EXPECT_STREQ("SECOND", Info().serial);

    // Found again by its serial, also as the second disk of the list.
    SelectedDeviceInfo found = {};
    ASSERT_TRUE(dm.ReselectBySerial(kVendor, kProduct, "SECOND", found)) << dm.GetError();
    EXPECT_EQ(1, found.selectedIndex);
    EXPECT_EQ('M', found.entry.driveLetters[0]);
    EXPECT_EQ(1, found.wpMode);
    EXPECT_FALSE(dm.IsOpen());

    // Closing the choice is a failure, and leaves nothing selected.
    g_answer = -1;
    EXPECT_FALSE(dm.SelectDevice(kVendor, kProduct));
    EXPECT_EQ(kMsgNoDiskChosen, dm.GetError());
    EXPECT_EQ(-1, dm.GetSelectedIndex());
    EXPECT_STREQ("", Info().serial);
    EXPECT_FALSE(dm.IsOpen());
}

TEST_F(DeviceManagerTest, FailsWithoutIdentityOrDisk) {
    EXPECT_FALSE(dm.SelectDevice("", kProduct));
    EXPECT_EQ(kMsgNoIdentity, dm.GetError());
    EXPECT_FALSE(dm.SelectDevice(kVendor, kProduct));
    EXPECT_EQ(-1, dm.GetSelectedIndex());
    SelectedDeviceInfo found = {};
    EXPECT_FALSE(dm.ReselectBySerial(kVendor, kProduct, "SERIAL", found));
    EXPECT_EQ(kMsgNoDiskFound, dm.GetError());
    // A disk of the identity but another serial: not found, nothing selected.
    AddSimDisk(Config(qvsim::Generation::K402, "2.10", "OTHER", "E-------"));
    EXPECT_FALSE(dm.ReselectBySerial(kVendor, kProduct, "SERIAL", found));
    EXPECT_EQ(-1, dm.GetSelectedIndex());
    EXPECT_FALSE(dm.IsOpen());
}

// Selecting again while the selected disk does not answer for a moment: it is
// asked again, and kept while it is listed; only a disk that is no longer
// listed is dropped. The selection count advances exactly when the selection
// is made or dropped (a disk without a serial number included).
TEST_F(DeviceManagerTest, ASelectedDiskIsKeptWhileListed) {
    // The 95 line lists a disk only when it answers: there a disk busy for long is gone.
    const bool line95 = (::GetVersion() & 0x80000000u) != 0;
    const struct {
        const char* name;
        const char* serial;
        const char* selector;  // the commands that fail, or null
        int count;             // how many times
        bool listed;
        bool selects;               // SelectDevice succeeds
        const char* selectedAfter;  // the serial selected afterwards, or null for none
    } cases[] = {
        {"answers at once", "SERIAL-1", nullptr, 0, true, true, "SERIAL-1"},
        {"no serial number", "", nullptr, 0, true, true, ""},
        {"one failed command", "SERIAL-1", "any", 1, true, true, "SERIAL-1"},
        {"busy for long", "SERIAL-1", "mem-status", 1000, true, false, line95 ? nullptr : "SERIAL-1"},
        {"no longer listed", "SERIAL-1", nullptr, 0, false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AddSimDisk(Config(qvsim::Generation::K402, "2.10", c.serial, "E-------"));
        ASSERT_TRUE(dm.SelectDevice(kVendor, kProduct)) << dm.GetError();
        const unsigned before = dm.GetSelectionCount();
        if (c.selector) {
            qvsim::Fault fault;
            fault.selector = c.selector;
            fault.count = c.count;
            ASSERT_TRUE(Disk().ArmFault(fault));
        }
        if (!c.listed) ::SetEnvironmentVariableA("QRVL_SIM_DISKS", "");
        EXPECT_EQ(c.selects, dm.SelectDevice(kVendor, kProduct));
        Disk().ClearFaults();
        if (c.selectedAfter) {
            EXPECT_EQ(0, dm.GetSelectedIndex());
            EXPECT_STREQ(c.selectedAfter, Info().serial);
            EXPECT_EQ('E', dm.GetZoneDriveLetter(0));
        } else {
            EXPECT_EQ(-1, dm.GetSelectedIndex());
        }
        // Kept: the count stands, so that a command begun before goes on.
        const bool changed = c.selects || !c.selectedAfter;
        EXPECT_EQ(changed, dm.GetSelectionCount() != before);
        EXPECT_FALSE(dm.IsOpen());
        TearDown();
        dirs.clear();
        SetUp();
    }
}

// Every operation closes the disk on success and on failure; a leaked handle
// would run into the library's limit of open devices within twenty rounds.
TEST_F(DeviceManagerTest, NoOperationLeavesTheDiskOpen) {
    AddSimDisk(Config(qvsim::Generation::K402, "2.10", "SERIAL-1", "E-------"));
    ASSERT_TRUE(dm.SelectDevice(kVendor, kProduct)) << dm.GetError();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        int value = 0, a = 0, b = 0, c = 0;
        char hint[513] = {};
        EXPECT_TRUE(dm.GetTotalCap(value));
        EXPECT_GT(value, 0);
        EXPECT_TRUE(dm.CountZoneTypes(a, b, c));
        EXPECT_EQ(1, a + b + c);
        EXPECT_EQ(-1, dm.FindSecurityZone(&value));
        EXPECT_EQ(-1, dm.FindPrivateZone());
        EXPECT_TRUE(dm.GetWPMode(value));
        EXPECT_EQ(1, value);
        EXPECT_TRUE(dm.IsSelectedPresent());
        // Operations the disk refuses: no security zone to log in to or lock.
        EXPECT_FALSE(dm.Login(3, "secret"));
        EXPECT_FALSE(dm.Lock(3));
        EXPECT_FALSE(dm.GetHint(3, hint));
        EXPECT_FALSE(dm.ChangePin(3, "", "new", "hint"));
        EXPECT_FALSE(dm.IsOpen());
    }
}

TEST_F(DeviceManagerTest, SwitchesTheWriteProtection) {
    AddSimDisk(Config(qvsim::Generation::K402, "2.10", "SERIAL-1", "E-------"));
    ASSERT_TRUE(dm.SelectDevice(kVendor, kProduct)) << dm.GetError();
    EXPECT_TRUE(dm.HasWPMode());
    for (int on : {1, 0}) {
        SCOPED_TRACE(on);
        ASSERT_TRUE(dm.SetWP(on)) << dm.GetError();
        int protectedNow = -1;
        ASSERT_TRUE(dm.IsWriteProtected(protectedNow)) << dm.GetError();
        EXPECT_EQ(on, protectedNow);
        EXPECT_FALSE(dm.IsOpen());
    }
}

TEST_F(DeviceManagerTest, RefreshesByDriveLetter) {
    AddSimDisk(Config(qvsim::Generation::K402, "2.10", "FIRST", "E-------"));
    AddSimDisk(Config(qvsim::Generation::K402, "2.10", "SECOND", "M-------"));
    g_answer = 1;
    ASSERT_TRUE(dm.SelectDevice(kVendor, kProduct)) << dm.GetError();
    EXPECT_TRUE(dm.RefreshByDrive(kVendor, kProduct, 'E'));
    EXPECT_FALSE(dm.RefreshByDrive(kVendor, kProduct, 'Q'));
    EXPECT_EQ(1, dm.GetSelectedIndex());
    EXPECT_TRUE(dm.IsDriveInList('M'));
    EXPECT_FALSE(dm.IsDriveInList('Q'));
    DeviceListEntry entry = {};
    ASSERT_TRUE(dm.FindEntryByDrive('M', entry)) << dm.GetError();
    EXPECT_EQ('M', entry.driveLetters[0]);
    EXPECT_FALSE(dm.IsOpen());
}

namespace {

// A job on its own thread that holds the disk open across a wait, as the
// format holds it across the disk check: it opens the disk, lets the test
// in, and then still needs its handle.
struct HeldJob {
    CDeviceManager* dm = nullptr;
    HANDLE opened = nullptr;
    HANDLE go = nullptr;
    bool ok = false;
    int capacity = 0;
    static DWORD WINAPI Run(LPVOID param) {
        HeldJob& job = *static_cast<HeldJob*>(param);
        SelectedDeviceInfo info;
        job.dm->GetDeviceInfo(info);
        const bool open = job.dm->Open(info.entry);
        ::SetEvent(job.opened);
        ::WaitForSingleObject(job.go, INFINITE);
        job.ok = open && job.dm->CDeviceLibrary::GetTotalCap(job.capacity) && job.dm->Close();
        job.dm->Release();
        return 0;
    }
};

}  // namespace

// While the job's thread holds the disk, every call from another thread is
// refused as busy and leaves the job's handle and the selection alone; the
// job completes, and once it has ended the disk answers again.
TEST_F(DeviceManagerTest, AnotherThreadIsRefusedWhileTheJobHoldsTheDisk) {
    AddSimDisk(Config(qvsim::Generation::K402, "2.10", "SERIAL-1", "E-------"));
    ASSERT_TRUE(dm.SelectDevice(kVendor, kProduct)) << dm.GetError();
    const SelectedDeviceInfo before = Info();
    HeldJob job;
    job.dm = &dm;
    job.opened = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    job.go = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD id = 0;
    HANDLE thread = ::CreateThread(nullptr, 0, HeldJob::Run, &job, CREATE_SUSPENDED, &id);
    ASSERT_NE(nullptr, thread);
    ASSERT_TRUE(dm.Hold(thread, id));
    ::ResumeThread(thread);
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(job.opened, 30000));
    ClearLogs();

    int value = 0, a = 0, b = 0, c = 0;
    DeviceListEntry entry = {};
    // Each call returns whether it did what it asks; refused, it does nothing.
    const struct {
        const char* name;
        std::function<bool()> call;
    } calls[] = {
        {"IsWriteProtected", [&] { return dm.IsWriteProtected(value); }},
        {"IsSelectedPresent", [&] { return dm.IsSelectedPresent(); }},
        {"SelectDevice", [&] { return dm.SelectDevice(kVendor, kProduct); }},
        {"Reselect", [&] { return dm.Reselect(kVendor, kProduct); }},
        {"RefreshByDrive", [&] { return dm.RefreshByDrive(kVendor, kProduct, 'E'); }},
        {"Open", [&] { return dm.Open(before.entry); }},
        {"ProbeDevice", [&] { return dm.ProbeDevice(0, entry); }},
        {"CountZoneTypes", [&] { return dm.CountZoneTypes(a, b, c); }},
        {"GetTotalCap", [&] { return dm.GetTotalCap(value); }},
        {"SetWP", [&] { return dm.SetWP(1); }},
        {"Enumerate", [&] { return dm.Enumerate(kVendor, kProduct) > 0; }},
        {"ClearSelection",
         [&] {
             dm.ClearSelection();
             return dm.GetSelectedIndex() == -1;
         }},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        EXPECT_FALSE(call.call());
        EXPECT_EQ(kDeviceBusy, dm.GetError());
        EXPECT_TRUE(dm.IsOpen()) << "the job's handle stays";
        EXPECT_STREQ(before.serial, Info().serial);
        const SelectedDeviceInfo now = Info();
        EXPECT_EQ(0, std::memcmp(&before.entry, &now.entry, sizeof(before.entry)));
    }
    EXPECT_EQ(0, Commands()) << "nothing reached the disk from outside the job";

    ::SetEvent(job.go);
    dm.Join();
    EXPECT_TRUE(job.ok) << "the job completes with its handle";
    EXPECT_GT(job.capacity, 0);
    EXPECT_FALSE(dm.IsOpen());
    EXPECT_TRUE(dm.IsWriteProtected(value)) << dm.GetError();
    EXPECT_TRUE(dm.IsSelectedPresent());
    ::CloseHandle(thread);
    ::CloseHandle(job.opened);
    ::CloseHandle(job.go);
}
