// A device that answers like a stranger's gadget might: every command gets a reply
// that looks plausible (counts, markers, texts in the right places) but holds random
// values and random lengths. The seed and the command counter make each run repeatable.
#include <algorithm>
#include <cstring>

#include "DeviceModel.h"

namespace qvsim {

namespace {
// A SplitMix64 generator whose whole state is one 64-bit number, so equal seeds give equal
// sequences. Adding, removing or reordering a draw changes the later values of the same reply.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t Next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. For n = 0 it returns 0 without drawing, which avoids a division by zero.
    uint32_t Below(uint32_t n) { return n ? static_cast<uint32_t>(Next() % n) : 0; }
    bool Chance(int percent) { return Below(100) < static_cast<uint32_t>(percent); }
    uint8_t Byte() { return static_cast<uint8_t>(Next()); }
    template <size_t N>
    uint8_t Pick(const uint8_t (&v)[N]) {
        return v[Below(N)];
    }

private:
    uint64_t s_;
};

// In about 80 of 100 cases writes at most 4 characters, without a terminator, and leaves the rest
// of the buffer as it was; otherwise fills all n bytes at random.
void RandomText(Rng& r, uint8_t* p, size_t n) {
    static const char texts[][5] = {"2.10", "1.00", "0.90", "3.10", "2.23",
                                    "9.99", "x.yz", "    ", "2.02", "3.01"};
    if (r.Chance(80))
        std::memcpy(p, texts[r.Below(10)], std::min<size_t>(n, 4));
    else
        for (size_t i = 0; i < n; ++i)
            p[i] = r.Byte();
}

// Plants believable information-block fields into a block image at offset base.
void PlantInfo(Rng& r, uint8_t* p, size_t n, size_t base) {
    // Offsets count from the start of the information block, and those outside this piece are
    // dropped. With base 512 and n 512, offset 520 lands in p[8] and offset 100 nowhere.
    auto put = [&](size_t at, uint8_t v) {
        if (at >= base && at - base < n) p[at - base] = v;
    };
    static const char* const sigs[] = {"SBLK", "SB02", "SB03", "SB23"};
    const char* sig = sigs[r.Below(4)];
    for (size_t i = 0; i < 4; ++i)
        put(InfoK402::kSignature + i, static_cast<uint8_t>(sig[i]));
    static const uint8_t counts[] = {0, 1, 2, 8, 9, 255};
    put(InfoK402::kZoneCount, r.Pick(counts));
    static const uint8_t lengths[] = {0, 2, 18, 127, 200, 255};
    put(InfoK402::kSerialLength, r.Pick(lengths));
    // Planted whatever the disk's generation, so a block can carry the length fields of both
    // layouts.
    put(InfoK401::kSerialLength2, r.Pick(lengths));
    if (r.Chance(30))
        for (size_t i = 0; i < InfoK402::kValiditySize; ++i)
            put(InfoK402::kValidity + i, 0xFF);
    static const uint8_t types[] = {0, 1, 2, 3, 7};
    for (int z = 0; z < 8; ++z)
        put(DeviceInfoBlock::ZoneEntry(z) + InfoK402::kZoneType, r.Pick(types));
}
}  // namespace

