#include "SkinImage.h"

#include <vector>

bool LoadImageFile(LPCTSTR path, CBitmap& bitmap, SIZE* size) {
    if (path == nullptr || bitmap.m_hObject != nullptr) return false;
    HBITMAP loaded = static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (!loaded || !bitmap.Attach(loaded)) {
        if (loaded) ::DeleteObject(loaded);
        return false;
    }
    BITMAP bm = {};
    ::GetObjectA(loaded, sizeof(bm), &bm);
    if (size) *size = {bm.bmWidth, bm.bmHeight};
    return true;
}

HRGN CreateRegionFromBitmap(HBITMAP bitmap, COLORREF transparent, SIZE* size) {
    if (size) *size = {0, 0};
    BITMAP bm = {};
    if (!bitmap || !::GetObjectA(bitmap, sizeof(bm), &bm)) return nullptr;
    if (size) *size = {bm.bmWidth, bm.bmHeight};
    const int w = bm.bmWidth, h = bm.bmHeight;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<DWORD> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(h), pixels.data(), &bi, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    if (rows != h) return region;
    const DWORD key = (GetRValue(transparent) << 16) | (GetGValue(transparent) << 8) | GetBValue(transparent);
    for (int y = 0; y < h; ++y) {
        const DWORD* row = &pixels[static_cast<size_t>(y) * static_cast<size_t>(w)];
        for (int x = 0; x < w;) {
            while (x < w && (row[x] & 0xFFFFFF) == key)
                ++x;
            const int start = x;
            while (x < w && (row[x] & 0xFFFFFF) != key)
                ++x;
            if (x > start) {
                HRGN run = ::CreateRectRgn(start, y, x, y + 1);
                ::CombineRgn(region, region, run, RGN_OR);
                ::DeleteObject(run);
            }
        }
    }
    return region;
}
