// The shipped skin, manager/data/Skins/Default: slate blue title bands over a light
// body. Its places (which Ember shares) must agree with Default.ini and
// Ember.ini beside the bitmaps.
#include "SkinPainter.h"
#include "Skins.h"

namespace {

const Palette kPalette = {
    0x18293A,                                          // outline
    0x3A77A5, 0x1E4468,                                // band
    0x3FB0BF,                                          // accent
    0xE6ECF2, 0xF6F9FB,                                // body, its edge
    0xD6EAF7,                                          // emblem
    0x8C9DAE, 0xFFFFFF, 0xFFFFFF,                      // wells
    0xB9C5D1,                                          // separator
    0x5A7591, 0xFFFFFF, 0xD0DCE7,                      // button
    0x34506C, 0xB3C4D5, 0xDCE5EE,                      // pressed
    0x2C93A6, 0xFFFFFF, 0xD2EEF2,                      // hover
    0xAEB8C2, 0xE9EDF1, 0xC4CCD4,                      // disabled
    0xDCEAF5, 0xFFFFFF, 0x7E9AB3, 0x4C89BA, 0x122F4A,  // glyphs
    0xFFFFFF, 0xE6F6F8,                                // option fills
    0x9BE0E8, 0x45ABBB,                                // progress bar
    0xEDF7F0, 0x3A9A5B,                                // arrival notice
    0xFAF1E4, 0xCF7F22,                                // removal notice
    0x4E6A86, 0xC3CDD6,                                // the disk in the notices
};

// The main dialog: places of its controls, shared by its background, the
// preview and Default.ini.
const Box kZoneBar = {16, 40, 440, 30};
const Box kProgress = {16, 100, 440, 18};
const int kMainButtonY = 134;
const int kMainButtonX[] = {16, 128, 240, 352};
const int kMainGlyphX[] = {398, 420, 442};  // language, skin, minimise

const DialogLayout kMain = {"back_main.bmp", 472, 176, {kZoneBar, kProgress}, 12, 460, 126};
const DialogLayout kLogInOut = {"back_loginout.bmp",
                                360,
                                254,
                                {{16, 40, 328, 84}, {100, 132, 244, 20}, {100, 158, 244, 40}},
                                12,
                                348,
                                204};
const DialogLayout kChangePassword = {
    "back_changepw.bmp",
    360,
    292,
    {{16, 40, 328, 72}, {140, 120, 204, 20}, {140, 146, 204, 20}, {140, 172, 204, 20}, {140, 198, 204, 40}},
    12,
    348,
    242};
const DialogLayout kFormat = {
    "back_format.bmp", 420, 326, {{16, 40, 72, 232}, {100, 110, 304, 162}}, 100, 408, 276};
const DialogLayout kSkinChooser = {
    "back_skin.bmp", 420, 278, {{16, 40, 150, 172}, {178, 40, 226, 100}, {178, 150, 226, 70}}, 12, 408, 228};
const DialogLayout kPreference = {"back_preference.bmp", 300, 200, {}, 12, 288, 150};

// The main dialog as the skin chooser shows it: background, buttons and glyphs
// in their normal look and a progress bar partly run, at half size.
Image Preview(const Palette& p, const Image& back, const Image& buttons, const Image* glyphs[3],
              const Image& bar) {
    Image whole = back;
    for (int x : kMainButtonX)
        whole.Paste(buttons.Crop(0, 0, kButtonWidth, kButtonHeight), x, kMainButtonY);
    for (int i = 0; i < 3; ++i)
        whole.Paste(glyphs[i]->Crop(0, 0, kGlyphSize, kGlyphSize), kMainGlyphX[i], kGlyphTop);
    whole.Paste(bar.Crop(0, 0, (kProgress.w - 2) * 3 / 5, kProgress.h - 2), kProgress.x + 1, kProgress.y + 1);
    return HalfSize(whole, p.outside);
}

}  // namespace

std::vector<ArtFile> DrawDefaultSkin() {
    return DrawSkinFamily(kPalette);
}

std::vector<ArtFile> DrawSkinFamily(const Palette& p) {
    const Image main = PaintDialog(p, kMain);
    const Image buttons = PaintTextButtons(p);
    const Image minimize = PaintGlyphButtons(p, Glyph::Minimize);
    const Image language = PaintGlyphButtons(p, Glyph::Language);
    const Image skin = PaintGlyphButtons(p, Glyph::Skin);
    const Image bar = PaintProgressBar(p, kProgress.w, kProgress.h);
    const Image* glyphs[3] = {&language, &skin, &minimize};
    return {
        {kMain.file, main},
        {kLogInOut.file, PaintDialog(p, kLogInOut)},
        {kChangePassword.file, PaintDialog(p, kChangePassword)},
        {kFormat.file, PaintDialog(p, kFormat)},
        {kSkinChooser.file, PaintDialog(p, kSkinChooser)},
        {kPreference.file, PaintDialog(p, kPreference)},
        {"btn_text.bmp", buttons},
        {"btn_close.bmp", PaintGlyphButtons(p, Glyph::Close)},
        {"btn_minimize.bmp", minimize},
        {"btn_language.bmp", language},
        {"btn_skin.bmp", skin},
        {"opt_radio.bmp", PaintOptions(p, Option::Radio)},
        {"opt_check.bmp", PaintOptions(p, Option::Check)},
        {"progress.bmp", bar},
        {"popup_arrive.bmp", PaintPopup(p, true)},
        {"popup_remove.bmp", PaintPopup(p, false)},
        {"popup_close.bmp", PaintPopupClose(p)},
        {"preview.bmp", Preview(p, main, buttons, glyphs, bar)},
    };
}
