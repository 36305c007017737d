// The frame that a theme gives the popup-menu windows of its style: no system
// border, a wider non-client area, a one-pixel outline, a strip in menu
// colours and, where the system draws no menu shadows, a four-pixel shade.
#include "menu/menuwnd.h"
#include "menu/options.h"
#include "menu/newmenu.h"

#include "menuimpl.h"

namespace {

// The client rectangle in window coordinates.
RECT ClientInWindow(HWND hWnd) {
    RECT wr, client;
    ::GetWindowRect(hWnd, &wr);
    ::GetClientRect(hWnd, &client);
    // The client origin goes to screen coordinates and the window's corner is taken off: a client
    // origin at (103, 52) in a window at (100, 50) gives a rectangle that starts at (3, 2).
    POINT origin = {0, 0};
    ::ClientToScreen(hWnd, &origin);
    ::OffsetRect(&client, origin.x - wr.left, origin.y - wr.top);
    return client;
}

}  // namespace

// Takes the border bits out of the styles saved in the record, not out of the window's current
// ones. FALSE means that nothing was changed: no record, a menu not marked m_bOwnMenu, or a theme
// without a frame.
BOOL CNewMenuTheme::OnInitWindow(HWND hWnd) {
    MenuWindowRecord* record = FindMenuWindowRecord(hWnd);
    if (!record || !record->m_bOwnMenu || !HasFrame())
        return FALSE;
    // This bit tells OnUninitWindow that the styles were changed and have to be written back.
    record->m_dwFlags |= 2;
    ::SetWindowLongA(hWnd, GWL_STYLE, static_cast<LONG>(record->m_dwStyle & ~WS_BORDER));
    ::SetWindowLongA(hWnd, GWL_EXSTYLE,
                     static_cast<LONG>(record->m_dwExStyle & ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE)));
    return TRUE;
}

BOOL CNewMenuTheme::OnUninitWindow(HWND hWnd) {
    MenuWindowRecord* record = FindMenuWindowRecord(hWnd);
    if (!record)
        return TRUE;
    if (CNewMenu* menu = NewMenuOf(record->m_hMenu))
        menu->OnClosePopup();
    if (record->m_dwFlags & 2) {
        // The lowest flag bit adds WS_VISIBLE to the saved style. SetWindowLong can return 0
        // without having failed, so the error code is cleared before each call and looked at after
        // it.
        DWORD style = record->m_dwStyle | ((record->m_dwFlags & 1) ? WS_VISIBLE : 0);
        ::SetLastError(0);
        ::SetWindowLongA(hWnd, GWL_STYLE, static_cast<LONG>(style));
        ShowLastErrorBox();
        ::SetLastError(0);
        ::SetWindowLongA(hWnd, GWL_EXSTYLE, static_cast<LONG>(record->m_dwExStyle));
        ShowLastErrorBox();
    }
    return TRUE;
}

BOOL CNewMenuTheme::OnNcCalcSize(HWND hWnd, RECT* pRect) {
    (void)hWnd;
    if (!HasFrame() || !pRect)
        return FALSE;
    // Left and top give way by the theme's border size, right and bottom by fixed amounts: without
    // system shadows a right of 100 becomes 95 and a bottom of 80 becomes 74. The result is FALSE
    // with or without a change.
    pRect->left += m_BorderSize.cx;
    pRect->top += m_BorderSize.cy;
    if (IsDropShadowOn()) {
        pRect->right -= 2;
        pRect->bottom -= 2;
    } else {
        pRect->right -= 5;
        pRect->bottom -= 6;
    }
    return FALSE;
}

BOOL CNewMenuTheme::OnWindowPosChanging(HWND hWnd, WINDOWPOS* pPos) {
    (void)hWnd;
    if (!HasFrame() || !pPos)
        return FALSE;
    // The change is relative, so a second pass over the same WINDOWPOS would apply it again.
    // Without system shadows a 100 by 80 popup becomes 102 by 82, or 104 by 85 with popup margins;
    // with shadows and no margins it becomes 98 by 78.
    int d = IsDropShadowOn() ? -2 : 2;
    pPos->cx += d;
    pPos->cy += d;
    // The items start below the system's own margin and would lose their
    // last pixels at the bottom and right to it.
    if (GetMenuPlatform().popupMargins) {
        pPos->cx += 2;
        pPos->cy += 3;
    }
    pPos->y -= 1;
    return TRUE;
}

