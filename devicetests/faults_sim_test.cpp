// Every kind of fault the simulated disk can be given, armed under an export that meets it: the
// export's result, its error word and the message of its log.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Library.h"
#include "OsSeam.h"
#include "sim_disk.h"

namespace {

using qvsim::FaultKind;
using qvsim::Generation;

class SimFaultsTest : public SimDiskTest {
protected:
    SimFaultsTest() : SimDiskTest("faults", kLibrary | kNoWait) {}
};

// The message line of the log the library wrote for this error word.
std::string LoggedMessage(int word) {
    char windows[MAX_PATH] = {};
    Os().GetWindowsDirectoryA(windows, MAX_PATH);
    char path[MAX_PATH + 32];
    snprintf(path, sizeof path, "%s\\temp\\0x%08X.log", windows, static_cast<unsigned>(word));
    std::string text;
    if (!qvsim::ReadTextFile(path, &text)) return "(no log " + std::string(path) + ")";
    // FUNCTION CODE line, rule, message, rule.
    size_t start = text.find("\r\n", text.find("\r\n") + 2);
    if (start == std::string::npos) return text;
    start += 2;
    return text.substr(start, text.find("\r\n", start) - start);
}

TEST_F(SimFaultsTest, EveryFaultKindMeetsAnExport) {
    const DeviceListEntry entry = DiskEntry("E", "2.10");
    const auto open = [&] { return Qv02_OpenDevice(&entry); };
    // Results that are no handle or flag say what came back: the serial's result is
    // 1000 x result + characters, the listing's 100 x result + disks listed.
    const struct {
        const char* name;
        const char* selector;
        FaultKind kind;
        std::function<int()> call;
        int result, word;
        const char* message;
    } cases[] = {
        // Half of the 11 geometry bytes still hold what a one-bank disk needs.
        {"short reply", "mem-status", FaultKind::Short, [&] { return open() != QV_INVALID_DEVICE; }, 1, 0,
         ""},
        {"bank count 0", "mem-status", FaultKind::Banks0, open, QV_INVALID_DEVICE, 0x406,
         "Memory Status Reading Fail(Communication)!"},
        {"bank count 9", "mem-status", FaultKind::Banks9, open, QV_INVALID_DEVICE, 0x406,
         "Memory Status Reading Fail(Communication)!"},
        {"pages per block 0", "mem-status", FaultKind::Pages0, open, QV_INVALID_DEVICE, 0x406,
         "Memory Status Reading Fail(Communication)!"},
        {"zone count 9", "read-block", FaultKind::Zones9,
         [&] {
             ZoneInfoTable table = {};
             return Qv02_GetZoneInfo(open(), &table);
         },
         0, 0x1402, "Not Formatted (K402)"},
        // A descriptor of 126 characters, cut to what the caller's buffer holds.
        {"serial of 255 bytes", "read-block", FaultKind::Serial255,
         [&] {
             char serial[QV_SERIAL_MAX] = {};
             int characters = -1;
             return Qv02_GetSerialNo(open(), serial, &characters) * 1000 + characters;
         },
         1000 + QV_SERIAL_MAX - 1, 0, ""},
        // A disk whose firmware reports a revision below 1.00 is not listed.
        {"low revision", "status-text", FaultKind::RevisionLow,
         [&] {
             DeviceList list = {};
             return Qv02_EnumDevice("USB-DISK", "QUARVEL_FLASHUSB", &list) * 100 + list.count;
         },
         100, 0, ""},
        {"bad block", "erase", FaultKind::Bad,
         [&] {
             const BYTE data[QV_USER_DATA_LEN] = {1};
             return Qv02_WriteUserData(open(), data);
         },
         0, 0x1203, "Device Information Update Fail : Host to Device"},
        // A weak block takes the write without complaint; the next open reads what it kept.
        {"weak block", "erase", FaultKind::Weak,
         [&] {
             const BYTE data[QV_USER_DATA_LEN] = {1};
             const int h = open();
             if (Qv02_WriteUserData(h, data) != 1 || Qv02_CloseDevice(h) != 1) return -1;
             BYTE back[QV_USER_DATA_LEN] = {};
             return Qv02_ReadUserData(open(), back) == 1 ? back[0] : -1;
         },
         0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveSimDisk(dir);
        CreateDisk(Generation::K402, "2.10", "E");
        Qv02_InitLibrary();
        Arm(c.selector, c.kind);
        const int result = c.call();
        const int word = Qv02_GetLastError();
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.word, word) << std::hex << word;
        if (c.word) {
            EXPECT_EQ(c.message, LoggedMessage(word));
        }
    }
}

}  // namespace
