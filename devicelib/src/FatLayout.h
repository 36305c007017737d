// The FAT volume layout of Qv02_MakeFS, computed without touching a disk.
//
// A volume is laid into a zone from the host: a master boot record with one partition,
// a boot sector, two FATs, a 512-entry root directory, then the data area. Everything
// here works on sector numbers relative to the volume's offset O in the zone and on
// byte buffers; the device side only sends the runs computed here (FatFormatRuns) and
// reaches the zone for the file copier through IFatZoneIo.
//
// The device side is thin on top of this:
//   FormatZoneFat      FatComputeGeometry, then FatWriteFormat through the sector export
//                      (an invalid geometry fails like a failing write);
//   WriteSecurityFile  opens the host file (its own failure code), then FatCopyFile with
//                      the local time; any result but Ok is a failed copy, logged with a
//                      cause of its own unless a sector transfer failed (the sector export
//                      has logged that);
//   CopyBootFiles      the same for each plain file of the folder.
//
// The FAT type always follows the standard rule (fewer than 4,085 data clusters is
// FAT12), because that is what every reader of the disk decides by, whatever the
// label text in the boot sector says.
#ifndef QRVL_FATLAYOUT_H
#define QRVL_FATLAYOUT_H

#include <cstdint>
#include <vector>

#include "FatDirectory.h"

constexpr uint32_t kFatSectorBytes = 512;
constexpr uint32_t kFatRunSectors = 32;  // every format write is 16 KB
constexpr uint32_t kFatRootEntries = 512;
constexpr uint32_t kFatRootSectors = kFatRootEntries * 32 / kFatSectorBytes;
constexpr uint32_t kFatZoneReserve = 128;  // a zone of N sectors gets a volume of N - 128
constexpr uint32_t kFat16MinClusters = 4085;
constexpr uint32_t kFat16MaxClusters = 65524;
constexpr uint32_t kFatVolumeSerial = 0x2CA9652C;

// The cluster rule: sectors per cluster by the volume's size in whole megabytes. The writer
// lays volumes out by it and Qv02_GetMinZoneSize sizes zones by it.
uint32_t FatClusterSectors(uint64_t megabytes);
// Sectors of one FAT for a volume of totalSectors (12-bit entries when twelveBit).
uint32_t FatSizeSectors(uint32_t totalSectors, uint32_t sectorsPerCluster, bool twelveBit);

struct FatFormatRequest {
    uint32_t zoneSectors = 0;      // N: the sectors from the volume's offset to the end of the zone
    bool firstGeneration = false;  // K401 controller
    bool bootable = false;         // boot option
    bool bootAt32 = false;         // second boot option: with `bootable`, the volume starts at 32, not 63
    bool clusterFlag = true;       // false: K401 volumes use clusters of at least 32 sectors
};

struct FatGeometry {
    bool valid = false;  // false: no FAT12/FAT16 volume fits the zone
    bool bootable = false;
    bool fat16 = false;              // by the data-cluster count
    uint32_t totalSectors = 0;       // T, the partition's sectors
    uint32_t startSector = 0;        // S: partition start, hidden sectors, sectors per track
    uint32_t sectorsPerCluster = 0;  // as recorded in the boot sector
    uint32_t fatSectors = 0;         // F, per copy
    uint32_t clusterCount = 0;       // (T - 1 - 2F - 32) / sectors per cluster

    // Sectors relative to the volume's offset.
    uint32_t BootSector() const { return startSector; }
    uint32_t FirstFat() const { return startSector + 1; }
    uint32_t SecondFat() const { return FirstFat() + fatSectors; }
    uint32_t RootDirectory() const { return SecondFat() + fatSectors; }
    uint32_t DataStart() const { return RootDirectory() + kFatRootSectors; }
};

FatGeometry FatComputeGeometry(const FatFormatRequest& request);

// The patched templates (512 bytes each).
void FatBuildMbr(const FatGeometry& geometry, uint8_t* sector);
void FatBuildBootSector(const FatGeometry& geometry, uint8_t* sector);

// One 16 KB write of the format, at `sector` relative to the volume's offset.
struct FatWriteRun {
    uint32_t sector;
    std::vector<uint8_t> data;  // kFatRunSectors sectors
};

