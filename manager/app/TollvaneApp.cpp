#include "TollvaneApp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DeviceManager.h"
#include "ExeTrailer.h"
#include "Messages.h"
#include "ProgramPath.h"
#include "resource.h"

const COLORREF CTollvaneApp::kDefaultDiskColors[8] = {0x00FF00, 0x009300, 0x005500, 0x404000,
                                                      0x008B8B, 0x5BADFF, 0x00D7FF, 0x00FFFF};
const char CTollvaneApp::kSystemBootFolder[] = "\\COMMAND\\EBD\\";

namespace {

CTollvaneApp* g_instance = nullptr;

BOOL CancelPreferenceRequest(Preferences&) {
    return FALSE;
}
CTollvaneApp::PreferenceRequest g_preferenceRequest = CancelPreferenceRequest;

void RecordTrailerError(int messageId) {
    if (g_instance) g_instance->SetError(messageId);
}

// The format template holds this many security files of MAX_PATH characters.
const int kMaxCopyFiles = 32;

bool FileExists(LPCSTR path, DWORD* size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    if (size) *size = data.nFileSizeLow;
    return true;
}

const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
CTollvaneApp::RegistryWriter g_registryWriter = ::RegSetValueExA;
const char* const kFlagNames[] = {"AlwaysOntop", "Autorun", "AutoStart", "ShortCut"};

}  // namespace

CTollvaneApp::CTollvaneApp() : CWinApp(nullptr) {
    memset(&settings, 0, sizeof(settings));
    memset(&skin, 0, sizeof(skin));
    g_instance = this;
    SetTrailerErrorSink(RecordTrailerError);
}

CTollvaneApp::~CTollvaneApp() {
    ReleaseInstanceMutex();
    if (g_instance == this) {
        g_instance = nullptr;
        SetTrailerErrorSink(nullptr);
    }
}

CTollvaneApp* CTollvaneApp::GetInstance() {
    return g_instance;
}

void CTollvaneApp::SetPreferenceRequest(PreferenceRequest request) {
    g_preferenceRequest = request ? request : CancelPreferenceRequest;
}

void CTollvaneApp::SetRegistryWriter(RegistryWriter writer) {
    g_registryWriter = writer ? writer : ::RegSetValueExA;
}

// ---------------------------------------------------------------------------
// Application state

BOOL CTollvaneApp::GetProgramDir(char* buffer) {
    const CString dir = GetProgramDirectory();
    if (dir.IsEmpty() || dir.GetLength() > MAX_PATH) return FALSE;
    lstrcpynA(buffer, dir, MAX_PATH + 1);
    return TRUE;
}

BOOL CTollvaneApp::SetError(int messageId) {
    lastMessageId = messageId;
    return FALSE;
}

BOOL CTollvaneApp::ReleaseInstanceMutex() {
    if (instanceMutex) {
        ::ReleaseMutex(instanceMutex);
        ::CloseHandle(instanceMutex);
        instanceMutex = nullptr;
    }
    return TRUE;
}

BOOL CTollvaneApp::GetOSVersion(int& out) {
    OSVERSIONINFOEXA info = {};
    info.dwOSVersionInfoSize = 156;
    static_assert(sizeof(OSVERSIONINFOEXA) == 156 && sizeof(OSVERSIONINFOA) == 148, "version records");
    BOOL ok = ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info));
    if (!ok) {
        info.dwOSVersionInfoSize = 148;
        ok = ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info));
    }
    if (ok && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        out = 98;
        return TRUE;
    }
    if (ok && info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        out = 2000;
        return TRUE;
    }
    ShowMessage(kMsgUnknownPlatform, 0, MB_OK | MB_ICONHAND);
    out = -1;
    return FALSE;
}

int CTollvaneApp::MakeTimeStamp(char* buffer) {
    return CDeviceManager::MakeTimeStamp(buffer);
}

