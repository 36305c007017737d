#pragma once
// The manager's binding of QrvlLibX.dll: loaded by file name from the program
// folder, its 31 entry points fetched by name. Every call goes through one
// guarded wrapper that records a message id of the manager or the library's
// error word.
#include <windows.h>

#include <atomic>

#include "Messages.h"
#include "QrvlLibX.h"

// What a call gets while another thread holds the disk (see Hold). It is no
// message id: the window never asks while the job holds the disk, so no user
// should ever read it.
const int kDeviceBusy = -2;

// The per-zone record of a format: the password the zone gets and its hint.
struct ZonePasswordBlock {
    char newPassword[9];
    char confirmPassword[9];
    char hint[513];
};

class CDeviceLibrary {
public:
    CDeviceLibrary();
    virtual ~CDeviceLibrary();
    CDeviceLibrary(const CDeviceLibrary&) = delete;
    CDeviceLibrary& operator=(const CDeviceLibrary&) = delete;

    // Starts loading the library file on a thread of its own, so that the
    // start-up goes on meanwhile; Load takes the module it loaded. Nothing is
    // called in the library before Load.
    void BeginLoad();
    bool Load();
    bool LoadAndInit();
    bool FreeLibraryModule();
    // A refused call leaves the holder's error as it stands and reads busy.
    bool SetError(int code) {
        if (!IsHeldElsewhere()) lastError = code;
        return false;
    }
    int GetError() const { return IsHeldElsewhere() ? kDeviceBusy : lastError; }

    // The format job holds the disk: from Hold until Release every call from
    // another thread is refused with kDeviceBusy and leaves the handle, the
    // device list and the selection alone, since the one handle is the job's.
    // Hold takes the job's thread (still suspended) and keeps a handle of it,
    // so that Join can wait for its end; the library is unloaded only after it.
    bool Hold(HANDLE thread, DWORD threadId);
    void Release();
    void Join();
    bool IsHeldElsewhere() const {
        const DWORD owner = holder.load(std::memory_order_acquire);
        return owner != 0 && owner != ::GetCurrentThreadId();
    }
    int GetLibraryError();

    // The number of disks found, 0, or -1 when the listing failed.
    int Enumerate(const char* vendor, const char* product);
    bool ProbeDevice(int index, DeviceListEntry& out);
    bool Open(const DeviceListEntry& entry);
    bool Close();
    bool IsOpen() const { return handle != -1; }

    bool IsWriteProtected(const DeviceListEntry& entry, int& out);
    bool GetWPMode(int& out);
    bool SetWP(int mode);
    bool GetZoneInfo(ZoneInfoTable& out);
    bool SetZoneInfo(const ZoneInfoTable& table);
    bool GetTotalCap(int& bytes);
    bool FitZonesToCapacity(ZoneInfoTable& table);
    bool GetSerialNo(char* buffer);
    bool Login(int zone, const char* password);
    bool Lock(int zone);
    // out = 1 while the zone is open (the user is logged in), 0 while it is locked.
    bool GetLockMode(int zone, int& out);
    bool GetHint(int zone, char* buffer);
    bool ChangePin(int zone, const char* oldPassword, const char* newPassword, const char* hint);
    bool MakeFS(int zone, const MakeFsOptions& options);
    bool ResetDevice();
    bool ReadSecByZone(int zone, unsigned sector, unsigned length, void* buffer);
    bool WriteSecByZone(int zone, unsigned sector, unsigned length, const void* data);
    int GetMinZoneSize(const MinZoneSizeRequest& request);
    int IsHighSpeed();

