#pragma once
// Fixtures of the menu library's tests: a 32-bit surface whose pixels read
// back exactly, plain themes for the draw styles, and colour output.
#include "afxwin.h"
#include "menu/options.h"
#include "qvtest/msgbox.h"
#include "qvtest/syscolors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace menutest {

inline std::string Hex(COLORREF c) {
    char b[16];
    snprintf(b, sizeof(b), "0x%06lX", static_cast<unsigned long>(c));
    return b;
}

class Surface {
public:
    Surface(int width, int height, COLORREF fill = RGB(1, 2, 3)) : width_(width), height_(height) {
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
    COLORREF At(int x, int y) const { return ::GetPixel(dc.GetSafeHdc(), x, y); }
    // Pixels of colour c inside the rectangle.
    int Count(COLORREF c, RECT r) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += At(x, y) == c;
        return n;
    }
    int Count(COLORREF c) const { return Count(c, RECT{0, 0, width_, height_}); }

    CDC dc;
    CBitmap bitmap;

private:
    int width_, height_;
    HGDIOBJ old_;
};

// Every style 0-9 has a theme (plain records where the library has none),
// and the current theme is put back afterwards.
class StyleScope {
public:
    StyleScope() : saved_(GetCurrentMenuTheme()) {
        for (int s = 0; s < 10; ++s) {
            if (!FindMenuTheme(s)) {
                auto* theme = new CNewMenuTheme(s, nullptr, nullptr, nullptr, s % 2 == 0);
                RegisterMenuTheme(theme);
                added_.push_back(s);
            }
        }
    }
    ~StyleScope() {
        SetCurrentMenuTheme(saved_);
        for (int s : added_)
            delete UnregisterMenuTheme(s);
    }
    // Makes style s current whatever the Wine rule says.
    void Use(int s) { SetCurrentMenuTheme(FindMenuTheme(s)); }

private:
    CNewMenuTheme* saved_;
    std::vector<int> added_;
};

// Records message boxes for the life of the scope.
class BoxScope : public qvtest::MessageBoxRecorder {
public:
    BoxScope() : old_(AfxSetMessageBoxProc(&qvtest::MessageBoxRecorder::Proc)) {}
    ~BoxScope() { AfxSetMessageBoxProc(old_); }

private:
    AFX_MESSAGEBOXPROC old_;
};

}  // namespace menutest
