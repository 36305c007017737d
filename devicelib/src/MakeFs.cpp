// Qv02_MakeFS: lays FAT volumes into a zone from the host, through the verified sector
// exports, and copies the security and boot files into a security zone's front volume.
//
// The volume layout itself (geometry, templates, FAT chains, directory entries) lives in
// FatLayout; this file moves it to the disk and keeps the information block in step:
// the front area of a security zone, and on the first generation the zone kind and the
// size of the user volume.
#include <algorithm>
#include <string>
#include <vector>

#include "DeviceTransport.h"
#include "DiskLock.h"
#include "FatLayout.h"
#include "Library.h"

namespace {

constexpr int kCauseZone = 0x02;
constexpr int kCauseFileCount = 0x03;
constexpr int kCauseFormat = 0x04;
constexpr int kCauseSecurityFile = 0x05;
constexpr int kCauseBootFiles = 0x06;
constexpr int kCauseUpdateInfo = 0x07;
constexpr int kCauseCommunication = 0x08;
constexpr int kCauseNotLowFormatted = 0x09;
constexpr int kCauseNoOptions = 0x0A;
constexpr int kCauseFilePath = 0x01;  // under the file copiers' code
constexpr int kCauseBootPath = 0x02;
constexpr int kCauseVolumeFull = 0x03;
constexpr int kCauseDirectoryFull = 0x04;
constexpr int kCauseFileRead = 0x05;
constexpr int kCauseNoVolume = 0x06;
constexpr int kCauseNameTaken = 0x07;

constexpr int MakeFsWord(int cause) {
    return kFnMakeFs << 8 | cause;
}
constexpr int CopierWord(int cause) {
    return kFnFileCopier << 8 | cause;
}

// The first generation stores the front area in one byte of the information block.
constexpr uint32_t kMaxFrontBlocksK401 = 255;

const char* Text(const char* s) {
    return s ? s : "";
}

// The zone as the FAT layout reaches it: every transfer goes through the sector exports,
// so each write is read back and compared, and a failure is logged by the export itself.
class CZoneSectorIo : public IFatZoneIo {
public:
    CZoneSectorIo(const DeviceRecord* device, int zone) : handle_(device->handle), zone_(zone) {}
    bool ReadSectors(uint32_t sector, uint32_t count, uint8_t* data) override {
        return Qv02_ReadSecByZone(handle_, zone_, sector, count * kFatSectorBytes, data) == 1;
    }
    bool WriteSectors(uint32_t sector, uint32_t count, const uint8_t* data) override {
        return Qv02_WriteSecByZone(handle_, zone_, sector, count * kFatSectorBytes, data) == 1;
    }

private:
    int handle_;
    int zone_;
};

// A host file, opened for reading while others may keep it open (the log-in program is
// often running from the very file that is copied).
class CHostFile : public IFatFileSource {
public:
    explicit CHostFile(const char* path)
        : file_(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~CHostFile() override {
        if (IsOpen()) CloseHandle(file_);
    }
    CHostFile(const CHostFile&) = delete;
    CHostFile& operator=(const CHostFile&) = delete;

    bool IsOpen() const { return file_ != INVALID_HANDLE_VALUE; }

    uint32_t Size() override {
        DWORD high = 0;
        const DWORD low = GetFileSize(file_, &high);
        // A file of 4 GB or more fits no FAT16 volume; its size saturates so the copy
        // fails as a full volume instead of copying a truncated file.
        if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 0xFFFFFFFFu;
        return high != 0 ? 0xFFFFFFFFu : low;
    }
    bool Read(uint8_t* data, uint32_t count) override {
        while (count > 0) {
            DWORD got = 0;
            if (!ReadFile(file_, data, count, &got, nullptr) || got == 0) return false;
            data += got;
            count -= got;
        }
        return true;
    }

private:
    HANDLE file_;
};

FatTimestamp LocalTimestamp() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    FatTimestamp t;
    t.year = now.wYear;
    t.month = now.wMonth;
    t.day = now.wDay;
    t.hour = now.wHour;
    t.minute = now.wMinute;
    t.second = now.wSecond;
    return t;
}

bool NotLowLevelFormatted(const DeviceRecord& device) {
    return device.info.Matches(InfoK401::kCapacity, "1.", 2);
}

// Lays one volume of `sectors` sectors at `offset` in the zone. A zone too small (or too
// large) for any FAT12/FAT16 volume fails like a failing write: nothing is sent.
bool FormatZoneFat(DeviceRecord* device, int zone, uint32_t sectors, uint32_t offset, int bootOption,
                   int secondBootOption, int clusterFlag) {
    FatFormatRequest request;
    request.zoneSectors = sectors;
    request.firstGeneration = !device->IsK402();
    request.bootable = bootOption != 0;
    request.bootAt32 = bootOption != 0 && secondBootOption != 0;
    request.clusterFlag = clusterFlag != 0;
    const FatGeometry geometry = FatComputeGeometry(request);
    if (!geometry.valid) return false;
    CZoneSectorIo io(device, zone);
    return FatWriteFormat(io, offset, geometry);
}

void FailFilePath(DeviceRecord* device, const char* path) {
    Fail(device, CopierWord(kCauseFilePath), "Invalid File Path : %s", Text(path));
}

// True when the host file opens as the copier opens it; otherwise the path is logged.
bool HostFileOpens(DeviceRecord* device, const char* path) {
    CHostFile file(path ? path : "");
    if (path && *path && file.IsOpen()) return true;
    FailFilePath(device, path);
    return false;
}

// Copies one host file into the volume at `offset`. *end becomes the sector (relative to
// the offset) after the last cluster written when that is beyond it.
bool WriteSecurityFile(DeviceRecord* device, int zone, uint32_t offset, const char* path, uint32_t* end) {
    CHostFile file(path ? path : "");
    if (!path || !*path || !file.IsOpen()) {
        FailFilePath(device, path);
        return false;
    }
    CZoneSectorIo io(device, zone);
    switch (FatCopyFile(io, offset, path, file, LocalTimestamp(), end)) {
        case FatCopyResult::Ok:
            return true;
        case FatCopyResult::VolumeFull:
            Fail(device, CopierWord(kCauseVolumeFull), "Volume Full : %s", path);
            break;
        case FatCopyResult::DirectoryFull:
            Fail(device, CopierWord(kCauseDirectoryFull), "Root Directory Full : %s", path);
            break;
        case FatCopyResult::NameTaken:
            Fail(device, CopierWord(kCauseNameTaken), "Duplicate File Name : %s", path);
            break;
        case FatCopyResult::FileReadFailed:
            Fail(device, CopierWord(kCauseFileRead), "File Read Fail : %s", path);
            break;
        case FatCopyResult::NotAVolume:
            Fail(device, CopierWord(kCauseNoVolume), "No FAT Volume : Zone-%d, Offset-0x%08X", zone, offset);
            break;
        case FatCopyResult::ReadFailed:
        case FatCopyResult::WriteFailed:
            break;  // the sector export has logged the failing transfer
    }
    return false;
}

// The full paths of the plain files of a boot folder, in the order the search finds them
// (its subfolders are not entered); false, with the folder logged, when it cannot be searched.
bool ListBootFiles(DeviceRecord* device, const char* folder, std::vector<std::string>* paths) {
    // Without a folder the search would list the root of the current drive.
    if (!folder || !*folder) {
        Fail(device, CopierWord(kCauseBootPath), "Invalid Boot Path : %s", Text(folder));
        return false;
    }
    std::string base = folder;
    if (base.back() != '\\') base += '\\';
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((base + "*.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        Fail(device, CopierWord(kCauseBootPath), "Invalid Boot Path : %s", folder);
        return false;
    }
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;  // ".", ".." and subfolders
        paths->push_back(base + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return true;
}

// Copies the plain files of a folder into the volume at `offset`; *end as for
// WriteSecurityFile.
bool CopyBootFiles(DeviceRecord* device, int zone, uint32_t offset, uint32_t* end, const char* folder) {
    std::vector<std::string> paths;
    if (!ListBootFiles(device, folder, &paths)) return false;
    for (const std::string& path : paths)
        if (!WriteSecurityFile(device, zone, offset, path.c_str(), end)) return false;
    return true;
}

// True when the folder can be searched and each of its plain files opens.
bool BootFilesOpen(DeviceRecord* device, const char* folder) {
    std::vector<std::string> paths;
    if (!ListBootFiles(device, folder, &paths)) return false;
    for (const std::string& path : paths)
        if (!HostFileOpens(device, path.c_str())) return false;
    return true;
}

// Front area in blocks: every block that holds a sector of the front volume's files.
uint32_t FrontBlocks(uint32_t end, uint32_t sectorsPerBlock) {
    return (end + sectorsPerBlock - 1) / sectorsPerBlock;
}

void FailSecurityFile(DeviceRecord* device, int zone, const char* path) {
    Fail(device, MakeFsWord(kCauseSecurityFile), "Write Security File : Zone-%d, File-%s (%s)", zone,
         Text(path), device->GenerationTag());
}

void FailFrontBootFiles(DeviceRecord* device, int zone, const char* folder) {
    Fail(device, MakeFsWord(kCauseBootFiles), "Make Boot Disk(S) : Zone-%d, Offset-0x%08X, Boot Path-%s (%s)",
         zone, 0u, Text(folder), device->GenerationTag());
}

void FailNormalBootFiles(DeviceRecord* device, int zone, const char* folder) {
    if (device->IsK402()) {
        Fail(device, MakeFsWord(kCauseBootFiles),
             "Make Boot Disk(N) : Zone-%d, Offset-0x%08X, Boot Path-%s (K402)", zone, 0u, Text(folder));
    } else {
        Fail(device, MakeFsWord(kCauseBootFiles), "Make Boot Disk(N) : Zone-%d, Boot Path-%s (K402)", zone,
             Text(folder));
    }
}

// The host files of a security zone, checked before anything is sent to the disk: a
// mistyped path must fail while the zone still holds its present volume. The copier
// still checks each file as it copies it.
bool FrontFilesReady(DeviceRecord* device, int zone, const MakeFsOptions& o) {
    for (int i = 0; i < o.securityFileCount; ++i) {
        if (!HostFileOpens(device, o.securityFiles[i])) {
            FailSecurityFile(device, zone, o.securityFiles[i]);
            return false;
        }
    }
    if (o.bootOption && !BootFilesOpen(device, o.bootFolder)) {
        FailFrontBootFiles(device, zone, o.bootFolder);
        return false;
    }
    return true;
}

// The boot folder of a normal zone, checked as FrontFilesReady checks a security zone's.
bool NormalBootFilesReady(DeviceRecord* device, int zone, const MakeFsOptions& o) {
    if (!o.bootOption || BootFilesOpen(device, o.bootFolder)) return true;
    FailNormalBootFiles(device, zone, o.bootFolder);
    return false;
}

// The security files into the front volume at offset 0, then the boot folder.
bool CopyFrontFiles(DeviceRecord* device, int zone, const MakeFsOptions& o, uint32_t* end) {
    for (int i = 0; i < o.securityFileCount; ++i) {
        if (!WriteSecurityFile(device, zone, 0, o.securityFiles[i], end)) {
            FailSecurityFile(device, zone, o.securityFiles[i]);
            return false;
        }
    }
    if (o.bootOption && !CopyBootFiles(device, zone, 0, end, o.bootFolder)) {
        FailFrontBootFiles(device, zone, o.bootFolder);
        return false;
    }
    return true;
}

bool TooManySecurityFiles(DeviceRecord* device, const MakeFsOptions& o) {
    if (o.securityFileCount <= QV_MAX_SECURITY_FILES) return false;
    Fail(device, MakeFsWord(kCauseFileCount), "Exceed Maximum Security File : %d (%s)", o.securityFileCount,
         device->GenerationTag());
    return true;
}

// `before` is the block as the disk holds it, which the record returns to if the write fails.
int UpdateInfo(DeviceRecord* device, const DeviceInfoBlock& before) {
    if (CommitDeviceInfo(device, before)) return 1;
    Fail(device, MakeFsWord(kCauseUpdateInfo), "UPDATE INFO : Host to Device (%s)", device->GenerationTag());
    return 0;
}

int MakeFsK402(DeviceRecord* device, int zone, const MakeFsOptions& o) {
    const int zones = std::min<int>(device->info.ZoneCount(), QV_MAX_ZONES);
    if (zone < 0 || zone >= zones) {
        Fail(device, MakeFsWord(kCauseZone), "Invalid Zone Number : %d (K402)", zone);
        return 0;
    }
    const DeviceInfoBlock before = device->info;
    const uint32_t sectorsPerBlock = static_cast<uint32_t>(device->blockSize) / kFatSectorBytes;
    const uint32_t zoneBlocks = device->info.ZoneBlocks(zone);
    const uint32_t sectors = zoneBlocks * sectorsPerBlock;

    if (device->info.ZoneType(zone) == QV_ZONE_SECURITY) {
        if (TooManySecurityFiles(device, o) || !FrontFilesReady(device, zone, o)) return 0;
        if (!FormatZoneFat(device, zone, sectors, 0, o.bootOption, o.secondBootOption, o.clusterFlag)) {
            Fail(device, MakeFsWord(kCauseFormat),
                 "Format Security Area : Zone-%d, Cap-0x%08X, BootOption-%d,%d ,  (K402)", zone, sectors,
                 o.bootOption, o.secondBootOption);
            return 0;
        }
        uint32_t end = 0;
        if (!CopyFrontFiles(device, zone, o, &end)) return 0;
        // The front volume claims the whole zone, so its files end inside it.
        const uint32_t front = std::min(FrontBlocks(end, sectorsPerBlock), zoneBlocks);
        device->info.SetBe16(DeviceInfoBlock::ZoneEntry(zone) + InfoK402::kZoneFrontBlocks,
                             static_cast<uint16_t>(front));
        const uint32_t mainSectors = (zoneBlocks - front) * sectorsPerBlock;
        const uint32_t offset = front * sectorsPerBlock;
        if (!FormatZoneFat(device, zone, mainSectors, offset, 0, 0, o.clusterFlag)) {
            Fail(device, MakeFsWord(kCauseFormat),
                 "FORMAT Drive(S) : Zone-%d, dwCap-0x%08X , Offset-0x%08X\t(K402)", zone, mainSectors,
                 offset);
            return 0;
        }
    } else {
        if (!NormalBootFilesReady(device, zone, o)) return 0;
        if (!FormatZoneFat(device, zone, sectors, 0, o.bootOption, o.secondBootOption, o.clusterFlag)) {
            Fail(device, MakeFsWord(kCauseFormat),
                 "Format Normal Area : Zone-%d, Cap-0x%08X, BootOption-%d,%d ,  (K402)", zone, sectors,
                 o.bootOption, o.secondBootOption);
            return 0;
        }
        uint32_t end = 0;
        if (o.bootOption && !CopyBootFiles(device, zone, 0, &end, o.bootFolder)) {
            FailNormalBootFiles(device, zone, o.bootFolder);
            return 0;
        }
    }
    return UpdateInfo(device, before);
}

int MakeFsK401(DeviceRecord* device, int zone, const MakeFsOptions& o) {
    if (zone != 0) {
        Fail(device, MakeFsWord(kCauseZone), "Invalid Zone Number : %d (K401)", zone);
        return 0;
    }
    DeviceInfoBlock& info = device->info;
    CDeviceTransport* transport = Transport();
    const uint32_t sectorsPerBlock = static_cast<uint32_t>(device->blockSize) / kFatSectorBytes;
    // What the disk's block holds: as opened, then as the security branch rewrites it first.
    DeviceInfoBlock onDisk = info;

    if (info.Matches(InfoK401::kZoneKind, "PASSWORD", 8)) {
        if (TooManySecurityFiles(device, o) || !FrontFilesReady(device, 0, o)) return 0;
        // While it is built the zone reads as a normal one, the whole capacity.
        const uint8_t kindWas = info.Byte(InfoK401::kZoneKind), frontWas = info.Byte(InfoK401::kFrontBlocks);
        info.SetByte(InfoK401::kZoneKind, ' ');
        info.SetByte(InfoK401::kFrontBlocks, 0);
        if (!SyncDeviceInfo(device, kSyncHostToDevice)) {
            // The disk still holds the security layout; so does the record again.
            info.SetByte(InfoK401::kZoneKind, kindWas);
            info.SetByte(InfoK401::kFrontBlocks, frontWas);
            Fail(device, MakeFsWord(kCauseUpdateInfo), "UPDATE INFO : Host to Device (K401)");
            return 0;
        }
        onDisk = info;
        if (!transport || !transport->EndFormat(device)) {
            Fail(device, MakeFsWord(kCauseCommunication), "Communication Fail : End Format");
            return 0;
        }
        DWORD lastLba = 0, blockLength = 0;
        if (!transport->ReadCapacity(device, &lastLba, &blockLength)) {
            Fail(device, MakeFsWord(kCauseCommunication), "Communication Fail : GetCapacity");
            return 0;
        }
        if (NotLowLevelFormatted(*device)) {
            Fail(device, MakeFsWord(kCauseNotLowFormatted), "Low Level Format First! (K401)");
            return 0;
        }
        const uint32_t capacity = info.Be32(InfoK401::kCapacity);
        // The sector exports bound first-generation transfers by the user-volume size; a
        // value left from an earlier, larger front area would refuse the new volumes.
        info.SetBe32(InfoK401::kUserSectors, capacity);
        if (!FormatZoneFat(device, 0, capacity, 0, o.bootOption, o.secondBootOption, o.clusterFlag)) {
            Fail(device, MakeFsWord(kCauseFormat),
                 "Format Security Area : Zone-%d, Cap-0x%08X, BootOption-%d,%d ,  (K401)", 0, capacity,
                 o.bootOption, o.secondBootOption);
            return 0;
        }
        uint32_t end = 0;
        if (!CopyFrontFiles(device, 0, o, &end)) return 0;
        const uint32_t front = FrontBlocks(end, sectorsPerBlock);
        const uint32_t offset = front * sectorsPerBlock;
        const uint32_t userSectors = offset < capacity ? capacity - offset : 0;
        // A front area that does not fit its byte would put the user's volume in the wrong place.
        if (front > kMaxFrontBlocksK401) {
            Fail(device, MakeFsWord(kCauseFormat),
                 "FORMAT Drive(S) : Zone-%d, dwCap-0x%08X , Offset-0x%08X\t(K401)", 0, userSectors, offset);
            return 0;
        }
        info.SetByte(InfoK401::kFrontBlocks, static_cast<uint8_t>(front));
        if (!FormatZoneFat(device, 0, userSectors, offset, 0, 0, o.clusterFlag)) {
            Fail(device, MakeFsWord(kCauseFormat),
                 "FORMAT Drive(S) : Zone-%d, dwCap-0x%08X , Offset-0x%08X\t(K401)", 0, userSectors, offset);
            return 0;
        }
        info.SetBe32(InfoK401::kUserSectors, userSectors);
        info.SetByte(InfoK401::kZoneKind, 'P');
    } else {
        if (NotLowLevelFormatted(*device)) {
            Fail(device, MakeFsWord(kCauseNotLowFormatted), "Low Level Format First! (K401)");
            return 0;
        }
        if (!NormalBootFilesReady(device, 0, o)) return 0;
        if (!transport || !transport->EndFormat(device)) {
            Fail(device, MakeFsWord(kCauseCommunication), "Communication Fail : End Format (K401)");
            return 0;
        }
        const uint32_t capacity = info.Be32(InfoK401::kCapacity);
        // A normal zone has no front area and its user volume is the whole capacity; values
        // left from an earlier security layout would misstate the zone's size.
        info.SetBe32(InfoK401::kUserSectors, capacity);
        info.SetByte(InfoK401::kFrontBlocks, 0);
        if (!FormatZoneFat(device, 0, capacity, 0, o.bootOption, o.secondBootOption, o.clusterFlag)) {
            Fail(device, MakeFsWord(kCauseFormat),
                 "Format Normal Area : Zone-%d, Cap-0x%08X, BootOption-%d,%d ,  (K402)", 0, capacity,
                 o.bootOption, o.secondBootOption);
            return 0;
        }
        uint32_t end = 0;
        if (o.bootOption && !CopyBootFiles(device, 0, 0, &end, o.bootFolder)) {
            FailNormalBootFiles(device, 0, o.bootFolder);
            return 0;
        }
    }
    return UpdateInfo(device, onDisk);
}

}  // namespace

extern "C" int QVAPI Qv02_MakeFS(int handle, int zone, const MakeFsOptions* options) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckHandle(handle, kFnMakeFs);
    if (!device) return 0;
    if (!options) {
        Fail(device, MakeFsWord(kCauseNoOptions), "Invalid Parameter : Options (%s)",
             device->GenerationTag());
        return 0;
    }
    // The block is read, changed along the way and written at the end: one chain.
    const CDiskLock lock(*device);
    if (!lock.Held()) {
        Fail(device, MakeFsWord(kCauseCommunication),
             "Device Busy : Another Program Is Updating The Disk (%s)", device->GenerationTag());
        return 0;
    }
    return device->IsK402() ? MakeFsK402(device, zone, *options) : MakeFsK401(device, zone, *options);
}
