// Qv02_MakeFS on simulated disks of both generations: the flows, what they leave in the
// information block, their failures, and the sectors they send. With QV_FAT_IMAGE_DIR set
// (fat_fsck.sh), the zones are exported as `qvsim export` does and listed in the
// manifest, so that fsck.fat, mdir and mcopy check the volumes and the copied files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FatLayout.h"
#include "Library.h"
#include "forwarding_seam.h"
#include "sim_disk.h"
#include "test_folders.h"

namespace {

using qvsim::DiskConfig;
using qvsim::Fault;
using qvsim::FaultKind;
using qvsim::Generation;
using qvsim::ImageStore;
using qvsim::LogLine;

std::vector<uint8_t> Pattern(size_t size, unsigned seed) {
    std::vector<uint8_t> b(size);
    uint32_t x = 2463534242u ^ seed;
    for (auto& byte : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = static_cast<uint8_t>(x);
    }
    return b;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, f) == 1;
    return std::fclose(f) == 0 && ok;
}

uint32_t Le16(const std::vector<uint8_t>& s, size_t at) {
    return s[at] | s[at + 1] << 8;
}
uint32_t Le32(const std::vector<uint8_t>& s, size_t at) {
    return Le16(s, at) | Le16(s, at + 2) << 16;
}

// The simulator's seam with a Windows directory of the test's own, so that the error
// logs a test reads are not those of another test process running at the same time.
// `afterCommand`, when set, sees each command block once the disk has executed it.
class CPrivateLogSeam : public CForwardingSeam {
public:
    CPrivateLogSeam(IOsSeam* inner, std::string windows)
        : CForwardingSeam(inner), windows_(std::move(windows)) {}
    UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) override {
        return CopyWindowsFolder(windows_, buffer, size);
    }
    BOOL ScsiPassThrough(HANDLE v, SCSI_PASS_THROUGH* r, DWORD n, DWORD* got) override {
        const BOOL ok = CForwardingSeam::ScsiPassThrough(v, r, n, got);
        if (afterCommand) afterCommand(r->Cdb);
        return ok;
    }
    BOOL ScsiPassThroughDirect(HANDLE v, SCSI_PASS_THROUGH_DIRECT* r, DWORD n, DWORD* got) override {
        const BOOL ok = CForwardingSeam::ScsiPassThroughDirect(v, r, n, got);
        if (afterCommand) afterCommand(r->Cdb);
        return ok;
    }

    std::function<void(const UCHAR* cdb)> afterCommand;

private:
    std::string windows_;
};

// Options of one call, with the paths they point at kept alive.
struct Options {
    std::vector<std::string> files;
    std::string bootFolder;
    int bootOption = 0, secondBootOption = 0, clusterFlag = 1;
    int count = -1;  // -1: the number of files
    MakeFsOptions raw = {};

    const MakeFsOptions* Get() {
        raw = MakeFsOptions();
        raw.bootOption = bootOption;
        raw.secondBootOption = secondBootOption;
        raw.bootFolder = bootFolder.c_str();
        raw.clusterFlag = clusterFlag;
        raw.securityFileCount =
            static_cast<unsigned char>(count >= 0 ? count : static_cast<int>(files.size()));
        for (size_t i = 0; i < files.size() && i < QV_MAX_SECURITY_FILES; ++i)
            raw.securityFiles[i] = files[i].c_str();
        return &raw;
    }
};

// A file as it should come back from a volume: its name there and its bytes.
struct Copied {
    std::string name;
    std::vector<uint8_t> bytes;
};

class MakeFsSim : public ::testing::Test {
protected:
    std::string dir, host, windows;
    std::unique_ptr<CPrivateLogSeam> seam;
    int handle = QV_INVALID_DEVICE;
    std::string revision;

    void SetUp() override {
        const std::string base = TestFolder("qvmakefs");
        dir = base + "_disk";
        host = base + "_files";
        windows = base + "_windows";
        CreateDirectoryA(host.c_str(), nullptr);
        CreateWindowsFolder(windows);
        SetEnvironmentVariableA("QRVL_SIM_DISKS", dir.c_str());
        seam.reset(new CPrivateLogSeam(qvsim::CreateSimOsSeam(), windows));
        SetOsSeam(seam.get());
        Qv02_InitLibrary();
    }
    void TearDown() override {
        Qv02_InitLibrary();
        SetOsSeam(nullptr);
        SetEnvironmentVariableA("QRVL_SIM_DISKS", nullptr);
        RemoveTree(dir);
        RemoveTree(host);
        RemoveTree(windows);
    }

