// What laying a volume costs the disk, in sectors and write commands, by volume size. The
// command log of the device tests is checked against the same layout figures.
#include <gtest/gtest.h>

#include <cstdio>

#include "FatLayout.h"
#include "fat_test_zone.h"

namespace {

TEST(FatVolumeCost, SectorsWrittenPerVolumeSize) {
    std::printf("%10s %10s %4s %4s %4s %10s %7s %12s\n", "zone MB", "T", "c", "F", "FAT", "format", "writes",
                "+200 KB file");
    for (uint32_t megabytes : {1u, 8u, 16u, 17u, 32u, 33u, 64u, 128u, 256u, 512u, 1024u, 2048u, 4095u}) {
        FatFormatRequest r;
        r.zoneSectors = megabytes * 2048;
        FatGeometry g = FatComputeGeometry(r);
        ASSERT_TRUE(g.valid) << megabytes;
        FatTestZone zone;
        ASSERT_TRUE(FatWriteFormat(zone, 0, g));
        uint32_t format = zone.SectorsWritten();
        size_t writes = zone.Writes();
        EXPECT_EQ(FatFormatSectorsWritten(g), format) << megabytes;
        for (const FatTestZone::Command& c : zone.log)
            ASSERT_EQ(32u, c.count);

        FatTestFile file(FatTestBytes(200 * 1024, megabytes));
        FatTimestamp t;
        uint32_t end = 0;
        ASSERT_EQ(FatCopyResult::Ok, FatCopyFile(zone, 0, "Kestrune.exe", file, t, &end));
        EXPECT_EQ(FatCopySectorsWritten(g, 200 * 1024), zone.SectorsWritten() - format) << megabytes;
        std::printf("%10u %10u %4u %4u %4d %10u %7u %12u\n", megabytes, g.totalSectors, g.sectorsPerCluster,
                    g.fatSectors, g.fat16 ? 16 : 12, format, static_cast<unsigned>(writes),
                    zone.SectorsWritten() - format);
    }
}

}  // namespace
