// What the device keeps in RAM and loses when it is unplugged: lock bits, the software
// write-protect flag, LEDs, media-changed flags, and the configuration it loaded from
// its system block at power-on, at EndFormat and at reset.
#pragma once

#include <cstdint>
#include <string>

namespace qvsim {

struct LoadedZone {
    uint8_t type = 0;
    uint32_t frontBlocks = 0;
    uint32_t sizeBlocks = 0;  // front area included
};

struct RamState {
    bool powered = false;  // false until the first power-on loads the configuration
    uint8_t locks[8] = {};
    bool swWriteProtect = false;
    uint8_t led[2] = {};
    uint8_t mediaChanged[8] = {};

    // Loaded configuration.
    bool formatted = false;
    int systemBlock = -1, tempBlock = -1;
    uint32_t capacity = 0;  // sectors
    uint8_t wpMode = 0;     // 1 = software protection
    int zoneCount = 0;
    LoadedZone zones[8];
    uint32_t userSectors = 0;  // first generation: the security zone's main volume

    uint32_t commands = 0;  // hostile-mode commands so far; seeds the hostile answers
    uint32_t powerOns = 0;  // power-ons so far (replugs, resets): tells a test whether a reset happened

    std::string Format() const;
    bool Parse(const std::string& text);
};

}  // namespace qvsim
