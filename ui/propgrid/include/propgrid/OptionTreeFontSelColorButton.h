#pragma once
// The colour button of the font selection dialog: a swatch and a drop-down
// arrow; a click opens the grid's colour popup under it, whose reports the
// button passes on to its parent with its own control id.
#include "afxwin.h"

#include "propgrid/OptionTreeColorPopup.h"

// Sent by the button to its parent (wParam = the colour, lParam = the button's
// id) besides the popup's own reports, which it passes on.
#define WM_OTCOLOR_OPENED (WM_USER + 1002)  // the popup opened
#define WM_OTCOLOR_CLOSED (WM_USER + 1003)  // the popup closed (before the chosen or cancelled report)

// The colour that stands for "automatic": shown as the default colour.
#define OT_COLOR_AUTOMATIC ((COLORREF)0xFF000000)

class COptionTreeFontSelColorButton : public CButton {
    DECLARE_DYNCREATE(COptionTreeFontSelColorButton)
public:
    COptionTreeFontSelColorButton();
    ~COptionTreeFontSelColorButton() override;

    COLORREF GetColor() const { return m_crColor; }
    // Stores the colour and redraws the button at once.
    void SetColor(COLORREF crColor);
    COLORREF GetDefaultColor() const { return m_crDefault; }
    void SetDefaultColor(COLORREF crColor) { m_crDefault = crColor; }
    void SetDefaultText(LPCSTR lpszText) { m_strDefaultText = lpszText; }
    void SetCustomText(LPCSTR lpszText) { m_strCustomText = lpszText; }
    void SetLiveUpdate(BOOL bLive) { m_bLiveUpdate = bLive; }
    BOOL GetLiveUpdate() const { return m_bLiveUpdate; }
    BOOL IsPopupOpen() const { return m_bPopupOpen; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    // A filled triangle in the rectangle: 0 down, 1 up, 2 left, 3 right.
    static void DrawArrow(CDC* pDC, const RECT& rect, int nDirection, COLORREF crColor);

protected:
    void PreSubclassWindow() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg BOOL OnClicked();
    afx_msg LRESULT OnPreview(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnChosen(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCancelled(WPARAM wParam, LPARAM lParam);

    void NotifyParent(UINT nMessage, COLORREF crColor);
    // Opens the colour popup at (x, y) in screen coordinates, reporting to
    // this button; FALSE when no popup window could be made.
    BOOL OpenPopup(int x, int y);

    COLORREF m_crColor;
    COLORREF m_crDefault;
    CString m_strDefaultText;
    CString m_strCustomText;
    BOOL m_bPopupOpen;
    BOOL m_bLiveUpdate;

    DECLARE_MESSAGE_MAP()
};

// Binds the dialog's control nIDC to rControl (as DDX_Control) and exchanges
// its colour with crColor.
void DDX_ColorButton(CDataExchange* pDX, int nIDC, COptionTreeFontSelColorButton& rControl, COLORREF& crColor);
