#include "CommandSetTransport.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "DeviceRecord.h"
#include "Listing.h"

namespace {

constexpr DWORD kMaxZoneTransfer = 65536;
constexpr int kZoneTableEntries = 8;
constexpr BYTE kBadBlockSpareByte = 0xF0;
// The vendor data that goes with every sector of a written block below the third form.
constexpr WORD kVendorDataA = 0x0E10;
constexpr WORD kVendorDataB = 16;

CommandForm FormOf(const DeviceRecord* device) {
    return CommandFormOf(device->revision);
}

bool IsFirst(const DeviceRecord* device) {
    return FormOf(device) == CommandForm::First;
}

// Flash type 2 keeps a block's own information in its last page rather than its first.
int InformationPage(const DeviceRecord* device) {
    return device->FlashType() == 2 ? device->PagesPerBlock() - 1 : 0;
}

std::unique_ptr<BYTE[]> ZeroedBuffer(size_t size) {
    return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[size]());
}

// The sector address a zone-relative LBA has on the device. The second generation addresses the
// absolute sector space, in which the zones follow one another in table order; the first
// generation has one zone and takes the LBA as it is.
bool ZoneAddress(const DeviceRecord* device, int zone, DWORD lba, DWORD* absolute) {
    if (IsFirst(device)) {
        *absolute = lba;
        return true;
    }
    // The table has eight entries; any other zone number would read past it.
    if (zone < 0 || zone >= kZoneTableEntries) return false;
    uint64_t sum = lba;
    for (int i = 0; i < zone; ++i)
        sum +=
            static_cast<uint64_t>(static_cast<DWORD>(device->blockSize)) * device->info.ZoneBlocks(i) / 512;
    *absolute = static_cast<DWORD>(sum);
    return true;
}

}  // namespace

int CCommandSetTransport::IsHighSpeed(DeviceRecord* device) {
    if (FormOf(device) != CommandForm::Third) return 0;
    BYTE reply = 0xFF;
    return Send(device, CommandSet::HighSpeed(), &reply) && reply == 0 ? 1 : 0;
}

int CCommandSetTransport::MarkBadBlock(DeviceRecord* device, int bank, WORD block) {
    if (IsFirst(device)) return 0;
    if (!EraseBlock(device, bank, block)) return 0;
    BYTE spare[16];
    std::memset(spare, kBadBlockSpareByte, sizeof spare);
    return WriteSpare(device, bank, block, InformationPage(device), spare);
}

int CCommandSetTransport::ReadVendorData(DeviceRecord* device, WORD valueA, WORD valueB, BYTE reply[16]) {
    if (IsFirst(device)) return 0;
    return Send(device, CommandSet::VendorData(valueA, valueB), reply);
}

int CCommandSetTransport::ReadMemoryStatus(DeviceRecord* device, BYTE geometry[11]) {
    std::memset(geometry, 0, 11);
    const CommandForm form = FormOf(device);
    if (form == CommandForm::Second) return Send(device, CommandSet::MemoryStatus(form), geometry);

    BYTE reply[4];
    if (!Send(device, CommandSet::MemoryStatus(form), reply)) return 0;
    // The short replies give one blocks code for all banks. The bank count is the device's and
    // may be anything: the geometry has room for eight codes.
    const int banks = reply[0] < 8 ? reply[0] : 8;
    geometry[0] = reply[0];
    if (form == CommandForm::Third) {
        geometry[1] = reply[1];
        geometry[2] = reply[2];
        geometry[3] = reply[3];
        for (int i = 1; i < banks; ++i)
            geometry[3 + i] = reply[3];
    } else {
        geometry[1] = 0;
        geometry[2] = static_cast<BYTE>(reply[3] >> 4);
        for (int i = 0; i < banks; ++i)
            geometry[3 + i] = reply[1];
    }
    return 1;
}

int CCommandSetTransport::ReadSectors(DeviceRecord* device, DWORD lba, DWORD byteCount, BYTE* buffer) {
    return Send(device, CommandSet::ReadSectors(lba, byteCount), buffer);
}

int CCommandSetTransport::WriteSectors(DeviceRecord* device, DWORD lba, DWORD byteCount, const BYTE* data) {
    return Send(device, CommandSet::WriteSectors(lba, byteCount), const_cast<BYTE*>(data));
}

