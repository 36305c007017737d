// managerart OUTDIR: draws the manager's own bitmaps and its program icon.
// managerart --logo FILE: draws the product logo of the splash (manager/data/Logo.bmp).
//   Tollvane.ico   the program and tray icon (32 x 32 and 16 x 16)
//   flags.bmp      the language flags of the language menus, 20 x 14 each, in
//                  the order of the menus' language table
//   about.bmp, format.bmp, loginout.bmp, skin.bmp, language.bmp
//                  the tray menu's 16 x 15 row icons
//   noskin.bmp     the skin chooser's picture of "No Skin": a plain window
//   popup.bmp      the disk notices' built-in background, 200 x 90; black
//                  (their transparent colour) only outside the rounded shape
//   popup_close.bmp  the notices' close button, three 11 x 11 frames:
//                  normal, hover, pressed
//   the logo       440 x 200: the flash disk emblem, the name in a stroke
//                  font, the line under it and a strip of zone colours, with
//                  4 x 4 supersampled edges
// Pure functions of (x, y) in integer arithmetic, written by hand as 24-bit
// BI_RGB BMPs (bottom-up rows padded to 4 bytes): the same bytes on every
// build machine. FF00FF is the transparent colour and appears only outside
// the shapes. Build: g++ -std=c++17 -O2 -o managerart managerart.cpp
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Rgb = uint32_t;  // 0xRRGGBB
const Rgb kKey = 0xFF00FF;

struct Image {
    int w, h;
    std::vector<Rgb> px;
    Image(int width, int height, Rgb fill = kKey) : w(width), h(height), px(width * height, fill) {}
    void Set(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[y * w + x] = c;
    }
    Rgb At(int x, int y) const { return px[y * w + x]; }
};

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool WriteBmp(const std::string& path, const Image& img) {
    const int stride = (img.w * 3 + 3) & ~3;
    const uint32_t dataSize = stride * img.h;
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, 54 + dataSize);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, img.w);
    Put32(b, img.h);
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, dataSize);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    for (int y = img.h - 1; y >= 0; --y) {
        int n = 0;
        for (int x = 0; x < img.w; ++x, n += 3) {
            Rgb c = img.At(x, y);
            b.push_back(c & 0xFF);
            b.push_back((c >> 8) & 0xFF);
            b.push_back((c >> 16) & 0xFF);
        }
        for (; n < stride; ++n)
            b.push_back(0);
    }
    return WriteFile(path, b);
}

