#include "AspiTransport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "DeviceRecord.h"
#include "Listing.h"
#include "OsSeam.h"

namespace {

constexpr int kTargetsPerHost = 8;
// How long an aborted request may take to come back before it is left to the layer.
constexpr DWORD kAbortWaitMs = 2000;

// A request as it is handed to the layer: a zeroed block of 256 bytes, the room the layer has
// always been given, of which the request takes the first.
struct ExecRequest {
    SRB_ExecSCSICmd srb;
    BYTE room[256 - sizeof(SRB_ExecSCSICmd)];
};

BYTE DirectionFlag(int direction) {
    if (direction == kDataIn) return SRB_DIR_IN;
    if (direction == kDataOut) return SRB_DIR_OUT;
    return 0;
}

// A registry string value of at most kListingValueLength bytes; empty when it is missing.
std::string ReadValue(HKEY key, const char* name) {
    char buffer[kListingValueLength + 1] = {};
    DWORD length = kListingValueLength;
    if (Os().RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &length) !=
        ERROR_SUCCESS)
        return std::string();
    return std::string(buffer);
}

// A registry value against an inquiry field of `width` characters; the registry may keep the
// value without the field's trailing blanks.
bool SameField(const std::string& value, const char* field, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        const char c = i < value.size() ? value[i] : ' ';
        if (c != field[i]) return false;
    }
    return true;
}

template <size_t N>
void CopyText(char (&to)[N], const char* from, size_t n) {
    std::memset(to, 0, N);
    for (size_t i = 0; i < n && i < N - 1 && from[i]; ++i)
        to[i] = from[i];
}

}  // namespace

CAspiTransport::CAspiTransport() {
    m_module = Os().LoadLibraryA("WNASPI32.DLL");
    if (!m_module) return;
    m_getSupportInfo = reinterpret_cast<GetASPI32SupportInfoFn>(
        reinterpret_cast<void*>(Os().GetProcAddress(m_module, "GetASPI32SupportInfo")));
    m_sendCommand = reinterpret_cast<SendASPI32CommandFn>(
        reinterpret_cast<void*>(Os().GetProcAddress(m_module, "SendASPI32Command")));
    if (!m_getSupportInfo || !m_sendCommand) {
        // Half a layer is no layer: without both functions nothing can be listed or sent.
        m_getSupportInfo = nullptr;
        m_sendCommand = nullptr;
        Os().FreeLibrary(m_module);
        m_module = nullptr;
    }
}

CAspiTransport::~CAspiTransport() {
    if (!m_module) return;
    // Lets the layer finish with the last requests before it goes.
    Os().Sleep(200);
    // A request the layer never gave back may still complete into memory that was left to it;
    // the layer must stay to do that.
    if (m_abandoned == 0) Os().FreeLibrary(m_module);
}

int CAspiTransport::ExecuteScsi(int host, int target, int direction, DWORD dataLength, void* buffer,
                                const BYTE cdb[16], int cdbLength, DWORD waitMs, bool fullReply) {
    // Whatever the device leaves out of a reply must read as zero, not as the caller's old bytes.
    if (direction == kDataIn && dataLength != 0 && buffer) std::memset(buffer, 0, dataLength);
    if (host < 0 || host > kMaxHostTargetId || target < 0 || target > kMaxHostTargetId) return 0;
    if (!m_sendCommand || cdbLength < 1 || cdbLength > 16 || (dataLength != 0 && !buffer)) return 0;

    // The request, its data and its event belong to the layer until it gives the request back,
    // which may be after this call has given up waiting: none of them is the caller's memory.
    std::unique_ptr<ExecRequest> request(new (std::nothrow) ExecRequest());
    std::unique_ptr<BYTE[]> data(dataLength ? new (std::nothrow) BYTE[dataLength]() : nullptr);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!request || (dataLength && !data) || !event) {
        if (event) CloseHandle(event);
        return 0;
    }
    if (direction == kDataOut && dataLength) std::memcpy(data.get(), buffer, dataLength);

    SRB_ExecSCSICmd& srb = request->srb;
    srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
    srb.SRB_HaId = static_cast<BYTE>(host);
    srb.SRB_Flags = DirectionFlag(direction) | SRB_EVENT_NOTIFY;
    srb.SRB_Target = static_cast<BYTE>(target);
    srb.SRB_Lun = 0;
    srb.SRB_BufLen = dataLength;
    srb.SRB_BufPointer = data.get();
    srb.SRB_SenseLen = SENSE_LEN;
    srb.SRB_CDBLen = static_cast<BYTE>(cdbLength);
    srb.SRB_PostProc = event;
    std::memcpy(srb.CDBByte, cdb, cdbLength);

    if (m_sendCommand(&srb) == SS_PENDING && Os().WaitForSingleObject(event, waitMs) != WAIT_OBJECT_0) {
        // The device did not answer in time. Ask the layer to give the request back; until it
        // has, it may still write the reply, the status and the event.
        SRB_Abort abort = {};
        abort.SRB_Cmd = SC_ABORT_SRB;
        abort.SRB_HaId = static_cast<BYTE>(host);
        abort.SRB_ToAbort = &srb;
        m_sendCommand(&abort);
        if (Os().WaitForSingleObject(event, kAbortWaitMs) != WAIT_OBJECT_0) {
            ++m_abandoned;
            request.release();
            data.release();
            return 0;
        }
        CloseHandle(event);
        return 0;
    }
    CloseHandle(event);
    if (srb.SRB_Status != SS_COMP) return 0;
    if (fullReply && direction == kDataIn && srb.SRB_HaStat == HASTAT_DO_DU) return 0;
    if (direction == kDataIn && dataLength) std::memcpy(buffer, data.get(), dataLength);
    return 1;
}

