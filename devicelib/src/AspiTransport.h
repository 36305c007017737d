// The 95-line transport: the command set sent through the ASPI layer (WNASPI32.DLL), a disk
// addressed by host adapter and target; and the 95 line's listings, which scan every adapter and
// target and take each disk's drive letters from the device registry.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "CommandSetTransport.h"

// --- The ASPI layer's requests, as it takes them: packed byte layouts. ---
constexpr BYTE SC_EXEC_SCSI_CMD = 0x02;
constexpr BYTE SC_ABORT_SRB = 0x03;

// Request status (SRB_Status, and the result of SendASPI32Command).
constexpr BYTE SS_PENDING = 0x00;
constexpr BYTE SS_COMP = 0x01;
constexpr BYTE SS_ABORTED = 0x02;
constexpr BYTE SS_ERR = 0x04;
constexpr BYTE SS_NO_DEVICE = 0x82;

// SRB_Flags: the data direction, and completion signalled through the event in SRB_PostProc.
constexpr BYTE SRB_DIR_IN = 0x08;
constexpr BYTE SRB_DIR_OUT = 0x10;
constexpr BYTE SRB_EVENT_NOTIFY = 0x40;

constexpr int SENSE_LEN = 14;

#pragma pack(push, 1)
struct SRB_ExecSCSICmd {
    BYTE SRB_Cmd;  // SC_EXEC_SCSI_CMD
    BYTE SRB_Status;
    BYTE SRB_HaId;
    BYTE SRB_Flags;
    DWORD SRB_Hdr_Rsvd;
    BYTE SRB_Target;
    BYTE SRB_Lun;
    WORD SRB_Rsvd1;
    DWORD SRB_BufLen;
    BYTE* SRB_BufPointer;
    BYTE SRB_SenseLen;
    BYTE SRB_CDBLen;
    BYTE SRB_HaStat;
    BYTE SRB_TargStat;
    void* SRB_PostProc;  // the completion event with SRB_EVENT_NOTIFY
    BYTE SRB_Rsvd2[20];
    BYTE CDBByte[16];
    BYTE SenseArea[SENSE_LEN + 2];
};

struct SRB_Abort {
    BYTE SRB_Cmd;  // SC_ABORT_SRB
    BYTE SRB_Status;
    BYTE SRB_HaId;
    BYTE SRB_Flags;
    DWORD SRB_Hdr_Rsvd;
    void* SRB_ToAbort;
};
#pragma pack(pop)

#if !defined(_WIN64)
static_assert(offsetof(SRB_ExecSCSICmd, SRB_Target) == 8 && offsetof(SRB_ExecSCSICmd, SRB_BufLen) == 12 &&
                  offsetof(SRB_ExecSCSICmd, SRB_BufPointer) == 16 &&
                  offsetof(SRB_ExecSCSICmd, SRB_SenseLen) == 20 &&
                  offsetof(SRB_ExecSCSICmd, SRB_CDBLen) == 21 &&
                  offsetof(SRB_ExecSCSICmd, SRB_PostProc) == 24 && offsetof(SRB_ExecSCSICmd, CDBByte) == 48 &&
                  offsetof(SRB_ExecSCSICmd, SenseArea) == 64,
              "SRB_ExecSCSICmd layout");
static_assert(sizeof(SRB_ExecSCSICmd) == 80, "SRB_ExecSCSICmd size");
static_assert(offsetof(SRB_Abort, SRB_ToAbort) == 8 && sizeof(SRB_Abort) == 12, "SRB_Abort layout");
#endif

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

    // The send path of the line: one request to the record's host and target, logical unit 0,
    // waiting at most `waitMs` for it. A data-in buffer is zeroed first. 1 when the layer reports
    // the request completed without error.
    int ExecuteScsi(const DeviceRecord* device, int direction, DWORD dataLength, void* buffer,
                    const BYTE cdb[16], int cdbLength, DWORD waitMs);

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

    // The serial (upper case, at most 259 characters) and the stored product id (16 characters) of
    // a disk, from its system block. A disk without one yields an empty serial and leaves the
    // product id as it was. 0 when a read fails.
    int ReadDeviceIdentity(int host, int target, char serial[260], const char* revision, char productId[17]);

    // True on Windows ME (platform 1, version 4.90).
    static int IsWindowsMe();

protected:
    int Send(DeviceRecord* device, const DeviceCommand& command, void* data) override;

private:
    struct Wanted;
    int Execute(int host, int target, int direction, DWORD dataLength, void* buffer, const BYTE cdb[16],
                int cdbLength, DWORD waitMs);
    int List(const Wanted& wanted, DeviceList* list);

    HMODULE m_module = nullptr;
    GetASPI32SupportInfoFn m_getSupportInfo = nullptr;
    SendASPI32CommandFn m_sendCommand = nullptr;
    BYTE m_hostCount = 0;
    bool m_hostCountKnown = false;
    // Requests left to the layer after it did not give them back (see Execute).
    int m_abandoned = 0;
};
