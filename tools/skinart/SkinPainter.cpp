/*
 * Paints a skin's bitmaps in memory from a palette: each painter creates an Image, lays down a
 * background and covers it with shapes from back to front, so the order of calls decides what
 * stays visible. Shape coordinates are eighths of a pixel, made by E and H, while Cover's boxes
 * and the direct Set calls use whole pixels. Frame applies the corner style to nested outlines,
 * and Band gives windows and title buttons the same row colours, so a button strip matches the
 * band behind it. HalfSize works on a finished picture and needs its transparent pixels still
 * unblended.
 */
#include "SkinPainter.h"

namespace {

const Colour kWhite = 0xFFFFFF;

// Widens before multiplying, so the squared distances that DrawGlyph builds from these values are
// 64-bit as well.
std::int64_t E(int pixels) {
    return std::int64_t{pixels} * kSub;
}
// Half pixels into eighths, for centres and radii that fall between pixels.
std::int64_t H(int halfPixels) {
    // Multiplying before halving keeps odd values exact: H(13) is 13 * 8 / 2 = 52, or 6.5 pixels.
    return std::int64_t{halfPixels} * kSub / 2;
}

// A frame of the palette's corner style. rad is the rounding; cut corners
// grow with the outermost rounding of the shape (outer), so that a whole
// nest of frames keeps its one-pixel steps along the diagonal.
RoundRect Frame(const Palette& p, int x, int y, int w, int h, int rad, int outer) {
    if (p.corners == Corners::Round) return PixelRoundRect(x, y, w, h, rad);
    // Frames of one nest must pass the same outer. The dialog's radii 10, 9 and 8 with outer 10
    // become cuts of 18, 17 and 16.
    return PixelRoundRect(x, y, w, h, rad + outer * 4 / 5, true);
}

// The last row is rows - 1, so it gets bandBottom exactly; rows must be at least 2 to leave a
// denominator above zero.
Colour Band(const Palette& p, int y, int rows) {
    return Mix(p.bandTop, p.bandBottom, y, rows - 1);
}

// Square frames side by side on the title band they stand on at y = top,
// so that their corners melt into it.
Image BandFrames(const Palette& p, int frames, int size, int top, int bandRows) {
    Image image(frames * size, size, 0);
    for (int y = 0; y < size; ++y) {
        // The row is counted within the whole band: an 18-pixel glyph button at top 5 takes the
        // colours of band rows 5 to 22.
        const Colour c = Band(p, top + y, bandRows);
        for (int x = 0; x < frames * size; ++x)
            image.Set(x, y, c);
    }
    return image;
}

// Fills the shape row by row with a vertical gradient from top to bottom colour.
void CoverGradient(Image& image, const Shape& shape, Colour top, Colour bottom, const Box& box) {
    // The mix follows the row in the box, not in the shape. A shape that starts one row down in a
    // 28-row box therefore begins at 1/27 of the gradient. A one-row box uses denominator 1 and
    // gets the top colour.
    for (int y = 0; y < box.h; ++y)
        Cover(image, shape, Mix(top, bottom, y, box.h > 1 ? box.h - 1 : 1), box.x, box.y + y, box.w, 1);
}

// The glyph in an 18 x 18 (or 16 x 16) box whose top-left is at (ox, oy) eighths.
void DrawGlyph(Image& image, Glyph glyph, std::int64_t ox, std::int64_t oy, int size, Colour c) {
    const std::int64_t mid = E(size) / 2;
    // The covered area reaches one pixel beyond the glyph box on each side, hence span = size + 2.
    // For a glyph at the origin it starts at -1, outside the image.
    const int bx = static_cast<int>(ox / kSub) - 1, by = static_cast<int>(oy / kSub) - 1;
    const int span = size + 2;
    switch (glyph) {
        case Glyph::Close: {
            // The cross scales with the box: for 18 pixels a is 45 and b is 99 eighths, for 16
            // pixels 40 and 88.
            const std::int64_t a = E(size) * 5 / 16, b = E(size) - a, hw = 9;
            Cover(image, Stroke(ox + a, oy + a, ox + b, oy + b, hw), c, bx, by, span, span);
            Cover(image, Stroke(ox + b, oy + a, ox + a, oy + b, hw), c, bx, by, span, span);
            break;
        }
        case Glyph::Minimize:
            // The height does not scale with size: H(25) is 12.5 pixels, the middle of row 12.
            Cover(image, Stroke(ox + E(5), oy + H(25), ox + E(size - 5), oy + H(25), 10), c, bx, by, span,
                  span);
            break;
        case Glyph::Language:
            // A globe: a ring from 5 to 6.5 pixels, an ellipse of the same height, and a line
            // whose ends lie 6 pixels from the centre, within the ring's thickness.
            Cover(image, Ring(ox + mid, oy + mid, H(10), H(13)), c, bx, by, span, span);
            Cover(image, Ellipse(ox + mid, oy + mid, H(6), H(13), 9), c, bx, by, span, span);
            Cover(image, Stroke(ox + mid - H(12), oy + mid, ox + mid + H(12), oy + mid, 5), c, bx, by, span,
                  span);
            break;
        case Glyph::Skin: {
            Cover(image, Ring(ox + mid, oy + mid, H(10), H(13)), c, bx, by, span, span);
            const std::int64_t cx = ox + mid, cy = oy + mid, r = H(8);
            // The left half of a disk of radius 4, which leaves one pixel free before the ring's
            // inner edge at 5. Comparing squares avoids a root.
            Cover(image, ShapeFn([=](std::int64_t sx, std::int64_t sy) {
                      return sx < cx && (sx - cx) * (sx - cx) + (sy - cy) * (sy - cy) <= r * r;
                  }),
                  c, bx, by, span, span);
            break;
        }
    }
}

}  // namespace

