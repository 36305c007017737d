// The skin loaders: one entry of the dialog's skin section applied to one
// registered control, and the variants that make their control first.
#include <skin/SkinDialog.h>
#include <skin/SkinPreload.h>

struct CSkinDialog::LoaderStart {
    int nRow = -1;
    int nControlId = 0;
    int nKeyId = 0;
    unsigned nFlags = 0;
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

CRect TakeRect(CString& v) {
    CRect rect;
    ParseRect(rect, v);
    return rect;
}

// The font fields of an entry: face, point size, bold, italic and text colour.
struct FontFields {
    CString strFace;
    int nPointSize;
    BOOL bBold;
    BOOL bItalic;
    COLORREF crText;

    explicit FontFields(CString& v) {
        strFace = NextToken(v);
        nPointSize = ParseInt(v);
        bBold = ParseBool(v);
        bItalic = ParseBool(v);
        crText = ParseColor(v);
    }

    // Face, size, italic and bold on a control of the skinned font family.
    template <class Control>
    void ApplyTo(Control& control, BYTE nCharSet) const {
        control.SetFont(nPointSize, strFace, nCharSet);
        control.SetItalic(bItalic);
        control.SetBold(bBold);
    }
};

// The fields that static texts, edit boxes and list boxes start with. The
// members are read from the entry in their order.
struct PlaceAndFont {
    CRect rect;
    FontFields font;

    explicit PlaceAndFont(CString& v) : rect(TakeRect(v)), font(v) {}
};

// The fields that buttons and progress bars start with: an image, the part
// of it to use, the place and the font; read in this order.
struct ImageAndFont {
    CString strFile;
    CRect rcImage;
    int x;
    int y;
    FontFields font;

