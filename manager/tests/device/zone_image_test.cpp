// Zone images on a simulated disk with [normal, private]: a byte-exact round trip,
// files that must never reach the disk, and saves that must leave no file behind.
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CopyRecord.h"
#include "DeviceManager.h"
#include "JournalFiles.h"
#include "device_fixture.h"

namespace {

// Checks how the private zone of a disk is saved to a file and restored, and the journal that
// records the steps of such a copy. ZoneImageTest formats a simulated disk, fills the private zone
// with a known pattern and compares files, zone data and error numbers after each call.
// CopyRecordTest needs no disk: it writes a record file, damages single bytes or makes the flush
// fail, and reads back which step is in force. ZoneCopyValidatorTest feeds headers and file
// lengths straight to the validator. The number 229 used throughout is the length of the header in
// front of the zone data.
const char kSerial[] = "0123456789";
const unsigned kPrivate = 5 * kUnit;  // one full transfer and a rest

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// Each test starts with the pattern in zone 1 and the device selected but closed. Save and Restore
// open it themselves, which is why tests check IsOpen afterwards, also on the refused paths.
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
        // Zone 0 asks for the whole capacity although zone 1 takes kPrivate as well. The tests
        // therefore work with the table Format reports as written, not with this plan.
        plan.zones[0].size = static_cast<unsigned>(capacity);
        plan.zones[1].type = QV_ZONE_PRIVATE;
        plan.zones[1].size = kPrivate;
        ASSERT_TRUE(dm.Format(MakeFsOptions(), plan, nullptr, true, 0, NoProgress, 0)) << dm.GetError();
        written = dm.GetWrittenZoneTable();
        ASSERT_TRUE(dm.SelectDevice(kVendor, kProduct)) << dm.GetError();
        pattern.resize(kPrivate);
        // i * 7 alone repeats every 256 bytes, which would make all sectors alike. The term i /
        // 512 shifts each sector by one: byte 0 is 0, byte 512 is (3584 + 1) & 0xFF = 1.
        // Neighbouring sectors that are swapped or written twice thus show up; the pattern comes
        // round again after 256 sectors.
        for (size_t i = 0; i < pattern.size(); ++i)
            pattern[i] = static_cast<char>((i * 7 + i / 512) & 0xFF);
        FillPrivate(pattern);
        image = scratch / "zones.img";
    }
    void TearDown() override {
        DeleteFileA(image.c_str());
        SimDeviceTest::TearDown();
    }
    // Moves the zone in steps of kUnit bytes, with the start given in sectors of 512. The buffer
    // must hold kPrivate bytes in both directions, as its size is not checked. The first failing
    // step ends the loop, and the device is still closed, so a failure here does not disturb a
    // later IsOpen check.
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
    // Takes a copy because WithDisk wants a writable buffer even for writing. The assertion leaves
    // this method alone; the caller runs on with the failure recorded.
    void FillPrivate(std::string data) { ASSERT_TRUE(WithDisk(true, data)) << dm.GetError(); }
    std::string PrivateData() {
        std::string data(kPrivate, '\0');
        EXPECT_TRUE(WithDisk(false, data)) << dm.GetError();
        return data;
    }
    bool Save(const std::string& path) {
        return dm.SaveZoneImage(kVendor, kProduct, kSerial, written, path.c_str());
    }
    // The table is a parameter, so a test can offer a layout that differs from the one on the
    // disk.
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
    // The file is the header followed by the raw zone bytes, with nothing behind them.
    ASSERT_EQ(229 + kPrivate, file.size());
    EXPECT_EQ(pattern, file.substr(229));
    ZoneImageHeader header = {};
    ASSERT_TRUE(dm.ReadZoneImageHeader(header, image.c_str()));
    // The table has two zones but the header counts the private one alone. Its number is the index
    // in the table, 1, not its place among the private zones.
    EXPECT_EQ(1, header.count);
    EXPECT_EQ(1, header.zoneNumbers[0]);
    EXPECT_EQ(static_cast<int>(kPrivate), header.sizes[0]);
    EXPECT_STREQ(kSerial, header.serial);

    // Without this the old pattern would still be on the disk, and a restore that wrote nothing
    // would pass.
    FillPrivate(std::string(kPrivate, '\0'));
    ASSERT_TRUE(Restore(written)) << dm.GetError();
    EXPECT_EQ(pattern, PrivateData());
    EXPECT_FALSE(dm.IsOpen());
}