int CCommandSetTransport::WriteZoneSectors(DeviceRecord* device, int zone, DWORD lba, DWORD byteCount,
                                           const BYTE* data) {
    DWORD absolute = 0;
    if (byteCount > kMaxZoneTransfer || !ZoneAddress(device, zone, lba, &absolute)) return 0;
    return Send(device, CommandSet::WriteZoneSectors(FormOf(device), absolute, byteCount),
                const_cast<BYTE*>(data));
}

int CCommandSetTransport::ReadZoneSectors(DeviceRecord* device, int zone, DWORD lba, DWORD byteCount,
                                          BYTE* buffer) {
    DWORD absolute = 0;
    if (byteCount > kMaxZoneTransfer || !ZoneAddress(device, zone, lba, &absolute)) return 0;
    return Send(device, CommandSet::ReadZoneSectors(FormOf(device), absolute, byteCount), buffer);
}

int CCommandSetTransport::ReadCapacity(DeviceRecord* device, DWORD* lastLba, DWORD* blockLength) {
    BYTE reply[8];
    if (!Send(device, CommandSet::ReadCapacity(), reply)) return 0;
    *lastLba = static_cast<DWORD>(reply[0]) << 24 | reply[1] << 16 | reply[2] << 8 | reply[3];
    *blockLength = static_cast<DWORD>(reply[4]) << 24 | reply[5] << 16 | reply[6] << 8 | reply[7];
    return 1;
}

int CCommandSetTransport::GetBadBlockMark(DeviceRecord* device, int bank, WORD block, int count,
                                          BYTE* marks) {
    if (count <= 0) return 0;
    // The NT line moves only the first mark; the others must not keep what the caller had there.
    std::memset(marks, 0, static_cast<size_t>(count));
    return Send(device, CommandSet::BadBlockMark(FormOf(device), bank, block, count), marks);
}

int CCommandSetTransport::WritePhysicalBlock(DeviceRecord* device, int bank, WORD block, DWORD blockSize,
                                             const BYTE* data) {
    const CommandForm form = FormOf(device);
    if (form == CommandForm::First)
        return Send(device, CommandSet::WriteWholeBlock(bank, block, blockSize), const_cast<BYTE*>(data));

    BlockChunks layout;
    if (!ChunkLayoutFor(form, blockSize, &layout)) return 0;

    // A block marked 1 is left alone; nothing is erased before this is known.
    BYTE mark = 0;
    if (!GetBadBlockMark(device, bank, block, 1, &mark) || mark == 1) return 0;

    // Every sector is written back with the spare bytes the block carries now (and, below the
    // third form, the vendor data), so that the block keeps its markers.
    auto page = ZeroedBuffer(layout.slotSize);
    if (!page) return 0;
    if (!Send(device, CommandSet::ReadPageWithSpare(form, bank, block, InformationPage(device)), page.get()))
        return 0;
    return WriteBlockChunks(device, layout, bank, block, data, page.get() + kSlotSpareOffset);
}

int CCommandSetTransport::WritePhysicalBlockWithSpare(DeviceRecord* device, int bank, WORD block,
                                                      DWORD blockSize, const BYTE* data,
                                                      const BYTE spare[16]) {
    const CommandForm form = FormOf(device);
    if (form == CommandForm::First) return 0;
    BlockChunks layout;
    if (!ChunkLayoutFor(form, blockSize, &layout)) return 0;
    BYTE mark = 0;
    if (!GetBadBlockMark(device, bank, block, 1, &mark) || mark == 1) return 0;
    return WriteBlockChunks(device, layout, bank, block, data, spare);
}

