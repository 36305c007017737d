// Finding a disk's system blocks, and moving the device information block between the system
// block and the record.
#include <algorithm>
#include <vector>

#include "DeviceTransport.h"
#include "DiskLock.h"
#include "Library.h"
#include "OsSeam.h"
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

// The information block a block buffer carries.
void CopyInfo(const DeviceRecord& device, const std::vector<BYTE>& block, DeviceInfoBlock* info) {
    std::copy(block.begin(), block.begin() + kInfoBlockSize, info->bytes);
    if (device.FlashType() == 2)
        std::copy_n(block.begin() + LastPageOffset(device), kSectorSize, info->bytes);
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
    CopyInfo(*device, block, &device->info);
    return true;
}

// How far a write of the block got. The system block is the copy the next open reads.
enum class WriteOutcome { kWritten, kSystemNotWritten, kTempNotWritten };

// The block buffer of the device that carries this information block (by default the record's).
std::vector<BYTE> BlockOf(const DeviceRecord& device, const DeviceInfoBlock& info) {
    std::vector<BYTE> block(static_cast<size_t>(device.blockSize));
    std::copy_n(info.bytes, kInfoBlockSize, block.begin());
    if (device.FlashType() == 2) std::copy_n(info.bytes, kSectorSize, block.begin() + LastPageOffset(device));
    return block;
}
std::vector<BYTE> BlockOf(const DeviceRecord& device) {
    return BlockOf(device, device.info);
}

bool WriteBlock(DeviceRecord* device, CDeviceTransport* transport, int at, std::vector<BYTE>& block) {
    return transport->WritePhysicalBlock(device, 0, static_cast<WORD>(at), static_cast<DWORD>(block.size()),
                                         block.data()) != 0;
}

WriteOutcome WriteInfo(DeviceRecord* device, CDeviceTransport* transport) {
    if (device->systemBlock < 0 && device->tempSystemBlock < 0) return WriteOutcome::kWritten;
    if (device->blockSize < kInfoBlockSize) return WriteOutcome::kSystemNotWritten;
    std::vector<BYTE> block = BlockOf(*device);
    if (device->systemBlock >= 0 && !WriteBlock(device, transport, device->systemBlock, block))
        return WriteOutcome::kSystemNotWritten;
    if (device->tempSystemBlock >= 0 && !WriteBlock(device, transport, device->tempSystemBlock, block))
        return device->systemBlock >= 0 ? WriteOutcome::kTempNotWritten : WriteOutcome::kSystemNotWritten;
    return WriteOutcome::kWritten;
}

// After a write that failed somewhere: whether the disk's next open loads the record's block
// (the new one) or `before`. A write fails part-way: an erase that did not happen leaves the
// old block, a later piece of a large block that did not take leaves the first piece, which
// carries the whole information block, in force. Only the disk can say which.
enum class Loaded { kNew, kOld, kUnknown };

// A disk that failed a write may fail the next command or two as well (a disk being pulled out,
// a busy controller): a read-back that fails is tried again before the outcome counts as unknown.
constexpr int kReadBackTries = 3;
constexpr DWORD kReadBackPauseMs = 500;

Loaded LoadedAfterFailure(DeviceRecord* device, CDeviceTransport* transport, const DeviceInfoBlock& before) {
    if (device->systemBlock < 0 || device->blockSize < kInfoBlockSize) return Loaded::kUnknown;
    const DWORD blockSize = static_cast<DWORD>(device->blockSize);
    std::vector<BYTE> block(blockSize);
    for (int attempt = 0;; ++attempt) {
        if (transport->ReadPhysicalBlock(device, 0, static_cast<WORD>(device->systemBlock), blockSize,
                                         block.data()))
            break;
        if (attempt + 1 == kReadBackTries) return Loaded::kUnknown;
        Os().Sleep(kReadBackPauseMs);
    }
    // An erase that took and a first piece that did not: the next open restores the system
    // block from the temporary copy, which the write had not reached yet, so the old block.
    if (device->IsK402() && IsErased(block)) return Loaded::kOld;
    DeviceInfoBlock loaded;
    CopyInfo(*device, block, &loaded);
    if (std::equal(loaded.bytes, loaded.bytes + kInfoBlockSize, device->info.bytes)) return Loaded::kNew;
    if (std::equal(loaded.bytes, loaded.bytes + kInfoBlockSize, before.bytes)) return Loaded::kOld;
    return Loaded::kUnknown;
}

// The system block written back with `before` after a write that left it in doubt; the
// temporary copy was not reached, as the system block is written first. When the write back
// fails too, what it left is read back: whatever the disk then shows is what it loads.
Loaded Undo(DeviceRecord* device, CDeviceTransport* transport, const DeviceInfoBlock& before) {
    if (device->systemBlock < 0 || device->blockSize < kInfoBlockSize) return Loaded::kUnknown;
    std::vector<BYTE> old = BlockOf(*device, before);
    if (WriteBlock(device, transport, device->systemBlock, old)) return Loaded::kOld;
    return LoadedAfterFailure(device, transport, before);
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

bool CommitDeviceInfo(DeviceRecord* device, const DeviceInfoBlock& before, bool* backupStale, bool* unknown) {
    if (backupStale) *backupStale = false;
    if (unknown) *unknown = false;
    CDeviceTransport* transport = Transport();
    if (!device || !transport) return false;
    const CDiskLock lock(*device);
    if (!lock.Held()) {
        device->info = before;
        return false;
    }
    const WriteOutcome outcome = WriteInfo(device, transport);
    if (outcome == WriteOutcome::kWritten) return true;

    // The record must describe what the disk holds: sector I/O of this handle addresses the
    // zones by it, and a password change reports what the next open will find.
    Loaded loaded = LoadedAfterFailure(device, transport, before);
    if (loaded == Loaded::kUnknown) {
        // The system block took the new block when only the copy failed; otherwise it is
        // unreadable or holds neither block (a write torn inside the information block), and
        // the old block goes back on it, so that the disk and the record agree on it.
        loaded = outcome == WriteOutcome::kTempNotWritten ? Loaded::kNew : Undo(device, transport, before);
    }
    if (loaded != Loaded::kNew) {
        // Unknown: the disk stopped answering. The record keeps the old block, as the only one
        // the caller knew the disk to hold; the caller must not say which one is in force.
        if (loaded == Loaded::kUnknown && unknown) *unknown = true;
        device->info = before;
        return false;
    }
    // The new block is in force. The temporary copy must hold it too, or losing the system
    // block later brings the old values back: write it again.
    std::vector<BYTE> block = BlockOf(*device);
    if (device->tempSystemBlock < 0 || WriteBlock(device, transport, device->tempSystemBlock, block))
        return true;
    if (!backupStale) return false;
    *backupStale = true;
    return true;
}
