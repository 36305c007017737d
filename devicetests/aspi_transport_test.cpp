// The 95 line's send path: the requests the ASPI layer is handed, what counts as success, requests
// that do not come back, and a system without the layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "AspiTransport.h"
#include "Listing.h"
#include "CommandSet.h"
#include "listing_seam.h"
#include "transport_golden_commands.h"

namespace {

// Sends requests through CAspiTransport to a listing seam that plays the ASPI layer, then checks
// what the seam recorded. Each test starts with a new seam and one simulated disk at host 2,
// target 5, and makes its own transport in the test body, after the seam is in place. Requests,
// waits, aborts and module releases collect in the seam, so a test that loops over cases clears
// them before each one. Faults armed on the disk, and settings on the seam, decide how a request
// ends.
class AspiTest : public ::testing::Test {
protected:
    // The seam is declared before the scope because the scope takes its address. Members are
    // destroyed in reverse order, so the scope ends while the seam still exists.
    CListingSeam seam;
    CSeamScope scope{&seam};

    qvsim::MemoryDisk& disk;

    // Plug runs in the initializer list, after the seam and scope above are built. At can be
    // called this early because it is static and reads no member.
    AspiTest() : disk(seam.Plug(At(2, 5))) {}
    static ListedDisk At(int host, int target) {
        ListedDisk where;
        where.host = host;
        where.target = target;
        return where;
    }
    // A record that can be reached by host and target alone, since its volume handle is invalid.
    // The ids are narrowed to a byte, which keeps 16 as 16, so the range test below still sees a
    // value above 15.
    std::unique_ptr<DeviceRecord> Record(const char* revision = "2.10", int host = 2, int target = 5) {
        auto record = MakeRecord(revision);
        record->volume = INVALID_HANDLE_VALUE;
        record->hostId = static_cast<uint8_t>(host);
        record->targetId = static_cast<uint8_t>(target);
        return record;
    }
};

TEST_F(AspiTest, EveryOperationReachesTheLayerAsItsGoldenBlockWithThe95LineLengths) {
    CAspiTransport transport;
    seam.completeByEvent = true;  // so that every request is waited for, with its own wait
    for (const auto& row : golden::Table()) {
        SCOPED_TRACE(std::string(row.name) + " @" + row.revision);
        // Requests and waits of the row before would otherwise be counted here, and the exact
        // comparisons below would fail.
        seam.srbs.clear();
        seam.waits.clear();
        auto record = Record(row.revision);
        row.call(transport, *record);
        // Stops the test unless there is exactly one request, because the next line takes element
        // 0.
        ASSERT_EQ(1u, seam.srbs.size());
        const SeenSrb& s = seam.srbs[0];
        // Only the command's own bytes are handed over; the rest of the request's area stays 0.
        std::vector<BYTE> expected = golden::CdbBytes(row.cdb);
        // With a row length of 10, for example, bytes 10 to 15 of the expected block become 0 and
        // all 16 bytes are still compared.
        std::fill(expected.begin() + row.cdbLength95, expected.end(), 0);
        EXPECT_EQ(expected, std::vector<BYTE>(s.r.cdb, s.r.cdb + 16));
        EXPECT_EQ(row.cdbLength95, s.r.cdbLength);
        EXPECT_EQ(row.direction, s.r.direction);
        const BYTE direction = row.direction == golden::kIn    ? SRB_DIR_IN
                               : row.direction == golden::kOut ? SRB_DIR_OUT
                                                               : 0;
        // A row that moves no data has direction 0, so the event flag is then the whole value.
        EXPECT_EQ(direction | SRB_EVENT_NOTIFY, s.flags);
        EXPECT_EQ(row.transfer95, s.r.transferLength);
        EXPECT_EQ(2, s.host);
        EXPECT_EQ(5, s.target);
        EXPECT_EQ(0, s.lun);
        EXPECT_EQ(SENSE_LEN, s.senseLength);
        EXPECT_NE(nullptr, s.event);
        // Compares the whole list: a missing wait, a second wait or another time-out each makes it
        // differ.
        EXPECT_EQ(std::vector<DWORD>{row.timeout95}, seam.waits);
    }
}

TEST_F(AspiTest, OnlyACompletedRequestSucceedsAndItsDataTravelInTheRightDirection) {
    CAspiTransport transport;
    auto record = Record();
    std::vector<BYTE> out(512);
    // The pattern wraps at 256: byte 85 is 255 and byte 86 is 258, stored as 2. A shifted buffer
    // would therefore not compare equal.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<BYTE>(i * 3);
    EXPECT_EQ(1, transport.WriteSectors(record.get(), 7, 512, out.data()));
    ASSERT_EQ(1u, seam.srbs.size());
    EXPECT_EQ(out, seam.srbs[0].r.dataOut);

    // The completed read comes first, since the fault is armed only for the second pass.
    for (bool completes : {true, false}) {
        SCOPED_TRACE(completes ? "completed" : "failed");
        if (!completes) ArmFault(disk, "read-spare", qvsim::FaultKind::Fail);
        // 0xEE is neither of the two expected results, so a buffer left untouched fails in both
        // passes.
        std::vector<BYTE> in(16, 0xEE);
        EXPECT_EQ(completes ? 1 : 0, transport.ReadSpare(record.get(), 0, 4, 0, in.data()));
        // A failed request leaves the caller zeros, not its old bytes.
        EXPECT_EQ(std::vector<BYTE>(16, completes ? 0xFF : 0x00), in);
    }
    // A target that is not there answers at once and fails.
    auto absent = Record("2.10", 3, 1);
    EXPECT_EQ(0, transport.EndFormat(absent.get()));
}

// The layer tells a reply shorter than asked by a data underrun: the reads of sectors, blocks,
// spares and one-byte states then fail, as on the pass-through line; the mode page may be short.
TEST_F(AspiTest, AnUnderrunFailsTheReadsThatMustArriveWhole) {
    CAspiTransport transport;
    auto record = Record();
    ArmFault(disk, "any", qvsim::FaultKind::Short);
    // Filled with 0xCC so that the zeros checked after the failed sector read must have been put
    // there by the call.
    std::vector<BYTE> buffer(16384, 0xCC);
    EXPECT_EQ(0, transport.ReadSectors(record.get(), 0, 1024, buffer.data()));
    EXPECT_EQ(std::vector<BYTE>(1024, 0), std::vector<BYTE>(buffer.begin(), buffer.begin() + 1024));
    EXPECT_EQ(0, transport.ReadPhysicalBlock(record.get(), 0, 1, 16384, buffer.data()));
    int flag = -1;
    EXPECT_EQ(0, transport.GetLockMode(record.get(), 0, &flag));
    EXPECT_EQ(1, transport.ModeSenseWP(record.get(), &flag));
}

TEST_F(AspiTest, HostOrTargetAbove15FailsEveryOperationWithoutARequest) {
    CAspiTransport transport;
    // Each pair puts one id out of range and keeps the other valid, so the two limits are tested
    // separately.
    for (auto ids : {std::make_pair(16, 0), std::make_pair(0, 16)}) {
        SCOPED_TRACE(std::to_string(ids.first) + "/" + std::to_string(ids.second));
        seam.srbs.clear();
        auto record = Record("2.10", ids.first, ids.second);
        char text[4];
        BYTE buffer[16];
        // The ids reach the transport in three ways: in the record, in this list entry and as
        // plain arguments. The calls below cover all three.
        DeviceListEntry entry = {};
        entry.hostId = ids.first;
        entry.targetId = ids.second;
        std::strcpy(entry.revision, "2.10");
        int value = 0;
        EXPECT_EQ(0, transport.ReadStatusText(nullptr, ids.first, ids.second, text));
        EXPECT_EQ(0, transport.OpenDevice(record.get(), &entry));
        EXPECT_EQ(0, transport.EndFormat(record.get()));
        EXPECT_EQ(0, transport.ReadSpare(record.get(), 0, 1, 0, buffer));
        EXPECT_EQ(0, transport.IsWriteProtected(&entry, &value));
        char serial[260];
        char product[17];
        EXPECT_EQ(0, ReadDeviceIdentity(&transport, ids.first, ids.second, serial, "2.10", product));
        // The zeros returned above could also come from a target that is not there. The empty
        // request list shows that the ids were refused before anything was sent.
        EXPECT_TRUE(seam.srbs.empty());
    }
    // 15 is still a target.
    auto record = Record("2.10", 15, 15);
    // No disk is plugged at 15/15, so this success comes from the ids being in range and not from
    // a device's answer.
    EXPECT_EQ(1, transport.OpenDevice(record.get(), nullptr));
}

TEST_F(AspiTest, IsWriteProtectedAsksTheListedDeviceByItsHostAndTarget) {
    CAspiTransport transport;
    DeviceListEntry entry = {};
    entry.hostId = 2;
    entry.targetId = 5;
    std::strcpy(entry.revision, "2.10");
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int value = -1;
    ASSERT_EQ(1, transport.IsWriteProtected(&entry, &value));
    EXPECT_EQ(0, value);
    ASSERT_EQ(1u, seam.srbs.size());
    EXPECT_EQ(0x07, seam.srbs[0].r.Op());
    EXPECT_EQ(2, seam.srbs[0].host);
    EXPECT_EQ(5, seam.srbs[0].target);
}

TEST_F(AspiTest, ARequestThatNeverCompletesIsAbortedAndNeverFreedUnderTheLayer) {
    for (bool abortGivesBack : {false, true}) {
        SCOPED_TRACE(abortGivesBack ? "the abort gives the request back"
                                    : "the request stays with the layer");
        ArmFault(disk, "read-spare", qvsim::FaultKind::Timeout, 1);  // this request stays pending
        seam.abortGivesBack = abortGivesBack;
        seam.srbs.clear();
        seam.aborts.clear();
        // Both passes use the same seam, so a request left pending by the first would be counted
        // in the second.
        seam.pending.clear();
        seam.freed = 0;
        {
            CAspiTransport transport;
            auto record = Record();
            BYTE spare[16];
            std::memset(spare, 0xEE, sizeof spare);
            EXPECT_EQ(0, transport.ReadSpare(record.get(), 0, 3, 0, spare));
            EXPECT_EQ(std::vector<BYTE>(16, 0), std::vector<BYTE>(spare, spare + 16));
            // The wait ran out once, so one abort is expected. It must name the same request block
            // that was sent, at the same host.
            ASSERT_EQ(1u, seam.aborts.size());
            EXPECT_EQ(SC_ABORT_SRB, seam.aborts[0].SRB_Cmd);
            EXPECT_EQ(2, seam.aborts[0].SRB_HaId);
            EXPECT_EQ(seam.srbs[0].request, seam.aborts[0].SRB_ToAbort);
            if (!abortGivesBack) {
                // The layer still owns the request: a late reply lands in memory that is still its.
                ASSERT_EQ(1u, seam.pending.size());
                // Completes the request after ReadSpare has returned. The caller's buffer must
                // keep its zeros, which shows that the reply does not go into the caller's memory.
                seam.CompleteLate(seam.pending[0]);
                EXPECT_EQ(std::vector<BYTE>(16, 0), std::vector<BYTE>(spare, spare + 16));
            }
            // The next request goes out as usual.
            EXPECT_EQ(1, transport.EndFormat(record.get()));
        }
        // The layer stays loaded while it may still hold a request.
        EXPECT_EQ(abortGivesBack ? 1 : 0, seam.freed);
    }
}

TEST_F(AspiTest, WithoutTheLayerOrOneOfItsFunctionsNothingIsSentAndNothingListed) {
    const struct {
        const char* name;
        bool present;
        const char* missing;
    } cases[] = {
        {"no WNASPI32.DLL", false, ""},
        {"no SendASPI32Command", true, "SendASPI32Command"},
        {"no GetASPI32SupportInfo", true, "GetASPI32SupportInfo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seam.aspiPresent = c.present;
        seam.missingEntries = {c.missing};
        seam.srbs.clear();
        seam.freed = 0;
        {
            CAspiTransport transport;
            EXPECT_FALSE(transport.HasLayer());
            auto record = Record();
            char text[4];
            DeviceList list;
            // Fills the list with nonzero bytes, so that a count of 0 afterwards proves
            // EnumDevices reset it even though it failed.
            std::memset(&list, 0x55, sizeof list);
            EXPECT_EQ(0, transport.OpenDevice(record.get(), nullptr));
            EXPECT_EQ(0, transport.EndFormat(record.get()));
            EXPECT_EQ(0, transport.ReadStatusText(nullptr, 2, 5, text));
            EXPECT_EQ(0, transport.EnumDevices("USB-DISK", "QUARVEL_FLASHUSB", "USB-DISK", "QUARVEL_FLASHUSB",
                                               &list));
            EXPECT_EQ(0, list.count);
            EXPECT_EQ(0, transport.EnumSupportedDevices("QUARVEL_FLASHUSB", &list));
            EXPECT_TRUE(seam.srbs.empty());
        }
        // A module loaded without its functions is let go at once, and only once.
        EXPECT_EQ(c.present ? 1 : 0, seam.freed);
    }
}

TEST_F(AspiTest, WindowsMeIsPlatform1Version490) {
    // The last two rows each change one value of the first: minor version 10, then the NT
    // platform. Either change alone must turn the answer to 0.
    const struct {
        DWORD platform, major, minor;
        int me;
    } cases[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, 1},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0},
        {VER_PLATFORM_WIN32_NT, 4, 90, 0},
    };
    for (const auto& c : cases) {
        seam.platform = c.platform;
        seam.major = c.major;
        seam.minor = c.minor;
        EXPECT_EQ(c.me, CAspiTransport::IsWindowsMe()) << c.platform << " " << c.major << "." << c.minor;
    }
}

}  // namespace