int CAspiTransport::Send(DeviceRecord* device, const DeviceCommand& command, void* data) {
    return ExecuteScsi(device->hostId, device->targetId, command.direction, command.transferLength, data,
                       command.cdb, command.cdbLength95, command.timeout95, command.fullReply);
}

int CAspiTransport::ReadStatusText(HANDLE, int host, int target, char text[4]) {
    const DeviceCommand command = CommandSet::StatusText();
    return ExecuteScsi(host, target, command.direction, command.transferLength, text, command.cdb,
                       command.cdbLength95, command.timeout95);
}

int CAspiTransport::OpenDevice(DeviceRecord* device, const DeviceListEntry*) {
    // Nothing is opened on this line: a disk is its host and target numbers.
    return HasLayer() && device->hostId <= kMaxHostTargetId && device->targetId <= kMaxHostTargetId ? 1 : 0;
}

int CAspiTransport::CloseDevice(DeviceRecord*) {
    return 1;
}

int CAspiTransport::IsWindowsMe() {
    OSVERSIONINFOEXA extended = {};
    extended.dwOSVersionInfoSize = sizeof extended;
    OSVERSIONINFOA* info = reinterpret_cast<OSVERSIONINFOA*>(&extended);
    if (!Os().GetVersionExA(info)) {
        std::memset(&extended, 0, sizeof extended);
        extended.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!Os().GetVersionExA(info)) {
            Os().MessageBoxA(nullptr, "Get OS Version Fail", "QrvlLibX", MB_OK | MB_ICONERROR);
            return 0;
        }
    }
    return info->dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && info->dwMajorVersion == 4 &&
                   info->dwMinorVersion == 90
               ? 1
               : 0;
}

std::string CAspiTransport::DiskLetters::Text() const {
    return manufacturer + "," + productId + "," + tail + "," + std::string(letters, kUnitsPerDisk);
}

int CAspiTransport::FindDriveLetters(std::vector<DiskLetters>* disks) {
    disks->clear();
    struct UnitLine {
        std::string text;  // "manufacturer,product,tail,unit,letter": the scan's order
        std::string manufacturer, productId, tail;
        int unit;
        char letter;

        bool StartsDisk() const { return unit == 0; }
        bool SameDevice(const UnitLine& other) const {
            return manufacturer == other.manufacturer && productId == other.productId && tail == other.tail;
        }
    };
    std::vector<UnitLine> lines;

    CPresentDevices devices;
    if (!devices.Listed()) return 0;
    const bool me = IsWindowsMe() != 0;
    bool complete = true;
    std::string id;
    while (devices.Next(&id)) {
        if (id.compare(0, 5, "SCSI\\") != 0 || id.find("USB") == std::string::npos) continue;

        HKEY key = nullptr;
        if (Os().RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("Enum\\" + id).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS) {
            complete = false;
            break;
        }
        UnitLine line;
        line.unit = std::atoi(ReadValue(key, "SCSILUN").c_str());
        const std::string letter = ReadValue(key, "CurrentDriveLetterAssignment");
        line.letter = letter.empty() ? '\0' : letter[0];
        line.manufacturer = ReadValue(key, "Manufacturer");
        line.productId = ReadValue(key, "ProductId");
        Os().RegCloseKey(key);

        std::string keyPath = id;
        size_t amp = keyPath.rfind('&');
        line.tail = keyPath.substr(amp == std::string::npos ? keyPath.rfind('\\') + 1 : amp + 1);
        if (me) {
            // Windows ME puts the unit number behind one more ampersand, and names a disk without
            // a serial by an instance of its own.
            if (line.tail.find("INST_") != std::string::npos) {
                line.unit = 0;
            } else if (line.tail.size() == 1 && amp != std::string::npos) {
                line.unit = line.tail[0] - '0';
                keyPath.resize(amp);
                amp = keyPath.rfind('&');
                line.tail = keyPath.substr(amp == std::string::npos ? keyPath.rfind('\\') + 1 : amp + 1);
            } else {
                line.tail = "INST_";
                line.unit = 0;
            }
        }
        // A unit without a drive letter gives the disk nothing to list.
        if (line.letter == '\0') continue;

        char text[4 * kListingValueLength + 32];
        std::snprintf(text, sizeof text, "%s,%s,%s,%d,%c", line.manufacturer.c_str(), line.productId.c_str(),
                      line.tail.c_str(), line.unit, line.letter);
        line.text = text;
        InsertInScanOrder(&lines, line);
    }
    if (!complete) return 0;

    // Unit 0 starts a disk; a disk's letters are blank where a unit has none.
    char letters[kListedDisks][kUnitsPerDisk];
    std::memset(letters, ' ', sizeof letters);
    const std::vector<const UnitLine*> started = GroupIntoDisks(lines, letters);
    for (size_t d = 0; d < started.size(); ++d) {
        DiskLetters disk;
        disk.manufacturer = started[d]->manufacturer;
        disk.productId = started[d]->productId;
        disk.tail = started[d]->tail;
        std::memcpy(disk.letters, letters[d], sizeof disk.letters);
        disks->push_back(disk);
    }
    return static_cast<int>(disks->size());
}

