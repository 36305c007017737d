#pragma once
// Fixtures of the menu library's tests: a 32-bit surface whose pixels read
// back exactly, plain themes for the draw styles, and colour output.
#include "afxwin.h"
#include "menu/newmenu.h"
#include "menu/options.h"
#include "qvtest/msgbox.h"
#include "qvtest/syscolors.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace menutest {

inline std::string Hex(COLORREF c) {
    char b[16];
    snprintf(b, sizeof(b), "0x%06lX", static_cast<unsigned long>(c));
    return b;
}

// The class library's drawing surface, with a pixel count.
class Surface : public mfctest::Surface {
public:
    Surface(int width, int height, COLORREF fill = RGB(1, 2, 3))
        : mfctest::Surface(width, height, fill), width_(width), height_(height) {}
    // Pixels of colour c inside the rectangle.
    int Count(COLORREF c, RECT r) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += At(x, y) == c;
        return n;
    }
    int Count(COLORREF c) const { return Count(c, RECT{0, 0, width_, height_}); }

private:
    int width_, height_;
};

// Stand-ins for the system's IsThemeActive.
inline BOOL WINAPI ThemeOn() {
    return TRUE;
}
inline BOOL WINAPI ThemeOff() {
    return FALSE;
}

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

// Draws record i of the menu as the system would, with that state.
inline void DrawRecord(CNewMenu& menu, INT_PTR i, HDC dc, RECT r, UINT state = 0) {
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_MENU;
    dis.itemID = static_cast<UINT>(menu.GetRecord(i)->m_nID);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state;
    dis.hwndItem = reinterpret_cast<HWND>(menu.m_hMenu);
    dis.hDC = dc;
    dis.rcItem = r;
    dis.itemData = reinterpret_cast<ULONG_PTR>(menu.GetRecord(i));
    menu.DrawItem(&dis);
}

// Every item of the menu is owner-drawn with its record as item data, in order.
inline ::testing::AssertionResult InStep(CNewMenu& menu) {
    UINT count = menu.GetMenuItemCount();
    if (static_cast<INT_PTR>(count) != menu.GetRecordCount())
        return ::testing::AssertionFailure() << count << " items, " << menu.GetRecordCount() << " records";
    for (UINT i = 0; i < count; ++i) {
        MENUITEMINFOA mii = {};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_FTYPE | MIIM_DATA;
        ::GetMenuItemInfoA(menu, i, TRUE, &mii);
        if (!(mii.fType & MFT_OWNERDRAW))
            return ::testing::AssertionFailure()
                   << "item " << i << " is not owner-drawn (fType 0x" << std::hex << mii.fType << ")";
        if (mii.dwItemData != reinterpret_cast<ULONG_PTR>(menu.GetRecord(i)))
            return ::testing::AssertionFailure() << "item " << i << " does not carry record " << i;
    }
    return ::testing::AssertionSuccess();
}

// Records message boxes for the life of the scope.
class BoxScope : public qvtest::MessageBoxRecorder {
public:
    BoxScope() : old_(AfxSetMessageBoxProc(&qvtest::MessageBoxRecorder::Proc)) {}
    ~BoxScope() { AfxSetMessageBoxProc(old_); }

private:
    AFX_MESSAGEBOXPROC old_;
};

}  // namespace menutest
