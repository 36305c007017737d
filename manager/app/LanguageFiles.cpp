#include "LanguageFiles.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ProgramPath.h"

namespace {

// The catalogue is read by the format job's thread too (its message texts).
class CatalogueLock {
public:
    explicit CatalogueLock(CRITICAL_SECTION& section) : section(section) { ::EnterCriticalSection(&section); }
    ~CatalogueLock() { ::LeaveCriticalSection(&section); }
    CatalogueLock(const CatalogueLock&) = delete;
    CatalogueLock& operator=(const CatalogueLock&) = delete;

private:
    CRITICAL_SECTION& section;
};

}  // namespace

CLanguageFiles::CLanguageFiles() : list{0, nullptr} {
    directory[0] = '\0';
    textBuffer[0] = '\0';
    ::InitializeCriticalSection(&lock);
}

CLanguageFiles::~CLanguageFiles() {
    Clear();
    ::DeleteCriticalSection(&lock);
}

void CLanguageFiles::Clear() {
    delete[] list.entries;
    list.entries = nullptr;
    list.count = 0;
}

const LanguageList* CLanguageFiles::Load(LPCSTR dir) {
    if (!dir || !*dir) return nullptr;
    CatalogueLock hold(lock);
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
    // Path and text of this call only: another thread may be reading too.
    CString path;
    {
        CatalogueLock hold(lock);
        const LanguageEntry* entry = FindByCode(langCode);
        if (!entry) return CString();
        path = CString(directory) + entry->szFileName;
    }
    WIN32_FILE_ATTRIBUTE_DATA file;
    if (!::GetFileAttributesExA(path, GetFileExInfoStandard, &file) ||
        (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return CString();
    // A window asks for the same texts again and again (its load, its
    // language step, its redraws): a file that has not changed since is not
    // read again.
    const std::string name = std::string(section ? section : "") + '\0' + (key ? key : "");
    CString read;
    if (FindReadText(path, file, name, read)) return read;
    std::vector<char> text(kMaxText + 1, '\0');
    ::GetPrivateProfileStringA(section, key, "", text.data(), static_cast<DWORD>(text.size()), path);
    read = text.data();
    KeepReadText(path, file, name, read);
    return read;
}

namespace {

bool SameFile(const WIN32_FILE_ATTRIBUTE_DATA& file, const FILETIME& written, DWORD sizeHigh, DWORD sizeLow) {
    return ::CompareFileTime(&file.ftLastWriteTime, &written) == 0 && file.nFileSizeHigh == sizeHigh &&
           file.nFileSizeLow == sizeLow;
}

}  // namespace

bool CLanguageFiles::FindReadText(const CString& path, const WIN32_FILE_ATTRIBUTE_DATA& file,
                                  const std::string& name, CString& text) {
    CatalogueLock hold(lock);
    const auto found = readTexts.find(static_cast<LPCSTR>(path));
    if (found == readTexts.end() ||
        !SameFile(file, found->second.written, found->second.sizeHigh, found->second.sizeLow))
        return false;
    const auto entry = found->second.texts.find(name);
    if (entry == found->second.texts.end()) return false;
    text = entry->second.c_str();
    return true;
}

void CLanguageFiles::KeepReadText(const CString& path, const WIN32_FILE_ATTRIBUTE_DATA& file,
                                  const std::string& name, const CString& text) {
    CatalogueLock hold(lock);
    FileTexts& kept = readTexts[static_cast<LPCSTR>(path)];
    if (!SameFile(file, kept.written, kept.sizeHigh, kept.sizeLow)) {
        kept.texts.clear();
        kept.written = file.ftLastWriteTime;
        kept.sizeHigh = file.nFileSizeHigh;
        kept.sizeLow = file.nFileSizeLow;
    }
    kept.texts[name] = static_cast<LPCSTR>(text);
}

CString CLanguageFiles::GetTextByName(LPCSTR language, LPCSTR section, LPCSTR key) {
    CatalogueLock hold(lock);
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
    const BOOL written = ::WritePrivateProfileStringA(section, key, value, iniPath);
    // Written within the file system's time resolution, a file of the same
    // size would look unchanged.
    CatalogueLock hold(lock);
    readTexts.erase(static_cast<LPCSTR>(iniPath));
    return written;
}
