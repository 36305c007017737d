// The language catalogue, the start-up language and skin, and the registry
// preferences, against a scratch program folder.
#include <algorithm>
#include <vector>

#include "Messages.h"
#include "app_fixture.h"

namespace {

// The language files of a folder in the order the file system lists them.
std::vector<std::string> ListedOrder(const std::string& dir) {
    // The catalogue's result can depend on the order in which files are found, and that order is
    // the file system's choice. Tests ask for it here rather than assume an alphabetical one.
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = ::FindFirstFileA((dir + "*.ini").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already delivered the first entry, so it is stored before the next one is
    // asked for.
    do
        names.push_back(found.cFileName);
    while (::FindNextFileA(h, &found));
    ::FindClose(h);
    return names;
}

// Of two files one has no LangCode, and what the catalogue holds depends on which is found first.
// The test accepts both orders and checks the result that belongs to the one it gets.
TEST_F(AppTest, CatalogueFirstFoundFileDecides) {
    WriteLanguage("a.ini", "Alpha", 1031);
    folder.Write("Languages\\b.ini", "[LANG_INFO]\r\nLanguage=Beta\r\n");
    std::vector<std::string> order = ListedOrder(folder / "Languages\\");
    ASSERT_EQ(2u, order.size());
    CLanguageFiles files;
    const LanguageList* list = files.Load((folder / "Languages\\").c_str());
    ASSERT_NE(nullptr, list);
    if (order[0] == "b.ini") {
        EXPECT_EQ(0, list->count) << "a first file without LangCode empties the catalogue";
    } else {
        ASSERT_EQ(1, list->count) << "the same file found later is skipped";
        EXPECT_STREQ("Alpha", list->entries[0].szLanguage);
    }
    // An empty folder path gives no list at all, unlike a folder whose list is empty.
    EXPECT_EQ(nullptr, files.Load(""));
}

// Covers the limit on entries, names that are too long, two files sharing a code, and values
// longer than the read buffer.
TEST_F(AppTest, CatalogueLimitsAndLookups) {
    // These 31 files with the two below make 33. Leaving out the 40-character name, 32 remain,
    // still above the 30 that the list is expected to hold.
    for (int i = 0; i < 31; ++i)
        WriteLanguage("l" + std::to_string(i) + ".ini", "Lang" + std::to_string(i), 2000 + i);
    WriteLanguage("long.ini", std::string(40, 'n'), 3000);
    WriteLanguage("dup.ini", "Duplicate", 2000);
    CLanguageFiles files;
    const LanguageList* list = files.Load((folder / "Languages\\").c_str());
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(30, list->count);
    for (int i = 0; i < list->count; ++i)
        EXPECT_NE(3000, list->entries[i].wLangCode) << "40-character name kept";

    // Two files of one code: the first in catalogue order answers.
    folder.MakeDir("Two");
    const std::string two = folder / "Two\\";
    folder.Write("Two\\x.ini", "[LANG_INFO]\r\nLanguage=X\r\nLangCode=1033\r\n[S]\r\nk=from x\r\n");
    // The section appears a second time without the key, and the text from its first appearance is
    // still expected.
    folder.Write("Two\\y.ini",
                 "[LANG_INFO]\r\nLanguage=Y\r\nLangCode=1033\r\n[S]\r\nk=from y\r\n"
                 "[S]\r\n");
    list = files.Load(two.c_str());
    ASSERT_EQ(2, list->count);
    // Which of the two comes first is left to the file system, so the expected text follows the
    // list's own first entry.
    const std::string first = list->entries[0].szFileName;
    EXPECT_STREQ(first == "x.ini" ? "from x" : "from y", files.GetText(1033, "S", "k"));
    // An unknown code and a missing key both give an empty text, not a null pointer or an error.
    EXPECT_STREQ("", files.GetText(1034, "S", "k"));
    EXPECT_STREQ("", files.GetText(1033, "S", "missing"));

    // A value longer than the read buffer comes back cut.
    folder.Write("Two\\x.ini",
                 "[LANG_INFO]\r\nLanguage=X\r\nLangCode=1033\r\n[S]\r\nk=" + std::string(1100, 'v') + "\r\n");
    // With y.ini gone, x.ini is the one file left for code 1033, so the long value must be the one
    // that answers.
    folder.Remove("Two\\y.ini");
    files.Load(two.c_str());
    // The value has 1100 characters; 1023 of them and a terminator fill a buffer of 1024.
    EXPECT_EQ(1023, files.GetText(1033, "S", "k").GetLength());
}

// The texts of a file are kept while the file stays as read: same last write
// time and size.
TEST_F(AppTest, TextsAreReadAgainOnceTheirFileChanges) {
    folder.MakeDir("Kept");
    const std::string path = folder / "Kept\\m.ini";
    const auto write = [&](const std::string& value) {
        folder.Write("Kept\\m.ini",
                     "[LANG_INFO]\r\nLanguage=M\r\nLangCode=1033\r\n[S]\r\nk=" + value + "\r\n");
    };
    // Sets the file's last write time, as a coarse file system (FAT: two
    // seconds) leaves it for two writes close together.
    const auto stamp = [&](DWORD low) {
        // The high half is fixed and the low half counts units of 100 nanoseconds, so 100000000
        // and 200000000 lie 10 seconds apart, well beyond FAT's two-second steps.
        const FILETIME written = {low, 0x01D00000};
        HANDLE h = ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
        // A fatal assertion returns from this lambda, not from the test, and needs it to return
        // void.
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        EXPECT_TRUE(::SetFileTime(h, nullptr, nullptr, &written));
        ::CloseHandle(h);
    };
    const auto size = [&] {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        ::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
        return data.nFileSizeLow;
    };
    write("one");
    stamp(100000000);
    CLanguageFiles files;
    const LanguageList* list = files.Load((folder / "Kept\\").c_str());
    ASSERT_TRUE(list && list->count == 1);
    // This first lookup makes the catalogue keep the text; without it the later lookups would have
    // nothing outdated to replace.
    EXPECT_STREQ("one", files.GetText(1033, "S", "k"));

    write("two");  // same size, another time
    stamp(200000000);
    EXPECT_STREQ("two", files.GetText(1033, "S", "k"));

    // Written through the catalogue: read again even with the time and size
    // it had before.
    ASSERT_TRUE(files.SetFile(path.c_str()));
    ASSERT_TRUE(files.WriteString("S", "k", "six"));
    stamp(300000000);
    // This lookup keeps "six" under the third time stamp, the state that the next write has to
    // overcome.
    EXPECT_STREQ("six", files.GetText(1033, "S", "k"));
    const DWORD before = size();
    ASSERT_TRUE(files.WriteString("S", "k", "ten"));
    // The same stamp as before and the same size: nothing about the file shows the change, so
    // "ten" can appear only if writing through the catalogue drops the kept texts.
    stamp(300000000);
    // Guards the premise: with another size the file would be read again for that reason, and the
    // next line would prove nothing.
    ASSERT_EQ(before, size()) << "the write keeps the file's size";
    EXPECT_STREQ("ten", files.GetText(1033, "S", "k"));
}

// A start-up choice that cannot be matched is no failure: InitLanguage returns true with code 0.
// It fails only in the case of a language file that lacks its code.
TEST_F(AppTest, StartUpLanguageTable) {
    // An unknown code, a missing file and an empty folder select no language.
    WriteLanguage("English.ini", "English", 1033);
    // The file exists, but its code is 1033 and not 1041. The next case turns this round, with a
    // code that exists and a file that does not.
    folder.Write("Setting.dat", "[Language]\r\nID=1041\r\nFile=English.ini\r\n");
    EXPECT_TRUE(app->InitLanguage());
    EXPECT_EQ(0, app->GetLanguageCode());
    folder.Write("Setting.dat", "[Language]\r\nID=1033\r\nFile=Other.ini\r\n");
    EXPECT_TRUE(app->InitLanguage());
    EXPECT_EQ(0, app->GetLanguageCode());
    // The settings are those that succeed at the end of the test; here the folder holds no
    // language file.
    folder.Remove("Languages\\English.ini");
    folder.Write("Setting.dat", "[Language]\r\nID=1033\r\nFile=English.ini\r\n");
    EXPECT_TRUE(app->InitLanguage());
    EXPECT_EQ(0, app->GetLanguageCode());

    // The only file, the one Setting.dat names, without LangCode.
    folder.Write("Languages\\English.ini", "[LANG_INFO]\r\nLanguage=English\r\n");
    // A file without LangCode is an error, where no file at all was accepted a few lines above.
    EXPECT_FALSE(app->InitLanguage());
    EXPECT_EQ(kMsgLanguageFiles, app->GetError());

    WriteLanguage("English.ini", "English", 1033);
    ASSERT_TRUE(app->InitLanguage());
    EXPECT_EQ(1033, app->GetLanguageCode());
    // Setting.dat holds the bare file name, and the application gives back the full path in the
    // Languages folder.
    EXPECT_STREQ((folder / "Languages\\English.ini").c_str(), app->GetLanguageFile());
}

// The choice has to reach both Setting.dat and memory. When the file cannot take it, the language
// in memory stays the earlier one.
TEST_F(AppTest, SetLanguageWritesIdAndRollsBack) {
    LanguageEntry german = {1031, "German", "Deutsch.ini"};
    ASSERT_TRUE(app->SetLanguage(german));
    EXPECT_EQ(1031, app->GetLanguageCode());
    CString id, file;
    ASSERT_TRUE(app->GetSetting("Language", "ID", id));
    ASSERT_TRUE(app->GetSetting("Language", "File", file));
    EXPECT_STREQ("1031", id);
    EXPECT_STREQ("Deutsch.ini", file);
    // Without the current entries nothing changes.
    folder.Write("Setting.dat", "[Language]\r\nFile=English.ini\r\n");
    LanguageEntry french = {1036, "French", "Francais.ini"};
    EXPECT_FALSE(app->SetLanguage(french));
    EXPECT_EQ(1031, app->GetLanguageCode());
}

// Where a row is found, its id is 33000 plus the language code: 0x0409 is 1033 and gives 34033,
// 0x0C0C is 3084 and gives 36084. The index is the row's place in the application's table.
TEST(AppLanguageMenu, MenuIdTable) {
    struct Case {
        uint16_t code;
        const char* name;
        int id;
        int index;
    } cases[] = {
        {0x0409, "", 34033, 7},       {0x0409, "English", 34033, 7},
        {0x0409, "Englisch", 0, -1},  {0x0C0C, "French(Canada)", 36084, 30},
        {0x0401, "Arabic", 34025, 0}, {0x0403, "", 0, -1},
    };
    for (const Case& c : cases) {
        int index = -1;
        EXPECT_EQ(c.id, CTollvaneApp::GetLanguageMenuId(index, c.code, c.name)) << c.code << " " << c.name;
        EXPECT_EQ(c.index, index) << c.code << " " << c.name;
    }
}

// Setting.dat names a skin by title and file. The test follows that choice through loading,
// through three settings that do not lead to a complete skin file, and through saving an empty
// one.
TEST_F(AppTest, SkinLoadAndSave) {
    folder.MakeDir("Skins\\Blue");
    folder.Write("Skins\\Blue\\Blue.ini", "[SKIN_INFO]\r\nTitle=Blue Sky\r\nAuthor=Me\r\nVersion=1.0\r\n");
    // The file name differs from the one on disk in case. It is still found, and the path checked
    // below has the spelling of the disk.
    folder.Write("Setting.dat", "[Skin]\r\nName=Blue Sky\r\nFile=blue.INI\r\n");
    ASSERT_TRUE(app->LoadSkin());
    SkinInfo skin;
    app->GetSkinInfo(skin);
    EXPECT_STREQ("Blue Sky", skin.title);
    EXPECT_STREQ("Me", skin.author);
    EXPECT_STREQ((folder / "Skins\\Blue\\Blue.ini").c_str(), app->GetSkinPath());

    folder.Write("Skins\\Blue\\Blue.ini", "[SKIN_INFO]\r\nAuthor=Me\r\n");
    EXPECT_FALSE(app->LoadSkin()) << "a skin without Title";
    folder.Write("Setting.dat", "[Skin]\r\nName=Gone\r\nFile=gone.ini\r\n");
    EXPECT_FALSE(app->LoadSkin());
    // The name NoSkin is a choice of its own: loading succeeds although the file beside it does
    // not exist, where "Gone" failed.
    folder.Write("Setting.dat", "[Skin]\r\nName=NoSkin\r\nFile=gone.ini\r\n");
    EXPECT_TRUE(app->LoadSkin());

    SkinInfo none = {};
    ASSERT_TRUE(app->SaveSkin(none));
    // Prefilled with "x", and read with "?" as the default: an empty result then means that the
    // key is there with an empty value, as a missing key would give "?".
    char name[16] = "x", file[16] = "x";
    ::GetPrivateProfileStringA("Skin", "Name", "?", name, sizeof(name), (folder / "Setting.dat").c_str());
    ::GetPrivateProfileStringA("Skin", "File", "?", file, sizeof(file), (folder / "Setting.dat").c_str());
    EXPECT_STREQ("", name);
    EXPECT_STREQ("", file);
    EXPECT_STREQ("", app->GetSkinPath());
}

// ---------------------------------------------------------------------------
// Registry preferences

std::string ReadValue(const std::string& keyPath, const char* name, DWORD* type = nullptr) {
    HKEY key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    char data[512] = {};
    // One byte is held back because registry strings may be stored without a terminator; the
    // zeroed last byte then ends the text.
    DWORD size = sizeof(data) - 1, t = 0;
    LONG rc = ::RegQueryValueExA(key, name, nullptr, &t, reinterpret_cast<BYTE*>(data), &size);
    ::RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return "<none>";
    if (type) *type = t;
    if (t == REG_DWORD) return std::to_string(*reinterpret_cast<DWORD*>(data));
    return data;
}

const char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The request procedure is a plain function with no context argument, so the tests pass it its
// answer and count its calls through these globals.
int g_requests = 0;
Preferences g_answer;
BOOL g_answerOk = FALSE;
BOOL AnswerRequest(Preferences& prefs) {
    ++g_requests;
    // The answer is filled in even when the result is FALSE. The Cancel case depends on this, to
    // show that the refused values are not stored.
    prefs = g_answer;
    return g_answerOk;
}

// With no registry key the application asks for the preferences once, stores the answer with the
// folder and the colors, and does not ask again.
TEST_F(AppTest, RegistryFirstRunTable) {
    const std::string identity = app->GetIdentityKeyPath().operator LPCSTR();
    struct Case {
        const char* name;
        BOOL ok;
        // Not in the order of flags below: the third member is stored as Autorun, the second flag.
        // In the second case it is the one that is TRUE, and flags reads 0, 1, 0, 0.
        Preferences answer;
        const char* flags[4];  // AlwaysOntop, Autorun, AutoStart, ShortCut as stored
        bool run;
    } cases[] = {
        {"OK", TRUE, {TRUE, TRUE, FALSE, TRUE}, {"1", "0", "1", "1"}, true},
        {"OK without start", TRUE, {FALSE, FALSE, TRUE, FALSE}, {"0", "1", "0", "0"}, false},
        {"Cancel", FALSE, {TRUE, TRUE, TRUE, TRUE}, {"0", "0", "0", "0"}, false},
    };
    CTollvaneApp::SetPreferenceRequest(AnswerRequest);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes each case a first run; otherwise the values of the case before would be read and
        // no request made.
        DeleteRegistry();
        g_requests = 0;
        g_answer = c.answer;
        g_answerOk = c.ok;
        ASSERT_TRUE(app->ReadRegistryPreferences()) << app->GetError();
        EXPECT_EQ(1, g_requests);
        const char* names[] = {"AlwaysOntop", "Autorun", "AutoStart", "ShortCut"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.flags[i], ReadValue(identity, names[i])) << names[i];
        EXPECT_EQ(folder.Dir(), ReadValue(identity, "Install_Dir"));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(std::to_string(CTollvaneApp::kDefaultDiskColors[i]),
                      ReadValue(identity, ("Disk" + std::to_string(i) + "_Color").c_str()));
        // The entry that starts the program with Windows follows the answer: the full program path
        // when it is on, and no value at all when it is off.
        EXPECT_EQ(c.run ? folder / "Tollvane.exe" : "<none>", ReadValue(kRun, kTestAppName));

        // The second pass asks nothing and reads what the first wrote.
        ASSERT_TRUE(app->ReadRegistryPreferences());
        EXPECT_EQ(1, g_requests);
    }
}

// Changes stored values behind the application's back and reads them again, then checks what
// saving writes and that it does not create a missing key.
TEST_F(AppTest, RegistryValuesAndSaving) {
    const std::string identity = app->GetIdentityKeyPath().operator LPCSTR();
    // Creates the key and its values, which the test then opens and edits.
    ASSERT_TRUE(app->ReadRegistryPreferences());
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, identity.c_str(), 0, KEY_ALL_ACCESS, &key));
    ::RegSetValueExA(key, "AlwaysOntop", 0, REG_SZ, reinterpret_cast<const BYTE*>("7"), 2);
    ::RegSetValueExA(key, "Autorun", 0, REG_SZ, reinterpret_cast<const BYTE*>("on"), 3);
    // A Windows color has blue in its third byte, so this is pure blue.
    DWORD blue = 0xFF0000;
    for (int i = 0; i < 8; ++i) {
        std::string name = "Disk" + std::to_string(i) + "_Color";
        ::RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&blue), 4);
    }
    ::RegDeleteValueA(key, "Disk3_Color");
    ::RegCloseKey(key);
    // Puts the colors in memory at their defaults first. Seven must then turn blue from the
    // registry, while the deleted Disk3_Color has to keep its default.
    memcpy(app->GetDiskColors(), CTollvaneApp::kDefaultDiskColors, sizeof(CTollvaneApp::kDefaultDiskColors));
    ASSERT_TRUE(app->ReadRegistryPreferences());
    BOOL start, top, autorun, shortcut;
    app->GetPreferences(start, top, autorun, shortcut);
    // Switches are stored as text and read as numbers: "7" is not zero and counts as on, "on" has
    // no digits and counts as off.
    EXPECT_TRUE(top) << "\"7\" is on";
    EXPECT_FALSE(autorun) << "\"on\" is off";
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(i == 3 ? CTollvaneApp::kDefaultDiskColors[3] : blue, app->GetDiskColors()[i]) << i;

    ASSERT_TRUE(app->SavePreferences(TRUE, FALSE, TRUE, FALSE));
    EXPECT_EQ(folder / "Tollvane.exe", ReadValue(kRun, kTestAppName));
    EXPECT_EQ("1", ReadValue(identity, "AutoStart"));
    // Only the first argument differs from the save above, so it is the start switch that removes
    // the Run value.
    ASSERT_TRUE(app->SavePreferences(FALSE, FALSE, TRUE, FALSE));
    EXPECT_EQ("<none>", ReadValue(kRun, kTestAppName));

    // Without the identity subkey nothing is created.
    DeleteRegistry();
    EXPECT_FALSE(app->SaveDiskColors());
    EXPECT_EQ("<no key>", ReadValue(identity, "Disk0_Color"));
}

