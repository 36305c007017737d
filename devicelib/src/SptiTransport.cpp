#include "SptiTransport.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "DeviceRecord.h"
#include "Library.h"
#include "Listing.h"
#include "OsSeam.h"

namespace {

// The request blocks as the pass-through layer takes them: the system's header, then the sense
// area, then (buffered form) the data. The filler keeps the layout of the system's own samples;
// on the 32-bit system the sense area starts at 48 and the data at 80.
struct BufferedRequest {
    SCSI_PASS_THROUGH header;
    ULONG filler;
    UCHAR sense[32];
    UCHAR data[32768];
};

struct DirectRequest {
    SCSI_PASS_THROUGH_DIRECT header;
    ULONG filler;
    UCHAR sense[32];
};

#ifndef _WIN64
static_assert(sizeof(SCSI_PASS_THROUGH) == 44, "pass-through header");
static_assert(offsetof(BufferedRequest, sense) == 48 && offsetof(BufferedRequest, data) == 80,
              "buffered form");
static_assert(sizeof(DirectRequest) == 80, "direct form");
#endif

constexpr UCHAR kSenseLength = 24;
constexpr UCHAR kTargetId = 1;

template <typename Header>
void FillHeader(Header* h, int direction, DWORD transferLength, const BYTE cdb[16], int cdbLength,
                DWORD timeoutSeconds, ULONG senseOffset) {
    h->Length = sizeof(Header);
    h->PathId = 0;
    h->TargetId = kTargetId;
    h->Lun = 0;
    h->CdbLength = static_cast<UCHAR>(cdbLength);
    h->SenseInfoLength = kSenseLength;
    h->DataIn = static_cast<UCHAR>(direction);
    h->DataTransferLength = transferLength;
    h->TimeOutValue = timeoutSeconds;
    h->SenseInfoOffset = senseOffset;
    std::memcpy(h->Cdb, cdb, sizeof h->Cdb);
}

DWORD Moved(ULONG reported, DWORD asked) {
    return reported < asked ? reported : asked;
}

}  // namespace

int CSptiTransport::ExecuteScsi(HANDLE volume, int direction, DWORD transferLength, void* buffer,
                                const BYTE cdb[16], int cdbLength, DWORD timeoutSeconds, DWORD* transferred) {
    if (transferred) *transferred = 0;
    if (cdbLength < 1 || cdbLength > 16 || (transferLength != 0 && buffer == nullptr)) return 0;
    // Whatever the device leaves out of a reply must read as zero, not as the caller's old bytes.
    if (direction == kDataIn && transferLength != 0) std::memset(buffer, 0, transferLength);

    DWORD returned = 0;
    if (transferLength <= kBufferedLimit) {
        std::unique_ptr<BufferedRequest> request(new (std::nothrow) BufferedRequest());
        if (!request) return 0;
        FillHeader(&request->header, direction, transferLength, cdb, cdbLength, timeoutSeconds,
                   offsetof(BufferedRequest, sense));
        request->header.DataBufferOffset = offsetof(BufferedRequest, data);
        if (direction == kDataOut && transferLength != 0) std::memcpy(request->data, buffer, transferLength);
        const DWORD length = static_cast<DWORD>(offsetof(BufferedRequest, data)) + transferLength;
        if (!Os().ScsiPassThrough(volume, &request->header, length, &returned) ||
            request->header.ScsiStatus != 0)
            return 0;
        if (direction != kDataOut && transferLength != 0) std::memcpy(buffer, request->data, transferLength);
        if (transferred) *transferred = Moved(request->header.DataTransferLength, transferLength);
        return 1;
    }

    DirectRequest request;
    std::memset(&request, 0, sizeof request);
    FillHeader(&request.header, direction, transferLength, cdb, cdbLength, timeoutSeconds,
               offsetof(DirectRequest, sense));
    request.header.DataBuffer = buffer;
    if (!Os().ScsiPassThroughDirect(volume, &request.header, sizeof request, &returned) ||
        request.header.ScsiStatus != 0) {
        // What came with a failed command is not data; the caller sees zeros as with the buffered form.
        if (direction == kDataIn) std::memset(buffer, 0, transferLength);
        return 0;
    }
    if (transferred) *transferred = Moved(request.header.DataTransferLength, transferLength);
    return 1;
}

HANDLE CSptiTransport::OpenVolume(char driveLetter) {
    return Os().OpenVolume(driveLetter);
}

