// The application object's settings file, copy-file lists, message boxes and
// platform answers, against a scratch program folder.
#include <cstdlib>

#include "Messages.h"
#include "app_fixture.h"

namespace {

// An empty value counts as missing: GetSetting returns FALSE, records kMsgSettingRead and leaves
// the caller's string alone. Section and key names match without regard to case.
TEST_F(AppTest, SettingsReadEmptyAsMissingAndWrite) {
    CString value = "unchanged";
    folder.Write("Setting.dat", "[App_Info]\r\nAppName=\r\nCopyright=Notice\r\n");
    EXPECT_FALSE(app->GetSetting("App_Info", "AppName", value));
    EXPECT_EQ(kMsgSettingRead, app->GetError());
    EXPECT_STREQ("unchanged", value);
    EXPECT_FALSE(app->GetSetting("App_Info", "Logo", value));
    ASSERT_TRUE(app->GetSetting("app_info", "COPYRIGHT", value));
    EXPECT_STREQ("Notice", value);
    // Setting.dat has no Language section at this point, so PutSetting has to create the section
    // along with the key. The key is written as "ID" and read as "Id".
    ASSERT_TRUE(app->PutSetting("Language", "ID", "1031"));
    ASSERT_TRUE(app->GetSetting("Language", "Id", value));
    EXPECT_STREQ("1031", value);
}

// Security files: Count and Value%d against files in the program folder.
TEST_F(AppTest, SecurityFileListTable) {
    // 250 characters stay below MAX_PATH (260) on their own; it is the folder in front that makes
    // the path too long.
    const std::string longName(250, 'k');
    struct Case {
        const char* name;
        std::string section;  // the Security_File section's lines
        int answer;           // the answer to the empty-list question
        bool ok;
        // Compared only in rows that fail, while count is compared only in rows that succeed, so
        // the 0 in the other rows is a filler.
        int error;
        int count;
        int questions;
    } cases[] = {
        {"value 1 missing", "Count=3\r\nValue0=a.exe\r\nValue2=b.dat\r\n", IDOK, true, 0, 2, 0},
        {"listed file missing", "Count=2\r\nValue0=a.exe\r\nValue1=none.exe\r\n", IDOK, false,
         kMsgSecurityFileMissing, 0, 0},
        {"count 0", "Count=0\r\nValue0=a.exe\r\n", IDOK, false, kMsgSecurityFileZero, 0, 0},
        {"count text", "Count=abc\r\nValue0=a.exe\r\n", IDOK, false, kMsgSecurityFileZero, 0, 0},
        {"count above the template's 32", "Count=33\r\nValue0=a.exe\r\n", IDOK, false, kMsgSettingsData, 0,
         0},
        {"path too long", "Count=1\r\nValue0=" + longName + "\r\n", IDOK, false, kMsgSecurityFileMissing, 0,
         0},
        {"no value, cancel", "Count=2\r\n", IDCANCEL, false, kMsgSecurityFileMissing, 0, 1},
        {"no value, ok", "Count=2\r\n", IDOK, true, 0, 0, 1},
        {"no count", "Value0=a.exe\r\n", IDOK, false, kMsgSettingsData, 0, 0},
    };
    // The two files differ in length, 5 and 10 bytes, so the sizes read back at the end tell which
    // file landed in which slot.
    folder.Write("a.exe", "12345");
    folder.Write("b.dat", "1234567890");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("Setting.dat", "[Security_File]\r\n" + c.section);
        // Drops the boxes of the row before, so that the count below speaks of this row alone.
        boxes.Clear();
        // Each row queues an answer, but only the two rows with a count and no values at all lead
        // to the question.
        boxes.QueueAnswer(c.answer);
        // Neighbouring rows expect the same id, such as kMsgSecurityFileZero twice. Without the
        // reset, the second could pass on the id left by the first.
        app->SetError(0);
        CopyFileList list;
        EXPECT_EQ(c.ok, app->GetCopyFileList(CopyFileList::kSecurity, 0, list, nullptr) != FALSE);
        if (!c.ok) {
            EXPECT_EQ(c.error, app->GetError());
        }
        EXPECT_EQ(static_cast<size_t>(c.questions), boxes.Count());
        if (c.questions) {
            EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL | MB_ICONHAND), boxes.Boxes()[0].type);
            // The text ends in a blank, just as the rows of ShowMessageTable do whose second
            // number is 0.
            EXPECT_EQ("Security copy file not found. ", boxes.Boxes()[0].text)
                << "asks with the text of 16515";
        }
        if (c.ok) {
            EXPECT_EQ(c.count, list.count);
            EXPECT_EQ(CopyFileList::kSecurity, list.kind);
        }
    }
    // The first row's section again, this time to look inside the list. The gap at Value1 is
    // closed up: Value2 moves to slot 1, so sizes[1] is the 10 bytes of b.dat. The paths come back
    // complete, with the program folder in front.
    folder.Write("Setting.dat", "[Security_File]\r\nCount=3\r\nValue0=a.exe\r\nValue2=b.dat\r\n");
    CopyFileList list;
    ASSERT_TRUE(app->GetCopyFileList(CopyFileList::kSecurity, 0, list, nullptr));
    ASSERT_EQ(2, list.count);
    EXPECT_STREQ((folder / "a.exe").c_str(), list.paths[0]);
    EXPECT_EQ(5u, list.sizes[0]);
    EXPECT_EQ(10u, list.sizes[1]);
}