BOOL CNewMenuTheme::GetInnerRect(HWND hWnd, RECT* pRect) {
    if (!::GetWindowRect(hWnd, pRect))
        return FALSE;
    if (HasFrame()) {
        // Without system shadows the shade's four pixels come on top of the three: 3 + 4 = 7.
        int d = IsDropShadowOn() ? 3 : 7;
        pRect->left += 2;
        pRect->top += 2;
        pRect->right -= d;
        pRect->bottom -= d;
    }
    return TRUE;
}

BOOL CNewMenuTheme::EraseWindowBkgnd(HWND hWnd, HDC hDC) {
    RECT r;
    ::GetClientRect(hWnd, &r);
    r.left -= 2;
    // The last client column is left to the frame: FillFrame pulls its inner rectangle in by one
    // and paints it there.
    if (HasFrame())
        r.right -= 1;
    ::FillRect(hDC, &r, ::GetSysColorBrush(COLOR_MENU));
    return TRUE;
}

MenuWindowRecord* CNewMenuTheme::CaptureScreenBehind(HWND hWnd, HDC hDC) {
    MenuWindowRecord* record = FindMenuWindowRecord(hWnd);
    // One capture per record: once the popup is on the screen, a later copy would hold its own
    // pixels. Attach below also needs an object without a handle.
    if (!record || record->m_Screen.GetSafeHandle())
        return record;
    (void)hDC;
    RECT wr;
    ::GetWindowRect(hWnd, &wr);
    int w = wr.right - wr.left + 10, h = wr.bottom - wr.top + 10;
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    ::BitBlt(mem, 0, 0, w, h, screen, record->m_Point.x, record->m_Point.y, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    // From here the record owns the bitmap. It starts at m_Point, the window's corner, so
    // DrawShade can read it in window coordinates without an offset.
    record->m_Screen.Attach(bitmap);
    return record;
}

// Covers the ring between the two rectangles with four strips that do not overlap: top and bottom
// run the full width, left and right fill the height between them. The rectangles are copies, so
// the caller's inner keeps its right edge.
void CNewMenuTheme::FillFrame(HDC hDC, RECT outer, RECT inner, COLORREF color) {
    inner.right -= 1;
    HBRUSH brush = ::CreateSolidBrush(color);
    RECT strips[4] = {
        {outer.left, outer.top, outer.right, inner.top},
        {outer.left, inner.top, inner.left, inner.bottom},
        {inner.right, inner.top, outer.right, inner.bottom},
        {outer.left, inner.bottom, outer.right, outer.bottom},
    };
    for (RECT& r : strips)
        if (!::IsRectEmpty(&r))
            ::FillRect(hDC, &r, brush);
    ::DeleteObject(brush);
}

void CNewMenuTheme::DrawShade(HWND hWnd, HDC hDC, int x, int y) {
    (void)x;
    (void)y;
    MenuWindowRecord* record = FindMenuWindowRecord(hWnd);
    if (IsDropShadowOn() || !record || !record->m_Screen.GetSafeHandle())
        return;
    RECT wr;
    ::GetWindowRect(hWnd, &wr);
    int w = wr.right - wr.left, h = wr.bottom - wr.top;
    HDC mem = ::CreateCompatibleDC(hDC);
    HGDIOBJ old = ::SelectObject(mem, record->m_Screen.GetSafeHandle());
    if (GetScreenColorCount() > 256 || GetScreenColorCount() == 0) {
        // Darkens the captured background and not what hDC shows, so that painting twice gives the
        // same shade and not a deeper one.
        auto shade = [&](int px, int py, long n) {
            ::SetPixel(hDC, px, py, DarkenColor(n, ::GetPixel(mem, px, py)));
        };
        // s = 1 is the outermost column. After four rows of plain background the amount fades in:
        // for s = 4 it is 24, 48, 72 and 96, then 120 down to the last four rows, which go back
        // from 96 to 24.
        for (int s = 1; s <= 4; ++s) {
            int px = w - s;
            for (int py = 0; py < h; ++py) {
                if (py < 4)
                    ::SetPixel(hDC, px, py, ::GetPixel(mem, px, py));
                else if (py < 8)
                    shade(px, py, s * 6 * (py - 3));
                else if (py < h - 4)
                    shade(px, py, s * 30);
                else
                    shade(px, py, s * 6 * (h - py));
            }
        }
        for (int t = 1; t <= 4; ++t) {
            int py = h - t;
            for (int px = 0; px <= w - 5; ++px) {
                if (px < 4)
                    ::SetPixel(hDC, px, py, ::GetPixel(mem, px, py));
                else if (px < 8)
                    shade(px, py, t * 6 * (px - 3));
                else
                    shade(px, py, t * 30);
            }
        }
    } else {
        ::BitBlt(hDC, w - 2, 0, 2, h, mem, w - 2, 0, SRCCOPY);
        ::BitBlt(hDC, 0, h - 2, w, 2, mem, 0, h - 2, SRCCOPY);
        HBRUSH shadow = ::GetSysColorBrush(COLOR_BTNSHADOW);
        ::BitBlt(hDC, w - 4, 0, 2, 4, mem, w - 4, 0, SRCCOPY);
        ::BitBlt(hDC, 0, h - 4, 4, 2, mem, 0, h - 4, SRCCOPY);
        RECT col = {w - 4, 4, w - 2, h - 2};
        RECT row = {4, h - 4, w - 4, h - 2};
        ::FillRect(hDC, &col, shadow);
        ::FillRect(hDC, &row, shadow);
    }
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
}

namespace {

// Where a frame goes in a window of w by h: the strip's outer rectangle and
// the outline, smaller by the shade's width where the system draws none.
struct FrameGeometry {
    // For a 100 by 80 window without system shadows the outline is (0, 0)-(96, 76) and the strip's
    // outer rectangle (1, 1)-(94, 74).
    explicit FrameGeometry(HWND hWnd) : client(ClientInWindow(hWnd)), shadows(IsDropShadowOn() != FALSE) {
        RECT wr;
        ::GetWindowRect(hWnd, &wr);
        w = wr.right - wr.left;
        h = wr.bottom - wr.top;
        outer = shadows ? RECT{1, 1, w - 2, h - 2} : RECT{1, 1, w - 6, h - 6};
        outline = shadows ? RECT{0, 0, w, h} : RECT{0, 0, w - 4, h - 4};
    }
    int w, h;
    RECT client, outer, outline;
    bool shadows;
};

void Outline3d(HDC hDC, const RECT& r, COLORREF c) {
    CDC::FromHandle(hDC)->Draw3dRect(&r, c, c);
}

}  // namespace

BOOL CNewMenuTheme::DrawFrame(HWND hWnd, HDC hDC, BOOL bOutlineOnly) {
    MenuWindowRecord* record = FrameRecord(hWnd, hDC);
    if (!record)
        return FALSE;
    FrameGeometry g(hWnd);
    if (!bOutlineOnly)
        FillFrame(hDC, g.outer, g.client, GetMenuBackgroundColor());
    if (GetMenuPlatform().highContrast) {
        Outline3d(hDC, g.outline, ::GetSysColor(COLOR_BTNTEXT));
    } else {
        Outline3d(hDC, g.outline, ::GetSysColor(COLOR_HIGHLIGHT));
        if (!g.shadows)
            DrawShade(hWnd, hDC, record->m_Point.x, record->m_Point.y);
    }
    return TRUE;
}

BOOL CNewMenuTheme2::DrawFrame(HWND hWnd, HDC hDC, BOOL bOutlineOnly) {
    MenuWindowRecord* record = FrameRecord(hWnd, hDC);
    if (!record)
        return FALSE;
    FrameGeometry g(hWnd);
    COLORREF m = GetMenuBackgroundColor(record->m_hMenu);
    COLORREF window = ::GetSysColor(COLOR_WINDOW);
    COLORREF field = MixColor86(window, m);
    COLORREF column = GetScreenColorCount() <= 256 ? ::GetSysColor(COLOR_BTNFACE) : MixColor86(m, window);
    // A device with few colours can show both blends as one, and the column would vanish in the
    // field; then the unmixed colours are used. The mask drops the high byte, which is not part of
    // the RGB value.
    if ((::GetNearestColor(hDC, field) & 0xFFFFFF) == (::GetNearestColor(hDC, column) & 0xFFFFFF)) {
        field = window;
        column = m;
    }
    if (!bOutlineOnly)
        FillFrame(hDC, g.outer, g.client, field);
    if (GetMenuPlatform().highContrast) {
        Outline3d(hDC, g.outline, ::GetSysColor(COLOR_BTNTEXT));
    } else {
        // Must come before the column, which overwrites the left side of this line from row 2 down
        // to the strip's last row, 73 in a window 80 high without system shadows.
        Outline3d(hDC, g.outer, field);
        // The icon column of the flat styles runs on through the frame.
        RECT col = {1, 2, 2, 2 + (g.shadows ? g.h - 4 : g.h - 8)};
        HBRUSH brush = ::CreateSolidBrush(column);
        ::FillRect(hDC, &col, brush);
        ::DeleteObject(brush);
        Outline3d(hDC, g.outline, DarkenColor(128, m));
        if (!g.shadows)
            DrawShade(hWnd, hDC, record->m_Point.x, record->m_Point.y);
    }
    // Comes last because it paints over the outline where the popup touches its menu bar item.
    DrawMenuBarJoin(hWnd, hDC);
    return TRUE;
}

BOOL CNewMenuTheme2::EraseWindowBkgnd(HWND hWnd, HDC hDC) {
    MenuWindowRecord* record = FindMenuWindowRecord(hWnd);
    if (!record || !record->m_hMenu)
        return CNewMenuTheme::EraseWindowBkgnd(hWnd, hDC);
    RECT r;
    ::GetClientRect(hWnd, &r);
    r.left -= 2;
    if (HasFrame())
        r.right -= 1;
    HBRUSH brush = ::CreateSolidBrush(GetMenuBarColor(record->m_hMenu));
    ::FillRect(hDC, &r, brush);
    ::DeleteObject(brush);
    return TRUE;
}

void CNewMenuTheme::DrawMenuBarJoin(HWND hWnd, HDC hDC) {
    MenuWindowRecord* record = FindMenuWindowRecord(hWnd);
    CNewMenu* menu = record ? NewMenuOf(record->m_hMenu) : nullptr;
    CNewMenu* bar = menu ? NewMenuOf(menu->GetParentMenu()) : nullptr;
    // A join is drawn just for a popup opened straight from a menu bar; the parent of a deeper
    // submenu is itself a popup.
    if (!bar || bar->IsPopup())
        return;
    RECT wr;
    ::GetWindowRect(hWnd, &wr);
    ::OffsetRect(&wr, record->m_Point.x - wr.left, record->m_Point.y - wr.top);
    RECT item = bar->GetMenuBarItemRect();
    RECT strip;
    if (!::IntersectRect(&strip, &wr, &item))
        return;
    // The strip loses a pixel at both ends of its longer side; taken off a one-pixel thickness,
    // they would turn it inside out. A popup at (100, 50) and an item (100, 30)-(150, 51) share
    // (100, 50)-(150, 51), which becomes (101, 50)-(149, 51) and, in window coordinates, (1,
    // 0)-(49, 1).
    if (strip.right - strip.left >= strip.bottom - strip.top)
        ::InflateRect(&strip, -1, 0);
    else
        ::InflateRect(&strip, 0, -1);
    ::OffsetRect(&strip, -record->m_Point.x, -record->m_Point.y);
    COLORREF fill = GetScreenColorCount() <= 256
                        ? ::GetSysColor(COLOR_BTNFACE)
                        : MixColor86(GetMenuBarColor(bar->m_hMenu), ::GetSysColor(COLOR_WINDOW));
    HBRUSH brush = ::CreateSolidBrush(fill);
    ::FillRect(hDC, &strip, brush);
    ::DeleteObject(brush);
}
