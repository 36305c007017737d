#pragma once
// Document templates and the document manager. The programs open no
// documents here: a template keeps its run-time classes and its resources
// (shared menu and accelerators), and the manager keeps the templates.
#include "mfclite/coll.h"
#include "mfclite/wnd.h"

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    ~CDocTemplate() override = default;

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;

protected:
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                 CRuntimeClass* pViewClass)
        : m_nIDResource(nIDResource),
          m_pDocClass(pDocClass),
          m_pFrameClass(pFrameClass),
          m_pViewClass(pViewClass) {}
};

// The template of MDI documents: a non-zero id gives the menu and the
// accelerators that its frames share while one of its documents is active.
class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                      CRuntimeClass* pViewClass);
    // Destroys the shared menu (the accelerators go with the module).
    ~CMultiDocTemplate() override;

    HMENU m_hMenuShared = nullptr;
    HACCEL m_hAccelTable = nullptr;
};

// Owns the application's templates.
class CDocManager : public CObject {
public:
    CDocManager() = default;
    ~CDocManager() override;  // deletes the templates

    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const {
        return static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
    }

    CPtrList m_templateList;
};