    explicit ImageAndFont(CString& v)
        : strFile(NextToken(v)), rcImage(TakeRect(v)), x(ParseInt(v)), y(ParseInt(v)), font(v) {}
};

// The rectangle at (x, y) of the size; a size that would run past the end of
// the numbers wraps as the fields' sums do.
CRect SpanRect(int x, int y, int width, int height) {
    return CRect(x, y, static_cast<int>(static_cast<unsigned>(x) + static_cast<unsigned>(width)),
                 static_cast<int>(static_cast<unsigned>(y) + static_cast<unsigned>(height)));
}

// The fault of an entry whose image file does not load.
CString ImageFault(int nKeyId, const CString& strFile) {
    CString strFault;
    strFault.Format("Skin image file path error ( id = %d: %s)", nKeyId, static_cast<LPCSTR>(strFile));
    return strFault;
}

void PlaceAt(CWnd& control, const CRect& rect) {
    ::SetWindowPos(control.m_hWnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

BOOL CSkinDialog::ReadEntry(int nRow, const CString& strSkinPath, LoaderStart& start) {
    const SkinControlEntry* pEntry = GetControlEntry(nRow);
    if (pEntry == nullptr) return FALSE;
    start.nRow = nRow;
    start.nControlId = pEntry->nControlId;
    start.nKeyId = pEntry->nLanguageKeyId;
    start.nFlags = pEntry->nFlags;
    start.strSkinPath = strSkinPath;
    start.strSection.LoadString(m_nSectionId);
    CString strKey;
    strKey.Format("%d", start.nKeyId);
    if (!TakePreloadedSkinValue(strSkinPath, start.strSection, strKey, start.strValue))
        start.strValue = ReadIniString(start.strSection, strKey, "", strSkinPath);
    if (start.strValue.IsEmpty()) {
        CString strFault;
        strFault.Format("Skin data load error ( id = %d)", start.nKeyId);
        NoteSkinFault(strSkinPath, strFault);
        return FALSE;
    }
    // Fields are cut from at most this many characters; the rest is dropped.
    if (start.strValue.GetLength() > kSkinValueMax) start.strValue = start.strValue.Left(kSkinValueMax);
    return TRUE;
}

template <class Control>
Control* CSkinDialog::StartLoader(const CTypedPtrArray<CPtrArray, Control*>& list, int nRow,
                                  const CString& strSkinPath, LoaderStart& start) {
    const SkinControlEntry* pEntry = GetControlEntry(nRow);
    if (pEntry == nullptr) return nullptr;
    Control* pControl = FindByKey(list, pEntry->nLanguageKeyId);
    if (pControl == nullptr || !ReadEntry(nRow, strSkinPath, start)) return nullptr;
    return pControl;
}

template <class Control>
Control* CSkinDialog::PlaceFromEntry(const CTypedPtrArray<CPtrArray, Control*>& list, int nRow,
                                     const CString& strSkinPath, DWORD dwAddStyle) {
    LoaderStart start;
    Control* pControl = StartLoader(list, nRow, strSkinPath, start);
    if (pControl == nullptr) return nullptr;
    CRect rect;
    ParseRect(rect, start.strValue);
    if (dwAddStyle) pControl->ModifyStyle(0, dwAddStyle);
    PlaceAt(*pControl, rect);
    NotePlace(start.nKeyId, rect);
    return pControl;
}

template <class Control>
BOOL CSkinDialog::LoadAndApply(const CTypedPtrArray<CPtrArray, Control*>& list, int nRow,
                               const CString& strSkinPath,
                               BOOL (CSkinDialog::*apply)(Control&, const LoaderStart&)) {
    LoaderStart start;
    Control* pControl = StartLoader(list, nRow, strSkinPath, start);
    return pControl != nullptr && (this->*apply)(*pControl, start);
}

BOOL CSkinDialog::LoadEntryImage(const LoaderStart& start, const CString& strFile, CBitmap& image) {
    // A copy of the image as the load keeps it, as the file would give; when
    // no copy can be made, the file read again.
    const SharedBitmap kept = SharedEntryImage(start, strFile);
    if (!kept) return FALSE;
    if (HBITMAP hCopy = static_cast<HBITMAP>(::CopyImage(kept.get(), IMAGE_BITMAP, 0, 0, 0))) {
        image.DeleteObject();
        image.Attach(hCopy);
        return TRUE;
    }
    SIZE size;
    if (LoadImageFile(GetFileDirectory(start.strSkinPath) + strFile, image, &size)) return TRUE;
    NoteSkinFault(start.strSkinPath, ImageFault(start.nKeyId, strFile));
    return FALSE;
}

SharedBitmap CSkinDialog::SharedEntryImage(const LoaderStart& start, const CString& strFile) {
    const CString strPath = GetFileDirectory(start.strSkinPath) + strFile;
    for (const auto& loaded : m_loadedImages)
        if (loaded.first == strPath) return loaded.second;
    // Read once for the load (or ahead by the start), and kept as read: no
    // copy to give away.
    if (const HBITMAP hRead = TakePreloadedSkinImage(strPath)) {
        m_loadedImages.emplace_back(strPath, ShareBitmap(hRead));
        return m_loadedImages.back().second;
    }
    CBitmap image;
    SIZE size;
    if (LoadImageFile(strPath, image, &size)) {
        m_loadedImages.emplace_back(strPath, ShareBitmap(static_cast<HBITMAP>(image.Detach())));
        return m_loadedImages.back().second;
    }
    NoteSkinFault(start.strSkinPath, ImageFault(start.nKeyId, strFile));
    return SharedBitmap();
}

BYTE CSkinDialog::CurrentCharSet() const {
    ISkinAppServices* pServices = GetSkinAppServices();
    return CharSetOf(pServices ? pServices->GetLanguageCode() : 0);
}

// Types 1 and 3.
BOOL CSkinDialog::ApplyStaticEntry(CSkinStatic& control, const LoaderStart& start) {
    CString v = start.strValue;
    const PlaceAndFont f(v);
    const BOOL bLanguage = ParseBool(v);
    const int nAlign = ParseAlign(v);

    if (bLanguage) control.SetWindowText(GetLanguageString(m_nSectionId, static_cast<UINT>(start.nKeyId)));
    control.SetTextColor(f.font.crText);
    f.font.ApplyTo(control, CurrentCharSet());
    control.EnableWindow(TRUE);
    control.SetTextFormat(nAlign);
    control.EnableWindow(TRUE);
    control.MoveWindow(f.rect, TRUE);
    NotePlace(start.nKeyId, f.rect);
    return TRUE;
}

BOOL CSkinDialog::LoadSkinStatic(int nRow, CString strSkinPath) {
    LoadScope scope(*this);
    return LoadAndApply(m_arrStatics, nRow, strSkinPath, &CSkinDialog::ApplyStaticEntry);
}

// Type 2.
BOOL CSkinDialog::ApplyButtonEntry(CSkinCommandButton& button, const LoaderStart& start) {
    CString v = start.strValue;
    const ImageAndFont f(v);
    const BOOL bShowText = ParseBool(v);
    const int nAlign = ParseAlign(v);
    const int nLayout = ParseAlign2(v);
    const BOOL bToolTip = ParseBool(v);

    // The button holds the load's own image and cuts its frames out of it
    // when it first paints.
    SharedBitmap strip = SharedEntryImage(start, f.strFile);
    if (!strip) return FALSE;
    button.SetBitmapStrip(f.rcImage, std::move(strip));

    CString strText;
    if (bShowText) {
        strText = GetLanguageString(m_nSectionId, static_cast<UINT>(start.nKeyId));
        button.SetWindowText(strText);
    }
    if (bToolTip) button.SetToolTipText(GetLanguageString(m_nSectionId, static_cast<UINT>(start.nKeyId)));
    button.SetTextColor(f.font.crText);
    f.font.ApplyTo(button, CurrentCharSet());
    button.EnableWindow(TRUE);
    button.SetTextAlign(nAlign);
    button.SetShowText(bShowText);
    button.ActivateToolTip(bToolTip);
    button.SetSkinned(TRUE);
    button.SetLayout(nLayout);
    button.ModifyStyle(0, BS_OWNERDRAW);

    int nWidth = f.rcImage.Width() / 4;
    if (nLayout == 2 || nLayout == 4) {
        // Measured as the dialog's own DC draws it: its default font.
        CClientDC dc(this);
        dc.SetBkMode(TRANSPARENT);
        nWidth += dc.GetTextExtent(strText).cx;
    }
    button.MoveWindow(f.x, f.y, nWidth, f.rcImage.Height(), TRUE);
    NotePlace(start.nKeyId, SpanRect(f.x, f.y, nWidth, f.rcImage.Height()));
    return TRUE;
}

BOOL CSkinDialog::LoadSkinButton(int nRow, CString strSkinPath) {
    LoadScope scope(*this);
    return LoadAndApply(m_arrButtons, nRow, strSkinPath, &CSkinDialog::ApplyButtonEntry);
}

// Type 4: the place; the face, size, colour and flag that follow are not applied.
BOOL CSkinDialog::LoadSkinCombo(int nRow, CString strSkinPath) {
    LoadScope scope(*this);
    // The list style goes on before the combo box takes its place.
    return PlaceFromEntry(m_arrCombos, nRow, strSkinPath, CBS_DROPDOWNLIST) != nullptr;
}

// Type 5.
BOOL CSkinDialog::LoadSkinProgress(int nRow, CString strSkinPath) {
    LoadScope scope(*this);
    LoaderStart start;
    CSkinProgress* pProgress = StartLoader(m_arrProgress, nRow, strSkinPath, start);
    if (pProgress == nullptr) return FALSE;

    CString& v = start.strValue;
    const ImageAndFont f(v);
    const COLORREF crBk = ParseColor(v);
    const BOOL bShowText = ParseBool(v);

    CBitmap image;
    if (!LoadEntryImage(start, f.strFile, image)) return FALSE;
    pProgress->SetBarBitmap(f.rcImage, &image);
    pProgress->SetShowText(bShowText);
    if (bShowText) {
        CString strFormat = GetLanguageString(m_nSectionId, static_cast<UINT>(start.nKeyId));
        if (strFormat.IsEmpty()) strFormat = "Format completed %d";
        pProgress->SetText(strFormat);
    }
    f.font.ApplyTo(*pProgress, CurrentCharSet());
    pProgress->SetColors(f.font.crText, crBk);
    pProgress->MoveWindow(f.x, f.y, f.rcImage.Width(), f.rcImage.Height(), TRUE);
    NotePlace(start.nKeyId, SpanRect(f.x, f.y, f.rcImage.Width(), f.rcImage.Height()));
    return TRUE;
}

// Type 6.
BOOL CSkinDialog::ApplyEditEntry(CSkinEdit& edit, const LoaderStart& start) {
    CString v = start.strValue;
    const PlaceAndFont f(v);
    const COLORREF crBk = ParseColor(v);
    BOOL bPassword = ParseBool(v);
    const BOOL bToolTip = ParseBool(v);
    if (start.nFlags & SKIN_ENTRY_PASSWORD) bPassword = TRUE;

    f.font.ApplyTo(edit, CurrentCharSet());
    edit.SetPasswordMode(bPassword);
    edit.SetTextColor(f.font.crText);
    edit.SetBkColor(crBk);
    if (bToolTip) edit.SetToolTipText(GetLanguageString(m_nSectionId, static_cast<UINT>(start.nKeyId)));
    edit.ActivateToolTip(bToolTip);
    edit.SetText("");
    PlaceAt(edit, f.rect);
    NotePlace(start.nKeyId, f.rect);
    return TRUE;
}

BOOL CSkinDialog::LoadSkinEdit(int nRow, CString strSkinPath) {
    LoadScope scope(*this);
    return LoadAndApply(m_arrEdits, nRow, strSkinPath, &CSkinDialog::ApplyEditEntry);
}

// Type 7: the place; the flag after it is not applied.
BOOL CSkinDialog::LoadSkinSlider(int nRow, CString strSkinPath) {
    LoadScope scope(*this);
    return PlaceFromEntry(m_arrSliders, nRow, strSkinPath) != nullptr;
}

// Type 8.
BOOL CSkinDialog::ApplyListBoxEntry(CSkinListBox& list, const LoaderStart& start) {
    CString v = start.strValue;
    const PlaceAndFont f(v);
    const COLORREF crBk = ParseColor(v);
    const BOOL bToolTips = ParseBool(v);

    list.SetToolTips(bToolTips);
    list.EnableToolTips(bToolTips);
    list.SetTextColor(f.font.crText);
    list.SetBkColor(crBk);
    f.font.ApplyTo(list, CurrentCharSet());
    list.ModifyStyle(0, 0x0B);
    PlaceAt(list, f.rect);
    NotePlace(start.nKeyId, f.rect);
    return TRUE;
}

BOOL CSkinDialog::LoadSkinListBox(int nRow, CString strSkinPath) {
    LoadScope scope(*this);
    return LoadAndApply(m_arrListBoxes, nRow, strSkinPath, &CSkinDialog::ApplyListBoxEntry);
}

// Type 9: the place; the fields after it are not applied.
BOOL CSkinDialog::LoadSkinIconList(int nRow, CString strSkinPath) {
    LoadScope scope(*this);
    return PlaceFromEntry(m_arrIconLists, nRow, strSkinPath) != nullptr;
}

// Type 10: the host's place; the property grid fills the host.
BOOL CSkinDialog::LoadSkinGridHost(int nRow, CString strSkinPath) {
    LoadScope scope(*this);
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
    NotePlace(start.nKeyId, rect);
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
BOOL CSkinDialog::ApplyPictureEntry(CSkinPicture& picture, const LoaderStart& start) {
    CString v = start.strValue;
    CRect rect;
    ParseRect(rect, v);
    const COLORREF crBk = ParseColor(v);
    picture.SetBkColor(crBk);
    picture.ModifyStyle(0, WS_DISABLED | 0x0B);
    PlaceAt(picture, rect);
    NotePlace(start.nKeyId, rect);
    return TRUE;
}

BOOL CSkinDialog::LoadSkinPicture(int nRow, CString strSkinPath) {
    LoadScope scope(*this);
    return LoadAndApply(m_arrPictures, nRow, strSkinPath, &CSkinDialog::ApplyPictureEntry);
}

// The variants that make their control. Each reads the entry first, so that
// an empty one makes nothing.

namespace {

// The rectangle an entry starts with.
CRect EntryRect(const CString& strValue) {
    CString v = strValue;
    return TakeRect(v);
}

}  // namespace

template <class Control>
Control* CSkinDialog::CreateFromEntry(CTypedPtrArray<CPtrArray, Control*>& list, BOOL bApply, int nRow,
                                      const CString& strSkinPath,
                                      const std::function<BOOL(Control&, const LoaderStart&)>& make,
                                      BOOL (CSkinDialog::*apply)(Control&, const LoaderStart&)) {
    LoaderStart start;
    if (m_hWnd == nullptr || !ReadEntry(nRow, strSkinPath, start)) return nullptr;
    auto control = std::make_unique<Control>();
    if (!make(*control, start)) return nullptr;
    control->SetSkinIdentity(start.nControlId, start.nKeyId, nRow);
    if (bApply) (this->*apply)(*control, start);
    list.Add(control.get());
    Control* pControl = control.get();
    m_ownedControls.push_back(std::move(control));
    return pControl;
}

CSkinCommandButton* CSkinDialog::CreateSkinButton(BOOL bApply, int nRow, CString strSkinPath) {
    LoadScope scope(*this);
    return CreateFromEntry<CSkinCommandButton>(
        m_arrButtons, bApply, nRow, strSkinPath,
        [this](CSkinCommandButton& button, const LoaderStart& start) {
            CString v = start.strValue;
            const ImageAndFont f(v);
            const CRect rect(f.x, f.y, f.x + f.rcImage.Width() / 4, f.y + f.rcImage.Height());
            return button.Create("", WS_VISIBLE, rect, this, static_cast<UINT>(start.nControlId));
        },
        &CSkinDialog::ApplyButtonEntry);
}

CSkinStatic* CSkinDialog::CreateSkinStatic(BOOL bApply, int nRow, CString strSkinPath) {
    LoadScope scope(*this);
    return CreateFromEntry<CSkinStatic>(
        m_arrStatics, bApply, nRow, strSkinPath,
        [this](CSkinStatic& control, const LoaderStart& start) {
            return control.Create("", 0x50000021, EntryRect(start.strValue), this,
                                  static_cast<UINT>(start.nControlId));
        },
        &CSkinDialog::ApplyStaticEntry);
}

CSkinPicture* CSkinDialog::CreateSkinPicture(BOOL bApply, int nRow, CString strSkinPath) {
    LoadScope scope(*this);
    return CreateFromEntry<CSkinPicture>(
        m_arrPictures, bApply, nRow, strSkinPath,
        [this](CSkinPicture& control, const LoaderStart& start) {
            return control.Create("", WS_VISIBLE, EntryRect(start.strValue), this,
                                  static_cast<UINT>(start.nControlId));
        },
        &CSkinDialog::ApplyPictureEntry);
}

CSkinEdit* CSkinDialog::CreateSkinEdit(BOOL bApply, int nRow, CString strSkinPath) {
    LoadScope scope(*this);
    return CreateFromEntry<CSkinEdit>(
        m_arrEdits, bApply, nRow, strSkinPath,
        [this](CSkinEdit& control, const LoaderStart& start) {
            // The password style is chosen before the window exists.
            if (start.nFlags & SKIN_ENTRY_PASSWORD) control.SetPasswordMode(TRUE);
            if (!control.Create(0x50000000, CRect(0, 0, 10, 10), this, static_cast<UINT>(start.nControlId)))
                return FALSE;
            PlaceAt(control, EntryRect(start.strValue));
            return TRUE;
        },
        &CSkinDialog::ApplyEditEntry);
}

CSkinListBox* CSkinDialog::CreateSkinListBox(BOOL bApply, int nRow, CString strSkinPath) {
    LoadScope scope(*this);
    return CreateFromEntry<CSkinListBox>(
        m_arrListBoxes, bApply, nRow, strSkinPath,
        [this](CSkinListBox& control, const LoaderStart& start) {
            if (!control.Create(WS_VISIBLE | WS_VSCROLL, EntryRect(start.strValue), this,
                                static_cast<UINT>(start.nControlId)))
                return FALSE;
            control.SetWindowText("");
            return TRUE;
        },
        &CSkinDialog::ApplyListBoxEntry);
}
