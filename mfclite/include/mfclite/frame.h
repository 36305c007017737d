#pragma once
// Frame windows: CFrameWnd (title, menu bar, accelerators, command routing,
// the layout of its control bars and dock bars), the MDI frame and child, and
// the small-caption mini frames that hold floating bars.
#include "mfclite/wnd.h"

class CControlBar;
class CDockBar;
class CDocTemplate;

// Sent to every descendant of a frame loaded without a creation context, once
// the frame exists.
#define WM_INITIALUPDATE 0x0364
// Sent by a frame to lay out its bars.
#define WM_SIZEPARENT 0x0361

// Frame styles kept with the window styles (as the class library does).
#define FWS_ADDTOTITLE 0x00008000L

// Ids of the frame's parts.
#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
#define AFX_IDW_DOCKBAR_FLOAT 0xE81F
#define AFX_IDM_FIRST_MDICHILD 0xFF00

// The registered class of frame and view windows.
#define AFX_WNDFRAMEORVIEW "AfxFrameOrView"

// What a frame passes on to the windows it creates (kept, not interpreted).
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CObject* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CWnd* m_pLastView = nullptr;
    class CFrameWnd* m_pCurrentFrame = nullptr;
};

// Registers the frame-or-view window class once; TRUE when it is there.
BOOL AfxDeferRegisterFrameClass();

// The command-update protocol over one popup of hWnd's menus: each item asks
// pTarget's update handler for its state; items below 0xF000 without any
// handler are greyed (system commands never), a sub-menu is updated under its
// first item's id and never greyed. Items that handlers remove are skipped.
void AfxUpdateMenuCommands(CCmdTarget* pTarget, HWND hWnd, CMenu* pPopupMenu);

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd() = default;
    ~CFrameWnd() override;

    // CW_USEDEFAULT for position and size.
    static const RECT rectDefault;

    // The menu named lpszMenuName (from the resource module) becomes the menu
    // bar; a missing menu ends the object through PostNcDestroy and gives FALSE.
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr,
                        LPCSTR lpszMenuName = nullptr, DWORD dwExStyle = 0,
                        CCreateContext* pContext = nullptr);
    // Title (string nIDResource up to its first newline), icon, menu and
    // accelerators of one resource id.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    // The frame class with icon nIDResource when the resource has one.
    LPCSTR GetIconWndClass(DWORD dwDefaultStyle, UINT nIDResource);

    // From the resource module; FALSE when the table is missing. A frame
    // keeps one table: a second load replaces the first.
    BOOL LoadAccelTable(LPCTSTR lpszResourceName);
    // The table that the frame's commands are bound to (null when none).
    virtual HACCEL GetDefaultAccelerator() { return m_hAccelTable; }

    // Places the frame's control bars along its edges and the pane in the rest.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    // The client area left for the pane after the bars.
    void GetPaneRect(RECT* pRect);

    // Docking: dock bars (of pDockBarClass, a CDockBar) along the sides that
    // dwDockStyle (CBRS_ALIGN_*) names.
    void EnableDocking(DWORD dwDockStyle, CRuntimeClass* pDockBarClass = nullptr);
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0);
    // Takes the bar out of its dock into a floating mini frame at point (screen).
    void FloatControlBar(CControlBar* pBar, POINT point, DWORD dwStyle = 0x2000 /* CBRS_ALIGN_TOP */);
    CDockBar* GetDockBar(UINT nDockBarID) const;
    // The mini frame class for floating bars (a CMiniDockFrameWnd).
    CRuntimeClass* m_pFloatingFrameClass = nullptr;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The frame's map, then the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    HACCEL m_hAccelTable = nullptr;
    UINT m_nIDHelp = 0;
    CString m_strTitle;
    HMENU m_hMenuDefault = nullptr;

protected:
    // CreateEx for frames: the default rectangle (CW_USEDEFAULT) as such,
    // hMenu as the menu bar, pContext as the creation parameter.
    BOOL CreateFrameEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                       const RECT& rect, CWnd* pParentWnd, HMENU hMenu, CCreateContext* pContext);
    // Makes the windows inside the frame (the MDI client for MDI frames).
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    // Frames live on the heap: the object goes with its window.
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    // The command-update protocol: each item asks its handler for its state;
    // items without a handler are greyed.
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    CDockBar* m_pDockBars[4] = {};
};

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    CMDIFrameWnd() = default;

    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    // The active MDI child, or null.
    class CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The active child first, then the frame.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The MDI frame's default is the frame procedure, which drives the client.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    HWND m_hWndMDIClient = nullptr;

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    CMDIChildWnd() = default;

    // Made through the MDI client of pParentWnd (the active frame's when null).
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CMDIFrameWnd* pParentWnd = nullptr,
                        CCreateContext* pContext = nullptr);
    CMDIFrameWnd* GetMDIFrame() const;
    void MDIDestroy();

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A popup frame with a small caption (a tool window).
class CMiniFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMiniFrameWnd)
public:
    CMiniFrameWnd() = default;

    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd = nullptr, UINT nID = 0);

protected:
    afx_msg LRESULT OnNcHitTest(CPoint point);

    DECLARE_MESSAGE_MAP()
};

// The mini frame of a floating control bar: it holds one floating dock bar.
class CMiniDockFrameWnd : public CMiniFrameWnd {
    DECLARE_DYNCREATE(CMiniDockFrameWnd)
public:
    CMiniDockFrameWnd() = default;

    virtual BOOL Create(CWnd* pParent, DWORD dwBarStyle);
    using CMiniFrameWnd::Create;
    // Sizes the frame around its dock bar.
    void RecalcLayout(BOOL bNotify = TRUE) override;

    // Made by Create; it deletes itself with its window.
    CDockBar* m_pDockBar = nullptr;

protected:
    afx_msg void OnClose();

    DECLARE_MESSAGE_MAP()
};
