// The golden command blocks as the device receives them: every operation runs through the NT-line
// transport, bound to the simulator's OS seam, on a fresh simulated disk of its generation, and the
// disk's command log is compared with what the golden table promises. The fake-seam tests see the
// request the transport built; this one sees the bytes, lengths and time-out that reached the disk,
// and the device's answer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SptiTransport.h"
#include "sim_disk.h"
#include "transport_golden_commands.h"

namespace {

using qvsim::DiskConfig;
using qvsim::Generation;
using qvsim::ImageStore;
using qvsim::LogLine;

// The disk a case runs on; every disk has three banks of 1024 blocks.
struct DiskSetup {
    const char* revision;
    int pagesPerBlock = 32;
    int flashType = 0;
    int badBank = -1, badBlock = -1;  // a block the factory found bad, when badBank >= 0
};

// One command log line as a case expects it. `cdb` is spaced hex of the leading bytes; the line
// must show exactly `length` bytes, the rest of the 16 being zero.
struct ExpectedLine {
    const char* cdb;
    int length;
    int direction;  // golden::kOut, kIn, kNone
    DWORD requested;
    DWORD delivered;
    long timeout;  // seconds
    const char* result;
};

using Call = std::function<int(CDeviceTransport&, DeviceRecord&, const DeviceListEntry&)>;

struct Case {
    std::string label;
    DiskSetup disk;
    Call call;
    int returns;
    std::vector<ExpectedLine> log;  // empty: nothing may reach the disk
};

// How a fresh disk answers each row of the golden table. The table's addresses are fixed: zones 2
// to 5 do not exist on a disk of one zone, and LBA 0x01020304 lies beyond every simulated disk, so
// those commands reach the device and are refused by it.
struct DiskAnswer {
    const char* name;
    const char* revision;
    const char* result;
    DWORD delivered;
    int returns;
    int pagesPerBlock;
};

const DiskAnswer kAnswers[] = {
    {"ReadMemoryStatus", golden::kK402, "ok", 11, 1, 32},
    {"ReadMemoryStatus", golden::kK403, "ok", 4, 1, 32},
    {"GetBadBlockMark", golden::kK402, "ok", 1, 1, 32},
    {"GetBadBlockMark x4", golden::kK402, "ok", 1, 1, 32},
    {"EndFormat", golden::kK402, "ok", 0, 1, 32},
    {"EraseBlock", golden::kK402, "ok", 0, 1, 32},
    {"UnlockZone", golden::kK402, "check", 0, 0, 32},
    {"CheckDisk", golden::kK402, "ok", 0, 1, 32},
    {"SetLED", golden::kK402, "ok", 0, 1, 32},
    {"ReadZoneSectors", golden::kK402, "check", 0, 0, 32},
    {"WriteZoneSectors", golden::kK402, "ok", 65536, 1, 32},
    {"ReadSpare", golden::kK402, "ok", 16, 1, 32},
    {"WriteSpare", golden::kK402, "ok", 16, 1, 32},
    {"ChangeMedia", golden::kK402, "check", 0, 0, 32},
    {"GetLockMode", golden::kK402, "check", 0, 0, 32},
    {"LockZone", golden::kK402, "check", 0, 0, 32},
    {"ReadVendorData", golden::kK402, "ok", 16, 1, 32},
    {"EnableWriteProtect", golden::kK402, "ok", 0, 1, 32},
    {"DisableWriteProtect", golden::kK402, "ok", 0, 1, 32},
    {"BlockFullCheck", golden::kK402, "ok", 0, 1, 32},
    {"IsHighSpeed", golden::kK403, "ok", 1, 1, 32},
    {"VendorCommandE3", golden::kK402, "ok", 0, 1, 32},
    {"VendorCommandE4", golden::kK402, "ok", 0, 1, 32},
    {"ReadStatusText", golden::kK401, "ok", 4, 1, 32},
    {"ReadMemoryStatus", golden::kK401, "ok", 4, 1, 32},
    {"GetBadBlockMark", golden::kK401, "ok", 1, 1, 32},
    {"WritePhysicalBlock", golden::kK401, "ok", 16384, 1, 32},  // a disk whose block is the row's 16 KB
    {"ReadPhysicalBlock", golden::kK401, "ok", 32768, 1, 64},   // and one of 32 KB
    {"EndFormat", golden::kK401, "ok", 0, 1, 32},
    {"SetBadBlock", golden::kK401, "ok", 0, 1, 32},
    {"UnlockZone", golden::kK401, "ok", 0, 1, 32},
    {"GetLockMode", golden::kK401, "ok", 1, 1, 32},
    {"ChangeMedia", golden::kK401, "ok", 0, 1, 32},
    {"ReadZoneSectors", golden::kK401, "check", 0, 0, 32},
    {"WriteZoneSectors", golden::kK401, "check", 0, 0, 32},
    {"ReadSectors", golden::kK402, "check", 0, 0, 32},
    {"ReadSectors", golden::kK401, "check", 0, 0, 32},
    {"WriteSectors", golden::kK402, "ok", 512, 1, 32},
    {"WriteSectors", golden::kK401, "ok", 512, 1, 32},
    {"ReadCapacity", golden::kK402, "ok", 8, 1, 32},
    {"ReadCapacity", golden::kK401, "ok", 8, 1, 32},
    {"ModeSenseWP", golden::kK402, "ok", 8, 1, 32},  // the device's mode data is 8 bytes long
    {"ModeSenseWP", golden::kK401, "ok", 8, 1, 32},
};

const char* DirName(int direction) {
    return direction == golden::kOut ? "out" : direction == golden::kIn ? "in" : "none";
}

// The log line the disk should have written, in the log's own form so that a failure shows
// expected and actual lines side by side.
std::string Format(const ExpectedLine& e) {
    const std::vector<BYTE> cdb = golden::CdbBytes(e.cdb);
    LogLine l;
    l.pid = GetCurrentProcessId();
    l.front = "nt";
    l.cdb = qvsim::HexBytes(cdb.data(), static_cast<size_t>(e.length));
    l.length = e.length;
    l.dir = DirName(e.direction);
    l.requested = e.requested;
    l.delivered = e.delivered;
    l.result = e.result;
    l.timeout = e.timeout;
    return qvsim::FormatLogLine(l);
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::string RowName(const GoldenCommand& row) {
    return std::string(row.name) + " @" + row.revision;
}

// One case per golden row, its single command as the row gives it.
std::vector<Case> GoldenCases() {
    std::vector<Case> cases;
    for (const GoldenCommand& row : golden::Table()) {
        const DiskAnswer* answer = nullptr;
        for (const DiskAnswer& a : kAnswers)
            if (std::strcmp(a.name, row.name) == 0 && std::strcmp(a.revision, row.revision) == 0) answer = &a;
        Case c;
        c.label = RowName(row);
        if (!answer) {
            ADD_FAILURE() << "no answer of the simulated disk is known for the golden row " << c.label;
            continue;
        }
        // Bytes beyond the NT length never reach the device: a row that has some is wrong.
        const std::vector<BYTE> cdb = golden::CdbBytes(row.cdb);
        for (int i = row.cdbLengthNt; i < 16; ++i)
            EXPECT_EQ(0, cdb[i]) << c.label << ": byte " << i << " lies beyond the NT length "
                                 << row.cdbLengthNt;
        c.disk.revision = row.revision;
        c.disk.pagesPerBlock = answer->pagesPerBlock;
        const auto call = row.call;
        c.call = [call](CDeviceTransport& t, DeviceRecord& d, const DeviceListEntry&) { return call(t, d); };
        c.returns = answer->returns;
        c.log.push_back({row.cdb, row.cdbLengthNt, row.direction, row.transferNt, answer->delivered,
                         static_cast<long>(row.timeoutNt), answer->result});
        cases.push_back(c);
    }
    return cases;
}

// The operations that are sequences of commands, and those that send nothing on a generation.
std::vector<Case> SequenceCases() {
    using golden::kIn;
    using golden::kNone;
    using golden::kOut;
    using T = CDeviceTransport;
    using R = DeviceRecord;
    using E = DeviceListEntry;
    BYTE* buffer = golden::g_buffer;
    const char* markRead = "F1 57 45 4E 44 02 01 02 03 00 00 01";
    const char* eraseBlock = "F1 57 45 4E 44 06 01 02 03";
    return {
        // A second-generation block write keeps the block's spare bytes (and below 3.0 the vendor
        // data), erases, then writes the chunks.
        {"WritePhysicalBlock 16 KB @2.10",
         {"2.10"},
         [=](T& t, R& d, const E&) { return t.WritePhysicalBlock(&d, 1, 0x0203, 16384, buffer); },
         1,
         {{markRead, 16, kIn, 1, 1, 2, "ok"},
          {"F1 57 45 4E 44 04 01 02 03 00 00 01", 16, kIn, 576, 576, 4, "ok"},
          {"F1 57 45 4E 44 12 0E 10 00 10", 16, kIn, 16, 16, 2, "ok"},
          {eraseBlock, 16, kNone, 0, 0, 2, "ok"},
          {"F1 57 45 4E 44 03 01 02 03 00 00 20", 16, kOut, 18432, 18432, 4, "ok"}}},
        {"WritePhysicalBlock 32 KB @3.10",
         {"3.10", 64},
         [=](T& t, R& d, const E&) { return t.WritePhysicalBlock(&d, 1, 0x0203, 32768, buffer); },
         1,
         {{markRead, 16, kIn, 1, 1, 2, "ok"},
          {"F1 57 45 4E 44 04 01 02 03 00 00 01", 16, kIn, 1024, 1024, 4, "ok"},
          {eraseBlock, 16, kNone, 0, 0, 2, "ok"},
          {"F1 57 45 4E 44 03 01 02 03 00 00 20", 16, kOut, 32768, 32768, 4, "ok"},
          {"F1 57 45 4E 44 03 01 02 03 20 00 20", 16, kOut, 32768, 32768, 4, "ok"}}},
        // Flash type 2 keeps the block's markers in its last page.
        {"WritePhysicalBlock 16 KB, flash type 2 @2.10",
         {"2.10", 32, 2},
         [=](T& t, R& d, const E&) { return t.WritePhysicalBlock(&d, 1, 0x0203, 16384, buffer); },
         1,
         {{markRead, 16, kIn, 1, 1, 2, "ok"},
          {"F1 57 45 4E 44 04 01 02 03 1F 00 01", 16, kIn, 576, 576, 4, "ok"},
          {"F1 57 45 4E 44 12 0E 10 00 10", 16, kIn, 16, 16, 2, "ok"},
          {eraseBlock, 16, kNone, 0, 0, 2, "ok"},
          {"F1 57 45 4E 44 03 01 02 03 00 00 20", 16, kOut, 18432, 18432, 4, "ok"}}},
        // A block marked bad is left alone: nothing after the mark.
        {"WritePhysicalBlock on a bad block @2.10",
         {"2.10", 32, 0, 1, 0x0203},
         [=](T& t, R& d, const E&) { return t.WritePhysicalBlock(&d, 1, 0x0203, 16384, buffer); },
         0,
         {{markRead, 16, kIn, 1, 1, 2, "ok"}}},
        {"ReadPhysicalBlock 32 KB @2.10",
         {"2.10", 64},
         [=](T& t, R& d, const E&) { return t.ReadPhysicalBlock(&d, 1, 0x0203, 32768, buffer); },
         1,
         {{"F1 57 45 4E 44 04 01 02 03 00 00 20", 16, kIn, 18432, 18432, 4, "ok"},
          {"F1 57 45 4E 44 04 01 02 03 20 00 20", 16, kIn, 18432, 18432, 4, "ok"}}},
        {"ReadPhysicalBlock 8 KB @3.10",
         {"3.10", 16},
         [=](T& t, R& d, const E&) { return t.ReadPhysicalBlock(&d, 1, 0x0203, 8192, buffer); },
         1,
         {{"F1 57 45 4E 44 04 01 02 03 00 00 10", 16, kIn, 16384, 16384, 4, "ok"}}},
        {"SetBadBlock @2.10",
         {"2.10"},
         [](T& t, R& d, const E&) { return t.SetBadBlock(&d, 1, 0x0203); },
         1,
         {{eraseBlock, 16, kNone, 0, 0, 2, "ok"},
          {"F1 57 45 4E 44 0E 01 02 03 00", 16, kOut, 16, 16, 2, "ok"}}},
        {"SetBadBlock, flash type 2 @2.10",
         {"2.10", 32, 2},
         [](T& t, R& d, const E&) { return t.SetBadBlock(&d, 1, 0x0203); },
         1,
         {{eraseBlock, 16, kNone, 0, 0, 2, "ok"},
          {"F1 57 45 4E 44 0E 01 02 03 1F", 16, kOut, 16, 16, 2, "ok"}}},
        {"IsWriteProtected @2.10",
         {"2.10"},
         [](T& t, R&, const E& e) {
             int p = -1;
             return t.IsWriteProtected(&e, &p) && p == 0;
         },
         1,
         {{"F1 57 45 4E 44 07", 16, kIn, 1, 1, 2, "ok"}}},
        // A fresh first-generation disk has zone 0 locked: unlock, sense, lock again.
        {"IsWriteProtected @1.50",
         {"1.50"},
         [](T& t, R&, const E& e) {
             int p = -1;
             return t.IsWriteProtected(&e, &p) && p == 0;
         },
         1,
         {{"FE", 16, kIn, 1, 1, 2, "ok"},
          {"F8", 16, kNone, 0, 0, 2, "ok"},
          {"5A 00 3F 00 00 00 00 00 C0 00", 16, kIn, 192, 8, 2, "ok"},
          {"F5", 16, kNone, 0, 0, 2, "ok"}}},

        // Nothing reaches the disk.
        {"IsHighSpeed @1.50", {"1.50"}, [](T& t, R& d, const E&) { return t.IsHighSpeed(&d); }, 0, {}},
        {"IsHighSpeed @2.50", {"2.50"}, [](T& t, R& d, const E&) { return t.IsHighSpeed(&d); }, 0, {}},
        {"MarkBadBlock @1.50",
         {"1.50"},
         [](T& t, R& d, const E&) { return t.MarkBadBlock(&d, 0, 1); },
         0,
         {}},
        {"ReadVendorData @1.50",
         {"1.50"},
         [=](T& t, R& d, const E&) { return t.ReadVendorData(&d, 1, 2, buffer); },
         0,
         {}},
        {"EraseBlock @1.50", {"1.50"}, [](T& t, R& d, const E&) { return t.EraseBlock(&d, 0, 1); }, 0, {}},
        {"ReadSpare @1.50",
         {"1.50"},
         [=](T& t, R& d, const E&) { return t.ReadSpare(&d, 0, 1, 0, buffer); },
         0,
         {}},
        {"WriteSpare @1.50",
         {"1.50"},
         [=](T& t, R& d, const E&) { return t.WriteSpare(&d, 0, 1, 0, buffer); },
         0,
         {}},
        {"CheckDisk @1.50", {"1.50"}, [](T& t, R& d, const E&) { return t.CheckDisk(&d, 0, 15); }, 0, {}},
        {"SetLED @1.50", {"1.50"}, [](T& t, R& d, const E&) { return t.SetLED(&d, 1, 1); }, 0, {}},
        {"LockZone @1.50", {"1.50"}, [](T& t, R& d, const E&) { return t.LockZone(&d, 0); }, 0, {}},
        {"VendorCommandE3 @1.50",
         {"1.50"},
         [](T& t, R& d, const E&) { return t.VendorCommandE3(&d); },
         0,
         {}},
        {"VendorCommandE4 @1.50",
         {"1.50"},
         [](T& t, R& d, const E&) { return t.VendorCommandE4(&d); },
         0,
         {}},
        {"BlockFullCheck @1.50",
         {"1.50"},
         [](T& t, R& d, const E&) { return t.BlockFullCheck(&d, 0, 1, golden::kPattern); },
         0,
         {}},
        {"EnableWriteProtect @1.50",
         {"1.50"},
         [](T& t, R& d, const E&) { return t.EnableWriteProtect(&d); },
         0,
         {}},
        {"DisableWriteProtect @1.99",
         {"1.99"},
         [](T& t, R& d, const E&) { return t.DisableWriteProtect(&d); },
         0,
         {}},
        {"ReadPhysicalBlock 64 KB @2.10",
         {"2.10", 128},
         [=](T& t, R& d, const E&) { return t.ReadPhysicalBlock(&d, 1, 0x0203, 65536, buffer); },
         0,
         {}},
        {"WritePhysicalBlock 64 KB @3.10",
         {"3.10", 128},
         [=](T& t, R& d, const E&) { return t.WritePhysicalBlock(&d, 1, 0x0203, 65536, buffer); },
         0,
         {}},
        {"ReadZoneSectors 65537 bytes @2.10",
         {"2.10"},
         [=](T& t, R& d, const E&) { return t.ReadZoneSectors(&d, 0, 0, 65537, buffer); },
         0,
         {}},
    };
}

// The transport alone, without the library around it. Its one-second pause after E4 leaves no
// trace in the log; it is skipped.
class GoldenCommandLogTest : public SimDiskTest {
protected:
    GoldenCommandLogTest() : SimDiskTest("golden", kNoWait) {}

    bool CreateDisk(const DiskSetup& setup) {
        DiskConfig config;
        config.gen = IsSecondGeneration(setup.revision) ? Generation::K402 : Generation::K401;
        config.revision = setup.revision;
        config.banks = 3;  // the table addresses banks 1 and 2
        config.pagesPerBlock = setup.pagesPerBlock;
        config.flashType = setup.flashType;
        if (setup.badBank >= 0) config.factoryBad.insert({setup.badBank, setup.badBlock});
        config.letters = "E";
        std::string error;
        if (!ImageStore::Create(dir, config, true, &error)) {
            ADD_FAILURE() << error;
            return false;
        }
        return ImageStore(dir).ClearLog();
    }

    // The record of the open disk as the core keeps it after reading the geometry.
    static void Describe(const DiskSetup& setup, DeviceRecord* d) {
        std::snprintf(d->revision, sizeof d->revision, "%.4s", setup.revision);
        d->memStatus.bankCount = 3;
        d->memStatus.flashType = static_cast<unsigned char>(setup.flashType);
        for (int i = 0; i < 3; ++i)
            d->memStatus.banks[i] = FlashBankInfo{512, setup.pagesPerBlock, 1024};
        d->blockSize = setup.pagesPerBlock * 512;
        d->systemBlock = -1;
        d->tempSystemBlock = -1;
    }

    std::vector<std::string> ActualLog() const {
        std::vector<std::string> lines;
        for (const LogLine& line : Log())
            lines.push_back(qvsim::FormatLogLine(line));
        return lines;
    }
};

TEST_F(GoldenCommandLogTest, EveryOperationReachesTheDiskAsTheTableSays) {
    std::vector<Case> cases = GoldenCases();
    const std::vector<Case> sequences = SequenceCases();
    cases.insert(cases.end(), sequences.begin(), sequences.end());

    CSptiTransport spti;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (!CreateDisk(c.disk)) continue;
        DeviceListEntry entry = {};
        entry.driveLetters[0] = 'E';
        entry.hostId = -1;
        entry.targetId = -1;
        std::snprintf(entry.revision, sizeof entry.revision, "%.4s", c.disk.revision);
        std::unique_ptr<DeviceRecord> device(new DeviceRecord());
        ASSERT_EQ(1, spti.OpenDevice(device.get(), &entry));
        Describe(c.disk, device.get());

        const int returned = c.call(spti, *device, entry);
        const std::vector<std::string> actual = ActualLog();
        spti.CloseDevice(device.get());

        std::vector<std::string> expected;
        for (const ExpectedLine& line : c.log)
            expected.push_back(Format(line));
        EXPECT_EQ(Lines(expected), Lines(actual));
        EXPECT_EQ(c.returns, returned);
    }
}

}  // namespace
