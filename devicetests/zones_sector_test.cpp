// Sectors of a zone and the user data of the information block.
#include "byte_compare.h"
#include "zones_disk.h"

namespace {

using SectorTest = ZoneTest;

// Because 13 is odd, the bytes step through all 256 values before the run starts again, so
// neighbouring bytes always differ. With seed 3 the vector begins 3, 16, 29 and is back at 3 at
// index 256; each 512-byte sector therefore holds the same two runs.
std::vector<BYTE> SteppedBytes(size_t n, BYTE seed) {
    std::vector<BYTE> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<BYTE>(i * 13 + seed);
    return v;
}

// Zone 0 has 4 blocks of 16 KB (128 sectors), zone 1 has 8 (256 sectors).
TEST_F(SectorTest, LengthZoneAndRangeChecksOfBothExports) {
    FormatK402({{0, 4}, {1, 8}});
    const int h = Open();
    // Larger than the longest length in the table, 66048, so even a length that should be refused
    // stays inside the buffer.
    std::vector<BYTE> buffer(70000);
    const struct {
        const char* name;
        int zone;
        // The address counts sectors from the start of the zone, the length counts bytes. Address
        // 120 with 4608 bytes is 9 sectors and ends at 129, one past the 128 of zone 0.
        unsigned lba, length;
        std::string error;  // %c: 0 for reading, 1 for writing; %s: the export's not-formatted text
        // Whether the refused call leaves a Bin file: the range and zone cases do, the bad lengths
        // do not. Rows that succeed never reach this check.
        bool withDevice;
    } cases[] = {
        {"64 KB", 1, 0, 65536, "none", false},
        {"last sector exactly", 0, 127, 512, "none", false},
        {"one sector past the end", 0, 128, 512,
         "02 Invalid Parameter : dwLba-0x00000080, dwLength-0x00000200, dwLastSector-0x00000080 (K402)",
         true},
        {"ends one sector past", 0, 120, 4608,
         "02 Invalid Parameter : dwLba-0x00000078, dwLength-0x00001200, dwLastSector-0x00000080 (K402)",
         true},
        // 0xFFFFFFFF + 2 sectors wraps to 1 in 32 bits, inside the zone.
        {"wrapping LBA", 0, 0xFFFFFFFF, 1024,
         "02 Invalid Parameter : dwLba-0xFFFFFFFF, dwLength-0x00000400, dwLastSector-0x00000080 (K402)",
         true},
        {"511 bytes", 0, 0, 511, "02 Invalid Parameter : dwLength - 0x000001FF", false},
        {"66,048 bytes", 0, 0, 66048, "02 Invalid Parameter : dwLength - 0x00010200", false},
        {"no bytes", 0, 0, 0, "02 Invalid Parameter : dwLength - 0x00000000", false},
        {"zone past the count", 2, 0, 512, "04 Invalid Zone Number : Zone 2 (K402)", true},
        {"negative zone", -1, 0, 512, "04 Invalid Zone Number : Zone -1 (K402)", true},
    };
    for (int write = 0; write < 2; ++write) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (write ? " (write)" : " (read)"));
            trace.trace.clear();
            // A dump left by an earlier case must not pass for this one's.
            for (int cause : {0x02, 0x04})
                DeleteFileA(TempFile((write ? 0x1100 : 0x1000) | cause, "Bin").c_str());
            const int result = write ? Qv02_WriteSecByZone(h, c.zone, c.lba, c.length, buffer.data())
                                     : Qv02_ReadSecByZone(h, c.zone, c.lba, c.length, buffer.data());
            EXPECT_EQ(c.error == "none" ? 1 : 0, result);
            if (c.error == "none") {
                // Success has to reset the error as well: the first write case runs right after
                // the last read case, which failed.
                EXPECT_EQ("none", LastError());
                // A write is followed by a read of the same sectors for comparison, so it costs
                // two device commands where a read costs one.
                EXPECT_EQ(write ? 2u : 1u, trace.trace.size());
                continue;
            }
            // The first two digits of the expected text are the cause, read as hex and joined to
            // the export's own base: "02" gives 0x1002 for reading and 0x1102 for writing. The
            // rest of the text is the same for both.
            const int word = (write ? 0x1100 : 0x1000) | std::stoi(c.error.substr(0, 2), nullptr, 16);
            char head[8];
            snprintf(head, sizeof head, "0x%X", word);
            EXPECT_EQ(head + c.error.substr(2), LastError());
            EXPECT_EQ(c.withDevice, Exists(TempFile(word, "Bin")));
            // A refused call must stop before any command goes out, so bad parameters can never
            // touch the medium.
            EXPECT_TRUE(trace.trace.empty());
        }
    }
}

