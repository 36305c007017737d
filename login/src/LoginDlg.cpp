#include "LoginDlg.h"

#include <dbt.h>

#include <cstdlib>
#include <cstring>
#include <string>

BEGIN_MESSAGE_MAP(CLoginDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_SHOW_HINT, OnShowHint)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_CHANGE_TOGGLE, OnChangeToggle)
ON_BN_CLICKED(IDOK, OnLogin)
ON_WM_LBUTTONDOWN()
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_APPLY, OnApply)
ON_MESSAGE(WM_SYNC_TOGGLES, OnSyncToggles)
END_MESSAGE_MAP()

namespace {

// The controls of the change-password view.
const int kPanelControls[] = {IDC_NEW_PASSWORD,       IDC_CONFIRM_PASSWORD, IDC_APPLY,     IDC_NEW_HINT,
                              IDC_NEW_PASSWORD_LABEL, IDC_CONFIRM_LABEL,    IDC_HINT_LABEL};

}  // namespace

CLoginDlg::CLoginDlg(LPCSTR commandLine, CWnd* pParent)
    : CDialog(IDD_LOGIN, pParent), startArgument_(commandLine ? commandLine : "") {
    icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
}

CLoginDlg::~CLoginDlg() = default;

void CLoginDlg::WinHelp(DWORD_PTR, UINT) {
    // The program has no help: F1 does nothing.
}

void CLoginDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PASSWORD_LABEL, passwordLabel);
    DDX_Control(pDX, IDC_PASSWORD, passwordEdit);
    DDX_Control(pDX, IDOK, loginButton);
    DDX_Control(pDX, IDCANCEL, exitButton);
    DDX_Control(pDX, IDC_APPLY, applyButton);
    DDX_Control(pDX, IDC_SHOW_HINT, hintToggle);
    DDX_Control(pDX, IDC_CHANGE_TOGGLE, changeToggle);
}

void CLoginDlg::ResizeTo(const CRect& r) {
    SetWindowPos(&CWnd::wndTop, 0, 0, r.Width(), r.Height(), SWP_NOMOVE);
}

bool CLoginDlg::ResidentRevision() const {
    // The revision is narrowed to single precision and compared with double constants.
    const float r = static_cast<float>(std::atof(device.revision));
    return r == 1.0 || (r >= 2.0 && r < 2.23);
}

BOOL CLoginDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    CMenu* sysMenu = GetSystemMenu(FALSE);
    if (sysMenu) {
        CString about;
        about.LoadString(IDS_ABOUTBOX);
        if (!about.IsEmpty()) {
            sysMenu->AppendMenu(MF_SEPARATOR);
            sysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
        }
    }
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
    SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    loggedIn = 0;
    LoadTexts();
    commandLine = startArgument_;

    Qv02_InitLibrary();
    DeviceList list;
    std::memset(&list, 0, sizeof(list));
    if (!Qv02_EnumDevice(vendorId, productId, &list)) SendMessage(WM_CLOSE);
    if (list.count == 0) {
        ShowMessage(texts[kNoDevice], MB_ICONSTOP);
        SendMessage(WM_CLOSE);
        return FALSE;
    }

    commandLine.MakeUpper();
    driveLetter = commandLine.IsEmpty() ? 0 : commandLine[0];
    bool found = false;
    const int count = list.count < QV_MAX_LIST_ENTRIES ? list.count : QV_MAX_LIST_ENTRIES;
    for (int e = 0; e < count && !found; ++e) {
        for (int z = 0; z < QV_MAX_ZONES; ++z) {
            if (driveLetter && list.entries[e].driveLetters[z] == driveLetter) {
                zone = z;
                device = list.entries[e];
                found = true;
                break;
            }
        }
    }
    if (!found) {
        SendMessage(WM_CLOSE);
        return FALSE;
    }

    hintToggle.SetColor(RGB(255, 0, 0));
    changeToggle.SetColor(RGB(0, 255, 0));
    hintToggle.SetGlyphLeft(TRUE);
    changeToggle.SetGlyphLeft(TRUE);
    loginButton.SetBold(TRUE);
    exitButton.SetBold(TRUE);
    applyButton.SetBold(TRUE);

    hintShown = 0;
    panelOpen = 0;
    passwordEdit.LimitText(8);
    SendDlgItemMessage(IDC_NEW_PASSWORD, EM_LIMITTEXT, 8);
    SendDlgItemMessage(IDC_CONFIRM_PASSWORD, EM_LIMITTEXT, 8);
    SendDlgItemMessage(IDC_NEW_HINT, EM_LIMITTEXT, QV_HINT_LEN);

    GetWindowRect(&fullRect);
    for (int id : kPanelControls)
        GetDlgItem(id)->EnableWindow(TRUE);

    // Every size takes the full width; the markers give the heights.
    CRect marker;
    GetDlgItem(IDC_COLLAPSED_MARKER)->GetWindowRect(&marker);
    collapsedRect = CRect(0, 0, fullRect.Width(), marker.Height());
    GetDlgItem(IDC_HINT_MARKER)->GetWindowRect(&marker);
    hintRect = CRect(0, 0, fullRect.Width(), marker.Height());
    ResizeTo(collapsedRect);

    SetWindowText("Kestrune");
    ModifyStyle(0, WS_SYSMENU);
    return TRUE;
}

