/*
 * Binds the vendor library at run time and turns its calls into members that return a plain result
 * and leave an error code behind. Loading fills a set of function pointers, and wrappers test the
 * pointer, the open handle and the thread that holds the disk before they call through it. One
 * handle, one device list, one zone table and one error code are shared by the whole object, so a
 * job thread takes it with Hold and gives it up with Release. Format is the long path: it checks
 * the plan, fits and writes the zone table, then prepares each zone from the table as written.
 */
#include "DeviceLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ProgramPath.h"

// A handle of -1 means that no disk is open. The entry points start as null, so Bound refuses
// library calls until Load has fetched them.
CDeviceLibrary::CDeviceLibrary() : handle(-1), lastError(0), module(nullptr) {
    memset(&deviceList, 0, sizeof(deviceList));
    memset(&zoneTable, 0, sizeof(zoneTable));
    ClearEntryPoints();
}

CDeviceLibrary::~CDeviceLibrary() {
    // The job's thread may still be in the library: it goes first.
    Join();
    // A start that ended before it used the library lets the early load go.
    if (HMODULE early = TakeEarlyLoad()) ::FreeLibrary(early);
    // This has to come before the module is freed, because the pointer leads into the module's
    // code.
    if (m_pfnUninitLibrary)
        m_pfnUninitLibrary();
    else
        SetError(kMsgLibraryEntryPoint);
    FreeLibraryModule();
}

// Bound tests for null, so clearing is what stops a call into a module that was unloaded or never
// loaded. An entry point added to the class belongs here as well as in Load, or it would keep an
// undefined or stale address.
void CDeviceLibrary::ClearEntryPoints() {
    m_pfnInitLibrary = nullptr;
    m_pfnUninitLibrary = nullptr;
    m_pfnGetLastError = nullptr;
    m_pfnEnumDevice = nullptr;
    m_pfnOpenDevice = nullptr;
    m_pfnCloseDevice = nullptr;
    m_pfnGetMemStatus = nullptr;
    m_pfnCheckDisk = nullptr;
    m_pfnUpdateParam = nullptr;
    m_pfnRefreshWindow = nullptr;
    m_pfnGetTotalCap = nullptr;
    m_pfnIsWP = nullptr;
    m_pfnSetLED = nullptr;
    m_pfnResetDevice = nullptr;
    m_pfnGetSerialNo = nullptr;
    m_pfnReadSecByZone = nullptr;
    m_pfnWriteSecByZone = nullptr;
    m_pfnGetZoneInfo = nullptr;
    m_pfnSetZoneInfo = nullptr;
    m_pfnLogin = nullptr;
    m_pfnLockDevice = nullptr;
    m_pfnGetCurLockMode = nullptr;
    m_pfnChangePin = nullptr;
    m_pfnGetHint = nullptr;
    m_pfnMakeFS = nullptr;
    m_pfnGetMinZoneSize = nullptr;
    m_pfnWriteUserData = nullptr;
    m_pfnReadUserData = nullptr;
    m_pfnGetWPMode = nullptr;
    m_pfnSetWP = nullptr;
    m_pfnIsHighSpeed = nullptr;
}

namespace {
// The pointer's own type is deduced from the member it fills, so the signature is stated once, in
// the class. A missing name leaves the member null, and Bound later refuses that one call.
template <typename T>
bool Fetch(HMODULE module, const char* name, T& pfn) {
    pfn = reinterpret_cast<T>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
    return pfn != nullptr;
}
}  // namespace

// No separator is put between the two parts, so the directory must end with its own. The length
// test keeps sprintf inside the buffer: at most 260 characters of directory, 12 of file name and
// the terminator make 273, and the buffer has 292.
bool CDeviceLibrary::GetLibraryPath(char (&path)[MAX_PATH + 32]) {
    const CString dir = GetProgramDirectory();
    if (dir.IsEmpty() || dir.GetLength() > MAX_PATH) return false;
    sprintf(path, "%s%s", static_cast<LPCSTR>(dir), "QrvlLibX.dll");
    return true;
}

// Writes earlyModule without a lock. That works because the owner reads it only after waiting for
// this thread's end in TakeEarlyLoad, which the destructor also calls, so the object outlives the
// thread.
DWORD WINAPI CDeviceLibrary::EarlyLoadThread(LPVOID param) {
    CDeviceLibrary* self = static_cast<CDeviceLibrary*>(param);
    self->earlyModule = ::LoadLibraryA(self->earlyPath);
    return 0;
}