BOOL CTollvaneApp::ReadTrailer() {
    TrailerSettings trailer = {};
    CString path = GetProgramDirectory() + m_pszExeName + ".exe";
    if (!ReadExeTrailer(path, trailer)) return FALSE;
    lstrcpynA(settings.vendorId, trailer.vendorId, sizeof(settings.vendorId));
    lstrcpynA(settings.productId, trailer.productId, sizeof(settings.productId));
    settings.alwaysOnTop = trailer.alwaysOnTop;
    settings.shortCut = trailer.shortCut;
    settings.autorun = trailer.autorun;
    settings.autoStart = trailer.autoStart;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Settings file

BOOL CTollvaneApp::GetSetting(LPCSTR section, LPCSTR key, CString& out) {
    char value[100] = {};
    ::GetPrivateProfileStringA(section, key, "", value, sizeof(value), settingsPath);
    if (!value[0]) return SetError(kMsgSettingRead);
    out = value;
    return TRUE;
}

BOOL CTollvaneApp::PutSetting(LPCSTR section, LPCSTR key, LPCSTR value) {
    if (!::WritePrivateProfileStringA(section, key, value, settingsPath)) return SetError(kMsgSettingWrite);
    return TRUE;
}

BOOL CTollvaneApp::GetCopyFileList(int kind, int bootVariant, CopyFileList& list, CString* folder) {
    list.paths.clear();
    list.sizes.clear();
    list.count = 0;
    CString bootSection(MAKEINTRESOURCEA(IDS_BOOTING_FILE_SECTION));
    CString securitySection(MAKEINTRESOURCEA(IDS_SECURITY_FILE_SECTION));
    if (kind == CopyFileList::kBoot) {
        if (bootVariant == 255) {
            list.kind = CopyFileList::kBoot;
            return TRUE;
        }
        if (bootVariant != 0 && bootVariant != 1) return TRUE;
        CString type, path, dir;
        if (!GetSetting(bootSection, "Type", type)) return SetError(kMsgSettingsData);
        if (atoi(type) != 0) {
            if (!GetSetting(bootSection, "Path", path)) return SetError(kMsgSettingsData);
            dir = GetProgramDirectory() + path + "\\";
        } else {
            char windows[MAX_PATH] = {};
            ::GetWindowsDirectoryA(windows, sizeof(windows));
            dir = CString(windows) + kSystemBootFolder;
        }
        if (folder) *folder = dir;
        WIN32_FIND_DATAA found;
        HANDLE search = ::FindFirstFileA(dir + "*.*", &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
                list.paths.push_back(dir + found.cFileName);
                list.sizes.push_back(found.nFileSizeLow);
            } while (::FindNextFileA(search, &found));
            ::FindClose(search);
        }
        list.kind = CopyFileList::kBoot;
        list.count = static_cast<int>(list.paths.size());
        return TRUE;
    }

    CString countText;
    if (!GetSetting(securitySection, "Count", countText)) return SetError(kMsgSettingsData);
    int count = atoi(countText);
    if (count <= 0) return SetError(kMsgSecurityFileZero);
    // The zone's file-system options hold 32 files: more would be cut off silently.
    if (count > kMaxCopyFiles) return SetError(kMsgSettingsData);
    std::vector<CString> gathered;
    for (int i = 0; i < count; ++i) {
        CString key, value;
        key.Format("Value%d", i);
        if (GetSetting(securitySection, key, value)) gathered.push_back(GetProgramDirectory() + value);
    }
    if (gathered.empty()) {
        // The question names the condition itself: nothing to copy into the zone.
        if (ShowMessage(kMsgSecurityFileMissing, 0, MB_OKCANCEL | MB_ICONHAND) == IDCANCEL)
            return SetError(kMsgSecurityFileMissing);
    }
    for (const CString& path : gathered) {
        DWORD size = 0;
        // A path that does not fit the zone options' slots would be cut to another file.
        if (path.GetLength() >= MAX_PATH || !FileExists(path, &size)) {
            list.paths.clear();
            list.sizes.clear();
            return SetError(kMsgSecurityFileMissing);
        }
        list.paths.push_back(path);
        list.sizes.push_back(size);
    }
    list.kind = CopyFileList::kSecurity;
    list.count = static_cast<int>(list.paths.size());
    return TRUE;
}

