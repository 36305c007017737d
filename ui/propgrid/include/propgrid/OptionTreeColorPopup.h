#pragma once
// COptionTreeColorPopup: a borderless popup with a grid of 40 named colours, an
// optional "Automatic" box above it and an optional "More Colors..." box below
// it (the system colour dialog). It reports to the window that opened it and
// deletes itself when its window is destroyed.
#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxwin.h>

// Reports to the opening window (SendMessage, wParam = a COLORREF, lParam = 0).
#define WM_OTCOLOR_PREVIEW (WM_USER + 1001)    // the hot cell changed
#define WM_OTCOLOR_SET (WM_USER + 1003)        // store the colour (never sent by the popup)
#define WM_OTCOLOR_CHOSEN (WM_USER + 1004)     // a colour was chosen
#define WM_OTCOLOR_CANCELLED (WM_USER + 1005)  // cancelled; wParam = the initial colour

// Indices beside the grid cells.
constexpr int OTCP_NONE = -1;
constexpr int OTCP_CUSTOM_BOX = -2;   // "More Colors..."
constexpr int OTCP_DEFAULT_BOX = -3;  // "Automatic"

class COptionTreeColorPopup : public CWnd {
public:
    COptionTreeColorPopup();
    // Opens at (x, y) screen coordinates; null or empty texts leave their box out.
    COptionTreeColorPopup(CPoint pt, COLORREF color, COLORREF defaultColor, CWnd* pReportWnd,
                          LPCSTR defaultText = nullptr, LPCSTR customText = nullptr);
    ~COptionTreeColorPopup() override;

    // 0 when the window cannot be created.
    BOOL Create(CPoint pt, COLORREF color, CWnd* pReportWnd, LPCSTR defaultText = nullptr,
                LPCSTR customText = nullptr);

    static COLORREF GetColor(int index);
    static LPCSTR GetColorName(int index);

    int GetIndex(int row, int column) const;
    int GetRow(int index) const;
    int GetColumn(int index) const;
    // Client rectangle of a cell, or of a box (-2, -3); FALSE for none.
    BOOL GetCellRect(int index, LPRECT rect) const;
    int GetHotIndex() const { return m_nCurrentSel; }
    int GetChosenIndex() const { return m_nChosenColorSel; }
    COLORREF GetCurrentColor() const { return m_crColor; }
    CToolTipCtrl& GetToolTip() { return m_ToolTip; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg void OnNcDestroy();
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    DECLARE_MESSAGE_MAP()

private:
    void Initialise();
    void SetWindowSize();
    void CreateToolTips();
    void FindCellFromColor(COLORREF color);
    void ChangeSelection(int index);
    void EndSelection(UINT message);
    void DrawCell(CDC* pDC, int index);
    void DrawDefaultBox(CDC* pDC);
    void DrawCustomBox(CDC* pDC);
    void DrawBoxText(CDC* pDC, const CString& text, CRect rect);
    void DrawSwatch(CDC* pDC, const CRect& rect, COLORREF color);
    void RepaintCell(int index);
    BOOL HasDefault() const { return !m_strDefaultText.IsEmpty(); }
    BOOL HasCustom() const { return !m_strCustomText.IsEmpty(); }

    int m_nNumColors = 0;
    int m_nNumColumns = 0;
    int m_nNumRows = 0;
    int m_nBoxSize = 18;
    int m_nMargin = 2;
    int m_nCurrentSel = OTCP_NONE;
    int m_nChosenColorSel = OTCP_NONE;
    CString m_strDefaultText;
    CString m_strCustomText;
    CRect m_CustomTextRect;
    CRect m_DefaultTextRect;
    CRect m_WindowRect;
    CFont m_Font;
    CPalette m_Palette;
    COLORREF m_crInitialColor = 0;
    COLORREF m_crColor = 0;
    COLORREF m_crDefaultColor = 0;
    CToolTipCtrl m_ToolTip;
    HWND m_hReportWnd = nullptr;
    int m_bChildWindowVisible = 0;  // the colour dialog runs
};
