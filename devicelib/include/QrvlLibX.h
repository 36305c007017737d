// QrvlLibX: the device access library of the Quarvel disks.
//
// Every export uses the caller-pops (cdecl) convention and is exported undecorated.
// Results are 1 for success and 0 for failure unless said otherwise; the cause of a
// failure is fetched with Qv02_GetLastError, which returns (function code << 8) | cause
// and clears it. No exception crosses this boundary.
//
// The records below cross the boundary as they are laid out here: their sizes and
// offsets are checked at compile time. Records that hold pointers are checked in the
// 32-bit form only, the form the programs ship in.
#ifndef QRVLLIBX_H
#define QRVLLIBX_H

#include <stddef.h>

#define QVAPI __cdecl

// Value of Qv02_OpenDevice on failure; 0, -1 and 0xCCCCCCCC are never valid handles.
#define QV_INVALID_DEVICE (-1)

enum {
    QV_MAX_DEVICES = 16,  // devices open at once
    QV_MAX_LIST_ENTRIES = 8,
    QV_MAX_ZONES = 8,
    QV_MAX_BANKS = 8,
    QV_PASSWORD_LEN = 8,  // characters used of a password; callers keep 9-byte buffers
    QV_HINT_LEN = 512,    // bytes copied by Qv02_GetHint
    QV_USER_DATA_LEN = 512,
    QV_SERIAL_MAX = 100,  // bytes Qv02_GetSerialNo may write
    QV_MAX_SECURITY_FILES = 32,
    QV_MAX_SECTOR_BYTES = 65536  // largest transfer of Qv02_ReadSecByZone / Qv02_WriteSecByZone
};

// Zone types of ZoneInfoEntry::type.
enum { QV_ZONE_NORMAL = 0, QV_ZONE_SECURITY = 1, QV_ZONE_PRIVATE = 2, QV_ZONE_CDROM = 3 };

// One listed disk; also the argument of Qv02_OpenDevice and Qv02_IsWP.
typedef struct DeviceListEntry {
    char driveLetters[8];  // letter of zone i at i, 0 where there is none
    unsigned char reserved1[4];
    int hostId;        // 0..15 on the 95 line, -1 on the NT line
    int targetId;      // 0..15 on the 95 line, -1 on the NT line
    char vendor[9];    // inquiry vendor id and a NUL
    char product[17];  // inquiry product id and a NUL
    char revision[5];  // firmware revision text and a NUL
    unsigned char reserved2;
} DeviceListEntry;

// Callers give room for QV_MAX_LIST_ENTRIES entries and zero the list before listing.
typedef struct DeviceList {
    int count;
    DeviceListEntry entries[QV_MAX_LIST_ENTRIES];
} DeviceList;

typedef struct FlashBankInfo {
    int pageSize;  // always 512
    int pagesPerBlock;
    int blocks;
} FlashBankInfo;

typedef struct MemoryStatus {
    int bankCount;            // 1..8
    unsigned char flashType;  // type 2 keeps the information block's first page in the block's last page
    unsigned char reserved[3];
    FlashBankInfo banks[QV_MAX_BANKS];  // zero beyond bankCount
} MemoryStatus;

typedef struct ZoneInfoEntry {
    unsigned char type;  // QV_ZONE_*
    unsigned char reserved[3];
    unsigned int start;  // bytes; out: size of the zone's front area; ignored on input
    unsigned int size;   // bytes; out: the zone without its front area; in: the whole zone
} ZoneInfoEntry;

typedef struct ZoneInfoTable {
    int count;  // 1..8
    ZoneInfoEntry zones[QV_MAX_ZONES];
} ZoneInfoTable;

typedef struct MinZoneSizeRequest {
    int capacity;             // zone capacity in 512-byte sectors
    int addFatArea;           // 1 adds two times the rounded FAT area
    unsigned char fileCount;  // 0..32
    unsigned char reserved[3];
    int fileSizes[QV_MAX_SECURITY_FILES];
} MinZoneSizeRequest;

// Options of Qv02_MakeFS for one zone.
typedef struct MakeFsOptions {
    int bootOption;        // nonzero: bootable partition, boot folder copied
    int secondBootOption;  // with bootOption: volume at sector 32 instead of 63
    const char* bootFolder;
    unsigned char securityFileCount;  // 0..32
    unsigned char reserved[3];
    const char* securityFiles[QV_MAX_SECURITY_FILES];
    int clusterFlag;  // 0: first-generation volumes use clusters of at least 32 sectors
} MakeFsOptions;

// Progress of Qv02_CheckDisk: (caller's value, position, total); position == total means done.
// It may be called from a thread of the library.
typedef void(__stdcall* CheckDiskProgressProc)(int user, unsigned int position, unsigned int total);

