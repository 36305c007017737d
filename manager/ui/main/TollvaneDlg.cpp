#include "TollvaneDlg.h"

#include <io.h>

#include "ChangePasswordDlg.h"
#include "DesktopShortcut.h"
#include "FormatDlg.h"
#include "LogInOutDlg.h"
#include "LogoSplashWnd.h"
#include "Messages.h"
#include "PreferenceDlg.h"
#include "ProgramPath.h"
#include "SkinChooserDlg.h"
#include <skin/SkinFormat.h>
#include "TollvaneApp.h"
#include "resource.h"

namespace {

// The section of the main window in the skin and language files.
const UINT kProgressKey = 16039;
const UINT kTotalKey = 16040;
const UINT kFreeKey = 16041;
// How long the logo stays unless a key or click closes it.
const UINT kSplashMilliseconds = 3000;

CTollvaneApp* App() {
    return CTollvaneApp::GetInstance();
}

}  // namespace

BEGIN_MESSAGE_MAP(CTollvaneDlg, CManagerSkinDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_TIMER()
ON_COMMAND(ID_APP_ABOUT, OnAbout)
ON_COMMAND(ID_SHOW, OnShow)
ON_COMMAND(ID_HIDE, OnHide)
ON_COMMAND(ID_PREFERENCE, OnPreference)
ON_COMMAND(ID_EXIT, OnExit)
ON_COMMAND(ID_FORMAT, OnFormat)
ON_BN_CLICKED(IDC_MAIN_FORMAT, OnFormat)
ON_COMMAND(ID_SKIN, OnSkin)
ON_BN_CLICKED(IDC_MAIN_CHANGEPW, OnChangePassword)
ON_BN_CLICKED(IDC_MAIN_LOGINOUT, OnLogInOut)
ON_BN_CLICKED(IDC_MAIN_WRITEPROTECT, OnWriteProtect)
ON_COMMAND(ID_CHANGE_PASSWORD, OnChangePassword)
ON_COMMAND(ID_LOGINOUT, OnLogInOut)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_QUERYENDSESSION()
ON_WM_CONTEXTMENU()
ON_WM_INITMENUPOPUP()
ON_BN_CLICKED(IDC_MAIN_LANGUAGE, OnLanguageButton)
ON_COMMAND_RANGE(ID_LANGUAGE_FIRST, ID_LANGUAGE_LAST, OnLanguage)
ON_UPDATE_COMMAND_UI_RANGE(ID_LANGUAGE_FIRST, ID_LANGUAGE_LAST, OnUpdateLanguage)
ON_MESSAGE(WM_FORMAT_PROGRESS, OnFormatProgress)
ON_MESSAGE(WM_PENDING_COPY, OnPendingCopy)
ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
ON_MESSAGE(WM_SELECTION_SHOW, OnSelectionShow)
END_MESSAGE_MAP()

CTollvaneDlg::CTollvaneDlg(CWnd* pParent)
    : CManagerSkinDialog(IDD_TOLLVANE_DIALOG, IDS_SECTION_TOLLVANE, pParent, kFormTitle), formatJob(App()) {
    icon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr;
    windowThread = ::GetCurrentThreadId();
}

CTollvaneDlg::~CTollvaneDlg() {
    if (CTollvaneApp* pApp = App()) pApp->SetSelectionListener(nullptr);
    menuImages.DeleteImageList();
}

void CTollvaneDlg::DoDataExchange(CDataExchange* pDX) {
    CSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MAIN_PROGRESS, progressBar);
    DDX_Control(pDX, IDC_MAIN_WRITEPROTECT, writeProtectButton);
    DDX_Control(pDX, IDC_MAIN_FREE, freeSpaceText);
    DDX_Control(pDX, IDC_MAIN_TOTAL, totalSizeText);
    DDX_Control(pDX, IDC_MAIN_FORMAT, formatButton);
    DDX_Control(pDX, IDC_MAIN_LOGINOUT, logInOutButton);
    DDX_Control(pDX, IDC_MAIN_CHANGEPW, changePasswordButton);
    DDX_Control(pDX, IDC_MAIN_ZONEBAR, zoneBar);
}

