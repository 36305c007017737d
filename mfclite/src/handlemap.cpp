#include "mfclite/handlemap.h"

#include "afximpl.h"
#include "mfclite/object.h"

CHandleMap* PASCAL CHandleMap::ForThread(const CHandleMapClass& cls) {
    AfxThreadState* state = AfxGetThreadState();
    for (auto& entry : state->maps)
        if (entry.first == &cls) return entry.second;
    auto* map = new CHandleMap(cls);
    state->maps.emplace_back(&cls, map);
    return map;
}

CObject* CHandleMap::FromHandle(HANDLE h) {
    if (!h) return nullptr;
    if (CObject* p = LookupPermanent(h)) return p;
    if (CObject* p = LookupTemporary(h)) return p;
    CObject* pTemp = m_class.pfnNewTemp(h);
    m_temporary[h] = pTemp;
    return pTemp;
}

CObject* CHandleMap::LookupPermanent(HANDLE h) const {
    auto it = m_permanent.find(h);
    return it == m_permanent.end() ? nullptr : it->second;
}

CObject* CHandleMap::LookupTemporary(HANDLE h) const {
    auto it = m_temporary.find(h);
    return it == m_temporary.end() ? nullptr : it->second;
}

void CHandleMap::SetPermanent(HANDLE h, CObject* pObject) {
    auto it = m_temporary.find(h);
    if (it != m_temporary.end()) {
        // Someone may still hold the temporary pointer for the rest of this
        // message, so it is deleted at the clean-up point, not here.
        m_retired.push_back(it->second);
        m_temporary.erase(it);
    }
    m_permanent[h] = pObject;
}

void CHandleMap::RemoveHandle(HANDLE h) {
    m_permanent.erase(h);
}

void CHandleMap::DeleteTemp() {
    // Move the entries out first: deleting a wrapper may look at the map again.
    std::unordered_map<HANDLE, CObject*> temporary;
    temporary.swap(m_temporary);
    std::vector<CObject*> retired;
    retired.swap(m_retired);
    for (auto& entry : temporary)
        m_class.pfnDeleteTemp(entry.second);
    for (CObject* p : retired)
        m_class.pfnDeleteTemp(p);
}

void AfxDeleteTempMaps() {
    for (auto& entry : AfxGetThreadState()->maps)
        entry.second->DeleteTemp();
}
