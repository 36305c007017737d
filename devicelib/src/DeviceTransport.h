// The library's one transport object: every export reaches a disk only through these operations.
//
// Two implementations send the same command blocks by different system paths: CSptiTransport
// (NT line, SCSI pass-through on a volume handle) and CAspiTransport (95 line, the ASPI layer).
// The operations keep no state about a device; what they need (volume handle, host and target,
// revision, geometry, block size, zone table) is read from the caller's DeviceRecord.
//
// Every operation returns 1 on success and 0 on failure unless its comment says otherwise, and
// none sets the library's error word: the calling export chooses the code and message. An
// operation that the device's generation lacks returns 0 without sending anything.
//
// The slot order of the virtual table is part of the design (the 36 operations, then the
// destructor); append new virtuals after the destructor only.
#pragma once

#include <windows.h>

struct DeviceRecord;
struct DeviceListEntry;
struct DeviceList;

class CDeviceTransport {
public:
    // 1: 1 = high-speed device (revision 3.0 and above, command answered with 0), else 0.
    virtual int IsHighSpeed(DeviceRecord* device) = 0;
    // 2: second generation: erase the block, then write sixteen 0xF0 spare bytes into its
    // information page.
    virtual int MarkBadBlock(DeviceRecord* device, int bank, WORD block) = 0;
    // 3: 16 bytes of vendor data for the two 16-bit values.
    virtual int ReadVendorData(DeviceRecord* device, WORD valueA, WORD valueB, BYTE reply[16]) = 0;
    // 4: the 11-byte geometry reply: bank count, flash type, pages-per-block code (x 16), then one
    // blocks code (x 256) per bank.
    virtual int ReadMemoryStatus(DeviceRecord* device, BYTE geometry[11]) = 0;
    // 5: the device's 4-character status text, without a terminator. The NT line addresses the
    // device by the volume handle, the 95 line by host and target; each ignores the other.
    virtual int ReadStatusText(HANDLE volume, int host, int target, char text[4]) = 0;
    // 6, 7: absolute sectors of the device.
    virtual int ReadSectors(DeviceRecord* device, DWORD lba, DWORD byteCount, BYTE* buffer) = 0;
    virtual int WriteSectors(DeviceRecord* device, DWORD lba, DWORD byteCount, const BYTE* data) = 0;
    // 8, 9: sectors of one zone, at most 65,536 bytes per call.
    virtual int WriteZoneSectors(DeviceRecord* device, int zone, DWORD lba, DWORD byteCount,
                                 const BYTE* data) = 0;
    virtual int ReadZoneSectors(DeviceRecord* device, int zone, DWORD lba, DWORD byteCount, BYTE* buffer) = 0;
    // 10: outputs untouched on failure.
    virtual int ReadCapacity(DeviceRecord* device, DWORD* lastLba, DWORD* blockLength) = 0;
    // 11: one mark byte per block from `block` on; nonzero means bad.
    virtual int GetBadBlockMark(DeviceRecord* device, int bank, WORD block, int count, BYTE* marks) = 0;
    // 12, 13: one whole flash block of `blockSize` bytes.
    virtual int WritePhysicalBlock(DeviceRecord* device, int bank, WORD block, DWORD blockSize,
                                   const BYTE* data) = 0;
    virtual int ReadPhysicalBlock(DeviceRecord* device, int bank, WORD block, DWORD blockSize,
                                  BYTE* buffer) = 0;
    // 14: the device reloads its zone table from the system block and relocks.
    virtual int EndFormat(DeviceRecord* device) = 0;
    // 15
    virtual int UnlockZone(DeviceRecord* device, int zone) = 0;
    // 16: lists the disks of the given identity and the supported ones. Ids come blank-padded
    // (8 and 16 characters) and as given.
    virtual int EnumDevices(const char* paddedVendor, const char* paddedProduct, const char* vendor,
                            const char* product, DeviceList* list) = 0;
    // 17: lists the supported disks, and those whose stored product id equals `productId`.
    virtual int EnumSupportedDevices(const char* productId, DeviceList* list) = 0;
    // 18, 19: take up and let go of the system's handle on the listed device.
    virtual int OpenDevice(DeviceRecord* device, const DeviceListEntry* entry) = 0;
    virtual int CloseDevice(DeviceRecord* device) = 0;
    // 20
    virtual int ChangeMedia(DeviceRecord* device, int zone) = 0;
    // 21: *locked = 1 when the zone is locked, else 0.
    virtual int GetLockMode(DeviceRecord* device, int zone, int* locked) = 0;
    // 22: works on a listed device that need not be open; *isProtected nonzero = protected.
    virtual int IsWriteProtected(const DeviceListEntry* entry, int* isProtected) = 0;
    // 23
    virtual int EraseBlock(DeviceRecord* device, int bank, WORD block) = 0;
    // 24, 25: the 16 spare bytes of one page.
    virtual int ReadSpare(DeviceRecord* device, int bank, WORD block, int page, BYTE spare[16]) = 0;
    virtual int WriteSpare(DeviceRecord* device, int bank, WORD block, int page, const BYTE spare[16]) = 0;
    // 26: the device's own check disk; may take the whole time-out.
    virtual int CheckDisk(DeviceRecord* device, BYTE parameter, DWORD timeoutSeconds) = 0;
    // 27
    virtual int SetLED(DeviceRecord* device, BYTE led0, BYTE led1) = 0;
    // 28
    virtual int LockZone(DeviceRecord* device, int zone) = 0;
    // 29, 30
    virtual int VendorCommandE3(DeviceRecord* device) = 0;
    virtual int VendorCommandE4(DeviceRecord* device) = 0;
    // 31
    virtual int SetBadBlock(DeviceRecord* device, int bank, WORD block) = 0;
    // 32: *isProtected = 1 exactly when the mode header's device-specific byte is 0x80.
    virtual int ModeSenseWP(DeviceRecord* device, int* isProtected) = 0;
    // 33: the device's own pattern check of one block, with two pattern bytes.
    virtual int BlockFullCheck(DeviceRecord* device, int bank, WORD block, const BYTE parameter[2]) = 0;
    // 34, 35
    virtual int EnableWriteProtect(DeviceRecord* device) = 0;
    virtual int DisableWriteProtect(DeviceRecord* device) = 0;
    // 36: the caller's command block as it is. direction: 0 out, 1 in, 2 none (others fail).
    virtual int SendRawCommand(DeviceRecord* device, const BYTE cdb[16], int cdbLength, int direction,
                               DWORD dataLength, BYTE* buffer, DWORD timeoutSeconds) = 0;

    virtual ~CDeviceTransport() = default;

    // As WritePhysicalBlock, with the given spare bytes in every sector instead of those the
    // block carries now: for putting back a block whose markers an erase has taken. A transport
    // that cannot do it answers 0.
    virtual int WritePhysicalBlockWithSpare(DeviceRecord* /*device*/, int /*bank*/, WORD /*block*/,
                                            DWORD /*blockSize*/, const BYTE* /*data*/,
                                            const BYTE /*spare*/[16]) {
        return 0;
    }
};
