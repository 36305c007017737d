/*
 * Gives derived dialogs a common opening sequence that ends either skinned or plain. StartSkin
 * chooses by whether the skin file can be read, builds the extra title and close button for the
 * skinned case, and falls back to the plain look when the background does not load. The close
 * button's id is derived from the section's first id in both StartSkin and OnSkinButton, so the
 * two must agree.
 */
#include "ManagerSkinDialog.h"

#include <io.h>

#include "TollvaneApp.h"

CManagerSkinDialog::CManagerSkinDialog(UINT nIDTemplate, UINT nSectionId, CWnd* pParent)
    : CSkinDialog(nIDTemplate, pParent), sectionId(nSectionId) {}

CManagerSkinDialog::~CManagerSkinDialog() = default;

BOOL CManagerSkinDialog::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN &&
        (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_RETURN || pMsg->wParam == VK_F4))
        return TRUE;
    return CSkinDialog::PreTranslateMessage(pMsg);
}

void CManagerSkinDialog::OnSkinButton(UINT nControlId) {
    const SkinSection* pSection = FindSkinSection(sectionId);
    // With a first id of 200, the title has id 200 and the close button 201, and only 201 cancels
    // here.
    if (pSection && nControlId == static_cast<UINT>(pSection->nFirstId) + 1) EndDialog(IDCANCEL);
}

// Runs the base OnInitDialog itself, so a derived dialog calls this in its place. The section id
// and control table are set before that call.
void CManagerSkinDialog::StartSkin(const std::vector<std::pair<int, CWnd*>>& controls) {
    SetSectionId(sectionId);
    InitControlTable();
    CSkinDialog::OnInitDialog();

    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    const CString skinPath = pApp ? pApp->GetSkinPath() : CString();
    // Mode 4 asks for read access. An empty path, which also results when there is no application
    // object, means unskinned.
    SetSkinMode(!skinPath.IsEmpty() && _access(skinPath, 4) == 0);
    if (IsSkinned()) {
        SetSkinPath(skinPath);
        for (const auto& control : controls)
            AddSkinControl(control.first, control.second);
        const SkinSection* pSection = FindSkinSection(sectionId);
        const UINT titleId = pSection ? static_cast<UINT>(pSection->nFirstId) : 0;
        titleText.reset(new CSkinStatic);
        if (titleText->Create("", WS_CHILD | WS_VISIBLE | SS_CENTER, CRect(10, 10, 110, 40), this, titleId))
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
        }
    } else {
        ApplySkin(sectionId, FALSE, skinPath);
    }
    // Runs on both paths, after the title and close button exist.
    ApplyLanguage();
}
