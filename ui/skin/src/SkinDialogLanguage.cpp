// The language texts of a skinned dialog.
#include <skin/SkinDialog.h>

namespace {

CString LoadResourceString(UINT nId) {
    CString text;
    text.LoadString(nId);
    return text;
}

// The lock button shows the label of its state: the first while it is
// checked, the second otherwise.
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
    CString strText;
    for (const SkinControlEntry& entry : m_controlTable)
        if (entry.nFlags & SKIN_ENTRY_LOCK_LABELS)
            strText = GetLanguageString(m_nSectionId, static_cast<UINT>(entry.nLanguageKeyId));
    SplitLockLabels(strText, second, first);
}

CString CSkinDialog::GetFigureText(const SkinControlEntry& entry) {
    return GetLanguageString(m_nSectionId, static_cast<UINT>(entry.nLanguageKeyId));
}

BOOL CSkinDialog::ApplyLanguage() {
    ISkinAppServices* pServices = GetSkinAppServices();
    // Without a language the dialog keeps the program's own texts: there is
    // no catalogue to ask, and no box about one that is missing.
    if (pServices != nullptr && pServices->GetLanguageCode() == 0) return TRUE;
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
                if (entry.nFlags & SKIN_ENTRY_LOCK_LABELS) {
                    if (pControl) pControl->SetWindowText(LockButtonLabel(*this, *pControl));
                    continue;
                }
                strText = GetLanguageString(m_nSectionId, nKey);
                break;
            case SKIN_STATIC:
                if (entry.nFlags & SKIN_ENTRY_FIGURE) {
                    if (pControl) pControl->SetWindowText(GetFigureText(entry));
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
    if ((m_nTableFlags & SKIN_TABLE_CAPTION_FROM_TITLE) && !m_controlTable.empty())
        SetWindowText(
            GetLanguageString(m_nSectionId, static_cast<UINT>(m_controlTable.front().nLanguageKeyId)));
    for (INT_PTR i = 0; i < m_arrButtons.GetSize(); ++i) {
        CSkinCommandButton* pButton = m_arrButtons[i];
        // The lock button's key holds both of its labels.
        const SkinControlEntry* pEntry = GetControlEntry(pButton->m_nTableIndex);
        const CString strText =
            pEntry && (pEntry->nFlags & SKIN_ENTRY_LOCK_LABELS)
                ? LockButtonLabel(*this, *pButton)
                : GetLanguageString(m_nSectionId, static_cast<UINT>(pButton->m_nLangKeyId));
        pButton->SetCharSet(nCharSet);
        if (!strText.IsEmpty()) {
            pButton->SetWindowText(strText);
            pButton->SetToolTipText(strText);
        }
    }
    const bool bOnScreen = m_hWnd != nullptr && IsWindowVisible();
    for (INT_PTR i = 0; i < m_arrStatics.GetSize(); ++i) {
        CSkinStatic* pStatic = m_arrStatics[i];
        const CString strText = GetLanguageString(m_nSectionId, static_cast<UINT>(pStatic->m_nLangKeyId));
        pStatic->SetCharSet(nCharSet);
        if (!strText.IsEmpty()) {
            // Hidden and shown again, so that the dialog repaints behind the
            // transparent text before the new text is drawn; behind a dialog
            // that is not on the screen yet there is nothing to repaint.
            if (bOnScreen) pStatic->ShowWindow(SW_HIDE);
            pStatic->SetWindowText(strText);
            pStatic->ShowWindow(SW_SHOW);
        }
    }
}
