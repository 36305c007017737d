// The grid's font selection dialog.
#include "propgrid/OptionTreeFontSelDialog.h"

#include <cstdlib>

#include "propgrid/propgrid_fontres.h"

namespace {

// Runs a modal dialog in which the user picks a font, and paints a sample of it. The chosen face
// drives the rest: changing it refills the sizes and styles, then the earlier size text and wanted
// style are selected again where possible. ReadFont turns the controls back into a LOGFONT, which
// feeds the sample, the Apply message and the result kept on OK. The controls are usable once the
// data exchange has bound them, so code that may run earlier tests ControlsReady first. A
// CHARFORMAT is converted to and from LOGFONT, while the colour lives in the colour button.
const int kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The result is never zero, because callers divide by it: when no DC can be made or the device
// reports nothing, 96 stands in.
int DisplayResolutionY() {
    HDC dc = ::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    int res = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc) ::DeleteDC(dc);
    return res > 0 ? res : 96;
}

// Weights from FW_BOLD (700) up count as bold, so 600 does not. The combined case is tested first,
// since either single test would also match it.
int StyleOf(LONG weight, BYTE italic) {
    if (weight >= FW_BOLD && italic) return OTFD_STYLE_BOLDITALIC;
    if (weight >= FW_BOLD) return OTFD_STYLE_BOLD;
    if (italic) return OTFD_STYLE_ITALIC;
    return OTFD_STYLE_REGULAR;
}

}  // namespace

BEGIN_MESSAGE_MAP(COptionTreeFontSelDialog, CDialog)
    ON_WM_PAINT()
    ON_BN_CLICKED(IDC_OT_FONT_OK, OnOkFont)
    ON_BN_CLICKED(IDC_OT_FONT_FACESIZE, OnFaceAndSize)
    ON_BN_CLICKED(IDC_OT_FONT_APPLY, OnApply)
    ON_BN_CLICKED(IDC_OT_FONT_RESET, OnReset)
    ON_BN_CLICKED(IDC_OT_FONT_STRIKEOUT, OnStrikeOut)
    ON_BN_CLICKED(IDC_OT_FONT_UNDERLINE, OnUnderline)
    ON_MESSAGE(WM_OTCOLOR_CHOSEN, OnColorChosen)
    ON_CBN_SELCHANGE(IDC_OT_FONT_FACE, OnFaceSelChange)
    ON_CBN_EDITUPDATE(IDC_OT_FONT_FACE, OnFaceEditUpdate)
    ON_CBN_SELCHANGE(IDC_OT_FONT_STYLE, OnStyleSelChange)
    ON_CBN_EDITCHANGE(IDC_OT_FONT_STYLE, OnStyleEditChange)
    ON_CBN_SELCHANGE(IDC_OT_FONT_SIZE, OnSizeSelChange)
    ON_CBN_EDITUPDATE(IDC_OT_FONT_SIZE, OnSizeEditUpdate)
    ON_CBN_SELCHANGE(IDC_OT_FONT_SCRIPT, OnScriptSelChange)
END_MESSAGE_MAP()

COptionTreeFontSelDialog::COptionTreeFontSelDialog(DWORD dwOptions, const LOGFONT& lfCurrent,
                                                   const LOGFONT& lfInitial, CWnd* pParent)
    : CDialog(IDD_OT_FONTSEL, pParent), m_lfCurrent(lfCurrent), m_lfInitial(lfInitial), m_dwOptions(dwOptions) {}

// One font serves as both current and initial, so Reset brings back what the dialog opened with.
COptionTreeFontSelDialog::COptionTreeFontSelDialog(DWORD dwOptions, const LOGFONT& lf, CWnd* pParent)
    : COptionTreeFontSelDialog(dwOptions, lf, lf, pParent) {}

COptionTreeFontSelDialog::COptionTreeFontSelDialog(DWORD dwOptions, const CHARFORMATA& cfCurrent,
                                                   const CHARFORMATA& cfInitial, CWnd* pParent)
    : CDialog(IDD_OT_FONTSEL, pParent), m_dwOptions(dwOptions) {
    CharFormatToLogFont(cfCurrent, &m_lfCurrent);
    CharFormatToLogFont(cfInitial, &m_lfInitial);
    // A LOGFONT has no colour, so both colours go straight to the button; the default is the one
    // OnReset returns to.
    m_btnColor.SetColor(cfCurrent.crTextColor);
    m_btnColor.SetDefaultColor(cfInitial.crTextColor);
}

