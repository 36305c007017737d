#include "FatLayout.h"

#include <algorithm>
#include <cstring>

#include "LittleEndian.h"

namespace {

// Boot loader of the MBR: moves itself to 0000:0600, loads the first sector of the
// partition marked 0x80 through its CHS fields (five tries), and jumps to it with DS:SI
// on the partition entry; otherwise prints a message and halts. It must not begin with
// 0xEB: the file copier takes a first sector starting with 0xEB for a boot sector.
// 16-bit code, assembled from:
//   cli; xor ax,ax; mov ss,ax; mov sp,7C00h; mov ds,ax; mov es,ax; sti; cld
//   mov si,7C00h; mov di,0600h; mov cx,256; rep movsw; jmp 0:061Eh
//   061E: mov si,07BEh; mov cx,4
//   find: cmp byte [si],80h; je found; add si,16; loop find; mov si,missing; jmp say
//   found: mov bp,si; mov di,5
//   retry: mov dh,[bp+1]; mov cx,[bp+2]; mov bx,7C00h; mov ax,0201h; push di; int 13h; pop di
//          jnc loaded; xor ax,ax; int 13h; dec di; jnz retry; mov si,ioerror; jmp say
//   loaded: cmp word [7DFEh],0AA55h; mov si,missing; jne say; mov si,bp; jmp 0:7C00h
//   say: lodsb; test al,al; jz halt; mov ah,0Eh; mov bx,7; int 10h; jmp say
//   halt: hlt; jmp halt
//   ioerror (0679h): "Error loading operating system",0   missing (0698h): "Missing operating system",0
const uint8_t kMbrCode[] = {
    0xfa, 0x31, 0xc0, 0x8e, 0xd0, 0xbc, 0x00, 0x7c, 0x8e, 0xd8, 0x8e, 0xc0, 0xfb, 0xfc, 0xbe, 0x00, 0x7c,
    0xbf, 0x00, 0x06, 0xb9, 0x00, 0x01, 0xf3, 0xa5, 0xea, 0x1e, 0x06, 0x00, 0x00, 0xbe, 0xbe, 0x07, 0xb9,
    0x04, 0x00, 0x80, 0x3c, 0x80, 0x74, 0x0a, 0x83, 0xc6, 0x10, 0xe2, 0xf6, 0xbe, 0x98, 0x06, 0xeb, 0x35,
    0x89, 0xf5, 0xbf, 0x05, 0x00, 0x8a, 0x76, 0x01, 0x8b, 0x4e, 0x02, 0xbb, 0x00, 0x7c, 0xb8, 0x01, 0x02,
    0x57, 0xcd, 0x13, 0x5f, 0x73, 0x0c, 0x31, 0xc0, 0xcd, 0x13, 0x4f, 0x75, 0xe7, 0xbe, 0x79, 0x06, 0xeb,
    0x12, 0x81, 0x3e, 0xfe, 0x7d, 0x55, 0xaa, 0xbe, 0x98, 0x06, 0x75, 0x07, 0x89, 0xee, 0xea, 0x00, 0x7c,
    0x00, 0x00, 0xac, 0x84, 0xc0, 0x74, 0x09, 0xb4, 0x0e, 0xbb, 0x07, 0x00, 0xcd, 0x10, 0xeb, 0xf2, 0xf4,
    0xeb, 0xfd, 'E',  'r',  'r',  'o',  'r',  ' ',  'l',  'o',  'a',  'd',  'i',  'n',  'g',  ' ',  'o',
    'p',  'e',  'r',  'a',  't',  'i',  'n',  'g',  ' ',  's',  'y',  's',  't',  'e',  'm',  0x00, 'M',
    'i',  's',  's',  'i',  'n',  'g',  ' ',  'o',  'p',  'e',  'r',  'a',  't',  'i',  'n',  'g',  ' ',
    's',  'y',  's',  't',  'e',  'm',  0x00};

// Boot code of the volume (from byte 62): the volume carries no system loader, so it
// says so, waits for a key and hands back to the BIOS. Assembled from:
//   cli; xor ax,ax; mov ds,ax; mov ss,ax; mov sp,7C00h; sti; cld; mov si,7C61h
//   say: lodsb; test al,al; jz wait; mov ah,0Eh; mov bx,7; int 10h; jmp say
//   wait: xor ah,ah; int 16h; int 19h
//   7C61h: "Non-system disk",13,10,"Replace the disk and press any key",13,10,0
const uint8_t kBootCode[] = {0xfa, 0x31, 0xc0, 0x8e, 0xd8, 0x8e, 0xd0, 0xbc, 0x00, 0x7c, 0xfb, 0xfc, 0xbe,
                             0x61, 0x7c, 0xac, 0x84, 0xc0, 0x74, 0x09, 0xb4, 0x0e, 0xbb, 0x07, 0x00, 0xcd,
                             0x10, 0xeb, 0xf2, 0x30, 0xe4, 0xcd, 0x16, 0xcd, 0x19, 'N',  'o',  'n',  '-',
                             's',  'y',  's',  't',  'e',  'm',  ' ',  'd',  'i',  's',  'k',  '\r', '\n',
                             'R',  'e',  'p',  'l',  'a',  'c',  'e',  ' ',  't',  'h',  'e',  ' ',  'd',
                             'i',  's',  'k',  ' ',  'a',  'n',  'd',  ' ',  'p',  'r',  'e',  's',  's',
                             ' ',  'a',  'n',  'y',  ' ',  'k',  'e',  'y',  '\r', '\n', 0x00};
static_assert(sizeof(kMbrCode) <= 446 && sizeof(kBootCode) <= 510 - 62, "boot code size");

const uint8_t kOemName[8] = {0x2B, 0x25, 0x62, 0x78, 0x3C, 0x49, 0x48, 0x43};

bool HasBootMark(const uint8_t* sector) {
    return sector[510] == 0x55 && sector[511] == 0xAA;
}

uint32_t DataClusters(uint32_t totalSectors, uint32_t fatSectors, uint32_t sectorsPerCluster) {
    uint64_t overhead = 1 + 2ull * fatSectors + kFatRootSectors;
    return totalSectors > overhead ? static_cast<uint32_t>((totalSectors - overhead) / sectorsPerCluster) : 0;
}

uint64_t FatEntries(uint32_t fatSectors, bool fat16) {
    return fat16 ? fatSectors * 256ull : fatSectors * 1024ull / 3;
}

}  // namespace

