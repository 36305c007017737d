/*
 * Makes simulated disks look like removable drives to code that reaches Windows through the seam,
 * and passes calls about anything else to the real system. Disks are listed afresh for each query,
 * and their letters, device ids and registry values are derived from what Peek reports. A command
 * goes from OpenVolume's handle through Send to the disk's Execute, and the reply is written back
 * into the caller's request. Enumerating all classes must come before the registry lookups,
 * because it creates the keys they find. One lock guards the handle, set, instance and key tables.
 */
#include "SimOsSeam.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ImageStore.h"
#include "OsSeamWin32.h"

namespace qvsim {

namespace {

// Key() upper-cases whole paths before storing them, so the mixed case here does not affect a
// lookup.
const char kMountedDevices[] = "SYSTEM\\MountedDevices";
const char kEnumNt[] = "SYSTEM\\CurrentControlSet\\Enum\\";
const char kEnum95[] = "Enum\\";
const char kVolumeClass[] = "{53f56307-b6bf-11d0-94f2-00a0c91efb8b}";
// GUID_DEVCLASS_USB, the class the library restarts a disk through.
const GUID kUsbClass = {0x36FC9E60, 0xC465, 0x11CF, {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// Folds ASCII letters only, whatever the locale. Registry paths and value names go through it both
// when stored and when looked up, which is what makes those lookups ignore case.
std::string Upper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string IdPart(std::string s) {
    for (auto& c : s)
        if (c == ' ') c = '_';
    return s;
}

// One logical unit of a simulated disk that the system shows as a drive.
struct Unit {
    int disk = 0;
    int unit = 0;
    char letter = 0;
    // Shared so that an open volume keeps its disk object alive after the list it came from is
    // gone.
    std::shared_ptr<ISimDisk> store;
};

// The data are the raw bytes handed to the caller, and their count is the reported length, so a
// REG_SZ must carry its own terminating zero.
struct RegValue {
    DWORD type = REG_SZ;
    std::string data;
};

// The address of a FakeKey is the HKEY callers receive, so a key must not move or be freed while
// the seam lives.
struct FakeKey {
    std::map<std::string, RegValue> values;  // upper-cased names
};

// A snapshot taken at enumeration time: disks that come or go later do not change it. Its address
// is the HDEVINFO.
struct DevSet {
    std::vector<DEVINST> devices;
};

// What one Peek told about a disk. The index is the disk's position in Stores(), not in the list
// Disks() returns.
struct Disk {
    int index = 0;
    std::shared_ptr<ISimDisk> store;
    DiskConfig config;
    RamState ram;
    std::string serial;  // never empty: a disk without one gets a made-up id

    // A disk that reports no zones still shows one unit.
    int PresentUnits() const { return std::max(1, ram.zoneCount); }
    // Returns an upper-case letter, or 0 for a unit that is not to appear as a drive. With letters
    // "e-", unit 0 gives 'E', while unit 1 (not a letter) and unit 2 (past the end) give 0.
    char Letter(int unit) const {
        char c = unit < static_cast<int>(config.letters.size()) ? config.letters[unit] : 0;
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : (c >= 'A' && c <= 'Z' ? c : 0);
    }
    // Vendor "AB", product "My Disk", revision "1.00", serial "123" and unit 0 give
    // USBSTOR\DISK&VEN_AB&PROD_My_Disk&REV_1.00\123&0. MountedName must end its device part with
    // the same serial and unit, since that text links the two.
    std::string NtId(int unit) const {
        return "USBSTOR\\DISK&VEN_" + IdPart(config.vendor) + "&PROD_" + IdPart(config.product) + "&REV_" +
               config.revision + "\\" + serial + "&" + std::to_string(unit);
    }
    std::string MountedName(int unit) const {
        return "_??_USBSTOR#Disk&Ven_" + IdPart(config.vendor) + "&Prod_" + IdPart(config.product) + "&Rev_" +
               config.revision + "#" + serial + "&" + std::to_string(unit) + "#" + kVolumeClass;
    }
    // The order of the last part depends on the system: serial "ab1" and unit 0 end in DISK&AB1&0
    // when me is set and in 0&AB1 otherwise.
    std::string Id95(int unit, bool me) const {
        std::string base =
            "SCSI\\QVSIM_USB&VEN_" + IdPart(config.vendor) + "&PROD_" + IdPart(config.product) + "\\";
        // The 95 line names a disk without a serial by an instance of its own.
        const std::string instance = config.serial.empty() ? "INST_" + Upper(serial) : Upper(serial);
        if (me) return base + "DISK&" + instance + "&" + std::to_string(unit);
        return base + std::to_string(unit) + "&" + instance;
    }
    std::string UsbId() const {
        char head[40];
        // Both numbers are padded to four hex digits, so 0x12 becomes 0012. The prefix is then 22
        // characters long and fits the buffer with room to spare.
        std::snprintf(head, sizeof head, "USB\\VID_%04X&PID_%04X\\", config.usbVid, config.usbPid);
        return head + serial;
    }
};

// What the simulated disks do not own reaches Win32 through the shipped binding.
class CSimOsSeam final : public COsSeamWin32 {
public:
    explicit CSimOsSeam(std::function<std::vector<ISimDisk*>()> memoryDisks)
        : memoryDisks_(std::move(memoryDisks)) {
        InitializeCriticalSection(&lock_);
    }
    // Volumes the caller never closed still have a Hold on their disk; it is given back here,
    // before the lock goes.
    ~CSimOsSeam() override {
        for (const auto& v : volumes_)
            v.second.store->Release();
        DeleteCriticalSection(&lock_);
    }

    // ---- volumes and pass-through ----
    HANDLE OpenVolume(char driveLetter) override {
        // The letter is looked up before the lock is taken, as listing the disks needs none of the
        // guarded tables.
        Unit u;
        if (!FindLetter(driveLetter, &u)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        SectionLock g(lock_);
        // Handles are made up, starting at 0x51570004 and going up in steps of 4. Opening the same
        // drive twice gives two handles, each with its own Hold, so each must be closed.
        HANDLE h = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x51570000 + 4 * ++handleCounter_));
        volumes_[h] = u;
        // An open volume keeps its disk's image files open: the commands on it need not open them.
        u.store->Hold();
        return h;
    }
    BOOL CloseVolume(HANDLE volume) override {
        std::shared_ptr<ISimDisk> store;
        {
            SectionLock g(lock_);
            auto it = volumes_.find(volume);
            if (it == volumes_.end()) {
                SetLastError(ERROR_INVALID_HANDLE);
                return FALSE;
            }
            // The local copy keeps the disk alive past the erase, so that Release can run outside
            // the lock. A second close of the same handle no longer finds it and fails.
            store = it->second.store;
            volumes_.erase(it);
        }
        store->Release();
        return TRUE;
    }

    BOOL ScsiPassThrough(HANDLE volume, SCSI_PASS_THROUGH* request, DWORD length,
                         DWORD* bytesReturned) override {
        // The offset is checked before it is subtracted, otherwise the unsigned difference would
        // wrap. With a length of 100 and an offset of 80, a transfer of 20 bytes passes and one of
        // 21 is refused.
        if (!request || length < sizeof(SCSI_PASS_THROUGH) || request->Length != sizeof(SCSI_PASS_THROUGH) ||
            request->DataBufferOffset > length ||
            request->DataTransferLength > length - request->DataBufferOffset)
            return Invalid();
        auto* data = reinterpret_cast<uint8_t*>(request) + request->DataBufferOffset;
        return Send(volume, request, length, data, bytesReturned, true);
    }
    BOOL ScsiPassThroughDirect(HANDLE volume, SCSI_PASS_THROUGH_DIRECT* request, DWORD length,
                               DWORD* bytesReturned) override {
        // Here the data lie in the caller's own buffer, outside the request block. A null buffer
        // is accepted only for a transfer of zero bytes.
        if (!request || length < sizeof(SCSI_PASS_THROUGH_DIRECT) ||
            request->Length != sizeof(SCSI_PASS_THROUGH_DIRECT) ||
            (request->DataTransferLength && !request->DataBuffer))
            return Invalid();
        return Send(volume, request, length, static_cast<uint8_t*>(request->DataBuffer), bytesReturned,
                    false);
    }

    // ---- the drive list ----
    DWORD GetLogicalDrives() override {
        // Real drives come from Win32 and the simulated ones are added. Letter() lets only 'A' to
        // 'Z' through, which keeps the shift between 0 and 25.
        DWORD mask = COsSeamWin32::GetLogicalDrives();
        for (const Unit& u : Units())
            mask |= 1u << (u.letter - 'A');
        return mask;
    }
    DWORD GetLogicalDriveStringsA(DWORD bufferLength, LPSTR buffer) override {
        DWORD mask = GetLogicalDrives();
        std::string all;
        for (int i = 0; i < 26; ++i)
            if (mask & (1u << i)) {
                all += static_cast<char>('A' + i);
                // The zero is appended as a character of its own, because a zero inside the
                // literal would end the string early.
                all += std::string(":\\") + '\0';
            }
        // The two results count differently, as in Win32: the size needed includes the final zero,
        // the size copied does not. Drives A and C make 8 characters, so a buffer of 8 returns 9
        // with nothing written, and a buffer of 9 returns 8.
        if (all.size() + 1 > bufferLength) return static_cast<DWORD>(all.size() + 1);
        std::memcpy(buffer, all.data(), all.size());
        buffer[all.size()] = 0;
        return static_cast<DWORD>(all.size());
    }
    UINT GetDriveTypeA(LPCSTR rootPath) override {
        Unit u;
        if (rootPath && FindLetter(rootPath[0], &u)) return DRIVE_REMOVABLE;
        return COsSeamWin32::GetDriveTypeA(rootPath);
    }

    // ---- device enumeration ----
    HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, PCSTR, HWND, DWORD flags) override {
        // Two kinds of query are answered. The USB class yields just the USB device of each disk;
        // all classes yields the lettered units as well, each followed in the set by the rest and
        // finally by its disk's USB device.
        bool usbClass = classGuid && IsEqualGUID(*classGuid, kUsbClass);
        if (!usbClass && !(flags & DIGCF_ALLCLASSES)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        bool line95 = Is95Line();
        bool me = line95 && IsMe();
        auto* set = new DevSet;
        for (const Disk& d : Disks()) {
            if (!usbClass) {
                for (int u = 0; u < d.PresentUnits(); ++u) {
                    if (!d.Letter(u)) continue;
                    std::string id = line95 ? d.Id95(u, me) : d.NtId(u);
                    set->devices.push_back(AddInstance(id, d.index));
                    // The registry keys of a unit come into being here. Before such an
                    // enumeration, opening them falls through to the real registry.
                    AddUnitKeys(d, u, id, line95);
                }
            }
            set->devices.push_back(AddInstance(d.UsbId(), d.index));
        }
        SectionLock g(lock_);
        // The set belongs to the seam from here until SetupDiDestroyDeviceInfoList; a handle not
        // in this table is refused without being dereferenced.
        sets_.insert(set);
        return reinterpret_cast<HDEVINFO>(set);
    }
    BOOL SetupDiEnumDeviceInfo(HDEVINFO handle, DWORD index, PSP_DEVINFO_DATA data) override {
        DevSet* set = FindSet(handle);
        if (!set || !data || data->cbSize != sizeof(SP_DEVINFO_DATA)) return Invalid();
        // This error is how a caller that counts the index upwards learns that the list has ended.
        if (index >= set->devices.size()) {
            SetLastError(ERROR_NO_MORE_ITEMS);
            return FALSE;
        }
        data->DevInst = set->devices[index];
        std::memset(&data->ClassGuid, 0, sizeof data->ClassGuid);
        data->Reserved = 0;
        return TRUE;
    }
    BOOL SetupDiGetDeviceInfoListDetailA(HDEVINFO handle, PSP_DEVINFO_LIST_DETAIL_DATA_A detail) override {
        if (!FindSet(handle) || !detail || detail->cbSize != sizeof(SP_DEVINFO_LIST_DETAIL_DATA_A))
            return Invalid();
        std::memset(&detail->ClassGuid, 0, sizeof detail->ClassGuid);
        detail->RemoteMachineHandle = nullptr;
        detail->RemoteMachineName[0] = 0;
        return TRUE;
    }
    BOOL SetupDiSetClassInstallParamsA(HDEVINFO handle, PSP_DEVINFO_DATA data, PSP_CLASSINSTALL_HEADER params,
                                       DWORD paramsSize) override {
        if (!FindSet(handle) || !data || !params || paramsSize < sizeof(SP_PROPCHANGE_PARAMS))
            return Invalid();
        SectionLock g(lock_);
        // The change is only noted here; SetupDiCallClassInstaller carries it out. A second call
        // for the same device replaces the first.
        pendingChange_[data->DevInst] = reinterpret_cast<SP_PROPCHANGE_PARAMS*>(params)->StateChange;
        return TRUE;
    }
    BOOL SetupDiCallClassInstaller(DI_FUNCTION function, HDEVINFO handle, PSP_DEVINFO_DATA data) override {
        if (!FindSet(handle) || !data) return Invalid();
        std::string id;
        int disk = -1;
        {
            SectionLock g(lock_);
            auto it = pendingChange_.find(data->DevInst);
            // Anything but a noted property change counts as success and does nothing.
            if (function != DIF_PROPERTYCHANGE || it == pendingChange_.end() || it->second != DICS_PROPCHANGE)
                return TRUE;
            // A note serves once: repeating the installer call without setting the parameters
            // again replugs nothing.
            pendingChange_.erase(it);
            // The number was stored unchecked, so it is tested before it indexes the table. Device
            // numbers start at 1, hence the zero test and the subtraction below.
            if (data->DevInst == 0 || data->DevInst > instances_.size()) return Invalid();
            id = instances_[data->DevInst - 1].first;
            disk = instances_[data->DevInst - 1].second;
        }
        // Restarting the USB device is unplugging and plugging it in again.
        std::vector<std::shared_ptr<ISimDisk>> stores = Stores();
        if (id.compare(0, 4, "USB\\") == 0 && disk >= 0 && disk < static_cast<int>(stores.size()))
            stores[disk]->Replug();
        return TRUE;
    }
    BOOL SetupDiDestroyDeviceInfoList(HDEVINFO handle) override {
        SectionLock g(lock_);
        auto* set = reinterpret_cast<DevSet*>(handle);
        if (!sets_.erase(set)) return Invalid();
        delete set;
        return TRUE;
    }
    CONFIGRET CM_Get_Device_ID_ExA(DEVINST instance, PCHAR buffer, ULONG bufferLength, ULONG,
                                   HMACHINE) override {
        SectionLock g(lock_);
        if (instance == 0 || instance > instances_.size()) return CR_INVALID_DEVNODE;
        const std::string& id = instances_[instance - 1].first;
        // An equal length is refused too, since the terminating zero needs a place: an id of 20
        // characters takes a buffer of 21.
        if (!buffer || bufferLength <= id.size()) return CR_BUFFER_SMALL;
        std::memcpy(buffer, id.c_str(), id.size() + 1);
        return CR_SUCCESS;
    }

    // ---- registry ----
    LONG RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) override {
        // Keys that are not simulated, or that lie under another root, are opened in the real
        // registry. FindKey later tells the two kinds of handle apart by address.
        if (root == HKEY_LOCAL_MACHINE && subKey && result) {
            std::string key = Upper(subKey);
            SectionLock g(lock_);
            auto it = keys_.find(key);
            if (it != keys_.end()) {
                *result = reinterpret_cast<HKEY>(it->second.get());
                return ERROR_SUCCESS;
            }
        }
        return COsSeamWin32::RegOpenKeyExA(root, subKey, options, access, result);
    }
    LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                          LPDWORD dataLength) override {
        FakeKey* fake = FindKey(key);
        if (!fake) return COsSeamWin32::RegQueryValueExA(key, valueName, nullptr, type, data, dataLength);
        SectionLock g(lock_);
        auto it = fake->values.find(Upper(valueName ? valueName : ""));
        if (it == fake->values.end()) return ERROR_FILE_NOT_FOUND;
        const RegValue& v = it->second;
        if (type) *type = v.type;
        DWORD need = static_cast<DWORD>(v.data.size());
        if (!dataLength) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
        // The caller's room has to be read before the needed size overwrites it. That size is
        // reported even when the call then fails with ERROR_MORE_DATA, so the caller can retry
        // with a larger buffer.
        DWORD room = *dataLength;
        *dataLength = need;
        if (!data) return ERROR_SUCCESS;
        if (room < need) return ERROR_MORE_DATA;
        std::memcpy(data, v.data.data(), need);
        return ERROR_SUCCESS;
    }
    LONG RegCloseKey(HKEY key) override {
        if (FindKey(key)) return ERROR_SUCCESS;  // kept for the life of the seam
        return COsSeamWin32::RegCloseKey(key);
    }

