// Shared vocabulary of the simulated disk: a command as it reaches the device and
// what the device answers. The fronts translate their system's request records into
// these, so that the model never sees a Windows structure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qvsim {

enum class Dir { None, In, Out, Unspecified };

struct Command {
    uint8_t cdb[16] = {};  // bytes beyond cdbLength are zero, as the device never received them
    int cdbLength = 0;
    Dir dir = Dir::None;
    int unit = 0;  // logical unit = zone number
    uint8_t* data = nullptr;
    uint32_t length = 0;  // requested transfer length
    long timeout = -1;    // seconds, as the NT request carries it; -1 where the request has none
};

enum class Outcome { Good, CheckCondition, Timeout };

struct Reply {
    Outcome outcome = Outcome::Good;
    uint32_t delivered = 0;
    uint8_t senseKey = 0, asc = 0, ascq = 0;
    std::string fault;  // the kind of the fault that fired on this command, if any

    bool Ok() const { return outcome == Outcome::Good; }
    // Fixed-format sense data (18 bytes) for the fronts that hand sense back.
    void FillSense(uint8_t* out, size_t size) const;
};

inline uint16_t Be16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
inline uint32_t Be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}
inline void PutBe16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void PutBe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

std::string HexBytes(const uint8_t* p, size_t n);

}  // namespace qvsim
