// Listing, opening and closing disks, and their memory status.
#include <cstdio>
#include <cstring>
#include <vector>

#include "DeviceTransport.h"
#include "DiskLock.h"
#include "Library.h"
#include "SystemBlockSearch.h"

namespace {


// Copies at most n characters of a field that the caller may not have terminated.
template <size_t N>
void CopyField(char (&to)[N], const char* from, size_t n) {
    static_assert(N > 0, "room for the terminator");
    if (n > N - 1) n = N - 1;
    size_t i = 0;
    for (; i < n && from[i]; ++i)
        to[i] = from[i];
    for (; i < N; ++i)
        to[i] = '\0';
}

// The geometry reply comes from the device: a count or a code outside what a disk can have
// would size the record's tables and every block buffer, so it fails the open.
bool FillMemoryStatus(DeviceRecord* device, const BYTE (&geometry)[11]) {
    const int banks = geometry[0];
    const int pagesPerBlock = geometry[2] * 16;
    if (banks < 1 || banks > QV_MAX_BANKS || pagesPerBlock == 0) return false;
    for (int i = 0; i < banks; ++i) {
        if (geometry[3 + i] == 0) return false;
    }
    MemoryStatus& mem = device->memStatus;
    mem = MemoryStatus();
    mem.bankCount = banks;
    mem.flashType = geometry[1];
    for (int i = 0; i < banks; ++i) {
        mem.banks[i].pageSize = kSectorSize;
        mem.banks[i].pagesPerBlock = pagesPerBlock;
        mem.banks[i].blocks = geometry[3 + i] * 256;
    }
    device->blockSize = pagesPerBlock * kSectorSize;
    return true;
}

bool BanksGrow(const MemoryStatus& mem) {
    for (int i = 1; i < mem.bankCount; ++i) {
        const auto size = [&](int b) {
            return static_cast<unsigned long long>(mem.banks[b].blocks) * mem.banks[b].pagesPerBlock *
                   kSectorSize;
        };
        if (size(i) < size(i - 1)) return false;
    }
    return true;
}

// K402: by the marks in the spare areas, the rule the check disk searches by as well.
bool FindSystemBlockK402(DeviceRecord* device, CDeviceTransport* transport) {
    int block = 0;
    if (SearchSystemBlocksK402(device, transport, &block)) return true;
    Fail(device, kFnOpenDevice << 8 | 0x07,
         "Communication Fail : Read Spare! FlashNo:%d, BlockNo:%d, PageNo:%d", 0, block, 0);
    return false;
}

// K401: the system block starts with "SBLK"; it sits among the first ten blocks.
bool FindSystemBlockK401(DeviceRecord* device, CDeviceTransport* transport) {
    int block = 0;
    if (SearchSystemBlockK401(device, transport, &block)) return true;
    Fail(device, kFnOpenDevice << 8 | 0x08, "Communication Fail : Physical Memory Reading , FlashNo:%d, BlockNo:%d",
         0, block);
    return false;
}

// Reads the geometry, finds the system block and loads the information block. Fails
// (with the error word set and logged) or returns true with the device open.
bool LoadDevice(DeviceRecord* device, CDeviceTransport* transport) {
    // Another process may be rewriting the system blocks; their markers and contents are only
    // read whole outside its chain (and an erased block found here is restored, a write).
    const CDiskLock lock(*device);
    if (!lock.Held()) {
        Fail(device, kFnOpenDevice << 8 | 0x09, "Device Busy : Another Program Is Updating The Disk (%s)",
             device->GenerationTag());
        return false;
    }
    BYTE geometry[11] = {};
    if (!transport->ReadMemoryStatus(device, geometry) || !FillMemoryStatus(device, geometry)) {
        Fail(device, kFnOpenDevice << 8 | 0x06, "Memory Status Reading Fail(Communication)!");
        return false;
    }
    if (NeedsBankOrderCheck(device->revision) && !BanksGrow(device->memStatus)) {
        Fail(device, kFnOpenDevice << 8 | 0x06, "Memory Arrangement Fail(K402)!");
        return false;
    }
    const bool found =
        device->IsK402() ? FindSystemBlockK402(device, transport) : FindSystemBlockK401(device, transport);
    if (!found) return false;
    if (device->systemBlock < 0) return true;  // open, not formatted
    if (!SyncDeviceInfo(device, kSyncDeviceToHost)) {
        Fail(device, kFnOpenDevice << 8 | 0x09, "Device Information Update Fail : Device to Host");
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

int QVAPI Qv02_EnumDevice(const char* vendor, const char* product, DeviceList* list) {
    EnsureLibraryLoaded();
    CDeviceTransport* transport = Transport();
    if (!transport) {
        Fail(nullptr, kFnEnumDevice << 8 | 0x01, "Device Class Initialization Fail!");
        return 0;
    }
    if (!vendor || !product || !list) {
        Fail(nullptr, kFnEnumDevice << 8 | 0x03, "Invalid Parameter : NULL Pointer");
        return 0;
    }
    int result;
    if (strcmp(vendor, "DEV__OEM") == 0) {
        result = transport->EnumSupportedDevices(product, list);
    } else {
        char paddedVendor[9], paddedProduct[17], plainVendor[9], plainProduct[17];
        CopyField(plainVendor, vendor, 8);
        CopyField(plainProduct, product, 16);
        snprintf(paddedVendor, sizeof(paddedVendor), "%-8s", plainVendor);
        snprintf(paddedProduct, sizeof(paddedProduct), "%-16s", plainProduct);
        result = transport->EnumDevices(paddedVendor, paddedProduct, plainVendor, plainProduct, list);
    }
    if (result) return result;
    Fail(nullptr, kFnEnumDevice << 8 | 0x02,
         IsNtPlatform() ? "SPTI Error(Invalid Previledge Level)!" : "ASPI Error!");
    return 0;
}

int QVAPI Qv02_OpenDevice(const DeviceListEntry* entry) {
    EnsureLibraryLoaded();
    const bool nt = IsNtPlatform();
    if (!entry) {
        Fail(nullptr, kFnOpenDevice << 8 | (nt ? 0x01 : 0x02), "Invalid Device Entry : NULL");
        return QV_INVALID_DEVICE;
    }
    if (nt) {
        const unsigned char letter = static_cast<unsigned char>(entry->driveLetters[0]);
        if (letter < 'A' || letter > 'z') {
            Fail(nullptr, kFnOpenDevice << 8 | 0x01, "Invalid Drive Letter : %c ", letter);
            return QV_INVALID_DEVICE;
        }
    } else {
        if (entry->hostId < 0 || entry->hostId > 15) {
            Fail(nullptr, kFnOpenDevice << 8 | 0x02, "Invalid Host ID : %d ", entry->hostId);
            return QV_INVALID_DEVICE;
        }
        if (entry->targetId < 0 || entry->targetId > 15) {
            Fail(nullptr, kFnOpenDevice << 8 | 0x02, "Invalid Target ID : %d ", entry->targetId);
            return QV_INVALID_DEVICE;
        }
    }
    CDeviceTransport* transport = Transport();
    if (!transport) {
        Fail(nullptr, kFnOpenDevice << 8 | 0x03, "Device Class Initialization Fail!");
        return QV_INVALID_DEVICE;
    }
    DeviceRecord* device = CreateDeviceRecord();
    if (!device) {
        Fail(nullptr, kFnOpenDevice << 8 | 0x04, "Exceed Maximum Device Limit!");
        return QV_INVALID_DEVICE;
    }
    // Byte i is zone i's letter and 0 where a zone has none, so a gap is no terminator: zones
    // after it keep their letters.
    std::memcpy(device->driveLetters, entry->driveLetters, 8);
    device->driveLetters[8] = '\0';
    device->hostId = static_cast<uint8_t>(entry->hostId);
    device->targetId = static_cast<uint8_t>(entry->targetId);
    CopyField(device->vendor, entry->vendor, 8);
    CopyField(device->product, entry->product, 16);
    CopyField(device->revision, entry->revision, 4);

    if (!transport->OpenDevice(device, entry)) {
        if (nt) {
            Fail(nullptr, kFnOpenDevice << 8 | 0x05, "Device Open Fail DriveLetter : %c",
                 entry->driveLetters[0]);
        } else {
            Fail(nullptr, kFnOpenDevice << 8 | 0x05, "Device Open Fail Host ID : %d, TargetID : %d",
                 entry->hostId, entry->targetId);
        }
        DestroyDeviceRecord(device);
        return QV_INVALID_DEVICE;
    }
    if (!LoadDevice(device, transport)) {
        transport->CloseDevice(device);
        DestroyDeviceRecord(device);
        return QV_INVALID_DEVICE;
    }
    return device->handle;
}

int QVAPI Qv02_CloseDevice(int handle) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckHandle(handle, kFnCloseDevice);
    if (!device) return 0;
    if (RunningCheckDisk() == handle) {
        Fail(nullptr, kFnCloseDevice << 8 | kCauseInvalidHandle, "Handle In Use By Check Disk : 0x%08X",
             static_cast<unsigned>(handle));
        return 0;
    }
    // A failure to close is not reported: the record goes either way.
    if (CDeviceTransport* transport = Transport()) transport->CloseDevice(device);
    device->volume = INVALID_HANDLE_VALUE;
    DestroyDeviceRecord(device);
    return 1;
}

int QVAPI Qv02_GetMemStatus(int handle, MemoryStatus* out) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckHandle(handle, kFnGetMemStatus);
    if (!device) return 0;
    if (!out) {
        Fail(device, kFnGetMemStatus << 8 | 0x02, "Invalid Parameter : NULL Pointer");
        return 0;
    }
    *out = device->memStatus;
    return 1;
}

}  // extern "C"