    // ---- the system, the user and the shell ----
    bool IsUserAdministrator() override { return true; }
    // QRVL_SIM_NO_WAIT=1 lets tests skip the library's fixed waits (refresh, reset, retries).
    void Sleep(DWORD milliseconds) override {
        char v[4] = {};
        // The result is the length of the value, so the variable must be exactly "1"; "10" does
        // not count. The real Sleep is still called with 0, which gives up the rest of the time
        // slice.
        bool noWait = GetEnvironmentVariableA("QRVL_SIM_NO_WAIT", v, sizeof v) == 1 && v[0] == '1';
        COsSeamWin32::Sleep(noWait ? 0 : milliseconds);
    }
    void SHChangeNotify(LONG eventId, UINT flags, LPCVOID item1, LPCVOID item2) override {
        // The shell knows nothing of a simulated drive.
        Unit u;
        // The item is text only when the flags say it is an ANSI path; with other types the
        // pointer must not be read as characters.
        if ((flags & SHCNF_TYPE) == SHCNF_PATHA && item1 && FindLetter(*static_cast<const char*>(item1), &u))
            return;
        COsSeamWin32::SHChangeNotify(eventId, flags, item1, item2);
    }
    HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                            INT showCommand) override {
        Unit u;
        // Nothing is started for a simulated drive. Win32 reports success by a value above 32, so
        // 33 reads as a successful launch.
        if (file && file[0] && file[1] == ':' && FindLetter(file[0], &u))
            return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(33));
        return COsSeamWin32::ShellExecuteA(owner, operation, file, parameters, directory, showCommand);
    }

