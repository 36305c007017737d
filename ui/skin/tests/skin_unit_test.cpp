// The skin file's field parsers, the dialogs' control tables, the lock labels,
// the string table, and the application's services as the tests fake them.
#include <gtest/gtest.h>

#include <cstdio>

#include "FakeSkinApp.h"
#include <skin/SkinControlTable.h>
#include <skin/SkinIni.h>

namespace {

// The parsers take the CString by reference and shorten it, so each expectation depends on the
// calls before it.
TEST(SkinFields, NextTokenAndParsers) {
    CString value("a b , c ,d");
    EXPECT_STREQ(NextToken(value), "a b ") << "the field is not trimmed";
    EXPECT_STREQ(value, "c ,d") << "the rest is";
    EXPECT_STREQ(NextToken(value), "c ");
    EXPECT_STREQ(NextToken(value), "d");
    // With no comma left the token is returned but the value is not emptied. Reading past the end
    // is therefore harmless to the caller and yields the last field again.
    EXPECT_STREQ(NextToken(value), "d") << "a missing field repeats the last one";

    // A comma at position 0 does not count as a separator, so the whole text comes back and the
    // value does not advance.
    CString empty(",x,y");
    EXPECT_STREQ(NextToken(empty), ",x,y") << "an empty field is not split off";
    EXPECT_STREQ(empty, ",x,y");

    // A field without a comma is still limited in length, here to kSkinValueMax.
    CString longValue(CString('z', 300));
    EXPECT_EQ(NextToken(longValue).GetLength(), kSkinValueMax);

    // Colours are hex in RRGGBB order, the reverse of COLORREF's byte order. Short text fills from
    // the low end, so "20" is blue 0x20, and text that is not hex gives black.
    const struct {
        const char* text;
        COLORREF colour;
    } colours[] = {{"20", RGB(0, 0, 0x20)},
                   {"0000FF", RGB(0, 0, 255)},
                   {"FF0000", RGB(255, 0, 0)},
                   {"xyz", RGB(0, 0, 0)},
                   {"", RGB(0, 0, 0)}};
    for (const auto& c : colours) {
        // A fresh copy for each call, because parsing may change the string.
        CString v(c.text);
        EXPECT_EQ(ParseColor(v), c.colour) << c.text;
    }
    // The fields are left, top, width and height. The missing height repeats 30, so right is 10 +
    // 30 = 40 and bottom is 20 + 30 = 50.
    CString rect("10,20,30");
    CRect r;
    ParseRect(r, rect);
    EXPECT_EQ(r, CRect(10, 20, 40, 50));

    // The same word gives two codings: ParseAlign numbers left, centre and right 0, 1, 2, and
    // ParseAlign2 gives 1, 2, 4. Unknown or empty text falls back to left in both.
    const struct {
        const char* text;
        int align, pos;
    } aligns[] = {{"right", 2, 4}, {"Centre", 1, 2}, {"l", 0, 1}, {"x", 0, 1}, {"n", 0, 1}, {"", 0, 1}};
    for (const auto& a : aligns) {
        CString v1(a.text), v2(a.text);
        EXPECT_EQ(ParseAlign(v1), a.align) << a.text;
        EXPECT_EQ(ParseAlign2(v2), a.pos) << a.text;
    }
    // Four calls use up the four fields in turn. Text that is no number reads as 0 but is still
    // consumed, and the blank before 7 does no harm.
    CString ints("-12,abc, 7,1");
    EXPECT_EQ(ParseInt(ints), -12);
    EXPECT_EQ(ParseInt(ints), 0);
    EXPECT_EQ(ParseInt(ints), 7);
    EXPECT_TRUE(ParseBool(ints));

    // A static entry of only a rectangle reads its last field for the rest.
    CString shortEntry("8,8,100,20");
    // ParseRect takes 8, 8 and 100, then reads 20 as the height without removing it. The later
    // parsers each see "20" again: as text, as a number, as true and as hex 0x20 in blue.
    ParseRect(r, shortEntry);
    EXPECT_STREQ(NextToken(shortEntry), "20") << "the face";
    EXPECT_EQ(ParseInt(shortEntry), 20);
    EXPECT_TRUE(ParseBool(shortEntry));
    EXPECT_EQ(ParseColor(shortEntry), RGB(0, 0, 0x20));
}

TEST(SkinFields, FileDirectory) {
    // The result keeps its closing backslash, so a file name can be appended directly. A doubled
    // backslash before the name shrinks to one, and a path without any gives an empty folder.
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"C:\\Program\\Skins\\Default\\Default.ini", "C:\\Program\\Skins\\Default\\"},
        {"C:\\Skins\\\\Default.ini", "C:\\Skins\\"},
        {"C:\\Skins\\Default\\", "C:\\Skins\\Default\\"},
        {"C:\\x.ini", "C:\\"},
        {"Default.ini", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetFileDirectory(c.path), c.folder) << c.path;
}

