/*
 * Loads four system libraries on first use and keeps each handle for later calls; a failed load is
 * kept as null and not retried.
 */
#include "mfclite/systemlibs.h"

HMODULE Shell32Library() {
    static const HMODULE module = ::LoadLibraryA("shell32.dll");
    return module;
}

HMODULE ComDlg32Library() {
    static const HMODULE module = ::LoadLibraryA("comdlg32.dll");
    return module;
}

HMODULE Ole32Library() {
    static const HMODULE module = ::LoadLibraryA("ole32.dll");
    return module;
}

HMODULE OleAut32Library() {
    static const HMODULE module = ::LoadLibraryA("oleaut32.dll");
    return module;
}
