#include "FakeSkinApp.h"

#include <cstring>

FakeSkinApp::FakeSkinApp() : previous_(GetSkinAppServices()) {
    SetSkinAppServices(this);
}

FakeSkinApp::~FakeSkinApp() {
    SetSkinAppServices(previous_);
}

void FakeSkinApp::AddLanguage(WORD wCode, const char* pszName, const char* pszFileName) {
    LanguageEntry entry = {};
    entry.wLangCode = wCode;
    std::strncpy(entry.szLanguage, pszName, sizeof(entry.szLanguage) - 1);
    std::strncpy(entry.szFileName, pszFileName, sizeof(entry.szFileName) - 1);
    languages.push_back(entry);
}

CString FakeSkinApp::GetSkinPath() {
    return skinPath;
}

BOOL FakeSkinApp::GetLanguageDir(CString& folder) {
    if (languageDir.IsEmpty()) return FALSE;
    folder = languageDir;
    return TRUE;
}

WORD FakeSkinApp::GetLanguageCode() {
    return languageCode;
}

BOOL FakeSkinApp::ReloadLanguages(const CString& folder, std::vector<LanguageEntry>& entries) {
    ++reloadCalls;
    if (catalogueFails || folder.IsEmpty()) return FALSE;
    entries = languages;
    return TRUE;
}

CString FakeSkinApp::GetLanguageText(WORD wLangCode, const CString& section, const CString& key) {
    ++textCalls;
    for (const LanguageEntry& entry : languages) {
        if (entry.wLangCode != wLangCode) continue;
        // The first entry with the code, as the catalogue looks it up.
        const CString file = languageDir + entry.szFileName;
        if (::GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES) return CString();
        char text[1024] = "";
        ::GetPrivateProfileStringA(section, key, "", text, sizeof(text), file);
        return CString(text);
    }
    return CString();
}
