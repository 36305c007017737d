#pragma once
// The skin chooser: "No Skin" and every skin in a sub-folder of Skins\, the
// selected one's screenshot and information, and Apply, which ends the dialog
// with the selected skin for the caller to store. The dialog itself never
// writes the settings.
#include <afxwin.h>

#include <vector>

#include "ManagerSkinDialog.h"
#include <skin/SkinButton.h>
#include <skin/SkinEdit.h>
#include <skin/SkinListBox.h>
#include <skin/SkinPicture.h>
#include "TollvaneApp.h"

class CSkinChooserDlg : public CManagerSkinDialog {
public:
    explicit CSkinChooserDlg(CWnd* pParent = nullptr);

    // After IDOK: the chosen skin, all zero for "No Skin".
    const SkinInfo& GetSelectedSkin() const { return selected; }
    // The skins found, in load order.
    const std::vector<SkinInfo>& GetSkins() const { return skins; }

    // The skins of one folder: the *.ini files whose SKIN_INFO has a Title.
    static int CountSkins(const CString& folder);
    void LoadSkins(const CString& folder);
    // Shows list item nItem, which becomes the selection: its picture and
    // information, or, when its file no longer has a title or neither its
    // screenshot nor its background loads, that it cannot be used.
    void ShowSkinInfo(int nItem);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnSkinSelected();
    afx_msg void OnApply();
    DECLARE_MESSAGE_MAP()

    CSkinPicture picture;
    CSkinListBox list;
    CSkinEdit info;
    CSkinCommandButton cancelButton;
    CSkinCommandButton applyButton;
    int skinCount = 0;
    std::vector<SkinInfo> skins;
    SkinInfo selected = {};
    bool selectedUsable = true;

private:
    // The skin's screenshot (or background) and information; FALSE, with
    // nothing shown, when its title or both pictures cannot be read.
    BOOL ShowSkinPreview(const SkinInfo& record);
    // The sub-folders of Skins\, each once.
    template <class Visit>
    static void ForEachSkinFolder(const CString& skinDir, Visit visit);
};
