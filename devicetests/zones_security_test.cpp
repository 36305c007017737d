// Security zones: log-in, lock and lock mode, password and hint, on both generations.
#include <algorithm>

#include "Security.h"
#include "flash_units.h"
#include "zones_disk.h"

namespace {

using SecurityTest = ZoneTest;

// Takes exactly n bytes, zeros included, since the stored fields need not end in a terminator.
std::string Text(const BYTE* p, size_t n) {
    return std::string(reinterpret_cast<const char*>(p), n);
}

// A zone command as the trace shows it: the second generation names the zone, the first has one.
std::string ZoneOp(const char* name, int zone, bool k402) {
    char text[32];
    // Zone 1 gives "unlock 01" on the second generation and "unlock" on the first. Zone 0 also
    // stays without a number; the spare argument is then ignored by snprintf.
    snprintf(text, sizeof text, k402 && zone ? "%s %02X" : "%s", name, zone);
    return text;
}

TEST_F(SecurityTest, PasswordTableIsAPermutationThatKeepsZero) {
    // Counts how often each value comes out. All counts being 1 means that no two bytes map to the
    // same one, so different password bytes stay different.
    std::vector<int> seen(256, 0);
    for (int b = 0; b < 256; ++b)
        ++seen[kK401PasswordTable[b]];
    EXPECT_EQ(std::vector<int>(256, 1), seen);
    EXPECT_EQ(0, kK401PasswordTable[0]);
}

TEST_F(SecurityTest, NewLayoutLogsInWithTheEmptyPasswordOnBothGenerations) {
    for (const char* revision : {"2.10", "1.50"}) {
        SCOPED_TRACE(revision);
        const bool k402 = revision[0] == '2';
        if (k402) {
            FormatK402({{0, 10}, {1, 10}});
            // The password starts one byte into the zone's entry. It is put into the image before
            // Open, so the handle starts out with a password that is not empty.
            memcpy(image.blocks[1].data() + DeviceInfoBlock::ZoneEntry(1) + 1, "old pass", 8);
        } else {
            FormatK401(true);
            // Placed without mapping, which is enough here: the bytes only have to differ from the
            // image of the empty password.
            memcpy(image.blocks[0].data() + InfoK401::kPasswordImage, "old pass", 8);
        }
        const int h = Open(revision);
        const int zone = k402 ? kSecure : 0;
        EXPECT_EQ(0, Qv02_Login(h, zone, ""));
        EXPECT_EQ(
            k402 ? "0x1604 Invalid Password ******** (K402)" : "0x1604 Invalid Password ******** (K401)",
            LastError());

        // Only the first count entries matter, so the second entry is filled for both generations
        // though the first generation has one zone. That one must be the security zone, or the
        // log-in would be refused for its type.
        ZoneInfoTable table = {};
        table.count = k402 ? 2 : 1;
        table.zones[0].type = k402 ? 0 : 1;
        table.zones[0].size = 16384;
        table.zones[1].type = 1;
        table.zones[1].size = 16384;
        ASSERT_EQ(1, Qv02_SetZoneInfo(h, &table));
        // Drops the commands of the new layout, so the trace below holds only those of the log-in.
        trace.trace.clear();
        EXPECT_EQ(1, Qv02_Login(h, zone, ""));
        EXPECT_EQ("none", LastError());
        // A log-in sends nothing but the unlock; the password is compared by the library.
        EXPECT_EQ(std::vector<std::string>{ZoneOp("unlock", zone, k402)}, trace.trace);
        Qv02_CloseDevice(h);
    }
}

TEST_F(SecurityTest, ChangePinThenLogInLockAndLockMode) {
    for (const char* revision : {"2.10", "1.50"}) {
        SCOPED_TRACE(revision);
        const bool k402 = revision[0] == '2';
        const char* tag = k402 ? "(K402)" : "(K401)";
        if (k402) {
            FormatK402({{0, 10}, {1, 10}});
        } else {
            FormatK401(true);
        }
        const int h = Open(revision);
        const int zone = k402 ? kSecure : 0;
        // 604 characters with the tail, well over the 512 of the hint area, so the cut is tested
        // both in the block and on the way back.
        const std::string hint(600, 'h');
        ASSERT_EQ(1, Qv02_ChangePin(h, zone, "", "hunter22", (hint + "tail").c_str()));

        // Stored: plain on the second generation, as the mapped image on the first.
        const DeviceInfoBlock stored = OnDisk(k402 ? 1 : 0);
        const BYTE* password =
            stored.bytes + (k402 ? DeviceInfoBlock::ZoneEntry(zone) + 1 : InfoK401::kPasswordImage);
        // Checks both ways at once: the plain text must be found on the second generation and must
        // not be found on the first.
        EXPECT_EQ(k402, Text(password, 8) == "hunter22");
        // Each zone has its own 512 bytes on the second generation, so the hint of zone 1 lies 512
        // bytes after that of zone 0.
        const BYTE* hintArea = stored.bytes + (k402 ? InfoK402::kHints + 512 * zone : InfoK401::kHint);
        EXPECT_EQ(hint.substr(0, 512), Text(hintArea, 512));
        if (k402) {
            // Changing the password must leave the zone's own number in its entry.
            EXPECT_EQ(zone, stored.Byte(DeviceInfoBlock::ZoneEntry(zone) + InfoK402::kZoneIndex));
        }

        // The hint comes back as exactly 512 bytes, without a terminator.
        std::string out(600, 'Z');
        ASSERT_EQ(1, Qv02_GetHint(h, zone, &out[0]));
        EXPECT_EQ(hint.substr(0, 512) + std::string(88, 'Z'), out);

        // The new password works at once; a longer text compares its first 8 characters.
        trace.trace.clear();
        EXPECT_EQ(1, Qv02_Login(h, zone, "hunter22"));
        EXPECT_EQ(1, Qv02_Login(h, zone, "hunter22 and more"));
        // The log shows a fixed mask: not even the length of the attempt.
        EXPECT_EQ(0, Qv02_Login(h, zone, ""));
        EXPECT_EQ(std::string("0x1604 Invalid Password ******** ") + tag, LastError());
        // A prefix is not enough: seven right characters still differ from the stored eight.
        EXPECT_EQ(0, Qv02_Login(h, zone, "hunter2"));
        EXPECT_EQ(std::string("0x1604 Invalid Password ******** ") + tag, LastError());
        // Differs from the stored password only in the eighth character, the last one compared.
        EXPECT_EQ(0, Qv02_ChangePin(h, zone, "hunter23", "x", "y"));
        EXPECT_EQ(std::string("0x1904 Invalid Password : ******** ") + tag, LastError());
        // Neither the log nor the dump of a refused password holds a password.
        for (int word : {0x1604, 0x1904}) {
            for (const char* ext : {"log", "Bin"}) {
                const std::string file = Read(TempFile(word, ext));
                // An absent or empty file would pass the searches below without proving anything.
                EXPECT_FALSE(file.empty()) << ext;
                EXPECT_EQ(std::string::npos, file.find("hunter2")) << ext;
                const BYTE* image = stored.bytes + InfoK401::kPasswordImage;
                if (!k402) {
                    EXPECT_EQ(std::string::npos, file.find(Text(image, 8))) << ext;
                }
            }
        }

        // Starts at a value the call never reports, so a call that leaves it alone is noticed.
        int locked = -1;
        EXPECT_EQ(1, Qv02_GetCurLockMode(h, zone, &locked));
        EXPECT_EQ(0, locked);
        EXPECT_EQ(1, Qv02_LockDevice(h, zone));
        EXPECT_EQ(1, Qv02_GetCurLockMode(h, zone, &locked));
        EXPECT_EQ(1, locked);
        const std::string unlock = ZoneOp("unlock", zone, k402);
        const std::string lockMode = ZoneOp("lock-mode", zone, k402);
        const std::string lock =
            k402 ? "lock 01" : "end-format";  // the first generation relocks by EndFormat
        // The two unlocks are the two accepted log-ins. The refused log-ins and the refused change
        // add nothing, and they did not relock the zone either.
        EXPECT_EQ((std::vector<std::string>{unlock, unlock, lockMode, lock, lockMode}), trace.trace);
        Qv02_CloseDevice(h);
    }
}

TEST_F(SecurityTest, CommonChecksOfTheFiveExports) {
    char hint[512];
    int mode = 0;
    const struct {
        // High byte of the error word; the case supplies the low byte, so 0x16 with "03" gives
        // 0x1603.
        int function;
        // The exports spell the word differently, and 0x19 even differs between the generations,
        // so each text is kept as it is.
        const char* typeWord402;
        const char* typeWord401;
        // One signature for all five, so they can share a loop. Lambdas without captures convert
        // to plain function pointers, and each uses only the arguments its export needs.
        int (*call)(int h, int zone, char* hint, int* mode);
    } exports[] = {
        {0x16, "Type", "Type", [](int h, int z, char*, int*) { return Qv02_Login(h, z, ""); }},
        {0x17, "Type", "Type", [](int h, int z, char*, int*) { return Qv02_LockDevice(h, z); }},
        {0x18, "Type", "Type", [](int h, int z, char*, int* m) { return Qv02_GetCurLockMode(h, z, m); }},
        {0x19, "TYPE", "Type", [](int h, int z, char*, int*) { return Qv02_ChangePin(h, z, "", "", ""); }},
        {0x1A, "TYPE", "TYPE", [](int h, int z, char* p, int*) { return Qv02_GetHint(h, z, p); }},
    };
    // Second generation, zones 0 normal and 1 security; first generation, a normal zone.
    const struct {
        const char* name;
        const char* revision;
        int format;  // 0 none, 1 two zones, 2 nine zones claimed, 3 first generation normal zone
        int zone;
        std::string error;  // %s = the type word
    } cases[] = {
        {"not formatted", "2.10", 0, 1, "02 Not Formatted (K402)"},
        {"zone count above 8", "2.10", 2, 1, "02 Not Formatted (K402)"},
        {"zone past the count", "2.10", 1, 2, "03 Invalid Zone Number : 2 (K402)"},
        {"negative zone", "2.10", 1, -1, "03 Invalid Zone Number : -1 (K402)"},
        {"normal zone", "2.10", 1, 0, "03 Invalid Zone %s : 0 (K402)"},
        {"first generation, not formatted", "1.50", 0, 0, "02 Not Formatted (K401)"},
        {"first generation, zone 1", "1.50", 3, 1, "03 Invalid Zone Number : 1 (K401)"},
        {"first generation, normal zone", "1.50", 3, 0, "03 Invalid Zone %s : 0 (K401)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        image.blocks.clear();
        image.markers.clear();
        // Format 2 lays out the same two zones but claims nine, so only the count makes the disk
        // invalid.
        if (c.format == 1 || c.format == 2) FormatK402({{0, 10}, {1, 10}}, 0x100000, c.format == 2 ? 9 : -1);
        if (c.format == 3) FormatK401(false);
        const int h = Open(c.revision);
        for (const auto& e : exports) {
            SCOPED_TRACE(e.function);
            // A dump left by an earlier case must not pass for this one's.
            const std::string dump = TempFile(e.function << 8 | std::stoi(c.error.substr(0, 2)), "Bin");
            DeleteFileA(dump.c_str());
            EXPECT_EQ(0, e.call(h, c.zone, hint, &mode));
            std::string expected = c.error;
            const size_t at = expected.find("%s");
            if (at != std::string::npos)
                expected.replace(at, 2, c.revision[0] == '2' ? e.typeWord402 : e.typeWord401);
            char word[8];
            snprintf(word, sizeof word, "0x%X", e.function);
            EXPECT_EQ(word + expected, LastError());
            EXPECT_TRUE(Exists(dump));
        }
        // Checked once after all five exports: none of the refusals may have sent a command.
        EXPECT_TRUE(trace.trace.empty());
        Qv02_CloseDevice(h);
    }
}

TEST_F(SecurityTest, DeviceFailuresNullPointersAndAFailedWrite) {
    FormatK402({{0, 10}, {1, 10}});
    const int h = Open();
    // All three fail together, so each call below meets its own failing command.
    for (const char* command : {"unlock", "lock", "lock-mode"})
        Failing(command);
    int locked = -1;
    // The password is right, so the call passes that check and fails at the device: cause 5
    // instead of 4.
    EXPECT_EQ(0, Qv02_Login(h, kSecure, ""));
    EXPECT_EQ("0x1605 Communication Fail : Log In", LastError());
    EXPECT_EQ(0, Qv02_LockDevice(h, kSecure));
    EXPECT_EQ("0x1704 Communication Fail : LOCK DEVICE (K402)", LastError());
    EXPECT_EQ(0, Qv02_GetCurLockMode(h, kSecure, &locked));
    EXPECT_EQ("0x1804 Communication Fail : 1 ", LastError());
    // A failed query must leave the caller's variable as it was.
    EXPECT_EQ(-1, locked);

    // The device commands are still failing, so cause 4 shows that the null pointer is caught
    // before the unlock is sent.
    EXPECT_EQ(0, Qv02_Login(h, kSecure, nullptr));
    EXPECT_EQ("0x1604 Invalid Parameter : NULL Pointer", LastError());
    EXPECT_EQ(0, Qv02_ChangePin(h, kSecure, nullptr, "", ""));
    EXPECT_EQ("0x1904 Invalid Parameter : NULL Pointer", LastError());
    // A null hint is reported under a different cause, 3, than the null old password above.
    EXPECT_EQ(0, Qv02_ChangePin(h, kSecure, "", "", nullptr));
    EXPECT_EQ("0x1903 Invalid Parameter : NULL Pointer", LastError());
    EXPECT_EQ(0, Qv02_GetCurLockMode(h, kSecure, nullptr));
    EXPECT_EQ("0x1803 Invalid Parameter : NULL Pointer", LastError());
    EXPECT_EQ(0, Qv02_GetHint(h, kSecure, nullptr));
    EXPECT_EQ("0x1A03 Invalid Parameter : NULL Pointer", LastError());

    // A failed write is reported; the handle keeps the password the disk holds.
    NoneFailing();
    Failing("write-block");
    EXPECT_EQ(0, Qv02_ChangePin(h, kSecure, "", "new", "hint"));
    EXPECT_EQ("0x1905 Device Information Update Fail : Host to Device", LastError());
    // The unlock command works again by now, so these two results depend on the password alone:
    // the new one is refused and the old empty one still opens the zone.
    EXPECT_EQ(0, Qv02_Login(h, kSecure, "new"));
    EXPECT_EQ(1, Qv02_Login(h, kSecure, ""));
}

}  // namespace
