// The zone table and the capacity: reading and setting a disk's layout, and the smallest
// zone that holds a FAT volume with a given set of files.
#include <algorithm>
#include <cinttypes>

#include "FatLayout.h"
#include "Library.h"
#include "ZoneTable.h"

namespace {

// Byte counts cross the interface in 32 bits. A disk of 4 GB or more would wrap them into a
// small number; report the largest whole unit that fits instead.
uint32_t FitBytes(uint64_t bytes, uint32_t unit) {
    const uint64_t limit = unit ? 0xFFFFFFFFull / unit * unit : 0xFFFFFFFFull;
    return static_cast<uint32_t>(std::min(bytes, limit));
}

void ReadZonesK402(const DeviceRecord& device, ZoneInfoTable* out) {
    const int count = device.info.ZoneCount();
    const uint32_t blockSize = static_cast<uint32_t>(device.blockSize);
    out->count = count;
    for (int i = 0; i < count; ++i) {
        const uint32_t front = device.info.ZoneFrontBlocks(i);
        const uint32_t blocks = device.info.ZoneBlocks(i);
        ZoneInfoEntry& entry = out->zones[i];
        entry.type = device.info.ZoneType(i);
        entry.start = FitBytes(static_cast<uint64_t>(front) * blockSize, blockSize);
        // A front area larger than its zone leaves no main volume, not a wrapped size.
        entry.size =
            FitBytes(blocks > front ? static_cast<uint64_t>(blocks - front) * blockSize : 0, blockSize);
    }
}

void ReadZonesK401(const DeviceRecord& device, ZoneInfoTable* out) {
    out->count = 1;
    ZoneInfoEntry& entry = out->zones[0];
    if (device.info.Matches(InfoK401::kZoneKind, "PASSWORD", 8)) {
        entry.type = QV_ZONE_SECURITY;
        entry.start = static_cast<uint32_t>(device.info.Byte(InfoK401::kFrontBlocks)) *
                      static_cast<uint32_t>(device.blockSize);
    } else {
        entry.type = QV_ZONE_NORMAL;
        entry.start = 0;
    }
    entry.size =
        FitBytes(static_cast<uint64_t>(device.info.Be32(InfoK401::kUserSectors)) * kSectorSize, kSectorSize);
}

constexpr int kCauseBadTable = 0x03;
constexpr int kSetZoneWord = kFnSetZoneInfo << 8;
// The table stores a zone's size in 16-bit blocks.
constexpr uint64_t kMaxZoneBlocks = 0xFFFF;

// Checks a new layout for a second-generation disk; fails (logged) and returns false, or
// returns true with the block untouched.
bool CheckLayoutK402(const DeviceRecord* device, const ZoneInfoTable& in) {
    const int count = in.count;
    if (count < 1 || count > QV_MAX_ZONES) {
        Fail(device, kSetZoneWord | kCauseBadTable, "Invalid Zone Count : Zone Count-%d (K402)", count);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const int type = in.zones[i].type;
        if (type == QV_ZONE_PRIVATE && i != count - 1) {
            Fail(device, kSetZoneWord | kCauseBadTable,
                 "Invalid Private Zone : ZoneCount-%d, PrivateZone-%d (K402)", count, i);
            return false;
        }
        if (type == QV_ZONE_CDROM && !AllowsCdromZone(device->revision)) {
            Fail(device, kSetZoneWord | kCauseBadTable,
                 "Invalid CD_ROM Zone : ZoneCount-%d, PrivateZone-%d (K402)", count, i);
            return false;
        }
    }
    const uint32_t blockSize = static_cast<uint32_t>(device->blockSize);
    // Summed in 64 bits: eight sizes of up to 4 GB each must not wrap past the capacity check.
    uint64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t size = in.zones[i].size;
        if (size % blockSize != 0 || size / blockSize > kMaxZoneBlocks) {
            Fail(device, kSetZoneWord | kCauseBadTable,
                 "Invalid Zone Size : Zone Number-%d , Zone Size - 0x%08X(K402)", i, size);
            return false;
        }
        sum += size;
    }
    if (device->info.Be32(InfoK402::kCapacity) < sum / kSectorSize) {
        Fail(device, kSetZoneWord | kCauseBadTable, "Exceed Max Size : Total-0x%08" PRIX64 " (K402)", sum);
        return false;
    }
    return true;
}

