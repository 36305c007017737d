// The device side of a Quarvel disk: its flash array, its bad blocks, its system
// blocks, the zones it presents as logical units, and the command decoder of both
// controller generations. Pure logic: storage comes in through IByteStore, the
// fronts bring commands in as Command records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ByteStore.h"
#include "DiskConfig.h"
#include "FaultPlan.h"
#include "InfoBlockLayout.h"
#include "RamState.h"
#include "SimTypes.h"
#include "SystemBlockSearch.h"

namespace qvsim {

constexpr uint8_t kSystemMarker = kSystemBlockMarker;
constexpr uint8_t kTempMarker = kTempSystemBlockMarker;
constexpr int kSpareSize = 16;
constexpr int kRawPage = 512 + kSpareSize;

struct UnitView {
    bool present = false;
    uint64_t start = 0;  // absolute sector
    uint32_t count = 0;
    bool readOnly = false;
};

struct CommandId {
    std::string name;  // as fault selectors and the log name it
    std::string hex;   // "F1.03" for second-generation vendor commands, else the opcode
};

class DeviceModel {
public:
    DeviceModel(DiskConfig& config, RamState& ram, IByteStore& flash, IByteStore& sectors,
                FaultPlan* faults = nullptr);

    Reply Execute(const Command& command);
    CommandId Identify(const uint8_t* cdb) const;

    // Unplug and plug in again: RAM state reset, configuration reloaded.
    void PowerOn();
    // The device's own check disk (second generation command 0x09); for a first
    // generation disk the factory's low-level format, which no command reaches.
    bool CheckDisk();

    UnitView View(int unit) const;
    // The whole zone, front area included, in absolute sectors.
    bool ZoneExtent(int zone, uint64_t* start, uint32_t* count) const;
    bool ReadSectors(uint64_t sector, uint32_t count, uint8_t* out) {
        return sectors_.Read(sector * 512, out, count * 512u);
    }
    bool WriteSectors(uint64_t sector, uint32_t count, const uint8_t* in) {
        return sectors_.Write(sector * 512, in, count * 512u);
    }

    // Raw flash access, without the rules of the command path.
    bool ReadPage(int bank, int block, int page, uint8_t* data, uint8_t* spare);
    // Puts the page's data and spare bytes (null: left as they are) as given, erased or not.
    bool WritePage(int bank, int block, int page, const uint8_t* data, const uint8_t* spare);
    bool IsBad(int bank, int block);
    bool EffectiveWriteProtect() const;
    // Finds the system and temporary blocks the way the firmware does.
    void FindSystemBlocks(int* system, int* temp);

private:
    struct Result;
    Result Dispatch(const Command& c, const CommandId& id, std::vector<uint8_t>& out);
    Result Vendor402(const Command& c, std::vector<uint8_t>& out);
    Result Vendor401(const Command& c, std::vector<uint8_t>& out);
    Result Standard(const Command& c, std::vector<uint8_t>& out);
    Reply Hostile(const Command& c, const CommandId& id);

    void Reload();
    bool ValidBlock(int bank, int block) const;
    uint64_t PageOffset(int bank, int block, int page) const;
    bool ProgramPage(int bank, int block, int page, const uint8_t* data, const uint8_t* spare);
    bool EraseBlock(int bank, int block);
    void MarkBad(int bank, int block);
    bool ReadInfoBlock(int block, std::vector<uint8_t>* info);
    bool WriteSystemBlock(int block, const DeviceInfoBlock& info, uint8_t marker);
    void ApplyStateFault(FaultKind kind, const Command& c);
    void PatchPage(int bank, int block, int page, uint8_t* data);
    void VendorBytes(uint8_t* out16, uint16_t a, uint16_t b) const;
    uint64_t ZoneStart(int zone) const;

    DiskConfig& cfg_;
    RamState& ram_;
    IByteStore& flash_;
    IByteStore& sectors_;
    FaultPlan* faults_;
    bool patchZones9_ = false, patchSerial255_ = false;
};

}  // namespace qvsim
