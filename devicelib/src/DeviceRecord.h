// The library's record of one open disk and its copy of the disk's information block
// (InfoBlockLayout.h).
#ifndef QRVL_DEVICERECORD_H
#define QRVL_DEVICERECORD_H

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "InfoBlockLayout.h"
#include "QrvlLibX.h"
#include "Revision.h"

constexpr int kSectorSize = 512;
constexpr int kSpareSize = 16;

// One open disk, owned by its slot of the library's device table.
struct DeviceRecord {
    int slot;              // index in the device table
    HANDLE volume;         // volume opened by the NT transport; INVALID_HANDLE_VALUE when closed
    char driveLetters[9];  // letter of zone i at i, NUL-terminated
    uint8_t hostId;        // 95 line; 255 on NT
    uint8_t targetId;
    char vendor[9];
    char product[17];
    char revision[5];
    MemoryStatus memStatus;
    int systemBlock;      // -1 when none
    int tempSystemBlock;  // -1 when none (K402 only)
    int blockSize;        // bytes: pages per block of bank 0 x 512
    DeviceInfoBlock info;
    int handle;  // the value given to the caller for this record

    bool IsK402() const { return IsSecondGeneration(revision); }
    const char* GenerationTag() const { return IsK402() ? "K402" : "K401"; }
    int FlashType() const { return memStatus.flashType; }
    int PagesPerBlock() const { return memStatus.banks[0].pagesPerBlock; }
    // A system block was found; on K401 it must also carry its signature.
    bool IsFormatted() const {
        if (systemBlock < 0) return false;
        return IsK402() || info.Matches(InfoK401::kSignature, "SBLK", 4);
    }
};

#endif  // QRVL_DEVICERECORD_H