// Each file is refused before anything is written to the disk.
TEST_F(ZoneImageTest, RefusesHostileImagesBeforeWriting) {
    ASSERT_TRUE(Save(image)) << dm.GetError();
    const std::string good = ReadFileBytes(image);
    // Overwrites n bytes of a copy of the good file without changing its length. The offsets used
    // below are 26 for the serial, 156 for the one-byte count, 161 for the second zone number, and
    // 193 and 197 for the first and second size.
    auto with = [&](size_t offset, const void* bytes, size_t n) {
        std::string f = good;
        f.replace(offset, n, static_cast<const char*>(bytes), n);
        return f;
    };
    const int minusOne = -1, huge = 0x7FFFFFFF, two = 2;
    // The count is a single byte in the file, so these are single bytes too; the zone numbers and
    // sizes are four-byte integers.
    const unsigned char zero = 0, many = 200, twoSlots = 2;
    // These two tables leave the file sound and make the target wrong: one private zone is a unit
    // too short, the other table has no private zone left.
    ZoneInfoTable small = written;
    small.zones[1].size = kPrivate - kUnit;
    ZoneInfoTable none = written;
    none.zones[1].type = QV_ZONE_NORMAL;
    // The header's checks, on copies without a checksum record (as an earlier version
    // saved them); then one byte changed in a copy with its record.
    std::string damaged = good;
    damaged[229 + kPrivate / 2] ^= 0x01;
    // In the row of the second slot, count becomes 2, the second zone number 2 and its size 0. The
    // sizes still add up to the file's length, so the refusal has to come from the table, which
    // ends at zone 1.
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
        // The record is made from the good file before the row's bytes replace it. With the record
        // kept, the changed byte no longer agrees with it; the other rows delete it, so that their
        // own check is the one that refuses.
        WriteFileBytes(image, good);
        ASSERT_TRUE(WriteZoneImageRecord(image.c_str()));
        if (!c.record) DeleteZoneImage(image.c_str());
        WriteFileBytes(image, c.file);
        // Cleared after the files are prepared, so the count below covers this restore alone.
        ClearLogs();
        EXPECT_FALSE(Restore(c.table));
        EXPECT_EQ(c.error, dm.GetError());
        EXPECT_EQ(0, CountK402(Disk().Log(), 0x0C));
        EXPECT_FALSE(dm.IsOpen());
    }
    // Read once after the loop: no row may have changed the zone.
    EXPECT_EQ(pattern, PrivateData());
}

TEST_F(ZoneImageTest, ARestoreThatReadsBackOtherDataFails) {
    ASSERT_TRUE(Save(image)) << dm.GetError();
    // Armed after the save, which reads the zone as well. The writes are left alone, so the
    // restore can fail only by reading back what it wrote.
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
    // Each part below must meet its own fault, not one left from the part before.
    Disk().ClearFaults();

    // A read that returns other data without an error: the second read differs.
    qvsim::Fault corrupt;
    corrupt.selector = "read-zone";
    corrupt.kind = qvsim::FaultKind::Corrupt;
    ASSERT_TRUE(Disk().ArmFault(corrupt));
    EXPECT_FALSE(Save(image));
    // The corrupted read reports success. The save notices it because it reads the data a second
    // time and compares.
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

// ---------------------------------------------------------------------------
// The copy's record: two slots, each step into the older one and flushed.

namespace {

// A binding that fails the flush of every record write from the n-th on.
int g_flushesLeft = -1;
BOOL FailingFlush(HANDLE file) {
    if (g_flushesLeft == 0) return FALSE;
    if (g_flushesLeft > 0) --g_flushesLeft;
    return DefaultJournalFileOps().flush(file);
}

class CopyRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, dir);
        // The process id keeps test programs that run side by side apart. A file left from an
        // earlier run is deleted, since Create refuses a path that exists.
        path = std::string(dir) + "qvrecord" + std::to_string(::GetCurrentProcessId()) + ".crc";
        ::DeleteFileA(path.c_str());
        record.phase = kCopySaving;
        record.number = 7;
        strcpy(record.serial, kSerial);
        record.savedTable.count = 2;
        record.savedTable.zones[1].type = QV_ZONE_PRIVATE;
        record.savedTable.zones[1].size = kPrivate;
    }
    void TearDown() override {
        // The default operations come back first, so a test that stopped early does not hand the
        // failing flush to Close or to the next test. The journal closes before its file is
        // deleted.
        SetJournalFileOps(nullptr);
        journal.Close();
        ::DeleteFileA(path.c_str());
    }
    // Opens the file by itself instead of asking the journal, so it shows what another program
    // would read, even while the journal holds the record.
    CopyRecord Read() {
        CopyRecord read;
        EXPECT_TRUE(ReadCopyRecord(path.c_str(), read));
        return read;
    }

    std::string path;
    CopyRecord record;
    CCopyJournal journal;
};

}  // namespace