int CAspiTransport::List(const ListingRequest& wanted, DeviceList* list) {
    std::memset(list, 0, sizeof *list);
    if (!HasLayer()) return 0;
    std::vector<DiskLetters> disks;
    FindDriveLetters(&disks);

    const DWORD support = m_getSupportInfo();
    if ((support >> 8 & 0xFF) != SS_COMP) return 0;
    m_hostCount = static_cast<BYTE>(support & 0xFF);
    const int hosts = m_hostCount <= kMaxHostTargetId ? m_hostCount : kMaxHostTargetId + 1;

    const DeviceCommand inquiryCommand = CommandSet::Inquiry();
    for (int host = 0; host < hosts; ++host) {
        for (int target = 0; target < kTargetsPerHost; ++target) {
            if (list->count >= QV_MAX_LIST_ENTRIES) return 1;
            BYTE inquiry[kInquiryLength];
            if (!ExecuteScsi(host, target, inquiryCommand.direction, kInquiryLength, inquiry,
                             inquiryCommand.cdb, inquiryCommand.cdbLength95, inquiryCommand.timeout95))
                continue;
            if (inquiry[0] != 0) continue;  // direct-access devices only
            const char* vendor = reinterpret_cast<const char*>(inquiry + 8);
            const char* product = reinterpret_cast<const char*>(inquiry + 16);
            const bool supported = IsSupportedDevice(vendor, product) != 0;
            if (!wanted.productId && !supported && !wanted.NamesIdentity(vendor, product)) continue;

            char status[5] = {};
            if (!ReadStatusText(nullptr, host, target, status) || !IsListableStatusText(status)) continue;
            char serial[260] = {};
            char stored[17] = {};
            if (!ReadDeviceIdentity(this, host, target, serial, status, stored)) continue;
            if (wanted.productId && !supported && !StoredIdMatches(stored, wanted.productId)) continue;

            // The disk's letters: the registry disk of the same identity and serial (a disk
            // without a serial is known by an instance name). Each registry disk serves once.
            size_t match = disks.size();
            for (size_t i = 0; i < disks.size() && match == disks.size(); ++i) {
                const DiskLetters& d = disks[i];
                if (!SameField(d.manufacturer, vendor, 8) || !SameField(d.productId, product, 16)) continue;
                if (serial[0] ? d.tail == serial : d.tail.find("INST_") != std::string::npos) match = i;
            }
            // Without letters the programs could not tell which drives are this disk's.
            if (match == disks.size()) continue;
            const DiskLetters disk = disks[match];
            disks.erase(disks.begin() + static_cast<std::ptrdiff_t>(match));

            DeviceListEntry& entry = list->entries[list->count];
            std::memset(&entry, 0, sizeof entry);
            for (int i = 0; i < kUnitsPerDisk; ++i)
                entry.driveLetters[i] = disk.letters[i] == ' ' ? '\0' : disk.letters[i];
            entry.hostId = host;
            entry.targetId = target;
            if (serial[0]) {
                CopyText(entry.vendor, disk.manufacturer.c_str(), 8);
                CopyText(entry.product, disk.productId.c_str(), 16);
            } else {
                CopyText(entry.vendor, vendor, 8);
                CopyText(entry.product, product, 16);
            }
            CopyText(entry.revision, status, 4);
            ++list->count;
        }
    }
    return 1;
}

int CAspiTransport::EnumDevices(const char* paddedVendor, const char* paddedProduct, const char* vendor,
                                const char* product, DeviceList* list) {
    const ListingRequest wanted = {paddedVendor, paddedProduct, vendor, product, nullptr};
    return List(wanted, list);
}

int CAspiTransport::EnumSupportedDevices(const char* productId, DeviceList* list) {
    const ListingRequest wanted = {nullptr, nullptr, nullptr, nullptr, productId};
    return List(wanted, list);
}
