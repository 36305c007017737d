// The DLL's entry point does nothing: the library sets itself up in Qv02_InitLibrary or on
// the first call of any export, never under the loader lock, so the static library that
// the log-in program links behaves the same as the DLL.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
