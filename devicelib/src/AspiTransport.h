// The 95-line transport: the command set sent through the ASPI layer (WNASPI32.DLL), a disk
// addressed by host adapter and target; and the 95 line's listings, which scan every adapter and
// target and take each disk's drive letters from the device registry.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "AspiLayout.h"
#include "CommandSetTransport.h"

struct ListingRequest;

// The two entry functions of WNASPI32.DLL.
using GetASPI32SupportInfoFn = DWORD(__cdecl*)();
using SendASPI32CommandFn = DWORD(__cdecl*)(void* request);

class CAspiTransport : public CCommandSetTransport {
public:
    // Loads WNASPI32.DLL and takes its two entry functions. Without the layer or either function
    // every operation fails and the listings find nothing.
    CAspiTransport();
    ~CAspiTransport() override;

    int ReadStatusText(HANDLE volume, int host, int target, char text[4]) override;
    int EnumDevices(const char* paddedVendor, const char* paddedProduct, const char* vendor,
                    const char* product, DeviceList* list) override;
    int EnumSupportedDevices(const char* productId, DeviceList* list) override;
    int OpenDevice(DeviceRecord* device, const DeviceListEntry* entry) override;
    int CloseDevice(DeviceRecord* device) override;

    bool HasLayer() const { return m_sendCommand != nullptr; }

    // One disk as the device registry knows it: its identity and the drive letter of each logical
    // unit, a blank where a unit has none.
    struct DiskLetters {
        std::string manufacturer;
        std::string productId;
        std::string tail;  // the instance tail of its registry key: the serial, or an "INST_" form
        char letters[8];
        // "manufacturer,product,tail," and the eight letters.
        std::string Text() const;
    };
    // The USB disks of the device registry, at most 16, in the order of their registry lines.
    // Returns their number; 0 when a device key cannot be opened.
    int FindDriveLetters(std::vector<DiskLetters>* disks);

    // True on Windows ME (platform 1, version 4.90).
    static int IsWindowsMe();

protected:
    int Send(DeviceRecord* device, const DeviceCommand& command, void* data) override;

private:
    // The send path of the line: one request to a host and target, logical unit 0, waiting at most
    // `waitMs` for it. A data-in buffer is zeroed first. 1 when the layer reports the request
    // completed without error; with `fullReply`, a data-in reply that the layer reports as short
    // (a data underrun) fails.
    int ExecuteScsi(int host, int target, int direction, DWORD dataLength, void* buffer, const BYTE cdb[16],
                    int cdbLength, DWORD waitMs, bool fullReply = false);
    int List(const ListingRequest& wanted, DeviceList* list);

    HMODULE m_module = nullptr;
    GetASPI32SupportInfoFn m_getSupportInfo = nullptr;
    SendASPI32CommandFn m_sendCommand = nullptr;
    BYTE m_hostCount = 0;
    // Requests left to the layer after it did not give them back (see ExecuteScsi).
    int m_abandoned = 0;
};
