// The application's disk figures on simulated disks whose zones carry the
// letters M: to P:, which the test session maps to folders, so that the free
// space comes from real drives.
#include <windows.h>

#include <cmath>
#include <cstring>

#include "TollvaneApp.h"
#include "device_fixture.h"

namespace {

ULONGLONG FreeOf(const char* drive) {
    ULARGE_INTEGER available = {}, total = {}, totalFree = {};
    return GetDiskFreeSpaceExA(drive, &available, &total, &totalFree) ? available.QuadPart : 0;
}

float MB(ULONGLONG bytes) {
    return static_cast<float>(bytes) / 1024 / 1024;
}

}  // namespace

class AppDeviceTest : public SimDeviceTest {
protected:
    void SetUp() override {
        SimDeviceTest::SetUp();
        lstrcpynA(app.Settings().vendorId, "USB-DISK", sizeof(app.Settings().vendorId));
        lstrcpynA(app.Settings().productId, "QUARVEL_FLASHUSB", sizeof(app.Settings().productId));
        ASSERT_TRUE(app.GetDeviceManager().LoadAndInit()) << app.GetLastErrorId();
    }
    // A disk with these zone types (0 normal, 1 security, 2 private) and letters, selected.
    void MakeDisk(const char* letters, std::initializer_list<unsigned char> types) {
        qvsim::DiskConfig config;
        config.letters = letters;
        AddSimDisk(config);
        ASSERT_TRUE(app.SelectDevice()) << app.GetLastErrorId();
        int capacity = 0;
        ASSERT_TRUE(app.GetTotalCap(capacity));
        ZoneInfoTable plan = {};
        for (unsigned char type : types) {
            plan.zones[plan.count].type = type;
            plan.zones[plan.count].size = 2u << 20;
            ++plan.count;
        }
        ASSERT_TRUE(app.FormatDisk(MakeFsOptions(), plan, nullptr, true, 0, NoProgress, 0))
            << app.GetLastErrorId();
        ASSERT_TRUE(app.SelectDevice()) << app.GetLastErrorId();
        app.GetDeviceInfo(info);
        ASSERT_EQ(static_cast<int>(types.size()), info.zones.count);
    }
    ULONGLONG Bytes(int zone) const {
        const ZoneInfoEntry& z = info.zones.zones[zone];
        return z.type == QV_ZONE_NORMAL ? z.size : static_cast<ULONGLONG>(z.size) + z.start;
    }

    CTollvaneApp app;
    SelectedDeviceInfo info = {};
    ULONGLONG total = 0, normal = 0, security = 0, privateBytes = 0, freeBytes = 0;
    float zoneMB[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// Without a disk the figures stay as they were and the selection's failure is recorded.
TEST_F(AppDeviceTest, NoDiskGivesNoFigures) {
    EXPECT_FALSE(app.SelectDevice());
    normal = 7;
    EXPECT_FALSE(app.GetDiskSpace(&total, &normal, &security, &privateBytes, &freeBytes, zoneMB));
    EXPECT_EQ(7u, normal);
    EXPECT_FLOAT_EQ(-1, zoneMB[0]);
    EXPECT_EQ(app.GetLastErrorId(), app.GetError());
    EXPECT_EQ(-1, app.GetSelectedIndex());
}

// Each security zone counts with its own size, and every drive adds its free space.
TEST_F(AppDeviceTest, SumsZonesAndFreeSpaceOfTheirDrives) {
    MakeDisk("MNO-----", {QV_ZONE_NORMAL, QV_ZONE_SECURITY, QV_ZONE_SECURITY});
    const ULONGLONG freeNow = FreeOf("M:");
    ASSERT_GT(freeNow, 0u) << "M: is not mapped: run the tests in a wine-run session";
    ASSERT_TRUE(app.GetDiskSpace(&total, &normal, &security, &privateBytes, &freeBytes, zoneMB));
    EXPECT_EQ(Bytes(0), normal);
    EXPECT_EQ(Bytes(1) + Bytes(2), security);
    EXPECT_EQ(0u, privateBytes);
    EXPECT_EQ(normal + security, total);
    EXPECT_FLOAT_EQ(MB(Bytes(0)), zoneMB[0]);
    EXPECT_FLOAT_EQ(MB(Bytes(0)) + MB(Bytes(1)), zoneMB[1]);
    EXPECT_FLOAT_EQ(MB(Bytes(0)) + MB(Bytes(1)) + MB(Bytes(2)), zoneMB[2]);
    EXPECT_FLOAT_EQ(-1, zoneMB[3]);
    // The three folders share one host file system, whose free space others may change meanwhile.
    const double drift = 512.0 * 1024 * 1024;
    EXPECT_NEAR(3.0 * freeNow, static_cast<double>(freeBytes), 3 * drift) << "free " << freeBytes;

    // The skinned dialogs' form: whole megabytes.
    int wholeMB[8] = {};
    ASSERT_TRUE(app.GetDiskSpace(nullptr, nullptr, &security, nullptr, nullptr, wholeMB));
    EXPECT_EQ(static_cast<int>(zoneMB[2]), wholeMB[2]);
    EXPECT_FALSE(app.GetDeviceManager().IsOpen());
}

// A private zone gets no boundary and no free space; a letter no drive answers
// to, or a zone without one, adds nothing (not the current drive's space).
TEST_F(AppDeviceTest, PrivateZonesAndMissingDrivesAddNoFreeSpace) {
    MakeDisk("Q-R-----", {QV_ZONE_NORMAL, QV_ZONE_SECURITY, QV_ZONE_PRIVATE});
    ASSERT_TRUE(app.GetDiskSpace(&total, &normal, &security, &privateBytes, &freeBytes, zoneMB));
    EXPECT_EQ(Bytes(2), privateBytes);
    EXPECT_EQ(normal + security + privateBytes, total);
    EXPECT_FLOAT_EQ(MB(Bytes(0)) + MB(Bytes(1)), zoneMB[1]);
    EXPECT_FLOAT_EQ(-1, zoneMB[2]);
    EXPECT_EQ(0u, freeBytes);
}

TEST_F(AppDeviceTest, ForwardsTheSelectedDisk) {
    MakeDisk("MN------", {QV_ZONE_NORMAL, QV_ZONE_SECURITY});
    EXPECT_TRUE(app.IsDevicePresent());
    EXPECT_TRUE(app.IsAnyDevicePresent());
    EXPECT_EQ(0, app.GetSelectedIndex());
    EXPECT_EQ(2, app.GetZoneCount());
    EXPECT_EQ(QV_ZONE_SECURITY, app.GetZoneEntry(1).type);
    EXPECT_EQ('N', app.GetZoneDriveLetter(1));
    EXPECT_STREQ(info.serial, app.GetSerialNumber());
    EXPECT_EQ(2, app.GetDeviceModel());  // revision 2.10
    EXPECT_EQ(1, app.FindSecurityZone());
    EXPECT_TRUE(app.RefreshByDrive('N'));
    EXPECT_TRUE(app.IsDriveInList('M'));
    app.ClearSelection();
    EXPECT_EQ(-1, app.GetSelectedIndex());
    EXPECT_FALSE(app.IsDevicePresent());
}