Image PaintDialog(const Palette& p, const DialogLayout& layout) {
    const int w = layout.width, h = layout.height;
    Image image(w, h, kTransparent);
    const RoundRect outer = Frame(p, 0, 0, w, h, 10, 10);
    const RoundRect edge = Frame(p, 1, 1, w - 2, h - 2, 9, 10);
    const RoundRect inner = Frame(p, 2, 2, w - 4, h - 4, 8, 10);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Pixels outside keep kTransparent exactly. The test is made at the pixel's centre
            // without blending, because a mixed edge colour would no longer equal the transparent
            // one that HalfSize looks for.
            if (!CentreInside(outer, x, y)) continue;
            Colour c;
            if (y < kBandHeight)
                c = Band(p, y, kBandHeight);
            else if (y < kBandHeight + 2)
                c = p.accent;
            else
                c = p.body;
            // The row colour is replaced on the two outermost rings: the outline first, then a
            // pixel of lightened band or bodyEdge. The accent rows keep their colour on the second
            // ring, so the line runs through to the outline.
            if (!CentreInside(edge, x, y))
                c = p.outline;
            else if (!CentreInside(inner, x, y))
                c = y < kBandHeight ? Mix(c, kWhite, 5, 16) : (y < kBandHeight + 2 ? c : p.bodyEdge);
            image.Set(x, y, c);
        }
    }
    // The emblem before the title: a ring with a tail.
    Cover(image, Ring(H(37), H(29), H(8), H(13)), p.emblem, 8, 6, 22, 20);
    // The tail starts about 4.2 pixels from the ring's centre, within its band of 4 to 6.5, so the
    // two parts join.
    Cover(image, Stroke(H(43), H(35), H(49), H(41), 10), p.accent, 8, 6, 22, 20);
    // A well is the control's own box and the frame lies around it: with x = 20 and w = 100 the
    // lines are at 18 and 121, and the fill covers 19 to 120. These Set calls do not ask the outer
    // shape, so wells must stay clear of the window's corners.
    for (const Box& b : layout.wells) {
        for (int x = b.x - 2; x < b.x + b.w + 2; ++x) {
            image.Set(x, b.y - 2, p.wellDark);
            image.Set(x, b.y + b.h + 1, p.wellLight);
        }
        // Drawn after the horizontal lines, so the columns own the corners: bottom left is dark,
        // top right is light.
        for (int y = b.y - 2; y < b.y + b.h + 2; ++y) {
            image.Set(b.x - 2, y, p.wellDark);
            image.Set(b.x + b.w + 1, y, p.wellLight);
        }
        for (int y = b.y - 1; y < b.y + b.h + 1; ++y)
            for (int x = b.x - 1; x < b.x + b.w + 1; ++x)
                image.Set(x, y, p.wellFill);
    }
    if (layout.separatorY > 0) {
        for (int x = layout.separatorLeft; x < layout.separatorRight; ++x) {
            image.Set(x, layout.separatorY, p.separator);
            image.Set(x, layout.separatorY + 1, p.wellLight);
        }
    }
    return image;
}

