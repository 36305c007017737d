/*
 * Locates a disk's system block by scanning upwards from block 0 through the transport. The
 * second-generation searches test one marker byte in each block's spare area, while the
 * first-generation search reads whole blocks and compares their opening bytes. A false return
 * means a read failed; a scan that finds nothing still returns true, so callers must check the
 * block number as well.
 */
#include "SystemBlockSearch.h"

#include <cstring>
#include <vector>

#include "DeviceRecord.h"
#include "DeviceTransport.h"

namespace {

// The first of the first 256 blocks whose spare mark is one of the two given.
bool FirstMarkedBlock(DeviceRecord* record, CDeviceTransport* transport, BYTE mark, BYTE otherMark,
                      int* block) {
    *block = -1;
    for (int b = 0; b < kSystemSearchBlocks; ++b) {
        BYTE spare[kSpareSize] = {};
        if (!transport->ReadSpare(record, 0, static_cast<WORD>(b), 0, spare)) return false;
        if (spare[kSpareMarkerByte] == mark || spare[kSpareMarkerByte] == otherMark) {
            *block = b;
            return true;
        }
    }
    return true;
}

}  // namespace

bool SearchSystemBlocksK402(DeviceRecord* device, CDeviceTransport* transport, int* unreadBlock) {
    device->systemBlock = -1;
    device->tempSystemBlock = -1;
    for (int block = 0; block < kSystemSearchBlocks; ++block) {
        BYTE spare[kSpareSize] = {};
        if (!transport->ReadSpare(device, 0, static_cast<WORD>(block), 0, spare)) {
            *unreadBlock = block;
            // The fields may already hold a mark found earlier, so they are final only when the
            // result is true.
            return false;
        }
        if (spare[kSpareMarkerByte] == kSystemBlockMarker) {
            device->systemBlock = block;
        } else if (spare[kSpareMarkerByte] == kTempSystemBlockMarker) {
            // With 0xFD at blocks 3 and 7 and 0xFB at 9, system is 7 and temporary 9; with only
            // the 0xFB, system is 9 and temporary stays -1.
            if (device->systemBlock >= 0) {
                device->tempSystemBlock = block;
            } else {
                device->systemBlock = block;
            }
            break;
        }
    }
    return true;
}

// Writes systemBlock only on a match, so it must be -1 on entry for "none" to show. The block size
// must be at least 4 for the comparison.
bool SearchSystemBlockK401(DeviceRecord* device, CDeviceTransport* transport, int* unreadBlock) {
    const DWORD blockSize = static_cast<DWORD>(device->blockSize);
    std::vector<BYTE> buffer(blockSize);
    for (int block = 0; block < kK401SystemSearchBlocks; ++block) {
        if (!transport->ReadPhysicalBlock(device, 0, static_cast<WORD>(block), blockSize, buffer.data())) {
            *unreadBlock = block;
            return false;
        }
        if (std::memcmp(buffer.data(), "SBLK", 4) == 0) {
            device->systemBlock = block;
            break;
        }
    }
    return true;
}

bool FindMarkedBlockForNtListing(DeviceRecord* record, CDeviceTransport* transport, int* block) {
    return FirstMarkedBlock(record, transport, kSystemBlockMarker, kTempSystemBlockMarker, block);
}

// Passing the same mark twice makes the scan step over 0xFB blocks.
bool FindSystemBlockFor95Listing(DeviceRecord* record, CDeviceTransport* transport, int* block) {
    return FirstMarkedBlock(record, transport, kSystemBlockMarker, kSystemBlockMarker, block);
}
