#pragma once
// The popup grid of an image row: every image of the set in a cell, with
// tooltips, driven by mouse and arrow keys. It reports the selected index to
// its report window with WM_OTIMAGE_SELECT and deletes itself when closed.
#include "afxcmn.h"

#include <afxtempl.h>

class COptionTree;

// To the report window: wParam 0, lParam the selected index (-1: none).
#define WM_OTIMAGE_SELECT (WM_USER + 1001)

class COptionTreeImagePopup : public CWnd {
public:
    COptionTreeImagePopup(int x, int y, int cx, int cy, int nColumns, CImageList* pImages, COptionTree* pTree,
                          const CStringArray& texts, int nSelected, CWnd* pReport);
    // The window at (x, y); 0 when it cannot be created.
    BOOL Create(int x, int y);

    int GetSelected() const { return m_nSelected; }
    int GetColumns() const { return m_nColumns; }
    int GetRows() const { return m_nRows; }
    int GetCellCount() const { return static_cast<int>(m_cells.GetSize()); }
    CRect GetCell(int i) const { return m_cells[i]; }
    int GetToolCount() const { return m_toolTip.GetSafeHwnd() ? m_toolTip.GetToolCount() : 0; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    int ImageCount() const;
    void Layout();
    void MakeCells();
    void MakeToolTips();
    // The first image cell containing the point; the image count when none.
    int ImageAt(CPoint point, BOOL bGrowSelected) const;
    void Report();

    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnNcDestroy();
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

    CToolTipCtrl m_toolTip;
    CPoint m_ptHover;
    COptionTree* m_pTree;
    CImageList* m_pImages;
    CWnd* m_pReport;
    int m_cx, m_cy;
    int m_nColumns;
    int m_nRows = 0;
    CStringArray m_texts;
    CArray<CRect, CRect&> m_cells;
    int m_nSelected;

    DECLARE_MESSAGE_MAP()
};
