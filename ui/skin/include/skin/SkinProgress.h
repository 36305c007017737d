#pragma once
// A smooth progress bar that draws itself: a plain or bitmap bar, and a
// percent text over it that changes colour where the bar ends.
#include <skin/SkinFont.h>
#include <skin/SkinHost.h>
#include "afxcmn.h"

// 0xFF000000 in a colour: use the default.
#define SKIN_DEFAULT_COLOR 0xFF000000

class CSkinProgress : public CProgressCtrl, public SkinControlIdentity {
    DECLARE_DYNAMIC(CSkinProgress)
public:
    CSkinProgress();

    // Position, percent and text start again at 0.
    void SetRange(int nLower, int nUpper);
    // The percent is pos * 100 / upper (0 while upper is not positive); with
    // the text shown, the format text gets it.
    void SetPos(int nPos);
    void SetStep(int nStep);
    void StepIt() { SetPos(m_nPos + m_nStep); }
    void SetShowText(BOOL bShow) { m_bShowText = bShow; }
    void SetShowText(BOOL bShow, COLORREF crText) {
        m_bShowText = bShow;
        m_crText = crText;
    }
    void SetColors(COLORREF crText, COLORREF crBk) {
        m_crText = crText;
        m_crBk = crBk;
    }
    void SetBarColors(COLORREF crBk, COLORREF crBorder, COLORREF crFill) {
        m_crBk = crBk;
        m_crBorder = crBorder;
        m_crFill = crFill;
    }
    // A format with one integer conversion; the shown text follows at the next SetPos.
    void SetText(LPCTSTR lpszFormat);
    void SetBarBitmap(RECT rect, CBitmap* pSource);
    BOOL LoadBarBitmap(UINT nID);

    int GetPercent() const { return m_nPercent; }
    const CString& GetText() const { return m_strText; }

    SKIN_DECLARE_RECORD_FONT(m_font)

protected:
    void PreSubclassWindow() override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    int m_nLower = 0;
    int m_nUpper = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nPercent = 0;
    int m_nPos = 0;
    int m_nStep = 1;
    BOOL m_bSizeCached = FALSE;
    BOOL m_bShowText = FALSE;
    BOOL m_bHasBarBitmap = FALSE;
    CRect m_rcClient;
    CString m_strText;
    CString m_strFormat;
    CBitmap m_bmBar;
    COLORREF m_crText = SKIN_DEFAULT_COLOR;
    COLORREF m_crBk = SKIN_DEFAULT_COLOR;
    COLORREF m_crBorder = SKIN_DEFAULT_COLOR;
    COLORREF m_crFill = SKIN_DEFAULT_COLOR;
    CSkinRecordFont m_font;
};