// ---------------------------------------------------------------------------
// Registry preferences

CString CTollvaneApp::GetBaseKeyPath() {
    CString path;
    path.Format("%s\\%s", "Software", "Wendarcore\\Tollvane 2.0");
    return path;
}

CString CTollvaneApp::GetIdentityKeyPath() const {
    CString path;
    path.Format("%s\\%s_%s", static_cast<LPCSTR>(GetBaseKeyPath()), settings.vendorId, settings.productId);
    return path;
}

BOOL CTollvaneApp::CreateRegistryKey(HKEY root, LPCSTR parentPath, LPCSTR childName) {
    HKEY parent = nullptr, child = nullptr;
    if (::RegOpenKeyExA(root, parentPath, 0, KEY_ALL_ACCESS, &parent) != ERROR_SUCCESS)
        return SetError(kMsgRegistryOpen);
    if (::RegCreateKeyExA(parent, childName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr) !=
        ERROR_SUCCESS) {
        ::RegCloseKey(parent);
        return SetError(kMsgRegistryCreate);
    }
    ::RegCloseKey(child);
    ::RegCloseKey(parent);
    return TRUE;
}

BOOL CTollvaneApp::WriteRegString(HKEY key, LPCSTR name, LPCSTR value) {
    if (g_registryWriter(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                         static_cast<DWORD>(strlen(value) + 1)) != ERROR_SUCCESS)
        return SetError(kMsgRegistryWrite);
    return TRUE;
}

BOOL CTollvaneApp::WriteRegDword(HKEY key, LPCSTR name, DWORD value) {
    if (g_registryWriter(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) !=
        ERROR_SUCCESS)
        return SetError(kMsgRegistryWrite);
    return TRUE;
}

// A present flag value sets the flag (on when its text is a nonzero number);
// a missing one is written from the flag.
BOOL CTollvaneApp::ReadFlag(HKEY key, LPCSTR name, uint8_t& flag) {
    char text[260] = {};
    DWORD size = sizeof(text) - 1, type = 0;
    if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
        ERROR_SUCCESS) {
        flag = atoi(text) != 0 ? 1 : 0;
        return TRUE;
    }
    char value[16];
    sprintf(value, "%d", flag);
    return WriteRegString(key, name, value);
}

// The Run value exists exactly while AutoStart is on. A Run key that cannot be
// opened is left alone.
BOOL CTollvaneApp::WriteRunValue(BOOL autoStart) {
    HKEY run = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_ALL_ACCESS, &run) != ERROR_SUCCESS) return TRUE;
    BOOL ok = TRUE;
    if (autoStart) {
        ok = WriteRegString(run, settings.appName, GetProgramPath());
    } else {
        ::RegDeleteValueA(run, settings.appName);
    }
    ::RegCloseKey(run);
    return ok;
}