    // A low-level formatted disk, opened.
    void CreateDisk(Generation gen, const char* rev, int pagesPerBlock = 32, int banks = 1,
                    int blocksPerBank = 1024) {
        DiskConfig config;
        config.gen = gen;
        config.revision = rev;
        config.pagesPerBlock = pagesPerBlock;
        config.banks = banks;
        config.blocksPerBank = blocksPerBank;
        config.letters = "EF";
        std::string error;
        ASSERT_TRUE(ImageStore::Create(dir, config, true, &error)) << error;
        revision = rev;
        Open();
    }
    void Open() {
        const DeviceListEntry e = DiskEntry("E", revision.c_str());
        handle = Qv02_OpenDevice(&e);
        ASSERT_NE(QV_INVALID_DEVICE, handle) << std::hex << Qv02_GetLastError();
    }
    // Closes and opens again: the record then holds what the disk stored.
    void Reopen() {
        Qv02_CloseDevice(handle);
        Open();
    }
    DeviceRecord& Device() { return *FindDevice(handle); }
    uint32_t SectorsPerBlock() { return static_cast<uint32_t>(Device().blockSize) / 512; }
    bool K401() { return !Device().IsK402(); }

    // Zones of the given types and sizes in blocks; a size of 0 takes what is left.
    void SetZones(std::vector<std::pair<int, uint32_t>> zones) {
        ZoneInfoTable t = {};
        t.count = static_cast<int>(zones.size());
        uint32_t capacity = K401() ? Device().info.Be32(InfoK401::kCapacity) : Device().info.Be32(4);
        uint32_t used = 0;
        for (auto& z : zones)
            used += z.second * SectorsPerBlock();
        for (size_t i = 0; i < zones.size(); ++i) {
            uint32_t sectors = zones[i].second ? zones[i].second * SectorsPerBlock()
                                               : (capacity - used) / SectorsPerBlock() * SectorsPerBlock();
            t.zones[i].type = static_cast<unsigned char>(zones[i].first);
            t.zones[i].size = sectors * 512;
        }
        ASSERT_EQ(1, Qv02_SetZoneInfo(handle, &t)) << std::hex << Qv02_GetLastError();
    }

