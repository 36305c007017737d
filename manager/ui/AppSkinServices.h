#pragma once
// The application's answers to the skinned dialogs: skin file, language
// folder, catalogue and texts, and the disk figures.
#include <skin/SkinAppServices.h>

class CTollvaneApp;

class CAppSkinServices final : public ISkinAppServices {
public:
    explicit CAppSkinServices(CTollvaneApp& app) : app(app) {}
    // Unregisters itself when it is the registered one.
    ~CAppSkinServices();
    CAppSkinServices(const CAppSkinServices&) = delete;
    CAppSkinServices& operator=(const CAppSkinServices&) = delete;

    CString GetSkinPath() override;
    BOOL GetLanguageDir(CString& folder) override;
    WORD GetLanguageCode() override;
    BOOL ReloadLanguages(const CString& folder, std::vector<SkinLanguage>& languages) override;
    CString GetLanguageText(WORD wLangCode, const CString& section, const CString& key) override;
    BOOL GetDiskSpace(ULONGLONG* pTotal, ULONGLONG* pNormal, ULONGLONG* pSecurity, ULONGLONG* pPrivate,
                      ULONGLONG* pFree, int* pZoneMB) override;

private:
    CTollvaneApp& app;
};
