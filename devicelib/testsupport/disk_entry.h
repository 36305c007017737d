// The listing entry of a Quarvel disk as the NT line lists it (its drive letters, no host or
// target numbers, the vendor and product every disk reports, its firmware revision), and a
// recognisable system block to put on a disk.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "QrvlLibX.h"

inline DeviceListEntry DiskEntry(const char* letters, const char* revision) {
    DeviceListEntry e = {};
    // '_' stands for a zone without a letter, which the entry holds as 0.
    memcpy(e.driveLetters, letters, std::min(strlen(letters), sizeof(e.driveLetters)));
    for (char& letter : e.driveLetters)
        if (letter == '_') letter = '\0';
    e.hostId = -1;
    e.targetId = -1;
    strcpy(e.vendor, "USB-DISK");
    strcpy(e.product, "QUARVEL_FLASHUSB");
    strcpy(e.revision, revision);
    return e;
}

// A system block of the given size whose information block bytes are a recognisable pattern
// and whose validity area is not erased; a signature replaces its first four bytes.
inline std::vector<BYTE> SystemBlock(size_t size, BYTE seed, const char* signature = nullptr) {
    std::vector<BYTE> block(size);
    for (size_t i = 0; i < size; ++i)
        block[i] = static_cast<BYTE>(i * 7 + seed);
    if (signature) memcpy(block.data(), signature, 4);
    return block;
}