int CTollvaneDlg::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CSkinDialog::OnCreate(lpCreateStruct) == -1) return -1;
    ShowLogoSplash();
    return 0;
}

void CTollvaneDlg::ShowLogoSplash() {
    CTollvaneApp* pApp = App();
    if (!pApp) return;
    // No logo file, no splash: a missing logo is no error worth a box.
    const CString logo = pApp->GetLogoPath();
    const DWORD attributes = ::GetFileAttributesA(logo);
    if (logo.IsEmpty() || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    CLogoSplashWnd::ShowSplash(this, logo, kSplashMilliseconds);
}

void CTollvaneDlg::OnAbout() {
    // The tray's About greets with the logo; the system menu has the about box.
    ShowLogoSplash();
}

void CTollvaneDlg::AddSkinOnlyControls() {
    skinButton = MakeSkinOnlyButton(IDC_MAIN_SKIN);
    languageButton = MakeSkinOnlyButton(IDC_MAIN_LANGUAGE);
}

BOOL CTollvaneDlg::OnInitDialog() {
    if (startCheck && !startCheck()) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    StartDialog();
    // What follows from the job state is derived again at each of its changes.
    jobState.SetListener([this] {
        if (!::IsWindow(m_hWnd)) return;
        UpdatePoll();
        UpdateCommandButtons();
    });
    // So is what follows from the selection; the job's thread leaves the
    // window alone (the job's end selects the disk again and shows it).
    if (CTollvaneApp* pApp = App())
        pApp->SetSelectionListener([this] {
            if (::IsWindow(m_hWnd) && IsOnWindowThread()) FollowSelection();
        });

    CString about;
    about.LoadString(IDS_ABOUTBOX);
    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        if (!about.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
        }
    }
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
    writeProtectButton.SetToggleMode(TRUE);

    CTollvaneApp* pApp = App();
    // The notices follow the skin file even when the window's own background fails.
    const BOOL skinFileReadable =
        ApplySkinAndLanguage({&changePasswordButton, &logInOutButton, &formatButton, &writeProtectButton,
                              &totalSizeText, &freeSpaceText, &progressBar, &zoneBar});

    for (float& boundary : zoneBoundaries)
        boundary = 0.0f;
    SetZoneBar(100.0f, 1);

    progressBar.SetRange(0, 0);
    progressBar.SetShowText(TRUE);
    progressBar.SetText(GetLanguageString(IDS_SECTION_TOLLVANE, kProgressKey));

    if (pApp && pApp->IsDevicePresent()) {
        RefreshDiskStatus();
        PollWriteProtect();
        UpdatePoll();
        // Once the window is up: a copy the disk's private zone needs is told at once.
        pendingCopyDue = true;
    } else {
        CenterWindow();
        ShowWindow(SW_SHOWMINIMIZED);
        StartTimer(TIMER_HIDE);
    }

    // Centred before "always on top" shows the window: it shows in its place.
    CenterWindow();
    AppSettings settings = {};
    if (pApp) pApp->GetSettings(settings);
    if (settings.alwaysOnTop) SetTopMost(TRUE);

    ModifyStyle(0, WS_SYSMENU | WS_MINIMIZEBOX);
    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) pSysMenu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);

    StampSecurityCopyFile();
    // The last step of the start, the disk notices, waits until the window
    // has shown and painted.
    popupSkinned = skinFileReadable;
    popupDue = true;
    return TRUE;
}

LRESULT CTollvaneDlg::OnKickIdle(WPARAM, LPARAM idleCount) {
    // The selection may have changed inside any call to the disk: what the
    // window offers follows it.
    if (idleCount == 0) {
        UpdateCommandButtons();
        UpdatePoll();
    }
    if (popupReady) return 0;
    // The loop's first idle moment shows the window; the next comes once the
    // window and its controls have painted.
    if (idleCount == 0) return 1;
    SetUpPopupOnce();
    // A box before the window shows would hide it until answered: told only now.
    if (pendingCopyDue) {
        pendingCopyDue = false;
        PostMessage(WM_PENDING_COPY);
    }
    return 0;
}

