// The file copier on volumes laid in an in-memory zone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FatLayout.h"
#include "fat_fields.h"
#include "fat_test_zone.h"

namespace {

struct Volume {
    FatTestZone zone;
    FatGeometry g;
    uint32_t offset;

    Volume(uint32_t zoneSectors, uint32_t offsetSectors = 0, bool k401 = false) : offset(offsetSectors) {
        FatFormatRequest r;
        r.zoneSectors = zoneSectors;
        r.firstGeneration = k401;
        g = FatComputeGeometry(r);
        EXPECT_TRUE(FatWriteFormat(zone, offset, g));
        zone.ClearLog();
    }
    FatCopyResult Copy(const std::string& path, const std::vector<uint8_t>& bytes, uint32_t* end) {
        FatTestFile file(bytes);
        FatTimestamp t;
        return FatCopyFile(zone, offset, path.c_str(), file, t, end);
    }
    std::vector<uint8_t> Bytes(uint32_t sector, uint32_t count) const {
        std::vector<uint8_t> out;
        for (uint32_t i = 0; i < count; ++i) {
            std::vector<uint8_t> s = zone.Sector(offset + sector + i);
            out.insert(out.end(), s.begin(), s.end());
        }
        return out;
    }
    std::vector<uint8_t> Cluster(uint32_t n) const {
        return Bytes(g.DataStart() + (n - 2) * g.sectorsPerCluster, g.sectorsPerCluster);
    }
    std::vector<uint8_t> RootSlot(uint32_t i) const {
        std::vector<uint8_t> root = Bytes(g.RootDirectory(), 32);
        return std::vector<uint8_t>(root.begin() + i * 32, root.begin() + i * 32 + 32);
    }
};

// Chains packed as each FAT type stores them, in both copies, data where the chain says,
// and the end reported after the last cluster.
TEST(FatCopy, ChainsInBothFatTypes) {
    struct Case {
        uint32_t zoneSectors;
        std::vector<uint8_t> fatStart;  // after the first file of three clusters and a second of one
    } cases[] = {
        {10000, {0xF8, 0xFF, 0xFF, 0x03, 0x40, 0x00, 0xFF, 0xFF, 0xFF, 0x00}},
        {65536, {0xF8, 0xFF, 0xFF, 0xFF, 0x03, 0x00, 0x04, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoneSectors);
        Volume v(c.zoneSectors, 4096);
        uint32_t clusterBytes = v.g.sectorsPerCluster * 512;
        std::vector<uint8_t> first = FatTestBytes(2 * clusterBytes + 100, 1), second = FatTestBytes(7, 2);
        uint32_t end = 0;
        ASSERT_EQ(FatCopyResult::Ok, v.Copy("C:\\boot\\first.bin", first, &end));
        EXPECT_EQ(v.g.DataStart() + 3 * v.g.sectorsPerCluster, end);
        ASSERT_EQ(FatCopyResult::Ok, v.Copy("second.bin", second, &end));
        EXPECT_EQ(v.g.DataStart() + 4 * v.g.sectorsPerCluster, end);

        for (uint32_t fat : {v.g.FirstFat(), v.g.SecondFat()}) {
            std::vector<uint8_t> bytes = v.Bytes(fat, 1);
            EXPECT_EQ(c.fatStart, std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.fatStart.size()));
        }
        std::vector<uint8_t> stored;
        for (uint32_t n = 2; n <= 4; ++n) {
            std::vector<uint8_t> cl = v.Cluster(n);
            stored.insert(stored.end(), cl.begin(), cl.end());
        }
        stored.resize(first.size());
        EXPECT_EQ(first, stored);
        std::vector<uint8_t> last = v.Cluster(4);
        EXPECT_EQ(std::vector<uint8_t>(clusterBytes - 100, 0),
                  std::vector<uint8_t>(last.begin() + 100, last.end()));

        std::vector<uint8_t> e = v.RootSlot(1);  // after one long-name entry
        EXPECT_EQ(0, memcmp(e.data(), "FIRST   BIN", 11));
        EXPECT_EQ(2u, Le16(&e[26]));
        EXPECT_EQ(first.size(), Le16(&e[28]) | Le16(&e[30]) << 16);
        EXPECT_EQ(5u, Le16(&v.RootSlot(3)[26]));
        // The copy's own writes: its clusters, both FATs, the root directory.
        EXPECT_EQ(4 * v.g.sectorsPerCluster + 2 * 2 * v.g.fatSectors + 2 * 32, v.zone.SectorsWritten());
        EXPECT_EQ(FatCopySectorsWritten(v.g, static_cast<uint32_t>(first.size())) +
                      FatCopySectorsWritten(v.g, static_cast<uint32_t>(second.size())),
                  v.zone.SectorsWritten());
    }
}

// An empty file takes no cluster: its entry has cluster 0 and the end stays where it was.
TEST(FatCopy, EmptyFileTakesNoCluster) {
    Volume v(10000);
    uint32_t end = 5;
    std::vector<uint8_t> fatBefore = v.Bytes(v.g.FirstFat(), v.g.fatSectors);
    ASSERT_EQ(FatCopyResult::Ok, v.Copy("empty.txt", {}, &end));
    EXPECT_EQ(5u, end);
    EXPECT_EQ(fatBefore, v.Bytes(v.g.FirstFat(), v.g.fatSectors));
    std::vector<uint8_t> e = v.RootSlot(1);
    EXPECT_EQ(0, memcmp(e.data(), "EMPTY   TXT", 11));
    EXPECT_EQ(0u, Le16(&e[26]));
    EXPECT_EQ(0u, Le16(&e[28]));

    ASSERT_EQ(FatCopyResult::Ok, v.Copy("one.txt", {1}, &end));
    EXPECT_EQ(v.g.DataStart() + v.g.sectorsPerCluster, end);
    EXPECT_EQ(2u, Le16(&v.RootSlot(3)[26]));
}

// Files that do not fit fail before anything is written; the volume stays as it was.
TEST(FatCopy, FullVolumeAndFullRootWriteNothing) {
    Volume v(1000);  // 209 clusters of 4 sectors
    ASSERT_EQ(209u, v.g.clusterCount);
    uint32_t clusterBytes = v.g.sectorsPerCluster * 512;
    uint32_t end = 0;
    ASSERT_EQ(FatCopyResult::Ok, v.Copy("big.bin", FatTestBytes(200 * clusterBytes, 3), &end));
    v.zone.ClearLog();
    EXPECT_EQ(FatCopyResult::VolumeFull, v.Copy("more.bin", FatTestBytes(9 * clusterBytes + 1, 4), &end));
    EXPECT_EQ(0u, v.zone.Writes());
    ASSERT_EQ(FatCopyResult::Ok, v.Copy("rest.bin", FatTestBytes(9 * clusterBytes, 5), &end));
    EXPECT_EQ(v.g.DataStart() + 209 * v.g.sectorsPerCluster, end);

    // 240-character names take 20 slots each: 25 fit in the 512 slots, the 26th does not.
    Volume w(100000);
    for (int i = 0; i < 25; ++i) {
        std::string name = std::to_string(100 + i) + std::string(237, 'n');
        ASSERT_EQ(FatCopyResult::Ok, w.Copy(name, {1, 2, 3}, &end)) << i;
    }
    w.zone.ClearLog();
    EXPECT_EQ(FatCopyResult::DirectoryFull, w.Copy(std::string(240, 'z'), {4}, &end));
    EXPECT_EQ(0u, w.zone.Writes());
    EXPECT_EQ(FatCopyResult::Ok, w.Copy("short.txt", {5}, &end));  // 2 slots were left
}

// A second file of a name already in the directory, case ignored, would be shadowed by
// the first: it is refused before anything of it is written.
TEST(FatCopy, SameNameTwiceWritesNothing) {
    Volume v(10000);
    uint32_t end = 0;
    ASSERT_EQ(FatCopyResult::Ok, v.Copy("C:\\a\\readme.txt", {1}, &end));
    v.zone.ClearLog();
    EXPECT_EQ(FatCopyResult::NameTaken, v.Copy("C:\\b\\README.TXT", {2}, &end));
    EXPECT_EQ(0u, v.zone.Writes());
    EXPECT_EQ(FatCopyResult::Ok, v.Copy("C:\\b\\readme.txt.bak", {3}, &end));
}

TEST(FatCopy, FailuresAreReported) {
    {
        Volume v(65536);
        v.zone.failWriteAt = 1;  // the file's second cluster
        uint32_t end = 0;
        EXPECT_EQ(FatCopyResult::WriteFailed, v.Copy("f.bin", FatTestBytes(3 * 512, 6), &end));
        EXPECT_EQ(0u, end);
        EXPECT_EQ(2u, v.zone.Writes());  // stopped there; FAT and directory untouched
    }
    {
        struct ShortFile : IFatFileSource {
            uint32_t Size() override { return 5000; }
            bool Read(uint8_t*, uint32_t) override { return false; }
        } file;
        Volume v(65536);
        uint32_t end = 0;
        FatTimestamp t;
        EXPECT_EQ(FatCopyResult::FileReadFailed, FatCopyFile(v.zone, 0, "f.bin", file, t, &end));
        EXPECT_EQ(0u, v.zone.Writes());
    }
    {
        FatTestZone blank;  // nothing laid there
        FatTestFile file({1});
        FatTimestamp t;
        uint32_t end = 0;
        EXPECT_EQ(FatCopyResult::NotAVolume, FatCopyFile(blank, 0, "f.bin", file, t, &end));
    }
}

// The copier finds the volume both through an MBR and from a boot sector in the first sector.
TEST(FatCopy, FindsTheBootSector) {
    FatFormatRequest r;
    r.zoneSectors = 10000;
    r.firstGeneration = true;
    FatGeometry g = FatComputeGeometry(r);
    uint8_t mbr[512], boot[512];
    FatBuildMbr(g, mbr);
    FatBuildBootSector(g, boot);
    uint32_t at = 99;
    ASSERT_TRUE(FatFindBootSector(mbr, &at));
    EXPECT_EQ(g.startSector, at);
    ASSERT_TRUE(FatFindBootSector(boot, &at));
    EXPECT_EQ(0u, at);
    boot[511] = 0;
    EXPECT_FALSE(FatFindBootSector(boot, &at));

    FatBuildBootSector(g, boot);
    FatVolume v;
    ASSERT_TRUE(FatReadBootSector(boot, g.startSector, &v));
    EXPECT_EQ(g.FirstFat(), v.firstFat);
    EXPECT_EQ(g.SecondFat(), v.secondFat);
    EXPECT_EQ(g.RootDirectory(), v.rootDirectory);
    EXPECT_EQ(g.DataStart(), v.dataStart);
    EXPECT_EQ(g.clusterCount, v.clusterCount);
    EXPECT_EQ(g.fat16, v.fat16);
}

}  // namespace
