// The manager's control tables and the skinned dialogs' strings: one row per
// control of each dialog, the rows the skin treats specially, and the section
// names and default texts of the string table.
#include <gtest/gtest.h>

#include <vector>

#include "SkinTables.h"

namespace {

// Looks each section up, then checks the row count before any row is read. Control ids are checked
// row by row, but language keys only at both ends, so two keys swapped in the middle would pass.
TEST(SkinControlTables, OneRowPerControlOfEachDialog) {
    const struct {
        UINT section;
        size_t rows;
        // Both ends are inclusive: 16030 to 16041 is 12 keys for the 12 rows of section 16002.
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
        const SkinDialogTable* table = FindManagerSkinTable(c.section);
        ASSERT_NE(table, nullptr) << c.section;
        EXPECT_EQ(table->nSectionId, c.section);
        // Must stop the test on a mismatch, because the code below indexes rows by the expected
        // count and would read past the end of a shorter table.
        ASSERT_EQ(static_cast<size_t>(table->nRowCount), c.rows) << c.section;
        const SkinControlEntry* rows = table->pRows;
        EXPECT_EQ(rows[0].nLanguageKeyId, c.firstKey) << c.section;
        EXPECT_EQ(rows[c.rows - 1].nLanguageKeyId, c.lastKey) << c.section;
        std::vector<int> types;
        // Control ids must run without gaps in row order: row 3 holds the first row's id plus 3.
        for (size_t i = 0; i < c.rows; ++i) {
            types.push_back(rows[i].nSkinType);
            EXPECT_EQ(rows[i].nControlId, rows[0].nControlId + static_cast<int>(i))
                << c.section << " row " << i;
        }
        // Comparing whole vectors pins the order of the types as well as their values.
        EXPECT_EQ(types, c.types) << c.section;
        // The main dialog has a minimise box besides caption and frame.
        EXPECT_EQ(table->dwFrameStyles, c.section == 16002 ? 0x00CA0080u : 0x00C80088u) << c.section;
        EXPECT_EQ(table->nFlags, c.section == 16002 ? unsigned(SKIN_TABLE_CAPTION_FROM_TITLE) : 0u)
            << c.section;
    }
    EXPECT_EQ(FindManagerSkinTable(16009), nullptr) << "the popup has no control table";
}

TEST(SkinControlTables, PasswordLockAndFigureRows) {
    std::vector<std::pair<int, unsigned>> flagged;
    // Stops at 16008 because 16009 has no table, and the assertion below would end the test there.
    for (UINT section = 16002; section <= 16008; ++section) {
        const SkinDialogTable* table = FindManagerSkinTable(section);
        ASSERT_NE(table, nullptr) << section;
        for (int i = 0; i < table->nRowCount; ++i)
            if (table->pRows[i].nFlags)
                flagged.push_back({table->pRows[i].nControlId, table->pRows[i].nFlags});
    }
    // Listed by section and then by row, the order in which the loop collects them. A flag on any
    // other row adds a pair and fails the comparison.
    const std::vector<std::pair<int, unsigned>> expected = {
        {207, SKIN_ENTRY_LOCK_LABELS}, {210, SKIN_ENTRY_FIGURE},   {211, SKIN_ENTRY_FIGURE},
        {225, SKIN_ENTRY_PASSWORD},    {237, SKIN_ENTRY_PASSWORD}, {238, SKIN_ENTRY_PASSWORD},
        {239, SKIN_ENTRY_PASSWORD}};
    EXPECT_EQ(flagged, expected);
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
    for (const auto& c : cases) {
        CString text;
        EXPECT_TRUE(text.LoadString(c.id)) << c.id;
        // The text is compared unexpanded, so 16039 must still hold its "%d %%".
        EXPECT_STREQ(text, c.text) << c.id;
    }
    // These four strings only have to exist and be non-empty; their wording is free to change.
    for (UINT id = 16155; id <= 16158; ++id) {
        CString text;
        EXPECT_TRUE(text.LoadString(id) && !text.IsEmpty()) << id;
    }
}

}  // namespace