BOOL CTollvaneApp::ReadRegistryPreferences() {
    for (;;) {
        HKEY base = nullptr, identity = nullptr;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, GetBaseKeyPath(), 0, KEY_ALL_ACCESS, &base) !=
            ERROR_SUCCESS) {
            if (!CreateRegistryKey(HKEY_LOCAL_MACHINE, "Software", "Wendarcore\\Tollvane 2.0")) return FALSE;
            continue;
        }
        CString identityName;
        identityName.Format("%s_%s", settings.vendorId, settings.productId);
        if (::RegOpenKeyExA(base, identityName, 0, KEY_ALL_ACCESS, &identity) != ERROR_SUCCESS) {
            ::RegCloseKey(base);
            if (!CreateRegistryKey(HKEY_LOCAL_MACHINE, GetBaseKeyPath(), identityName)) return FALSE;
            Preferences prefs = {settings.autoStart, settings.alwaysOnTop, settings.autorun,
                                 settings.shortCut};
            if (g_preferenceRequest(prefs)) {
                settings.alwaysOnTop = prefs.alwaysOnTop ? 1 : 0;
                settings.autorun = prefs.autorun ? 1 : 0;
                settings.autoStart = prefs.autoStart ? 1 : 0;
                settings.shortCut = prefs.shortCut ? 1 : 0;
            } else {
                settings.alwaysOnTop = settings.autorun = settings.autoStart = settings.shortCut = 0;
            }
            continue;
        }

        BOOL ok = TRUE;
        char value[MAX_PATH + 1];
        DWORD size = sizeof(value) - 1;
        if (::RegQueryValueExA(identity, "Install_Dir", nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                               &size) != ERROR_SUCCESS)
            ok = WriteRegString(identity, "Install_Dir", GetProgramDirectory());
        ok = ok && ReadFlag(identity, "AlwaysOntop", settings.alwaysOnTop);
        ok = ok && ReadFlag(identity, "Autorun", settings.autorun);
        ok = ok && ReadFlag(identity, "AutoStart", settings.autoStart);
        ok = ok && WriteRunValue(settings.autoStart);
        ok = ok && ReadFlag(identity, "ShortCut", settings.shortCut);
        for (int i = 0; ok && i < 8; ++i) {
            char name[16];
            sprintf(name, "Disk%d_Color", i);
            DWORD color = 0, colorSize = sizeof(color);
            if (::RegQueryValueExA(identity, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&color),
                                   &colorSize) == ERROR_SUCCESS)
                settings.diskColors[i] = color;
            else
                ok = WriteRegDword(identity, name, settings.diskColors[i]);
        }
        ::RegCloseKey(identity);
        ::RegCloseKey(base);
        return ok;
    }
}

BOOL CTollvaneApp::GetPreferences(BOOL& autoStart, BOOL& alwaysOnTop, BOOL& autorun, BOOL& shortCut) const {
    autoStart = settings.autoStart;
    alwaysOnTop = settings.alwaysOnTop;
    autorun = settings.autorun;
    shortCut = settings.shortCut;
    return TRUE;
}

BOOL CTollvaneApp::WritePreferenceValues(HKEY identity, const Preferences& prefs) {
    char value[MAX_PATH + 1];
    DWORD size = sizeof(value) - 1;
    if (::RegQueryValueExA(identity, "Install_Dir", nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                           &size) != ERROR_SUCCESS &&
        !WriteRegString(identity, "Install_Dir", GetProgramDirectory()))
        return FALSE;
    const BOOL flags[] = {prefs.alwaysOnTop, prefs.autorun, prefs.autoStart};
    for (int i = 0; i < 3; ++i) {
        sprintf(value, "%d", flags[i] ? 1 : 0);
        if (!WriteRegString(identity, kFlagNames[i], value)) return FALSE;
    }
    if (!WriteRunValue(prefs.autoStart)) return FALSE;
    sprintf(value, "%d", prefs.shortCut ? 1 : 0);
    return WriteRegString(identity, "ShortCut", value);
}

// The registry first, then the flags in memory: a failure leaves both as they
// were (the values written so far are put back) and records kMsgRegistryWrite.
BOOL CTollvaneApp::SavePreferences(BOOL autoStart, BOOL alwaysOnTop, BOOL autorun, BOOL shortCut) {
    const Preferences wanted = {autoStart ? 1 : 0, alwaysOnTop ? 1 : 0, autorun ? 1 : 0, shortCut ? 1 : 0};
    const Preferences stored = {settings.autoStart, settings.alwaysOnTop, settings.autorun,
                                settings.shortCut};
    HKEY identity = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, GetIdentityKeyPath(), 0, KEY_ALL_ACCESS, &identity) !=
        ERROR_SUCCESS)
        return SetError(kMsgRegistryWrite);
    const BOOL ok = WritePreferenceValues(identity, wanted);
    if (!ok) WritePreferenceValues(identity, stored);
    ::RegCloseKey(identity);
    if (!ok) return SetError(kMsgRegistryWrite);
    settings.autoStart = static_cast<uint8_t>(wanted.autoStart);
    settings.alwaysOnTop = static_cast<uint8_t>(wanted.alwaysOnTop);
    settings.autorun = static_cast<uint8_t>(wanted.autorun);
    settings.shortCut = static_cast<uint8_t>(wanted.shortCut);
    return TRUE;
}