// One icon image: 32-bit colour with an opaque alpha, and the AND mask that
// cuts out the transparent colour.
std::vector<uint8_t> IconImage(const Image& img) {
    std::vector<uint8_t> b;
    Put32(b, 40);
    Put32(b, img.w);
    Put32(b, img.h * 2);
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    for (int y = img.h - 1; y >= 0; --y)
        for (int x = 0; x < img.w; ++x) {
            Rgb c = img.At(x, y);
            bool clear = c == kKey;
            b.push_back(clear ? 0 : c & 0xFF);
            b.push_back(clear ? 0 : (c >> 8) & 0xFF);
            b.push_back(clear ? 0 : (c >> 16) & 0xFF);
            b.push_back(clear ? 0 : 0xFF);
        }
    const int maskStride = ((img.w + 31) / 32) * 4;
    for (int y = img.h - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride, 0);
        for (int x = 0; x < img.w; ++x)
            if (img.At(x, y) == kKey) row[x / 8] |= 0x80 >> (x % 8);
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

bool WriteIco(const std::string& path, const std::vector<Image>& images) {
    std::vector<std::vector<uint8_t>> data;
    for (const Image& img : images)
        data.push_back(IconImage(img));
    std::vector<uint8_t> b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(images.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        b.push_back(static_cast<uint8_t>(images[i].w));
        b.push_back(static_cast<uint8_t>(images[i].h));
        b.push_back(0);
        b.push_back(0);
        Put16(b, 1);
        Put16(b, 32);
        Put32(b, static_cast<uint32_t>(data[i].size()));
        Put32(b, offset);
        offset += static_cast<uint32_t>(data[i].size());
    }
    for (const auto& d : data)
        b.insert(b.end(), d.begin(), d.end());
    return WriteFile(path, b);
}

// Squared distance, for discs and rings.
int D2(int x, int y, int cx2, int cy2) {
    // Centres are given doubled so that even sizes have a pixel-centred middle.
    int dx = 2 * x + 1 - cx2, dy = 2 * y + 1 - cy2;
    return dx * dx + dy * dy;
}

Rgb Shade(Rgb c, int percent) {
    int r = ((c >> 16) & 0xFF) * percent / 100, g = ((c >> 8) & 0xFF) * percent / 100,
        b = (c & 0xFF) * percent / 100;
    if (r > 255) r = 255;
    if (g > 255) g = 255;
    if (b > 255) b = 255;
    return (r << 16) | (g << 8) | b;
}

// The program icon: a flash disk seen from above, blue body and a metal plug,
// with a green zone bar across it.
Image ProgramIcon(int size) {
    Image img(size, size);
    const int s = size;
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            int bodyL = s * 3 / 16, bodyR = s * 13 / 16, bodyT = s * 5 / 16, bodyB = s - 1;
            int plugL = s * 5 / 16, plugR = s * 11 / 16, plugT = 0, plugB = bodyT;
            if (x >= plugL && x < plugR && y >= plugT && y < plugB) {
                bool edge = x == plugL || x == plugR - 1 || y == plugT;
                bool hole =
                    y >= s / 16 + 1 && y < s / 16 + 1 + s / 8 &&
                    ((x - plugL) * 4 / (plugR - plugL) == 1 || (x - plugL) * 4 / (plugR - plugL) == 2);
                img.Set(x, y, edge ? 0x505860 : hole ? 0x303840 : 0xC8D0D8);
            } else if (x >= bodyL && x < bodyR && y >= bodyT && y < bodyB) {
                bool edge = x == bodyL || x == bodyR - 1 || y == bodyT || y == bodyB - 1;
                int zoneT = bodyT + (bodyB - bodyT) * 5 / 10, zoneB = bodyT + (bodyB - bodyT) * 7 / 10;
                Rgb c = Shade(0x2060C0, 80 + 40 * (x - bodyL) / (bodyR - bodyL));
                if (y >= zoneT && y < zoneB && x > bodyL + 1 && x < bodyR - 2)
                    c = x < bodyL + (bodyR - bodyL) * 6 / 10 ? 0x00C000 : 0x008080;
                img.Set(x, y, edge ? 0x102040 : c);
            }
        }
    return img;
}

// The 16 x 15 row icons.
Image AboutIcon() {
    Image img(16, 15);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x) {
            int d = D2(x, y, 16, 15);
            if (d > 14 * 14) continue;
            Rgb c = d > 12 * 12 ? 0x103080 : 0x3070D0;
            bool dot = x >= 7 && x <= 8 && y >= 3 && y <= 4;
            bool stem = x >= 7 && x <= 8 && y >= 6 && y <= 11;
            bool foot = y == 11 && x >= 6 && x <= 9;
            img.Set(x, y, dot || stem || foot ? 0xFFFFFF : c);
        }
    return img;
}

Image FormatIcon() {
    Image img(16, 15);
    for (int y = 1; y < 14; ++y)
        for (int x = 1; x < 15; ++x) {
            bool edge = x == 1 || x == 14 || y == 1 || y == 13;
            Rgb c = edge ? 0x202020 : 0x404A58;
            if (y >= 2 && y <= 6 && x >= 4 && x <= 11)
                c = (x >= 9 && x <= 10 && y >= 3 && y <= 5) ? 0x404A58 : 0xD8D8D8;
            if (y >= 9 && y <= 12 && x >= 3 && x <= 12) c = 0xF0F0F0;
            img.Set(x, y, c);
        }
    return img;
}

Image LogInOutIcon() {
    Image img(16, 15);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x) {
            // A padlock: shackle ring over a gold body.
            int d = D2(x, y, 16, 12);
            bool shackle = y < 7 && d <= 10 * 10 && d >= 6 * 6;
            bool body = y >= 6 && y <= 14 && x >= 3 && x <= 12;
            if (body) {
                bool edge = y == 6 || y == 14 || x == 3 || x == 12;
                bool hole = x >= 7 && x <= 8 && y >= 9 && y <= 11;
                img.Set(x, y, edge ? 0x705000 : hole ? 0x302000 : 0xE0B020);
            } else if (shackle) {
                img.Set(x, y, 0x808890);
            }
        }
    return img;
}

