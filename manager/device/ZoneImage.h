#pragma once
// The file a format keeps the disk's private zones in while it re-makes the
// disk: this header, then each saved zone's bytes in slot order. Beside it
// lies its record (CopyRecord.h), which says how far the copy's job got.
#include <cstdint>

#include "CopyRecord.h"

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

// The one check of a copy's shape, for every place that takes a copy: a count of
// 1 to 8 zones, zone numbers of the disk in rising order, every size above 0, and
// the file exactly as long as the header says. With a layout, slot k must also go
// into the k-th zone from the layout's first private zone, a private zone at
// least as large. 0 when the copy passes, else the message that says why.
int ValidateZoneCopy(const ZoneImageHeader& header, long long fileLength,
                     const ZoneInfoTable* layout = nullptr);
// The copy's header and the file's length, read through the journal's file
// operations; false when the file cannot be opened (a file shorter than a
// header reads as zeros past its end).
bool ReadZoneCopyHeader(const char* path, ZoneImageHeader& header, long long& fileLength);
// CRC-32 and length of a whole open file, read from its start.
bool ZoneCopyCrc(void* file, uint32_t& crc, unsigned long long& length);
// The copy's header names this disk.
bool ZoneCopyOfDisk(const ZoneImageHeader& header, const char* vendor, const char* product,
                    const char* serial);

// The copy against its record: no record, sound, or damaged (also when the copy is
// gone or unreadable, or its record unreadable, unfinished or not matching).
enum ZoneImageCheck { kImageNoRecord = 0, kImageSound = 1, kImageDamaged = 2 };
ZoneImageCheck CheckZoneImageRecord(const char* path);
// A record for the copy at `path` as a finished save leaves it (phase saved,
// the copy's identity, zones, length and CRC), in place of any record there.
bool WriteZoneImageRecord(const char* path);
// The copy removed, then its record: a record without its copy is never the last word.
void DeleteZoneImage(const char* path);
// A copy's record by its name ("*.crc").
bool IsZoneImageRecord(const char* path);
