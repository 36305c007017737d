#pragma once
// A small integer-only raster: 24-bit pictures, colour mixing, shapes with
// 4 x 4 supersampled edges, and the BMP writer. Integer arithmetic only, so
// every build of skinart writes the same bytes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// 0xRRGGBB.
using Colour = std::uint32_t;

// Magenta: the skins' one transparent colour. Art never uses it inside a shape.
const Colour kTransparent = 0xFF00FF;

class Image {
public:
    Image(int width, int height, Colour fill);
    int Width() const { return width_; }
    int Height() const { return height_; }
    Colour At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    void Set(int x, int y, Colour c);  // ignores points outside
    // Copies source with its top-left corner at (x, y).
    void Paste(const Image& source, int x, int y);
    // The part (x, y, w, h) as a picture of its own.
    Image Crop(int x, int y, int w, int h) const;

private:
    int width_;
    int height_;
    std::vector<Colour> pixels_;
};

// a weighted n / d towards b, each channel rounded.
Colour Mix(Colour a, Colour b, int n, int d);

// Sub-pixel geometry: coordinates are in eighths of a pixel, so that the
// sixteen samples of pixel (x, y) lie at 8x + 1, 3, 5, 7 and 8y + 1, 3, 5, 7.
const int kSub = 8;

// A shape answers whether a sample point lies inside it.
struct Shape {
    virtual ~Shape() = default;
    virtual bool Inside(std::int64_t sx, std::int64_t sy) const = 0;
};

// Rectangle (l, t)-(r, b) with corners rounded by rad; all in eighths. Cut
// corners are chamfered instead: the diagonal lies where the rounding's
// octagon would, so that a rectangle inset by one pixel with rad one less
// runs parallel at one pixel, as rounded ones do.
struct RoundRect : Shape {
    std::int64_t l, t, r, b, rad;
    bool cut;
    RoundRect(std::int64_t l_, std::int64_t t_, std::int64_t r_, std::int64_t b_, std::int64_t rad_,
              bool cut_ = false)
        : l(l_), t(t_), r(r_), b(b_), rad(rad_), cut(cut_) {}
    bool Inside(std::int64_t sx, std::int64_t sy) const override;
};
// In whole pixels: the pixel rectangle (x, y, w, h) with corner radius rad.
RoundRect PixelRoundRect(int x, int y, int w, int h, int rad, bool cut = false);

// Ring between radii inner and outer around (cx, cy), eighths; inner 0 gives a disc.
struct Ring : Shape {
    std::int64_t cx, cy, inner, outer;
    Ring(std::int64_t cx_, std::int64_t cy_, std::int64_t inner_, std::int64_t outer_)
        : cx(cx_), cy(cy_), inner(inner_), outer(outer_) {}
    bool Inside(std::int64_t sx, std::int64_t sy) const override;
};

// A stroke of half-width hw from (ax, ay) to (bx, by) with round ends, eighths.
struct Stroke : Shape {
    std::int64_t ax, ay, bx, by, hw;
    Stroke(std::int64_t ax_, std::int64_t ay_, std::int64_t bx_, std::int64_t by_, std::int64_t hw_)
        : ax(ax_), ay(ay_), bx(bx_), by(by_), hw(hw_) {}
    bool Inside(std::int64_t sx, std::int64_t sy) const override;
};

// Ellipse with half-axes ax, ay around (cx, cy), eighths; the outline only
// when thickness > 0 (the band between it and the ellipse shrunk by it).
struct Ellipse : Shape {
    std::int64_t cx, cy, ax, ay, thickness;
    Ellipse(std::int64_t cx_, std::int64_t cy_, std::int64_t ax_, std::int64_t ay_, std::int64_t thickness_)
        : cx(cx_), cy(cy_), ax(ax_), ay(ay_), thickness(thickness_) {}
    bool Inside(std::int64_t sx, std::int64_t sy) const override;
};

// A triangle (corners in eighths).
struct Triangle : Shape {
    std::int64_t x0, y0, x1, y1, x2, y2;
    Triangle(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d, std::int64_t e, std::int64_t f)
        : x0(a), y0(b), x1(c), y1(d), x2(e), y2(f) {}
    bool Inside(std::int64_t sx, std::int64_t sy) const override;
};

// Any other shape, as a function of the sample point.
struct ShapeFn : Shape {
    std::function<bool(std::int64_t, std::int64_t)> fn;
    explicit ShapeFn(std::function<bool(std::int64_t, std::int64_t)> f) : fn(std::move(f)) {}
    bool Inside(std::int64_t sx, std::int64_t sy) const override { return fn(sx, sy); }
};

// Blends c into every pixel of the box (x, y, w, h) by the shape's coverage.
void Cover(Image& image, const Shape& shape, Colour c, int x, int y, int w, int h);
// The same over the whole picture.
void Cover(Image& image, const Shape& shape, Colour c);
// Whether the centre of pixel (x, y) lies inside the shape: hard edges, for
// the outline of a window shape, where a blend with magenta would show.
bool CentreInside(const Shape& shape, int x, int y);

// Writes a 24-bit uncompressed BMP, rows bottom-up, each padded to 4 bytes.
bool WriteBmp(const std::string& path, const Image& image);
