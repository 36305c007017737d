// The application's start-up and end: InitInstance runs the whole program.
#include "Messages.h"
#include "ProgramPath.h"
#include "TollvaneApp.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CTollvaneApp, CWinApp)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

BOOL CTollvaneApp::InitInstance() {
    CCommandLineInfo commandLine;
    ParseCommandLine(commandLine);
    // The library file loads on a thread of its own while the start goes on
    // up to its library step (LoadAndInit takes it there).
    deviceManager.BeginLoad();
    // From here on a FALSE return still leads to ExitInstance, so Begin is matched by End even
    // when the start fails.
    if (frontEnd) frontEnd->Begin(*this, commandLine.m_bShowSplash);
    AfxEnableControlContainer();
    Enable3dControlsStatic();

    char dir[MAX_PATH + 1] = {};
    if (!GetProgramDir(dir)) {
        AfxMessageBox("Current Directory Open Error!", MB_ICONHAND);
        return FALSE;
    }
    CString path;
    // No separator is added here or for the logo path below, so dir must already end in a
    // backslash.
    path.Format("%s%s", dir, static_cast<LPCSTR>(CString(MAKEINTRESOURCEA(IDS_SETTINGS_FILE))));
    const DWORD attributes = ::GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ShowMessage(kMsgSettingsMissing, 0, MB_OK | MB_ICONHAND);
        return FALSE;
    }
    settingsPath = path;
    languageFile = "";
    languageCode = 0;

    if (!InitLanguage()) {
        AfxMessageBox("Language information loading error!", MB_ICONHAND);
        return FALSE;
    }
    if (!deviceManager.LoadAndInit()) {
        ShowMessage(deviceManager.GetError(), 0, MB_OK | MB_ICONHAND);
        return FALSE;
    }

    // Emptied before the checks below, so a start that fails there leaves empty strings behind.
    settings.appName[0] = settings.vendorId[0] = settings.productId[0] = settings.noticeText[0] = '\0';
    const CString appInfo(MAKEINTRESOURCEA(IDS_APP_INFO_SECTION));
    CString appName, notice;
    if (!GetSetting(appInfo, "AppName", appName) || !GetSetting(appInfo, "Copyright", notice)) {
        ShowMessage(kMsgSettingsData, 0, MB_OK | MB_ICONHAND);
        return FALSE;
    }
    if (!ReadTrailer()) {
        SetError(kMsgTrailerMissing);
        ShowMessage(kMsgTrailerMissing, 0, MB_OK | MB_ICONHAND);
        return FALSE;
    }
    // Longer values are cut to fit the buffer with its terminator. The mutex below is named after
    // this copy, so it must be filled first.
    lstrcpynA(settings.appName, appName, sizeof(settings.appName));
    lstrcpynA(settings.noticeText, notice, sizeof(settings.noticeText));
    memcpy(settings.diskColors, kDefaultDiskColors, sizeof(settings.diskColors));

    CString logo;
    // A missing logo does not stop the start: the result is ignored.
    GetSetting(appInfo, "Logo", logo);
    lstrcpynA(settings.logoPath, CString(dir) + logo, sizeof(settings.logoPath));

    if (!LoadSkin()) {
        // Without a usable skin the program runs unskinned, and says so in
        // Setting.dat for the next start.
        memset(&skin, 0, sizeof(skin));
        SaveSkin(skin);
    }

    if (!ReadRegistryPreferences()) {
        ShowMessage(GetError(), 0, MB_OK | MB_ICONHAND);
        return FALSE;
    }

    // Programs with the same AppName exclude each other. The call also succeeds when the mutex
    // already exists and only the last error tells the difference, so no other call may come
    // between these two lines.
    instanceMutex = ::CreateMutexA(nullptr, TRUE, settings.appName);
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ReleaseInstanceMutex();
        ShowMessage(kMsgRunningAlready, 0, MB_OK | MB_ICONHAND);
        return FALSE;
    }

    SelectDevice();

    if (!frontEnd || !frontEnd->CreateTray(*this)) {
        ShowMessage(kMsgTrayBuild, 0, MB_OK | MB_ICONHAND);
        return FALSE;
    }
    frontEnd->RunMainWindow(*this);
    // FALSE after a good run too: the modal window has already ended, and TRUE would make MFC
    // start its own message loop.
    return FALSE;
}

int CTollvaneApp::ExitInstance() {
    // The windows end while the mutex is still held, so a second start cannot overlap them.
    if (frontEnd) frontEnd->End(*this);
    ReleaseInstanceMutex();
    return CWinApp::ExitInstance();
}

BOOL CTollvaneApp::PreTranslateMessage(MSG* pMsg) {
    // TRUE keeps the message from MFC's own handling and from being dispatched.
    if (frontEnd && frontEnd->PreTranslateMessage(pMsg)) return TRUE;
    return CWinApp::PreTranslateMessage(pMsg);
}
