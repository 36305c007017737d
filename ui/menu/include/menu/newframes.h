#pragma once
// The owner-drawn-menu frame windows, the document template whose shared menu
// is a CNewMenu, the dock bar painted with the menu style's brush, and the
// soft shade beside a window.
#include "afxext.h"
#include "menu/newframe.h"

class CNewFrameWnd : public CNewFrame<CFrameWnd> {
    DECLARE_DYNCREATE(CNewFrameWnd)
public:
    CNewFrameWnd() = default;
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
};

class CNewMDIFrameWnd : public CNewFrame<CMDIFrameWnd> {
    DECLARE_DYNAMIC(CNewMDIFrameWnd)
public:
    CNewMDIFrameWnd() = default;
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    // FALSE hides the menu bar (TRUE when one was hidden; while a menu is
    // hidden, hiding again gives FALSE and keeps it); TRUE puts it back (FALSE
    // when it did, TRUE when nothing was hidden).
    BOOL ShowMenu(BOOL bShow);

    HMENU m_hHiddenMenu = nullptr;
};

class CNewMDIChildWnd : public CNewFrame<CMDIChildWnd> {
    DECLARE_DYNCREATE(CNewMDIChildWnd)
public:
    CNewMDIChildWnd() = default;
};

class CNewMiniFrameWnd : public CNewFrame<CMiniFrameWnd> {
    DECLARE_DYNCREATE(CNewMiniFrameWnd)
public:
    CNewMiniFrameWnd() = default;
};

class CNewMiniDockFrameWnd : public CNewFrame<CMiniDockFrameWnd> {
    DECLARE_DYNCREATE(CNewMiniDockFrameWnd)
public:
    CNewMiniDockFrameWnd() = default;
};

class CNewMultiDocTemplate : public CMultiDocTemplate {
    DECLARE_DYNAMIC(CNewMultiDocTemplate)
public:
    CNewMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                         CRuntimeClass* pViewClass);
    // The shared menu is destroyed once, by the member.
    ~CNewMultiDocTemplate() override;

    CNewMenu m_NewMenuShared;
};

// Erases with the current style's brush, lined up across the bars of one
// parent; styles without a brush erase as a plain dock bar.
class CNewDockBar : public CDockBar {
    DECLARE_DYNCREATE(CNewDockBar)
public:
    CNewDockBar() = default;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnNcPaint();

    DECLARE_MESSAGE_MAP()
};

// The creation parameter of a shade window.
struct ShadeCreateRecord {
    RECT rect;     // the shaded window, screen coordinates
    HWND hOwner;   // the shaded window
    BOOL bBottom;  // 1 the strip below, 0 the strip at the right
    HWND hWnd;     // the strip, once created
};

BOOL RegisterShadeWindowClass();
// Two top-most, click-through strips owned by hWnd along its bottom and right
// edges (of *pRect, else of its window rectangle); returns the right one.
HWND CreateShadeWindows(HWND hWnd, const RECT* pRect = nullptr);
// Darkens the pixels of pRect towards colour c, strongest next to the shaded
// window, with rounded ends; a flat COLOR_BTNSHADOW strip on 256 colours or fewer.
void DrawShade(HDC hDC, const RECT* pRect, COLORREF c);
