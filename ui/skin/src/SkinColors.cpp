/*
 * Keeps a text colour, a background colour and a brush for the background; the setters return the
 * colour they replace.
 */
#include <skin/SkinColors.h>

CSkinColors::CSkinColors(bool bHollowBrush) {
    if (bHollowBrush) {
        MakeHollow();
    } else {
        m_brBk.CreateSolidBrush(m_crBk);
    }
}

void CSkinColors::MakeHollow() {
    // Deleted first, as a CBrush must be empty before it takes a new handle.
    m_brBk.DeleteObject();
    m_brBk.CreateStockObject(NULL_BRUSH);
}

COLORREF CSkinColors::SetText(COLORREF crText) {
    const COLORREF crOld = m_crText;
    m_crText = crText;
    return crOld;
}

COLORREF CSkinColors::SetBk(COLORREF crBk) {
    const COLORREF crOld = m_crBk;
    m_crBk = crBk;
    m_brBk.DeleteObject();
    m_brBk.CreateSolidBrush(crBk);
    return crOld;
}

COLORREF CSkinColors::SetBkPattern(CBitmap* pBitmap) {
    const COLORREF crOld = m_crBk;
    m_crBk = 0;
    m_brBk.DeleteObject();
    // A null bitmap leaves no brush.
    if (pBitmap != nullptr) m_brBk.CreatePatternBrush(pBitmap);
    return crOld;
}