BOOL CTollvaneApp::SaveDiskColors() {
    HKEY identity = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, GetIdentityKeyPath(), 0, KEY_ALL_ACCESS, &identity) !=
        ERROR_SUCCESS)
        return FALSE;
    BOOL ok = TRUE;
    for (int i = 0; ok && i < 8; ++i) {
        char name[16];
        sprintf(name, "Disk%d_Color", i);
        ok = WriteRegDword(identity, name, settings.diskColors[i]);
    }
    ::RegCloseKey(identity);
    return ok;
}

// ---------------------------------------------------------------------------
// Message boxes

namespace {

// A text the user would see nothing of: empty, or only line breaks and blanks.
bool ShowsNothing(const CString& text) {
    for (int i = 0; i < text.GetLength(); ++i) {
        const char ch = text[i];
        if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n') return false;
    }
    return true;
}

// One part of a box as shown: line breaks expanded, at most 255 characters.
CString ShownPart(LPCSTR text) {
    CString shown;
    CTollvaneApp::ExpandLineBreaks(shown, text);
    if (shown.GetLength() > 255) shown = shown.Left(255);
    return shown;
}

}  // namespace

// The language file's text; when it has none that shows, the English text the
// program carries; "" for an id the program does not know either.
CString CTollvaneApp::GetMessageText(unsigned id) {
    CString text;
    if (id >= kFirstMessageId && id <= kLastMessageId) {
        CString key;
        key.Format("%u", id);
        text = languageFiles.GetText(languageCode, "MESSAGE", key);
        if (ShowsNothing(ShownPart(text)) && !text.LoadString(id)) text.Empty();
        return text;
    }
    text.Format("(0x%x)", id);
    return text;
}

void CTollvaneApp::ExpandLineBreaks(CString& destination, LPCSTR source) {
    destination.Empty();
    const char* rest = source;
    while (const char* pair = strstr(rest, "\\n")) {
        destination += CString(rest, static_cast<int>(pair - rest));
        destination += '\n';
        rest = pair + 2;
    }
    destination += rest;
}

int CTollvaneApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) {
    IAppFrontEnd* const counting = frontEnd;
    if (counting) counting->EnterModal();
    const int answer = CWinApp::DoMessageBox(lpszPrompt, nType, nIDPrompt);
    if (counting) counting->LeaveModal();
    return answer;
}

int CTollvaneApp::ShowMessage(unsigned idA, unsigned idB, UINT style) {
    CString parts[2];
    const unsigned ids[2] = {idA, idB};
    for (int i = 0; i < 2; ++i) {
        if (ids[i] == 0) continue;
        parts[i] = ShownPart(GetMessageText(ids[i]));
        if (ShowsNothing(parts[i])) parts[i].Format("0x%x", ids[i]);
    }
    return AfxMessageBox(parts[0] + " " + parts[1], style);
}

// ---------------------------------------------------------------------------
// Language and skin

BOOL CTollvaneApp::GetLanguageDir(char* buffer) {
    if (!buffer) return SetError(kMsgRegistryWrite);
    CString dir;
    if (!GetLanguageDir(dir)) return FALSE;
    lstrcpynA(buffer, dir, MAX_PATH + 1);
    return TRUE;
}

BOOL CTollvaneApp::GetLanguageDir(CString& dir) {
    CString program = GetProgramDirectory();
    if (program.IsEmpty()) return FALSE;
    dir.Format("%s%s", static_cast<LPCSTR>(program),
               static_cast<LPCSTR>(CString(MAKEINTRESOURCEA(IDS_LANGUAGE_DIR))));
    // The callers' buffers hold MAX_PATH + 1 bytes.
    return dir.GetLength() <= MAX_PATH;
}

