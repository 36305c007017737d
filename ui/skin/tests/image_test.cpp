// Regions made from bitmaps, image files into bitmaps, and parts of bitmaps.
#include <cstring>

#include <skin/SkinImage.h>
#include "skin_fixture.h"

namespace {

using namespace skintest;

// A DIB section of the given depth whose pixels come from a picture of
// characters: '.' is the key colour, anything else opaque.
struct Fixture {
    int bits;
    const char* name;
    std::vector<std::string> rows;
    // Matters at 16 bits only: true makes a plain BI_RGB bitmap, which means 5-5-5, and false adds
    // masks for 5-6-5.
    bool rgb555 = false;
};

// Opaque and transparent pixels in turn, w x h: w * h / 2 one-pixel rectangles.
Fixture Checkerboard(int bits, int w, int h) {
    Fixture f{bits, "checkerboard", {}};
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x)
            row += ((x + y) % 2) ? '#' : '.';
        f.rows.push_back(row);
    }
    return f;
}

// The width is taken from the first row, so a picture needs at least one row and all rows must be
// equally long. The caller owns the bitmap and deletes it.
HBITMAP MakeDib(const Fixture& f) {
    const int height = static_cast<int>(f.rows.size());
    const int width = static_cast<int>(f.rows[0].size());
    // Header and table lie together as BITMAPINFO expects. 256 entries are room for the largest
    // palette and also for the three colour masks at 16 bits.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[256];
    } info = {};
    info.h.biSize = sizeof(info.h);
    info.h.biWidth = width;
    info.h.biHeight = height;  // bottom-up, as files are
    info.h.biPlanes = 1;
    info.h.biBitCount = static_cast<WORD>(f.bits);
    info.h.biCompression = BI_RGB;
    const COLORREF opaque = RGB(10, 120, 30);
    if (f.bits <= 8) {
        // Two palette entries hold the key: both must count as transparent.
        info.colors[0] = {10, 120, 30, 0};    // opaque (B, G, R)
        info.colors[1] = {255, 0, 255, 0};    // key
        info.colors[2] = {255, 0, 255, 0};    // key again
        info.colors[3] = {200, 200, 200, 0};  // opaque
        // At 1 bit only entries 0 and 1 exist, so the second key entry comes into play at 4 and 8
        // bits alone.
        info.h.biClrUsed = f.bits == 1 ? 2 : (f.bits == 4 ? 16 : 256);
    }
    if (f.bits == 16 && !f.rgb555) {
        info.h.biCompression = BI_BITFIELDS;
        // With BI_BITFIELDS the three DWORDs after the header are the red, green and blue masks,
        // in the place where a palette would be.
        DWORD* masks = reinterpret_cast<DWORD*>(info.colors);
        masks[0] = 0xF800;
        masks[1] = 0x07E0;
        masks[2] = 0x001F;
    }
    void* pv = nullptr;
    HBITMAP dib =
        ::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &pv, nullptr, 0);
    // Rows are padded to whole DWORDs. At 24 bits, width 3 uses 9 bytes of a 12-byte row, while
    // width 4 fills its 12 bytes exactly.
    const int stride = ((width * f.bits + 31) / 32) * 4;
    BYTE* bits = static_cast<BYTE*>(pv);
    for (int y = 0; y < height; ++y) {
        // The picture's top row goes last in memory, because a positive biHeight means bottom-up.
        BYTE* row = bits + static_cast<size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const char ch = f.rows[y][x];
            const bool key = ch == '.';
            switch (f.bits) {
                case 1:
                    // The leftmost pixel is the highest bit: x = 0 sets 0x80 in the first byte and
                    // x = 8 sets 0x80 in the next. Opaque pixels stay 0, which is entry 0.
                    if (key) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));  // entry 1
                    break;
                case 4: {
                    // Key pixels take entry 1 at even x and entry 2 at odd x, so both key entries
                    // are used. The left pixel of a pair is the high half of the byte: "#..#"
                    // becomes 0x02, 0x10.
                    const BYTE idx = key ? (ch == '.' && (x % 2) ? 2 : 1) : 0;
                    row[x / 2] |= static_cast<BYTE>(x % 2 ? idx : idx << 4);
                    break;
                }
                case 8:
                    // The row "#.#..#" is stored as 0, 2, 0, 2, 1, 0. An opaque character other
                    // than '#' would take entry 3.
                    row[x] = key ? static_cast<BYTE>(1 + (x % 2)) : static_cast<BYTE>(ch == '#' ? 0 : 3);
                    break;
                case 16: {
                    const COLORREF c = key ? kKey : opaque;
                    // The opaque colour (10, 120, 30) becomes 0x05E3 in 5-5-5 and 0x0BC3 in 5-6-5.
                    // Green keeps one bit more in the second, which moves red up by one.
                    WORD w;
                    if (f.rgb555)
                        w = static_cast<WORD>((GetBValue(c) >> 3) | ((GetGValue(c) >> 3) << 5) |
                                              ((GetRValue(c) >> 3) << 10));
                    else
                        w = static_cast<WORD>((GetBValue(c) >> 3) | ((GetGValue(c) >> 2) << 5) |
                                              ((GetRValue(c) >> 3) << 11));
                    // The low byte goes first, as Windows reads a WORD.
                    row[2 * x] = static_cast<BYTE>(w);
                    row[2 * x + 1] = static_cast<BYTE>(w >> 8);
                    break;
                }
                default: {
                    const COLORREF c = key ? kKey : opaque;
                    const int n = f.bits / 8;
                    // Bytes are in the order blue, green, red. At 32 bits the fourth byte of the
                    // pixel is not written.
                    row[n * x] = GetBValue(c);
                    row[n * x + 1] = GetGValue(c);
                    row[n * x + 2] = GetRValue(c);
                    break;
                }
            }
        }
    }
    return dib;
}

