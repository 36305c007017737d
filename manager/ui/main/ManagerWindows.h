#pragma once
// The manager's windows around its application object: the logo splash, the
// tray icon, the skinned dialogs' services, the first-run preference dialog,
// the select-device dialog and the main dialog.
#include "AppFrontEnd.h"
#include "AppSkinServices.h"
#include "SystemTray.h"

class CTollvaneDlg;

class CManagerWindows final : public IAppFrontEnd {
public:
    // Installs itself as the application's front end.
    explicit CManagerWindows(CTollvaneApp& app);
    ~CManagerWindows();
    CManagerWindows(const CManagerWindows&) = delete;
    CManagerWindows& operator=(const CManagerWindows&) = delete;

    void Begin(CTollvaneApp& app, BOOL showSplash) override;
    BOOL CreateTray(CTollvaneApp& app) override;
    void RunMainWindow(CTollvaneApp& app) override;
    void End(CTollvaneApp& app) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Boxes of the main window's thread count in its job state; other threads' do not.
    void EnterModal() override;
    void LeaveModal() override;

    CSystemTray& GetSystemTray() { return systemTray; }

private:
    // Waits for the icon that CreateTray began to add: TRUE when it is there,
    // else FALSE with the tray window gone.
    BOOL FinishTray();

    CTollvaneApp& app;
    CAppSkinServices skinServices;
    CSystemTray systemTray;
    bool trayStepReached = false;
    CTollvaneDlg* mainDlg = nullptr;  // while it runs
};
