#pragma once
// A list box with its own colours and font whose items show their text as a tooltip.
#include "SkinColors.h"
#include "SkinFont.h"
#include "SkinHost.h"
#include "afxwin.h"

class CSkinListBox : public CListBox, public CSkinIdentity {
    DECLARE_DYNAMIC(CSkinListBox)
public:
    CSkinListBox();

    // Takes effect when the window is attached.
    void SetToolTips(BOOL bToolTips) { m_bToolTips = bToolTips; }
    // Takes over the bitmap's handle; nothing draws it.
    void SetBkBitmap(CBitmap* pBitmap);

    SKIN_DECLARE_COLORS(m_colors)
    COLORREF SetBkPattern(CBitmap* pBitmap) {
        COLORREF crOld = m_colors.SetBkPattern(pBitmap);
        if (m_hWnd) Invalidate();
        return crOld;
    }

    BOOL SetFont(int nPointSize, LPCTSTR lpszFaceName, BYTE nCharSet) {
        return m_font.SetFont(nPointSize, lpszFaceName, nCharSet);
    }
    BOOL SetCharSet(BYTE nCharSet) { return m_font.SetCharSet(nCharSet); }
    BOOL SetBold(BOOL bBold) { return m_font.SetBold(bBold); }
    BOOL SetItalic(BOOL bItalic) { return m_font.SetItalic(bItalic); }
    BOOL SetUnderline(BOOL bUnderline) { return m_font.SetUnderline(bUnderline); }
    BOOL SetWeight(int nWeight) { return m_font.SetWeight(nWeight); }
    BOOL SetFontIndirect(const LOGFONT* lpLogFont) { return m_font.SetFontIndirect(lpLogFont); }
    BOOL SetPointFontIndirect(const LOGFONT* lpLogFont) { return m_font.SetPointFontIndirect(lpLogFont); }
    BOOL GetLogFont(LOGFONT* lpLogFont) const { return m_font.GetLogFont(lpLogFont); }
    void GetFaceName(CString& rFaceName) const { m_font.GetFaceName(rFaceName); }
    using CWnd::SetFont;

    // The item under the point (client coordinates), -1 when none.
    int ItemUnder(CPoint point) const;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

protected:
    void PreSubclassWindow() override;
    afx_msg BOOL OnToolTipText(UINT nId, NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    CSkinWindowFont m_font;
    CSkinColors m_colors;
    CBitmap m_bmBk;
    BOOL m_bToolTips = FALSE;
};
