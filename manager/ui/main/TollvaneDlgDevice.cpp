// The main window's side of the selected disk beyond its zone bar: disk
// arrival and removal, the write-protect poll and button, the log-in/out and
// change-password commands, and the AUTORUN.INF commands of an arrived disk.
#include <windows.h>

#include <dbt.h>
#include <shellapi.h>

#include <cctype>
#include <cstdio>

#include "ChangePasswordDlg.h"
#include "LogInOutDlg.h"
#include "Messages.h"
#include "ShellCalls.h"
#include "TollvaneApp.h"
#include "TollvaneDlg.h"

namespace {

CTollvaneApp* TheApp() {
    return CTollvaneApp::GetInstance();
}

}  // namespace

char CTollvaneDlg::VolumeDriveLetter(LPARAM lParam) {
    const DEV_BROADCAST_HDR* pHeader = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if (!pHeader || pHeader->dbch_devicetype != DBT_DEVTYP_VOLUME) return 0;
    const DWORD mask = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(lParam)->dbcv_unitmask;
    // Only bits 0 to 25 name drives; a mask without one of them names none,
    // and the message is then nothing to us.
    for (int i = 25; i >= 0; --i)
        if (mask & (1UL << i)) return static_cast<char>('A' + i);
    return 0;
}

LRESULT CTollvaneDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Counted also while a job runs: an answer given before it no longer holds.
    if (message == WM_DEVICECHANGE && (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE))
        ++deviceEvents;
    // While the format job holds the disk, arrivals and removals are left to
    // the job's own end (it selects the disk again).
    if (message == WM_DEVICECHANGE && !IsJobRunning()) OnDeviceChange(wParam, lParam);
    const LRESULT result = CSkinDialog::WindowProc(message, wParam, lParam);
    // Shown or hidden: the poll follows.
    if (message == WM_WINDOWPOSCHANGED) UpdatePoll();
    return result;
}

void CTollvaneDlg::OnDeviceChange(WPARAM nEvent, LPARAM lParam) {
    // Only the volumes of matching disks concern the poll; any other event
    // (device nodes changed, other device types, other drives) leaves it running.
    if (nEvent != DBT_DEVICEARRIVAL && nEvent != DBT_DEVICEREMOVECOMPLETE) return;
    const char letter = VolumeDriveLetter(lParam);
    CTollvaneApp* pApp = TheApp();
    if (!letter || !pApp) return;

    if (nEvent == DBT_DEVICEARRIVAL) {
        if (pApp->RefreshByDrive(letter)) {
            pollHeld = false;
            // A disk of ours came while none is selected (the last one went,
            // or did not answer): the window takes it up again.
            if (pApp->GetSelectedIndex() == -1) pApp->SelectDevice();
            GetPopup().ShowDefault(TRUE);
            AppSettings settings = {};
            pApp->GetSettings(settings);
            if (settings.autorun) RunDriveAutorun(letter);
            // A disk that reports its protection only when asked is asked
            // once when it comes back: its switch may have moved meanwhile.
            bool selected = false;
            for (int zone = 0; zone < pApp->GetZoneCount() && !selected; ++zone)
                selected = pApp->GetZoneDriveLetter(zone) == letter;
            if (selected && pApp->HasWPMode() && IsWindowVisible() && jobState.MayStartCommand())
                PollWriteProtect();
            if (selected) PostMessage(WM_PENDING_COPY);
        }
        UpdateCommandButtons();
        UpdatePoll();
        return;
    }

    bool selectedGone = false;
    for (int zone = 0; zone < pApp->GetZoneCount() && !selectedGone; ++zone)
        selectedGone = pApp->GetZoneDriveLetter(zone) == letter;
    if (selectedGone) {
        // The system finishes the removal of the disk's other volumes first.
        ::Sleep(100);
        CloseOpenDialogs();
        HideToTray();
        GetPopup().ShowDefault(FALSE);
        pApp->SelectDevice();
    } else if (pApp->IsDriveInList(letter)) {
        // Another matching disk went: the selected one keeps its place (its
        // list index is made current) and its poll; a selection is made anew
        // only when it has gone too.
        GetPopup().ShowDefault(FALSE);
        pApp->RefreshByDrive(0);
        if (!pApp->IsDevicePresent() && pApp->GetSelectedIndex() == -1) pApp->SelectDevice();
    }
    UpdateCommandButtons();
    UpdatePoll();
}