Reply DeviceModel::Hostile(const Command& c, const CommandId& id) {
    // The seed fills the upper half and the command counter is mixed in, so the same seed at the
    // same count repeats the reply exactly, while another count gives another sequence.
    Rng r((static_cast<uint64_t>(cfg_.hostileSeed) << 32) ^ ram_.commands * 0x100000001B3ull);
    Reply reply;
    reply.fault = "hostile";
    // About 12 in 100 commands fail here, before the caller's buffer is touched. The mask keeps
    // the sense key within its 4 bits.
    if (r.Chance(12)) {
        reply.outcome = Outcome::CheckCondition;
        reply.senseKey = r.Byte() & 0x0F;
        reply.asc = r.Byte();
        return reply;
    }
    // An unspecified direction counts as a read when a length is given. Past the next test the
    // length is at least 1, which the unguarded writes to p[0] below depend on.
    bool in = c.dir == Dir::In || (c.dir == Dir::Unspecified && c.length > 0);
    if (!in || !c.data || c.length == 0) return reply;

    // The length: mostly all that was asked for, sometimes less, sometimes nothing.
    uint32_t n = c.length;
    // Of ten equal cases one delivers nothing, one 0 to all bytes, one at most 16, and seven the
    // full length.
    uint32_t pick = r.Below(10);
    if (pick == 0)
        n = 0;
    else if (pick == 1)
        n = r.Below(c.length + 1);
    else if (pick == 2)
        n = std::min<uint32_t>(c.length, 1 + r.Below(16));
    // Filled to the full requested length even when n is smaller, so the branches below check
    // their offsets against size alone.
    std::vector<uint8_t> out(c.length);
    for (auto& b : out)
        b = r.Byte();
    uint8_t* p = out.data();
    size_t size = out.size();
    const std::string& name = id.name;
    if (name == "mem-status") {
        static const uint8_t banks[] = {0, 1, 2, 8, 9, 255};
        static const uint8_t codes[] = {0, 1, 2, 4, 8, 16, 255};
        p[0] = r.Pick(banks);
        if (size > 1) p[1] = r.Chance(50) ? 2 : r.Byte();
        for (size_t i = 2; i < size; ++i)
            p[i] = r.Pick(codes);
    } else if (name == "read-spare") {
        static const uint8_t markers[] = {0xFD, 0xFB, 0xFF, 0xF0, 0x00};
        if (size > 4) p[4] = r.Pick(markers);
        if (size > 5 && r.Chance(50)) p[5] = 0xFF;
    } else if (name == "status-text" || name == "inquiry") {
        // The inquiry fields end at byte 32 + 4 = 36; a shorter inquiry reply stays purely random.
        if (name == "status-text")
            RandomText(r, p, size);
        else if (size >= 36) {
            p[0] = r.Chance(70) ? 0 : r.Byte();
            if (r.Chance(60)) std::memcpy(p + 8, "USB-DISK", 8);
            if (r.Chance(50)) std::memcpy(p + 16, "QUARVEL_FLASHUSB", 16);
            RandomText(r, p + 32, 4);
        }
    } else if (name == "read-block" || name == "read-zone" || name == "read10") {
        // The distance from one sector's data to the next in the reply: 576 or 1024 bytes for
        // block reads of a K402 disk, else 512.
        size_t slot = name == "read-block" && cfg_.gen == Generation::K402
                          ? (cfg_.ThirdGeneration() ? 1024 : 576)
                          : 512;
        for (size_t s = 0; s * slot < size; ++s) {
            // At most 512 bytes of a slot are planted, and the last slot may be cut: 700 bytes
            // with slots of 576 leave 124 for the second.
            size_t len = std::min<size_t>(512, size - s * slot);
            // Successive slots stand for successive 512-byte pieces of an information block,
            // starting over at slot 16.
            if (r.Chance(60)) PlantInfo(r, p + s * slot, len, (s % 16) * 512);
        }
    } else if (name == "read-capacity") {
        static const uint8_t edge[] = {0x00, 0xFF, 0x7F, 0x01};
        for (size_t i = 0; i < size; ++i)
            if (r.Chance(50)) p[i] = r.Pick(edge);
    } else {
        static const uint8_t small[] = {0, 1, 2, 0x80, 0x90, 0xFF};
        for (size_t i = 0; i < size && i < 16; ++i)
            if (r.Chance(70)) p[i] = r.Pick(small);
    }
    // Only n bytes are copied, so the caller's buffer beyond the delivered count keeps its old
    // contents.
    std::memcpy(c.data, p, n);
    reply.delivered = n;
    return reply;
}

}  // namespace qvsim
