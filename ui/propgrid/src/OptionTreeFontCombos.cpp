// The face and size combos of the font selection dialog.
#include "propgrid/OptionTreeFontCombos.h"

#include <mfclite/olecalls.h>

#include <new>

#include "propgrid/propgrid_fontres.h"

namespace {

// Glyph size of the TrueType mark in front of a face name.
const int kGlyphWidth = 20;
const int kGlyphHeight = 12;
// The longest size text read: more digits than any real size.
const int kSizeTextMax = 19;
// Typed sizes outside this range are not sizes (the larger ones overflow the
// height conversion's 16-bit world).
const LONGLONG kMinTypedPoints = 1;
// At 1440 pixels per inch 1638 points come to 1638 * 20 = 32760, just under the signed 16-bit
// limit of 32767; 1639 would already give 32780.
const LONGLONG kMaxTypedPoints = 1638;

// Shared by all face combos: AddFont raises it for each record, and DeleteItem or a failed
// insertion lowers it. It returns to 0 once every record has been freed.
long g_liveRecords = 0;

// Reads at most kSizeTextMax characters. The zeroed buffer makes a failed read come back as an
// empty string.
CString EditText(const CWnd* pWnd) {
    char buffer[kSizeTextMax + 1] = {};
    ::GetWindowTextA(AfxGetSafeHwnd(pWnd), buffer, sizeof(buffer));
    return CString(buffer);
}

// The result is negative because GDI takes a negative lfHeight as character height and a positive
// one as cell height. At 96 pixels per inch 12 points give -16, and 10 points give 13.33, rounded
// by MulDiv to -13.
int HeightOfPoints(int nPoints) {
    return -::MulDiv(AfxGetPixelsPerInchY(), nPoints, 72);
}

}  // namespace

// ---- helpers ---------------------------------------------------------------

BOOL TextToCurrency(CY* pValue, LPCSTR lpszText) {
    BSTR text = nullptr;
    if (lpszText) {
        const int n = ::MultiByteToWideChar(CP_ACP, 0, lpszText, -1, nullptr, 0);
        // With length -1 the count n includes the terminating null, while the allocation adds its
        // own. For "12" n is 3: two characters are requested, and the second conversion fills all
        // three places.
        text = ComSysAllocStringLen(nullptr, n > 0 ? n - 1 : 0);
        if (!text) return FALSE;
        if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, lpszText, -1, text, n);
    }
    // Empty variants, as VariantInit leaves them.
    VARIANT in = {}, out = {};
    in.vt = VT_BSTR;
    in.bstrVal = text;
    const HRESULT hr = ComVariantChangeType(&out, &in, 0, VT_CY);
    // Frees the string made above. It comes before the result check so that a failed conversion
    // releases it too; the currency in the other variant owns no memory.
    ComVariantClear(&in);
    // The caller's value stays untouched on failure.
    if (FAILED(hr)) return FALSE;
    *pValue = out.cyVal;
    return TRUE;
}

BOOL CurrencyToText(CString& strText, const CY* pValue) {
    VARIANT in = {}, out = {};
    in.vt = VT_CY;
    in.cyVal = *pValue;
    if (FAILED(ComVariantChangeType(&out, &in, 0, VT_BSTR))) return FALSE;
    // The text is copied before the variant that owns it is cleared. The input variant holds a
    // plain number and needs no clearing.
    strText = CString(out.bstrVal);
    ComVariantClear(&out);
    return TRUE;
}