COptionTreeFontSelDialog::COptionTreeFontSelDialog(DWORD dwOptions, const CHARFORMATA& cf, CWnd* pParent)
    : COptionTreeFontSelDialog(dwOptions, cf, cf, pParent) {}

COptionTreeFontSelDialog::~COptionTreeFontSelDialog() = default;

// ---- conversions -------------------------------------------------------------

void COptionTreeFontSelDialog::CharFormatToLogFont(const CHARFORMATA& cf, LOGFONT* pLogFont) {
    const int res = DisplayResolutionY();
    // Built in a zeroed local and copied out at the end, so fields not set here are zero whatever
    // the caller's structure held.
    LOGFONT lf = {};
    // yHeight is in twips, 1440 to the inch, and lfHeight in pixels. A 12-point font is 240 twips,
    // so at 96 pixels per inch it gives 240 * 96 / 1440 = 16. Multiplying first keeps the integer
    // division from losing the fraction early.
    lf.lfHeight = std::abs(static_cast<LONG>(cf.yHeight) * res / 1440);
    lf.lfWeight = (cf.dwEffects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (cf.dwEffects & CFE_ITALIC) ? 1 : 0;
    lf.lfUnderline = (cf.dwEffects & CFE_UNDERLINE) ? 1 : 0;
    lf.lfStrikeOut = (cf.dwEffects & CFE_STRIKEOUT) ? 1 : 0;
    lf.lfPitchAndFamily = cf.bPitchAndFamily;
    lstrcpynA(lf.lfFaceName, cf.szFaceName, LF_FACESIZE);
    *pLogFont = lf;
}

void COptionTreeFontSelDialog::LogFontToCharFormat(const LOGFONT& lf, COLORREF crColor, CHARFORMATA* pFormat) {
    const int res = DisplayResolutionY();
    // The mask marks these attributes as set, so a clear bit in dwEffects means "turn it off", not
    // "leave it alone".
    pFormat->dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_COLOR | CFM_FACE |
                      CFM_CHARSET;
    pFormat->dwEffects = 0;
    if (lf.lfWeight >= FW_BOLD) pFormat->dwEffects |= CFE_BOLD;
    if (lf.lfItalic == 1) pFormat->dwEffects |= CFE_ITALIC;
    if (lf.lfUnderline == 1) pFormat->dwEffects |= CFE_UNDERLINE;
    if (lf.lfStrikeOut == 1) pFormat->dwEffects |= CFE_STRIKEOUT;
    // Pixels back to twips. At 96 pixels per inch a pixel is 1440 / 96 = 15 twips, so a height of
    // 16 or -16 gives 240, which is 12 points.
    pFormat->yHeight = (1440 / res) * std::abs(lf.lfHeight);
    lstrcpynA(pFormat->szFaceName, lf.lfFaceName, LF_FACESIZE);
    pFormat->bPitchAndFamily = lf.lfPitchAndFamily;
    pFormat->bCharSet = lf.lfCharSet;
    pFormat->crTextColor = crColor;
}

// ---- setters and getters -----------------------------------------------------

void COptionTreeFontSelDialog::SetCurrentFont(const LOGFONT& lf) {
    // Before the controls exist FillFaceList returns at once, and OnInitDialog later selects the
    // font stored here.
    m_lfCurrent = lf;
    FillFaceList();
}

void COptionTreeFontSelDialog::SetCurrentCharFormat(const CHARFORMATA& cf) {
    LOGFONT lf = {};
    CharFormatToLogFont(cf, &lf);
    SetCurrentFont(lf);
}

// Changes what Reset goes back to; the controls keep showing the current choice.
void COptionTreeFontSelDialog::SetInitialFont(const LOGFONT& lf) {
    m_lfInitial = lf;
}

void COptionTreeFontSelDialog::SetInitialCharFormat(const CHARFORMATA& cf) {
    CharFormatToLogFont(cf, &m_lfInitial);
}

// Returns the stored font. Choices being tried in the dialog are not in it until a closing command
// stores them; Apply does not.
void COptionTreeFontSelDialog::GetCurrentFont(LOGFONT* pLogFont) const {
    *pLogFont = m_lfCurrent;
}

void COptionTreeFontSelDialog::GetCurrentCharFormat(CHARFORMATA* pFormat) const {
    LogFontToCharFormat(m_lfCurrent, m_btnColor.GetColor(), pFormat);
}

// ---- set-up --------------------------------------------------------------------

void COptionTreeFontSelDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OT_FONT_SAMPLE, m_wndSample);
    DDX_Control(pDX, IDC_OT_FONT_STYLE, m_cbStyle);
    DDX_Control(pDX, IDC_OT_FONT_SIZE, m_cbSize);
    DDX_Control(pDX, IDC_OT_FONT_FACE, m_cbFace);
    DDX_Control(pDX, IDC_OT_FONT_UNDERLINE, m_btnUnderline);
    DDX_Control(pDX, IDC_OT_FONT_STRIKEOUT, m_btnStrikeOut);
    DDX_Control(pDX, IDC_OT_FONT_RESET, m_btnReset);
    DDX_Control(pDX, IDC_OT_FONT_APPLY, m_btnApply);
    DDX_Control(pDX, IDC_OT_FONT_COLOR, m_btnColor);
}

