/*
 * Runs the start that skinned dialogs share and picks one of two looks for them. A derived
 * OnInitDialog calls StartSkin, or StartDialog and later ApplySkinAndLanguage; the first step sets
 * the section's control table, and the second looks up control types and ids in it. With a
 * readable skin file the controls are registered and the skin is tried as a whole; otherwise the
 * template's look stays. Both paths meet again at the language texts.
 */
#include "ManagerSkinDialog.h"

#include <io.h>

#include <skin/SkinPreload.h>

#include "TollvaneApp.h"

CManagerSkinDialog::CManagerSkinDialog(UINT nIDTemplate, UINT nSectionId, CWnd* pParent,
                                       const TitleLook& title)
    : CSkinDialog(nIDTemplate, pParent), sectionId(nSectionId), titleLook(title) {}

CManagerSkinDialog::~CManagerSkinDialog() = default;

BOOL CManagerSkinDialog::PreTranslateMessage(MSG* pMsg) {
    if (IsDialogEndKey(pMsg)) return TRUE;
    return CSkinDialog::PreTranslateMessage(pMsg);
}

// Row 1 of the control table holds the close button's id. Without such a row the click does
// nothing.
void CManagerSkinDialog::OnSkinButton(UINT nControlId) {
    const SkinControlEntry* pClose = GetControlEntry(1);
    if (pClose && nControlId == static_cast<UINT>(pClose->nControlId)) EndDialog(IDCANCEL);
}

void CManagerSkinDialog::OnUnskinnedLook(bool /*backgroundFailed*/) {}

// SecureZeroMemory is not optimised away, as a memset of memory that is not read again may be.
// ReleaseBuffer(0) then sets the length to zero.
void CManagerSkinDialog::WipeText(CString& text) {
    const int length = text.GetLength();
    if (length > 0) SecureZeroMemory(text.GetBuffer(length), static_cast<size_t>(length));
    text.ReleaseBuffer(0);
}

void CManagerSkinDialog::AddSkinOnlyControls() {}

CSkinCommandButton* CManagerSkinDialog::MakeSkinOnlyButton(UINT nId) {
    auto button = std::make_unique<CSkinCommandButton>();
    if (!button->Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 1, 1), this, nId))
        return nullptr;
    AddSkinControl(SKIN_BUTTON, button.get());
    // Moving the unique_ptr leaves the button at its address, so the pointer registered above
    // stays valid, even when the vector grows.
    skinOnlyButtons.push_back(std::move(button));
    return skinOnlyButtons.back().get();
}

void CManagerSkinDialog::OnCancelButton() {
    EndDialog(IDCANCEL);
}

void CManagerSkinDialog::StartDialog() {
    SetControlTable(FindManagerSkinTable(sectionId));
    CSkinDialog::OnInitDialog();
}

void CManagerSkinDialog::StartSkin(const std::vector<CWnd*>& controls) {
    StartDialog();
    ApplySkinAndLanguage(controls);
}

BOOL CManagerSkinDialog::ApplySkinAndLanguage(const std::vector<CWnd*>& controls) {
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    const CString skinPath = pApp ? pApp->GetSkinPath() : CString();
    const BOOL skinFileReadable = !skinPath.IsEmpty() && _access(skinPath, 4) == 0;
    SetSkinMode(skinFileReadable);
    if (IsSkinned()) {
        SetSkinPath(skinPath);
        // A control without a window has no id to look up, so it is skipped.
        for (CWnd* pControl : controls)
            if (pControl && pControl->m_hWnd)
                AddSkinControl(GetControlType(static_cast<UINT>(pControl->GetDlgCtrlID())), pControl);
        const SkinControlEntry* pTitle = GetControlEntry(0);
        const SkinControlEntry* pClose = GetControlEntry(1);
        // Created with an empty text and a provisional place. If the table row is absent or the
        // window cannot be made, the pointer goes back to null, which the hiding code below tests.
        titleText.reset(new CSkinStatic);
        if (pTitle && titleText->Create("", titleLook.style, CRect(titleLook.rect), this,
                                        static_cast<UINT>(pTitle->nControlId)))
            AddSkinControl(SKIN_TITLE, titleText.get());
        else
            titleText.reset();
        closeButton.reset(new CSkinCommandButton);
        if (pClose && closeButton->Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 1, 1), this,
                                          static_cast<UINT>(pClose->nControlId)))
            AddSkinControl(SKIN_BUTTON, closeButton.get());
        else
            closeButton.reset();
        // Comes before ApplySkinChecked, so that the added controls are registered when the skin
        // is checked as a whole.
        AddSkinOnlyControls();
        // A skin that cannot be had whole (an entry or image missing, a
        // control outside the background) leaves the dialog unskinned, with
        // all its contents where its template puts them.
        if (!ApplySkinChecked()) {
            // These controls have no place in the template, so they are hidden when its look is
            // kept.
            if (titleText) titleText->ShowWindow(SW_HIDE);
            if (closeButton) closeButton->ShowWindow(SW_HIDE);
            for (const auto& button : skinOnlyButtons)
                button->ShowWindow(SW_HIDE);
            OnUnskinnedLook(true);
        }
    } else {
        ApplySkin(sectionId, FALSE, skinPath);
        OnUnskinnedLook(false);
    }
    // The pictures the start read ahead for its window are taken by now.
    EndPreloadedPictures();
    ApplyLanguage();
    // Tells only whether the file could be read: it is TRUE even when ApplySkinChecked then
    // refused the skin.
    return skinFileReadable;
}
