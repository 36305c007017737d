// The device as a whole: write protection, LEDs, speed, serial number, the end of a format,
// and the sequences that make Windows see a changed zone or device.
#include <algorithm>

#include "zones_disk.h"

namespace {

using StateTest = ZoneTest;

using Trace = std::vector<std::string>;

// Puts a serial-number descriptor of length L (text = (L - 2) / 2 UTF-16 characters) into the
// system block at `at`.
void PutSerial(std::vector<BYTE>& block, size_t at, int length, const std::string& text) {
    // The length byte is written as given and not derived from the text, so a row can claim 1 or
    // 255. In a matching pair it counts its own two header bytes: "SERIAL01" has 8 characters, 2 +
    // 2 * 8 = 18. Type 3 is a USB string descriptor, and the zero high bytes make each ASCII
    // character one UTF-16LE unit.
    block[at] = static_cast<BYTE>(length);
    block[at + 1] = 3;
    for (size_t i = 0; i < text.size(); ++i) {
        block[at + 2 + 2 * i] = static_cast<BYTE>(text[i]);
        block[at + 3 + 2 * i] = 0;
    }
}

// The closing of the volume of the disk's open record, as the trace shows it.
std::string Volume(const CTraceSeam& trace, int handle) {
    // The handle must be open, since the record is dereferenced unchecked. Callers take this line
    // right after Open, before the tested call can close that volume and put another one in the
    // record.
    return trace.CloseLine(FindDevice(handle)->volume);
}

// Each row builds a fresh disk, asks for the mode and then switches protection on. Mode byte 1 is
// reported as 1 for 2.02 and 3.10 but as 0 for 2.01, and the values 0 and 2 both come back as 0
// and make Qv02_SetWP refuse.
TEST_F(StateTest, WriteProtectionAcrossRevisionsAndTheModeByte) {
    const struct {
        const char* revision;
        BYTE mode;            // byte 50
        std::string getMode;  // the mode reported, or the error
        std::string setOn;    // "none" or the error of Qv02_SetWP(h, 1)
    } cases[] = {
        {"2.01", 1, "0", "0x1E05 Not Supported Function(K402) "},
        {"2.02", 1, "1", "none"},
        {"2.02", 0, "0", "0x1E03 Invalid Protect Mode : HW_PROTECTMODE (K402)"},
        {"2.02", 2, "0", "0x1E03 Invalid Protect Mode : HW_PROTECTMODE (K402)"},
        {"3.10", 1, "1", "none"},
        {"1.50", 1, "0x1D03 Not Supported Function(K401)", "0x1E05 Not Supported Function(K401) "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.revision) + " mode " + std::to_string(c.mode));
        const bool k402 = c.revision[0] != '1';
        if (k402) {
            FormatK402({{0, 10}});
            image.blocks[1][InfoK402::kWpMode] = c.mode;
        } else {
            FormatK401(false);
        }
        const int h = Open(c.revision);
        int mode = -1;
        const int got = Qv02_GetWPMode(h, &mode);
        // One column serves both outcomes: a successful call is compared by the number it
        // returned, a failed one by its error text. The start value -1 would show up here if the
        // call succeeded without storing a mode.
        EXPECT_EQ(c.getMode, got ? std::to_string(mode) : LastError());

        // Without this, blocks written by anything earlier would count in the BlocksWritten check
        // of a refused call.
        device->ClearLog();
        EXPECT_EQ(c.setOn == "none" ? 1 : 0, Qv02_SetWP(h, 1));
        EXPECT_EQ(c.setOn, LastError());
        if (c.setOn == "none") {
            EXPECT_EQ(1, OnDisk().Byte(InfoK402::kWpOn));
            EXPECT_EQ(1, Qv02_SetWP(h, 0));
            EXPECT_EQ(0, OnDisk().Byte(InfoK402::kWpOn));
            EXPECT_EQ((Trace{"wp-on", "wp-off"}), trace.trace);
        } else {
            // A refusal has to come before any side effect: no block written and no command sent.
            EXPECT_TRUE(BlocksWritten(*device).empty());
            EXPECT_TRUE(trace.trace.empty());
        }
        Qv02_CloseDevice(h);
    }