void DrawTransparentBitmap(CDC* pDC, CBitmap* pBitmap, CBitmap* pMask, int x, int y, int nWidth,
                           int nHeight) {
    // A one-bit mask blitted to a colour target takes the target's colours: 0 bits become the text
    // colour and 1 bits the background colour. Black and white make these all zeros and all ones,
    // which the raster operations below depend on.
    const COLORREF oldBack = pDC->SetBkColor(RGB(255, 255, 255));
    const COLORREF oldText = pDC->SetTextColor(RGB(0, 0, 0));
    CDC mem;
    mem.CreateCompatibleDC(pDC);
    CBitmap* oldBitmap = mem.SelectObject(pBitmap);
    // target ^ bitmap, then clear where the mask is set, then ^ bitmap again:
    // the bitmap where the mask is 1, the target where it is 0.
    pDC->BitBlt(x, y, nWidth, nHeight, &mem, 0, 0, SRCINVERT);
    // Only the first SelectObject result is kept, since it is the object the memory DC started
    // with. It goes back at the end so that neither bitmap stays selected in a DC about to be
    // destroyed.
    mem.SelectObject(pMask);
    pDC->BitBlt(x, y, nWidth, nHeight, &mem, 0, 0, 0x220326);
    mem.SelectObject(pBitmap);
    pDC->BitBlt(x, y, nWidth, nHeight, &mem, 0, 0, SRCINVERT);
    mem.SelectObject(oldBitmap);
    pDC->SetBkColor(oldBack);
    pDC->SetTextColor(oldText);
}

// Builds the mask DrawTransparentBitmap expects: 1 on the glyph, 0 on its background. It fails
// when the source has no handle or the one-bit bitmap can't be created.
BOOL CreateMaskBitmap(CBitmap* pBitmap, CBitmap* pMask) {
    BITMAP bm = {};
    if (!pBitmap->GetSafeHandle() || !pBitmap->GetBitmap(&bm)) return FALSE;
    if (!pMask->CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr)) return FALSE;
    CDC src, dst;
    src.CreateCompatibleDC(nullptr);
    dst.CreateCompatibleDC(nullptr);
    CBitmap* oldSrc = src.SelectObject(pBitmap);
    CBitmap* oldDst = dst.SelectObject(pMask);
    // Copying colour to monochrome turns pixels of the source's background colour into 1 and the
    // rest into 0. Naming the top left pixel as background and inverting with NOTSRCCOPY leaves
    // the glyph as 1, so that corner of the image must show background.
    src.SetBkColor(src.GetPixel(0, 0));
    dst.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &src, 0, 0, NOTSRCCOPY);
    src.SelectObject(oldSrc);
    dst.SelectObject(oldDst);
    return TRUE;
}

// ---- face combo ------------------------------------------------------------

BEGIN_MESSAGE_MAP(COptionTreeFontNameCombo, CComboBox)
END_MESSAGE_MAP()

COptionTreeFontNameCombo::COptionTreeFontNameCombo() {
    if (m_bmpGlyph.LoadBitmap(IDB_OT_TRUETYPE)) CreateMaskBitmap(&m_bmpGlyph, &m_bmpMask);
}

COptionTreeFontNameCombo::~COptionTreeFontNameCombo() {
    // The entries' records are freed by DeleteItem while the window goes;
    // once this destructor has run, the base's would no longer reach it.
    if (m_hWnd) DestroyWindow();
}

long COptionTreeFontNameCombo::LiveRecordCount() {
    return g_liveRecords;
}

int COptionTreeFontNameCombo::FindFace(LPCSTR lpszName) const {
    // An exact match is tried first because a prefix search for "Arial" could stop at "Arial
    // Black" if that entry comes earlier.
    const int exact = FindStringExact(-1, lpszName);
    return exact != CB_ERR ? exact : FindString(-1, lpszName);
}

int COptionTreeFontNameCombo::AddFont(const ENUMLOGFONT* pFamily, int nFontType) {
    // The enumeration lists a family once per character set: keep one entry.
    // Only an exact match is a repeat; a family whose name begins another's is
    // a family of its own.
    if (FindStringExact(-1, pFamily->elfLogFont.lfFaceName) != CB_ERR) return -1;
    OptionTreeFontRecord* record = new (std::nothrow) OptionTreeFontRecord;
    if (!record) return -1;
    record->fontType = static_cast<DWORD>(nFontType);
    record->logFont = pFamily->elfLogFont;
    ++g_liveRecords;
    const int index = AddString(pFamily->elfLogFont.lfFaceName);
    // Without an entry no DeleteItem will come for this record, so it is freed and uncounted here.
    if (index < 0) {
        delete record;
        --g_liveRecords;
        return -1;
    }
    // From here on the entry owns the record and DeleteItem frees it. The index comes from
    // AddString because a sorted list may place the entry anywhere.
    SetItemDataPtr(index, record);
    return index;
}

