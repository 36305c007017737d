// Writes zone images with FAT volumes for the host-side check (fat_fsck.sh), which runs
// fsck.fat, mdir and mcopy on them. Skipped unless QV_FAT_IMAGE_DIR names the folder.
//
// The folder gets, per volume, the zone image and the partition image (fsck.fat takes no
// offset), the copied files as host files, and a tab-separated manifest:
//   volume  id  zone-image  partition-image  offset  start  total  clusters  fat-bits  fat-sectors
//   file    id  name-in-volume  host-file
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FatLayout.h"
#include "fat_test_zone.h"

namespace {

constexpr uint32_t kBlockSectors = 256;  // 128 KB flash blocks

class ImageFolder {
public:
    explicit ImageFolder(const std::string& dir) : dir_(dir) {
        // Appended to by each test; binary, so that the lines end as the shell reads them.
        manifest_ = std::fopen((dir + "/manifest.tsv").c_str(), "ab");
    }
    ~ImageFolder() {
        if (manifest_) std::fclose(manifest_);
    }
    bool ok() const { return manifest_ != nullptr; }

    void Volume(const std::string& id, const FatTestZone& zone, uint32_t zoneSectors, uint32_t offset,
                const FatGeometry& g) {
        std::string zoneImage = id + ".zone", partImage = id + ".part";
        ASSERT_TRUE(zone.SaveImage(dir_ + "/" + zoneImage, 0, zoneSectors)) << id;
        ASSERT_TRUE(zone.SaveImage(dir_ + "/" + partImage, offset + g.startSector, g.totalSectors)) << id;
        std::fprintf(manifest_, "volume\t%s\t%s\t%s\t%u\t%u\t%u\t%u\t%u\t%u\n", id.c_str(), zoneImage.c_str(),
                     partImage.c_str(), offset, g.startSector, g.totalSectors, g.clusterCount,
                     g.fat16 ? 16 : 12, g.fatSectors);
    }
    void File(const std::string& id, const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string host = id + "." + std::to_string(files_++) + ".host";
        FILE* f = std::fopen((dir_ + "/" + host).c_str(), "wb");
        ASSERT_NE(nullptr, f);
        if (!bytes.empty()) {
            EXPECT_EQ(1u, std::fwrite(bytes.data(), bytes.size(), 1, f));
        }
        std::fclose(f);
        std::fprintf(manifest_, "file\t%s\t%s\t%s\n", id.c_str(), name.c_str(), host.c_str());
    }

private:
    std::string dir_;
    FILE* manifest_ = nullptr;
    int files_ = 0;
};

struct Named {
    std::string name;
    std::vector<uint8_t> bytes;
};

class FatImages : public testing::Test {
protected:
    void SetUp() override {
        const char* dir = std::getenv("QV_FAT_IMAGE_DIR");
        if (!dir || !*dir)
            GTEST_SKIP() << "QV_FAT_IMAGE_DIR not set: images are written for fat_fsck.sh only";
        folder_.reset(new ImageFolder(dir));
        ASSERT_TRUE(folder_->ok()) << dir;
    }

    // Lays a volume at `offset`, copies the files into it, and records both.
    FatGeometry Lay(FatTestZone& zone, const FatFormatRequest& r, uint32_t offset,
                    const std::vector<Named>& files, uint32_t* end) {
        FatGeometry g = FatComputeGeometry(r);
        EXPECT_TRUE(g.valid);
        EXPECT_TRUE(FatWriteFormat(zone, offset, g));
        FatTimestamp t;
        t.year = 2026;
        t.month = 12;
        t.day = 12;
        t.hour = 16;
        for (const Named& f : files) {
            FatTestFile source(f.bytes);
            EXPECT_EQ(FatCopyResult::Ok,
                      FatCopyFile(zone, offset, ("C:\\files\\" + f.name).c_str(), source, t, end))
                << f.name;
        }
        return g;
    }

    void Record(const std::string& id, const FatTestZone& zone, uint32_t zoneSectors, uint32_t offset,
                const FatGeometry& g, const std::vector<Named>& files) {
        folder_->Volume(id, zone, zoneSectors, offset, g);
        for (const Named& f : files)
            folder_->File(id, f.name, f.bytes);
    }

    // A security zone whose main volume gets exactly `mainTotal` sectors: the front volume
    // claims the whole zone and holds `front`; the main volume starts at the first block
    // after the front's last cluster. False when the zone is too large for a front volume.
    bool SecurityZone(const std::string& id, bool k401, uint32_t mainTotal, const std::vector<Named>& front,
                      const std::vector<Named>& main) {
        uint32_t blocks = 1;
        for (int attempt = 0; attempt < 4; ++attempt) {
            uint32_t zoneSectors = blocks * kBlockSectors + mainTotal + 128;
            FatFormatRequest r;
            r.zoneSectors = zoneSectors;
            r.firstGeneration = k401;
            if (!FatComputeGeometry(r).valid) return false;
            FatTestZone zone;
            uint32_t end = 0;
            FatGeometry fg = Lay(zone, r, 0, front, &end);
            uint32_t frontBlocks = (end + kBlockSectors - 1) / kBlockSectors;
            if (frontBlocks != blocks) {
                blocks = frontBlocks;
                continue;
            }
            FatFormatRequest m = r;
            m.zoneSectors = zoneSectors - blocks * kBlockSectors;
            uint32_t unused = 0;
            FatGeometry mg = Lay(zone, m, blocks * kBlockSectors, main, &unused);
            EXPECT_EQ(mainTotal, mg.totalSectors) << id;
            Record(id + "-front", zone, zoneSectors, 0, fg, front);
            Record(id + "-main", zone, zoneSectors, blocks * kBlockSectors, mg, main);
            return true;
        }
        ADD_FAILURE() << id << ": the front area does not settle";
        return false;
    }

