#pragma once
// PLACEHOLDER until the colour popup lands in main: not to be merged.
#include "afxwin.h"
#define WM_OTCOLOR_PREVIEW (WM_USER + 1001)
#define WM_OTCOLOR_CHOSEN (WM_USER + 1004)
#define WM_OTCOLOR_CANCELLED (WM_USER + 1005)
class COptionTreeColorPopup : public CWnd {
public:
    COptionTreeColorPopup(int, int, COLORREF, COLORREF, CWnd*, LPCSTR, LPCSTR) {}
};
