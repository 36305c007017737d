// The texts of the log-in dialog: the manager's language when the manager is
// installed on this computer, else the program's own English string table.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "BoundedPath.h"
#include "LoginDlg.h"

namespace {

struct TextEntry {
    UINT stringId;
    const char* firstSection;
    const char* firstKey;
    const char* secondSection;
    const char* secondKey;
    int controls[2];  // the controls that show the text as their caption, 0 = none
};

const TextEntry kTexts[CLoginDlg::kTextCount] = {
    {IDS_LOGIN, "LOGIN", "1230", "LOGINOUT", "16057", {IDOK, 0}},
    {IDS_EXIT, "LOGIN", "1231", "LOGINOUT", "16051", {IDCANCEL, 0}},
    {IDS_SHOW_HINT, "LOGIN", "1232", "LOGINOUT", "16054", {IDC_SHOW_HINT, 0}},
    {IDS_CHANGE_PASSWORD, "CHANGEPW", "1240", "CHANGEPW", "16070", {IDC_CHANGE_TOGGLE, IDC_APPLY}},
    {IDS_PASSWORD, "CHANGEPW", "1244", "CHANGEPW", "16073", {IDC_PASSWORD_LABEL, 0}},
    {IDS_NEW_PASSWORD, "CHANGEPW", "1245", "CHANGEPW", "16074", {IDC_NEW_PASSWORD_LABEL, 0}},
    {IDS_CONFIRM_PASSWORD, "CHANGEPW", "1246", "CHANGEPW", "16075", {IDC_CONFIRM_LABEL, 0}},
    {IDS_HINT, "CHANGEPW", "1247", "CHANGEPW", "16076", {IDC_HINT_LABEL, 0}},
    {IDS_INCORRECT_PASSWORD, "MESSAGE", "16559", "MESSAGE", "16661", {0, 0}},
    {IDS_GET_HINT_FAIL, "MESSAGE", "16600", "MESSAGE", "16663", {0, 0}},
    {IDS_INCORRECT_NEW_PASSWORD, "MESSAGE", "16558", "MESSAGE", "16660", {0, 0}},
    {IDS_PASSWORD_CHANGED, "MESSAGE", "16552", "MESSAGE", "16552", {0, 0}},
    {IDS_PLUG_IN_DEVICE, "MESSAGE", "16404", "MESSAGE", "16404", {0, 0}},
    {IDS_CHANGE_NOT_WRITTEN, "MESSAGE", "16723", "MESSAGE", "16723", {0, 0}},
    {IDS_BACKUP_STALE, "MESSAGE", "16722", "MESSAGE", "16722", {0, 0}},
    {IDS_RELOCKED, "MESSAGE", "16720", "MESSAGE", "16720", {0, 0}},
    {IDS_ZONE_OPEN, "MESSAGE", "16721", "MESSAGE", "16721", {0, 0}},
    {IDS_CHANGE_UNKNOWN, "MESSAGE", "16724", "MESSAGE", "16724", {0, 0}},
};

// A text in which the user would see no word: only blanks and line breaks,
// written as such or as a backslash and an n.
bool ShowsNoWord(const char* text) {
    for (const char* p = text; *p; ++p) {
        if (p[0] == '\\' && p[1] == 'n') {
            ++p;
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(*p))) return false;
    }
    return true;
}

// The text as its box shows it: the line breaks a language writes as a
// backslash and an n made real; blank lines at the ends left out and blank
// lines in a row made one. The box itself keeps to the screen (AfxFitBoxText).
CString BoxText(const CString& text) {
    std::vector<CString> lines;
    bool blankBefore = false;
    int from = 0;
    for (;;) {
        const int at = text.Find("\\n", from);
        CString line = at < 0 ? text.Mid(from) : text.Mid(from, at - from);
        CString trimmed = line;
        trimmed.TrimRight();
        if (trimmed.IsEmpty()) {
            blankBefore = !lines.empty();
        } else {
            if (blankBefore) lines.push_back(CString());
            lines.push_back(line);
            blankBefore = false;
        }
        if (at < 0) break;
        from = at + 2;
    }
    CString shown;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) shown += "\r\n";
        shown += lines[i];
    }
    return shown;
}

