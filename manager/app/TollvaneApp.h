#pragma once
// The manager's application object: settings file, registry preferences,
// executable-trailer identity, message texts, current language and skin.
#include <afxwin.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "AppFrontEnd.h"
#include "DeviceManager.h"
#include "LanguageFiles.h"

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

// The application: settings, preferences, languages, skin and the selected
// disk. It knows no window; its front end (IAppFrontEnd) brings the splash,
// the tray icon and the main dialog.
class CTollvaneApp : public CWinApp {
public:
    // The first run for a disk identity asks the user for the preferences.
    // The request gets the current flags and returns TRUE with the user's
    // choice, FALSE when the user cancelled. Until the preference dialog is
    // plugged in, the request answers "cancelled".
    using PreferenceRequest = BOOL (*)(Preferences& prefs);
    static void SetPreferenceRequest(PreferenceRequest request);
    // Every registry value the application writes goes through this function
    // (RegSetValueExA unless a test puts another in; null restores it).
    using RegistryWriter = LONG(WINAPI*)(HKEY, LPCSTR, DWORD, DWORD, const BYTE*, DWORD);
    static void SetRegistryWriter(RegistryWriter writer);

    // The zone colours before the registry has its say.
    static const COLORREF kDefaultDiskColors[8];
    // Boot files from the Windows directory when Booting_File Type is 0.
    static const char kSystemBootFolder[];

    CTollvaneApp();
    ~CTollvaneApp() override;

    // The one application object (the most recently built one).
    static CTollvaneApp* GetInstance();

    // The windows of the program; null (the default) ends the start-up at the tray step.
    void SetFrontEnd(IAppFrontEnd* frontEnd) { this->frontEnd = frontEnd; }
    IAppFrontEnd* GetFrontEnd() const { return frontEnd; }

