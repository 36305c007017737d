// The NT-line transport: the command set sent through SCSI pass-through on a volume handle.
#pragma once

#include "CommandSetTransport.h"

struct ListingRequest;

class CSptiTransport : public CCommandSetTransport {
public:
    int ReadStatusText(HANDLE volume, int host, int target, char text[4]) override;
    int EnumDevices(const char* paddedVendor, const char* paddedProduct, const char* vendor,
                    const char* product, DeviceList* list) override;
    int EnumSupportedDevices(const char* productId, DeviceList* list) override;
    int OpenDevice(DeviceRecord* device, const DeviceListEntry* entry) override;
    int CloseDevice(DeviceRecord* device) override;
    int VendorCommandE4(DeviceRecord* device) override;

    // The one send path of the line. Transfers up to kBufferedLimit bytes travel inside the
    // request (buffered form); larger ones straight from and to the caller's buffer (direct
    // form). A data-in buffer is zeroed first. Nonzero when the call succeeds and the device
    // reports SCSI status 0; *transferred (optional) receives the bytes actually moved.
    static int ExecuteScsi(HANDLE volume, int direction, DWORD transferLength, void* buffer,
                           const BYTE cdb[16], int cdbLength, DWORD timeoutSeconds,
                           DWORD* transferred = nullptr);
    static constexpr DWORD kBufferedLimit = 16384;

    // "\\.\c:" for the drive letter, for reading and writing; INVALID_HANDLE_VALUE on failure.
    static HANDLE OpenVolume(char driveLetter);

    // The listing's drive letters: 16 groups of 8 bytes, group d the letters of disk d by logical
    // unit (0 where a unit has none). Returns the number of disks; 0 when a registry key the scan
    // needs cannot be opened.
    static int GetUsbDriveLetters(char letters[16][8]);

protected:
    int Send(DeviceRecord* device, const DeviceCommand& command, void* data) override;

private:
    int List(const ListingRequest& wanted, DeviceList* list);
};
