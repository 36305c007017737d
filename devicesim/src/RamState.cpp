/*
 * Turns the RAM state into key=value lines and back. Format writes every field; Parse starts from
 * defaults and overwrites the fields whose keys it finds, so a key added to one must be added to
 * the other or its value is lost on the way.
 */
#include "RamState.h"

#include <cstdio>
#include <sstream>

namespace qvsim {

std::string RamState::Format() const {
    std::ostringstream o;
    // The cast to int matters: a stream writes a uint8_t as a character, not as a number.
    auto bytes = [&](const char* key, const uint8_t* p, int n) {
        o << key << '=';
        for (int i = 0; i < n; ++i)
            o << (i ? " " : "") << static_cast<int>(p[i]);
        o << "\n";
    };
    o << "powered=" << powered << "\n";
    bytes("locks", locks, 8);
    o << "sw-write-protect=" << swWriteProtect << "\n";
    bytes("led", led, 2);
    bytes("media-changed", mediaChanged, 8);
    o << "formatted=" << formatted << "\n"
      << "system-block=" << systemBlock << "\n"
      << "temp-block=" << tempBlock << "\n"
      << "capacity=" << capacity << "\n"
      << "wp-mode=" << static_cast<int>(wpMode) << "\n"
      << "zone-count=" << zoneCount << "\n";
    for (int i = 0; i < 8; ++i)
        o << "zone" << i << '=' << static_cast<int>(zones[i].type) << ' ' << zones[i].frontBlocks << ' '
          << zones[i].sizeBlocks << "\n";
    o << "user-sectors=" << userSectors << "\n"
      << "commands=" << commands << "\n"
      << "power-ons=" << powerOns << "\n";
    return o.str();
}

// Lines without '=' and unknown keys are skipped, and missing keys keep their defaults, so empty
// text gives a default state and true. On false the state is already reset and partly filled.
bool RamState::Parse(const std::string& text) {
    *this = RamState();
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        std::istringstream v(line.substr(eq + 1));
        // Wants at least n numbers: "locks=0 0 0" fails the stream, while extra numbers are
        // ignored.
        auto bytes = [&](uint8_t* p, int n) {
            for (int i = 0; i < n; ++i) {
                int x = 0;
                v >> x;
                p[i] = static_cast<uint8_t>(x);
            }
        };
        int x = 0;
        if (key == "powered")
            v >> powered;
        else if (key == "locks")
            bytes(locks, 8);
        else if (key == "sw-write-protect")
            v >> swWriteProtect;
        else if (key == "led")
            bytes(led, 2);
        else if (key == "media-changed")
            bytes(mediaChanged, 8);
        else if (key == "formatted")
            v >> formatted;
        else if (key == "system-block")
            v >> systemBlock;
        else if (key == "temp-block")
            v >> tempBlock;
        else if (key == "capacity")
            v >> capacity;
        else if (key == "wp-mode") {
            v >> x;
            wpMode = static_cast<uint8_t>(x);
        } else if (key == "zone-count")
            v >> zoneCount;
        else if (key.size() == 5 && key.compare(0, 4, "zone") == 0 && key[4] >= '0' && key[4] <= '7') {
            // "zone2=1 4 100" gives zones[2] type 1, 4 front blocks and 100 blocks in all. The
            // type goes through x because reading "1" into a uint8_t would store its character
            // code, 49.
            LoadedZone& z = zones[key[4] - '0'];
            v >> x >> z.frontBlocks >> z.sizeBlocks;
            z.type = static_cast<uint8_t>(x);
        } else if (key == "user-sectors")
            v >> userSectors;
        else if (key == "commands")
            v >> commands;
        else if (key == "power-ons")
            v >> powerOns;
        // Reaching the end of the line after the last number sets only eofbit, so a complete value
        // passes.
        if (v.fail()) return false;
    }
    return true;
}

}  // namespace qvsim