    std::string HostFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
        std::string path = host + "\\" + relative;
        EXPECT_TRUE(WriteFileBytes(path, bytes)) << path;
        return path;
    }
    std::string HostFolder(const std::string& relative) {
        std::string path = host + "\\" + relative;
        CreateDirectoryA(path.c_str(), nullptr);
        return path;
    }

    std::vector<uint8_t> ReadSectors(int zone, uint32_t lba, uint32_t count = 1) {
        std::vector<uint8_t> s(count * 512);
        EXPECT_EQ(1, Qv02_ReadSecByZone(handle, zone, lba, count * 512, s.data())) << lba;
        return s;
    }

    // The command log: sectors the zone writes carried, and the write commands.
    void ClearLog() { ImageStore(dir).ClearLog(); }
    std::vector<LogLine> Log() { return ImageStore(dir).Log(); }
    bool IsZoneWrite(const LogLine& l) {
        return l.cdb.compare(0, 12, "F157454E440C") == 0 || l.cdb.compare(0, 2, "2A") == 0;
    }
    uint32_t ZoneSectorsWritten() {
        uint32_t n = 0;
        for (const LogLine& l : Log())
            if (IsZoneWrite(l)) n += l.requested / 512;
        return n;
    }
    int Commands(const char* cdbStart) { return CountCommands(Log(), cdbStart); }
    // First-generation zone writes address the zone's sectors directly (WRITE(10)).
    uint32_t HighestK401WriteEnd() {
        uint32_t end = 0;
        for (const LogLine& l : Log()) {
            if (l.cdb.compare(0, 2, "2A") != 0) continue;
            uint32_t lba = std::stoul(l.cdb.substr(4, 8), nullptr, 16);
            end = std::max(end, lba + l.requested / 512);
        }
        return end;
    }
    // Runs `action` once, right after the nth zone write (from 1) has reached the disk:
    // another program acting in the middle of a run.
    void AfterZoneWrite(int nth, std::function<void()> action) {
        seam->afterCommand = [nth, action, seen = 0](const UCHAR* cdb) mutable {
            static const UCHAR kZoneWrite[] = {0xF1, 0x57, 0x45, 0x4E, 0x44, 0x0C};
            if (std::memcmp(cdb, kZoneWrite, sizeof kZoneWrite) == 0 && ++seen == nth) action();
        };
    }
    void Arm(const char* selector, FaultKind kind, int nth) {
        Fault f;
        f.selector = selector;
        f.kind = kind;
        f.nth = nth;
        ASSERT_TRUE(ImageStore(dir).ArmFault(f));
    }

    std::string Logged(int word) const { return ErrorLogMessage(windows, word); }

    // The geometry the writer lays for a volume of `sectors` in this disk's generation.
    FatGeometry Geometry(uint32_t sectors, bool bootable = false, int clusterFlag = 1) {
        FatFormatRequest r;
        r.zoneSectors = sectors;
        r.firstGeneration = K401();
        r.bootable = bootable;
        r.clusterFlag = clusterFlag != 0;
        return FatComputeGeometry(r);
    }

    // Checks a volume's MBR partition entry and boot sector as read through the library.
    void ExpectVolume(int zone, uint32_t offset, const FatGeometry& g) {
        std::vector<uint8_t> mbr = ReadSectors(zone, offset);
        EXPECT_EQ(g.bootable ? 0x80 : 0x00, mbr[446]);
        EXPECT_EQ(0x04, mbr[450]);
        EXPECT_EQ(g.startSector, Le32(mbr, 454)) << "offset " << offset;
        EXPECT_EQ(g.totalSectors, Le32(mbr, 458)) << "offset " << offset;
        std::vector<uint8_t> boot = ReadSectors(zone, offset + g.startSector);
        EXPECT_EQ(0xEB, boot[0]);
        EXPECT_EQ(g.sectorsPerCluster, boot[13]);
        EXPECT_EQ(g.fatSectors, Le16(boot, 22));
        EXPECT_EQ(g.startSector, Le32(boot, 28));
    }

    // Exports the zone (what `qvsim export` writes) and lists its volumes and files for
    // fat_fsck.sh, which cuts each partition out of the zone image.
    void RecordForFsck(const std::string& id, int zone,
                       const std::vector<std::pair<uint32_t, FatGeometry>>& volumes,
                       const std::vector<std::vector<Copied>>& files) {
        const char* images = std::getenv("QV_FAT_IMAGE_DIR");
        if (!images || !*images) return;
        std::string zoneImage = id + ".zone", error;
        ASSERT_TRUE(ImageStore(dir).ExportZone(zone, std::string(images) + "\\" + zoneImage, &error))
            << error;
        FILE* manifest = std::fopen((std::string(images) + "\\manifest.tsv").c_str(), "ab");
        ASSERT_NE(nullptr, manifest);
        for (size_t v = 0; v < volumes.size(); ++v) {
            const FatGeometry& g = volumes[v].second;
            std::string vid = id + "-" + std::to_string(v);
            std::fprintf(manifest, "volume\t%s\t%s\t-\t%u\t%u\t%u\t%u\t%u\t%u\n", vid.c_str(),
                         zoneImage.c_str(), volumes[v].first, g.startSector, g.totalSectors, g.clusterCount,
                         g.fat16 ? 16 : 12, g.fatSectors);
            for (size_t i = 0; v < files.size() && i < files[v].size(); ++i) {
                std::string copy = vid + "." + std::to_string(i) + ".host";
                EXPECT_TRUE(WriteFileBytes(std::string(images) + "\\" + copy, files[v][i].bytes));
                std::fprintf(manifest, "file\t%s\t%s\t%s\n", vid.c_str(), files[v][i].name.c_str(),
                             copy.c_str());
            }
        }
        std::fclose(manifest);
    }
};

