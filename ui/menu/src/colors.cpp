// Colour arithmetic and the colours of menus.
#include "menu/options.h"

namespace {

// The three helpers widen a channel to int, so sums and differences of channels can pass 255 or go
// below zero without wrapping.
int R(COLORREF c) { return GetRValue(c); }
int G(COLORREF c) { return GetGValue(c); }
int B(COLORREF c) { return GetBValue(c); }

// Keeps only the low eight bits of each channel, so a caller must bring its values into 0 to 255
// first.
COLORREF Rgb(int r, int g, int b) {
    return RGB(r & 0xFF, g & 0xFF, b & 0xFF);
}

// Asks the screen for the nearest colour it can show, and clears the high byte so that the result
// compares with plain RGB constants.
COLORREF ScreenNearest(COLORREF c) {
    HDC dc = ::GetDC(nullptr);
    COLORREF n = ::GetNearestColor(dc, c);
    ::ReleaseDC(nullptr, dc);
    return n & 0xFFFFFF;
}

// The colour of a menu's own background brush; FALSE when it has none that
// carries one colour.
BOOL MenuBrushColor(HMENU hMenu, COLORREF* pColor) {
    if (!hMenu)
        return FALSE;
    MENUINFO mi = {};
    mi.cbSize = sizeof(mi);
    mi.fMask = MIM_BACKGROUND;
    if (!::GetMenuInfo(hMenu, &mi) || !mi.hbrBack)
        return FALSE;
    LOGBRUSH lb;
    if (!::GetObjectA(mi.hbrBack, sizeof(lb), &lb))
        return FALSE;
    // A pattern brush reads with colour 0: only a solid brush names its colour.
    if (lb.lbStyle != BS_SOLID)
        return FALSE;
    *pColor = lb.lbColor & 0xFFFFFF;
    return TRUE;
}

// A failed query counts as not flat, which covers systems that do not know the setting.
BOOL FlatMenus() {
    BOOL flat = FALSE;
    return ::SystemParametersInfoA(SPI_GETFLATMENU, 0, &flat, 0) && flat;
}

}  // namespace

// Blue gets 55 added before all channels are scaled to 70 percent, which leaves shadows bluish. A
// blue of 45 becomes 100 and then 70, while 255 gives 217.
COLORREF DarkenShadowColor(COLORREF c) {
    return Rgb(::MulDiv(R(c), 7, 10), ::MulDiv(G(c), 7, 10), ::MulDiv(B(c) + 55, 7, 10));
}

// n is the share of 255 to take away: 0 keeps the colour, 255 gives black. With n 50 a channel of
// 255 becomes 205.
COLORREF DarkenColor(long n, COLORREF c) {
    int f = static_cast<int>(255 - n);
    return Rgb(::MulDiv(R(c), f, 255), ::MulDiv(G(c), f, 255), ::MulDiv(B(c), f, 255));
}

COLORREF MixColor86(COLORREF a, COLORREF b) {
    return Rgb(::MulDiv(86, R(a), 100) + ::MulDiv(14, R(b), 100), ::MulDiv(86, G(a), 100) + ::MulDiv(14, G(b), 100),
               ::MulDiv(86, B(a), 100) + ::MulDiv(14, B(b), 100));
}

COLORREF MixColor70(COLORREF a, COLORREF b) {
    return Rgb(::MulDiv(7, R(a), 10) + ::MulDiv(3, R(b), 10), ::MulDiv(7, G(a), 10) + ::MulDiv(3, G(b), 10),
               ::MulDiv(7, B(a), 10) + ::MulDiv(3, B(b), 10));
}

// Moves each channel towards white by n/255 of the distance left. With n 51 a channel of 100 gains
// 155 * 51 / 255 = 31 and becomes 131.
COLORREF LightenColor(long n, COLORREF c) {
    int k = static_cast<int>(n);
    return Rgb(R(c) + ::MulDiv(255 - R(c), k, 255), G(c) + ::MulDiv(255 - G(c), k, 255),
               B(c) + ::MulDiv(255 - B(c), k, 255));
}

// The cap has to come before Rgb, which would cut 200 + 100 down to 44 instead of 255.
COLORREF AddToColor(long n, COLORREF c) {
    auto add = [n](int ch) { return static_cast<int>(ch + n > 255 ? 255 : ch + n); };
    return Rgb(add(R(c)), add(G(c)), add(B(c)));
}

// w is the weight of b out of 255. The division is by 256, so results come out slightly low: with
// w 220, 240 and 255 mix to 64500 / 256 = 251. An invalid b is passed on to the caller.
COLORREF BlendColor(COLORREF a, COLORREF b, long w) {
    if (b == CLR_INVALID)
        return CLR_INVALID;
    auto mix = [w](int x, int y) { return static_cast<int>((w * y + (255 - w) * x) / 256); };
    return Rgb(mix(R(a), R(b)), mix(G(a), G(b)), mix(B(a), B(b)));
}

COLORREF GrayColor(COLORREF c) {
    int g = (R(c) + G(c) + B(c)) / 3;
    return Rgb(g, g, g);
}

// 384 is about half of the largest sum, 765, so the average channel must lie above 128.
BOOL IsLightColor(COLORREF c) {
    return R(c) + G(c) + B(c) > 384;
}

