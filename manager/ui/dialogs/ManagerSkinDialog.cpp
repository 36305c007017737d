#include "ManagerSkinDialog.h"

#include <io.h>

#include "TollvaneApp.h"

CManagerSkinDialog::CManagerSkinDialog(UINT nIDTemplate, UINT nSectionId, CWnd* pParent,
                                       const TitleLook& title)
    : CSkinDialog(nIDTemplate, pParent), sectionId(nSectionId), titleLook(title) {}

CManagerSkinDialog::~CManagerSkinDialog() = default;

BOOL CManagerSkinDialog::PreTranslateMessage(MSG* pMsg) {
    if (IsDialogEndKey(pMsg)) return TRUE;
    return CSkinDialog::PreTranslateMessage(pMsg);
}

void CManagerSkinDialog::OnSkinButton(UINT nControlId) {
    const SkinSection* pSection = FindSkinSection(sectionId);
    if (pSection && nControlId == static_cast<UINT>(pSection->nFirstId) + 1) EndDialog(IDCANCEL);
}

void CManagerSkinDialog::OnUnskinnedLook(bool /*backgroundFailed*/) {}

void CManagerSkinDialog::OnCancelButton() {
    EndDialog(IDCANCEL);
}

void CManagerSkinDialog::StartDialog() {
    SetSectionId(sectionId);
    InitControlTable();
    CSkinDialog::OnInitDialog();
}

void CManagerSkinDialog::StartSkin(const std::vector<CWnd*>& controls) {
    StartDialog();
    ApplySkinAndLanguage(controls);
}

void CManagerSkinDialog::ApplySkinAndLanguage(const std::vector<CWnd*>& controls) {
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    const CString skinPath = pApp ? pApp->GetSkinPath() : CString();
    SetSkinMode(!skinPath.IsEmpty() && _access(skinPath, 4) == 0);
    if (IsSkinned()) {
        SetSkinPath(skinPath);
        for (CWnd* pControl : controls)
            if (pControl && pControl->m_hWnd)
                AddSkinControl(GetControlType(static_cast<UINT>(pControl->GetDlgCtrlID())), pControl);
        const SkinSection* pSection = FindSkinSection(sectionId);
        const UINT titleId = pSection ? static_cast<UINT>(pSection->nFirstId) : 0;
        titleText.reset(new CSkinStatic);
        if (titleText->Create("", titleLook.style, CRect(titleLook.rect), this, titleId))
            AddSkinControl(SKIN_TITLE, titleText.get());
        else
            titleText.reset();
        closeButton.reset(new CSkinCommandButton);
        if (closeButton->Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 1, 1), this,
                                titleId + 1))
            AddSkinControl(SKIN_BUTTON, closeButton.get());
        else
            closeButton.reset();
        ApplySkin(sectionId, TRUE, skinPath);
        // Without its background the dialog would stay a frameless, empty
        // shape: it comes up unskinned instead, with all its contents.
        if (LoadSkinBackground() != SKIN_BACKGROUND_LOADED) {
            SetSkinMode(FALSE);
            ApplySkin(sectionId, FALSE, skinPath);
            if (titleText) titleText->ShowWindow(SW_HIDE);
            if (closeButton) closeButton->ShowWindow(SW_HIDE);
            OnUnskinnedLook(true);
        }
    } else {
        ApplySkin(sectionId, FALSE, skinPath);
        OnUnskinnedLook(false);
    }
    ApplyLanguage();
}
