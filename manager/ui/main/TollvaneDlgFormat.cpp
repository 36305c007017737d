// The main window's side of the format job: the Format command, the job
// watch and the retry of a failed restore. While the job runs, the window
// leaves the disk to the job thread.
#include "FormatDlg.h"
#include "Messages.h"
#include "TollvaneApp.h"
#include "TollvaneDlg.h"

void CTollvaneDlg::OnFormat() {
    // Chosen while the disk that just came is compared with its copies (its button grey a
    // moment before): Format follows the comparison.
    if (jobState.GetPhase() == CJobState::kSweeping && !jobState.IsModalOpen() && !jobState.IsEnding()) {
        formatAfterSweep = true;
        return;
    }
    if (!MayStartDiskCommand()) return;
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    if (!pApp) return;
    // Every box and dialog below is a modal loop that lets commands in: a
    // second command only brings it to the front, and after each one this
    // command looks again before it goes on.
    const CommandTicket ticket = TakeTicket();
    // A copy that only the disk's data can judge (the comparison at the start or at the
    // disk's arrival has not run yet) is compared first, the window's messages going on.
    if (formatJob.StartCopySweep(false)) {
        jobState.SetPhase(CJobState::kSweeping);
        {
            CModalScope scope(&jobState);
            PumpWhileSweeping();
        }
        jobState.SetPhase(CJobState::kSettling);
        formatJob.EndCopySweep();
        jobState.SetPhase(CJobState::kIdle);
        if (!StillValid(ticket)) return;
    }
    int isProtected = 0;
    if (!pApp->IsWriteProtected(isProtected)) {
        pApp->ShowMessage(kMsgDeviceQuery, pApp->GetLastErrorId(), MB_ICONERROR);
        return;
    }
    if (isProtected) {
        pApp->ShowMessage(kMsgWriteProtected, 0, MB_ICONWARNING);
        return;
    }
    const bool offered = formatJob.OfferZoneBackup();
    // Cancel at the offer keeps the copy and formats nothing.
    if ((offered && formatJob.OfferCancelled()) || (offered && OfferAnswerVoided(ticket)) ||
        !StillValid(ticket))
        return;
    formatPlan = FormatPlan();
    SelectedDeviceInfo disk;
    pApp->GetDeviceInfo(disk);
    formatPlan.zones = disk.zones;

    BOOL fullFormat = FALSE;
    INT_PTR answer = IDCANCEL;
    // An image the user wants back takes its room in the layout the dialog
    // shows; when it cannot, the command ends here and the image stays.
    if (offered && !formatJob.PlanImageZones(formatPlan.zones)) {
        // The box said why; nothing was written to the disk.
    } else if (planProvider) {
        CModalScope scope(&jobState);
        answer = planProvider(*this, formatPlan, fullFormat);
    } else {
        // The user lays out the new zone table in the format dialog.
        CFormatDlg dlg(this);
        dlg.SetFormatPlan(formatPlan);
        answer = RunOpenDialog(dlg, openFormatDlg);
        if (answer == IDOK) {
            formatPlan = dlg.GetFormatPlan();
            fullFormat = dlg.IsFullFormat();
        }
    }
    // The format dialog may have changed the zone colours.
    zoneBar.SetPegColors(pApp->GetDiskColors());
    // The plan is for the disk the command began with, and only while nothing
    // else took the disk or the program; Prepare's own question is looked past too.
    if (answer == IDOK && !(offered && OfferAnswerVoided(ticket)) && StillValid(ticket) &&
        formatJob.Prepare(formatPlan.zones, formatPlan.passwords, formatPlan.bootOption, formatPlan.bootType,
                          fullFormat != 0, m_hWnd, offered) &&
        StillValid(ticket)) {
        jobState.SetPhase(CJobState::kRunning);
        if (formatJob.Start()) {
            StartTimer(TIMER_JOB);
            return;
        }
        FinishFormatJob();
    }
    // A format that does not run keeps no password (a job's end wipes them too).
    WipePasswords(formatPlan);
}