TEST(SkinFields, IniAccess) {
    char dir[MAX_PATH];
    ::GetTempPathA(MAX_PATH, dir);
    // A leftover file is deleted before the first write, since extra sections from an earlier run
    // would upset the counts below.
    const CString file = CString(dir) + "qvskin_ini_test.ini";
    ::DeleteFileA(file);
    EXPECT_TRUE(WriteIniString("TOLLVANE", "main", "bg.bmp,FF00FF", file));
    EXPECT_TRUE(WriteIniString("POPUP", "Arrive", "a.bmp", file));
    // The value comes back whole, comma included; splitting it into fields is left to the parsers.
    EXPECT_STREQ(ReadIniString("TOLLVANE", "main", "", file), "bg.bmp,FF00FF");
    EXPECT_STREQ(ReadIniString("TOLLVANE", "16031", "", file), "") << "a missing key reads as empty";
    CStringArray list;
    // Given only a file, this lists the section names, in the order they were written.
    EXPECT_TRUE(ReadIniKeyList(list, file));
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_STREQ(list[0], "TOLLVANE");
    // The list still holds two names from the call above, so a size of 1 shows that it is
    // replaced, not appended to.
    EXPECT_TRUE(ReadIniSectionKeys("POPUP", list, file));
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_STREQ(list[0], "Arrive");
    // A missing section returns false and also clears the list, whereas MakeControlTable leaves
    // its output alone on failure.
    EXPECT_FALSE(ReadIniSectionKeys("NONE", list, file));
    EXPECT_EQ(list.GetSize(), 0);
    ::DeleteFileA(file);
}

TEST(SkinControlTables, OneRowPerControlOfEachDialog) {
    // Language keys are consecutive within a section: 12 rows from 16030 end at 16041. Section
    // 16005 has 25 rows here, while the fixture table for the same section id lists only the first
    // 13 types.
    const struct {
        UINT section;
        size_t rows;
        int firstKey, lastKey;
        std::vector<int> types;
    } cases[] = {
        {16002, 12, 16030, 16041, {1, 2, 2, 2, 2, 2, 2, 2, 7, 5, 3, 3}},
        {16003, 10, 16050, 16059, {1, 2, 9, 3, 3, 6, 6, 2, 2, 2}},
        {16004, 13, 16070, 16082, {1, 2, 9, 3, 3, 3, 3, 6, 6, 6, 6, 2, 2}},
        {16005, 25, 16090, 16114, {1, 2, 3, 4, 3, 2, 2, 7, 10, 2, 2, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0}},
        {16006, 7, 16120, 16126, {1, 2, 8, 11, 6, 2, 2}},
        {16007, 8, 16130, 16137, {1, 2, 2, 2, 2, 2, 2, 2}},
        {16008, 3, 16140, 16142, {1, 2, 9}},
    };
    for (const auto& c : cases) {
        std::vector<SkinControlEntry> table;
        ASSERT_TRUE(MakeControlTable(c.section, table)) << c.section;
        // Must be an ASSERT, as front() and back() below are undefined on an empty vector.
        ASSERT_EQ(table.size(), c.rows) << c.section;
        EXPECT_EQ(table.front().nLanguageKeyId, c.firstKey) << c.section;
        EXPECT_EQ(table.back().nLanguageKeyId, c.lastKey) << c.section;
        std::vector<int> types;
        for (const auto& row : table)
            types.push_back(row.nSkinType);
        EXPECT_EQ(types, c.types) << c.section;
    }
    // The order matters: the three rows of 16008 have to be in place before the failing call can
    // show that they remain.
    std::vector<SkinControlEntry> table;
    ASSERT_TRUE(MakeControlTable(16008, table));
    EXPECT_FALSE(MakeControlTable(16009, table)) << "the popup has no control table";
    EXPECT_EQ(table.size(), 3u) << "and the table stays";
    // Starting from three rows, appending would give 15 rather than 12.
    ASSERT_TRUE(MakeControlTable(16002, table));
    EXPECT_EQ(table.size(), 12u) << "a second call replaces it";
    // Control ids follow the row index, 200 + 7 here. An id that no table lists, such as 199,
    // reads as type 0.
    EXPECT_EQ(table[7].nControlId, 207);
    EXPECT_EQ(GetControlType(199), 0);
    EXPECT_STREQ(FindSkinSection(16005)->pszName, "FORMAT");
}

