// Where a disk keeps its system blocks, as each caller looks for them. The open (and the check
// disk), the NT listing and the 95-line listing search differently on purpose: each reads what it
// needs of a disk in its own way. They live side by side here so that a change to one is made
// with the others in view. None of them sets an error word; the callers do.
#pragma once

#include <windows.h>

class CDeviceTransport;
struct DeviceRecord;

constexpr int kSystemSearchBlocks = 256;   // second generation: the blocks whose spares are read
constexpr int kK401SystemSearchBlocks = 10;  // first generation: the blocks read whole
constexpr int kSpareMarkerByte = 4;
constexpr BYTE kSystemBlockMarker = 0xFD;
constexpr BYTE kTempSystemBlockMarker = 0xFB;

// The open and the check disk, second generation: by the mark in the spare area of page 0 of the
// first 256 blocks, 0xFD marks the system block (a later one wins); 0xFB marks the temporary
// block and ends the search, and serves as the system block when none came before it. The engine
// and the next open must agree on it. Either block is -1 when not found. False when a spare
// cannot be read, with *unreadBlock naming the block.
bool SearchSystemBlocksK402(DeviceRecord* device, CDeviceTransport* transport, int* unreadBlock);

// The open, first generation: the first of the first ten blocks that starts with "SBLK"
// (device->systemBlock, -1 when none). False when a block cannot be read, with *unreadBlock
// naming it.
bool SearchSystemBlockK401(DeviceRecord* device, CDeviceTransport* transport, int* unreadBlock);

// The NT listing, second generation: the first block marked either way (*block, -1 when none).
// False when a spare cannot be read.
bool FindMarkedBlockForNtListing(DeviceRecord* record, CDeviceTransport* transport, int* block);

// The 95-line listing, second generation: the first block marked as the system block (*block,
// -1 when none). False when a spare cannot be read.
bool FindSystemBlockFor95Listing(DeviceRecord* record, CDeviceTransport* transport, int* block);
