// The binder against a missing library, stand-ins that lack an entry point or
// record their calls, and the simulated QrvlLibX.dll beside this program.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "DeviceLibrary.h"
#include "ProgramPath.h"
#include "device_fixture.h"

namespace {

std::string WinPath(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path[0] == '\\' ? "Z:" + path : path;
}

std::string FakeLog() {
    char buffer[4096] = {};
    GetEnvironmentVariableA("QV_FAKELIB_LOG", buffer, sizeof(buffer));
    return buffer;
}

ZoneInfoTable Plan(std::initializer_list<std::pair<int, unsigned>> zones) {
    ZoneInfoTable t = {};
    for (const auto& z : zones) {
        t.zones[t.count].type = static_cast<unsigned char>(z.first);
        t.zones[t.count].size = z.second;
        ++t.count;
    }
    return t;
}

}  // namespace

// Where the library file comes from decides what loading records, what gets
// called and when the module goes away.
TEST(DeviceBinding, LoadsOnlyACompleteLibraryAndInitialisesItOnce) {
    struct Case {
        const char* name;
        std::string dir;
        bool loads;
        int error;
        const char* afterLoad;
        const char* afterDestruction;
    };
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const Case cases[] = {
        {"no library file", std::string(temp), false, kMsgLibraryLoad, "", ""},
        // The entry points found stay bound, so the binder's end still winds the library down.
        {"one entry point missing", WinPath(QV_FAKELIB_MISSING_DIR), false, kMsgLibraryEntryPoint, "",
         "UninitLibrary;detach;"},
        {"complete", WinPath(QV_FAKELIB_DIR), true, 0, "InitLibrary;", "InitLibrary;UninitLibrary;detach;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetEnvironmentVariableA("QV_FAKELIB_LOG", "");
        std::string dir = c.dir;
        if (dir.back() != '\\') dir += '\\';
        SetProgramPath((dir + "Tollvane.exe").c_str());
        const std::string library = dir + "QrvlLibX.dll";
        {
            CDeviceLibrary lib;
            EXPECT_EQ(c.loads, lib.LoadAndInit());
            EXPECT_EQ(c.error, lib.GetError());
            EXPECT_EQ(c.afterLoad, FakeLog());
            // A library that failed to bind stays loaded until the binder goes.
            EXPECT_EQ(c.error != kMsgLibraryLoad, GetModuleHandleA(library.c_str()) != nullptr);
        }
        EXPECT_EQ(c.afterDestruction, FakeLog());
        EXPECT_EQ(nullptr, GetModuleHandleA(library.c_str()));
        SetProgramPath("");
    }
    SetEnvironmentVariableA("QV_FAKELIB_LOG", nullptr);
}

TEST(DeviceBinding, UnloadWithoutModuleSucceeds) {
    CDeviceLibrary lib;
    EXPECT_TRUE(lib.FreeLibraryModule());
    // Unbound, every wrapper refuses instead of calling through a null pointer.
    DeviceListEntry entry = {};
    EXPECT_EQ(0, lib.Enumerate("USB-DISK", "QUARVEL_FLASHUSB"));
    EXPECT_EQ(kMsgLibraryEntryPoint, lib.GetError());
    EXPECT_FALSE(lib.Open(entry));
    EXPECT_EQ(kMsgLibraryEntryPoint, lib.GetError());
    EXPECT_FALSE(lib.ResetDevice());
}

class SimLibraryTest : public SimDeviceTest {
protected:
    void SetUp() override {
        SimDeviceTest::SetUp();
        ASSERT_TRUE(lib.LoadAndInit()) << lib.GetError();
    }
    void TearDown() override {
        if (lib.IsOpen()) lib.Close();
        SimDeviceTest::TearDown();
    }
    // Lists the disks and opens the first.
    void OpenFirst() {
        ASSERT_GE(lib.Enumerate("USB-DISK", "QUARVEL_FLASHUSB"), 1) << lib.GetError();
        DeviceListEntry entry = {};
        ASSERT_TRUE(lib.ProbeDevice(0, entry)) << lib.GetError();
        ASSERT_TRUE(lib.Open(entry)) << lib.GetError();
    }
    CDeviceLibrary lib;
};

TEST_F(SimLibraryTest, ListsProbesAndRefusesEntriesWithTheRightWord) {
    // No disk: none found (the 95 line's listing fails outright without an adapter).
    EXPECT_GE(0, lib.Enumerate("USB-DISK", "QUARVEL_FLASHUSB"));
    AddSimDisk(qvsim::DiskConfig());
    ASSERT_EQ(1, lib.Enumerate("USB-DISK", "QUARVEL_FLASHUSB"));
    DeviceListEntry entry = {};
    ASSERT_TRUE(lib.ProbeDevice(0, entry)) << lib.GetError();
    EXPECT_STREQ("USB-DISK", entry.vendor);
    EXPECT_STREQ("QUARVEL_FLASHUSB", entry.product);
    EXPECT_FALSE(lib.IsOpen());

    // An entry the library does not know: Open says "no device", ProbeDevice the library's word.
    DeviceListEntry unknown = {};
    strcpy(unknown.vendor, "NOBODY");
    EXPECT_FALSE(lib.Open(unknown));
    EXPECT_EQ(kMsgNoDeviceHandle, lib.GetError());
    EXPECT_FALSE(lib.ProbeDevice(5, entry));
    EXPECT_NE(0, lib.GetError());
    EXPECT_NE(kMsgNoDeviceHandle, lib.GetError());
    EXPECT_FALSE(lib.IsOpen());

    // Without an open disk nothing reaches the library.
    int value = 0;
    lib.SetError(0);
    EXPECT_FALSE(lib.GetTotalCap(value));
    EXPECT_EQ(kMsgNoDeviceHandle, lib.GetError());
}

TEST_F(SimLibraryTest, FitsTheZoneBeforeThePrivateZonesOrTheLast) {
    AddSimDisk(qvsim::DiskConfig());
    OpenFirst();
    int capacity = 0;
    ASSERT_TRUE(lib.GetTotalCap(capacity));
    const unsigned C = static_cast<unsigned>(capacity), U = 16384, P = 8 * U;
    struct Case {
        const char* name;
        ZoneInfoTable in;
        int fitted;     // index of the zone that changes, -1 none
        unsigned size;  // its new size
    } cases[] = {
        {"private at 1", Plan({{0, C}, {2, P}}), 0, C - P},
        {"private at 2", Plan({{0, 4 * U}, {1, C}, {2, P}}), 1, C - 4 * U - P},
        {"private at 3", Plan({{0, 4 * U}, {1, 4 * U}, {0, C}, {2, P}}), 2, C - 8 * U - P},
        {"two private zones", Plan({{0, C}, {2, P}, {2, P}}), 0, C - 2 * P},
        {"no private zone, one unit over", Plan({{0, 4 * U}, {1, C - 4 * U + U}}), 1, C - 4 * U},
        {"within the capacity", Plan({{0, C - P}, {2, P}}), -1, 0},
        {"private zone first", Plan({{2, C}, {0, P}}), -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZoneInfoTable t = c.in;
        ASSERT_TRUE(lib.FitZonesToCapacity(t)) << lib.GetError();
        for (int i = 0; i < t.count; ++i)
            EXPECT_EQ(i == c.fitted ? c.size : c.in.zones[i].size, t.zones[i].size) << "zone " << i;
    }
    // No room left for the zone that gives way: refused, the table unchanged.
    for (ZoneInfoTable t : {Plan({{0, U}, {2, C}}), Plan({{0, C}, {0, U / 2}, {2, C - U / 2}})}) {
        const ZoneInfoTable before = t;
        lib.SetError(0);
        EXPECT_FALSE(lib.FitZonesToCapacity(t));
        EXPECT_EQ(kMsgNoCapacity, lib.GetError());
        EXPECT_EQ(0, memcmp(&before, &t, sizeof t));
    }
}

TEST_F(SimLibraryTest, RefusedPlansSendNoCommand) {
    AddSimDisk(qvsim::DiskConfig());
    OpenFirst();
    const unsigned U = 16384;
    const struct {
        const char* name;
        ZoneInfoTable plan;
    } cases[] = {
        {"a zone of type 3", Plan({{0, 64 * U}, {3, 64 * U}})},
        {"a private zone not last", Plan({{2, 64 * U}, {0, 64 * U}})},
        {"no zone", Plan({})},
        {"a zero size", Plan({{0, 64 * U}, {1, 0}})},
        {"nine zones",
         [] {
             ZoneInfoTable t = Plan({{0, 64 * U}});
             t.count = 9;
             return t;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLogs();
        ZoneInfoTable plan = c.plan;
        bool written = true;
        EXPECT_FALSE(lib.Format(MakeFsOptions(), plan, nullptr, true, 0, NoProgress, 0, &written));
        EXPECT_FALSE(written);
        EXPECT_EQ(kMsgNoCapacity, lib.GetError());
        EXPECT_EQ(0, Commands());
    }
}

TEST_F(SimLibraryTest, RoundsTheWrittenSizesToTheAllocationUnit) {
    AddSimDisk(qvsim::DiskConfig());
    OpenFirst();
    int capacity = 0;
    ASSERT_TRUE(lib.GetTotalCap(capacity));
    ZoneInfoTable plan = Plan({{0, 5000000}, {0, static_cast<unsigned>(capacity) - 5000000 - 16384}});
    ASSERT_TRUE(lib.Format(MakeFsOptions(), plan, nullptr, true, 0, NoProgress, 0)) << lib.GetError();
    EXPECT_EQ(5000000u, plan.zones[0].size);
    EXPECT_EQ(4997120u, lib.GetWrittenZoneTable().zones[0].size);
}

// A format goes on past a zone that fails, then reports that zone's word, and
// says the new layout is on the disk so that saved private zones can go back.
TEST_F(SimLibraryTest, FormatReportsAFailedZoneAfterFormattingTheRest) {
    AddSimDisk(qvsim::DiskConfig());
    for (bool fault : {false, true}) {
        SCOPED_TRACE(fault ? "MakeFS of zone 0 fails" : "all zones succeed");
        OpenFirst();
        int capacity = 0;
        ASSERT_TRUE(lib.GetTotalCap(capacity));
        const unsigned security = 4u << 20;
        ZoneInfoTable plan = Plan({{0, static_cast<unsigned>(capacity) - security}, {1, security}});
        ZonePasswordBlock passwords[2] = {};
        strcpy(passwords[1].newPassword, "secret12");
        memset(passwords[1].hint, 'h', 512);
        // The first write of the format's file systems goes to zone 0.
        if (fault) Arm("write-zone", 0, 1);
        bool written = false;
        const bool ok = lib.Format(MakeFsOptions(), plan, passwords, true, 0, NoProgress, 0, &written);
        EXPECT_EQ(!fault, ok) << lib.GetError();
        if (fault) {
            EXPECT_NE(0, lib.GetError());
        }
        EXPECT_TRUE(written);
        lib.Close();

        // Zone 1 got its file system and its password either way.
        OpenFirst();
        ZoneInfoTable read = {};
        ASSERT_TRUE(lib.GetZoneInfo(read));
        ASSERT_EQ(2, read.count);
        EXPECT_EQ(1, read.zones[1].type);
        char hint[513] = {};
        ASSERT_TRUE(lib.GetHint(1, hint)) << lib.GetError();
        EXPECT_EQ(std::string(512, 'h'), hint);
        int unlocked = -1;
        EXPECT_FALSE(lib.Login(1, "wrong"));
        ASSERT_TRUE(lib.Login(1, "secret12")) << lib.GetError();
        ASSERT_TRUE(lib.GetLockMode(1, unlocked));
        EXPECT_EQ(1, unlocked);
        ASSERT_TRUE(lib.Lock(1));
        ASSERT_TRUE(lib.GetLockMode(1, unlocked));
        EXPECT_EQ(0, unlocked);
        lib.Close();
        Disk().ClearFaults();
    }
}
