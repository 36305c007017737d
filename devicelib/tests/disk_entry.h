// The listing entry of a Quarvel disk as the NT line lists it: its drive letters, no host or
// target numbers, the vendor and product every disk reports, and its firmware revision.
#pragma once

#include <algorithm>
#include <cstring>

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
