#pragma once
// Drawing fixtures shared by the class-library tests: a 32-bit memory DC whose
// pixels read back exactly, and distinct system colours for the duration of a
// test (the default theme would otherwise hide which colour was chosen).
#include "afxwin.h"
#include "qvtest/syscolors.h"

#include <utility>
#include <vector>

namespace mfctest {

// A surface's fill unless a test names another.
const COLORREF kBack = RGB(1, 2, 3);
// Two 16 x 16 images on magenta (gdi_test.rc).
const UINT kStripId = 12701;

class Surface {
public:
    Surface(int width, int height, COLORREF fill = kBack) {
        dc.CreateCompatibleDC(nullptr);
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap.Attach(::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        old_ = ::SelectObject(dc, bitmap);
        dc.FillSolidRect(0, 0, width, height, fill);
    }
    ~Surface() { ::SelectObject(dc, old_); }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }

    CDC dc;
    CBitmap bitmap;

private:
    HGDIOBJ old_;
};

using qvtest::SysColors;

}  // namespace mfctest
