#pragma once
// The manager's main window: the selected disk's zones as a coloured bar, its
// total and free space, the format progress and the command buttons. It runs
// modally for the whole life of the program; when there is no disk, or the
// user hides it, the program lives on in the tray.
#include <afxcmn.h>
#include <afxwin.h>

#include <functional>
#include <vector>

#include "CommandIds.h"
#include "FormatJob.h"
#include "FormatPlan.h"
#include "JobState.h"
#include "ManagerSkinDialog.h"
#include <skin/MultiSliderCtrl.h>
#include <skin/PopupNotify.h>
#include <skin/SkinButton.h>
#include <skin/SkinProgress.h>
#include <skin/SkinStatic.h>

// Posted when the selection changed: the bar and the figures follow it.
const UINT WM_SELECTION_SHOW = WM_APP + 2;

class CFormatDlg;
class CChangePasswordDlg;
class CPreferenceDlg;
class CLogInOutDlg;
class CSkinChooserDlg;

class CTollvaneDlg : public CManagerSkinDialog {
public:
    // The window timers.
    enum : UINT_PTR {
        TIMER_WP = 323,     // polls the write-protect state
        TIMER_JOB = 324,    // watches the format job
        TIMER_RETRY = 325,  // retries a failed restore once
        TIMER_HIDE = 326,   // hides the window after a start without a disk
        TIMER_SWEEP = 327,  // watches the comparison of copies with their disk
    };

    explicit CTollvaneDlg(CWnd* pParent = nullptr);
    ~CTollvaneDlg() override;

    void RefreshDiskStatus();
    void CloseOpenDialogs();
    BOOL SetTopMost(BOOL bTopMost);
    // The format job owns the disk from its start until its last box is
    // answered and the disk is selected again: commands that would touch the
    // disk or end the program are grey meanwhile, and refused if sent anyway.
    BOOL IsJobRunning() const { return jobState.IsJobActive() ? TRUE : FALSE; }
    BOOL IsDialogOpen() const { return jobState.IsDialogOpen() ? TRUE : FALSE; }
    // Every modal loop of this window's thread (its dialogs, the program's
    // boxes) is counted while it runs; see CModalScope.
    void EnterModal() { jobState.EnterModal(); }
    void LeaveModal() { jobState.LeaveModal(); }
    bool IsOnWindowThread() const { return ::GetCurrentThreadId() == windowThread; }
    // Whether the write-protect poll runs now: a disk selected that reports
    // its state only when asked, the window visible, no job, no modal loop,
    // not ending. UpdatePoll starts or stops the timer to match.
    bool ShouldPoll() const;
    void UpdatePoll();
    // The window's commands as the selection, the job and the disk's zones allow.
    void UpdateCommandButtons();
    // While a modal loop of the window's thread runs, its window (the
    // innermost dialog or box) comes to the front: true. False when none runs.
    bool BringModalToFront();
    const CJobState& JobState() const { return jobState; }
    int UpdateDesktopShortcut(BOOL bCreate);

    void SetTimerFor(BOOL bStart, UINT_PTR nIDEvent);
    void StartTimer(UINT_PTR nIDEvent) { SetTimerFor(TRUE, nIDEvent); }
    void StopTimer(UINT_PTR nIDEvent) { SetTimerFor(FALSE, nIDEvent); }

    // Asks the user for a format: IDOK with the plan and whether the format is
    // full, anything else when the user cancelled. OnFormat holds the plan for
    // the whole job (the job reads its passwords from it).
    using FormatPlanProvider =
        std::function<INT_PTR(CTollvaneDlg& owner, FormatPlan& plan, BOOL& fullFormat)>;
    void SetFormatPlanProvider(FormatPlanProvider provider) { planProvider = std::move(provider); }

    BOOL RetryFormatJob();
    BOOL WatchFormatJob();
    // One tick of the watch of the copies' comparison: when its thread ended, what it
    // removed and what is left are told.
    void WatchCopySweep();
    // The window's messages while Format waits for the comparison of copies with the disk:
    // a modal loop of the command's own.
    void PumpWhileSweeping();
    void ReselectBySerial();
    const CFormatJobControl& FormatJobControl() const { return formatJob; }

