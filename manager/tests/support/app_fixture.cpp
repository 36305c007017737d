/*
 * Builds and removes the scratch surroundings of a CTollvaneApp under test: a folder below the
 * temp path, the settings text written into it and the registry entries under the test identity.
 * AppTest::SetUp fills the folder, has MakeTestApp point the program path and settings path into
 * it, then reroutes message boxes and clears the registry; TearDown undoes the process-wide parts.
 * The folder is a fixture member, so its files outlive TearDown and go with the fixture object.
 */
#include "app_fixture.h"

#include <shlwapi.h>

#include <cstdio>

const char kTestVendor[] = "TSTVEND";
const char kTestProduct[] = "TSTPRODUCT";
const char kTestAppName[] = "TollvaneTest";
const char kTestSettings[] =
    "[App_Info]\r\nAppName=TollvaneTest\r\nCopyright=Notice\r\n"
    "[Language]\r\nID=1033\r\nFile=English.ini\r\n"
    "[Skin]\r\nName=\r\nFile=\r\n"
    "[Security_File]\r\nCount=1\r\nValue0=Kestrune.exe\r\n"
    "[Booting_File]\r\nType=1\r\nPath=Boot\r\n";

namespace {
// The path must end in a backslash, because the wildcard and the child names are appended
// directly. Children go first, since RemoveDirectoryA refuses a folder that still has entries; a
// missing folder passes through harmlessly.
void DeleteTree(const std::string& dir) {
    WIN32_FIND_DATAA found;
    HANDLE h = ::FindFirstFileA((dir + "*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            // Following "." would recurse into the same folder without end, and ".." would climb
            // out and delete the parent's contents.
            if (name == "." || name == "..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteTree(dir + name + "\\");
            else
                ::DeleteFileA((dir + name).c_str());
        } while (::FindNextFileA(h, &found));
        ::FindClose(h);
    }
    ::RemoveDirectoryA(dir.c_str());
}
}  // namespace

ScratchProgramFolder::ScratchProgramFolder() {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    static int serial = 0;
    char name[MAX_PATH];
    // The process id keeps parallel runs apart and the serial separates folders within one run:
    // process 1234 gets qvmgr-1234-1, then qvmgr-1234-2.
    sprintf(name, "%sqvmgr-%lu-%d\\", temp, ::GetCurrentProcessId(), ++serial);
    dir_ = name;
    // Process ids are reused, so a folder left by an earlier run may carry this name; it is
    // emptied first.
    DeleteTree(dir_);
    ::CreateDirectoryA(dir_.c_str(), nullptr);
}

ScratchProgramFolder::~ScratchProgramFolder() {
    DeleteTree(dir_);
}

void ScratchProgramFolder::Write(const std::string& relative, const std::string& text) const {
    // Binary mode keeps the CR LF pairs in the text as given. The parent folder must already
    // exist, or the open fails.
    FILE* f = fopen((dir_ + relative).c_str(), "wb");
    ASSERT_NE(nullptr, f) << relative;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

void ScratchProgramFolder::MakeDir(const std::string& relative) const {
    ::CreateDirectoryA((dir_ + relative).c_str(), nullptr);
}

void ScratchProgramFolder::Remove(const std::string& relative) const {
    ::DeleteFileA((dir_ + relative).c_str());
}

std::unique_ptr<CTollvaneApp> MakeTestApp(const ScratchProgramFolder& folder) {
    SetProgramPath((folder / "Tollvane.exe").c_str());
    std::unique_ptr<CTollvaneApp> app(new CTollvaneApp);
    app->m_pszExeName = "Tollvane";
    app->m_pszAppName = kTestAppName;
    app->SetSettingsPath((folder / "Setting.dat").c_str());
    AppSettings& s = app->Settings();
    // lstrcpyA checks no lengths, so the test names must fit these fields.
    lstrcpyA(s.appName, kTestAppName);
    lstrcpyA(s.vendorId, kTestVendor);
    lstrcpyA(s.productId, kTestProduct);
    memcpy(s.diskColors, CTollvaneApp::kDefaultDiskColors, sizeof(s.diskColors));
    return app;
}

void AppTest::SetUp() {
    folder.Write("Setting.dat", kTestSettings);
    folder.MakeDir("Languages");
    folder.MakeDir("Skins");
    folder.MakeDir("Boot");
    app = MakeTestApp(folder);
    AfxSetMessageBoxProc(&qvtest::MessageBoxRecorder::Proc);
    // Also run before the test, in case an earlier run ended before its TearDown.
    DeleteRegistry();
}

void AppTest::TearDown() {
    DeleteRegistry();
    AfxSetMessageBoxProc(nullptr);
    app.reset();
    SetProgramPath("");
    CTollvaneApp::SetPreferenceRequest(nullptr);
}

void AppTest::WriteLanguage(const std::string& file, const std::string& name, int code,
                            const std::string& extra) {
    folder.Write("Languages\\" + file,
                 "[LANG_INFO]\r\nLanguage=" + name + "\r\nLangCode=" + std::to_string(code) + "\r\n" + extra);
}

void AppTest::DeleteRegistry() {
    // With the test identity the last key part is TSTVEND_TSTPRODUCT, and it is deleted with its
    // whole subtree.
    std::string key = std::string(CTollvaneApp::GetBaseKeyPath()) + "\\" + kTestVendor + "_" + kTestProduct;
    ::SHDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    // The shared keys above it go only when nothing else lives there.
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, CTollvaneApp::GetBaseKeyPath());
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Wendarcore");
    HKEY run;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                        KEY_ALL_ACCESS, &run) == ERROR_SUCCESS) {
        ::RegDeleteValueA(run, kTestAppName);
        ::RegCloseKey(run);
    }
}