// A second-generation security zone as the manager lays it: five security files and a
// boot folder with a subfolder, behind which the main volume starts at the front area.
TEST_F(MakeFsSim, K402SecurityZoneEndToEnd) {
    CreateDisk(Generation::K402, "2.10", 32, 2);
    SetZones({{QV_ZONE_NORMAL, 64}, {QV_ZONE_SECURITY, 512}, {QV_ZONE_NORMAL, 0}});
    std::vector<Copied> front = {
        {"Kestrune.exe", Pattern(200 * 1024, 1)},
        {"SecurityNotes.txt", Pattern(3000, 2)},
        {"LICENSE", Pattern(1500, 3)},
        {"a.b.c", Pattern(10, 4)},
        {"empty.dat", {}},
        {"readme.txt", Pattern(700, 5)},
        {"Quarterly report.doc", Pattern(9000, 6)},
        {"Quarterly summary.doc", Pattern(9100, 7)},
    };
    Options o;
    for (const Copied& f : front)
        o.files.push_back(HostFile(f.name, f.bytes));
    o.bootOption = 1;
    o.bootFolder = HostFolder("boot");
    std::vector<Copied> boot = {{"IO.SYS", Pattern(40000, 8)}, {"autoexec.bat", Pattern(100, 9)}};
    for (const Copied& f : boot)
        HostFile("boot\\" + f.name, f.bytes);
    HostFolder("boot\\drivers");
    HostFile("boot\\drivers\\hidden.sys", Pattern(5000, 10));

    ClearLog();
    ASSERT_EQ(1, Qv02_MakeFS(handle, 1, o.Get())) << std::hex << Qv02_GetLastError();
    EXPECT_EQ(0, Qv02_GetLastError());

    const uint32_t spb = SectorsPerBlock(), zoneSectors = 512 * spb;
    const FatGeometry fg = Geometry(zoneSectors, true);
    uint64_t frontEnd = 0;
    uint32_t expected = FatFormatSectorsWritten(fg);
    std::vector<Copied> all = front;
    all.insert(all.end(), boot.begin(), boot.end());
    for (const Copied& f : all) {
        expected += FatCopySectorsWritten(fg, static_cast<uint32_t>(f.bytes.size()));
        frontEnd += (f.bytes.size() + fg.sectorsPerCluster * 512 - 1) / (fg.sectorsPerCluster * 512);
    }
    frontEnd = fg.DataStart() + frontEnd * fg.sectorsPerCluster;  // the files' clusters follow one another
    const uint32_t frontBlocks = static_cast<uint32_t>((frontEnd + spb - 1) / spb);
    const FatGeometry mg = Geometry(zoneSectors - frontBlocks * spb);
    expected += FatFormatSectorsWritten(mg);
    EXPECT_EQ(expected, ZoneSectorsWritten());
    std::printf("security zone of %u sectors: %u sectors written in %d commands, front area %u blocks\n",
                zoneSectors, ZoneSectorsWritten(), Commands("F157454E440C"), frontBlocks);

    // The front area is stored in the zone's entry and survives a reopen.
    Reopen();
    EXPECT_EQ(frontBlocks, Device().info.ZoneFrontBlocks(1));
    ZoneInfoTable t = {};
    ASSERT_EQ(1, Qv02_GetZoneInfo(handle, &t));
    EXPECT_EQ(frontBlocks * spb * 512, t.zones[1].start);
    EXPECT_EQ((512 - frontBlocks) * spb * 512, t.zones[1].size);
    ExpectVolume(1, 0, fg);
    ExpectVolume(1, frontBlocks * spb, mg);

    // The subfolder was neither entered nor copied as a file.
    std::vector<uint8_t> root = ReadSectors(1, fg.RootDirectory(), kFatRootSectors);
    std::string names(root.begin(), root.end());
    EXPECT_EQ(std::string::npos, names.find("DRIVERS"));
    EXPECT_EQ(std::string::npos, names.find("HIDDEN"));

    RecordForFsck("k402-security", 1, {{0, fg}, {frontBlocks * spb, mg}}, {all, {}});
}

// The first generation builds its security zone as a normal one, then marks it again:
// byte 60 blank while it is built, byte 68 the front area, bytes 10-13 the user volume.
TEST_F(MakeFsSim, K401SecurityFlow) {
    CreateDisk(Generation::K401, "1.10");
    const uint32_t spb = SectorsPerBlock(), capacity = Device().info.Be32(InfoK401::kCapacity);
    SetZones({{QV_ZONE_SECURITY, 0}});
    std::vector<Copied> front = {{"Kestrune.exe", Pattern(150 * 1024, 21)},
                                 {"HintFile.txt", Pattern(900, 22)}};
    Options o;
    for (const Copied& f : front)
        o.files.push_back(HostFile(f.name, f.bytes));
    o.clusterFlag = 0;

    // A failing end of format stops after the zone was marked normal on the disk.
    Arm("end-format", FaultKind::Fail, 1);
    EXPECT_EQ(0, Qv02_MakeFS(handle, 0, o.Get()));
    EXPECT_EQ(0x1B08, Qv02_GetLastError());
    EXPECT_EQ("Communication Fail : End Format", Logged(0x1B08));
    Reopen();
    EXPECT_TRUE(Device().info.Matches(InfoK401::kZoneKind, " ASSWORD", 8));

    SetZones({{QV_ZONE_SECURITY, 0}});
    ClearLog();
    ASSERT_EQ(1, Qv02_MakeFS(handle, 0, o.Get())) << std::hex << Qv02_GetLastError();
    const FatGeometry fg = Geometry(capacity, false, 0);
    uint32_t end = fg.DataStart();
    for (const Copied& f : front)
        end += static_cast<uint32_t>((f.bytes.size() + fg.sectorsPerCluster * 512 - 1) /
                                     (fg.sectorsPerCluster * 512)) *
               fg.sectorsPerCluster;
    const uint32_t frontBlocks = (end + spb - 1) / spb, userSectors = capacity - frontBlocks * spb;
    EXPECT_EQ(1, Commands("F5"));  // the end of format that makes the device see a normal zone

    Reopen();
    const DeviceInfoBlock& info = Device().info;
    EXPECT_TRUE(info.Matches(InfoK401::kZoneKind, "PASSWORD", 8));
    EXPECT_EQ(frontBlocks, info.Byte(InfoK401::kFrontBlocks));
    EXPECT_EQ(userSectors, info.Be32(InfoK401::kUserSectors));
    ZoneInfoTable t = {};
    ASSERT_EQ(1, Qv02_GetZoneInfo(handle, &t));
    EXPECT_EQ(QV_ZONE_SECURITY, t.zones[0].type);
    EXPECT_EQ(frontBlocks * spb * 512, t.zones[0].start);
    EXPECT_EQ(userSectors * 512, t.zones[0].size);

    // The sector exports now end at the user volume; the front volume is checked from
    // the exported zone.
    const FatGeometry mg = Geometry(userSectors, false, 0);
    RecordForFsck("k401-security", 0, {{0, fg}, {frontBlocks * spb, mg}}, {front, {}});
}

