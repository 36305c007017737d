#pragma once
// CWinThread, CWinApp and the application-wide Afx functions.
#include <windows.h>

// The module whose code this is (the program, or a DLL that links the library).
HINSTANCE AfxGetInstanceHandle();
// Where dialog templates, strings, icons, bitmaps and cursors are loaded from;
// the instance handle unless set otherwise.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