// An index of -1 means the current choice: the selected entry, else the one matching the edit
// text, else the first. The record still belongs to its entry, so callers must not delete it or
// keep it beyond the entry's life.
OptionTreeFontRecord* COptionTreeFontNameCombo::GetItemRecord(int nIndex) {
    if (GetCount() <= 0) return nullptr;
    if (nIndex == -1) {
        nIndex = GetCurSel();
        if (nIndex == CB_ERR) {
            char text[LF_FACESIZE + 1] = {};
            ::GetWindowTextA(m_hWnd, text, sizeof(text));
            nIndex = text[0] ? FindFace(text) : CB_ERR;
            if (nIndex == CB_ERR) nIndex = 0;
        }
    }
    const DWORD_PTR data = GetItemData(nIndex);
    // GetItemData reports a bad index as CB_ERR, which must not be taken for a pointer.
    if (data == static_cast<DWORD_PTR>(CB_ERR)) return nullptr;
    return reinterpret_cast<OptionTreeFontRecord*>(data);
}

LOGFONT COptionTreeFontNameCombo::GetItemLogFont(int nIndex) {
    LOGFONT lf = {};
    if (const OptionTreeFontRecord* record = GetItemRecord(nIndex)) lf = record->logFont;
    return lf;
}

DWORD COptionTreeFontNameCombo::GetItemFontType(int nIndex) {
    const OptionTreeFontRecord* record = GetItemRecord(nIndex);
    return record ? record->fontType : 0;
}

CString COptionTreeFontNameCombo::GetSelectedFaceName() const {
    CString name;
    GetWindowText(name);
    return name;
}

// Returns 1 when an entry was selected and 0 otherwise. As FindFace falls back to a prefix, "Cour"
// can select "Courier".
int COptionTreeFontNameCombo::SelectFaceName(LPCSTR lpszName) {
    if (!m_hWnd) return 0;
    const int index = FindFace(lpszName);
    if (index == CB_ERR) return 0;
    return SetCurSel(index) != CB_ERR ? 1 : 0;
}

void COptionTreeFontNameCombo::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
    if (lpDIS->itemID == static_cast<UINT>(-1)) return;
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    const CRect rect(lpDIS->rcItem);
    const bool selected = (lpDIS->itemState & ODS_SELECTED) != 0;
    const COLORREF oldBack = pDC->SetBkColor(::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const COLORREF oldText =
        pDC->SetTextColor(::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));

    // A horizontal base unit of 8 gives u = 2: the glyph starts 2 pixels in and the name at 2 * 2
    // + 20 = 24.
    const int u = LOWORD(::GetDialogBaseUnits()) / 4;
    CString name;
    GetLBText(static_cast<int>(lpDIS->itemID), name);
    TEXTMETRIC tm = {};
    pDC->GetTextMetrics(&tm);
    const int y = (rect.top + rect.bottom - tm.tmHeight) / 2;
    // ETO_OPAQUE fills the whole row with the background colour, so the glyph and focus frame have
    // to be drawn after it.
    pDC->ExtTextOut(rect.left + 2 * u + kGlyphWidth, y, ETO_OPAQUE | ETO_CLIPPED, &rect, name,
                    name.GetLength(), nullptr);
    pDC->SetBkColor(oldBack);
    pDC->SetTextColor(oldText);

    const OptionTreeFontRecord* record = reinterpret_cast<const OptionTreeFontRecord*>(lpDIS->itemData);
    if (record && lpDIS->itemData != static_cast<ULONG_PTR>(CB_ERR) &&
        (record->fontType & TRUETYPE_FONTTYPE) && m_bmpMask.GetSafeHandle()) {
        DrawTransparentBitmap(pDC, &m_bmpGlyph, &m_bmpMask, u, rect.top + (rect.Height() - kGlyphHeight) / 2,
                              kGlyphWidth, kGlyphHeight);
    }
    if (lpDIS->itemState & ODS_FOCUS) pDC->DrawFocusRect(&rect);
}

