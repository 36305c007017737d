// Facts about the screen, read once.
#include "mfclite/display.h"

int AfxGetPixelsPerInchY() {
    static const int cy = [] {
        HDC dc = ::GetDC(nullptr);
        int value = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : 0;
        if (dc) ::ReleaseDC(nullptr, dc);
        // A screen DC that cannot be had leaves the usual resolution rather
        // than a zero that would turn every size into nothing.
        return value > 0 ? value : 96;
    }();
    return cy;
}