BOOL COptionTreeFontSelDialog::OnInitDialog() {
    // Must run first: it performs the data exchange that binds the members used below to their
    // controls.
    CDialog::OnInitDialog();
    if (m_dwOptions & OTFD_SHOW_APPLY) m_btnApply.ModifyStyle(0, WS_VISIBLE);
    if (m_dwOptions & OTFD_SHOW_RESET) {
        // With no Apply button shown, Reset takes its place. GetWindowRect gives screen
        // coordinates, while MoveWindow on a child wants those of the dialog.
        if (!(m_dwOptions & OTFD_SHOW_APPLY)) {
            CRect rect;
            m_btnApply.GetWindowRect(&rect);
            ScreenToClient(&rect);
            m_btnReset.MoveWindow(&rect);
        }
        m_btnReset.ModifyStyle(0, WS_VISIBLE);
    }
    if (m_dwOptions & OTFD_NO_EFFECTS) {
        m_btnUnderline.EnableWindow(FALSE);
        m_btnStrikeOut.EnableWindow(FALSE);
    }
    if (m_dwOptions & OTFD_NO_COLOR) m_btnColor.EnableWindow(FALSE);
    if (m_dwOptions & OTFD_NO_FACE) m_cbFace.EnableWindow(FALSE);
    if (m_dwOptions & OTFD_NO_STYLE) m_cbStyle.EnableWindow(FALSE);
    // The list must be filled before the font is selected, since SelectLogFont looks the face up
    // in it.
    FillFaceList();
    SelectLogFont(m_lfCurrent);
    return TRUE;
}

// True once the controls that the font logic works with are attached. The Apply button and the
// sample area are not part of the test.
BOOL COptionTreeFontSelDialog::ControlsReady() const {
    return m_cbFace.GetSafeHwnd() && m_cbSize.GetSafeHwnd() && m_cbStyle.GetSafeHwnd() &&
           m_btnUnderline.GetSafeHwnd() && m_btnStrikeOut.GetSafeHwnd() && m_btnReset.GetSafeHwnd() &&
           m_btnColor.GetSafeHwnd();
}

// Called back by GDI for each font family, with the dialog passed in lParam because a static
// callback has no object. Returning nonzero keeps the enumeration going, so a face left out by
// OTFD_TRUETYPE_ONLY returns 1 too.
int CALLBACK COptionTreeFontSelDialog::EnumFaceProc(const LOGFONT* pLogFont, const TEXTMETRIC*, DWORD dwFontType,
                                                    LPARAM lParam) {
    auto* self = reinterpret_cast<COptionTreeFontSelDialog*>(lParam);
    if ((dwFontType & TRUETYPE_FONTTYPE) || !(self->m_dwOptions & OTFD_TRUETYPE_ONLY))
        self->m_cbFace.AddFont(reinterpret_cast<const ENUMLOGFONT*>(pLogFont), static_cast<int>(dwFontType));
    return 1;
}

