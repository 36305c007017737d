/*
 * Supplies what skin tests draw on and compare with: dialog message maps, bitmaps in memory and on
 * disk, and pixel helpers. Drawing goes through DibCanvas::dc(), and pixels come back through At()
 * in the COLORREF form that Near() and Hex() take. DibCanvas and SysColors hold state that their
 * destructors put back, so the scope of the object decides how long it lasts.
 */
#include "skin_fixture.h"

#include <cstdio>
#include <cstdlib>

namespace skintest {

// The range covers every non-zero 16-bit control id, so a control added to the template is
// recorded without a new map entry.
BEGIN_MESSAGE_MAP(HostDialog, CDialog)
ON_CONTROL_RANGE(BN_CLICKED, 1, 0xFFFF, OnClicked)
ON_CONTROL_RANGE(LBN_DBLCLK, 1, 0xFFFF, OnDblClk)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(PlainDialog, CDialog)
ON_CONTROL_RANGE(BN_CLICKED, 1, 0xFFFF, OnClicked)
END_MESSAGE_MAP()

void MakeStrip(CBitmap& strip, const std::vector<COLORREF>& colours, int frameWidth, int height,
               int extraColumns, COLORREF extraColour) {
    CClientDC screen(nullptr);
    // Three colours at 10 pixels plus 2 extra columns make a strip 32 wide, with the extra colour
    // starting at x = 30.
    const int width = frameWidth * static_cast<int>(colours.size()) + extraColumns;
    strip.DeleteObject();
    // The bitmap takes its format from the screen DC; a new memory DC holds a monochrome bitmap
    // and would yield a monochrome strip. A failed assertion leaves only this function, and the
    // caller goes on.
    ASSERT_TRUE(strip.CreateCompatibleBitmap(&screen, width, height));
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    HGDIOBJ old = ::SelectObject(mem, strip.m_hObject);
    for (size_t i = 0; i < colours.size(); ++i)
        mem.FillSolidRect(static_cast<int>(i) * frameWidth, 0, frameWidth, height, colours[i]);
    if (extraColumns) mem.FillSolidRect(width - extraColumns, 0, extraColumns, height, extraColour);
    ::SelectObject(mem, old);
}

DibCanvas::DibCanvas(int width, int height, COLORREF fill) : width_(width), height_(height) {
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = width;
    // A negative height makes the rows run top-down, so At() can index row y directly.
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    dc_.CreateCompatibleDC(nullptr);
    dib_ = ::CreateDIBSection(dc_, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<const DWORD*>(bits);
    old_ = ::SelectObject(dc_, dib_);
    dc_.FillSolidRect(0, 0, width, height, fill);
}

DibCanvas::~DibCanvas() {
    ::SelectObject(dc_, old_);
    ::DeleteObject(dib_);
}

COLORREF DibCanvas::At(int x, int y) const {
    ::GdiFlush();
    // The flush before this read matters because GDI may still hold batched drawing. The caller
    // keeps x and y inside the canvas.
    const DWORD p = bits_[static_cast<size_t>(y) * width_ + x];
    // The DIB stores 0x00RRGGBB while COLORREF is 0x00BBGGRR: 0x00FF8000 becomes RGB(255, 128, 0).
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

SysColors::SysColors(std::initializer_list<std::pair<int, COLORREF>> colours) {
    std::vector<COLORREF> values;
    for (const auto& c : colours) {
        ids_.push_back(c.first);
        // The old values are all read before any colour is set, so an id listed twice still
        // restores correctly.
        old_.push_back(::GetSysColor(c.first));
        values.push_back(c.second);
    }
    ::SetSysColors(static_cast<int>(ids_.size()), ids_.data(), values.data());
}

SysColors::~SysColors() {
    ::SetSysColors(static_cast<int>(ids_.size()), ids_.data(), old_.data());
}

std::string TempPath(const std::string& name) {
    char dir[MAX_PATH];
    ::GetTempPathA(MAX_PATH, dir);
    // GetTempPathA ends its result with a backslash. The process id keeps parallel runs apart;
    // nothing is created on disk.
    return std::string(dir) + "qvskin_" + std::to_string(::GetCurrentProcessId()) + "_" + name;
}

bool WriteBmp(const std::string& path, int width, int height, const std::function<COLORREF(int, int)>& at) {
    // BMP rows are padded to four bytes: 5 pixels take 15 bytes and a stride of 16.
    const int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = static_cast<DWORD>(stride * height);
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + info.biSizeImage;
    std::vector<unsigned char> bits(info.biSizeImage, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = at(x, y);
            // A positive biHeight means bottom-up rows, so y = 0 lands in the last row of the
            // buffer.
            unsigned char* p = &bits[static_cast<size_t>((height - 1 - y) * stride + x * 3)];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(&file, sizeof(file), 1, f);
    std::fwrite(&info, sizeof(info), 1, f);
    std::fwrite(bits.data(), 1, bits.size(), f);
    return std::fclose(f) == 0;
}

bool WriteFlatBmp(const std::string& path, int width, int height, COLORREF colour) {
    return WriteBmp(path, width, height, [colour](int, int) { return colour; });
}

std::string FixturePath(const std::string& name) {
    std::string dir = QVSKIN_FIXTURE_DIR;
    // The build passes a host path; Wine sees the host's root as Z:.
    if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;
    return dir + "/" + name;
}

bool Near(COLORREF a, COLORREF b, int tol) {
    // The channel bytes are promoted to int before subtracting, so a negative difference does not
    // wrap.
    return std::abs(GetRValue(a) - GetRValue(b)) <= tol && std::abs(GetGValue(a) - GetGValue(b)) <= tol &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tol;
}

std::string Hex(COLORREF c) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

}  // namespace skintest
