#include "mfclite/olecalls.h"

#include <olectl.h>

namespace {

// The libraries, each loaded once for the program's life (a worker thread and
// the window's thread may ask at the same time).
HMODULE Ole32() {
    static const HMODULE module = ::LoadLibraryA("ole32.dll");
    return module;
}

HMODULE OleAut32() {
    static const HMODULE module = ::LoadLibraryA("oleaut32.dll");
    return module;
}

template <class Proc>
Proc Entry(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Proc>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

}  // namespace

HRESULT ComInitialize() {
    static const auto proc = Entry<decltype(&::CoInitialize)>(Ole32(), "CoInitialize");
    return proc ? proc(nullptr) : CO_E_DLLNOTFOUND;
}

void ComUninitialize() {
    static const auto proc = Entry<decltype(&::CoUninitialize)>(Ole32(), "CoUninitialize");
    if (proc) proc();
}

HRESULT ComCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                          LPVOID* ppv) {
    static const auto proc = Entry<decltype(&::CoCreateInstance)>(Ole32(), "CoCreateInstance");
    if (!proc) {
        if (ppv) *ppv = nullptr;
        return CO_E_DLLNOTFOUND;
    }
    return proc(rclsid, pUnkOuter, dwClsContext, riid, ppv);
}

void ComTaskMemFree(LPVOID pv) {
    static const auto proc = Entry<decltype(&::CoTaskMemFree)>(Ole32(), "CoTaskMemFree");
    if (proc) proc(pv);
}

HRESULT ComCreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm) {
    static const auto proc = Entry<decltype(&::CreateStreamOnHGlobal)>(Ole32(), "CreateStreamOnHGlobal");
    if (!proc) {
        if (ppstm) *ppstm = nullptr;
        return CO_E_DLLNOTFOUND;
    }
    return proc(hGlobal, fDeleteOnRelease, ppstm);
}

HRESULT ComGetHGlobalFromStream(LPSTREAM pstm, HGLOBAL* phglobal) {
    static const auto proc = Entry<decltype(&::GetHGlobalFromStream)>(Ole32(), "GetHGlobalFromStream");
    return proc ? proc(pstm, phglobal) : CO_E_DLLNOTFOUND;
}

HRESULT ComLoadPicture(LPSTREAM lpstream, LONG lSize, BOOL fRunmode, REFIID riid, LPVOID* lplpvObj) {
    static const auto proc = Entry<decltype(&::OleLoadPicture)>(OleAut32(), "OleLoadPicture");
    if (!proc) {
        if (lplpvObj) *lplpvObj = nullptr;
        return CO_E_DLLNOTFOUND;
    }
    return proc(lpstream, lSize, fRunmode, riid, lplpvObj);
}
