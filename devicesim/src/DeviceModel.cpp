/*
 * Answers the commands of a simulated flash disk. Execute tidies the command, names it through
 * Identify, applies the armed faults, has Dispatch run it as a standard or a vendor command, and
 * then spoils or shortens the reply if a fault asks for that. Physical pages live in flash_ and
 * logical sectors in sectors_; the two are not derived from each other, so a sector write changes
 * no page. ram_ holds the loaded configuration, the locks and the media flags. Reload fills the
 * configuration from the system block, so a change to that block shows only after a reload.
 */
#include "DeviceModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qvsim {

namespace {
// Sense keys and codes the firmware reports.
struct Sense {
    uint8_t key, asc;
};
constexpr Sense kInvalidOpcode{0x05, 0x20};
constexpr Sense kInvalidField{0x05, 0x24};
constexpr Sense kOutOfRange{0x05, 0x21};
constexpr Sense kNoUnit{0x05, 0x25};
constexpr Sense kNoMedium{0x02, 0x3A};
constexpr Sense kProtected{0x07, 0x27};
constexpr Sense kWriteError{0x03, 0x0C};
constexpr Sense kEraseError{0x03, 0x51};
constexpr Sense kHardware{0x04, 0x44};

const char kVendorSignature[] = "WEND";
}  // namespace

// Fixed-format sense data: the key sits in byte 2, the two codes in bytes 12 and 13, and the 10 in
// byte 7 counts the bytes that follow it. A smaller buffer gets the front part, and bytes past 18
// in a larger one are left as they were.
void Reply::FillSense(uint8_t* out, size_t size) const {
    uint8_t s[18] = {0x70, 0, senseKey, 0, 0, 0, 0, 10, 0, 0, 0, 0, asc, ascq, 0, 0, 0, 0};
    std::memcpy(out, s, std::min(size, sizeof s));
}

