#pragma once
// An edit box with its own colours and font, a tooltip, and a vertical scroll
// bar shown only while the text is taller than the box.
#include <skin/SkinColors.h>
#include <skin/SkinFont.h>
#include <skin/SkinHost.h>
#include <skin/SkinToolTip.h>
#include "afxwin.h"

// "Check your scroll bar": the edit re-checks it from its text.
extern const UINT UWM_CHECKTEXT_MSG;

class CSkinEdit : public CEdit, public SkinControlIdentity {
    DECLARE_DYNAMIC(CSkinEdit)
public:
    CSkinEdit();

    // For a window the program creates, chooses the password style. An
    // existing single-line window (a template's) gets '*' at once on TRUE;
    // FALSE leaves an existing window as it is.
    void SetPasswordMode(BOOL bPassword);
    BOOL GetPasswordMode() const { return m_bPassword; }
    // Checks the scroll bar for the new text, then sets it.
    void SetText(LPCTSTR lpszText);
    BOOL IsScrollBarShown() const { return m_bScrollBarShown; }
    // Takes over the bitmap's handle; nothing draws it.
    void SetBkBitmap(CBitmap* pBitmap);

    SKIN_DECLARE_COLORS(m_colors)
    SKIN_DECLARE_BKPATTERN(m_colors)

    SKIN_DECLARE_WINDOW_FONT(m_font)

    void SetToolTipText(CString strText);
    void SetToolTipText(const CString* pText);
    void ActivateToolTip(BOOL bActivate) { m_toolTip.Activate(bActivate); }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

protected:
    void UpdateScrollBar(const CString& strText);
    void UpdateScrollBarFromText();
    BOOL OnChange();
    afx_msg LRESULT OnCheckText(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CBitmap m_bmBk;
    BOOL m_bPassword = FALSE;
    CSkinToolTip m_toolTip;
    BOOL m_bScrollBarShown = FALSE;
    CSkinWindowFont m_font;
    CSkinColors m_colors;
};
