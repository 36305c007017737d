// Low-level format on the first controller generation, done by the host: find the bad blocks
// (from the device's marks, or by writing test patterns in the full mode), put the system block
// into block 0 with five reserved blocks after it, write one replacement table per bank, and
// size the user area by what is left.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "CheckDisk.h"
#include "DeviceTransport.h"
#include "Library.h"

namespace {

constexpr int kReservedBlocks = 6;  // the system block and the five after it
constexpr int kRestoredBlocks = 5;  // of the six saved, the first five are written back
constexpr unsigned kSystemAreaBlocks = 8;
constexpr unsigned kCountedBlocks = 256;
constexpr int kMaxTableBanks = InfoK401::kTableBlockCount;  // one table block per bank
constexpr DWORD kPatternSize = 16384;
constexpr BYTE kMarkTaken = 2;
constexpr WORD kNoReplacement = 0xFFFF;

// A fresh header carries the maker's USB vendor id 0x3A51 with the first generation's
// product id 0x0401.
constexpr WORD kDefaultUsbVendorId = 0x3A51;
constexpr WORD kDefaultUsbProductId = 0x0401;

// The first pattern is 0xAA at even and 0x55 at odd offsets, the second all zeros. Both are
// 16 KB long and repeat to fill larger blocks, so that the whole block is tested.
std::vector<BYTE> FirstPattern(DWORD blockSize) {
    std::vector<BYTE> pattern(blockSize);
    for (DWORD i = 0; i < blockSize; ++i)
        pattern[i] = (i % kPatternSize) % 2 == 0 ? 0xAA : 0x55;
    return pattern;
}

void StartFreshHeader(DeviceInfoBlock& info) {
    info.SetText(InfoK401::kSignature, "SBLK", 4);
    info.SetBe32(InfoK401::kUserSectors, 0xFFFFFFFFu);
    info.SetBe32(InfoK401::kCapacity, 0xFFFFFFFFu);
    info.SetText(InfoK401::kVendorId, "USB-DISK", 8);
    info.SetText(InfoK401::kProductId, "QUARVEL_FLASHUSB", 16);
    info.SetBe16(InfoK401::kUsbVendorId, kDefaultUsbVendorId);
    info.SetBe16(InfoK401::kUsbProductId, kDefaultUsbProductId);
    SetFixedSettingsK401(info);
    info.Fill(InfoK401::kClearedByFormat, InfoK401::kClearedByFormatEnd, 0);
}

class CEngineK401 {
public:
    CEngineK401(DeviceRecord* device, CDeviceTransport* transport, const CCheckDiskProgress& progress)
        : device_(device),
          transport_(transport),
          progress_(progress),
          blockSize_(static_cast<DWORD>(device->blockSize)),
          perBank_(static_cast<unsigned>(device->memStatus.banks[0].blocks)) {
        for (int bank = 0; bank < device->memStatus.bankCount; ++bank)
            blocks_ += static_cast<unsigned>(device->memStatus.banks[bank].blocks);
    }

