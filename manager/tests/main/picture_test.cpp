// The picture loader on files the way the splash uses them: the system's OLE
// loader, the sizes it gives, its boxes, drawing and saving.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Picture.h"
#include "bmp_fixture.h"
#include "ProcessHelpers.h"
#include "qvtest/afxmsgbox.h"

namespace {

// 5 x 3, one colour.
const uint8_t kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x05, 0x00, 0x03, 0x00, 0xf0,
                        0x00, 0x00, 0xc0, 0x20, 0x40, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x05,
                        0x00, 0x03, 0x00, 0x00, 0x02, 0x03, 0x84, 0x8f, 0x59, 0x00, 0x3b};
// 7 x 5, one colour.
const uint8_t kJpeg[] = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00,
    0x01, 0x00, 0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x14, 0x0e, 0x0f, 0x12, 0x0f, 0x0d, 0x14, 0x12, 0x10,
    0x12, 0x17, 0x15, 0x14, 0x18, 0x1e, 0x32, 0x21, 0x1e, 0x1c, 0x1c, 0x1e, 0x3d, 0x2c, 0x2e, 0x24, 0x32,
    0x49, 0x40, 0x4c, 0x4b, 0x47, 0x40, 0x46, 0x45, 0x50, 0x5a, 0x73, 0x62, 0x50, 0x55, 0x6d, 0x56, 0x45,
    0x46, 0x64, 0x88, 0x65, 0x6d, 0x77, 0x7b, 0x81, 0x82, 0x81, 0x4e, 0x60, 0x8d, 0x97, 0x8c, 0x7d, 0x96,
    0x73, 0x7e, 0x81, 0x7c, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x15, 0x17, 0x17, 0x1e, 0x1a, 0x1e, 0x3b, 0x21,
    0x21, 0x3b, 0x7c, 0x53, 0x46, 0x53, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c,
    0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c,
    0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c,
    0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x00, 0x05, 0x00, 0x07, 0x03, 0x01, 0x22,
    0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xff, 0xc4, 0x00, 0x15, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0xff, 0xc4, 0x00, 0x14,
    0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0xff, 0xc4, 0x00, 0x15, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x05, 0xff, 0xc4, 0x00, 0x14, 0x11, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xda, 0x00, 0x0c, 0x03,
    0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3f, 0x00, 0x8e, 0x02, 0xd0, 0xaf, 0xff, 0xd9};

std::string Write(const std::string& path, const void* data, size_t n) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
    return path;
}

std::string Write(const std::string& path, const std::vector<uint8_t>& data) {
    return Write(path, data.data(), data.size());
}

std::vector<uint8_t> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string SystemText(DWORD error) {
    char text[256] = {};
    ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                     sizeof(text), nullptr);
    std::string s = text;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

class PictureTest : public ::testing::Test {
protected:
    qvsim::ScratchDir scratch{"picture"};
    qvtest::AfxRecordedBoxes boxes;
};

}  // namespace

// The splash depends on the system's picture loader being where the class
// looks for it: OLEPRO32.DLL, ordinal 251.
TEST_F(PictureTest, LoaderIsOlepro32Ordinal251) {
    HMODULE olepro = ::LoadLibraryA("OLEPRO32.DLL");
    ASSERT_NE(nullptr, olepro);
    EXPECT_NE(nullptr, reinterpret_cast<void*>(::GetProcAddress(olepro, MAKEINTRESOURCEA(251))));
    ::FreeLibrary(olepro);

    CPicture picture;
    EXPECT_TRUE(picture.LoadFromFile(Write(scratch / "a.bmp", MakeBmp(8, 4)).c_str()));
    EXPECT_NE(nullptr, picture.GetPicture());
    EXPECT_EQ(0u, boxes.Count());
}

// Width and height are the loader's HIMETRIC extents at 96 pixels per inch,
// which on this screen are the pictures' own pixel sizes.
TEST_F(PictureTest, SizesFollowTheExtentsAt96PixelsPerInch) {
    const std::vector<uint8_t> bmp = MakeBmp(37, 21);
    struct Case {
        const char* name;
        const void* data;
        size_t bytes;
        int width, height;
    } cases[] = {{"a.bmp", bmp.data(), bmp.size(), 37, 21},
                 {"a.jpg", kJpeg, sizeof(kJpeg), 7, 5},
                 {"a.gif", kGif, sizeof(kGif), 5, 3}};
    CPicture picture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(picture.LoadFromFile(Write(scratch / c.name, c.data, c.bytes).c_str()));
        const CSize himetric = picture.GetHimetricSize();
        EXPECT_EQ(MulDiv(himetric.cx, 96, 2540), picture.GetWidth());
        EXPECT_EQ(MulDiv(himetric.cy, 96, 2540), picture.GetHeight());
        EXPECT_EQ(c.width, picture.GetWidth());
        EXPECT_EQ(c.height, picture.GetHeight());
        EXPECT_EQ(static_cast<int>(c.bytes), picture.GetSize());
    }
    EXPECT_EQ(0u, boxes.Count());
}

