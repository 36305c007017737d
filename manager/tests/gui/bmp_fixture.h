#pragma once
// A small picture file for the picture and splash tests.
#include <cstdint>
#include <vector>

// A 24-bit BMP file of w x h: the left half red, the right half blue.
inline std::vector<uint8_t> MakeBmp(int w, int h) {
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
            uint8_t* p = &b[54 + y * stride + x * 3];  // blue, green, red
            if (x < w / 2)
                p[2] = 0xFF;
            else
                p[0] = 0xFF;
        }
    return b;
}
