// The system as the listings of both lines see it. The disks are the simulator's device model in
// memory: on the NT line behind the simulator's volumes and pass-through, on the 95 line behind an
// ASPI layer of the test's own that reads requests as the simulated WNASPI32.DLL does.
// Recorded here, as the simulator cannot show them: the device set, the registry, the drive list,
// the system version, the volumes opened and closed, and the ASPI layer's loading, requests,
// aborts and waits.
#pragma once

#include <windows.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "AspiRequest.h"
#include "AspiTransport.h"
#include "MemoryDisk.h"
#include "NullOsSeam.h"
#include "SimOsSeam.h"
#include "transport_fake_device.h"

// A disk a listing may find: where it is and how it was made.
struct ListedDisk {
    char letter = 'E';  // NT line: the drive letter of its unit 0
    int host = 0;       // 95 line
    int target = 0;
    std::string revision = "2.10";  // "1.xx" makes a first-generation disk
    std::string product = "QUARVEL_FLASHUSB";
    std::string storedId;  // the product id its system block stores (NUL-padded); empty: its product
    std::string serial = "0123456789AB";
    bool formatted = true;
    int flashType = 0;
    int deviceType = 0;
};

// A listed entry's drive letters by logical unit, '0' for a unit without one.
inline std::string EntryLetters(const DeviceListEntry& e) {
    std::string s;
    for (char c : e.driveLetters)
        s += c ? c : '0';
    return s;
}

// Arms a fault on the disk's next `count` commands that the selector names.
inline void ArmFault(qvsim::MemoryDisk& disk, const char* selector, qvsim::FaultKind kind, int count = 1000000) {
    qvsim::Fault fault;
    fault.selector = selector;
    fault.kind = kind;
    fault.count = count;
    disk.ArmFault(fault);
}

// One request as the ASPI layer saw it.
struct SeenSrb {
    int host = -1, target = -1, lun = -1;
    BYTE flags = 0;
    BYTE senseLength = 0;
    HANDLE event = nullptr;
    const void* request = nullptr;
    const void* buffer = nullptr;
    SeenRequest r;  // cdb (only the command-length bytes were handed over), length, direction
};

class CListingSeam : public CNullOsSeam {
public:
    // --- the disks, in the order they were plugged in ---
    std::vector<ListedDisk> placed;
    std::vector<std::unique_ptr<qvsim::MemoryDisk>> disks;
    std::vector<char> opened;
    std::vector<HANDLE> closed;

    // --- the device set and the registry ---
    std::vector<std::string> deviceIds;                              // SetupDi order
    std::map<std::string, std::map<std::string, std::string>> keys;  // HKLM path -> values (strings)
    std::map<std::string, std::vector<BYTE>> mounted;                // "\DosDevices\E:" -> raw value
    std::string driveLetters = "CE";                                 // GetLogicalDriveStringsA
    bool administrator = true;

    // --- the system version ---
    DWORD platform = VER_PLATFORM_WIN32_NT, major = 5, minor = 1;

    // --- the ASPI layer ---
    bool aspiPresent = true;
    std::set<std::string> missingEntries;
    DWORD supportInfo = SS_COMP << 8 | 1;  // completed, one host adapter
    bool completeByEvent = false;          // answer "pending" and signal the event at once
    std::vector<SeenSrb> srbs;
    std::vector<SRB_Abort> aborts;
    std::vector<SRB_ExecSCSICmd*> pending;  // requests that never completed
    bool abortGivesBack = false;            // an abort completes the pending request
    std::vector<DWORD> waits;
    int freed = 0;

    static HMODULE AspiModule() { return reinterpret_cast<HMODULE>(static_cast<INT_PTR>(0xA5B10000)); }

    CListingSeam()
        : volumes_(qvsim::CreateSimOsSeam([this] {
              std::vector<qvsim::ISimDisk*> list;
              for (const auto& d : disks)
                  list.push_back(d.get());
              return list;
          })) {
        s_active = this;
    }
    ~CListingSeam() override { s_active = nullptr; }

