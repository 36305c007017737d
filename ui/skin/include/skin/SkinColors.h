#pragma once
// The text and background colours of a skinned control, with the brush that
// paints its background.
#include "afxwin.h"

class CSkinColors {
public:
    // The brush starts solid in the background colour, or as the stock hollow
    // brush for controls that let their dialog show through.
    explicit CSkinColors(bool bHollowBrush = false);

    // Each returns the previous colour.
    COLORREF SetText(COLORREF crText);
    // Re-creates the brush as a solid brush of the colour.
    COLORREF SetBk(COLORREF crBk);
    // The background colour becomes 0 and the brush a pattern of the bitmap.
    COLORREF SetBkPattern(CBitmap* pBitmap);
    void MakeHollow();

    static void Split(COLORREF cr, BYTE& r, BYTE& g, BYTE& b) {
        r = GetRValue(cr);
        g = GetGValue(cr);
        b = GetBValue(cr);
    }

    COLORREF m_crText = RGB(0, 0, 0);
    COLORREF m_crBk = RGB(255, 255, 255);
    CBrush m_brBk;
};

// The colour members of the static, edit, list box and button: each setter
// stores, repaints the control and returns the previous colour.
#define SKIN_DECLARE_COLORS(colors)                      \
    COLORREF SetTextColor(COLORREF crText) {             \
        COLORREF crOld = colors.SetText(crText);         \
        if (m_hWnd) Invalidate();                        \
        return crOld;                                    \
    }                                                    \
    COLORREF SetBkColor(COLORREF crBk) {                 \
        COLORREF crOld = colors.SetBk(crBk);             \
        if (m_hWnd) Invalidate();                        \
        return crOld;                                    \
    }                                                    \
    COLORREF GetTextColor() const {                      \
        return colors.m_crText;                          \
    }                                                    \
    void GetTextColor(BYTE& r, BYTE& g, BYTE& b) const { \
        CSkinColors::Split(colors.m_crText, r, g, b);    \
    }                                                    \
    COLORREF GetBkColor() const {                        \
        return colors.m_crBk;                            \
    }                                                    \
    void GetBkColor(BYTE& r, BYTE& g, BYTE& b) const {   \
        CSkinColors::Split(colors.m_crBk, r, g, b);      \
    }

#define SKIN_DECLARE_BKPATTERN(colors)                 \
    COLORREF SetBkPattern(CBitmap* pBitmap) {          \
        COLORREF crOld = colors.SetBkPattern(pBitmap); \
        if (m_hWnd) Invalidate();                      \
        return crOld;                                  \
    }
