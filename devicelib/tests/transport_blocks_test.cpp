// Physical blocks, zone addresses and the meaning of the device's replies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SptiTransport.h"
#include "transport_fake_device.h"
#include "byte_compare.h"

namespace {

// The first byte of a sector is three times its number modulo 256, which differs for all 256
// sectors of the largest block here. A sector put in the wrong place therefore shows: sector 0
// starts with 0, sector 1 with 3, sector 86 with 2.
BYTE SectorByte(int sector, int i) {
    return static_cast<BYTE>(sector * 3 + i);
}

// How a block should be split on the wire: chunks times sectorsPerChunk times 512 is the block
// size, and slot is the bytes sent per sector, its data included. For 131072 bytes that is 8 times
// 32 sectors.
struct ChunkCase {
    DWORD blockSize;
    const char* revision;
    int chunks;
    int sectorsPerChunk;
    DWORD slot;
};

// The slot depends on the revision and the split on the block size. The size 65536 is left out
// because it has no entry in the library's table either; a test below covers it.
const ChunkCase kChunkCases[] = {
    {8192, "3.10", 1, 16, 1024},   {16384, "3.10", 1, 32, 1024}, {32768, "3.10", 2, 32, 1024},
    {131072, "3.10", 8, 32, 1024}, {8192, "2.10", 1, 16, 576},   {16384, "2.10", 1, 32, 576},
    {32768, "2.10", 2, 32, 576},   {131072, "2.10", 8, 32, 576},
};

std::string CaseName(const ChunkCase& c) {
    return std::to_string(c.blockSize) + " @" + c.revision;
}

// The order of the members matters: scope and transport are destroyed before the seam they work
// with. Each test gets a new set, and the tests that loop over cases clear seam.seen themselves so
// that commands are counted per case.
class BlockTest : public ::testing::Test {
protected:
    CFakeDeviceSeam seam;
    CSeamScope scope{&seam};
    CSptiTransport transport;
};

TEST_F(BlockTest, ReadPhysicalBlockMovesTheBlockInChunksOfSlotsAndKeepsOnlyTheData) {
    for (const auto& c : kChunkCases) {
        SCOPED_TRACE(CaseName(c));
        seam.seen.clear();
        // Each slot carries its sector's data, then spare and filler bytes that must not reach the caller.
        seam.device = [&](const SeenRequest& r) {
            // 0xEE fills whatever lies outside the 512 data bytes of a slot, so a copy with the
            // wrong stride brings it into the result.
            std::vector<BYTE> reply(r.transferLength, 0xEE);
            for (int j = 0; j < r.cdb[11]; ++j)
                for (int i = 0; i < 512; ++i)
                    reply[j * c.slot + i] = SectorByte(r.cdb[9] + j, i);
            return FakeReply{TRUE, 0, reply};
        };
        auto device = MakeRecord(c.revision, static_cast<int>(c.blockSize));
        // One byte more than the block, to catch a write past its end.
        std::vector<BYTE> buffer(c.blockSize + 1, 0xCC);
        // The two bytes of block 0x0203 differ, so swapping them would fail the checks on bytes 7
        // and 8.
        ASSERT_EQ(1, transport.ReadPhysicalBlock(device.get(), 1, 0x0203, c.blockSize, buffer.data()));

        ASSERT_EQ(static_cast<size_t>(c.chunks), seam.seen.size());
        for (int k = 0; k < c.chunks; ++k) {
            const SeenRequest& r = seam.seen[k];
            EXPECT_EQ(0x04, r.Op());
            EXPECT_EQ(1, r.cdb[6]);
            EXPECT_EQ(0x02, r.cdb[7]);
            EXPECT_EQ(0x03, r.cdb[8]);
            // The start sector is a single byte: the eighth chunk of the largest block starts at
            // 224, which still fits.
            EXPECT_EQ(c.chunks == 1 ? 0 : 32 * k, r.cdb[9]) << "chunk " << k;
            EXPECT_EQ(c.sectorsPerChunk, r.cdb[11]);
            // With 32 sectors a chunk is 32768 bytes in slots of 1024 and 18432 in slots of 576.
            EXPECT_EQ(c.slot * c.sectorsPerChunk, r.transferLength);
            EXPECT_EQ(16, r.cdbLength);
        }
        for (DWORD s = 0; s < c.blockSize / 512; ++s)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ(SectorByte(s, i), buffer[s * 512 + i]) << "sector " << s;
        EXPECT_EQ(0xCC, buffer.back());
    }
}

TEST_F(BlockTest, WritePhysicalBlockReadsTheMarksErasesThenWritesEverySectorWithTheBlocksSpare) {
    for (int flashType : {0, 2}) {
        for (const auto& c : kChunkCases) {
            SCOPED_TRACE(CaseName(c) + " type " + std::to_string(flashType));
            seam.seen.clear();
            const bool third = c.slot == 1024;
            // The page read returns spare bytes from 0xA0 and the vendor read bytes from 0xB0, so
            // the writes below show which command each part came from. The mark read gets zeros,
            // which let the write go on.
            seam.device = [&](const SeenRequest& r) {
                std::vector<BYTE> reply(r.transferLength, 0);
                if (r.Op() == 0x04)
                    for (int i = 0; i < 16; ++i)
                        reply[512 + i] = static_cast<BYTE>(0xA0 + i);
                if (r.Op() == 0x12)
                    for (int i = 0; i < 16; ++i)
                        reply[i] = static_cast<BYTE>(0xB0 + i);
                return FakeReply{TRUE, 0, reply};
            };
            auto device = MakeRecord(c.revision, static_cast<int>(c.blockSize), flashType);
            std::vector<BYTE> data(c.blockSize);
            for (DWORD s = 0; s < c.blockSize / 512; ++s)
                for (int i = 0; i < 512; ++i)
                    data[s * 512 + i] = SectorByte(s, i);
            ASSERT_EQ(1, transport.WritePhysicalBlock(device.get(), 1, 0x0203, c.blockSize, data.data()));

            // The spare and vendor bytes have to be fetched before the erase destroys them. The
            // vendor read is expected with slots of 576 only, so 131072 bytes take 12 commands
            // there and 11 with slots of 1024.
            std::vector<BYTE> expectedOps = {0x02, 0x04};
            if (!third) expectedOps.push_back(0x12);
            expectedOps.push_back(0x06);
            for (int k = 0; k < c.chunks; ++k)
                expectedOps.push_back(0x03);
            ASSERT_EQ(expectedOps, seam.Ops());

            const SeenRequest& page = seam.seen[1];
            // Flash type 2 takes the spare from the last page of the block, the others from the
            // first: page 31 for 16384 bytes, page 255 for 131072.
            EXPECT_EQ(flashType == 2 ? static_cast<int>(c.blockSize / 512 - 1) : 0, page.cdb[9]);
            EXPECT_EQ(1, page.cdb[11]);
            EXPECT_EQ(c.slot, page.transferLength);
            if (!third) {
                EXPECT_EQ(0x0E, seam.seen[2].cdb[6]);
                EXPECT_EQ(0x10, seam.seen[2].cdb[7]);
                EXPECT_EQ(0x00, seam.seen[2].cdb[8]);
                EXPECT_EQ(0x10, seam.seen[2].cdb[9]);
            }

            // The block writes are the last commands, so the first one is found by counting back:
            // 12 commands with 8 chunks put it at index 4.
            const size_t first = expectedOps.size() - c.chunks;
            for (int k = 0; k < c.chunks; ++k) {
                const SeenRequest& r = seam.seen[first + k];
                EXPECT_EQ(c.chunks == 1 ? 0 : 32 * k, r.cdb[9]);
                EXPECT_EQ(c.sectorsPerChunk, r.cdb[11]);
                ASSERT_EQ(c.slot * c.sectorsPerChunk, r.dataOut.size());
                for (int j = 0; j < c.sectorsPerChunk; ++j) {
                    const BYTE* slot = r.dataOut.data() + j * c.slot;
                    // The sector's number within the whole block, carried on across chunks: slot 5
                    // of the third chunk is sector 69.
                    const int sector = k * c.sectorsPerChunk + j;
                    ASSERT_TRUE(BytesEqual(data.data() + sector * 512, slot, 512)) << "sector " << sector;
                    // The same 16 spare bytes go with every sector, not just with the page they
                    // were read from.
                    for (int i = 0; i < 16; ++i)
                        ASSERT_EQ(0xA0 + i, slot[512 + i]) << "spare of " << sector;
                    if (!third) {
                        // In slots of 576 the vendor bytes come right after the spare, at 528 to
                        // 543.
                        for (int i = 0; i < 16; ++i)
                            ASSERT_EQ(0xB0 + i, slot[528 + i]) << "vendor of " << sector;
                    }
                }
            }
        }
    }
}

// The size is refused before anything is sent, so a write with a size outside the table does not
// get as far as the erase.
TEST_F(BlockTest, ABlockSizeOutsideTheChunkTableFailsWithoutACommandOnTheSecondGeneration) {
    std::vector<BYTE> buffer(65536);
    for (const char* revision : {"2.10", "3.10"}) {
        SCOPED_TRACE(revision);
        auto device = MakeRecord(revision, 65536);
        EXPECT_EQ(0, transport.ReadPhysicalBlock(device.get(), 0, 1, 65536, buffer.data()));
        EXPECT_EQ(0, transport.WritePhysicalBlock(device.get(), 0, 1, 65536, buffer.data()));
        EXPECT_TRUE(seam.seen.empty());
    }
    // The first generation sends any size as one transfer.
    auto k401 = MakeRecord("1.50", 65536);
    EXPECT_EQ(1, transport.ReadPhysicalBlock(k401.get(), 0, 1, 65536, buffer.data()));
    ASSERT_EQ(1u, seam.seen.size());
    EXPECT_EQ(0xF4, seam.seen[0].cdb[0]);
    EXPECT_EQ(65536u, seam.seen[0].transferLength);
}

TEST_F(BlockTest, WritePhysicalBlockStopsBeforeTheEraseWhenABlockIsMarkedOrAStepFails) {
    // The ops of a case end with the command that failed, which shows that nothing is sent after
    // it. Mark 1 refuses the block while mark 2 lets it be written, so the test is not simply for
    // a nonzero mark.
    const struct {
        const char* name;
        BYTE failOp;  // the command that fails, 0 for none
        BYTE mark;    // the block's mark byte
        int result;
        std::vector<BYTE> ops;
    } cases[] = {
        {"mark 1", 0, 1, 0, {0x02}},
        {"mark 2 is written", 0, 2, 1, {0x02, 0x04, 0x12, 0x06, 0x03}},
        {"mark read fails", 0x02, 0, 0, {0x02}},
        {"page read fails", 0x04, 0, 0, {0x02, 0x04}},
        {"vendor data fails", 0x12, 0, 0, {0x02, 0x04, 0x12}},
        {"erase fails", 0x06, 0, 0, {0x02, 0x04, 0x12, 0x06}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seam.seen.clear();
        seam.device = [&](const SeenRequest& r) {
            FakeReply reply{TRUE, static_cast<UCHAR>(r.Op() == c.failOp ? 2 : 0),
                            std::vector<BYTE>(r.transferLength)};
            // The mark is a reply of one byte, whatever length was asked.
            if (r.Op() == 0x02) reply.data = {c.mark};
            return reply;
        };
        auto device = MakeRecord("2.10");
        std::vector<BYTE> data(16384, 0x42);
        EXPECT_EQ(c.result, transport.WritePhysicalBlock(device.get(), 0, 7, 16384, data.data()));
        EXPECT_EQ(c.ops, seam.Ops());
    }
}

TEST_F(BlockTest, AFailedChunkFailsTheBlockAndEndsTheTransfer) {
    // The third chunk of a 128 KB block fails.
    seam.device = [](const SeenRequest& r) {
        // The count of 32 singles out the block transfers; the write's earlier page read asks for
        // one sector and must succeed. Start sector 64 is the third chunk.
        const bool chunk = (r.Op() == 0x03 || r.Op() == 0x04) && r.cdb[11] == 32;
        return FakeReply{TRUE, static_cast<UCHAR>(chunk && r.cdb[9] == 64 ? 2 : 0),
                         std::vector<BYTE>(r.transferLength, 0x11)};
    };
    auto device = MakeRecord("3.10", 131072);
    std::vector<BYTE> buffer(131072, 0xCC);
    EXPECT_EQ(0, transport.ReadPhysicalBlock(device.get(), 0, 1, 131072, buffer.data()));
    EXPECT_EQ(std::vector<BYTE>({0x04, 0x04, 0x04}), seam.Ops());
    // The buffer held 0xCC and the good chunks brought 0x11, so zeros mean that the failed read
    // cleared all of it.
    EXPECT_EQ(std::vector<BYTE>(131072, 0), buffer) << "no part of a failed block reaches the caller";

    seam.seen.clear();
    EXPECT_EQ(0, transport.WritePhysicalBlock(device.get(), 0, 1, 131072, buffer.data()));
    // The first two chunks are already written when the third fails, and the remaining five are
    // not sent. The mark read here returned 0x11, which does not stop the write.
    EXPECT_EQ(std::vector<BYTE>({0x02, 0x04, 0x06, 0x03, 0x03, 0x03}), seam.Ops());
}

// The address sent is the zone's own sector plus the blocks of the zones before it, at 32 sectors
// per block of 16384 bytes. Zone 2 starts at (100 + 50) * 32 = 4800, so its sector 10 goes out as
// 4810; zone 3 starts at 157 * 32 = 5024.
TEST_F(BlockTest, ZoneSectorsAreAddressedAfterTheZonesBeforeThemOnTheSecondGeneration) {
    auto device = MakeRecord("2.10", 16384);
    device->info.SetBe16(DeviceInfoBlock::ZoneEntry(0) + InfoK402::kZoneBlocks, 100);
    device->info.SetBe16(DeviceInfoBlock::ZoneEntry(1) + InfoK402::kZoneBlocks, 50);
    device->info.SetBe16(DeviceInfoBlock::ZoneEntry(2) + InfoK402::kZoneBlocks, 7);
    auto k401 = MakeRecord("1.50");
    // The same zone table in a first-generation record shows that the table is not used there,
    // rather than just empty.
    k401->info = device->info;
    // Large enough for the refused case of 65537 bytes too, so the test stays within its buffer
    // even if that case were carried out.
    std::vector<BYTE> buffer(65537);
    const struct {
        const char* name;
        DeviceRecord* record;
        int zone;
        DWORD lba;
        DWORD bytes;
        bool sent;
        DWORD lbaSent;
        int sectorsSent;
    } cases[] = {
        {"zone 0", device.get(), 0, 10, 512, true, 10, 1},
        {"zone 2", device.get(), 2, 10, 1024, true, 10 + 4800, 2},
        {"zone 3", device.get(), 3, 0, 65536, true, 4800 + 7 * 32, 128},
        {"K401 ignores the zone", k401.get(), 2, 10, 512, true, 10, 1},
        {"65,537 bytes", device.get(), 0, 0, 65537, false, 0, 0},
        {"zone 8", device.get(), 8, 0, 512, false, 0, 0},
        {"zone -1", device.get(), -1, 0, 512, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool write : {false, true}) {
            seam.seen.clear();
            const int result =
                write ? transport.WriteZoneSectors(c.record, c.zone, c.lba, c.bytes, buffer.data())
                      : transport.ReadZoneSectors(c.record, c.zone, c.lba, c.bytes, buffer.data());
            EXPECT_EQ(c.sent ? 1 : 0, result);
            ASSERT_EQ(c.sent ? 1u : 0u, seam.seen.size());
            if (!c.sent) continue;
            const BYTE* cdb = seam.seen[0].cdb;
            const bool k402 = c.record == device.get();
            // The fields sit in different places: address from byte 6 and count from byte 10 on
            // the second generation, from bytes 2 and 7 on the first. Both are big-endian.
            const BYTE* lba = k402 ? cdb + 6 : cdb + 2;
            const BYTE* count = k402 ? cdb + 10 : cdb + 7;
            EXPECT_EQ(c.lbaSent, static_cast<DWORD>(lba[0] << 24 | lba[1] << 16 | lba[2] << 8 | lba[3]));
            EXPECT_EQ(c.sectorsSent, count[0] << 8 | count[1]);
        }
    }
}

TEST_F(BlockTest, MemoryStatusRepliesBecomeTheElevenByteGeometry) {
    // The geometry is a bank count, two more bytes and room for eight banks. Where the reply gives
    // one value for all banks it is repeated once per bank: 3 banks fill three places, while 200
    // or 9 fill all eight and stop there, although the count itself is kept.
    const struct {
        const char* name;
        const char* revision;
        std::vector<BYTE> reply;
        std::vector<BYTE> geometry;
    } cases[] = {
        {"second form as it comes", "2.10", Bytes({2, 1, 2, 4, 8, 0, 0, 0, 0, 0, 0}),
         Bytes({2, 1, 2, 4, 8, 0, 0, 0, 0, 0, 0})},
        {"third form repeats bank 0", "3.10", Bytes({3, 1, 2, 0x10}),
         Bytes({3, 1, 2, 0x10, 0x10, 0x10, 0, 0, 0, 0, 0})},
        {"first generation", "1.50", Bytes({2, 0x40, 0x99, 0x25}),
         Bytes({2, 0, 2, 0x40, 0x40, 0, 0, 0, 0, 0, 0})},
        {"third form, 200 banks", "3.10", Bytes({200, 1, 2, 0x10}),
         Bytes({200, 1, 2, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10})},
        {"first generation, 9 banks", "1.50", Bytes({9, 0x40, 0, 0x20}),
         Bytes({9, 0, 2, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seam.device = [&](const SeenRequest&) { return FakeReply{TRUE, 0, c.reply}; };
        auto device = MakeRecord(c.revision);
        // Four bytes more than the geometry, to show that a large bank count does not write past
        // byte 10.
        BYTE geometry[11 + 4];
        std::memset(geometry, 0xCC, sizeof geometry);
        ASSERT_EQ(1, transport.ReadMemoryStatus(device.get(), geometry));
        EXPECT_EQ(c.geometry, std::vector<BYTE>(geometry, geometry + 11));
        EXPECT_EQ(std::vector<BYTE>(4, 0xCC), std::vector<BYTE>(geometry + 11, geometry + 15)) << "canary";
    }
}

TEST_F(BlockTest, OneByteRepliesAndTheModeHeaderMeanWhatTheDeviceSays) {
    auto k403 = MakeRecord("3.10");
    BYTE reply = 0;
    UCHAR status = 0;
    // Reply and status are captured by reference, so setting the variables below changes the next
    // answer without a new function.
    seam.device = [&](const SeenRequest& r) {
        std::vector<BYTE> data(r.transferLength, 0);
        // The mode header carries its protection byte at offset 3, the other replies have their
        // byte first. A command without data has no byte to set.
        if (!data.empty()) data[r.Op() == 0x5A ? 3 : 0] = reply;
        return FakeReply{TRUE, status, data};
    };
    const struct {
        BYTE reply;
        int highSpeed, locked, modeProtected;
    } cases[] = {{0, 1, 0, 0}, {1, 0, 1, 0}, {0x80, 0, 1, 1}, {0x90, 0, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        reply = c.reply;
        int locked = -1, isProtected = -1;
        EXPECT_EQ(c.highSpeed, transport.IsHighSpeed(k403.get()));
        ASSERT_EQ(1, transport.GetLockMode(k403.get(), 0, &locked));
        EXPECT_EQ(c.locked, locked);
        ASSERT_EQ(1, transport.ModeSenseWP(k403.get(), &isProtected));
        EXPECT_EQ(c.modeProtected, isProtected);
    }
    reply = 0;
    // Reply 0 would mean high speed, so the status alone makes the answer 0.
    status = 2;
    EXPECT_EQ(0, transport.IsHighSpeed(k403.get())) << "a failed command is not high speed";
}

TEST_F(BlockTest, ReadCapacityGivesBothNumbersOrLeavesThemAlone) {
    auto device = MakeRecord("1.50");
    seam.device = [](const SeenRequest&) {
        // Two big-endian numbers: 0x0001E23F, the last sector, and 0x200, the sector length of
        // 512.
        return FakeReply{TRUE, 0, Bytes({0, 1, 0xE2, 0x3F, 0, 0, 2, 0})};
    };
    DWORD last = 0, length = 0;
    ASSERT_EQ(1, transport.ReadCapacity(device.get(), &last, &length));
    EXPECT_EQ(0x1E23Fu, last);
    EXPECT_EQ(512u, length);
    seam.device = [](const SeenRequest&) { return FakeReply{TRUE, 2, Bytes({1, 1, 1, 1, 1, 1, 1, 1})}; };
    // Both start at 7, so a failed call that stored the reply would show 0x01010101 instead.
    last = length = 7;
    EXPECT_EQ(0, transport.ReadCapacity(device.get(), &last, &length));
    EXPECT_EQ(7u, last);
    EXPECT_EQ(7u, length);
}

TEST_F(BlockTest, IsWriteProtectedOpensTheListedDriveAsksAndClosesIt) {
    // An isProtected of -1 means that the call left it alone. When the relock fails twice the
    // answer has already been stored, so the caller sees result 0 together with a value of 1.
    const struct {
        const char* name;
        const char* revision;
        BYTE locked;
        BYTE failOp;
        int result;
        int isProtected;
        std::vector<BYTE> ops;
    } cases[] = {
        {"second generation", "2.10", 0, 0, 1, 1, {0x07}},
        {"first generation, unlocked", "1.50", 0, 0, 1, 1, {0xFE, 0x5A}},
        {"first generation, locked", "1.50", 1, 0, 1, 1, {0xFE, 0xF8, 0x5A, 0xF5}},
        {"locked, mode sense fails, relocked all the same", "1.50", 1, 0x5A, 0, -1, {0xFE, 0xF8, 0x5A, 0xF5}},
        // An unlock that failed may still have opened the zone: it is locked again all the same,
        // and a failed relock is tried once more.
        {"locked, unlock fails, relocked all the same", "1.50", 1, 0xF8, 0, -1, {0xFE, 0xF8, 0xF5}},
        {"locked, relock fails twice", "1.50", 1, 0xF5, 0, 1, {0xFE, 0xF8, 0x5A, 0xF5, 0xF5}},
        {"lock mode fails", "1.50", 1, 0xFE, 0, -1, {0xFE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seam.seen.clear();
        seam.opened.clear();
        seam.closed.clear();
        // The device reports protection in both forms, byte 3 of the mode header and the first
        // byte of command 0x07, so a result of 1 shows that the right byte was read.
        seam.device = [&](const SeenRequest& r) {
            std::vector<BYTE> data(r.transferLength, 0);
            if (r.Op() == 0xFE) data[0] = c.locked;
            if (r.Op() == 0x5A) data[3] = 0x80;
            if (r.Op() == 0x07) data[0] = 1;
            return FakeReply{TRUE, static_cast<UCHAR>(r.Op() == c.failOp ? 2 : 0), data};
        };
        DeviceListEntry entry{};
        entry.driveLetters[0] = 'F';
        entry.hostId = entry.targetId = -1;
        // Five bytes are the four characters of the revision and its terminator.
        std::memcpy(entry.revision, c.revision, 5);
        int isProtected = -1;
        EXPECT_EQ(c.result, transport.IsWriteProtected(&entry, &isProtected));
        EXPECT_EQ(c.isProtected, isProtected);
        EXPECT_EQ(c.ops, seam.Ops());
        // One open and one close are expected in each case, the failing ones included, so no path
        // may leave the volume open.
        EXPECT_EQ(std::vector<char>{'F'}, seam.opened);
        EXPECT_EQ(std::vector<HANDLE>{CFakeDeviceSeam::Volume('F')}, seam.closed);
        for (const auto& r : seam.seen)
            EXPECT_EQ(CFakeDeviceSeam::Volume('F'), r.volume);
    }

    // With no volume to open the call fails before any command is sent.
    seam.seen.clear();
    seam.volumesOpen = false;
    DeviceListEntry entry{};
    entry.driveLetters[0] = 'F';
    std::memcpy(entry.revision, "2.10", 5);
    int isProtected = -1;
    EXPECT_EQ(0, transport.IsWriteProtected(&entry, &isProtected));
    EXPECT_TRUE(seam.seen.empty());
}

}  // namespace
