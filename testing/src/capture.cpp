#include "qvtest/capture.h"

#include <cstdio>
#include <cstdlib>

namespace qvtest {

COLORREF Capture::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

Capture CaptureDC(HDC dc, int x, int y, int width, int height) {
    Capture out;
    if (!dc || width <= 0 || height <= 0) return out;

    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;  // top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;

    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib) return out;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, dib);
    const BOOL copied = BitBlt(mem, 0, 0, width, height, dc, x, y, SRCCOPY);
    GdiFlush();
    if (copied) {
        out.width = width;
        out.height = height;
        const uint32_t* src = static_cast<const uint32_t*>(bits);
        out.pixels.assign(src, src + static_cast<size_t>(width) * height);
        for (uint32_t& p : out.pixels) p &= 0x00FFFFFF;
    }
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(dib);
    return out;
}

Capture CaptureWindow(HWND hwnd) {
    RECT r;
    if (!GetWindowRect(hwnd, &r)) return {};
    HDC dc = GetWindowDC(hwnd);
    Capture c = CaptureDC(dc, 0, 0, r.right - r.left, r.bottom - r.top);
    ReleaseDC(hwnd, dc);
    return c;
}

Capture CaptureClient(HWND hwnd) {
    RECT r;
    if (!GetClientRect(hwnd, &r)) return {};
    HDC dc = GetDC(hwnd);
    Capture c = CaptureDC(dc, 0, 0, r.right, r.bottom);
    ReleaseDC(hwnd, dc);
    return c;
}

bool SaveBmp(const Capture& capture, const std::string& path) {
    if (capture.Empty()) return false;
    const int stride = (capture.width * 3 + 3) & ~3;
    const DWORD imageSize = static_cast<DWORD>(stride) * capture.height;

    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    fh.bfType = 0x4D42;  // "BM"
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + imageSize;
    ih.biSize = sizeof(ih);
    ih.biWidth = capture.width;
    ih.biHeight = capture.height;  // bottom-up rows below
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    ih.biCompression = BI_RGB;
    ih.biSizeImage = imageSize;

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(&fh, sizeof(fh), 1, f) == 1 && std::fwrite(&ih, sizeof(ih), 1, f) == 1;
    std::vector<unsigned char> row(stride, 0);
    for (int y = capture.height - 1; ok && y >= 0; --y) {
        for (int x = 0; x < capture.width; ++x) {
            const uint32_t p = capture.pixels[static_cast<size_t>(y) * capture.width + x];
            row[x * 3 + 0] = p & 0xFF;
            row[x * 3 + 1] = (p >> 8) & 0xFF;
            row[x * 3 + 2] = (p >> 16) & 0xFF;
        }
        ok = std::fwrite(row.data(), row.size(), 1, f) == 1;
    }
    return std::fclose(f) == 0 && ok;
}

namespace {

BOOL CALLBACK FindPendingPaint(HWND child, LPARAM lParam) {
    if (!GetUpdateRect(child, nullptr, FALSE)) return TRUE;
    *reinterpret_cast<bool*>(lParam) = true;
    return FALSE;
}

// Whether the window or one of its children has something left to paint.
bool PaintPending(HWND hwnd) {
    bool pending = GetUpdateRect(hwnd, nullptr, FALSE) != FALSE;
    if (!pending) EnumChildWindows(hwnd, FindPendingPaint, reinterpret_cast<LPARAM>(&pending));
    return pending;
}

// A window of this thread paints what it has left now. One of another thread or
// process (a message box that has just come up) paints when its thread gets to
// it: the capture waits for that, a second at the most. An update region is
// gone as soon as the painting starts, so the painting is over only once the
// window's thread takes its next message (a message sent to it comes back).
void FinishPainting(HWND hwnd) {
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) {
        RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        return;
    }
    const DWORD start = GetTickCount();
    for (DWORD waited = 0; waited < 1000; waited = GetTickCount() - start) {
        if (!PaintPending(hwnd)) {
            DWORD_PTR ignored = 0;
            SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_BLOCK, 1000 - waited, &ignored);
            if (!PaintPending(hwnd)) return;
        }
        Sleep(10);
    }
}

}  // namespace

std::string SaveScreenshot(HWND hwnd, const std::string& name) {
    FinishPainting(hwnd);
    const char* dir = std::getenv("QV_SCREENSHOT_DIR");
    std::string folder = dir && *dir ? dir : "screenshots";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string path = folder + "\\" + name + ".bmp";
    return SaveBmp(CaptureWindow(hwnd), path) ? path : std::string();
}

}  // namespace qvtest