// A first-generation normal zone drops the front area and user size of an earlier
// security layout; the writer's volumes are the worked examples' shapes.
TEST_F(MakeFsSim, K401NormalZoneAfterSecurityLayout) {
    CreateDisk(Generation::K401, "1.20", 16);
    SetZones({{QV_ZONE_SECURITY, 0}});
    Options secure;
    secure.files.push_back(HostFile("big.bin", Pattern(300 * 1024, 31)));
    ASSERT_EQ(1, Qv02_MakeFS(handle, 0, secure.Get())) << std::hex << Qv02_GetLastError();
    ASSERT_NE(0, Device().info.Byte(InfoK401::kFrontBlocks));

    SetZones({{QV_ZONE_NORMAL, 0}});
    // A zone of 10,000 sectors: FAT12, 4 sectors per cluster, F = 8, start 15 so that the
    // root directory begins at sector 32.
    Device().info.SetBe32(InfoK401::kCapacity, 10000);
    Options plain;
    ASSERT_EQ(1, Qv02_MakeFS(handle, 0, plain.Get())) << std::hex << Qv02_GetLastError();
    Reopen();
    EXPECT_EQ(10000u, Device().info.Be32(InfoK401::kUserSectors));
    EXPECT_EQ(0, Device().info.Byte(InfoK401::kFrontBlocks));
    ZoneInfoTable t = {};
    ASSERT_EQ(1, Qv02_GetZoneInfo(handle, &t));
    EXPECT_EQ(QV_ZONE_NORMAL, t.zones[0].type);
    EXPECT_EQ(0u, t.zones[0].start);
    EXPECT_EQ(10000u * 512, t.zones[0].size);

    const FatGeometry g = Geometry(10000);
    ASSERT_EQ(15u, g.startSector);
    ASSERT_EQ(32u, g.RootDirectory());
    ExpectVolume(0, 0, g);
    std::vector<uint8_t> fat = ReadSectors(0, 16);
    EXPECT_EQ(std::vector<uint8_t>({0xF8, 0xFF, 0xFF, 0x00}),
              std::vector<uint8_t>(fat.begin(), fat.begin() + 4));
    EXPECT_EQ(2455u, g.clusterCount);
}

// A second-generation normal zone of 65,536 sectors: FAT16, one sector per cluster, F = 254,
// partition at 63 with 65,408 sectors; with the boot option the boot folder is copied.
TEST_F(MakeFsSim, K402NormalZoneWithBootFolder) {
    CreateDisk(Generation::K402, "2.50", 64, 2);
    SetZones({{QV_ZONE_NORMAL, 1024}, {QV_ZONE_NORMAL, 0}});
    std::vector<Copied> boot = {{"IO.SYS", Pattern(40000, 41)}, {"COMMAND.COM", Pattern(93000, 42)}};
    Options o;
    o.bootOption = 1;
    o.bootFolder = HostFolder("boot") + "\\";
    for (const Copied& f : boot)
        HostFile("boot\\" + f.name, f.bytes);
    ClearLog();
    ASSERT_EQ(1, Qv02_MakeFS(handle, 0, o.Get())) << std::hex << Qv02_GetLastError();
    const FatGeometry g = Geometry(65536, true);
    ASSERT_EQ(65408u, g.totalSectors);
    ASSERT_EQ(254u, g.fatSectors);
    ExpectVolume(0, 0, g);
    std::vector<uint8_t> fat = ReadSectors(0, g.FirstFat());
    EXPECT_EQ(std::vector<uint8_t>({0xF8, 0xFF, 0xFF, 0xFF}),
              std::vector<uint8_t>(fat.begin(), fat.begin() + 4));
    uint32_t expected = FatFormatSectorsWritten(g);
    for (const Copied& f : boot)
        expected += FatCopySectorsWritten(g, static_cast<uint32_t>(f.bytes.size()));
    EXPECT_EQ(expected, ZoneSectorsWritten());
    std::printf("normal zone of 65536 sectors: %u sectors written in %d commands\n", ZoneSectorsWritten(),
                Commands("F157454E440C"));
    RecordForFsck("k402-normal", 0, {{0, g}}, {boot});
}

