#pragma once
// The skins skinart draws: each a name and the function that draws its files.
#include <string>
#include <vector>

#include "Raster.h"
#include "SkinPainter.h"

struct ArtFile {
    std::string name;
    Image image;
};

struct SkinArt {
    const char* name;
    std::vector<ArtFile> (*draw)();
};

// Every file of a skin with the shipped skin's places, in the palette's colours.
std::vector<ArtFile> DrawSkinFamily(const Palette& palette);

std::vector<ArtFile> DrawDefaultSkin();
std::vector<ArtFile> DrawEmberSkin();

// The first is the one written when no skin is named.
const SkinArt kSkins[] = {
    {"Default", DrawDefaultSkin},
    {"Ember", DrawEmberSkin},
};
