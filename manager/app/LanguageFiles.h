#pragma once
// The catalogue of the manager's language files: one INI file per language in
// the Languages\ folder, each with a LANG_INFO section naming the language and
// its code, one section per dialog and a MESSAGE section.
#include <afxwin.h>

#include <cstdint>

#include <map>
#include <string>
#include <vector>

// One language file of the catalogue.
struct LanguageEntry {
    WORD wLangCode;       // LangCode of its LANG_INFO section
    char szLanguage[40];  // Language of its LANG_INFO section
    char szFileName[40];  // the file's name, without folder
};
static_assert(sizeof(LanguageEntry) == 82, "a catalogue entry is 82 bytes");

// What Load hands back: the count and the entries, in the order the folder listed them.
struct LanguageList {
    int count;
    LanguageEntry* entries;
};

class CLanguageFiles {
public:
    // A scan keeps at most this many languages.
    static const int kMaxLanguages = 30;
    // Values are read up to this many characters.
    static const int kMaxText = 1023;

    CLanguageFiles();
    ~CLanguageFiles();
    CLanguageFiles(const CLanguageFiles&) = delete;
    CLanguageFiles& operator=(const CLanguageFiles&) = delete;

    // Rebuilds the catalogue from `directory` (ending in a backslash). Null for
    // an empty directory (nothing changes); after a failed scan the catalogue is
    // empty and the list has count 0.
    const LanguageList* Load(LPCSTR directory);
    // The text under section/key in the first file of that code; "" when no
    // entry has the code, its file is missing or the key is absent.
    CString GetText(uint16_t langCode, LPCSTR section, LPCSTR key);
    // As GetText, for the entry of this display name.
    CString GetTextByName(LPCSTR language, LPCSTR section, LPCSTR key);
    // Makes `path` the file read and written next; TRUE when it exists.
    BOOL SetFile(LPCSTR path);
    CString GetString(LPCSTR section, LPCSTR key);
    BOOL WriteString(LPCSTR section, LPCSTR key, LPCSTR value);
    // The program's drive and directory, ending in a backslash; the length (0 on failure).

    int GetCount() const { return list.count; }
    const LanguageEntry* GetEntry(int i) const {
        return i >= 0 && i < list.count ? &list.entries[i] : nullptr;
    }
    CString GetDirectory() const { return directory; }

private:
    // The texts read from one file, kept while the file stays as it was when
    // they were read (same last write time and size).
    struct FileTexts {
        FILETIME written = {0, 0};
        DWORD sizeHigh = 0, sizeLow = 0;
        std::map<std::string, std::string> texts;  // section, NUL, key -> text
    };

    void Clear();
    BOOL Scan();
    const LanguageEntry* FindByCode(uint16_t langCode) const;
    bool FindReadText(const CString& path, const WIN32_FILE_ATTRIBUTE_DATA& file, const std::string& name,
                      CString& text);
    void KeepReadText(const CString& path, const WIN32_FILE_ATTRIBUTE_DATA& file, const std::string& name,
                      const CString& text);

    CString iniPath;
    LanguageList list;
    char directory[MAX_PATH];
    char textBuffer[kMaxText + 1];
    std::map<std::string, FileTexts> readTexts;  // by path
    CRITICAL_SECTION lock;
};