TEST_F(CopyRecordTest, EachStepIsReadBackAndATornStepLeavesTheOneBefore) {
    ASSERT_TRUE(journal.Create(path.c_str(), record));
    EXPECT_EQ(kCopyRecordSize, ReadFileBytes(path).size()) << "full size from the start";
    EXPECT_EQ(kCopySaving, Read().phase);
    EXPECT_EQ(7u, Read().number);
    EXPECT_STREQ(kSerial, Read().serial);
    EXPECT_EQ(kPrivate, Read().savedTable.zones[1].size);

    // Starting from the current record keeps the serial, number and table; a fresh CopyRecord
    // would blank them. The sequence is left alone, as Write counts it up.
    CopyRecord saved = journal.Current();
    saved.phase = kCopySaved;
    saved.sealed = 1;
    saved.length = 229 + kPrivate;
    saved.crc = 0xDEADBEEF;
    ASSERT_TRUE(journal.Write(saved));
    ASSERT_TRUE(journal.SetPhase(kCopyFormatBegun));
    CopyRecord now = Read();
    EXPECT_EQ(kCopyFormatBegun, now.phase);
    // Create wrote step 1, Write step 2 and SetPhase step 3. SetPhase changed the phase and
    // carried the checksum and length over.
    EXPECT_EQ(3u, now.sequence);
    EXPECT_EQ(0xDEADBEEFu, now.crc);
    EXPECT_EQ(229u + kPrivate, now.length);

    // The step in force torn (one byte of its slot changed, as a power loss can leave
    // it): the reader falls back to the step before, never to nothing.
    journal.Close();
    std::string bytes = ReadFileBytes(path);
    bytes[40] ^= 0x20;  // sequence 3 lives in the first slot
    WriteFileBytes(path, bytes);
    EXPECT_EQ(kCopySaved, Read().phase);
    // The second slot holds step 2, the last one readable. With it damaged too, the read must fail
    // rather than return a blank record as if it were valid.
    bytes[kCopyRecordSlot + 40] ^= 0x20;
    WriteFileBytes(path, bytes);
    CopyRecord none;
    EXPECT_FALSE(ReadCopyRecord(path.c_str(), none)) << "both slots torn";
}

