#pragma once
// Reading back what a window shows, and keeping it as a screenshot.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qvtest {

// A 32-bit top-down copy of a window's pixels.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row after row

    bool Empty() const { return pixels.empty(); }
    // The pixel at (x, y) as a COLORREF, or CLR_INVALID outside the capture.
    COLORREF At(int x, int y) const;
};

// Copies a DC area into a DIB by BitBlt.
Capture CaptureDC(HDC dc, int x, int y, int width, int height);
// The whole window, frame included (BitBlt from GetWindowDC; PrintWindow draws no frame under Wine).
Capture CaptureWindow(HWND hwnd);
// The client area only.
Capture CaptureClient(HWND hwnd);

// Writes the capture as a 24-bit BMP.
bool SaveBmp(const Capture& capture, const std::string& path);
// Saves the window under the screenshot folder ($QV_SCREENSHOT_DIR, else
// "screenshots" in the current folder) as NAME.bmp; the test run turns every
// BMP there into a PNG. What the window has left to paint is painted first (by
// another thread's window, waited for). Returns the path written, or "" on failure.
std::string SaveScreenshot(HWND hwnd, const std::string& name);

}  // namespace qvtest
