// The operations that both lines perform alike: every device command of the command set, with the
// sequences built on them (chunked physical blocks, the write of a block, bad-block marking, the
// zone-relative sector address, the write-protect query). A line adds its send path, its way of
// reaching a device (OpenDevice, CloseDevice, ReadStatusText) and its listings.
#pragma once

#include "CommandSet.h"
#include "DeviceTransport.h"

class CCommandSetTransport : public CDeviceTransport {
public:
    int IsHighSpeed(DeviceRecord* device) override;
    int MarkBadBlock(DeviceRecord* device, int bank, WORD block) override;
    int ReadVendorData(DeviceRecord* device, WORD valueA, WORD valueB, BYTE reply[16]) override;
    int ReadMemoryStatus(DeviceRecord* device, BYTE geometry[11]) override;
    int ReadSectors(DeviceRecord* device, DWORD lba, DWORD byteCount, BYTE* buffer) override;
    int WriteSectors(DeviceRecord* device, DWORD lba, DWORD byteCount, const BYTE* data) override;
    int WriteZoneSectors(DeviceRecord* device, int zone, DWORD lba, DWORD byteCount,
                         const BYTE* data) override;
    int ReadZoneSectors(DeviceRecord* device, int zone, DWORD lba, DWORD byteCount, BYTE* buffer) override;
    int ReadCapacity(DeviceRecord* device, DWORD* lastLba, DWORD* blockLength) override;
    int GetBadBlockMark(DeviceRecord* device, int bank, WORD block, int count, BYTE* marks) override;
    int WritePhysicalBlock(DeviceRecord* device, int bank, WORD block, DWORD blockSize,
                           const BYTE* data) override;
    int ReadPhysicalBlock(DeviceRecord* device, int bank, WORD block, DWORD blockSize, BYTE* buffer) override;
    int EndFormat(DeviceRecord* device) override;
    int UnlockZone(DeviceRecord* device, int zone) override;
    int ChangeMedia(DeviceRecord* device, int zone) override;
    int GetLockMode(DeviceRecord* device, int zone, int* locked) override;
    int IsWriteProtected(const DeviceListEntry* entry, int* isProtected) override;
    int EraseBlock(DeviceRecord* device, int bank, WORD block) override;
    int ReadSpare(DeviceRecord* device, int bank, WORD block, int page, BYTE spare[16]) override;
    int WriteSpare(DeviceRecord* device, int bank, WORD block, int page, const BYTE spare[16]) override;
    int CheckDisk(DeviceRecord* device, BYTE parameter, DWORD timeoutSeconds) override;
    int SetLED(DeviceRecord* device, BYTE led0, BYTE led1) override;
    int LockZone(DeviceRecord* device, int zone) override;
    int VendorCommandE3(DeviceRecord* device) override;
    int VendorCommandE4(DeviceRecord* device) override;
    int SetBadBlock(DeviceRecord* device, int bank, WORD block) override;
    int ModeSenseWP(DeviceRecord* device, int* isProtected) override;
    int BlockFullCheck(DeviceRecord* device, int bank, WORD block, const BYTE parameter[2]) override;
    int EnableWriteProtect(DeviceRecord* device) override;
    int DisableWriteProtect(DeviceRecord* device) override;
    int SendRawCommand(DeviceRecord* device, const BYTE cdb[16], int cdbLength, int direction,
                       DWORD dataLength, BYTE* buffer, DWORD timeoutSeconds) override;
    int WritePhysicalBlockWithSpare(DeviceRecord* device, int bank, WORD block, DWORD blockSize,
                                    const BYTE* data, const BYTE spare[16]) override;

    // One command of the set through the line's send path, for the listings' own reads.
    int SendCommand(DeviceRecord* device, const DeviceCommand& command, void* data) {
        return Send(device, command, data);
    }

protected:
    // The line's send path: one command to the device of `device`, with `data` as the source or
    // the destination of the transfer (its line's transfer length). Before a data-in command the
    // destination is zeroed, so that what the device leaves out reads as 0; a data-in command
    // marked fullReply fails when fewer bytes came than asked. 1 on success, else 0.
    virtual int Send(DeviceRecord* device, const DeviceCommand& command, void* data) = 0;

private:
    // Erases the block and writes it in chunks, every sector with these spare bytes.
    int WriteBlockChunks(DeviceRecord* device, const BlockChunks& layout, int bank, WORD block,
                         const BYTE* data, const BYTE spare[16]);
};
