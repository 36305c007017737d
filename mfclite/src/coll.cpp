/*
 * Sets up run-time class information for the collection classes and implements a pointer map over
 * two linked structures. A doubly linked list owns the nodes in insertion order, and m_index finds
 * a node by its key. Insertion and removal must change both together, or a lookup would reach a
 * deleted node.
 */
#include <afxwin.h>

IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)
IMPLEMENT_DYNAMIC(CDWordArray, CObject)
IMPLEMENT_DYNAMIC(CStringArray, CObject)
IMPLEMENT_DYNAMIC(CObArray, CObject)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_DYNAMIC(CObList, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)

CMapPtrToPtr::CMapPtrToPtr(INT_PTR nBlockSize) {
    (void)nBlockSize;
}

CMapPtrToPtr::~CMapPtrToPtr() {
    RemoveAll();
}

BOOL CMapPtrToPtr::Lookup(void* key, void*& rValue) const {
    auto it = m_index.find(key);
    if (it == m_index.end()) return FALSE;
    rValue = it->second->value;
    return TRUE;
}

// A missing key is inserted with a null value, so a mere test for presence should use Lookup.
void*& CMapPtrToPtr::operator[](void* key) {
    auto it = m_index.find(key);
    if (it != m_index.end()) return it->second->value;
    Assoc* assoc = new Assoc{key, nullptr, m_pLast, nullptr};
    (m_pLast ? m_pLast->next : m_pFirst) = assoc;
    m_pLast = assoc;
    m_index.emplace(key, assoc);
    return assoc->value;
}

BOOL CMapPtrToPtr::RemoveKey(void* key) {
    auto it = m_index.find(key);
    if (it == m_index.end()) return FALSE;
    Assoc* assoc = it->second;
    (assoc->prev ? assoc->prev->next : m_pFirst) = assoc->next;
    (assoc->next ? assoc->next->prev : m_pLast) = assoc->prev;
    m_index.erase(it);
    delete assoc;
    return TRUE;
}

void CMapPtrToPtr::RemoveAll() {
    while (m_pFirst) {
        Assoc* next = m_pFirst->next;
        delete m_pFirst;
        m_pFirst = next;
    }
    m_pLast = nullptr;
    m_index.clear();
}

// The position must not be null. It moves on before returning, so the caller may remove the pair
// just read.
void CMapPtrToPtr::GetNextAssoc(POSITION& rNextPosition, void*& rKey, void*& rValue) const {
    const Assoc* assoc = reinterpret_cast<const Assoc*>(rNextPosition);
    rKey = assoc->key;
    rValue = assoc->value;
    rNextPosition = reinterpret_cast<POSITION>(assoc->next);
}