    // Makes the disk, formatted by the device's own check disk unless it is to be blank.
    qvsim::MemoryDisk& Plug(const ListedDisk& where) {
        qvsim::DiskConfig config;
        config.gen = where.revision[0] < '2' ? qvsim::Generation::K401 : qvsim::Generation::K402;
        config.revision = where.revision;
        config.letters = std::string(1, where.letter);
        config.product = where.product;
        config.serial = where.serial;
        config.flashType = where.flashType;
        config.inquiryType = where.deviceType;
        std::string error;
        std::unique_ptr<qvsim::MemoryDisk> disk = qvsim::MemoryDisk::Create(config, where.formatted, &error);
        if (!disk) throw std::runtime_error("the memory disk cannot be made: " + error);
        if (where.formatted && !where.storedId.empty()) StoreProductId(*disk, where.storedId);
        placed.push_back(where);
        disks.push_back(std::move(disk));
        return *disks.back();
    }
    // Puts another product id into the system block and its temporary copy, as a maker's tool does.
    static void StoreProductId(qvsim::MemoryDisk& disk, const std::string& id) {
        int blocks[2];
        disk.Model().FindSystemBlocks(&blocks[0], &blocks[1]);
        const int page = InfoK402::kStoredProductId / 512, at = InfoK402::kStoredProductId % 512;
        for (int block : blocks) {
            BYTE data[512];
            if (block < 0 || !disk.Model().ReadPage(0, block, page, data, nullptr)) continue;
            std::memset(data + at, 0, 16);
            std::memcpy(data + at, id.data(), id.size() < 16 ? id.size() : 16);
            disk.Model().WritePage(0, block, page, data, nullptr);
        }
    }
    void Unplug() {
        placed.clear();
        disks.clear();
    }

    // A USB storage unit of the NT line: its device id, its key with a ParentIdPrefix, and the
    // mounted-device entry of its drive letter.
    void AddNtUnit(const std::string& lastComponent, char letter, bool withPrefix = true) {
        const std::string id = "USBSTOR\\DISK&VEN_USB-DISK&PROD_QUARVEL&REV_2.10\\" + lastComponent;
        deviceIds.push_back(id);
        const std::string prefix = std::string("7&PFX") + (letter ? letter : '_') + lastComponent + "&0";
        auto& values = keys["SYSTEM\\CurrentControlSet\\Enum\\" + id];
        if (withPrefix) values["ParentIdPrefix"] = prefix;
        if (letter == 0) return;
        const std::string named = withPrefix ? prefix : lastComponent;
        const std::string text = "\\??\\STORAGE#RemovableMedia#" + named + "&RM#{53f5630d-b6bf-11d0-94f2}";
        std::vector<BYTE> value;
        for (char c : text) {
            value.push_back(static_cast<BYTE>(c));
            value.push_back(0);
        }
        mounted[std::string("\\DosDevices\\") + letter + ":"] = value;
        if (driveLetters.find(letter) == std::string::npos) driveLetters += letter;
    }

    // A logical unit of the 95 line's SCSI enumeration.
    void Add95Unit(const std::string& id, int unit, char letter, const std::string& manufacturer = "USB-DISK",
                   const std::string& productId = "QUARVEL_FLASHUSB") {
        deviceIds.push_back(id);
        auto& values = keys["Enum\\" + id];
        values["SCSILUN"] = std::to_string(unit);
        if (letter) values["CurrentDriveLetterAssignment"] = std::string(1, letter);
        values["Manufacturer"] = manufacturer;
        values["ProductId"] = productId;
    }

    // Volumes and pass-through: the simulator's NT front over the disks.
    HANDLE OpenVolume(char letter) override {
        opened.push_back(letter);
        return volumes_->OpenVolume(letter);
    }
    BOOL CloseVolume(HANDLE volume) override {
        closed.push_back(volume);
        return volumes_->CloseVolume(volume);
    }
    BOOL ScsiPassThrough(HANDLE volume, SCSI_PASS_THROUGH* request, DWORD length, DWORD* returned) override {
        return volumes_->ScsiPassThrough(volume, request, length, returned);
    }
    BOOL ScsiPassThroughDirect(HANDLE volume, SCSI_PASS_THROUGH_DIRECT* request, DWORD length,
                               DWORD* returned) override {
        return volumes_->ScsiPassThroughDirect(volume, request, length, returned);
    }