void CTollvaneDlg::ShowWriteProtect(BOOL isProtected) {
    CString unlockLabel, lockLabel;  // shown while protected, and while not
    GetLockLabels(lockLabel, unlockLabel);
    if (writeProtectButton.GetCheck() != isProtected) writeProtectButton.SetCheck(isProtected);
    const CString& label = isProtected ? unlockLabel : lockLabel;
    CString caption;
    writeProtectButton.GetWindowText(caption);
    if (caption != label) writeProtectButton.SetWindowText(label);
}

void CTollvaneDlg::PollWriteProtect() {
    // The job's thread holds the disk.
    if (jobState.IsJobActive()) return;
    CTollvaneApp* pApp = TheApp();
    if (!pApp || pApp->GetSelectedIndex() == -1) {
        // No disk: nothing to ask, and nothing protected.
        UpdatePoll();
        if (writeProtectButton.GetCheck()) ShowWriteProtect(FALSE);
        return;
    }
    int state = 0;
    if (!pApp->IsWriteProtected(state)) {
        // The box is a modal loop: the poll stops while it is up.
        pApp->ShowMessage(kMsgDeviceQuery, pApp->GetLastErrorId(), MB_ICONERROR);
        HideToTray();
        return;
    }
    ShowWriteProtect(state != 0);
}

void CTollvaneDlg::OnWriteProtect() {
    if (!MayStartDiskCommand()) return;
    CTollvaneApp* pApp = TheApp();
    // Only disks with a write-protect mode switch it in software.
    if (!pApp || !pApp->HasWPMode()) return;
    const BOOL wanted = !writeProtectButton.GetCheck();
    // The label follows at once: no poll runs for a disk with a write-protect mode.
    if (pApp->SetWP(wanted))
        ShowWriteProtect(wanted);
    else
        pApp->ShowMessage(kMsgWriteProtectChange, pApp->GetLastErrorId(), MB_ICONERROR);
}

void CTollvaneDlg::OnChangePassword() {
    if (!MayStartDiskCommand()) return;
    CTollvaneApp* pApp = TheApp();
    if (!pApp) return;
    const CommandTicket ticket = TakeTicket();
    int isProtected = 0;
    if (!pApp->IsWriteProtected(isProtected)) {
        pollHeld = true;
        pApp->ShowMessage(kMsgDeviceQuery, pApp->GetLastErrorId(), MB_ICONERROR);
        return;
    }
    if (isProtected) {
        pApp->ShowMessage(kMsgWriteProtected, 0, MB_ICONWARNING);
        return;
    }
    if (!StillValid(ticket)) return;
    CChangePasswordDlg dlg(this);
    RunOpenDialog(dlg, openChangePasswordDlg);
}

void CTollvaneDlg::OnLogInOut() {
    if (!MayStartDiskCommand()) return;
    CLogInOutDlg dlg(this);
    RunOpenDialog(dlg, openLogInOutDlg);
}

int CTollvaneDlg::RunDriveAutorun(char letter) {
    CTollvaneApp* pApp = TheApp();
    DeviceListEntry entry = {};
    if (!pApp || !pApp->FindEntryByDrive(letter, entry)) return 0;
    char windows[MAX_PATH + 1] = {};
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    // Every zone of the disk that carries a command opens it, whichever of
    // its drives arrived.
    for (char zoneLetter : entry.driveLetters) {
        if (!isalpha(static_cast<unsigned char>(zoneLetter))) continue;
        char inf[16];
        std::snprintf(inf, sizeof inf, "%c:\\AUTORUN.INF", zoneLetter);
        WIN32_FIND_DATAA found;
        HANDLE search = ::FindFirstFileA(inf, &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        ::FindClose(search);
        char open[MAX_PATH + 1] = {};
        ::GetPrivateProfileStringA("AutoRun", "open", "", open, sizeof open, inf);
        if (!open[0]) continue;
        char command[MAX_PATH + 8];
        std::snprintf(command, sizeof command, "%c:\\%s", zoneLetter, open);
        ShellExecuteOpen(nullptr, "open", command, nullptr, windows, SW_SHOWNORMAL);
    }
    return 1;
}