// The expected region, pixel by pixel.
HRGN Expected(const Fixture& f) {
    // Starts empty and gains one square per opaque pixel. This is slow, but it takes the shape
    // straight from the characters and not from the bitmap. The caller deletes the region.
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    for (size_t y = 0; y < f.rows.size(); ++y)
        for (size_t x = 0; x < f.rows[y].size(); ++x)
            if (f.rows[y][x] != '.') {
                // The right and bottom edges of a region are exclusive, so x to x + 1 covers a
                // single pixel.
                HRGN px = ::CreateRectRgn(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x) + 1,
                                          static_cast<int>(y) + 1);
                ::CombineRgn(rgn, rgn, px, RGN_OR);
                ::DeleteObject(px);
            }
    return rgn;
}

// Gives failure messages the region's kind (1 empty, 2 one rectangle, 3 complex) and its bounding
// box.
std::string Describe(HRGN rgn) {
    RECT box;
    const int kind = ::GetRgnBox(rgn, &box);
    return "kind " + std::to_string(kind) + " box (" + std::to_string(box.left) + "," +
           std::to_string(box.top) + ")-(" + std::to_string(box.right) + "," + std::to_string(box.bottom) +
           ")";
}

TEST(BitmapRegion, EveryDepthCutsTheKeyColourOut) {
    // The opaque frame around a hole needs more than one rectangle, so the bounding box alone
    // would not pass.
    const std::vector<std::string> hole = {"######", "##..##", "##..##", "######"};
    const std::vector<Fixture> cases = {
        {8, "8 bpp, key in two palette entries", {"#.#..#", "#....#", "######"}},
        {16, "16 bpp 5-6-5", hole},
        {16, "16 bpp 5-5-5", hole, true},
        {24, "24 bpp, width 3 (padded rows)", {".##", "###", "##."}},
        {24, "24 bpp, width 4 (unpadded rows)", {"...#", "####", "#..."}},
        {32, "32 bpp", hole},
        {1, "1 bpp", {"#..#####.", "#########", "........."}},
        {4, "4 bpp", {"#..#", "####", "#.#."}},
        {24, "a transparent row", {"####", "....", "####"}},
        {24, "all transparent", {"....", "...."}},
    };
    for (const Fixture& f : cases) {
        HBITMAP dib = MakeDib(f);
        ASSERT_NE(dib, nullptr) << f.name;
        SIZE size = {};
        HRGN actual = CreateRegionFromBitmap(dib, kKey, &size);
        // Holds for the fully transparent picture as well: the result there is an empty region,
        // not a null handle.
        ASSERT_NE(actual, nullptr) << f.name;
        HRGN expected = Expected(f);
        EXPECT_TRUE(::EqualRgn(actual, expected))
            << f.name << ": expected " << Describe(expected) << ", got " << Describe(actual);
        // The size is that of the whole bitmap, also where transparent edges make the region
        // smaller.
        EXPECT_EQ(size.cx, static_cast<LONG>(f.rows[0].size())) << f.name;
        EXPECT_EQ(size.cy, static_cast<LONG>(f.rows.size())) << f.name;
        ::DeleteObject(expected);
        ::DeleteObject(actual);
        ::DeleteObject(dib);
    }
}