private:
    static BOOL Invalid() {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    static bool Is95Line() {
        OSVERSIONINFOA v = {};
        v.dwOSVersionInfoSize = sizeof v;
        return ::GetVersionExA(&v) && v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
    }
    // Version 4.90 is Windows Me. The platform is not tested here, so the caller asks Is95Line
    // first.
    static bool IsMe() {
        OSVERSIONINFOA v = {};
        v.dwOSVersionInfoSize = sizeof v;
        return ::GetVersionExA(&v) && v.dwMajorVersion == 4 && v.dwMinorVersion == 90;
    }

    // The disks in the image directories of QRVL_SIM_DISKS, then the disks in memory.
    std::vector<std::shared_ptr<ISimDisk>> Stores() const {
        // The order sets the disk numbers used everywhere else: with two directories and one disk
        // in memory, the latter is number 2. The environment is read at each call, so a changed
        // list takes effect at once, though volumes already open keep the disk they have.
        std::vector<std::shared_ptr<ISimDisk>> stores;
        for (const std::string& dir : SimDisksFromEnvironment())
            stores.push_back(std::make_shared<ImageStore>(dir));
        for (ISimDisk* disk : memoryDisks_ ? memoryDisks_() : std::vector<ISimDisk*>())
            stores.push_back(std::shared_ptr<ISimDisk>(disk, [](ISimDisk*) {}));  // the test owns it
        return stores;
    }

    std::vector<Disk> Disks() {
        std::vector<Disk> disks;
        std::vector<std::shared_ptr<ISimDisk>> stores = Stores();
        for (size_t i = 0; i < stores.size(); ++i) {
            Disk d;
            d.index = static_cast<int>(i);
            d.store = stores[i];
            // A disk that cannot be read is left out, but the others keep their numbers: if disk 1
            // of three fails, 0 and 2 remain. SetupDiCallClassInstaller relies on this when it
            // indexes Stores().
            if (!d.store->Peek(&d.config, &d.ram)) continue;
            d.serial = d.config.serial.empty() ? "QVSIM" + std::to_string(i) : d.config.serial;
            disks.push_back(d);
        }
        return disks;
    }

    std::vector<Unit> Units() {
        std::vector<Unit> units;
        for (const Disk& d : Disks())
            for (int u = 0; u < d.PresentUnits(); ++u)
                if (d.Letter(u)) units.push_back(Unit{d.index, u, d.Letter(u), d.store});
        return units;
    }

    bool FindLetter(char letter, Unit* out) {
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        // When two units claim the same letter, the first in disk and unit order wins.
        for (const Unit& u : Units())
            if (u.letter == letter) {
                *out = u;
                return true;
            }
        return false;
    }

    DEVINST AddInstance(const std::string& id, int disk) {
        SectionLock g(lock_);
        // An id seen before keeps its number, so repeated enumerations agree and sets still open
        // stay valid. Entries are never removed, since a removal would shift the numbers behind
        // it.
        for (size_t i = 0; i < instances_.size(); ++i)
            if (instances_[i].first == id) return static_cast<DEVINST>(i + 1);
        instances_.push_back({id, disk});
        return static_cast<DEVINST>(instances_.size());
    }

    // Creates the key on first use. The caller must hold the lock, as AddUnitKeys does.
    FakeKey& Key(const std::string& path) {
        auto& k = keys_[Upper(path)];
        if (!k) k.reset(new FakeKey);
        return *k;
    }

    void AddUnitKeys(const Disk& d, int unit, const std::string& id, bool line95) {
        SectionLock g(lock_);
        char letter = d.Letter(unit);
        if (!line95) {
            Key(kEnumNt + Upper(id));  // no ParentIdPrefix: the id's last part is the search text
            std::string name = d.MountedName(unit), wide;
            // Puts a zero byte behind each character, which is UTF-16 little-endian for ASCII
            // text: "US" becomes 55 00 53 00. No terminator is added.
            for (char c : name) {
                wide += c;
                wide += '\0';
            }
            Key(kMountedDevices).values[Upper(std::string("\\DosDevices\\") + letter + ":")] = {REG_BINARY,
                                                                                                wide};
            return;
        }
        std::string vendor = d.config.vendor, product = d.config.product;
        // Pads with spaces, or cuts, to the 8 and 16 characters these fields have in SCSI inquiry
        // data.
        vendor.resize(8, ' ');
        product.resize(16, ' ');
        FakeKey& k = Key(kEnum95 + id);
        // The zero becomes part of the data and is counted: unit 0 is stored as two bytes.
        auto sz = [](const std::string& s) { return RegValue{REG_SZ, s + '\0'}; };
        k.values["SCSILUN"] = sz(std::to_string(unit));
        k.values["CURRENTDRIVELETTERASSIGNMENT"] = sz(std::string(1, letter));
        k.values["MANUFACTURER"] = sz(vendor);
        k.values["PRODUCTID"] = sz(product);
        k.values["REVISIONLEVEL"] = sz(d.config.revision);
    }

    DevSet* FindSet(HDEVINFO handle) {
        SectionLock g(lock_);
        auto* set = reinterpret_cast<DevSet*>(handle);
        return sets_.count(set) ? set : nullptr;
    }

    FakeKey* FindKey(HKEY key) {
        SectionLock g(lock_);
        // Compares addresses without following the handle, so a real HKEY can be passed in; it
        // yields null and the caller turns to Win32.
        for (auto& k : keys_)
            if (reinterpret_cast<HKEY>(k.second.get()) == key) return k.second.get();
        return nullptr;
    }

    template <typename Request>
    BOOL Send(HANDLE volume, Request* request, DWORD length, uint8_t* data, DWORD* bytesReturned,
              bool buffered) {
        Unit u;
        {
            SectionLock g(lock_);
            auto it = volumes_.find(volume);
            if (it == volumes_.end()) {
                SetLastError(ERROR_INVALID_HANDLE);
                return FALSE;
            }
            // Copied so that the command runs without the lock; the copy also keeps the disk
            // object alive if the volume is closed meanwhile.
            u = it->second;
        }
        // The command must fit the 16 bytes copied below, and the sense area must lie within the
        // block. As with the data, the offset is tested before it is subtracted.
        if (request->CdbLength > 16 || request->DataIn > SCSI_IOCTL_DATA_UNSPECIFIED ||
            request->SenseInfoOffset > length || request->SenseInfoLength > length - request->SenseInfoOffset)
            return Invalid();
        Command c;
        std::memcpy(c.cdb, request->Cdb, request->CdbLength);
        c.cdbLength = request->CdbLength;
        c.dir = request->DataIn == SCSI_IOCTL_DATA_IN    ? Dir::In
                : request->DataIn == SCSI_IOCTL_DATA_OUT ? Dir::Out
                                                         : Dir::None;
        c.unit = u.unit;
        c.data = data;
        c.length = request->DataTransferLength;
        c.timeout = static_cast<long>(request->TimeOutValue);
        Reply r = u.store->Execute(c, Origin{"nt", u.disk});
        // After a time-out the request and the byte count are left as the caller passed them.
        if (r.outcome == Outcome::Timeout) {
            SetLastError(ERROR_SEM_TIMEOUT);
            return FALSE;
        }
        auto* base = reinterpret_cast<uint8_t*>(request);
        DWORD sense = 0;
        if (r.Ok()) {
            request->ScsiStatus = 0;
            if (c.dir == Dir::In) request->DataTransferLength = r.delivered;
        } else {
            // A refused command still returns TRUE, because the pass-through itself worked; the
            // caller has to look at ScsiStatus. At most 18 sense bytes are written, fewer if the
            // caller allowed fewer.
            request->ScsiStatus = 2;  // CHECK CONDITION
            request->DataTransferLength = 0;
            sense = std::min<DWORD>(request->SenseInfoLength, 18);
            r.FillSense(base + request->SenseInfoOffset, sense);
            request->SenseInfoLength = static_cast<UCHAR>(sense);
        }
        if (bytesReturned) {
            // Counts up to the end of the furthest part written. With the data at offset 80 and
            // 512 bytes delivered, a buffered read reports 592; a direct one leaves its data out,
            // as they lie elsewhere.
            DWORD n = std::max<DWORD>(sizeof(Request), sense ? request->SenseInfoOffset + sense : 0);
            if (buffered && c.dir == Dir::In && r.Ok())
                n = std::max<DWORD>(n, static_cast<DWORD>(data - base) + r.delivered);
            *bytesReturned = n;
        }
        return TRUE;
    }

    const std::function<std::vector<ISimDisk*>()> memoryDisks_;
    CRITICAL_SECTION lock_;
    unsigned handleCounter_ = 0;
    std::map<HANDLE, Unit> volumes_;
    std::set<DevSet*> sets_;
    std::vector<std::pair<std::string, int>> instances_;  // DEVINST - 1 -> id, disk
    std::map<DEVINST, DWORD> pendingChange_;
    // The pointers keep each key's address fixed while the map grows, which the handles given out
    // depend on.
    std::map<std::string, std::unique_ptr<FakeKey>> keys_;
};

}  // namespace

IOsSeam* CreateSimOsSeam() {
    return new CSimOsSeam(nullptr);
}

// The function is called again each time the disks are listed. The seam never deletes these disks,
// so they must outlive it and the volumes opened on them.
IOsSeam* CreateSimOsSeam(std::function<std::vector<ISimDisk*>()> memoryDisks) {
    return new CSimOsSeam(memoryDisks);
}

}  // namespace qvsim

// Supplies the simulated seam as the platform's, with the disks of the environment alone.
IOsSeam* CreatePlatformSeam() {
    return qvsim::CreateSimOsSeam();
}
