// Zone images on a simulated disk with [normal, private]: a byte-exact round trip,
// files that must never reach the disk, and saves that must leave no file behind.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DeviceManager.h"
#include "device_fixture.h"

namespace {

const char kSerial[] = "0123456789";
const unsigned kPrivate = 5 * kUnit;  // one full transfer and a rest

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

class ZoneImageTest : public SimDeviceTest {
protected:
    void SetUp() override {
        SimDeviceTest::SetUp();
        AddSimDisk(qvsim::DiskConfig());
        ASSERT_TRUE(dm.LoadAndInit()) << dm.GetError();
        ASSERT_TRUE(dm.SelectDevice(kVendor, kProduct)) << dm.GetError();
        int capacity = 0;
        ASSERT_TRUE(dm.GetTotalCap(capacity));
        ZoneInfoTable plan = {};
        plan.count = 2;
        plan.zones[0].size = static_cast<unsigned>(capacity);
        plan.zones[1].type = QV_ZONE_PRIVATE;
        plan.zones[1].size = kPrivate;
        ASSERT_TRUE(dm.Format(MakeFsOptions(), plan, nullptr, true, 0, NoProgress, 0)) << dm.GetError();
        written = dm.GetWrittenZoneTable();
        ASSERT_TRUE(dm.SelectDevice(kVendor, kProduct)) << dm.GetError();
        pattern.resize(kPrivate);
        for (size_t i = 0; i < pattern.size(); ++i)
            pattern[i] = static_cast<char>((i * 7 + i / 512) & 0xFF);
        FillPrivate(pattern);
        image = scratch / "zones.img";
    }
    void TearDown() override {
        DeleteFileA(image.c_str());
        SimDeviceTest::TearDown();
    }
    bool WithDisk(bool write, std::string& data) {
        SelectedDeviceInfo info;
        dm.GetDeviceInfo(info);
        if (!dm.Open(info.entry)) return false;
        bool ok = true;
        for (unsigned done = 0; ok && done < kPrivate; done += kUnit)
            ok = write ? dm.WriteSecByZone(1, done / 512, kUnit, &data[done])
                       : dm.ReadSecByZone(1, done / 512, kUnit, &data[done]);
        dm.Close();
        return ok;
    }
    void FillPrivate(std::string data) { ASSERT_TRUE(WithDisk(true, data)) << dm.GetError(); }
    std::string PrivateData() {
        std::string data(kPrivate, '\0');
        EXPECT_TRUE(WithDisk(false, data)) << dm.GetError();
        return data;
    }
    bool Save(const std::string& path) {
        return dm.SaveZoneImage(kVendor, kProduct, kSerial, written, path.c_str());
    }
    bool Restore(const ZoneInfoTable& table) {
        return dm.RestoreZoneImage(kVendor, kProduct, kSerial, table, image.c_str());
    }