// The writes that lay a fresh volume, in the order they must be sent: the MBR run, the
// boot-sector run, the runs of the first FAT, those of the second, the root directory.
// A run that passes the end of its area is overwritten by the next, so the order matters.
std::vector<FatWriteRun> FatFormatRuns(const FatGeometry& geometry);
uint32_t FatFormatSectorsWritten(const FatGeometry& geometry);

// The zone as the file copier reaches it; sectors are counted from the zone's start.
class IFatZoneIo {
public:
    virtual ~IFatZoneIo() = default;
    virtual bool ReadSectors(uint32_t sector, uint32_t count, uint8_t* data) = 0;
    virtual bool WriteSectors(uint32_t sector, uint32_t count, const uint8_t* data) = 0;
};

// Sends the format runs at `offset`; stops at the first failing write.
bool FatWriteFormat(IFatZoneIo& zone, uint32_t offset, const FatGeometry& geometry);

// A volume as the copier finds it on the disk (sectors relative to the volume's offset).
struct FatVolume {
    uint32_t bootSector = 0;
    uint32_t sectorsPerCluster = 0;
    uint32_t totalSectors = 0;
    uint32_t fatSectors = 0;
    uint32_t firstFat = 0;
    uint32_t secondFat = 0;
    uint32_t rootDirectory = 0;
    uint32_t rootSectors = 0;
    uint32_t dataStart = 0;
    uint32_t clusterCount = 0;
    uint32_t entryCount = 0;  // FAT entries the FAT sectors hold
    bool fat16 = false;

    uint32_t ClusterSector(uint32_t cluster) const { return dataStart + (cluster - 2) * sectorsPerCluster; }
};

// The volume's first sector is either its boot sector (starts with 0xEB) or an MBR whose
// partition entry 0 gives the boot sector. False when the sector has no 55 AA mark.
bool FatFindBootSector(const uint8_t* firstSector, uint32_t* bootSector);
bool FatReadBootSector(const uint8_t* sector, uint32_t bootSector, FatVolume* volume);

// The FAT as a table of entries, FAT12 entries unpacked to 16 bits.
class FatTable {
public:
    FatTable(bool fat16, uint32_t entryCount) : fat16_(fat16), entries_(entryCount) {}
    void Load(const uint8_t* fat);   // from the FAT's sectors as stored
    void Store(uint8_t* fat) const;  // back into them; bytes past the last entry are kept
    uint32_t Entry(uint32_t n) const { return entries_[n]; }
    uint32_t Size() const { return static_cast<uint32_t>(entries_.size()); }

    // Takes `count` free clusters, first free first, among clusters 2..lastCluster, and
    // chains them with an end mark on the last. Leaves the table unchanged and returns
    // false when fewer are free.
    bool AllocateChain(uint32_t count, uint32_t lastCluster, std::vector<uint32_t>* chain);

private:
    bool fat16_;
    std::vector<uint16_t> entries_;
};

// The host file being copied.
class IFatFileSource {
public:
    virtual ~IFatFileSource() = default;
    virtual uint32_t Size() = 0;
    virtual bool Read(uint8_t* data, uint32_t count) = 0;  // the next `count` bytes
};

enum class FatCopyResult {
    Ok,
    ReadFailed,      // a sector read failed
    NotAVolume,      // no FAT volume at the offset
    VolumeFull,      // fewer free clusters than the file needs
    DirectoryFull,   // fewer free root slots than the name's entries
    NameTaken,       // a file of the root directory has the same name, case ignored
    FileReadFailed,  // the host file could not be read to its end
    WriteFailed,     // a sector write failed
};

// Copies one file into the volume at `offset`: its clusters, both FATs, its root
// directory entries. Nothing is written unless the name is new to the root directory and
// the file fits both the data area and the root directory. `path` may hold folders; the
// name is what follows the last separator. On success *end becomes the sector (relative
// to the offset) after the file's last cluster when that is beyond *end; an empty file
// takes no cluster and leaves it alone.
FatCopyResult FatCopyFile(IFatZoneIo& zone, uint32_t offset, const char* path, IFatFileSource& file,
                          const FatTimestamp& when, uint32_t* end);

// Sectors one successful copy writes: the file's clusters, both FATs, the root directory.
uint32_t FatCopySectorsWritten(const FatGeometry& geometry, uint32_t fileSize);

#endif
