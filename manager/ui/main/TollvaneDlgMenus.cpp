// The main window's menus: its context menu, the language menu of the skin's
// language button, the states of the commands in every menu it owns (the
// tray menu included), and the language switch, which relabels the window,
// its open dialogs, the popup and the progress text at once.
#include <menu/newframe.h>
#include <menu/newmenu.h>
#include <menu/options.h>

#include <vector>

#include "ChangePasswordDlg.h"
#include "CommandMenus.h"
#include "FormatDlg.h"
#include "LogInOutDlg.h"
#include "Messages.h"
#include "PreferenceDlg.h"
#include "SkinChooserDlg.h"
#include "TollvaneApp.h"
#include "TollvaneDlg.h"
#include "resource.h"

namespace {

const UINT kProgressTextKey = 16039;

// The menus' draw style.
const int kMenuStyle = 2;

}  // namespace

void CTollvaneDlg::OnContextMenu(CWnd* /*pWnd*/, CPoint point) {
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    if (!pApp) return;
    SetFocus();
    CMenuStyleScope style(kMenuStyle);
    CNewMenu menu;
    if (!menu.CreatePopupMenu()) return;
    LoadLanguageFlags(menuImages);
    AddCommandRows(*pApp, menu, menuImages, FALSE);
    menu.TrackPopupMenu(0, point.x, point.y, this);
}

void CTollvaneDlg::OnLanguageButton() {
    if (IsJobRunning() || !languageButton || !::IsWindow(languageButton->m_hWnd)) return;
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    if (!pApp) return;
    CRect rect;
    languageButton->GetWindowRect(&rect);
    SetFocus();
    CMenuStyleScope style(kMenuStyle);
    SetMenuFlagA(1);
    SetMenuFlagB(1);
    CNewMenu menu;
    if (!menu.CreatePopupMenu()) return;
    LoadLanguageFlags(menuImages);
    std::vector<LanguageEntry> entries;
    if (!LoadLanguageList(*pApp, entries, LanguageBox::kEvery)) return;
    AddLanguageItems(*pApp, menu, menuImages, entries);
    // Below the button, from its left edge.
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, rect.left, rect.bottom, this);
}

void CTollvaneDlg::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
    CSkinDialog::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    if (!bSysMenu && pPopupMenu) UpdateMenuCommands(*pPopupMenu);
}

void CTollvaneDlg::UpdateMenuCommands(CMenu& menu) {
    const UINT commands[] = {ID_SHOW, ID_HIDE,      ID_FORMAT, ID_LOGINOUT, ID_CHANGE_PASSWORD,
                             ID_SKIN, ID_PREFERENCE};
    auto enable = [&menu](UINT id, bool on) {
        menu.EnableMenuItem(id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
    };
    if (jobState.IsJobActive()) {
        // The job holds the disk and the program: only Show (its progress)
        // and About stay; nothing here asks the disk.
        for (UINT id : commands)
            enable(id, false);
        enable(ID_SHOW, !IsWindowVisible());
        for (UINT id : {static_cast<UINT>(ID_APP_EXIT), static_cast<UINT>(ID_EXIT)})
            enable(id, false);
        for (int i = 0; i < static_cast<int>(menu.GetMenuItemCount()); ++i) {
            const UINT id = menu.GetMenuItemID(i);
            if (id >= ID_LANGUAGE_FIRST && id <= ID_LANGUAGE_LAST) enable(id, false);
        }
        return;
    }
    // Only the menus with the window's commands: the others (the language
    // submenu) need no look at the disk.
    bool carries = false;
    for (UINT id : commands)
        carries = carries || menu.GetMenuState(id, MF_BYCOMMAND) != static_cast<UINT>(-1);
    if (!carries) return;
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    if (!pApp) return;
    // The look at the disk drops the selection of a disk no longer listed;
    // one that is listed but busy for a moment stays. The rows, as the
    // window's buttons, follow the selection.
    pApp->IsDevicePresent();
    const bool present = pApp->GetSelectedIndex() != -1;
    UpdateCommandButtons();
    UpdatePoll();
    if (present && !IsDialogOpen()) {
        // Log-in/out and the password change need a security zone; the
        // log-in/out dialog offers both directions, so the number of zones
        // logged in to does not matter here.
        const bool security = pApp->CountSecurityZones() > 0;
        enable(ID_LOGINOUT, security);
        enable(ID_CHANGE_PASSWORD, security);
        const bool visible = IsWindowVisible() != FALSE;
        enable(ID_SHOW, !visible);
        enable(ID_HIDE, visible);
        return;
    }
    for (UINT id : commands)
        enable(id, false);
    // Without a disk, Show selects one when a matching disk is attached.
    if (!present) enable(ID_SHOW, pApp->IsAnyDevicePresent() != FALSE);
}

void CTollvaneDlg::OnUpdateLanguage(CCmdUI* pCmdUI) {
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    const UINT current = ID_LANGUAGE_BASE + (pApp ? pApp->GetLanguageCode() : 0);
    pCmdUI->Enable(pCmdUI->m_nID != current && !jobState.IsJobActive());
}

void CTollvaneDlg::OnLanguage(UINT nID) {
    // The disk figures below would open the disk under the job.
    if (IsJobRunning()) return;
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    if (!pApp) return;
    std::vector<LanguageEntry> entries;
    if (!LoadLanguageList(*pApp, entries, LanguageBox::kEvery)) return;
    const UINT code = nID - ID_LANGUAGE_BASE;
    if (code == pApp->GetLanguageCode()) return;
    for (const LanguageEntry& entry : entries) {
        if (entry.wLangCode != code) continue;
        if (!pApp->SetLanguage(entry)) {
            pApp->ShowMessage(kMsgSetLanguage, pApp->GetError(), MB_ICONERROR);
            return;
        }
        if (!ApplyLanguageStrings(entry.wLangCode, entry.szFileName)) {
            pApp->ShowMessage(kMsgApplyLanguage, 0, MB_ICONERROR);
            return;
        }
        // Without a disk the figures are 0, as the skinned texts show them.
        ULONGLONG normal = 0, security = 0, free = 0;
        if (!pApp->GetDiskSpace(nullptr, &normal, &security, nullptr, &free, static_cast<float*>(nullptr)))
            normal = security = free = 0;
        SetDiskSpaceTexts(static_cast<DWORD>(normal + security) / 1024.0 / 1024.0, free / 1024.0 / 1024.0);
        totalSizeText.Invalidate();
        freeSpaceText.Invalidate();
        RelabelOpenDialogs(entry.wLangCode, entry.szFileName);
        break;
    }
    ApplyPopupTexts();
    progressBar.SetText(GetLanguageString(GetSectionId(), kProgressTextKey));
    progressBar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

void CTollvaneDlg::RelabelOpenDialogs(WORD code, LPCSTR file) {
    if (openFormatDlg && ::IsWindow(openFormatDlg->m_hWnd)) {
        openFormatDlg->ApplyLanguageStrings(code, file);
        openFormatDlg->RelabelOptionTree();
    }
    CSkinDialog* const others[] = {openChangePasswordDlg, openPreferenceDlg, openLogInOutDlg,
                                   openSkinChooserDlg};
    for (CSkinDialog* pDlg : others)
        if (pDlg && ::IsWindow(pDlg->m_hWnd)) pDlg->ApplyLanguageStrings(code, file);
}
