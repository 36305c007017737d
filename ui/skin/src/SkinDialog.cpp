/*
 * Puts a skin on a dialog and can return it to its template's look. Controls are registered
 * against a table of rows, which gives them their identity, and their template place is noted
 * before a skin moves them. ApplySkinChecked restyles the controls, loads the background with its
 * window region, then holds the noted placements against the background's size; a fault on the way
 * turns the whole skin off. LoadScope brackets these nested loads, so that the first fault is kept
 * and told when the outermost scope ends.
 */
#include <skin/SkinDialog.h>
#include <skin/SkinPreload.h>

IMPLEMENT_DYNAMIC(CSkinDialog, CNewDialog)

BEGIN_MESSAGE_MAP(CSkinDialog, CNewDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

namespace {

// The extended frame bits a template may bring (DS_MODALFRAME gives the
// first); with any of them the skin would sit inside a border and the
// region, cut in window coordinates, would miss the picture.
const DWORD kFrameExStyles = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE;

// A control that a skin styled gets the look its template gives it: the
// dialog's font, the alignment and type of its template style, and the
// colours it was made with; a bar loses the skin's bitmap. Without this, a
// dialog that falls back from a broken skin would show its texts in the
// skin's font, colour and alignment.
void TakeTemplateLook(HWND hWnd, DWORD dwTemplateStyle, HFONT hDialogFont) {
    // Finds only objects already attached to the window and makes no temporary one; for a plain
    // control the result is null, the casts below fail and it is left as it is.
    CWnd* pControl = CWnd::FromHandlePermanent(hWnd);
    const DWORD dwStyle = static_cast<DWORD>(::GetWindowLongA(hWnd, GWL_STYLE));
    // Takes the bits in dwBits from the template and keeps the others as they are now: with
    // BS_TYPEMASK (0x0F), a current 0x5001000B and a template 0x50010001 give 0x50010001, and the
    // owner-draw type is gone.
    auto keepTemplateBits = [&](DWORD dwBits) {
        ::SetWindowLongA(hWnd, GWL_STYLE,
                         static_cast<LONG>((dwStyle & ~dwBits) | (dwTemplateStyle & dwBits)));
    };
    if (dynamic_cast<CSkinButton*>(pControl) != nullptr) {
        keepTemplateBits(BS_TYPEMASK);
        ::SendMessageA(hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(hDialogFont), FALSE);
    } else if (auto* pStatic = dynamic_cast<CSkinStatic*>(pControl)) {
        // The window's own font is the template's: the skin sets only the static's record.
        pStatic->TakeFontFrom(reinterpret_cast<HFONT>(::SendMessageA(hWnd, WM_GETFONT, 0, 0)));
        pStatic->SetTextColor(RGB(0, 0, 0));
        const DWORD dwAlign = dwTemplateStyle & SS_TYPEMASK;
        // SS_LEFT, and each static type that is neither centre nor right, ends as DT_LEFT.
        pStatic->SetTextFormat(dwAlign == SS_CENTER ? DT_CENTER : dwAlign == SS_RIGHT ? DT_RIGHT : DT_LEFT);
    } else if (auto* pProgress = dynamic_cast<CSkinProgress*>(pControl)) {
        pProgress->SetBarBitmap(CRect(), nullptr);
        pProgress->SetColors(SKIN_DEFAULT_COLOR, SKIN_DEFAULT_COLOR);
        pProgress->TakeFontFrom(reinterpret_cast<HFONT>(::SendMessageA(hWnd, WM_GETFONT, 0, 0)));
    } else if (auto* pEdit = dynamic_cast<CSkinEdit*>(pControl)) {
        pEdit->SetTextColor(RGB(0, 0, 0));
        pEdit->SetBkColor(RGB(255, 255, 255));
        pEdit->ActivateToolTip(FALSE);
        ::SendMessageA(hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(hDialogFont), FALSE);
    } else if (auto* pList = dynamic_cast<CSkinListBox*>(pControl)) {
        pList->SetTextColor(RGB(0, 0, 0));
        pList->SetBkColor(RGB(255, 255, 255));
        pList->EnableToolTips(FALSE);
        ::SendMessageA(hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(hDialogFont), FALSE);
    } else if (auto* pPicture = dynamic_cast<CSkinPicture*>(pControl)) {
        // WS_DISABLED is among the bits, so a picture the template disables has that style bit
        // again, and one it enables loses it.
        keepTemplateBits(WS_DISABLED | SS_TYPEMASK);
        pPicture->SetBkColor(RGB(255, 255, 255));
    }
}

}  // namespace

CSkinDialog::LoadScope::LoadScope(CSkinDialog& dlg) : m_dlg(dlg) {
    // Scopes nest: ApplySkinChecked opens one, and ApplySkin and LoadSkinBackground open their own
    // inside it. The old depth is tested, so only the outermost scope (0 before the increment)
    // clears the records.
    if (m_dlg.m_nLoadDepth++ > 0) return;
    m_dlg.m_strFault.Empty();
    m_dlg.m_strFaultPath.Empty();
    m_dlg.m_placed.clear();
}

CSkinDialog::LoadScope::~LoadScope() {
    // An inner scope leaves the fault standing for the code around it; the outermost one drops the
    // loaded images and reports.
    if (--m_dlg.m_nLoadDepth > 0) return;
    m_dlg.EndImageLoads();
    if (m_dlg.m_strFault.IsEmpty()) return;
    // Taken out before the report, because the message box runs a message loop in which another
    // load can start.
    const CString strFault = m_dlg.m_strFault;
    m_dlg.m_strFault.Empty();
    // A load the dialog runs itself tells its fault each time.
    m_dlg.m_strToldSkin.Empty();
    m_dlg.ReportSkinFault(m_dlg.m_strFaultPath, strFault);
}

// Stays silent when the path is the one last told, whatever its letter case. One path is
// remembered, so faults in A, B and A again give three messages.
void CSkinDialog::ReportSkinFault(const CString& strSkinPath, const CString& strFault) {
    if (!m_strToldSkin.IsEmpty() && m_strToldSkin.CompareNoCase(strSkinPath) == 0) return;
    m_strToldSkin = strSkinPath;
    CString strMessage;
    strMessage.Format("Skin file data load error\n%s\n%s", static_cast<LPCSTR>(strSkinPath),
                      static_cast<LPCSTR>(strFault));
    AfxMessageBox(strMessage, MB_ICONHAND);
}

// Returns an empty string when the place is good. Right and bottom are exclusive, so in bounds of
// 400 by 300 a control from x = 390 to 400 fits and one to 401 does not. A reversed rectangle
// counts as outside, not as size 0.
CString CSkinDialog::PlacementFault(const CString& strKey, const CRect& rc, const CRect& rcBounds) {
    CString strFault;
    if (rc.left < rcBounds.left || rc.top < rcBounds.top || rc.right > rcBounds.right ||
        rc.bottom > rcBounds.bottom || rc.left > rc.right || rc.top > rc.bottom)
        strFault.Format("Skin control outside the window ( id = %s)", static_cast<LPCSTR>(strKey));
    else if (rc.left == rc.right || rc.top == rc.bottom)
        strFault.Format("Skin control of size 0 ( id = %s)", static_cast<LPCSTR>(strKey));
    return strFault;
}

CSkinDialog::CSkinDialog() = default;

CSkinDialog::CSkinDialog(UINT nIDTemplate, CWnd* pParentWnd) : CNewDialog(nIDTemplate, pParentWnd) {}

CSkinDialog::CSkinDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : CNewDialog(lpszTemplateName, pParentWnd) {}

CSkinDialog::~CSkinDialog() {
    EndImageLoads();
    m_controlTable.clear();
    ResetSkin();
}

// Frees the background and forgets the registered controls. The lists hold plain pointers, so the
// controls themselves live on, but the Find methods return null until they are added again. The
// control table stays.
void CSkinDialog::ResetSkin() {
    m_nBackgroundWidth = 0;
    m_nBackgroundHeight = 0;
    if (m_dcBackground.m_hDC) m_dcBackground.DeleteDC();
    // The DC is gone, so the bitmap is selected nowhere and can go too.
    if (m_hBackgroundBitmap) {
        ::DeleteObject(m_hBackgroundBitmap);
        m_hBackgroundBitmap = nullptr;
    }
    m_arrButtons.RemoveAll();
    m_arrStatics.RemoveAll();
    m_arrProgress.RemoveAll();
    m_arrEdits.RemoveAll();
    m_arrListBoxes.RemoveAll();
    m_arrPictures.RemoveAll();
    m_arrSliders.RemoveAll();
    m_arrIconLists.RemoveAll();
    m_arrGridHosts.clear();
    m_arrCombos.RemoveAll();
    m_templatePlaces.clear();
}

void CSkinDialog::EndImageLoads() {
    // A button still holding a strip keeps it until it has cut its frames.
    m_loadedImages.clear();
}

// The first fault wins, since later ones in the same load are often its consequence.
void CSkinDialog::NoteSkinFault(const CString& strSkinPath, const CString& strFault) {
    if (!m_strFault.IsEmpty()) return;
    m_strFaultPath = strSkinPath;
    m_strFault = strFault;
}

// Only collected here: the bounds are unknown until the background is loaded, so ApplySkinChecked
// tests the places afterwards.
void CSkinDialog::NotePlace(int nKeyId, const CRect& rect) {
    m_placed.push_back({nKeyId, rect});
}

// The first note for a window stands. A control registered again after a skin moved it would
// otherwise have the skin's place recorded as the template's.
void CSkinDialog::NoteTemplatePlace(CWnd& control) {
    for (const TemplatePlace& place : m_templatePlaces)
        if (place.hWnd == control.m_hWnd) return;
    CRect rect;
    // Screen coordinates are turned into the dialog's client ones, which SetWindowPos expects for
    // a child when ApplySkin puts it back.
    control.GetWindowRect(&rect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    m_templatePlaces.push_back({control.m_hWnd, rect, control.GetStyle()});
}

// Copies the rows, so the array behind pTable need not outlive the call. A null table is refused
// and the current one stays. With dwFrameStyles at 0, ApplySkin later refuses to run.
BOOL CSkinDialog::SetControlTable(const SkinDialogTable* pTable) {
    if (pTable == nullptr) return FALSE;
    m_controlTable.assign(pTable->pRows, pTable->pRows + pTable->nRowCount);
    m_nSectionId = pTable->nSectionId;
    m_dwFrameStyles = pTable->dwFrameStyles;
    m_nTableFlags = pTable->nFlags;
    return TRUE;
}

int CSkinDialog::GetControlType(UINT nControlId) const {
    for (const SkinControlEntry& entry : m_controlTable)
        if (static_cast<UINT>(entry.nControlId) == nControlId) return entry.nSkinType;
    // An id without a row gets this type, the same as a row that says so; the caller cannot tell
    // them apart.
    return SKIN_TEXT_ONLY;
}

// The pointer leads into the table's own storage and holds until SetControlTable replaces the
// rows.
const SkinControlEntry* CSkinDialog::GetControlEntry(int nRow) const {
    if (nRow < 0 || nRow >= GetControlCount()) return nullptr;
    return &m_controlTable[static_cast<size_t>(nRow)];
}

// Ties a live control to its table row and files it in the list for nType. A control without a
// window, or whose id has no row, is passed over silently. The type comes from the caller, not
// from the row.
void CSkinDialog::AddSkinControl(int nType, CWnd* pControl) {
    if (pControl == nullptr || pControl->m_hWnd == nullptr) return;
    const int nId = pControl->GetDlgCtrlID();
    int nRow = -1;
    // The loop runs to the end, so when an id stands in several rows the last one counts.
    for (int i = 0; i < GetControlCount(); ++i)
        if (m_controlTable[static_cast<size_t>(i)].nControlId == nId) nRow = i;
    if (nRow < 0) return;
    const SkinControlEntry& entry = m_controlTable[static_cast<size_t>(nRow)];
    // The place is relative to the dialog, so it can be noted only once the dialog has a window.
    if (nType >= SKIN_TITLE && nType <= SKIN_PICTURE && m_hWnd) NoteTemplatePlace(*pControl);

    // The identity goes only into an object of the type's class: any other
    // object has no room for it, and the loader would style it as what it is not.
    auto listed = [&](auto* pTyped, auto& list) {
        if (pTyped == nullptr) return;
        pTyped->SetSkinIdentity(entry.nControlId, entry.nLanguageKeyId, nRow);
        list.Add(pTyped);
    };
    switch (nType) {
        case SKIN_TITLE:
        case SKIN_STATIC:
            listed(dynamic_cast<CSkinStatic*>(pControl), m_arrStatics);
            break;
        case SKIN_BUTTON:
            listed(dynamic_cast<CSkinCommandButton*>(pControl), m_arrButtons);
            break;
        case SKIN_COMBO:
            listed(dynamic_cast<CSkinComboBox*>(pControl), m_arrCombos);
            break;
        case SKIN_PROGRESS:
            listed(dynamic_cast<CSkinProgress*>(pControl), m_arrProgress);
            break;
        case SKIN_EDIT:
            listed(dynamic_cast<CSkinEdit*>(pControl), m_arrEdits);
            break;
        case SKIN_SLIDER:
            listed(dynamic_cast<CMultiSliderCtrl*>(pControl), m_arrSliders);
            break;
        case SKIN_LISTBOX:
            listed(dynamic_cast<CSkinListBox*>(pControl), m_arrListBoxes);
            break;
        case SKIN_ICONLIST:
            listed(dynamic_cast<CIconListBox*>(pControl), m_arrIconLists);
            break;
        // A grid host may be any window class, so its identity is kept beside the pointer in a
        // record of its own instead of in the object.
        case SKIN_GRIDHOST: {
            SkinGridHost host = {pControl, {}};
            host.identity.SetSkinIdentity(entry.nControlId, entry.nLanguageKeyId, nRow);
            m_arrGridHosts.push_back(host);
            break;
        }
        case SKIN_PICTURE:
            listed(dynamic_cast<CSkinPicture*>(pControl), m_arrPictures);
            break;
        default:
            break;
    }
}

// Registers a button by its id alone, without a type from the caller. A match writes the row
// number into the button, and the test after the loop reads it back from there.
void CSkinDialog::AddSkinButton(CSkinCommandButton* pButton) {
    if (pButton == nullptr || pButton->m_hWnd == nullptr) return;
    const int nId = pButton->GetDlgCtrlID();
    for (int i = 0; i < GetControlCount(); ++i) {
        const SkinControlEntry& entry = m_controlTable[static_cast<size_t>(i)];
        if (entry.nControlId == nId) pButton->SetSkinIdentity(entry.nControlId, entry.nLanguageKeyId, i);
    }
    // Row 0 is the dialog's title, never a button.
    if (pButton->m_nTableIndex <= 0) return;
    if (m_hWnd) NoteTemplatePlace(*pButton);
    m_arrButtons.Add(pButton);
}

// Switches between the borderless window a skin needs and the template's framed one. Windows
// caches the frame's measures, so each way ends in a SetWindowPos with SWP_FRAMECHANGED to make
// the new styles count.
void CSkinDialog::SetFrame(DWORD dwStyleMask, BOOL bSkinned) {
    if (m_hWnd == nullptr) return;
    if (bSkinned) {
        // Saved once for each stay in skinned mode: when a second skin follows the first, the
        // styles are already stripped and the size is the first skin's.
        if (!m_bFrameExSaved) {
            // The mask is 0x20301, so of an extended style 0x10101 the bits 0x101 are saved, and
            // 0x10000 (WS_EX_CONTROLPARENT) is neither saved nor removed.
            m_dwFrameExStyle = static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)) & kFrameExStyles;
            m_bFrameExSaved = true;
            CRect rcWindow;
            GetWindowRect(&rcWindow);
            m_templateSize = rcWindow.Size();
        }
        ModifyStyle(dwStyleMask, 0);
        ModifyStyleEx(kFrameExStyles, 0);
    } else {
        ModifyStyle(0, dwStyleMask);
        // The shape belonged to the skin: the framed window is whole again.
        ::SetWindowRgn(m_hWnd, nullptr, TRUE);
        if (m_bFrameExSaved) {
            ModifyStyleEx(0, m_dwFrameExStyle);
            m_bFrameExSaved = false;
            // And the size the background gave it goes back to the template's.
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_templateSize.cx, m_templateSize.cy,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
            // The call above has already refreshed the frame along with the size.
            return;
        }
    }
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Has three cases. On with a path skins the dialog; off restores the template's look; on with an
// empty path restores it too, but leaves the buttons' skinned flag alone and still runs the
// loaders with the empty path. TRUE means that it ran, not that the skin was whole: faults gather
// in m_strFault.
BOOL CSkinDialog::ApplySkin(UINT /*nSectionId*/, BOOL bOn, LPCTSTR lpszSkinPath) {
    const DWORD dwMask = m_dwFrameStyles;
    if (dwMask == 0) return FALSE;
    LoadScope scope(*this);

    const CString strPath(lpszSkinPath ? lpszSkinPath : "");
    if (bOn && !strPath.IsEmpty()) {
        m_bSkinned = TRUE;
        m_strSkinPath = strPath;
        // The frame goes before the controls are placed, so that the client area already begins at
        // the window's corner.
        SetFrame(dwMask, TRUE);
    } else {
        if (!bOn)
            for (INT_PTR i = 0; i < m_arrButtons.GetSize(); ++i)
                m_arrButtons[i]->SetSkinned(FALSE);
        // The controls go back where the template put them, and look as the
        // template's again.
        const HFONT hDialogFont = GetFont() ? static_cast<HFONT>(GetFont()->m_hObject) : nullptr;
        // Must come before ResetSkin, which empties this list and the lists of controls.
        for (const TemplatePlace& place : m_templatePlaces) {
            // A control may have been destroyed since its place was noted.
            if (!::IsWindow(place.hWnd)) continue;
            TakeTemplateLook(place.hWnd, place.dwStyle, hDialogFont);
            ::SetWindowPos(place.hWnd, nullptr, place.rect.left, place.rect.top, place.rect.Width(),
                           place.rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
            ::InvalidateRect(place.hWnd, nullptr, TRUE);
        }
        m_bSkinned = FALSE;
        ResetSkin();
        SetFrame(dwMask, FALSE);
    }

    if (bOn) {
        // Goes by the table, not by the lists, so rows are loaded in table order. The title row is
        // the one skipped when no skin is on.
        for (int nRow = 0; nRow < GetControlCount(); ++nRow) {
            switch (m_controlTable[static_cast<size_t>(nRow)].nSkinType) {
                case SKIN_TITLE:
                    if (m_bSkinned) LoadSkinStatic(nRow, strPath);
                    break;
                case SKIN_STATIC:
                    LoadSkinStatic(nRow, strPath);
                    break;
                case SKIN_BUTTON:
                    LoadSkinButton(nRow, strPath);
                    break;
                case SKIN_COMBO:
                    LoadSkinCombo(nRow, strPath);
                    break;
                case SKIN_PROGRESS:
                    LoadSkinProgress(nRow, strPath);
                    break;
                case SKIN_EDIT:
                    LoadSkinEdit(nRow, strPath);
                    break;
                case SKIN_SLIDER:
                    LoadSkinSlider(nRow, strPath);
                    break;
                case SKIN_LISTBOX:
                    LoadSkinListBox(nRow, strPath);
                    break;
                case SKIN_ICONLIST:
                    LoadSkinIconList(nRow, strPath);
                    break;
                case SKIN_GRIDHOST:
                    LoadSkinGridHost(nRow, strPath);
                    break;
                case SKIN_PICTURE:
                    LoadSkinPicture(nRow, strPath);
                    break;
                default:
                    break;
            }
        }
    }
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return TRUE;
}

// Applies the current skin path whole or not at all. An empty path leaves m_bSkinned at FALSE and
// so ends in the template's look with FALSE returned, without a fault to tell.
BOOL CSkinDialog::ApplySkinChecked() {
    // Keeps m_strFault alive over the calls below; without this outer scope, each inner one would
    // report and clear its fault before it is tested here.
    LoadScope scope(*this);
    const CString strPath = m_strSkinPath;
    ApplySkin(m_nSectionId, TRUE, strPath);
    if (m_strFault.IsEmpty() && m_bSkinned) LoadSkinBackground();
    if (m_strFault.IsEmpty() && m_bSkinned) {
        // Valid only now, as LoadSkinBackground has just set the width and height; the controls'
        // places were noted earlier, by ApplySkin.
        const CRect rcBackground(0, 0, m_nBackgroundWidth, m_nBackgroundHeight);
        for (const auto& placed : m_placed) {
            CString strKey;
            strKey.Format("%d", placed.first);
            const CString strFault = PlacementFault(strKey, placed.second, rcBackground);
            if (!strFault.IsEmpty()) {
                NoteSkinFault(strPath, strFault);
                // One bad place is enough to reject the skin, and NoteSkinFault would ignore
                // further ones.
                break;
            }
        }
    }
    if (m_strFault.IsEmpty() && m_bSkinned) return TRUE;
    // A skin that cannot be had whole is not had at all: the template's look.
    SetSkinMode(FALSE);
    // Runs inside the same scope, so the message appears after the template's look is back.
    ApplySkin(m_nSectionId, FALSE, strPath);
    return FALSE;
}

BOOL CSkinDialog::OnInitDialog() {
    CNewDialog::OnInitDialog();
    return TRUE;
}

// Reads the "main" entry of the dialog's section, loads the image it names and gives the window
// that image's size and shape. A missing entry and an unreadable image have separate results, and
// both return before the present background is touched.
SkinBackgroundResult CSkinDialog::LoadSkinBackground() {
    LoadScope scope(*this);
    CString strSection;
    strSection.LoadString(m_nSectionId);
    CString strValue;
    // A value read ahead is used when there is one; the skin file is opened only otherwise.
    if (!TakePreloadedSkinValue(m_strSkinPath, strSection, "main", strValue))
        strValue = ReadIniString(strSection, "main", "", m_strSkinPath);
    if (strValue.IsEmpty()) {
        NoteSkinFault(m_strSkinPath, "Skin data load error ( id = main)");
        return SKIN_BACKGROUND_NO_VALUE;
    }
    const CString strFile = NextToken(strValue);
    const COLORREF crTransparent = ParseColor(strValue);
    // The image is looked for in the skin file's own directory, not in the current one.
    const CString strImage = GetFileDirectory(m_strSkinPath) + strFile;

    // Read ahead by the start, with its region, or read now.
    SkinPreloadedBackground read;
    const bool bRead = TakePreloadedSkinBackground(strImage, crTransparent, read);
    HBITMAP hBitmap =
        bRead ? read.hBitmap
              : static_cast<HBITMAP>(::LoadImageA(nullptr, strImage, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (hBitmap == nullptr) {
        NoteSkinFault(m_strSkinPath, "Skin image file path error ( id = main: " + strFile + ")");
        return SKIN_BACKGROUND_FAILED;
    }

    // Either way the background's size is set here: a preloaded image brings its own, while the
    // member CreateRegionFromBitmap stores it as a side effect. The resizing below relies on it.
    HRGN hRegion;
    if (bRead) {
        hRegion = read.hRegion;
        m_nBackgroundWidth = read.size.cx;
        m_nBackgroundHeight = read.size.cy;
    } else {
        hRegion = CreateRegionFromBitmap(hBitmap, crTransparent);
    }
    // A region with nothing in it would hide the dialog: without a region
    // of its own the window stays a rectangle.
    RECT rcBox;
    // NULLREGION is the answer for an empty region, for instance when the whole image has the
    // transparent colour.
    if (hRegion && ::GetRgnBox(hRegion, &rcBox) == NULLREGION) {
        ::DeleteObject(hRegion);
        hRegion = nullptr;
    }

    // A second skin replaces the first one's background.
    if (m_dcBackground.m_hDC) m_dcBackground.DeleteDC();
    // Deleted after the DC, because GDI does not delete a bitmap that is still selected into one.
    if (m_hBackgroundBitmap) ::DeleteObject(m_hBackgroundBitmap);
    // From here on the dialog owns the bitmap, and ResetSkin deletes it.
    m_hBackgroundBitmap = hBitmap;
    {
        // The window's DC serves only as the pattern for the memory DC, and the block gives it
        // back at once.
        CClientDC dcWindow(this);
        m_dcBackground.CreateCompatibleDC(&dcWindow);
    }
    ::SelectObject(m_dcBackground.m_hDC, m_hBackgroundBitmap);

    ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_nBackgroundWidth, m_nBackgroundHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The window owns the region from here on; without one, a region an
    // earlier skin gave goes.
    if (::SetWindowRgn(m_hWnd, hRegion, FALSE) == 0 && hRegion) ::DeleteObject(hRegion);
    return SKIN_BACKGROUND_LOADED;
}

// Besides the region it returns, this overwrites the stored background size, and with 0 by 0 if
// the helper fills none in.
HRGN CSkinDialog::CreateRegionFromBitmap(HBITMAP hBitmap, COLORREF crTransparent) {
    SIZE size = {0, 0};
    HRGN hRegion = ::CreateRegionFromBitmap(hBitmap, crTransparent, &size);
    m_nBackgroundWidth = size.cx;
    m_nBackgroundHeight = size.cy;
    return hRegion;
}

HRGN CSkinDialog::CreateRegionFromBitmapRange(HBITMAP hBitmap, COLORREF crLow, COLORREF crTolerance) {
    SIZE size = {0, 0};
    HRGN hRegion = ::CreateRegionFromBitmapRange(hBitmap, crLow, crTolerance, &size);
    // Without a bitmap the stored size stays as it was, unlike in CreateRegionFromBitmap.
    if (hBitmap) {
        m_nBackgroundWidth = size.cx;
        m_nBackgroundHeight = size.cy;
    }
    return hRegion;
}

namespace {

// Serves the differently typed lists alike, as their classes share m_nControlId. The first match
// is returned, and null when the id was never added or ResetSkin has emptied the list.
template <class Control>
Control* FindById(const CTypedPtrArray<CPtrArray, Control*>& list, UINT nControlId) {
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        if (static_cast<UINT>(list[i]->m_nControlId) == nControlId) return list[i];
    return nullptr;
}

}  // namespace

CSkinCommandButton* CSkinDialog::FindSkinButton(UINT nControlId) const {
    return FindById(m_arrButtons, nControlId);
}

CSkinStatic* CSkinDialog::FindSkinStatic(UINT nControlId) const {
    return FindById(m_arrStatics, nControlId);
}

CSkinEdit* CSkinDialog::FindSkinEdit(UINT nControlId) const {
    return FindById(m_arrEdits, nControlId);
}

CSkinListBox* CSkinDialog::FindSkinListBox(UINT nControlId) const {
    return FindById(m_arrListBoxes, nControlId);
}

CSkinPicture* CSkinDialog::FindSkinPicture(UINT nControlId) const {
    return FindById(m_arrPictures, nControlId);
}

void CSkinDialog::OnSkinButton(UINT /*nControlId*/) {}

// Carries a click from CSkinCommandButton::OnLButtonUp to OnSkinButton. An id that no listed
// button bears reaches no handler.
void CSkinDialog::NotifySkinButton(UINT nControlId) {
    // A copy: a handler may close the dialog and empty the list meanwhile.
    std::vector<CSkinCommandButton*> buttons;
    for (INT_PTR i = 0; i < m_arrButtons.GetSize(); ++i)
        buttons.push_back(m_arrButtons[i]);
    for (CSkinCommandButton* pButton : buttons)
        if (static_cast<UINT>(pButton->m_nControlId) == nControlId) OnSkinButton(nControlId);
}

// Null while no background is loaded; CSkinButton::DrawItem then leaves out its background copy.
CDC* CSkinDialog::GetSkinBackgroundDC() {
    return m_dcBackground.m_hDC ? &m_dcBackground : nullptr;
}

CWnd* CSkinDialog::GetPropertyGrid() {
    return nullptr;
}

void CSkinDialog::OnPaint() {
    // Created even when nothing is drawn: its BeginPaint validates the update region, and without
    // that Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (m_dcBackground.m_hDC && m_bSkinned)
        dc.BitBlt(0, 0, m_nBackgroundWidth, m_nBackgroundHeight, &m_dcBackground, 0, 0, SRCCOPY);
    // The property grid lies over the background: it paints after it.
    for (const SkinGridHost& host : m_arrGridHosts)
        if (host.pWnd && host.pWnd->m_hWnd) ::InvalidateRect(host.pWnd->m_hWnd, nullptr, TRUE);
}

// A successful BitBlt returns nonzero, which tells Windows that the background is erased; the
// class brush is then not painted and does not flash under the skin.
BOOL CSkinDialog::OnEraseBkgnd(CDC* pDC) {
    if (m_dcBackground.m_hDC && m_bSkinned)
        return pDC->BitBlt(0, 0, m_nBackgroundWidth, m_nBackgroundHeight, &m_dcBackground, 0, 0, SRCCOPY);
    return CNewDialog::OnEraseBkgnd(pDC);
}

// The message is posted, not sent, so this handler and the base class finish with the press before
// the system's move loop begins.
void CSkinDialog::OnLButtonDown(UINT nFlags, CPoint point) {
    // Without a caption the body is the handle: the press starts the system move.
    if (m_bSkinned) PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    CNewDialog::OnLButtonDown(nFlags, point);
}

// Moves over a skinned body are likewise passed on as moves over a caption, in step with
// OnLButtonDown.
void CSkinDialog::OnMouseMove(UINT nFlags, CPoint point) {
    if (m_bSkinned) PostMessage(WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(point.x, point.y));
    CNewDialog::OnMouseMove(nFlags, point);
}
