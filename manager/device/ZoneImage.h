#pragma once
// The file a format keeps the disk's private zones in while it re-makes the
// disk: this header, then each saved zone's bytes in slot order.
#include <cstdint>

#pragma pack(push, 1)
// The head of a zone image file; the saved zones' data follow it in slot order.
struct ZoneImageHeader {
    char vendor[9];
    char product[17];
    char serial[65];
    char timeStamp[65];
    uint8_t count;
    int32_t zoneNumbers[9];
    int32_t sizes[9];
};
#pragma pack(pop)
static_assert(sizeof(ZoneImageHeader) == 229, "zone image files have a 229-byte header");
