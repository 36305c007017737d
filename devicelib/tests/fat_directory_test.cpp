// Short names and the root-directory entries of copied files.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FatDirectory.h"
#include "fat_fields.h"

namespace {

constexpr uint32_t kSlots = 512;

struct Directory {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kSlots * 32);
    const uint8_t* Slot(uint32_t i) const { return bytes.data() + i * 32; }
    bool Add(const std::string& name, uint16_t cluster = 2, uint32_t size = 1) {
        FatTimestamp t;
        return FatAddDirectoryEntry(bytes.data(), kSlots, name.c_str(), cluster, size, t);
    }
    std::string ShortNameFor(const std::string& name) const {
        uint8_t out[11];
        FatMakeShortName(name.c_str(), bytes.data(), kSlots, out);
        return std::string(reinterpret_cast<char*>(out), 11);
    }
};

TEST(FatShortName, Rules) {
    struct Case {
        std::vector<std::string> before;  // files already in the directory
        const char* name;
        const char* shortName;
    } cases[] = {
        {{}, "readme.txt", "README  TXT"},
        {{}, "Makefile", "MAKEFILE   "},           // no dot
        {{}, "notes.", "NOTES      "},             // nothing after the dot
        {{}, "a.b.c", "A       C  "},              // base to the first dot, extension from the last
        {{}, "index.html", "INDEX   HTM"},         // the extension is cut to three
        {{}, "SecurityLogin.exe", "SECURI~1EXE"},  // a long base
        {{}, "a+b;c.txt", "A_B_C~1 TXT"},          // characters no short name may hold
        {{}, ".profile", "PROFIL~1   "},           // a leading dot
        {{"SecurityLogin.exe"}, "SecurityLogout.exe", "SECURI~2EXE"},
        {{"SecurityLogin.exe", "SecurityLogout.exe"}, "Security.exe", "SECURITYEXE"},
        {{"SecurityLogin.exe", "SecurityLogout.exe"}, "Securities.exe", "SECURI~3EXE"},
        {{"a.b.c"}, "a.x.c", "A~1     C  "},
        {{"Readme.txt"}, "README.TXT", "README~1TXT"},
        {{"longname1.txt", "longname2.txt", "longname3.txt", "longname4.txt", "longname5.txt",
          "longname6.txt", "longname7.txt", "longname8.txt", "longname9.txt"},
         "longname10.txt",
         "LONGN~10TXT"},
    };
    for (const Case& c : cases) {
        Directory dir;
        for (const std::string& name : c.before)
            ASSERT_TRUE(dir.Add(name));
        EXPECT_EQ(c.shortName, dir.ShortNameFor(c.name)) << c.name;
    }
}

TEST(FatDirectoryEntry, ReadmeGetsOneLongEntryAheadOfItsShortEntry) {
    Directory dir;
    FatTimestamp t;
    t.year = 2026;
    t.month = 12;
    t.day = 12;
    t.hour = 15;
    t.minute = 35;
    t.second = 59;
    ASSERT_TRUE(FatAddDirectoryEntry(dir.bytes.data(), kSlots, "readme.txt", 0x1234, 70000, t));

    const uint8_t* lfn = dir.Slot(0);
    const uint8_t* sfn = dir.Slot(1);
    EXPECT_EQ(0, memcmp(sfn, "README  TXT", 11));
    EXPECT_EQ(0x41, lfn[0]);
    EXPECT_EQ(0x0F, lfn[11]);
    EXPECT_EQ(0, lfn[12]);
    EXPECT_EQ(FatShortNameChecksum(sfn), lfn[13]);
    EXPECT_EQ(0u, Le16(lfn + 26));
    const int offsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    const char* text = "readme.txt";
    for (int j = 0; j < 13; ++j) {
        uint32_t want = j < 10 ? static_cast<uint8_t>(text[j]) : (j == 10 ? 0x0000 : 0xFFFF);
        EXPECT_EQ(want, Le16(lfn + offsets[j])) << "character " << j;
    }

    EXPECT_EQ(0x20, sfn[11]);
    EXPECT_EQ(0, sfn[12]);
    EXPECT_EQ(0, sfn[13]);
    const uint32_t date = (2026 - 1980) << 9 | 12 << 5 | 12, time = 15 << 11 | 35 << 5 | 29;
    EXPECT_EQ(time, Le16(sfn + 14));
    EXPECT_EQ(date, Le16(sfn + 16));
    EXPECT_EQ(date, Le16(sfn + 18));
    EXPECT_EQ(0u, Le16(sfn + 20));
    EXPECT_EQ(time, Le16(sfn + 22));
    EXPECT_EQ(date, Le16(sfn + 24));
    EXPECT_EQ(0x1234u, Le16(sfn + 26));
    EXPECT_EQ(70000u, Le16(sfn + 28) | Le16(sfn + 30) << 16);
    EXPECT_EQ(0, dir.Slot(2)[0]);
}