int CCommandSetTransport::WriteBlockChunks(DeviceRecord* device, const BlockChunks& layout, int bank,
                                           WORD block, const BYTE* data, const BYTE spare[16]) {
    const CommandForm form = FormOf(device);
    BYTE vendor[16] = {};
    if (form == CommandForm::Second && !ReadVendorData(device, kVendorDataA, kVendorDataB, vendor)) return 0;

    auto work = ZeroedBuffer(layout.Bytes());
    if (!work) return 0;
    const int sectors = layout.chunks * layout.sectorsPerChunk;
    for (int s = 0; s < sectors; ++s) {
        BYTE* slot = work.get() + static_cast<size_t>(s) * layout.slotSize;
        std::memcpy(slot, data + static_cast<size_t>(s) * kSlotDataSize, kSlotDataSize);
        std::memcpy(slot + kSlotSpareOffset, spare, 16);
        if (form == CommandForm::Second) std::memcpy(slot + kSlotVendorOffset, vendor, 16);
    }

    if (!EraseBlock(device, bank, block)) return 0;
    for (int k = 0; k < layout.chunks; ++k) {
        BYTE* chunk = work.get() + static_cast<size_t>(k) * layout.BytesPerChunk();
        if (!Send(device, CommandSet::WriteBlockChunk(layout, bank, block, k), chunk)) return 0;
    }
    return 1;
}

int CCommandSetTransport::ReadPhysicalBlock(DeviceRecord* device, int bank, WORD block, DWORD blockSize,
                                            BYTE* buffer) {
    const CommandForm form = FormOf(device);
    if (form == CommandForm::First)
        return Send(device, CommandSet::ReadWholeBlock(bank, block, blockSize), buffer);

    std::memset(buffer, 0, blockSize);
    BlockChunks layout;
    if (!ChunkLayoutFor(form, blockSize, &layout)) return 0;
    auto work = ZeroedBuffer(layout.Bytes());
    if (!work) return 0;
    for (int k = 0; k < layout.chunks; ++k) {
        BYTE* chunk = work.get() + static_cast<size_t>(k) * layout.BytesPerChunk();
        if (!Send(device, CommandSet::ReadBlockChunk(layout, bank, block, k), chunk)) return 0;
    }
    const int sectors = layout.chunks * layout.sectorsPerChunk;
    for (int s = 0; s < sectors; ++s) {
        std::memcpy(buffer + static_cast<size_t>(s) * kSlotDataSize,
                    work.get() + static_cast<size_t>(s) * layout.slotSize, kSlotDataSize);
    }
    return 1;
}

int CCommandSetTransport::EndFormat(DeviceRecord* device) {
    return Send(device, CommandSet::EndFormat(FormOf(device)), nullptr);
}

int CCommandSetTransport::UnlockZone(DeviceRecord* device, int zone) {
    return Send(device, CommandSet::UnlockZone(FormOf(device), zone), nullptr);
}

int CCommandSetTransport::ChangeMedia(DeviceRecord* device, int zone) {
    return Send(device, CommandSet::ChangeMedia(FormOf(device), zone), nullptr);
}

int CCommandSetTransport::GetLockMode(DeviceRecord* device, int zone, int* locked) {
    BYTE reply = 0;
    if (!Send(device, CommandSet::LockMode(FormOf(device), zone), &reply)) return 0;
    *locked = reply != 0 ? 1 : 0;
    return 1;
}

int CCommandSetTransport::IsWriteProtected(const DeviceListEntry* entry, int* isProtected) {
    // A listed device need not be open: reach it through a record of its own for this one query.
    DeviceRecord temporary;
    PrepareListingRecord(&temporary, INVALID_HANDLE_VALUE, entry->hostId, entry->targetId, entry->revision);
    if (!OpenDevice(&temporary, entry)) return 0;

    int result = 0;
    if (!IsFirst(&temporary)) {
        BYTE reply = 0;
        if (Send(&temporary, CommandSet::WriteProtectState(), &reply)) {
            *isProtected = reply;
            result = 1;
        }
    } else {
        // The first generation reports protection only while zone 0 is unlocked.
        int locked = 0;
        if (GetLockMode(&temporary, 0, &locked)) {
            if (!locked) {
                result = ModeSenseWP(&temporary, isProtected);
            } else {
                const int unlocked = UnlockZone(&temporary, 0);
                const int sensed = unlocked && ModeSenseWP(&temporary, isProtected);
                // Lock again whatever the unlock and the query answered, and once more if that
                // fails: an unlock that timed out may still have opened the zone, and a zone left
                // open here looks logged in to every later poll, which then never locks it.
                const int relocked = EndFormat(&temporary) || EndFormat(&temporary);
                result = sensed && relocked;
            }
        }
    }
    CloseDevice(&temporary);
    return result;
}