Image PaintTextButtons(const Palette& p) {
    const int w = kButtonWidth, h = kButtonHeight;
    Image image(4 * w, h, p.body);
    struct Look {
        Colour border, top, bottom;
        bool shine;
    };
    // The order is the frame order in the bitmap. Equal top and bottom colours make the disabled
    // face flat.
    const Look looks[4] = {
        {p.buttonBorder, p.buttonTop, p.buttonBottom, true},
        {p.pressedBorder, p.pressedTop, p.pressedBottom, false},
        {p.hoverBorder, p.hoverTop, p.hoverBottom, true},
        {p.disabledBorder, p.disabledFill, p.disabledFill, false},
    };
    for (int f = 0; f < 4; ++f) {
        const int x0 = f * w;
        // The border is a full shape; the gradient, one pixel smaller on each side, then leaves
        // just its rim visible.
        Cover(image, Frame(p, x0, 0, w, h, 5, 5), looks[f].border, x0, 0, w, h);
        CoverGradient(image, Frame(p, x0 + 1, 1, w - 2, h - 2, 4, 5), looks[f].top, looks[f].bottom,
                      {x0, 0, w, h});
        // This lightens what is already in row 2, so it has to follow the gradient.
        if (looks[f].shine)
            for (int x = x0 + 4; x < x0 + w - 4; ++x)
                image.Set(x, 2, Mix(image.At(x, 2), kWhite, 10, 16));
        if (f == 2)  // hover: a second ring in the accent colour
            Cover(image, ShapeFn([=](std::int64_t sx, std::int64_t sy) {
                      // Inside the frame one pixel in but outside the one two pixels in: a ring
                      // one pixel wide that runs along row 1, above the shine in row 2.
                      return Frame(p, x0 + 1, 1, w - 2, h - 2, 4, 5).Inside(sx, sy) &&
                             !Frame(p, x0 + 2, 2, w - 4, h - 4, 3, 5).Inside(sx, sy);
                  }),
                  Mix(p.hoverBorder, kWhite, 6, 16), x0, 0, w, h);
    }
    return image;
}

Image PaintGlyphButtons(const Palette& p, Glyph glyph) {
    const int s = kGlyphSize;
    Image image = BandFrames(p, 4, s, kGlyphTop, kBandHeight);
    DrawGlyph(image, glyph, E(0), E(0), s, p.glyph);
    Cover(image, Frame(p, s, 0, s, s, 4, 4), p.glyphPressedTile, s, 0, s, s);
    // The pressed glyph is moved by 8 eighths, one pixel right and down. The tile must be painted
    // first or it would hide the glyph.
    DrawGlyph(image, glyph, E(s) + 8, 8, s, p.glyphActive);
    Cover(image, Frame(p, 2 * s, 0, s, s, 4, 4), p.glyphHoverTile, 2 * s, 0, s, s);
    DrawGlyph(image, glyph, E(2 * s), 0, s, p.glyphActive);
    DrawGlyph(image, glyph, E(3 * s), 0, s, p.glyphDisabled);
    return image;
}

Image PaintOptions(const Palette& p, Option option) {
    const int s = kOptionSize;
    Image image(4 * s, s, p.body);
    struct Look {
        Colour border, fill;
        bool mark;
    };
    const Look looks[4] = {
        {p.buttonBorder, p.optionFill, false},
        {p.buttonBorder, p.optionFill, true},
        {p.hoverBorder, p.optionHoverFill, false},
        {p.disabledBorder, p.disabledFill, false},
    };
    for (int f = 0; f < 4; ++f) {
        const std::int64_t ox = E(f * s), c = E(s) / 2;
        if (option == Option::Radio) {
            // An inner radius of 0 makes a full disk. Radius 6.5 under radius 5.5 leaves a
            // one-pixel border, and the mark has radius 3.
            Cover(image, Ring(ox + c, c, 0, H(13)), looks[f].border, f * s, 0, s, s);
            Cover(image, Ring(ox + c, c, 0, H(11)), looks[f].fill, f * s, 0, s, s);
            if (looks[f].mark) Cover(image, Ring(ox + c, c, 0, H(6)), p.accent, f * s, 0, s, s);
        } else {
            Cover(image, Frame(p, f * s + 2, 2, s - 4, s - 4, 2, 2), looks[f].border, f * s, 0, s, s);
            Cover(image, Frame(p, f * s + 3, 3, s - 6, s - 6, 1, 2), looks[f].fill, f * s, 0, s, s);
            if (looks[f].mark) {
                // The tick's two strokes share the point (7, 10.5) in the frame, so they meet
                // without a gap.
                Cover(image, Stroke(ox + H(9), H(16), ox + H(14), H(21), 9), p.accent, f * s, 0, s, s);
                Cover(image, Stroke(ox + H(14), H(21), ox + H(23), H(10), 9), p.accent, f * s, 0, s, s);
            }
        }
    }
    return image;
}

Image PaintProgressBar(const Palette& p, int width, int height) {
    Image image(width, height, 0);
    for (int y = 0; y < height; ++y) {
        const Colour row = Mix(p.barTop, p.barBottom, y, height - 1);
        for (int x = 0; x < width; ++x) {
            Colour c = row;
            // Diagonal stripes 7 pixels wide, shifted one column per row. The sum is at least 1
            // because y < height, so the division never meets a negative value. At height 12, row
            // 0 is lightened for x = 2 to 8, where the quotient is 2.
            if (((x + height - y) / 7) % 2 == 0) c = Mix(c, kWhite, 3, 16);
            if (y < height / 2) c = Mix(c, kWhite, 4, 16);
            image.Set(x, y, c);
        }
    }
    return image;
}