TEST_F(SectorTest, WritesAreReadBackAndAMismatchKeepsBothImages) {
    FormatK402({{0, 4}, {1, 8}});
    const int h = Open();
    const std::vector<BYTE> data = SteppedBytes(4096, 3);
    // Ends exactly at the last sector of zone 1.
    ASSERT_EQ(1, Qv02_WriteSecByZone(h, 1, 248, 4096, data.data()));
    // The device takes absolute sectors: zone 1's start, then 0xF8 into it, 8 sectors.
    uint64_t start = 0;
    uint32_t count = 0;
    ASSERT_TRUE(device->Model().ZoneExtent(1, &start, &count));
    char at[16];
    // The trace prints the address as eight hex digits and the sector count as four, run together.
    snprintf(at, sizeof at, "%08X0008", static_cast<unsigned>(start + 248));
    EXPECT_EQ((std::vector<std::string>{std::string("write-zone ") + at, std::string("read-zone ") + at}),
              trace.trace);
    std::vector<BYTE> onDisk(4096);
    // The sectors are fetched from the device model, not through the library, so an address error
    // shared by the write and read exports could not hide itself.
    ASSERT_TRUE(device->Model().ReadSectors(start + 248, 8, onDisk.data()));
    EXPECT_TRUE(BytesEqual(data, onDisk));
    std::vector<BYTE> back(4096);
    ASSERT_EQ(1, Qv02_ReadSecByZone(h, 1, 248, 4096, back.data()));
    EXPECT_EQ(data, back);

    // The write command still succeeds; only the data of its read-back is altered, which leads to
    // the compare failure rather than a communication failure.
    Arm(*device, "read-zone", qvsim::FaultKind::Corrupt);
    EXPECT_EQ(0, Qv02_WriteSecByZone(h, 1, 8, 1024, data.data()));
    EXPECT_EQ("0x1107 R/W Data Compare Fail : nZone-1, dwLba-0x00000008, dwLength-0x00000400", LastError());
    EXPECT_TRUE(Exists(TempFile(0x1107, "Bin")));
    const std::string written = Read(WindowsDir() + "\\temp\\WDATA.HEX");
    const std::string readBack = Read(WindowsDir() + "\\temp\\RDATA.HEX");
    // The sizes are asserted first because byte 1023 is changed by index below.
    ASSERT_EQ(1024u, written.size());
    ASSERT_EQ(1024u, readBack.size());
    EXPECT_EQ(std::string(data.begin(), data.begin() + 1024), written);
    // The read-back image is what came back: the device altered its first, middle and last byte.
    std::string altered = written;
    // From the stepped data, byte 0 goes from 0x03 to 0xFC, byte 512 from 0x03 to 0x59 and byte
    // 1023 from 0xF6 to 0x77.
    altered[0] ^= '\xFF', altered[512] ^= 0x5A, altered[1023] ^= '\x81';
    EXPECT_EQ(altered, readBack);

    // One write call can fail in either of its two commands, and the cause tells which: 0x1105 for
    // the write, 0x1106 for the read-back.
    const struct {
        const char* failing;
        std::string error;
    } failures[] = {
        {"write-zone", "0x1105 Communication Fail(WRITE) : nZone-0, dwLba-0x00000001, dwLength-0x00000200"},
        {"read-zone", "0x1106 Communication Fail(READ) : nZone-0, dwLba-0x00000001, dwLength-0x00000200"},
    };
    for (const auto& f : failures) {
        // The earlier fault is dropped first, so that exactly one command fails in each round.
        NoneFailing();
        Failing(f.failing);
        EXPECT_EQ(0, Qv02_WriteSecByZone(h, 0, 1, 512, data.data()));
        EXPECT_EQ(f.error, LastError());
    }
    // Relies on the last round above: "read-zone" is still failing here, and the read export
    // reports that as its own cause 5.
    EXPECT_EQ(0, Qv02_ReadSecByZone(h, 0, 1, 512, back.data()));
    EXPECT_EQ("0x1005 Communication Fail : nZone-0, dwLba-0x00000001, dwLength-0x00000200", LastError());
}

TEST_F(SectorTest, FirstGenerationHasOneZoneBoundByItsUserSectors) {
    FormatK401(true, 2000);
    const int h = Open("1.50");
    device->Ram().locks[0] = 0;  // logged in: the security zone shows its user sectors
    std::vector<BYTE> buffer(1024);
    // 1998 plus 2 sectors ends exactly at 2000, the last allowed end; one sector further, 0x7CF,
    // is refused.
    EXPECT_EQ(1, Qv02_ReadSecByZone(h, 0, 1998, 1024, buffer.data()));
    EXPECT_EQ(0, Qv02_ReadSecByZone(h, 0, 1999, 1024, buffer.data()));
    EXPECT_EQ(
        "0x1002 Invalid Parameter : dwLba-0x000007CF, dwLength-0x00000400, dwLastSector-0x000007D0 (K401)",
        LastError());
    EXPECT_EQ(0, Qv02_WriteSecByZone(h, 1, 0, 512, buffer.data()));
    EXPECT_EQ("0x1104 Invalid Zone Number : Zone 1 (K401)", LastError());
    EXPECT_EQ(0, Qv02_ReadSecByZone(h, 1, 0, 512, buffer.data()));
    EXPECT_EQ("0x1004 Invalid Zone Number : Zone 1 (K401)", LastError());
}

TEST_F(SectorTest, NotFormattedTextsOfTheFourExports) {
    std::vector<BYTE> buffer(512);
    for (int format : {0, 1, 2}) {  // none, zone count above 8, first generation without "SBLK"
        SCOPED_TRACE(format);
        // The image outlives a round, so both parts are emptied; otherwise the layout of format 1
        // would still be there for format 2.
        image.markers.clear();
        image.blocks.clear();
        if (format == 1) FormatK402({{0, 4}}, 0x100000, 9);
        const char* tag = format == 2 ? "K401" : "K402";
        const int h = Open(format == 2 ? "1.50" : "2.10");
        EXPECT_EQ(0, Qv02_ReadSecByZone(h, 0, 0, 512, buffer.data()));
        // The read export writes the tag after a colon, the other three put it in brackets, so the
        // texts cannot share one pattern.
        EXPECT_EQ(std::string("0x1003 Not Formatted : ") + tag, LastError());
        EXPECT_EQ(0, Qv02_WriteSecByZone(h, 0, 0, 512, buffer.data()));
        EXPECT_EQ(std::string("0x1103 Not Formatted (") + tag + ")", LastError());
        EXPECT_TRUE(trace.trace.empty());
        // In format 1 only the zone count is bad and the user data stay reachable, so a
        // not-formatted refusal is expected of formats 0 and 2 alone.
        if (format != 1) {
            EXPECT_EQ(0, Qv02_WriteUserData(h, buffer.data()));
            EXPECT_EQ(std::string("0x1202 Not Formatted (") + tag + ")", LastError());
        }
        // The user data do not depend on the zone table.
        EXPECT_EQ(format == 1 ? 1 : 0, Qv02_ReadUserData(h, buffer.data()));
        EXPECT_EQ(format == 1 ? "none" : std::string("0x1302 Not Formatted (") + tag + ")", LastError());
        Qv02_CloseDevice(h);
    }
}

TEST_F(SectorTest, UserDataIsTheBlocksBytes1536To2047) {
    for (const char* revision : {"2.10", "1.50"}) {
        SCOPED_TRACE(revision);
        const bool k402 = revision[0] == '2';
        if (k402) {
            FormatK402({{0, 4}});
        } else {
            FormatK401(false);
        }
        const int h = Open(revision);
        const std::vector<BYTE> data = SteppedBytes(512, 9);
        ASSERT_EQ(1, Qv02_WriteUserData(h, data.data()));
        // The information block is block 1 on the second generation and block 0 on the first.
        const DeviceInfoBlock stored = OnDisk(k402 ? 1 : 0);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), stored.bytes + 1536));
        // The 88 bytes past the 512 are a guard: they must still be 0xEE after the read, which
        // shows that the export writes no more than the user data.
        std::vector<BYTE> out(600, 0xEE);
        ASSERT_EQ(1, Qv02_ReadUserData(h, out.data()));
        EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
        EXPECT_EQ(std::vector<BYTE>(88, 0xEE), std::vector<BYTE>(out.begin() + 512, out.end()));
        Qv02_CloseDevice(h);
    }
    FormatK402({{0, 4}});
    const int h = Open();
    Failing("write-block");
    const std::vector<BYTE> data(512, 1);
    EXPECT_EQ(0, Qv02_WriteUserData(h, data.data()));
    EXPECT_EQ("0x1203 Device Information Update Fail : Host to Device", LastError());
    // "write-block" is still failing, yet the cause is 2 and not 3: the pointer is checked before
    // the device is asked to write.
    EXPECT_EQ(0, Qv02_WriteUserData(h, nullptr));
    EXPECT_EQ("0x1202 Invalid Parameter : NULL Pointer", LastError());
    EXPECT_EQ(0, Qv02_ReadSecByZone(h, 0, 0, 512, nullptr));
    EXPECT_EQ("0x1002 Invalid Parameter : NULL Pointer", LastError());
}

}  // namespace
