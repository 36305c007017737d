// Root-directory entries written by the file copier: an 8.3 short entry led by the
// long-name entries of the file's full name.
#ifndef QRVL_FATDIRECTORY_H
#define QRVL_FATDIRECTORY_H

#include <cstdint>
#include <vector>

constexpr uint32_t kFatEntryBytes = 32;
constexpr uint8_t kFatAttrArchive = 0x20;
constexpr uint8_t kFatAttrLongName = 0x0F;

// Local time of the copy (the fields of SYSTEMTIME that the entries keep).
struct FatTimestamp {
    uint16_t year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

uint16_t FatDate(const FatTimestamp& t);
uint16_t FatTime(const FatTimestamp& t);

// The file name as stored in the long-name entries: the system code page converted to
// UTF-16 (precomposed).
std::vector<uint16_t> FatLongName(const char* name);

// The 11-byte short name for `name` (no folders), unique among the short entries of the
// directory (`entries` slots of 32 bytes). A base of up to 8 characters is kept, a
// longer one becomes its first 6 characters and "~1"; the number is raised while the
// name is taken.
void FatMakeShortName(const char* name, const uint8_t* directory, uint32_t entries, uint8_t* shortName);

uint8_t FatShortNameChecksum(const uint8_t* shortName);

// True when a file of the directory already shows `name` (no folders), case ignored as
// Windows ignores it: its long name, or its short name when it has none. A second file of
// that name could not be told from the first; opening it by name reaches the first.
bool FatNameTaken(const uint8_t* directory, uint32_t entries, const char* name);

// Puts the long-name entries and the short entry of `name` into the first free slots of
// the directory. False (directory unchanged) when fewer free slots remain than entries.
bool FatAddDirectoryEntry(uint8_t* directory, uint32_t entries, const char* name, uint16_t firstCluster,
                          uint32_t size, const FatTimestamp& when);

#endif