uint32_t FatClusterSectors(uint64_t megabytes) {
    static const struct {
        uint64_t below;
        uint32_t sectors;
    } kTable[] = {{17, 4}, {33, 1}, {65, 2}, {129, 4}, {257, 8}, {513, 16}, {1025, 32}, {2049, 64}};
    for (const auto& row : kTable)
        if (megabytes < row.below) return row.sectors;
    return 128;
}

uint32_t FatSizeSectors(uint32_t totalSectors, uint32_t sectorsPerCluster, bool twelveBit) {
    uint64_t d = twelveBit ? sectorsPerCluster * 341ull + 2 : sectorsPerCluster * 256ull + 2;
    return static_cast<uint32_t>((totalSectors + d - 34) / d);
}

FatGeometry FatComputeGeometry(const FatFormatRequest& request) {
    FatGeometry g;
    if (request.zoneSectors <= kFatZoneReserve) return g;
    uint32_t t = request.zoneSectors - kFatZoneReserve;
    uint64_t megabytes = static_cast<uint64_t>(t) * kFatSectorBytes >> 20;
    bool smallVolume = megabytes < 17;
    uint32_t c = FatClusterSectors(megabytes);
    // K401 volumes may record larger clusters than the FAT was sized for; such a FAT is
    // only larger than needed.
    uint32_t recorded = request.firstGeneration && !request.clusterFlag ? std::max<uint32_t>(c, 32) : c;
    uint32_t f = FatSizeSectors(t, c, smallVolume);
    // Small volumes near 16 MB have 4,085 clusters or more: FAT16, so size for 16-bit entries.
    if (smallVolume && DataClusters(t, f, recorded) >= kFat16MinClusters) f = FatSizeSectors(t, c, false);
    for (;;) {
        uint32_t count = DataClusters(t, f, recorded);
        bool fat16 = count >= kFat16MinClusters;
        if (fat16 && count > kFat16MaxClusters) {
            // The top of each size band: no reader takes FAT16 with so many clusters.
            if (recorded >= 128) return g;
            recorded *= 2;
            f = FatSizeSectors(t, recorded, false);
            continue;
        }
        // The sizing rule can leave the FAT one sector short of the two reserved entries.
        if (FatEntries(f, fat16) < count + 2ull) {
            ++f;
            continue;
        }
        if (count == 0) return g;
        g.fat16 = fat16;
        g.clusterCount = count;
        break;
    }
    g.valid = true;
    g.bootable = request.bootable;
    g.totalSectors = t;
    g.sectorsPerCluster = recorded;
    g.fatSectors = f;
    if (request.bootable)
        g.startSector = request.bootAt32 ? 32 : 63;
    else if (request.firstGeneration)
        g.startSector = 32 - (2 * f + 1) % 32;  // puts the root directory and the data on 32-sector bounds
    else
        g.startSector = 63;
    return g;
}

