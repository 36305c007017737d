#pragma once
// Drawing services shared by the draw styles and the frames: background
// brushes, gradients, mnemonic text at any of four angles, and the check-mark
// and system-command glyphs of the symbol font.
#include "afxwin.h"

// The cached background brush of the current style (kind 2 solid, 8 gradient
// pattern), or null for styles without one. Kept for the life of the program.
CBrush* GetMenuStyleBrush();
void FillGradient(CDC* pDC, const RECT* pRect, COLORREF crFrom, COLORREF crTo, BOOL bHorizontal,
                  BOOL bNearestOnPalette = TRUE);
// nLength -1: the whole text. "&x" underlines x, "&&" draws one "&".
void DrawMnemonicText(HDC hDC, const char* lpszText, int nLength, RECT* pRect, UINT nFormat);
// TRUE when something was drawn.
BOOL DrawCheckMark(CDC* pDC, RECT rect, HBITMAP hbmChecked, HBITMAP hbmUnchecked, UINT nState);
void DrawSysCommandGlyph(CDC* pDC, const RECT* pRect, UINT nID, UINT nState);
void DrawMarlettGlyph(CDC* pDC, const RECT* pRect, char ch, UINT nState);
void DrawMarlettChar(CDC* pDC, const RECT* pRect, char ch, BOOL bBold);
// The symbol-font character of a system command (low four bits ignored), 0 for none.
char SysCommandGlyph(UINT nID);

// The symbol font's characters.
enum : char {
    kGlyphMinimize = 48,
    kGlyphMaximize = 49,
    kGlyphRestore = 50,
    kGlyphCheck = 98,
    kGlyphBullet = 105,
    kGlyphClose = 114,
};

// Buffers the painting of one item: drawing goes to a bitmap of the item's
// size in the target's coordinates and reaches the target in one copy when
// the object goes, unless cancelled.
class CNewMemDC : public CDC {
public:
    CNewMemDC(const RECT* pRect, HDC hTarget);
    ~CNewMemDC() override;
    CNewMemDC(const CNewMemDC&) = delete;
    CNewMemDC& operator=(const CNewMemDC&) = delete;
    void Cancel() { m_bCancel = TRUE; }

    RECT m_rect;
    HBITMAP m_hOldBitmap = nullptr;
    HBITMAP m_hBitmap = nullptr;
    BOOL m_bCancel = FALSE;
    HDC m_hTarget;
};