    DWORD GetLogicalDriveStringsA(DWORD length, LPSTR buffer) override {
        std::string all;
        for (char c : driveLetters)
            all += std::string(1, c) + ":\\" + std::string(1, '\0');
        if (all.size() + 1 > length) return static_cast<DWORD>(all.size() + 1);
        std::memcpy(buffer, all.data(), all.size());
        buffer[all.size()] = '\0';
        return static_cast<DWORD>(all.size());
    }
    HDEVINFO SetupDiGetClassDevsA(const GUID*, PCSTR, HWND, DWORD) override { return kSet; }
    BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA data) override {
        if (set != kSet || index >= deviceIds.size()) return FALSE;
        data->DevInst = index + 1;
        return TRUE;
    }
    BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) override { return set == kSet; }
    CONFIGRET CM_Get_Device_ID_ExA(DEVINST instance, PCHAR buffer, ULONG length, ULONG, HMACHINE) override {
        if (instance < 1 || instance > deviceIds.size()) return CR_NO_SUCH_DEVINST;
        const std::string& id = deviceIds[instance - 1];
        if (id.size() + 1 > length) return CR_BUFFER_SMALL;
        std::memcpy(buffer, id.c_str(), id.size() + 1);
        return CR_SUCCESS;
    }
    LONG RegOpenKeyExA(HKEY root, LPCSTR path, DWORD, REGSAM, PHKEY result) override {
        if (root != HKEY_LOCAL_MACHINE) return ERROR_FILE_NOT_FOUND;
        if (std::string(path) == "SYSTEM\\MountedDevices") {
            *result = kMounted;
            return ERROR_SUCCESS;
        }
        auto it = keys.find(path);
        if (it == keys.end()) return ERROR_FILE_NOT_FOUND;
        open_[++lastKey_] = &it->second;
        *result = reinterpret_cast<HKEY>(static_cast<INT_PTR>(0x7000 + lastKey_));
        return ERROR_SUCCESS;
    }
    LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data,
                          LPDWORD length) override {
        std::vector<BYTE> value;
        if (key == kMounted) {
            auto it = mounted.find(name);
            if (it == mounted.end()) return ERROR_FILE_NOT_FOUND;
            value = it->second;
        } else {
            auto open = open_.find(static_cast<int>(reinterpret_cast<INT_PTR>(key) - 0x7000));
            if (open == open_.end()) return ERROR_INVALID_HANDLE;
            auto it = open->second->find(name);
            if (it == open->second->end()) return ERROR_FILE_NOT_FOUND;
            value.assign(it->second.begin(), it->second.end());
            value.push_back(0);
        }
        if (type) *type = key == kMounted ? REG_BINARY : REG_SZ;
        if (value.size() > *length) return ERROR_MORE_DATA;
        std::memcpy(data, value.data(), value.size());
        *length = static_cast<DWORD>(value.size());
        return ERROR_SUCCESS;
    }
    LONG RegCloseKey(HKEY) override { return ERROR_SUCCESS; }
    bool IsUserAdministrator() override { return administrator; }
    BOOL GetVersionExA(LPOSVERSIONINFOA info) override {
        info->dwPlatformId = platform;
        info->dwMajorVersion = major;
        info->dwMinorVersion = minor;
        return TRUE;
    }
    DWORD WaitForSingleObject(HANDLE object, DWORD ms) override {
        waits.push_back(ms);
        return ::WaitForSingleObject(object, 0);
    }

    HMODULE LoadLibraryA(LPCSTR name) override {
        return aspiPresent && _stricmp(name, "WNASPI32.DLL") == 0 ? AspiModule() : nullptr;
    }
    FARPROC GetProcAddress(HMODULE module, LPCSTR name) override {
        if (module != AspiModule() || missingEntries.count(name)) return nullptr;
        if (std::string(name) == "GetASPI32SupportInfo")
            return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&SupportInfo));
        if (std::string(name) == "SendASPI32Command")
            return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&SendCommand));
        return nullptr;
    }
    BOOL FreeLibrary(HMODULE module) override {
        freed += module == AspiModule();
        return TRUE;
    }

    // Completes a request the layer kept, as a late reply would.
    void CompleteLate(SRB_ExecSCSICmd* srb) {
        if (srb->SRB_BufPointer) std::memset(srb->SRB_BufPointer, 0x5A, srb->SRB_BufLen);
        srb->SRB_Status = SS_COMP;
        SetEvent(static_cast<HANDLE>(srb->SRB_PostProc));
    }