// A file that cannot be opened says why, once; a file that is no picture (or
// empty) fails quietly. Either way a picture held before is gone.
TEST_F(PictureTest, FailedLoadsLeaveNoPicture) {
    const std::string missing = scratch / "missing.bmp";
    struct Case {
        const char* name;
        std::string path;
        std::string boxText;  // "" for no box
    } cases[] = {
        {"missing", missing, SystemText(ERROR_FILE_NOT_FOUND)},
        {"text", Write(scratch / "text.bmp", std::string("no picture here").data(), 15), ""},
        {"empty", Write(scratch / "empty.bmp", "", 0), ""},
    };
    const std::string good = Write(scratch / "good.bmp", MakeBmp(6, 6));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPicture picture;
        ASSERT_TRUE(picture.LoadFromFile(good.c_str()));
        boxes.Clear();
        EXPECT_FALSE(picture.LoadFromFile(c.path.c_str()));
        EXPECT_EQ(nullptr, picture.GetPicture());
        EXPECT_EQ(0, picture.GetWidth());
        EXPECT_EQ(0, picture.GetHeight());
        const auto got = boxes.Boxes();
        if (c.boxText.empty()) {
            EXPECT_EQ(0u, got.size());
            continue;
        }
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ("CPicture Error", got[0].caption);
        EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), got[0].type);
        EXPECT_NE(std::string::npos, got[0].text.find(c.boxText)) << got[0].text;
    }
}

// Drawn stretched into a rectangle, scaled from the DC's pixels, and sized for
// a memory DC by its own resolution.
TEST_F(PictureTest, RendersIntoTheRectangle) {
    CPicture picture;
    ASSERT_TRUE(picture.LoadFromFile(Write(scratch / "a.bmp", MakeBmp(10, 4)).c_str()));
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&screen));
    CBitmap canvas;
    ASSERT_TRUE(canvas.CreateCompatibleBitmap(&screen, 60, 30));
    CBitmap* previous = memory.SelectObject(&canvas);
    memory.FillSolidRect(0, 0, 60, 30, RGB(255, 255, 255));

    const CRect whole(0, 0, 20, 8);
    EXPECT_TRUE(picture.Render(&memory, &whole));
    // Twice the size: red on the left, blue on the right, white beyond.
    EXPECT_EQ(RGB(255, 0, 0), memory.GetPixel(2, 4));
    EXPECT_EQ(RGB(0, 0, 255), memory.GetPixel(17, 4));
    EXPECT_EQ(RGB(255, 255, 255), memory.GetPixel(25, 4));
    EXPECT_EQ(RGB(255, 255, 255), memory.GetPixel(2, 12));
    // 2 + 3 x 10 wide and 1 + 2 x 4 high, from (0, 20).
    EXPECT_TRUE(picture.RenderScaled(&memory, 0, 20, 2, 1, 3, 2));
    EXPECT_EQ(RGB(0, 0, 255), memory.GetPixel(31, 20 + 8));
    EXPECT_EQ(RGB(255, 255, 255), memory.GetPixel(33, 20 + 8));
    EXPECT_EQ(RGB(255, 255, 255), memory.GetPixel(31, 20 + 9));
    EXPECT_FALSE(picture.Render(nullptr, &whole));
    // A draw the system refuses fails quietly: the splash draws from WM_PAINT,
    // where a box would bring the next paint and the next box.
    const CRect flat(0, 0, 0, 8);
    EXPECT_FALSE(picture.Render(&memory, &flat));

    EXPECT_FALSE(memory.IsPrinting());
    EXPECT_TRUE(picture.UpdateSizeOnDC(&memory));
    const CSize himetric = picture.GetHimetricSize();
    EXPECT_EQ(MulDiv(himetric.cx, memory.GetDeviceCaps(LOGPIXELSX), 2540), picture.GetWidth());
    EXPECT_EQ(MulDiv(himetric.cy, memory.GetDeviceCaps(LOGPIXELSY), 2540), picture.GetHeight());
    EXPECT_FALSE(picture.UpdateSizeOnDC(nullptr));
    EXPECT_EQ(0, picture.GetWidth());
    EXPECT_EQ(0, picture.GetHeight());

    memory.SelectObject(previous);
    ::ReleaseDC(nullptr, screen.Detach());
    EXPECT_EQ(0u, boxes.Count());
}

// The saved file holds the loaded file's bytes, for a small picture and a
// larger one; a folder that does not exist is told in a box.
TEST_F(PictureTest, SaveAsBitmapRoundTrips) {
    for (const CSize size : {CSize(6, 4), CSize(80, 30)}) {
        SCOPED_TRACE(size.cx);
        const std::vector<uint8_t> original = MakeBmp(size.cx, size.cy);
        CPicture picture;
        ASSERT_TRUE(picture.LoadFromFile(Write(scratch / "in.bmp", original).c_str()));
        const std::string saved = scratch / "out.bmp";
        ASSERT_TRUE(picture.SaveAsBitmap(saved.c_str()));
        EXPECT_EQ(original, Read(saved));
        CPicture again;
        ASSERT_TRUE(again.LoadFromFile(saved.c_str()));
        EXPECT_EQ(size.cx, again.GetWidth());
        EXPECT_EQ(size.cy, again.GetHeight());
    }
    CPicture picture;
    ASSERT_TRUE(picture.LoadFromFile(Write(scratch / "in.bmp", MakeBmp(6, 4)).c_str()));
    boxes.Clear();
    EXPECT_FALSE(picture.SaveAsBitmap((scratch / "no such folder\\out.bmp").c_str()));
    const auto got = boxes.Boxes();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ("CPicture Error", got[0].caption);
    EXPECT_NE(std::string::npos, got[0].text.find(SystemText(ERROR_PATH_NOT_FOUND))) << got[0].text;
}