    // The format sequence: check disk, fit and write the zone table, a file
    // system per zone and the security zones' passwords, new parameters, reset.
    // `layoutWritten` tells whether the new zone table reached the disk, also
    // when a later step failed; `diskTouched` whether any step that may change the
    // disk (the disk check on) was sent.
    bool Format(const MakeFsOptions& templ, ZoneInfoTable& table, const ZonePasswordBlock* passwords,
                bool skipReset, int checkMode, CheckDiskProgressProc progress, int user,
                bool* layoutWritten = nullptr, bool* diskTouched = nullptr);
    // The table the last SetZoneInfo wrote, sizes rounded to the allocation unit.
    const ZoneInfoTable& GetWrittenZoneTable() const { return zoneTable; }
    const DeviceList& GetDeviceList() const { return deviceList; }
    // A plan the disk can take: 1-8 zones of types 0-2, sizes above 0, a private zone only last.
    static bool IsValidPlan(const ZoneInfoTable& table);

protected:
    int handle;
    DeviceList deviceList;
    ZoneInfoTable zoneTable;
    int lastError;
    HMODULE module;

#define QV_ENTRY(name, result, args) result(QVAPI* m_pfn##name) args
    QV_ENTRY(InitLibrary, void, (void));
    QV_ENTRY(UninitLibrary, void, (void));
    QV_ENTRY(GetLastError, int, (void));
    QV_ENTRY(EnumDevice, int, (const char*, const char*, DeviceList*));
    QV_ENTRY(OpenDevice, int, (const DeviceListEntry*));
    QV_ENTRY(CloseDevice, int, (int));
    QV_ENTRY(GetMemStatus, int, (int, MemoryStatus*));
    QV_ENTRY(CheckDisk, int, (int, int, CheckDiskProgressProc, int));
    QV_ENTRY(UpdateParam, int, (int));
    QV_ENTRY(RefreshWindow, int, (int, int));
    QV_ENTRY(GetTotalCap, int, (int, int*));
    QV_ENTRY(IsWP, int, (const DeviceListEntry*, int*));
    QV_ENTRY(SetLED, int, (int, int, int));
    QV_ENTRY(ResetDevice, int, (int));
    QV_ENTRY(GetSerialNo, int, (int, char*, int*));
    QV_ENTRY(ReadSecByZone, int, (int, int, unsigned, unsigned, void*));
    QV_ENTRY(WriteSecByZone, int, (int, int, unsigned, unsigned, const void*));
    QV_ENTRY(GetZoneInfo, int, (int, ZoneInfoTable*));
    QV_ENTRY(SetZoneInfo, int, (int, const ZoneInfoTable*));
    QV_ENTRY(Login, int, (int, int, const char*));
    QV_ENTRY(LockDevice, int, (int, int));
    QV_ENTRY(GetCurLockMode, int, (int, int, int*));
    QV_ENTRY(ChangePin, int, (int, int, const char*, const char*, const char*));
    QV_ENTRY(GetHint, int, (int, int, char*));
    QV_ENTRY(MakeFS, int, (int, int, const MakeFsOptions*));
    QV_ENTRY(GetMinZoneSize, int, (const MinZoneSizeRequest*));
    QV_ENTRY(WriteUserData, int, (int, const void*));
    QV_ENTRY(ReadUserData, int, (int, void*));
    QV_ENTRY(GetWPMode, int, (int, int*));
    QV_ENTRY(SetWP, int, (int, int));
    QV_ENTRY(IsHighSpeed, int, (int));
#undef QV_ENTRY

private:
    // The library's word after a failed call: recorded, false.
    bool LibraryFailed() {
        return SetError(GetLibraryError());
    }
    bool NeedsHandle() {
        return handle != -1 || SetError(kMsgNoDeviceHandle);
    }
    // Every call to the library passes here first: refused while another thread holds the disk.
    template <typename F>
    bool Bound(F* pfn) {
        if (IsHeldElsewhere()) return false;
        return pfn != nullptr || SetError(kMsgLibraryEntryPoint);
    }
    void ClearEntryPoints();
    bool GetAllocationUnit(unsigned& unit);
    // The library file's path in the program folder; false when the folder cannot hold it.
    bool GetLibraryPath(char (&path)[MAX_PATH + 32]);
    // Waits for the load BeginLoad started: its module (null when it failed), which the caller then owns.
    HMODULE TakeEarlyLoad();
    static DWORD WINAPI EarlyLoadThread(LPVOID param);
    std::atomic<DWORD> holder{0};
    HANDLE holderThread = nullptr;
    HANDLE earlyLoad = nullptr;
    HMODULE earlyModule = nullptr;
    char earlyPath[MAX_PATH + 32] = {};
};