BOOL CTollvaneApp::InitLanguage() {
    CString id, file, dir;
    if (!GetSetting("Language", "Id", id) || !GetSetting("Language", "File", file)) return FALSE;
    if (!GetLanguageDir(dir)) return FALSE;
    uint16_t code = static_cast<uint16_t>(atoi(id));
    if (!FileExists(dir + file, nullptr)) return TRUE;
    const LanguageList* list = languageFiles.Load(dir);
    if (!list || list->count == 0) return SetError(kMsgLanguageFiles);
    for (int i = 0; i < list->count; ++i) {
        if (list->entries[i].wLangCode == code) {
            languageFile = dir + file;
            languageCode = code;
            break;
        }
    }
    return TRUE;
}

BOOL CTollvaneApp::SetLanguage(const LanguageEntry& entry) {
    CString oldId, oldFile, dir;
    if (!GetSetting("Language", "Id", oldId) || !GetSetting("Language", "File", oldFile)) return FALSE;
    CString code;
    code.Format("%d", entry.wLangCode);
    if (PutSetting("Language", "ID", code) && PutSetting("Language", "File", entry.szFileName) &&
        GetLanguageDir(dir)) {
        languageFile = dir + entry.szFileName;
        languageCode = entry.wLangCode;
        return TRUE;
    }
    PutSetting("Language", "ID", oldId);
    PutSetting("Language", "File", oldFile);
    return FALSE;
}

namespace {
// The languages the menus know, by the index of their flag picture.
const uint16_t kMenuLanguageCodes[] = {0x0401, 0x0402, 0x0404, 0x0405, 0x0406, 0x0407, 0x0408, 0x0409,
                                       0x040A, 0x040B, 0x040C, 0x040D, 0x040E, 0x0410, 0x0411, 0x0412,
                                       0x0413, 0x0414, 0x0415, 0x0416, 0x0418, 0x0419, 0x041A, 0x041B,
                                       0x041D, 0x041E, 0x041F, 0x0424, 0x0804, 0x0816, 0x0C0C};
}  // namespace

int CTollvaneApp::GetLanguageMenuId(int& index, uint16_t code, LPCSTR name) {
    const int id = 33000 + code;
    for (int i = 0; i < static_cast<int>(sizeof(kMenuLanguageCodes) / sizeof(kMenuLanguageCodes[0])); ++i) {
        if (kMenuLanguageCodes[i] != code) continue;
        if (name && *name) {
            CString english;
            if (!english.LoadString(id) || english.IsEmpty() || english.Compare(name) != 0) return 0;
        }
        index = i;
        return id;
    }
    return 0;
}

CString CTollvaneApp::GetSkinDir() {
    CString program = GetProgramDirectory();
    if (program.IsEmpty()) {
        SetError(kMsgSkinDir);
        return CString();
    }
    return program + CString(MAKEINTRESOURCEA(IDS_SKIN_DIR));
}

BOOL CTollvaneApp::FindSkinFile(LPCSTR folder, LPCSTR fileName, CString& path) {
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(CString(folder) + "*.*", &found);
    if (search == INVALID_HANDLE_VALUE) return FALSE;
    BOOL result = FALSE;
    do {
        if (strcmp(found.cFileName, ".") == 0 || strcmp(found.cFileName, "..") == 0) continue;
        CString full = CString(folder) + found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (FindSkinFile(full + "\\", fileName, path)) {
                result = TRUE;
                break;
            }
            continue;
        }
        CString name = found.cFileName;
        name.MakeUpper();
        if (name.Compare(fileName) == 0) {
            path = full;
            result = TRUE;
            break;
        }
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return result;
}

