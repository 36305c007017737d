#pragma once
// CNewFrame<Base> puts a window class of the class library under the menu
// library: its menu and system menu become CNewMenus, the menu messages go to
// the library, and on systems that do not hot-track owner-drawn menu bars
// (before 2000, and remote sessions) a polling timer draws the item under the
// cursor hot. CNewDialog is the dialog of that kind; CMenuStyleScope switches
// the draw style for the life of one menu.
#include "menu/newmenu.h"

// Paints one owner-drawn menu-bar item outside WM_DRAWITEM; FALSE when it
// could not (no such item, not owner-drawn).
BOOL RedrawMenuBarItem(CWnd* pFrame, CMenu* pMenuBar, int nPosition, UINT nItemState);

template <class Base>
class CNewFrame : public Base {
public:
    CNewFrame() = default;
    template <class... Args>
    explicit CNewFrame(Args... args) : Base(args...) {}
    ~CNewFrame() override = default;  // the system menu goes first, then the default menu

    using Base::Create;
    // For the frame bases: the menu bar is m_DefaultNewMenu, loaded from
    // lpszMenuName. A missing menu ends the object (PostNcDestroy) and gives
    // FALSE, so a caller must not delete it again.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = CFrameWnd::rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr) {
        if (lpszMenuName) {
            m_DefaultNewMenu.LoadMenu(lpszMenuName);
            if (!m_DefaultNewMenu.m_hMenu) {
                this->PostNcDestroy();
                return FALSE;
            }
        }
        this->m_strTitle = lpszWindowName;
        if (!this->CreateFrameEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd,
                                 m_DefaultNewMenu.m_hMenu, pContext))
            return FALSE;
        CNewMenu::ApplyMenuBackground(m_DefaultNewMenu.m_hMenu);
        return TRUE;
    }

    CNewMenu m_DefaultNewMenu;
    CNewMenu m_SystemNewMenu;
    BOOL m_bInMenuLoop = FALSE;
    UINT_PTR m_nMenuTimerId = 0;
    int m_nHotMenuItem = -1;