// Recolours the bitmap in place, keeping only each pixel's brightness, and returns the new top
// left pixel. The bitmap must not be selected into another DC, or it cannot be selected here.
COLORREF MakeTintedGrayBitmap(CBitmap* pBitmap, long w, COLORREF c) {
    BITMAP bm;
    if (!pBitmap || !pBitmap->GetSafeHandle() || !pBitmap->GetObject(sizeof(bm), &bm))
        return CLR_INVALID;
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, pBitmap->GetSafeHandle());
    for (int y = 0; y < bm.bmHeight; ++y) {
        for (int x = 0; x < bm.bmWidth; ++x) {
            COLORREF p = ::GetPixel(dc, x, y);
            int grey = (R(p) + G(p) + B(p)) / 3;
            // w weighs the grey against the tint: with w 110, a grey of 200 and a tint channel of
            // 100 give 36500 >> 8 = 142.
            auto tint = [&](int ch) { return static_cast<int>((w * grey + (255 - w) * ch) >> 8); };
            ::SetPixelV(dc, x, y, Rgb(tint(R(c)), tint(G(c)), tint(B(c))));
        }
    }
    COLORREF first = ::GetPixel(dc, 0, 0);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return first;
}

COLORREF GetMenuBackgroundColor(HMENU hMenu) {
    COLORREF c;
    if (MenuBrushColor(hMenu, &c))
        return c;
    if (GetOsVersionCode() == QV_OS_XP && FlatMenus())
        return ::GetSysColor(COLOR_MENUBAR);
    return ::GetSysColor(COLOR_MENU);
}

// Differs from GetMenuBackgroundColor in one case: on XP an active theme is enough to choose the
// menu bar colour, even when menus are not flat.
COLORREF GetMenuBarColor(HMENU hMenu) {
    COLORREF c;
    if (MenuBrushColor(hMenu, &c))
        return c;
    if (GetOsVersionCode() == QV_OS_XP && (FlatMenus() || IsMenuThemeActive()))
        return ::GetSysColor(COLOR_MENUBAR);
    return ::GetSysColor(COLOR_MENU);
}

COLORREF GetBarFaceColor() {
    int os = GetOsVersionCode();
    return ::GetSysColor(os == QV_OS_WIN95 || os == QV_OS_NT4 ? COLOR_MENU : COLOR_BTNFACE);
}

COLORREF GetHighlightBackColor() {
    if (GetMenuPlatform().highContrast)
        return ::GetSysColor(COLOR_HIGHLIGHT);
    // With so few colours a blend may have no close match on the screen, so the plain window
    // colour is used.
    if (GetScreenColorCount() <= 256)
        return ::GetSysColor(COLOR_WINDOW);
    return MixColor70(::GetSysColor(COLOR_WINDOW), ::GetSysColor(COLOR_HIGHLIGHT));
}

// Computes the two ends of the menu gradient; either pointer may be null. The second colour is
// derived from the first before the first is darkened for bLight FALSE, so moving that step would
// change both.
void GetMenuThemeColors(COLORREF* pFirst, COLORREF* pSecond, BOOL bLight) {
    COLORREF first, second;
    int os = GetOsVersionCode();
    if (os == QV_OS_WIN95 || os == QV_OS_NT4) {
        first = second = ::GetSysColor(COLOR_MENU);
    } else if (IsMenuThemeActive()) {
        COLORREF edge = DarkenColor(10, ::GetSysColor(COLOR_WINDOW));
        COLORREF caption = ::GetSysColor(COLOR_ACTIVECAPTION);
        HTHEME theme = nullptr;
        CWnd* main = AfxGetMainWnd();
        if (main && main->GetSafeHwnd())
            theme = QvOpenThemeData(main->GetSafeHwnd(), L"Window");
        if (theme) {
            COLORREF c = 0;
            // A failed call or a value of 1 leaves the system colour chosen above in place.
            if (QvGetThemeColor(theme, 1, 1, 3821, &c) == 0 && c != 1)
                caption = c;
            c = 0;
            if (QvGetThemeColor(theme, 1, 1, 3805, &c) == 0 && c != 1)
                edge = c;
            QvCloseThemeData(theme);
            // The three standard caption colours have tuned menu colours.
            if (caption == 0x86B8AA)
                first = 0xAADADA;
            else if (caption == 0xBEA3A4)
                first = 0xE5D7D7;
            else if (caption == 0xE55400)
                first = 0xF5C2A3;
            else
                first = ScreenNearest(MixColor70(edge, caption));
            second = bLight ? LightenColor(110, first) : LightenColor(200, first);
        } else {
            // Without a theme handle the tuned colours are picked by the finished mix instead of
            // by the caption. The match is exact, so it depends on the rounding in MixColor70 and
            // on the screen's nearest colour.
            COLORREF x = ScreenNearest(MixColor70(edge, caption));
            if (x == 0xF0C5AC)
                x = 0xF5C2A3;
            else if (x == 0xE6E6E6)
                x = 0xE5D7D7;
            else if (x == 0xCCDCD6)
                x = 0xAADADA;
            first = x;
            second = bLight ? LightenColor(100, first) : LightenColor(200, first);
        }
        if (!bLight)
            first = DarkenColor(20, first);
    } else {
        first = ::GetSysColor(COLOR_MENU);
        second = BlendColor(first, ::GetSysColor(COLOR_WINDOW), 220);
    }
    if (pFirst)
        *pFirst = first;
    if (pSecond)
        *pSecond = second;
}

COLORREF GetThemeBaseColor() {
    COLORREF first = 0;
    GetMenuThemeColors(&first, nullptr, TRUE);
    return first;
}
