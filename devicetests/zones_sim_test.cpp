// The zone, security, sector and device-state exports against simulated disks: what the
// device does with the layout, the passwords and the locks the library gives it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Library.h"
#include "sim_disk.h"
#include "byte_compare.h"
#include "flash_units.h"

namespace {

using qvsim::DiskConfig;
using qvsim::FaultKind;
using qvsim::Generation;
using qvsim::ImageStore;

class SimZonesTest : public SimDiskTest {
protected:
    SimZonesTest() : SimDiskTest("zones", kLibrary | kNoWait) {}

    void CreateDisk(Generation gen, const char* revision) { SimDiskTest::CreateDisk(gen, revision, "EF"); }
    int Open(const char* revision) { return OpenDisk("EF", revision); }

    int LockMode(int h, int zone) {
        int locked = -1;
        EXPECT_EQ(1, Qv02_GetCurLockMode(h, zone, &locked)) << std::hex << Qv02_GetLastError();
        return locked;
    }
};

// Bytes whose run differs from one 512-byte sector to the next.
std::vector<BYTE> SectorMarkedBytes(size_t n, unsigned seed) {
    std::vector<BYTE> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<BYTE>((i * 31 + seed) ^ (i >> 9));
    return v;
}

TEST_F(SimZonesTest, PartitionLogInMoveSectorsLockAndReset) {
    CreateDisk(Generation::K402, "2.10");
    int h = Open("2.10");
    ZoneInfoTable table = {};
    table.count = 2;
    table.zones[0].size = 64 * kBlock;
    table.zones[1].type = QV_ZONE_SECURITY;
    table.zones[1].size = 32 * kBlock;
    ASSERT_EQ(1, Qv02_SetZoneInfo(h, &table)) << std::hex << Qv02_GetLastError();
    ASSERT_EQ(1, Qv02_UpdateParam(h));  // the device takes the new layout and locks its security zone
    EXPECT_EQ(1, LockMode(h, kSecure));

    // The empty password of a new layout opens the zone.
    ASSERT_EQ(1, Qv02_Login(h, kSecure, ""));
    EXPECT_EQ(0, LockMode(h, kSecure));

    // 64 KB into the last sectors of zone 0 and the first of zone 1: each stays in its zone.
    const std::vector<BYTE> a = SectorMarkedBytes(65536, 1), b = SectorMarkedBytes(65536, 2);
    const unsigned zone0Sectors = 64 * kBlock / 512;
    ASSERT_EQ(1, Qv02_WriteSecByZone(h, 0, zone0Sectors - 128, 65536, a.data()))
        << std::hex << Qv02_GetLastError();
    ASSERT_EQ(1, Qv02_WriteSecByZone(h, kSecure, 0, 65536, b.data())) << std::hex << Qv02_GetLastError();
    std::vector<BYTE> back(65536);
    ASSERT_EQ(1, Qv02_ReadSecByZone(h, 0, zone0Sectors - 128, 65536, back.data()));
    EXPECT_TRUE(BytesEqual(a, back));
    ASSERT_EQ(1, Qv02_ReadSecByZone(h, kSecure, 0, 65536, back.data()));
    EXPECT_TRUE(BytesEqual(b, back));
    EXPECT_EQ(0, Qv02_ReadSecByZone(h, 0, zone0Sectors - 127, 65536, back.data()));
    EXPECT_EQ(0x1002, Qv02_GetLastError());

    // A changed password holds across a close; a wrong one unlocks nothing.
    ASSERT_EQ(1, Qv02_ChangePin(h, kSecure, "", "s3cret", "the usual"));
    ASSERT_EQ(1, Qv02_LockDevice(h, kSecure));
    EXPECT_EQ(1, LockMode(h, kSecure));
    ASSERT_EQ(1, Qv02_CloseDevice(h));
    h = Open("2.10");
    ClearLog();
    EXPECT_EQ(0, Qv02_Login(h, kSecure, "s3cre"));
    EXPECT_EQ(0x1604, Qv02_GetLastError());
    EXPECT_TRUE(Log().empty()) << "a wrong password reaches the device";
    EXPECT_EQ(1, LockMode(h, kSecure));
    char hint[QV_HINT_LEN];
    ASSERT_EQ(1, Qv02_GetHint(h, kSecure, hint));
    EXPECT_STREQ("the usual", hint);
    ASSERT_EQ(1, Qv02_Login(h, kSecure, "s3cret"));
    EXPECT_EQ(0, LockMode(h, kSecure));

    // A reset restarts the USB device: it reads its system block again and relocks.
    ASSERT_EQ(1, Qv02_ResetDevice(h));
    EXPECT_EQ(0, Qv02_GetLastError());
    EXPECT_EQ(1, LockMode(h, kSecure));

    // Refreshing a zone changes its medium; a zone the disk lacks sends nothing.
    ClearLog();
    EXPECT_EQ(1, Qv02_RefreshWindow(h, kSecure));
    ASSERT_EQ(1u, Log().size());
    EXPECT_EQ("F157454E440F01", Log()[0].cdb.substr(0, 14));
    ClearLog();
    EXPECT_EQ(0, Qv02_RefreshWindow(h, 5));
    EXPECT_EQ(0x902, Qv02_GetLastError());
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(1, LockMode(h, kSecure));  // the reopened volume still reaches the disk
}

TEST_F(SimZonesTest, SoftwareWriteProtectionReachesTheListedDrive) {
    CreateDisk(Generation::K402, "2.02");
    int h = Open("2.02");
    // The mode byte is the maker's: set it as a maker's tool would, and let the device load it.
    DeviceRecord* device = FindDevice(h);
    auto setMode = [&](BYTE mode) {
        device->info.SetByte(InfoK402::kWpMode, mode);
        ASSERT_TRUE(SyncDeviceInfo(device, kSyncHostToDevice));
        ASSERT_EQ(1, Qv02_UpdateParam(h));
    };
    int mode = -1;
    setMode(0);
    ASSERT_EQ(1, Qv02_GetWPMode(h, &mode));
    EXPECT_EQ(0, mode);
    EXPECT_EQ(0, Qv02_SetWP(h, 1));
    EXPECT_EQ(0x1E03, Qv02_GetLastError());  // the hardware switch decides

    setMode(1);
    ASSERT_EQ(1, Qv02_GetWPMode(h, &mode));
    EXPECT_EQ(1, mode);

    DeviceListEntry entry = {};
    entry.driveLetters[0] = 'E';
    entry.hostId = entry.targetId = -1;
    strcpy(entry.revision, "2.02");
    for (int on : {1, 0}) {
        SCOPED_TRACE(on);
        ASSERT_EQ(1, Qv02_SetWP(h, on)) << std::hex << Qv02_GetLastError();
        int isProtected = -1;
        ASSERT_EQ(1, Qv02_IsWP(&entry, &isProtected)) << std::hex << Qv02_GetLastError();
        EXPECT_EQ(on, isProtected != 0);
    }
}

// The manager polls the write protection of a first-generation disk every second; the poll
// must not leave its security zone open, even when the mode page cannot be read.
TEST_F(SimZonesTest, FirstGenerationPollLeavesTheZoneLocked) {
    CreateDisk(Generation::K401, "1.10");
    int h = Open("1.10");
    ZoneInfoTable table = {};
    ZoneInfoTable current = {};
    ASSERT_EQ(1, Qv02_GetZoneInfo(h, &current));
    int capacity = 0;
    ASSERT_EQ(1, Qv02_GetTotalCap(h, &capacity));
    table.count = 1;
    table.zones[0].type = QV_ZONE_SECURITY;
    table.zones[0].size = static_cast<unsigned>(capacity) / kBlock * kBlock;
    ASSERT_EQ(1, Qv02_SetZoneInfo(h, &table)) << std::hex << Qv02_GetLastError();
    ASSERT_EQ(1, Qv02_UpdateParam(h));
    EXPECT_EQ(1, LockMode(h, 0));

    DeviceListEntry entry = {};
    entry.driveLetters[0] = 'E';
    entry.hostId = entry.targetId = -1;
    strcpy(entry.revision, "1.10");
    int isProtected = -1;
    ASSERT_EQ(1, Qv02_IsWP(&entry, &isProtected)) << std::hex << Qv02_GetLastError();
    EXPECT_EQ(0, isProtected);
    EXPECT_EQ(1, LockMode(h, 0));

    Arm("mode-sense", FaultKind::Fail);
    EXPECT_EQ(0, Qv02_IsWP(&entry, &isProtected));
    EXPECT_EQ(0xB03, Qv02_GetLastError());
    EXPECT_EQ(1, LockMode(h, 0));

    // Logging in and out on the first generation.
    ASSERT_EQ(1, Qv02_Login(h, 0, ""));
    EXPECT_EQ(0, LockMode(h, 0));
    ASSERT_EQ(1, Qv02_LockDevice(h, 0));
    EXPECT_EQ(1, LockMode(h, 0));
}

}  // namespace
