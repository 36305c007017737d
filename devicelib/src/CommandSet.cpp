/*
 * Builds the command descriptors the transport sends to the device; nothing here does any I/O or
 * keeps state between calls. A descriptor carries one CDB plus separate lengths and time-outs for
 * the NT and 95 lines, so callers need not know which line will carry it. The helpers work in
 * layers: a zeroed base, then the 0xF1 signature with its sub-operation, then the bank and block
 * address, then a chunk range. The first generation has one opcode per operation with parameters
 * from byte 1, so functions that serve both kinds take a CommandForm and branch on it.
 */
#include "CommandSet.h"

#include <cstring>

#include "DeviceRecord.h"

namespace {

constexpr BYTE kCdbVendor = 16;  // the NT line hands over every vendor block whole

// Keeps only the low 16 bits: 0x1234 is stored as 12 34, and 0x10000 would be stored as 00 00, so
// callers must keep block numbers and sector counts below 65536.
void PutBe16(BYTE* at, DWORD value) {
    at[0] = static_cast<BYTE>(value >> 8);
    at[1] = static_cast<BYTE>(value);
}

void PutBe32(BYTE* at, DWORD value) {
    at[0] = static_cast<BYTE>(value >> 24);
    at[1] = static_cast<BYTE>(value >> 16);
    at[2] = static_cast<BYTE>(value >> 8);
    at[3] = static_cast<BYTE>(value);
}

// The 95 length counts the CDB bytes up to the last one that line needs, so a builder that fills
// byte 6 must pass at least 7. Time-outs are in seconds for NT and in milliseconds for 95.
DeviceCommand Make(BYTE opcode, BYTE cdbLengthNt, BYTE cdbLength95, BYTE direction, DWORD transferLength,
                   DWORD timeoutNt, DWORD timeout95) {
    DeviceCommand c;
    // Builders set only the bytes they use and rely on the rest being zero, which also leaves
    // fullReply false unless a builder turns it on.
    std::memset(&c, 0, sizeof c);
    c.cdb[0] = opcode;
    c.cdbLengthNt = cdbLengthNt;
    c.cdbLength95 = cdbLength95;
    c.direction = direction;
    c.transferLength = transferLength;
    c.transferLengthNt = transferLength;
    c.timeoutNt = timeoutNt;
    c.timeout95 = timeout95;
    return c;
}

// Second generation: F1, the vendor signature, the sub-operation; parameters from byte 6.
DeviceCommand Vendor(BYTE subOperation, BYTE cdbLength95, BYTE direction, DWORD transferLength,
                     DWORD timeoutNt, DWORD timeout95) {
    DeviceCommand c = Make(0xF1, kCdbVendor, cdbLength95, direction, transferLength, timeoutNt, timeout95);
    std::memcpy(c.cdb + 1, "WEND", 4);
    c.cdb[5] = subOperation;
    return c;
}

// Bank at 6, block at 7-8: the address of most second-generation flash commands.
DeviceCommand VendorAt(BYTE subOperation, int bank, WORD block, BYTE cdbLength95, BYTE direction,
                       DWORD transferLength, DWORD timeoutNt, DWORD timeout95) {
    DeviceCommand c = Vendor(subOperation, cdbLength95, direction, transferLength, timeoutNt, timeout95);
    c.cdb[6] = static_cast<BYTE>(bank);
    PutBe16(c.cdb + 7, block);
    return c;
}

// READ(10) / WRITE(10): LBA at 2-5, sector count at 7-8.
DeviceCommand Rw10(BYTE opcode, BYTE cdbLengthNt, BYTE direction, DWORD lba, DWORD byteCount, DWORD timeoutNt,
                   DWORD timeout95) {
    DeviceCommand c = Make(opcode, cdbLengthNt, 9, direction, byteCount, timeoutNt, timeout95);
    PutBe32(c.cdb + 2, lba);
    PutBe16(c.cdb + 7, byteCount / 512);
    // A short read would leave the tail of the caller's buffer unfilled, so reads insist on the
    // whole reply; a write has no data to wait for.
    c.fullReply = direction == kDataIn;
    return c;
}

// Byte 9 is the first sector of the chunk and byte 11 the number of sectors. In a 131072-byte
// block, chunk 7 starts at 7 * 32 = 224, which still fits the single byte; a layout with more than
// 256 sectors per block would not.
DeviceCommand Chunk(BYTE subOperation, BYTE direction, const BlockChunks& layout, int bank, WORD block,
                    int chunk) {
    DeviceCommand c = VendorAt(subOperation, bank, block, 13, direction, layout.BytesPerChunk(), 4, 4000);
    c.cdb[9] = static_cast<BYTE>(chunk * layout.sectorsPerChunk);
    c.cdb[11] = static_cast<BYTE>(layout.sectorsPerChunk);
    c.fullReply = direction == kDataIn;
    return c;
}

// Bytes transferred for one sector of a chunk or page command. The 576-byte slot is a 512-byte
// sector with 64 bytes beyond it, so buffers for these commands must be sized by slots and not by
// sectors.
DWORD SlotSize(CommandForm form) {
    return form == CommandForm::Third ? 1024 : 576;
}

}  // namespace

