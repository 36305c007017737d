#pragma once
// What the format dialog hands the format job: the new zone table, each zone's
// password and hint, and whether zone 0 receives the boot files.
#include <cstdint>

#include "DeviceLibrary.h"  // ZonePasswordBlock, and QrvlLibX.h's ZoneInfoTable and MinZoneSizeRequest

// Boot types of FormatPlan::bootType.
enum { kBootTypeUsbHard = 0, kBootTypeUsbZip = 1, kBootTypeNone = 255 };

// Every copy of a plan wipes its passwords when it ends (a dialog's, a local one, a temporary
// returned by value): the tray process runs for days, and its freed stack and heap would keep them.
struct FormatPlan {
    // Zone count 1-8 with the private zones, which follow the new zones
    // unchanged; type 0 normal, 1 security, 2 private; sizes in bytes.
    ZoneInfoTable zones;
    // One per zone; all zero for a normal or private zone.
    ZonePasswordBlock passwords[QV_MAX_ZONES];
    uint8_t bootOption;  // 1: zone 0 receives the boot files
    int32_t bootType;    // kBootType*

    FormatPlan() : zones(), passwords(), bootOption(0), bootType(0) {}
    FormatPlan(const FormatPlan&) = default;
    FormatPlan& operator=(const FormatPlan&) = default;
    ~FormatPlan() { SecureZeroMemory(passwords, sizeof passwords); }
};

// A plan's passwords do not outlive the format that needs them, even while the plan itself
// lives on (the main window keeps its plan between formats).
inline void WipePasswords(FormatPlan& plan) {
    SecureZeroMemory(plan.passwords, sizeof plan.passwords);
}
