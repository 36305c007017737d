// The library's record of one open disk and its copy of the disk's information block.
//
// The information block is the 8 KB record a disk keeps at the start of its system
// block. It is a byte array on the flash; it is read and written here only through the
// big-endian accessors of DeviceInfoBlock, never cast to a structure.
#ifndef QRVL_DEVICERECORD_H
#define QRVL_DEVICERECORD_H

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "QrvlLibX.h"

constexpr int kInfoBlockSize = 8192;
constexpr int kSectorSize = 512;
constexpr int kSpareSize = 16;

// Offsets into the information block, second controller generation (K402).
namespace InfoK402 {
constexpr size_t kSignature = 0;      // "SB02", "SB03", "SB23" (written by check disk)
constexpr size_t kCapacity = 4;       // 32-bit, 512-byte sectors
constexpr size_t kUsbVendorId = 36;   // 16-bit
constexpr size_t kUsbProductId = 38;  // 16-bit
constexpr size_t kWpMode = 50;        // 1 = software protection, else hardware switch
constexpr size_t kWpOn = 51;          // software protection on (1) or off (0)
constexpr size_t kZoneCount = 63;     // 1..8
constexpr size_t kZoneTable = 64;     // eight 16-byte zone entries
constexpr size_t kZoneEntrySize = 16;
constexpr size_t kSerialLength = 644;     // descriptor length L in bytes, 0 = none
constexpr size_t kSerialText = 646;       // UTF-16LE, (L - 2) / 2 characters
constexpr size_t kStoredProductId = 768;  // 16 bytes
constexpr size_t kValidity = 1024;        // 512 bytes, all 0xFF when the system block was erased
constexpr size_t kValiditySize = 512;
constexpr size_t kUserData = 1536;  // 512 bytes
constexpr size_t kHints = 4096;     // 512 bytes per zone

// Offsets inside one zone entry.
constexpr size_t kZoneType = 0;
constexpr size_t kZonePassword = 1;     // 8 bytes (security zone)
constexpr size_t kZoneFrontBlocks = 9;  // 16-bit
constexpr size_t kZoneBlocks = 11;      // 16-bit, front area included
constexpr size_t kZoneIndex = 13;
}  // namespace InfoK402

// Offsets into the information block, first controller generation (K401, one zone).
namespace InfoK401 {
constexpr size_t kSignature = 0;       // "SBLK"
constexpr size_t kUserSectors = 10;    // 32-bit
constexpr size_t kVendorId = 16;       // 8 bytes
constexpr size_t kProductId = 24;      // 16 bytes
constexpr size_t kCapacity = 40;       // 32-bit; "1." at 40-41 = not low-level formatted
constexpr size_t kUsbIds = 44;         // vendor id, product id, 16-bit each
constexpr size_t kPasswordImage = 52;  // 8 bytes
constexpr size_t kZoneKind = 60;       // "PASSWORD" or 8 blanks
constexpr size_t kFrontBlocks = 68;
constexpr size_t kSerialLength = 644;
constexpr size_t kSerialText = 646;
constexpr size_t kStoredProductId = 768;
constexpr size_t kSerialLength2 = 1156;  // used when the one at 644 is 0
constexpr size_t kSerialText2 = 1158;
constexpr size_t kUserData = 1536;
constexpr size_t kHint = 4096;
}  // namespace InfoK401

struct DeviceInfoBlock {
    uint8_t bytes[kInfoBlockSize];

    uint8_t Byte(size_t off) const { return bytes[off]; }
    void SetByte(size_t off, uint8_t v) { bytes[off] = v; }
    uint16_t Be16(size_t off) const { return static_cast<uint16_t>(bytes[off] << 8 | bytes[off + 1]); }
    uint32_t Be32(size_t off) const {
        return static_cast<uint32_t>(bytes[off]) << 24 | static_cast<uint32_t>(bytes[off + 1]) << 16 |
               static_cast<uint32_t>(bytes[off + 2]) << 8 | bytes[off + 3];
    }
    void SetBe16(size_t off, uint16_t v) {
        bytes[off] = static_cast<uint8_t>(v >> 8);
        bytes[off + 1] = static_cast<uint8_t>(v);
    }
    void SetBe32(size_t off, uint32_t v) {
        bytes[off] = static_cast<uint8_t>(v >> 24);
        bytes[off + 1] = static_cast<uint8_t>(v >> 16);
        bytes[off + 2] = static_cast<uint8_t>(v >> 8);
        bytes[off + 3] = static_cast<uint8_t>(v);
    }
    bool Matches(size_t off, const char* text, size_t n) const {
        return std::memcmp(bytes + off, text, n) == 0;
    }

    // Zone entries (K402).
    static size_t ZoneEntry(int zone) { return InfoK402::kZoneTable + InfoK402::kZoneEntrySize * zone; }
    uint8_t ZoneCount() const { return bytes[InfoK402::kZoneCount]; }
    uint8_t ZoneType(int zone) const { return bytes[ZoneEntry(zone) + InfoK402::kZoneType]; }
    uint16_t ZoneFrontBlocks(int zone) const { return Be16(ZoneEntry(zone) + InfoK402::kZoneFrontBlocks); }
    uint16_t ZoneBlocks(int zone) const { return Be16(ZoneEntry(zone) + InfoK402::kZoneBlocks); }
};
static_assert(sizeof(DeviceInfoBlock) == kInfoBlockSize, "DeviceInfoBlock");

#include "Revision.h"

// One open disk, owned by its slot of the library's device table.
struct DeviceRecord {
    int slot;              // index in the device table
    HANDLE volume;         // volume opened by the NT transport; INVALID_HANDLE_VALUE when closed
    char driveLetters[9];  // letter of zone i at i, NUL-terminated
    uint8_t hostId;        // 95 line; 255 on NT
    uint8_t targetId;
    char vendor[9];
    char product[17];
    char revision[5];
    MemoryStatus memStatus;
    int systemBlock;      // -1 when none
    int tempSystemBlock;  // -1 when none (K402 only)
    int blockSize;        // bytes: pages per block of bank 0 x 512
    DeviceInfoBlock info;
    int handle;  // the value given to the caller for this record

    bool IsK402() const { return IsSecondGeneration(revision); }
    const char* GenerationTag() const { return IsK402() ? "K402" : "K401"; }
    int FlashType() const { return memStatus.flashType; }
    int PagesPerBlock() const { return memStatus.banks[0].pagesPerBlock; }
    // A system block was found; on K401 it must also carry its signature.
    bool IsFormatted() const {
        if (systemBlock < 0) return false;
        return IsK402() || info.Matches(InfoK401::kSignature, "SBLK", 4);
    }
};

#endif  // QRVL_DEVICERECORD_H
