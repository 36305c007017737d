// CFrameWnd.
#include "afxwin.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

CFrameWnd::~CFrameWnd() {
    // Tables loaded from resources are freed with the module; nothing to destroy.
    m_hAccelTable = nullptr;
}

BOOL CFrameWnd::LoadAccelTable(LPCTSTR lpszResourceName) {
    HACCEL table = ::LoadAcceleratorsA(AfxGetResourceHandle(), lpszResourceName);
    if (!table)
        return FALSE;
    m_hAccelTable = table;
    return TRUE;
}
