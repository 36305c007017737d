/*
 * Runs a dialog's start-up from WM_INITDIALOG and leaves flags showing how far it got.
 * CreateModeless leads to OnInitDialog, which sets the table, wraps the template's windows in
 * objects, then chooses skinned or plain mode by whether the skin file exists. Controls are
 * registered before the skin is applied, and the language comes last. m_controls owns the control
 * objects and m_types holds their skin types under the same ids, while the base class is handed
 * raw pointers.
 */
#include "SkinTestDialog.h"

namespace {

// The object a template control of a skin type gets.
std::unique_ptr<CWnd> MakeControlObject(int nType) {
    // Titles and statics share a class, and a grid host is a plain CStatic. Null for an unknown
    // type makes the caller leave that window without an object.
    switch (nType) {
        case SKIN_TITLE:
        case SKIN_STATIC:
            return std::make_unique<CSkinStatic>();
        case SKIN_BUTTON:
            return std::make_unique<CSkinCommandButton>();
        case SKIN_COMBO:
            return std::make_unique<CSkinComboBox>();
        case SKIN_PROGRESS:
            return std::make_unique<CSkinProgress>();
        case SKIN_EDIT:
            return std::make_unique<CSkinEdit>();
        case SKIN_SLIDER:
            return std::make_unique<CMultiSliderCtrl>();
        case SKIN_LISTBOX:
            return std::make_unique<CSkinListBox>();
        case SKIN_ICONLIST:
            return std::make_unique<CIconListBox>();
        case SKIN_GRIDHOST:
            return std::make_unique<CStatic>();
        case SKIN_PICTURE:
            return std::make_unique<CSkinPicture>();
        default:
            return nullptr;
    }
}

}  // namespace

CSkinTestDialog::CSkinTestDialog(UINT nIDTemplate, const SkinDialogTable* pTable)
    : CSkinDialog(nIDTemplate, nullptr), m_nTemplateId(nIDTemplate), m_pLifeTable(pTable) {
    // Templates name the zone slider's window class; an object registers it.
    CMultiSliderCtrl registrar;
}

CSkinTestDialog::~CSkinTestDialog() {
    // The window must go while the control objects and this class's overrides still exist; by the
    // time the base destructor runs, m_controls has already been destroyed.
    if (m_hWnd) DestroyWindow();
}

BOOL CSkinTestDialog::CreateModeless(CWnd* pParent) {
    return Create(m_nTemplateId, pParent);
}

BOOL CSkinTestDialog::OnInitDialog() {
    // The table comes first because BindTemplateControls walks its rows.
    SetControlTable(m_pLifeTable);
    CSkinDialog::OnInitDialog();
    // As the dialogs' data exchange does: template controls get their objects first.
    BindTemplateControls();
    if (bTableOnly) return TRUE;

    ISkinAppServices* pServices = GetSkinAppServices();
    // With no services registered the path is empty, so the dialog takes the unskinned branch.
    const CString strPath = pServices ? pServices->GetSkinPath() : CString();
    bSkinFileFound = !strPath.IsEmpty() && ::GetFileAttributesA(strPath) != INVALID_FILE_ATTRIBUTES;
    if (bSkinFileFound) {
        SetSkinPath(strPath);
        SetSkinMode(TRUE);
        // Registration has to precede the skin steps below, and it relies on the objects that
        // BindTemplateControls stored.
        if (bRegisterControls) RegisterControls();
        if (bMakeTitleAndClose) MakeTitleAndClose();
    } else {
        SetSkinMode(FALSE);
    }
    if (bChecked && IsSkinned()) {
        bBackgroundRun = true;
        // On failure background keeps its initial SKIN_BACKGROUND_NO_VALUE, and the language is
        // applied all the same, unlike on the path below.
        if (ApplySkinChecked()) background = SKIN_BACKGROUND_LOADED;
        ApplyLanguage();
        bLanguageApplied = true;
        return TRUE;
    }
    ApplySkin(GetSectionId(), IsSkinned(), GetSkinPath());
    if (IsSkinned()) {
        bBackgroundRun = true;
        background = LoadSkinBackground();
        // A skinned dialog without its background stops here, so bLanguageApplied stays false. An
        // unskinned one skips this block and still gets its language.
        if (background != SKIN_BACKGROUND_LOADED) return TRUE;
    }
    ApplyLanguage();
    bLanguageApplied = true;
    return TRUE;
}

