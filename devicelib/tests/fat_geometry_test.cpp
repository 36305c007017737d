// Volume geometry, MBR, boot sector and the format's write runs.
#include <gtest/gtest.h>

#include "FatLayout.h"
#include "fat_fields.h"
#include "fat_test_zone.h"

namespace {

// One row of the worked examples: zoneSectors and k401 go into the request, the rest is what the
// geometry must give back. In these rows total is zoneSectors - 128.
struct WorkedExample {
    uint32_t zoneSectors;
    bool k401;
    uint32_t total, perCluster, fatSectors, start, clusters;
    bool fat16;
};

// The two sizes worked through by hand in the design notes, and their K401 forms.
TEST(FatGeometry, WorkedExamplesFieldByField) {
    // The cluster count is what remains after the boot sector, two FATs and 32 root sectors,
    // rounded down to whole clusters: 65408 - 1 - 508 - 32 = 64867, and (9872 - 1 - 16 - 32) / 4 =
    // 2455. The second is below 4085, so that volume is FAT12.
    const WorkedExample cases[] = {
        {65536, false, 65408, 1, 254, 63, 64867, true},
        {65536, true, 65408, 1, 254, 3, 64867, true},  // 32 - (2 * 254 + 1) % 32
        {10000, false, 9872, 4, 8, 63, 2455, false},
        {10000, true, 9872, 4, 8, 15, 2455, false},  // root directory at sector 32
    };
    for (const WorkedExample& c : cases) {
        SCOPED_TRACE(testing::Message() << "zone " << c.zoneSectors << (c.k401 ? " K401" : " K402"));
        FatFormatRequest r;
        r.zoneSectors = c.zoneSectors;
        r.firstGeneration = c.k401;
        FatGeometry g = FatComputeGeometry(r);
        ASSERT_TRUE(g.valid);
        EXPECT_EQ(c.total, g.totalSectors);
        EXPECT_EQ(c.perCluster, g.sectorsPerCluster);
        EXPECT_EQ(c.fatSectors, g.fatSectors);
        EXPECT_EQ(c.start, g.startSector);
        EXPECT_EQ(c.clusters, g.clusterCount);
        EXPECT_EQ(c.fat16, g.fat16);
        // Only K401 moves the start to align the root directory. With the fixed start 63 the first
        // row's root lies at 63 + 1 + 508 = 572, which is no multiple of 32.
        if (c.k401) {
            EXPECT_EQ(0u, g.RootDirectory() % 32);
        }

        uint8_t mbr[512], boot[512];
        FatBuildMbr(g, mbr);
        EXPECT_NE(0xEB, mbr[0]);
        // Status, first CHS address, type and last CHS address of the partition entry. They are
        // the same for every row; the start and size that differ are in the two 32-bit fields
        // checked next.
        const uint8_t entry[8] = {0x00, 0x01, 0x01, 0x00, 0x04, 0x01, 0xE0, 0xE6};
        EXPECT_EQ(0, memcmp(mbr + 446, entry, 8));
        EXPECT_EQ(c.start, Le32(mbr + 454));
        EXPECT_EQ(c.total, Le32(mbr + 458));
        // The other three partition entries, 16 bytes each, must stay empty.
        for (int i = 462; i < 510; ++i)
            ASSERT_EQ(0, mbr[i]) << "byte " << i;
        EXPECT_EQ(0x55, mbr[510]);
        EXPECT_EQ(0xAA, mbr[511]);

        FatBuildBootSector(g, boot);
        const uint8_t head[11] = {0xEB, 0x3C, 0x90, 0x2B, 0x25, 0x62, 0x78, 0x3C, 0x49, 0x48, 0x43};
        EXPECT_EQ(0, memcmp(boot, head, 11));
        EXPECT_EQ(512u, Le16(boot + 11));
        EXPECT_EQ(c.perCluster, boot[13]);
        EXPECT_EQ(1u, Le16(boot + 14));
        EXPECT_EQ(2, boot[16]);
        EXPECT_EQ(512u, Le16(boot + 17));
        // Both totals fit the 16-bit field, so the 32-bit total at offset 32 must be zero. A row
        // with 65536 sectors or more could not be checked this way.
        EXPECT_EQ(c.total, Le16(boot + 19));
        EXPECT_EQ(0xF8, boot[21]);
        EXPECT_EQ(c.fatSectors, Le16(boot + 22));
        EXPECT_EQ(c.start, Le16(boot + 24));
        EXPECT_EQ(255u, Le16(boot + 26));
        EXPECT_EQ(c.start, Le32(boot + 28));
        EXPECT_EQ(0u, Le32(boot + 32));
        EXPECT_EQ(0x80, boot[36]);
        EXPECT_EQ(0x29, boot[38]);
        EXPECT_EQ(0x2CA9652Cu, Le32(boot + 39));
        // Volume label and type text run together, 11 + 8 bytes. The text says FAT16 in the FAT12
        // rows too; the type follows from the cluster count, not from this field.
        EXPECT_EQ(0, memcmp(boot + 43, "NO NAME    FAT16   ", 19));
        EXPECT_EQ(0x55, boot[510]);
        EXPECT_EQ(0xAA, boot[511]);

        FatTestZone zone;
        ASSERT_TRUE(FatWriteFormat(zone, 0, g));
        // Entries 0 and 1 are reserved. In FAT12 they fill three bytes, so the fourth already
        // belongs to cluster 2 and is zero (free); in FAT16 they fill all four.
        const uint8_t fat12[4] = {0xF8, 0xFF, 0xFF, 0x00}, fat16[4] = {0xF8, 0xFF, 0xFF, 0xFF};
        for (uint32_t fat : {g.FirstFat(), g.SecondFat()})
            EXPECT_EQ(0, memcmp(zone.Sector(fat).data(), c.fat16 ? fat16 : fat12, 4)) << "FAT at " << fat;
    }
}

// Where each start sector comes from; the second boot option counts only with the first.
TEST(FatGeometry, StartSector) {
    struct Case {
        bool k401, bootable, at32;
        uint32_t start;  // 0: K401's alignment rule
    } cases[] = {
        {false, false, false, 63}, {false, false, true, 63}, {false, true, false, 63},
        {false, true, true, 32},   {true, true, false, 63},  {true, true, true, 32},
        {true, false, true, 0},    {true, false, false, 0},
    };
    for (uint32_t zone : {300u, 10000u, 40000u, 1000000u}) {
        for (const Case& c : cases) {
            FatFormatRequest r;
            r.zoneSectors = zone;
            r.firstGeneration = c.k401;
            r.bootable = c.bootable;
            r.bootAt32 = c.at32;
            FatGeometry g = FatComputeGeometry(r);
            ASSERT_TRUE(g.valid);
            if (c.start != 0) {
                EXPECT_EQ(c.start, g.startSector) << zone << " " << c.k401 << c.bootable << c.at32;
            } else {
                // The start must be at least 1, because sector 0 holds the MBR.
                EXPECT_GE(g.startSector, 1u);
                EXPECT_LE(g.startSector, 32u);
                EXPECT_EQ(0u, g.RootDirectory() % 32) << zone;
            }
            uint8_t mbr[512];
            FatBuildMbr(g, mbr);
            EXPECT_EQ(c.bootable ? 0x80 : 0x00, mbr[446]);
        }
    }
}

// Every volume size from the smallest to the largest: the FAT type is the one readers
// see, the FAT holds every cluster, FAT16 stays within its cluster limit, and the table's
// cluster size is only ever doubled.
TEST(FatGeometry, EverySizeGivesAStandardVolume) {
    // With 256-sector FATs, (8387744 - 1 - 512 - 32) / 128 gives 65524 clusters, the FAT16 limit,
    // with 127 sectors left over. One more sector would make cluster 65525.
    const uint32_t kLargest = 8387744;  // 128-sector clusters cannot go beyond
    for (int variant = 0; variant < 2; ++variant) {
        FatFormatRequest r;
        r.firstGeneration = variant == 1;
        r.clusterFlag = variant == 0;  // K401 with clusters of at least 32 sectors
        uint32_t firstValid = 0;
        for (uint32_t t = 1; t <= kLargest + 1; ++t) {
            r.zoneSectors = t + 128;
            FatGeometry g = FatComputeGeometry(r);
            if (!g.valid) {
                // Valid sizes must form one unbroken range: a size may be refused only before the
                // first valid one or just past the largest.
                ASSERT_TRUE(firstValid == 0 || t == kLargest + 1) << "T " << t;
                continue;
            }
            if (firstValid == 0) firstValid = t;
            uint32_t count = (t - 1 - 2 * g.fatSectors - 32) / g.sectorsPerCluster;
            // FAT12 packs 1024 entries into three sectors, and entries may straddle sectors, hence
            // the multiplication before the division: 8 sectors hold 8192 / 3 = 2730 entries.
            uint64_t entries = g.fat16 ? g.fatSectors * 256ull : g.fatSectors * 1024ull / 3;
            ASSERT_EQ(count, g.clusterCount) << "T " << t;
            ASSERT_EQ(count >= 4085, g.fat16) << "T " << t;
            ASSERT_LE(count, 65524u) << "T " << t;
            // Cluster numbers begin at 2, so the FAT needs two entries more than there are
            // clusters.
            ASSERT_GE(entries, count + 2ull) << "T " << t;
            ASSERT_LE(g.sectorsPerCluster, 128u) << "T " << t;
            ASSERT_EQ(0u, g.sectorsPerCluster & (g.sectorsPerCluster - 1)) << "T " << t;
            if (variant == 1) {
                ASSERT_GE(g.sectorsPerCluster, 32u) << "T " << t;
            }
        }
        EXPECT_LT(firstValid, 100u);
    }
}

// The zones sit at the edges: 128 leaves a total of zero, 0 would wrap around if 128 were simply
// subtracted, and 8387744 + 129 is one sector past the largest volume. An invalid geometry must
// yield no runs and no write.
TEST(FatGeometry, ZonesTooSmallOrTooLargeHaveNoVolume) {
    for (uint32_t zone : {0u, 128u, 8387744u + 129u, 0xFFFFFFFFu}) {
        FatFormatRequest r;
        r.zoneSectors = zone;
        FatGeometry g = FatComputeGeometry(r);
        EXPECT_FALSE(g.valid) << zone;
        EXPECT_TRUE(FatFormatRuns(g).empty());
        FatTestZone z;
        EXPECT_FALSE(FatWriteFormat(z, 0, g));
        EXPECT_TRUE(z.log.empty());
    }
}

// The runs overlap at the ends of their areas; sent in order, each area ends up right:
// the second FAT starts with its media byte although the first FAT's last run covered it.
TEST(FatGeometry, FormatRunsInOrderLeaveEveryAreaRight) {
    FatFormatRequest r;
    r.zoneSectors = 65536;  // F = 254: both FATs end inside a run
    FatGeometry g = FatComputeGeometry(r);
    std::vector<FatWriteRun> runs = FatFormatRuns(g);
    std::vector<uint32_t> starts;
    for (const FatWriteRun& run : runs) {
        starts.push_back(run.sector);
        EXPECT_EQ(16384u, run.data.size());
    }
    // Each FAT takes 8 runs of 32 sectors, 256 for its 254, so its last run spills two sectors
    // into the next area. The first FAT's last run covers 288 to 319 while the second FAT starts
    // at 318; the second likewise reaches into the root directory at 572.
    std::vector<uint32_t> expected = {0, 63};
    for (uint32_t fat : {g.FirstFat(), g.SecondFat()})
        for (uint32_t i = 0; i < 8; ++i)
            expected.push_back(fat + 32 * i);
    expected.push_back(g.RootDirectory());
    EXPECT_EQ(expected, starts);

    // Junk goes in first so that a sector the format misses shows up as 0xA5 instead of passing as
    // zero.
    FatTestZone zone;
    for (uint32_t s = 0; s < g.DataStart() + 32; ++s) {
        std::vector<uint8_t> junk(512, 0xA5);
        zone.WriteSectors(s, 1, junk.data());
    }
    // The junk writes must leave the log, or they would count in the totals below.
    zone.ClearLog();
    ASSERT_TRUE(FatWriteFormat(zone, 0, g));
    EXPECT_EQ(FatFormatSectorsWritten(g), zone.SectorsWritten());
    // One MBR run, one boot run, 16 FAT runs and one root run.
    EXPECT_EQ(19u * 32, zone.SectorsWritten());
    for (uint32_t s = 1; s < g.DataStart(); ++s) {
        if (s == 32) s = 63;  // sectors between the MBR run and the boot sector are not the volume's
        std::vector<uint8_t> sector = zone.Sector(s);
        bool fatStart = s == g.FirstFat() || s == g.SecondFat();
        for (uint32_t i = 0; i < 512; ++i) {
            uint8_t want = 0;
            if (s == g.BootSector()) {
                uint8_t boot[512];
                FatBuildBootSector(g, boot);
                want = boot[i];
            } else if (fatStart && i < 4) {
                want = i == 0 ? 0xF8 : 0xFF;
            }
            ASSERT_EQ(want, sector[i]) << "sector " << s << " byte " << i;
        }
    }
    // The root run covers 572 to 603 and so ends right before the data area at 604.
    EXPECT_EQ(0xA5, zone.Sector(g.DataStart())[0]);  // the data area is left alone
}

TEST(FatGeometry, FormatStopsAtTheFirstFailingWrite) {
    FatFormatRequest r;
    r.zoneSectors = 65536;
    FatGeometry g = FatComputeGeometry(r);
    FatTestZone zone;
    // Counted from zero: three writes succeed and the fourth fails. The failed command is logged
    // too, hence four writes and none after it.
    zone.failWriteAt = 3;
    // The zone offset 1000 must be added to each run's sector, so the boot sector lands at 1000 +
    // 63.
    EXPECT_FALSE(FatWriteFormat(zone, 1000, g));
    ASSERT_EQ(4u, zone.Writes());
    EXPECT_EQ(1000u, zone.log[0].sector);
    EXPECT_EQ(1000u + 63, zone.log[1].sector);
}

}  // namespace