    // Runs first when the window starts, before any check of its own: when it
    // returns false the window ends before it shows.
    void SetStartCheck(std::function<bool()> check) { startCheck = std::move(check); }

    void OnSkinButton(UINT nControlId) override;
    // Texts 210 and 211: the selected disk's figures through the current language's formats.
    CString GetFigureText(const SkinControlEntry& entry) override;

    // Applies the application's current skin file to this window again.
    void ReapplySkin();
    // The selected disk's write protection, arrivals and removals, and the end
    // of the start: the disk notices and the log-in program copy's identity.
    void PollWriteProtect();
    // Button 207's check and label for the disk's protection.
    void ShowWriteProtect(BOOL isProtected);
    int RunDriveAutorun(char letter);
    void SetUpPopup(BOOL bSkinned);
    void StampSecurityCopyFile();
    // The disk notices; made on first use at the latest (see OnKickIdle).
    CPopupNotify& GetPopup() {
        SetUpPopupOnce();
        return popup;
    }
    // The highest drive of a volume broadcast's unit mask; 0 when the
    // broadcast is not of a volume or names no drive from A to Z.
    static char VolumeDriveLetter(LPARAM lParam);
    // The popup's texts from the current language.
    void ApplyPopupTexts();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // The minimise button is the skin's close button; the skin and language buttons come here.
    void AddSkinOnlyControls() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnAbout();
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnShow();
    afx_msg void OnHide();
    afx_msg void OnPreference();
    afx_msg void OnExit();
    afx_msg void OnClose();
    // IDOK and IDCANCEL reach the main window only when sent: neither ends
    // the program past its question or under the job.
    void OnOK() override;
    void OnCancel() override;
    afx_msg BOOL OnQueryEndSession();
    afx_msg void OnFormat();
    // The skin chooser; another skin restarts the program in it.
    afx_msg void OnSkin();
    afx_msg void OnChangePassword();
    afx_msg void OnLogInOut();
    afx_msg void OnWriteProtect();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The menus and the language switch.
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnLanguageButton();
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnLanguage(UINT nID);
    afx_msg void OnUpdateLanguage(CCmdUI* pCmdUI);
    afx_msg LRESULT OnFormatProgress(WPARAM position, LPARAM total);
    afx_msg LRESULT OnPendingCopy(WPARAM, LPARAM);
    // The modal loop's idle moments: the first one after the window has
    // painted sets the disk notices up.
    afx_msg LRESULT OnKickIdle(WPARAM reason, LPARAM idleCount);

    DECLARE_MESSAGE_MAP()

    CSkinProgress progressBar;
    CSkinCommandButton writeProtectButton;
    CSkinStatic freeSpaceText;
    CSkinStatic totalSizeText;
    CSkinCommandButton formatButton;
    CSkinCommandButton logInOutButton;
    CSkinCommandButton changePasswordButton;
    CMultiSliderCtrl zoneBar;
    CSkinCommandButton* skinButton = nullptr;      // owned by the base
    CSkinCommandButton* languageButton = nullptr;  // owned by the base
    CImageList menuImages;
    float zoneBoundaries[8] = {};
    CPopupNotify popup;
    CFormatDlg* openFormatDlg = nullptr;
    CChangePasswordDlg* openChangePasswordDlg = nullptr;
    CPreferenceDlg* openPreferenceDlg = nullptr;
    CLogInOutDlg* openLogInOutDlg = nullptr;
    CSkinChooserDlg* openSkinChooserDlg = nullptr;
    CJobState jobState;
    DWORD windowThread = 0;
    bool pollRunning = false;
    // A failed query of Change Password keeps the poll off until the disk is
    // looked at anew (Show, an arrival, a refresh), as the user was told already.
    bool pollHeld = false;
    bool askingExit = false;
    // The selection (its count) the bar and the figures show.
    unsigned shownSelection = 0;
    bool selectionShowPosted = false;
    // Dialogs that CloseOpenDialogs ended: they end as cancelled, whatever they did after.
    std::vector<CWnd*> endedDialogs;
    CFormatJobControl formatJob;
    // Disks plugged in or taken out, as the window heard them: an answer to a question
    // about a copy holds only while this count stays what it was when it was asked.
    unsigned deviceEvents = 0;
    // DiskChanges() when the Retry box was shown.
    unsigned retryAskedAt = 0;
    FormatPlan formatPlan = {};
    FormatPlanProvider planProvider;
    std::function<bool()> startCheck;
    // The disk notices are set up after the window shows (they show only when
    // a disk comes or goes), in the look the skin file's test at start gave.
    BOOL popupSkinned = FALSE;
    bool popupDue = false;  // the window's start is through: the look is known
    bool popupReady = false;
    bool pendingCopyDue = false;    // the start's announcement of a copy the disk needs
    bool formatAfterSweep = false;  // Format was chosen while copies were compared
    HICON icon = nullptr;

