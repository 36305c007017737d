#pragma once
// The COM and OLE functions the programs call, bound on their first call: a
// program starts without ole32 and oleaut32 and what they bring along, and
// loads them when a shortcut, a picture other than a plain bitmap, a picture's
// stream or a variant's conversion first asks for them. A library that cannot
// be loaded fails each call as the function itself fails when COM is missing.
#include <windows.h>
#include <objbase.h>
#include <ocidl.h>

HRESULT ComInitialize();
void ComUninitialize();
HRESULT ComCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
void ComTaskMemFree(LPVOID pv);
HRESULT ComCreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm);
HRESULT ComGetHGlobalFromStream(LPSTREAM pstm, HGLOBAL* phglobal);
// oleaut32's OleLoadPicture.
HRESULT ComLoadPicture(LPSTREAM lpstream, LONG lSize, BOOL fRunmode, REFIID riid, LPVOID* lplpvObj);
// oleaut32's strings and variants.
BSTR ComSysAllocStringLen(const OLECHAR* strIn, UINT ui);
HRESULT ComVariantChangeType(VARIANTARG* pvargDest, VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);
HRESULT ComVariantClear(VARIANTARG* pvarg);
