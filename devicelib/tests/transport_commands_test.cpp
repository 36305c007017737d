// The command blocks of every operation, as they reach the pass-through call on the NT line and as
// the shared command set hands them to a line's send path (the 95 line's lengths and time-outs).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "CommandSetTransport.h"
#include "SptiTransport.h"
#include "transport_fake_device.h"
#include "transport_golden_commands.h"

namespace {

// A line whose send path only records: what the shared command set gives every line.
class CCapturingLine : public CCommandSetTransport {
public:
    // Both overrides that record append here, so one operation should leave exactly one entry,
    // which the test then reads as sent[0].
    std::vector<DeviceCommand> sent;
    // This operation takes a bare handle and ids instead of a record, so it has its own override
    // and records the command itself; without that the F0 row would leave nothing to compare.
    int ReadStatusText(HANDLE, int, int, char*) override {
        sent.push_back(CommandSet::StatusText());
        return 1;
    }
    // No row of the golden table calls these four, so fixed results are enough.
    int EnumDevices(const char*, const char*, const char*, const char*, DeviceList*) override { return 0; }
    int EnumSupportedDevices(const char*, DeviceList*) override { return 0; }
    int OpenDevice(DeviceRecord*, const DeviceListEntry*) override { return 1; }
    int CloseDevice(DeviceRecord*) override { return 1; }

protected:
    // Reports success without touching the data pointer, so a caller's output buffer keeps
    // whatever it held; only the command is worth checking afterwards.
    int Send(DeviceRecord*, const DeviceCommand& command, void*) override {
        sent.push_back(command);
        return 1;
    }
};

// The revision is part of the label because one operation can have several rows: "ReadMemoryStatus
// @2.10" and "ReadMemoryStatus @3.10" expect different transfer lengths.
std::string RowName(const GoldenCommand& row) {
    return std::string(row.name) + " @" + row.revision;
}

TEST(TransportCommands, EveryOperationReachesThePassThroughAsItsGoldenBlock) {
    CFakeDeviceSeam seam;
    // Declared after the seam so that it is destroyed first: the platform seam is back in place
    // before the fake one goes away.
    CSeamScope scope(&seam);
    CSptiTransport spti;
    for (const auto& row : golden::Table()) {
        SCOPED_TRACE(RowName(row));
        // The seam outlives the rows, so the previous row's request has to go before the count
        // below means anything.
        seam.seen.clear();
        auto device = MakeRecord(row.revision);
        row.call(spti, *device);
        // Fails on an extra command as well as on a missing one, and stops the test before seen[0]
        // is read from an empty list.
        ASSERT_EQ(1u, seam.seen.size());
        const SeenRequest& r = seam.seen[0];
        // Both sides cover all 16 bytes, so a stray value after the row's listed bytes fails too.
        EXPECT_EQ(CdbHex(golden::CdbBytes(row.cdb).data()), r.CdbHex());
        EXPECT_EQ(row.cdbLengthNt, r.cdbLength);
        EXPECT_EQ(row.direction, r.direction);
        EXPECT_EQ(row.transferNt, r.transferLength);
        EXPECT_EQ(row.timeoutNt, r.timeout);
        EXPECT_EQ(CFakeDeviceSeam::Volume('E'), r.volume);
    }
}

TEST(TransportCommands, TheSharedCommandSetCarriesThe95LineLengthsAndTimeOuts) {
    for (const auto& row : golden::Table()) {
        SCOPED_TRACE(RowName(row));
        // A new line for each row starts with an empty list, so nothing needs clearing here.
        CCapturingLine line;
        auto device = MakeRecord(row.revision);
        row.call(line, *device);
        ASSERT_EQ(1u, line.sent.size());
        const DeviceCommand& c = line.sent[0];
        EXPECT_EQ(CdbHex(golden::CdbBytes(row.cdb).data()), CdbHex(c.cdb));
        EXPECT_EQ(row.cdbLength95, c.cdbLength95);
        EXPECT_EQ(row.direction, c.direction);
        EXPECT_EQ(row.transfer95, c.transferLength);
        EXPECT_EQ(row.timeout95, c.timeout95);
    }
    // The listings' inquiry has no operation of its own yet.
    const DeviceCommand inquiry = CommandSet::Inquiry();
    // Built directly because no row can call it. The fifth byte, 0x24, is the 36 bytes expected as
    // the transfer length below.
    EXPECT_EQ(CdbHex(golden::CdbBytes("12 00 00 00 24 00").data()), CdbHex(inquiry.cdb));
    EXPECT_EQ(16, inquiry.cdbLengthNt);
    EXPECT_EQ(6, inquiry.cdbLength95);
    EXPECT_EQ(36u, inquiry.transferLength);
    EXPECT_EQ(2u, inquiry.timeoutNt);
    EXPECT_EQ(1000u, inquiry.timeout95);
}

TEST(TransportCommands, OperationsWithoutAFirstGenerationFormSendNothingThere) {
    CFakeDeviceSeam seam;
    CSeamScope scope(&seam);
    CSptiTransport t;
    BYTE buffer[16] = {};
    const struct {
        const char* name;
        const char* revision;
        // The revision picks the refusal: 1.99 sits just below the second generation, and
        // IsHighSpeed is refused even at 2.50 although the table sends it at 3.10.
        std::function<int(DeviceRecord&)> call;
    } cases[] = {
        {"IsHighSpeed", "1.50", [&](DeviceRecord& d) { return t.IsHighSpeed(&d); }},
        {"IsHighSpeed", "2.50", [&](DeviceRecord& d) { return t.IsHighSpeed(&d); }},
        {"MarkBadBlock", "1.50", [&](DeviceRecord& d) { return t.MarkBadBlock(&d, 0, 1); }},
        {"ReadVendorData", "1.50", [&](DeviceRecord& d) { return t.ReadVendorData(&d, 1, 2, buffer); }},
        {"EraseBlock", "1.50", [&](DeviceRecord& d) { return t.EraseBlock(&d, 0, 1); }},
        {"ReadSpare", "1.50", [&](DeviceRecord& d) { return t.ReadSpare(&d, 0, 1, 0, buffer); }},
        {"WriteSpare", "1.50", [&](DeviceRecord& d) { return t.WriteSpare(&d, 0, 1, 0, buffer); }},
        {"CheckDisk", "1.50", [&](DeviceRecord& d) { return t.CheckDisk(&d, 0, 15); }},
        {"SetLED", "1.50", [&](DeviceRecord& d) { return t.SetLED(&d, 1, 1); }},
        {"LockZone", "1.50", [&](DeviceRecord& d) { return t.LockZone(&d, 0); }},
        {"VendorCommandE3", "1.50", [&](DeviceRecord& d) { return t.VendorCommandE3(&d); }},
        {"VendorCommandE4", "1.50", [&](DeviceRecord& d) { return t.VendorCommandE4(&d); }},
        {"BlockFullCheck", "1.50",
         [&](DeviceRecord& d) { return t.BlockFullCheck(&d, 0, 1, golden::kPattern); }},
        {"EnableWriteProtect", "1.50", [&](DeviceRecord& d) { return t.EnableWriteProtect(&d); }},
        {"DisableWriteProtect", "1.99", [&](DeviceRecord& d) { return t.DisableWriteProtect(&d); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " @" + c.revision);
        seam.seen.clear();
        auto device = MakeRecord(c.revision);
        // The result and the empty list are checked together, since a call could return 0 after
        // having sent something.
        EXPECT_EQ(0, c.call(*device));
        EXPECT_TRUE(seam.seen.empty());
    }
}

TEST(TransportCommands, FirstGenerationZoneCommandsAreTheSameForEveryZone) {
    CFakeDeviceSeam seam;
    CSeamScope scope(&seam);
    CSptiTransport t;
    auto device = MakeRecord("1.50");
    for (int zone = 0; zone < 8; ++zone) {
        int locked = 0;
        t.UnlockZone(device.get(), zone);
        t.GetLockMode(device.get(), zone, &locked);
        t.ChangeMedia(device.get(), zone);
    }
    // Eight zones times three commands; this also guarantees that entries 0 to 2 exist for the
    // loop below.
    ASSERT_EQ(24u, seam.seen.size());
    // Compares each request with its counterpart from zone 0: entry 7, GetLockMode of zone 2, is
    // held against entry 1.
    for (size_t i = 3; i < seam.seen.size(); ++i)
        EXPECT_EQ(seam.seen[i % 3].CdbHex(), seam.seen[i].CdbHex());
}

TEST(TransportCommands, SetBadBlockOnTheSecondGenerationErasesAndMarksTheInformationPage) {
    CFakeDeviceSeam seam;
    CSeamScope scope(&seam);
    CSptiTransport t;
    for (int flashType : {0, 2}) {
        SCOPED_TRACE(flashType);
        seam.seen.clear();
        auto device = MakeRecord("2.10", 16384, flashType);
        // Block 0x0203 travels high byte first, as 02 03 after the 01, in both commands.
        ASSERT_EQ(1, t.SetBadBlock(device.get(), 1, 0x0203));
        ASSERT_EQ(2u, seam.seen.size());
        EXPECT_EQ(CdbHex(golden::CdbBytes("F1 57 45 4E 44 06 01 02 03").data()), seam.seen[0].CdbHex());
        // The last byte is the page: type 2 uses the last page, 16384 / 512 - 1 = 31 = 0x1F, and
        // type 0 uses page 0.
        const char* spareWrite =
            flashType == 2 ? "F1 57 45 4E 44 0E 01 02 03 1F" : "F1 57 45 4E 44 0E 01 02 03 00";
        EXPECT_EQ(CdbHex(golden::CdbBytes(spareWrite).data()), seam.seen[1].CdbHex());
        EXPECT_EQ(std::vector<BYTE>(16, 0xF0), seam.seen[1].dataOut);
    }
}

TEST(TransportCommands, ReadSpareOfFlashType2ReadsTheLastPage) {
    CFakeDeviceSeam seam;
    CSeamScope scope(&seam);
    CSptiTransport t;
    auto device = MakeRecord("2.10", 8192, 2);
    BYTE spare[16];
    // Page 0 is asked for, yet the page sent must be the last one of the block.
    t.ReadSpare(device.get(), 0, 9, 0, spare);
    ASSERT_EQ(1u, seam.seen.size());
    EXPECT_EQ(15, seam.seen[0].cdb[9]);  // 16 pages per 8 KB block
}

}  // namespace
