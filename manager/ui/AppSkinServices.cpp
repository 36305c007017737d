/*
 * Forwards the skinned dialogs' questions to the application, held by reference, which must
 * outlive this object; only the language list is converted on the way.
 */
#include "AppSkinServices.h"

#include <cstring>

#include "TollvaneApp.h"

CAppSkinServices::~CAppSkinServices() {
    // Another object may be registered by now; its registration must survive this one's end.
    if (GetSkinAppServices() == this) SetSkinAppServices(nullptr);
}

CString CAppSkinServices::GetSkinPath() {
    return app.GetSkinPath();
}

BOOL CAppSkinServices::GetLanguageDir(CString& folder) {
    return app.GetLanguageDir(folder);
}

WORD CAppSkinServices::GetLanguageCode() {
    return app.GetLanguageCode();
}

BOOL CAppSkinServices::ReloadLanguages(const CString& folder, std::vector<SkinLanguage>& languages) {
    // Emptied first, so that a failed reload leaves no stale languages with the caller.
    languages.clear();
    std::vector<LanguageEntry> entries;
    if (!app.ReloadLanguages(folder, entries)) return FALSE;
    for (const LanguageEntry& entry : entries) {
        // The catalogue's name field need not end in a zero.
        const int length = static_cast<int>(strnlen(entry.szLanguage, sizeof(entry.szLanguage)));
        // The explicit length keeps CString from reading past a name that fills its field.
        languages.push_back({entry.wLangCode, CString(entry.szLanguage, length)});
    }
    return TRUE;
}

CString CAppSkinServices::GetLanguageText(WORD wLangCode, const CString& section, const CString& key) {
    return app.GetLanguageText(wLangCode, section, key);
}

BOOL CAppSkinServices::GetDiskSpace(ULONGLONG* pTotal, ULONGLONG* pNormal, ULONGLONG* pSecurity,
                                    ULONGLONG* pPrivate, ULONGLONG* pFree, int* pZoneMB) {
    return app.GetDiskSpace(pTotal, pNormal, pSecurity, pPrivate, pFree, pZoneMB);
}