void WriteLayoutK402(DeviceRecord* device, const ZoneInfoTable& in) {
    DeviceInfoBlock& info = device->info;
    const uint32_t blockSize = static_cast<uint32_t>(device->blockSize);
    info.SetByte(InfoK402::kZoneCount, static_cast<uint8_t>(in.count));
    for (int i = 0; i < in.count; ++i) {
        const ZoneInfoEntry& zone = in.zones[i];
        const size_t entry = DeviceInfoBlock::ZoneEntry(i);
        info.SetByte(entry + InfoK402::kZoneType, zone.type);
        if (zone.type == QV_ZONE_CDROM) {
            info.SetByte(entry + InfoK402::kZoneCdromZero, 0);
            info.SetBe24(entry + InfoK402::kZoneCdromUnits, zone.size / 2048);
        } else {
            // A new layout removes every password: each zone starts with the empty one.
            const size_t password = entry + InfoK402::kZonePassword;
            info.Fill(password, password + QV_PASSWORD_LEN, 0);
        }
        info.SetBe16(entry + InfoK402::kZoneFrontBlocks, 0);
        info.SetBe16(entry + InfoK402::kZoneBlocks, static_cast<uint16_t>(zone.size / blockSize));
        info.SetByte(entry + InfoK402::kZoneIndex,
                     zone.type == QV_ZONE_SECURITY ? static_cast<uint8_t>(i) : 0);
        info.SetBe16(entry + InfoK402::kZoneReserved, 0);
    }
}

// The first generation has one zone, normal or security; its size is checked, not stored.
bool SetLayoutK401(DeviceRecord* device, const ZoneInfoTable& in) {
    if (in.count != 1) {
        Fail(device, kSetZoneWord | kCauseBadTable, "Invalid Zone Count : Zone Count-%d (K401)", in.count);
        return false;
    }
    const uint32_t size = in.zones[0].size;
    if (size % static_cast<uint32_t>(device->blockSize) != 0) {
        Fail(device, kSetZoneWord | kCauseBadTable, "Invalid Zone Size : Zone Size - 0x%08X(K401)", size);
        return false;
    }
    if (device->info.Be32(InfoK401::kCapacity) < size / kSectorSize) {
        Fail(device, kSetZoneWord | kCauseBadTable, "Exceed Max Size : Total-0x%08X (K401)", size);
        return false;
    }
    const char* kind;
    switch (in.zones[0].type) {
        case QV_ZONE_NORMAL:
            kind = "        ";
            break;
        case QV_ZONE_SECURITY:
            kind = "PASSWORD";
            break;
        default:
            Fail(device, kSetZoneWord | kCauseBadTable, "Invalid Zone Type : 0x%02X (K401)",
                 in.zones[0].type);
            return false;
    }
    device->info.SetText(InfoK401::kZoneKind, kind, 8);
    // Cleared, the image matches the empty password (the table maps 0 to 0).
    device->info.Fill(InfoK401::kPasswordImage, InfoK401::kPasswordImage + QV_PASSWORD_LEN, 0);
    return true;
}

uint64_t RoundUp(uint64_t value, uint64_t unit) {
    return (value + unit - 1) / unit * unit;
}

}  // namespace

extern "C" {

int QVAPI Qv02_GetZoneInfo(int handle, ZoneInfoTable* out) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckHandle(handle, kFnGetZoneInfo);
    if (!device) return 0;
    if (!out) {
        Fail(device, kFnGetZoneInfo << 8 | 0x02, kNullPointer);
        return 0;
    }
    if (!HasUsableZones(*device)) {
        Fail(device, kFnGetZoneInfo << 8 | 0x02, "Not Formatted (%s)", device->GenerationTag());
        return 0;
    }
    if (device->IsK402()) {
        ReadZonesK402(*device, out);
    } else {
        ReadZonesK401(*device, out);
    }
    return 1;
}

