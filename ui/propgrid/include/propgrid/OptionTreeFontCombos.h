#pragma once
// The face and size combo boxes of the font selection dialog, and the small
// drawing and conversion routines they use.
#include "afxwin.h"

#include <oleauto.h>

// What each face entry carries: how the family was enumerated.
struct OptionTreeFontRecord {
    DWORD fontType;  // RASTER_FONTTYPE, DEVICE_FONTTYPE, TRUETYPE_FONTTYPE
    LOGFONT logFont;
};

// Font families, owner-drawn: the name, and a glyph in front of TrueType
// families. Needs CBS_OWNERDRAWFIXED | CBS_HASSTRINGS.
class COptionTreeFontNameCombo : public CComboBox {
public:
    COptionTreeFontNameCombo();
    ~COptionTreeFontNameCombo() override;

    // The new entry's index; -1 for a family listed already, or when the
    // entry cannot be added.
    int AddFont(const ENUMLOGFONT* pFamily, int nFontType);
    // Index -1 means the selection; with none, the entry the edit text names
    // (exactly, else as a prefix), else entry 0. NULL when the list is empty.
    OptionTreeFontRecord* GetItemRecord(int nIndex);
    // The record's font and type; a zeroed font and 0 when there is no record.
    LOGFONT GetItemLogFont(int nIndex);
    DWORD GetItemFontType(int nIndex);
    CString GetSelectedFaceName() const;
    // 1 when an entry of that name (exactly, else as a prefix) was selected.
    int SelectFaceName(LPCSTR lpszName);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) override;

    // Entry records alive in every face combo (tests watch them being freed).
    static long LiveRecordCount();

protected:
    // The entry a text names: the exact entry first, else the first it begins.
    int FindFace(LPCSTR lpszName) const;

    CBitmap m_bmpGlyph;
    CBitmap m_bmpMask;

    DECLARE_MESSAGE_MAP()
};

// Point sizes in increasing order; each entry's item data is the font height.
class COptionTreeFontSizeCombo : public CComboBox {
public:
    // Height 0 computes the character height of the size on the screen.
    // Returns the index, or -1 when the height is listed already or the entry
    // cannot be inserted.
    int AddSize(int nPoints, int nHeight);
    // Index -1 means the selection; with none, the entry equal to the edit
    // text, else the text read as 1 to 1638 points, else entry 0.
    int GetItemHeight(int nIndex);
    // Writes the height and a width of 0 (a LOGFONT's lfHeight and lfWidth).
    int GetSelectedHeight(LONG* pHeightAndWidth, int nIndex);
    // TRUE when the edit text reads as a number.
    BOOL GetTypedSize(CY* pValue);

protected:
    DECLARE_MESSAGE_MAP()
};

// Currency text conversions through the system's variant conversion.
BOOL TextToCurrency(CY* pValue, LPCSTR lpszText);
BOOL CurrencyToText(CString& strText, const CY* pValue);

// Draws pBitmap at (x, y) where pMask is 1; elsewhere the target stays.
void DrawTransparentBitmap(CDC* pDC, CBitmap* pBitmap, CBitmap* pMask, int x, int y, int nWidth,
                           int nHeight);
// A monochrome mask of pBitmap: 0 where a pixel has the top-left pixel's colour.
BOOL CreateMaskBitmap(CBitmap* pBitmap, CBitmap* pMask);