    CDeviceManager dm;
    ZoneInfoTable written = {};
    std::string pattern;
    std::string image;
};

TEST_F(ZoneImageTest, RoundTripIsByteExact) {
    ASSERT_TRUE(Save(image)) << dm.GetError();
    const std::string file = ReadFileBytes(image);
    ASSERT_EQ(229 + kPrivate, file.size());
    EXPECT_EQ(pattern, file.substr(229));
    ZoneImageHeader header = {};
    ASSERT_TRUE(dm.ReadZoneImageHeader(header, image.c_str()));
    EXPECT_EQ(1, header.count);
    EXPECT_EQ(1, header.zoneNumbers[0]);
    EXPECT_EQ(static_cast<int>(kPrivate), header.sizes[0]);
    EXPECT_STREQ(kSerial, header.serial);

    FillPrivate(std::string(kPrivate, '\0'));
    ASSERT_TRUE(Restore(written)) << dm.GetError();
    EXPECT_EQ(pattern, PrivateData());
    EXPECT_FALSE(dm.IsOpen());
}

// Each file is refused before anything is written to the disk.
TEST_F(ZoneImageTest, RefusesHostileImagesBeforeWriting) {
    ASSERT_TRUE(Save(image)) << dm.GetError();
    const std::string good = ReadFileBytes(image);
    auto with = [&](size_t offset, const void* bytes, size_t n) {
        std::string f = good;
        f.replace(offset, n, static_cast<const char*>(bytes), n);
        return f;
    };
    const int minusOne = -1, huge = 0x7FFFFFFF, two = 2;
    const unsigned char zero = 0, many = 200, twoSlots = 2;
    ZoneInfoTable small = written;
    small.zones[1].size = kPrivate - kUnit;
    ZoneInfoTable none = written;
    none.zones[1].type = QV_ZONE_NORMAL;
    // The header's checks, on copies without a checksum record (as an earlier version
    // saved them); then one byte changed in a copy with its record.
    std::string damaged = good;
    damaged[229 + kPrivate / 2] ^= 0x01;
    const struct Case {
        const char* name;
        std::string file;
        ZoneInfoTable table;
        int error;
        bool record = false;
    } cases[] = {
        {"empty", "", written, kMsgZoneImageEmpty},
        {"100 bytes", good.substr(0, 100), written, kMsgZoneImageEmpty},
        {"count 0", with(156, &zero, 1), written, kMsgZoneImageUnreadable},
        {"count 200", with(156, &many, 1), written, kMsgZoneImageUnreadable},
        {"one byte short", good.substr(0, good.size() - 1), written, kMsgZoneImageShort},
        {"size beyond the file", with(193, &huge, 4), written, kMsgZoneImageShort},
        {"size -1", with(193, &minusOne, 4), written, kMsgZoneImageShort},
        {"another serial", with(26, "9876543210", 10), written, kMsgZoneImageOtherDisk},
        {"target too small", good, small, kMsgPrivateZoneSmall},
        {"no private zone", good, none, kMsgNoPrivateZone},
        {"second slot without a target",
         with(156, &twoSlots, 1)
             .replace(161, 4, reinterpret_cast<const char*>(&two), 4)
             .replace(197, 4, "\0\0\0\0", 4),
         written, kMsgNoPrivateZone},
        {"one byte changed", damaged, written, kMsgZoneImageDamaged, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(image, good);
        ASSERT_TRUE(WriteZoneImageRecord(image.c_str()));
        if (!c.record) DeleteZoneImage(image.c_str());
        WriteFileBytes(image, c.file);
        ClearLogs();
        EXPECT_FALSE(Restore(c.table));
        EXPECT_EQ(c.error, dm.GetError());
        EXPECT_EQ(0, CountK402(Disk().Log(), 0x0C));
        EXPECT_FALSE(dm.IsOpen());
    }
    EXPECT_EQ(pattern, PrivateData());
}

TEST_F(ZoneImageTest, ARestoreThatReadsBackOtherDataFails) {
    ASSERT_TRUE(Save(image)) << dm.GetError();
    qvsim::Fault corrupt;
    corrupt.selector = "read-zone";
    corrupt.kind = qvsim::FaultKind::Corrupt;
    ASSERT_TRUE(Disk().ArmFault(corrupt));
    EXPECT_FALSE(Restore(written));
    EXPECT_NE(0, dm.GetError());
    EXPECT_FALSE(dm.IsOpen());
}

TEST_F(ZoneImageTest, AFailedSaveLeavesNoFile) {
    // A disk that fails a read.
    Arm("read-zone", 0, 2);
    EXPECT_FALSE(Save(image));
    EXPECT_NE(0, dm.GetError());
    EXPECT_FALSE(Exists(image));
    EXPECT_FALSE(dm.IsOpen());
    Disk().ClearFaults();

    // A read that returns other data without an error: the second read differs.
    qvsim::Fault corrupt;
    corrupt.selector = "read-zone";
    corrupt.kind = qvsim::FaultKind::Corrupt;
    ASSERT_TRUE(Disk().ArmFault(corrupt));
    EXPECT_FALSE(Save(image));
    EXPECT_EQ(kMsgZoneReadTwice, dm.GetError());
    EXPECT_FALSE(Exists(image));
    EXPECT_FALSE(dm.IsOpen());
    Disk().ClearFaults();

    // A folder that cannot be written.
    const std::string nowhere = scratch / "missing\\zones.img";
    EXPECT_FALSE(Save(nowhere));
    EXPECT_EQ(kMsgZoneImageFile, dm.GetError());
    EXPECT_FALSE(Exists(nowhere));

    // No private zone in the table: nothing to save, no file.
    ZoneInfoTable none = written;
    none.zones[1].type = QV_ZONE_NORMAL;
    EXPECT_FALSE(dm.SaveZoneImage(kVendor, kProduct, kSerial, none, image.c_str()));
    EXPECT_FALSE(Exists(image));
    EXPECT_FALSE(dm.IsOpen());
}