// The third-generation test comes first, so it wins if a revision passes both. A revision that
// passes neither is treated as First.
CommandForm CommandFormOf(const char* revision) {
    if (IsThirdGeneration(revision)) return CommandForm::Third;
    return IsSecondGeneration(revision) ? CommandForm::Second : CommandForm::First;
}

// Splits a block into equal chunks so that chunks * sectorsPerChunk * 512 gives the block size
// back: 131072 is 8 * 32 * 512. For a size not in the table it returns false and leaves *out
// untouched, so callers must check the result before using the layout.
bool ChunkLayoutFor(CommandForm form, DWORD blockSize, BlockChunks* out) {
    BlockChunks layout{0, 0, SlotSize(form)};
    switch (blockSize) {
        case 8192:
            layout.chunks = 1, layout.sectorsPerChunk = 16;
            break;
        case 16384:
            layout.chunks = 1, layout.sectorsPerChunk = 32;
            break;
        case 32768:
            layout.chunks = 2, layout.sectorsPerChunk = 32;
            break;
        case 131072:
            layout.chunks = 8, layout.sectorsPerChunk = 32;
            break;
        default:
            return false;
    }
    *out = layout;
    return true;
}

// Compares fixed widths, 8 bytes of vendor and 16 of product, as the INQUIRY reply lays them out.
// The arguments need no terminator but must have that many readable bytes. Case counts, and vendor
// and product must match within the same row.
int IsSupportedDevice(const char* vendor, const char* product) {
    static const struct {
        char vendor[9];
        char product[17];
    } kSupported[] = {
        {"USB-DISK", "QUARVEL_FLASHUSB"}, {"USB-DISK", "QUARVEL-LWFORMAT"}, {"USB-DISK", "HISPEED-LWFORMAT"},
        {"TALVERIN", "HISPEED_USB-DISK"}, {"USB-DISK", "Quarvel-FlashUsb"},
    };
    for (const auto& s : kSupported) {
        if (std::memcmp(vendor, s.vendor, 8) == 0 && std::memcmp(product, s.product, 16) == 0) return 1;
    }
    return 0;
}

