// Check disk on the second controller generation: the host may test the surface first, then
// the device runs its own check disk, which erases the flash and writes new system blocks.
// The host finds them afterwards and carries over what the old system block knew about the
// disk (its identity, serial number and the caller's user data).
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "CheckDisk.h"
#include "DeviceTransport.h"
#include "Library.h"
#include "OsSeam.h"
#include "SystemBlockSearch.h"

namespace {

constexpr int kBlocksPerReport = 16;

unsigned TotalBlocks(const DeviceRecord& device) {
    unsigned g = 0;
    for (int bank = 0; bank < device.memStatus.bankCount; ++bank)
        g += static_cast<unsigned>(device.memStatus.banks[bank].blocks);
    return g;
}

// Pass 0 writes 0x55 at even and 0xAA at odd offsets, pass 1 the complement.
std::vector<BYTE> Pattern(int pass, size_t size) {
    std::vector<BYTE> pattern(size);
    for (size_t i = 0; i < size; ++i)
        pattern[i] = (i % 2 == 0) == (pass == 0) ? 0x55 : 0xAA;
    return pattern;
}

bool IsSystemArea(const DeviceRecord& device, int bank, int block) {
    return bank == 0 && (block == device.systemBlock || block == device.tempSystemBlock);
}

// A saved system-area block, its contents and the spare bytes of its information page, whose
// byte 4 is the 0xFD or 0xFB marker the open looks for.
struct SavedBlock {
    std::vector<BYTE> data;
    BYTE spare[kSpareSize] = {};
    bool haveData = false;
    bool haveSpare = false;
};

// Puts a saved system-area block back, markers and all. The ordinary block write keeps the
// spare bytes the block carries when it is called, but the device's block check erases them,
// and so may a bad-block mark that failed half-way; the flash takes no second program of a page,
// so the saved spare bytes go out with the block's sectors in the one write. A block that is
// marked bad now is left alone: a test has just found it weak, the device's check disk writes
// new system blocks elsewhere, and the old contents are still held for the carry-over.
bool PutBack(DeviceRecord* device, CDeviceTransport* transport, WORD block, const SavedBlock& saved) {
    BYTE mark = 0;
    if (!transport->GetBadBlockMark(device, 0, block, 1, &mark)) return false;
    if (mark != 0) return true;
    return transport->WritePhysicalBlockWithSpare(device, 0, block, static_cast<DWORD>(saved.data.size()),
                                                  saved.data.data(), saved.spare) != 0;
}

// The surface test of the full format: two passes over every block, with the system and
// temporary system blocks saved before and written back after their test. Every way out of a
// block's test puts a saved block back first, so that a run that fails leaves the disk with the
// system blocks it had.
bool TestSurface(DeviceRecord* device, CDeviceTransport* transport, const CCheckDiskProgress& progress,
                 unsigned* position, unsigned total) {
    const DWORD blockSize = static_cast<DWORD>(device->blockSize);
    const bool deviceChecks = HasBlockFullCheck(device->revision);
    SavedBlock saved;
    saved.data.resize(blockSize);
    std::vector<BYTE> readBack(blockSize);
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<BYTE> pattern = Pattern(pass, blockSize);
        for (int bank = 0; bank < device->memStatus.bankCount; ++bank) {
            const int blocks = device->memStatus.banks[bank].blocks;
            for (int block = 0; block < blocks; ++block) {
                if (block % kBlocksPerReport == 0) progress.Report((*position)++, total);
                const WORD at = static_cast<WORD>(block);
                const bool systemArea = IsSystemArea(*device, bank, block);
                // A block whose contents could not be saved is not written back: an unfilled
                // buffer would replace whatever the block still holds.
                saved.haveData = saved.haveSpare = false;
                if (systemArea) {
                    saved.haveData =
                        transport->ReadPhysicalBlock(device, 0, at, blockSize, saved.data.data()) != 0;
                    saved.haveSpare =
                        saved.haveData && transport->ReadSpare(device, 0, at, 0, saved.spare) != 0;
                    if (!saved.haveSpare) {
                        Fail(device, CheckDiskWord(kCheckDiskReadFlash),
                             "(FULL FORMAT, SAVE SYS BLK)Communication Fail : Read Flash(%d, %d) (K402)", 0,
                             block);
                    }
                }
                // Below 2.23 a block the host tests keeps its spare bytes, unless it is marked bad.
                bool keepsSpare = true;
                if (deviceChecks) {
                    keepsSpare = false;
                    if (!transport->BlockFullCheck(device, bank, at, pattern.data())) {
                        // The failure is what the run reports, whether or not the block goes back.
                        if (saved.haveSpare) PutBack(device, transport, at, saved);
                        Fail(device, CheckDiskWord(kCheckDiskBlockFullCheck),
                             "(FULL FORMAT)Communication Fail : Block Full Check(%d, %d) (K402)", bank,
                             block);
                        return false;
                    }
                } else {
                    // A mark that cannot be read is no "good": the pattern would go into a block
                    // that may be factory-bad. Nothing of this block has been written yet.
                    BYTE mark = 0;
                    if (!transport->GetBadBlockMark(device, bank, at, 1, &mark)) {
                        Fail(device, CheckDiskWord(kCheckDiskBadBlockMark),
                             "(FULL FORMAT)Communication Fail : Get Bad Block Mark(%d, %d) (K402)", bank,
                             block);
                        return false;
                    }
                    if (mark != 0) {
                        keepsSpare = false;
                    } else {
                        // Neither result is looked at: a block that cannot be written or read
                        // back shows as a difference and is marked bad.
                        transport->WritePhysicalBlock(device, bank, at, blockSize, pattern.data());
                        readBack[0] = 0x33;
                        transport->ReadPhysicalBlock(device, bank, at, blockSize, readBack.data());
                        if (memcmp(readBack.data(), pattern.data(), blockSize) != 0) {
                            keepsSpare = false;
                            if (!transport->SetBadBlock(device, bank, at)) {
                                if (saved.haveSpare) PutBack(device, transport, at, saved);
                                Fail(device, CheckDiskWord(kCheckDiskSetBadBlock),
                                     "(FULL FORMAT)Communication Fail : Set Bad Block(%d, %d) (K402)", bank,
                                     block);
                                return false;
                            }
                        }
                    }
                }
                // Without its spare bytes, a block that lost them would go back without its marker,
                // where the open does not look.
                if (!saved.haveData || (!keepsSpare && !saved.haveSpare)) continue;
                const bool written = keepsSpare ? transport->WritePhysicalBlock(device, 0, at, blockSize,
                                                                                saved.data.data()) != 0
                                                : PutBack(device, transport, at, saved);
                if (!written) {
                    Fail(device, CheckDiskWord(kCheckDiskWriteFlash),
                         "(FULL FORMAT , SAVE SYS BLK)Communication Fail : Write Flash(%d, %d) (K402)", 0,
                         block);
                    return false;
                }
            }
        }
    }
    return true;
}

