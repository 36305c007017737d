/*
 * Edits four on/off preferences held as byte flags and shown by buttons. OnInitDialog loads them
 * from the application into the flags and then the buttons, and a click flips both through Toggle.
 * OnApply reads the buttons back, has the application save them and only then updates the parent
 * window. Nothing is stored before that, so Cancel has nothing to undo.
 */
#include "PreferenceDlg.h"

#include "Messages.h"
#include "TollvaneApp.h"
#include "TollvaneDlg.h"
#include "resource.h"

namespace {}

BEGIN_MESSAGE_MAP(CPreferenceDlg, CManagerSkinDialog)
ON_BN_CLICKED(IDC_PREF_APPLY, OnApply)
ON_BN_CLICKED(IDC_PREF_CANCEL, OnCancelButton)
ON_BN_CLICKED(IDC_PREF_ALWAYSONTOP, OnAlwaysOnTop)
ON_BN_CLICKED(IDC_PREF_AUTORUN, OnAutorun)
ON_BN_CLICKED(IDC_PREF_AUTOSTART, OnAutoStart)
ON_BN_CLICKED(IDC_PREF_SHORTCUT, OnShortCut)
END_MESSAGE_MAP()

CPreferenceDlg::CPreferenceDlg(CWnd* pParent)
    : CManagerSkinDialog(IDD_PREFERENCE, IDS_SECTION_PREFERENCE, pParent, kFormTitle) {}

void CPreferenceDlg::DoDataExchange(CDataExchange* pDX) {
    CManagerSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PREF_ALWAYSONTOP, alwaysOnTopButton);
    DDX_Control(pDX, IDC_PREF_AUTORUN, autorunButton);
    DDX_Control(pDX, IDC_PREF_AUTOSTART, autoStartButton);
    DDX_Control(pDX, IDC_PREF_SHORTCUT, shortCutButton);
    DDX_Control(pDX, IDC_PREF_APPLY, applyButton);
    DDX_Control(pDX, IDC_PREF_CANCEL, cancelButton);
    DDX_Control(pDX, IDC_PREF_FRAME, frame);
}

BOOL CPreferenceDlg::OnInitDialog() {
    StartSkin(
        {&alwaysOnTopButton, &autorunButton, &autoStartButton, &shortCutButton, &applyButton, &cancelButton});
    // The skin draws the options' group itself.
    if (IsSkinned()) frame.ShowWindow(SW_HIDE);

    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    BOOL start = FALSE, top = FALSE, run = FALSE, cut = FALSE;
    // Four arguments of one type, so the compiler cannot catch a swap: start, top, run, cut, the
    // same order as in SavePreferences.
    if (pApp && pApp->GetPreferences(start, top, run, cut)) {
        autoStart = start ? 1 : 0;
        alwaysOnTop = top ? 1 : 0;
        autorun = run ? 1 : 0;
        shortCut = cut ? 1 : 0;
    } else {
        // The flags keep their initial 0 after a failed read, so the dialog still opens, with all
        // four options off.
        AfxMessageBox("Preference value error!", MB_ICONHAND);
    }
    CenterWindow();
    autoStartButton.SetCheck(autoStart);
    alwaysOnTopButton.SetCheck(alwaysOnTop);
    shortCutButton.SetCheck(shortCut);
    autorunButton.SetCheck(autorun);
    UpdateData(FALSE);
    return TRUE;
}

void CPreferenceDlg::OnUnskinnedLook(bool /*backgroundFailed*/) {
    // Without the skin's pictures the options show as check boxes.
    for (CSkinCommandButton* pButton :
         {&alwaysOnTopButton, &autorunButton, &autoStartButton, &shortCutButton}) {
        // BS_CHECKBOX, unlike BS_AUTOCHECKBOX, does not change its mark on a click; Toggle's
        // SetCheck does. FALSE leaves out the redraw, which Invalidate then requests.
        pButton->SetButtonStyle(BS_CHECKBOX, FALSE);
        pButton->Invalidate();
    }
}

// The new state comes from the flag, not the button: a flag of 1 becomes 0 and the button is
// unchecked.
void CPreferenceDlg::Toggle(BYTE& flag, CSkinCommandButton& button) {
    flag = flag ? 0 : 1;
    button.SetCheck(flag);
}

void CPreferenceDlg::OnAlwaysOnTop() {
    Toggle(alwaysOnTop, alwaysOnTopButton);
}
void CPreferenceDlg::OnAutorun() {
    Toggle(autorun, autorunButton);
}
void CPreferenceDlg::OnAutoStart() {
    Toggle(autoStart, autoStartButton);
}
void CPreferenceDlg::OnShortCut() {
    Toggle(shortCut, shortCutButton);
}

void CPreferenceDlg::OnApply() {
    // The buttons have the last word here: each flag is taken anew from its button and reduced to
    // 0 or 1.
    autoStart = autoStartButton.GetCheck() ? 1 : 0;
    alwaysOnTop = alwaysOnTopButton.GetCheck() ? 1 : 0;
    shortCut = shortCutButton.GetCheck() ? 1 : 0;
    autorun = autorunButton.GetCheck() ? 1 : 0;
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    if (!pApp) return;
    // A failed save returns before OnOK, so the dialog stays open with the choices and the main
    // window is not changed.
    if (!pApp->SavePreferences(autoStart, alwaysOnTop, autorun, shortCut)) {
        pApp->ShowMessage(kMsgPreferenceSave, pApp->GetError(), MB_ICONHAND);
        return;
    }
    // The cast gives null for no parent and for a parent of another class; then the saved values
    // are not applied to a window here.
    if (CTollvaneDlg* pMain = dynamic_cast<CTollvaneDlg*>(GetParent())) {
        pMain->SetTopMost(alwaysOnTop);
        pMain->UpdateDesktopShortcut(shortCut);
    }
    OnOK();
}
