#pragma once
// The journal of one copy of a disk's private zones: a record beside the copy
// ("Temp\<stamp>." has "Temp\<stamp>.crc") that says how far the copy's format
// job got. It is made of two fixed slots; each step of the job overwrites the
// older slot and is flushed before the job goes on, so a write torn by a power
// loss leaves the previous step readable. Nothing is renamed: the 95 line has
// no atomic replace.
#include <windows.h>

#include <cstdint>
#include <string>

#include "DeviceLibrary.h"

// How far the job of a copy got. The order is the job's order.
enum CopyPhase : uint32_t {
    kCopySaving = 1,       // the copy is being written; the disk is untouched
    kCopySaved = 2,        // written and read back against the disk; its length and CRC known
    kCopyFormatBegun = 3,  // the last checks passed; the disk may have been changed from here on
    kCopyRestored = 4,     // the copy's data are back on the disk and read back; the disk's reset is owed
    kCopyDone = 5,         // nothing owed: the copy and its record go
};

struct CopyRecord {
    uint32_t sequence = 0;  // of the slot in force: each step raises it by one
    uint32_t phase = 0;     // CopyPhase
    // The copy's place among copies: a later copy has a higher number. Time
    // stamps are only shown (a clock set back must not change the order).
    uint32_t number = 0;
    char vendor[9] = {};
    char product[17] = {};
    char serial[65] = {};
    ZoneInfoTable savedTable = {};  // the disk's zone table when the copy was saved
    ZoneInfoTable newLayout = {};   // the layout the job formats the disk with
    uint32_t sealed = 0;            // the copy's length and CRC are known
    uint64_t length = 0;            // of the whole copy file
    uint32_t crc = 0;               // CRC-32 of the whole copy file
};

// The fixed size of a record file: two slots.
const unsigned kCopyRecordSlot = 512;
const unsigned kCopyRecordSize = 2 * kCopyRecordSlot;

// The record's path for a copy's path: the copy's last dots dropped (the
// system drops them from names too), then ".crc".
std::string CopyRecordPath(const char* copyPath);
// The copy's path for a record's path (the inverse of CopyRecordPath).
std::string CopyPathOfRecord(const char* recordPath);

// Reads the record at `recordPath` (read-only, sharing reads and writes): the
// valid slot with the higher sequence. False when the file cannot be opened or
// neither slot is valid.
bool ReadCopyRecord(const char* recordPath, CopyRecord& out);

// Reads a record an earlier version wrote beside its copy: one line with the
// copy's CRC-32 and length, and no journal. False for anything else.
bool ReadOldCopyRecord(const char* recordPath, uint32_t& crc, unsigned long long& length);
// Writes such a line under a name no file has yet, flushed.
bool WriteOldCopyRecord(const char* recordPath, uint32_t crc, unsigned long long length);

// A record held open by the job that writes it. Others may read it meanwhile,
// but neither write nor delete it, so two programs never drive one copy.
class CCopyJournal {
public:
    CCopyJournal() = default;
    ~CCopyJournal() { Close(); }
    CCopyJournal(const CCopyJournal&) = delete;
    CCopyJournal& operator=(const CCopyJournal&) = delete;

    // Creates the record (CREATE_NEW: an existing file is never overwritten) at
    // its full size with `record` in its first slot, flushed. `record.sequence`
    // is set to 1.
    bool Create(const char* recordPath, CopyRecord& record);
    // Opens an existing record for writing: false when it cannot be read, or
    // when another program holds it.
    bool Open(const char* recordPath);
    // The next step: `record` into the older slot with the next sequence,
    // flushed, the result checked. On failure the record keeps the step before.
    bool Write(CopyRecord record);
    // The phase step alone.
    bool SetPhase(CopyPhase phase);
    bool IsOpen() const { return file != INVALID_HANDLE_VALUE; }
    const CopyRecord& Current() const { return current; }
    const std::string& Path() const { return path; }
    // Closed; `remove` deletes the record file first.
    bool Close(bool remove = false);

private:
    HANDLE file = INVALID_HANDLE_VALUE;
    std::string path;
    CopyRecord current;
};
