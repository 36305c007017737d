// A simulated disk in memory and helpers that build command blocks the way the host
// sends them, for the model's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "DeviceModel.h"

namespace qvsim {

// The model is declared last, so it is destroyed before the configuration, stores and fault plan
// it was built with.
struct MemDisk {
    DiskConfig cfg;
    RamState ram;
    // Erased flash reads as 0xFF, while the sectors start from zero.
    MemoryStore flash{0xFF};
    MemoryStore sectors{0x00};
    FaultPlan plan;
    std::unique_ptr<DeviceModel> model;

    explicit MemDisk(const DiskConfig& c) : cfg(c) {
        model.reset(new DeviceModel(cfg, ram, flash, sectors, &plan));
    }
    DeviceModel& operator*() { return *model; }
    DeviceModel* operator->() { return model.get(); }
};

// Fields without a parameter keep the defaults of DiskConfig; callers set letters or serial on the
// result.
inline DiskConfig Config(Generation gen, const char* revision, int pagesPerBlock = 32, int flashType = 0) {
    DiskConfig c;
    c.gen = gen;
    c.revision = revision;
    c.pagesPerBlock = pagesPerBlock;
    c.flashType = flashType;
    return c;
}

// A second-generation vendor command block: F1 "WEND", sub-operation, parameters from byte 6.
inline std::vector<uint8_t> V(uint8_t sub, std::initializer_list<uint8_t> params = {}) {
    std::vector<uint8_t> cdb = {0xF1, 'W', 'E', 'N', 'D', sub};
    cdb.insert(cdb.end(), params.begin(), params.end());
    return cdb;
}

// A negative cdbLength means the full 16 bytes, while 0 is passed on as a length of zero.
inline Reply Send(DeviceModel& m, const std::vector<uint8_t>& cdb, Dir dir = Dir::None, void* data = nullptr,
                  uint32_t length = 0, int unit = 0, int cdbLength = -1) {
    Command c;
    std::memcpy(c.cdb, cdb.data(), std::min<size_t>(cdb.size(), 16));
    c.cdbLength = cdbLength >= 0 ? cdbLength : 16;
    c.dir = dir;
    c.data = static_cast<uint8_t*>(data);
    c.length = length;
    c.unit = unit;
    return m.Execute(c);
}

// Numbers go high byte first: sector 100, count 2 gives 28 00 00 00 00 64 00 00 02 00. Another op
// reuses the same layout.
inline std::vector<uint8_t> Read10(uint32_t lba, uint16_t count, uint8_t op = 0x28) {
    return {op,           0, uint8_t(lba >> 24),  uint8_t(lba >> 16), uint8_t(lba >> 8),
            uint8_t(lba), 0, uint8_t(count >> 8), uint8_t(count),     0};
}

// Puts the sector in bytes 6 to 9 and the count in bytes 10 and 11, high byte first.
inline std::vector<uint8_t> ZoneIo(uint8_t sub, uint32_t lba, uint16_t count) {
    return V(sub, {uint8_t(lba >> 24), uint8_t(lba >> 16), uint8_t(lba >> 8), uint8_t(lba),
                   uint8_t(count >> 8), uint8_t(count)});
}

// The bank is byte 6 and the block bytes 7 and 8, so block 300 becomes 01 2C. Byte 10 stays zero;
// b9 and b11 are named after their positions.
inline std::vector<uint8_t> BlockCmd(uint8_t sub, int bank, int block, uint8_t b9 = 0, uint8_t b11 = 0) {
    return V(sub, {uint8_t(bank), uint8_t(block >> 8), uint8_t(block), b9, 0, b11});
}

}  // namespace qvsim
