#pragma once
// The manager's icon in the taskbar's notification area: a hidden window that
// owns the icon, receives its mouse messages and pops up the tray menu, whose
// commands go to the main window like any menu command of its own.
#include <afxcmn.h>
#include <afxwin.h>
#include <shellapi.h>

class CSystemTray : public CWnd {
    DECLARE_DYNAMIC(CSystemTray)
public:
    CSystemTray();
    ~CSystemTray() override;

    // Creates the hidden window and adds the icon; FALSE when either fails.
    BOOL Create(UINT uCallbackMessage, LPCSTR lpszTip, HICON hIcon, UINT uID);
    // Create in two steps. The shell may take a long while to add an icon, so
    // the program adds it on a thread of its own while it builds its main
    // window: CreateWindowOnly makes the hidden window (FALSE when it cannot),
    // BeginAddIcon starts the add (and, once the icon is there, sets the icon
    // hIconAfterAdd when given, as SetIcon does), and FinishAddIcon waits for
    // it and tells whether the icon is there. The icon's record is not touched
    // in between.
    BOOL CreateWindowOnly(UINT uCallbackMessage, LPCSTR lpszTip, HICON hIcon, UINT uID);
    BOOL BeginAddIcon(HICON hIconAfterAdd = nullptr);
    // The hidden window alone, made ahead of CreateWindowOnly (which then
    // takes it); FALSE when it cannot be made.
    BOOL CreateHiddenWindow();
    // The add's thread, started ahead of BeginAddIcon (a thread takes a while
    // to start): it waits there until BeginAddIcon lets it add, or until
    // FinishAddIcon ends it without an add. FALSE when it cannot be started,
    // and BeginAddIcon then starts one itself.
    BOOL PrepareAddIcon();
    BOOL FinishAddIcon();
    BOOL SetIcon(UINT nIDResource);
    BOOL SetNotificationWnd(CWnd* pWnd);
    CWnd* GetNotificationWnd() const;
    // Whether the icon was added and not removed since.
    BOOL IsIconShown() const { return iconShown; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual LRESULT OnTrayNotification(WPARAM wParam, LPARAM lParam);

    // Every call to the shell's notification area goes through this function
    // (the shell's Shell_NotifyIconA, bound on its first call, unless a test
    // puts another in; null restores it).
    using Notifier = BOOL(WINAPI*)(DWORD message, PNOTIFYICONDATAA data);
    static void SetNotifier(Notifier notifier);

protected:
    NOTIFYICONDATAA iconData;
    CImageList flagImages;

private:
    void RemoveIcon();
    static DWORD WINAPI AddIconThread(LPVOID param);
    BOOL iconShown = FALSE;
    // The add, then the icon set after it.
    BOOL AddIcon();
    // The add running on its own thread, and what it gave.
    HANDLE addThread = nullptr;
    BOOL addResult = FALSE;
    HICON iconAfterAdd = nullptr;
    // A thread started ahead waits for addGo; addBegun once BeginAddIcon let
    // it (or a thread of its own) add, addCancelled when it is to end without.
    HANDLE addGo = nullptr;
    bool addBegun = false;
    bool addCancelled = false;

    DECLARE_MESSAGE_MAP()
};