// By the open's rule, so that the engine and the next open agree.
bool FindSystemBlocks(DeviceRecord* device, CDeviceTransport* transport) {
    int block = 0;
    if (SearchSystemBlocksK402(device, transport, &block)) return true;
    Fail(device, CheckDiskWord(kCheckDiskReadSpare), "Communication Fail : Read Spare, Block No-%d, (K402)",
         block);
    return false;
}

bool HasSavedSignature(const DeviceInfoBlock& old) {
    return old.Matches(InfoK402::kSignature, "SB02", 4) || old.Matches(InfoK402::kSignature, "SB03", 4) ||
           old.Matches(InfoK402::kSignature, "SB23", 4);
}

// What the disk knew before the device rebuilt its system block: identity and settings,
// serial number and stored product id, and the caller's user data. An old capacity is kept
// only when it is a real one and no larger than the new.
void CarryOver(DeviceRecord* device, const std::vector<BYTE>& oldBlock) {
    DeviceInfoBlock& info = device->info;
    std::unique_ptr<DeviceInfoBlock> old(new DeviceInfoBlock);
    std::copy_n(oldBlock.begin(), kInfoBlockSize, old->bytes);
    if (HasSavedSignature(*old)) {
        const uint32_t capacity = old->Be32(InfoK402::kCapacity);
        if (capacity != 0 && capacity != 0xFFFFFFFFu && capacity < info.Be32(InfoK402::kCapacity))
            info.SetBe32(InfoK402::kCapacity, capacity);
        info.CopyRange(old->bytes, InfoK402::kCarriedSettings, InfoK402::kCarriedSettingsEnd);
        info.CopyRange(old->bytes, InfoK402::kCarriedIds, InfoK402::kCarriedIdsEnd);
        info.CopyRange(old->bytes, InfoK402::kUserData, InfoK402::kUserData + QV_USER_DATA_LEN);
    } else if (IsThirdGeneration(device->revision)) {
        info.SetByte(InfoK402::kFreshSettingA, 0);
        info.SetByte(InfoK402::kFreshSettingC, 1);
    } else {
        info.SetByte(InfoK402::kFreshSettingA, 1);
        info.SetByte(InfoK402::kFreshSettingB, 1);
    }
}

