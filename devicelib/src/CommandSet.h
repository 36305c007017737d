// The command blocks of both controller generations, built in one place for both lines.
//
// A DeviceCommand is one request as the device sees it: the 16-byte command area and, for each
// line, how many of its bytes go out, how much data moves and how long to wait. The NT line and
// the 95 line differ in command lengths (the 95 line hands over shorter blocks), in time-out units
// and, for the bad-block marks, in the data length; everything else is shared. A transport's send
// path picks its line's fields and nothing more.
#pragma once

#include <windows.h>

// Data direction, as the pass-through layer numbers it (SCSI_IOCTL_DATA_OUT/IN/UNSPECIFIED).
enum : BYTE { kDataOut = 0, kDataIn = 1, kDataNone = 2 };

struct DeviceCommand {
    BYTE cdb[16];          // zero beyond the command's own bytes
    BYTE cdbLengthNt;      // command bytes handed over on the NT line
    BYTE cdbLength95;      // command bytes handed over on the 95 line
    BYTE direction;        // kDataOut, kDataIn or kDataNone
    bool fullReply;        // data-in: fewer bytes than asked is a failure (sector, block, page, spare reads)
    DWORD transferLength;  // data bytes on the 95 line
    DWORD transferLengthNt;  // data bytes on the NT line
    DWORD timeoutNt;         // seconds
    DWORD timeout95;         // milliseconds
};

// The forms of the command set, chosen by the device's revision text: first generation below 2.0;
// second generation from 2.0, with the third-generation transfer and geometry forms from 3.0.
enum class CommandForm { First, Second, Third };
CommandForm CommandFormOf(const char* revision);

// How the second generation moves one physical block: in chunks of 512-byte sectors, each sector
// in a slot of 1024 bytes (third form) or 576 bytes (second form).
struct BlockChunks {
    int chunks;
    int sectorsPerChunk;
    DWORD slotSize;
    DWORD BytesPerChunk() const { return slotSize * sectorsPerChunk; }
    DWORD Bytes() const { return BytesPerChunk() * chunks; }
};
// False for a block size the chunk layout does not know (only 8, 16, 32 and 128 KB exist).
bool ChunkLayoutFor(CommandForm form, DWORD blockSize, BlockChunks* out);

constexpr DWORD kSlotDataSize = 512;
constexpr DWORD kSlotSpareOffset = 512;
constexpr DWORD kSlotVendorOffset = 528;  // second form only

// The supported disks, by the blank-padded inquiry vendor (8 bytes) and product (16 bytes).
int IsSupportedDevice(const char* vendor, const char* product);

namespace CommandSet {

// Both generations.
DeviceCommand StatusText();
DeviceCommand Inquiry();
DeviceCommand ReadSectors(DWORD lba, DWORD byteCount);
DeviceCommand WriteSectors(DWORD lba, DWORD byteCount);
DeviceCommand ReadCapacity();
DeviceCommand ModeSense();
DeviceCommand MemoryStatus(CommandForm form);
DeviceCommand BadBlockMark(CommandForm form, int bank, WORD block, int count);
DeviceCommand EndFormat(CommandForm form);
DeviceCommand UnlockZone(CommandForm form, int zone);
DeviceCommand LockMode(CommandForm form, int zone);
DeviceCommand ChangeMedia(CommandForm form, int zone);
// Second generation: `lba` is absolute. First generation: READ(10)/WRITE(10) with the LBA as given.
DeviceCommand ReadZoneSectors(CommandForm form, DWORD lba, DWORD byteCount);
DeviceCommand WriteZoneSectors(CommandForm form, DWORD lba, DWORD byteCount);

// First generation only.
DeviceCommand ReadWholeBlock(int bank, WORD block, DWORD blockSize);
DeviceCommand WriteWholeBlock(int bank, WORD block, DWORD blockSize);
DeviceCommand SetBadBlock(int bank, WORD block);
// The 95 line's identity read: the whole of block 0 of bank 0 in one transfer, with a 3-byte block.
DeviceCommand ReadIdentityBlock(DWORD blockSize);

// Second generation only.
DeviceCommand ReadBlockChunk(const BlockChunks& layout, int bank, WORD block, int chunk);
DeviceCommand WriteBlockChunk(const BlockChunks& layout, int bank, WORD block, int chunk);
DeviceCommand ReadPageWithSpare(CommandForm form, int bank, WORD block, int page);
// The 95 line's identity read: the first two sectors of a block of bank 0, with their spares.
DeviceCommand ReadIdentitySectors(CommandForm form, WORD block);
DeviceCommand EraseBlock(int bank, WORD block);
DeviceCommand WriteProtectState();
DeviceCommand CheckDisk(BYTE parameter, DWORD timeoutSeconds);
DeviceCommand SetLed(BYTE led0, BYTE led1);
DeviceCommand ReadSpare(int bank, WORD block, int page);
DeviceCommand WriteSpare(int bank, WORD block, int page);
DeviceCommand LockZone(int zone);
DeviceCommand VendorData(WORD valueA, WORD valueB);
DeviceCommand EnableWriteProtect();
DeviceCommand DisableWriteProtect();
DeviceCommand BlockFullCheck(int bank, WORD block, const BYTE parameter[2]);
DeviceCommand HighSpeed();
DeviceCommand VendorE3();
DeviceCommand VendorE4();

}  // namespace CommandSet
