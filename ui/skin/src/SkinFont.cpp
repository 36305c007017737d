/*
 * Makes and changes fonts in two ways. CSkinWindowFont treats the window as the source: its
 * setters read the current font by WM_GETFONT, change one field and pass a new font through Adopt.
 * CSkinRecordFont keeps its own LOGFONT, edits that and rebuilds m_font through Remake. Both make
 * the new font before deleting the old one, so a failed creation leaves the old font in place.
 */
#include <skin/SkinFont.h>

#include <cstring>

namespace {

// The LOGFONT of a font handle, or of the system font when there is none.
void LogFontOf(HFONT hFont, LOGFONT& lf) {
    std::memset(&lf, 0, sizeof(lf));
    if (hFont == nullptr || !::GetObjectA(hFont, sizeof(lf), &lf))
        ::GetObjectA(::GetStockObject(SYSTEM_FONT), sizeof(lf), &lf);
}

}  // namespace

// Returns a font the caller must delete, or null on failure. Only SHIFTJIS_CHARSET affects the
// result; other values of nCharSet are ignored.
HFONT CreateSkinPointFont(CWnd& wnd, int nPointSize, LPCTSTR lpszFaceName, BYTE nCharSet) {
    CFont font;
    {
        // The DC goes back on every path, the font's creation failing or not.
        CClientDC dc(&wnd);
        // CreatePointFont counts in tenths of a point, so 9 becomes 90.
        if (!font.CreatePointFont(nPointSize * 10, lpszFaceName ? lpszFaceName : "", &dc)) return nullptr;
    }
    if (nCharSet == SHIFTJIS_CHARSET) {
        LOGFONT lf;
        font.GetLogFont(&lf);
        lf.lfCharSet = SHIFTJIS_CHARSET;
        // A font's character set cannot be changed once made, so a second font is created; the
        // first is deleted with the local CFont.
        return ::CreateFontIndirectA(&lf);
    }
    return static_cast<HFONT>(font.Detach());
}

// ---------------------------------------------------------------------------

BOOL CSkinWindowFont::Adopt(HFONT hFont) {
    if (hFont == nullptr) return FALSE;
    // The window must switch to the new font before the old one is deleted, or it would hold a
    // dead handle. With no window yet, the font is only stored.
    if (m_wnd.m_hWnd) m_wnd.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
    m_font.DeleteObject();
    m_font.Attach(hFont);
    return TRUE;
}

BOOL CSkinWindowFont::SetFont(int nPointSize, LPCTSTR lpszFaceName, BYTE nCharSet) {
    return Adopt(CreateSkinPointFont(m_wnd, nPointSize, lpszFaceName, nCharSet));
}

BOOL CSkinWindowFont::SetFontIndirect(const LOGFONT* lpLogFont) {
    return lpLogFont != nullptr && Adopt(::CreateFontIndirectA(lpLogFont));
}

BOOL CSkinWindowFont::SetPointFontIndirect(const LOGFONT* lpLogFont) {
    if (lpLogFont == nullptr) return FALSE;
    CFont font;
    {
        CClientDC dc(&m_wnd);
        // Reads lfHeight as tenths of a point, 120 meaning 12 points, whereas SetFontIndirect
        // takes it in logical units.
        if (!font.CreatePointFontIndirect(lpLogFont, &dc)) return FALSE;
    }
    return Adopt(static_cast<HFONT>(font.Detach()));
}

BOOL CSkinWindowFont::GetLogFont(LOGFONT* lpLogFont) const {
    if (lpLogFont == nullptr) return FALSE;
    // No window, or a window that reports no font, yields the system font's description.
    HFONT hFont =
        m_wnd.m_hWnd ? reinterpret_cast<HFONT>(::SendMessageA(m_wnd.m_hWnd, WM_GETFONT, 0, 0)) : nullptr;
    LogFontOf(hFont, *lpLogFont);
    return TRUE;
}

void CSkinWindowFont::GetFaceName(CString& rFaceName) const {
    LOGFONT lf;
    GetLogFont(&lf);
    rFaceName = lf.lfFaceName;
}

BOOL CSkinWindowFont::SetCharSet(BYTE nCharSet) {
    LOGFONT lf;
    GetLogFont(&lf);
    lf.lfCharSet = nCharSet;
    return SetFontIndirect(&lf);
}