void COptionTreeFontSelDialog::FillFaceList() {
    if (!ControlsReady()) return;
    m_cbFace.ResetContent();
    HDC dc = ::GetDC(nullptr);
    ::EnumFontFamiliesA(dc, nullptr, EnumFaceProc, reinterpret_cast<LPARAM>(this));
    ::ReleaseDC(nullptr, dc);
    // Selecting entry 0 fails when the enumeration added no face, and the controls that need one
    // are disabled. Otherwise the first face is a provisional choice, which OnInitDialog replaces
    // through SelectLogFont.
    if (m_cbFace.SetCurSel(0) == CB_ERR) {
        m_cbFace.EnableWindow(FALSE);
        m_cbSize.EnableWindow(FALSE);
        m_cbStyle.EnableWindow(FALSE);
        m_btnUnderline.EnableWindow(FALSE);
        m_btnStrikeOut.EnableWindow(FALSE);
    } else {
        OnFaceChanged();
    }
    UpdateSample();
}

// Called back for each style GDI reports for the chosen face. It gathers style bits in m_nStyles
// and adds the sizes of raster fonts; OnFaceChanged then builds the style list from the bits.
int CALLBACK COptionTreeFontSelDialog::EnumStyleProc(const LOGFONT* pLogFont, const TEXTMETRIC* pMetric,
                                                     DWORD dwFontType, LPARAM lParam) {
    auto* self = reinterpret_cast<COptionTreeFontSelDialog*>(lParam);
    if (dwFontType & TRUETYPE_FONTTYPE) {
        // For TrueType fonts GDI passes a NEWTEXTMETRIC, whose flags tell the style. A bold italic
        // variant sets both bits here, and regular is set when neither flag is present.
        const DWORD flags = reinterpret_cast<const NEWTEXTMETRICA*>(pMetric)->ntmFlags;
        if (!(flags & (NTM_BOLD | NTM_ITALIC))) self->m_nStyles |= OTFD_STYLE_REGULAR;
        if (flags & NTM_ITALIC) self->m_nStyles |= OTFD_STYLE_ITALIC;
        if (flags & NTM_BOLD) self->m_nStyles |= OTFD_STYLE_BOLD;
        return 1;
    }
    if (self->m_dwOptions & OTFD_TRUETYPE_ONLY) return 1;
    if (dwFontType & RASTER_FONTTYPE) {
        // Point sizes measure the height without internal leading. At 96 pixels per inch, a
        // tmHeight of 16 with 3 of leading leaves 13 pixels, and 13 * 72 / 96 = 9.75 is rounded to
        // 10 points.
        const int height = pMetric->tmHeight - pMetric->tmInternalLeading;
        self->m_cbSize.AddSize(::MulDiv(height, 72, AfxGetPixelsPerInchY()), height);
    }
    self->m_nStyles |= StyleOf(pLogFont->lfWeight, pLogFont->lfItalic);
    return 1;
}

void COptionTreeFontSelDialog::OnFaceChanged() {
    if (!ControlsReady()) return;
    m_cbSize.ResetContent();
    m_cbStyle.ResetContent();
    // EnumStyleProc just adds bits, so without this the styles of the previous face would still be
    // offered.
    m_nStyles = 0;
    const OptionTreeFontRecord* record = m_cbFace.GetItemRecord(-1);
    // No face listed: nothing to offer sizes or styles for.
    if (!record) return;
    const int sel = m_cbFace.GetCurSel();
    if (sel != CB_ERR) {
        CString face;
        m_cbFace.GetLBText(sel, face);
        // The enumeration is synchronous: when it returns, m_nStyles and the raster sizes are
        // complete and can be used below.
        HDC dc = ::GetDC(nullptr);
        ::EnumFontFamiliesA(dc, face, EnumStyleProc, reinterpret_cast<LPARAM>(this));
        ::ReleaseDC(nullptr, dc);
    }
    // A raster font has glyphs at fixed heights and keeps the sizes EnumStyleProc found; other
    // fonts scale and get the standard ones.
    if (record->fontType != RASTER_FONTTYPE) {
        for (int points : kStandardSizes) m_cbSize.AddSize(points, 0);
    }

    bool regular = (m_nStyles & OTFD_STYLE_REGULAR) != 0;
    bool bold = (m_nStyles & OTFD_STYLE_BOLD) != 0;
    bool italic = (m_nStyles & OTFD_STYLE_ITALIC) != 0;
    bool boldItalic = bold && italic;
    // The system makes the other styles of a regular face by itself.
    if (regular) bold = italic = true;
    // One of the two is enough to offer the combination: a face with italic alone lists italic and
    // bold italic, but neither regular nor bold.
    if (bold || italic) boldItalic = true;
    struct {
        bool offered;
        UINT text;
        int code;
    } const styles[] = {{regular, IDS_OT_STYLE_REGULAR, OTFD_STYLE_REGULAR},
                        {bold, IDS_OT_STYLE_BOLD, OTFD_STYLE_BOLD},
                        {italic, IDS_OT_STYLE_ITALIC, OTFD_STYLE_ITALIC},
                        {boldItalic, IDS_OT_STYLE_BOLDITALIC, OTFD_STYLE_BOLDITALIC}};
    for (const auto& style : styles) {
        if (!style.offered) continue;
        CString text;
        text.LoadString(style.text);
        const int index = m_cbStyle.AddString(text);
        // The code travels with the entry, so lookups depend neither on the loaded text nor on the
        // position, which shifts when a style is not offered.
        if (index >= 0) m_cbStyle.SetItemData(index, static_cast<DWORD_PTR>(style.code));
    }
    SelectSizeAndStyle();
}

