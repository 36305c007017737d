#pragma once
// COptionTreeColorItem: an option row whose value is a colour, shown as a
// swatch and its text; a release on its window opens the colour popup.
#include "propgrid/OptionTreeColorPopup.h"
#include "propgrid/OptionTreeWindowItem.h"

// Every hot cell of the popup is stored at once (a cancel puts the first colour back).
constexpr DWORD OTCI_LIVE_UPDATE = 0x400;
// The value reads "#%.6X" instead of "RGB (r, g, b)".
constexpr DWORD OTCI_HEX_TEXT = 0x40000;

class COptionTreeColorItem : public COptionTreeWindowItem<CWnd> {
public:
    COptionTreeColorItem();

    // 0 outside a tree or when the window exists already.
    BOOL CreateWindowItem(DWORD options, COLORREF color, COLORREF automaticColor);
    COLORREF GetColorValue() const { return m_crColor; }
    void SetColorValue(COLORREF color) { m_crColor = color; }
    COLORREF GetAutomaticColor() const { return m_crAutomatic; }
    void SetAutomaticColor(COLORREF color) { m_crAutomatic = color; }
    int TestOption(DWORD bits) const { return (m_dwOptions & bits) ? 1 : 0; }
    void SetOption(DWORD bits, int on);
    // The value text as the row shows it.
    CString GetValueText() const;
    void PaintValue(CDC* pDC, const RECT* rect);

    void DrawValue(CDC* pDC, const RECT* valueRect) override;
    void ActivateWindow() override;

protected:
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg LRESULT OnPreview(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetColor(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnChosen(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCancelled(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void RelayoutTree();

    COLORREF m_crColor = 0;
    COLORREF m_crAutomatic = 0;
    DWORD m_dwOptions = 0;
};
