// The skin loaders: one entry of the dialog's skin section applied to one
// registered control, and the variants that make their control first.
#include "SkinDialog.h"

struct CSkinDialog::LoaderStart {
    int nRow = -1;
    int nControlId = 0;
    int nKeyId = 0;
    CString strSection;
    CString strValue;  // the fields still to read
    CString strSkinPath;
};

namespace {

// The registered control of a key: the last listed one wins.
template <class Control>
Control* FindByKey(const CTypedPtrArray<CPtrArray, Control*>& list, int nKeyId) {
    Control* pFound = nullptr;
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        if (list[i]->m_nLangKeyId == nKeyId) pFound = list[i];
    return pFound;
}

void PlaceAt(CWnd& control, const CRect& rect) {
    ::SetWindowPos(control.m_hWnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// The edit boxes that always hide their text, whatever their entry says.
bool IsPasswordEdit(int nControlId) {
    return nControlId == 225 || nControlId == 237 || nControlId == 238 || nControlId == 239;
}

}  // namespace

BOOL CSkinDialog::ReadEntry(int nRow, const CString& strSkinPath, LoaderStart& start) {
    const SkinControlEntry* pEntry = GetControlEntry(nRow);
    if (pEntry == nullptr) return FALSE;
    start.nRow = nRow;
    start.nControlId = pEntry->nControlId;
    start.nKeyId = pEntry->nLanguageKeyId;
    start.strSkinPath = strSkinPath;
    start.strSection.LoadString(m_nSectionId);
    CString strKey;
    strKey.Format("%d", pEntry->nLanguageKeyId);
    start.strValue = ReadIniString(start.strSection, strKey, "", strSkinPath);
    if (start.strValue.IsEmpty()) {
        CString strMessage;
        strMessage.Format("Skin data load error ( id = %d)", pEntry->nLanguageKeyId);
        AfxMessageBox(strMessage, MB_ICONHAND);
        return FALSE;
    }
    // Fields are cut from at most this many characters; the rest is dropped.
    if (start.strValue.GetLength() > kSkinValueMax) start.strValue = start.strValue.Left(kSkinValueMax);
    return TRUE;
}

CString CSkinDialog::ImagePath(const CString& strSkinPath, const CString& strFile) const {
    return GetFileDirectory(strSkinPath) + strFile;
}

BYTE CSkinDialog::CurrentCharSet() const {
    ISkinAppServices* pServices = GetSkinAppServices();
    return CharSetOf(pServices ? pServices->GetLanguageCode() : 0);
}

// Types 1 and 3.
void CSkinDialog::ApplyStaticEntry(CSkinStatic& control, const LoaderStart& start) {
    CString v = start.strValue;
    CRect rect;
    ParseRect(rect, v);
    const CString strFace = NextToken(v);
    const int nPointSize = ParseInt(v);
    const BOOL bBold = ParseBool(v);
    const BOOL bItalic = ParseBool(v);
    const COLORREF crText = ParseColor(v);
    const BOOL bLanguage = ParseBool(v);
    const int nAlign = ParseAlign(v);

    if (bLanguage)
        control.SetWindowText(GetLanguageString(m_nSectionId, static_cast<UINT>(start.nKeyId)));
    control.SetTextColor(crText);
    control.SetFont(nPointSize, strFace, CurrentCharSet());
    control.SetItalic(bItalic);
    control.SetBold(bBold);
    control.EnableWindow(TRUE);
    control.SetTextFormat(nAlign);
    control.EnableWindow(TRUE);
    control.MoveWindow(rect, TRUE);
}

BOOL CSkinDialog::LoadSkinStatic(int nRow, CString strSkinPath) {
    const SkinControlEntry* pEntry = GetControlEntry(nRow);
    if (pEntry == nullptr) return FALSE;
    CSkinStatic* pControl = FindByKey(m_arrStatics, pEntry->nLanguageKeyId);
    if (pControl == nullptr) return FALSE;
    LoaderStart start;
    if (!ReadEntry(nRow, strSkinPath, start)) return FALSE;
    ApplyStaticEntry(*pControl, start);
    return TRUE;
}

// Type 2.
BOOL CSkinDialog::ApplyButtonEntry(CSkinCommandButton& button, const LoaderStart& start) {
    CString v = start.strValue;
    const CString strFile = NextToken(v);
    CRect rcStrip;
    ParseRect(rcStrip, v);
    const int x = ParseInt(v);
    const int y = ParseInt(v);
    const CString strFace = NextToken(v);
    const int nPointSize = ParseInt(v);
    const BOOL bBold = ParseBool(v);
    const BOOL bItalic = ParseBool(v);
    const COLORREF crText = ParseColor(v);
    const BOOL bShowText = ParseBool(v);
    const int nAlign = ParseAlign(v);
    const int nLayout = ParseAlign2(v);
    const BOOL bToolTip = ParseBool(v);

    CBitmap image;
    SIZE size;
    if (!LoadImageFile(ImagePath(start.strSkinPath, strFile), image, &size)) {
        AfxMessageBox("Skin image file path error", MB_ICONHAND);
        return FALSE;
    }
    button.SetBitmapStrip(rcStrip, &image);

    CString strText;
    if (bShowText) {
        strText = GetLanguageString(m_nSectionId, static_cast<UINT>(start.nKeyId));
        button.SetWindowText(strText);
    }
    if (bToolTip) button.SetToolTipText(GetLanguageString(m_nSectionId, static_cast<UINT>(start.nKeyId)));
    button.SetTextColor(crText);
    button.SetFont(nPointSize, strFace, CurrentCharSet());
    button.SetItalic(bItalic);
    button.SetBold(bBold);
    button.EnableWindow(TRUE);
    button.SetTextAlign(nAlign);
    button.SetShowText(bShowText);
    button.ActivateToolTip(bToolTip);
    button.SetSkinned(TRUE);
    button.SetLayout(nLayout);
    button.ModifyStyle(0, BS_OWNERDRAW);

    int nWidth = rcStrip.Width() / 4;
    if (nLayout == 2 || nLayout == 4) {
        // Measured as the dialog's own DC draws it: its default font.
        CClientDC dc(this);
        dc.SetBkMode(TRANSPARENT);
        nWidth += dc.GetTextExtent(strText).cx;
    }
    button.MoveWindow(x, y, nWidth, rcStrip.Height(), TRUE);
    return TRUE;
}

BOOL CSkinDialog::LoadSkinButton(int nRow, CString strSkinPath) {
    const SkinControlEntry* pEntry = GetControlEntry(nRow);
    if (pEntry == nullptr) return FALSE;
    CSkinCommandButton* pButton = FindByKey(m_arrButtons, pEntry->nLanguageKeyId);
    if (pButton == nullptr) return FALSE;
    LoaderStart start;
    if (!ReadEntry(nRow, strSkinPath, start)) return FALSE;
    return ApplyButtonEntry(*pButton, start);
}

// Type 4: the place; the face, size, colour and flag that follow are not applied.
BOOL CSkinDialog::LoadSkinCombo(int nRow, CString strSkinPath) {
    const SkinControlEntry* pEntry = GetControlEntry(nRow);
    if (pEntry == nullptr) return FALSE;
    CSkinComboBox* pCombo = FindByKey(m_arrCombos, pEntry->nLanguageKeyId);
    if (pCombo == nullptr) return FALSE;
    LoaderStart start;
    if (!ReadEntry(nRow, strSkinPath, start)) return FALSE;
    CRect rect;
    ParseRect(rect, start.strValue);
    pCombo->ModifyStyle(0, CBS_DROPDOWNLIST);
    PlaceAt(*pCombo, rect);
    return TRUE;
}

// Type 5.
BOOL CSkinDialog::LoadSkinProgress(int nRow, CString strSkinPath) {
    const SkinControlEntry* pEntry = GetControlEntry(nRow);
    if (pEntry == nullptr) return FALSE;
    CSkinProgress* pProgress = FindByKey(m_arrProgress, pEntry->nLanguageKeyId);
    if (pProgress == nullptr) return FALSE;
    LoaderStart start;
    if (!ReadEntry(nRow, strSkinPath, start)) return FALSE;

    CString& v = start.strValue;
    const CString strFile = NextToken(v);
    CRect rcBar;
    ParseRect(rcBar, v);
    const int x = ParseInt(v);
    const int y = ParseInt(v);
    const CString strFace = NextToken(v);
    const int nPointSize = ParseInt(v);
    const BOOL bBold = ParseBool(v);
    const BOOL bItalic = ParseBool(v);
    const COLORREF crText = ParseColor(v);
    const COLORREF crBk = ParseColor(v);
    const BOOL bShowText = ParseBool(v);

    CBitmap image;
    SIZE size;
    if (!LoadImageFile(ImagePath(strSkinPath, strFile), image, &size)) {
        AfxMessageBox("Skin image file path error", MB_ICONHAND);
        return FALSE;
    }
    pProgress->SetBarBitmap(rcBar, &image);
    pProgress->SetShowText(bShowText);
    if (bShowText) {
        CString strFormat = GetLanguageString(m_nSectionId, static_cast<UINT>(pEntry->nLanguageKeyId));
        if (strFormat.IsEmpty()) strFormat = "Format completed %d";
        pProgress->SetText(strFormat);
    }
    pProgress->SetFont(nPointSize, strFace, CurrentCharSet());
    pProgress->SetItalic(bItalic);
    pProgress->SetBold(bBold);
    pProgress->SetColors(crText, crBk);
    pProgress->MoveWindow(x, y, rcBar.Width(), rcBar.Height(), TRUE);
    return TRUE;
}

// Type 6.
void CSkinDialog::ApplyEditEntry(CSkinEdit& edit, const LoaderStart& start) {
    CString v = start.strValue;
    CRect rect;
    ParseRect(rect, v);
    const CString strFace = NextToken(v);
    const int nPointSize = ParseInt(v);
    const BOOL bBold = ParseBool(v);
    const BOOL bItalic = ParseBool(v);
    const COLORREF crText = ParseColor(v);
    const COLORREF crBk = ParseColor(v);
    BOOL bPassword = ParseBool(v);
    const BOOL bToolTip = ParseBool(v);
    if (IsPasswordEdit(start.nControlId)) bPassword = TRUE;

    edit.SetFont(nPointSize, strFace, CurrentCharSet());
    edit.SetBold(bBold);
    edit.SetItalic(bItalic);
    edit.SetPasswordMode(bPassword);
    edit.SetTextColor(crText);
    edit.SetBkColor(crBk);
    if (bToolTip) edit.SetToolTipText(GetLanguageString(m_nSectionId, static_cast<UINT>(start.nKeyId)));
    edit.ActivateToolTip(bToolTip);
    edit.SetText("");
    PlaceAt(edit, rect);
}

BOOL CSkinDialog::LoadSkinEdit(int nRow, CString strSkinPath) {
    const SkinControlEntry* pEntry = GetControlEntry(nRow);
    if (pEntry == nullptr) return FALSE;
    CSkinEdit* pEdit = FindByKey(m_arrEdits, pEntry->nLanguageKeyId);
    if (pEdit == nullptr) return FALSE;
    LoaderStart start;
    if (!ReadEntry(nRow, strSkinPath, start)) return FALSE;
    ApplyEditEntry(*pEdit, start);
    return TRUE;
}

// Type 7: the place; the flag after it is not applied.
BOOL CSkinDialog::LoadSkinSlider(int nRow, CString strSkinPath) {
    const SkinControlEntry* pEntry = GetControlEntry(nRow);
    if (pEntry == nullptr) return FALSE;
    CMultiSliderCtrl* pSlider = FindByKey(m_arrSliders, pEntry->nLanguageKeyId);
    if (pSlider == nullptr) return FALSE;
    LoaderStart start;
    if (!ReadEntry(nRow, strSkinPath, start)) return FALSE;
    CRect rect;
    ParseRect(rect, start.strValue);
    PlaceAt(*pSlider, rect);
    return TRUE;
}

// Type 8.
void CSkinDialog::ApplyListBoxEntry(CSkinListBox& list, const LoaderStart& start) {
    CString v = start.strValue;
    CRect rect;
    ParseRect(rect, v);
    const CString strFace = NextToken(v);
    const int nPointSize = ParseInt(v);
    const BOOL bBold = ParseBool(v);
    const BOOL bItalic = ParseBool(v);
    const COLORREF crText = ParseColor(v);
    const COLORREF crBk = ParseColor(v);
    const BOOL bToolTips = ParseBool(v);

    list.SetToolTips(bToolTips);
    list.EnableToolTips(bToolTips);
    list.SetTextColor(crText);
    list.SetBkColor(crBk);
    list.SetFont(nPointSize, strFace, CurrentCharSet());
    list.SetItalic(bItalic);
    list.SetBold(bBold);
    list.ModifyStyle(0, 0x0B);
    PlaceAt(list, rect);
}

BOOL CSkinDialog::LoadSkinListBox(int nRow, CString strSkinPath) {
    const SkinControlEntry* pEntry = GetControlEntry(nRow);
    if (pEntry == nullptr) return FALSE;
    CSkinListBox* pList = FindByKey(m_arrListBoxes, pEntry->nLanguageKeyId);
    if (pList == nullptr) return FALSE;
    LoaderStart start;
    if (!ReadEntry(nRow, strSkinPath, start)) return FALSE;
    ApplyListBoxEntry(*pList, start);
    return TRUE;
}

// Type 9: the place; the fields after it are not applied.
BOOL CSkinDialog::LoadSkinIconList(int nRow, CString strSkinPath) {
    const SkinControlEntry* pEntry = GetControlEntry(nRow);
    if (pEntry == nullptr) return FALSE;
    CIconListBox* pList = FindByKey(m_arrIconLists, pEntry->nLanguageKeyId);
    if (pList == nullptr) return FALSE;
    LoaderStart start;
    if (!ReadEntry(nRow, strSkinPath, start)) return FALSE;
    CRect rect;
    ParseRect(rect, start.strValue);
    PlaceAt(*pList, rect);
    return TRUE;
}

// Type 10: the host's place; the property grid fills the host.
BOOL CSkinDialog::LoadSkinGridHost(int nRow, CString strSkinPath) {
    const SkinControlEntry* pEntry = GetControlEntry(nRow);
    if (pEntry == nullptr) return FALSE;
    CWnd* pHost = nullptr;
    for (const SkinGridHost& host : m_arrGridHosts)
        if (host.identity.m_nLangKeyId == pEntry->nLanguageKeyId) pHost = host.pWnd;
    if (pHost == nullptr || pHost->m_hWnd == nullptr) return FALSE;
    LoaderStart start;
    if (!ReadEntry(nRow, strSkinPath, start)) return FALSE;
    CRect rect;
    ParseRect(rect, start.strValue);
    PlaceAt(*pHost, rect);
    if (::GetParent(pHost->m_hWnd) != nullptr) {
        CWnd* pGrid = GetPropertyGrid();
        if (pGrid && pGrid->m_hWnd) {
            CRect rcHost;
            pHost->GetClientRect(&rcHost);
            ::SetWindowPos(pGrid->m_hWnd, nullptr, 0, 0, rcHost.Width(), rcHost.Height(),
                           SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return TRUE;
}

// Type 11: the background colour; the flag after it is not applied.
void CSkinDialog::ApplyPictureEntry(CSkinPicture& picture, const LoaderStart& start) {
    CString v = start.strValue;
    CRect rect;
    ParseRect(rect, v);
    const COLORREF crBk = ParseColor(v);
    picture.SetBkColor(crBk);
    picture.ModifyStyle(0, WS_DISABLED | 0x0B);
    PlaceAt(picture, rect);
}

BOOL CSkinDialog::LoadSkinPicture(int nRow, CString strSkinPath) {
    const SkinControlEntry* pEntry = GetControlEntry(nRow);
    if (pEntry == nullptr) return FALSE;
    CSkinPicture* pPicture = FindByKey(m_arrPictures, pEntry->nLanguageKeyId);
    if (pPicture == nullptr) return FALSE;
    LoaderStart start;
    if (!ReadEntry(nRow, strSkinPath, start)) return FALSE;
    ApplyPictureEntry(*pPicture, start);
    return TRUE;
}

// The variants that make their control. Each reads the entry first, so that
// an empty one makes nothing.

namespace {

template <class Control>
Control* Adopt(std::vector<std::unique_ptr<CWnd>>& owned, std::unique_ptr<Control> control) {
    Control* p = control.get();
    owned.push_back(std::move(control));
    return p;
}

}  // namespace

CSkinCommandButton* CSkinDialog::CreateSkinButton(BOOL bApply, int nRow, CString strSkinPath) {
    LoaderStart start;
    if (m_hWnd == nullptr || !ReadEntry(nRow, strSkinPath, start)) return nullptr;
    // x and y follow the image name and the strip.
    CString v = start.strValue;
    NextToken(v);
    CRect rcStrip;
    ParseRect(rcStrip, v);
    const int x = ParseInt(v);
    const int y = ParseInt(v);
    auto button = std::make_unique<CSkinCommandButton>();
    const CRect rect(x, y, x + rcStrip.Width() / 4, y + rcStrip.Height());
    if (!button->Create("", WS_VISIBLE, rect, this, static_cast<UINT>(start.nControlId))) return nullptr;
    button->SetSkinIdentity(start.nControlId, start.nKeyId, nRow);
    if (bApply) ApplyButtonEntry(*button, start);
    m_arrButtons.Add(button.get());
    return Adopt(m_ownedControls, std::move(button));
}

CSkinStatic* CSkinDialog::CreateSkinStatic(BOOL bApply, int nRow, CString strSkinPath) {
    LoaderStart start;
    if (m_hWnd == nullptr || !ReadEntry(nRow, strSkinPath, start)) return nullptr;
    CString v = start.strValue;
    CRect rect;
    ParseRect(rect, v);
    auto control = std::make_unique<CSkinStatic>();
    if (!control->Create("", 0x50000021, rect, this, static_cast<UINT>(start.nControlId))) return nullptr;
    control->SetSkinIdentity(start.nControlId, start.nKeyId, nRow);
    if (bApply) ApplyStaticEntry(*control, start);
    m_arrStatics.Add(control.get());
    return Adopt(m_ownedControls, std::move(control));
}

CSkinPicture* CSkinDialog::CreateSkinPicture(BOOL bApply, int nRow, CString strSkinPath) {
    LoaderStart start;
    if (m_hWnd == nullptr || !ReadEntry(nRow, strSkinPath, start)) return nullptr;
    CString v = start.strValue;
    CRect rect;
    ParseRect(rect, v);
    auto control = std::make_unique<CSkinPicture>();
    if (!control->Create("", WS_VISIBLE, rect, this, static_cast<UINT>(start.nControlId))) return nullptr;
    control->SetSkinIdentity(start.nControlId, start.nKeyId, nRow);
    if (bApply) ApplyPictureEntry(*control, start);
    m_arrPictures.Add(control.get());
    return Adopt(m_ownedControls, std::move(control));
}

CSkinEdit* CSkinDialog::CreateSkinEdit(BOOL bApply, int nRow, CString strSkinPath) {
    LoaderStart start;
    if (m_hWnd == nullptr || !ReadEntry(nRow, strSkinPath, start)) return nullptr;
    CString v = start.strValue;
    CRect rect;
    ParseRect(rect, v);
    auto control = std::make_unique<CSkinEdit>();
    // The password style is chosen before the window exists.
    if (IsPasswordEdit(start.nControlId)) control->SetPasswordMode(TRUE);
    if (!control->Create(0x50000000, CRect(0, 0, 10, 10), this, static_cast<UINT>(start.nControlId)))
        return nullptr;
    control->SetSkinIdentity(start.nControlId, start.nKeyId, nRow);
    if (bApply)
        ApplyEditEntry(*control, start);
    else
        PlaceAt(*control, rect);
    m_arrEdits.Add(control.get());
    return Adopt(m_ownedControls, std::move(control));
}

CSkinListBox* CSkinDialog::CreateSkinListBox(BOOL bApply, int nRow, CString strSkinPath) {
    LoaderStart start;
    if (m_hWnd == nullptr || !ReadEntry(nRow, strSkinPath, start)) return nullptr;
    CString v = start.strValue;
    CRect rect;
    ParseRect(rect, v);
    auto control = std::make_unique<CSkinListBox>();
    if (!control->Create(WS_VISIBLE | WS_VSCROLL, rect, this, static_cast<UINT>(start.nControlId)))
        return nullptr;
    control->SetSkinIdentity(start.nControlId, start.nKeyId, nRow);
    if (bApply) ApplyListBoxEntry(*control, start);
    control->SetWindowText("");
    m_arrListBoxes.Add(control.get());
    return Adopt(m_ownedControls, std::move(control));
}