void COptionTreeFontSelDialog::SelectSizeAndStyle() {
    // The size entry equal to the size text, else none with the text kept in
    // the edit: a prefix would silently turn 7 points into 72.
    const int size = m_strSize.IsEmpty() ? CB_ERR : m_cbSize.FindStringExact(-1, m_strSize);
    if (size == CB_ERR) {
        m_cbSize.SetCurSel(-1);
        m_cbSize.SetWindowText(m_strSize);
    } else if (m_cbSize.SetCurSel(size) == CB_ERR) {
        return;
    }

    // m_nWantStyle is what was last asked for, m_nCurStyle what is in use with this face. The wish
    // is kept when the face cannot meet it, so a later face that offers the style gets it selected
    // again.
    int style = CB_ERR;
    const int count = m_cbStyle.GetCount();
    for (int i = 0; i < count; ++i)
        if (static_cast<int>(m_cbStyle.GetItemData(i)) == m_nWantStyle) style = i;
    if (style != CB_ERR) {
        m_cbStyle.SetCurSel(style);
        m_nCurStyle = m_nWantStyle;
    } else {
        m_cbStyle.SetCurSel(0);
        m_nCurStyle = OTFD_STYLE_REGULAR;
    }
    UpdateSample();
}

void COptionTreeFontSelDialog::SelectLogFont(const LOGFONT& lf) {
    if (!ControlsReady()) return;
    // A face that is not in the list falls back to the first entry.
    if (!m_cbFace.SelectFaceName(lf.lfFaceName)) m_cbFace.SetCurSel(0);
    // Fills the lists for this face before its size and style are matched against them below.
    OnFaceChanged();
    CClientDC dc(this);
    // lfHeight may be negative: -16 at 96 pixels per inch gives -12, shown as 12.
    m_strSize.Format("%d", std::abs(::MulDiv(lf.lfHeight, 72, dc.GetDeviceCaps(LOGPIXELSY))));
    m_bUnderline = lf.lfUnderline == 1;
    // Setting a check from code sends no click message, so flag and button are updated together.
    m_btnUnderline.SetCheck(m_bUnderline ? BST_CHECKED : BST_UNCHECKED);
    m_bStrikeOut = lf.lfStrikeOut == 1;
    m_btnStrikeOut.SetCheck(m_bStrikeOut ? BST_CHECKED : BST_UNCHECKED);
    m_nWantStyle = StyleOf(lf.lfWeight, lf.lfItalic);
    // An emptied face list has no sizes or styles to select.
    if (m_cbFace.GetItemRecord(-1)) SelectSizeAndStyle();
}

// Builds the font from the controls; the sample, Apply and OK get theirs here. Returns FALSE,
// leaving *pLogFont untouched, when the controls are not ready or no face is available.
BOOL COptionTreeFontSelDialog::ReadFont(LOGFONT* pLogFont) {
    if (!ControlsReady()) return FALSE;
    const OptionTreeFontRecord* record = m_cbFace.GetItemRecord(-1);
    if (!record) return FALSE;
    // Fields not overwritten below, such as the character set, keep the values recorded for the
    // face.
    LOGFONT lf = record->logFont;
    m_cbSize.GetSelectedHeight(&lf.lfHeight, -1);
    // The style is tested bit by bit, so the bold italic code has to contain both the bold and the
    // italic bit.
    lf.lfWeight = (m_nCurStyle & OTFD_STYLE_BOLD) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (m_nCurStyle & OTFD_STYLE_ITALIC) ? 1 : 0;
    lf.lfUnderline = static_cast<BYTE>(m_bUnderline ? 1 : 0);
    lf.lfStrikeOut = static_cast<BYTE>(m_bStrikeOut ? 1 : 0);
    *pLogFont = lf;
    return TRUE;
}