TEST(BitmapRegion, ManyRunsMakeOneRegion) {
    // A checkerboard of 1 x 1 opaque pixels: 100 x 90 / 2 = 4,500 rectangles,
    // more than some systems take in one region.
    const Fixture f = Checkerboard(24, 100, 90);
    HBITMAP dib = MakeDib(f);
    SIZE size = {};
    HRGN actual = CreateRegionFromBitmap(dib, kKey, &size);
    ASSERT_NE(actual, nullptr);
    HRGN expected = Expected(f);
    EXPECT_TRUE(::EqualRgn(actual, expected))
        << "expected " << Describe(expected) << ", got " << Describe(actual);
    ::DeleteObject(expected);
    ::DeleteObject(actual);
    ::DeleteObject(dib);
}

TEST(BitmapRegion, RangeBuilderMergesManyRectangles) {
    // A checkerboard of 1 x 1 opaque pixels: 64 x 80 / 2 = 2,560 rectangles,
    // more than one block of 2,000.
    const int w = 64, h = 80;
    // The opaque pixels have red 10, green 120 and blue 30, each outside its transparent range,
    // while the key pixels fall inside all three.
    const Fixture f = Checkerboard(32, w, h);
    HBITMAP dib = MakeDib(f);
    SIZE size = {};
    // Transparent: red 250..255, green 0..5, blue 250..255 (the tolerance is capped at 255).
    HRGN actual = CreateRegionFromBitmapRange(dib, RGB(250, 0, 250), RGB(100, 5, 100), &size);
    ASSERT_NE(actual, nullptr);
    HRGN expected = Expected(f);
    EXPECT_TRUE(::EqualRgn(actual, expected))
        << "expected " << Describe(expected) << ", got " << Describe(actual);
    EXPECT_EQ(size.cx, w);
    EXPECT_EQ(size.cy, h);
    ::DeleteObject(expected);
    ::DeleteObject(actual);
    ::DeleteObject(dib);
    EXPECT_EQ(CreateRegionFromBitmapRange(nullptr, 0, 0, &size), nullptr);
}

// The bitmap must not be selected into another DC during the call, and it is taken out again
// before this one goes, so that it can be deleted later.
COLORREF PixelOf(CBitmap& bitmap, int x, int y) {
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(mem, bitmap.m_hObject);
    const COLORREF c = mem.GetPixel(x, y);
    ::SelectObject(mem, old);
    return c;
}

