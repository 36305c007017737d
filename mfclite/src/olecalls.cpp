/*
 * Forwards COM and OLE Automation calls to functions looked up by name at run time, so a missing
 * entry becomes an ordinary failure result. Each wrapper looks up its function on its first call
 * and keeps the result in a static local. When the entry is missing, the HRESULT wrappers return
 * CO_E_DLLNOTFOUND, the string allocator returns null and the two void wrappers do nothing.
 */
#include "mfclite/olecalls.h"

#include <olectl.h>

#include "mfclite/systemlibs.h"

HRESULT ComInitialize() {
    // A failed lookup is kept as well: later calls return the error without trying again.
    static const auto proc = LibraryEntry<decltype(&::CoInitialize)>(Ole32Library(), "CoInitialize");
    return proc ? proc(nullptr) : CO_E_DLLNOTFOUND;
}

void ComUninitialize() {
    static const auto proc = LibraryEntry<decltype(&::CoUninitialize)>(Ole32Library(), "CoUninitialize");
    if (proc) proc();
}

HRESULT ComCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                          LPVOID* ppv) {
    static const auto proc = LibraryEntry<decltype(&::CoCreateInstance)>(Ole32Library(), "CoCreateInstance");
    if (!proc) {
        // Callers may test the pointer instead of the result, so it is cleared here as
        // CoCreateInstance does on failure.
        if (ppv) *ppv = nullptr;
        return CO_E_DLLNOTFOUND;
    }
    return proc(rclsid, pUnkOuter, dwClsContext, riid, ppv);
}

void ComTaskMemFree(LPVOID pv) {
    static const auto proc = LibraryEntry<decltype(&::CoTaskMemFree)>(Ole32Library(), "CoTaskMemFree");
    if (proc) proc(pv);
}

HRESULT ComCreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm) {
    static const auto proc =
        LibraryEntry<decltype(&::CreateStreamOnHGlobal)>(Ole32Library(), "CreateStreamOnHGlobal");
    if (!proc) {
        if (ppstm) *ppstm = nullptr;
        return CO_E_DLLNOTFOUND;
    }
    return proc(hGlobal, fDeleteOnRelease, ppstm);
}

// When the entry is missing, phglobal is left unwritten, so the result must be checked before it
// is read.
HRESULT ComGetHGlobalFromStream(LPSTREAM pstm, HGLOBAL* phglobal) {
    static const auto proc =
        LibraryEntry<decltype(&::GetHGlobalFromStream)>(Ole32Library(), "GetHGlobalFromStream");
    return proc ? proc(pstm, phglobal) : CO_E_DLLNOTFOUND;
}

HRESULT ComLoadPicture(LPSTREAM lpstream, LONG lSize, BOOL fRunmode, REFIID riid, LPVOID* lplpvObj) {
    static const auto proc = LibraryEntry<decltype(&::OleLoadPicture)>(OleAut32Library(), "OleLoadPicture");
    if (!proc) {
        if (lplpvObj) *lplpvObj = nullptr;
        return CO_E_DLLNOTFOUND;
    }
    return proc(lpstream, lSize, fRunmode, riid, lplpvObj);
}

// Null can also mean that memory ran out. ui counts characters, not bytes, and a null strIn gives
// an uninitialised string of that length.
BSTR ComSysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    static const auto proc =
        LibraryEntry<decltype(&::SysAllocStringLen)>(OleAut32Library(), "SysAllocStringLen");
    return proc ? proc(strIn, ui) : nullptr;
}

HRESULT ComVariantChangeType(VARIANTARG* pvargDest, VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
    static const auto proc =
        LibraryEntry<decltype(&::VariantChangeType)>(OleAut32Library(), "VariantChangeType");
    return proc ? proc(pvargDest, pvarSrc, wFlags, vt) : CO_E_DLLNOTFOUND;
}

// On CO_E_DLLNOTFOUND the variant is unchanged and still holds its contents.
HRESULT ComVariantClear(VARIANTARG* pvarg) {
    static const auto proc = LibraryEntry<decltype(&::VariantClear)>(OleAut32Library(), "VariantClear");
    return proc ? proc(pvarg) : CO_E_DLLNOTFOUND;
}
