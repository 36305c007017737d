/*
 * Answers the skin library's service calls from public fields that a test fills in. The
 * constructor puts this object in the global service slot and the destructor puts the former one
 * back, so instances may nest but must end in reverse order. Catalogue and text lookups share the
 * languages list, and text is read from an INI file at the moment of the call.
 */
#include "FakeSkinApp.h"

FakeSkinApp::FakeSkinApp() : previous_(GetSkinAppServices()) {
    SetSkinAppServices(this);
}

FakeSkinApp::~FakeSkinApp() {
    SetSkinAppServices(previous_);
}

void FakeSkinApp::AddLanguage(WORD wCode, const char* pszName, const char* pszFileName) {
    languages.push_back({wCode, pszName, pszFileName});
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

BOOL FakeSkinApp::ReloadLanguages(const CString& folder, std::vector<SkinLanguage>& catalogue) {
    ++reloadCalls;
    // The call is counted even when it fails, and a failure leaves the caller's catalogue as it
    // was.
    if (catalogueFails || folder.IsEmpty()) return FALSE;
    catalogue.clear();
    for (const Language& language : languages)
        catalogue.push_back({language.wCode, language.strName});
    return TRUE;
}

CString FakeSkinApp::GetLanguageText(WORD wLangCode, const CString& section, const CString& key) {
    ++textCalls;
    for (const Language& language : languages) {
        if (language.wCode != wLangCode) continue;
        // The first entry with the code, as the catalogue looks it up.
        const CString file = languageDir + language.strFileName;
        // A missing file ends the search; a later entry with the same code is not tried.
        if (::GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES) return CString();
        char text[1024] = "";
        ::GetPrivateProfileStringA(section, key, "", text, sizeof(text), file);
        // Text beyond 1023 characters arrives cut, as the buffer also holds the terminator.
        return CString(text);
    }
    return CString();
}

BOOL FakeSkinApp::GetDiskSpace(ULONGLONG* pTotal, ULONGLONG* pNormal, ULONGLONG* pSecurity,
                               ULONGLONG* pPrivate, ULONGLONG* pFree, int* pZoneMB) {
    ++diskSpaceCalls;
    if (!diskSelected) return FALSE;
    // Free bytes stay out of the sum: 100 normal, 20 security and 5 private give 125.
    if (pTotal) *pTotal = normalBytes + securityBytes + privateBytes;
    if (pNormal) *pNormal = normalBytes;
    if (pSecurity) *pSecurity = securityBytes;
    if (pPrivate) *pPrivate = privateBytes;
    if (pFree) *pFree = freeBytes;
    if (pZoneMB)
        for (int i = 0; i < 8; ++i)
            pZoneMB[i] = 0;
    return TRUE;
}
