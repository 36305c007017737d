#pragma once
// The application's services for skinned-dialog tests: configured values,
// language texts read from real files, and a count of every call. It
// registers itself while it lives.
#include <vector>

#include <skin/SkinAppServices.h>

class FakeSkinApp : public ISkinAppServices {
public:
    FakeSkinApp();
    ~FakeSkinApp();
    FakeSkinApp(const FakeSkinApp&) = delete;
    FakeSkinApp& operator=(const FakeSkinApp&) = delete;

    // An entry of the catalogue; the file lies in the language folder.
    void AddLanguage(WORD wCode, const char* pszName, const char* pszFileName);

    CString GetSkinPath() override;
    BOOL GetLanguageDir(CString& folder) override;
    WORD GetLanguageCode() override;
    BOOL ReloadLanguages(const CString& folder, std::vector<SkinLanguage>& languages) override;
    CString GetLanguageText(WORD wLangCode, const CString& section, const CString& key) override;
    BOOL GetDiskSpace(ULONGLONG* pTotal, ULONGLONG* pNormal, ULONGLONG* pSecurity, ULONGLONG* pPrivate,
                      ULONGLONG* pFree, int* pZoneMB) override;

    // Configuration.
    CString skinPath;
    CString languageDir;  // ends in a backslash; empty: GetLanguageDir fails
    WORD languageCode = 0;
    bool catalogueFails = false;
    // An entry of the catalogue: its code, name and file.
    struct Language {
        WORD wCode;
        CString strName;
        CString strFileName;
    };
    std::vector<Language> languages;
    bool diskSelected = false;
    ULONGLONG normalBytes = 0, securityBytes = 0, privateBytes = 0, freeBytes = 0;

    // Calls seen.
    int reloadCalls = 0;
    int textCalls = 0;
    int diskSpaceCalls = 0;

private:
    ISkinAppServices* previous_;
};