    // The whole life of the program: configuration, library, disk, tray icon,
    // then the main dialog; FALSE in the end, so that the program exits.
    BOOL InitInstance() override;
    int ExitInstance() override;
    // The logo splash sees every message first: the key or click that closes
    // it goes no further.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Every box of the program (ShowMessage and AfxMessageBox) runs its loop
    // inside the front end's modal count.
    int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) override;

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
    WORD GetLanguageCode() const { return languageCode; }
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

    // The language catalogue of a folder, and a text of one language's file.
    BOOL ReloadLanguages(const CString& folder, std::vector<LanguageEntry>& entries);
    // The catalogue rebuilt from the language folder: 0 when it holds a
    // language, else the message that says why not (kMsgLanguageDir: no
    // folder; kMsgNoLanguageFile: a folder without a language file to read).
    unsigned LoadLanguageList(std::vector<LanguageEntry>& entries);
    // The language fault the menus told last; 0 once the list could be had again.
    unsigned GetToldLanguageFault() const { return toldLanguageFault; }
    void SetToldLanguageFault(unsigned messageId) { toldLanguageFault = messageId; }
    CString GetLanguageText(WORD wLangCode, const CString& section, const CString& key);
    // The selected disk's totals in bytes (each pointer may be null) and, with
    // pZoneMB, the zone bar's boundaries in whole megabytes (8 entries).
    BOOL GetDiskSpace(ULONGLONG* pTotal, ULONGLONG* pNormal, ULONGLONG* pSecurity, ULONGLONG* pPrivate,
                      ULONGLONG* pFree, int* pZoneMB);
    // The same figures with the zone bar's boundaries: the running totals in
    // megabytes of the normal and security zones (8 entries; private and
    // CD-ROM zones keep theirs untouched).
    BOOL GetDiskSpace(ULONGLONG* pTotal, ULONGLONG* pNormal, ULONGLONG* pSecurity, ULONGLONG* pPrivate,
                      ULONGLONG* pFree, float* pZoneMB);

    // The selected disk, through the device manager. Each call opens the disk
    // and closes it again; results and the last error pass through unchanged.
    CDeviceManager& GetDeviceManager() { return deviceManager; }
    int GetLastErrorId() const { return deviceManager.GetError(); }
    BOOL SelectDevice();
    BOOL IsDevicePresent();
    BOOL IsAnyDevicePresent();
    BOOL RefreshByDrive(char letter);
    BOOL IsDriveInList(char letter) const { return deviceManager.IsDriveInList(letter); }
    BOOL FindEntryByDrive(char letter, DeviceListEntry& out) {
        return deviceManager.FindEntryByDrive(letter, out);
    }
    BOOL Reselect() { return deviceManager.Reselect(settings.vendorId, settings.productId); }
    void ClearSelection() { deviceManager.ClearSelection(); }
    // Advances with every change of the selection (see CDeviceManager).
    unsigned GetSelectionCount() const { return deviceManager.GetSelectionCount(); }
    void SetSelectionListener(std::function<void()> listener) {
        deviceManager.SetSelectionListener(std::move(listener));
    }
    // The selected disk's security zones, from the zone table read at its selection.
    int CountSecurityZones() const { return deviceManager.CountSelectedZones(QV_ZONE_SECURITY); }
    int GetSelectedIndex() const { return deviceManager.GetSelectedIndex(); }
    void GetDeviceInfo(SelectedDeviceInfo& out) const { deviceManager.GetDeviceInfo(out); }
    CString GetSerialNumber() const;
    int GetZoneCount() const;
    ZoneInfoEntry GetZoneEntry(int zone) const;
    char GetZoneDriveLetter(int zone) const { return deviceManager.GetZoneDriveLetter(zone); }
    // The disk's class from its firmware revision: 1 to 5, 0 for one we do not know.
    int GetDeviceModel() const;
    BOOL CountZoneTypes(int& normal, int& security, int& privateZones) {
        return deviceManager.CountZoneTypes(normal, security, privateZones);
    }
    int FindSecurityZone(int* loggedIn = nullptr) { return deviceManager.FindSecurityZone(loggedIn); }
    BOOL IsWriteProtected(int& out) { return deviceManager.IsWriteProtected(out); }
    BOOL HasWPMode() const { return deviceManager.HasWPMode(); }
    BOOL SetWP(int on) { return deviceManager.SetWP(on); }
    BOOL IsHighSpeed() { return deviceManager.IsHighSpeed(); }
    BOOL GetTotalCap(int& bytes) { return deviceManager.GetTotalCap(bytes); }
    BOOL GetMinZoneSize(int& out, const MinZoneSizeRequest& request) {
        return deviceManager.GetMinZoneSize(out, request);
    }
    BOOL LogIn(int zone, const char* password) { return deviceManager.Login(zone, password); }
    BOOL LogOut(int zone) { return deviceManager.Lock(zone); }
    BOOL GetLockMode(int zone, int& out) { return deviceManager.GetLockMode(zone, out); }
    BOOL GetHint(int zone, char* buffer) { return deviceManager.GetHint(zone, buffer); }
    BOOL ChangePassword(int zone, const char* oldPassword, const char* newPassword, const char* hint) {
        return deviceManager.ChangePin(zone, oldPassword, newPassword, hint);
    }
    BOOL FormatDisk(const MakeFsOptions& templ, ZoneInfoTable& table, const ZonePasswordBlock* passwords,
                    bool skipReset, int checkMode, CheckDiskProgressProc progress, int user,
                    bool* layoutWritten = nullptr) {
        return deviceManager.Format(templ, table, passwords, skipReset, checkMode, progress, user,
                                    layoutWritten);
    }
    const ZoneInfoTable& GetWrittenZoneTable() const { return deviceManager.GetWrittenZoneTable(); }
    BOOL SaveZoneImage(const char* vendor, const char* product, const char* serial,
                       const ZoneInfoTable& zones, const char* path) {
        return deviceManager.SaveZoneImage(vendor, product, serial, zones, path);
    }
    BOOL RestoreZoneImage(const char* vendor, const char* product, const char* serial,
                          const ZoneInfoTable& zones, const char* path) {
        return deviceManager.RestoreZoneImage(vendor, product, serial, zones, path);
    }
    BOOL ReadZoneImageHeader(ZoneImageHeader& out, const char* path) {
        return deviceManager.ReadZoneImageHeader(out, path);
    }

    // Language and skin.
    BOOL InitLanguage();
    BOOL GetLanguageDir(char* buffer);
    BOOL GetLanguageDir(CString& dir);
    BOOL SetLanguage(const LanguageEntry& entry);
    static int GetLanguageMenuId(int& index, uint16_t code, LPCSTR name);
    CString GetSkinDir();
    BOOL LoadSkin();
    BOOL SaveSkin(const SkinInfo& record);
    static BOOL FindSkinFile(LPCSTR folder, LPCSTR fileName, CString& path);
    CString GetSkinPath() const { return skin.skinPath; }
    void GetSkinInfo(SkinInfo& out) const { out = skin; }

protected:
    DECLARE_MESSAGE_MAP()

    CLanguageFiles languageFiles;
    IAppFrontEnd* frontEnd = nullptr;
    // Written by the format job's thread too.
    std::atomic<int> lastMessageId{0};
    HANDLE instanceMutex = nullptr;
    AppSettings settings;
    SkinInfo skin;
    CDeviceManager deviceManager;
    CString settingsPath;
    CString languageFile;
    uint16_t languageCode = 0;
    unsigned toldLanguageFault = 0;

private:
    BOOL ReadFlag(HKEY key, LPCSTR name, uint8_t& flag);
    BOOL WriteRunValue(BOOL autoStart);
    BOOL WritePreferenceValues(HKEY key, const Preferences& prefs);
};