TEST(SkinControlTables, LockLabels) {
    // Only the first comma splits, so "a,b,c" leaves "b,c" as the second label. Text without a
    // comma goes to the second label alone. Unlike NextToken, a leading comma does split and gives
    // an empty first label.
    const struct {
        const char* text;
        const char* first;
        const char* second;
    } cases[] = {
        {"Unlock,Lock", "Unlock", "Lock"}, {"Both", "", "Both"}, {"a,b,c", "a", "b,c"}, {",x", "", "x"}};
    for (const auto& c : cases) {
        // SplitLockLabels takes the second label before the first, so swapping the arguments
        // compiles but exchanges the texts.
        CString second, first;
        SplitLockLabels(c.text, second, first);
        EXPECT_STREQ(first, c.first) << c.text;
        EXPECT_STREQ(second, c.second) << c.text;
    }
}

TEST(SkinStrings, SectionNamesAndDefaults) {
    const struct {
        UINT id;
        const char* text;
    } cases[] = {{16000, "LANG_INFO"},
                 {16002, "TOLLVANE"},
                 {16008, "DEVICE_SEL"},
                 {16009, "POPUP"},
                 {16030, "Tollvane 2.0"},
                 {16037, "Unlock,Lock"},
                 {16039, "Format completed %d %%"},
                 {16101, "Disk #%d"},
                 {16142, "Drive Information"}};
    // The ids serve two purposes: the low ones name ini sections, and those from 16030 are the
    // language keys used as row keys in the control tables.
    for (const auto& c : cases) {
        CString text;
        EXPECT_TRUE(text.LoadString(c.id)) << c.id;
        EXPECT_STREQ(text, c.text) << c.id;
    }
    // These four texts are only required to exist and not be empty, so their wording can change
    // freely.
    for (UINT id = 16155; id <= 16158; ++id) {
        CString text;
        EXPECT_TRUE(text.LoadString(id) && !text.IsEmpty()) << id;
    }
}

TEST(SkinAppFake, RegistersItselfAndReadsTextsFromTheFirstEntry) {
    // Registration is global state; this fails if an earlier test left a fake registered.
    EXPECT_EQ(GetSkinAppServices(), nullptr);
    {
        // The inner block sets the fake's lifetime: its constructor registers it, and leaving the
        // block must unregister it before the last check.
        FakeSkinApp app;
        EXPECT_EQ(GetSkinAppServices(), &app);
        char dir[MAX_PATH];
        ::GetTempPathA(MAX_PATH, dir);
        // The temp path already ends in a backslash, so file names are joined on without a
        // separator.
        app.languageDir = dir;
        ::WritePrivateProfileStringA("TOLLVANE", "16031", "Klein", (app.languageDir + "qvskin_de.ini"));
        app.AddLanguage(1031, "Deutsch", "qvskin_de.ini");
        // A second entry with the same language id and no file behind it. The lookup below still
        // finds "Klein", so the first entry wins.
        app.AddLanguage(1031, "Deutsch 2", "qvskin_missing.ini");
        EXPECT_STREQ(app.GetLanguageText(1031, "TOLLVANE", "16031"), "Klein");
        // A missing key and an unknown language both give empty text rather than an error.
        EXPECT_STREQ(app.GetLanguageText(1031, "TOLLVANE", "16032"), "");
        EXPECT_STREQ(app.GetLanguageText(1033, "TOLLVANE", "16031"), "");
        // Lookups that find nothing are counted too.
        EXPECT_EQ(app.textCalls, 3);
        std::vector<SkinLanguage> entries;
        EXPECT_TRUE(app.ReloadLanguages(app.languageDir, entries));
        // Entries that share a language id are kept apart, not merged.
        EXPECT_EQ(entries.size(), 2u);
        // 7 is a marker value: the failing call must leave its output untouched, and it accepts
        // null for the other pointers.
        ULONGLONG normal = 7;
        EXPECT_FALSE(app.GetDiskSpace(nullptr, &normal, nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(normal, 7u);
        ::DeleteFileA(app.languageDir + "qvskin_de.ini");
    }
    EXPECT_EQ(GetSkinAppServices(), nullptr);
}

}  // namespace