private:
    static inline CListingSeam* s_active = nullptr;
    static inline const HDEVINFO kSet = reinterpret_cast<HDEVINFO>(static_cast<INT_PTR>(0x5E7));
    static inline const HKEY kMounted = reinterpret_cast<HKEY>(static_cast<INT_PTR>(0x6000));
    std::unique_ptr<IOsSeam> volumes_;
    std::map<int, std::map<std::string, std::string>*> open_;
    int lastKey_ = 0;

    static DWORD __cdecl SupportInfo() { return s_active->supportInfo; }

    static DWORD __cdecl SendCommand(void* request) {
        CListingSeam& seam = *s_active;
        const BYTE command = *static_cast<BYTE*>(request);
        if (command == SC_ABORT_SRB) {
            SRB_Abort* abort = static_cast<SRB_Abort*>(request);
            seam.aborts.push_back(*abort);
            auto* srb = static_cast<SRB_ExecSCSICmd*>(abort->SRB_ToAbort);
            if (seam.abortGivesBack) {
                srb->SRB_Status = SS_ABORTED;
                SetEvent(static_cast<HANDLE>(srb->SRB_PostProc));
            }
            abort->SRB_Status = SS_COMP;
            return SS_COMP;
        }
        if (command != SC_EXEC_SCSI_CMD) return SS_INVALID_CMD;
        auto* srb = static_cast<SRB_ExecSCSICmd*>(request);
        SeenSrb seen;
        seen.host = srb->SRB_HaId;
        seen.target = srb->SRB_Target;
        seen.lun = srb->SRB_Lun;
        seen.flags = srb->SRB_Flags;
        seen.senseLength = srb->SRB_SenseLen;
        seen.event = static_cast<HANDLE>(srb->SRB_PostProc);
        seen.request = srb;
        seen.buffer = srb->SRB_BufPointer;
        SeenRequest& r = seen.r;
        std::memcpy(r.cdb, srb->CDBByte, 16);
        r.cdbLength = srb->SRB_CDBLen;
        r.transferLength = srb->SRB_BufLen;
        const BYTE direction = srb->SRB_Flags & (SRB_DIR_IN | SRB_DIR_OUT);
        r.direction = direction == SRB_DIR_IN ? 1 : direction == SRB_DIR_OUT ? 0 : 2;
        if (r.direction == 0) r.dataOut.assign(srb->SRB_BufPointer, srb->SRB_BufPointer + srb->SRB_BufLen);
        seam.srbs.push_back(seen);

        qvsim::MemoryDisk* disk = nullptr;
        for (size_t i = 0; i < seam.disks.size(); ++i) {
            if (seam.placed[i].host == seen.host && seam.placed[i].target == seen.target) {
                disk = seam.disks[i].get();
            }
        }
        if (!disk) {
            srb->SRB_Status = SS_NO_DEVICE;
            return SS_NO_DEVICE;
        }
        const qvsim::Command c = qvsim::AspiCommand(*srb);
        if (!qvsim::CompleteAspiRequest(srb, c, disk->Execute(c, qvsim::Origin{"aspi", seen.target}))) {
            seam.pending.push_back(srb);
            return SS_PENDING;
        }
        if (seam.completeByEvent) {
            SetEvent(seen.event);
            return SS_PENDING;
        }
        return srb->SRB_Status;
    }
};
