#pragma once
// A static text that paints itself in its own font and colour over whatever
// lies behind it (the dialog's skin), embossed when disabled.
#include <skin/SkinColors.h>
#include <skin/SkinFont.h>
#include <skin/SkinHost.h>
#include "afxwin.h"

class CSkinStatic : public CStatic, public SkinControlIdentity {
    DECLARE_DYNAMIC(CSkinStatic)
public:
    CSkinStatic();

    // DrawText flags; the skin loader passes 0, 1 or 2 for left, centre, right.
    void SetTextFormat(int nFlags) { m_nTextFormat = static_cast<UINT>(nFlags); }

    SKIN_DECLARE_COLORS(m_colors)

    // The font family; the window's own font is left alone.
    SKIN_DECLARE_RECORD_FONT(m_font)

    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

protected:
    void PreSubclassWindow() override;

    afx_msg void OnEnable(BOOL bEnable);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    CSkinRecordFont m_font;
    CSkinColors m_colors{true};
    UINT m_nTextFormat = 0;
    BOOL m_bEnabled = TRUE;
};
