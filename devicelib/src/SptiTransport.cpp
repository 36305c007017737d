#include "SptiTransport.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "DeviceRecord.h"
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

// The listings of the NT line (the drive letters from SetupAPI and the mounted-device database,
// the inquiry walk and the stored product id) come with the listings work of issue 8. Until then
// they find nothing and report failure, so that no caller mistakes an empty list for a scan.
int CSptiTransport::EnumDevices(const char*, const char*, const char*, const char*, DeviceList* list) {
    if (list) list->count = 0;
    return 0;
}

int CSptiTransport::EnumSupportedDevices(const char*, DeviceList* list) {
    if (list) list->count = 0;
    return 0;
}

int CSptiTransport::GetUsbDriveLetters(char letters[16][8]) {
    std::memset(letters, 0, 16 * 8);
    return 0;
}

int CSptiTransport::ReadStoredProductId(HANDLE, char productId[17], const char*) {
    productId[0] = '\0';
    return 0;
}