// A first-generation front area above 255 blocks does not fit its byte: refused before the
// main volume is laid.
TEST_F(MakeFsSim, K401FrontAreaAbove255BlocksIsRefused) {
    CreateDisk(Generation::K401, "1.10", 16);
    SetZones({{QV_ZONE_SECURITY, 0}});
    const uint32_t spb = SectorsPerBlock();
    Options o;
    o.files.push_back(HostFile("large.bin", Pattern(256 * spb * 512, 51)));
    ClearLog();
    EXPECT_EQ(0, Qv02_MakeFS(handle, 0, o.Get()));
    EXPECT_EQ(0x1B04, Qv02_GetLastError());
    EXPECT_EQ(0u, Logged(0x1B04).find("FORMAT Drive(S) : Zone-0, dwCap-0x"));
    EXPECT_NE(std::string::npos, Logged(0x1B04).find("\t(K401)"));
    // Nothing was written past the front volume's last cluster.
    const FatGeometry fg = Geometry(Device().info.Be32(InfoK401::kCapacity));
    const uint32_t clusters = (256 * spb + fg.sectorsPerCluster - 1) / fg.sectorsPerCluster;
    EXPECT_EQ(fg.DataStart() + clusters * fg.sectorsPerCluster, HighestK401WriteEnd());
}

