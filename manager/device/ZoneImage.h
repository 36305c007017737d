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

// The checksum record a save writes beside its copy: the copy's path with ".crc"
// in place of its last dot ("Temp\<stamp>." gets "Temp\<stamp>.crc"), one line of text with the
// CRC-32 and the length of the whole copy. The copy's own format is unchanged; a
// copy without a record (saved by an earlier version) is taken as it is.
enum ZoneImageCheck { kImageNoRecord = 0, kImageSound = 1, kImageDamaged = 2 };
// Writes the record of the copy at `path`; false when it cannot.
bool WriteZoneImageRecord(const char* path);
// The copy against its record: no record, sound, or damaged (also when the copy is
// gone or unreadable while its record is there).
ZoneImageCheck CheckZoneImageRecord(const char* path);
// The copy and its record removed.
void DeleteZoneImage(const char* path);
// A file whose name is another file's name with ".crc" appended: a record, not a copy.
bool IsZoneImageRecord(const char* path);