LRESULT CTollvaneDlg::OnFormatProgress(WPARAM position, LPARAM total) {
    // The job's threads post; only this thread touches the bar and its text.
    progressBar.SetRange(0, static_cast<int>(total));
    progressBar.SetPos(static_cast<int>(position));
    return 0;
}

LRESULT CTollvaneDlg::OnPendingCopy(WPARAM, LPARAM) {
    // A job or another command owns the disk and the copies now; the next arrival tells.
    if (!jobState.MayStartCommand()) return 0;
    // A copy that only the disk's data can judge is compared first, on a thread that holds
    // the disk; what is left is told when it ends.
    if (formatJob.StartCopySweep(true)) {
        jobState.SetPhase(CJobState::kSweeping);
        StartTimer(TIMER_SWEEP);
        return 0;
    }
    formatJob.AnnouncePendingCopy();
    return 0;
}

void CTollvaneDlg::PumpWhileSweeping() {
    while (formatJob.IsSweeping()) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // The end of the program is the outer loop's to take.
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
}

void CTollvaneDlg::WatchCopySweep() {
    if (formatJob.IsSweeping()) return;
    StopTimer(TIMER_SWEEP);
    // The thread has ended; its boxes come before the window takes commands again.
    jobState.SetPhase(CJobState::kSettling);
    formatJob.EndCopySweep();
    // Format's own offer tells of a copy left: no announcement before it.
    const bool thenFormat = formatAfterSweep && !jobState.IsEnding();
    formatAfterSweep = false;
    if (!thenFormat && !jobState.IsEnding()) formatJob.AnnouncePendingCopy();
    jobState.SetPhase(CJobState::kIdle);
    if (thenFormat) OnFormat();
}

bool CTollvaneDlg::OfferAnswerVoided(const CommandTicket& ticket) {
    if (ticket.diskChanges == DiskChanges()) return false;
    if (!jobState.IsEnding()) formatJob.VoidAnswer(false);
    return true;
}

BOOL CTollvaneDlg::RetryFormatJob() {
    if (retryAskedAt != DiskChanges()) {
        // A disk came or went while the Retry box waited: the answer was for the disk then
        // in the slot. Nothing is sent; the copy stays for the next Format.
        formatJob.VoidAnswer(true);
        FinishFormatJob();
        return FALSE;
    }
    if (!formatJob.RetryFormatJob()) {
        // The disk refused the retry: the image stays, as after Cancel.
        formatJob.GiveUpRestore();
        FinishFormatJob();
        return FALSE;
    }
    jobState.SetPhase(CJobState::kRunning);
    StartTimer(TIMER_JOB);
    return TRUE;
}

BOOL CTollvaneDlg::WatchFormatJob() {
    if (formatJob.IsRunning()) return FALSE;
    // Stopped first: the boxes below pump messages, and a second tick must not report again.
    StopTimer(TIMER_JOB);
    // The thread has ended, but the job holds the disk until its boxes are answered.
    jobState.SetPhase(CJobState::kSettling);
    retryAskedAt = DiskChanges();
    switch (formatJob.Watch()) {
        case CFormatJobControl::kRetry:
            jobState.SetPhase(CJobState::kRetryPending);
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
    // No retry follows: the job is done with the passwords.
    WipePasswords(formatPlan);
    jobState.SetPhase(CJobState::kSettling);
    progressBar.SetRange(0, 0);
    progressBar.Invalidate();
    progressBar.UpdateWindow();
    ReselectBySerial();
    jobState.SetPhase(CJobState::kIdle);
}

void CTollvaneDlg::ReselectBySerial() {
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    if (!pApp) return;
    if (pApp->Reselect()) {
        RefreshDiskStatus();
        return;
    }
    pApp->ShowMessage(kMsgNotFoundAgain, pApp->GetLastErrorId(), MB_ICONERROR);
    pApp->ClearSelection();
    CloseOpenDialogs();
    StopTimer(TIMER_HIDE);
    HideToTray();
}