#ifdef __cplusplus
static_assert(sizeof(DeviceListEntry) == 52, "DeviceListEntry");
static_assert(offsetof(DeviceListEntry, hostId) == 12, "DeviceListEntry.hostId");
static_assert(offsetof(DeviceListEntry, targetId) == 16, "DeviceListEntry.targetId");
static_assert(offsetof(DeviceListEntry, vendor) == 20, "DeviceListEntry.vendor");
static_assert(offsetof(DeviceListEntry, product) == 29, "DeviceListEntry.product");
static_assert(offsetof(DeviceListEntry, revision) == 46, "DeviceListEntry.revision");
static_assert(sizeof(DeviceList) == 420, "DeviceList");
static_assert(offsetof(DeviceList, entries) == 4, "DeviceList.entries");
static_assert(sizeof(FlashBankInfo) == 12, "FlashBankInfo");
static_assert(sizeof(MemoryStatus) == 104, "MemoryStatus");
static_assert(offsetof(MemoryStatus, flashType) == 4, "MemoryStatus.flashType");
static_assert(offsetof(MemoryStatus, banks) == 8, "MemoryStatus.banks");
static_assert(sizeof(ZoneInfoEntry) == 12, "ZoneInfoEntry");
static_assert(offsetof(ZoneInfoEntry, start) == 4, "ZoneInfoEntry.start");
static_assert(offsetof(ZoneInfoEntry, size) == 8, "ZoneInfoEntry.size");
static_assert(sizeof(ZoneInfoTable) == 100, "ZoneInfoTable");
static_assert(offsetof(ZoneInfoTable, zones) == 4, "ZoneInfoTable.zones");
static_assert(sizeof(MinZoneSizeRequest) == 140, "MinZoneSizeRequest");
static_assert(offsetof(MinZoneSizeRequest, fileCount) == 8, "MinZoneSizeRequest.fileCount");
static_assert(offsetof(MinZoneSizeRequest, fileSizes) == 12, "MinZoneSizeRequest.fileSizes");
#if !defined(_WIN64)
static_assert(sizeof(MakeFsOptions) == 148, "MakeFsOptions");
static_assert(offsetof(MakeFsOptions, bootFolder) == 8, "MakeFsOptions.bootFolder");
static_assert(offsetof(MakeFsOptions, securityFileCount) == 12, "MakeFsOptions.securityFileCount");
static_assert(offsetof(MakeFsOptions, securityFiles) == 16, "MakeFsOptions.securityFiles");
static_assert(offsetof(MakeFsOptions, clusterFlag) == 144, "MakeFsOptions.clusterFlag");
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Library set-up and errors.
void QVAPI Qv02_InitLibrary(void);  // voids every handle given out before
void QVAPI Qv02_UninitLibrary(void);
int QVAPI Qv02_GetLastError(void);  // returns the error word and clears it

// Devices.
int QVAPI Qv02_EnumDevice(const char* vendor, const char* product, DeviceList* list);
int QVAPI Qv02_OpenDevice(const DeviceListEntry* entry);  // handle, or QV_INVALID_DEVICE
int QVAPI Qv02_CloseDevice(int handle);
int QVAPI Qv02_ResetDevice(int handle);
int QVAPI Qv02_RefreshWindow(int handle, int zone);
int QVAPI Qv02_UpdateParam(int handle);

// Status.
int QVAPI Qv02_GetMemStatus(int handle, MemoryStatus* out);
int QVAPI Qv02_GetTotalCap(int handle, int* bytes);
int QVAPI Qv02_GetSerialNo(int handle, char* out, int* count);     // out: QV_SERIAL_MAX bytes, no NUL added
int QVAPI Qv02_GetMinZoneSize(const MinZoneSizeRequest* request);  // bytes; sets no error
int QVAPI Qv02_IsHighSpeed(int handle);                            // 1 or 0; sets no error

// Zones.
int QVAPI Qv02_GetZoneInfo(int handle, ZoneInfoTable* out);
int QVAPI Qv02_SetZoneInfo(int handle, const ZoneInfoTable* in);

// Security.
int QVAPI Qv02_Login(int handle, int zone, const char* password);
int QVAPI Qv02_LockDevice(int handle, int zone);
int QVAPI Qv02_GetCurLockMode(int handle, int zone, int* locked);
// Returns 1 when the new password is in force, 0 when the old one still is: the error word then
// tells a refused current password (cause 0x04) from a disk that did not take the new one
// (QV_CHANGEPIN_NOT_WRITTEN). After a result of 1 the error word may hold
// QV_CHANGEPIN_BACKUP_STALE: the disk's backup copy of its block could not be written and still
// holds the old password; changing it again renews the copy. A result of 0 with
// QV_CHANGEPIN_UNKNOWN says that the disk stopped answering during the write: which password
// its next open takes is not known, and only a replug and a log-in tell.
int QVAPI Qv02_ChangePin(int handle, int zone, const char* oldPassword, const char* newPassword,
                         const char* hint);
#define QV_CHANGEPIN_NOT_WRITTEN 0x1905
#define QV_CHANGEPIN_BACKUP_STALE 0x1906
#define QV_CHANGEPIN_UNKNOWN 0x1907
int QVAPI Qv02_GetHint(int handle, int zone, char* out);  // out: QV_HINT_LEN bytes, no NUL added

// Data.
int QVAPI Qv02_ReadSecByZone(int handle, int zone, unsigned int lba, unsigned int length, void* buffer);
int QVAPI Qv02_WriteSecByZone(int handle, int zone, unsigned int lba, unsigned int length, const void* data);
int QVAPI Qv02_ReadUserData(int handle, void* out);          // QV_USER_DATA_LEN bytes
int QVAPI Qv02_WriteUserData(int handle, const void* data);  // QV_USER_DATA_LEN bytes

// File system and media.
int QVAPI Qv02_MakeFS(int handle, int zone, const MakeFsOptions* options);
int QVAPI Qv02_CheckDisk(int handle, int mode, CheckDiskProgressProc progress, int user);  // mode 1: full

// Write protection and indicators.
int QVAPI Qv02_IsWP(const DeviceListEntry* entry, int* isProtected);
int QVAPI Qv02_GetWPMode(int handle, int* softwareMode);
int QVAPI Qv02_SetWP(int handle, int on);
int QVAPI Qv02_SetLED(int handle, int led0, int led1);

#ifdef __cplusplus
}
#endif

#endif  // QRVLLIBX_H
