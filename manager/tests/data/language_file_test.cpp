// The shipped English language file: a text for every key the dialogs, the
// tray menu, the notices and the messages look up, in a form the program's
// formatters and message boxes take.
#include <gtest/gtest.h>

#include <set>

#include "Messages.h"
#include <skin/SkinFormat.h>
#include "TollvaneApp.h"
#include "shipped_data.h"

using namespace shipped;

namespace {

std::string Text(const char* section, int key) {
    return Read(LanguageFile(), section, std::to_string(key));
}

TEST(ShippedLanguage, NamesItselfAsTheLanguageMenusKnowIt) {
    EXPECT_EQ("English", Read(LanguageFile(), "LANG_INFO", "Language"));
    EXPECT_EQ("1033", Read(LanguageFile(), "LANG_INFO", "LangCode"));
}

TEST(ShippedLanguage, EveryDialogKeyHasAText) {
    for (const DialogSection& s : kDialogSections) {
        const std::vector<SkinControlEntry> table = ControlTable(s.sectionId);
        ASSERT_FALSE(table.empty()) << s.name;
        for (const SkinControlEntry& row : table)
            EXPECT_FALSE(Text(s.name, row.nLanguageKeyId).empty())
                << "[" << s.name << "] " << row.nLanguageKeyId << " (control " << row.nControlId << ")";
    }
    for (int key = 16010; key <= 16019; ++key)
        EXPECT_FALSE(Text("TRAY_MENU", key).empty()) << "TRAY_MENU " << key;
    for (int key = 16155; key <= 16158; ++key)
        EXPECT_FALSE(Text("POPUP", key).empty()) << "POPUP " << key;
}

TEST(ShippedLanguage, FormatTextsHoldTheConversionTheirCallersPass) {
    CString out;
    struct Case {
        const char* section;
        int key;
        char kind;  // d an int, f a double, s a text
    };
    const Case cases[] = {
        {"TOLLVANE", 16039, 'd'}, {"TOLLVANE", 16040, 'f'},  {"TOLLVANE", 16041, 'f'},
        {"FORMAT", 16101, 'd'},   {"TRAY_MENU", 16010, 's'}, {"TRAY_MENU", 16019, 's'},
    };
    for (const Case& c : cases) {
        const std::string text = Text(c.section, c.key);
        const char* what = c.section;
        EXPECT_EQ(c.kind == 'd', SkinFormatInt(out, text.c_str(), 7) == TRUE)
            << what << " " << c.key << ": " << text;
        // The safe formatter also takes "%s" for a double; the file must carry a floating conversion.
        EXPECT_EQ(c.kind == 'f', SkinFormatDouble(out, text.c_str(), 1.5) == TRUE &&
                                     SkinFormatText(out, text.c_str(), "x") == FALSE)
            << what << " " << c.key << ": " << text;
        EXPECT_EQ(c.kind == 's', SkinFormatText(out, text.c_str(), "Tollvane") == TRUE)
            << what << " " << c.key << ": " << text;
    }
    ASSERT_TRUE(SkinFormatDouble(out, Text("TOLLVANE", 16040).c_str(), 128.0));
    EXPECT_NE(-1, out.Find("128.00")) << static_cast<const char*>(out);
}

// Every message id the manager's parts name; the constants of Messages.h are added to it.
const int kMessageIds[] = {
    16401, 16402, 16403, 16404, 16405, 16420, 16421, 16422, 16423, 16425, 16426, 16500, 16501, 16503,
    16504, 16505, 16507, 16508, 16509, 16510, 16511, 16512, 16513, 16515, 16516, 16519, 16520, 16521,
    16522, 16550, 16551, 16552, 16553, 16555, 16558, 16580, 16584, 16587, 16660, 16661, 16663, 16665,
    16666, 16667, 16668, 16669, 16670, 16671, 16672, 16673, 16675, 16676, 16684, 16685, 16686, 16687,
    16688, 16689, 16690, 16692, 16693, 16694, 16695, 16696, 16697, 16698, 16699, 16700, 16701,
};

TEST(ShippedLanguage, EveryMessageHasATextThatFitsTheMessageBuffers) {
    std::set<int> ids(std::begin(kMessageIds), std::end(kMessageIds));
    ids.insert(std::begin(kManagerMessageIds), std::end(kManagerMessageIds));
    for (int id : ids) {
        const std::string text = Text("MESSAGE", id);
        EXPECT_FALSE(text.empty()) << "MESSAGE " << id;
        CString shown;
        CTollvaneApp::ExpandLineBreaks(shown, text.c_str());
        EXPECT_LE(shown.GetLength(), 255) << "MESSAGE " << id << " after its line breaks: " << text;
        EXPECT_EQ(-1, shown.Find("\\n")) << "MESSAGE " << id;
    }
}

TEST(ShippedLanguage, LibraryMessagesNameTheFileTheBinderLoads) {
    for (int id : {16401, 16403})
        EXPECT_NE(std::string::npos, Text("MESSAGE", id).find("(QrvlLibX.dll)")) << id;
}

}  // namespace
