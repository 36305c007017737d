/*
 * Gives objects run-time type information and reports errors through exception classes built on
 * it. Static initialisers link class records into one list, which name lookup walks, while kind
 * tests follow the base-class pointers from an object's own record. Exceptions are thrown as heap
 * objects, and ReportError asks the exception for its text before falling back to a string
 * resource or a fixed message.
 */
#include <afxwin.h>

#include <cstring>

// The list of registered classes. Records register from static initialisers
// only, before any thread of ours runs, so the list needs no lock.
static CRuntimeClass* g_pFirstClass = nullptr;

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) {
    // New records go to the front, so if two classes share a name, FromName finds the one
    // registered last.
    pNewClass->m_pNextClass = g_pFirstClass;
    g_pFirstClass = pNewClass;
}

CObject* CRuntimeClass::CreateObject() {
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

// A class counts as derived from itself. A null base gives FALSE, as the loop stops before
// comparing null.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass)
        if (p == pBaseClass) return TRUE;
    return FALSE;
}

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCSTR lpszClassName) {
    if (!lpszClassName) return nullptr;
    // CObject's record is defined by hand without registering, so the list does not hold it.
    if (std::strcmp(lpszClassName, CObject::classCObject.m_lpszClassName) == 0) return &CObject::classCObject;
    for (CRuntimeClass* p = g_pFirstClass; p; p = p->m_pNextClass)
        if (std::strcmp(p->m_lpszClassName, lpszClassName) == 0) return p;
    return nullptr;
}

CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

BOOL CObject::IsSerializable() const {
    // 0xFFFF, as in CObject's own record, marks a class without serialization.
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}

void CObject::Serialize(CArchive&) {}

// ---------------------------------------------------------------------------
// Exceptions

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)

static BOOL CopyMessage(LPCSTR text, LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
    if (pnHelpContext) *pnHelpContext = 0;
    if (!lpszError || nMaxError == 0) return FALSE;
    // Long text is cut to fit with its terminator: a buffer of 5 receives "Out " from "Out of
    // memory.".
    lstrcpynA(lpszError, text, static_cast<int>(nMaxError));
    return TRUE;
}

BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
    if (pnHelpContext) *pnHelpContext = 0;
    if (lpszError && nMaxError) *lpszError = '\0';
    // FALSE sends ReportError to its fallback text.
    return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID) {
    char text[512] = "";
    if (!GetErrorMessage(text, sizeof(text))) {
        CString fallback;
        if (nMessageID && fallback.LoadString(nMessageID))
            lstrcpynA(text, fallback, sizeof(text));
        else
            lstrcpynA(text, "An unexpected error occurred.", sizeof(text));
    }
    return AfxMessageBox(text, nType);
}

BOOL CMemoryException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
    return CopyMessage("Out of memory.", lpszError, nMaxError, pnHelpContext);
}

BOOL CResourceException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
    return CopyMessage("A system resource could not be created or loaded.", lpszError, nMaxError,
                       pnHelpContext);
}

BOOL CNotSupportedException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
    return CopyMessage("The operation is not supported.", lpszError, nMaxError, pnHelpContext);
}

void AfxThrowMemoryException() {
    // Thrown by pointer, so the handler that finishes with the exception must delete it.
    throw new CMemoryException;
}
void AfxThrowResourceException() {
    throw new CResourceException;
}
void AfxThrowNotSupportedException() {
    throw new CNotSupportedException;
}
