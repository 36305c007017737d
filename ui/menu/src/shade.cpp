// The "ShadeWindow" class: soft shadow strips beside a window.
#include "menu/newframes.h"

static const char kShadeClass[] = "ShadeWindow";

// Mixes c into every pixel of the rectangle by a weight that depends on the position. Each pixel
// is read back from hDC first, so the result depends on what is already there, and a second pass
// blends again over the first.
void DrawShade(HDC hDC, const RECT* pRect, COLORREF c) {
    const int w = pRect->right - pRect->left;
    const int h = pRect->bottom - pRect->top;
    // With 256 colours or fewer there is no blending. ExtTextOut with ETO_OPAQUE and no text just
    // fills the rectangle with the background colour.
    if (GetScreenColorCount() <= 256) {
        COLORREF old = ::SetBkColor(hDC, ::GetSysColor(COLOR_BTNSHADOW));
        ::ExtTextOutA(hDC, 0, 0, ETO_OPAQUE, pRect, nullptr, 0, nullptr);
        ::SetBkColor(hDC, old);
        return;
    }
    auto blend = [&](int x, int y, long a) {
        const int px = pRect->left + x, py = pRect->top + y;
        ::SetPixelV(hDC, px, py, BlendColor(c, ::GetPixel(hDC, px, py), a));
    };
    // The shape alone picks the strip: taller than wide is the right-hand one, anything else, a
    // square included, is the bottom one.
    if (w < h) {
        // The right-hand strip: rounded top end, then full height.
        for (int x = 0; x < 5 && x < w; ++x)
            for (int y = 0; y < h; ++y)
                blend(x, y, y < 5 ? 255 - (4 - x) * y * 10 : 80 + 40 * x);
    } else {
        for (int y = 0; y < 5 && y < h; ++y)
            for (int x = 0; x < w; ++x) {
                long a;
                // With w = 100 and y = 0 the weight falls from 255 at x = 0 to 95 at x = 4, stays
                // at 80 from 5 to 95, then climbs from 135 at 96 back to 255 at 99.
                if (x < 5)
                    a = 255 - (4 - y) * x * 10;
                else if (x <= w - 5)
                    a = 80 + 40 * y;
                else
                    a = 255 - (w - x - 1) * (4 - y) * 10;
                blend(x, y, a);
            }
    }
}

static LRESULT CALLBACK ShadeWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            LRESULT result = ::DefWindowProcA(hWnd, message, wParam, lParam);
            auto* rec =
                static_cast<ShadeCreateRecord*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
            // The record belongs to CreateShadeWindows and is read here while its CreateWindowExA
            // call is still running. Without one the window keeps its creation size.
            if (rec) {
                rec->hWnd = hWnd;
                const RECT& r = rec->rect;
                const UINT flags = SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE;
                // For an owner at (100,50)-(300,200) the bottom strip covers (105,200)-(305,205)
                // and the right one (300,55)-(305,200), so they meet at the corner without
                // overlapping. SWP_NOZORDER makes HWND_TOPMOST ignored here; WS_EX_TOPMOST sets
                // the order.
                if (rec->bBottom)
                    ::SetWindowPos(hWnd, HWND_TOPMOST, r.left + 5, r.bottom, r.right - r.left, 5, flags);
                else
                    ::SetWindowPos(hWnd, HWND_TOPMOST, r.right, r.top + 5, 5, r.bottom - r.top - 5, flags);
            }
            return result;
        }
        // The shade is mixed with the pixels under it, so a move makes the old picture wrong.
        case WM_MOVE: {
            LRESULT result = ::DefWindowProcA(hWnd, message, wParam, lParam);
            ::InvalidateRect(hWnd, nullptr, TRUE);
            return result;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(hWnd, &ps);
            RECT rc;
            ::GetClientRect(hWnd, &rc);
            DrawShade(dc, &rc, ::GetSysColor(COLOR_ACTIVECAPTION));
            ::ValidateRect(hWnd, &rc);
            ::EndPaint(hWnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            RECT rc;
            ::GetClientRect(hWnd, &rc);
            DrawShade(reinterpret_cast<HDC>(wParam), &rc, ::GetSysColor(COLOR_ACTIVECAPTION));
            ::ValidateRect(hWnd, &rc);
            return 0;
        }
        // Lets mouse input pass to the window below in the same thread.
        case WM_NCHITTEST:
            return HTTRANSPARENT;
        default:
            return ::DefWindowProcA(hWnd, message, wParam, lParam);
    }
}

BOOL RegisterShadeWindowClass() {
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ShadeWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kShadeClass;
    return AfxRegisterClass(&wc);
}

// Makes the bottom strip first and returns the handle of the right one. Both are popups owned by
// hWnd, so they are destroyed along with it.
HWND CreateShadeWindows(HWND hWnd, const RECT* pRect) {
    RegisterShadeWindowClass();
    ShadeCreateRecord rec = {};
    if (pRect)
        rec.rect = *pRect;
    else
        ::GetWindowRect(hWnd, &rec.rect);
    rec.hOwner = hWnd;
    const DWORD exStyle = WS_EX_TRANSPARENT | WS_EX_TOPMOST;
    const DWORD style = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    rec.bBottom = TRUE;
    ::CreateWindowExA(exStyle, kShadeClass, nullptr, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, hWnd, nullptr, AfxGetInstanceHandle(), &rec);
    rec.bBottom = FALSE;
    rec.hWnd = nullptr;
    return ::CreateWindowExA(exStyle, kShadeClass, nullptr, style, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, hWnd, nullptr, AfxGetInstanceHandle(), &rec);
}
