#pragma once
// Maps from Windows handles to the objects that wrap them: permanent and temporary.
//
// A permanent entry is made when an object takes a handle for keeps (Attach,
// Create, SubclassWindow) and removed when it lets go (Detach, WM_NCDESTROY,
// DeleteObject). A temporary entry is made when code asks for the object of a
// handle nobody wraps (FromHandle on a foreign window, menu, DC or GDI object):
// the map makes a wrapper that holds the handle without owning it. Temporaries
// live until the clean-up point, AfxDeleteTempMaps, which the outermost message
// loop calls when it goes idle; so a FromHandle result is good for the rest of
// the current message, never longer.
//
// Maps belong to the thread that uses them, one per kind of handle; every kind
// describes its temporaries with one CHandleMapClass.
#include <windows.h>

#include <unordered_map>
#include <vector>

class CObject;

struct CHandleMapClass {
    // A new wrapper that holds h without owning it.
    CObject* (*pfnNewTemp)(HANDLE h);
    // Clears the handle(s) in a temporary wrapper (so that it frees nothing) and deletes it.
    void (*pfnDeleteTemp)(CObject* pTemp);
};

class CHandleMap {
public:
    explicit CHandleMap(const CHandleMapClass& cls) : m_class(cls) {}
    ~CHandleMap() { DeleteTemp(); }
    CHandleMap(const CHandleMap&) = delete;
    CHandleMap& operator=(const CHandleMap&) = delete;

    // The calling thread's map for that kind of handle, made on first use.
    static CHandleMap* PASCAL ForThread(const CHandleMapClass& cls);

    // The permanent object, else the temporary one, else a new temporary; NULL for NULL.
    CObject* FromHandle(HANDLE h);
    CObject* LookupPermanent(HANDLE h) const;
    CObject* LookupTemporary(HANDLE h) const;

    // Makes pObject the permanent owner of h. A temporary wrapper of the same
    // handle stops standing for it at once (it is deleted at the clean-up point).
    void SetPermanent(HANDLE h, CObject* pObject);
    // Removes the permanent entry of h, if any.
    void RemoveHandle(HANDLE h);
    // Deletes every temporary wrapper of this map.
    void DeleteTemp();

    int GetPermanentCount() const { return static_cast<int>(m_permanent.size()); }
    int GetTemporaryCount() const { return static_cast<int>(m_temporary.size()); }

private:
    const CHandleMapClass& m_class;
    std::unordered_map<HANDLE, CObject*> m_permanent;
    std::unordered_map<HANDLE, CObject*> m_temporary;
    std::vector<CObject*> m_retired;  // temporaries replaced by a permanent owner
};

// The clean-up point: deletes every temporary wrapper of the calling thread, in every map.
void AfxDeleteTempMaps();

// How many threads have state kept by the library now (handle maps, temporaries):
// each thread that used it, until it ends.
int AfxGetThreadStateCount();

// Attach and Detach of a wrapper that holds one handle, alike for every kind; `map` gives the
// calling thread's map of that kind. Attach takes h for keeps into `held`: refused for a null
// handle, while the wrapper holds one, and while another wrapper owns h, since each owner would
// free it. `shared`, when given, names the handles any number of wrappers may hold at once
// (those that nobody frees, such as stock objects); it is asked only when h has an owner.
template <typename H>
BOOL AttachToMap(CHandleMap* (*map)(), CObject* pWrapper, H& held, H h, bool (*shared)(H) = nullptr) {
    if (h == nullptr || held != nullptr) return FALSE;
    CHandleMap* pMap = map();
    if (pMap->LookupPermanent(h) != nullptr && (shared == nullptr || !shared(h))) return FALSE;
    held = h;
    pMap->SetPermanent(h, pWrapper);
    return TRUE;
}

// Detach lets go of the handle and removes its permanent entry while the entry is still the
// wrapper's: two wrappers may have taken the same handle (a stock object, say).
template <typename H>
H DetachFromMap(CHandleMap* (*map)(), CObject* pWrapper, H& held) {
    H h = held;
    if (h != nullptr) {
        CHandleMap* pMap = map();
        if (pMap->LookupPermanent(h) == pWrapper) pMap->RemoveHandle(h);
    }
    held = nullptr;
    return h;
}