    int Run(int mode) {
        if (!CheckLayout()) return 0;
        DeviceInfoBlock& info = device_->info;
        if (device_->systemBlock < 0) {
            StartFreshHeader(info);
        } else if (info.Matches(InfoK401::kCapacity, "0.", 2)) {
            info.SetBe32(InfoK401::kCapacity, 0xFFFFFFFFu);
        }
        int locked = 0;
        if (!transport_->GetLockMode(device_, 0, &locked)) {
            Fail(device_, CheckDiskWord(kCheckDiskLockMode), "Communication Fail : Get Protect Mode (K401)");
            return 0;
        }
        if (locked) transport_->UnlockZone(device_, 0);

        marks_.assign(blocks_, 0);
        if (!(mode == kCheckDiskFullMode ? TestSurface() : ReadMarks())) return 0;
        if (marks_[0] != 0) {
            Fail(device_, CheckDiskWord(kCheckDiskLayout), "Bad First Block (K401)");
            return 0;
        }
        const unsigned counted = std::min(blocks_, kCountedBlocks);
        const unsigned good = static_cast<unsigned>(std::count(marks_.begin(), marks_.begin() + counted, 0));
        if (good < static_cast<unsigned>(kReservedBlocks)) {
            Fail(device_, CheckDiskWord(kCheckDiskLayout), "Too Many Bad Block : %d (K401)",
                 static_cast<int>(kCountedBlocks - good));
            return 0;
        }
        const int bad = static_cast<int>(blocks_ - std::count(marks_.begin(), marks_.end(), 0));
        // Eight blocks go to the system area; with no more than that there is no user area (and
        // the capacity would wrap around to the largest value). Known before anything is written.
        unsigned usable = 0;
        LayOut(false, &usable);
        if (usable <= kSystemAreaBlocks) {
            Fail(device_, CheckDiskWord(kCheckDiskLayout), "Too Many Bad Block : %d (K401)", bad);
            return 0;
        }
        if (!LayOut(true, &usable)) return 0;
        const unsigned long long sectors =
            static_cast<unsigned long long>(blockSize_ / kSectorSize) * (usable - kSystemAreaBlocks);
        const uint32_t capacity =
            static_cast<uint32_t>(std::min<unsigned long long>(sectors, info.Be32(InfoK401::kCapacity)));
        info.SetBe32(InfoK401::kCapacity, capacity);
        info.SetBe32(InfoK401::kUserSectors, capacity);
        info.SetBe16(InfoK401::kFormatState, InfoK401::kFormatStateDone);
        info.Fill(InfoK401::kClearedByFormat, InfoK401::kClearedByFormatEnd, 0);
        if (!SyncDeviceInfo(device_, kSyncHostToDevice)) {
            Fail(device_, CheckDiskWord(kCheckDiskWriteFlash), "Communication Fail : Write Flash (K401)");
            return 0;
        }
        progress_.Report(blocks_, blocks_);
        return 1;
    }

private:
    int Bank(unsigned k) const { return static_cast<int>(k / perBank_); }
    WORD Block(unsigned k) const { return static_cast<WORD>(k % perBank_); }

    // The tables go to the four reserved blocks the header records, one block each: a fifth bank
    // would have its table written over block 0, the system block, and a bank with more
    // entries than a block holds would overrun the table.
    bool CheckLayout() {
        if (device_->memStatus.bankCount > kMaxTableBanks) {
            Fail(device_, CheckDiskWord(kCheckDiskLayout), "Too Many Flash Banks : %d (K401)",
                 device_->memStatus.bankCount);
            return false;
        }
        if (perBank_ == 0 || perBank_ > blockSize_ / 2) {
            Fail(device_, CheckDiskWord(kCheckDiskLayout), "Too Many Blocks In A Bank : %u (K401)", perBank_);
            return false;
        }
        return true;
    }

    // A mark that cannot be read is no "good": the tables and the capacity would count the
    // block as usable, and user data would go into it.
    bool ReadMark(unsigned k) {
        if (transport_->GetBadBlockMark(device_, Bank(k), Block(k), 1, &marks_[k])) return true;
        Fail(device_, CheckDiskWord(kCheckDiskBadBlockMark),
             "Communication Fail : Get Bad Block Mark(%d, %d) (K401)", Bank(k), static_cast<int>(Block(k)));
        return false;
    }

    bool ReadMarks() {
        for (unsigned k = 0; k < blocks_; ++k) {
            if (k % 64 == 0) progress_.Report(k, blocks_);
            if (!ReadMark(k)) return false;
        }
        return true;
    }

    // Writes the pattern and reads it back. A block that cannot be read back counts as bad,
    // like one that reads back wrong (the second pattern is all zeros, which is also what a
    // failed read leaves in the buffer).
    bool Holds(unsigned k, const std::vector<BYTE>& pattern, std::vector<BYTE>& readBack) {
        transport_->WritePhysicalBlock(device_, Bank(k), Block(k), blockSize_, pattern.data());
        if (!transport_->ReadPhysicalBlock(device_, Bank(k), Block(k), blockSize_, readBack.data()))
            return false;
        return memcmp(readBack.data(), pattern.data(), blockSize_) == 0;
    }

