// What the zone exports may trust of a device's zone table.
#pragma once

#include "DeviceRecord.h"

// The zone count of a second-generation disk comes from the flash unchecked. A count above
// eight is not a table this library wrote: it would run past the caller's eight entries and
// let zone numbers reach the hint area, so such a disk counts as not formatted for every
// export that reads its zones (Qv02_SetZoneInfo, which rewrites the table, still works).
inline bool HasUsableZones(const DeviceRecord& device) {
    if (!device.IsFormatted()) return false;
    return !device.IsK402() || device.info.ZoneCount() <= QV_MAX_ZONES;
}

// The zones a caller may name: 0..count - 1 on the second generation, zone 0 on the first;
// none while the disk is not formatted.
inline int UsableZoneCount(const DeviceRecord& device) {
    if (!HasUsableZones(device)) return 0;
    return device.IsK402() ? device.info.ZoneCount() : 1;
}

// Sectors of a zone, front area included: the bound of the sector exports.
inline uint64_t ZoneSectors(const DeviceRecord& device, int zone) {
    if (!device.IsK402()) return device.info.Be32(InfoK401::kUserSectors);
    return static_cast<uint64_t>(device.info.ZoneBlocks(zone)) * static_cast<uint32_t>(device.blockSize) /
           kSectorSize;
}
