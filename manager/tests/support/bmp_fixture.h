#pragma once
// Small picture files for the tests: 24-bit BMPs of a few colours.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

// A 24-bit BMP file of w x h whose pixel (x, y) has colour(x, y); y counts from the bottom row.
inline std::vector<uint8_t> MakeBmp(int w, int h, const std::function<COLORREF(int, int)>& colour) {
    const int stride = (w * 3 + 3) & ~3;
    const uint32_t data = static_cast<uint32_t>(stride * h), total = 54 + data;
    std::vector<uint8_t> b(total, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, total);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    b[26] = 1;
    b[28] = 24;
    put32(34, data);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = colour(x, y);
            uint8_t* p = &b[54 + y * stride + x * 3];  // blue, green, red
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    return b;
}

// A BMP of w x h: the left half red, the right half blue.
inline std::vector<uint8_t> MakeBmp(int w, int h) {
    return MakeBmp(w, h, [w](int x, int) { return x < w / 2 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
}