void FatBuildMbr(const FatGeometry& g, uint8_t* sector) {
    std::memset(sector, 0, kFatSectorBytes);
    std::memcpy(sector, kMbrCode, sizeof kMbrCode);
    uint8_t* entry = sector + 446;
    entry[0] = g.bootable ? 0x80 : 0x00;
    // Fixed CHS values and type: the readers go by the sector numbers.
    entry[1] = 0x01;
    entry[2] = 0x01;
    entry[3] = 0x00;
    entry[4] = 0x04;
    entry[5] = 0x01;
    entry[6] = 0xE0;
    entry[7] = 0xE6;
    PutLe32(entry + 8, g.startSector);
    PutLe32(entry + 12, g.totalSectors);
    sector[510] = 0x55;
    sector[511] = 0xAA;
}

void FatBuildBootSector(const FatGeometry& g, uint8_t* sector) {
    std::memset(sector, 0, kFatSectorBytes);
    sector[0] = 0xEB;
    sector[1] = 0x3C;
    sector[2] = 0x90;
    std::memcpy(sector + 3, kOemName, sizeof kOemName);
    PutLe16(sector + 11, kFatSectorBytes);
    sector[13] = static_cast<uint8_t>(g.sectorsPerCluster);
    PutLe16(sector + 14, 1);  // reserved sectors
    sector[16] = 2;           // FATs
    PutLe16(sector + 17, kFatRootEntries);
    PutLe16(sector + 19, g.totalSectors < 65536 ? g.totalSectors : 0);
    sector[21] = 0xF8;
    PutLe16(sector + 22, g.fatSectors);
    PutLe16(sector + 24, g.startSector & 0xFF);  // sectors per track: CHS 0/1/1 is then sector S
    PutLe16(sector + 26, 255);                   // heads
    PutLe32(sector + 28, g.startSector);         // hidden sectors
    PutLe32(sector + 32, g.totalSectors < 65536 ? 0 : g.totalSectors);
    sector[36] = 0x80;  // drive number
    sector[38] = 0x29;  // extended boot signature
    PutLe32(sector + 39, kFatVolumeSerial);
    std::memcpy(sector + 43, "NO NAME    ", 11);
    // The type text is only a label; readers decide the type by the cluster count.
    std::memcpy(sector + 54, "FAT16   ", 8);
    std::memcpy(sector + 62, kBootCode, sizeof kBootCode);
    sector[510] = 0x55;
    sector[511] = 0xAA;
}

std::vector<FatWriteRun> FatFormatRuns(const FatGeometry& g) {
    std::vector<FatWriteRun> runs;
    if (!g.valid) return runs;
    auto add = [&runs](uint32_t sector) -> uint8_t* {
        runs.push_back(FatWriteRun{sector, std::vector<uint8_t>(kFatRunSectors * kFatSectorBytes)});
        return runs.back().data.data();
    };
    FatBuildMbr(g, add(0));
    FatBuildBootSector(g, add(g.BootSector()));
    for (uint32_t fat = g.FirstFat(); fat <= g.SecondFat(); fat += g.fatSectors) {
        for (uint32_t done = 0; done < g.fatSectors; done += kFatRunSectors) {
            uint8_t* p = add(fat + done);
            if (done == 0) {
                // Entries 0 and 1: the media byte and an end mark.
                p[0] = 0xF8;
                p[1] = 0xFF;
                p[2] = 0xFF;
                if (g.fat16) p[3] = 0xFF;
            }
        }
    }
    add(g.RootDirectory());
    return runs;
}

uint32_t FatFormatSectorsWritten(const FatGeometry& g) {
    if (!g.valid) return 0;
    uint32_t fatRuns = (g.fatSectors + kFatRunSectors - 1) / kFatRunSectors;
    return (3 + 2 * fatRuns) * kFatRunSectors;
}