Image SkinIcon() {
    Image img(16, 15);
    const Rgb paints[] = {0xE02020, 0x20A020, 0x2040E0, 0xF0D000};
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x) {
            int d = D2(x, y, 16, 15);
            if (d > 14 * 14) continue;
            Rgb c = d > 12 * 12 ? 0x704820 : 0xD8B078;
            for (int i = 0; i < 4; ++i) {
                const int px[] = {5, 10, 11, 5}, py[] = {4, 4, 9, 9};
                if (D2(x, y, 2 * px[i], 2 * py[i]) <= 9) c = paints[i];
            }
            if (D2(x, y, 18, 20) <= 5) continue;  // the thumb hole
            img.Set(x, y, c);
        }
    return img;
}

Image LanguageIcon() {
    Image img(16, 15);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x) {
            int d = D2(x, y, 16, 15);
            if (d > 14 * 14) continue;
            Rgb c = d > 12 * 12 ? 0x104060 : 0x40A0E0;
            // Meridians and parallels.
            if (y == 7 || y == 3 || y == 11 || x == 7 || x == 8 || D2(x, y, 16, 15) / 60 == 1) c = 0x20B050;
            img.Set(x, y, c);
        }
    return img;
}

// One flag per entry of the menus' language table, each a colour scheme of
// stripes or a cross; not any country's real flag, but distinct per language.
Image Flags() {
    const int n = 31, w = 20, h = 14;
    Image img(n * w, h);
    const Rgb palette[] = {0xC81E1E, 0xFFFFFF, 0x1E3CA0, 0x1E8C3C, 0xF0C81E, 0x141414, 0x3CA0DC, 0xE0641E};
    const int np = 8;
    for (int i = 0; i < n; ++i) {
        Rgb a = palette[i % np], b = palette[(i / 4 + 3) % np], c = palette[(i / 2 + 6) % np];
        if (b == a) b = palette[(i + 4) % np];
        if (c == a || c == b) c = palette[(i + 6) % np];
        const int kind = i % 4;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Rgb col;
                bool frame = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                if (x == w - 1 || y == h - 1) {
                    // A one-pixel gap on the right and bottom keeps flags apart.
                    img.Set(i * w + x, y, kKey);
                    continue;
                }
                switch (kind) {
                    case 0:  // three horizontal stripes
                        col = y * 3 / (h - 1) == 0 ? a : y * 3 / (h - 1) == 1 ? b : c;
                        break;
                    case 1:  // three vertical stripes
                        col = x * 3 / (w - 1) == 0 ? a : x * 3 / (w - 1) == 1 ? b : c;
                        break;
                    case 2:  // a cross
                        col = (x >= 5 && x <= 7) || (y >= 5 && y <= 7) ? b : a;
                        break;
                    default:  // two stripes and a disc
                        col = D2(x, y, w - 1, h - 1) <= 30 ? c : y < (h - 1) / 2 ? a : b;
                        break;
                }
                if (frame && (x == 0 || y == 0)) col = Shade(col, 70);
                img.Set(i * w + x, y, col);
            }
    }
    return img;
}