    bool TestSurface() {
        const std::vector<BYTE> first = FirstPattern(blockSize_);
        const std::vector<BYTE> second(blockSize_, 0);
        std::vector<BYTE> saved(blockSize_), readBack(blockSize_);
        int passed = 0;
        for (unsigned k = 0; k < blocks_; ++k) {
            if (k % 16 == 0) progress_.Report(k, blocks_);
            bool savedOk = false;
            if (passed < kReservedBlocks)
                savedOk =
                    transport_->ReadPhysicalBlock(device_, Bank(k), Block(k), blockSize_, saved.data()) != 0;
            if (!ReadMark(k)) return false;
            if (marks_[k] != 0) continue;
            if (!Holds(k, first, readBack) || !Holds(k, second, readBack)) {
                marks_[k] = 1;
                transport_->SetBadBlock(device_, Bank(k), Block(k));
                continue;
            }
            ++passed;
            if (passed <= kRestoredBlocks && savedOk)
                transport_->WritePhysicalBlock(device_, Bank(k), Block(k), blockSize_, saved.data());
        }
        return true;
    }

    bool WriteTable(std::vector<BYTE>& table, int* nextTable) {
        const WORD block = device_->info.Byte(InfoK401::kTableBlocks + static_cast<size_t>((*nextTable)++));
        if (!transport_->WritePhysicalBlock(device_, 0, block, blockSize_, table.data())) {
            Fail(device_, CheckDiskWord(kCheckDiskWriteFlash), "Communication Fail : Write Flash (K401)");
            return false;
        }
        std::fill(table.begin(), table.end(), 0xFF);
        return true;
    }

    // Lays out the system area and, when `write` is set, writes the replacement tables.
    // `usable` counts the good blocks and the bad ones given a replacement from the top of
    // the disk.
    bool LayOut(bool write, unsigned* usable) {
        std::vector<BYTE> marks = marks_;
        DeviceInfoBlock& info = device_->info;
        std::vector<BYTE> table(blockSize_, 0xFF);
        unsigned f = 0;
        int nextTable = 0;
        unsigned replacement = blocks_ - 1;  // the latest one found; the walk stops there
        unsigned searchFrom = blocks_ - 1;
        for (unsigned l = 0; l < blocks_; ++l) {
            const size_t entry = 2 * static_cast<size_t>(l % perBank_);
            if (marks[l] == 0) {
                if (f == 0) {
                    device_->systemBlock = static_cast<int>(l);
                    device_->tempSystemBlock = -1;
                } else if (f < 5) {
                    info.SetByte(InfoK401::kTableBlocks + f - 1, static_cast<BYTE>(l % 256));
                } else if (f == 5) {
                    info.SetBe16(InfoK401::kSixthReservedBlock, static_cast<WORD>(l % 256));
                }
                PutBe16(table, entry, kNoReplacement);
                ++f;
            } else if (f >= static_cast<unsigned>(kReservedBlocks)) {
                // The highest free block; blocks only ever get taken, so the search resumes
                // where the last one ended.
                replacement = 0;
                for (; searchFrom >= 1; --searchFrom) {
                    if (marks[searchFrom] == 0) {
                        replacement = searchFrom;
                        marks[searchFrom] = kMarkTaken;
                        break;
                    }
                }
                if (l < replacement) {
                    PutBe16(table, entry, static_cast<WORD>(replacement));
                    ++f;
                } else {
                    PutBe16(table, entry, kNoReplacement);
                }
            }
            if (l % perBank_ == perBank_ - 1) {
                if (write && !WriteTable(table, &nextTable)) return false;
            } else if (l >= replacement) {
                if (write && !WriteTable(table, &nextTable)) return false;
                break;
            }
        }
        *usable = f;
        return true;
    }

    static void PutBe16(std::vector<BYTE>& table, size_t at, WORD value) {
        table[at] = static_cast<BYTE>(value >> 8);
        table[at + 1] = static_cast<BYTE>(value);
    }

    DeviceRecord* device_;
    CDeviceTransport* transport_;
    const CCheckDiskProgress& progress_;
    DWORD blockSize_;
    unsigned perBank_;
    unsigned blocks_ = 0;
    std::vector<BYTE> marks_;
};

}  // namespace

int CheckDiskEngineK401(DeviceRecord* device, int mode, CheckDiskProgressProc callback, int user) {
    // A run that fails has not written the new system block, so the record goes back to the
    // one the disk still holds; a half-built header in memory would be written out by the next
    // export that changes the block.
    std::unique_ptr<DeviceInfoBlock> before(new DeviceInfoBlock(device->info));
    const int systemBlock = device->systemBlock;
    CCheckDiskProgress progress(callback, user);
    const int result = CEngineK401(device, Transport(), progress).Run(mode);
    if (!result) {
        device->info = *before;
        device->systemBlock = systemBlock;
    }
    return result;
}