int CSptiTransport::Send(DeviceRecord* device, const DeviceCommand& command, void* data) {
    DWORD moved = 0;
    if (!ExecuteScsi(device->volume, command.direction, command.transferLengthNt, data, command.cdb,
                     command.cdbLengthNt, command.timeoutNt, &moved))
        return 0;
    if (command.fullReply && command.direction == kDataIn && moved < command.transferLengthNt) {
        // Part of a sector or block is no sector or block: the caller gets none of it.
        std::memset(data, 0, command.transferLengthNt);
        return 0;
    }
    return 1;
}

int CSptiTransport::ReadStatusText(HANDLE volume, int, int, char text[4]) {
    if (volume == INVALID_HANDLE_VALUE) return 0;
    const DeviceCommand command = CommandSet::StatusText();
    return ExecuteScsi(volume, command.direction, command.transferLengthNt, text, command.cdb,
                       command.cdbLengthNt, command.timeoutNt)
               ? 1
               : 0;
}

int CSptiTransport::OpenDevice(DeviceRecord* device, const DeviceListEntry* entry) {
    device->volume = OpenVolume(entry->driveLetters[0]);
    return device->volume != INVALID_HANDLE_VALUE ? 1 : 0;
}

int CSptiTransport::CloseDevice(DeviceRecord* device) {
    if (device->volume != INVALID_HANDLE_VALUE && device->volume != nullptr) Os().CloseVolume(device->volume);
    device->volume = INVALID_HANDLE_VALUE;
    return 1;
}

int CSptiTransport::VendorCommandE4(DeviceRecord* device) {
    if (!CCommandSetTransport::VendorCommandE4(device)) return 0;
    // The device needs this long after E4 before it takes the next command on this line.
    Os().Sleep(1000);
    return 1;
}

