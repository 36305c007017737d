// Fakes for the listings of both lines: simulated disks that answer the commands a listing sends,
// and an OS seam that holds the device registry, the device set, the drive list, the system
// version and, for the 95 line, an ASPI layer behind LoadLibrary/GetProcAddress that decodes the
// requests it is handed.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AspiTransport.h"
#include "transport_fake_device.h"

// A disk as the listings see it on the wire.
struct SimDisk {
    char letter = 'E';  // NT line: the volume its unit 0 opens as
    int host = 0;       // 95 line
    int target = 0;
    BYTE deviceType = 0;
    std::string vendor = "USB-DISK";           // blank-padded to 8 on the wire
    std::string product = "QUARVEL_FLASHUSB";  // blank-padded to 16
    std::string inquiryRevision = "2.10";
    std::string status = "2.10";  // the F0 reply; also the revision the identity reads use
    bool formatted = true;
    std::string serial = "0123456789AB";
    std::string storedId = "QUARVEL_FLASHUSB";
    int flashType = 0;
    int systemBlock = 3;
    bool spareReadFails = false;
    bool hangs = false;        // 95 line: every request stays pending
    bool halfReplies = false;  // 95 line: every reply brings half of what was asked

    // Reads the leading number of the status text, so "2.10" and "3.10" give true and "1.50" gives
    // false. Text that does not start with a number reads as 0 and also gives false.
    bool K402() const { return atof(status.c_str()) >= 2.0; }
    int PagesPerBlock() const { return 32; }

    // The start of the system block: the serial descriptor and the stored product id.
    std::vector<BYTE> SystemBlock(size_t size) const {
        // The caller must ask for at least 784 bytes, since the stored id ends at 768 + 16 and
        // nothing here checks the size. A serial longer than 61 characters would run into the id.
        std::vector<BYTE> block(size, 0);
        if (!K402()) std::memcpy(block.data(), "SBLK", 4);
        // The length byte of a USB string descriptor counts its two header bytes and two bytes per
        // character: the default serial of 12 characters gives 26. The characters follow from 646
        // in every second byte, the high bytes staying zero.
        block[644] = static_cast<BYTE>(2 + 2 * serial.size());
        for (size_t i = 0; i < serial.size(); ++i)
            block[646 + 2 * i] = static_cast<BYTE>(serial[i]);
        std::memcpy(block.data() + 768, storedId.data(), storedId.size() < 16 ? storedId.size() : 16);
        return block;
    }