void CLoginDlg::OnCancel() {
    // A close request ends the dialog as OK does.
    UpdateData(TRUE);
    EndDialog(IDOK);
}

int CLoginDlg::OpenDevice() {
    const int handle = Qv02_OpenDevice(&device);
    if (handle == QV_INVALID_DEVICE) ShowMessage(texts[kNoDevice], MB_ICONSTOP);
    return handle;
}

void CLoginDlg::OnLogin() {
    if (loggedIn) return;
    char password[QV_PASSWORD_LEN + 1] = {};
    GetDlgItemText(IDC_PASSWORD, password, sizeof(password));
    const int handle = OpenDevice();
    if (handle == QV_INVALID_DEVICE) {
        SecureZeroMemory(password, sizeof(password));
        return;
    }
    const int in = Qv02_Login(handle, zone, password);
    SecureZeroMemory(password, sizeof(password));
    if (!in) {
        ShowMessage(texts[kWrongPassword], MB_ICONSTOP);
        Qv02_CloseDevice(handle);
        return;
    }
    if (!Qv02_RefreshWindow(handle, zone)) {
        // Windows would not see the opened zone: lock it again, so that the
        // disk and the drive agree, and let the user try again or leave. The
        // user learns which way it went, an open zone above all.
        const bool relocked = Qv02_LockDevice(handle, zone) != 0;
        Qv02_CloseDevice(handle);
        ShowMessage(texts[relocked ? kRelocked : kZoneOpen], MB_ICONSTOP);
        return;
    }
    loggedIn = 1;
    Qv02_CloseDevice(handle);
    // The program may stay resident for days: the edit keeps no password behind the log-in.
    // Its buffer is overwritten in place first, as emptying it may only end the text.
    const std::string filler(static_cast<size_t>(::GetWindowTextLengthA(passwordEdit.m_hWnd)), '*');
    passwordEdit.SetWindowText(filler.c_str());
    passwordEdit.SetWindowText("");
    if (ResidentRevision())
        ShowWindow(SW_HIDE);  // stays until a suspend or the removal of its drive
    else
        EndDialog(IDOK);
}

void CLoginDlg::OnShowHint() {
    PostMessage(WM_SYNC_TOGGLES);
    if (loggedIn) return;
    if (hintShown) {
        hintShown = 0;
        GetDlgItem(IDC_CHANGE_TOGGLE)->EnableWindow(TRUE);
        // The shown hint goes; a new hint typed in the other view stays.
        SetDlgItemText(IDC_HINT_DISPLAY, "");
        ResizeTo(collapsedRect);
        return;
    }
    const int handle = OpenDevice();
    if (handle == QV_INVALID_DEVICE) return;
    char hint[QV_HINT_LEN + 1] = {};
    if (!Qv02_GetHint(handle, zone, hint)) {
        ShowMessage(texts[kHintFailure], MB_ICONSTOP);
        Qv02_CloseDevice(handle);
        return;
    }
    SetDlgItemText(IDC_HINT_DISPLAY, hint);
    Qv02_CloseDevice(handle);
    hintShown = 1;
    GetDlgItem(IDC_CHANGE_TOGGLE)->EnableWindow(FALSE);
    for (int id : kPanelControls)
        GetDlgItem(id)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_HINT_DISPLAY)->ShowWindow(SW_SHOW);
    ResizeTo(hintRect);
}

void CLoginDlg::OnChangeToggle() {
    PostMessage(WM_SYNC_TOGGLES);
    if (loggedIn) return;
    if (panelOpen) {
        panelOpen = 0;
        GetDlgItem(IDC_SHOW_HINT)->EnableWindow(TRUE);
        ResizeTo(collapsedRect);
        return;
    }
    panelOpen = 1;
    GetDlgItem(IDC_HINT_DISPLAY)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_SHOW_HINT)->EnableWindow(FALSE);
    for (int id : kPanelControls)
        GetDlgItem(id)->ShowWindow(SW_SHOW);
    ResizeTo(fullRect);
}

LRESULT CLoginDlg::OnSyncToggles(WPARAM, LPARAM) {
    hintToggle.SetExpanded(hintShown);
    changeToggle.SetExpanded(panelOpen);
    return 0;
}

