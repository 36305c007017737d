#pragma once
// A skinned dialog for tests: it runs the dialog life for a control table and
// a template, the way the application's dialogs do, and records what a test
// wants to see of it.
//
// The template holds the table's controls except the title and the close
// button (its first two rows), which the life makes when skinned. Every
// template control of a table row gets the object of its row's skin type.
// The dialog records and swallows WM_NCLBUTTONDOWN and WM_NCMOUSEMOVE: a
// caption press would start the system's move loop, which waits for a real
// mouse button.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <skin/SkinDialog.h>

class CSkinTestDialog : public CSkinDialog {
public:
    CSkinTestDialog(UINT nIDTemplate, const SkinDialogTable* pTable);
    ~CSkinTestDialog() override;

    // Options, set before CreateModeless.
    bool bTableOnly = false;        // steps 1 to 3 only, as the device-selection dialog
    bool bRegisterControls = true;  // step 6
    bool bButtonsByAddSkinButton = false;
    bool bMakeTitleAndClose = true;  // step 7
    bool bChecked = false;           // steps 8 and 9 through ApplySkinChecked
    CWnd* pPropertyGrid = nullptr;   // what GetPropertyGrid answers
    // What GetFigureText answers; unset, the base's answer.
    std::function<CString(const SkinControlEntry&)> figureText;

    BOOL CreateModeless(CWnd* pParent = nullptr);

    // What the life did.
    bool bSkinFileFound = false;
    bool bBackgroundRun = false;
    SkinBackgroundResult background = SKIN_BACKGROUND_NO_VALUE;
    bool bLanguageApplied = false;
    std::vector<UINT> skinButtonCalls;  // OnSkinButton, in order
    struct NcMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<NcMessage> ncMessages;

    // The object of a control id (template or made by the life), or null.
    CWnd* Control(UINT nId) const;
    template <class T>
    T* ControlAs(UINT nId) const {
        return dynamic_cast<T*>(Control(nId));
    }
    // The number of registered controls of a skin type (1 and 3 share a list).
    int ListedCount(int nType) const;

    void OnSkinButton(UINT nControlId) override { skinButtonCalls.push_back(nControlId); }
    CWnd* GetPropertyGrid() override { return pPropertyGrid; }
    CString GetFigureText(const SkinControlEntry& entry) override {
        return figureText ? figureText(entry) : CSkinDialog::GetFigureText(entry);
    }

    using CSkinDialog::LoadSkinBackground;

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void BindTemplateControls();
    void RegisterControls();
    void MakeTitleAndClose();

    UINT m_nTemplateId;
    const SkinDialogTable* m_pLifeTable;
    std::map<UINT, std::unique_ptr<CWnd>> m_controls;
    std::map<UINT, int> m_types;
};
