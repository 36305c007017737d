#pragma once
// A row whose value is a link: its window draws the text in link colours,
// shows a hand over it and opens it with the shell when clicked.
#include "afxwin.h"

#include "propgrid/OptionTreeWindowItem.h"

#define OTHL_UNDERLINE 0x100        // always underlined
#define OTHL_UNDERLINE_HOVER 0x200  // underlined while hovered
#define OTHL_USE_VISITED 0x400      // the visited colour once opened
#define OTHL_USE_HOVER 0x40000      // the hover colour while hovered

class COptionTreeHyperLinkItem : public COptionTreeWindowItem<CWnd> {
public:
    enum { kHoverTimer = 1000 };

    COptionTreeHyperLinkItem();
    ~COptionTreeHyperLinkItem() override;

    int CreateHyperlinkItem(DWORD dwOptions, LPCSTR lpszText, COLORREF crLink, COLORREF crHover,
                            COLORREF crVisited);

    void SetLinkColor(COLORREF cr) { m_crLink = cr; }
    COLORREF GetLinkColor() const { return m_crLink; }
    void SetHoverColor(COLORREF cr) { m_crHover = cr; }
    COLORREF GetHoverColor() const { return m_crHover; }
    void SetVisitedColor(COLORREF cr) { m_crVisited = cr; }
    COLORREF GetVisitedColor() const { return m_crVisited; }
    void SetLinkText(LPCSTR lpszText) { m_strText = lpszText; }
    CString GetLinkText() const { return m_strText; }
    void SetVisited(int visited) { m_bVisited = visited; }
    int GetVisited() const { return m_bVisited; }
    BOOL GetOption(DWORD dwBit) const { return (m_dwOptions & dwBit) != 0; }
    void SetOption(DWORD dwBit, int on);
    HCURSOR GetLinkCursor() const { return m_hCursor; }
    // Keeps the cursor (the item destroys it); NULL loads the hand again.
    void SetLinkCursor(HCURSOR hCursor);
    int IsHovered() const { return m_bHover; }
    CRect GetLinkRect() const { return m_rcLink; }

    void DrawValue(CDC* pDC, const RECT* valueRect) override;
    void ActivateWindow() override;
    void PlaceWindowHideInactive() override;
    void PlaceWindow() override;
    // The link stays shown: its parent's expansion shows and hides it.
    void HideWindow() override {}
    void HideOnDeselect() override {}
    void OnTreeNotify(int value) override;

protected:
    void LoadHandCursor();
    void Open();
    void Place();

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnSetFocus(CWnd* pOldWnd);

    COLORREF m_crLink = 0xFF0000;
    COLORREF m_crHover = 0xFF0000;
    COLORREF m_crVisited = 0xFF0000;
    int m_bVisited = 0;
    DWORD m_dwOptions = 0;
    CString m_strText;
    HCURSOR m_hCursor = nullptr;
    CRect m_rcLink;
    int m_bHover = 0;
    CFont m_fontUnderline;

    DECLARE_MESSAGE_MAP()
};