BOOL CSkinWindowFont::SetBold(BOOL bBold) {
    // Both sides are negated so that any nonzero BOOL counts as true. An unchanged state returns
    // FALSE without making a font.
    if (!bBold == !m_bBold) return FALSE;
    m_bBold = bBold;
    LOGFONT lf;
    GetLogFont(&lf);
    lf.lfWeight = bBold ? FW_BOLD : FW_NORMAL;
    return SetFontIndirect(&lf);
}

BOOL CSkinWindowFont::SetItalic(BOOL bItalic) {
    if (!bItalic == !m_bItalic) return FALSE;
    m_bItalic = bItalic;
    LOGFONT lf;
    GetLogFont(&lf);
    lf.lfItalic = static_cast<BYTE>(bItalic ? 1 : 0);
    return SetFontIndirect(&lf);
}

BOOL CSkinWindowFont::SetUnderline(BOOL bUnderline) {
    if (!bUnderline == !m_bUnderline) return FALSE;
    m_bUnderline = bUnderline;
    LOGFONT lf;
    GetLogFont(&lf);
    lf.lfUnderline = static_cast<BYTE>(bUnderline ? 1 : 0);
    return SetFontIndirect(&lf);
}

BOOL CSkinWindowFont::SetWeight(int nWeight) {
    // Zero is refused too: in a LOGFONT it means the default weight.
    if (nWeight < 1 || nWeight > 1000) return FALSE;
    LOGFONT lf;
    GetLogFont(&lf);
    lf.lfWeight = nWeight;
    return SetFontIndirect(&lf);
}

// ---------------------------------------------------------------------------

CSkinRecordFont::CSkinRecordFont() {
    LogFontOf(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)), m_logFont);
    Remake();
}

BOOL CSkinRecordFont::Remake() {
    // CreateFontIndirect comes first so that m_font stays usable if it fails.
    HFONT hFont = ::CreateFontIndirectA(&m_logFont);
    if (hFont == nullptr) return FALSE;
    m_font.DeleteObject();
    m_font.Attach(hFont);
    return TRUE;
}

void CSkinRecordFont::TakeFrom(HFONT hFont) {
    // Copies only the description; hFont remains the caller's.
    LogFontOf(hFont, m_logFont);
    Remake();
}

BOOL CSkinRecordFont::SetFont(CWnd& wnd, int nPointSize, LPCTSTR lpszFaceName, BYTE nCharSet) {
    HFONT hFont = CreateSkinPointFont(wnd, nPointSize, lpszFaceName, nCharSet);
    if (hFont == nullptr) return FALSE;
    // Reads back what was really created, so later setters build on this font. m_font then owns
    // hFont.
    LogFontOf(hFont, m_logFont);
    m_font.DeleteObject();
    m_font.Attach(hFont);
    return TRUE;
}

BOOL CSkinRecordFont::SetCharSet(BYTE nCharSet) {
    m_logFont.lfCharSet = nCharSet;
    return Remake();
}

BOOL CSkinRecordFont::SetBold(BOOL bBold) {
    m_logFont.lfWeight = bBold ? FW_BOLD : FW_NORMAL;
    return Remake();
}

BOOL CSkinRecordFont::SetItalic(BOOL bItalic) {
    // Compares with the record itself; no separate flag is kept.
    if (!m_logFont.lfItalic == !bItalic) return FALSE;
    m_logFont.lfItalic = static_cast<BYTE>(bItalic ? 1 : 0);
    return Remake();
}

BOOL CSkinRecordFont::SetUnderline(BOOL bUnderline) {
    if (!m_logFont.lfUnderline == !bUnderline) return FALSE;
    m_logFont.lfUnderline = static_cast<BYTE>(bUnderline ? 1 : 0);
    return Remake();
}

BOOL CSkinRecordFont::SetFaceName(const CString& strFaceName) {
    std::memset(m_logFont.lfFaceName, 0, sizeof(m_logFont.lfFaceName));
    // Copies at most 31 characters; the zero fill above supplies the terminator for longer names.
    std::strncpy(m_logFont.lfFaceName, strFaceName, LF_FACESIZE - 1);
    return Remake();
}

BOOL CSkinRecordFont::SetFontHeight(int nHeight) {
    // A negative lfHeight asks for character height, a positive one for cell height including
    // internal leading: 12 is stored as -12.
    m_logFont.lfHeight = -nHeight;
    return Remake();
}