// The skin chooser's "No Skin" picture, 200 x 120: the main window as the
// system draws it without a skin, a framed grey window under a blue caption.
Image NoSkinPicture() {
    const int w = 200, h = 120;
    Image img(w, h, 0xFFFFFF);
    const int l = 24, t = 18, r = 176, b = 102;  // the window
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) {
            Rgb c = 0xD4D0C8;
            if (y < t + 14) c = Shade(0x0A246A, 100 + 160 * (x - l) / (r - l));  // caption
            // Caption buttons, a zone bar and four command buttons.
            if (y >= t + 3 && y < t + 11 && x >= r - 12 && x < r - 3) c = 0xD4D0C8;
            if (y >= t + 22 && y < t + 36 && x >= l + 8 && x < r - 8)
                c = x < l + 70 ? 0x3CB44B : x < l + 104 ? 0x4363D8 : 0xFFFFFF;
            if (y >= t + 44 && y < t + 50 && x >= l + 8 && x < r - 8) c = x < l + 60 ? 0x0A246A : 0xFFFFFF;
            if (y >= t + 60 && y < t + 74 && (x - l - 8) % 35 < 31 && x >= l + 8 && x < r - 8) {
                const bool lit = y == t + 60 || (x - l - 8) % 35 == 0;
                const bool dark = y == t + 73 || (x - l - 8) % 35 == 30;
                c = lit ? 0xFFFFFF : dark ? 0x404040 : 0xD4D0C8;
            }
            const bool edge = x == l || x == r - 1 || y == t || y == b - 1;
            img.Set(x, y, edge ? 0x404040 : c);
        }
    // A shadow to the right and below.
    for (int y = t + 3; y < b + 3; ++y)
        for (int x = l + 3; x < r + 3; ++x)
            if (x >= r || y >= b) img.Set(x, y, 0xB8B8B8);
    return img;
}

// The notices' background: a pale blue card with a rounded dark border, a
// thin rule under the text area and a small flash disk in the corner.
Image PopupBackground() {
    const int w = 200, h = 90, r = 8;
    Image img(w, h, 0x000000);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distance from the nearest corner centre, for the rounded corners.
            const int cx = x < r ? r : x >= w - r ? w - r - 1 : x;
            const int cy = y < r ? r : y >= h - r ? h - r - 1 : y;
            const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d > r * r) continue;
            const bool edge = d > (r - 1) * (r - 1) || x == 0 || y == 0 || x == w - 1 || y == h - 1;
            // Top to bottom from F4F8FC to D6E4F2.
            const int g = y * 100 / (h - 1);
            const Rgb fill = ((0xF4 - (0xF4 - 0xD6) * g / 100) << 16) |
                             ((0xF8 - (0xF8 - 0xE4) * g / 100) << 8) | (0xFC - (0xFC - 0xF2) * g / 100);
            Rgb c = edge ? 0x1E4468 : fill;
            if (y == h - 21 && x >= 10 && x < w - 10) c = 0x9AB4D0;
            // The disk: a blue body with a grey plug, bottom left.
            if (y >= h - 15 && y < h - 7 && x >= 16 && x < 34)
                c = (y == h - 15 || y == h - 8 || x == 16 || x == 33) ? 0x102040 : 0x2060C0;
            if (y >= h - 13 && y < h - 9 && x >= 10 && x < 16) c = 0xA8B0B8;
            img.Set(x, y, c);
        }
    return img;
}

Image PopupClose() {
    // Small enough to stay clear of the body text's first line below it.
    const int n = 11;
    Image img(3 * n, n);
    const Rgb fills[] = {0xE4ECF4, 0xFFFFFF, 0xB0C4DC}, crosses[] = {0x1E4468, 0xC80000, 0x102040};
    for (int f = 0; f < 3; ++f)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const bool edge = x == 0 || y == 0 || x == n - 1 || y == n - 1;
                const bool cross = x >= 3 && x <= n - 4 && (x == y || x == n - 1 - y);
                img.Set(f * n + x, y,
                        edge                            ? 0x1E4468
                        : cross && y >= 3 && y <= n - 4 ? crosses[f]
                                                        : fills[f]);
            }
    return img;
}

// ---------------------------------------------------------------------------
// The product logo. Shapes are tested at 16 points per pixel, in eighths of a
// pixel (samples at 8x + 1, 3, 5, 7), and blended by the share that is inside.

using Inside = std::function<bool(int64_t sx, int64_t sy)>;