// Type 1 lists the program folder's Boot directory and type 255 gives an empty list. With 0 the
// outcome depends on Setting.dat.
TEST_F(AppTest, BootFileListTable) {
    folder.Write("Boot\\io.sys", "123");
    folder.Write("Boot\\command.com", "1234");
    // Counting the subfolder as an entry would give 3 instead of 2, and so would walking into it
    // and finding inner.sys.
    folder.MakeDir("Boot\\sub");
    folder.Write("Boot\\sub\\inner.sys", "1");

    CopyFileList list;
    CString where;
    ASSERT_TRUE(app->GetCopyFileList(CopyFileList::kBoot, 1, list, &where));
    EXPECT_EQ(2, list.count) << "the files only, no subfolder";
    EXPECT_STREQ((folder / "Boot\\").c_str(), where);

    // The list still holds two files from the call before, so a count of 0 shows that the call
    // resets it. An empty list is a success here, not an error.
    ASSERT_TRUE(app->GetCopyFileList(CopyFileList::kBoot, 255, list, nullptr));
    EXPECT_EQ(0, list.count);

    // Type 0: the Windows directory's COMMAND\EBD, absent here: an empty list.
    folder.Write("Setting.dat", "[Booting_File]\r\nType=0\r\n");
    ASSERT_TRUE(app->GetCopyFileList(CopyFileList::kBoot, 0, list, &where));
    EXPECT_EQ(0, list.count);
    // The Windows directory differs between machines, so only the fixed tail of the path is looked
    // for.
    EXPECT_NE(-1, where.Find("\\COMMAND\\EBD\\"));

    // Rewriting the file drops the Type key. A Path alone is not enough, and the call fails with
    // kMsgSettingsData.
    folder.Write("Setting.dat", "[Booting_File]\r\nPath=Boot\r\n");
    EXPECT_FALSE(app->GetCopyFileList(CopyFileList::kBoot, 0, list, nullptr));
    EXPECT_EQ(kMsgSettingsData, app->GetError());
}

// The box text of one or two numbers: message ids by the language file,
// other numbers as hexadecimal.
TEST_F(AppTest, ShowMessageTable) {
    // Longer than the 255 characters that a message text is cut to.
    const std::string long300(300, 'x');
    // 900 two-character escapes are 1800 characters, or 900 line breaks once converted. Either way
    // the "x" written after them lies beyond the cut at 255, so nothing that shows is left and the
    // English text is used.
    std::string breaks900;
    for (int i = 0; i < 900; ++i)
        breaks900 += "\\n";
    WriteLanguage("English.ini", "English", 1033,
                  "[MESSAGE]\r\n16558=Login failed.\r\n16600=first\\nsecond\r\n16601=ends\\n\r\n16602=" +
                      long300 + "\r\n16501=" + breaks900 + "x\r\n16504=  \\n \r\n");
    struct Case {
        const char* name;
        bool language;
        // a gives the first part of the text and b the second, with one blank between them that
        // stays even when b is 0. As an example, 16999 is 0x4267 and prints bare, while 0x1601 and
        // 0xffffffff print in parentheses.
        unsigned a, b;
        std::string text;
    } cases[] = {
        // Where the language has no text that shows, the program's English text;
        // the hexadecimal form only for an id the program does not know.
        {"no language", false, 16503, 0, "Setting file not found (Setting.dat). "},
        {"missing key", true, 16503, 0, "Setting file not found (Setting.dat). "},
        {"unknown id", true, 16999, 0, "0x4267 "},
        {"only line breaks within 255", true, 16501, 0, "This program is running already. "},
        {"only blanks", true, 16504, 16558, "Setting file data error Login failed."},
        {"with an error word", true, 16558, 0x1601, "Login failed. (0x1601)"},
        {"top bit set", true, 0xFFFFFFFF, 0, "(0xffffffff) "},
        {"line break inside", true, 16600, 0, "first\nsecond "},
        {"line break at the end", true, 16601, 0, "ends\n "},
        {"cut at 255", true, 16602, 16558, std::string(255, 'x') + " Login failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row sets its own language state, so rows can be added or moved freely. Code 0
        // stands for no language, and 1033 is the code written into English.ini above.
        if (c.language) {
            ASSERT_TRUE(app->InitLanguage());
            ASSERT_EQ(1033, app->GetLanguageCode());
        } else {
            app->SetLanguageCode(0);
        }
        boxes.Clear();
        app->ShowMessage(c.a, c.b, MB_OKCANCEL | MB_ICONQUESTION);
        // Stops the test if no box came up, because the checks below read the first one.
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_EQ(c.text, boxes.Boxes()[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION), boxes.Boxes()[0].type);
        EXPECT_EQ(kTestAppName, boxes.Boxes()[0].caption);
    }
}

// Uses an application object of its own, without the scratch folder of the other tests.
TEST(AppPlatform, TimeStampAndPlatform) {
    CTollvaneApp app;
    char stamp[64] = {};
    EXPECT_EQ(17, app.MakeTimeStamp(stamp));
    EXPECT_EQ(17u, strlen(stamp));
    // strspn counts the leading digits, so 17 means that the whole stamp consists of digits, with
    // no separators.
    EXPECT_EQ(strspn(stamp, "0123456789"), 17u) << stamp;
    // The expected number depends on the system that runs the test. QV_EXPECT_OS overrides it, and
    // without that variable 2000 is expected.
    const char* expected = getenv("QV_EXPECT_OS");
    int os = 0;
    EXPECT_TRUE(app.GetOSVersion(os));
    EXPECT_EQ(expected ? atoi(expected) : 2000, os);
}

// Every message id the manager names has its English wording in the string table.
TEST(AppResources, EveryMessageIdHasAText) {
    // EXPECT lets the loop go on after a failure, so a single run names each id that lacks a text.
    for (int id : kManagerMessageIds) {
        CString text;
        EXPECT_TRUE(text.LoadString(id) && !text.IsEmpty()) << id;
    }
}

}  // namespace