bool FatWriteFormat(IFatZoneIo& zone, uint32_t offset, const FatGeometry& g) {
    std::vector<FatWriteRun> runs = FatFormatRuns(g);
    if (runs.empty()) return false;
    for (const FatWriteRun& run : runs)
        if (!zone.WriteSectors(offset + run.sector, kFatRunSectors, run.data.data())) return false;
    return true;
}

bool FatFindBootSector(const uint8_t* first, uint32_t* bootSector) {
    if (!HasBootMark(first)) return false;
    // An MBR's partition entry 0 names the boot sector; only its low byte is taken, as
    // the partitions written here start at 63 or below.
    *bootSector = first[0] == 0xEB ? 0 : first[446 + 8];
    return true;
}

bool FatReadBootSector(const uint8_t* s, uint32_t bootSector, FatVolume* v) {
    if (!HasBootMark(s)) return false;
    uint32_t bytesPerSector = GetLe16(s + 11), perCluster = s[13], reserved = GetLe16(s + 14), fats = s[16];
    uint32_t rootEntries = GetLe16(s + 17), fatSectors = GetLe16(s + 22);
    uint32_t total = GetLe16(s + 19) != 0 ? GetLe16(s + 19) : GetLe32(s + 32);
    // The copier works in whole 512-byte sectors on volumes of this writer's shape.
    if (bytesPerSector != kFatSectorBytes || perCluster == 0 || (perCluster & (perCluster - 1)) != 0 ||
        reserved == 0 || fats != 2 || fatSectors == 0 || rootEntries == 0 || rootEntries % 16 != 0)
        return false;
    v->bootSector = bootSector;
    v->sectorsPerCluster = perCluster;
    v->totalSectors = total;
    v->fatSectors = fatSectors;
    v->firstFat = bootSector + reserved;
    v->secondFat = v->firstFat + fatSectors;
    v->rootDirectory = v->secondFat + fatSectors;
    v->rootSectors = rootEntries / 16;
    v->dataStart = v->rootDirectory + v->rootSectors;
    uint64_t overhead = reserved + 2ull * fatSectors + v->rootSectors;
    if (total <= overhead) return false;
    v->clusterCount = static_cast<uint32_t>((total - overhead) / perCluster);
    v->fat16 = v->clusterCount >= kFat16MinClusters;
    v->entryCount = static_cast<uint32_t>(FatEntries(fatSectors, v->fat16));
    return true;
}

void FatTable::Load(const uint8_t* fat) {
    uint32_t n = Size();
    for (uint32_t i = 0; i < n; ++i) {
        if (fat16_) {
            entries_[i] = static_cast<uint16_t>(GetLe16(fat + 2 * i));
        } else {
            uint32_t pair = GetLe16(fat + i * 3 / 2);
            entries_[i] = static_cast<uint16_t>(i & 1 ? pair >> 4 : pair & 0x0FFF);
        }
    }
}

void FatTable::Store(uint8_t* fat) const {
    uint32_t n = Size();
    for (uint32_t i = 0; i < n; ++i) {
        if (fat16_) {
            PutLe16(fat + 2 * i, entries_[i]);
        } else {
            uint8_t* p = fat + i * 3 / 2;
            uint32_t v = entries_[i] & 0x0FFF;
            uint32_t pair = GetLe16(p);
            pair = i & 1 ? (pair & 0x000F) | v << 4 : (pair & 0xF000) | v;
            PutLe16(p, pair);
        }
    }
}

bool FatTable::AllocateChain(uint32_t count, uint32_t lastCluster, std::vector<uint32_t>* chain) {
    chain->clear();
    lastCluster = std::min(lastCluster, Size() - 1);
    for (uint32_t n = 2; n <= lastCluster && chain->size() < count; ++n)
        if (entries_[n] == 0) chain->push_back(n);
    if (chain->size() < count) {
        chain->clear();
        return false;
    }
    for (size_t i = 0; i < chain->size(); ++i)
        entries_[(*chain)[i]] = static_cast<uint16_t>(i + 1 < chain->size() ? (*chain)[i + 1] : 0xFFFF);
    return true;
}