Rgb Mix(Rgb a, Rgb b, int n, int d) {
    auto ch = [&](int shift) {
        const int x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
        return static_cast<Rgb>((x * (d - n) + y * n + d / 2) / d) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

// Blends colour(x, y) into the pixels of the box by the shape's coverage.
void Cover(Image& img, const Inside& inside, const std::function<Rgb(int, int)>& colour, int x0, int y0,
           int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            int n = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    if (inside(8 * x + 1 + 2 * i, 8 * y + 1 + 2 * j)) ++n;
            if (n) img.Set(x, y, Mix(img.At(x, y), colour(x, y), n, 16));
        }
}

void Cover(Image& img, const Inside& inside, Rgb c, int x0, int y0, int x1, int y1) {
    Cover(
        img, inside, [c](int, int) { return c; }, x0, y0, x1, y1);
}

// A rounded rectangle, all in eighths.
Inside RoundBox(int64_t l, int64_t t, int64_t r, int64_t b, int64_t rad) {
    return [=](int64_t x, int64_t y) {
        if (x < l || x >= r || y < t || y >= b) return false;
        const int64_t cx = x < l + rad ? l + rad : x > r - rad ? r - rad : x;
        const int64_t cy = y < t + rad ? t + rad : y > b - rad ? b - rad : y;
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= rad * rad;
    };
}

// Strokes of a glyph in design units: cap height 100, x-height 70, the
// baseline at 100 and y growing downwards.
struct Segment {
    int ax, ay, bx, by;
};
// A ring of radius r around (cx, cy); keep decides which part of it is drawn,
// from the offset to the centre.
struct Arc {
    int cx, cy, r;
    std::function<bool(int64_t dx, int64_t dy)> keep;
};
struct Glyph {
    int width;
    std::vector<Segment> lines;
    std::vector<Arc> arcs;
    bool dot;  // a round dot on the baseline
};

bool All(int64_t, int64_t) {
    return true;
}

Glyph GlyphOf(char c) {
    const auto top = [](int64_t, int64_t dy) { return dy <= 0; };
    const auto bottom = [](int64_t, int64_t dy) { return dy >= 0; };
    const auto right = [](int64_t dx, int64_t) { return dx >= 0; };
    switch (c) {
        case 'T':
            return {70, {{0, 0, 70, 0}, {35, 0, 35, 100}}, {}, false};
        case 'o':
            return {70, {}, {{35, 65, 35, All}}, false};
        case 'l':
            return {0, {{0, 0, 0, 100}}, {}, false};
        case 'v':
            return {60, {{0, 30, 30, 100}, {30, 100, 60, 30}}, {}, false};
        case 'a':
            return {64, {{64, 30, 64, 100}}, {{32, 65, 32, All}}, false};
        case 'n':
            return {60, {{0, 30, 0, 100}, {60, 60, 60, 100}}, {{30, 60, 30, top}}, false};
        case 'e':
            // Open on the right below the bar.
            return {70,
                    {{0, 65, 70, 65}},
                    {{35, 65, 35,
                      [](int64_t dx, int64_t dy) { return !(dx > 0 && dy > 0 && dy * 10 < dx * 12); }}},
                    false};
        case 'D':
            return {75, {{0, 0, 0, 100}, {0, 0, 25, 0}, {0, 100, 25, 100}}, {{25, 50, 50, right}}, false};
        case 'I':
            return {0, {{0, 0, 0, 100}}, {}, false};
        case 'S':
            return {60,
                    {},
                    {{30, 27, 27, [](int64_t dx, int64_t dy) { return !(dx > 0 && 3 * dy > -dx); }},
                     {30, 73, 27, [](int64_t dx, int64_t dy) { return !(dx < 0 && 3 * dy < -dx); }}},
                    false};
        case 'K':
            return {62, {{0, 0, 0, 100}, {62, 0, 0, 62}, {22, 40, 62, 100}}, {}, false};
        case 'M':
            return {80, {{0, 100, 0, 0}, {0, 0, 40, 70}, {40, 70, 80, 0}, {80, 0, 80, 100}}, {}, false};
        case 'A':
            return {70, {{0, 100, 35, 0}, {35, 0, 70, 100}, {13, 65, 57, 65}}, {}, false};
        case 'N':
            return {65, {{0, 100, 0, 0}, {0, 0, 65, 100}, {65, 100, 65, 0}}, {}, false};
        case 'G':
            // Open on the right above the bar.
            return {100,
                    {{62, 55, 100, 55}, {100, 55, 100, 50}},
                    {{50, 50, 50,
                      [](int64_t dx, int64_t dy) { return !(dx > 0 && dy < 0 && -dy * 10 < dx * 8); }}},
                    false};
        case 'E':
            return {60, {{0, 0, 0, 100}, {0, 0, 60, 0}, {0, 50, 50, 50}, {0, 100, 60, 100}}, {}, false};
        case 'R':
            return {60,
                    {{0, 100, 0, 0}, {0, 0, 30, 0}, {0, 54, 30, 54}, {30, 54, 60, 100}},
                    {{30, 27, 27, right}},
                    false};
        case '2':
            return {60,
                    {{54, 42, 0, 100}, {0, 100, 60, 100}},
                    {{30, 28, 28,
                      [](int64_t dx, int64_t dy) { return dy <= 0 || (dx > 0 && dy * 10 < dx * 6); }}},
                    false};
        case '0':
            return {60, {{0, 30, 0, 70}, {60, 30, 60, 70}}, {{30, 30, 30, top}, {30, 70, 30, bottom}}, false};
        case '.':
            return {0, {}, {}, true};
        default:  // a space
            return {40, {}, {}, false};
    }
}

// Text in the stroke font with its cap line at top (pixels) and left edge at
// left; cap is the cap height in pixels, half the stroke width and the gap
// between letters in design units. Returns the right edge in pixels.
int DrawText(Image& img, const char* text, int left, int top, int cap, int half, int gap, Rgb colour) {
    // Design units to eighths of a pixel: u * cap * 8 / 100.
    const auto px8 = [cap](int64_t u) { return u * cap * 8 / 100; };
    std::vector<std::function<bool(int64_t, int64_t)>> parts;
    int64_t pen = half;  // the first stroke's left edge sits at left
    const int64_t w8 = px8(half);
    for (const char* p = text; *p; ++p) {
        const Glyph g = GlyphOf(*p);
        const int64_t ox = 8 * left + px8(pen), oy = 8 * top;
        for (const Segment& s : g.lines) {
            const int64_t ax = ox + px8(s.ax), ay = oy + px8(s.ay), bx = ox + px8(s.bx), by = oy + px8(s.by);
            parts.push_back([=](int64_t x, int64_t y) {
                const int64_t vx = bx - ax, vy = by - ay, px = x - ax, py = y - ay;
                const int64_t len2 = vx * vx + vy * vy, t = px * vx + py * vy;
                if (len2 == 0 || t <= 0) return px * px + py * py <= w8 * w8;
                if (t >= len2) return (x - bx) * (x - bx) + (y - by) * (y - by) <= w8 * w8;
                const int64_t cross = px * vy - py * vx;
                return cross * cross <= w8 * w8 * len2;
            });
        }
        for (const Arc& a : g.arcs) {
            const int64_t cx = ox + px8(a.cx), cy = oy + px8(a.cy), r = px8(a.r);
            const auto keep = a.keep;
            parts.push_back([=](int64_t x, int64_t y) {
                const int64_t dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
                return d2 >= (r - w8) * (r - w8) && d2 <= (r + w8) * (r + w8) && keep(dx, dy);
            });
        }
        if (g.dot) {
            const int64_t cx = ox, cy = oy + px8(100) - w8, r = w8 * 13 / 10;
            parts.push_back(
                [=](int64_t x, int64_t y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
        }
        pen += g.width + gap + 2 * half;
    }
    const int right = left + static_cast<int>(px8(pen) / 8) + 1;
    Cover(
        img,
        [&](int64_t x, int64_t y) {
            for (const auto& part : parts)
                if (part(x, y)) return true;
            return false;
        },
        colour, left - 2, top - cap / 4, right + 2, top + cap + cap / 4);
    return right;
}

Image Logo() {
    const int w = 440, h = 200;
    Image img(w, h, 0);
    // Deep blue, lighter at the top, with a soft glow behind the emblem.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb c = Mix(0x245A92, 0x0C1F3A, y, h - 1);
            const int dx = x - 84, dy = y - 96, d2 = dx * dx + dy * dy;
            if (d2 < 110 * 110) c = Mix(c, 0x3A86C0, (110 * 110 - d2) / 220, 110 * 110 / 220 * 2);
            img.Set(x, y, c);
        }

    // The emblem: a flash disk, plug up, its zones as coloured bands.
    const auto e = [](int v) { return static_cast<int64_t>(v) * 8; };
    Cover(img, RoundBox(e(60) - 8, e(34) - 8, e(108) + 8, e(70), 28), 0x0A1628, 50, 30, 120, 72);
    Cover(
        img, RoundBox(e(60), e(34), e(108), e(70), 20),
        [](int, int y) { return Mix(0xE4EAF0, 0x98A6B4, y - 34, 36); }, 50, 30, 120, 72);
    for (int hole : {68, 90})
        Cover(img, RoundBox(e(hole), e(42), e(hole + 10), e(52), 8), 0x2A3440, 60, 38, 112, 56);
    Cover(img, RoundBox(e(46) - 12, e(64) - 12, e(122) + 12, e(162) + 12, 100), 0x0A1628, 40, 58, 128, 168);
    Cover(
        img, RoundBox(e(46), e(64), e(122), e(162), 88),
        [](int x, int y) { return Mix(Mix(0xF4F8FC, 0xB4C6DA, y - 64, 98), 0x8FA8C4, x - 46, 160); }, 40, 58,
        128, 168);
    // The zone bands: the default colours of the first three zones and a free part.
    const struct {
        int l, r;
        Rgb c;
    } zones[] = {{56, 80, 0x00C040}, {80, 96, 0x009330}, {96, 106, 0x2A8C8C}, {106, 112, 0xD8E0E8}};
    for (const auto& z : zones)
        Cover(img, RoundBox(e(z.l), e(112), e(z.r), e(124), 0), z.c, 50, 108, 118, 128);
    // The activity light.
    Cover(
        img,
        [](int64_t x, int64_t y) {
            return (x - 8 * 84) * (x - 8 * 84) + (y - 8 * 144) * (y - 8 * 144) <= 30 * 30;
        },
        0x40D0F0, 76, 136, 92, 152);

    // The name, the line under it and what the program is.
    const int right = DrawText(img, "Tollvane", 152, 56, 42, 8, 12, 0xFFFFFF);
    for (int x = 152; x < right; ++x)
        for (int y = 111; y < 113; ++y)
            img.Set(x, y, Mix(0x3FB0BF, img.At(x, y), x - 152 < 120 ? 0 : x - 152 - 120, 200));
    DrawText(img, "DISK MANAGER 2.0", 153, 123, 12, 9, 42, 0xA8DCE6);

    // A strip of zone colours along the bottom edge, and a dark frame.
    const Rgb strip[] = {0x00C040, 0x009330, 0x2A8C8C, 0x3FB0BF, 0xFFAD5B};
    for (int y = h - 7; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            img.Set(x, y, strip[x * 5 / w]);
    for (int x = 0; x < w; ++x) {
        img.Set(x, 0, 0x081424);
        img.Set(x, h - 1, 0x081424);
    }
    for (int y = 0; y < h; ++y) {
        img.Set(0, y, 0x081424);
        img.Set(w - 1, y, 0x081424);
    }
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--logo") {
        if (WriteBmp(argv[2], Logo())) return 0;
        std::fprintf(stderr, "managerart: cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: managerart OUTDIR | managerart --logo FILE\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    bool ok = WriteIco(dir + "Tollvane.ico", {ProgramIcon(32), ProgramIcon(16)});
    ok = WriteBmp(dir + "flags.bmp", Flags()) && ok;
    ok = WriteBmp(dir + "about.bmp", AboutIcon()) && ok;
    ok = WriteBmp(dir + "format.bmp", FormatIcon()) && ok;
    ok = WriteBmp(dir + "loginout.bmp", LogInOutIcon()) && ok;
    ok = WriteBmp(dir + "skin.bmp", SkinIcon()) && ok;
    ok = WriteBmp(dir + "language.bmp", LanguageIcon()) && ok;
    ok = WriteBmp(dir + "noskin.bmp", NoSkinPicture()) && ok;
    ok = WriteBmp(dir + "popup.bmp", PopupBackground()) && ok;
    ok = WriteBmp(dir + "popup_close.bmp", PopupClose()) && ok;
    if (!ok) std::fprintf(stderr, "managerart: cannot write into %s\n", argv[1]);
    return ok ? 0 : 1;
}