void CTollvaneDlg::SetZoneBar(float total, int pegs) {
    CTollvaneApp* pApp = App();
    zoneBar.GetModel()->SetUseZeroColor(FALSE);
    zoneBar.SetUseSysColor(FALSE);
    COLORREF colors[9] = {};
    if (pApp) memcpy(colors, pApp->GetDiskColors(), 8 * sizeof(COLORREF));
    zoneBar.SetPegs(0.0f, total, pegs, zoneBoundaries, nullptr, colors);
    zoneBar.SetMarkerOption(FALSE, FALSE);
    zoneBar.SetMarkerOption(TRUE, FALSE);
    zoneBar.SetBkColor(0xFFFFFF);
    zoneBar.EnableToolTips(TRUE);
}

void CTollvaneDlg::RefreshDiskStatus() {
    CTollvaneApp* pApp = App();
    if (!pApp) return;
    const unsigned selection = pApp->GetSelectionCount();
    if (pApp->GetSelectedIndex() == -1) {
        // No disk: an empty bar and figures of 0, as at a start without one.
        shownSelection = selection;
        memset(zoneBoundaries, 0, sizeof(zoneBoundaries));
        SetZoneBar(100.0f, 0);
        zoneBar.Invalidate();
        SetDiskSpaceTexts(0, 0);
        UpdateCommandButtons();
        Invalidate();
        return;
    }
    int normal = 0, security = 0, privateZones = 0;
    if (!pApp->CountZoneTypes(normal, security, privateZones)) return;
    ULONGLONG total = 0, normalBytes = 0, securityBytes = 0, privateBytes = 0, freeBytes = 0;
    pApp->GetDiskSpace(&total, &normalBytes, &securityBytes, &privateBytes, &freeBytes, zoneBoundaries);

    shownSelection = selection;
    pollHeld = false;
    UpdateCommandButtons();

    const double totalMB = static_cast<DWORD>(normalBytes + securityBytes) / 1024.0 / 1024.0;
    // One peg between each two zones of the bar; a disk of one zone (or of
    // private zones only) has none.
    const int pegs = normal + security > 1 ? normal + security - 1 : 0;
    // The bar takes no empty range: without normal and security zones it stays
    // at its start-up range, with no peg.
    SetZoneBar(totalMB > 0 ? static_cast<float>(totalMB) : 100.0f, pegs);
    zoneBar.Invalidate();

    SetDiskSpaceTexts(totalMB, freeBytes / 1024.0 / 1024.0);
    Invalidate();
}

CString CTollvaneDlg::GetFigureText(const SkinControlEntry& entry) {
    // Without a selected disk the figures are 0.
    ULONGLONG normal = 0, security = 0, free = 0;
    CTollvaneApp* pApp = App();
    if (pApp == nullptr ||
        !pApp->GetDiskSpace(nullptr, &normal, &security, nullptr, &free, static_cast<float*>(nullptr)))
        normal = security = free = 0;
    const ULONGLONG bytes = entry.nControlId == IDC_MAIN_TOTAL ? normal + security : free;
    const CString format = GetLanguageString(IDS_SECTION_TOLLVANE, static_cast<UINT>(entry.nLanguageKeyId));
    CString text;
    // A format that does not take one number is shown as written.
    if (!SkinFormatDouble(text, format, static_cast<double>(bytes) / 1024.0 / 1024.0)) text = format;
    return text;
}

void CTollvaneDlg::SetDiskSpaceTexts(double totalMB, double freeMB) {
    CString text;
    const CString totalFormat = GetLanguageString(IDS_SECTION_TOLLVANE, kTotalKey);
    if (!SkinFormatDouble(text, totalFormat, totalMB)) text = totalFormat;
    totalSizeText.SetWindowText(text);
    const CString freeFormat = GetLanguageString(IDS_SECTION_TOLLVANE, kFreeKey);
    if (!SkinFormatDouble(text, freeFormat, freeMB)) text = freeFormat;
    freeSpaceText.SetWindowText(text);
}

