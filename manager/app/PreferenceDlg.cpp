/*
 * Lets the user switch four start-up and window options and stores them together on Apply.
 * OnInitDialog sets up the skinned or plain look, then loads the stored options into byte flags
 * and their buttons. Each click flips one flag with its button, and nothing is saved before
 * OnApply, which reads the buttons back, saves, and then updates the main window. Cancel and the
 * skin's close button leave without saving.
 */
#include "PreferenceDlg.h"

#include <io.h>

#include "MessageIds.h"
#include "TollvaneApp.h"
#include "TollvaneDlg.h"
#include "resource.h"

namespace {
const UINT kSection = 16007;
}

BEGIN_MESSAGE_MAP(CPreferenceDlg, CSkinDialog)
ON_BN_CLICKED(IDC_PREF_APPLY, OnApply)
ON_BN_CLICKED(IDC_PREF_CANCEL, OnCancelButton)
ON_BN_CLICKED(IDC_PREF_ALWAYSONTOP, OnAlwaysOnTop)
ON_BN_CLICKED(IDC_PREF_AUTORUN, OnAutorun)
ON_BN_CLICKED(IDC_PREF_AUTOSTART, OnAutoStart)
ON_BN_CLICKED(IDC_PREF_SHORTCUT, OnShortCut)
END_MESSAGE_MAP()

CPreferenceDlg::CPreferenceDlg(CWnd* pParent) : CSkinDialog(IDD_PREFERENCE, pParent) {}

// The dialog owns both controls, which OnInitDialog makes only on the skinned path. A failed
// creation leaves a null pointer, which delete ignores.
CPreferenceDlg::~CPreferenceDlg() {
    delete titleText;
    delete closeButton;
}

void CPreferenceDlg::DoDataExchange(CDataExchange* pDX) {
    CSkinDialog::DoDataExchange(pDX);
    // DDX_Control attaches each member to its control on the first exchange. Until then the
    // members have no window, so OnInitDialog uses them only after the base class's OnInitDialog.
    DDX_Control(pDX, IDC_PREF_ALWAYSONTOP, alwaysOnTopButton);
    DDX_Control(pDX, IDC_PREF_AUTORUN, autorunButton);
    DDX_Control(pDX, IDC_PREF_AUTOSTART, autoStartButton);
    DDX_Control(pDX, IDC_PREF_SHORTCUT, shortCutButton);
    DDX_Control(pDX, IDC_PREF_APPLY, applyButton);
    DDX_Control(pDX, IDC_PREF_CANCEL, cancelButton);
    DDX_Control(pDX, IDC_PREF_FRAME, frame);
}

