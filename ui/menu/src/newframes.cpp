// The owner-drawn-menu frame windows and the document template.
#include "menu/newframes.h"

IMPLEMENT_DYNCREATE(CNewFrameWnd, CFrameWnd)
IMPLEMENT_DYNAMIC(CNewMDIFrameWnd, CMDIFrameWnd)
IMPLEMENT_DYNCREATE(CNewMDIChildWnd, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CNewMiniFrameWnd, CMiniFrameWnd)
IMPLEMENT_DYNCREATE(CNewMiniDockFrameWnd, CMiniDockFrameWnd)
IMPLEMENT_DYNAMIC(CNewMultiDocTemplate, CMultiDocTemplate)

BOOL CNewFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                             CCreateContext* pContext) {
    // The class library's LoadFrame; its Create is ours and builds the menu bar.
    return CNewFrame<CFrameWnd>::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

BOOL CNewMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                                CCreateContext* pContext) {
    if (!CNewFrame<CMDIFrameWnd>::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext)) return FALSE;
    // The menu while no child is active.
    m_hMenuDefault = ::GetMenu(m_hWnd);
    return TRUE;
}

BOOL CNewMDIFrameWnd::ShowMenu(BOOL bShow) {
    if (bShow) {
        if (!m_hHiddenMenu) return TRUE;
        ::SetMenu(m_hWnd, m_hHiddenMenu);
        ::DrawMenuBar(m_hWnd);
        m_hHiddenMenu = nullptr;
        return FALSE;
    }
    // Hidden already: the hidden menu is the only reference to it.
    if (m_hHiddenMenu) return FALSE;
    m_hHiddenMenu = ::GetMenu(m_hWnd);
    if (!m_hHiddenMenu) return FALSE;
    ::SetMenu(m_hWnd, nullptr);
    ::DrawMenuBar(m_hWnd);
    return TRUE;
}

// Gives the items of the menu whose commands are on toolbar nID that
// toolbar's icons (the normal one of each icon's three variants).
static void LoadToolBarIcons(CNewMenu& menu, UINT nID) {
    CNewMenuIcons icons;
    if (!icons.LoadToolBar(MAKEINTRESOURCE(nID), AfxGetResourceHandle())) return;
    for (INT_PTR i = icons.m_IDs.GetSize() - 1; i >= 0; --i)
        menu.ModifyODItemImage(nullptr, icons.m_IDs[i], &icons.m_IconsList, static_cast<int>(3 * i));
}

CNewMultiDocTemplate::CNewMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass,
                                           CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass)
    : CMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_NewMenuShared(nullptr) {
    if (nIDResource != 0 && m_hMenuShared) {
        m_NewMenuShared.LoadMenu(m_hMenuShared);
        LoadToolBarIcons(m_NewMenuShared, nIDResource);
    }
}

CNewMultiDocTemplate::~CNewMultiDocTemplate() {
    if (m_hMenuShared == m_NewMenuShared.m_hMenu) m_hMenuShared = nullptr;
}
