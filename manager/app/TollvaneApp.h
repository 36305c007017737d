#pragma once
// The manager's application object: settings file, registry preferences,
// executable-trailer identity, message texts, current language and skin.
#include <afxwin.h>

#include <cstdint>
#include <vector>

#include "LanguageFiles.h"
#include "SkinAppServices.h"

// The manager's settings record; zeroed at construction.
struct AppSettings {
    char appName[255];
    char vendorId[9];
    char productId[17];
    char noticeText[255];
    char logoPath[256];
    uint8_t alwaysOnTop;
    uint8_t shortCut;
    uint8_t autorun;
    uint8_t autoStart;
    COLORREF diskColors[8];
};

// A skin file and its SKIN_INFO texts; a zeroed record means no skin.
struct SkinInfo {
    char skinPath[260];
    char title[256];
    char author[256];
    char comment[260];
    char homepage[100];
    char screenshot[260];
    char version[10];
};

// The files the format copies into a zone.
struct CopyFileList {
    enum { kBoot = 0, kSecurity = 1 };
    int kind = kBoot;
    int count = 0;
    std::vector<CString> paths;
    std::vector<DWORD> sizes;
};

// The four preferences the user chooses, in the preference dialog's order.
struct Preferences {
    BOOL autoStart;
    BOOL alwaysOnTop;
    BOOL autorun;
    BOOL shortCut;
};

// The application is also what the skinned dialogs ask for the skin, the
// languages and the disk figures; the start-up registers it with
// SetSkinAppServices.
class CTollvaneApp : public CWinApp, public ISkinAppServices {
public:
    // The first run for a disk identity asks the user for the preferences.
    // The request gets the current flags and returns TRUE with the user's
    // choice, FALSE when the user cancelled. Until the preference dialog is
    // plugged in, the request answers "cancelled".
    using PreferenceRequest = BOOL (*)(Preferences& prefs);
    static void SetPreferenceRequest(PreferenceRequest request);

    // The zone colours before the registry has its say.
    static const COLORREF kDefaultDiskColors[8];
    // Boot files from the Windows directory when Booting_File Type is 0.
    static const char kSystemBootFolder[];

    CTollvaneApp();
    ~CTollvaneApp() override;

    // The one application object (the most recently built one).
    static CTollvaneApp* GetInstance();

    // Application state.
    BOOL GetProgramDir(char* buffer);
    BOOL SetError(int messageId);
    int GetError() const { return lastMessageId; }
    CString GetAppName() const { return settings.appName; }
    void GetSettings(AppSettings& out) const { out = settings; }
    AppSettings& Settings() { return settings; }
    COLORREF* GetDiskColors() { return settings.diskColors; }
    CString GetLogoPath() const { return settings.logoPath; }
    BOOL ReleaseInstanceMutex();
    BOOL GetOSVersion(int& out);
    int MakeTimeStamp(char* buffer);
    WORD GetLanguageCode() override { return languageCode; }
    void SetLanguageCode(uint16_t code) { languageCode = code; }
    void SetLanguageFile(LPCSTR file) { languageFile = file; }
    CString GetLanguageFile() const { return languageFile; }
    CLanguageFiles& GetLanguageFiles() { return languageFiles; }

    // The settings file next to the program.
    void SetSettingsPath(LPCSTR path) { settingsPath = path; }
    CString GetSettingsPath() const { return settingsPath; }
    BOOL GetSetting(LPCSTR section, LPCSTR key, CString& out);
    BOOL PutSetting(LPCSTR section, LPCSTR key, LPCSTR value);
    // kind CopyFileList::kBoot or kSecurity; bootVariant 0/1 = boot files wanted, 255 = none.
    BOOL GetCopyFileList(int kind, int bootVariant, CopyFileList& list, CString* folder);
    // The executable trailer of the program file into the settings record.
    BOOL ReadTrailer();

    // Registry preferences under HKLM\Software\Wendarcore\Tollvane 2.0\<vendor>_<product>.
    BOOL ReadRegistryPreferences();
    BOOL GetPreferences(BOOL& autoStart, BOOL& alwaysOnTop, BOOL& autorun, BOOL& shortCut) const;
    BOOL SavePreferences(BOOL autoStart, BOOL alwaysOnTop, BOOL autorun, BOOL shortCut);
    BOOL SaveDiskColors();
    BOOL CreateRegistryKey(HKEY root, LPCSTR parentPath, LPCSTR childName);
    BOOL WriteRegString(HKEY key, LPCSTR name, LPCSTR value);
    BOOL WriteRegDword(HKEY key, LPCSTR name, DWORD value);
    static CString GetBaseKeyPath();
    CString GetIdentityKeyPath() const;

    // Message boxes by message id.
    int ShowMessage(unsigned idA, unsigned idB, UINT style);
    CString GetMessageText(unsigned id);
    static void ExpandLineBreaks(CString& destination, LPCSTR source);

    // The skinned dialogs' services.
    BOOL ReloadLanguages(const CString& folder, std::vector<LanguageEntry>& entries) override;
    CString GetLanguageText(WORD wLangCode, const CString& section, const CString& key) override;
    BOOL GetDiskSpace(ULONGLONG* pTotal, ULONGLONG* pNormal, ULONGLONG* pSecurity, ULONGLONG* pPrivate,
                      ULONGLONG* pFree, int* pZoneMB) override;

    // Language and skin.
    BOOL InitLanguage();
    BOOL GetLanguageDir(char* buffer);
    BOOL GetLanguageDir(CString& dir) override;
    BOOL SetLanguage(const LanguageEntry& entry);
    static int GetLanguageMenuId(int& index, uint16_t code, LPCSTR name);
    CString GetSkinDir();
    BOOL LoadSkin();
    BOOL SaveSkin(const SkinInfo& record);
    static BOOL FindSkinFile(LPCSTR folder, LPCSTR fileName, CString& path);
    CString GetSkinPath() override { return skin.skinPath; }
    void GetSkinInfo(SkinInfo& out) const { out = skin; }

protected:
    CLanguageFiles languageFiles;
    int lastMessageId = 0;
    HANDLE instanceMutex = nullptr;
    AppSettings settings;
    SkinInfo skin;
    CString settingsPath;
    CString languageFile;
    uint16_t languageCode = 0;

private:
    BOOL ReadFlag(HKEY key, LPCSTR name, uint8_t& flag);
    BOOL WriteRunValue(BOOL autoStart);
    BOOL WritePreferenceValues(HKEY key);
};