void CLoginDlg::OnApply() {
    if (loggedIn) return;
    char oldPassword[QV_PASSWORD_LEN + 1] = {};
    char newPassword[QV_PASSWORD_LEN + 1] = {};
    char confirmation[QV_PASSWORD_LEN + 1] = {};
    // All 512 characters the hint field takes, and a terminating zero.
    char hint[QV_HINT_LEN + 1] = {};
    GetDlgItemText(IDC_PASSWORD, oldPassword, sizeof(oldPassword));
    GetDlgItemText(IDC_NEW_PASSWORD, newPassword, sizeof(newPassword));
    GetDlgItemText(IDC_CONFIRM_PASSWORD, confirmation, sizeof(confirmation));
    GetDlgItemText(IDC_NEW_HINT, hint, sizeof(hint));
    const bool refused = newPassword[0] == 0 || std::strcmp(newPassword, confirmation) != 0;
    int handle = QV_INVALID_DEVICE;
    int changed = 0, word = 0;
    if (!refused) handle = OpenDevice();
    if (handle != QV_INVALID_DEVICE) {
        // An older word must not read as this change's outcome.
        Qv02_GetLastError();
        changed = Qv02_ChangePin(handle, zone, oldPassword, newPassword, hint);
        word = Qv02_GetLastError();
        Qv02_CloseDevice(handle);
    }
    // The passwords leave no copy behind, whichever way the change went.
    SecureZeroMemory(oldPassword, sizeof(oldPassword));
    SecureZeroMemory(newPassword, sizeof(newPassword));
    SecureZeroMemory(confirmation, sizeof(confirmation));
    if (refused) {
        ShowMessage(texts[kBadNewPassword], MB_ICONSTOP);
        return;
    }
    if (handle == QV_INVALID_DEVICE) return;
    if (!changed) {
        // Only a refused current password is an incorrect one; a disk that stopped answering
        // may hold either password; any other failure left the current password in force, and
        // saying it was wrong would lead the user astray.
        const bool wrongPassword = (word & 0xFF) == 0x04;
        ShowMessage(texts[word == QV_CHANGEPIN_UNKNOWN ? kChangeUnknown
                          : wrongPassword              ? kWrongPassword
                                                       : kChangeNotWritten],
                    MB_ICONSTOP);
        return;
    }
    changeToggle.SetExpanded(FALSE);
    panelOpen = 0;
    GetDlgItem(IDC_SHOW_HINT)->EnableWindow(TRUE);
    ResizeTo(collapsedRect);
    if (word == QV_CHANGEPIN_BACKUP_STALE)
        ShowMessage(texts[kChanged] + "\\n" + texts[kBackupStale], MB_ICONEXCLAMATION);
    else
        ShowMessage(texts[kChanged], MB_OK);
}

LRESULT CLoginDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_POWERBROADCAST && wParam == PBT_APMSUSPEND) {
        if (ResidentRevision()) {
            // Lock the zone before the computer sleeps; stay when that fails, and tell the
            // user when the computer wakes (nobody reads a box on a sleeping machine).
            bool locked = false, refreshed = false;
            const int handle = Qv02_OpenDevice(&device);
            if (handle != QV_INVALID_DEVICE) {
                locked = Qv02_LockDevice(handle, zone) != 0;
                refreshed = locked && Qv02_RefreshWindow(handle, zone);
                Qv02_CloseDevice(handle);
            }
            if (refreshed) ::PostQuitMessage(0);
            if (!locked) suspendLockFailed = 1;
        } else {
            ::PostQuitMessage(0);
        }
    } else if (message == WM_POWERBROADCAST &&
               (wParam == PBT_APMRESUMESUSPEND || wParam == PBT_APMRESUMEAUTOMATIC) && suspendLockFailed) {
        suspendLockFailed = 0;
        ShowMessage(texts[kZoneOpen], MB_ICONSTOP);
    } else if (message == WM_DEVICECHANGE && wParam == DBT_DEVICEREMOVECOMPLETE && lParam) {
        // Any process can send this message: read no more than its header says it holds.
        const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
        if (header->dbch_devicetype == DBT_DEVTYP_VOLUME &&
            header->dbch_size >= sizeof(DEV_BROADCAST_VOLUME)) {
            const DWORD mask = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(lParam)->dbcv_unitmask;
            // Several drives may go at once: the program's own among them ends it.
            if (driveLetter >= 'A' && driveLetter <= 'Z' && (mask & (1u << (driveLetter - 'A'))))
                ::PostQuitMessage(0);
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CLoginDlg::OnDestroy() {
    CDialog::OnDestroy();
    Qv02_UninitLibrary();
}

void CLoginDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void CLoginDlg::OnPaint() {
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cxIcon = ::GetSystemMetrics(SM_CXICON);
    const int cyIcon = ::GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    dc.DrawIcon((rect.Width() - cxIcon + 1) / 2, (rect.Height() - cyIcon + 1) / 2, icon);
}

HCURSOR CLoginDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(icon);
}

void CLoginDlg::OnLButtonDown(UINT nFlags, CPoint point) {
    // The dialog has no caption: it is dragged by its body.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    CDialog::OnLButtonDown(nFlags, point);
}

void CLoginDlg::OnTimer(UINT_PTR nIDEvent) {
    CDialog::OnTimer(nIDEvent);
}
