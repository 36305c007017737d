// The private zones of a disk saved to a file before a format and written
// back after it: a 229-byte header, then the zones' bytes in slot order.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Crc32.h"
#include "DeviceManager.h"

namespace {

const unsigned kChunk = QV_MAX_SECTOR_BYTES;

bool WriteAll(HANDLE file, const void* data, DWORD length) {
    DWORD done = 0;
    return ::WriteFile(file, data, length, &done, nullptr) && done == length;
}

bool ReadAll(HANDLE file, void* data, DWORD length) {
    DWORD done = 0;
    return ::ReadFile(file, data, length, &done, nullptr) && done == length;
}

// The bytes of a zone the disk transfers: whole sectors only.
unsigned TransferLength(unsigned size, unsigned done) {
    unsigned left = size - done;
    return left >= kChunk ? kChunk : left - left % 512;
}

// Closes the file handle on every path.
struct FileHandle {
    HANDLE h;
    explicit FileHandle(HANDLE handle) : h(handle) {}
    ~FileHandle() {
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
    bool Close() {
        bool ok = h == INVALID_HANDLE_VALUE || ::CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
        return ok;
    }
};

// The record's path: the copy's with ".crc" appended. The system drops a name's
// last dots ("Temp\\<stamp>." is found as "Temp\\<stamp>"), so they go first.
std::string RecordPath(const char* path) {
    std::string record = path ? path : "";
    while (!record.empty() && record.back() == '.')
        record.pop_back();
    return record + ".crc";
}

bool FileExists(const char* path) {
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The CRC-32 and length of a whole file; false when it cannot be read.
bool FileCrc(const char* path, uint32_t& crc, unsigned long long& length) {
    FileHandle file(::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.h == INVALID_HANDLE_VALUE) return false;
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kChunk]);
    if (!buffer) return false;
    crc = 0;
    length = 0;
    for (;;) {
        DWORD done = 0;
        if (!::ReadFile(file.h, buffer.get(), kChunk, &done, nullptr)) return false;
        if (!done) return true;
        crc = Crc32(crc, buffer.get(), done);
        length += done;
    }
}

// Reports the bytes done of a save or restore to its progress procedure.
void Report(CheckDiskProgressProc progress, int user, unsigned long long done, unsigned long long total) {
    if (!progress || !total) return;
    // The procedure takes 32-bit counts: the byte counts in units of 1/1000.
    progress(user, static_cast<unsigned>(done * 1000 / total), 1000);
}

}  // namespace

