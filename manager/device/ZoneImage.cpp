// The private zones of a disk saved to a file before a format and written
// back after it: a 229-byte header, then the zones' bytes in slot order.
#include <cstdio>
#include <cstring>
#include <memory>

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

}  // namespace

int CDeviceManager::MakeTimeStamp(char* buffer) {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    return sprintf(buffer, "%.2u%.2u%.2u%.2u%.2u%.2u%.3u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                   t.wSecond, t.wMilliseconds);
}

bool CDeviceManager::FailSave(void* file, const char* path, int error) {
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    ::DeleteFileA(path);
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
                                   ZoneInfoTable zones, const char* path) {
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
        }
        crcs[k] = crc;
        total += size;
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
        if (crc != crcs[k]) return FailSave(file, path, kMsgZoneImageFile);
    }
    if (!::CloseHandle(file)) return FailSave(INVALID_HANDLE_VALUE, path, kMsgZoneImageFile);
    return true;
}

// The file is checked whole before the first write: a short, hostile or foreign
// image must never reach the disk. After writing, the zones are read back and
// compared with the file.
bool CDeviceManager::RestoreZoneImage(const char* vendor, const char* product, const char* serial,
                                      ZoneInfoTable zones, const char* path) {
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
                            ok = SetError(kMsgZoneImageFile);
                    }
                }
                if (!ok) {
                    const int error = GetError();
                    Close();
                    return SetError(error);
                }
                done += piece;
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
