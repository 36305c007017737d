// The request blocks of the ASPI layer for Win32 as its documentation lays them out:
// byte-packed, pointers at their natural width. Only the requests the simulated layer
// answers are declared.
#pragma once

#include <windows.h>

#include <cstddef>

namespace qvsim {
namespace aspi {

// Fixes the numeric values and byte layout that a caller and the simulated layer must share. A
// request is one block of memory: the caller sets the command code, flags and target, and the
// layer writes the status and results back into the same block. The command code decides which of
// the larger structures the block is read as.
enum : BYTE {
    SC_HA_INQUIRY = 0x00,
    SC_GET_DEV_TYPE = 0x01,
    SC_EXEC_SCSI_CMD = 0x02,
    SC_ABORT_SRB = 0x03,
    SC_RESET_DEV = 0x04,
};

enum : BYTE {
    SS_PENDING = 0x00,
    SS_COMP = 0x01,
    SS_ABORTED = 0x02,
    SS_ERR = 0x04,
    SS_INVALID_CMD = 0x80,
    SS_INVALID_HA = 0x81,
    SS_NO_DEVICE = 0x82,
    SS_NO_ADAPTERS = 0xE8,
};

// These are bits that combine in SRB_Flags. Direction counts only when exactly one of the two
// direction bits is set; both or neither reads as unspecified.
enum : BYTE {
    SRB_POSTING = 0x01,
    SRB_DIR_IN = 0x08,
    SRB_DIR_OUT = 0x10,
    SRB_EVENT_NOTIFY = 0x40,
};

#pragma pack(push, 1)
// The other blocks repeat these eight bytes in the same order, so the command code can be read
// before the block's real type is known.
struct SRB_Header {
    BYTE SRB_Cmd;
    BYTE SRB_Status;
    BYTE SRB_HaId;
    BYTE SRB_Flags;
    DWORD SRB_Hdr_Rsvd;
};

struct SRB_HAInquiry {
    BYTE SRB_Cmd;
    BYTE SRB_Status;
    BYTE SRB_HaId;
    BYTE SRB_Flags;
    DWORD SRB_Hdr_Rsvd;
    BYTE HA_Count;
    BYTE HA_SCSI_ID;
    BYTE HA_ManagerId[16];
    BYTE HA_Identifier[16];
    BYTE HA_Unique[16];
    WORD HA_Rsvd1;
};

struct SRB_GDEVBlock {
    BYTE SRB_Cmd;
    BYTE SRB_Status;
    BYTE SRB_HaId;
    BYTE SRB_Flags;
    DWORD SRB_Hdr_Rsvd;
    BYTE SRB_Target;
    BYTE SRB_Lun;
    BYTE SRB_DeviceType;
    BYTE SRB_Rsvd1;
};

struct SRB_ExecSCSICmd {
    BYTE SRB_Cmd;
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
    void* SRB_PostProc;  // the event (SRB_EVENT_NOTIFY) or the callback (SRB_POSTING)
    BYTE SRB_Rsvd2[20];
    BYTE CDBByte[16];
    BYTE SenseArea[16 + 2];
};
#pragma pack(pop)

#if !defined(_WIN64)
// The numbers hold for 4-byte pointers. With 8-byte pointers the fields behind SRB_BufPointer
// move, CDBByte from 48 to 56 for instance.
static_assert(sizeof(SRB_HAInquiry) == 60, "SRB_HAInquiry");
static_assert(sizeof(SRB_GDEVBlock) == 12, "SRB_GDEVBlock");
static_assert(offsetof(SRB_ExecSCSICmd, SRB_Target) == 8, "SRB_Target");
static_assert(offsetof(SRB_ExecSCSICmd, SRB_BufLen) == 12, "SRB_BufLen");
static_assert(offsetof(SRB_ExecSCSICmd, SRB_BufPointer) == 16, "SRB_BufPointer");
static_assert(offsetof(SRB_ExecSCSICmd, SRB_SenseLen) == 20, "SRB_SenseLen");
static_assert(offsetof(SRB_ExecSCSICmd, SRB_CDBLen) == 21, "SRB_CDBLen");
static_assert(offsetof(SRB_ExecSCSICmd, SRB_PostProc) == 24, "SRB_PostProc");
static_assert(offsetof(SRB_ExecSCSICmd, CDBByte) == 48, "CDBByte");
static_assert(offsetof(SRB_ExecSCSICmd, SenseArea) == 64, "SenseArea");
#endif

}  // namespace aspi
}  // namespace qvsim
