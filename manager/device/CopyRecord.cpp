/*
 * Keeps the state of a copy in a small journal file made of two equal slots, each a complete
 * encoded record sealed by its own CRC. CCopyJournal must be created or opened before it can
 * write, and every write goes to the slot not in force, so an interrupted write leaves the
 * previous record readable. Readers decode both slots and take the valid one with the higher
 * sequence. A one-line text form of the record is read and written separately, and two helpers map
 * between a copy's path and its record's path. File access goes through the JournalFiles()
 * operations.
 */
#include "CopyRecord.h"

#include <cstdio>
#include <cstring>

#include "Crc32.h"
#include "JournalFiles.h"

namespace {

// A slot as stored: little-endian fields at fixed offsets, its CRC-32 in its
// last four bytes over the bytes before them.
const char kMagic[4] = {'Q', 'V', 'C', 'J'};
const uint32_t kVersion = 1;
// Each offset follows from the one before: vendor at 20, product at 20 + 9 = 29, serial at 29 + 17
// = 46, saved table at 46 + 65 = 111. The numbers are therefore not aligned and are moved byte by
// byte. Moving a field changes the stored format, which Decode can tell apart only by kVersion.
enum : unsigned {
    kOffMagic = 0,
    kOffVersion = 4,
    kOffSequence = 8,
    kOffPhase = 12,
    kOffNumber = 16,
    kOffVendor = 20,                // 9
    kOffProduct = kOffVendor + 9,   // 17
    kOffSerial = kOffProduct + 17,  // 65
    kOffSaved = kOffSerial + 65,    // table
    kTableBytes = 4 + QV_MAX_ZONES * 12,
    kOffLayout = kOffSaved + kTableBytes,
    kOffSealed = kOffLayout + kTableBytes,
    kOffLength = kOffSealed + 4,
    kOffCrc = kOffLength + 8,
    kOffEnd = kOffCrc + 4,
    kOffSlotCrc = kCopyRecordSlot - 4,
};
static_assert(kOffEnd <= kOffSlotCrc, "a slot's fields fit before its CRC");

void Put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t Get32(const unsigned char* p) {
    // The top byte is widened to unsigned first, since a byte of 0x80 or more shifted by 24 would
    // reach the sign bit of an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Every zone entry is stored whatever the count, so the table keeps its fixed size. An entry takes
// 12 bytes: the type at 0, start at 4 and size at 8; bytes 1 to 3 keep the zeros Encode put there.
void PutTable(unsigned char* p, const ZoneInfoTable& table) {
    Put32(p, static_cast<uint32_t>(table.count));
    for (int i = 0; i < QV_MAX_ZONES; ++i) {
        unsigned char* e = p + 4 + 12 * i;
        e[0] = table.zones[i].type;
        Put32(e + 4, table.zones[i].start);
        Put32(e + 8, table.zones[i].size);
    }
}

void GetTable(const unsigned char* p, ZoneInfoTable& table) {
    table = ZoneInfoTable();
    table.count = static_cast<int>(Get32(p));
    for (int i = 0; i < QV_MAX_ZONES; ++i) {
        const unsigned char* e = p + 4 + 12 * i;
        table.zones[i].type = e[0];
        table.zones[i].start = Get32(e + 4);
        table.zones[i].size = Get32(e + 8);
    }
}

// N comes from the record's own array, so that array's length must equal the room its offset
// leaves. The last byte is forced to zero, which limits a text to N - 1 characters.
template <size_t N>
void PutText(unsigned char* p, const char (&text)[N]) {
    memcpy(p, text, N);
    p[N - 1] = 0;
}

template <size_t N>
void GetText(const unsigned char* p, char (&text)[N]) {
    memcpy(text, p, N);
    text[N - 1] = 0;
}

void Encode(const CopyRecord& r, unsigned char (&slot)[kCopyRecordSlot]) {
    // Clearing comes first so that gaps between fields are zero and the CRC, taken last over all
    // that precedes it, covers defined bytes.
    memset(slot, 0, sizeof(slot));
    memcpy(slot + kOffMagic, kMagic, 4);
    Put32(slot + kOffVersion, kVersion);
    Put32(slot + kOffSequence, r.sequence);
    Put32(slot + kOffPhase, r.phase);
    Put32(slot + kOffNumber, r.number);
    PutText(slot + kOffVendor, r.vendor);
    PutText(slot + kOffProduct, r.product);
    PutText(slot + kOffSerial, r.serial);
    PutTable(slot + kOffSaved, r.savedTable);
    PutTable(slot + kOffLayout, r.newLayout);
    Put32(slot + kOffSealed, r.sealed);
    // The 64-bit length is stored low half first: 0x140000000 becomes 0x40000000, then 1.
    Put32(slot + kOffLength, static_cast<uint32_t>(r.length));
    Put32(slot + kOffLength + 4, static_cast<uint32_t>(r.length >> 32));
    Put32(slot + kOffCrc, r.crc);
    Put32(slot + kOffSlotCrc, Crc32(0, slot, kOffSlotCrc));
}

// An empty slot already fails at the magic. The record may have been overwritten even when the
// final check returns false, so callers use it only on true.
bool Decode(const unsigned char* slot, CopyRecord& r) {
    if (memcmp(slot + kOffMagic, kMagic, 4) != 0 || Get32(slot + kOffVersion) != kVersion ||
        Get32(slot + kOffSlotCrc) != Crc32(0, slot, kOffSlotCrc))
        return false;
    r = CopyRecord();
    r.sequence = Get32(slot + kOffSequence);
    r.phase = Get32(slot + kOffPhase);
    r.number = Get32(slot + kOffNumber);
    GetText(slot + kOffVendor, r.vendor);
    GetText(slot + kOffProduct, r.product);
    GetText(slot + kOffSerial, r.serial);
    GetTable(slot + kOffSaved, r.savedTable);
    GetTable(slot + kOffLayout, r.newLayout);
    r.sealed = Get32(slot + kOffSealed);
    r.length = Get32(slot + kOffLength) | (static_cast<uint64_t>(Get32(slot + kOffLength + 4)) << 32);
    r.crc = Get32(slot + kOffCrc);
    return r.phase >= kCopySaving && r.phase <= kCopyDone && r.sequence != 0;
}

// A short write counts as failure. Nothing is flushed here; callers do that before they rely on
// the data.
bool WriteAt(HANDLE file, LONGLONG offset, const void* data, DWORD length) {
    const JournalFileOps& ops = JournalFiles();
    DWORD done = 0;
    return ops.seek(file, offset) && ops.write(file, data, length, &done) && done == length;
}

// Both slots of an open record: the valid one with the higher sequence.
bool ReadSlots(HANDLE file, CopyRecord& out) {
    const JournalFileOps& ops = JournalFiles();
    unsigned char slots[kCopyRecordSize] = {};
    DWORD done = 0;
    if (!ops.seek(file, 0) || !ops.read(file, slots, sizeof(slots), &done)) return false;
    CopyRecord a, b;
    // A file cut short after its first slot can still yield that slot, so each slot is tested
    // against the bytes actually read.
    const bool aValid = done >= kCopyRecordSlot && Decode(slots, a);
    const bool bValid = done >= kCopyRecordSize && Decode(slots + kCopyRecordSlot, b);
    if (!aValid && !bValid) return false;
    // With sequences 3 and 2 the first slot wins; if the second was damaged while 4 was being
    // written, the first still stands with 3.
    out = (aValid && (!bValid || a.sequence > b.sequence)) ? a : b;
    return true;
}

}  // namespace

// All trailing dots go before the extension is added: "disk." and "disk" both give "disk.crc".
std::string CopyRecordPath(const char* copyPath) {
    std::string record = copyPath ? copyPath : "";
    while (!record.empty() && record.back() == '.')
        record.pop_back();
    return record + ".crc";
}

// "disk.crc" gives "disk.", with the dot kept even if the copy was named without one; Win32
// normally treats both names as the same file.
std::string CopyPathOfRecord(const char* recordPath) {
    std::string copy = recordPath ? recordPath : "";
    if (copy.size() >= 4 && _stricmp(copy.c_str() + copy.size() - 4, ".crc") == 0)
        copy.resize(copy.size() - 4);
    return copy + ".";
}

bool ReadCopyRecord(const char* recordPath, CopyRecord& out) {
    const JournalFileOps& ops = JournalFiles();
    // Write sharing is needed because a journal may hold the file open for writing at the same
    // time.
    HANDLE file = ops.create(recordPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = ReadSlots(file, out);
    ops.close(file);
    return ok;
}

bool ReadOldCopyRecord(const char* recordPath, uint32_t& crc, unsigned long long& length) {
    const JournalFileOps& ops = JournalFiles();
    HANDLE file = ops.create(recordPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) return false;
    // The line is "CRC32 XXXXXXXX <length>" and its line break: a longer file is not one.
    char line[64] = {};
    LONGLONG size = 0;
    DWORD read = 0;
    // The size must stay below the buffer's, which leaves a zero byte to end the text for strlen
    // and sscanf.
    const bool ok = ops.size(file, &size) && size > 0 && size < static_cast<LONGLONG>(sizeof(line)) &&
                    ops.read(file, line, static_cast<DWORD>(size), &read) && read == size;
    ops.close(file);
    unsigned wantedCrc = 0;
    unsigned long long wantedLength = 0;
    char rest = 0;
    // The third conversion demands a line break after the length, so a line cut within its digits
    // is refused. "CRC32 0A1B2C3D 4096\r\n" yields 0x0A1B2C3D, 4096 and '\r'. An embedded zero
    // byte fails the length comparison.
    if (!ok || strlen(line) != read ||
        sscanf(line, "CRC32 %8X %llu%c", &wantedCrc, &wantedLength, &rest) != 3 ||
        (rest != '\r' && rest != '\n'))
        return false;
    crc = wantedCrc;
    length = wantedLength;
    return true;
}

bool WriteOldCopyRecord(const char* recordPath, uint32_t crc, unsigned long long length) {
    const JournalFileOps& ops = JournalFiles();
    // CREATE_NEW makes this fail if a record already exists, rather than overwrite it.
    HANDLE file = ops.create(recordPath, GENERIC_WRITE, 0, CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE) return false;
    char line[64] = {};
    const int size = snprintf(line, sizeof(line), "CRC32 %08X %llu\r\n", static_cast<unsigned>(crc), length);
    DWORD written = 0;
    const bool ok = size > 0 && ops.write(file, line, static_cast<DWORD>(size), &written) &&
                    written == static_cast<DWORD>(size) && ops.flush(file);
    ops.close(file);
    return ok;
}

bool CCopyJournal::Create(const char* recordPath, CopyRecord& record) {
    Close();
    const JournalFileOps& ops = JournalFiles();
    HANDLE created = ops.create(recordPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW);
    if (created == INVALID_HANDLE_VALUE) return false;
    // Sequence 1 is odd and so belongs in the first slot by the rule in Write; 0 is what Decode
    // rejects. The caller's record receives the number too.
    record.sequence = 1;
    // Both slots at once: the file has its full size from the start, the second slot empty.
    unsigned char slots[kCopyRecordSize] = {};
    unsigned char first[kCopyRecordSlot];
    Encode(record, first);
    memcpy(slots, first, sizeof(first));
    if (!WriteAt(created, 0, slots, sizeof(slots)) || !ops.flush(created)) {
        ops.close(created);
        ops.remove(recordPath);
        return false;
    }
    // The members are set only once the record is flushed, so a failed Create leaves the journal
    // closed.
    file = created;
    path = recordPath;
    current = record;
    return true;
}

bool CCopyJournal::Open(const char* recordPath) {
    Close();
    const JournalFileOps& ops = JournalFiles();
    HANDLE opened = ops.create(recordPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    if (opened == INVALID_HANDLE_VALUE) return false;
    if (!ReadSlots(opened, current)) {
        ops.close(opened);
        return false;
    }
    file = opened;
    path = recordPath;
    return true;
}

// The caller's sequence is ignored and replaced by the next one.
bool CCopyJournal::Write(CopyRecord record) {
    if (!IsOpen()) return false;
    record.sequence = current.sequence + 1;
    // The slot the sequence names: always the older one, never the one in force.
    unsigned char slot[kCopyRecordSlot];
    Encode(record, slot);
    // Sequence 2 goes to the second slot, 3 to the first, and so on.
    const LONGLONG offset = (record.sequence % 2) ? 0 : kCopyRecordSlot;
    const JournalFileOps& ops = JournalFiles();
    if (!WriteAt(file, offset, slot, sizeof(slot)) || !ops.flush(file)) return false;
    // After a failure the current record stays as it was, so a retry uses the same sequence and
    // slot and still spares the one in force.
    current = record;
    return true;
}

bool CCopyJournal::SetPhase(CopyPhase phase) {
    CopyRecord next = current;
    next.phase = phase;
    return Write(next);
}

// Closing a journal that is not open succeeds, which lets Create and Open call this
// unconditionally.
bool CCopyJournal::Close(bool remove) {
    if (!IsOpen()) return true;
    const JournalFileOps& ops = JournalFiles();
    bool ok = true;
    if (remove) {
        // Deleted while held open with FILE_SHARE_READ only: the system refuses
        // a delete by another handle, so the handle goes first.
        ok = ops.close(file) != FALSE;
        file = INVALID_HANDLE_VALUE;
        // The removal is attempted even if closing failed, but the result then stays false.
        ok = ops.remove(path.c_str()) && ok;
    } else {
        ok = ops.close(file) != FALSE;
        file = INVALID_HANDLE_VALUE;
    }
    path.clear();
    return ok;
}