namespace CommandSet {

DeviceCommand StatusText() {
    return Make(0xF0, kCdbVendor, 2, kDataIn, 4, 2, 500);
}

// The 36 bytes are the standard INQUIRY data, which ends with the vendor, product and revision
// fields. Byte 4 tells the device the same length that the transfer expects.
DeviceCommand Inquiry() {
    DeviceCommand c = Make(0x12, 16, 6, kDataIn, 36, 2, 1000);
    c.cdb[4] = 36;
    return c;
}

DeviceCommand ReadSectors(DWORD lba, DWORD byteCount) {
    return Rw10(0x28, 10, kDataIn, lba, byteCount, 2, 2000);
}

DeviceCommand WriteSectors(DWORD lba, DWORD byteCount) {
    return Rw10(0x2A, 10, kDataOut, lba, byteCount, 2, 2000);
}

DeviceCommand ReadCapacity() {
    return Make(0x25, 10, 2, kDataIn, 8, 1, 1000);
}

DeviceCommand ModeSense() {
    DeviceCommand c = Make(0x5A, 16, 10, kDataIn, 192, 2, 2000);
    c.cdb[2] = 0x3F;  // all pages
    PutBe16(c.cdb + 7, 192);
    return c;
}

// The reply differs by generation, 4 bytes for First and Third and 11 for Second, so the caller
// must parse it by the same form. First also uses opcode 0xF1, but with 0x04 in byte 1 where the
// later forms carry the signature.
DeviceCommand MemoryStatus(CommandForm form) {
    if (form == CommandForm::First) {
        DeviceCommand c = Make(0xF1, kCdbVendor, 3, kDataIn, 4, 2, 1000);
        c.cdb[1] = 0x04;
        return c;
    }
    if (form == CommandForm::Third) return Vendor(0x01, 7, kDataIn, 4, 2, 2000);
    return Vendor(0x01, 7, kDataIn, 11, 2, 1000);
}

// The count travels in one byte, so it must stay below 256. With a count of 16 the CDB asks for 16
// marks on both lines, but only the 95 line transfers 16 bytes.
DeviceCommand BadBlockMark(CommandForm form, int bank, WORD block, int count) {
    DeviceCommand c;
    if (form == CommandForm::First) {
        c = Make(0xF2, kCdbVendor, 7, kDataIn, static_cast<DWORD>(count), 2, 2000);
        c.cdb[1] = static_cast<BYTE>(bank);
        PutBe16(c.cdb + 2, block);
        c.cdb[6] = static_cast<BYTE>(count);
    } else {
        c = VendorAt(0x02, bank, block, 13, kDataIn, static_cast<DWORD>(count), 2, 2000);
        c.cdb[11] = static_cast<BYTE>(count);
    }
    // The NT line has always asked for the first mark only.
    c.transferLengthNt = 1;
    return c;
}

DeviceCommand EndFormat(CommandForm form) {
    if (form == CommandForm::First) return Make(0xF5, kCdbVendor, 2, kDataNone, 0, 2, 1000);
    return Vendor(0x05, 7, kDataNone, 0, 2, 1000);
}

// The first-generation command has no place for a zone, so the argument is ignored there.
DeviceCommand UnlockZone(CommandForm form, int zone) {
    if (form == CommandForm::First) return Make(0xF8, kCdbVendor, 2, kDataNone, 0, 2, 1000);
    DeviceCommand c = Vendor(0x08, 7, kDataNone, 0, 2, 1000);
    c.cdb[6] = static_cast<BYTE>(zone);
    return c;
}

// The one-byte status replies must arrive: a reply byte that never came would read as 0, which
// means unlocked, not protected and high speed.
DeviceCommand LockMode(CommandForm form, int zone) {
    DeviceCommand c = form == CommandForm::First ? Make(0xFE, kCdbVendor, 2, kDataIn, 1, 2, 1000)
                                                 : Vendor(0x10, 7, kDataIn, 1, 2, 1000);
    if (form != CommandForm::First) c.cdb[6] = static_cast<BYTE>(zone);
    c.fullReply = true;
    return c;
}

DeviceCommand ChangeMedia(CommandForm form, int zone) {
    if (form == CommandForm::First) return Make(0xFF, kCdbVendor, 2, kDataNone, 0, 2, 1000);
    DeviceCommand c = Vendor(0x0F, 7, kDataNone, 0, 2, 1000);
    c.cdb[6] = static_cast<BYTE>(zone);
    return c;
}

// The later forms put the LBA at 6-9 and the sector count at 10-11, after the signature, where
// READ(10) has them at 2-5 and 7-8. As there, byteCount must be a multiple of 512.
DeviceCommand ReadZoneSectors(CommandForm form, DWORD lba, DWORD byteCount) {
    // The first generation's zone read has always gone out on the NT line as a 16-byte block.
    if (form == CommandForm::First) return Rw10(0x28, 16, kDataIn, lba, byteCount, 4, 4000);
    DeviceCommand c = Vendor(0x0B, 13, kDataIn, byteCount, 4, 4000);
    PutBe32(c.cdb + 6, lba);
    PutBe16(c.cdb + 10, byteCount / 512);
    c.fullReply = true;
    return c;
}

DeviceCommand WriteZoneSectors(CommandForm form, DWORD lba, DWORD byteCount) {
    if (form == CommandForm::First) return Rw10(0x2A, 10, kDataOut, lba, byteCount, 4, 4000);
    DeviceCommand c = Vendor(0x0C, 13, kDataOut, byteCount, 4, 4000);
    PutBe32(c.cdb + 6, lba);
    PutBe16(c.cdb + 10, byteCount / 512);
    return c;
}

// The block size is not part of the CDB; it only sets the transfer length, so it must be the block
// size the device itself uses.
DeviceCommand ReadWholeBlock(int bank, WORD block, DWORD blockSize) {
    DeviceCommand c = Make(0xF4, kCdbVendor, 5, kDataIn, blockSize, 4, 4000);
    c.cdb[1] = static_cast<BYTE>(bank);
    PutBe16(c.cdb + 2, block);
    c.fullReply = true;
    return c;
}

DeviceCommand WriteWholeBlock(int bank, WORD block, DWORD blockSize) {
    DeviceCommand c = Make(0xF3, kCdbVendor, 5, kDataOut, blockSize, 4, 4000);
    c.cdb[1] = static_cast<BYTE>(bank);
    PutBe16(c.cdb + 2, block);
    return c;
}

DeviceCommand SetBadBlock(int bank, WORD block) {
    DeviceCommand c = Make(0xF6, kCdbVendor, 5, kDataNone, 0, 2, 2000);
    c.cdb[1] = static_cast<BYTE>(bank);
    PutBe16(c.cdb + 2, block);
    return c;
}

// Same opcode as ReadWholeBlock with bank and block left at zero. On the 95 line the CDB is cut to
// 3 bytes, so the full block address is not sent there.
DeviceCommand ReadIdentityBlock(DWORD blockSize) {
    DeviceCommand c = Make(0xF4, kCdbVendor, 3, kDataIn, blockSize, 4, 2000);
    c.fullReply = true;
    return c;
}

DeviceCommand ReadBlockChunk(const BlockChunks& layout, int bank, WORD block, int chunk) {
    return Chunk(0x04, kDataIn, layout, bank, block, chunk);
}

DeviceCommand WriteBlockChunk(const BlockChunks& layout, int bank, WORD block, int chunk) {
    return Chunk(0x03, kDataOut, layout, bank, block, chunk);
}

// One slot from the given page: 576 bytes, or 1024 on the third generation. Byte 11 holds the
// count of one and must agree with the transfer length.
DeviceCommand ReadPageWithSpare(CommandForm form, int bank, WORD block, int page) {
    DeviceCommand c = VendorAt(0x04, bank, block, 13, kDataIn, SlotSize(form), 4, 4000);
    c.cdb[9] = static_cast<BYTE>(page);
    c.cdb[11] = 1;
    c.fullReply = true;
    return c;
}

// Byte 9 stays zero, so the two slots come from the start of the block in bank 0: 1152 bytes, or
// 2048 on the third generation.
DeviceCommand ReadIdentitySectors(CommandForm form, WORD block) {
    DeviceCommand c = VendorAt(0x04, 0, block, 13, kDataIn, 2 * SlotSize(form), 4, 2000);
    c.cdb[11] = 2;
    c.fullReply = true;
    return c;
}

DeviceCommand EraseBlock(int bank, WORD block) {
    return VendorAt(0x06, bank, block, 10, kDataNone, 0, 2, 2000);
}

DeviceCommand WriteProtectState() {
    DeviceCommand c = Vendor(0x07, 7, kDataIn, 1, 2, 1000);
    c.fullReply = true;
    return c;
}

// The caller chooses the time-out because the run grows with the size of the disk. It is given in
// seconds and scaled for the 95 line, so 15 becomes 15 for NT and 15000 for 95.
DeviceCommand CheckDisk(BYTE parameter, DWORD timeoutSeconds) {
    DeviceCommand c = Vendor(0x09, 8, kDataNone, 0, timeoutSeconds, timeoutSeconds * 1000);
    c.cdb[6] = parameter;
    return c;
}

DeviceCommand SetLed(BYTE led0, BYTE led1) {
    DeviceCommand c = Vendor(0x0A, 9, kDataNone, 0, 2, 1000);
    c.cdb[6] = led0;
    c.cdb[7] = led1;
    return c;
}

DeviceCommand ReadSpare(int bank, WORD block, int page) {
    DeviceCommand c = VendorAt(0x0D, bank, block, 11, kDataIn, 16, 2, 1000);
    c.cdb[9] = static_cast<BYTE>(page);
    c.fullReply = true;
    return c;
}

DeviceCommand WriteSpare(int bank, WORD block, int page) {
    DeviceCommand c = VendorAt(0x0E, bank, block, 11, kDataOut, 16, 2, 1000);
    c.cdb[9] = static_cast<BYTE>(page);
    return c;
}

DeviceCommand LockZone(int zone) {
    DeviceCommand c = Vendor(0x11, 8, kDataNone, 0, 2, 1000);
    c.cdb[6] = static_cast<BYTE>(zone);
    return c;
}

DeviceCommand VendorData(WORD valueA, WORD valueB) {
    DeviceCommand c = Vendor(0x12, 11, kDataIn, 16, 2, 1000);
    PutBe16(c.cdb + 6, valueA);
    PutBe16(c.cdb + 8, valueB);
    return c;
}

DeviceCommand EnableWriteProtect() {
    return Vendor(0x13, 7, kDataNone, 0, 2, 1000);
}

DeviceCommand DisableWriteProtect() {
    return Vendor(0x14, 7, kDataNone, 0, 2, 1000);
}

// Reads exactly two bytes from parameter, which is enough to describe a test pattern that repeats
// every two bytes, such as 0x55 0xAA. The pattern itself is not transferred, so the command has no
// data phase.
DeviceCommand BlockFullCheck(int bank, WORD block, const BYTE parameter[2]) {
    DeviceCommand c = VendorAt(0x15, bank, block, 12, kDataNone, 0, 5, 5000);
    c.cdb[9] = parameter[0];
    c.cdb[10] = parameter[1];
    return c;
}

DeviceCommand HighSpeed() {
    DeviceCommand c = Vendor(0x19, 7, kDataIn, 1, 2, 1000);
    c.fullReply = true;
    return c;
}

DeviceCommand VendorE3() {
    return Vendor(0xE3, 7, kDataNone, 0, 2, 1000);
}

DeviceCommand VendorE4() {
    return Vendor(0xE4, 7, kDataNone, 0, 2, 1000);
}

}  // namespace CommandSet