Image PaintPopup(const Palette& p, bool arrive) {
    const int w = kPopupWidth, h = kPopupHeight;
    const Colour body = arrive ? p.popupBodyArrive : p.popupBodyRemove;
    const Colour accent = arrive ? p.popupAccentArrive : p.popupAccentRemove;
    Image image(w, h, kTransparent);
    const RoundRect outer = Frame(p, 0, 0, w, h, 8, 8);
    const RoundRect edge = Frame(p, 1, 1, w - 2, h - 2, 7, 8);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!CentreInside(outer, x, y)) continue;
            Colour c = y < kPopupBand ? Band(p, y, kPopupBand) : (y < kPopupBand + 2 ? accent : body);
            if (!CentreInside(edge, x, y)) c = p.outline;
            image.Set(x, y, c);
        }
    }
    // A disk with its plug at the top and a badge: plus for an arrival, minus for a removal.
    const int dx = 16, dy = 34;
    Cover(image, PixelRoundRect(dx + 8, dy, 12, 10, 1), p.diskPlug, dx, dy, 28, 12);
    Cover(image, PixelRoundRect(dx + 11, dy + 3, 2, 3, 0), p.diskBody, dx, dy, 28, 12);
    Cover(image, PixelRoundRect(dx + 15, dy + 3, 2, 3, 0), p.diskBody, dx, dy, 28, 12);
    // Starts on the plug's last row, 43, and is painted over it, so no gap shows between them.
    Cover(image, PixelRoundRect(dx + 4, dy + 9, 20, 34, 4), p.diskBody, dx, dy + 8, 28, 36);
    Cover(image, PixelRoundRect(dx + 8, dy + 14, 12, 3, 1), Mix(p.diskBody, kWhite, 6, 16), dx, dy + 8, 28,
          36);
    const std::int64_t bx = E(dx + 24), by = E(dy + 40);
    // The white disk is one pixel larger than the accent disk above it, which leaves a rim that
    // sets the badge off from the disk picture.
    Cover(image, Ring(bx, by, 0, E(9)), kWhite, dx + 12, dy + 28, 24, 24);
    Cover(image, Ring(bx, by, 0, E(8)), accent, dx + 12, dy + 28, 24, 24);
    Cover(image, Stroke(bx - E(4), by, bx + E(4), by, 11), kWhite, dx + 12, dy + 28, 24, 24);
    if (arrive) Cover(image, Stroke(bx, by - E(4), bx, by + E(4), 11), kWhite, dx + 12, dy + 28, 24, 24);
    return image;
}

Image PaintPopupClose(const Palette& p) {
    const int s = kPopupCloseSize;
    // The frame order here is normal, hover, pressed, unlike the glyph buttons, where pressed
    // comes second.
    Image image = BandFrames(p, 3, s, kPopupCloseTop, kPopupBand);
    DrawGlyph(image, Glyph::Close, E(0), E(0), s, p.glyph);
    Cover(image, Frame(p, s, 0, s, s, 3, 3), p.glyphHoverTile, s, 0, s, s);
    DrawGlyph(image, Glyph::Close, E(s), 0, s, p.glyphActive);
    Cover(image, Frame(p, 2 * s, 0, s, s, 3, 3), p.glyphPressedTile, 2 * s, 0, s, s);
    DrawGlyph(image, Glyph::Close, E(2 * s) + 8, 8, s, p.glyphActive);
    return image;
}

Image HalfSize(const Image& image, Colour outside) {
    // Integer division drops the last column or row of an odd-sized picture.
    Image out(image.Width() / 2, image.Height() / 2, 0);
    for (int y = 0; y < out.Height(); ++y) {
        for (int x = 0; x < out.Width(); ++x) {
            int sum[3] = {0, 0, 0};
            for (int j = 0; j < 2; ++j) {
                for (int i = 0; i < 2; ++i) {
                    Colour c = image.At(2 * x + i, 2 * y + j);
                    // Replaced before averaging; otherwise magenta would bleed into the edge
                    // pixels.
                    if (c == kTransparent) c = outside;
                    for (int k = 0; k < 3; ++k)
                        sum[k] += static_cast<int>((c >> (8 * k)) & 0xFF);
                }
            }
            Colour c = 0;
            // Adding 2 rounds to nearest: a sum of 1019 gives 255. The largest sum, 1020, also
            // gives 255, so no channel spills into the next.
            for (int k = 0; k < 3; ++k)
                c |= static_cast<Colour>((sum[k] + 2) / 4) << (8 * k);
            out.Set(x, y, c);
        }
    }
    return out;
}