    // The flag is stored before the command goes out: a refused command leaves it stored.
    FormatK402({{0, 10}});
    image.blocks[1][InfoK402::kWpMode] = 1;
    int h = Open("2.02");
    Failing("wp-on");
    Failing("wp-off");
    EXPECT_EQ(0, Qv02_SetWP(h, 1));
    EXPECT_EQ("0x1E05 Communication Fail : Enable Write Protection (K402)", LastError());
    EXPECT_EQ(1, OnDisk().Byte(InfoK402::kWpOn));
    EXPECT_EQ(0, Qv02_SetWP(h, 0));
    EXPECT_EQ("0x1E05 Communication Fail : Disable Write Protection (K402)", LastError());
    // With the store failing as well, the call ends one step earlier: the expected code drops from
    // 0x1E05 to 0x1E04 because the command is not reached.
    Failing("write-block");
    EXPECT_EQ(0, Qv02_SetWP(h, 1));
    EXPECT_EQ("0x1E04 Communication Fail : Update Information (K402)", LastError());
    Qv02_CloseDevice(h);

    // Only the markers go; the blocks stay, so the not-formatted answer depends on the markers
    // alone.
    image.markers.clear();
    h = Open("2.02");
    int mode = -1;
    EXPECT_EQ(0, Qv02_GetWPMode(h, &mode));
    EXPECT_EQ("0x1D02 Not Formatted (K402)", LastError());
    EXPECT_EQ(0, Qv02_SetWP(h, 1));
    EXPECT_EQ("0x1E02 Not Formatted (K402)", LastError());
    // The disk is still unformatted here, so the pointer error shows that the NULL check comes
    // before the format check.
    EXPECT_EQ(0, Qv02_GetWPMode(h, nullptr));
    EXPECT_EQ("0x1D02 Invalid Parameter : NULL Pointer", LastError());
}

TEST_F(StateTest, LedsSpeedAndTheEndOfAFormat) {
    FormatK402({{0, 10}});
    int h = Open("3.10");  // the speed class is asked of the third generation only
    // Each LED value is cut to its low byte: 0x1234 becomes 34 and -1 becomes FF, which gives the
    // "34FF" in the trace.
    EXPECT_EQ(1, Qv02_SetLED(h, 0x1234, -1));
    EXPECT_EQ(1, Qv02_IsHighSpeed(h));  // the disk answers high speed
    EXPECT_EQ(1, Qv02_UpdateParam(h));
    EXPECT_EQ((Trace{"set-led 34FF", "high-speed", "end-format"}), trace.trace);
    EXPECT_EQ("none", LastError());

    for (const char* command : {"set-led", "high-speed", "end-format"})
        Failing(command);
    EXPECT_EQ(0, Qv02_SetLED(h, 0x1FF, 2));
    EXPECT_EQ("0xC02 Communication Fail : SetLED, LED0: 0xFF LED1 : 0x02", LastError());
    EXPECT_EQ(0, Qv02_IsHighSpeed(h));
    EXPECT_EQ(0, Qv02_IsHighSpeed(0x7777));
    EXPECT_EQ("none", LastError());  // the speed query never records an error
    EXPECT_EQ(0, Qv02_UpdateParam(h));
    EXPECT_EQ("0x803 Communication Fail : End Format", LastError());
    Qv02_CloseDevice(h);

    image.blocks.clear();
    h = Open("1.50");  // no "SBLK": not formatted
    EXPECT_EQ(0, Qv02_SetLED(h, 1, 1));
    EXPECT_EQ("0xC03 Not Supported Function ", LastError());
    EXPECT_EQ(0, Qv02_UpdateParam(h));
    EXPECT_EQ("0x802 Low Levle Format First!", LastError());
    // Both calls must give up before a command goes out. The check also relies on Open starting an
    // empty trace, since nothing in this test clears it.
    EXPECT_TRUE(trace.trace.empty());
}

