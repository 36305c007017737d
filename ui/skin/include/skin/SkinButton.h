#pragma once
// A button drawn from four state bitmaps, with hover, check state, its own
// font and text colour, and a tooltip.
#include <skin/SkinColors.h>
#include <skin/SkinFont.h>
#include <skin/SkinHost.h>
#include <skin/SkinImage.h>
#include <skin/SkinToolTip.h>
#include "afxwin.h"

class CSkinButton : public CButton {
    DECLARE_DYNAMIC(CSkinButton)
public:
    CSkinButton();
    ~CSkinButton() override;

    // The look.
    void SetSkinned(BOOL bSkinned);
    BOOL IsSkinned() const { return m_bSkinned; }
    // 1 image button; 2 and 4 an image at the left with the text after it.
    void SetLayout(int nLayout) { m_nLayout = nLayout; }
    int GetLayout() const { return m_nLayout; }
    void SetShowText(BOOL bShowText) { m_bShowText = bShowText; }
    // In toggle mode only the checked (pressed) and normal images show.
    void SetToggleMode(BOOL bToggle) { m_bToggleMode = bToggle; }
    // Repaints when the state changes; sends BM_SETCHECK in any case.
    void SetCheck(BOOL bCheck);
    // The object's own check state (the system keeps none for push and owner-drawn buttons).
    BOOL GetCheck() const { return m_bChecked; }
    // 0 left, 1 centre, 2 right.
    void SetTextAlign(int nAlign);
    UINT GetTextFormat() const { return m_nTextFormat; }
    BOOL IsHighlighted() const { return m_bHighlighted; }

    // Colours. The button's drawing uses only the text colour.
    SKIN_DECLARE_COLORS(m_colors)
    SKIN_DECLARE_BKPATTERN(m_colors)

    // Takes over the four bitmaps' handles (normal, hover, pressed, disabled):
    // the given objects are left empty, so that one bitmap has one owner.
    void SetBitmaps(CBitmap* pNormal, CBitmap* pHover, CBitmap* pPressed, CBitmap* pDisabled);

    // The font family.
    SKIN_DECLARE_WINDOW_FONT(m_font)

    // The tooltip.
    void SetToolTipText(CString strText);
    void SetToolTipText(const CString* pText);
    void ActivateToolTip(BOOL bActivate) { m_toolTip.Activate(bActivate); }
    CToolTipCtrl& GetToolTip() { return m_toolTip.Get(*this); }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void PreSubclassWindow() override;

    // The four frames (normal, pressed, hover, disabled) side by side in rect
    // of hSource, copied into bitmaps compatible with the button's window.
    void CutStrip(const RECT& rect, HBITMAP hSource);
    // A strip kept for its frames to be cut at the next paint.
    void CutPendingStrip();
    SharedBitmap m_pendingStrip;
    RECT m_rcPendingStrip = {};

    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnEnable(BOOL bEnable);
    DECLARE_MESSAGE_MAP()

    BOOL m_bSkinned = FALSE;
    BOOL m_bEnabled = TRUE;
    BOOL m_bHighlighted = FALSE;
    BOOL m_bShowText = FALSE;
    BOOL m_bChecked = FALSE;
    BOOL m_bToggleMode = FALSE;
    UINT m_nTextFormat = DT_VCENTER | DT_SINGLELINE;
    int m_nLayout = 1;
    CSkinWindowFont m_font;
    CSkinColors m_colors;
    CBitmap m_bmNormal;
    CBitmap m_bmHover;
    CBitmap m_bmPressed;
    CBitmap m_bmDisabled;
    CSkinToolTip m_toolTip;
};

// The push button of the skinned dialogs: a skinned button that knows its
// place in the dialog's control table, cuts its state images from the skin,
// and reports a click to its dialog.
class CSkinCommandButton : public CSkinButton, public SkinControlIdentity {
    DECLARE_DYNAMIC(CSkinCommandButton)
public:
    CSkinCommandButton() = default;

    // Four equal frames side by side in rect of source: normal, pressed,
    // hover, disabled.
    void SetBitmapStrip(RECT rect, CBitmap* pSource);
    // The same from a strip the button holds until its first paint, which
    // comes after its window shows: the frames are cut there.
    void SetBitmapStrip(RECT rect, SharedBitmap strip);
    // The same rectangle out of four images; the button loses its border and tab stop.
    void SetBitmapsFromImages(RECT rect, CBitmap* pNormal, CBitmap* pHover, CBitmap* pPressed,
                              CBitmap* pDisabled);

protected:
    // A release inside the button tells the dialog (NotifySkinButton) before
    // the button's own click notification goes to the parent.
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// A combo box that only carries its place in the control table, so that the
// skin loader can place and style it.
class CSkinComboBox : public CComboBox, public SkinControlIdentity {
    DECLARE_DYNAMIC(CSkinComboBox)
public:
    CSkinComboBox() = default;
};
