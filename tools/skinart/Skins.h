#pragma once
// The skins skinart draws: each a name and the function that draws its files.
#include <string>
#include <vector>

#include "Raster.h"

struct ArtFile {
    std::string name;
    Image image;
};

struct SkinArt {
    const char* name;
    std::vector<ArtFile> (*draw)();
};

std::vector<ArtFile> DrawDefaultSkin();

// The first is the one written when no skin is named.
const SkinArt kSkins[] = {
    {"Default", DrawDefaultSkin},
};