    // Picks the reply from the command bytes alone and changes nothing in the disk, so the same
    // request gets the same reply however often it is sent. Both lines end up here: the NT line
    // through the seam's device function, the 95 line through SendCommand.
    FakeReply Answer(const SeenRequest& r) const {
        FakeReply reply;
        const BYTE op = r.Op();
        // Opcode 0xF1 is shared by two kinds of command, and the four letters after it tell them
        // apart. The branches below rely on this before they look at op.
        const bool vendorBlock = r.cdb[0] == 0xF1 && std::memcmp(r.cdb + 1, "WEND", 4) == 0;
        if (r.cdb[0] == 0x12) {
            // Starting from blanks is what pads a short vendor or product. Bytes 1 to 7 are then
            // cleared, because they are binary fields and not text.
            std::vector<BYTE> inquiry(36, ' ');
            inquiry[0] = deviceType;
            for (int i = 1; i < 8; ++i)
                inquiry[i] = 0;
            std::memcpy(inquiry.data() + 8, vendor.data(), vendor.size() < 8 ? vendor.size() : 8);
            std::memcpy(inquiry.data() + 16, product.data(), product.size() < 16 ? product.size() : 16);
            // Copies four bytes whatever the string holds, so inquiryRevision must have at least
            // four characters.
            std::memcpy(inquiry.data() + 32, inquiryRevision.data(), 4);
            reply.data = inquiry;
        } else if (r.cdb[0] == 0xF0) {
            // The reply is as long as the text and has no terminator: "2.10" arrives as four
            // bytes.
            reply.data.assign(status.begin(), status.end());
        } else if (!vendorBlock && r.cdb[0] == 0xF1 && r.cdb[1] == 0x04) {
            reply.data = {1, 4, 0, static_cast<BYTE>(PagesPerBlock())};
        } else if (!vendorBlock && r.cdb[0] == 0xF4) {
            // An unformatted disk answers with 0xFF throughout, so neither a serial nor a stored
            // id can be found in it.
            reply.data =
                formatted ? SystemBlock(r.transferLength) : std::vector<BYTE>(r.transferLength, 0xFF);
        } else if (vendorBlock && op == 0x01) {
            reply.data = {1, static_cast<BYTE>(flashType), static_cast<BYTE>(PagesPerBlock() / 16), 4};
        } else if (vendorBlock && op == 0x0D) {
            // The call itself succeeds and the failure is in the SCSI status: 2 is a check
            // condition. SendCommand turns it into SS_ERR.
            if (spareReadFails) return FakeReply{TRUE, 2, {}};
            reply.data.assign(16, 0xFF);
            // The block number is big-endian in bytes 7 and 8. The mark 0xFD appears on one page
            // of the system block: page 31 when flashType is 2, page 0 otherwise. A search that
            // looks at another page finds plain 0xFF.
            const int block = r.cdb[7] << 8 | r.cdb[8];
            const int infoPage = flashType == 2 ? PagesPerBlock() - 1 : 0;
            if (formatted && block == systemBlock && r.cdb[9] == infoPage) reply.data[4] = 0xFD;
        } else if (vendorBlock && op == 0x04) {
            // Sectors from byte 9 on, each in a slot with its spare.
            const int sectors = r.cdb[11];
            // The slot size follows from the request: 18432 bytes for 32 sectors make slots of
            // 576. A count of zero gives slot 0, and the copy loop below does not run.
            const size_t slot = sectors ? r.transferLength / sectors : 0;
            const int block = r.cdb[7] << 8 | r.cdb[8];
            // 65536 bytes are 128 sectors, so the first sector plus the count must stay within
            // 128. A slot must also hold at least 512 bytes.
            const std::vector<BYTE> content =
                block == systemBlock && formatted ? SystemBlock(65536) : std::vector<BYTE>(65536, 0xFF);
            // What the loop does not overwrite, the spare part of a slot, stays zero.
            reply.data.assign(r.transferLength, 0);
            for (int s = 0; s < sectors; ++s)
                std::memcpy(reply.data.data() + s * slot, content.data() + (r.cdb[9] + s) * 512, 512);
        } else {
            // A command not known above gets zeros for the full length asked, so a listing that
            // sends one sees an answer and not an error.
            reply.data.assign(r.transferLength, 0);
        }
        return reply;
    }
};

// One request as the ASPI layer saw it.
struct SeenSrb {
    int host = -1, target = -1, lun = -1;
    BYTE flags = 0;
    BYTE senseLength = 0;
    HANDLE event = nullptr;
    // Addresses as they were handed over, for comparing one request with another. What they point
    // to belongs to the sender and may be gone by the time a test looks.
    const void* request = nullptr;
    const void* buffer = nullptr;
    SeenRequest r;  // cdb (only the command-length bytes were handed over), length, direction
};

// One instance may live at a time: the ASPI entry points are plain functions with no context
// argument and find their seam through s_active. Tests fill the public fields first, then read the
// recorded calls back from the same object.
class CListingSeam : public CFakeDeviceSeam {
public:
    // --- the disks ---
    std::vector<SimDisk> disks;

    // --- the device set and the registry ---
    std::vector<std::string> deviceIds;                              // SetupDi order
    // Paths are compared exactly, upper and lower case included, unlike in the real registry.
    std::map<std::string, std::map<std::string, std::string>> keys;  // HKLM path -> values (strings)
    std::map<std::string, std::vector<BYTE>> mounted;                // "\DosDevices\E:" -> raw value
    std::string driveLetters = "CE";                                 // GetLogicalDriveStringsA
    bool administrator = true;
    // Paths that were found and opened; the mounted-devices key is answered before this is filled
    // and does not appear here.
    std::set<std::string> openedKeys;

    // --- the system version ---
    DWORD platform = VER_PLATFORM_WIN32_NT, major = 5, minor = 1;

    // --- the ASPI layer ---
    bool aspiPresent = true;
    std::set<std::string> missingEntries;
    DWORD supportInfo = SS_COMP << 8 | 1;  // completed, one host adapter
    bool completeByEvent = false;          // answer "pending" and signal the event at once
    std::vector<SeenSrb> srbs;
    std::vector<SRB_Abort> aborts;
    // These point at the caller's own requests, which must stay alive until CompleteLate or an
    // abort has written to them. Entries are not removed on completion.
    std::vector<SRB_ExecSCSICmd*> pending;  // requests that never completed
    bool abortGivesBack = false;            // an abort completes the pending request
    std::vector<DWORD> waits;
    int freed = 0;

