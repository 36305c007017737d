// The second shipped skin, manager/data/Skins/Ember: graphite windows with cut
// corners, amber accents and light text. It shares the places of the default
// skin; only colours and corners differ.
#include "SkinPainter.h"
#include "Skins.h"

namespace {

Palette EmberPalette() {
    Palette p = {
        0x0B0C0E,                                          // outline
        0x474B53, 0x25272C,                                // band
        0xF0A030,                                          // accent
        0x30333A, 0x3B3F47,                                // body, its edge
        0xFFC872,                                          // emblem
        0x15171A, 0x50555E, 0x1C1E22,                      // wells
        0x1A1C20,                                          // separator
        0x0F1013, 0x565B65, 0x383B42,                      // button
        0x0B0C0E, 0x24262B, 0x30333A,                      // pressed
        0xF0A030, 0x626772, 0x3E424A,                      // hover
        0x2A2C31, 0x36393F, 0x4A4D54,                      // disabled
        0xD9DDE3, 0xFFFFFF, 0x676C75, 0xC98323, 0x8A5716,  // glyphs
        0x1C1E22, 0x3B3F47,                                // option fills
        0xFFCB73, 0xDD8416,                                // progress bar
        0x2B3830, 0x58C27C,                                // arrival notice
        0x3C2F27, 0xEA8A36,                                // removal notice
        0xC4CAD3, 0x7A818C,                                // the disk in the notices
    };
    p.corners = Corners::Cut;
    p.outside = 0x1C1E22;
    return p;
}

}  // namespace

std::vector<ArtFile> DrawEmberSkin() {
    return DrawSkinFamily(EmberPalette());
}
