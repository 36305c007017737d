// Finding a disk's system blocks, and moving the device information block between the system
// block and the record.
#include <algorithm>
#include <vector>

#include "DeviceTransport.h"
#include "DiskLock.h"
#include "Library.h"
#include "SystemBlockSearch.h"

namespace {


// A system block whose validity area reads all 0xFF was erased.
bool IsErased(const std::vector<BYTE>& block) {
    const BYTE* area = block.data() + InfoK402::kValidity;
    return std::all_of(area, area + InfoK402::kValiditySize, [](BYTE b) { return b == 0xFF; });
}

// Flash type 2 keeps the first page of the information block in the block's last page.
size_t LastPageOffset(const DeviceRecord& device) {
    return static_cast<size_t>(device.blockSize) - kSectorSize;
}

bool ReadInfo(DeviceRecord* device, CDeviceTransport* transport) {
    if (device->systemBlock < 0 || device->blockSize < kInfoBlockSize) return false;
    const DWORD blockSize = static_cast<DWORD>(device->blockSize);
    std::vector<BYTE> block(blockSize);
    if (!transport->ReadPhysicalBlock(device, 0, static_cast<WORD>(device->systemBlock), blockSize,
                                      block.data())) {
        return false;
    }
    if (device->IsK402() && IsErased(block)) {
        // Restore the erased block from the temporary copy and put it back on the flash.
        // Without a temporary block, or with one that was erased as well, there is nothing
        // to restore from: the device is treated as not formatted, so a check disk can
        // rebuild it, rather than loading a block of 0xFF bytes as its zone table.
        if (device->tempSystemBlock < 0) {
            device->systemBlock = -1;
            return true;
        }
        if (!transport->ReadPhysicalBlock(device, 0, static_cast<WORD>(device->tempSystemBlock), blockSize,
                                          block.data())) {
            return false;
        }
        if (IsErased(block)) {
            device->systemBlock = -1;
            device->tempSystemBlock = -1;
            return true;
        }
        if (!transport->WritePhysicalBlock(device, 0, static_cast<WORD>(device->systemBlock), blockSize,
                                           block.data())) {
            return false;
        }
    }
    std::copy(block.begin(), block.begin() + kInfoBlockSize, device->info.bytes);
    if (device->FlashType() == 2) {
        std::copy_n(block.begin() + LastPageOffset(*device), kSectorSize, device->info.bytes);
    }
    return true;
}

// How far a write of the block got. The system block is the copy the next open reads.
enum class WriteOutcome { kWritten, kSystemNotWritten, kTempNotWritten };

WriteOutcome WriteInfo(DeviceRecord* device, CDeviceTransport* transport) {
    if (device->systemBlock < 0 && device->tempSystemBlock < 0) return WriteOutcome::kWritten;
    if (device->blockSize < kInfoBlockSize) return WriteOutcome::kSystemNotWritten;
    const DWORD blockSize = static_cast<DWORD>(device->blockSize);
    std::vector<BYTE> block(blockSize);
    std::copy_n(device->info.bytes, kInfoBlockSize, block.begin());
    if (device->FlashType() == 2) {
        std::copy_n(device->info.bytes, kSectorSize, block.begin() + LastPageOffset(*device));
    }
    if (device->systemBlock >= 0 &&
        !transport->WritePhysicalBlock(device, 0, static_cast<WORD>(device->systemBlock), blockSize,
                                       block.data())) {
        return WriteOutcome::kSystemNotWritten;
    }
    if (device->tempSystemBlock >= 0 &&
        !transport->WritePhysicalBlock(device, 0, static_cast<WORD>(device->tempSystemBlock), blockSize,
                                       block.data())) {
        return device->systemBlock >= 0 ? WriteOutcome::kTempNotWritten : WriteOutcome::kSystemNotWritten;
    }
    return WriteOutcome::kWritten;
}

}  // namespace

bool SyncDeviceInfo(DeviceRecord* device, int direction) {
    CDeviceTransport* transport = Transport();
    if (!device || !transport) return false;
    const CDiskLock lock(*device);
    if (!lock.Held()) return false;
    if (direction != kSyncHostToDevice) return ReadInfo(device, transport);
    return WriteInfo(device, transport) == WriteOutcome::kWritten;
}

bool CommitDeviceInfo(DeviceRecord* device, const DeviceInfoBlock& before) {
    CDeviceTransport* transport = Transport();
    WriteOutcome outcome = WriteOutcome::kSystemNotWritten;
    if (device && transport) {
        const CDiskLock lock(*device);
        if (lock.Held()) outcome = WriteInfo(device, transport);
    }
    // The record must describe what the disk holds: sector I/O of this handle addresses the
    // zones by it. A system block that did not take the new values still holds the old ones,
    // or was erased and the next open restores it from the temporary copy, which also holds
    // the old ones. Once the system block took them, the disk holds the new values.
    if (device && outcome == WriteOutcome::kSystemNotWritten) device->info = before;
    return outcome == WriteOutcome::kWritten;
}