void CTollvaneDlg::CloseOpenDialogs() {
    // In the order format, log-in/out, skin chooser, change password, preference;
    // each dialog registers itself here while it runs from this window. Each
    // ends as cancelled for good (a box inside it may still be up), and its
    // loop leaves the modal count itself when it unwinds.
    CDialog* const dialogs[] = {openFormatDlg, openLogInOutDlg, openSkinChooserDlg, openChangePasswordDlg,
                                openPreferenceDlg};
    for (CDialog* pDlg : dialogs) {
        if (!pDlg || !::IsWindow(pDlg->m_hWnd)) continue;
        pDlg->EndDialog(IDCANCEL);
        endedDialogs.push_back(pDlg);
    }
}

bool CTollvaneDlg::TakeEnded(CWnd* pDlg) {
    bool ended = false;
    for (auto it = endedDialogs.begin(); it != endedDialogs.end();) {
        if (*it == pDlg) {
            ended = true;
            it = endedDialogs.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

unsigned CTollvaneDlg::DiskChanges() const {
    CTollvaneApp* pApp = App();
    return deviceEvents + (pApp ? pApp->GetSelectionCount() : 0);
}

CTollvaneDlg::CommandTicket CTollvaneDlg::TakeTicket() const {
    CommandTicket ticket;
    CTollvaneApp* pApp = App();
    if (pApp) ticket.selection = pApp->GetSelectionCount();
    ticket.diskChanges = DiskChanges();
    return ticket;
}

bool CTollvaneDlg::StillValid(const CommandTicket& ticket) const {
    if (jobState.IsJobActive() || jobState.IsEnding()) return false;
    CTollvaneApp* pApp = App();
    // The disk may have gone, or been selected anew (it or another one of
    // the same identity) meanwhile: a plan made for one selection is never
    // used on another.
    return pApp && pApp->GetSelectedIndex() != -1 && pApp->GetSelectionCount() == ticket.selection;
}

void CTollvaneDlg::FollowSelection() {
    UpdateCommandButtons();
    UpdatePoll();
    CTollvaneApp* pApp = App();
    // The figures ask the disk: they follow once the call that changed the
    // selection is through.
    if (pApp && pApp->GetSelectionCount() != shownSelection && !selectionShowPosted)
        selectionShowPosted = PostMessage(WM_SELECTION_SHOW) != FALSE;
}

LRESULT CTollvaneDlg::OnSelectionShow(WPARAM, LPARAM) {
    selectionShowPosted = false;
    CTollvaneApp* pApp = App();
    if (pApp && pApp->GetSelectionCount() != shownSelection && !jobState.IsJobActive()) RefreshDiskStatus();
    return 0;
}

CWnd* CTollvaneDlg::OpenDialog() const {
    CWnd* const dialogs[] = {openFormatDlg, openLogInOutDlg, openSkinChooserDlg, openChangePasswordDlg,
                             openPreferenceDlg};
    for (CWnd* pDlg : dialogs)
        if (pDlg && ::IsWindow(pDlg->m_hWnd)) return pDlg;
    return nullptr;
}

namespace {

// The innermost modal window of this thread: the one visible and enabled
// window besides the main one (each loop disables the windows it runs over).
struct TopModalSearch {
    HWND main;
    HWND found;
};

BOOL CALLBACK FindTopModal(HWND hwnd, LPARAM lParam) {
    TopModalSearch& search = *reinterpret_cast<TopModalSearch*>(lParam);
    if (hwnd == search.main || !::IsWindowVisible(hwnd) || !::IsWindowEnabled(hwnd)) return TRUE;
    char cls[16] = {};
    ::GetClassNameA(hwnd, cls, sizeof cls);
    if (lstrcmpA(cls, "#32770") != 0) return TRUE;
    search.found = hwnd;
    return FALSE;
}

}  // namespace

bool CTollvaneDlg::BringModalToFront() {
    if (!jobState.IsModalOpen()) return false;
    TopModalSearch search = {m_hWnd, nullptr};
    ::EnumThreadWindows(windowThread, FindTopModal, reinterpret_cast<LPARAM>(&search));
    HWND top = search.found;
    if (!top) {
        CWnd* pDlg = OpenDialog();
        top = pDlg ? pDlg->m_hWnd : nullptr;
    }
    if (top) {
        ::SetForegroundWindow(top);
        ::BringWindowToTop(top);
    }
    return true;
}

bool CTollvaneDlg::MayStartCommand() {
    if (jobState.MayStartCommand()) return true;
    // The open dialog or box is where the user's command belongs; the job's
    // own window shows its progress or its question.
    BringModalToFront();
    return false;
}

bool CTollvaneDlg::MayStartDiskCommand() {
    if (!MayStartCommand()) return false;
    CTollvaneApp* pApp = App();
    return pApp && pApp->GetSelectedIndex() != -1;
}

void CTollvaneDlg::UpdateCommandButtons() {
    if (!::IsWindow(m_hWnd)) return;
    CTollvaneApp* pApp = App();
    // With no disk selected the window offers nothing, as the tray does not;
    // what a disk offers comes from its selection record alone.
    const bool usable = pApp && pApp->GetSelectedIndex() != -1 && !jobState.IsJobActive();
    const int securityZones = usable ? pApp->CountSecurityZones() : 0;
    const struct {
        UINT id;
        bool on;
    } states[] = {
        {IDC_MAIN_FORMAT, usable},
        {IDC_MAIN_LOGINOUT, usable && securityZones > 0},
        {IDC_MAIN_CHANGEPW, usable && securityZones > 0},
        {IDC_MAIN_WRITEPROTECT, usable && pApp->HasWPMode()},
    };
    for (const auto& state : states) {
        CWnd* pItem = GetDlgItem(state.id);
        if (pItem && (pItem->IsWindowEnabled() != FALSE) != state.on) pItem->EnableWindow(state.on);
    }  // No disk: nothing protected.
    if ((!pApp || pApp->GetSelectedIndex() == -1) && writeProtectButton.GetCheck()) ShowWriteProtect(FALSE);
}

bool CTollvaneDlg::ShouldPoll() const {
    CTollvaneApp* pApp = App();
    // Disks with a write-protect mode report their state only on request: no poll runs for them.
    return pApp && ::IsWindow(m_hWnd) && ::IsWindowVisible(m_hWnd) && pApp->GetSelectedIndex() != -1 &&
           !pApp->HasWPMode() && !pollHeld && !jobState.IsJobActive() && !jobState.IsModalOpen() &&
           !jobState.IsEnding();
}

void CTollvaneDlg::UpdatePoll() {
    if (!::IsWindow(m_hWnd)) return;
    const bool run = ShouldPoll();
    if (run == pollRunning) return;
    pollRunning = run;
    if (run)
        SetTimer(TIMER_WP, 1000, nullptr);
    else
        KillTimer(TIMER_WP);
}

BOOL CTollvaneDlg::SetTopMost(BOOL bTopMost) {
    CRect rect;
    GetWindowRect(&rect);
    SetWindowPos(bTopMost ? &wndTopMost : &wndNoTopMost, rect.left, rect.top, rect.Width(), rect.Height(),
                 SWP_SHOWWINDOW);
    return TRUE;
}

int CTollvaneDlg::UpdateDesktopShortcut(BOOL bCreate) {
    return ::UpdateDesktopShortcut(bCreate);
}

void CTollvaneDlg::SetTimerFor(BOOL bStart, UINT_PTR nIDEvent) {
    UINT elapse = 0;
    switch (nIDEvent) {
        case TIMER_WP:
            // Whether the poll runs follows from the state alone.
            UpdatePoll();
            return;
        case TIMER_JOB:
        case TIMER_RETRY:
            elapse = 500;
            break;
        case TIMER_SWEEP:
            elapse = 100;
            break;
        case TIMER_HIDE:
            elapse = 1000;
            break;
        default:
            return;
    }
    if (bStart)
        SetTimer(nIDEvent, elapse, nullptr);
    else
        KillTimer(nIDEvent);
}

void CTollvaneDlg::HideToTray() {
    ShowWindow(SW_SHOWMINIMIZED);
    ShowWindow(SW_HIDE);
}

void CTollvaneDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == TIMER_JOB) {
        WatchFormatJob();
    } else if (nIDEvent == TIMER_RETRY) {
        // Once: the retry starts its own watch.
        StopTimer(TIMER_RETRY);
        RetryFormatJob();
    } else if (nIDEvent == TIMER_SWEEP) {
        WatchCopySweep();
    } else if (nIDEvent == TIMER_HIDE) {
        CloseOpenDialogs();
        StopTimer(TIMER_HIDE);
        HideToTray();
    } else if (nIDEvent == TIMER_WP) {
        // A tick queued before the state changed asks nothing.
        if (ShouldPoll()) {
            PollWriteProtect();
        } else {
            // The state changed under the timer (the selection went, say): what
            // follows from it is derived again, and the timer stops.
            UpdateCommandButtons();
            UpdatePoll();
        }
    }
    CSkinDialog::OnTimer(nIDEvent);
}

void CTollvaneDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutBoxDlg about;
        CModalScope scope(&jobState);
        about.DoModal();
    } else if ((nID & 0xFFF0) == SC_MINIMIZE) {
        CloseOpenDialogs();
        ShowWindow(SW_HIDE);
    } else {
        CSkinDialog::OnSysCommand(nID, lParam);
    }
}

