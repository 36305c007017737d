#pragma once
// A list box with its own colours and font whose items show their text as a tooltip.
#include <skin/SkinColors.h>
#include <skin/SkinFont.h>
#include <skin/SkinHost.h>
#include "afxwin.h"

class CSkinListBox : public CListBox, public SkinControlIdentity {
    DECLARE_DYNAMIC(CSkinListBox)
public:
    CSkinListBox();

    // Takes effect when the window is attached.
    void SetToolTips(BOOL bToolTips) { m_bToolTips = bToolTips; }
    // Takes over the bitmap's handle; nothing draws it.
    void SetBkBitmap(CBitmap* pBitmap);

    SKIN_DECLARE_COLORS(m_colors)
    SKIN_DECLARE_BKPATTERN(m_colors)

    SKIN_DECLARE_WINDOW_FONT(m_font)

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
