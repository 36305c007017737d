// Document templates and the document manager.
#include <afxwin.h>

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {
    // One ID names both the menu and the accelerator table; 0 loads neither.
    if (nIDResource != 0) {
        HINSTANCE hInst = AfxGetResourceHandle();
        m_hMenuShared = ::LoadMenuA(hInst, MAKEINTRESOURCEA(nIDResource));
        m_hAccelTable = ::LoadAcceleratorsA(hInst, MAKEINTRESOURCEA(nIDResource));
    }
}

CMultiDocTemplate::~CMultiDocTemplate() {
    // Menus loaded by hand must be destroyed, while accelerator tables from resources are freed by
    // the system.
    if (m_hMenuShared) ::DestroyMenu(m_hMenuShared);
}

CDocManager::~CDocManager() {
    POSITION pos = GetFirstDocTemplatePosition();
    // The position moves on before the template is deleted.
    while (pos)
        delete GetNextDocTemplate(pos);
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate) {
    // The destructor deletes every entry, so a template listed twice would be deleted twice.
    if (pTemplate && !m_templateList.Find(pTemplate)) m_templateList.AddTail(pTemplate);
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    if (!m_pDocManager) m_pDocManager = new CDocManager;
    m_pDocManager->AddDocTemplate(pTemplate);
}