namespace {

bool ReadRange(IFatZoneIo& zone, uint32_t sector, uint32_t count, uint8_t* data) {
    for (uint32_t done = 0; done < count; done += kFatRunSectors) {
        uint32_t n = std::min(kFatRunSectors, count - done);
        if (!zone.ReadSectors(sector + done, n, data + done * kFatSectorBytes)) return false;
    }
    return true;
}

const char* BaseName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    return name;
}

}  // namespace

FatCopyResult FatCopyFile(IFatZoneIo& zone, uint32_t offset, const char* path, IFatFileSource& file,
                          const FatTimestamp& when, uint32_t* end) {
    uint8_t sector[kFatSectorBytes];
    uint32_t boot = 0;
    if (!zone.ReadSectors(offset, 1, sector)) return FatCopyResult::ReadFailed;
    if (!FatFindBootSector(sector, &boot)) return FatCopyResult::NotAVolume;
    if (boot != 0 && !zone.ReadSectors(offset + boot, 1, sector)) return FatCopyResult::ReadFailed;
    FatVolume v;
    if (!FatReadBootSector(sector, boot, &v)) return FatCopyResult::NotAVolume;

    std::vector<uint8_t> fat(v.fatSectors * kFatSectorBytes);
    if (!ReadRange(zone, offset + v.firstFat, v.fatSectors, fat.data())) return FatCopyResult::ReadFailed;
    FatTable table(v.fat16, v.entryCount);
    table.Load(fat.data());
    std::vector<uint8_t> root(v.rootSectors * kFatSectorBytes);
    if (!ReadRange(zone, offset + v.rootDirectory, v.rootSectors, root.data()))
        return FatCopyResult::ReadFailed;

    // Place the file in memory first: a file that does not fit leaves the volume as it was.
    const uint32_t rootEntries = v.rootSectors * kFatSectorBytes / kFatEntryBytes;
    if (FatNameTaken(root.data(), rootEntries, BaseName(path))) return FatCopyResult::NameTaken;
    uint32_t size = file.Size();
    uint32_t clusterBytes = v.sectorsPerCluster * kFatSectorBytes;
    uint32_t clusters =
        static_cast<uint32_t>((static_cast<uint64_t>(size) + clusterBytes - 1) / clusterBytes);
    std::vector<uint32_t> chain;
    if (!table.AllocateChain(clusters, v.clusterCount + 1, &chain)) return FatCopyResult::VolumeFull;
    uint16_t first = chain.empty() ? 0 : static_cast<uint16_t>(chain.front());
    if (!FatAddDirectoryEntry(root.data(), rootEntries, BaseName(path), first, size, when))
        return FatCopyResult::DirectoryFull;

    std::vector<uint8_t> data(clusterBytes);
    uint32_t left = size;
    for (uint32_t cluster : chain) {
        uint32_t n = std::min(left, clusterBytes);
        std::fill(data.begin() + n, data.end(), 0);
        if (!file.Read(data.data(), n)) return FatCopyResult::FileReadFailed;
        if (!zone.WriteSectors(offset + v.ClusterSector(cluster), v.sectorsPerCluster, data.data()))
            return FatCopyResult::WriteFailed;
        left -= n;
    }

    table.Store(fat.data());
    for (uint32_t done = 0; done < v.fatSectors; done += kFatRunSectors) {
        uint32_t n = std::min(kFatRunSectors, v.fatSectors - done);
        const uint8_t* piece = fat.data() + done * kFatSectorBytes;
        if (!zone.WriteSectors(offset + v.firstFat + done, n, piece) ||
            !zone.WriteSectors(offset + v.secondFat + done, n, piece))
            return FatCopyResult::WriteFailed;
    }
    if (!zone.WriteSectors(offset + v.rootDirectory, v.rootSectors, root.data()))
        return FatCopyResult::WriteFailed;

    if (!chain.empty()) *end = std::max(*end, v.ClusterSector(chain.back()) + v.sectorsPerCluster);
    return FatCopyResult::Ok;
}

uint32_t FatCopySectorsWritten(const FatGeometry& g, uint32_t fileSize) {
    if (!g.valid) return 0;
    uint32_t clusterBytes = g.sectorsPerCluster * kFatSectorBytes;
    uint32_t clusters =
        static_cast<uint32_t>((static_cast<uint64_t>(fileSize) + clusterBytes - 1) / clusterBytes);
    return clusters * g.sectorsPerCluster + 2 * g.fatSectors + kFatRootSectors;
}