namespace {

constexpr DWORD kMountedValueLength = 1024;

// The last path component of an instance id or key path.
std::string LastComponent(const std::string& path) {
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Upper(std::string text) {
    if (!text.empty()) CharUpperA(&text[0]);
    return text;
}

// The search text of one USB storage unit: its ParentIdPrefix, or the last component of its id.
// Empty when its key cannot be opened (*opened false).
std::string SearchTextOf(const std::string& id, bool* opened) {
    const std::string path = "SYSTEM\\CurrentControlSet\\Enum\\" + id;
    HKEY key = nullptr;
    *opened = Os().RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (!*opened) return std::string();
    char prefix[kListingValueLength + 1] = {};
    DWORD length = kListingValueLength;
    if (Os().RegQueryValueExA(key, "ParentIdPrefix", nullptr, nullptr, reinterpret_cast<BYTE*>(prefix),
                              &length) != ERROR_SUCCESS)
        prefix[0] = '\0';
    Os().RegCloseKey(key);
    return Upper(prefix[0] ? std::string(prefix) : LastComponent(id));
}

// The drive among `drives` whose mounted-device entry names the search text; 0 when none does.
char MountedDriveOf(const std::string& search, const std::vector<char>& drives, bool* opened) {
    HKEY key = nullptr;
    *opened =
        Os().RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\MountedDevices", 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (!*opened) return 0;
    char found = 0;
    for (char drive : drives) {
        char name[16];
        std::snprintf(name, sizeof name, "\\DosDevices\\%c:", drive);
        BYTE value[kMountedValueLength];
        DWORD length = sizeof value;
        if (Os().RegQueryValueExA(key, name, nullptr, nullptr, value, &length) != ERROR_SUCCESS) continue;
        const int chars = static_cast<int>(length / 2);
        std::vector<wchar_t> wide(chars + 1);
        for (int i = 0; i < chars; ++i)
            wide[i] = static_cast<wchar_t>(value[2 * i] | value[2 * i + 1] << 8);
        char text[kMountedValueLength + 1] = {};
        const int n = chars ? WideCharToMultiByte(CP_ACP, 0, wide.data(), chars, text, kMountedValueLength,
                                                  nullptr, nullptr)
                            : 0;
        text[n > 0 ? n : 0] = '\0';
        if (std::strstr(Upper(text).c_str(), search.c_str())) {
            found = drive;
            break;
        }
    }
    Os().RegCloseKey(key);
    return found;
}

void FillEntry(DeviceListEntry* entry, const char letters[8], const BYTE inquiry[36]) {
    std::memset(entry, 0, sizeof *entry);
    std::memcpy(entry->driveLetters, letters, 8);
    entry->hostId = -1;
    entry->targetId = -1;
    std::memcpy(entry->vendor, inquiry + 8, 8);
    std::memcpy(entry->product, inquiry + 16, 16);
    std::memcpy(entry->revision, inquiry + 32, 4);
}

}  // namespace

int CSptiTransport::GetUsbDriveLetters(char letters[16][8]) {
    std::memset(letters, 0, kListedDisks * kUnitsPerDisk);
    char driveStrings[kListingValueLength + 1] = {};
    Os().GetLogicalDriveStringsA(kListingValueLength, driveStrings);
    std::vector<char> drives;
    for (DWORD i = 0; 4 * i < kListingValueLength && driveStrings[4 * i]; ++i)
        drives.push_back(driveStrings[4 * i]);

    struct Pair {
        std::string text;    // the last component of the unit's instance id: serial, '&', unit number
        std::string device;  // the same without the unit number
        int unit;            // the last character of the text
        char letter;

        // Unit 0, or an id whose second character is '&', starts a disk.
        bool StartsDisk() const { return unit == 0 || (text.size() > 1 && text[1] == '&'); }
        bool SameDevice(const Pair& other) const { return device == other.device; }
    };
    std::vector<Pair> pairs;
    CPresentDevices devices;
    if (!devices.Listed()) return 0;
    bool complete = true;
    std::string id;
    while (complete && devices.Next(&id)) {
        if (id.compare(0, 7, "USBSTOR") != 0) continue;
        const std::string upperId = Upper(id);
        const std::string search = SearchTextOf(upperId, &complete);
        // An empty search text is in every mounted-device entry.
        if (!complete || search.empty()) continue;
        const char drive = MountedDriveOf(search, drives, &complete);
        const std::string text = LastComponent(upperId);
        if (drive && !text.empty()) {
            const Pair pair = {text, text.substr(0, text.size() - 1), text.back() - '0', drive};
            InsertInScanOrder(&pairs, pair);
        }
    }
    if (!complete) return 0;
    return static_cast<int>(GroupIntoDisks(pairs, letters).size());
}

int CSptiTransport::List(const ListingRequest& wanted, DeviceList* list) {
    list->count = 0;
    // The pass-through calls need an administrator; without one no disk can be asked anything.
    if (!IsUserAdministrator()) return 0;
    char letters[kListedDisks][kUnitsPerDisk];
    const int disks = GetUsbDriveLetters(letters);
    const DeviceCommand inquiryCommand = CommandSet::Inquiry();
    for (int d = 0; d < disks && list->count < QV_MAX_LIST_ENTRIES; ++d) {
        const HANDLE volume = OpenVolume(letters[d][0]);
        if (volume == INVALID_HANDLE_VALUE) continue;
        BYTE inquiry[kInquiryLength];
        char status[5] = {};
        bool keep;
        if (!wanted.productId) {
            keep = ExecuteScsi(volume, inquiryCommand.direction, kInquiryLength, inquiry, inquiryCommand.cdb,
                               inquiryCommand.cdbLengthNt, inquiryCommand.timeoutNt) != 0;
            const char* vendor = reinterpret_cast<const char*>(inquiry + 8);
            const char* product = reinterpret_cast<const char*>(inquiry + 16);
            keep = keep && (IsSupportedDevice(vendor, product) || wanted.NamesIdentity(vendor, product));
            keep = keep && ReadStatusText(volume, 0, 0, status) && IsListableStatusText(status);
        } else {
            keep = ReadStatusText(volume, 0, 0, status) && IsListableStatusText(status);
            if (keep) {
                // A failed inquiry leaves zeros, which are no supported pair: the stored id decides.
                ExecuteScsi(volume, inquiryCommand.direction, kInquiryLength, inquiry, inquiryCommand.cdb,
                            inquiryCommand.cdbLengthNt, inquiryCommand.timeoutNt);
                // A disk without a stored id ("NOTFORMATTED", or none read) never matches, whatever
                // was asked.
                char stored[17];
                const bool storedMatches = ReadStoredProductId(this, volume, stored, status) &&
                                           std::strcmp(stored, kNotFormattedId) != 0 &&
                                           StoredIdMatches(stored, wanted.productId);
                keep = storedMatches || IsSupportedDevice(reinterpret_cast<const char*>(inquiry + 8),
                                                          reinterpret_cast<const char*>(inquiry + 16));
            }
        }
        if (keep) FillEntry(&list->entries[list->count++], letters[d], inquiry);
        Os().CloseVolume(volume);
    }
    return 1;
}

int CSptiTransport::EnumDevices(const char* paddedVendor, const char* paddedProduct, const char* vendor,
                                const char* product, DeviceList* list) {
    const ListingRequest wanted = {paddedVendor, paddedProduct, vendor, product, nullptr};
    return List(wanted, list);
}

int CSptiTransport::EnumSupportedDevices(const char* productId, DeviceList* list) {
    const ListingRequest wanted = {nullptr, nullptr, nullptr, nullptr, productId};
    return List(wanted, list);
}
