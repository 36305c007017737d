// The command blocks the disks understand, one row per operation and controller generation: the
// bytes, the command length on each line, the direction, the transfer length and the time-outs.
// These are the device's protocol; a change to any of them is a change the disks will see.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "DeviceRecord.h"
#include "DeviceTransport.h"

// One expectation for both lines: the same call runs against the NT transport and the recording
// one, and each test compares its own columns. A row added to the table is therefore checked by
// both.
struct GoldenCommand {
    // Only a label for failure messages, so a variant such as "GetBadBlockMark x4" can be told
    // apart freely.
    const char* name;
    // Goes into the device record before the call and so decides which form of the command is
    // built. The record keeps its first four characters.
    const char* revision;
    // Arguments with distinct bytes show the byte order: bank 1 and block 0x0203 must appear as 01
    // 02 03, so swapped bytes cannot pass. The tests ignore the returned value.
    std::function<int(CDeviceTransport&, DeviceRecord&)> call;
    const char* cdb;  // leading bytes in hex; the rest of the 16 are zero
    // 16 or 10 in the present rows, whatever the number of listed bytes; on the first generation
    // ReadZoneSectors has 16 while WriteZoneSectors has 10.
    int cdbLengthNt;
    // Kept apart from the listed bytes because it does not follow from them: UnlockZone and
    // LockZone of the second generation both list seven bytes, but have lengths 7 and 8.
    int cdbLength95;
    int direction;  // 0 out, 1 in, 2 none
    // In bytes, and 0 when the direction is none. The lines can differ: GetBadBlockMark for four
    // blocks expects 1 here and 4 on the 95 line.
    DWORD transferNt;
    DWORD transfer95;
    // Not convertible into the other column: 2 seconds here goes with 500, 1000 or 2000
    // milliseconds there. For CheckDisk both follow the caller's argument, 60 giving 60 and 60000.
    DWORD timeoutNt;  // seconds
    DWORD timeout95;  // milliseconds
};