bool WriteZoneImageRecord(const char* path) {
    uint32_t crc = 0;
    unsigned long long length = 0;
    if (!FileCrc(path, crc, length)) return false;
    char line[64] = {};
    const int n = sprintf(line, "CRC32 %08X %llu\r\n", crc, length);
    const std::string record = RecordPath(path);
    HANDLE file = ::CreateFileA(record.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = WriteAll(file, line, static_cast<DWORD>(n)) && ::FlushFileBuffers(file);
    if (!::CloseHandle(file) || !ok) {
        ::DeleteFileA(record.c_str());
        return false;
    }
    return true;
}

ZoneImageCheck CheckZoneImageRecord(const char* path) {
    const std::string record = RecordPath(path);
    if (!FileExists(record.c_str())) return kImageNoRecord;
    char line[80] = {};
    {
        FileHandle file(::CreateFileA(record.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD done = 0;
        if (file.h == INVALID_HANDLE_VALUE || !::ReadFile(file.h, line, sizeof(line) - 1, &done, nullptr))
            return kImageDamaged;
    }
    unsigned wantedCrc = 0;
    unsigned long long wantedLength = 0;
    if (sscanf(line, "CRC32 %8X %llu", &wantedCrc, &wantedLength) != 2) return kImageDamaged;
    uint32_t crc = 0;
    unsigned long long length = 0;
    if (!FileCrc(path, crc, length) || crc != wantedCrc || length != wantedLength) return kImageDamaged;
    return kImageSound;
}

void DeleteZoneImage(const char* path) {
    ::DeleteFileA(path);
    ::DeleteFileA(RecordPath(path).c_str());
}

bool IsZoneImageRecord(const char* path) {
    const size_t length = path ? strlen(path) : 0;
    if (length < 5 || _stricmp(path + length - 4, ".crc") != 0) return false;
    return FileExists(std::string(path, length - 4).c_str());
}

int CDeviceManager::MakeTimeStamp(char* buffer) {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    return sprintf(buffer, "%.2u%.2u%.2u%.2u%.2u%.2u%.3u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                   t.wSecond, t.wMilliseconds);
}

bool CDeviceManager::FailSave(void* file, const char* path, int error) {
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    DeleteZoneImage(path);
    if (IsOpen()) {
        const int kept = GetError();
        Close();
        SetError(kept);
    }
    return error ? SetError(error) : false;
}

// Written zone by zone in transfers the library takes, each write checked, and
// the file read back against a CRC of each zone: the format that follows erases
// the only other copy.
bool CDeviceManager::SaveZoneImage(const char* vendor, const char* product, const char* serial,
                                   ZoneInfoTable zones, const char* path, CheckDiskProgressProc progress,
                                   int user) {
    ZoneImageHeader header = {};
    lstrcpynA(header.vendor, vendor ? vendor : "", sizeof(header.vendor));
    lstrcpynA(header.product, product ? product : "", sizeof(header.product));
    lstrcpynA(header.serial, serial ? serial : "", sizeof(header.serial));
    MakeTimeStamp(header.timeStamp);
    uint32_t crcs[8] = {};
    for (int i = 0; i < zones.count && i < QV_MAX_ZONES && header.count < 8; ++i) {
        if (zones.zones[i].type != QV_ZONE_PRIVATE) continue;
        header.zoneNumbers[header.count] = i;
        header.sizes[header.count] = static_cast<int32_t>(zones.zones[i].size);
        ++header.count;
    }
    if (!header.count) return false;
    for (int k = 0; k < header.count; ++k)
        if (header.sizes[k] < 0) return SetError(kMsgZoneImageShort);

    if (!OpenSelected()) return false;
    HANDLE file = ::CreateFileA(path, GENERIC_WRITE | GENERIC_READ, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Close();
        return SetError(kMsgZoneImageFile);
    }
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kChunk]);
    if (!buffer || !WriteAll(file, &header, sizeof(header))) return FailSave(file, path, kMsgZoneImageFile);
    unsigned long long total = sizeof(header);
    // The zones are read twice: once into the file, once more to compare. A read that
    // returned wrong data without an error shows as a difference, and the save fails
    // before anything is written to the disk.
    unsigned long long work = 0, worked = 0;
    for (int k = 0; k < header.count; ++k)
        work += 2ull * static_cast<unsigned>(header.sizes[k]);
    for (int k = 0; k < header.count; ++k) {
        const unsigned size = static_cast<unsigned>(header.sizes[k]);
        uint32_t crc = 0;
        for (unsigned done = 0; done < size;) {
            const unsigned length = TransferLength(size, done);
            const unsigned piece = length ? length : size - done;  // a tail below one sector stays zero
            memset(buffer.get(), 0, piece);
            if (length && !ReadSecByZone(header.zoneNumbers[k], done / 512, length, buffer.get()))
                return FailSave(file, path, 0);
            if (!WriteAll(file, buffer.get(), piece)) return FailSave(file, path, kMsgZoneImageFile);
            crc = Crc32(crc, buffer.get(), piece);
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
            memset(buffer.get(), 0, piece);
            if (length && !ReadSecByZone(header.zoneNumbers[k], done / 512, length, buffer.get()))
                return FailSave(file, path, 0);
            crc = Crc32(crc, buffer.get(), piece);
            done += piece;
            Report(progress, user, worked += piece, work);
        }
        if (crc != crcs[k]) return FailSave(file, path, kMsgZoneReadTwice);
    }
    Close();

    LARGE_INTEGER length = {};
    if (!::FlushFileBuffers(file) || !::GetFileSizeEx(file, &length) ||
        static_cast<unsigned long long>(length.QuadPart) != total ||
        ::SetFilePointer(file, sizeof(header), nullptr, FILE_BEGIN) != sizeof(header))
        return FailSave(file, path, kMsgZoneImageFile);
    for (int k = 0; k < header.count; ++k) {
        const unsigned size = static_cast<unsigned>(header.sizes[k]);
        uint32_t crc = 0;
        for (unsigned done = 0; done < size;) {
            const unsigned piece = size - done < kChunk ? size - done : kChunk;
            if (!ReadAll(file, buffer.get(), piece)) return FailSave(file, path, kMsgZoneImageFile);
            crc = Crc32(crc, buffer.get(), piece);
            done += piece;
        }
        if (crc != crcs[k]) return FailSave(file, path, kMsgZoneImageMismatch);
    }
    if (!::CloseHandle(file)) return FailSave(INVALID_HANDLE_VALUE, path, kMsgZoneImageFile);
    // The record last: a copy with a record is whole.
    if (!WriteZoneImageRecord(path)) return FailSave(INVALID_HANDLE_VALUE, path, kMsgZoneImageFile);
    return true;
}

// The file is checked whole before the first write: a short, hostile or foreign
// image must never reach the disk. After writing, the zones are read back and
// compared with the file.
bool CDeviceManager::RestoreZoneImage(const char* vendor, const char* product, const char* serial,
                                      ZoneInfoTable zones, const char* path, CheckDiskProgressProc progress,
                                      int user) {
    // A copy whose record does not match is damaged: none of it goes to the disk.
    if (CheckZoneImageRecord(path) == kImageDamaged) return SetError(kMsgZoneImageDamaged);
    FileHandle file(::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.h == INVALID_HANDLE_VALUE) return SetError(kMsgZoneImageFile);
    LARGE_INTEGER length = {};
    if (!::GetFileSizeEx(file.h, &length)) return SetError(kMsgZoneImageFile);
    if (length.QuadPart < static_cast<LONGLONG>(sizeof(ZoneImageHeader))) return SetError(kMsgZoneImageEmpty);
    ZoneImageHeader header = {};
    if (!ReadAll(file.h, &header, sizeof(header))) return SetError(kMsgZoneImageFile);
    if (header.count == 0 || header.count > 8) return SetError(kMsgZoneImageUnreadable);
    int first = -1;
    for (int i = 0; i < zones.count && i < QV_MAX_ZONES && first < 0; ++i)
        if (zones.zones[i].type == QV_ZONE_PRIVATE) first = i;
    if (first < 0) return SetError(kMsgNoPrivateZone);
    long long sum = 0;
    for (int k = 0; k < header.count; ++k) {
        if (header.sizes[k] < 0) return SetError(kMsgZoneImageShort);
        sum += header.sizes[k];
    }
    if (sum > length.QuadPart - static_cast<LONGLONG>(sizeof(header))) return SetError(kMsgZoneImageShort);
    char wantedVendor[9] = {}, wantedProduct[17] = {}, wanted[65] = {};
    lstrcpynA(wantedVendor, vendor ? vendor : "", sizeof(wantedVendor));
    lstrcpynA(wantedProduct, product ? product : "", sizeof(wantedProduct));
    lstrcpynA(wanted, serial ? serial : "", sizeof(wanted));
    if (strncmp(header.vendor, wantedVendor, 8) != 0 || strncmp(header.product, wantedProduct, 16) != 0 ||
        strncmp(header.serial, wanted, 64) != 0)
        return SetError(kMsgZoneImageOtherDisk);
    // Slot k goes back into the k-th zone from the first private zone: it must be a
    // private zone that can hold it.
    for (int k = 0; k < header.count; ++k) {
        const int target = first + k;
        if (target >= zones.count || target >= QV_MAX_ZONES || zones.zones[target].type != QV_ZONE_PRIVATE)
            return SetError(kMsgNoPrivateZone);
        if (zones.zones[target].size < static_cast<unsigned>(header.sizes[k]))
            return SetError(kMsgPrivateZoneSmall);
    }

    std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[kChunk]);
    std::unique_ptr<unsigned char[]> check(new (std::nothrow) unsigned char[kChunk]);
    if (!data || !check) return SetError(kMsgZoneImageFile);
    if (!OpenSelected()) return false;
    unsigned long long work = 0, worked = 0;
    for (int k = 0; k < header.count; ++k)
        work += 2ull * static_cast<unsigned>(header.sizes[k]);
    for (int pass = 0; pass < 2; ++pass) {
        const bool verify = pass == 1;
        if (::SetFilePointer(file.h, sizeof(header), nullptr, FILE_BEGIN) != sizeof(header)) {
            Close();
            return SetError(kMsgZoneImageFile);
        }
        for (int k = 0; k < header.count; ++k) {
            const unsigned size = static_cast<unsigned>(header.sizes[k]);
            for (unsigned done = 0; done < size;) {
                const unsigned length = TransferLength(size, done);
                const unsigned piece = length ? length : size - done;
                bool ok = ReadAll(file.h, data.get(), piece);
                if (!ok) SetError(kMsgZoneImageFile);
                if (ok && length) {
                    if (!verify) {
                        ok = WriteSecByZone(first + k, done / 512, length, data.get());
                    } else {
                        ok = ReadSecByZone(first + k, done / 512, length, check.get());
                        if (ok && memcmp(data.get(), check.get(), length) != 0)
                            ok = SetError(kMsgZoneImageMismatch);
                    }
                }
                if (!ok) {
                    const int error = GetError();
                    Close();
                    return SetError(error);
                }
                done += piece;
                Report(progress, user, worked += piece, work);
            }
        }
    }
    Close();
    return true;
}

bool CDeviceManager::ReadZoneImageHeader(ZoneImageHeader& out, const char* path) {
    FileHandle file(::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.h == INVALID_HANDLE_VALUE) return SetError(kMsgZoneImageUnreadable);
    ZoneImageHeader header = {};
    DWORD done = 0;
    ::ReadFile(file.h, &header, sizeof(header), &done, nullptr);
    out = header;
    return true;
}

// Read-only: the disk's zone table as the disk has it now, then each saved zone
// against the disk's zone of the same number, byte for byte.
bool CDeviceManager::DiskHoldsZoneImage(const char* path) {
    FileHandle file(::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.h == INVALID_HANDLE_VALUE) return false;
    ZoneImageHeader header = {};
    if (!ReadAll(file.h, &header, sizeof(header)) || header.count < 1 || header.count > 8) return false;
    std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[kChunk]);
    std::unique_ptr<unsigned char[]> check(new (std::nothrow) unsigned char[kChunk]);
    if (!data || !check) return false;
    const int kept = GetError();
    if (!OpenSelected()) {
        SetError(kept);
        return false;
    }
    ZoneInfoTable table = {};
    bool same = GetZoneInfo(table);
    for (int k = 0; same && k < header.count; ++k) {
        const int zone = header.zoneNumbers[k];
        same = header.sizes[k] >= 0 && zone >= 0 && zone < table.count && zone < QV_MAX_ZONES &&
               table.zones[zone].type == QV_ZONE_PRIVATE &&
               table.zones[zone].size == static_cast<unsigned>(header.sizes[k]);
        const unsigned size = same ? static_cast<unsigned>(header.sizes[k]) : 0;
        for (unsigned done = 0; same && done < size;) {
            const unsigned length = TransferLength(size, done);
            const unsigned piece = length ? length : size - done;
            same = ReadAll(file.h, data.get(), piece);
            if (same && length)
                same = ReadSecByZone(zone, done / 512, length, check.get()) &&
                       memcmp(data.get(), check.get(), length) == 0;
            done += piece;
        }
    }
    Close();
    SetError(kept);
    return same;
}