void COptionTreeFontSelDialog::UpdateSample() {
    LOGFONT lf;
    if (!ReadFont(&lf)) return;
    // A CFont must not hold a font when another is created in it, so the old one goes first.
    m_fontSample.DeleteObject();
    m_fontSample.CreateFontIndirect(&lf);
    CRect frame;
    m_wndSample.GetWindowRect(&frame);
    // OnPaint draws the sample on the dialog itself, so the frame is needed in the dialog's client
    // coordinates.
    ScreenToClient(&frame);
    InvalidateRect(&frame, TRUE);
}

CString COptionTreeFontSelDialog::SampleText() const {
    CString text;
    // The caller's own text wins over the face name; with neither option the text comes from the
    // resources.
    if (m_dwOptions & OTFD_SAMPLE_TEXT) {
        text = m_strSample;
    } else if (m_dwOptions & OTFD_SAMPLE_FACENAME) {
        LOGFONT lf = {};
        // The cast is needed because GetLogFont is not const. With no sample font yet, the zeroed
        // structure gives an empty text.
        if (m_fontSample.GetSafeHandle()) const_cast<CFont&>(m_fontSample).GetLogFont(&lf);
        text.Format("%s", lf.lfFaceName);
    } else {
        text.LoadString(IDS_OT_SAMPLE_TEXT);
    }
    return text;
}

void COptionTreeFontSelDialog::OnPaint() {
    // Constructed even when nothing is drawn: it validates the window, without which WM_PAINT
    // would keep coming.
    CPaintDC dc(this);
    if (!m_fontSample.GetSafeHandle() || !m_wndSample.GetSafeHwnd()) return;
    const CString text = SampleText();
    CRect frame;
    m_wndSample.GetWindowRect(&frame);
    ScreenToClient(&frame);
    CFont* oldFont = dc.SelectObject(&m_fontSample);
    const COLORREF oldColor = dc.SetTextColor(m_btnColor.GetColor());
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    TEXTMETRIC tm = {};
    dc.GetTextMetrics(&tm);
    const int d = tm.tmAscent - tm.tmInternalLeading;
    const CSize extent = dc.GetTextExtent(text);
    int x = frame.left;
    // Text that fits is centred; wider text starts at the left edge, so its beginning stays
    // visible.
    if (extent.cx > 0 && extent.cx < frame.Width()) x += (frame.Width() - extent.cx) / 2;
    // Centres the d pixels above the baseline. In a frame 40 high ending at 100, d = 20 gives 100
    // - 10 = 90, with 10 free above and below. With d = 60 the result would be 110, so the next
    // line holds it at 100.
    int baseline = frame.bottom - (frame.Height() - d) / 2;
    if (baseline > frame.bottom) baseline = frame.bottom;
    // The y given is the top of the character cell, hence the ascent is taken off. ETO_CLIPPED
    // keeps large fonts inside the frame.
    dc.ExtTextOut(x, baseline - tm.tmAscent, ETO_CLIPPED, &frame, text, text.GetLength(), nullptr);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColor);
    // m_fontSample has to leave the DC before UpdateSample can delete it.
    dc.SelectObject(oldFont);
}

LRESULT COptionTreeFontSelDialog::Apply() {
    CWnd* parent = GetParent();
    if (!parent || !parent->GetSafeHwnd()) return 0;
    LOGFONT lf;
    if (!ReadFont(&lf)) return 0;
    CHARFORMATA cf = {};
    LogFontToCharFormat(lf, m_btnColor.GetColor(), &cf);
    // Both structures are locals, which is enough because SendMessage returns after the parent has
    // handled the message. The parent must copy what it keeps and read lParam according to the
    // same option.
    const LPARAM font = (m_dwOptions & OTFD_CHARFORMAT) ? reinterpret_cast<LPARAM>(&cf)
                                                        : reinterpret_cast<LPARAM>(&lf);
    return parent->SendMessage(WM_OTFONT_APPLY, m_dwApplyValue, font);
}