namespace golden {

// The same values as SCSI_IOCTL_DATA_OUT, SCSI_IOCTL_DATA_IN and SCSI_IOCTL_DATA_UNSPECIFIED, so a
// test can compare them with the request's DataIn field directly.
constexpr int kOut = 0, kIn = 1, kNone = 2;
// Selects the single-opcode forms; the next two select the F1 "WEND" forms.
constexpr const char* kK401 = "1.50";
constexpr const char* kK402 = "2.10";
// Needed beside 2.10 because the two differ: ReadMemoryStatus moves 4 bytes here instead of 11,
// and IsHighSpeed has its row only at this revision.
constexpr const char* kK403 = "3.10";

// Scratch space shared by the rows, as large as the biggest transfer in the table, the 65536 bytes
// of WriteZoneSectors. A row with a longer transfer needs a larger buffer, or the transport would
// run past its end. Reads overwrite it, so no row may rely on its contents.
inline BYTE g_buffer[65536];
// Sent inside the command block, not as data: these two bytes end the BlockFullCheck row as 55 AA.
inline const BYTE kPattern[2] = {0x55, 0xAA};

// The 16 bytes of a row's `cdb` text: its leading bytes, the rest zero.
inline std::vector<BYTE> CdbBytes(const char* text) {
    // Starting from 16 zeros lets a row list only its leading bytes, and gives callers a full
    // block to compare even for a text as short as "F0".
    std::vector<BYTE> bytes(16, 0);
    size_t n = 0;
    // Text beyond the sixteenth byte is ignored, which keeps the writes inside the vector.
    for (const char* p = text; *p && n < 16;) {
        char* end = nullptr;
        // strtoul skips leading blanks and stops at the first character that is not a hex digit,
        // so for "F1 57" the first pass yields F1 and leaves the pointer at the space, and the
        // second yields 57.
        bytes[n++] = static_cast<BYTE>(std::strtoul(p, &end, 16));
        // Without a digit the pointer does not advance, as after a trailing space, and the loop
        // would never end. The value just stored is then 0, which matches the padding.
        if (end == p) break;
        p = end;
    }
    return bytes;
}

// Built on the first call and shared afterwards. The lambdas capture nothing and get the transport
// and record as arguments, so every row can be run repeatedly against different lines.
inline const std::vector<GoldenCommand>& Table() {
    using T = CDeviceTransport;
    using R = DeviceRecord;
    // Sector counts come from byte lengths divided by 512: 1024 bytes gives 00 02, and 65536 gives
    // 00 80, which is 128. Sector numbers go high byte first, 0x01020304 as 01 02 03 04. The first
    // generation's zone commands leave the zone out of the block, so UnlockZone for zone 3 is a
    // bare F8.
    static const std::vector<GoldenCommand> table = {
        // Second generation: F1 "WEND" sub-operation parameters.
        {"ReadMemoryStatus", kK402, [](T& t, R& d) { return t.ReadMemoryStatus(&d, g_buffer); },
         "F1 57 45 4E 44 01", 16, 7, kIn, 11, 11, 2, 1000},
        {"ReadMemoryStatus", kK403, [](T& t, R& d) { return t.ReadMemoryStatus(&d, g_buffer); },
         "F1 57 45 4E 44 01", 16, 7, kIn, 4, 4, 2, 2000},
        {"GetBadBlockMark", kK402, [](T& t, R& d) { return t.GetBadBlockMark(&d, 1, 0x0203, 1, g_buffer); },
         "F1 57 45 4E 44 02 01 02 03 00 00 01", 16, 13, kIn, 1, 1, 2, 2000},
        {"GetBadBlockMark x4", kK402, [](T& t, R& d) { return t.GetBadBlockMark(&d, 1, 0x0203, 4, g_buffer); },
         "F1 57 45 4E 44 02 01 02 03 00 00 04", 16, 13, kIn, 1, 4, 2, 2000},
        {"EndFormat", kK402, [](T& t, R& d) { return t.EndFormat(&d); }, "F1 57 45 4E 44 05", 16, 7, kNone, 0, 0, 2,
         1000},
        {"EraseBlock", kK402, [](T& t, R& d) { return t.EraseBlock(&d, 1, 0x0102); }, "F1 57 45 4E 44 06 01 01 02",
         16, 10, kNone, 0, 0, 2, 2000},
        {"UnlockZone", kK402, [](T& t, R& d) { return t.UnlockZone(&d, 3); }, "F1 57 45 4E 44 08 03", 16, 7, kNone, 0,
         0, 2, 1000},
        {"CheckDisk", kK402, [](T& t, R& d) { return t.CheckDisk(&d, 0x01, 60); }, "F1 57 45 4E 44 09 01", 16, 8,
         kNone, 0, 0, 60, 60000},
        {"SetLED", kK402, [](T& t, R& d) { return t.SetLED(&d, 0x12, 0x34); }, "F1 57 45 4E 44 0A 12 34", 16, 9,
         kNone, 0, 0, 2, 1000},
        {"ReadZoneSectors", kK402,
         [](T& t, R& d) { return t.ReadZoneSectors(&d, 0, 0x01020304, 1024, g_buffer); },
         "F1 57 45 4E 44 0B 01 02 03 04 00 02", 16, 13, kIn, 1024, 1024, 4, 4000},
        {"WriteZoneSectors", kK402, [](T& t, R& d) { return t.WriteZoneSectors(&d, 0, 0x10, 65536, g_buffer); },
         "F1 57 45 4E 44 0C 00 00 00 10 00 80", 16, 13, kOut, 65536, 65536, 4, 4000},
        {"ReadSpare", kK402, [](T& t, R& d) { return t.ReadSpare(&d, 1, 0x0203, 5, g_buffer); },
         "F1 57 45 4E 44 0D 01 02 03 05", 16, 11, kIn, 16, 16, 2, 1000},
        {"WriteSpare", kK402, [](T& t, R& d) { return t.WriteSpare(&d, 1, 0x0203, 7, g_buffer); },
         "F1 57 45 4E 44 0E 01 02 03 07", 16, 11, kOut, 16, 16, 2, 1000},
        {"ChangeMedia", kK402, [](T& t, R& d) { return t.ChangeMedia(&d, 2); }, "F1 57 45 4E 44 0F 02", 16, 7, kNone,
         0, 0, 2, 1000},
        {"GetLockMode", kK402, [](T& t, R& d) { int m; return t.GetLockMode(&d, 4, &m); }, "F1 57 45 4E 44 10 04",
         16, 7, kIn, 1, 1, 2, 1000},
        {"LockZone", kK402, [](T& t, R& d) { return t.LockZone(&d, 5); }, "F1 57 45 4E 44 11 05", 16, 8, kNone, 0, 0,
         2, 1000},
        {"ReadVendorData", kK402, [](T& t, R& d) { return t.ReadVendorData(&d, 0x0E10, 0x0010, g_buffer); },
         "F1 57 45 4E 44 12 0E 10 00 10", 16, 11, kIn, 16, 16, 2, 1000},
        {"EnableWriteProtect", kK402, [](T& t, R& d) { return t.EnableWriteProtect(&d); }, "F1 57 45 4E 44 13", 16,
         7, kNone, 0, 0, 2, 1000},
        {"DisableWriteProtect", kK402, [](T& t, R& d) { return t.DisableWriteProtect(&d); }, "F1 57 45 4E 44 14",
         16, 7, kNone, 0, 0, 2, 1000},
        {"BlockFullCheck", kK402, [](T& t, R& d) { return t.BlockFullCheck(&d, 2, 0x0304, kPattern); },
         "F1 57 45 4E 44 15 02 03 04 55 AA", 16, 12, kNone, 0, 0, 5, 5000},
        {"IsHighSpeed", kK403, [](T& t, R& d) { return t.IsHighSpeed(&d); }, "F1 57 45 4E 44 19", 16, 7, kIn, 1, 1,
         2, 1000},
        {"VendorCommandE3", kK402, [](T& t, R& d) { return t.VendorCommandE3(&d); }, "F1 57 45 4E 44 E3", 16, 7,
         kNone, 0, 0, 2, 1000},
        {"VendorCommandE4", kK402, [](T& t, R& d) { return t.VendorCommandE4(&d); }, "F1 57 45 4E 44 E4", 16, 7,
         kNone, 0, 0, 2, 1000},

        // First generation: one opcode and its parameters.
        {"ReadStatusText", kK401, [](T& t, R& d) { return t.ReadStatusText(d.volume, d.hostId, d.targetId,
                                                                           reinterpret_cast<char*>(g_buffer)); },
         "F0", 16, 2, kIn, 4, 4, 2, 500},
        {"ReadMemoryStatus", kK401, [](T& t, R& d) { return t.ReadMemoryStatus(&d, g_buffer); }, "F1 04", 16, 3, kIn,
         4, 4, 2, 1000},
        {"GetBadBlockMark", kK401, [](T& t, R& d) { return t.GetBadBlockMark(&d, 1, 0x0203, 1, g_buffer); },
         "F2 01 02 03 00 00 01", 16, 7, kIn, 1, 1, 2, 2000},
        {"WritePhysicalBlock", kK401, [](T& t, R& d) { return t.WritePhysicalBlock(&d, 1, 0x0203, 16384, g_buffer); },
         "F3 01 02 03", 16, 5, kOut, 16384, 16384, 4, 4000},
        {"ReadPhysicalBlock", kK401, [](T& t, R& d) { return t.ReadPhysicalBlock(&d, 1, 0x0203, 32768, g_buffer); },
         "F4 01 02 03", 16, 5, kIn, 32768, 32768, 4, 4000},
        {"EndFormat", kK401, [](T& t, R& d) { return t.EndFormat(&d); }, "F5", 16, 2, kNone, 0, 0, 2, 1000},
        {"SetBadBlock", kK401, [](T& t, R& d) { return t.SetBadBlock(&d, 1, 0x0203); }, "F6 01 02 03", 16, 5, kNone,
         0, 0, 2, 2000},
        {"UnlockZone", kK401, [](T& t, R& d) { return t.UnlockZone(&d, 3); }, "F8", 16, 2, kNone, 0, 0, 2, 1000},
        {"GetLockMode", kK401, [](T& t, R& d) { int m; return t.GetLockMode(&d, 3, &m); }, "FE", 16, 2, kIn, 1, 1, 2,
         1000},
        {"ChangeMedia", kK401, [](T& t, R& d) { return t.ChangeMedia(&d, 3); }, "FF", 16, 2, kNone, 0, 0, 2, 1000},
        {"ReadZoneSectors", kK401,
         [](T& t, R& d) { return t.ReadZoneSectors(&d, 1, 0x01020304, 512, g_buffer); },
         "28 00 01 02 03 04 00 00 01 00", 16, 9, kIn, 512, 512, 4, 4000},
        {"WriteZoneSectors", kK401,
         [](T& t, R& d) { return t.WriteZoneSectors(&d, 1, 0x01020304, 1536, g_buffer); },
         "2A 00 01 02 03 04 00 00 03 00", 10, 9, kOut, 1536, 1536, 4, 4000},

        // Standard commands, the same on both generations.
        {"ReadSectors", kK402, [](T& t, R& d) { return t.ReadSectors(&d, 0x01020304, 2048, g_buffer); },
         "28 00 01 02 03 04 00 00 04 00", 10, 9, kIn, 2048, 2048, 2, 2000},
        {"ReadSectors", kK401, [](T& t, R& d) { return t.ReadSectors(&d, 0x01020304, 2048, g_buffer); },
         "28 00 01 02 03 04 00 00 04 00", 10, 9, kIn, 2048, 2048, 2, 2000},
        {"WriteSectors", kK402, [](T& t, R& d) { return t.WriteSectors(&d, 7, 512, g_buffer); },
         "2A 00 00 00 00 07 00 00 01 00", 10, 9, kOut, 512, 512, 2, 2000},
        {"WriteSectors", kK401, [](T& t, R& d) { return t.WriteSectors(&d, 7, 512, g_buffer); },
         "2A 00 00 00 00 07 00 00 01 00", 10, 9, kOut, 512, 512, 2, 2000},
        {"ReadCapacity", kK402, [](T& t, R& d) { DWORD a, b; return t.ReadCapacity(&d, &a, &b); }, "25", 10, 2, kIn,
         8, 8, 1, 1000},
        {"ReadCapacity", kK401, [](T& t, R& d) { DWORD a, b; return t.ReadCapacity(&d, &a, &b); }, "25", 10, 2, kIn,
         8, 8, 1, 1000},
        {"ModeSenseWP", kK402, [](T& t, R& d) { int p; return t.ModeSenseWP(&d, &p); },
         "5A 00 3F 00 00 00 00 00 C0 00", 16, 10, kIn, 192, 192, 2, 2000},
        {"ModeSenseWP", kK401, [](T& t, R& d) { int p; return t.ModeSenseWP(&d, &p); },
         "5A 00 3F 00 00 00 00 00 C0 00", 16, 10, kIn, 192, 192, 2, 2000},
    };
    // The reference stays valid until the program ends, so tests can iterate over the rows without
    // copying them.
    return table;
}

}  // namespace golden
