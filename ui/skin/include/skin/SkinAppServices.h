#pragma once
// What the skinned dialogs ask of the application: the skin file, the
// language folder, catalogue and code, and the disk-space figures of the
// selected disk. The manager's application implements it and registers
// itself at start-up; tests register a fake.
#include <vector>

#include "afxwin.h"

// One language of the application's catalogue, as the dialogs need it.
struct SkinLanguage {
    WORD wLangCode;
    CString strName;
};

class ISkinAppServices {
public:
    // The full path of the current skin file; empty when no skin is set.
    virtual CString GetSkinPath() = 0;
    // The language folder, ending in a backslash; FALSE when it cannot be had.
    virtual BOOL GetLanguageDir(CString& folder) = 0;
    // The current language code; 0 when none is selected.
    virtual WORD GetLanguageCode() = 0;
    // Rescans the folder's language files; FALSE when there is no catalogue.
    virtual BOOL ReloadLanguages(const CString& folder, std::vector<SkinLanguage>& languages) = 0;
    // The text of a key in the file of the first entry with the code; empty
    // when the code has no entry, the file is missing or the key is absent.
    virtual CString GetLanguageText(WORD wLangCode, const CString& section, const CString& key) = 0;
    // The selected disk's totals in bytes (each pointer may be null) and,
    // with pZoneMB, the running totals in megabytes of its zones (8 entries).
    // FALSE without a selected disk; the values are then left as they were.
    virtual BOOL GetDiskSpace(ULONGLONG* pTotal, ULONGLONG* pNormal, ULONGLONG* pSecurity,
                              ULONGLONG* pPrivate, ULONGLONG* pFree, int* pZoneMB) = 0;

protected:
    ~ISkinAppServices() = default;
};

// The process's services; null until the application registers itself.
void SetSkinAppServices(ISkinAppServices* pServices);
ISkinAppServices* GetSkinAppServices();