protected:
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMIS) {
        if (!CNewMenu::HandleMeasureItem(CWnd::GetCurrentMessage()))
            Base::OnMeasureItem(nIDCtl, lpMIS);
    }
    afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) {
        if (pMenu && pMenu->IsKindOf(RUNTIME_CLASS(CNewMenu)))
            return CNewMenu::HandleMenuChar(nChar, nFlags, pMenu);
        return Base::OnMenuChar(nChar, nFlags, pMenu);
    }
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
        Base::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
        CNewMenu::HandleInitMenuPopup(this->m_hWnd, pPopupMenu, nIndex, bSysMenu);
    }
    afx_msg void OnEnterMenuLoop(BOOL bIsTrackPopupMenu) {
        m_bInMenuLoop = TRUE;
        KillMenuTimer();
        if (m_nHotMenuItem != -1) {
            RedrawMenuBarItem(this, this->GetMenu(), m_nHotMenuItem, 0);
            m_nHotMenuItem = -1;
        }
        Base::OnEnterMenuLoop(bIsTrackPopupMenu);
    }
    afx_msg void OnExitMenuLoop(BOOL bIsTrackPopupMenu) {
        m_bInMenuLoop = FALSE;
        Base::OnExitMenuLoop(bIsTrackPopupMenu);
    }
    afx_msg void OnTimer(UINT_PTR nIDEvent) {
        Base::OnTimer(nIDEvent);
        if (nIDEvent == m_nMenuTimerId && m_nMenuTimerId != 0) {
            POINT pt;
            ::GetCursorPos(&pt);
            this->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        }
    }
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct) {
        if (Base::OnCreate(lpCreateStruct) == -1)
            return -1;
        if (m_SystemNewMenu.m_hMenu)
            ::DestroyMenu(m_SystemNewMenu.Detach());
        m_SystemNewMenu.Attach(::GetSystemMenu(this->m_hWnd, FALSE));
        return 0;
    }
    afx_msg LRESULT OnNcHitTest(CPoint point) {
        LRESULT result = Base::OnNcHitTest(point);
        // Later systems hot-track owner-drawn menu bars themselves.
        if (GetOsVersionCode() >= QV_OS_WIN2K && !GetMenuPlatform().remoteSession)
            return result;
        UINT normal, hot;
        int os = GetOsVersionCode();
        if (::IsChild(this->m_hWnd, ::GetFocus())) {
            normal = 0;
            hot = ODS_HOTLIGHT;
        } else if (os == QV_OS_WIN95 || os == QV_OS_NT4) {
            normal = hot = 0;
        } else {
            normal = ODS_INACTIVE;
            hot = ODS_HOTLIGHT | ODS_INACTIVE;
        }
        HMENU bar = ::GetMenu(this->m_hWnd);
        CMenu* menu = CMenu::FromHandlePermanent(bar);
        if (menu && !menu->IsKindOf(RUNTIME_CLASS(CNewMenu)))
            menu = nullptr;
        if (!m_bInMenuLoop && result == HTMENU && menu) {
            int item = ::MenuItemFromPoint(this->m_hWnd, bar, point);
            if (item != -1) {
                if (item != m_nHotMenuItem) {
                    RedrawMenuBarItem(this, menu, m_nHotMenuItem, normal);
                    if (!RedrawMenuBarItem(this, menu, item, hot)) {
                        m_nHotMenuItem = -1;
                        return result;
                    }
                } else {
                    // Still drawn hot: nothing to do until the system repaints it.
                    if (MenuBarRedrawMarker() != 0)
                        return result;
                    if (!RedrawMenuBarItem(this, menu, item, hot))
                        return result;
                }
                if (m_nMenuTimerId == 0)
                    m_nMenuTimerId = SetMenuTimer(this->m_hWnd, 100);
                m_nHotMenuItem = item;
                return result;
            }
        }
        if (m_nHotMenuItem != -1) {
            RedrawMenuBarItem(this, CMenu::FromHandle(bar), m_nHotMenuItem, normal);
            m_nHotMenuItem = -1;
        }
        KillMenuTimer();
        return result;
    }
    afx_msg void OnDestroy() {
        KillMenuTimer();
        Base::OnDestroy();
    }
    afx_msg void OnSysColorChange() {
        Base::OnSysColorChange();
        MenuCleanupTick();
        CNewMenu::ApplyMenuBackground(m_DefaultNewMenu.m_hMenu);
    }

    void KillMenuTimer() {
        if (m_nMenuTimerId != 0) {
            ::KillTimer(this->m_hWnd, m_nMenuTimerId);
            m_nMenuTimerId = 0;
        }
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_TEMPLATE_MESSAGE_MAP(CNewFrame, Base, Base)
ON_WM_MEASUREITEM()
ON_WM_MENUCHAR()
ON_WM_INITMENUPOPUP()
ON_WM_ENTERMENULOOP()
ON_WM_EXITMENULOOP()
ON_WM_TIMER()
ON_WM_CREATE()
ON_WM_NCHITTEST()
ON_WM_DESTROY()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

class CNewDialog : public CNewFrame<CDialog> {
    DECLARE_DYNAMIC(CNewDialog)
public:
    CNewDialog() = default;
    CNewDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd);
    CNewDialog(UINT nIDTemplate, CWnd* pParentWnd);

    BOOL OnInitDialog() override;

protected:
    // The command-update protocol of frames for the dialog's popups: items
    // below 0xF000 without a handler are greyed.
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);

    DECLARE_MESSAGE_MAP()
};

// Option flags of CMenuStyleScope's second constructor.
enum MenuStyleScopeFlags : DWORD {
    kMenuScopeDialogHandler = 1,  // new dialogs get a temporary menu handler
    kMenuScopeDialogSysMenu = 2,  // which also takes their system menu
    kMenuScopeOddStyle = 4,       // the odd style of the current pair
};

class CMenuStyleScope {
public:
    explicit CMenuStyleScope(int nStyle);
    explicit CMenuStyleScope(MenuStyleScopeFlags flags);
    ~CMenuStyleScope();
    CMenuStyleScope(const CMenuStyleScope&) = delete;
    CMenuStyleScope& operator=(const CMenuStyleScope&) = delete;

private:
    DWORD m_nSavedFlags;
    int m_nSavedStyle;
};