    // Runs a dialog modally as the open dialog of its kind (slot), so that
    // CloseOpenDialogs can end it; the dialog-open flag is set meanwhile.
    template <class Dialog>
    INT_PTR RunOpenDialog(Dialog& dlg, Dialog*& slot) {
        slot = &dlg;
        INT_PTR result;
        {
            CModalScope scope(&jobState);
            result = dlg.DoModal();
        }
        slot = nullptr;
        return TakeEnded(&dlg) ? IDCANCEL : result;
    }
    bool TakeEnded(CWnd* pDlg);

    // What a command started with, to look at again after each of its modal
    // loops: it goes on only while no job has started, the program is not
    // ending and the selection it began under stands.
    struct CommandTicket {
        unsigned selection = 0;    // the selection count it began under
        unsigned diskChanges = 0;  // DiskChanges() when it was taken
    };
    // A disk plugged in or taken out, or the selection made anew, since the ticket was
    // taken voids the answer to the copy's offer: a box says so, and the command ends
    // with nothing sent.
    bool OfferAnswerVoided(const CommandTicket& ticket);
    // Disks heard coming and going, and selections made: it changes whenever either does.
    unsigned DiskChanges() const;
    CommandTicket TakeTicket() const;
    bool StillValid(const CommandTicket& ticket) const;

    // Whether a command that opens a dialog or changes the disk may run now.
    // When one of the window's dialogs is open it comes to the front instead.
    bool MayStartCommand();
    // The same for a command on the selected disk: with none selected it is
    // grey, and refused if sent anyway.
    bool MayStartDiskCommand();
    // The window's own dialog that is open, if any.
    CWnd* OpenDialog() const;
    // The buttons, the poll and then the bar and figures follow the selection.
    void FollowSelection();
    afx_msg LRESULT OnSelectionShow(WPARAM, LPARAM);

private:
    // The logo of the settings over this window for a while, when its file exists.
    void ShowLogoSplash();
    void SetZoneBar(float total, int pegs);
    void HideToTray();
    void FinishFormatJob();
    // Starts the program anew (in the skin just stored) and ends this copy.
    void RestartProgram();
    void OnDeviceChange(WPARAM nEvent, LPARAM lParam);
    void SetUpPopupOnce();
    // The notices dressed from the skin's POPUP section; what is wrong with the section, or "".
    CString DressPopupFromSkin();
    void DressPopupByDefault();
    // Texts 210 and 211 from the current language's formats.
    void SetDiskSpaceTexts(double totalMB, double freeMB);
    // Greys the commands of a menu of this window that the disk and the open dialogs do not allow.
    void UpdateMenuCommands(CMenu& menu);
    // Every open dialog of this window takes the language's texts.
    void RelabelOpenDialogs(WORD code, LPCSTR file);
};

// The about box of the system menu.
class CAboutBoxDlg : public CNewDialog {
public:
    CAboutBoxDlg();
};