BOOL CTollvaneApp::LoadSkin() {
    char name[260] = {}, file[260] = {};
    ::GetPrivateProfileStringA("Skin", "Name", "", name, sizeof(name), settingsPath);
    ::GetPrivateProfileStringA("Skin", "File", "", file, sizeof(file), settingsPath);
    if (!name[0] || strcmp(name, "NoSkin") == 0 || !file[0]) return TRUE;
    CString dir = GetSkinDir();
    if (dir.IsEmpty()) return FALSE;
    CString upper = file, path;
    upper.MakeUpper();
    if (!FindSkinFile(dir, upper, path)) return FALSE;
    SkinInfo loaded = {};
    lstrcpynA(loaded.skinPath, path, sizeof(loaded.skinPath));
    ::GetPrivateProfileStringA("SKIN_INFO", "Title", "", loaded.title, sizeof(loaded.title), path);
    if (!loaded.title[0]) return FALSE;
    ::GetPrivateProfileStringA("SKIN_INFO", "Author", "", loaded.author, sizeof(loaded.author), path);
    ::GetPrivateProfileStringA("SKIN_INFO", "Comment", "", loaded.comment, sizeof(loaded.comment), path);
    ::GetPrivateProfileStringA("SKIN_INFO", "Homepage", "", loaded.homepage, sizeof(loaded.homepage), path);
    ::GetPrivateProfileStringA("SKIN_INFO", "Screenshot", "", loaded.screenshot, sizeof(loaded.screenshot),
                               path);
    ::GetPrivateProfileStringA("SKIN_INFO", "Version", "", loaded.version, sizeof(loaded.version), path);
    skin = loaded;
    return TRUE;
}

BOOL CTollvaneApp::SaveSkin(const SkinInfo& record) {
    char name[_MAX_FNAME] = {}, ext[_MAX_EXT] = {};
    if (record.skinPath[0]) _splitpath(record.skinPath, nullptr, nullptr, name, ext);
    CString file = CString(name) + ext;
    if (!PutSetting("Skin", "Name", record.title) || !PutSetting("Skin", "File", file)) return FALSE;
    skin = record;
    return TRUE;
}

// ---------------------------------------------------------------------------
// The skinned dialogs' services

BOOL CTollvaneApp::ReloadLanguages(const CString& folder, std::vector<LanguageEntry>& entries) {
    entries.clear();
    const LanguageList* list = languageFiles.Load(folder);
    if (!list || list->count == 0) return FALSE;
    entries.assign(list->entries, list->entries + list->count);
    return TRUE;
}

unsigned CTollvaneApp::LoadLanguageList(std::vector<LanguageEntry>& entries) {
    entries.clear();
    CString dir;
    if (!GetLanguageDir(dir)) return kMsgLanguageDir;
    if (ReloadLanguages(dir, entries)) return 0;
    const DWORD attributes = ::GetFileAttributesA(dir);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return kMsgLanguageDir;
    return kMsgNoLanguageFile;
}

CString CTollvaneApp::GetLanguageText(WORD wLangCode, const CString& section, const CString& key) {
    return languageFiles.GetText(wLangCode, section, key);
}

// ---------------------------------------------------------------------------
// The selected disk

BOOL CTollvaneApp::SelectDevice() {
    return deviceManager.SelectDevice(settings.vendorId, settings.productId);
}

BOOL CTollvaneApp::IsDevicePresent() {
    return deviceManager.IsSelectedPresent();
}

BOOL CTollvaneApp::IsAnyDevicePresent() {
    return deviceManager.IsAnyDevicePresent(settings.vendorId, settings.productId);
}

BOOL CTollvaneApp::RefreshByDrive(char letter) {
    return deviceManager.RefreshByDrive(settings.vendorId, settings.productId, letter);
}

CString CTollvaneApp::GetSerialNumber() const {
    SelectedDeviceInfo info;
    deviceManager.GetDeviceInfo(info);
    return info.serial;
}

int CTollvaneApp::GetZoneCount() const {
    SelectedDeviceInfo info;
    deviceManager.GetDeviceInfo(info);
    return info.zones.count;
}

