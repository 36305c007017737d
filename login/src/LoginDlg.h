#pragma once
// The log-in dialog of Kestrune: finds the disk the program came from, logs the
// user in to its security zone, shows the zone's password hint and changes the
// password and hint. Every action opens the disk and closes it again.
#include <afxwin.h>

#include "BevelButton.h"
#include "QrvlLibX.h"
#include "resource.h"

// Sent to the dialog after a click on a disclosure toggle: the toggle flips
// itself once its click notification has returned, so the glyph is put right
// afterwards from the view that is really open.
#define WM_SYNC_TOGGLES (WM_APP + 1)

class CLoginDlg : public CDialog {
public:
    // The texts of the dialog, in the order they are read.
    enum Text {
        kLoginCaption,
        kExitCaption,
        kHintCaption,
        kChangeCaption,
        kPasswordLabel,
        kNewPasswordLabel,
        kConfirmLabel,
        kHintLabel,
        kWrongPassword,
        kHintFailure,
        kBadNewPassword,
        kChanged,
        kNoDevice,
        kChangeNotWritten,
        kBackupStale,
        kRelocked,
        kZoneOpen,
        kChangeUnknown,
        kTextCount
    };

    // commandLine: the program's drive argument ("E:").
    explicit CLoginDlg(LPCSTR commandLine, CWnd* pParent = nullptr);
    ~CLoginDlg() override;

    // The device identity from the program's trailer, zero-terminated.
    char vendorId[9] = {};
    char productId[17] = {};

    // The texts by the manager's language when it is installed here, else the
    // string table's; each caption is set as it is read. Both return 1.
    int LoadTexts();
    int LoadTexts2();
    const CString& TextOf(Text t) const { return texts[t]; }
    // A message box with the text ("\n" written as two characters breaks the
    // line); blank lines in a row show as one, and a text of more lines than
    // the screen holds runs on in its last line.
    int ShowMessage(LPCSTR text, UINT type);

    void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    // The disk opened; QV_INVALID_DEVICE after telling the user it is not there.
    int OpenDevice();

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnShowHint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnChangeToggle();
    afx_msg void OnLogin();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnDestroy();
    afx_msg void OnApply();
    afx_msg LRESULT OnSyncToggles(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    CRect fullRect;
    CRect collapsedRect;
    CRect hintRect;
    int hintShown = 0;
    int panelOpen = 0;
    CString commandLine;
    DeviceListEntry device = {};
    int zone = 0;
    char driveLetter = 0;
    int loggedIn = 0;
    // The zone could not be locked when the computer went to sleep: told when it wakes.
    int suspendLockFailed = 0;
    CString texts[kTextCount];

    CStatic passwordLabel;
    CEdit passwordEdit;
    CBevelButton loginButton, exitButton, applyButton;
    CDisclosureButton hintToggle, changeToggle;
    HICON icon;

private:
    // Reads the texts from languageFile ("" for none) by one layout's keys.
    void ReadTexts(const char* languageFile, bool firstLayout);
    // Resizes the window to r's size, without moving it, at the top of the z-order.
    void ResizeTo(const CRect& r);
    // The revisions that keep the program resident after a log-in.
    bool ResidentRevision() const;
    CString startArgument_;
};

class CAboutDlg : public CDialog {
public:
    CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
};
