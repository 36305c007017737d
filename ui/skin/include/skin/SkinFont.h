#pragma once
// The font family of the skinned controls, in its two storage schemes.
#include "afxwin.h"

// The control owns a font and makes it the window's font; every change starts
// from the LOGFONT of the window's current font. Used by the skinned button,
// edit and list box.
class CSkinWindowFont {
public:
    explicit CSkinWindowFont(CWnd& wnd) : m_wnd(wnd) {}

    // A point font of nPointSize points in the window's display context; for
    // character set 128 it is then re-made with lfCharSet 128.
    BOOL SetFont(int nPointSize, LPCTSTR lpszFaceName, BYTE nCharSet);
    BOOL SetCharSet(BYTE nCharSet);
    // Each does nothing when the value equals the last one given.
    BOOL SetBold(BOOL bBold);
    BOOL SetItalic(BOOL bItalic);
    BOOL SetUnderline(BOOL bUnderline);
    // Ignored unless 1 to 1000.
    BOOL SetWeight(int nWeight);
    BOOL SetFontIndirect(const LOGFONT* lpLogFont);
    // lfHeight in tenths of a point.
    BOOL SetPointFontIndirect(const LOGFONT* lpLogFont);
    // The LOGFONT of the window's current font (the system font when it has none).
    BOOL GetLogFont(LOGFONT* lpLogFont) const;
    void GetFaceName(CString& rFaceName) const;

    CFont m_font;
    BOOL m_bBold = FALSE;
    BOOL m_bItalic = FALSE;
    BOOL m_bUnderline = FALSE;

private:
    // Makes hFont the window's font, then lets the old one go (never the
    // other way round: the window would hold a deleted font meanwhile).
    BOOL Adopt(HFONT hFont);

    CWnd& m_wnd;
};

// The control keeps a LOGFONT and a font made from it; the window's font is
// left alone. Used by the skinned static and progress bar. The setters return
// TRUE when the record changed, so that the control repaints.
class CSkinRecordFont {
public:
    CSkinRecordFont();

    // The record becomes the LOGFONT of hFont (the system font when null).
    void TakeFrom(HFONT hFont);
    BOOL SetFont(CWnd& wnd, int nPointSize, LPCTSTR lpszFaceName, BYTE nCharSet);
    BOOL SetCharSet(BYTE nCharSet);
    BOOL SetBold(BOOL bBold);
    BOOL SetItalic(BOOL bItalic);
    BOOL SetUnderline(BOOL bUnderline);
    // At most 31 characters are kept.
    BOOL SetFaceName(const CString& strFaceName);
    BOOL SetFontHeight(int nHeight);
    void GetFaceName(CString& rFaceName) const { rFaceName = m_logFont.lfFaceName; }

    LOGFONT m_logFont;
    CFont m_font;

private:
    BOOL Remake();
};

// The point font of a window's display context, as the font family's SetFont
// makes it; null when it cannot be made. The caller owns the handle.
HFONT CreateSkinPointFont(CWnd& wnd, int nPointSize, LPCTSTR lpszFaceName, BYTE nCharSet);

// The font family members of a control with a CSkinWindowFont (button, edit, list box).
#define SKIN_DECLARE_WINDOW_FONT(font)                                  \
    BOOL SetFont(int nPointSize, LPCTSTR lpszFaceName, BYTE nCharSet) { \
        return font.SetFont(nPointSize, lpszFaceName, nCharSet);        \
    }                                                                   \
    BOOL SetCharSet(BYTE nCharSet) {                                    \
        return font.SetCharSet(nCharSet);                               \
    }                                                                   \
    BOOL SetBold(BOOL bBold) {                                          \
        return font.SetBold(bBold);                                     \
    }                                                                   \
    BOOL SetItalic(BOOL bItalic) {                                      \
        return font.SetItalic(bItalic);                                 \
    }                                                                   \
    BOOL SetUnderline(BOOL bUnderline) {                                \
        return font.SetUnderline(bUnderline);                           \
    }                                                                   \
    BOOL SetWeight(int nWeight) {                                       \
        return font.SetWeight(nWeight);                                 \
    }                                                                   \
    BOOL SetFontIndirect(const LOGFONT* lpLogFont) {                    \
        return font.SetFontIndirect(lpLogFont);                         \
    }                                                                   \
    BOOL SetPointFontIndirect(const LOGFONT* lpLogFont) {               \
        return font.SetPointFontIndirect(lpLogFont);                    \
    }                                                                   \
    BOOL GetLogFont(LOGFONT* lpLogFont) const {                         \
        return font.GetLogFont(lpLogFont);                              \
    }                                                                   \
    void GetFaceName(CString& rFaceName) const {                        \
        font.GetFaceName(rFaceName);                                    \
    }                                                                   \
    using CWnd::SetFont;

// The font family members of a control with a CSkinRecordFont (static, progress
// bar): the style, face and height setters repaint; SetFont and SetCharSet do not.
// TakeFontFrom makes the record that of a font (the system font for null) and repaints.
#define SKIN_DECLARE_RECORD_FONT(font)                                  \
    BOOL SetFont(int nPointSize, LPCTSTR lpszFaceName, BYTE nCharSet) { \
        return font.SetFont(*this, nPointSize, lpszFaceName, nCharSet); \
    }                                                                   \
    BOOL SetCharSet(BYTE nCharSet) {                                    \
        return font.SetCharSet(nCharSet);                               \
    }                                                                   \
    BOOL SetBold(BOOL bBold) {                                          \
        return RepaintIf(font.SetBold(bBold));                          \
    }                                                                   \
    BOOL SetItalic(BOOL bItalic) {                                      \
        return RepaintIf(font.SetItalic(bItalic));                      \
    }                                                                   \
    BOOL SetUnderline(BOOL bUnderline) {                                \
        return RepaintIf(font.SetUnderline(bUnderline));                \
    }                                                                   \
    BOOL SetFaceName(const CString& strFaceName) {                      \
        return RepaintIf(font.SetFaceName(strFaceName));                \
    }                                                                   \
    BOOL SetFontHeight(int nHeight) {                                   \
        return RepaintIf(font.SetFontHeight(nHeight));                  \
    }                                                                   \
    void GetFaceName(CString& rFaceName) const {                        \
        font.GetFaceName(rFaceName);                                    \
    }                                                                   \
    const LOGFONT& GetFontRecord() const {                              \
        return font.m_logFont;                                          \
    }                                                                   \
    void TakeFontFrom(HFONT hFont) {                                    \
        font.TakeFrom(hFont);                                           \
        RepaintIf(TRUE);                                                \
    }                                                                   \
    BOOL RepaintIf(BOOL bChanged) {                                     \
        if (bChanged && m_hWnd) Invalidate();                           \
        return bChanged;                                                \
    }                                                                   \
    using CWnd::SetFont;