// Finds the system blocks the device's check disk wrote, loads the new information block and
// writes it back with what the old one knew.
bool AdoptNewSystemBlock(DeviceRecord* device, CDeviceTransport* transport, const std::vector<BYTE>& old) {
    // The device has rebuilt the disk, and the record's block numbers and information no longer
    // describe it. A run that fails now leaves the record not formatted, so that no later export
    // writes the old information over the device's new block; the caller opens the disk again.
    const auto forget = [device] {
        device->systemBlock = -1;
        device->tempSystemBlock = -1;
    };
    if (!FindSystemBlocks(device, transport)) {
        forget();
        return false;
    }
    // Reading an erased system block without a usable temporary copy leaves the record
    // without a system block; that is no finished check disk either.
    if (device->systemBlock >= 0 && !SyncDeviceInfo(device, kSyncDeviceToHost)) {
        forget();
        Fail(device, CheckDiskWord(kCheckDiskReadFlash), "Communication Fail : Read Flash (K402)");
        return false;
    }
    if (device->systemBlock < 0) {
        Fail(device, CheckDiskWord(kCheckDiskLayout),
             "Check Disk Finished, But i can't find system block (K402)");
        return false;
    }
    CarryOver(device, old);
    if (!SyncDeviceInfo(device, kSyncHostToDevice)) {
        forget();
        Fail(device, CheckDiskWord(kCheckDiskWriteFlash), "Communication Fail : Write Flash (K402)");
        return false;
    }
    return true;
}

}  // namespace

int CheckDiskEngineK402(DeviceRecord* device, int mode, CheckDiskProgressProc callback, int user) {
    CDeviceTransport* transport = Transport();
    const unsigned g = TotalBlocks(*device);
    const DWORD blockSize = static_cast<DWORD>(device->blockSize);

    // The old system block, kept for the fields carried over at the end.
    std::vector<BYTE> old(std::max<DWORD>(blockSize, kInfoBlockSize), 0);
    if (device->systemBlock >= 0) {
        if (!transport->ReadPhysicalBlock(device, 0, static_cast<WORD>(device->systemBlock), blockSize,
                                          old.data())) {
            Fail(device, CheckDiskWord(kCheckDiskReadFlash), "Communication Fail : Read Flash (K402)");
            return 0;
        }
        if (device->FlashType() == 2)
            std::copy_n(old.begin() + (blockSize - kSectorSize), kSectorSize, old.begin());
    }

    CCheckDiskProgress progress(callback, user);
    unsigned position = 0;
    unsigned total = 5 * (g >> 10);
    if (mode == kCheckDiskFullMode) {
        total = (2 * g >> 4) + 5 * (g >> 10);
        if (!TestSurface(device, transport, progress, &position, total)) return 0;
    }

    progress.StartThread(position, total);
    // 15 s per 1024 blocks, and never less than that: a disk of fewer blocks still takes its
    // time, and a time-out of 0 fails every check disk on the 95 line, which waits that long.
    const DWORD timeout = std::max(1u, g >> 10) * 15;
    if (!transport->CheckDisk(device, 0, timeout)) {
        Fail(device, CheckDiskWord(kCheckDiskCommand),
             "Communication Fail : Check Disk TimeOut Value : %dSEC,  (K402)", static_cast<int>(timeout));
        // The last report must not run beside a thread still inside the callback.
        if (progress.StopThread()) {
            progress.Report(total, total);
        } else {
            Os().MessageBoxA(nullptr, "Wait Time Out", "QrvlLibX", MB_OK);
        }
        return 0;
    }
    // A progress thread stuck in the callback does not undo what the device has done: the new
    // system block is still found and given what the old one knew, and only then does the
    // run report its failure. Returning at once would lose the disk's identity and user data.
    const bool threadEnded = progress.StopThread();
    const bool adopted = AdoptNewSystemBlock(device, transport, old);
    // The box waits for the user, who may end the program, or lose the power, while it is up:
    // it comes only once the new system block holds what the old one knew.
    if (!threadEnded) {
        Os().MessageBoxA(nullptr, "Wait Time Out", "QrvlLibX", MB_OK);
        return 0;
    }
    if (!adopted) return 0;
    progress.Report(total, total);
    return 1;
}