std::string HexBytes(const uint8_t* p, size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

struct DeviceModel::Result {
    bool ok = true;
    Sense sense{0, 0};
    static Result Good() { return Result(); }
    static Result Fail(Sense s) {
        Result r;
        r.ok = false;
        r.sense = s;
        return r;
    }
};

DeviceModel::DeviceModel(DiskConfig& config, RamState& ram, IByteStore& flash, IByteStore& sectors,
                         FaultPlan* faults)
    : cfg_(config), ram_(ram), flash_(flash), sectors_(sectors), faults_(faults) {
    // The state lives in the caller's RamState, not in the model. A new model over a disk that is
    // already powered therefore keeps its locks, LEDs and loaded zones.
    if (!ram_.powered) PowerOn();
}

// ---- flash -------------------------------------------------------------------

bool DeviceModel::ValidBlock(int bank, int block) const {
    return bank >= 0 && bank < cfg_.banks && block >= 0 && block < cfg_.BlocksInBank(bank);
}

// Pages lie one after another, data and spare together. With 1024 blocks per bank and 32 pages per
// block, page 3 of block 2 in bank 1 is raw page (1024 + 2) * 32 + 3 = 32835. The block is widened
// to 64 bits first, so large disks do not overflow. Nothing is range-checked here.
uint64_t DeviceModel::PageOffset(int bank, int block, int page) const {
    return ((static_cast<uint64_t>(bank) * cfg_.blocksPerBank + block) * cfg_.pagesPerBlock + page) *
           kRawPage;
}

// Either output may be null when only the other half is wanted. Only the data half passes through
// PatchPage; the spare bytes are returned as stored.
bool DeviceModel::ReadPage(int bank, int block, int page, uint8_t* data, uint8_t* spare) {
    uint8_t raw[kRawPage];
    if (!ValidBlock(bank, block) || page < 0 || page >= cfg_.pagesPerBlock) return false;
    if (!flash_.Read(PageOffset(bank, block, page), raw, sizeof raw)) return false;
    if (data) {
        std::memcpy(data, raw, 512);
        PatchPage(bank, block, page, data);
    }
    if (spare) std::memcpy(spare, raw + 512, kSpareSize);
    return true;
}

// Lays the given halves over what the page holds and keeps the other half. It applies none of the
// rules of ProgramPage: no factory-bad check, no program-once check and no weak blocks.
bool DeviceModel::WritePage(int bank, int block, int page, const uint8_t* data, const uint8_t* spare) {
    uint8_t raw[kRawPage];
    if (!ValidBlock(bank, block) || page < 0 || page >= cfg_.pagesPerBlock) return false;
    const uint64_t at = PageOffset(bank, block, page);
    if (!flash_.Read(at, raw, sizeof raw)) return false;
    if (data) std::memcpy(raw, data, 512);
    if (spare) std::memcpy(raw + 512, spare, kSpareSize);
    return flash_.Write(at, raw, sizeof raw);
}

// Hostile values planted in the information block as the host reads it.
void DeviceModel::PatchPage(int bank, int block, int page, uint8_t* data) {
    if (!patchZones9_ && !patchSerial255_) return;
    // Only the two blocks that hold the information block are patched; the same page numbers
    // elsewhere read as stored.
    if (bank != 0 || (block != ram_.systemBlock && block != ram_.tempBlock)) return;
    // With flash type 2 the last page carries the copy of page 0 that ReadInfoBlock uses, so both
    // must show the planted count.
    bool first = page == 0 || (cfg_.flashType == 2 && page == cfg_.pagesPerBlock - 1);
    if (first && patchZones9_) data[InfoK402::kZoneCount] = 9;
    // The field's offset is split into a page number and a place in that page, since the patch
    // sees one page at a time.
    if (page == InfoK402::kSerialLength / 512 && patchSerial255_) data[InfoK402::kSerialLength % 512] = 255;
}

// A factory-bad block is bad whatever its spare bytes say, so erasing cannot revive it. For the
// others, byte 5 of the marker page's spare decides, and an erased 0xFF means good. A block whose
// marker page cannot be read counts as bad.
bool DeviceModel::IsBad(int bank, int block) {
    if (cfg_.factoryBad.count({bank, block})) return true;
    uint8_t spare[kSpareSize];
    if (!ReadPage(bank, block, cfg_.MarkPage(), nullptr, spare)) return true;
    return spare[5] != 0xFF;
}

// Programs the given halves of one page. Ranges are not checked here, so callers must have
// validated the block and page; a page past the block's end would land in the next block.
bool DeviceModel::ProgramPage(int bank, int block, int page, const uint8_t* data, const uint8_t* spare) {
    if (cfg_.factoryBad.count({bank, block})) return false;
    uint8_t raw[kRawPage];
    uint64_t at = PageOffset(bank, block, page);
    if (!flash_.Read(at, raw, sizeof raw)) return false;
    if (cfg_.strict) {
        // Flash can only be programmed once after an erase: catching a second program
        // is how a missing erase in the host shows up.
        const uint8_t* from = raw + (data ? 0 : 512);
        // Only the halves being programmed must be erased. A host may therefore program the data
        // first and the spare bytes in a later command, but neither of them twice.
        const uint8_t* to = raw + (spare ? kRawPage : 512);
        if (std::any_of(from, to, [](uint8_t b) { return b != 0xFF; })) return false;
    }
    if (data) {
        std::memcpy(raw, data, 512);
        // A weak block does not hold what it is given.
        if (cfg_.weak.count({bank, block})) raw[0] ^= 0x01;
        // Here only the last byte of the last page goes wrong, so a check that reads just the
        // first pages of the block does not notice. The call still reports success, as it does for
        // a weak block.
        if (cfg_.weakTail.count({bank, block}) && page == cfg_.pagesPerBlock - 1) raw[511] ^= 0x01;
    }
    if (spare) std::memcpy(raw + 512, spare, kSpareSize);
    return flash_.Write(at, raw, sizeof raw);
}

// Erasing also wipes the marker page, so a block that MarkBad marked reads as good afterwards.
// Only blocks in factoryBad refuse.
bool DeviceModel::EraseBlock(int bank, int block) {
    if (cfg_.factoryBad.count({bank, block})) return false;
    std::vector<uint8_t> blank(static_cast<size_t>(cfg_.pagesPerBlock) * kRawPage, 0xFF);
    return flash_.Write(PageOffset(bank, block, 0), blank.data(), blank.size());
}

// The firmware's own bad mark, the same as the host's: an erased block whose marker
// page carries 0xF0 spare bytes.
void DeviceModel::MarkBad(int bank, int block) {
    // IsBad already answers true for these from the configuration, so no mark needs to be written.
    if (cfg_.factoryBad.count({bank, block})) return;
    EraseBlock(bank, block);
    uint8_t raw[kRawPage];
    std::memset(raw, 0xFF, 512);
    std::memset(raw + 512, 0xF0, kSpareSize);
    // Written straight to the store and not through ProgramPage, so the mark also holds on weak
    // blocks.
    flash_.Write(PageOffset(bank, block, cfg_.MarkPage()), raw, sizeof raw);
}

// The two values go out big-endian in the first four bytes. The twelve after them depend only on
// their position: byte 4 is 0xA5 ^ 68 = 0xE1.
void DeviceModel::VendorBytes(uint8_t* out, uint16_t a, uint16_t b) const {
    PutBe16(out, a);
    PutBe16(out + 2, b);
    for (int i = 4; i < 16; ++i)
        out[i] = static_cast<uint8_t>(0xA5 ^ (i * 17));
}

// ---- system blocks and configuration ----------------------------------------------

void DeviceModel::FindSystemBlocks(int* system, int* temp) {
    *system = *temp = -1;
    // This generation is recognised by the text at the start of page 0, looked for in the first
    // ten blocks only. It has no temporary copy, so temp stays -1.
    if (cfg_.gen == Generation::K401) {
        uint8_t data[512];
        for (int b = 0; b < std::min(10, cfg_.BlocksInBank(0)); ++b)
            if (ReadPage(0, b, 0, data, nullptr) && std::memcmp(data, "SBLK", 4) == 0) {
                *system = b;
                return;
            }
        return;
    }
    uint8_t spare[kSpareSize];
    for (int b = 0; b < std::min(256, cfg_.BlocksInBank(0)); ++b) {
        if (!ReadPage(0, b, cfg_.MarkPage(), nullptr, spare)) continue;
        // The search goes on after a system marker, so a later one replaces an earlier one until a
        // temporary marker ends the loop. With system markers in blocks 3 and 7 and a temporary
        // one in 9, the result is 7 and 9.
        if (spare[4] == kSystemMarker) {
            *system = b;
        } else if (spare[4] == kTempMarker) {
            // A temporary block with no system block before it takes the system block's place, and
            // temp stays -1.
            if (*system < 0)
                *system = b;
            else
                *temp = b;
            return;
        }
    }
}

bool DeviceModel::ReadInfoBlock(int block, std::vector<uint8_t>* info) {
    info->assign(kInfoBlockSize, 0);
    int pages = std::min(cfg_.pagesPerBlock, kInfoBlockSize / 512);
    for (int p = 0; p < pages; ++p)
        if (!ReadPage(0, block, p, info->data() + p * 512, nullptr)) return false;
    // With flash type 2 the last page replaces the first 512 bytes, whatever page 0 held.
    // WriteSystemBlock stores its copy there to match.
    if (cfg_.flashType == 2) return ReadPage(0, block, cfg_.pagesPerBlock - 1, info->data(), nullptr);
    return true;
}

static bool AllFF(const uint8_t* p, size_t n) {
    return std::all_of(p, p + n, [](uint8_t b) { return b == 0xFF; });
}

// Rebuilds the configuration in ram_ from flash. Everything is reset first, so a disk without a
// readable system block ends up unformatted, with no zones and no capacity. Locks, LEDs and media
// flags are not touched; callers that want the units locked again set them before the call.
void DeviceModel::Reload() {
    bool p9 = patchZones9_, p255 = patchSerial255_;
    patchZones9_ = patchSerial255_ = false;  // the firmware reads its own block unpatched
    ram_.formatted = false;
    ram_.capacity = 0;
    ram_.wpMode = 0;
    ram_.zoneCount = 0;
    ram_.userSectors = 0;
    for (auto& z : ram_.zones)
        z = LoadedZone();
    FindSystemBlocks(&ram_.systemBlock, &ram_.tempBlock);
    std::vector<uint8_t> block;
    if (ram_.systemBlock >= 0 && ReadInfoBlock(ram_.systemBlock, &block)) {
        const uint8_t* b = block.data();
        uint32_t spb = static_cast<uint32_t>(cfg_.pagesPerBlock);
        if (cfg_.gen == Generation::K402 && AllFF(b + InfoK402::kValidity, InfoK402::kValiditySize)) {
            // An erased system block: the firmware runs from its temporary copy.
            if (ram_.tempBlock < 0 || !ReadInfoBlock(ram_.tempBlock, &block)) block.clear();
            // b is null when neither copy is usable. The branch below then leaves the disk
            // unformatted, though a system block was found.
            b = block.empty() || AllFF(block.data() + InfoK402::kValidity, InfoK402::kValiditySize)
                    ? nullptr
                    : block.data();
        }
        std::unique_ptr<DeviceInfoBlock> info(new DeviceInfoBlock());
        if (b) std::memcpy(info->bytes, b, kInfoBlockSize);
        if (cfg_.gen == Generation::K402) {
            if (b) {
                ram_.formatted = true;
                ram_.capacity = info->Be32(InfoK402::kCapacity);
                ram_.wpMode = info->Byte(InfoK402::kWpMode);
                ram_.swWriteProtect = info->Byte(InfoK402::kWpOn) != 0;
                int count = info->ZoneCount();
                // A count outside 1 to 8 becomes 0 and not the nearest valid value, so no unit is
                // present at all: a stored 9 gives 0 zones.
                ram_.zoneCount = count >= 1 && count <= 8 ? count : 0;
                for (int i = 0; i < ram_.zoneCount; ++i) {
                    ram_.zones[i].type = info->ZoneType(i);
                    ram_.zones[i].frontBlocks = info->ZoneFrontBlocks(i);
                    ram_.zones[i].sizeBlocks = info->ZoneBlocks(i);
                }
            }
        } else {
            ram_.formatted = true;
            uint32_t cap = info->Be32(InfoK401::kCapacity);
            // A capacity field that begins with the text "1." holds characters and no number. It
            // is read as 0, like an erased field.
            bool notLow = info->Matches(InfoK401::kCapacity, "1.", 2);
            ram_.capacity = notLow || cap == 0xFFFFFFFF ? 0 : cap;
            uint32_t user = info->Be32(InfoK401::kUserSectors);
            ram_.userSectors = user == 0xFFFFFFFF ? 0 : user;
            ram_.zoneCount = 1;
            // There is a single zone. It counts as a security zone, type 1, only when the text
            // PASSWORD stands in the block; CheckDisk writes blanks there and so makes a plain
            // zone.
            ram_.zones[0].type = info->Matches(InfoK401::kZoneKind, "PASSWORD", 8) ? 1 : 0;
            ram_.zones[0].frontBlocks = info->Byte(InfoK401::kFrontBlocks);
            ram_.zones[0].sizeBlocks = ram_.capacity / spb;
        }
    }
    patchZones9_ = p9;
    patchSerial255_ = p255;
}

void DeviceModel::PowerOn() {
    // Set here so that the constructor does not power the disk on again for the next model over
    // the same state.
    ram_.powered = true;
    ++ram_.powerOns;
    std::memset(ram_.locks, 1, sizeof ram_.locks);
    std::memset(ram_.mediaChanged, 1, sizeof ram_.mediaChanged);
    ram_.led[0] = ram_.led[1] = 0;
    // Must come before Reload, which sets the flag again from the block when a second-generation
    // disk was stored as protected.
    ram_.swWriteProtect = false;
    Reload();
}

bool DeviceModel::EffectiveWriteProtect() const {
    // The software flag counts only in write-protect mode 1. In other modes the wp-on command
    // succeeds and changes the flag, but writes go on.
    bool software = cfg_.gen == Generation::K402 && ram_.wpMode == 1 && ram_.swWriteProtect;
    return cfg_.hwWriteProtect || software;
}

// Zones lie one after another: after zones of 100 and 50 blocks with 32 pages each, zone 2 starts
// at sector 150 * 32 = 4800.
uint64_t DeviceModel::ZoneStart(int zone) const {
    uint64_t start = 0;
    for (int i = 0; i < zone; ++i)
        start += static_cast<uint64_t>(ram_.zones[i].sizeBlocks) * cfg_.pagesPerBlock;
    return start;
}

bool DeviceModel::ZoneExtent(int zone, uint64_t* start, uint32_t* count) const {
    if (zone < 0 || zone >= ram_.zoneCount) return false;
    *start = ZoneStart(zone);
    uint64_t n = static_cast<uint64_t>(ram_.zones[zone].sizeBlocks) * cfg_.pagesPerBlock;
    // The first generation takes the capacity itself, because the zone's size in blocks was
    // rounded down by a division when it was loaded.
    if (cfg_.gen == Generation::K401) n = ram_.capacity;
    // Cuts the zone at the disk's capacity. A zone that starts at 4800 and claims 3200 sectors
    // gets 1600 on a disk of 6400; one that starts past the end gets 0.
    uint64_t end = std::min<uint64_t>(*start + n, ram_.capacity);
    *count = end > *start ? static_cast<uint32_t>(end - *start) : 0;
    return true;
}

// Works out the sector range a unit shows right now. It is computed anew for each standard
// command, so a lock or unlock takes effect with the next one. A unit without a zone comes back
// with the view's defaults.
UnitView DeviceModel::View(int unit) const {
    UnitView v;
    uint64_t start = 0;
    uint32_t total = 0;
    if (!ZoneExtent(unit, &start, &total)) return v;
    v.present = true;
    const LoadedZone& z = ram_.zones[unit];
    // Limited to the zone's size, so the subtraction for an unlocked zone cannot go below zero.
    uint64_t front = std::min<uint64_t>(static_cast<uint64_t>(z.frontBlocks) * cfg_.pagesPerBlock, total);
    v.start = start;
    v.count = total;
    if (z.type == 1) {
        if (ram_.locks[unit]) {
            // A locked security zone shows only the front area with the log-in files.
            v.count = static_cast<uint32_t>(front);
            v.readOnly = true;
        } else {
            // Once unlocked, the front area is out of reach and sector 0 means the first one
            // behind it. With 3200 sectors and a front of 2 blocks of 32 pages, the unit shows
            // 3136 sectors starting 64 further on.
            v.start = start + front;
            v.count = static_cast<uint32_t>(total - front);
            if (cfg_.gen == Generation::K401) v.count = std::min(v.count, ram_.userSectors);
        }
    } else if (z.type == 3) {
        v.readOnly = true;
    }
    return v;
}

// ---- check disk ---------------------------------------------------------------------

bool DeviceModel::WriteSystemBlock(int block, const DeviceInfoBlock& info, uint8_t marker) {
    // The erase must come first: pages still holding data would make ProgramPage fail on a strict
    // disk.
    if (!EraseBlock(0, block)) return false;
    std::vector<uint8_t> data(static_cast<size_t>(cfg_.BlockSize()), 0);
    std::memcpy(data.data(), info.bytes, std::min<size_t>(kInfoBlockSize, data.size()));
    // Matches ReadInfoBlock, which for this flash type takes the first 512 bytes from the last
    // page.
    if (cfg_.flashType == 2) std::memcpy(data.data() + data.size() - 512, info.bytes, 512);
    uint8_t spare[kSpareSize];
    for (int p = 0; p < cfg_.pagesPerBlock; ++p) {
        std::memset(spare, 0xFF, sizeof spare);
        // FindSystemBlocks knows the block by this byte alone. The other spare bytes stay 0xFF,
        // since a different value in byte 5 would make the block count as bad.
        if (p == cfg_.MarkPage()) spare[4] = marker;
        if (!ProgramPage(0, block, p, data.data() + p * 512, spare)) return false;
    }
    return true;
}

// The low-level format: marks weak blocks bad, counts the good ones, builds a fresh information
// block from the configuration and writes it in the layout of the disk's generation. Then it
// blanks the sectors, locks the units and reloads. It returns false when too few good blocks are
// left or a system block cannot be written; blocks marked bad or erased before that stay so.
bool DeviceModel::CheckDisk() {
    // Execute may have switched these on for this very command. The reads below must see the flash
    // as it is stored.
    patchZones9_ = patchSerial255_ = false;
    for (const auto* blocks : {&cfg_.weak, &cfg_.weakTail})
        for (const auto& w : *blocks)
            if (ValidBlock(w.first, w.second)) MarkBad(w.first, w.second);
    int good = 0;
    for (int bank = 0; bank < cfg_.banks; ++bank)
        for (int b = 0; b < cfg_.BlocksInBank(bank); ++b)
            if (!IsBad(bank, b)) ++good;

    std::unique_ptr<DeviceInfoBlock> block(new DeviceInfoBlock());
    DeviceInfoBlock& info = *block;
    uint32_t spb = static_cast<uint32_t>(cfg_.pagesPerBlock);
    std::string product = cfg_.product;
    // Pads a short name with blanks and cuts a long one, so that exactly 16 characters are there
    // to copy.
    product.resize(16, ' ');
    info.SetText(InfoK402::kStoredProductId, product.data(), 16);
    // The serial is laid out as a USB string descriptor: the length counts its own byte, the type
    // byte and two bytes per character, so ten characters give 22. The characters go into every
    // second byte.
    info.SetByte(InfoK402::kSerialLength, static_cast<uint8_t>(2 + 2 * cfg_.serial.size()));
    info.SetByte(InfoK402::kSerialType, 3);
    for (size_t i = 0; i < cfg_.serial.size(); ++i)
        info.SetByte(InfoK402::kSerialText + 2 * i, static_cast<uint8_t>(cfg_.serial[i]));

    if (cfg_.gen == Generation::K401) {
        // The factory's layout: system block 0, then the reserved blocks for the
        // replacement tables, then the user area.
        if (IsBad(0, 0)) return false;
        // Collects the first five good blocks after block 0. Bad ones are stepped over, so their
        // numbers need not follow each other.
        std::vector<int> reserved;
        for (int b = 1; b < cfg_.BlocksInBank(0) && reserved.size() < 5; ++b)
            if (!IsBad(0, b)) reserved.push_back(b);
        if (reserved.size() < 5 || good < 9) return false;
        // Eight good blocks are held back from the user area. With 1024 good blocks of 32 pages
        // the capacity is 1016 * 32 = 32512 sectors. The check above for at least 9 keeps the
        // subtraction positive.
        uint32_t capacity = spb * static_cast<uint32_t>(good - 8);
        info.SetText(InfoK401::kSignature, "SBLK", 4);
        for (int i = 0; i < InfoK401::kTableBlockCount; ++i)
            info.SetByte(InfoK401::kTableBlocks + i, static_cast<uint8_t>(reserved[i]));
        info.SetBe16(InfoK401::kSixthReservedBlock, static_cast<uint8_t>(reserved[4]));
        info.SetBe32(InfoK401::kUserSectors, capacity);
        info.SetBe16(InfoK401::kFormatState, InfoK401::kFormatStateDone);
        std::string vendor = cfg_.vendor;
        vendor.resize(8, ' ');
        info.SetText(InfoK401::kVendorId, vendor.data(), 8);
        info.SetText(InfoK401::kProductId, product.data(), 16);
        info.SetBe32(InfoK401::kCapacity, capacity);
        info.SetBe16(InfoK401::kUsbVendorId, static_cast<uint16_t>(cfg_.usbVid));
        info.SetBe16(InfoK401::kUsbProductId, static_cast<uint16_t>(cfg_.usbPid));
        SetFixedSettingsK401(info);
        info.SetText(InfoK401::kZoneKind, "        ", 8);
        std::vector<uint8_t> data(static_cast<size_t>(cfg_.BlockSize()), 0);
        std::memcpy(data.data(), info.bytes, std::min<size_t>(data.size(), kInfoBlockSize));
        if (!EraseBlock(0, 0)) return false;
        for (int p = 0; p < cfg_.pagesPerBlock; ++p)
            if (!ProgramPage(0, 0, p, data.data() + p * 512, nullptr)) return false;
    } else {
        // The first two good blocks among the first 256 become the system block and its temporary
        // copy, in that order, which is the order FindSystemBlocks expects.
        int system = -1, temp = -1;
        for (int b = 0; b < std::min(256, cfg_.BlocksInBank(0)) && temp < 0; ++b) {
            if (IsBad(0, b)) continue;
            if (system < 0)
                system = b;
            else
                temp = b;
        }
        // Besides the two system blocks, one block in 32 of the whole disk is kept in reserve, and
        // bad blocks reduce the rest. For 1024 blocks, all good, 1024 - 2 - 32 = 990 remain, or
        // 31680 sectors at 32 pages each.
        int usable = good - 2 - cfg_.TotalBlocks() / 32;
        if (temp < 0 || usable <= 0) return false;
        // The zone's size is stored in 16 bits. Capacity is computed from the limited value too,
        // so the two agree.
        usable = std::min(usable, 0xFFFF);
        // Old system blocks elsewhere would confuse the search.
        uint8_t spare[kSpareSize];
        for (int b = 0; b < std::min(256, cfg_.BlocksInBank(0)); ++b)
            if (b != system && b != temp && !IsBad(0, b) && ReadPage(0, b, cfg_.MarkPage(), nullptr, spare) &&
                (spare[4] == kSystemMarker || spare[4] == kTempMarker))
                EraseBlock(0, b);
        const int rev = cfg_.RevisionLevel();
        info.SetText(InfoK402::kSignature, rev >= 300 ? "SB03" : rev >= 223 ? "SB23" : "SB02", 4);
        info.SetBe32(InfoK402::kCapacity, static_cast<uint32_t>(usable) * spb);
        info.SetBe16(InfoK402::kUsbVendorId, static_cast<uint16_t>(cfg_.usbVid));
        info.SetBe16(InfoK402::kUsbProductId, static_cast<uint16_t>(cfg_.usbPid));
        // Below revision 2.02 the mode is 0, and EffectiveWriteProtect then ignores the software
        // flag.
        info.SetByte(InfoK402::kWpMode, rev >= 202 ? 1 : 0);
        info.SetByte(InfoK402::kZoneCount, 1);
        info.SetBe16(DeviceInfoBlock::ZoneEntry(0) + InfoK402::kZoneBlocks, static_cast<uint16_t>(usable));
        if (!WriteSystemBlock(system, info, kSystemMarker) || !WriteSystemBlock(temp, info, kTempMarker))
            return false;
    }
    // A low-level format forgets what the logical sectors held.
    sectors_.Clear();
    std::memset(ram_.locks, 1, sizeof ram_.locks);
    std::memset(ram_.mediaChanged, 1, sizeof ram_.mediaChanged);
    Reload();
    // True only if Reload found and accepted the block just written, so success means that the
    // disk can start from it.
    return ram_.formatted;
}

// ---- faults --------------------------------------------------------------------------

static bool AddressedBlock(const Command& c, Generation gen, int* bank, int* block) {
    const uint8_t* d = c.cdb;
    // Second-generation commands carry the bank in byte 6 and the block in bytes 7 and 8; the
    // first generation uses byte 1 and bytes 2 and 3. For a command that addresses no block the
    // answer is false, and a fault that needs one then changes nothing.
    if (gen == Generation::K402 && d[0] == 0xF1) {
        switch (d[5]) {
            case 0x02:
            case 0x03:
            case 0x04:
            case 0x06:
            case 0x0D:
            case 0x0E:
            case 0x15:
                *bank = d[6];
                *block = Be16(d + 7);
                return true;
        }
        return false;
    }
    if (gen == Generation::K401 && (d[0] == 0xF2 || d[0] == 0xF3 || d[0] == 0xF4 || d[0] == 0xF6)) {
        *bank = d[1];
        *block = Be16(d + 2);
        return true;
    }
    return false;
}

// Carries out the faults that change the flash or the configuration and ignores the other kinds,
// which Execute handles. ram_ is not reloaded, so a disk whose system block was just erased goes
// on with its loaded zones until the next Reload.
void DeviceModel::ApplyStateFault(FaultKind kind, const Command& c) {
    int bank = 0, block = 0;
    switch (kind) {
        case FaultKind::EraseSystem:
        case FaultKind::EraseSystemNoTemp: {
            int system = -1, temp = -1;
            FindSystemBlocks(&system, &temp);
            if (system >= 0) {
                // The data goes, the marker stays: the block is still found, but reads erased.
                uint8_t spare[kSpareSize];
                // The spare bytes must be read before the erase, as they hold the marker that is
                // written back below.
                ReadPage(0, system, cfg_.MarkPage(), nullptr, spare);
                EraseBlock(0, system);
                uint8_t raw[kRawPage];
                std::memset(raw, 0xFF, 512);
                std::memcpy(raw + 512, spare, kSpareSize);
                flash_.Write(PageOffset(0, system, cfg_.MarkPage()), raw, sizeof raw);
            }
            // The copy loses its marker as well. A second-generation Reload then finds an erased
            // system block and nothing to fall back on, and leaves the disk unformatted.
            if (kind == FaultKind::EraseSystemNoTemp && temp >= 0) EraseBlock(0, temp);
            break;
        }
        case FaultKind::Bad:
            if (AddressedBlock(c, cfg_.gen, &bank, &block) && ValidBlock(bank, block))
                cfg_.factoryBad.insert({bank, block});
            break;
        case FaultKind::Weak:
            if (AddressedBlock(c, cfg_.gen, &bank, &block) && ValidBlock(bank, block))
                cfg_.weak.insert({bank, block});
            break;
        case FaultKind::EraseBlock:
            if (AddressedBlock(c, cfg_.gen, &bank, &block) && ValidBlock(bank, block)) EraseBlock(bank, block);
            break;
        default:
            break;
    }
}

// ---- command decoder -------------------------------------------------------------------

CommandId DeviceModel::Identify(const uint8_t* cdb) const {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", cdb[0]);
    switch (cdb[0]) {
        case 0x12:
            return {"inquiry", hex};
        case 0x28:
            return {"read10", hex};
        case 0x2A:
            return {"write10", hex};
        case 0x25:
            return {"read-capacity", hex};
        case 0x5A:
            return {"mode-sense", hex};
        case 0xF0:
            return {"status-text", hex};
    }
    if (cfg_.gen == Generation::K402) {
        // All four signature bytes must follow the opcode. Without them the command is unknown and
        // fails as an invalid opcode.
        if (cdb[0] != 0xF1 || std::memcmp(cdb + 1, kVendorSignature, 4) != 0) return {"unknown", hex};
        std::snprintf(hex, sizeof hex, "F1.%02X", cdb[5]);
        static const char* const names[] = {
            nullptr,       "mem-status", "bad-mark",    "write-block",  "read-block", "end-format",
            "erase",       "is-wp",      "unlock",      "check-disk",   "set-led",    "read-zone",
            "write-zone",  "read-spare", "write-spare", "change-media", "lock-mode",  "lock",
            "vendor-data", "wp-on",      "wp-off",      "full-check"};
        // The table is indexed by the sub-operation itself, so 0x0D gives read-spare. The lower
        // bound keeps the null entry at 0 from becoming a name.
        if (cdb[5] >= 1 && cdb[5] <= 0x15) return {names[cdb[5]], hex};
        if (cdb[5] == 0x19) return {"high-speed", hex};
        if (cdb[5] == 0xE3) return {"e3", hex};
        if (cdb[5] == 0xE4) return {"e4", hex};
        return {"unknown", hex};
    }
    switch (cdb[0]) {
        case 0xF1:
            return {cdb[1] == 0x04 ? "mem-status" : "unknown", hex};
        case 0xF2:
            return {"bad-mark", hex};
        case 0xF3:
            return {"write-block", hex};
        case 0xF4:
            return {"read-block", hex};
        case 0xF5:
            return {"end-format", hex};
        case 0xF6:
            return {"set-bad", hex};
        case 0xF8:
            return {"unlock", hex};
        case 0xFE:
            return {"lock-mode", hex};
        case 0xFF:
            return {"change-media", hex};
    }
    return {"unknown", hex};
}

// What each command moves: direction and the byte count the device expects.
namespace {
// A caller that states no direction is accepted for every command; a stated direction must match.
bool DirAllows(Dir given, Dir wanted) {
    return given == Dir::Unspecified || given == wanted;
}
}  // namespace

// Runs one command from start to finish. State faults act first, then a timeout or failure ends
// the command before Dispatch, and faults that change the answer are applied to the bytes Dispatch
// produced. A command that Dispatch refuses returns its sense and skips the answer faults.
Reply DeviceModel::Execute(const Command& in) {
    Command c = in;
    if (c.cdbLength < 0) c.cdbLength = 0;
    if (c.cdbLength > 16) c.cdbLength = 16;
    // The decoders read fixed positions whatever the stated length, so the bytes past a short
    // command must be zero and not leftovers.
    std::memset(c.cdb + c.cdbLength, 0, 16 - c.cdbLength);
    if (cfg_.hostileSeed) ++ram_.commands;  // only the hostile answers need it; spares a write per command
    CommandId id = Identify(c.cdb);
    // A disk with this seed never reaches the armed faults or the normal decoder.
    if (cfg_.hostileSeed) return Hostile(c, id);

    Reply reply;
    std::vector<FaultKind> fired;
    if (faults_) fired = faults_->Hit(id.name, id.hex);
    auto has = [&](FaultKind k) { return std::find(fired.begin(), fired.end(), k) != fired.end(); };
    if (!fired.empty()) reply.fault = FaultKindName(fired.front());
    // What happens to the flash happens even when the command then fails: a device may erase
    // a block and fail to finish with it.
    for (FaultKind k : fired)
        ApplyStateFault(k, c);
    // Tested before Fail, so a timeout wins when both fire. In either case the command itself is
    // not carried out.
    if (has(FaultKind::Timeout)) {
        reply.outcome = Outcome::Timeout;
        return reply;
    }
    if (has(FaultKind::Fail)) {
        reply.outcome = Outcome::CheckCondition;
        reply.senseKey = kHardware.key;
        reply.asc = kHardware.asc;
        return reply;
    }
    patchZones9_ = has(FaultKind::Zones9);
    patchSerial255_ = has(FaultKind::Serial255);

    std::vector<uint8_t> out;
    Result r = Dispatch(c, id, out);
    patchZones9_ = patchSerial255_ = false;
    if (!r.ok) {
        reply.outcome = Outcome::CheckCondition;
        reply.senseKey = r.sense.key;
        reply.asc = r.sense.asc;
        return reply;
    }
    if (out.empty() && c.dir == Dir::Out) reply.delivered = c.length;  // the device took it all
    if (!out.empty()) {
        if (has(FaultKind::Banks0) && id.name == "mem-status") out[0] = 0;
        if (has(FaultKind::Banks9) && id.name == "mem-status") out[0] = 9;
        // The two generations report pages per block at different places, byte 3 in the first and
        // byte 2 in the second.
        if (has(FaultKind::Pages0) && id.name == "mem-status") out[cfg_.gen == Generation::K401 ? 3 : 2] = 0;
        if (has(FaultKind::RevisionLow)) {
            if (id.name == "status-text") std::memcpy(out.data(), "0.90", 4);
            if (id.name == "inquiry" && out.size() >= 36) std::memcpy(out.data() + 32, "0.90", 4);
        }
        if (has(FaultKind::Corrupt)) {
            // Front, middle and end are changed with different masks, so the changes never cancel
            // out. Even a reply of one byte, which takes all three, is altered by 0xFF ^ 0x5A ^
            // 0x81 = 0x24.
            out[0] ^= 0xFF;
            out[out.size() / 2] ^= 0x5A;
            out.back() ^= 0x81;
        }
        // The reply is cut to the caller's buffer first and halved after that, rounding down: 36
        // bytes become 18, and a single byte becomes none.
        size_t n = std::min<size_t>(out.size(), c.length);
        if (has(FaultKind::Short)) n /= 2;
        if (c.data && n) std::memcpy(c.data, out.data(), n);
        reply.delivered = static_cast<uint32_t>(n);
    }
    return reply;
}

DeviceModel::Result DeviceModel::Dispatch(const Command& c, const CommandId& id, std::vector<uint8_t>& out) {
    if (id.name == "unknown") return Result::Fail(kInvalidOpcode);
    switch (c.cdb[0]) {
        case 0x12:
        case 0x28:
        case 0x2A:
        case 0x25:
        case 0x5A:
            return Standard(c, out);
        case 0xF0:
            if (!DirAllows(c.dir, Dir::In)) return Result::Fail(kInvalidField);
            out.assign(cfg_.revision.begin(), cfg_.revision.end());
            out.resize(4, ' ');
            return Result::Good();
    }
    return cfg_.gen == Generation::K402 ? Vendor402(c, out) : Vendor401(c, out);
}

DeviceModel::Result DeviceModel::Standard(const Command& c, std::vector<uint8_t>& out) {
    const uint8_t* d = c.cdb;
    // Addresses in these commands count from the start of the unit's current view, not from the
    // start of the disk.
    UnitView v = View(c.unit);
    switch (d[0]) {
        case 0x12: {
            if (!DirAllows(c.dir, Dir::In)) return Result::Fail(kInvalidField);
            out.assign(36, 0);
            // The present test must come first: without it a unit number with no zone would be
            // used as an index. Inquiry itself still answers for such a unit.
            bool cdrom = v.present && ram_.zones[c.unit].type == 3;
            out[0] = static_cast<uint8_t>(cdrom ? 5 : cfg_.inquiryType);
            out[1] = 0x80;  // removable
            out[2] = 2;
            out[3] = 2;
            out[4] = 31;
            std::string vendor = cfg_.vendor, product = cfg_.product, rev = cfg_.revision;
            vendor.resize(8, ' ');
            product.resize(16, ' ');
            rev.resize(4, ' ');
            std::memcpy(&out[8], vendor.data(), 8);
            std::memcpy(&out[16], product.data(), 16);
            std::memcpy(&out[32], rev.data(), 4);
            // Byte 4 is the space the host offers; a smaller value cuts the answer and 0 leaves it
            // empty.
            out.resize(std::min<size_t>(36, d[4]));
            return Result::Good();
        }
        case 0x25:
            if (!DirAllows(c.dir, Dir::In)) return Result::Fail(kInvalidField);
            if (!v.present) return Result::Fail(kNoUnit);
            if (v.count == 0) return Result::Fail(kNoMedium);
            out.assign(8, 0);
            // The command reports the last sector's address and not the count, so 31680 sectors
            // give 31679. The empty unit was refused above, where the subtraction would wrap.
            PutBe32(&out[0], v.count - 1);
            PutBe32(&out[4], 512);
            ram_.mediaChanged[c.unit] = 0;
            return Result::Good();
        case 0x5A: {
            if (!DirAllows(c.dir, Dir::In)) return Result::Fail(kInvalidField);
            out.assign(8, 0);
            out[1] = 6;
            // The top bit of byte 3 tells the host that the medium is write-protected. It is set
            // for the whole disk's protection as well as for a unit that is read-only by itself,
            // such as a locked security zone.
            if (EffectiveWriteProtect() || (v.present && v.readOnly)) out[3] = 0x80;
            out.resize(std::min<size_t>(8, Be16(d + 7)));
            return Result::Good();
        }
        case 0x28:
        case 0x2A: {
            bool write = d[0] == 0x2A;
            uint32_t lba = Be32(d + 2), count = Be16(d + 7);
            if (!DirAllows(c.dir, write ? Dir::Out : Dir::In)) return Result::Fail(kInvalidField);
            if (!v.present) return Result::Fail(kNoUnit);
            if (v.count == 0) return Result::Fail(kNoMedium);
            // Added in 64 bits, as sector 0xFFFFFFFF plus a count of 1 would wrap to 0 in 32 bits
            // and pass the test.
            if (static_cast<uint64_t>(lba) + count > v.count) return Result::Fail(kOutOfRange);
            if (!write) {
                out.resize(count * 512u);
                if (!sectors_.Read((v.start + lba) * 512, out.data(), out.size()))
                    return Result::Fail(kHardware);
                return Result::Good();
            }
            // The buffer must match the sector count exactly. A count of 0 is a valid write that
            // needs no buffer.
            if (c.length != count * 512u || (count && !c.data)) return Result::Fail(kInvalidField);
            if (v.readOnly || EffectiveWriteProtect()) return Result::Fail(kProtected);
            if (!sectors_.Write((v.start + lba) * 512, c.data, c.length)) return Result::Fail(kWriteError);
            return Result::Good();
        }
    }
    return Result::Fail(kInvalidOpcode);
}

DeviceModel::Result DeviceModel::Vendor402(const Command& c, std::vector<uint8_t>& out) {
    const uint8_t* d = c.cdb;
    int bank = d[6], block = Be16(d + 7);
    bool third = cfg_.ThirdGeneration();
    // Each page travels in a slot of this size: the data first, the spare bytes from byte 512.
    // Before the third generation, vendor bytes follow at 528. The rest of the slot reads as zero.
    size_t slot = third ? 1024 : 576;
    // Checks the direction and sizes the reply with zeros in one step, so it must run before
    // anything is stored in out.
    auto in = [&](size_t n) { return DirAllows(c.dir, Dir::In) ? (out.assign(n, 0), true) : false; };
    auto none = [&]() { return DirAllows(c.dir, Dir::None); };
    // The zone comes from a single command byte and so cannot be negative. This test is what keeps
    // the indexes into the lock and media arrays within the loaded zones.
    auto zoneOk = [&](int zone) { return zone < ram_.zoneCount; };
    switch (d[5]) {
        case 0x01:  // memory status
            if (!in(third ? 4 : 11)) return Result::Fail(kInvalidField);
            out[0] = static_cast<uint8_t>(cfg_.banks);
            out[1] = static_cast<uint8_t>(cfg_.flashType);
            // Sizes are sent in units that fit a byte: 32 pages are sent as 2, and 1024 blocks as
            // 4. The third generation reports the size of bank 0 alone.
            out[2] = static_cast<uint8_t>(cfg_.pagesPerBlock / 16);
            for (int i = 0; i < (third ? 1 : cfg_.banks); ++i)
                out[3 + i] = static_cast<uint8_t>(cfg_.BlocksInBank(i) / 256);
            return Result::Good();
        case 0x02: {  // bad-block marks, one byte per block
            int count = d[11];
            // The range may not run past the end of its bank, so a host has to ask for each bank
            // separately.
            if (!ValidBlock(bank, block) || block + count > cfg_.BlocksInBank(bank))
                return Result::Fail(kInvalidField);
            if (!in(count)) return Result::Fail(kInvalidField);
            for (int i = 0; i < count; ++i)
                out[i] = IsBad(bank, block + i) ? 1 : 0;
            return Result::Good();
        }
        case 0x03:
        case 0x04: {  // physical pages with their spare bytes, one slot per page
            int first = d[9], count = d[11];
            bool write = d[5] == 0x03;
            // With 32 pages per block, 2 pages from page 30 are accepted and 3 are refused. A
            // count of 0 is refused too.
            if (!ValidBlock(bank, block) || count == 0 || first + count > cfg_.pagesPerBlock)
                return Result::Fail(kInvalidField);
            if (!write) {
                if (!in(count * slot)) return Result::Fail(kInvalidField);
                for (int i = 0; i < count; ++i) {
                    uint8_t* s = &out[i * slot];
                    if (!ReadPage(bank, block, first + i, s, s + 512)) return Result::Fail(kHardware);
                    if (!third) VendorBytes(s + 528, 0x0E10, 16);
                }
                return Result::Good();
            }
            if (!DirAllows(c.dir, Dir::Out) || c.length != count * slot || !c.data)
                return Result::Fail(kInvalidField);
            // Pages are programmed one by one. When one fails, those before it stay programmed,
            // and on a strict disk the block must be erased before another try.
            for (int i = 0; i < count; ++i) {
                const uint8_t* s = c.data + i * slot;
                if (!ProgramPage(bank, block, first + i, s, s + 512)) return Result::Fail(kWriteError);
            }
            return Result::Good();
        }
        case 0x05:  // end of format: reload the configuration, relock
            if (!none()) return Result::Fail(kInvalidField);
            std::memset(ram_.locks, 1, sizeof ram_.locks);
            std::memset(ram_.mediaChanged, 1, sizeof ram_.mediaChanged);
            Reload();
            return Result::Good();
        case 0x06:
            if (!ValidBlock(bank, block) || !none()) return Result::Fail(kInvalidField);
            // A bad mark does not stop the erase and is wiped by it. Only a factory-bad block
            // fails here.
            return EraseBlock(bank, block) ? Result::Good() : Result::Fail(kEraseError);
        case 0x07:
            if (!in(1)) return Result::Fail(kInvalidField);
            out[0] = EffectiveWriteProtect() ? 1 : 0;
            return Result::Good();
        case 0x08:
        case 0x11:
            if (!zoneOk(d[6]) || !none()) return Result::Fail(kInvalidField);
            // Only the flag changes; View picks it up at the next standard command and shows the
            // front area or the part behind it.
            ram_.locks[d[6]] = d[5] == 0x11 ? 1 : 0;
            return Result::Good();
        case 0x09:
            if (!none()) return Result::Fail(kInvalidField);
            return CheckDisk() ? Result::Good() : Result::Fail(kHardware);
        case 0x0A:
            if (!none()) return Result::Fail(kInvalidField);
            ram_.led[0] = d[6];
            ram_.led[1] = d[7];
            return Result::Good();
        case 0x0B:
        case 0x0C: {  // absolute sectors, whatever the lock state: the host formats through them
            uint32_t lba = Be32(d + 6), count = Be16(d + 10);
            bool write = d[5] == 0x0C;
            // Checked against the whole disk's capacity and not a unit's view. Addresses here
            // count from the start of the disk, and the command's unit plays no part.
            if (static_cast<uint64_t>(lba) + count > ram_.capacity) return Result::Fail(kOutOfRange);
            if (!write) {
                if (!in(count * 512u)) return Result::Fail(kInvalidField);
                if (!sectors_.Read(static_cast<uint64_t>(lba) * 512, out.data(), out.size()))
                    return Result::Fail(kHardware);
                return Result::Good();
            }
            if (!DirAllows(c.dir, Dir::Out) || c.length != count * 512u || (count && !c.data))
                return Result::Fail(kInvalidField);
            // Locks and read-only zones are ignored on this path, but write protection of the
            // whole disk still holds.
            if (EffectiveWriteProtect()) return Result::Fail(kProtected);
            if (!sectors_.Write(static_cast<uint64_t>(lba) * 512, c.data, c.length))
                return Result::Fail(kWriteError);
            return Result::Good();
        }
        case 0x0D:
        case 0x0E: {
            int page = d[9];
            if (!ValidBlock(bank, block) || page >= cfg_.pagesPerBlock) return Result::Fail(kInvalidField);
            if (d[5] == 0x0D) {
                if (!in(kSpareSize)) return Result::Fail(kInvalidField);
                return ReadPage(bank, block, page, nullptr, out.data()) ? Result::Good()
                                                                        : Result::Fail(kHardware);
            }
            if (!DirAllows(c.dir, Dir::Out) || c.length != kSpareSize || !c.data)
                return Result::Fail(kInvalidField);
            // Only the spare half must still be erased on a strict disk, so this works on a page
            // whose data was programmed before.
            return ProgramPage(bank, block, page, nullptr, c.data) ? Result::Good()
                                                                   : Result::Fail(kWriteError);
        }
        case 0x0F:
            if (!zoneOk(d[6]) || !none()) return Result::Fail(kInvalidField);
            ram_.mediaChanged[d[6]] = 1;
            return Result::Good();
        case 0x10:
            if (!zoneOk(d[6]) || !in(1)) return Result::Fail(kInvalidField);
            out[0] = ram_.locks[d[6]];
            return Result::Good();
        case 0x12:
            if (!in(16)) return Result::Fail(kInvalidField);
            // Bytes 6 to 9 of the command come back as the first four bytes of the reply, so the
            // answer changes with the question.
            VendorBytes(out.data(), Be16(d + 6), Be16(d + 8));
            return Result::Good();
        case 0x13:
        case 0x14:
            if (!none()) return Result::Fail(kInvalidField);
            ram_.swWriteProtect = d[5] == 0x13;
            return Result::Good();
        case 0x15: {  // the firmware's own surface test of one block
            if (!ValidBlock(bank, block) || !none()) return Result::Fail(kInvalidField);
            // A block that is already bad must be left alone, because the erase below would wipe
            // its mark.
            if (IsBad(bank, block)) return Result::Good();
            std::vector<uint8_t> page(512), back(512);
            bool good = EraseBlock(bank, block);
            for (int p = 0; good && p < cfg_.pagesPerBlock; ++p) {
                // The test pattern repeats bytes 9 and 10 of the command: 0x55 and 0xAA fill the
                // page with 55 AA 55 AA.
                for (int i = 0; i < 512; ++i)
                    page[i] = d[9 + (i & 1)];
                // Reading back is what finds a weak block: programming it reports success, but one
                // bit differs. Each page is tested, so a block that is weak only at its end is
                // caught as well.
                good = ProgramPage(bank, block, p, page.data(), nullptr) &&
                       ReadPage(bank, block, p, back.data(), nullptr) && back == page;
            }
            // A good block is left erased and loses what it held. The command succeeds either way,
            // so the host learns the result only by asking for the bad-block marks afterwards.
            if (good)
                EraseBlock(bank, block);
            else
                MarkBad(bank, block);
            return Result::Good();
        }
        case 0x19:
            if (!third) return Result::Fail(kInvalidOpcode);
            if (!in(1)) return Result::Fail(kInvalidField);
            out[0] = cfg_.highSpeed ? 0 : 1;
            return Result::Good();
        case 0xE3:
        case 0xE4:
            return none() ? Result::Good() : Result::Fail(kInvalidField);
    }
    return Result::Fail(kInvalidOpcode);
}

DeviceModel::Result DeviceModel::Vendor401(const Command& c, std::vector<uint8_t>& out) {
    const uint8_t* d = c.cdb;
    int bank = d[1], block = Be16(d + 2);
    auto in = [&](size_t n) { return DirAllows(c.dir, Dir::In) ? (out.assign(n, 0), true) : false; };
    auto none = [&]() { return DirAllows(c.dir, Dir::None); };
    size_t blockBytes = static_cast<size_t>(cfg_.BlockSize());
    switch (d[0]) {
        case 0xF1:
            if (!in(4)) return Result::Fail(kInvalidField);
            out[0] = static_cast<uint8_t>(cfg_.banks);
            out[1] = static_cast<uint8_t>(cfg_.BlocksInBank(0) / 256);
            // Pages are sent as they are here, 32 as 32, while the second generation divides by
            // 16. Byte 2 stays zero.
            out[3] = static_cast<uint8_t>(cfg_.pagesPerBlock);
            return Result::Good();
        case 0xF2: {
            int count = d[6];
            if (!ValidBlock(bank, block) || block + count > cfg_.BlocksInBank(bank) || !in(count))
                return Result::Fail(kInvalidField);
            for (int i = 0; i < count; ++i)
                out[i] = IsBad(bank, block + i) ? 1 : 0;
            return Result::Good();
        }
        case 0xF3: {  // the whole block; the firmware erases it first
            if (!ValidBlock(bank, block) || !DirAllows(c.dir, Dir::Out) || c.length != blockBytes || !c.data)
                return Result::Fail(kInvalidField);
            // The mark must be tested before the erase, which would remove it and make the bad
            // block look good.
            if (IsBad(bank, block) || !EraseBlock(bank, block)) return Result::Fail(kWriteError);
            // No spare bytes are programmed, so they stay erased and the block goes on counting as
            // good. If a page fails, the block's old content is already gone.
            for (int p = 0; p < cfg_.pagesPerBlock; ++p)
                if (!ProgramPage(bank, block, p, c.data + p * 512, nullptr)) return Result::Fail(kWriteError);
            return Result::Good();
        }
        case 0xF4:
            if (!ValidBlock(bank, block) || !in(blockBytes)) return Result::Fail(kInvalidField);
            for (int p = 0; p < cfg_.pagesPerBlock; ++p)
                if (!ReadPage(bank, block, p, &out[p * 512], nullptr)) return Result::Fail(kHardware);
            return Result::Good();
        case 0xF5:
            if (!none()) return Result::Fail(kInvalidField);
            // Relocks before reloading, as Reload leaves the locks alone; an unlocked security
            // zone is closed again after a format.
            std::memset(ram_.locks, 1, sizeof ram_.locks);
            std::memset(ram_.mediaChanged, 1, sizeof ram_.mediaChanged);
            Reload();
            return Result::Good();
        case 0xF6:
            if (!ValidBlock(bank, block) || !none()) return Result::Fail(kInvalidField);
            // Wipes the block as well as marking it. The command succeeds even for a factory-bad
            // block, which is left unchanged.
            MarkBad(bank, block);
            return Result::Good();
        case 0xF8:
            if (!none()) return Result::Fail(kInvalidField);
            // This generation has one zone, so the command names none. End-format or a power-on
            // locks it again.
            ram_.locks[0] = 0;
            return Result::Good();
        case 0xFE:
            if (!in(1)) return Result::Fail(kInvalidField);
            out[0] = ram_.locks[0];
            return Result::Good();
        case 0xFF:
            if (!none()) return Result::Fail(kInvalidField);
            ram_.mediaChanged[0] = 1;
            return Result::Good();
    }
    return Result::Fail(kInvalidOpcode);
}

}  // namespace qvsim