    // A made-up handle that is compared but not used as a module.
    static HMODULE AspiModule() { return reinterpret_cast<HMODULE>(static_cast<INT_PTR>(0xA5B10000)); }

    CListingSeam() {
        s_active = this;
        // The function captures this, so the seam must stay at its address while the function is
        // in use. The first disk whose volume matches answers.
        device = [this](const SeenRequest& r) {
            for (const SimDisk& d : disks) {
                if (Volume(d.letter) == r.volume) return d.Answer(r);
            }
            // A handle that belongs to no disk fails the call itself, not just the SCSI command.
            return FakeReply{FALSE, 0, {}};
        };
    }
    ~CListingSeam() override { s_active = nullptr; }

    // A USB storage unit of the NT line: its device id, its key with a ParentIdPrefix, and the
    // mounted-device entry of its drive letter.
    void AddNtUnit(const std::string& lastComponent, char letter, bool withPrefix = true) {
        const std::string id = "USBSTOR\\DISK&VEN_USB-DISK&PROD_QUARVEL&REV_2.10\\" + lastComponent;
        deviceIds.push_back(id);
        // The letter is part of the prefix, so units with the same last component but different
        // letters stay apart. For "12" on F the prefix is "7&PFXF12&0"; a unit without a letter
        // gets an underscore there.
        const std::string prefix = std::string("7&PFX") + (letter ? letter : '_') + lastComponent + "&0";
        // The key is created even when no prefix is wanted: opening it then succeeds and the query
        // for ParentIdPrefix fails.
        auto& values = keys["SYSTEM\\CurrentControlSet\\Enum\\" + id];
        if (withPrefix) values["ParentIdPrefix"] = prefix;
        if (letter == 0) return;
        // The mounted entry is tied to its unit by this name: the prefix where there is one,
        // otherwise the last component of the device id.
        const std::string named = withPrefix ? prefix : lastComponent;
        const std::string text = "\\??\\STORAGE#RemovableMedia#" + named + "&RM#{53f5630d-b6bf-11d0-94f2}";
        std::vector<BYTE> value;
        // Widens the text to UTF-16, low byte first and without a terminator, which suits the
        // ASCII used here.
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
        // Values are held as text, so the unit number is written in decimal. With letter 0 the
        // drive letter value is missing altogether, and its query reports not found.
        values["SCSILUN"] = std::to_string(unit);
        if (letter) values["CurrentDriveLetterAssignment"] = std::string(1, letter);
        values["Manufacturer"] = manufacturer;
        values["ProductId"] = productId;
    }

    // Only the volumes of the disks open.
    HANDLE OpenVolume(char letter) override {
        // Recorded before the search, so attempts on letters without a disk show up as well.
        opened.push_back(letter);
        for (const SimDisk& d : disks) {
            if (d.letter == letter) return Volume(letter);
        }
        return INVALID_HANDLE_VALUE;
    }
    DWORD GetLogicalDriveStringsA(DWORD length, LPSTR buffer) override {
        // Builds the double-terminated list: "CE" becomes two roots of four characters with their
        // terminators, 8 in all. A buffer under 9 bytes gets the size needed, 9, and no text;
        // otherwise the result is 8, without the final terminator.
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
        // Instances count from 1, so 0 is invalid, and CM_Get_Device_ID_ExA below subtracts the 1
        // again.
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
        openedKeys.insert(path);
        // Each successful open gets a new number, and the first handle is 0x7001, above kMounted.
        // The stored pointer stays good when more keys are added, because map nodes do not move,
        // but not when its key is erased.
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
            // String values are returned with their terminator, so the length for "2" is 2.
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
        // Polls without waiting and keeps the timeout asked for in waits. A request that is still
        // pending therefore times out at once, and an event must be signalled before the wait
        // begins.
        return ::WaitForSingleObject(object, 0);
    }

