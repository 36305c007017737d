// The main window's side of the format job: the Format command, the job
// watch and the retry of a failed restore. While the job runs, the window
// leaves the disk to the job thread.
#include "FormatDlg.h"
#include "Messages.h"
#include "TollvaneApp.h"
#include "TollvaneDlg.h"

void CTollvaneDlg::OnFormat() {
    if (IsJobRunning()) return;
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    if (!pApp) return;
    StopTimer(TIMER_WP);
    int isProtected = 0;
    if (!pApp->IsWriteProtected(isProtected)) {
        pApp->ShowMessage(kMsgDeviceQuery, pApp->GetLastErrorId(), MB_ICONERROR);
        StartTimer(TIMER_WP);
        return;
    }
    if (isProtected) {
        pApp->ShowMessage(kMsgWriteProtected, 0, MB_ICONWARNING);
        StartTimer(TIMER_WP);
        return;
    }
    const bool offered = formatJob.OfferZoneBackup();
    memset(&formatPlan, 0, sizeof(formatPlan));
    SelectedDeviceInfo disk;
    pApp->GetDeviceInfo(disk);
    formatPlan.zones = disk.zones;

    BOOL fullFormat = FALSE;
    dialogOpen = 1;
    INT_PTR answer = IDCANCEL;
    if (planProvider) {
        answer = planProvider(*this, formatPlan, fullFormat);
    } else {
        // The user lays out the new zone table in the format dialog.
        CFormatDlg dlg(this);
        dlg.SetFormatPlan(formatPlan);
        openFormatDlg = &dlg;
        answer = dlg.DoModal();
        openFormatDlg = nullptr;
        if (answer == IDOK) {
            formatPlan = dlg.GetFormatPlan();
            fullFormat = dlg.IsFullFormat();
        }
    }
    if (answer == IDOK) {
        formatJob.Prepare(formatPlan.zones, formatPlan.passwords, formatPlan.bootOption, formatPlan.bootType,
                          fullFormat != 0, &progressBar, this, offered);
        EnableCommandButtons(FALSE);
        if (formatJob.Start())
            StartTimer(TIMER_JOB);
        else
            FinishFormatJob();
    } else if (pApp->IsDevicePresent()) {
        StartTimer(TIMER_WP);
    }
    // The format dialog may have changed the zone colours.
    zoneBar.SetPegColors(pApp->GetDiskColors());
    openFormatDlg = nullptr;
    dialogOpen = 0;
}

BOOL CTollvaneDlg::RetryFormatJob() {
    StopTimer(TIMER_WP);
    if (!formatJob.RetryFormatJob()) {
        // The disk refused the retry: the image stays, as after Cancel.
        formatJob.GiveUpRestore();
        FinishFormatJob();
        return FALSE;
    }
    EnableCommandButtons(FALSE);
    StartTimer(TIMER_JOB);
    dialogOpen = 0;
    return TRUE;
}

BOOL CTollvaneDlg::WatchFormatJob() {
    if (formatJob.IsRunning()) return FALSE;
    // Stopped first: the boxes below pump messages, and a second tick must not report again.
    StopTimer(TIMER_JOB);
    switch (formatJob.Watch()) {
        case CFormatJobControl::kRetry:
            StartTimer(TIMER_RETRY);
            return TRUE;
        case CFormatJobControl::kFinished:
            FinishFormatJob();
            break;
        case CFormatJobControl::kStillRunning:
            break;
    }
    return FALSE;
}

void CTollvaneDlg::FinishFormatJob() {
    EnableCommandButtons(TRUE);
    ReselectBySerial();
}

void CTollvaneDlg::ReselectBySerial() {
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    if (!pApp) return;
    if (pApp->Reselect()) {
        RefreshDiskStatus();
        StartTimer(TIMER_WP);
        return;
    }
    pApp->ShowMessage(kMsgNotFoundAgain, pApp->GetLastErrorId(), MB_ICONERROR);
    pApp->ClearSelection();
    CloseOpenDialogs();
    StopTimer(TIMER_WP);
    StopTimer(TIMER_HIDE);
    HideToTray();
}
