#pragma once
// The library's toolbar: it paints background, gripper, borders and buttons
// itself in the look of the current draw style, takes disabled images from a
// grey-tinted copy of its bitmap, holds child controls on separator places
// and opens popup menus under its buttons.
#include "afxext.h"
#include "menu/newmenu.h"

// The four looks of the draw styles.
enum ToolBarLook { kLookClassic, kLookFlat, kLookGradient, kLookThemed };
// The look of a draw style: 2-3 flat, 6-7 gradient, 8-9 themed, others classic.
ToolBarLook ToolBarLookOf(int nStyle);

class CNewToolBar : public CToolBar {
    DECLARE_DYNAMIC(CNewToolBar)
public:
    CNewToolBar() = default;
    ~CNewToolBar() override;

    BOOL LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCE(nIDResource)); }
    // The base's buttons, then the images (LoadImages); the base's result.
    BOOL LoadToolBar(LPCTSTR lpszResourceName) override;
    // The button images and their grey-tinted disabled copies; a mask of
    // 0xFF000000 takes the bitmap's top-left pixel.
    BOOL LoadImages(LPCTSTR lpszBitmap, COLORREF clrMask);
    BOOL SetDropDownButton(UINT nID);
    // A separator as wide as the control takes its place at nIndex (the end
    // when negative or past the buttons).
    BOOL InsertControl(int nIndex, CWnd* pControl);
    // Opens pMenu under button nID until it closes; the mouse over another
    // button closes it.
    void TrackDropDownMenu(UINT nID, CMenu* pMenu);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) override;

    // The painters, by custom-draw item state (CDIS_*; CDIS_INDETERMINATE is
    // the open menu).
    void DrawButtonFace(CDC* pDC, const RECT& rect, UINT nState, BOOL bDropDown);
    void DrawButtonContent(CDC* pDC, const RECT& rect, UINT nState, BOOL bDropDown, int nImage,
                           LPCTSTR lpszText, const RECT* pTextRect);

    int m_nDropDownIndex = -1;
    CImageList m_ImageList;
    CImageList m_DisabledImageList;
    int m_nLayoutDock = 0;

protected:
    // The look used by the button painters: themed without an active theme is flat.
    ToolBarLook ButtonLook() const;
    void EraseBar(CDC* pDC);
    // A floating bar's gradient again over each row of buttons, from left to right.
    void GradientRows(CDC* pDC, int left, int right, COLORREF first, COLORREF second, COLORREF third);
    void DrawLookGripper(CDC* pDC, const CRect& rect);
    void DrawSeparator(CDC* pDC, int nIndex, const RECT& rect, BOOL bWrapped);
    LRESULT NotifyParent(NMTBCUSTOMDRAW* pDraw, DWORD dwStage);

    afx_msg void OnNcPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();

    DECLARE_MESSAGE_MAP()

    friend LRESULT CALLBACK DropDownMsgFilter(int nCode, WPARAM wParam, LPARAM lParam);
};
