/*
 * Draws shapes into a pixel buffer by point sampling and saves the result as a BMP. Cover asks a
 * shape's Inside about sixteen points of each pixel and gives the hit count to Mix as the blend
 * weight, while CentreInside asks about one point and gives a plain yes or no. The shapes compare
 * squared or cross-multiplied integers, so no root or fraction is ever taken. WriteBmp builds the
 * whole file in memory before it opens the path.
 */
#include "Raster.h"

#include <cstdio>

Image::Image(int width, int height, Colour fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

void Image::Set(int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

// Copies every pixel, kTransparent included, over what was there. Parts hanging over an edge are
// dropped by Set.
void Image::Paste(const Image& source, int x, int y) {
    for (int sy = 0; sy < source.Height(); ++sy)
        for (int sx = 0; sx < source.Width(); ++sx)
            Set(x + sx, y + sy, source.At(sx, sy));
}

Image Image::Crop(int x, int y, int w, int h) const {
    // At does no bounds check, so the box must lie wholly inside this picture.
    Image out(w, h, 0);
    for (int cy = 0; cy < h; ++cy)
        for (int cx = 0; cx < w; ++cx)
            out.Set(cx, cy, At(x + cx, y + cy));
    return out;
}

Colour Mix(Colour a, Colour b, int n, int d) {
    Colour out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        // Adding d / 2 rounds to nearest: 0 towards 255 at 4 / 16 is (0 + 1020 + 8) / 16 = 64. n
        // must stay within 0 to d, or a channel spills into its neighbour.
        const int c = (ca * (d - n) + cb * n + d / 2) / d;
        out |= static_cast<Colour>(c) << shift;
    }
    return out;
}

namespace {

std::int64_t Max3(std::int64_t a, std::int64_t b, std::int64_t c) {
    std::int64_t m = a > b ? a : b;
    return m > c ? m : c;
}

}  // namespace

bool RoundRect::Inside(std::int64_t sx, std::int64_t sy) const {
    if (sx < l || sx >= r || sy < t || sy >= b) return false;
    // How far the sample lies beyond the corner centres, 0 between them. Only in a corner are both
    // non-zero, so straight sides always pass. With l = t = 0 and rad = 16, sample (3, 3) gives 13
    // and 13: 338 > 256, outside.
    const std::int64_t dx = Max3(l + rad - sx, sx - (r - rad), 0);
    const std::int64_t dy = Max3(t + rad - sy, sy - (b - rad), 0);
    // (dx + dy) / sqrt 2 <= rad, with sqrt 2 as 1414 / 1000.
    if (cut) return (dx + dy) * 1000 <= rad * 1414;
    return dx * dx + dy * dy <= rad * rad;
}

RoundRect PixelRoundRect(int x, int y, int w, int h, int rad, bool cut) {
    return RoundRect(std::int64_t{x} * kSub, std::int64_t{y} * kSub, std::int64_t{x + w} * kSub,
                     std::int64_t{y + h} * kSub, std::int64_t{rad} * kSub, cut);
}

bool Ring::Inside(std::int64_t sx, std::int64_t sy) const {
    const std::int64_t d = (sx - cx) * (sx - cx) + (sy - cy) * (sy - cy);
    return d <= outer * outer && d >= inner * inner;
}

bool Stroke::Inside(std::int64_t sx, std::int64_t sy) const {
    const std::int64_t dx = bx - ax, dy = by - ay;
    const std::int64_t qx = sx - ax, qy = sy - ay;
    const std::int64_t len2 = dx * dx + dy * dy;
    // The projection onto the stroke, scaled by len2: at or below 0 the nearest point is the
    // start, from len2 on it is the end. A stroke of no length becomes a dot.
    const std::int64_t along = qx * dx + qy * dy;
    if (len2 == 0 || along <= 0) return qx * qx + qy * qy <= hw * hw;
    if (along >= len2) return (sx - bx) * (sx - bx) + (sy - by) * (sy - by) <= hw * hw;
    // cross / length is the distance from the line; squaring and multiplying by len2 avoids the
    // division.
    const std::int64_t cross = qx * dy - qy * dx;
    return cross * cross <= hw * hw * len2;
}

namespace {

bool InEllipse(std::int64_t dx, std::int64_t dy, std::int64_t ax, std::int64_t ay) {
    // An outline at least as thick as a half-axis has no hole. Without this test the negative axes
    // would square to positive ones and cut one.
    if (ax <= 0 || ay <= 0) return false;
    return dx * dx * ay * ay + dy * dy * ax * ax <= ax * ax * ay * ay;
}

}  // namespace

bool Ellipse::Inside(std::int64_t sx, std::int64_t sy) const {
    const std::int64_t dx = sx - cx, dy = sy - cy;
    if (!InEllipse(dx, dy, ax, ay)) return false;
    return thickness <= 0 || !InEllipse(dx, dy, ax - thickness, ay - thickness);
}

bool Triangle::Inside(std::int64_t sx, std::int64_t sy) const {
    const std::int64_t d0 = (x1 - x0) * (sy - y0) - (y1 - y0) * (sx - x0);
    const std::int64_t d1 = (x2 - x1) * (sy - y1) - (y2 - y1) * (sx - x1);
    const std::int64_t d2 = (x0 - x2) * (sy - y2) - (y0 - y2) * (sx - x2);
    // Accepting either sign lets the corners come in either winding order; points on an edge count
    // as inside.
    return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
}

void Cover(Image& image, const Shape& shape, Colour c, int x, int y, int w, int h) {
    for (int py = y; py < y + h; ++py) {
        for (int px = x; px < x + w; ++px) {
            // Needed before At, which would read outside the buffer.
            if (px < 0 || py < 0 || px >= image.Width() || py >= image.Height()) continue;
            int n = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    if (shape.Inside(std::int64_t{px} * kSub + 2 * i + 1,
                                     std::int64_t{py} * kSub + 2 * j + 1))
                        ++n;
            if (n == 16)
                image.Set(px, py, c);
            else if (n > 0)
                image.Set(px, py, Mix(image.At(px, py), c, n, 16));
        }
    }
}

void Cover(Image& image, const Shape& shape, Colour c) {
    Cover(image, shape, c, 0, 0, image.Width(), image.Height());
}

bool CentreInside(const Shape& shape, int x, int y) {
    return shape.Inside(std::int64_t{x} * kSub + kSub / 2, std::int64_t{y} * kSub + kSub / 2);
}

namespace {

// Low byte first, as BMP requires, whatever the machine's own byte order.
void Put16(std::vector<unsigned char>& out, unsigned v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

bool WriteBmp(const std::string& path, const Image& image) {
    // Rounds up to a multiple of 4: 5 pixels take 15 bytes, stored as 16.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.Width()) * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(image.Height());
    std::vector<unsigned char> out;
    out.reserve(54 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + pixelBytes);  // file size
    Put32(out, 0);                // reserved
    Put32(out, 54);               // offset of the pixels
    Put32(out, 40);               // BITMAPINFOHEADER
    Put32(out, static_cast<std::uint32_t>(image.Width()));
    Put32(out, static_cast<std::uint32_t>(image.Height()));  // positive: bottom-up
    Put16(out, 1);                                           // planes
    Put16(out, 24);                                          // bits per pixel
    Put32(out, 0);                                           // BI_RGB
    Put32(out, pixelBytes);
    Put32(out, 2835);  // 72 dots per inch
    Put32(out, 2835);
    Put32(out, 0);  // colours used
    Put32(out, 0);  // important colours
    for (int y = image.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.Width(); ++x) {
            const Colour c = image.At(x, y);
            // BMP stores blue, green, red.
            out.push_back(static_cast<unsigned char>(c & 0xFF));
            out.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
            out.push_back(static_cast<unsigned char>((c >> 16) & 0xFF));
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(image.Width()) * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose comes first so the file is closed even after a short write, and because buffered data
    // may fail only then. A failure leaves the partial file behind.
    return std::fclose(f) == 0 && written;
}
