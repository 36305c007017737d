// The window handle map: which object stands for a window handle on this thread.
#include <afxwin.h>

#include "afximpl.h"

// ---------------------------------------------------------------------------
// Handle map

static CObject* NewTempWnd(HANDLE h) {
    CWnd* p = new CWnd;
    p->m_hWnd = static_cast<HWND>(h);
    return p;
}

static void DeleteTempWnd(CObject* p) {
    // Cleared before the delete so that the destructor finds no handle: a temporary object only
    // stands for a window and does not own it.
    static_cast<CWnd*>(p)->m_hWnd = nullptr;
    delete p;
}

static const CHandleMapClass s_wndMapClass = {NewTempWnd, DeleteTempWnd};

CHandleMap* AfxMapHWND() {
    return CHandleMap::ForThread(s_wndMapClass);
}

HWND AfxGetSafeHwnd(const CWnd* pWnd) {
    return pWnd ? pWnd->m_hWnd : nullptr;
}

CWnd* PASCAL CWnd::FromHandle(HWND hWnd) {
    return static_cast<CWnd*>(AfxMapHWND()->FromHandle(hWnd));
}

// Unlike FromHandle, this does not make a temporary object: an unknown or null handle gives null,
// which AfxWndProc and ReflectToChild use to tell that no object handles the window.
CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd) {
    return hWnd ? static_cast<CWnd*>(AfxMapHWND()->LookupPermanent(hWnd)) : nullptr;
}

void PASCAL CWnd::DeleteTempMap() {
    AfxMapHWND()->DeleteTemp();
}

BOOL CWnd::Attach(HWND hWndNew) {
    // All tests come before the first change, so a failed Attach leaves both the object and the
    // map as they were.
    if (!hWndNew || m_hWnd) return FALSE;
    CHandleMap* map = AfxMapHWND();
    if (map->LookupPermanent(hWndNew)) return FALSE;  // another object owns it
    m_hWnd = hWndNew;
    map->SetPermanent(hWndNew, this);
    return TRUE;
}

HWND CWnd::Detach() {
    return DetachFromMap(&AfxMapHWND, this, m_hWnd);
}
