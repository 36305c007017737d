#include "ManagerWindows.h"

#include <menu/options.h>
#include <skin/SkinPreload.h>

#include "DesktopShortcut.h"
#include "LogoSplashWnd.h"
#include "Messages.h"
#include "PreferenceDlg.h"
#include "SelectDeviceDlg.h"
#include "SkinTables.h"
#include "TollvaneApp.h"
#include "TollvaneDlg.h"
#include "resource.h"

namespace {

// The first run for a disk identity asks the user in the preference dialog,
// which shows the trailer's defaults and stores the choice on Apply.
BOOL AskFirstRunPreferences(Preferences& prefs) {
    CPreferenceDlg dlg(nullptr);
    if (dlg.DoModal() != IDOK) return FALSE;
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    if (pApp) pApp->GetPreferences(prefs.autoStart, prefs.alwaysOnTop, prefs.autorun, prefs.shortCut);
    // Without a main window the dialog could not make the shortcut itself.
    if (prefs.shortCut) UpdateDesktopShortcut(TRUE);
    return TRUE;
}

// The select-device dialog is a modal loop of the window's thread like any other.
bool ChooseDevice(const DeviceListEntry* entries, int count, int& chosen) {
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    IAppFrontEnd* frontEnd = pApp ? pApp->GetFrontEnd() : nullptr;
    if (frontEnd) frontEnd->EnterModal();
    const bool ok = CSelectDeviceDlg::Choose(entries, count, chosen);
    if (frontEnd) frontEnd->LeaveModal();
    return ok;
}

}  // namespace

CManagerWindows::CManagerWindows(CTollvaneApp& app) : app(app), skinServices(app) {
    app.SetFrontEnd(this);
    // The user chooses among several disks in the select-device dialog,
    // unless a chooser is installed already.
    if (!CDeviceManager::GetDeviceChooser()) CDeviceManager::SetDeviceChooser(ChooseDevice);
}

CManagerWindows::~CManagerWindows() {
    if (app.GetFrontEnd() == this) app.SetFrontEnd(nullptr);
}

void CManagerWindows::Begin(CTollvaneApp&, BOOL showSplash) {
    CLogoSplashWnd::EnableSplash(showSplash);
    // The skinned dialogs ask the application for skin, languages and disk figures.
    SetSkinAppServices(&skinServices);
    CTollvaneApp::SetPreferenceRequest(AskFirstRunPreferences);
    // The tray's hidden window is made while the library loads (the program's
    // first window takes a while to make), and the thread that is to add its
    // icon starts; the icon still comes in the tray's step, CreateTray, and a
    // start that ends before that step takes the window and the thread away
    // again (End).
    systemTray.CreateHiddenWindow();
    systemTray.PrepareAddIcon();
}

BOOL CManagerWindows::CreateTray(CTollvaneApp& owner) {
    trayStepReached = true;
    if (!systemTray.CreateWindowOnly(WM_TRAY_NOTIFY, owner.Settings().appName, owner.LoadIcon(IDR_MAINFRAME),
                                     IDI_TRAY_ICON))
        return FALSE;
    // The shell adds the icon, and then sets the program's icon on it, while
    // the main window is being built; the main window waits for it before its
    // first check (FinishTray).
    systemTray.BeginAddIcon(::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME)));
    return TRUE;
}

BOOL CManagerWindows::FinishTray() {
    if (!systemTray.FinishAddIcon()) {
        if (::IsWindow(systemTray.m_hWnd)) systemTray.DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

void CManagerWindows::RunMainWindow(CTollvaneApp& owner) {
    SetMenuStyle(1);
    SetMenuFlagA(1);
    SetMenuFlagB(1);

    // The main window shows the logo as it is made, then takes its skin: the
    // files are read meanwhile.
    PreloadPictures(CLogoSplashWnd::IsEnabled() ? owner.GetLogoPath() : CString(), owner.GetSkinPath(),
                    FindManagerSkinTable(IDS_SECTION_TOLLVANE));
    CTollvaneDlg dlg;
    // The tray icon's step comes before everything the main window checks:
    // without an icon the window ends before it shows, and the start ends
    // with the tray's message as if the window had never been built.
    bool trayFailed = false;
    dlg.SetStartCheck([this, &trayFailed] {
        trayFailed = !FinishTray();
        return !trayFailed;
    });
    owner.m_pMainWnd = &dlg;
    mainDlg = &dlg;
    dlg.DoModal();
    mainDlg = nullptr;
    owner.m_pMainWnd = nullptr;
    // A window that never came as far as its first check leaves the icon's step to here.
    if (!trayFailed && !systemTray.IsIconShown() && !FinishTray()) trayFailed = true;
    if (trayFailed) owner.ShowMessage(kMsgTrayBuild, 0, MB_OK | MB_ICONHAND);
}

void CManagerWindows::End(CTollvaneApp&) {
    if (trayStepReached) return;
    systemTray.FinishAddIcon();
    if (::IsWindow(systemTray.m_hWnd)) systemTray.DestroyWindow();
}

void CManagerWindows::EnterModal() {
    if (mainDlg && mainDlg->IsOnWindowThread()) mainDlg->EnterModal();
}

void CManagerWindows::LeaveModal() {
    if (mainDlg && mainDlg->IsOnWindowThread()) mainDlg->LeaveModal();
}

BOOL CManagerWindows::PreTranslateMessage(MSG* pMsg) {
    return CLogoSplashWnd::PreTranslateAppMessage(pMsg);
}
