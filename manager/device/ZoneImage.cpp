// The private zones of a disk saved to a file before a format and written
// back after it: a 229-byte header, then the zones' bytes in slot order.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Crc32.h"
#include "DeviceManager.h"
#include "JournalFiles.h"

namespace {

// The upper bound of one transfer to or from the disk, and so the size of the buffers in save,
// restore, compare and CRC. Sector offsets are worked out as done / 512, which holds only while
// this stays a multiple of 512.
const unsigned kChunk = QV_MAX_SECTOR_BYTES;

// The bytes of a zone the disk transfers: whole sectors only.
unsigned TransferLength(unsigned size, unsigned done) {
    // The caller keeps done at or below size, or the unsigned difference wraps. With 700 bytes
    // left and a larger chunk the result is 512; with the 188 left after that it is 0, which tells
    // the caller that a tail below one sector remains.
    unsigned left = size - done;
    return left >= kChunk ? kChunk : left - left % 512;
}

// A directory of that name does not count as a file, and a path that cannot be queried counts as
// absent.
bool FileExists(const char* path) {
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A file of the journal, closed on every path.
struct JournalHandle {
    // Owned by this struct: a copy of it would close the same handle twice.
    HANDLE h;
    explicit JournalHandle(HANDLE handle) : h(handle) {}
    ~JournalHandle() {
        // A failed open leaves INVALID_HANDLE_VALUE here, so callers may build the struct first
        // and test h afterwards.
        if (h != INVALID_HANDLE_VALUE) JournalFiles().close(h);
    }
};

// Reports the bytes done of a save or restore to its progress procedure.
void Report(CheckDiskProgressProc progress, int user, unsigned long long done, unsigned long long total) {
    // A total of 0 would divide by zero below, so it reports nothing. As an example of the scale,
    // 1536 bytes done of 6144 are sent as 250 of 1000.
    if (!progress || !total) return;
    // The procedure takes 32-bit counts: the byte counts in units of 1/1000.
    progress(user, static_cast<unsigned>(done * 1000 / total), 1000);
}

}  // namespace

int ValidateZoneCopy(const ZoneImageHeader& header, long long fileLength, const ZoneInfoTable* layout) {
    // The header's fields mean nothing unless the file is long enough to hold them, so the length
    // is tested before any field is read.
    if (fileLength < static_cast<long long>(sizeof(ZoneImageHeader))) return kMsgZoneImageEmpty;
    if (header.count < 1 || header.count > 8) return kMsgZoneImageUnreadable;
    long long sum = 0;
    // Sizes are signed in the file, so a negative one is refused before it enters the sum. The
    // rising order also rules out the same zone listed twice.
    for (int k = 0; k < header.count; ++k) {
        if (header.sizes[k] < 0) return kMsgZoneImageShort;
        const int zone = header.zoneNumbers[k];
        if (zone < 0 || zone >= QV_MAX_ZONES || (k > 0 && zone <= header.zoneNumbers[k - 1]))
            return kMsgZoneImageUnreadable;
        sum += header.sizes[k];
    }
    // An exact match, so extra bytes are refused as well as missing ones: two zones of 1024 and
    // 512 bytes need a file of 229 + 1024 + 512 = 1765 bytes.
    if (fileLength != static_cast<long long>(sizeof(ZoneImageHeader)) + sum) return kMsgZoneImageShort;
    int first = -1;
    if (layout) {
        // The saved zone numbers are not used to pick targets. If the copy holds zones 1 and 2 and
        // the layout's first private zone is 2, the slots are meant for zones 2 and 3.
        for (int i = 0; i < layout->count && i < QV_MAX_ZONES && first < 0; ++i)
            if (layout->zones[i].type == QV_ZONE_PRIVATE) first = i;
        if (first < 0) return kMsgNoPrivateZone;
    }
    for (int k = 0; k < header.count; ++k) {
        // Without a layout first stays -1 and this value goes unused, because both tests on it ask
        // for the layout first.
        const int target = first + k;
        if (layout && (target >= layout->count || target >= QV_MAX_ZONES ||
                       layout->zones[target].type != QV_ZONE_PRIVATE))
            return kMsgNoPrivateZone;
        // A zone of no bytes is no copy: putting it back would leave the zone empty.
        if (header.sizes[k] == 0) return kMsgZoneImageShort;
        // The cast cannot change the value: negative sizes were refused in the first loop and 0
        // just above.
        if (layout && layout->zones[target].size < static_cast<unsigned>(header.sizes[k]))
            return kMsgPrivateZoneSmall;
    }
    return 0;
}

bool ReadZoneCopyHeader(const char* path, ZoneImageHeader& header, long long& fileLength) {
    const JournalFileOps& ops = JournalFiles();
    // Sharing for writing lets this open succeed beside a handle that has write access, unlike the
    // opens for a CRC or a restore, which share for reading only.
    JournalHandle file(ops.create(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
    // Both results are cleared before the first return, so a caller that ignores false sees a
    // count of 0 and a length of 0. The count of bytes read is not tested; the length lets
    // ValidateZoneCopy refuse a short file.
    header = ZoneImageHeader();
    fileLength = 0;
    if (file.h == INVALID_HANDLE_VALUE) return false;
    LONGLONG length = 0;
    DWORD done = 0;
    if (!ops.size(file.h, &length) || !ops.read(file.h, &header, sizeof(header), &done)) return false;
    fileLength = length;
    return true;
}

bool ZoneCopyCrc(void* handle, uint32_t& crc, unsigned long long& length) {
    const JournalFileOps& ops = JournalFiles();
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kChunk]);
    // The seek makes the result independent of where the caller left the file position;
    // WriteZoneImageRecord relies on it after reading the header. On success the position is left
    // at the end.
    if (!buffer || !ops.seek(handle, 0)) return false;
    crc = 0;
    length = 0;
    for (;;) {
        DWORD done = 0;
        if (!ops.read(handle, buffer.get(), kChunk, &done)) return false;
        // A successful read of 0 bytes is the end of the file. An empty file therefore gives true
        // with a CRC and length of 0.
        if (!done) return true;
        crc = Crc32(crc, buffer.get(), done);
        length += done;
    }
}

bool ZoneCopyOfDisk(const ZoneImageHeader& header, const char* vendor, const char* product,
                    const char* serial) {
    // The disk's strings are cut to the same lengths as SaveZoneImage cuts them for the header, so
    // a 20-character product name still matches its stored first 16 characters. A null string
    // compares as an empty one.
    char wantedVendor[9] = {}, wantedProduct[17] = {}, wanted[65] = {};
    lstrcpynA(wantedVendor, vendor ? vendor : "", sizeof(wantedVendor));
    lstrcpynA(wantedProduct, product ? product : "", sizeof(wantedProduct));
    lstrcpynA(wanted, serial ? serial : "", sizeof(wanted));
    return strncmp(header.vendor, wantedVendor, 8) == 0 && strncmp(header.product, wantedProduct, 16) == 0 &&
           strncmp(header.serial, wanted, 64) == 0;
}

ZoneImageCheck CheckZoneImageRecord(const char* path) {
    const std::string recordPath = CopyRecordPath(path);
    // Asked before the copy itself is looked at, so a missing record gives this answer even when
    // the copy is missing too.
    if (!FileExists(recordPath.c_str())) return kImageNoRecord;
    CopyRecord record;
    // A save seals its record as its last step, so an unsealed one belongs to a copy whose save
    // did not finish. It is refused without reading the copy.
    if (!ReadCopyRecord(recordPath.c_str(), record) || !record.sealed) return kImageDamaged;
    // Sharing for reading only keeps the bytes from being changed by a new writer while the CRC is
    // taken.
    JournalHandle file(JournalFiles().create(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    uint32_t crc = 0;
    unsigned long long length = 0;
    if (file.h == INVALID_HANDLE_VALUE || !ZoneCopyCrc(file.h, crc, length) || crc != record.crc ||
        length != record.length)
        return kImageDamaged;
    return kImageSound;
}

bool WriteZoneImageRecord(const char* path) {
    const JournalFileOps& ops = JournalFiles();
    CopyRecord record;
    {
        // The inner block closes the copy before the record is written. The header is read first,
        // and ZoneCopyCrc then goes back to the start so that the CRC covers the header too.
        JournalHandle file(ops.create(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
        ZoneImageHeader header = {};
        DWORD done = 0;
        if (file.h == INVALID_HANDLE_VALUE || !ops.read(file.h, &header, sizeof(header), &done) ||
            !ZoneCopyCrc(file.h, record.crc, record.length))
            return false;
        // One byte less than the field is copied, which leaves the record's last byte as a new
        // record has it and does not depend on a terminator in the header.
        memcpy(record.vendor, header.vendor, sizeof(record.vendor) - 1);
        memcpy(record.product, header.product, sizeof(record.product) - 1);
        memcpy(record.serial, header.serial, sizeof(record.serial) - 1);
        // The header comes straight from the file, so count and zone numbers are bounded here
        // before they index the arrays.
        for (int k = 0; k < header.count && k < 8; ++k) {
            const int zone = header.zoneNumbers[k];
            if (zone < 0 || zone >= QV_MAX_ZONES) continue;
            record.savedTable.zones[zone].type = QV_ZONE_PRIVATE;
            record.savedTable.zones[zone].size = static_cast<unsigned>(header.sizes[k]);
            // The table's count must reach past the highest saved zone. A copy of zones 1 and 3
            // gives a count of 4, with entries 0 and 2 left as in a new record.
            if (zone + 1 > record.savedTable.count) record.savedTable.count = zone + 1;
        }
    }
    // Phase and seal are set together, the same state in which SaveZoneImage leaves its record, so
    // CheckZoneImageRecord accepts the copy.
    record.phase = kCopySaved;
    record.sealed = 1;
    const std::string recordPath = CopyRecordPath(path);
    ops.remove(recordPath.c_str());
    CCopyJournal journal;
    return journal.Create(recordPath.c_str(), record);
}

void DeleteZoneImage(const char* path) {
    JournalFiles().remove(path);
    JournalFiles().remove(CopyRecordPath(path).c_str());
}

bool IsZoneImageRecord(const char* path) {
    const size_t length = path ? strlen(path) : 0;
    // At least one character must stand before the extension, so a bare ".crc" is no record. Case
    // is ignored and a null path gives false.
    return length >= 5 && _stricmp(path + length - 4, ".crc") == 0;
}

int CDeviceManager::MakeTimeStamp(char* buffer) {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    // Four digits of year, five fields of two digits and three of milliseconds make 17 characters,
    // so the buffer needs 18 bytes with the terminator. The fixed widths make the text sort by
    // time.
    return sprintf(buffer, "%.2u%.2u%.2u%.2u%.2u%.2u%.3u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                   t.wSecond, t.wMilliseconds);
}

// The shared way out of SaveZoneImage once the copy's file exists. The file is closed before it is
// deleted because the save opened it without sharing, and Windows would refuse the deletion while
// that handle is open.
bool CDeviceManager::FailSave(void* file, const char* path, int error) {
    if (file != INVALID_HANDLE_VALUE) JournalFiles().close(file);
    // The copy goes and then its record: nothing was written to the disk.
    DeleteZoneImage(path);
    if (IsOpen()) {
        // The disk's error is taken before Close and put back after it, so that closing cannot
        // replace the reason for the failure.
        const int kept = GetError();
        Close();
        SetError(kept);
    }
    // An error of 0 means that a disk call has already recorded the reason, so that one is kept.
    return error ? SetError(error) : false;
}

// Written zone by zone in transfers the library takes, each write checked, and
// the file read back against a CRC of each zone: the format that follows erases
// the only other copy. The record comes first and is sealed last with the
// copy's length and CRC.
bool CDeviceManager::SaveZoneImage(const char* vendor, const char* product, const char* serial,
                                   ZoneInfoTable zones, const char* path, CheckDiskProgressProc progress,
                                   int user, CCopyJournal* journal) {
    ZoneImageHeader header = {};
    lstrcpynA(header.vendor, vendor ? vendor : "", sizeof(header.vendor));
    lstrcpynA(header.product, product ? product : "", sizeof(header.product));
    lstrcpynA(header.serial, serial ? serial : "", sizeof(header.serial));
    MakeTimeStamp(header.timeStamp);
    uint32_t crcs[8] = {};
    // Private zones are gathered in table order, which gives the rising zone numbers
    // ValidateZoneCopy asks for. The slot in the header and the zone number differ: a single
    // private zone 2 goes into slot 0.
    for (int i = 0; i < zones.count && i < QV_MAX_ZONES && header.count < 8; ++i) {
        if (zones.zones[i].type != QV_ZONE_PRIVATE) continue;
        header.zoneNumbers[header.count] = i;
        header.sizes[header.count] = static_cast<int32_t>(zones.zones[i].size);
        ++header.count;
    }
    if (!header.count) return false;
    // A zone of 2 GiB or more turns negative in the signed 32-bit field and is refused here
    // together with an empty one, before a file is made or the disk is opened.
    for (int k = 0; k < header.count; ++k)
        if (header.sizes[k] <= 0) return SetError(kMsgZoneImageShort);

    // A caller without a journal of its own gets a record all the same.
    CCopyJournal own;
    CCopyJournal& record = journal ? *journal : own;
    // An open journal already has the caller's record and is carried on; otherwise one is made in
    // phase saving. If the program stops from here on, the unsealed record marks the copy as
    // unfinished.
    if (!record.IsOpen()) {
        CopyRecord fresh;
        lstrcpynA(fresh.vendor, header.vendor, sizeof(fresh.vendor));
        lstrcpynA(fresh.product, header.product, sizeof(fresh.product));
        lstrcpynA(fresh.serial, header.serial, sizeof(fresh.serial));
        fresh.savedTable = zones;
        fresh.phase = kCopySaving;
        if (!record.Create(CopyRecordPath(path).c_str(), fresh)) return SetError(kMsgZoneImageFile);
    }
    const JournalFileOps& ops = JournalFiles();
    if (!OpenSelected()) {
        record.Close(true);
        return false;
    }
    // A new file only: a clock set back must never let a save overwrite a kept copy.
    HANDLE file = ops.create(path, GENERIC_WRITE | GENERIC_READ, 0, CREATE_NEW);
    // FailSave is not used here: the open may have failed because an older copy has this name, and
    // FailSave would delete it.
    if (file == INVALID_HANDLE_VALUE) {
        Close();
        record.Close(true);
        return SetError(kMsgZoneImageFile);
    }
    // Captures file by reference, so that it sees the handle being set to INVALID_HANDLE_VALUE
    // after the close. The record is closed before FailSave deletes the record's file.
    auto fail = [&](int error) {
        record.Close(true);
        return FailSave(file, path, error);
    };
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kChunk]);
    DWORD written = 0;
    if (!buffer || !ops.write(file, &header, sizeof(header), &written) || written != sizeof(header))
        return fail(kMsgZoneImageFile);
    // Runs over the header and then every piece in file order. A CRC carried on piece by piece
    // equals the CRC of the whole, so ZoneCopyCrc gets the same value with other piece lengths.
    uint32_t fileCrc = Crc32(0, reinterpret_cast<const unsigned char*>(&header), sizeof(header));
    unsigned long long total = sizeof(header);
    // The zones are read twice: once into the file, once more to compare. A read that
    // returned wrong data without an error shows as a difference, and the save fails
    // before anything is written to the disk.
    unsigned long long work = 0, worked = 0;
    // Twice the bytes, for the two passes over the disk; reading the file back is not counted. The
    // 2ull makes the product 64-bit, as twice a large zone would overflow 32 bits.
    for (int k = 0; k < header.count; ++k)
        work += 2ull * static_cast<unsigned>(header.sizes[k]);
    for (int k = 0; k < header.count; ++k) {
        const unsigned size = static_cast<unsigned>(header.sizes[k]);
        uint32_t crc = 0;
        for (unsigned done = 0; done < size;) {
            const unsigned length = TransferLength(size, done);
            const unsigned piece = length ? length : size - done;  // a tail below one sector stays zero
            // Clearing the piece first gives a tail its zeros and keeps bytes of the previous
            // transfer out of the file. For a zone of 700 bytes, 512 come from the disk and 188
            // zeros follow.
            memset(buffer.get(), 0, piece);
            if (length && !ReadSecByZone(header.zoneNumbers[k], done / 512, length, buffer.get()))
                return fail(0);
            // A full volume can show as a short count rather than a failed call, so the count is
            // tested too.
            if (!ops.write(file, buffer.get(), piece, &written) || written != piece)
                return fail(kMsgZoneImageFile);
            crc = Crc32(crc, buffer.get(), piece);
            fileCrc = Crc32(fileCrc, buffer.get(), piece);
            done += piece;
            Report(progress, user, worked += piece, work);
        }
        crcs[k] = crc;
        total += size;
    }
    for (int k = 0; k < header.count; ++k) {
        const unsigned size = static_cast<unsigned>(header.sizes[k]);
        uint32_t crc = 0;
        for (unsigned done = 0; done < size;) {
            const unsigned length = TransferLength(size, done);
            const unsigned piece = length ? length : size - done;
            // The tail has to be zeros here as well, or the CRC of this pass would differ from the
            // first for a zone that is not whole sectors.
            memset(buffer.get(), 0, piece);
            if (length && !ReadSecByZone(header.zoneNumbers[k], done / 512, length, buffer.get()))
                return fail(0);
            crc = Crc32(crc, buffer.get(), piece);
            done += piece;
            Report(progress, user, worked += piece, work);
        }
        if (crc != crcs[k]) return fail(kMsgZoneReadTwice);
    }
    // The remaining checks need the file alone. FailSave finds the disk closed from here on and
    // skips its own closing.
    Close();

    LONGLONG length = 0;
    // The flush comes before the reading back, and the seek puts the position at the first zone's
    // data, just past the header.
    if (!ops.flush(file) || !ops.size(file, &length) || static_cast<unsigned long long>(length) != total ||
        !ops.seek(file, sizeof(header)))
        return fail(kMsgZoneImageFile);
    for (int k = 0; k < header.count; ++k) {
        const unsigned size = static_cast<unsigned>(header.sizes[k]);
        uint32_t crc = 0;
        for (unsigned done = 0; done < size;) {
            // Reading a file has no whole-sector rule, so a tail is read like any other piece. The
            // CRC does not depend on how the bytes are split.
            const unsigned piece = size - done < kChunk ? size - done : kChunk;
            DWORD read = 0;
            if (!ops.read(file, buffer.get(), piece, &read) || read != piece) return fail(kMsgZoneImageFile);
            crc = Crc32(crc, buffer.get(), piece);
            done += piece;
        }
        if (crc != crcs[k]) return fail(kMsgZoneImageMismatch);
    }
    if (!ops.close(file)) {
        // The handle is given up even though closing failed, so FailSave does not close it a
        // second time.
        file = INVALID_HANDLE_VALUE;
        return fail(kMsgZoneImageFile);
    }
    file = INVALID_HANDLE_VALUE;
    // Sealed last: a record in phase saved stands for a whole copy that matches the disk.
    CopyRecord sealed = record.Current();
    sealed.phase = kCopySaved;
    sealed.sealed = 1;
    sealed.length = total;
    sealed.crc = fileCrc;
    if (!record.Write(sealed)) return fail(kMsgZoneImageFile);
    return true;
}

// The file is checked whole before the first write: a short, hostile or foreign
// image must never reach the disk. After writing, the zones are read back and
// compared with the file, and the bytes that went to the disk with the record.
bool CDeviceManager::RestoreZoneImage(const char* vendor, const char* product, const char* serial,
                                      ZoneInfoTable zones, const char* path, CheckDiskProgressProc progress,
                                      int user, const CopyRecord* checked) {
    // Has to outlive the whole restore, because record may point to it until the first pass ends.
    CopyRecord own;
    const CopyRecord* record = checked;
    if (!record) {
        // A caller that has not checked the copy: against the record beside it, before any write.
        const ZoneImageCheck check = CheckZoneImageRecord(path);
        if (check == kImageDamaged) return SetError(kMsgZoneImageDamaged);
        // A copy with no record goes on with record null: its shape and identity are still
        // checked, but the CRC comparison after the first pass is left out.
        if (check == kImageSound && ReadCopyRecord(CopyRecordPath(path).c_str(), own)) record = &own;
    }
    const JournalFileOps& ops = JournalFiles();
    // Kept open without write sharing through both passes, so a new writer cannot open the file
    // between them.
    JournalHandle file(ops.create(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    if (file.h == INVALID_HANDLE_VALUE) return SetError(kMsgZoneImageFile);
    LONGLONG length = 0;
    if (!ops.size(file.h, &length)) return SetError(kMsgZoneImageFile);
    ZoneImageHeader header = {};
    DWORD read = 0;
    // A file below 229 bytes skips the read and keeps the zeroed header; ValidateZoneCopy then
    // refuses it by its length.
    if (length >= static_cast<LONGLONG>(sizeof(header)) &&
        (!ops.read(file.h, &header, sizeof(header), &read) || read != sizeof(header)))
        return SetError(kMsgZoneImageFile);
    if (const int refused = ValidateZoneCopy(header, length, &zones)) return SetError(refused);
    if (!ZoneCopyOfDisk(header, vendor, product, serial)) return SetError(kMsgZoneImageOtherDisk);
    // ValidateZoneCopy has already found such a zone and proved that the zones from first to first
    // + count - 1 are private and large enough, so first is not -1 after the loop.
    int first = -1;
    for (int i = 0; i < zones.count && i < QV_MAX_ZONES && first < 0; ++i)
        if (zones.zones[i].type == QV_ZONE_PRIVATE) first = i;

    std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[kChunk]);
    std::unique_ptr<unsigned char[]> check(new (std::nothrow) unsigned char[kChunk]);
    if (!data || !check) return SetError(kMsgZoneImageFile);
    if (!OpenSelected()) return false;
    unsigned long long work = 0, worked = 0;
    for (int k = 0; k < header.count; ++k)
        work += 2ull * static_cast<unsigned>(header.sizes[k]);
    // The CRC of the bytes the first pass sends to the disk, header included: the
    // bytes written are the bytes the record vouches for.
    uint32_t sentCrc = Crc32(0, reinterpret_cast<const unsigned char*>(&header), sizeof(header));
    unsigned long long sent = sizeof(header);
    // Pass 0 writes and pass 1 reads back and compares. Writing everything before the first
    // comparison means that a later write that disturbed an earlier zone shows as well.
    for (int pass = 0; pass < 2; ++pass) {
        const bool verify = pass == 1;
        // Both passes read the file from its first data byte; without the seek the second would
        // begin at the end.
        if (!ops.seek(file.h, sizeof(header))) {
            Close();
            return SetError(kMsgZoneImageFile);
        }
        for (int k = 0; k < header.count; ++k) {
            const unsigned size = static_cast<unsigned>(header.sizes[k]);
            for (unsigned done = 0; done < size;) {
                const unsigned transfer = TransferLength(size, done);
                const unsigned piece = transfer ? transfer : size - done;
                bool ok = ops.read(file.h, data.get(), piece, &read) && read == piece;
                if (!ok) SetError(kMsgZoneImageFile);
                // Only the first pass feeds the CRC, and a tail counts too although it is not
                // written to the disk, because the record's CRC covers the whole file.
                if (ok && !verify) {
                    sentCrc = Crc32(sentCrc, data.get(), piece);
                    sent += piece;
                }
                // A tail below one sector cannot be transferred, so it is neither written nor
                // compared. The save had filled it with zeros.
                if (ok && transfer) {
                    if (!verify) {
                        ok = WriteSecByZone(first + k, done / 512, transfer, data.get());
                    } else {
                        ok = ReadSecByZone(first + k, done / 512, transfer, check.get());
                        if (ok && memcmp(data.get(), check.get(), transfer) != 0)
                            ok = SetError(kMsgZoneImageMismatch);
                    }
                }
                if (!ok) {
                    // Kept across Close, so that the caller gets the error of the step that
                    // failed.
                    const int error = GetError();
                    Close();
                    return SetError(error);
                }
                done += piece;
                Report(progress, user, worked += piece, work);
            }
        }
        // Checked once the first pass has sent its last byte, so the disk already holds those
        // bytes when this fails. It catches a file that changed after its record was checked; the
        // second pass is then not run.
        if (!verify && record && record->sealed && (sentCrc != record->crc || sent != record->length)) {
            Close();
            return SetError(kMsgZoneImageDamaged);
        }
    }
    Close();
    return true;
}

// Any failure is reported as unreadable. Success says nothing about the shape of the copy, which
// ValidateZoneCopy decides.
bool CDeviceManager::ReadZoneImageHeader(ZoneImageHeader& out, const char* path) {
    long long length = 0;
    if (!ReadZoneCopyHeader(path, out, length)) return SetError(kMsgZoneImageUnreadable);
    return true;
}

// Read-only: the disk's zone table as the disk has it now, then each saved zone
// against the disk's zone of the same number, byte for byte.
bool CDeviceManager::DiskHoldsZoneImage(const char* path) {
    const JournalFileOps& ops = JournalFiles();
    JournalHandle file(ops.create(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    if (file.h == INVALID_HANDLE_VALUE) return false;
    ZoneImageHeader header = {};
    LONGLONG length = 0;
    DWORD read = 0;
    // Checked without a layout, because the disk's own table is not known until it is opened
    // below.
    if (!ops.size(file.h, &length) || !ops.read(file.h, &header, sizeof(header), &read) ||
        read != sizeof(header) || ValidateZoneCopy(header, length) != 0)
        return false;
    std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[kChunk]);
    std::unique_ptr<unsigned char[]> check(new (std::nothrow) unsigned char[kChunk]);
    if (!data || !check) return false;
    // The answer is yes or no, so the error from before is put back on every path past this line,
    // whatever the disk calls record.
    const int kept = GetError();
    if (!OpenSelected()) {
        SetError(kept);
        return false;
    }
    ZoneInfoTable table = {};
    bool same = GetZoneInfo(table);
    for (int k = 0; same && k < header.count; ++k) {
        const int zone = header.zoneNumbers[k];
        // The same number and exactly the same size are asked for, stricter than a restore, which
        // takes a larger zone and counts from the first private one.
        same = zone < table.count && table.zones[zone].type == QV_ZONE_PRIVATE &&
               table.zones[zone].size == static_cast<unsigned>(header.sizes[k]);
        // A zone that does not fit gets size 0 and its bytes are not read. Once same is false,
        // both loops end.
        const unsigned size = same ? static_cast<unsigned>(header.sizes[k]) : 0;
        for (unsigned done = 0; same && done < size;) {
            const unsigned transfer = TransferLength(size, done);
            const unsigned piece = transfer ? transfer : size - done;
            same = ops.read(file.h, data.get(), piece, &read) && read == piece;
            // A tail is read from the file to keep its position right for the next zone, but has
            // nothing on the disk to compare with.
            if (same && transfer)
                same = ReadSecByZone(zone, done / 512, transfer, check.get()) &&
                       memcmp(data.get(), check.get(), transfer) == 0;
            done += piece;
        }
    }
    Close();
    SetError(kept);
    return same;
}