// Does nothing when a module is loaded, an early load is already pending or the path is unknown.
// If the thread cannot be created, earlyLoad stays null and Load simply loads the file itself.
void CDeviceLibrary::BeginLoad() {
    if (module || earlyLoad || !GetLibraryPath(earlyPath)) return;
    earlyModule = nullptr;
    earlyLoad = ::CreateThread(nullptr, 0, EarlyLoadThread, this, 0, nullptr);
}

// Null means either that no early load was started or that it failed. A caller that must tell the
// two apart has to look at earlyLoad before this call, which resets it.
HMODULE CDeviceLibrary::TakeEarlyLoad() {
    if (!earlyLoad) return nullptr;
    ::WaitForSingleObject(earlyLoad, INFINITE);
    ::CloseHandle(earlyLoad);
    earlyLoad = nullptr;
    HMODULE taken = earlyModule;
    earlyModule = nullptr;
    return taken;
}

// The pointers are cleared first, so a return before the fetches leaves none from the previous
// module. Load can be called again: the old module is released and the file bound anew.
bool CDeviceLibrary::Load() {
    ClearEntryPoints();
    char path[MAX_PATH + 32];
    if (!GetLibraryPath(path)) {
        if (HMODULE early = TakeEarlyLoad()) ::FreeLibrary(early);
        return SetError(kMsgNoProgramDir);
    }
    if (module) {
        ::FreeLibrary(module);
        module = nullptr;
    }
    // What an early load of the same file gave (a failed load is not tried
    // twice), else the file loaded now.
    const bool early = earlyLoad != nullptr && strcmp(earlyPath, path) == 0;
    // Must follow the test of earlyLoad above, since this call sets it to null.
    HMODULE earlyResult = TakeEarlyLoad();
    if (!early && earlyResult) {
        ::FreeLibrary(earlyResult);
        earlyResult = nullptr;
    }
    // When the early load was for this path but failed, its null is taken as the result and
    // reported below, without a second attempt.
    module = early ? earlyResult : ::LoadLibraryA(path);
    if (!module) return SetError(kMsgLibraryLoad);
    // The &= form does not short-circuit, so each name is looked up even after one is missing.
    bool all = true;
    all &= Fetch(module, "Qv02_InitLibrary", m_pfnInitLibrary);
    all &= Fetch(module, "Qv02_UninitLibrary", m_pfnUninitLibrary);
    all &= Fetch(module, "Qv02_GetLastError", m_pfnGetLastError);
    all &= Fetch(module, "Qv02_EnumDevice", m_pfnEnumDevice);
    all &= Fetch(module, "Qv02_OpenDevice", m_pfnOpenDevice);
    all &= Fetch(module, "Qv02_CloseDevice", m_pfnCloseDevice);
    all &= Fetch(module, "Qv02_GetMemStatus", m_pfnGetMemStatus);
    all &= Fetch(module, "Qv02_CheckDisk", m_pfnCheckDisk);
    all &= Fetch(module, "Qv02_UpdateParam", m_pfnUpdateParam);
    all &= Fetch(module, "Qv02_RefreshWindow", m_pfnRefreshWindow);
    all &= Fetch(module, "Qv02_GetTotalCap", m_pfnGetTotalCap);
    all &= Fetch(module, "Qv02_IsWP", m_pfnIsWP);
    all &= Fetch(module, "Qv02_SetLED", m_pfnSetLED);
    all &= Fetch(module, "Qv02_ResetDevice", m_pfnResetDevice);
    all &= Fetch(module, "Qv02_GetSerialNo", m_pfnGetSerialNo);
    all &= Fetch(module, "Qv02_ReadSecByZone", m_pfnReadSecByZone);
    all &= Fetch(module, "Qv02_WriteSecByZone", m_pfnWriteSecByZone);
    all &= Fetch(module, "Qv02_GetZoneInfo", m_pfnGetZoneInfo);
    all &= Fetch(module, "Qv02_SetZoneInfo", m_pfnSetZoneInfo);
    all &= Fetch(module, "Qv02_Login", m_pfnLogin);
    all &= Fetch(module, "Qv02_LockDevice", m_pfnLockDevice);
    all &= Fetch(module, "Qv02_GetCurLockMode", m_pfnGetCurLockMode);
    all &= Fetch(module, "Qv02_ChangePin", m_pfnChangePin);
    all &= Fetch(module, "Qv02_GetHint", m_pfnGetHint);
    all &= Fetch(module, "Qv02_MakeFS", m_pfnMakeFS);
    all &= Fetch(module, "Qv02_GetMinZoneSize", m_pfnGetMinZoneSize);
    all &= Fetch(module, "Qv02_WriteUserData", m_pfnWriteUserData);
    all &= Fetch(module, "Qv02_ReadUserData", m_pfnReadUserData);
    all &= Fetch(module, "Qv02_GetWPMode", m_pfnGetWPMode);
    all &= Fetch(module, "Qv02_SetWP", m_pfnSetWP);
    all &= Fetch(module, "Qv02_IsHighSpeed", m_pfnIsHighSpeed);
    // With a name missing the result is false, yet the module and the pointers that were found
    // stay in place. Calls through those still work, and only the missing ones are refused.
    return all || SetError(kMsgLibraryEntryPoint);
}