void CSkinTestDialog::BindTemplateControls() {
    for (int i = 0; i < GetControlCount(); ++i) {
        const SkinControlEntry* pEntry = GetControlEntry(i);
        const UINT nId = static_cast<UINT>(pEntry->nControlId);
        // Rows with no window in the template are passed over, which is the normal case for a
        // title and close button made later.
        if (::GetDlgItem(m_hWnd, static_cast<int>(nId)) == nullptr) continue;
        std::unique_ptr<CWnd> control = MakeControlObject(pEntry->nSkinType);
        // If subclassing fails, the object is freed at the end of this pass and the id stays
        // unknown to Control.
        if (!control || !control->SubclassDlgItem(nId, this)) continue;
        m_types[nId] = pEntry->nSkinType;
        m_controls[nId] = std::move(control);
    }
}

void CSkinTestDialog::RegisterControls() {
    // The map runs in ascending id order, not table order: rows with ids 1005 and 1002 are
    // registered as 1002, then 1005.
    for (const auto& item : m_controls) {
        const int nType = m_types[item.first];
        if (nType == SKIN_BUTTON && bButtonsByAddSkinButton)
            AddSkinButton(static_cast<CSkinCommandButton*>(item.second.get()));
        else
            AddSkinControl(nType, item.second.get());
    }
}

void CSkinTestDialog::MakeTitleAndClose() {
    const SkinControlEntry* pTitle = GetControlEntry(0);
    const SkinControlEntry* pClose = GetControlEntry(1);
    // A table with fewer than two rows gets neither control.
    if (pTitle == nullptr || pClose == nullptr) return;
    const UINT nTitleId = static_cast<UINT>(pTitle->nControlId);
    const UINT nCloseId = static_cast<UINT>(pClose->nControlId);
    // An id already bound from the template keeps its object, so the control is not made or
    // registered twice.
    if (Control(nTitleId) == nullptr) {
        auto title = std::make_unique<CSkinStatic>();
        if (title->Create("", 0x50000021, CRect(10, 10, 100, 30), this, nTitleId)) {
            AddSkinControl(SKIN_TITLE, title.get());
            m_types[nTitleId] = SKIN_TITLE;
            // Moving the pointer into the map leaves the object at its address, so the pointer
            // registered above stays valid. If Create fails, nothing is registered or stored.
            m_controls[nTitleId] = std::move(title);
        }
    }
    if (Control(nCloseId) == nullptr) {
        auto close = std::make_unique<CSkinCommandButton>();
        if (close->Create("", WS_VISIBLE, CRect(0, 0, 1, 1), this, nCloseId)) {
            if (bButtonsByAddSkinButton)
                AddSkinButton(close.get());
            else
                AddSkinControl(SKIN_BUTTON, close.get());
            m_types[nCloseId] = SKIN_BUTTON;
            m_controls[nCloseId] = std::move(close);
        }
    }
}

CWnd* CSkinTestDialog::Control(UINT nId) const {
    auto it = m_controls.find(nId);
    return it == m_controls.end() ? nullptr : it->second.get();
}

int CSkinTestDialog::ListedCount(int nType) const {
    switch (nType) {
        // Both types report the shared list: one title and three statics give 4 for either.
        case SKIN_TITLE:
        case SKIN_STATIC:
            return static_cast<int>(m_arrStatics.GetSize());
        case SKIN_BUTTON:
            return static_cast<int>(m_arrButtons.GetSize());
        case SKIN_COMBO:
            return static_cast<int>(m_arrCombos.GetSize());
        case SKIN_PROGRESS:
            return static_cast<int>(m_arrProgress.GetSize());
        case SKIN_EDIT:
            return static_cast<int>(m_arrEdits.GetSize());
        case SKIN_SLIDER:
            return static_cast<int>(m_arrSliders.GetSize());
        case SKIN_LISTBOX:
            return static_cast<int>(m_arrListBoxes.GetSize());
        case SKIN_ICONLIST:
            return static_cast<int>(m_arrIconLists.GetSize());
        case SKIN_GRIDHOST:
            return static_cast<int>(m_arrGridHosts.size());
        case SKIN_PICTURE:
            return static_cast<int>(m_arrPictures.GetSize());
        default:
            return 0;
    }
}

LRESULT CSkinTestDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCLBUTTONDOWN || message == WM_NCMOUSEMOVE) {
        // Returning here keeps the message from the base class and so from default processing.
        ncMessages.push_back({message, wParam, lParam});
        return 0;
    }
    return CSkinDialog::WindowProc(message, wParam, lParam);
}
