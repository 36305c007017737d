// The skinned dialogs' services as the application answers them.
#include <gtest/gtest.h>

#include <vector>

#include "AppSkinServices.h"
#include "app_fixture.h"

namespace {

// What the skinned dialogs ask of the application, through their interface.
TEST_F(AppTest, SkinServicesAnswerFromTheCatalogue) {
    // Expected answers below all come from this one entry: language code 1033, section TOLLVANE,
    // key 16032.
    WriteLanguage("English.ini", "English", 1033, "[TOLLVANE]\r\n16032=Log in or out\r\n");
    CAppSkinServices adapter(*app);
    ISkinAppServices& services = adapter;
    CString dir;
    ASSERT_TRUE(services.GetLanguageDir(dir));
    EXPECT_STREQ((folder / "Languages\\").c_str(), dir);
    std::vector<SkinLanguage> languages;
    ASSERT_TRUE(services.ReloadLanguages(dir, languages));
    ASSERT_EQ(1u, languages.size());
    EXPECT_EQ(1033, languages[0].wLangCode);
    EXPECT_STREQ("English", languages[0].strName);
    EXPECT_STREQ("Log in or out", services.GetLanguageText(1033, "TOLLVANE", "16032"));
    // No catalogue file was written for 1031, so the lookup must answer with an empty string and
    // not fall back to the 1033 text.
    EXPECT_STREQ("", services.GetLanguageText(1031, "TOLLVANE", "16032"));
    // With null for every argument there is nowhere to put an answer; the call must return false
    // without writing through the pointers.
    EXPECT_FALSE(services.GetDiskSpace(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    CString section;
    EXPECT_TRUE(section.LoadString(16000) && section == "LANG_INFO")
        << "the skinned dialogs' strings are linked";
}

}  // namespace