    HMODULE LoadLibraryA(LPCSTR name) override {
        return aspiPresent && _stricmp(name, "WNASPI32.DLL") == 0 ? AspiModule() : nullptr;
    }
    FARPROC GetProcAddress(HMODULE module, LPCSTR name) override {
        // Naming an entry in missingEntries makes the layer load but lack that function.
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
        // Writes through the pointers in the request, so the request and its buffer must still
        // exist. The status is set before the event is signalled, so that a waiter finds the final
        // state.
        if (srb->SRB_BufPointer) std::memset(srb->SRB_BufPointer, 0x5A, srb->SRB_BufLen);
        srb->SRB_Status = SS_COMP;
        SetEvent(static_cast<HANDLE>(srb->SRB_PostProc));
    }

private:
    static inline CListingSeam* s_active = nullptr;
    static inline const HDEVINFO kSet = reinterpret_cast<HDEVINFO>(static_cast<INT_PTR>(0x5E7));
    static inline const HKEY kMounted = reinterpret_cast<HKEY>(static_cast<INT_PTR>(0x6000));
    // Points into keys; closing a key does not remove its entry.
    std::map<int, std::map<std::string, std::string>*> open_;
    int lastKey_ = 0;

    static DWORD __cdecl SupportInfo() { return s_active->supportInfo; }

    static DWORD __cdecl SendCommand(void* request) {
        CListingSeam& seam = *s_active;
        // The command code is the first byte of each kind of request, so it can be read before the
        // type is known.
        const BYTE command = *static_cast<BYTE*>(request);
        if (command == SC_ABORT_SRB) {
            SRB_Abort* abort = static_cast<SRB_Abort*>(request);
            seam.aborts.push_back(*abort);
            auto* srb = static_cast<SRB_ExecSCSICmd*>(abort->SRB_ToAbort);
            // The abort reports completion either way. Without abortGivesBack the request it names
            // is left as it was and its event stays unsignalled.
            if (seam.abortGivesBack) {
                srb->SRB_Status = SS_ABORTED;
                SetEvent(static_cast<HANDLE>(srb->SRB_PostProc));
            }
            abort->SRB_Status = SS_COMP;
            return SS_COMP;
        }
        if (command != SC_EXEC_SCSI_CMD) return 0x80;  // invalid command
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
        // Gives the values of the pass-through interface: 1 for data in, 0 for data out, 2 when
        // neither or both flags are set.
        const BYTE direction = srb->SRB_Flags & (SRB_DIR_IN | SRB_DIR_OUT);
        r.direction = direction == SRB_DIR_IN ? 1 : direction == SRB_DIR_OUT ? 0 : 2;
        // Copied now, since the sender may reuse its buffer after the call.
        if (r.direction == 0) r.dataOut.assign(srb->SRB_BufPointer, srb->SRB_BufPointer + srb->SRB_BufLen);
        // Recorded before a disk is looked for, so requests to empty addresses and to hanging
        // disks are seen too.
        seam.srbs.push_back(seen);

        const SimDisk* disk = nullptr;
        // Matches by adapter and target and ignores the logical unit. With two disks at one
        // address the later one answers.
        for (const SimDisk& d : seam.disks) {
            if (d.host == seen.host && d.target == seen.target) disk = &d;
        }
        if (!disk) {
            srb->SRB_Status = SS_NO_DEVICE;
            return SS_NO_DEVICE;
        }
        if (disk->hangs) {
            seam.pending.push_back(srb);
            return SS_PENDING;
        }
        FakeReply reply = disk->Answer(r);
        // Half of the length asked, not of the reply: an inquiry for 36 bytes brings 18.
        if (disk->halfReplies) reply.data.resize(r.transferLength / 2);
        if (r.direction == 1) {
            // Copies the smaller of the two lengths, so a long reply cannot overrun the buffer and
            // a short one leaves its tail untouched.
            const size_t n = reply.data.size() < r.transferLength ? reply.data.size() : r.transferLength;
            std::memcpy(srb->SRB_BufPointer, reply.data.data(), n);
        }
        srb->SRB_Status = reply.callSucceeds && reply.scsiStatus == 0 ? SS_COMP : SS_ERR;
        // As an adapter does, a short reply is told by a data underrun.
        srb->SRB_HaStat = r.direction == 1 && reply.data.size() < r.transferLength ? HASTAT_DO_DU : 0;
        // Data and status are already final here; the event is signalled before the caller learns
        // that the request is pending.
        if (seam.completeByEvent) {
            SetEvent(seen.event);
            return SS_PENDING;
        }
        return srb->SRB_Status;
    }
};
