#include "SystemTray.h"

#include <menu/newframe.h>
#include <menu/newmenu.h>
#include <menu/options.h>

#include <cstring>

#include "CommandMenus.h"
#include "ShellCalls.h"
#include "TollvaneApp.h"
#include "TollvaneDlg.h"
#include "resource.h"

IMPLEMENT_DYNAMIC(CSystemTray, CWnd)

namespace {
CSystemTray::Notifier g_notifier = ShellNotifyIcon;
}  // namespace

void CSystemTray::SetNotifier(Notifier notifier) {
    g_notifier = notifier ? notifier : ShellNotifyIcon;
}

BEGIN_MESSAGE_MAP(CSystemTray, CWnd)
END_MESSAGE_MAP()

CSystemTray::CSystemTray() {
    memset(&iconData, 0, sizeof(iconData));
}

CSystemTray::~CSystemTray() {
    FinishAddIcon();
    RemoveIcon();
    flagImages.DeleteImageList();
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

void CSystemTray::RemoveIcon() {
    if (!iconShown) return;
    iconData.uFlags = 0;
    g_notifier(NIM_DELETE, &iconData);
    iconShown = FALSE;
}

BOOL CSystemTray::Create(UINT uCallbackMessage, LPCSTR lpszTip, HICON hIcon, UINT uID) {
    if (!CreateWindowOnly(uCallbackMessage, lpszTip, hIcon, uID)) return FALSE;
    iconShown = g_notifier(NIM_ADD, &iconData);
    return iconShown;
}

BOOL CSystemTray::CreateHiddenWindow() {
    if (::IsWindow(m_hWnd)) return TRUE;
    return CreateEx(0, AfxRegisterWndClass(0), "Tollvane Tray Menu Window", WS_POPUP, 0, 0, 0, 0, nullptr,
                    nullptr);
}

BOOL CSystemTray::CreateWindowOnly(UINT uCallbackMessage, LPCSTR lpszTip, HICON hIcon, UINT uID) {
    if (!CreateHiddenWindow()) return FALSE;
    memset(&iconData, 0, sizeof(iconData));
    // The record as the shell of every system we run on reads it (tip of 128 characters).
    iconData.cbSize = NOTIFYICONDATAA_V2_SIZE;
    iconData.hWnd = m_hWnd;
    iconData.uID = uID;
    iconData.hIcon = hIcon;
    iconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    iconData.uCallbackMessage = uCallbackMessage;
    lstrcpynA(iconData.szTip, lpszTip ? lpszTip : "", sizeof(iconData.szTip));
    return TRUE;
}

BOOL CSystemTray::AddIcon() {
    if (!g_notifier(NIM_ADD, &iconData)) return FALSE;
    if (iconAfterAdd) {
        iconData.uFlags = NIF_ICON;
        iconData.hIcon = iconAfterAdd;
        g_notifier(NIM_MODIFY, &iconData);
    }
    return TRUE;
}

DWORD WINAPI CSystemTray::AddIconThread(LPVOID param) {
    CSystemTray* self = static_cast<CSystemTray*>(param);
    // Started ahead: the record is filled in once the go comes.
    if (self->addGo) {
        ::WaitForSingleObject(self->addGo, INFINITE);
        if (self->addCancelled) return 0;
    }
    self->addResult = self->AddIcon();
    return 0;
}

BOOL CSystemTray::PrepareAddIcon() {
    if (addThread) return addGo != nullptr && !addBegun;
    addGo = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (addGo) addThread = ::CreateThread(nullptr, 0, AddIconThread, this, 0, nullptr);
    if (!addThread && addGo) {
        ::CloseHandle(addGo);
        addGo = nullptr;
    }
    return addThread != nullptr;
}

BOOL CSystemTray::BeginAddIcon(HICON hIconAfterAdd) {
    if (addBegun || iconShown || !::IsWindow(m_hWnd)) return FALSE;
    addBegun = true;
    addResult = FALSE;
    iconAfterAdd = hIconAfterAdd;
    if (addThread) {
        ::SetEvent(addGo);
    } else {
        addThread = ::CreateThread(nullptr, 0, AddIconThread, this, 0, nullptr);
        // Without a thread the add runs here.
        if (!addThread) {
            addResult = AddIcon();
            addBegun = false;
            iconShown = addResult;
        }
    }
    return TRUE;
}

BOOL CSystemTray::FinishAddIcon() {
    if (!addThread) return iconShown;
    // A thread started ahead that was never let add ends without adding.
    if (!addBegun) {
        addCancelled = true;
        ::SetEvent(addGo);
    }
    // The shell may send to this thread's windows while it adds the icon:
    // sent messages are handled while waiting, nothing else.
    while (::MsgWaitForMultipleObjects(1, &addThread, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
        MSG msg;
        ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    ::CloseHandle(addThread);
    addThread = nullptr;
    if (addGo) ::CloseHandle(addGo);
    addGo = nullptr;
    if (addBegun) iconShown = addResult;
    addBegun = addCancelled = false;
    return iconShown;
}

BOOL CSystemTray::SetIcon(UINT nIDResource) {
    HICON hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
    iconData.uFlags = NIF_ICON;
    iconData.hIcon = hIcon;
    return g_notifier(NIM_MODIFY, &iconData);
}

BOOL CSystemTray::SetNotificationWnd(CWnd* pWnd) {
    if (!pWnd || !::IsWindow(pWnd->m_hWnd)) return FALSE;
    iconData.hWnd = pWnd->m_hWnd;
    iconData.uFlags = 0;
    return g_notifier(NIM_MODIFY, &iconData);
}

CWnd* CSystemTray::GetNotificationWnd() const {
    return CWnd::FromHandle(iconData.hWnd);
}

LRESULT CSystemTray::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (iconData.uCallbackMessage && message == iconData.uCallbackMessage)
        return OnTrayNotification(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CSystemTray::OnTrayNotification(WPARAM wParam, LPARAM lParam) {
    if (wParam != iconData.uID) return 0;
    CTollvaneDlg* pMain = dynamic_cast<CTollvaneDlg*>(AfxGetMainWnd());
    // While a format job holds the disk, the menu's commands are grey (the
    // main window greys them) and a double click only shows the job.
    const bool jobActive = pMain && pMain->IsJobRunning();

    CMenuStyleScope style(2);
    CNewMenu menu;
    menu.CreatePopupMenu();
    LoadLanguageFlags(flagImages);
    POINT cursor;
    ::GetCursorPos(&cursor);

    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    switch (lParam) {
        case WM_LBUTTONDBLCLK:
            // As Show: an open dialog or box of the manager comes to the front, not the window under it.
            if (pMain && pMain->BringModalToFront()) return 1;
            if (!pMain || !pApp || pMain->IsWindowVisible()) return 1;
            // A selected disk that did not open but is still listed is busy,
            // not gone: it stays selected.
            if (jobActive || pApp->IsDevicePresent() || pApp->GetSelectedIndex() != -1 ||
                pApp->SelectDevice()) {
                pMain->ShowWindow(SW_SHOWNORMAL);
                pMain->SetForegroundWindow();
                if (!jobActive) pMain->RefreshDiskStatus();
            }
            return 1;
        case WM_RBUTTONUP:
            if (pMain) pMain->SetForegroundWindow();
            if (pApp) AddCommandRows(*pApp, menu, flagImages, TRUE);
            menu.TrackPopupMenu(0, cursor.x, cursor.y, pMain ? static_cast<CWnd*>(pMain) : this);
            // The menu needed the window in front; an open dialog or box goes back over it.
            if (pMain) pMain->BringModalToFront();
            return 1;
        default:
            return 1;
    }
}