// Fails while another holder is registered. The handle is duplicated with the right to wait only,
// so the caller may close its own copy at any time.
bool CDeviceLibrary::Hold(HANDLE thread, DWORD threadId) {
    if (!thread || !threadId || holder.load(std::memory_order_acquire) != 0) return false;
    HANDLE own = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), thread, ::GetCurrentProcess(), &own, SYNCHRONIZE, FALSE, 0))
        return false;
    // An earlier job may have called Release while its thread was still running out. It is waited
    // for here, before holderThread is replaced, and before the new id is stored, because Join
    // sets the holder back to 0.
    Join();
    holderThread = own;
    holder.store(threadId, std::memory_order_release);
    return true;
}

// Has an effect only on the holding thread. holderThread is kept, since the thread is still
// running at this point and Join must be able to wait for its real end.
void CDeviceLibrary::Release() {
    if (holder.load(std::memory_order_acquire) == ::GetCurrentThreadId())
        holder.store(0, std::memory_order_release);
}

void CDeviceLibrary::Join() {
    if (!holderThread) return;
    // Not from the holder itself: it would wait for its own end.
    if (holder.load(std::memory_order_acquire) == ::GetCurrentThreadId()) return;
    ::WaitForSingleObject(holderThread, INFINITE);
    ::CloseHandle(holderThread);
    holderThread = nullptr;
    // Covers a job that ended without Release: its id would otherwise stay registered and every
    // other thread would go on being refused.
    holder.store(0, std::memory_order_release);
}

bool CDeviceLibrary::LoadAndInit() {
    if (!Load()) return false;
    if (!Bound(m_pfnInitLibrary)) return false;
    m_pfnInitLibrary();
    return true;
}

// Having nothing loaded counts as success. If the system refuses the unload, the module and its
// pointers stay as they were, so the object remains usable.
bool CDeviceLibrary::FreeLibraryModule() {
    if (!module) return true;
    Join();
    if (!::FreeLibrary(module)) return SetError(kMsgLibraryUnload);
    module = nullptr;
    ClearEntryPoints();
    return true;
}

int CDeviceLibrary::GetLibraryError() {
    if (IsHeldElsewhere()) return kDeviceBusy;
    if (!m_pfnGetLastError) {
        SetError(kMsgLibraryEntryPoint);
        return 0;
    }
    return m_pfnGetLastError();
}

// A result of 0 has several causes: no disk found, the disk held by another thread, or a missing
// entry point. Only a failed listing gives -1, and the list is then wiped so that no partial
// entries can be read from it.
int CDeviceLibrary::Enumerate(const char* vendor, const char* product) {
    if (IsHeldElsewhere()) return 0;
    memset(&deviceList, 0, sizeof(deviceList));
    if (!Bound(m_pfnEnumDevice)) return 0;
    if (!m_pfnEnumDevice(vendor, product, &deviceList)) {
        memset(&deviceList, 0, sizeof(deviceList));
        LibraryFailed();
        return -1;
    }
    if (deviceList.count <= 0) {
        // A disk plugged in later is found only by a library set up anew.
        if (!Bound(m_pfnUninitLibrary) || !Bound(m_pfnInitLibrary)) return 0;
        m_pfnUninitLibrary();
        m_pfnInitLibrary();
    }
    // The listing is not repeated after the library was set up anew, so this call still reports no
    // disk. The next call is the one that can find it.
    return deviceList.count;
}

