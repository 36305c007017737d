// Raw sectors of one zone, addressed from the zone's first sector, and the 512 bytes of user
// data in the information block. Every sector write is read back and compared.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "DeviceTransport.h"
#include "Library.h"
#include "OsSeam.h"
#include "ZoneTable.h"

namespace {

bool IsValidLength(unsigned length) {
    return length != 0 && length <= QV_MAX_SECTOR_BYTES && length % kSectorSize == 0;
}

// The checks both sector exports make after the handle, in their order: length (logged without
// the device), formatted, zone, range. `word` is the export's function code << 8; the
// not-formatted texts of the reading and the writing export differ, as they always have.
bool CheckAccess(DeviceRecord* device, int word, const void* buffer, int zone, unsigned lba, unsigned length,
                 bool reading) {
    if (!buffer) {
        Fail(nullptr, word | 0x02, kNullPointer);
        return false;
    }
    if (!IsValidLength(length)) {
        Fail(nullptr, word | 0x02, "Invalid Parameter : dwLength - 0x%08X", length);
        return false;
    }
    const char* tag = device->GenerationTag();
    if (!HasUsableZones(*device)) {
        Fail(device, word | 0x03, reading ? "Not Formatted : %s" : "Not Formatted (%s)", tag);
        return false;
    }
    if (zone < 0 || zone >= UsableZoneCount(*device)) {
        Fail(device, word | 0x04, "Invalid Zone Number : Zone %d (%s)", zone, tag);
        return false;
    }
    // In 64 bits: an LBA near 4G would wrap past the end of the zone into another zone.
    const uint64_t lastSector = ZoneSectors(*device, zone);
    if (static_cast<uint64_t>(lba) + length / kSectorSize > lastSector) {
        Fail(device, word | 0x02,
             "Invalid Parameter : dwLba-0x%08X, dwLength-0x%08X, dwLastSector-0x%08X (%s)", lba, length,
             static_cast<unsigned>(lastSector), tag);
        return false;
    }
    return true;
}

// Keeps what was written and what came back for the support people, "%s\temp\WDATA.HEX" and
// "%s\temp\RDATA.HEX" under the Windows directory, each exactly `length` bytes.
void DumpCompareFailure(const BYTE* written, const BYTE* readBack, unsigned length) {
    char windows[MAX_PATH + 1] = {};
    const UINT n = Os().GetWindowsDirectoryA(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    char path[MAX_PATH + 32];
    snprintf(path, sizeof path, "%s\\temp\\WDATA.HEX", windows);
    FILE* w = fopen(path, "wb");
    if (!w) return;
    fwrite(written, 1, length, w);
    fclose(w);
    snprintf(path, sizeof path, "%s\\temp\\RDATA.HEX", windows);
    if (FILE* r = fopen(path, "wb")) {
        fwrite(readBack, 1, length, r);
        fclose(r);
    }
}

}  // namespace

extern "C" {

int QVAPI Qv02_ReadSecByZone(int handle, int zone, unsigned int lba, unsigned int length, void* buffer) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckHandle(handle, kFnReadSecByZone);
    if (!device) return 0;
    const int word = kFnReadSecByZone << 8;
    if (!CheckAccess(device, word, buffer, zone, lba, length, true)) return 0;
    CDeviceTransport* transport = Transport();
    if (!transport || !transport->ReadZoneSectors(device, zone, lba, length, static_cast<BYTE*>(buffer))) {
        Fail(device, word | 0x05, "Communication Fail : nZone-%d, dwLba-0x%08X, dwLength-0x%08X", zone, lba,
             length);
        return 0;
    }
    return 1;
}

int QVAPI Qv02_WriteSecByZone(int handle, int zone, unsigned int lba, unsigned int length, const void* data) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckHandle(handle, kFnWriteSecByZone);
    if (!device) return 0;
    const int word = kFnWriteSecByZone << 8;
    if (!CheckAccess(device, word, data, zone, lba, length, false)) return 0;
    CDeviceTransport* transport = Transport();
    const BYTE* bytes = static_cast<const BYTE*>(data);
    if (!transport || !transport->WriteZoneSectors(device, zone, lba, length, bytes)) {
        Fail(device, word | 0x05, "Communication Fail(WRITE) : nZone-%d, dwLba-0x%08X, dwLength-0x%08X", zone,
             lba, length);
        return 0;
    }
    std::unique_ptr<BYTE[]> readBack(new (std::nothrow) BYTE[QV_MAX_SECTOR_BYTES]());
    if (!readBack || !transport->ReadZoneSectors(device, zone, lba, length, readBack.get())) {
        Fail(device, word | 0x06, "Communication Fail(READ) : nZone-%d, dwLba-0x%08X, dwLength-0x%08X", zone,
             lba, length);
        return 0;
    }
    if (memcmp(bytes, readBack.get(), length) != 0) {
        Fail(device, word | 0x07, "R/W Data Compare Fail : nZone-%d, dwLba-0x%08X, dwLength-0x%08X", zone,
             lba, length);
        DumpCompareFailure(bytes, readBack.get(), length);
        return 0;
    }
    return 1;
}

int QVAPI Qv02_ReadUserData(int handle, void* out) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckHandle(handle, kFnReadUserData);
    if (!device) return 0;
    if (!out) {
        Fail(device, kFnReadUserData << 8 | 0x02, kNullPointer);
        return 0;
    }
    if (!device->IsFormatted()) {
        Fail(device, kFnReadUserData << 8 | 0x02, "Not Formatted (%s)", device->GenerationTag());
        return 0;
    }
    memcpy(out, device->info.bytes + InfoK402::kUserData, QV_USER_DATA_LEN);
    return 1;
}

int QVAPI Qv02_WriteUserData(int handle, const void* data) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckHandle(handle, kFnWriteUserData);
    if (!device) return 0;
    if (!data) {
        Fail(device, kFnWriteUserData << 8 | 0x02, kNullPointer);
        return 0;
    }
    if (!device->IsFormatted()) {
        Fail(device, kFnWriteUserData << 8 | 0x02, "Not Formatted (%s)", device->GenerationTag());
        return 0;
    }
    const DeviceInfoBlock before = device->info;
    memcpy(device->info.bytes + InfoK402::kUserData, data, QV_USER_DATA_LEN);
    if (!CommitDeviceInfo(device, before)) {
        Fail(device, kFnWriteUserData << 8 | 0x03, "Device Information Update Fail : Host to Device");
        return 0;
    }
    return 1;
}

}  // extern "C"
