#pragma once
// Control bars: the base with its bar styles and borders, the dock bar that
// holds docked (or floating) bars, and the toolbar over the common control.
#include "afxwin.h"

#include <commctrl.h>

// Bar styles (CControlBar::m_dwStyle, not window styles).
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_GRIPPER 0x00400000L
#define CBRS_FLOATING 0x0001L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_SIZE_FIXED 0x0002L
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_ALL 0x0040FFFFL

// Layout modes of CalcDynamicLayout.
#define LM_STRETCH 0x01
#define LM_HORZ 0x02
#define LM_MRUWIDTH 0x04
#define LM_HORZDOCK 0x08
#define LM_VERTDOCK 0x10
#define LM_LENGTHY 0x20
#define LM_COMMIT 0x40

// Width of the gripper that CBRS_GRIPPER adds to a docked bar.
#define AFX_CX_GRIPPER 6

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar() = default;

    DWORD m_dwStyle = 0;
    int m_cxLeftBorder = 6;
    int m_cxRightBorder = 0;
    int m_cyTopBorder = 1;
    int m_cyBottomBorder = 1;
    // The dock bar that holds the bar, or null.
    CDockBar* m_pDockBar = nullptr;
    // The object goes with its window (bars the frame makes itself).
    BOOL m_bAutoDelete = FALSE;

    void SetBorders(int cxLeft = 0, int cyTop = 0, int cxRight = 0, int cyBottom = 0);
    DWORD GetBarStyle() const { return m_dwStyle; }
    // Keeps the new style and tells the bar (OnBarStyleChange) what changed.
    void SetBarStyle(DWORD dwStyle);
    BOOL IsFloating() const { return (m_dwStyle & CBRS_FLOATING) != 0; }
    BOOL IsHorizontal() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0; }
    CFrameWnd* GetDockingFrame() const;

    // The bar's size when docked along a side (bHorz) or stretched across it.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // The size for a layout mode (LM_*); LM_COMMIT applies it.
    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode);
    virtual void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle);

    // The edges of CBRS_BORDER_*; rect shrinks by what was drawn.
    void DrawBorders(CDC* pDC, CRect& rect);
    // The grip lines of a docked bar with CBRS_GRIPPER.
    void DrawGripper(CDC* pDC, const CRect& rect);
    // Borders, background and gripper of the non-client area.
    void EraseNonClient();
    // For painting the non-client area: the window rectangle at (0, 0) and the
    // client area in the same coordinates.
    void GetNonClientRects(CRect& rectWindow, CRect& rectClient) const;
    // Shrinks a window rectangle (at 0, 0) to the client area: the border
    // widths, a pixel per CBRS_BORDER_* edge, and the gripper of a docked bar.
    void CalcInsideRect(CRect& rect, BOOL bHorz) const;

protected:
    void PostNcDestroy() override;
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnNcPaint();

    DECLARE_MESSAGE_MAP()
};

// Holds the bars docked along one side of a frame (or the one bar of a
// floating mini frame) and lays them out in a row.
class CDockBar : public CControlBar {
    DECLARE_DYNCREATE(CDockBar)
public:
    explicit CDockBar(BOOL bFloating = FALSE) : m_bFloating(bFloating) {}

    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
    using CControlBar::Create;
    // Makes pBar a child of this dock bar.
    void DockControlBar(CControlBar* pBar);
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

    BOOL m_bFloating;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnNcPaint();

    DECLARE_MESSAGE_MAP()
};