void CTollvaneDlg::OnPaint() {
    if (!IsIconic()) {
        CSkinDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    CRect rect;
    GetClientRect(&rect);
    const int x = (rect.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (rect.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, icon);
}

HCURSOR CTollvaneDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(icon);
}

void CTollvaneDlg::OnSkinButton(UINT nControlId) {
    if (nControlId == IDC_MAIN_MINIMIZE) {
        CloseOpenDialogs();
        HideToTray();
    } else if (nControlId == IDC_MAIN_SKIN) {
        OnSkin();
    }
}

void CTollvaneDlg::OnShow() {
    // The open dialog or box is what the user is to see; the window under it is disabled.
    if (BringModalToFront()) return;
    CTollvaneApp* pApp = App();
    // While a job holds the disk, Show only brings its progress to the front.
    // A selected disk that did not open but is still listed is busy, not
    // gone: it stays selected.
    pollHeld = false;
    bool present = !jobState.IsJobActive() && pApp && pApp->IsDevicePresent();
    if (!jobState.IsJobActive() && pApp && !present && pApp->GetSelectedIndex() == -1 &&
        pApp->SelectDevice()) {
        present = true;
        RefreshDiskStatus();
    }
    UpdateCommandButtons();
    ShowWindow(SW_SHOWNORMAL);
    SetForegroundWindow();
    // A disk that reports its protection only when asked is asked as the
    // window shows: its switch may have moved while it was hidden.
    if (present && pApp->HasWPMode() && jobState.MayStartCommand()) PollWriteProtect();
    UpdatePoll();
}

void CTollvaneDlg::OnHide() {
    if (!MayStartCommand()) return;
    HideToTray();
}

void CTollvaneDlg::OnPreference() {
    if (!MayStartCommand()) return;
    CPreferenceDlg dlg(this);
    RunOpenDialog(dlg, openPreferenceDlg);
}

void CTollvaneDlg::OnExit() {
    OnClose();
}

void CTollvaneDlg::OnClose() {
    // Ending now would unload the library under the job thread, or leave the
    // disk unreset after a failed restore: the window shows the job instead.
    if (!jobState.MayEnd()) {
        ShowWindow(SW_SHOWNORMAL);
        SetForegroundWindow();
        return;
    }
    // Exit is a command like the others: while a dialog or a box is open
    // (the exit question itself included) that one comes to the front, and
    // the user answers it first.
    if (askingExit || jobState.IsModalOpen()) {
        BringModalToFront();
        return;
    }
    CTollvaneApp* pApp = App();
    askingExit = true;
    const int answer = pApp ? pApp->ShowMessage(kMsgExitQuestion, 0, MB_OKCANCEL | MB_ICONINFORMATION) : IDOK;
    askingExit = false;
    if (answer != IDOK) return;
    // A job that started while the question was up holds the program.
    if (!jobState.MayEnd()) {
        ShowWindow(SW_SHOWNORMAL);
        SetForegroundWindow();
        return;
    }
    jobState.SetEnding(true);
    for (UINT_PTR id : {TIMER_JOB, TIMER_RETRY, TIMER_SWEEP})
        StopTimer(id);
    CloseOpenDialogs();
    // The default handling of WM_CLOSE itself: reached from Exit, the
    // message being handled is the command, which would close nothing.
    DefWindowProc(WM_CLOSE, 0, 0);
}

void CTollvaneDlg::OnOK() {
    // Enter is swallowed; an IDOK sent here has nothing to confirm.
}

void CTollvaneDlg::OnCancel() {
    // The end that the confirmed exit asked for; any other IDCANCEL asks first.
    if (jobState.IsEnding()) {
        CManagerSkinDialog::OnCancel();
        return;
    }
    OnClose();
}

BOOL CTollvaneDlg::OnQueryEndSession() {
    // A session that ends under the job leaves the disk half formatted.
    return jobState.MayEnd() ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// Skins

void CTollvaneDlg::OnSkin() {
    // The restart would end the program under the format job's thread.
    if (!MayStartCommand()) return;
    CTollvaneApp* pApp = App();
    if (!pApp) return;
    ::Sleep(100);
    CSkinChooserDlg dlg(this);
    if (RunOpenDialog(dlg, openSkinChooserDlg) == IDOK && !jobState.IsJobActive() && !jobState.IsEnding()) {
        SkinInfo current = {};
        pApp->GetSkinInfo(current);
        const SkinInfo& chosen = dlg.GetSelectedSkin();
        if (lstrcmpiA(chosen.skinPath, current.skinPath) != 0) {
            if (!pApp->SaveSkin(chosen)) {
                pApp->ShowMessage(kMsgSkinSave, pApp->GetError(), MB_ICONERROR);
            } else {
                RestartProgram();
                return;
            }
        }
    }
    // Nothing here asks the disk: a job may have started while a box was up.
    UpdatePoll();
}

void CTollvaneDlg::RestartProgram() {
    // The new copy must find the single-instance mutex free.
    CTollvaneApp* pApp = App();
    if (pApp) pApp->ReleaseInstanceMutex();
    jobState.SetEnding(true);
    for (UINT_PTR id : {TIMER_JOB, TIMER_RETRY, TIMER_SWEEP})
        KillTimer(id);
    const CString program = GetProgramPath();
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (::CreateProcessA(program, nullptr, nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                         &startup, &process)) {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    } else {
        AfxMessageBox(
            "Application cannot be restarted automatically!\r\n\r\nPlease restart Tollvane manually.",
            MB_ICONWARNING);
    }
    OnCancel();
}

void CTollvaneDlg::ReapplySkin() {
    CTollvaneApp* pApp = App();
    const CString path = pApp ? pApp->GetSkinPath() : CString();
    WIN32_FIND_DATAA found;
    HANDLE search = path.IsEmpty() ? INVALID_HANDLE_VALUE : ::FindFirstFileA(path, &found);
    const BOOL skinned = search != INVALID_HANDLE_VALUE;
    if (skinned) ::FindClose(search);
    ApplySkin(IDS_SECTION_TOLLVANE, skinned, path);
    Invalidate();
}

// ---------------------------------------------------------------------------

CAboutBoxDlg::CAboutBoxDlg() : CNewDialog(IDD_ABOUTBOX, nullptr) {}
