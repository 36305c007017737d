// A row whose value is a font and a text colour.
#include "propgrid/OptionTreeFontItem.h"

#include <cstdlib>

#include "propgrid/OptionTree.h"
#include "propgrid/OptionTreeFontSelDialog.h"
#include "propgrid/propgrid_fontres.h"

// Holds a current font and colour plus the initial font and default colour that the selection
// dialog is given. The creation calls store these and record the row's height; the character
// format forms convert to LOGFONT and pass through the same path. Drawing builds a temporary font
// from the current one and paints the sample in it. Activating the row runs the dialog, and an
// accepted result replaces font and colour and refits the row. Creation needs a tree, since
// without one it returns 0 and stores nothing.
COptionTreeFontItem::COptionTreeFontItem() {
    SetItemKind(OT_ITEM_FONT);
}

int COptionTreeFontItem::CreateFontItem(const LOGFONT& font, COLORREF crColor, const LOGFONT& initialFont,
                                        COLORREF crDefault, DWORD dwOptions) {
    if (!GetTree()) return 0;
    m_lfCurrent = font;
    m_crColor = crColor;
    SetInitialFont(initialFont);
    m_crDefault = crDefault;
    m_dwOptions = dwOptions;
    // Serves as the smallest row height when ActivateWindow fits the row to a newly chosen font.
    m_nMinHeight = GetHeight();
    return 1;
}

// The short form leaves m_crDefault as it was; the longer one replaces both the initial font and
// the default colour.
int COptionTreeFontItem::CreateFontItem(const LOGFONT& font, COLORREF crColor, DWORD dwOptions) {
    if (!GetTree()) return 0;
    m_lfCurrent = font;
    m_crColor = crColor;
    // Reset returns to the created font unless an initial font was given.
    if (!m_bInitialSet) m_lfInitial = font;
    m_dwOptions = dwOptions;
    m_nMinHeight = GetHeight();
    return 1;
}

int COptionTreeFontItem::CreateFontItem(const CHARFORMATA& format, COLORREF crColor,
                                        const CHARFORMATA& initialFormat, COLORREF crDefault, DWORD dwOptions) {
    LOGFONT font, initial;
    COptionTreeFontSelDialog::CharFormatToLogFont(format, &font);
    COptionTreeFontSelDialog::CharFormatToLogFont(initialFormat, &initial);
    return CreateFontItem(font, crColor, initial, crDefault, dwOptions);
}

int COptionTreeFontItem::CreateFontItem(const CHARFORMATA& format, COLORREF crColor, DWORD dwOptions) {
    LOGFONT font;
    COptionTreeFontSelDialog::CharFormatToLogFont(format, &font);
    return CreateFontItem(font, crColor, dwOptions);
}

void COptionTreeFontItem::SetInitialFont(const LOGFONT& lf) {
    m_lfInitial = lf;
    // Records that the initial font was given explicitly, so a later short CreateFontItem won't
    // overwrite it with the created font.
    m_bInitialSet = TRUE;
}

void COptionTreeFontItem::SetCurrentCharFormat(const CHARFORMATA& cf) {
    // Only the font is taken from the format. Its colour is not carried over, so m_crColor keeps
    // its value.
    COptionTreeFontSelDialog::CharFormatToLogFont(cf, &m_lfCurrent);
}

void COptionTreeFontItem::SetInitialCharFormat(const CHARFORMATA& cf) {
    LOGFONT lf;
    COptionTreeFontSelDialog::CharFormatToLogFont(cf, &lf);
    SetInitialFont(lf);
}

void COptionTreeFontItem::FontToCharFormat(CHARFORMATA* pFormat, const LOGFONT* pFont) const {
    // A LOGFONT has no colour, so the item's current text colour completes the format, whichever
    // font is passed in.
    COptionTreeFontSelDialog::LogFontToCharFormat(*pFont, m_crColor, pFormat);
}

void COptionTreeFontItem::SetOption(DWORD dwBit, int on) {
    // Only 1 sets the bit; any other value clears it.
    if (on == 1) m_dwOptions |= dwBit;
    else
        m_dwOptions &= ~dwBit;
}

CString COptionTreeFontItem::GetDisplayText() const {
    CString text;
    // The item's own sample text comes before the face name when both bits are set. With neither,
    // the text is loaded from the string resource.
    if (m_dwOptions & OTFD_SAMPLE_TEXT) {
        text = m_strSample;
    } else if (m_dwOptions & OTFD_SAMPLE_FACENAME) {
        // The face the system gave the font, which is what the row shows.
        CFont font;
        LOGFONT lf = {};
        if (font.CreateFontIndirect(&m_lfCurrent)) font.GetLogFont(&lf);
        text.Format("%s", lf.lfFaceName);
    } else {
        text.LoadString(IDS_OT_SAMPLE_TEXT);
    }
    return text;
}

void COptionTreeFontItem::DrawValue(CDC* pDC, const RECT* valueRect) {
    if (!GetTree()) return;
    CFont font;
    // Leaves before the device context has been changed, so there is nothing to restore on this
    // path.
    if (!font.CreateFontIndirect(&m_lfCurrent)) return;
    CFont* oldFont = pDC->SelectObject(&font);
    const COLORREF oldText =
        pDC->SetTextColor((IsReadOnly() || !IsTreeEnabled()) ? ::GetSysColor(COLOR_GRAYTEXT) : m_crColor);
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldBack = pDC->SetBkColor(GetValueBackColor());
    CRect rect(*valueRect);
    rect.left += 1;
    pDC->DrawText(GetDisplayText(), &rect, DT_SINGLELINE | DT_VCENTER);
    pDC->SetBkColor(oldBack);
    pDC->SetBkMode(oldMode);
    pDC->SetTextColor(oldText);
    // The font must be out of the device context before the local CFont is destroyed, because GDI
    // does not delete a selected font.
    pDC->SelectObject(oldFont);
}

void COptionTreeFontItem::ActivateWindow() {
    COptionTree* tree = GetTree();
    // The dialog belongs to the tree unless another parent was set. It works on values handed to
    // it, and they come back only through the getters below.
    COptionTreeFontSelDialog dlg(m_dwOptions, m_lfCurrent, m_lfInitial,
                                 m_pDialogParent ? m_pDialogParent : static_cast<CWnd*>(tree));
    dlg.SetDefaultColor(m_crDefault);
    dlg.SetColor(m_crColor);
    dlg.SetApplyValue(static_cast<DWORD>(GetId()));
    dlg.SetSampleText(m_strSample);
    // Any other result leaves font, colour and row height as they were.
    if (dlg.DoModal() == COptionTreeFontSelDialog::kResultFont) {
        dlg.GetCurrentFont(&m_lfCurrent);
        m_crColor = dlg.GetColor();
        const int h = std::abs(static_cast<int>(m_lfCurrent.lfHeight));
        // The row needs the font height plus 10 pixels. With a minimum of 20, lfHeight -24 gives a
        // row of 34 with its label at the top, while -8 needs just 18 and the row stays at 20. The
        // sign is dropped first because character heights are negative.
        if (m_nMinHeight < h + 10) {
            SetHeight(h + 10);
            SetLabelAtTop(1);
        } else {
            SetHeight(m_nMinHeight);
            SetLabelAtTop(0);
        }
    }
    // Runs after a cancelled dialog too.
    if (tree) tree->Relayout();
}
