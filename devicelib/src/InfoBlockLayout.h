// The information block: the 8 KB record a disk keeps at the start of its system block. It is a
// byte array on the flash, read and written only through the big-endian accessors of
// DeviceInfoBlock, never cast to a structure. The library, its transports and the simulated disk
// all take its layout from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr int kInfoBlockSize = 8192;

// Offsets into the information block, second controller generation (K402).
namespace InfoK402 {
constexpr size_t kSignature = 0;  // "SB02", "SB03", "SB23" (written by check disk)
constexpr size_t kCapacity = 4;   // 32-bit, 512-byte sectors
// Bytes 8-62: the disk's identity and settings, which check disk carries over whole from the
// system block it replaces.
constexpr size_t kCarriedSettings = 8;
constexpr size_t kCarriedSettingsEnd = 63;
constexpr size_t kUsbVendorId = 36;   // 16-bit
constexpr size_t kUsbProductId = 38;  // 16-bit
constexpr size_t kWpMode = 50;        // 1 = software protection, else hardware switch
constexpr size_t kWpOn = 51;          // software protection on (1) or off (0)
// Firmware settings that check disk gives a block with nothing to carry over; what they mean
// is the firmware's business.
constexpr size_t kFreshSettingA = 48;
constexpr size_t kFreshSettingB = 49;
constexpr size_t kFreshSettingC = 56;
constexpr size_t kZoneCount = 63;  // 1..8
constexpr size_t kZoneTable = 64;  // eight 16-byte zone entries
constexpr size_t kZoneEntrySize = 16;
// Bytes 512-1023: the serial number and the stored product id, carried over whole by check disk.
constexpr size_t kCarriedIds = 512;
constexpr size_t kCarriedIdsEnd = 1024;
constexpr size_t kSerialLength = 644;     // descriptor length L in bytes, 0 = none
constexpr size_t kSerialType = 645;       // descriptor type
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
constexpr size_t kZoneReserved = 14;  // 16-bit, zero
// A CD-ROM zone keeps its image size where other zones keep their password: byte 1 zero, then
// the size in 2048-byte units over three bytes. The rest of the password area stays as it is.
constexpr size_t kZoneCdromZero = 1;
constexpr size_t kZoneCdromUnits = 2;  // 24-bit
}  // namespace InfoK402

// Offsets into the information block, first controller generation (K401, one zone).
namespace InfoK401 {
constexpr size_t kSignature = 0;  // "SBLK"
// A low-level format reserves six blocks, the system block first: the next four hold the
// replacement tables of banks 0 to 3 (one byte each here), the sixth is recorded at 8 (16-bit).
constexpr size_t kTableBlocks = 4;
constexpr int kTableBlockCount = 4;
constexpr size_t kSixthReservedBlock = 8;
constexpr size_t kUserSectors = 10;  // 32-bit
constexpr size_t kFormatState = 14;  // 16-bit, 0x0200 after a low-level format
constexpr uint16_t kFormatStateDone = 0x0200;
constexpr size_t kVendorId = 16;      // 8 bytes
constexpr size_t kProductId = 24;     // 16 bytes
constexpr size_t kCapacity = 40;      // 32-bit; "1." at 40-41 = not low-level formatted
constexpr size_t kUsbVendorId = 44;   // 16-bit
constexpr size_t kUsbProductId = 46;  // 16-bit
// Three bytes of fixed values that every low-level format writes.
constexpr size_t kFixedSettings = 48;
constexpr uint8_t kFixedSettingValues[3] = {8, 5, 0x50};
// Bytes 51-68 (the password image, the zone kind and the front area among them) start out
// zero after a low-level format.
constexpr size_t kClearedByFormat = 51;
constexpr size_t kClearedByFormatEnd = 69;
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
    // Three bytes, high first.
    void SetBe24(size_t off, uint32_t v) {
        bytes[off] = static_cast<uint8_t>(v >> 16);
        bytes[off + 1] = static_cast<uint8_t>(v >> 8);
        bytes[off + 2] = static_cast<uint8_t>(v);
    }
    bool Matches(size_t off, const char* text, size_t n) const {
        return std::memcmp(bytes + off, text, n) == 0;
    }
    // The n characters of text, without a terminator.
    void SetText(size_t off, const char* text, size_t n) { std::memcpy(bytes + off, text, n); }
    void Fill(size_t begin, size_t end, uint8_t v) { std::memset(bytes + begin, v, end - begin); }
    // Bytes begin to end - 1 as another block has them.
    void CopyRange(const uint8_t* from, size_t begin, size_t end) {
        std::memcpy(bytes + begin, from + begin, end - begin);
    }

    // Zone entries (K402).
    static size_t ZoneEntry(int zone) { return InfoK402::kZoneTable + InfoK402::kZoneEntrySize * zone; }
    uint8_t ZoneCount() const { return bytes[InfoK402::kZoneCount]; }
    uint8_t ZoneType(int zone) const { return bytes[ZoneEntry(zone) + InfoK402::kZoneType]; }
    uint16_t ZoneFrontBlocks(int zone) const { return Be16(ZoneEntry(zone) + InfoK402::kZoneFrontBlocks); }
    uint16_t ZoneBlocks(int zone) const { return Be16(ZoneEntry(zone) + InfoK402::kZoneBlocks); }
};
static_assert(sizeof(DeviceInfoBlock) == kInfoBlockSize, "DeviceInfoBlock");

// The fixed values of a first-generation header, as every low-level format writes them.
inline void SetFixedSettingsK401(DeviceInfoBlock& info) {
    for (size_t i = 0; i < sizeof InfoK401::kFixedSettingValues; ++i)
        info.SetByte(InfoK401::kFixedSettings + i, InfoK401::kFixedSettingValues[i]);
}

// The serial number's string descriptor in a block (UTF-16LE characters after a length byte):
// its characters into `wide` (room for 127) and their number. The first generation keeps a
// second descriptor that serves when the first one is empty.
inline int DecodeSerial(const uint8_t* info, bool firstGeneration, wchar_t (&wide)[127]) {
    size_t text = InfoK402::kSerialText;
    int length = info[InfoK402::kSerialLength];
    if (firstGeneration && length == 0) {
        length = info[InfoK401::kSerialLength2];
        text = InfoK401::kSerialText2;
    }
    const int characters = length >= 2 ? (length - 2) / 2 : 0;
    for (int i = 0; i < characters; ++i)
        wide[i] = static_cast<wchar_t>(info[text + 2 * i] | info[text + 2 * i + 1] << 8);
    return characters;
}
