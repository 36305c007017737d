#pragma once
// The start that the manager's skinned dialogs share: their section's skin
// and language texts, a title and a close button of their own while skinned,
// and only their own buttons to end them.
#include <afxwin.h>

#include <memory>
#include <utility>
#include <vector>

#include "SkinDialog.h"

class CManagerSkinDialog : public CSkinDialog {
public:
    CManagerSkinDialog(UINT nIDTemplate, UINT nSectionId, CWnd* pParent);
    ~CManagerSkinDialog() override;

    // Escape, Enter and F4 do not end these dialogs: only their buttons do.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The skin's close button cancels.
    void OnSkinButton(UINT nControlId) override;

protected:
    // The section's skin and language texts. With a skin file the controls
    // are registered under their skin types (type, control) and the title and
    // close button made (the section's first two ids); a background that
    // cannot be loaded leaves the dialog unskinned, and the start goes on.
    void StartSkin(const std::vector<std::pair<int, CWnd*>>& controls);

private:
    UINT sectionId;
    std::unique_ptr<CSkinStatic> titleText;
    std::unique_ptr<CSkinCommandButton> closeButton;
};