BOOL CPreferenceDlg::OnInitDialog() {
    SetSectionId(kSection);
    InitControlTable();
    CSkinDialog::OnInitDialog();

    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    const CString skinPath = pApp ? pApp->GetSkinPath() : CString();
    CSkinCommandButton* options[] = {&alwaysOnTopButton, &autorunButton, &autoStartButton, &shortCutButton};
    SetSkinMode(!skinPath.IsEmpty() && _access(skinPath, 4) == 0);
    if (IsSkinned()) {
        SetSkinPath(skinPath);
        // The frame is for the plain look only; the fallback below shows it again.
        frame.ShowWindow(SW_HIDE);
        for (CSkinCommandButton* pButton : options)
            AddSkinButton(pButton);
        AddSkinButton(&applyButton);
        AddSkinButton(&cancelButton);
        titleText = new (std::nothrow) CSkinStatic;
        if (titleText && !titleText->Create("", 0x50000021, CRect(10, 10, 100, 30), this, IDC_PREF_TITLE)) {
            // Setting the pointer to null keeps a control without a window from being registered
            // with the skin, and keeps the destructor from deleting it twice.
            delete titleText;
            titleText = nullptr;
        }
        if (titleText) AddSkinControl(1, titleText);
        closeButton = new (std::nothrow) CSkinCommandButton;
        if (closeButton && !closeButton->Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 1, 1),
                                                this, IDC_PREF_CLOSE)) {
            delete closeButton;
            closeButton = nullptr;
        }
        if (closeButton) AddSkinButton(closeButton);
        ApplySkin(kSection, TRUE, skinPath);
        // Without its background the dialog would come up with every option
        // off, and Apply would store that over the user's choice: it goes on
        // unskinned instead.
        if (LoadSkinBackground() != SKIN_BACKGROUND_LOADED) {
            // The mode is cleared before the section is applied again, and the IsSkinned test
            // further down then treats the dialog as plain.
            SetSkinMode(FALSE);
            ApplySkin(kSection, FALSE, skinPath);
            frame.ShowWindow(SW_SHOW);
        }
    } else {
        ApplySkin(kSection, FALSE, skinPath);
    }
    // The mode is tested again, not handled in the else branch above, because the fallback may
    // just have turned the skin off.
    if (!IsSkinned()) {
        for (CSkinCommandButton* pButton : options) {
            // BS_CHECKBOX does not change its own mark when clicked, so Toggle does that.
            // BS_AUTOCHECKBOX would flip it a second time. FALSE skips the redraw, hence the
            // Invalidate.
            pButton->SetButtonStyle(BS_CHECKBOX, FALSE);
            pButton->Invalidate();
        }
    }
    ApplyLanguage();

    BOOL start = FALSE, top = FALSE, run = FALSE, cut = FALSE;
    // The arguments run start, top, run, cut. All four have the same type, so a swapped pair would
    // compile and show the wrong options.
    if (pApp && pApp->GetPreferences(start, top, run, cut)) {
        autoStart = start ? 1 : 0;
        alwaysOnTop = top ? 1 : 0;
        autorun = run ? 1 : 0;
        shortCut = cut ? 1 : 0;
    } else {
        AfxMessageBox("Preference value error!", MB_ICONHAND);
    }
    CenterWindow();
    // The buttons must start out matching the flags, because Toggle computes the next state from
    // the flag and not from the button.
    autoStartButton.SetCheck(autoStart);
    alwaysOnTopButton.SetCheck(alwaysOnTop);
    shortCutButton.SetCheck(shortCut);
    autorunButton.SetCheck(autorun);
    UpdateData(FALSE);
    return TRUE;
}

// Flips the flag and makes the button follow, so the two stay equal: a flag of 1 becomes 0 and the
// mark is cleared.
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
    // The buttons have the last word: the flags are taken from them again, with any nonzero check
    // state stored as 1.
    autoStart = autoStartButton.GetCheck() ? 1 : 0;
    alwaysOnTop = alwaysOnTopButton.GetCheck() ? 1 : 0;
    shortCut = shortCutButton.GetCheck() ? 1 : 0;
    autorun = autorunButton.GetCheck() ? 1 : 0;
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    if (!pApp) return;
    // The order is the same as in GetPreferences. If saving fails, the dialog stays open with the
    // user's choices and the main window is left as it was.
    if (!pApp->SavePreferences(autoStart, alwaysOnTop, autorun, shortCut)) {
        pApp->ShowMessage(kMsgPreferenceSave, pApp->GetError(), MB_ICONHAND);
        return;
    }
    // Only these two options have an effect to bring about here. With a parent of another class
    // the cast gives null, and the choices are saved without this step.
    if (CTollvaneDlg* pMain = dynamic_cast<CTollvaneDlg*>(GetParent())) {
        pMain->SetTopMost(alwaysOnTop);
        pMain->UpdateDesktopShortcut(shortCut);
    }
    OnOK();
}

void CPreferenceDlg::OnCancelButton() {
    // Toggled flags are simply dropped, since only OnApply passes them on.
    EndDialog(IDCANCEL);
}

BOOL CPreferenceDlg::PreTranslateMessage(MSG* pMsg) {
    // Keys that IsDialogEndKey accepts are consumed before the base class can act on them.
    if (IsDialogEndKey(pMsg)) return TRUE;
    return CSkinDialog::PreTranslateMessage(pMsg);
}

void CPreferenceDlg::OnSkinButton(UINT nControlId) {
    if (nControlId == IDC_PREF_CLOSE) EndDialog(IDCANCEL);
}