// A descriptor of length L yields (L - 2) / 2 characters, and a length of 0 or 1 yields none
// without being an error. The caller's buffer receives at most 99 characters and a terminator, so
// a length of 255, which means 126 characters, is cut.
TEST_F(StateTest, SerialNumberDescriptors) {
    std::string longText;
    for (int i = 0; i < 126; ++i)
        longText += static_cast<char>('A' + i % 26);
    const struct {
        const char* name;
        const char* revision;
        int length;        // at 644
        int length2;       // at 1156 (first generation)
        std::string text;  // the characters in the block
        int count;
        std::string out;  // "" = untouched
    } cases[] = {
        {"no serial", "2.10", 0, 0, "", 0, ""},
        {"length 1", "2.10", 1, 0, "", 0, ""},
        {"length 18", "2.10", 18, 0, "SERIAL01", 8, "SERIAL01"},
        {"length 255: 126 characters, 99 kept", "2.10", 255, 0, longText, 99, longText.substr(0, 99)},
        {"first generation", "1.50", 12, 0, "K401A", 5, "K401A"},
        {"first generation, second descriptor", "1.50", 0, 8, "XYZ", 3, "XYZ"},
        {"first generation, none", "1.50", 0, 0, "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool k402 = c.revision[0] == '2';
        if (k402) {
            FormatK402({{0, 10}});
            PutSerial(image.blocks[1], 644, c.length, c.text);
        } else {
            FormatK401(false);
            // At most one of the two places receives the text: the first when its length is
            // non-zero, otherwise the second, 512 bytes further on. In the row with lengths 0 and
            // 8 the first gets an empty header and the second gets "XYZ", 2 + 2 * 3 = 8.
            PutSerial(image.blocks[0], 644, c.length, c.length ? c.text : "");
            PutSerial(image.blocks[0], 1156, c.length2, c.length ? "" : c.text);
        }
        const int h = Open(c.revision);
        char out[120];
        // The buffer is larger than the 100 bytes the call may use and is filled with a pattern,
        // so a write beyond them, or a write when there is no serial number, changes a byte that
        // is checked.
        memset(out, 0xEE, sizeof out);
        int count = -1;
        ASSERT_EQ(1, Qv02_GetSerialNo(h, out, &count));
        EXPECT_EQ("none", LastError());
        EXPECT_EQ(c.count, count);
        if (c.out.empty()) {
            EXPECT_EQ(std::string(120, '\xEE'), std::string(out, 120));
        } else {
            EXPECT_EQ(c.out, std::string(out));                                     // terminated
            EXPECT_EQ(std::string(120 - 100, '\xEE'), std::string(out + 100, 20));  // nothing past 100 bytes
        }
        Qv02_CloseDevice(h);
    }

    image.blocks.clear();
    image.markers.clear();
    for (const char* revision : {"2.10", "1.50"}) {
        const int h = Open(revision);
        char out[100] = {};
        int count = 0;
        EXPECT_EQ(0, Qv02_GetSerialNo(h, out, &count));
        EXPECT_EQ(std::string("0xE02 Not Formatted : ") + (revision[0] == '2' ? "K402" : "K401"),
                  LastError());
        EXPECT_EQ(0, Qv02_GetSerialNo(h, nullptr, &count));
        EXPECT_EQ("0xE02 Invalid Parameter : NULL Pointer", LastError());
    }
}

// Each row holds the complete expected trace, so an extra, missing or swapped step fails. On the
// NT platform the volume is closed after the media change and one is opened again at the end; on
// the 95 line neither happens. Without a drive letter there is nothing to announce, so the Notify
// and ShellExecute steps drop out.
TEST_F(StateTest, RefreshWindowSequences) {
    const struct {
        const char* name;
        bool nt;
        const char* revision;
        int count;  // zones in the table (second generation)
        // The position in the string is the zone number and '_' a zone without a letter: with
        // "E_G" zone 2 is G.
        const char* letters;
        int zone;
        const char* failing;
        std::string error;
        Trace sequence;  // "<close>" stands for the closing of the record's volume
    } cases[] = {
        {"zone 1",
         true,
         "2.10",
         2,
         "EF",
         1,
         "",
         "none",
         {"change-media 01", "<close>", "Sleep 500", "Notify MEDIAREMOVED F:\\", "Notify MEDIAINSERTED F:\\",
          "Sleep 2500", "Notify ASSOCCHANGED", "ShellExecute open F:\\ maximized", "OpenVolume F"}},
        {"95 line: no volume to close",
         false,
         "2.10",
         2,
         "EF",
         0,
         "",
         "none",
         {"change-media", "Sleep 500", "Notify MEDIAREMOVED E:\\", "Notify MEDIAINSERTED E:\\", "Sleep 2500",
          "Notify ASSOCCHANGED", "ShellExecute open E:\\ maximized"}},
        {"zone without a drive letter",
         true,
         "2.10",
         3,
         "EF",
         2,
         "",
         "none",
         {"change-media 02", "<close>", "Sleep 500", "OpenVolume E"}},
        {"zone after a zone without a letter",
         true,
         "2.10",
         3,
         "E_G",
         2,
         "",
         "none",
         {"change-media 02", "<close>", "Sleep 500", "Notify MEDIAREMOVED G:\\", "Notify MEDIAINSERTED G:\\",
          "Sleep 2500", "Notify ASSOCCHANGED", "ShellExecute open G:\\ maximized", "OpenVolume G"}},
        {"zone 5 of 2", true, "2.10", 2, "EF", 5, "", "0x902 Invalid Zone Number : 5", {}},
        {"zone count above 8", true, "2.10", 9, "EF", 1, "", "0x902 Invalid Zone Number : 1", {}},
        {"media change refused",
         true,
         "2.10",
         2,
         "EF",
         1,
         "change-media",
         "0x903 Communication Fail : Media Changing , Zone Number 1",
         {"change-media 01"}},
        {"first generation",
         true,
         "1.50",
         0,
         "E",
         0,
         "",
         "none",
         {"change-media", "<close>", "Sleep 500", "Notify MEDIAREMOVED E:\\", "Notify MEDIAINSERTED E:\\",
          "Sleep 2500", "Notify ASSOCCHANGED", "ShellExecute open E:\\ maximized", "OpenVolume E"}},
        {"first generation, zone 1", true, "1.50", 0, "EFGHIJKL", 1, "", "0x902 Invalid Zone Number : 1", {}},
        {"first generation, zone 8", true, "1.50", 0, "EFGHIJKL", 8, "", "0x902 Invalid Zone Number : 8", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        trace.platform = c.nt ? VER_PLATFORM_WIN32_NT : VER_PLATFORM_WIN32_WINDOWS;
        // For the row with count 9 only one zone entry is supplied while the count itself is
        // passed as 9: zone 1 lies below it, and the call still has to refuse.
        if (c.revision[0] == '2') {
            FormatK402(std::vector<FlashZone>(c.count > 8 ? 1 : c.count, FlashZone{0, 10}), 0x100000,
                       c.count);
        } else {
            FormatK401(false);
        }
        const int h = Open(c.revision, c.letters);
        // Taken before the call, because a successful NT refresh leaves a newly opened volume in
        // the record.
        const std::string close = Volume(trace, h);
        // Armed after Open, so the fault meets only the call under test.
        if (*c.failing) Failing(c.failing);
        EXPECT_EQ(c.error == "none" ? 1 : 0, Qv02_RefreshWindow(h, c.zone));
        EXPECT_EQ(c.error, LastError());
        Trace expected = c.sequence;
        for (auto& step : expected)
            if (step == "<close>") step = close;
        EXPECT_EQ(expected, trace.trace);
        if (c.error != "none") {  // logged without the device
            // The code is cut out of the text: characters 2 to 4 of "0x902 ..." are "902", read as
            // hexadecimal. This works because the codes of this call have three digits.
            EXPECT_FALSE(Exists(TempFile(std::stoi(c.error.substr(2, 3), nullptr, 16), "Bin")));
        }
        Qv02_CloseDevice(h);
    }
}

TEST_F(StateTest, ResetDeviceSequences) {
    // The near misses come first: another product id, then an id that merely begins with the right
    // one, in lower case. A prefix match would therefore stop at index 2, while the expected
    // traces restart index 3. The "<fails>" entry still takes an index.
    const std::vector<std::string> devices = {"USB\\VID_1234&PID_9999\\SN123", "<fails>",
                                              "usb\\vid_1234&pid_5678\\sn123&extra",
                                              "USB\\VID_1234&PID_5678\\SN123"};
    const struct {
        const char* name;
        bool nt;
        const char* revision;
        // An empty string means a formatted disk without a serial number, which is set up
        // differently from nullptr but must give the same trace.
        const char* serial;  // nullptr: not formatted
        std::vector<std::string> devices;
        const char* failing;
        std::string error;
        Trace sequence;
    } cases[] = {
        {"restarts the device of exactly this id, not one it is a prefix of",
         true,
         "2.10",
         "SN123",
         devices,
         "",
         "none",
         {"<close>", "Sleep 1000", "GetClassDevs usb present", "ListDetail", "SetPropChange 3",
          "CallClassInstaller 3", "DestroyList", "OpenVolume E"}},
        {"95 line looks in all classes",
         false,
         "2.10",
         "SN123",
         devices,
         "",
         "none",
         {"GetClassDevs all present allclasses", "ListDetail", "SetPropChange 3", "CallClassInstaller 3",
          "DestroyList"}},
        {"device not present",
         true,
         "2.10",
         "SN124",
         devices,
         "",
         "none",
         {"<close>", "Sleep 1000", "GetClassDevs usb present", "ListDetail", "DestroyList", "OpenVolume E"}},
        // Without a serial number the id would name any disk of the model.
        {"no serial number",
         true,
         "2.10",
         "",
         devices,
         "",
         "none",
         {"<close>", "Sleep 1000", "OpenVolume E"}},
        {"not formatted",
         true,
         "2.10",
         nullptr,
         devices,
         "",
         "none",
         {"<close>", "Sleep 1000", "OpenVolume E"}},
        {"first generation",
         true,
         "1.50",
         "",
         {},
         "",
         "none",
         {"change-media", "<close>", "Notify MEDIAREMOVED E:\\", "Notify MEDIAINSERTED E:\\",
          "Notify ASSOCCHANGED", "OpenVolume E"}},
        {"first generation, media change refused",
         true,
         "1.50",
         "",
         {},
         "change-media",
         "0xD02 Communication Fail : CHANGE MEDIA (K401)",
         {"change-media"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        trace.platform = c.nt ? VER_PLATFORM_WIN32_NT : VER_PLATFORM_WIN32_WINDOWS;
        trace.deviceIds = c.devices;
        // The image is shared by the rows, so a disk left formatted by the row before would spoil
        // the nullptr row, which formats nothing.
        image.markers.clear();
        image.blocks.clear();
        if (c.revision[0] == '1') {
            FormatK401(false);
        } else if (c.serial) {
            FormatK402({{0, 10}});
            std::vector<BYTE>& block = image.blocks[1];
            // Vendor and product id, high byte first: these bytes give VID_1234 and PID_5678 in
            // the device ids above.
            block[36] = 0x12, block[37] = 0x34, block[38] = 0x56, block[39] = 0x78;
            PutSerial(block, 644, *c.serial ? 2 + 2 * static_cast<int>(strlen(c.serial)) : 0, c.serial);
        }
        const int h = Open(c.revision);
        const std::string close = Volume(trace, h);
        if (*c.failing) Failing(c.failing);
        EXPECT_EQ(c.error == "none" ? 1 : 0, Qv02_ResetDevice(h));
        EXPECT_EQ(c.error, LastError());  // no error word left behind a success
        Trace expected = c.sequence;
        for (auto& step : expected)
            if (step == "<close>") step = close;
        EXPECT_EQ(expected, trace.trace);
        Qv02_CloseDevice(h);
    }
}

// Bad entries must be turned down with an empty trace, before a volume is opened. '@' and '{' are
// the neighbours just outside 'A' and 'z'. Host and target are judged on the 95 line only: the NT
// rows pass with -1 in both, while on 95 host 15 is accepted and 16 is not.
TEST_F(StateTest, IsWpChecksTheListedIdentityFirst) {
    const struct {
        const char* name;
        bool nt;
        char letter;
        int host, target;
        const char* failing;
        std::string error;
        Trace sequence;
    } cases[] = {
        {"A", true, 'A', -1, -1, "", "none", {"OpenVolume A", "is-wp", "CloseVolume A"}},
        {"z", true, 'z', -1, -1, "", "none", {"OpenVolume z", "is-wp", "CloseVolume z"}},
        {"below A", true, '@', -1, -1, "", "0xB01 Invalid Drive Letter : @ ", {}},
        {"above z", true, '{', -1, -1, "", "0xB01 Invalid Drive Letter : { ", {}},
        {"95 line", false, 'E', 15, 0, "", "none", {"OpenVolume E", "is-wp", "CloseVolume E"}},
        {"host 16", false, 'E', 16, 0, "", "0xB02 Invalid Host ID : 16 ", {}},
        {"target -1", false, 'E', 0, -1, "", "0xB02 Invalid Target ID : -1 ", {}},
        {"device refuses",
         true,
         'E',
         -1,
         -1,
         "is-wp",
         "0xB03 Communication Fail : Is Write Protect",
         {"OpenVolume E", "is-wp", "CloseVolume E"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A write-protected disk with the listed letter (a letter that is none: E), not opened.
        Unplug();
        qvsim::DiskConfig config = DiskOf(qvsim::Generation::K402, "2.10", "E");
        if ((c.letter >= 'A' && c.letter <= 'Z') || (c.letter >= 'a' && c.letter <= 'z'))
            config.letters = std::string(1, c.letter);
        config.hwWriteProtect = true;
        device = &AddDisk(config);
        trace.platform = c.nt ? VER_PLATFORM_WIN32_NT : VER_PLATFORM_WIN32_WINDOWS;
        // No device is opened here, so the trace of the row before has to be cleared by hand.
        trace.trace.clear();
        if (*c.failing) Failing(c.failing);
        DeviceListEntry entry = DiskEntry("", "2.10");
        entry.driveLetters[0] = c.letter;
        entry.hostId = c.host;
        entry.targetId = c.target;
        int isProtected = -1;
        EXPECT_EQ(c.error == "none" ? 1 : 0, Qv02_IsWP(&entry, &isProtected));
        EXPECT_EQ(c.error, LastError());
        EXPECT_EQ(c.error == "none" ? 1 : -1, isProtected);
        // In the row where the device refuses, CloseVolume still follows, so a failing command may
        // not leave the volume open.
        EXPECT_EQ(c.sequence, trace.trace);
    }
    EXPECT_EQ(0, Qv02_IsWP(nullptr, nullptr));
    EXPECT_EQ("0xB01 Invalid Parameter : NULL Pointer", LastError());
}

// The manager polls this every second: on a first-generation disk whose zone is locked, the
// query unlocks zone 0 to read the mode page, and must lock it again even when that read fails.
TEST_F(StateTest, FirstGenerationPollRelocksAfterAFailingModeSense) {
    FormatK401(true);  // a security zone, locked since the disk was plugged in
    PlugIn("1.50", "E");
    Arm(*device, "mode-sense", qvsim::FaultKind::Fail);
    trace.trace.clear();

    DeviceListEntry entry = DiskEntry("E", "1.50");
    int isProtected = -1;
    EXPECT_EQ(0, Qv02_IsWP(&entry, &isProtected));
    EXPECT_EQ("0xB03 Communication Fail : Is Write Protect", LastError());
    // The first byte of a CDB is its opcode. The whole log is compared in order, so a missing
    // relock would leave three opcodes instead of four.
    std::vector<BYTE> ops;
    for (const qvsim::LogLine& line : device->Log())
        ops.push_back(static_cast<BYTE>(CdbByte(line, 0)));
    EXPECT_EQ(Bytes({0xFE, 0xF8, 0x5A, 0xF5}), ops);  // lock mode, unlock, mode sense, relock
    EXPECT_EQ(1, std::count(trace.trace.begin(), trace.trace.end(), "OpenVolume E"));
    EXPECT_EQ(1, std::count(trace.trace.begin(), trace.trace.end(), "CloseVolume E"));
    EXPECT_EQ(1, device->Ram().locks[0]);
}

}  // namespace