// Tests a listed entry by opening and closing it. It uses the object's one handle, so a disk that
// was open is closed first and is not opened again. The index is checked against the size of the
// array, not against the number of disks found.
bool CDeviceLibrary::ProbeDevice(int index, DeviceListEntry& out) {
    if (IsHeldElsewhere()) return false;
    if (index < 0 || index >= QV_MAX_LIST_ENTRIES) return SetError(kMsgNoDeviceHandle);
    if (IsOpen() && !Close()) return false;
    if (!Bound(m_pfnOpenDevice)) return false;
    handle = m_pfnOpenDevice(&deviceList.entries[index]);
    if (handle == -1) {
        memset(&out, 0, sizeof(out));
        return LibraryFailed();
    }
    if (!Bound(m_pfnCloseDevice)) return false;
    // If the close fails, the handle is kept: IsOpen stays true, and the next probe tries to close
    // it again before it opens anything.
    if (!m_pfnCloseDevice(handle)) {
        memset(&out, 0, sizeof(out));
        return LibraryFailed();
    }
    out = deviceList.entries[index];
    handle = -1;
    return true;
}

bool CDeviceLibrary::Open(const DeviceListEntry& entry) {
    if (IsHeldElsewhere()) return false;
    if (IsOpen()) Close();
    if (!Bound(m_pfnOpenDevice)) return false;
    int h = m_pfnOpenDevice(&entry);
    if (h == -1) return SetError(kMsgNoDeviceHandle);
    handle = h;
    return true;
}

// The handle is forgotten only after the library confirms the close, so after a failure the caller
// can try again.
bool CDeviceLibrary::Close() {
    if (!Bound(m_pfnCloseDevice)) return false;
    if (!m_pfnCloseDevice(handle)) return LibraryFailed();
    handle = -1;
    return true;
}

// Works from a list entry and needs no open disk, hence no handle test. The library answers
// nonzero for success; only on zero does the right side of || run, which records the library's
// error word and yields false.
bool CDeviceLibrary::IsWriteProtected(const DeviceListEntry& entry, int& out) {
    if (!Bound(m_pfnIsWP)) return false;
    return m_pfnIsWP(&entry, &out) || LibraryFailed();
}

bool CDeviceLibrary::GetWPMode(int& out) {
    if (!NeedsHandle() || !Bound(m_pfnGetWPMode)) return false;
    return m_pfnGetWPMode(handle, &out) || LibraryFailed();
}

bool CDeviceLibrary::SetWP(int mode) {
    if (!NeedsHandle() || !Bound(m_pfnSetWP)) return false;
    // Only the low byte is passed on, so 0x101 would arrive as 1.
    return m_pfnSetWP(handle, mode & 0xFF) || LibraryFailed();
}

bool CDeviceLibrary::GetZoneInfo(ZoneInfoTable& out) {
    if (!NeedsHandle() || !Bound(m_pfnGetZoneInfo)) return false;
    if (!m_pfnGetZoneInfo(handle, &out)) return LibraryFailed();
    // A fresh read drops the table kept from the last write. Whoever needs GetWrittenZoneTable
    // must take it before calling this.
    memset(&zoneTable, 0, sizeof(zoneTable));
    return true;
}

// The unit is page size times pages per block of the first bank: 512 and 64 would give 32768.
// Callers treat a product of 0 as unknown and skip the rounding.
bool CDeviceLibrary::GetAllocationUnit(unsigned& unit) {
    if (!NeedsHandle() || !Bound(m_pfnGetMemStatus)) return false;
    MemoryStatus status = {};
    if (!m_pfnGetMemStatus(handle, &status)) return LibraryFailed();
    unit = static_cast<unsigned>(status.banks[0].pageSize) *
           static_cast<unsigned>(status.banks[0].pagesPerBlock);
    return true;
}

