// What an ASPI execute request means to the device and what the device's reply means to the
// request: the one reading of both, for the simulated WNASPI32.DLL and for the tests that put an
// ASPI layer of their own in front of disks in memory.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "AspiLayout.h"
#include "SimTypes.h"

namespace qvsim {

// The command as the device receives it: the command-length bytes, the direction the request
// names, logical unit = zone, and the request's own buffer.
inline Command AspiCommand(const SRB_ExecSCSICmd& srb) {
    Command c;
    c.cdbLength = srb.SRB_CDBLen;  // logged as received; the device reads at most 16 bytes
    std::memcpy(c.cdb, srb.CDBByte, std::min<size_t>(srb.SRB_CDBLen, sizeof c.cdb));
    const BYTE dir = srb.SRB_Flags & (SRB_DIR_IN | SRB_DIR_OUT);
    c.dir = dir == SRB_DIR_IN ? Dir::In : dir == SRB_DIR_OUT ? Dir::Out : Dir::Unspecified;
    c.unit = srb.SRB_Lun;
    c.data = srb.SRB_BufPointer;
    c.length = srb.SRB_BufLen;
    return c;
}

// Fills in the request's status from the device's reply to its command; false when the device
// never answered and the request stays pending.
inline bool CompleteAspiRequest(SRB_ExecSCSICmd* srb, const Command& c, const Reply& r) {
    if (r.outcome == Outcome::Timeout) return false;
    srb->SRB_HaStat = 0;
    if (r.Ok()) {
        srb->SRB_TargStat = 0;
        srb->SRB_Status = SS_COMP;
        // A reply shorter than the buffer completes, and the adapter tells it by a data underrun.
        if (c.dir == Dir::In && r.delivered < c.length) srb->SRB_HaStat = HASTAT_DO_DU;
    } else {
        srb->SRB_TargStat = 2;  // CHECK CONDITION
        r.FillSense(srb->SenseArea, std::min<size_t>(srb->SRB_SenseLen, sizeof srb->SenseArea));
        srb->SRB_Status = SS_ERR;
    }
    return true;
}

}  // namespace qvsim