// Failures name their step; those before the first write send nothing. The host files are
// checked before anything is written, so a wrong path leaves the zone's volume as it was.
TEST_F(MakeFsSim, Failures) {
    CreateDisk(Generation::K402, "2.10", 32, 2);
    SetZones({{QV_ZONE_SECURITY, 64}, {QV_ZONE_NORMAL, 0}});
    const std::string missing = host + "\\missing.exe", noBoot = host + "\\noboot";
    const std::string file = HostFile("present.txt", Pattern(100, 61));
    // A boot file that another program holds open without sharing it.
    HostFolder("lockedboot");
    HostFile("lockedboot\\IO.SYS", Pattern(100, 63));
    const std::string locked = HostFile("lockedboot\\locked.sys", Pattern(100, 64));
    HANDLE lock =
        CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    const FatGeometry front = Geometry(64 * SectorsPerBlock());
    const int formatRuns = static_cast<int>(FatFormatRuns(front).size());
    const std::string shortened = HostFile("shortened.bin", Pattern(2 * front.sectorsPerCluster * 512, 65));
    const std::string huge = HostFile("huge.bin", Pattern(1536 * 1024, 62));
    // Files named as present.txt, case aside, in other folders.
    HostFolder("other");
    const std::string sameName = HostFile("other\\PRESENT.TXT", Pattern(100, 66));
    HostFolder("sameboot");
    const std::string sameBootName = HostFile("sameboot\\Present.txt", Pattern(100, 67));

    // Sectors a step leaves written: none, or the format of zone 0 alone (a file that does
    // not fit is refused before any of its clusters is written).
    const int64_t formatOnly = FatFormatSectorsWritten(front);
    struct Case {
        const char* what;
        int zone;
        std::function<void(Options&)> setup;
        int word;
        const char* message;  // start of the MakeFS log message
        int copierWord;       // the file copier's own failure, 0 when none
        std::string copierMessage;
        int64_t written;
    };
    const auto bootFolder = [](const std::string& folder) {
        return [folder](Options& o) {
            o.bootOption = 1;
            o.bootFolder = folder;
        };
    };
    const Case cases[] = {
        {"33 files", 0, [&](Options& o) { o.files.assign(33, file); }, 0x1B03,
         "Exceed Maximum Security File : 33 (K402)", 0, "", 0},
        {"zone number", 2, [](Options&) {}, 0x1B02, "Invalid Zone Number : 2 (K402)", 0, "", 0},
        {"missing file", 0,
         [&](Options& o) {
             o.files = {file, missing};
         },
         0x1B05, "Write Security File : Zone-0, File-", 0x1C01, "Invalid File Path : " + missing, 0},
        {"missing boot folder", 0, bootFolder(noBoot), 0x1B06,
         "Make Boot Disk(S) : Zone-0, Offset-0x00000000, Boot Path-", 0x1C02, "Invalid Boot Path : " + noBoot,
         0},
        {"missing boot folder, normal zone", 1, bootFolder(noBoot), 0x1B06,
         "Make Boot Disk(N) : Zone-1, Offset-0x00000000, Boot Path-", 0x1C02, "Invalid Boot Path : " + noBoot,
         0},
        {"boot file that cannot be opened", 0, bootFolder(host + "\\lockedboot"), 0x1B06,
         "Make Boot Disk(S) : Zone-0, Offset-0x00000000, Boot Path-", 0x1C01, "Invalid File Path : " + locked,
         0},
        // 64 blocks of 16 KB hold no file of 1.5 MB.
        {"full volume", 0, [&](Options& o) { o.files = {huge}; }, 0x1B05,
         "Write Security File : Zone-0, File-", 0x1C03, "Volume Full : " + huge, formatOnly},
        // A second file of a name already copied would be shadowed by the first.
        {"same name twice", 0,
         [&](Options& o) {
             o.files = {file, sameName};
         },
         0x1B05, "Write Security File : Zone-0, File-", 0x1C07, "Duplicate File Name : " + sameName,
         formatOnly + FatCopySectorsWritten(front, 100)},
        {"boot file named as a security file", 0,
         [&](Options& o) {
             o.files = {file};
             bootFolder(host + "\\sameboot")(o);
         },
         0x1B06, "Make Boot Disk(S) : Zone-0, Offset-0x00000000, Boot Path-", 0x1C07,
         "Duplicate File Name : " + sameBootName, formatOnly + FatCopySectorsWritten(front, 100)},
        // Another program empties a file of two clusters once its first cluster is written,
        // the first zone write after the format's.
        {"file shortened while copied", 0,
         [&](Options& o) {
             o.files = {shortened};
             AfterZoneWrite(formatRuns + 1, [&] { EXPECT_TRUE(WriteFileBytes(shortened, {})); });
         },
         0x1B05, "Write Security File : Zone-0, File-", 0x1C05, "File Read Fail : " + shortened,
         formatOnly + front.sectorsPerCluster},
        // The copier's first read, after the format's verified writes, comes back without
        // the boot mark.
        {"no volume", 0,
         [&](Options& o) {
             o.files = {file};
             Arm("read-zone", FaultKind::Corrupt, formatRuns + 1);
         },
         0x1B05, "Write Security File : Zone-0, File-", 0x1C06, "No FAT Volume : Zone-0, Offset-0x00000000",
         formatOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Options o;
        c.setup(o);
        ClearLog();
        EXPECT_EQ(0, Qv02_MakeFS(handle, c.zone, o.Get()));
        EXPECT_EQ(c.word, Qv02_GetLastError());
        EXPECT_EQ(0u, Logged(c.word).find(c.message)) << Logged(c.word);
        if (c.copierWord) {
            EXPECT_EQ(c.copierMessage, Logged(c.copierWord));
        }
        EXPECT_EQ(c.written, ZoneSectorsWritten());
        if (c.written == 0) {
            EXPECT_EQ(0, Commands("F157454E4403"));  // no information block written
        }
        seam->afterCommand = nullptr;
    }
    CloseHandle(lock);

    // A boot folder of more names than the root directory holds: names of 103 characters
    // take 9 of its 512 slots, so 56 files fit and the next one, whichever the search
    // finds last, is refused before anything of it is written.
    Options many;
    many.bootOption = 1;
    many.bootFolder = HostFolder("manyboot");
    for (int i = 0; i < 57; ++i)
        HostFile("manyboot\\" + std::to_string(100 + i) + std::string(100, 'n'), {});
    ClearLog();
    EXPECT_EQ(0, Qv02_MakeFS(handle, 0, many.Get()));
    EXPECT_EQ(0x1B06, Qv02_GetLastError());
    const std::string full = "Root Directory Full : " + many.bootFolder + "\\";
    EXPECT_EQ(full, Logged(0x1C04).substr(0, full.size()));
    EXPECT_EQ(formatOnly + 56 * FatCopySectorsWritten(front, 0), ZoneSectorsWritten());

    // No options at all: refused, nothing sent.
    ClearLog();
    EXPECT_EQ(0, Qv02_MakeFS(handle, 0, nullptr));
    EXPECT_EQ(0x1B0A, Qv02_GetLastError());
    EXPECT_EQ("Invalid Parameter : Options (K402)", Logged(0x1B0A));
    EXPECT_TRUE(Log().empty());

    // A write that fails in the middle: the format step fails and the sector export's own
    // log says why.
    Arm("write-zone", FaultKind::Fail, 3);
    EXPECT_EQ(0, Qv02_MakeFS(handle, 0, Options().Get()));
    EXPECT_EQ(0x1B04, Qv02_GetLastError());
    EXPECT_EQ("Format Security Area : Zone-0, Cap-0x00000800, BootOption-0,0 ,  (K402)", Logged(0x1B04));
    EXPECT_EQ(0u, Logged(0x1105).find("Communication Fail(WRITE) : nZone-0"));

    // The final write of the information block.
    Arm("write-block", FaultKind::Fail, 1);
    EXPECT_EQ(0, Qv02_MakeFS(handle, 1, Options().Get()));
    EXPECT_EQ(0x1B07, Qv02_GetLastError());
    EXPECT_EQ("UPDATE INFO : Host to Device (K402)", Logged(0x1B07));
}

// The first generation's information-block writes and its other checks.
TEST_F(MakeFsSim, K401Failures) {
    CreateDisk(Generation::K401, "1.10");
    EXPECT_EQ(0, Qv02_MakeFS(handle, 1, Options().Get()));
    EXPECT_EQ(0x1B02, Qv02_GetLastError());
    EXPECT_EQ("Invalid Zone Number : 1 (K401)", Logged(0x1B02));

    // A wrong host path fails before anything is sent: the zone is not marked normal, the
    // device is not told to end a format, and the zone keeps its volume.
    const std::string missing = host + "\\missing.exe", noBoot = host + "\\noboot";
    const struct {
        int type;
        std::string file, bootFolder;  // "": none
        int word;
        std::string message;
        int copierWord;
        std::string copierMessage;
    } pathCases[] = {
        {QV_ZONE_SECURITY, missing, "", 0x1B05, "Write Security File : Zone-0, File-" + missing + " (K401)",
         0x1C01, "Invalid File Path : " + missing},
        {QV_ZONE_SECURITY, "", noBoot, 0x1B06,
         "Make Boot Disk(S) : Zone-0, Offset-0x00000000, Boot Path-" + noBoot + " (K401)", 0x1C02,
         "Invalid Boot Path : " + noBoot},
        {QV_ZONE_NORMAL, "", noBoot, 0x1B06, "Make Boot Disk(N) : Zone-0, Boot Path-" + noBoot + " (K402)",
         0x1C02, "Invalid Boot Path : " + noBoot},
    };
    for (const auto& c : pathCases) {
        SCOPED_TRACE(c.message);
        SetZones({{c.type, 0}});
        Options o;
        if (!c.file.empty()) o.files = {c.file};
        o.bootOption = !c.bootFolder.empty();
        o.bootFolder = c.bootFolder;
        ClearLog();
        EXPECT_EQ(0, Qv02_MakeFS(handle, 0, o.Get()));
        EXPECT_EQ(c.word, Qv02_GetLastError());
        EXPECT_EQ(c.message, Logged(c.word));
        EXPECT_EQ(c.copierMessage, Logged(c.copierWord));
        EXPECT_EQ(0u, Log().size());
        EXPECT_EQ(c.type == QV_ZONE_SECURITY, Device().info.Matches(InfoK401::kZoneKind, "PASSWORD", 8));
    }

    // The first write (the zone marked normal) fails: nothing else is sent and the
    // record keeps the security layout.
    SetZones({{QV_ZONE_SECURITY, 0}});
    Arm("write-block", FaultKind::Fail, 1);
    ClearLog();
    EXPECT_EQ(0, Qv02_MakeFS(handle, 0, Options().Get()));
    EXPECT_EQ(0x1B07, Qv02_GetLastError());
    EXPECT_EQ("UPDATE INFO : Host to Device (K401)", Logged(0x1B07));
    EXPECT_TRUE(Device().info.Matches(InfoK401::kZoneKind, "PASSWORD", 8));
    EXPECT_EQ(0u, ZoneSectorsWritten());

    // The final write fails after both volumes were laid.
    Arm("write-block", FaultKind::Fail, 2);
    EXPECT_EQ(0, Qv02_MakeFS(handle, 0, Options().Get()));
    EXPECT_EQ(0x1B07, Qv02_GetLastError());

    // A disk that was never low-level formatted.
    SetZones({{QV_ZONE_NORMAL, 0}});
    std::memcpy(Device().info.bytes + InfoK401::kCapacity, "1.", 2);
    ClearLog();
    EXPECT_EQ(0, Qv02_MakeFS(handle, 0, Options().Get()));
    EXPECT_EQ(0x1B09, Qv02_GetLastError());
    EXPECT_EQ("Low Level Format First! (K401)", Logged(0x1B09));
    EXPECT_EQ(0u, ZoneSectorsWritten());
}

}  // namespace
