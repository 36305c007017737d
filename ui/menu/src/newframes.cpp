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

CNewMultiDocTemplate::CNewMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass,
                                           CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass)
    : CMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_NewMenuShared(nullptr) {
    if (nIDResource != 0 && m_hMenuShared) {
        m_NewMenuShared.LoadMenu(m_hMenuShared);
        m_NewMenuShared.LoadToolBar(nIDResource);
    }
}

CNewMultiDocTemplate::~CNewMultiDocTemplate() {
    if (m_hMenuShared == m_NewMenuShared.m_hMenu) m_hMenuShared = nullptr;
}
