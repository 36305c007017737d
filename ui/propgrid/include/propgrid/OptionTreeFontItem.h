#pragma once
// A row whose value is a font and a text colour: it shows a sample in the
// font, and activating it runs the grid's font selection dialog. It has no
// window of its own.
#include <richedit.h>

#include "propgrid/OptionTreeItem.h"

class COptionTreeFontItem : public COptionTreeItem {
public:
    COptionTreeFontItem();

    // Each returns 0 (nothing stored) before the item is in a tree.
    int CreateFontItem(const LOGFONT& font, COLORREF crColor, const LOGFONT& initialFont, COLORREF crDefault,
                       DWORD dwOptions);
    int CreateFontItem(const LOGFONT& font, COLORREF crColor, DWORD dwOptions);
    int CreateFontItem(const CHARFORMATA& format, COLORREF crColor, const CHARFORMATA& initialFormat,
                       COLORREF crDefault, DWORD dwOptions);
    int CreateFontItem(const CHARFORMATA& format, COLORREF crColor, DWORD dwOptions);

    void SetCurrentFont(const LOGFONT& lf) { m_lfCurrent = lf; }
    void GetCurrentFont(LOGFONT* pLogFont) const { *pLogFont = m_lfCurrent; }
    void SetInitialFont(const LOGFONT& lf);
    void GetInitialFont(LOGFONT* pLogFont) const { *pLogFont = m_lfInitial; }
    void SetCurrentCharFormat(const CHARFORMATA& cf);
    void SetInitialCharFormat(const CHARFORMATA& cf);
    // The font as a character format, with the item's colour.
    void FontToCharFormat(CHARFORMATA* pFormat, const LOGFONT* pFont) const;

    void SetColor(COLORREF crColor) { m_crColor = crColor; }
    COLORREF GetColor() const { return m_crColor; }
    void SetDefaultColor(COLORREF crColor) { m_crDefault = crColor; }
    COLORREF GetDefaultColor() const { return m_crDefault; }
    void SetSampleText(LPCSTR lpszText) { m_strSample = lpszText; }
    void SetDialogParent(CWnd* pParent) { m_pDialogParent = pParent; }
    BOOL GetOption(DWORD dwBit) const { return (m_dwOptions & dwBit) != 0; }
    void SetOption(DWORD dwBit, int on);

    // The text the row shows in the font.
    CString GetDisplayText() const;

    void DrawValue(CDC* pDC, const RECT* valueRect) override;
    void ActivateWindow() override;

private:
    COLORREF m_crDefault = 0;
    COLORREF m_crColor = 0;
    LOGFONT m_lfCurrent = {};
    LOGFONT m_lfInitial = {};
    DWORD m_dwOptions = 0;
    CString m_strSample;
    CWnd* m_pDialogParent = nullptr;
    int m_nMinHeight = 0;
    // Whether an initial font was given; without one the created font serves.
    BOOL m_bInitialSet = FALSE;
};
