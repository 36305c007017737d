#pragma once
// The start that the manager's skinned dialogs share: their section's skin
// and language texts, a title and a close button of their own while skinned,
// and only their own buttons to end them.
#include <afxwin.h>

#include <memory>
#include <vector>

#include <skin/SkinDialog.h>

#include "SkinTables.h"

// Escape, Enter and F4: the keys that would end a dialog, which the manager's
// dialogs swallow so that only their own buttons end them.
inline bool IsDialogEndKey(const MSG* pMsg) {
    return pMsg->message == WM_KEYDOWN &&
           (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_RETURN || pMsg->wParam == VK_F4);
}

class CManagerSkinDialog : public CSkinDialog {
public:
    // The skin's title static: its style, and its place until the skin's entry places it.
    struct TitleLook {
        DWORD style;
        RECT rect;
    };
    // Centred text.
    static constexpr TitleLook kCentredTitle = {WS_CHILD | WS_VISIBLE | SS_CENTER, {10, 10, 110, 40}};
    // The format and preference dialogs' title: their own style word (SS_CENTER
    // with the bit 0x20) and a smaller first box.
    static constexpr TitleLook kFormTitle = {0x50000021, {10, 10, 100, 30}};

    CManagerSkinDialog(UINT nIDTemplate, UINT nSectionId, CWnd* pParent,
                       const TitleLook& title = kCentredTitle);
    ~CManagerSkinDialog() override;

    // Escape, Enter and F4 do not end these dialogs: only their buttons do.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The skin's close button cancels.
    void OnSkinButton(UINT nControlId) override;

protected:
    // Overwrites the characters of a text that held a password, then empties it.
    static void WipeText(CString& text);
    // The start of OnInitDialog: StartDialog, then ApplySkinAndLanguage.
    void StartSkin(const std::vector<CWnd*>& controls);
    // The section's control table and the base's start, which binds the
    // controls: a dialog that fills them before it is skinned starts with this.
    void StartDialog();
    // The section's skin and language texts. With a skin file the controls are
    // registered under the skin types the control table gives their ids, and
    // the title and close button made (the table's first two rows); a skin
    // that cannot be had whole leaves the dialog unskinned (one box says
    // why), and the start goes on. TRUE when the skin file could be read.
    BOOL ApplySkinAndLanguage(const std::vector<CWnd*>& controls);
    // After the title and close button: a dialog makes and registers the
    // further controls that only its skinned look has. The base has none.
    virtual void AddSkinOnlyControls();
    // A control that only the skinned look has, registered; null when it
    // cannot be made. The dialog owns it.
    CSkinCommandButton* MakeSkinOnlyButton(UINT nId);
    // The dialog ends up unskinned, before its language texts: without a skin
    // file, or (backgroundFailed) after a skin that could not be had whole
    // had placed and styled the controls. The base does nothing.
    virtual void OnUnskinnedLook(bool backgroundFailed);
    // The dialog's own Cancel button: it ends with IDCANCEL.
    afx_msg void OnCancelButton();

private:
    UINT sectionId;
    TitleLook titleLook;
    std::unique_ptr<CSkinStatic> titleText;
    std::unique_ptr<CSkinCommandButton> closeButton;
    std::vector<std::unique_ptr<CSkinCommandButton>> skinOnlyButtons;
};
