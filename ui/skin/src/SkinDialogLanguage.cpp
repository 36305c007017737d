// The language texts of a skinned dialog.
#include <skin/SkinDialog.h>
#include <skin/SkinFormat.h>

namespace {

const UINT kLockButtonId = 207;
const UINT kTotalDiskId = 210;
const UINT kFreeDiskId = 211;
const UINT kKeyTitle = 16030;
const UINT kKeyLockLabels = 16037;
const UINT kKeyTotalDisk = 16040;
const UINT kKeyFreeDisk = 16041;

CString LoadResourceString(UINT nId) {
    CString text;
    text.LoadString(nId);
    return text;
}

// The lock button shows the label of its state: the first while the disk is
// write-protected (the button checked), the second otherwise.
CString LockButtonLabel(CSkinDialog& dlg, CWnd& button) {
    CString second, first;
    dlg.GetLockLabels(second, first);
    // The check state lives in the object: the system keeps none for owner-drawn buttons.
    const CSkinButton* pButton = dynamic_cast<const CSkinButton*>(CWnd::FromHandlePermanent(button.m_hWnd));
    return pButton && pButton->GetCheck() ? first : second;
}

}  // namespace

CString CSkinDialog::GetLanguageString(UINT nSectionId, UINT nKeyId) {
    CString strKey;
    strKey.Format("%u", nKeyId);
    CString strText;
    ISkinAppServices* pServices = GetSkinAppServices();
    const WORD wCode = pServices ? pServices->GetLanguageCode() : 0;
    if (wCode != 0) strText = pServices->GetLanguageText(wCode, LoadResourceString(nSectionId), strKey);
    if (!strText.IsEmpty()) return strText;
    return LoadResourceString(nKeyId);
}

void CSkinDialog::GetLockLabels(CString& second, CString& first) {
    CString strText = GetLanguageString(IDS_SECTION_TOLLVANE, kKeyLockLabels);
    if (strText.IsEmpty()) strText = LoadResourceString(kKeyLockLabels);
    SplitLockLabels(strText, second, first);
}

BOOL CSkinDialog::ApplyLanguage() {
    ISkinAppServices* pServices = GetSkinAppServices();
    CString strFolder;
    if (pServices == nullptr || !pServices->GetLanguageDir(strFolder)) {
        AfxMessageBox("Language file path error", MB_ICONHAND);
        return TRUE;
    }
    std::vector<SkinLanguage> languages;
    if (!pServices->ReloadLanguages(strFolder, languages)) {
        AfxMessageBox("Language file path error", MB_ICONHAND);
        return TRUE;
    }
    const WORD wCode = pServices->GetLanguageCode();
    for (const SkinLanguage& language : languages) {
        if (language.wLangCode != wCode) continue;
        if (!ApplyLanguageStrings(wCode, language.strName)) AfxMessageBox("Unknown Language", MB_OK);
    }
    return TRUE;
}

BOOL CSkinDialog::ApplyLanguageStrings(WORD wLangCode, CString /*strLanguageName*/) {
    const BYTE nCharSet = CharSetOf(wLangCode);
    if (m_bSkinned)
        ApplyLanguageSkinned(nCharSet);
    else
        ApplyLanguageUnskinned(nCharSet);
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return TRUE;
}

// The main dialog's disk figures in megabytes, through a format a translator
// wrote. Without a selected disk the figure is 0.
CString CSkinDialog::DiskSpaceText(UINT nKeyId, bool bTotal) {
    ULONGLONG normal = 0, security = 0, free = 0;
    ISkinAppServices* pServices = GetSkinAppServices();
    if (pServices == nullptr ||
        !pServices->GetDiskSpace(nullptr, &normal, &security, nullptr, &free, nullptr))
        normal = security = free = 0;
    const ULONGLONG bytes = bTotal ? normal + security : free;
    const double megabytes = static_cast<double>(bytes) / 1024.0 / 1024.0;
    const CString strFormat = GetLanguageString(IDS_SECTION_TOLLVANE, nKeyId);
    CString strText;
    // A format that does not take one number is shown as written.
    if (!SkinFormatDouble(strText, strFormat, megabytes)) strText = strFormat;
    return strText;
}

void CSkinDialog::ApplyLanguageUnskinned(BYTE /*nCharSet*/) {
    for (const SkinControlEntry& entry : m_controlTable) {
        const UINT nId = static_cast<UINT>(entry.nControlId);
        const UINT nKey = static_cast<UINT>(entry.nLanguageKeyId);
        CWnd* pControl = m_hWnd ? GetDlgItem(static_cast<int>(nId)) : nullptr;
        CString strText;
        switch (entry.nSkinType) {
            case SKIN_TITLE:
                SetWindowText(GetLanguageString(m_nSectionId, nKey));
                continue;
            case SKIN_BUTTON:
                if (nId == kLockButtonId) {
                    if (pControl) pControl->SetWindowText(LockButtonLabel(*this, *pControl));
                    continue;
                }
                strText = GetLanguageString(m_nSectionId, nKey);
                break;
            case SKIN_STATIC:
                if (nId == kTotalDiskId) {
                    if (pControl) pControl->SetWindowText(DiskSpaceText(kKeyTotalDisk, true));
                    continue;
                }
                if (nId == kFreeDiskId) {
                    if (pControl) pControl->SetWindowText(DiskSpaceText(kKeyFreeDisk, false));
                    continue;
                }
                strText = GetLanguageString(m_nSectionId, nKey);
                break;
            default:
                continue;
        }
        if (pControl && !strText.IsEmpty()) pControl->SetWindowText(strText);
    }
}

void CSkinDialog::ApplyLanguageSkinned(BYTE nCharSet) {
    if (m_nSectionId == IDS_SECTION_TOLLVANE)
        SetWindowText(GetLanguageString(IDS_SECTION_TOLLVANE, kKeyTitle));
    for (INT_PTR i = 0; i < m_arrButtons.GetSize(); ++i) {
        CSkinCommandButton* pButton = m_arrButtons[i];
        // The lock button's key holds both of its labels.
        const CString strText =
            pButton->GetDlgCtrlID() == static_cast<int>(kLockButtonId)
                ? LockButtonLabel(*this, *pButton)
                : GetLanguageString(m_nSectionId, static_cast<UINT>(pButton->m_nLangKeyId));
        pButton->SetCharSet(nCharSet);
        if (!strText.IsEmpty()) {
            pButton->SetWindowText(strText);
            pButton->SetToolTipText(strText);
        }
    }
    for (INT_PTR i = 0; i < m_arrStatics.GetSize(); ++i) {
        CSkinStatic* pStatic = m_arrStatics[i];
        const CString strText = GetLanguageString(m_nSectionId, static_cast<UINT>(pStatic->m_nLangKeyId));
        pStatic->SetCharSet(nCharSet);
        if (!strText.IsEmpty()) {
            // Hidden and shown again, so that the dialog repaints behind the
            // transparent text before the new text is drawn.
            pStatic->ShowWindow(SW_HIDE);
            pStatic->SetWindowText(strText);
            pStatic->ShowWindow(SW_SHOW);
        }
    }
}