TEST(ImageFile, LoadsBmpGifAndJpeg) {
    for (const char* name : {"pattern.bmp", "pattern.gif", "pattern.jpg"}) {
        CBitmap bitmap;
        SIZE size = {};
        // The points checked below, x = 3 and x = 12, keep away from the colour edge in the
        // middle, where JPEG blurs most. The 24 is the slack for its inexact colours.
        ASSERT_TRUE(LoadImageFile(FixturePath(name).c_str(), bitmap, &size)) << name;
        EXPECT_EQ(size.cx, 16) << name;
        EXPECT_EQ(size.cy, 16) << name;
        // Left half red, right half blue (JPEG only nearly).
        EXPECT_TRUE(Near(PixelOf(bitmap, 3, 8), RGB(255, 0, 0), 24))
            << name << " " << Hex(PixelOf(bitmap, 3, 8));
        EXPECT_TRUE(Near(PixelOf(bitmap, 12, 8), RGB(0, 0, 255), 24))
            << name << " " << Hex(PixelOf(bitmap, 12, 8));
    }
}

TEST(ImageFile, FailureLeavesTheBitmapAloneAndASecondLoadReplacesTheFirst) {
    CBitmap bitmap;
    SIZE size = {};
    ASSERT_TRUE(LoadImageFile(FixturePath("pattern.gif").c_str(), bitmap, &size));
    const HGDIOBJ first = bitmap.m_hObject;
    for (const char* name : {"missing.bmp", "empty.bmp", "notapicture.txt"}) {
        // Odd start values show that a failed load writes no size, just as the unchanged handle
        // shows that the bitmap was not replaced.
        SIZE untouched = {7, 7};
        EXPECT_FALSE(LoadImageFile(FixturePath(name).c_str(), bitmap, &untouched)) << name;
        EXPECT_EQ(bitmap.m_hObject, first) << name;
        EXPECT_EQ(untouched.cx, 7) << name;
    }
    const std::string wide = TempPath("wide.bmp");
    ASSERT_TRUE(WriteFlatBmp(wide, 30, 10, RGB(0, 200, 0)));
    ASSERT_TRUE(LoadImageFile(wide.c_str(), bitmap, &size));
    EXPECT_NE(bitmap.m_hObject, first);
    // GetObjectType returns 0 for a handle that is no longer valid, so the load has freed the old
    // bitmap and not merely dropped it.
    EXPECT_EQ(::GetObjectType(first), 0u) << "the first bitmap is deleted";
    EXPECT_EQ(size.cx, 30);
    EXPECT_EQ(size.cy, 10);
    // (29, 9) is the last pixel of a 30 x 10 picture, so the image is filled to its far corner.
    EXPECT_EQ(PixelOf(bitmap, 29, 9), RGB(0, 200, 0));
    ::DeleteFileA(wide.c_str());
}

TEST(ImageFile, CopyBitmapRectCopiesPixelsAndSizeAlsoIntoAFilledTarget) {
    CBitmap source, target;
    // The source is 30 x 8, with red in columns 0 to 9, green in 10 to 19 and blue in 20 to 29.
    MakeStrip(source, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}, 10, 8);
    MakeStrip(target, {RGB(9, 9, 9)}, 50, 50);
    const HGDIOBJ old = target.m_hObject;
    CClientDC screen(nullptr);
    // The last two arguments are the exclusive right and bottom edges, not a size: 25 - 10 = 15
    // wide and 6 - 2 = 4 high.
    ASSERT_TRUE(CopyBitmapRect(&screen, target, source, 10, 2, 25, 6));
    EXPECT_EQ(::GetObjectType(old), 0u) << "the old target bitmap is deleted";
    BITMAP bm;
    target.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 15);
    EXPECT_EQ(bm.bmHeight, 4);
    EXPECT_EQ(PixelOf(target, 0, 0), RGB(0, 255, 0));
    // Target (14, 3) comes from source (24, 5), which is in the blue part. Target (0, 0) comes
    // from (10, 2), the first green column.
    EXPECT_EQ(PixelOf(target, 14, 3), RGB(0, 0, 255));
    CBitmap empty;
    const HGDIOBJ kept = target.m_hObject;
    // A source without a bitmap makes the copy fail before the target is touched, so the target
    // keeps its handle.
    EXPECT_FALSE(CopyBitmapRect(&screen, target, empty, 0, 0, 5, 5));
    EXPECT_EQ(target.m_hObject, kept);
}

}  // namespace