int QVAPI Qv02_SetZoneInfo(int handle, const ZoneInfoTable* in) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckHandle(handle, kFnSetZoneInfo);
    if (!device) return 0;
    if (!in) {
        Fail(device, kSetZoneWord | kCauseBadTable, kNullPointer);
        return 0;
    }
    if (!device->IsFormatted()) {
        Fail(device, kSetZoneWord | 0x02, "Not Formatted (%s)", device->GenerationTag());
        return 0;
    }
    const DeviceInfoBlock before = device->info;
    if (device->IsK402()) {
        if (!CheckLayoutK402(device, *in)) return 0;
        WriteLayoutK402(device, *in);
    } else if (!SetLayoutK401(device, *in)) {
        return 0;
    }
    if (!CommitDeviceInfo(device, before)) {
        Fail(device, kSetZoneWord | 0x04, "Device Information Update Fail : Host to Device");
        return 0;
    }
    return 1;
}

int QVAPI Qv02_GetTotalCap(int handle, int* out) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckHandle(handle, kFnGetTotalCap);
    if (!device) return 0;
    if (!out) {
        Fail(device, kFnGetTotalCap << 8 | 0x02, kNullPointer);
        return 0;
    }
    if (!device->IsFormatted()) {
        Fail(device, kFnGetTotalCap << 8 | 0x02, "Not Formatted : %s", device->GenerationTag());
        return 0;
    }
    const uint32_t sectors = device->info.Be32(device->IsK402() ? InfoK402::kCapacity : InfoK401::kCapacity);
    *out = static_cast<int>(FitBytes(static_cast<uint64_t>(sectors) * kSectorSize, kSectorSize));
    return 1;
}

// No handle and no failure: a missing request asks for nothing and gets 0.
int QVAPI Qv02_GetMinZoneSize(const MinZoneSizeRequest* request) {
    EnsureLibraryLoaded();
    if (!request) return 0;
    // Below the 96 sectors the formula sets aside there is no volume; size it as an empty one
    // rather than let the subtraction wrap into a huge disk.
    const uint32_t capacity = request->capacity < 96 ? 96u : static_cast<uint32_t>(request->capacity);
    // In 64 bits: a zone of 4 GB or more must not wrap into a small one with small clusters.
    const uint32_t megabytes = static_cast<uint32_t>((capacity - 96ull) * 512 / (1u << 20));
    const uint32_t cluster = FatClusterSectors(megabytes);
    // The volume of a zone leaves out the 96 sectors in front of it; small volumes have 12-bit FATs.
    const uint32_t fatSectors = FatSizeSectors(capacity - 96, cluster, megabytes < 17) % 65536u;
    const uint64_t fatArea = (static_cast<uint64_t>(fatSectors) + 32) * 1024;
    const uint64_t fileCluster = static_cast<uint64_t>(std::max<uint32_t>(cluster, 32)) * 512;

    uint64_t total = fatArea;
    const int files = std::min<int>(request->fileCount, QV_MAX_SECURITY_FILES);
    for (int i = 0; i < files; ++i) {
        // Sizes come as 32-bit numbers; a file of 2 GB or more must not count as negative.
        total += RoundUp(static_cast<uint32_t>(request->fileSizes[i]), fileCluster);
    }
    const uint64_t unit = 131072;
    uint64_t result = RoundUp(total, unit);
    if (request->addFatArea == 1) result += 2 * RoundUp(fatArea, unit);
    // The result is a signed 32-bit size; anything larger than that cannot be a zone anyway.
    return static_cast<int>(std::min<uint64_t>(result, 0x7FFFFFFFull / unit * unit));
}

}  // extern "C"
