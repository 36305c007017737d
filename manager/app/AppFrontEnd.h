#pragma once
// What the application asks of its windows. The application object reads the
// configuration, loads the library and selects the disk; the windows (splash,
// tray icon, main dialog) belong to a front end that the program installs
// before the application starts. Without one the program ends at the tray
// step with its message.
#include <windows.h>

class CTollvaneApp;

class IAppFrontEnd {
public:
    // First thing at start-up: whether the logo splash shows, and the services
    // the windows ask the application for.
    virtual void Begin(CTollvaneApp& app, BOOL showSplash) = 0;
    // The tray icon; FALSE when it cannot be made. A front end may finish the
    // icon while its main window is built; then RunMainWindow checks it before
    // anything else and, when it is missing, ends with the tray's message.
    virtual BOOL CreateTray(CTollvaneApp& app) = 0;
    // The main window, modal until the program ends.
    virtual void RunMainWindow(CTollvaneApp& app) = 0;
    // Last thing when the program ends, whether its start went through or not.
    virtual void End(CTollvaneApp& app) = 0;
    // Sees every message before the application: TRUE when consumed.
    virtual BOOL PreTranslateMessage(MSG* pMsg) = 0;
    // Around every message box the application shows: its loop lets commands
    // in, so the windows count it as they count their dialogs.
    virtual void EnterModal() {}
    virtual void LeaveModal() {}

protected:
    ~IAppFrontEnd() = default;
};