bool CDeviceLibrary::SetZoneInfo(const ZoneInfoTable& table) {
    if (!NeedsHandle() || !Bound(m_pfnGetMemStatus) || !Bound(m_pfnGetTotalCap)) return false;
    unsigned unit = 0;
    if (!GetAllocationUnit(unit)) return false;
    int capacity = 0;
    if (!m_pfnGetTotalCap(handle, &capacity)) return LibraryFailed();
    if (!Bound(m_pfnSetZoneInfo)) return false;
    ZoneInfoTable rounded = table;
    // Sizes are rounded down, never up, so a table that fitted the capacity still fits afterwards.
    // With a unit of 256, a size of 1000 loses 232 and becomes 768.
    for (int i = 0; i < rounded.count && i < QV_MAX_ZONES; ++i)
        if (unit) rounded.zones[i].size -= rounded.zones[i].size % unit;
    // Stored before the write is sent, so after a failure it holds the table that was refused.
    // Only a true result says that the disk has it.
    zoneTable = rounded;
    return m_pfnSetZoneInfo(handle, &zoneTable) || LibraryFailed();
}

bool CDeviceLibrary::GetTotalCap(int& bytes) {
    if (!NeedsHandle() || !Bound(m_pfnGetTotalCap)) return false;
    return m_pfnGetTotalCap(handle, &bytes) || LibraryFailed();
}

// Allowing a private zone only in the last place also limits a plan to one of them. The sizes are
// not compared with the disk here; FitZonesToCapacity does that.
bool CDeviceLibrary::IsValidPlan(const ZoneInfoTable& table) {
    if (table.count < 1 || table.count > QV_MAX_ZONES) return false;
    for (int i = 0; i < table.count; ++i) {
        const ZoneInfoEntry& z = table.zones[i];
        if (z.type > QV_ZONE_PRIVATE || z.size == 0) return false;
        if (z.type == QV_ZONE_PRIVATE && i != table.count - 1) return false;
    }
    return true;
}

// The zone before the first private zone (or the last zone when there is
// none) takes the room the others leave. Sums are 64-bit: sizes near 4 GB
// must not wrap into a small total.
bool CDeviceLibrary::FitZonesToCapacity(ZoneInfoTable& table) {
    // Only ever shrinks a zone: a table within the capacity is left alone, even if room remains.
    // With a capacity of 1000, a normal zone of 300 and a private one of 900, the total is 1200,
    // the others take 900, and the normal zone is cut to 100.
    int capacity = 0;
    if (!GetTotalCap(capacity)) return false;
    if (capacity == 0) return SetError(kMsgNoCapacity);
    if (table.count < 1 || table.count > QV_MAX_ZONES) return SetError(kMsgNoCapacity);
    unsigned long long total = 0;
    int firstPrivate = -1;
    for (int i = 0; i < table.count; ++i) {
        total += table.zones[i].size;
        if (table.zones[i].type == QV_ZONE_PRIVATE && firstPrivate < 0) firstPrivate = i;
    }
    // The library reports the capacity in a signed int. Going through unsigned keeps values of 2
    // GB and more positive: -1073741824 is read as 3221225472.
    const unsigned long long cap = static_cast<unsigned>(capacity);
    if (firstPrivate == 0 || total <= cap) return true;
    int target = firstPrivate > 0 ? firstPrivate - 1 : table.count - 1;
    unsigned long long others = total - table.zones[target].size;
    unsigned unit = 0;
    if (!GetAllocationUnit(unit)) return false;
    // The remaining room must hold at least one allocation unit, otherwise SetZoneInfo would round
    // the zone down to 0. The first test also keeps the unsigned subtraction from wrapping.
    if (others >= cap || cap - others < (unit ? unit : 1)) return SetError(kMsgNoCapacity);
    table.zones[target].size = static_cast<unsigned>(cap - others);
    return true;
}

bool CDeviceLibrary::GetSerialNo(char* buffer) {
    if (!NeedsHandle() || !Bound(m_pfnGetSerialNo)) return false;
    int count = 0;
    return m_pfnGetSerialNo(handle, buffer, &count) || LibraryFailed();
}

// The lock entry point is required before the log-in is sent, so that a zone opened here can be
// locked again if the window refresh fails.
bool CDeviceLibrary::Login(int zone, const char* password) {
    if (!NeedsHandle() || !Bound(m_pfnLogin) || !Bound(m_pfnRefreshWindow) || !Bound(m_pfnLockDevice))
        return false;
    if (!m_pfnLogin(handle, zone, password)) return LibraryFailed();
    if (m_pfnRefreshWindow(handle, zone)) return true;
    // The zone is open but Windows does not show it, and the log-in reports a failure: a zone
    // must not stay open behind that. It is locked again, and the user is told which way it
    // went, the open zone above all.
    GetLibraryError();
    if (m_pfnLockDevice(handle, zone)) return SetError(kMsgLoginRelocked);
    GetLibraryError();
    return SetError(kMsgZoneLeftOpen);
}