// The toolbar common control.
class CToolBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolBarCtrl)
public:
    CToolBarCtrl() = default;

    int GetButtonCount() const { return static_cast<int>(Send(TB_BUTTONCOUNT, 0, 0)); }
    BOOL GetButton(int nIndex, TBBUTTON* pButton) const {
        return static_cast<BOOL>(Send(TB_GETBUTTON, nIndex, reinterpret_cast<LPARAM>(pButton)));
    }
    int CommandToIndex(UINT nID) const { return static_cast<int>(Send(TB_COMMANDTOINDEX, nID, 0)); }
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const {
        return static_cast<BOOL>(Send(TB_GETITEMRECT, nIndex, reinterpret_cast<LPARAM>(lpRect)));
    }
    BOOL InsertButton(int nIndex, const TBBUTTON* pButton) {
        return static_cast<BOOL>(Send(TB_INSERTBUTTONA, nIndex, reinterpret_cast<LPARAM>(pButton)));
    }
    BOOL DeleteButton(int nIndex) { return static_cast<BOOL>(Send(TB_DELETEBUTTON, nIndex, 0)); }
    int GetState(UINT nID) const { return static_cast<int>(Send(TB_GETSTATE, nID, 0)); }
    BOOL SetState(UINT nID, UINT nState) {
        return static_cast<BOOL>(Send(TB_SETSTATE, nID, MAKELONG(nState, 0)));
    }
    BOOL HideButton(UINT nID, BOOL bHide = TRUE) {
        return static_cast<BOOL>(Send(TB_HIDEBUTTON, nID, MAKELONG(bHide, 0)));
    }
    DWORD SetExtendedStyle(DWORD dwExStyle) {
        return static_cast<DWORD>(Send(TB_SETEXTENDEDSTYLE, 0, dwExStyle));
    }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(Send(TB_GETEXTENDEDSTYLE, 0, 0)); }
    HIMAGELIST SetImageList(HIMAGELIST hList) {
        return reinterpret_cast<HIMAGELIST>(Send(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(hList)));
    }
    HIMAGELIST SetDisabledImageList(HIMAGELIST hList) {
        return reinterpret_cast<HIMAGELIST>(
            Send(TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(hList)));
    }
    BOOL GetColorScheme(COLORSCHEME* pScheme) const {
        return static_cast<BOOL>(Send(TB_GETCOLORSCHEME, 0, reinterpret_cast<LPARAM>(pScheme)));
    }
    void SetColorScheme(const COLORSCHEME* pScheme) {
        Send(TB_SETCOLORSCHEME, 0, reinterpret_cast<LPARAM>(pScheme));
    }
    DWORD GetButtonSize() const { return static_cast<DWORD>(Send(TB_GETBUTTONSIZE, 0, 0)); }
    int HitTest(POINT* pPoint) const {
        return static_cast<int>(Send(TB_HITTEST, 0, reinterpret_cast<LPARAM>(pPoint)));
    }

private:
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }
};

// A control bar of buttons from a toolbar resource (RT_TOOLBAR) and its bitmap.
class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    ~CToolBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT nID = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                  UINT nID = AFX_IDW_TOOLBAR);

    // The resource's button ids and sizes, and its bitmap of the same name.
    virtual BOOL LoadToolBar(LPCTSTR lpszResourceName);
    BOOL LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCE(nIDResource)); }
    BOOL LoadBitmap(LPCTSTR lpszResourceName);
    // Replaces the buttons: id 0 is a separator; null ids give nIDCount separators.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    void SetSizes(SIZE sizeButton, SIZE sizeImage);

    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
    void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
    CToolBarCtrl& GetToolBarCtrl() const;

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    // Vertical docks (LM_VERTDOCK) stack the buttons, one per row.
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;

    CSize m_sizeImage;
    CSize m_sizeButton;
    // The buttons changed: the layout is recalculated before the next use.
    BOOL m_bDelayedButtonLayout = TRUE;

protected:
    // The layout of the buttons for one orientation, by the buttons as the
    // window reports them (TB_GETBUTTON through the window procedure).
    CSize CalcLayout(BOOL bVert, BOOL bCommit);
    // The run of a committed one-button-per-row layout, as the control placed its rows.
    int MeasuredColumn(int nCount);

    HBITMAP m_hbmImageWell = nullptr;
    mutable CToolBarCtrl m_wndCtrl;  // a plain wrapper of the bar's own window
};
