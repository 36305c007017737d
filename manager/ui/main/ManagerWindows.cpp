#include "ManagerWindows.h"

#include <menu/options.h>

#include "LogoSplashWnd.h"
#include "PreferenceDlg.h"
#include "SelectDeviceDlg.h"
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
    return TRUE;
}

}  // namespace

CManagerWindows::CManagerWindows(CTollvaneApp& app) : app(app), skinServices(app) {
    app.SetFrontEnd(this);
    // The user chooses among several disks in the select-device dialog,
    // unless a chooser is installed already.
    if (!CDeviceManager::GetDeviceChooser()) CDeviceManager::SetDeviceChooser(CSelectDeviceDlg::Choose);
}

CManagerWindows::~CManagerWindows() {
    if (app.GetFrontEnd() == this) app.SetFrontEnd(nullptr);
}

void CManagerWindows::Begin(CTollvaneApp&, BOOL showSplash) {
    CLogoSplashWnd::EnableSplash(showSplash);
    // The skinned dialogs ask the application for skin, languages and disk figures.
    SetSkinAppServices(&skinServices);
    CTollvaneApp::SetPreferenceRequest(AskFirstRunPreferences);
}

BOOL CManagerWindows::CreateTray(CTollvaneApp& owner) {
    if (!systemTray.Create(WM_TRAY_NOTIFY, owner.Settings().appName, owner.LoadIcon(IDR_MAINFRAME),
                           IDI_TRAY_ICON))
        return FALSE;
    systemTray.SetIcon(IDR_MAINFRAME);
    return TRUE;
}

void CManagerWindows::RunMainWindow(CTollvaneApp& owner) {
    SetMenuStyle(1);
    SetMenuFlagA(1);
    SetMenuFlagB(1);

    CTollvaneDlg dlg;
    owner.m_pMainWnd = &dlg;
    dlg.DoModal();
    owner.m_pMainWnd = nullptr;
}

BOOL CManagerWindows::PreTranslateMessage(MSG* pMsg) {
    return CLogoSplashWnd::PreTranslateAppMessage(pMsg);
}