bool CDeviceLibrary::Lock(int zone) {
    if (!NeedsHandle() || !Bound(m_pfnLockDevice) || !Bound(m_pfnRefreshWindow)) return false;
    if (!m_pfnLockDevice(handle, zone)) return LibraryFailed();
    // A false result can also mean that the zone was locked and only the refresh failed.
    return m_pfnRefreshWindow(handle, zone) || LibraryFailed();
}

bool CDeviceLibrary::GetLockMode(int zone, int& out) {
    if (!NeedsHandle() || !Bound(m_pfnGetCurLockMode)) return false;
    int mode = 0;
    if (!m_pfnGetCurLockMode(handle, zone, &mode)) return LibraryFailed();
    // The library's value is turned round: its 0 means open and becomes 1, any other value becomes
    // 0.
    out = mode == 0 ? 1 : 0;
    return true;
}

bool CDeviceLibrary::GetHint(int zone, char* buffer) {
    if (!NeedsHandle() || !Bound(m_pfnGetHint)) return false;
    return m_pfnGetHint(handle, zone, buffer) || LibraryFailed();
}

bool CDeviceLibrary::ChangePin(int zone, const char* oldPassword, const char* newPassword, const char* hint) {
    if (!NeedsHandle()) return false;
    // The zeroed buffers and the limit of one less than their size guarantee a terminator, which
    // strncpy alone does not. Passwords are cut to 8 characters and the hint to 512; a null
    // argument becomes an empty string.
    char oldBuf[9] = {}, newBuf[9] = {}, hintBuf[513] = {};
    if (oldPassword) strncpy(oldBuf, oldPassword, sizeof(oldBuf) - 1);
    if (newPassword) strncpy(newBuf, newPassword, sizeof(newBuf) - 1);
    if (hint) strncpy(hintBuf, hint, sizeof(hintBuf) - 1);
    bool ok = Bound(m_pfnChangePin) && Bound(m_pfnGetLastError);
    if (ok) {
        // An older word must not read as this change's warning.
        m_pfnGetLastError();
        ok = m_pfnChangePin(handle, zone, oldBuf, newBuf, hintBuf) || LibraryFailed();
        // A change that stands may come with a warning: recorded for the caller to show.
        if (ok) lastError = m_pfnGetLastError() == QV_CHANGEPIN_BACKUP_STALE ? kMsgBackupStale : 0;
    }
    // Reached on failure too, so the copies of the passwords never stay on the stack.
    // SecureZeroMemory is used because a plain memset of buffers about to go out of scope may be
    // optimized away.
    SecureZeroMemory(oldBuf, sizeof(oldBuf));
    SecureZeroMemory(newBuf, sizeof(newBuf));
    SecureZeroMemory(hintBuf, sizeof(hintBuf));
    return ok;
}

bool CDeviceLibrary::MakeFS(int zone, const MakeFsOptions& options) {
    if (!NeedsHandle() || !Bound(m_pfnMakeFS)) return false;
    return m_pfnMakeFS(handle, zone, &options) || LibraryFailed();
}

bool CDeviceLibrary::ResetDevice() {
    if (!Bound(m_pfnResetDevice)) return false;
    return m_pfnResetDevice(handle) || LibraryFailed();
}

bool CDeviceLibrary::ReadSecByZone(int zone, unsigned sector, unsigned length, void* buffer) {
    if (!NeedsHandle() || !Bound(m_pfnReadSecByZone)) return false;
    return m_pfnReadSecByZone(handle, zone, sector, length, buffer) || LibraryFailed();
}

bool CDeviceLibrary::WriteSecByZone(int zone, unsigned sector, unsigned length, const void* data) {
    if (!NeedsHandle() || !Bound(m_pfnWriteSecByZone)) return false;
    return m_pfnWriteSecByZone(handle, zone, sector, length, data) || LibraryFailed();
}

// Gives -1 when no disk is open and 0 when the entry point is missing or another thread holds the
// open disk. Otherwise the library's number is returned as it is.
int CDeviceLibrary::GetMinZoneSize(const MinZoneSizeRequest& request) {
    if (!NeedsHandle()) return -1;
    if (!Bound(m_pfnGetMinZoneSize)) return 0;
    return m_pfnGetMinZoneSize(&request);
}

