#pragma once
// COptionTreeList: the window of COptionTree in which the rows are painted and
// the user works (selection, activation, expand boxes, divider, wheel, keys).
// It is the parent of every item's value window.
#include <afxwin.h>

class COptionTree;

class COptionTreeList : public CWnd {
public:
    COptionTreeList() = default;
    ~COptionTreeList() override;

    BOOL Create(DWORD dwStyle, RECT rcRect, CWnd* pParentWnd, UINT nID);
    void SetTree(COptionTree* tree) { m_pTree = tree; }
    // Range = total height of the rows, page = client height + 1; keeps the
    // scroll offset inside the new range.
    void UpdateScrollBars();
    // Scrolls by a scroll-bar code; SB_THUMBTRACK goes to nPosition (clamped).
    void OnVScroll(int nCode, int nPosition);
    // Drops the focus (with a null OTN_FOCUS_CHANGED) when the focused row is no longer shown.
    void ClearFocusIfHidden();
    // The drag position while the divider is dragged, else -1.
    int GetDragPosition() const { return m_bDragging ? m_nDragPos : -1; }

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSizing(UINT nSide, LPRECT lpRect);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    DECLARE_MESSAGE_MAP()

private:
    BOOL InputAllowed() const;
    void RepaintNow();
    void ActivateFocused();
    void ToggleExpand(class COptionTreeItem* item);
    void AutoSizeColumn();
    static HCURSOR LoadHandCursor();

    COptionTree* m_pTree = nullptr;
    int m_bDragging = 0;
    HCURSOR m_hDividerCursor = nullptr;
    HCURSOR m_hHandCursor = nullptr;  // our own copy
    int m_nDragPos = -1;
};
