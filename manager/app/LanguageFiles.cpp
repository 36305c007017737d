#include "LanguageFiles.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ProgramPath.h"

CLanguageFiles::CLanguageFiles() : list{0, nullptr} {
    directory[0] = '\0';
    textBuffer[0] = '\0';
}

CLanguageFiles::~CLanguageFiles() {
    Clear();
}

void CLanguageFiles::Clear() {
    delete[] list.entries;
    list.entries = nullptr;
    list.count = 0;
}

const LanguageList* CLanguageFiles::Load(LPCSTR dir) {
    if (!dir || !*dir) return nullptr;
    lstrcpynA(directory, dir, sizeof(directory));
    Clear();
    Scan();
    return &list;
}

// The first file found must name its language and code; a later file that
// does not is skipped. A file that disappears during the scan fails it.
BOOL CLanguageFiles::Scan() {
    CString pattern = CString(directory) + "*.ini";
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return FALSE;

    std::vector<LanguageEntry> staged;
    bool first = true, failed = false;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (!SetFile(CString(directory) + found.cFileName)) {
            failed = true;
            break;
        }
        CString language = GetString("LANG_INFO", "Language");
        CString code = GetString("LANG_INFO", "LangCode");
        if (language.IsEmpty() || code.IsEmpty()) {
            if (first) {
                failed = true;
                break;
            }
            continue;
        }
        first = false;
        // The records hold 39 characters of name and file name: a longer one
        // would be cut to another name, so such a file is left out.
        if (language.GetLength() >= 40 || strlen(found.cFileName) >= 40) continue;
        if (static_cast<int>(staged.size()) >= kMaxLanguages) continue;
        LanguageEntry entry = {};
        entry.wLangCode = static_cast<uint16_t>(atoi(code));
        lstrcpynA(entry.szLanguage, language, sizeof(entry.szLanguage));
        lstrcpynA(entry.szFileName, found.cFileName, sizeof(entry.szFileName));
        staged.push_back(entry);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    if (failed || staged.empty()) return FALSE;

    list.entries = new LanguageEntry[staged.size()];
    memcpy(list.entries, staged.data(), staged.size() * sizeof(LanguageEntry));
    list.count = static_cast<int>(staged.size());
    return TRUE;
}

const LanguageEntry* CLanguageFiles::FindByCode(uint16_t langCode) const {
    for (int i = 0; i < list.count; ++i)
        if (list.entries[i].wLangCode == langCode) return &list.entries[i];
    return nullptr;
}

CString CLanguageFiles::GetText(uint16_t langCode, LPCSTR section, LPCSTR key) {
    const LanguageEntry* entry = FindByCode(langCode);
    if (!entry) return CString();
    if (!SetFile(CString(directory) + entry->szFileName)) return CString();
    return GetString(section, key);
}

CString CLanguageFiles::GetTextByName(LPCSTR language, LPCSTR section, LPCSTR key) {
    for (int i = 0; i < list.count; ++i) {
        if (strcmp(list.entries[i].szLanguage, language) != 0) continue;
        if (!SetFile(CString(directory) + "\\" + list.entries[i].szFileName)) return CString();
        return GetString(section, key);
    }
    return CString();
}

BOOL CLanguageFiles::SetFile(LPCSTR path) {
    iniPath = path;
    DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CString CLanguageFiles::GetString(LPCSTR section, LPCSTR key) {
    textBuffer[0] = '\0';
    ::GetPrivateProfileStringA(section, key, "", textBuffer, sizeof(textBuffer), iniPath);
    return CString(textBuffer);
}

BOOL CLanguageFiles::WriteString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return ::WritePrivateProfileStringA(section, key, value, iniPath);
}
