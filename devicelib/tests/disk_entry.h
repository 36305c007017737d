// The listing entry of a Quarvel disk as the NT line lists it: its drive letters, no host or
// target numbers, the vendor and product every disk reports, and its firmware revision.
#pragma once

#include <algorithm>
#include <cstring>

#include "QrvlLibX.h"

inline DeviceListEntry DiskEntry(const char* letters, const char* revision) {
    DeviceListEntry e = {};
    memcpy(e.driveLetters, letters, std::min(strlen(letters), sizeof(e.driveLetters)));
    e.hostId = -1;
    e.targetId = -1;
    strcpy(e.vendor, "USB-DISK");
    strcpy(e.product, "QUARVEL_FLASHUSB");
    strcpy(e.revision, revision);
    return e;
}