TEST_F(CopyRecordTest, AFailedFlushKeepsTheStepBeforeAndAnExistingRecordIsNeverOverwritten) {
    ASSERT_TRUE(journal.Create(path.c_str(), record));
    JournalFileOps failing = DefaultJournalFileOps();
    failing.flush = FailingFlush;
    // The very next flush fails. Create has already run with the default operations, so step 1 is
    // on the disk.
    g_flushesLeft = 0;
    SetJournalFileOps(&failing);
    // The job takes the step as not made (nothing destructive follows it); the next
    // step goes into the same slot.
    EXPECT_FALSE(journal.SetPhase(kCopySaved));
    EXPECT_EQ(kCopySaving, journal.Current().phase);
    SetJournalFileOps(nullptr);
    ASSERT_TRUE(journal.SetPhase(kCopyFormatBegun));
    EXPECT_EQ(kCopyFormatBegun, Read().phase);
    // The failed step used up no number: Create is 1 and this step is 2.
    EXPECT_EQ(2u, Read().sequence);

    CCopyJournal second;
    EXPECT_FALSE(second.Create(path.c_str(), record)) << "CREATE_NEW";
    // One program per copy: while the job holds its record, others read it but do not write it.
    EXPECT_FALSE(second.Open(path.c_str()));
    EXPECT_EQ(kCopyFormatBegun, Read().phase);
    journal.Close();
    EXPECT_TRUE(second.Open(path.c_str()));
}

// The one validator of a copy's shape, one row per way a file can be wrong.
struct ValidatorRow {
    const char* name;
    int count;
    int zones[2];
    int sizes[2];
    long long extra;  // bytes of the file beyond what the header says
    bool withLayout;
    int expected;
};

class ZoneCopyValidatorTest : public ::testing::TestWithParam<ValidatorRow> {};

TEST_P(ZoneCopyValidatorTest, RefusesEveryCopyASaveDoesNotWrite) {
    const ValidatorRow& row = GetParam();
    ZoneImageHeader header = {};
    header.count = static_cast<uint8_t>(row.count);
    long long sum = 0;
    for (int k = 0; k < 2; ++k) {
        header.zoneNumbers[k] = row.zones[k];
        header.sizes[k] = row.sizes[k];
        // Slots at or beyond count do not add to the length. With "one byte shorter" the validator
        // gets 229 + kPrivate - 1.
        if (k < row.count) sum += row.sizes[k];
    }
    // Zones 1 and 2 are private and hold kPrivate bytes each. A copy of kPrivate + kUnit for zone
    // 1 agrees with its own header and is still refused as too large.
    ZoneInfoTable layout = {};
    layout.count = 3;
    layout.zones[1].type = QV_ZONE_PRIVATE;
    layout.zones[1].size = kPrivate;
    layout.zones[2].type = QV_ZONE_PRIVATE;
    layout.zones[2].size = kPrivate;
    EXPECT_EQ(row.expected,
              ValidateZoneCopy(header, 229 + sum + row.extra, row.withLayout ? &layout : nullptr));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ZoneCopyValidatorTest,
    ::testing::Values(
        ValidatorRow{"sound", 1, {1, 0}, {kPrivate, 0}, 0, true, 0},
        ValidatorRow{"two zones", 2, {1, 2}, {kPrivate, kUnit}, 0, true, 0},
        ValidatorRow{"one zone of size 0", 1, {1, 0}, {0, 0}, 0, false, kMsgZoneImageShort},
        ValidatorRow{"a second zone of size 0", 2, {1, 2}, {kPrivate, 0}, 0, true, kMsgZoneImageShort},
        ValidatorRow{"no zone", 0, {0, 0}, {0, 0}, 0, false, kMsgZoneImageUnreadable},
        ValidatorRow{"zone numbers falling", 2, {2, 1}, {kUnit, kUnit}, 0, false, kMsgZoneImageUnreadable},
        ValidatorRow{
            "a zone number beyond the table", 1, {8, 0}, {kUnit, 0}, 0, false, kMsgZoneImageUnreadable},
        ValidatorRow{
            "one byte longer than its header says", 1, {1, 0}, {kPrivate, 0}, 1, false, kMsgZoneImageShort},
        ValidatorRow{"one byte shorter", 1, {1, 0}, {kPrivate, 0}, -1, false, kMsgZoneImageShort},
        ValidatorRow{
            "larger than its zone", 1, {1, 0}, {kPrivate + kUnit, 0}, 0, true, kMsgPrivateZoneSmall}),
    [](const ::testing::TestParamInfo<ValidatorRow>& info) {
        // The framework accepts only letters, digits and underscores in a test name, so "two
        // zones" becomes "two_zones". Rows must still differ after this change, as duplicate names
        // are refused.
        std::string name = info.param.name;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });
