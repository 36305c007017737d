// The zone table and the capacity: reading and setting a layout, the total capacity and the
// smallest zone for a FAT volume and its files.
#include "zones_disk.h"
#include "flash_units.h"

namespace {

using LayoutTest = ZoneTest;

struct Zone {
    BYTE type;
    uint32_t size;
};

ZoneInfoTable Table(int count, std::vector<Zone> zones) {
    ZoneInfoTable t = {};
    t.count = count;
    for (size_t i = 0; i < zones.size() && i < 8; ++i) {
        t.zones[i].type = zones[i].type;
        t.zones[i].start = 0x12345;  // ignored on input
        t.zones[i].size = zones[i].size;
    }
    return t;
}

// What Qv02_GetZoneInfo reports after the table was set: no front areas yet.
ZoneInfoTable AsReported(ZoneInfoTable t) {
    for (int i = 0; i < t.count && i < 8; ++i)
        t.zones[i].start = 0;
    return t;
}

std::string DescribeHex(const ZoneInfoTable& t) {
    std::string s = "count " + std::to_string(t.count) + ":";
    for (int i = 0; i < t.count && i < 8; ++i) {
        char z[48];
        snprintf(z, sizeof z, " [%d 0x%X 0x%X]", t.zones[i].type, t.zones[i].start, t.zones[i].size);
        s += z;
    }
    return s;
}

TEST_F(LayoutTest, SetZoneInfoValidatesThenStoresAndGetZoneInfoReportsIt) {
    const std::vector<FlashZone> original = {{0, 100}, {1, 50}};
    const struct {
        const char* name;
        const char* revision;
        BYTE pagesCode;  // pages per block / 16: 2 = 16 KB blocks, 16 = 128 KB blocks
        uint32_t capacity;
        ZoneInfoTable table;
        std::string error;  // "none" when accepted
    } cases[] = {
        {"no zone", "2.10", 2, 0x100000, Table(0, {}), "0x1503 Invalid Zone Count : Zone Count-0 (K402)"},
        {"nine zones", "2.10", 2, 0x100000, Table(9, {}), "0x1503 Invalid Zone Count : Zone Count-9 (K402)"},
        {"private zone last", "2.10", 2, 0x100000, Table(3, {{0, kBlock}, {1, 2 * kBlock}, {2, 3 * kBlock}}),
         "none"},
        {"private zone first", "2.10", 2, 0x100000, Table(3, {{2, kBlock}, {1, kBlock}, {0, kBlock}}),
         "0x1503 Invalid Private Zone : ZoneCount-3, PrivateZone-0 (K402)"},
        {"CD-ROM zone at 3.01", "3.01", 2, 0x100000, Table(2, {{0, kBlock}, {3, 4 * kBlock}}),
         "0x1503 Invalid CD_ROM Zone : ZoneCount-2, PrivateZone-1 (K402)"},
        {"CD-ROM zone at 3.10", "3.10", 2, 0x100000, Table(2, {{0, kBlock}, {3, 4 * kBlock}}), "none"},
        {"unknown type stored as given", "2.10", 2, 0x100000, Table(1, {{7, kBlock}}), "none"},
        {"size not a block multiple", "2.10", 2, 0x100000, Table(2, {{0, kBlock}, {0, kBlock + 512}}),
         "0x1503 Invalid Zone Size : Zone Number-1 , Zone Size - 0x00004200(K402)"},
        {"capacity exactly used", "2.10", 2, 96, Table(2, {{0, kBlock}, {0, 2 * kBlock}}), "none"},
        {"capacity exceeded", "2.10", 2, 95, Table(2, {{0, kBlock}, {0, 2 * kBlock}}),
         "0x1503 Exceed Max Size : Total-0x0000C000 (K402)"},
        // Two zones of 2 GB wrap a 32-bit sum to 0, which any capacity would take.
        {"sum beyond 4 GB", "2.10", 16, 0x100000, Table(2, {{0, 0x80000000u}, {0, 0x80000000u}}),
         "0x1503 Exceed Max Size : Total-0x100000000 (K402)"},
        {"65,535 blocks", "2.10", 2, 0x7FFFFFFF, Table(1, {{0, 65535 * kBlock}}), "none"},
        // The table holds 16-bit block counts: 65,536 would be stored as 0.
        {"65,536 blocks", "2.10", 2, 0x7FFFFFFF, Table(2, {{0, kBlock}, {0, 65536 * kBlock}}),
         "0x1503 Invalid Zone Size : Zone Number-1 , Zone Size - 0x40000000(K402)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        image.pagesPerBlock = c.pagesCode * 16;
        FormatK402(original, c.capacity);
        const int h = Open(c.revision);
        const uint32_t blockSize = c.pagesCode * 16u * 512u;
        device->ClearLog();

        EXPECT_EQ(c.error == "none" ? 1 : 0, Qv02_SetZoneInfo(h, &c.table));
        EXPECT_EQ(c.error, LastError());

        ZoneInfoTable expected = {};
        if (c.error == "none") {
            expected = AsReported(c.table);
            EXPECT_EQ(std::vector<int>{1}, BlocksWritten(*device));
        } else {
            expected = AsReported(Table(2, {{0, 100 * blockSize}, {1, 50 * blockSize}}));
            EXPECT_TRUE(BlocksWritten(*device).empty());
        }
        ZoneInfoTable got;
        memset(&got, 0, sizeof got);
        ASSERT_EQ(1, Qv02_GetZoneInfo(h, &got));
        EXPECT_EQ(DescribeHex(expected), DescribeHex(got));
        Qv02_CloseDevice(h);
    }
}

TEST_F(LayoutTest, StoredEntriesClearPasswordsKeepCdromBytesAndIndexSecurityZones) {
    FormatK402({{1, 10}, {0, 10}, {3, 10}});
    DeviceInfoBlock& before = *reinterpret_cast<DeviceInfoBlock*>(image.blocks[1].data());
    for (int zone = 0; zone < 3; ++zone) {
        memcpy(before.bytes + DeviceInfoBlock::ZoneEntry(zone) + 1, "PASSWORD", 8);
        before.SetBe16(DeviceInfoBlock::ZoneEntry(zone) + 14, 0xABCD);
    }
    memcpy(before.bytes + DeviceInfoBlock::ZoneEntry(4), "untouched entry", 16);
    const int h = Open("3.10");
    const ZoneInfoTable table = Table(3, {{0, kBlock}, {1, 2 * kBlock}, {3, 0x300000}});
    ASSERT_EQ(1, Qv02_SetZoneInfo(h, &table));

    const DeviceInfoBlock after = OnDisk();
    auto entry = [&](int zone) {
        const BYTE* e = after.bytes + DeviceInfoBlock::ZoneEntry(zone);
        return std::vector<BYTE>(e, e + 16);
    };
    EXPECT_EQ(3, after.ZoneCount());
    EXPECT_EQ(Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}), entry(0));
    EXPECT_EQ(Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0}), entry(1));
    // 3 MB in 2048-byte units is 0x000600; bytes 5-8 keep what they held.
    EXPECT_EQ(Bytes({3, 0, 0x00, 0x06, 0x00, 'W', 'O', 'R', 'D', 0, 0, 0, 0xC0, 0, 0, 0}), entry(2));
    EXPECT_EQ(0, memcmp(after.bytes + DeviceInfoBlock::ZoneEntry(4), "untouched entry", 16));
}

TEST_F(LayoutTest, FirstGenerationLayoutIsOneNormalOrSecurityZone) {
    const struct {
        const char* name;
        ZoneInfoTable table;
        std::string error;
        const char* kind;  // bytes 60-67 afterwards
    } cases[] = {
        {"security zone", Table(1, {{1, 100 * kBlock}}), "none", "PASSWORD"},
        {"normal zone", Table(1, {{0, 100 * kBlock}}), "none", "        "},
        {"two zones", Table(2, {{0, kBlock}, {0, kBlock}}), "0x1503 Invalid Zone Count : Zone Count-2 (K401)",
         "PASSWORD"},
        {"not a block multiple", Table(1, {{1, 1000}}),
         "0x1503 Invalid Zone Size : Zone Size - 0x000003E8(K401)", "PASSWORD"},
        {"beyond the capacity", Table(1, {{1, 257 * kBlock}}),
         "0x1503 Exceed Max Size : Total-0x00404000 (K401)", "PASSWORD"},
        {"private zone", Table(1, {{2, kBlock}}), "0x1503 Invalid Zone Type : 0x02 (K401)", "PASSWORD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormatK401(true, 2000, 256 * 32);  // 256 blocks of 16 KB
        memcpy(image.blocks[0].data() + InfoK401::kPasswordImage, "\x11\x22\x33\x44\x55\x66\x77\x88", 8);
        const int h = Open("1.50");
        EXPECT_EQ(c.error == "none" ? 1 : 0, Qv02_SetZoneInfo(h, &c.table));
        EXPECT_EQ(c.error, LastError());
        const DeviceInfoBlock after = OnDisk(0);
        EXPECT_TRUE(after.Matches(InfoK401::kZoneKind, c.kind, 8));
        const bool cleared = after.Matches(InfoK401::kPasswordImage, "\0\0\0\0\0\0\0\0", 8);
        EXPECT_EQ(c.error == "none", cleared);
        Qv02_CloseDevice(h);
    }
}

TEST_F(LayoutTest, GetZoneInfoOfBothGenerationsAndOfHostileTables) {
    // Second generation: start = front area, size = the rest; a front area larger than its zone
    // leaves nothing rather than a wrapped size.
    FormatK402({{1, 100, 3}, {0, 20, 30}});
    int h = Open();
    ZoneInfoTable got = {};
    ASSERT_EQ(1, Qv02_GetZoneInfo(h, &got));
    ZoneInfoTable expected = AsReported(Table(2, {{1, 97 * kBlock}, {0, 0}}));
    expected.zones[0].start = 3 * kBlock;
    expected.zones[1].start = 30 * kBlock;
    EXPECT_EQ(DescribeHex(expected), DescribeHex(got));
    Qv02_CloseDevice(h);

    // A zone of 8 GB does not fit the 32-bit size: the largest whole block count that does.
    image.pagesPerBlock = 256;  // 128 KB blocks
    FormatK402({{0, 65535}});
    h = Open();
    ASSERT_EQ(1, Qv02_GetZoneInfo(h, &got));
    EXPECT_EQ(0xFFFE0000u, got.zones[0].size);
    int capacity = 0;
    ASSERT_EQ(1, Qv02_GetTotalCap(h, &capacity));
    EXPECT_EQ(0x20000000, capacity);  // 0x100000 sectors
    Qv02_CloseDevice(h);
    image.pagesPerBlock = 32;

    // A count above eight from the flash is not a table: the caller's 100 bytes stay as they were.
    for (int count : {9, 255}) {
        FormatK402({{0, 10}}, 0x100000, count);
        h = Open();
        ZoneInfoTable guarded[2];
        memset(guarded, 0xAB, sizeof guarded);
        EXPECT_EQ(0, Qv02_GetZoneInfo(h, &guarded[0]));
        EXPECT_EQ("0x1402 Not Formatted (K402)", LastError());
        for (size_t i = 0; i < sizeof guarded; ++i)
            ASSERT_EQ(0xAB, reinterpret_cast<BYTE*>(guarded)[i]) << i;
        // A new layout repairs it.
        const ZoneInfoTable table = Table(1, {{0, kBlock}});
        EXPECT_EQ(1, Qv02_SetZoneInfo(h, &table));
        EXPECT_EQ(1, Qv02_GetZoneInfo(h, &got));
        Qv02_CloseDevice(h);
    }

    // First generation: one zone, its front area only when it is a security zone.
    for (bool security : {true, false}) {
        FormatK401(security, 2000, 4096);
        h = Open("1.50");
        ASSERT_EQ(1, Qv02_GetZoneInfo(h, &got));
        ZoneInfoTable one = AsReported(Table(1, {{static_cast<BYTE>(security ? 1 : 0), 2000 * 512}}));
        one.zones[0].start = security ? 2 * kBlock : 0;
        EXPECT_EQ(DescribeHex(one), DescribeHex(got));
        ASSERT_EQ(1, Qv02_GetTotalCap(h, &capacity));
        EXPECT_EQ(4096 * 512, capacity);
        Qv02_CloseDevice(h);
    }
}

TEST_F(LayoutTest, NotFormattedWriteFailureAndNullPointers) {
    // No system block: each export's not-formatted cause.
    int h = Open();
    ZoneInfoTable table = Table(1, {{0, kBlock}});
    int capacity = 0;
    EXPECT_EQ(0, Qv02_GetZoneInfo(h, &table));
    EXPECT_EQ("0x1402 Not Formatted (K402)", LastError());
    EXPECT_EQ(0, Qv02_SetZoneInfo(h, &table));
    EXPECT_EQ("0x1502 Not Formatted (K402)", LastError());
    EXPECT_EQ(0, Qv02_GetTotalCap(h, &capacity));
    EXPECT_EQ("0xA02 Not Formatted : K402", LastError());
    EXPECT_TRUE(Exists(TempFile(0xA02, "Bin")));  // logged with the device
    Qv02_CloseDevice(h);

    image.blocks.clear();  // first generation without "SBLK"
    h = Open("1.50");
    EXPECT_EQ(0, Qv02_GetTotalCap(h, &capacity));
    EXPECT_EQ("0xA02 Not Formatted : K401", LastError());
    Qv02_CloseDevice(h);

    // A failed write is reported, and the handle keeps the table the disk holds: its sector I/O
    // addresses the zones by it.
    FormatK402({{0, 10}});
    h = Open();
    ZoneInfoTable before = {};
    ASSERT_EQ(1, Qv02_GetZoneInfo(h, &before));
    Failing("write-block");
    EXPECT_EQ(0, Qv02_SetZoneInfo(h, &table));
    EXPECT_EQ("0x1504 Device Information Update Fail : Host to Device", LastError());
    ZoneInfoTable got = {};
    ASSERT_EQ(1, Qv02_GetZoneInfo(h, &got));
    EXPECT_EQ(DescribeHex(before), DescribeHex(got));

    EXPECT_EQ(0, Qv02_GetZoneInfo(h, nullptr));
    EXPECT_EQ("0x1402 Invalid Parameter : NULL Pointer", LastError());
    EXPECT_EQ(0, Qv02_SetZoneInfo(h, nullptr));
    EXPECT_EQ("0x1503 Invalid Parameter : NULL Pointer", LastError());
    EXPECT_EQ(0, Qv02_GetTotalCap(h, nullptr));
    EXPECT_EQ("0xA02 Invalid Parameter : NULL Pointer", LastError());
}

TEST_F(LayoutTest, MinZoneSizeHoldsTheFatAreaAndTheFiles) {
    const struct {
        const char* name;
        int capacity;
        int flag;
        std::vector<int> files;
        int fileCount;  // -1: the number of files given
        int expected;
    } cases[] = {
        // 2,000,000 sectors: M 976, c 32, F 245, A 283,648.
        {"no files", 2000000, 0, {}, -1, 393216},
        {"with the FAT area twice", 2000000, 1, {}, -1, 1179648},
        // Files are rounded up to 16 KB clusters: 283,648 + 16,384 + 212,992 = 513,024.
        {"files", 2000000, 0, {1, 200000}, -1, 524288},
        // At most 32 files count: 283,648 + 32 x 16,384 = 807,936.
        {"41 files claimed", 2000000, 0, std::vector<int>(32, 1), 41, 917504},
        // A FAT12 volume: M 7, c 4, d 1,366, F 12, A 45,056.
        {"small zone", 16384, 0, {}, -1, 131072},
        // A file of 2 GB or more is large, not negative.
        {"3 GB file", 2000000, 0, {static_cast<int>(0xC0000000u)}, -1, static_cast<int>(0x7FFE0000)},
        {"below the reserved sectors", 10, 0, {}, -1, 131072},
        {"negative capacity", -5, 0, {}, -1, 131072},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MinZoneSizeRequest request = {};
        request.capacity = c.capacity;
        request.addFatArea = c.flag;
        request.fileCount = static_cast<unsigned char>(c.fileCount >= 0 ? c.fileCount : c.files.size());
        for (size_t i = 0; i < c.files.size(); ++i)
            request.fileSizes[i] = c.files[i];
        EXPECT_EQ(c.expected, Qv02_GetMinZoneSize(&request));
    }
    EXPECT_EQ(0, Qv02_GetMinZoneSize(nullptr));
    EXPECT_EQ("none", LastError());
}

}  // namespace