enum class Search { kFound, kNoFile, kNoFolder };

// The first subkey of layoutKey whose Install_Dir is not empty gives the folder.
Search FindInstallDir(const char* layoutKey, char (&folder)[kPathSize]) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, layoutKey, 0, KEY_ENUMERATE_SUB_KEYS, &key) != ERROR_SUCCESS)
        return Search::kNoFile;
    Search result = Search::kNoFolder;
    for (DWORD index = 0;; ++index) {
        char name[kPathSize] = {};
        DWORD nameSize = sizeof(name);
        if (::RegEnumKeyExA(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        char subkeyPath[kPathSize];
        HKEY subkey = nullptr;
        if (!FormatPath(subkeyPath, "%s\\%s", layoutKey, name) ||
            ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkeyPath, 0, KEY_QUERY_VALUE, &subkey) != ERROR_SUCCESS) {
            result = Search::kNoFile;
            break;
        }
        // A stored value need not end with a zero: keep room for one.
        std::memset(folder, 0, sizeof(folder));
        DWORD size = sizeof(folder) - 1;
        DWORD type = 0;
        const LONG read =
            ::RegQueryValueExA(subkey, "Install_Dir", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size);
        ::RegCloseKey(subkey);
        if (read == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) && folder[0]) {
            result = Search::kFound;
            break;
        }
        folder[0] = 0;
    }
    ::RegCloseKey(key);
    return result;
}

}  // namespace

void CLoginDlg::ReadTexts(const char* languageFile, bool firstLayout) {
    for (int i = 0; i < kTextCount; ++i) {
        const TextEntry& e = kTexts[i];
        CString fallback;
        fallback.LoadString(e.stringId);
        if (languageFile[0]) {
            char text[kPathSize] = {};
            ::GetPrivateProfileStringA(firstLayout ? e.firstSection : e.secondSection,
                                       firstLayout ? e.firstKey : e.secondKey, "", text, sizeof(text),
                                       languageFile);
            // A value that filled the buffer may end in half a line break.
            const size_t length = std::strlen(text);
            if (length == sizeof(text) - 1 && text[length - 1] == '\\') text[length - 1] = 0;
            // A key with no word behind it counts as missing: its box or
            // caption would show nothing.
            texts[i] = ShowsNoWord(text) ? fallback : CString(text);
        } else {
            texts[i] = fallback;
        }
        for (int id : e.controls)
            if (id && m_hWnd) SetDlgItemText(id, texts[i]);
    }
}

int CLoginDlg::LoadTexts() {
    char folder[kPathSize] = {};
    char languageFile[kPathSize] = {};
    const Search search = FindInstallDir("SOFTWARE\\Wendarcore", folder);
    if (search == Search::kNoFolder) return LoadTexts2();
    if (search == Search::kFound) {
        char settings[kPathSize];
        char entry[kPathSize] = {};
        if (FormatPath(settings, "%s\\Setting.dat", folder))
            ::GetPrivateProfileStringA("Lang_Skin", "Language", "", entry, sizeof(entry), settings);
        // The entry is "<language>,<file>"; one without a comma names no file.
        const char* comma = std::strchr(entry, ',');
        if (comma && !FormatPath(languageFile, "%s\\Language\\%s", folder, comma + 1)) languageFile[0] = 0;
    }
    ReadTexts(languageFile, true);
    return 1;
}

int CLoginDlg::LoadTexts2() {
    char folder[kPathSize] = {};
    char languageFile[kPathSize] = {};
    if (FindInstallDir("SOFTWARE\\Wendarcore\\Tollvane 2.0", folder) == Search::kFound) {
        char settings[kPathSize];
        char entry[kPathSize] = {};
        if (FormatPath(settings, "%sSetting.dat", folder))
            ::GetPrivateProfileStringA("Language", "File", "", entry, sizeof(entry), settings);
        if (entry[0] && !FormatPath(languageFile, "%sLanguages\\%s", folder, entry)) languageFile[0] = 0;
    }
    ReadTexts(languageFile, false);
    return 1;
}

int CLoginDlg::ShowMessage(LPCSTR text, UINT type) {
    return AfxMessageBox(BoxText(text), type);
}
