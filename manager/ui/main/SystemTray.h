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
    BOOL SetIcon(UINT nIDResource);
    BOOL SetNotificationWnd(CWnd* pWnd);
    CWnd* GetNotificationWnd() const;
    // Whether the icon was added and not removed since.
    BOOL IsIconShown() const { return iconShown; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual LRESULT OnTrayNotification(WPARAM wParam, LPARAM lParam);

protected:
    NOTIFYICONDATAA iconData;
    CImageList flagImages;

private:
    void RemoveIcon();
    BOOL iconShown = FALSE;

    DECLARE_MESSAGE_MAP()
};
