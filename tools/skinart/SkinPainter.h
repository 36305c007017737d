#pragma once
// The drawing of one skin family: shaped dialog backgrounds with a title
// band, four-frame button strips, glyph buttons, option strips, the progress
// bar, the popup notices and the skin chooser's preview. A skin is a palette
// and a set of layouts; another skin of the same family is another palette,
// with rounded or cut corners.
#include <string>
#include <vector>

#include "Raster.h"

enum class Corners { Round, Cut };

struct Palette {
    Colour outline;     // the window's edge
    Colour bandTop;     // title band, top row
    Colour bandBottom;  // title band, bottom row
    Colour accent;      // line under the band, hover borders, marks
    Colour body;        // the body, flat: button corners and option strips sit on it
    Colour bodyEdge;    // the body's inner edge
    Colour emblem;      // the ring of the emblem before the title
    Colour wellDark;    // sunken frames around controls: top and left
    Colour wellLight;   // bottom and right
    Colour wellFill;
    Colour separator;  // the line above the button row
    Colour buttonBorder, buttonTop, buttonBottom;
    Colour pressedBorder, pressedTop, pressedBottom;
    Colour hoverBorder, hoverTop, hoverBottom;
    Colour disabledBorder, disabledFill, disabledMark;
    Colour glyph, glyphActive, glyphDisabled, glyphHoverTile, glyphPressedTile;
    Colour optionFill, optionHoverFill;
    Colour barTop, barBottom;
    Colour popupBodyArrive, popupAccentArrive;
    Colour popupBodyRemove, popupAccentRemove;
    Colour diskBody, diskPlug;
    Corners corners = Corners::Round;  // of windows, notices, buttons and tiles
    Colour outside = 0xFFFFFF;         // around the shape in the preview
};

struct Box {
    int x, y, w, h;
};

// Fixed geometry that the skin's INI file relies on.
const int kBandHeight = 28;    // title band; the body starts two accent rows below
const int kGlyphTop = 5;       // glyph buttons stand at this y in the band
const int kGlyphSize = 18;     // one glyph frame
const int kButtonWidth = 104;  // one text-button frame
const int kButtonHeight = 28;
const int kOptionSize = 16;  // one option frame
const int kPopupWidth = 220;
const int kPopupHeight = 100;
const int kPopupBand = 22;
const int kPopupCloseTop = 3;  // the close glyph's y in the popup band
const int kPopupCloseSize = 16;

// A dialog background: its size, the sunken frames drawn around the places
// of its controls, and the separator above its buttons (skipped when y is 0).
struct DialogLayout {
    const char* file;
    int width, height;
    std::vector<Box> wells;
    int separatorLeft, separatorRight, separatorY;
};

enum class Glyph { Close, Minimize, Language, Skin };
enum class Option { Radio, Check };

Image PaintDialog(const Palette& p, const DialogLayout& layout);
// Four frames side by side: normal, pressed, hover, disabled.
Image PaintTextButtons(const Palette& p);
Image PaintGlyphButtons(const Palette& p, Glyph glyph);
Image PaintOptions(const Palette& p, Option option);
Image PaintProgressBar(const Palette& p, int width, int height);
// Appearance A announces an arrival, B a removal; both have one shape.
Image PaintPopup(const Palette& p, bool arrive);
// Three frames: normal, hover, pressed.
Image PaintPopupClose(const Palette& p);
// A picture at half size, magenta turned into the outside colour.
Image HalfSize(const Image& image, Colour outside = 0xFFFFFF);