// A registry that refuses the value named here.
std::string g_refusedValue;
LONG WINAPI RefusingWriter(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
    // A value can have no name, and the null test keeps that from being compared with a string.
    // Other values go through to the real registry, so a save can fail halfway.
    if (name && g_refusedValue == name) return ERROR_ACCESS_DENIED;
    return ::RegSetValueExA(key, name, reserved, type, data, size);
}

// A save that fails stores nothing, changes nothing in memory and records one
// id, whichever step fails; the stored values are those of before.
TEST_F(AppTest, FailedSaveChangesNeitherRegistryNorMemory) {
    const std::string identity = app->GetIdentityKeyPath().operator LPCSTR();
    ASSERT_TRUE(app->ReadRegistryPreferences());
    // Everything is stored as off, while the failing saves ask for everything on, so one leftover
    // change shows as a 1.
    ASSERT_TRUE(app->SavePreferences(FALSE, FALSE, FALSE, FALSE));
    const char* names[] = {"AlwaysOntop", "Autorun", "AutoStart", "ShortCut"};
    // "<open>" is no value's name and the writer refuses nothing for it; deleting the key makes
    // that save fail. It has to come last, because the cases before it need the key.
    for (const char* refused : {"Autorun", "ShortCut", "<open>"}) {
        SCOPED_TRACE(refused);
        // Clears the error of the previous case, so the id checked below was recorded by this
        // save.
        app->SetError(0);
        g_refusedValue = refused;
        CTollvaneApp::SetRegistryWriter(RefusingWriter);
        // The last case: no key to open at all.
        if (g_refusedValue == "<open>") DeleteRegistry();
        EXPECT_FALSE(app->SavePreferences(TRUE, TRUE, TRUE, TRUE));
        // The real writer is put back before the first check, so the replacement does not outlast
        // the save it is meant for.
        CTollvaneApp::SetRegistryWriter(nullptr);
        EXPECT_EQ(kMsgRegistryWrite, app->GetError());
        // Starts as on, so a flag that GetPreferences leaves untouched fails the check.
        BOOL flags[4] = {TRUE, TRUE, TRUE, TRUE};
        // GetPreferences gives start, top, autorun and shortcut; the indexes sort them into the
        // order of names.
        app->GetPreferences(flags[2], flags[0], flags[1], flags[3]);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FALSE(flags[i]) << names[i] << " changed in memory";
            // With the key deleted there are no stored values to compare, so that case checks
            // memory and the Run entry alone.
            if (g_refusedValue != "<open>") {
                EXPECT_EQ("0", ReadValue(identity, names[i])) << names[i];
            }
        }
        EXPECT_EQ("<none>", ReadValue(kRun, kTestAppName));
    }
}

}  // namespace