// Long-name entries hold 13 characters each; a name that fills its last entry has no
// terminator. Entries are stored last ordinal first.
TEST(FatDirectoryEntry, LongNameEntryCount) {
    struct Case {
        const char* name;
        uint32_t entries;
    } cases[] = {{"a", 1},
                 {"thirteen_char", 1},
                 {"fourteen_chars", 2},
                 {"twenty-six-characters.abcd", 2},
                 {"twenty-seven-characters.abc", 3}};
    for (const Case& c : cases) {
        Directory dir;
        ASSERT_TRUE(dir.Add(c.name));
        std::string name = c.name;
        uint8_t checksum = FatShortNameChecksum(dir.Slot(c.entries));
        EXPECT_EQ(0x20, dir.Slot(c.entries)[11]) << c.name;
        std::u16string read;
        for (uint32_t i = 0; i < c.entries; ++i) {
            const uint8_t* e = dir.Slot(i);
            uint32_t ordinal = c.entries - i;
            EXPECT_EQ(ordinal | (i == 0 ? 0x40 : 0), e[0]) << c.name;
            EXPECT_EQ(checksum, e[13]) << c.name;
        }
        for (uint32_t i = c.entries; i-- > 0;) {
            const int offsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
            for (int j = 0; j < 13; ++j)
                read.push_back(static_cast<char16_t>(Le16(dir.Slot(i) + offsets[j])));
        }
        EXPECT_EQ(std::u16string(name.begin(), name.end()), read.substr(0, name.size())) << c.name;
        if (name.size() % 13 != 0) {
            EXPECT_EQ(0, read[name.size()]) << c.name;
            for (size_t k = name.size() + 1; k < read.size(); ++k)
                EXPECT_EQ(0xFFFF, read[k]) << c.name;
        }
    }
}

// A name needs one slot per 13 characters plus its short entry; a directory with fewer
// free slots takes nothing.
TEST(FatDirectoryEntry, FullDirectoryIsLeftAlone) {
    Directory dir;
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(dir.Add("f" + std::to_string(i) + ".bin")) << i;  // 510 slots
    std::string twoEntries(14, 'x');
    std::vector<uint8_t> before = dir.bytes;
    EXPECT_FALSE(dir.Add(twoEntries));
    EXPECT_EQ(before, dir.bytes);
    EXPECT_TRUE(dir.Add("last.bin"));
    EXPECT_NE(0, dir.Slot(511)[0]);
}

// A name is taken when a file of the directory shows it, case ignored: by its long name,
// or by its short name when it has none. Deleted files take no name.
TEST(FatDirectoryEntry, NameTakenIgnoresCase) {
    Directory dir;
    for (const char* name : {"readme.txt", "Quarterly report.doc", "old.txt"})
        ASSERT_TRUE(dir.Add(name));
    dir.bytes[5 * 32] = dir.bytes[6 * 32] = 0xE5;  // old.txt deleted
    uint8_t* bare = dir.bytes.data() + 7 * 32;     // a file written without a long name
    std::memcpy(bare, "NOTES   TXT", 11);
    bare[11] = 0x20;
    // Letters outside ASCII, in the system code page (where it has neither, both names are
    // the same default character and taken alike).
    char upper[16] = {}, lower[16] = {};
    WideCharToMultiByte(CP_ACP, 0, L"\u00C4rger.txt", -1, upper, sizeof upper, nullptr, nullptr);
    WideCharToMultiByte(CP_ACP, 0, L"\u00E4rger.txt", -1, lower, sizeof lower, nullptr, nullptr);
    ASSERT_TRUE(dir.Add(upper));

    const struct {
        const char* name;
        bool taken;
    } cases[] = {
        {"readme.txt", true},
        {"README.TXT", true},
        {"ReadMe.Txt", true},
        {"readme.tx", false},
        {"readme.txt.bak", false},
        {"readme", false},
        {"QUARTERLY REPORT.DOC", true},
        {"Quarterly report.docx", false},
        {"Quarterly report", false},
        {"QUARTE~1.DOC", false},  // a short name that has a long name is not what readers show
        {"notes.txt", true},
        {"old.txt", false},
        {lower, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.taken, FatNameTaken(dir.bytes.data(), kSlots, c.name)) << c.name;
}

}  // namespace
