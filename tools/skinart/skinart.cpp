// skinart: draws the bitmaps of a skin into a folder.
//   skinart OUTDIR                 the Default skin
//   skinart --skin NAME OUTDIR     another skin of kSkins
// Exit codes: 0 written, 1 a file could not be written, 2 usage.
#include <cstdio>
#include <cstring>
#include <string>

#include "Skins.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: skinart [--skin NAME] OUTDIR\nskins:");
    for (const SkinArt& s : kSkins)
        std::fprintf(stderr, " %s", s.name);
    std::fprintf(stderr, "\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const SkinArt* skin = &kSkins[0];
    std::string folder;
    if (argc == 2 && argv[1][0] != '-') {
        folder = argv[1];
    } else if (argc == 4 && std::strcmp(argv[1], "--skin") == 0) {
        skin = nullptr;
        for (const SkinArt& s : kSkins)
            if (std::strcmp(s.name, argv[2]) == 0) skin = &s;
        if (skin == nullptr) {
            std::fprintf(stderr, "skinart: no skin named %s\n", argv[2]);
            return Usage();
        }
        folder = argv[3];
    } else {
        return Usage();
    }
    if (folder.empty()) return Usage();
    if (folder.back() != '/' && folder.back() != '\\') folder += '/';
    for (const ArtFile& file : skin->draw()) {
        if (!WriteBmp(folder + file.name, file.image)) {
            std::fprintf(stderr, "skinart: cannot write %s%s\n", folder.c_str(), file.name.c_str());
            return 1;
        }
    }
    return 0;
}