int CCommandSetTransport::EraseBlock(DeviceRecord* device, int bank, WORD block) {
    if (IsFirst(device)) return 0;
    return Send(device, CommandSet::EraseBlock(bank, block), nullptr);
}

int CCommandSetTransport::ReadSpare(DeviceRecord* device, int bank, WORD block, int page, BYTE spare[16]) {
    if (IsFirst(device)) return 0;
    if (device->FlashType() == 2) page = InformationPage(device);
    return Send(device, CommandSet::ReadSpare(bank, block, page), spare);
}

int CCommandSetTransport::WriteSpare(DeviceRecord* device, int bank, WORD block, int page,
                                     const BYTE spare[16]) {
    if (IsFirst(device)) return 0;
    return Send(device, CommandSet::WriteSpare(bank, block, page), const_cast<BYTE*>(spare));
}

int CCommandSetTransport::CheckDisk(DeviceRecord* device, BYTE parameter, DWORD timeoutSeconds) {
    if (IsFirst(device)) return 0;
    return Send(device, CommandSet::CheckDisk(parameter, timeoutSeconds), nullptr);
}

int CCommandSetTransport::SetLED(DeviceRecord* device, BYTE led0, BYTE led1) {
    if (IsFirst(device)) return 0;
    return Send(device, CommandSet::SetLed(led0, led1), nullptr);
}

int CCommandSetTransport::LockZone(DeviceRecord* device, int zone) {
    if (IsFirst(device)) return 0;
    return Send(device, CommandSet::LockZone(zone), nullptr);
}

int CCommandSetTransport::VendorCommandE3(DeviceRecord* device) {
    if (IsFirst(device)) return 0;
    return Send(device, CommandSet::VendorE3(), nullptr);
}

int CCommandSetTransport::VendorCommandE4(DeviceRecord* device) {
    if (IsFirst(device)) return 0;
    return Send(device, CommandSet::VendorE4(), nullptr);
}

int CCommandSetTransport::SetBadBlock(DeviceRecord* device, int bank, WORD block) {
    if (!IsFirst(device)) return MarkBadBlock(device, bank, block);
    return Send(device, CommandSet::SetBadBlock(bank, block), nullptr);
}

int CCommandSetTransport::ModeSenseWP(DeviceRecord* device, int* isProtected) {
    BYTE reply[192];
    if (!Send(device, CommandSet::ModeSense(), reply)) return 0;
    // Only the plain write-protect bit counts; the device uses other values of this byte.
    *isProtected = reply[3] == 0x80 ? 1 : 0;
    return 1;
}

int CCommandSetTransport::BlockFullCheck(DeviceRecord* device, int bank, WORD block,
                                         const BYTE parameter[2]) {
    if (IsFirst(device)) return 0;
    return Send(device, CommandSet::BlockFullCheck(bank, block, parameter), nullptr);
}

int CCommandSetTransport::EnableWriteProtect(DeviceRecord* device) {
    if (IsFirst(device)) return 0;
    return Send(device, CommandSet::EnableWriteProtect(), nullptr);
}

int CCommandSetTransport::DisableWriteProtect(DeviceRecord* device) {
    if (IsFirst(device)) return 0;
    return Send(device, CommandSet::DisableWriteProtect(), nullptr);
}

int CCommandSetTransport::SendRawCommand(DeviceRecord* device, const BYTE cdb[16], int cdbLength,
                                         int direction, DWORD dataLength, BYTE* buffer,
                                         DWORD timeoutSeconds) {
    if (direction != kDataOut && direction != kDataIn && direction != kDataNone) return 0;
    // The command area holds 16 bytes; a longer length would hand the device bytes from beyond it.
    if (cdbLength < 1 || cdbLength > 16) return 0;
    if (cdb == nullptr || (dataLength != 0 && buffer == nullptr)) return 0;
    DeviceCommand command;
    std::memset(&command, 0, sizeof command);
    std::memcpy(command.cdb, cdb, 16);
    command.cdbLengthNt = static_cast<BYTE>(cdbLength);
    command.cdbLength95 = static_cast<BYTE>(cdbLength);
    command.direction = static_cast<BYTE>(direction);
    command.transferLength = dataLength;
    command.transferLengthNt = dataLength;
    command.timeoutNt = timeoutSeconds;
    command.timeout95 = timeoutSeconds * 1000;
    return Send(device, command, buffer);
}