    std::unique_ptr<ImageFolder> folder_;
};

// Volume sizes (T) on each side of every place where the layout changes: the FAT12/FAT16
// turn, each cluster-size band, each doubling of the cluster size at the FAT16 cluster
// limit, sizes where the FAT needs one sector more than the sizing rule gives, and the
// largest volume there is.
const uint32_t kBoundaries[] = {
    1395,    16339,   16340,   16396,   16397,   16404,   16405,   16445,   34815,   34816,   34862,
    66069,   66070,   66337,   67583,   67584,   131594,  131595,  133119,  133120,  262644,  262645,
    264191,  264192,  524744,  524745,  526335,  526336,  1048944, 1048945, 1050623, 1050624, 2097344,
    2097345, 2097377, 2099199, 2099200, 4194144, 4194145, 4196351, 4196352, 8387744,
};

TEST_F(FatImages, BoundaryVolumes) {
    for (size_t i = 0; i < sizeof kBoundaries / sizeof kBoundaries[0]; ++i) {
        uint32_t t = kBoundaries[i];
        std::string tag = std::to_string(t);
        for (bool k401 : {false, true}) {
            // A normal zone with a file of three and a half clusters; K402 alternates the
            // boot options, K401 the small-cluster flag.
            FatFormatRequest r;
            r.zoneSectors = t + 128;
            r.firstGeneration = k401;
            if (k401)
                r.clusterFlag = i % 2 == 0;
            else
                r.bootable = r.bootAt32 = i % 2 == 1;
            FatGeometry probe = FatComputeGeometry(r);
            ASSERT_TRUE(probe.valid) << t;
            std::vector<Named> files = {{"BootFile.bin", FatTestBytes(probe.sectorsPerCluster * 512 * 7 / 2,
                                                                      static_cast<unsigned>(t))}};
            FatTestZone zone;
            uint32_t end = 0;
            FatGeometry g = Lay(zone, r, 0, files, &end);
            Record(std::string(k401 ? "n401-" : "n402-") + tag, zone, r.zoneSectors, 0, g, files);

            std::vector<Named> front = {{"login.exe", FatTestBytes(40000, 7)}};
            std::vector<Named> main = {{"Quarterly report.txt", FatTestBytes(5000, 8)}};
            bool laid = SecurityZone(std::string(k401 ? "s401-" : "s402-") + tag, k401, t, front, main);
            EXPECT_TRUE(laid || t == kBoundaries[sizeof kBoundaries / sizeof kBoundaries[0] - 1]) << t;
        }
    }
}

// A security zone as the manager lays it, with five security files and a boot folder.
TEST_F(FatImages, SecurityZoneEndToEnd) {
    std::vector<Named> front = {
        {"Kestrune.exe", FatTestBytes(200 * 1024, 11)},
        {"SecurityNotes.txt", FatTestBytes(3000, 12)},  // 17 characters
        {"LICENSE", FatTestBytes(1500, 13)},
        {"a.b.c", FatTestBytes(10, 14)},
        {"empty.dat", {}},
        {"IO.SYS", FatTestBytes(40000, 15)},
        {"COMMAND.COM", FatTestBytes(93000, 16)},
        {"autoexec.bat", FatTestBytes(100, 17)},
    };
    EXPECT_TRUE(SecurityZone("e2e402", false, 409600 - 128, front, {}));
    EXPECT_TRUE(SecurityZone("e2e401", true, 100000, front, {}));
}

// Volumes filled to their last cluster.
TEST_F(FatImages, FullVolumes) {
    for (uint32_t zoneSectors : {3000u, 40000u}) {
        FatFormatRequest r;
        r.zoneSectors = zoneSectors;
        FatGeometry g = FatComputeGeometry(r);
        uint32_t clusterBytes = g.sectorsPerCluster * 512;
        std::vector<Named> files = {{"first.bin", FatTestBytes((g.clusterCount - 3) * clusterBytes, 21)},
                                    {"last.bin", FatTestBytes(3 * clusterBytes - 17, 22)}};
        FatTestZone zone;
        uint32_t end = 0;
        Lay(zone, r, 0, files, &end);
        EXPECT_EQ(g.DataStart() + g.clusterCount * g.sectorsPerCluster, end);
        FatTestFile more({1});
        FatTimestamp t;
        EXPECT_EQ(FatCopyResult::VolumeFull, FatCopyFile(zone, 0, "more.bin", more, t, &end));
        Record("full-" + std::to_string(zoneSectors), zone, zoneSectors, 0, g, files);
    }
}

}  // namespace