int CDeviceLibrary::IsHighSpeed() {
    if (!NeedsHandle()) return -1;
    if (!Bound(m_pfnIsHighSpeed)) return 0;
    return m_pfnIsHighSpeed(handle);
}

bool CDeviceLibrary::Format(const MakeFsOptions& templ, ZoneInfoTable& table,
                            const ZonePasswordBlock* passwords, bool skipReset, int checkMode,
                            CheckDiskProgressProc progress, int user, bool* layoutWritten,
                            bool* diskTouched) {
    if (layoutWritten) *layoutWritten = false;
    if (diskTouched) *diskTouched = false;
    if (!NeedsHandle()) return false;
    // A plan the disk cannot take is refused before the disk is touched.
    if (!IsValidPlan(table)) return SetError(kMsgNoCapacity);
    // Checked before the disk is marked as touched, so a library lacking one of these five is
    // refused with the disk unchanged.
    if (!Bound(m_pfnCheckDisk) || !Bound(m_pfnMakeFS) || !Bound(m_pfnChangePin) || !Bound(m_pfnUpdateParam) ||
        !Bound(m_pfnResetDevice))
        return false;
    // From the disk check on, the disk may have changed.
    if (diskTouched) *diskTouched = true;
    if (!m_pfnCheckDisk(handle, checkMode, progress, user)) return LibraryFailed();
    // Fitting changes the caller's table, while the rounding is done only on the copy in
    // zoneTable. The loop below therefore follows zoneTable, the layout actually written.
    if (!FitZonesToCapacity(table) || !SetZoneInfo(table)) return false;
    if (layoutWritten) *layoutWritten = true;

    // Every zone is formatted even after one fails; the result then names the
    // first failure, so that the user never reads "completed" for a zone left
    // without its file system or its password.
    int firstFailure = 0;
    bool backupStale = false;
    for (int i = 0; i < zoneTable.count; ++i) {
        MakeFsOptions options = {};
        options.clusterFlag = 1;
        const unsigned char type = zoneTable.zones[i].type;
        // Boot settings go only to a normal zone in first place. A normal zone further on is
        // formatted with the cluster flag alone.
        if (type == QV_ZONE_NORMAL && i == 0) {
            options.bootOption = templ.bootOption;
            options.secondBootOption = templ.secondBootOption;
            options.bootFolder = templ.bootFolder;
        } else if (type == QV_ZONE_SECURITY) {
            options.securityFileCount = templ.securityFileCount;
            if (options.securityFileCount)
                memcpy(options.securityFiles, templ.securityFiles, sizeof(options.securityFiles));
        }
        // A private zone gets neither a file system nor a password here.
        if (type == QV_ZONE_PRIVATE) continue;
        if (!m_pfnMakeFS(handle, i, &options)) {
            LibraryFailed();
            if (!firstFailure) firstFailure = lastError;
        }
        if (type == QV_ZONE_SECURITY) {
            char empty[9] = {};
            ZonePasswordBlock none = {};
            // Passwords are indexed by zone number, not by a count of security zones: with a
            // normal zone first and a security zone second, the block used is passwords[1].
            // Without an array, a zeroed block stands in.
            const ZonePasswordBlock& block = passwords ? passwords[i] : none;
            if (!m_pfnChangePin(handle, i, empty, block.newPassword, block.hint)) {
                LibraryFailed();
                if (!firstFailure) firstFailure = lastError;
            } else if (m_pfnGetLastError && m_pfnGetLastError() == QV_CHANGEPIN_BACKUP_STALE) {
                backupStale = true;
            }
        }
    }
    // A failure here or in the reset returns at once, and its error takes precedence over one
    // remembered from the zones.
    if (!m_pfnUpdateParam(handle)) return LibraryFailed();
    if (!skipReset && !m_pfnResetDevice(handle)) return LibraryFailed();
    // Later failures overwrote lastError, so the first is put back: if zone 0 failed with 5 and
    // zone 1 with 7, the caller reads 5.
    if (firstFailure) return SetError(firstFailure);
    // The format stands; its password set left a warning for the caller to show.
    if (backupStale) SetError(kMsgBackupStale);
    return true;
}