void COptionTreeFontNameCombo::DeleteItem(LPDELETEITEMSTRUCT lpDIS) {
    if (lpDIS->itemID == static_cast<UINT>(-1)) return;
    // Entries that never received a record are passed over, which keeps the live count in step
    // with the deletions.
    if (lpDIS->itemData == 0 || lpDIS->itemData == static_cast<ULONG_PTR>(CB_ERR)) return;
    delete reinterpret_cast<OptionTreeFontRecord*>(lpDIS->itemData);
    --g_liveRecords;
}

// ---- size combo ------------------------------------------------------------

BEGIN_MESSAGE_MAP(COptionTreeFontSizeCombo, CComboBox)
END_MESSAGE_MAP()

int COptionTreeFontSizeCombo::AddSize(int nPoints, int nHeight) {
    if (nHeight == 0) nHeight = HeightOfPoints(nPoints);
    const int count = GetCount();
    // A place of -1 makes InsertString append, which is right when no larger size is found.
    int place = -1;
    for (int i = 0; i < count; ++i) {
        const int entry = static_cast<int>(GetItemData(i));
        // Entries are told apart by height, not by points, so two sizes that round to the same
        // height yield one entry.
        if (entry == nHeight) return -1;
        // Character heights are negative: the more negative, the larger.
        if (nHeight <= 0 ? entry < nHeight : entry > nHeight) {
            place = i;
            break;
        }
    }
    CString text;
    text.Format("%d", nPoints);
    const int index = InsertString(place, text);
    if (index < 0) return -1;
    // Widening through LONG_PTR keeps the sign of the height, and GetItemHeight narrows it back.
    SetItemData(index, static_cast<DWORD_PTR>(static_cast<LONG_PTR>(nHeight)));
    return index;
}

// Unlike the CComboBox method of this name, this returns the font height stored with an entry, not
// the pixel height of a list row. For -1 it tries the selection, then an exact match of the text,
// then the text as a number of points, and finally the first entry.
int COptionTreeFontSizeCombo::GetItemHeight(int nIndex) {
    if (nIndex == -1) {
        nIndex = GetCurSel();
        if (nIndex == CB_ERR) {
            // Only the size the text names: a prefix would turn "7" into 72.
            const CString text = EditText(this);
            nIndex = text.IsEmpty() ? CB_ERR : FindStringExact(-1, text);
            if (nIndex == CB_ERR) {
                CY value = {};
                if (TextToCurrency(&value, text)) {
                    // Whole points, rounded half up from the currency's ten-thousandths.
                    const LONGLONG v = value.int64;
                    if (v >= 0) {
                        // "10.5" arrives as 105000 and becomes 110000 / 10000 = 11, while "10.4"
                        // gives 10. "0.4" rounds to 0, below the minimum, and falls through to the
                        // first entry.
                        const LONGLONG points = (v + 5000) / 10000;
                        if (points >= kMinTypedPoints && points <= kMaxTypedPoints)
                            return HeightOfPoints(static_cast<int>(points));
                    }
                }
                nIndex = 0;
            }
        }
    }
    return static_cast<int>(static_cast<LONG_PTR>(GetItemData(nIndex)));
}

int COptionTreeFontSizeCombo::GetSelectedHeight(LONG* pHeightAndWidth, int nIndex) {
    const int height = GetItemHeight(nIndex);
    // The caller must provide two adjacent LONGs, laid out like lfHeight and lfWidth in LOGFONT. A
    // width of 0 lets GDI choose one that suits the height.
    pHeightAndWidth[0] = height;
    pHeightAndWidth[1] = 0;
    return height;
}

BOOL COptionTreeFontSizeCombo::GetTypedSize(CY* pValue) {
    // Zeroed first because TextToCurrency writes nothing on failure. The value is neither rounded
    // nor checked for range here, so "10.5" stays 105000.
    pValue->int64 = 0;
    return TextToCurrency(pValue, EditText(this));
}