// ---- commands --------------------------------------------------------------------

void COptionTreeFontSelDialog::OnOkFont() {
    LOGFONT lf;
    // When no font can be read, the stored one stays and the dialog closes with the same result.
    if (ReadFont(&lf)) m_lfCurrent = lf;
    EndDialog(kResultFont);
}

// Stores the face's recorded font with the chosen height, leaving out the style, underline and
// strikeout picked in the dialog. The separate result lets the caller tell this from OK.
void COptionTreeFontSelDialog::OnFaceAndSize() {
    if (ControlsReady()) {
        if (const OptionTreeFontRecord* record = m_cbFace.GetItemRecord(-1)) {
            m_lfCurrent = record->logFont;
            m_cbSize.GetSelectedHeight(&m_lfCurrent.lfHeight, -1);
        }
    }
    EndDialog(kResultFaceAndSize);
}

void COptionTreeFontSelDialog::OnApply() {
    Apply();
}

void COptionTreeFontSelDialog::OnReset() {
    if (!ControlsReady()) return;
    SelectLogFont(m_lfInitial);
    m_btnColor.SetColor(m_btnColor.GetDefaultColor());
    UpdateSample();
}

LRESULT COptionTreeFontSelDialog::OnColorChosen(WPARAM, LPARAM) {
    // The font is unchanged, but OnPaint takes the text colour from the button.
    UpdateSample();
    return 1;
}

void COptionTreeFontSelDialog::OnStrikeOut() {
    m_bStrikeOut = m_btnStrikeOut.GetCheck() == BST_CHECKED;
    UpdateSample();
}

void COptionTreeFontSelDialog::OnUnderline() {
    m_bUnderline = m_btnUnderline.GetCheck() == BST_CHECKED;
    UpdateSample();
}

void COptionTreeFontSelDialog::OnFaceSelChange() {
    OnFaceChanged();
}

void COptionTreeFontSelDialog::OnFaceEditUpdate() {
    if (!ControlsReady()) return;
    CString text;
    m_cbFace.GetWindowText(text);
    const int index = m_cbFace.FindStringExact(-1, text);
    // Part of a name matches nothing and leaves the lists alone; a full name, in whatever letter
    // case, switches the face.
    if (index == CB_ERR) return;
    m_cbFace.SetCurSel(index);
    // Clears the edit's selection, so the next key does not overwrite the matched text.
    m_cbFace.SetEditSel(-1, -1);
    OnFaceChanged();
}

void COptionTreeFontSelDialog::OnStyleSelChange() {
    const int sel = m_cbStyle.GetCurSel();
    if (sel == CB_ERR) return;
    // A choice by the user sets the wish too, so it carries over to the next face.
    m_nCurStyle = m_nWantStyle = static_cast<int>(m_cbStyle.GetItemData(sel));
    UpdateSample();
}

void COptionTreeFontSelDialog::OnStyleEditChange() {
    CString text;
    m_cbStyle.GetWindowText(text);
    const int index = m_cbStyle.FindStringExact(-1, text);
    if (index == CB_ERR) return;
    m_cbStyle.SetCurSel(index);
    m_cbStyle.SetEditSel(-1, -1);
    m_nCurStyle = m_nWantStyle = static_cast<int>(m_cbStyle.GetItemData(index));
    UpdateSample();
}

void COptionTreeFontSelDialog::OnSizeSelChange() {
    const int sel = m_cbSize.GetCurSel();
    if (sel == CB_ERR) return;
    m_cbSize.GetLBText(sel, m_strSize);
    UpdateSample();
}

void COptionTreeFontSelDialog::OnSizeEditUpdate() {
    // Kept even when it is not listed, so a typed 13 survives a change of face: SelectSizeAndStyle
    // puts it back in the edit.
    m_cbSize.GetWindowText(m_strSize);
    const int index = m_cbSize.FindStringExact(-1, m_strSize);
    if (index != CB_ERR) {
        m_cbSize.SetCurSel(index);
        m_cbSize.SetEditSel(-1, -1);
    }
    UpdateSample();
}

void COptionTreeFontSelDialog::OnScriptSelChange() {
    UpdateSample();
}