ZoneInfoEntry CTollvaneApp::GetZoneEntry(int zone) const {
    SelectedDeviceInfo info;
    deviceManager.GetDeviceInfo(info);
    ZoneInfoEntry entry = {};
    if (zone >= 0 && zone < QV_MAX_ZONES) entry = info.zones.zones[zone];
    return entry;
}

int CTollvaneApp::GetDeviceModel() const {
    SelectedDeviceInfo info;
    deviceManager.GetDeviceInfo(info);
    char text[5] = {};
    memcpy(text, info.entry.revision, 4);
    const double r = atof(text);
    if (r < 1.0) return 0;
    if (r < 2.0) return 1;
    if (r < 2.3) return 2;
    if (r < 3.0) return 3;
    if (r == 3.0) return 4;
    if (r >= 3.01 && r < 4.0) return 5;
    return 0;
}

// Sizes come from the zone table read at selection; a security or private
// zone counts with its front area. Only zones with a drive of their own -
// normal and security zones - have a place on the zone bar and free space.
BOOL CTollvaneApp::GetDiskSpace(ULONGLONG* pTotal, ULONGLONG* pNormal, ULONGLONG* pSecurity,
                                ULONGLONG* pPrivate, ULONGLONG* pFree, float* pZoneMB) {
    if (!IsDevicePresent()) return SetError(deviceManager.GetError());
    SelectedDeviceInfo info;
    deviceManager.GetDeviceInfo(info);
    ULONGLONG normal = 0, security = 0, privateBytes = 0, freeBytes = 0;
    float running = 0;
    const int count = info.zones.count < QV_MAX_ZONES ? info.zones.count : QV_MAX_ZONES;
    for (int i = 0; i < count; ++i) {
        const ZoneInfoEntry& zone = info.zones.zones[i];
        ULONGLONG value = 0;
        if (zone.type == QV_ZONE_NORMAL) {
            value = zone.size;
            normal += value;
        } else if (zone.type == QV_ZONE_SECURITY) {
            value = static_cast<ULONGLONG>(zone.size) + zone.start;
            security += value;
        } else {
            if (zone.type == QV_ZONE_PRIVATE) privateBytes += static_cast<ULONGLONG>(zone.size) + zone.start;
            continue;
        }
        running += static_cast<float>(value) / 1024 / 1024;
        if (pZoneMB) pZoneMB[i] = running;
        // A zone without a letter has no drive: "%c:" of a zero would name the current one.
        const char letter = info.entry.driveLetters[i];
        if (!letter) continue;
        char drive[3] = {letter, ':', 0};
        ULARGE_INTEGER available = {}, total = {}, totalFree = {};
        if (::GetDiskFreeSpaceExA(drive, &available, &total, &totalFree)) freeBytes += available.QuadPart;
    }
    if (pTotal) *pTotal = normal + security + privateBytes;
    if (pNormal) *pNormal = normal;
    if (pSecurity) *pSecurity = security;
    if (pPrivate) *pPrivate = privateBytes;
    if (pFree) *pFree = freeBytes;
    return TRUE;
}

// The skinned dialogs draw whole megabytes.
BOOL CTollvaneApp::GetDiskSpace(ULONGLONG* pTotal, ULONGLONG* pNormal, ULONGLONG* pSecurity,
                                ULONGLONG* pPrivate, ULONGLONG* pFree, int* pZoneMB) {
    float boundaries[QV_MAX_ZONES] = {};
    if (!GetDiskSpace(pTotal, pNormal, pSecurity, pPrivate, pFree, pZoneMB ? boundaries : nullptr))
        return FALSE;
    if (pZoneMB) {
        SelectedDeviceInfo info;
        deviceManager.GetDeviceInfo(info);
        for (int i = 0; i < info.zones.count && i < QV_MAX_ZONES; ++i)
            if (info.zones.zones[i].type == QV_ZONE_NORMAL || info.zones.zones[i].type == QV_ZONE_SECURITY)
                pZoneMB[i] = static_cast<int>(boundaries[i]);
    }
    return TRUE;
}
