// A shipped skin (the default one, or $QV_SHIPPED_SKIN): every control of
// every dialog has a complete, well-formed entry; every file it names loads;
// the art keeps magenta outside its shapes; every control lies on the opaque art.
#include <gtest/gtest.h>

#include <fstream>

#include <skin/SkinImage.h>
#include "shipped_data.h"

using namespace shipped;

namespace {

// Throws when the field is missing or does not start with a number, so callers check the schema or
// the number of fields first.
int Num(const Fields& f, size_t i) {
    return std::stoi(f.list.at(i));
}

// Where an entry puts its control. Buttons measure their strip frame only (a
// C or R label adds its text width at run time); a combo box its edit part.
RECT PlaceOf(int type, const Fields& f) {
    // Two entry layouts meet here. Buttons and progress bars begin with a file and its strip, and
    // their position follows in fields 5 and 6; the other types begin with their own rectangle as
    // x, y, width and height.
    RECT r;
    if (type == SKIN_BUTTON || type == SKIN_PROGRESS) {
        // The strip holds four frames side by side and the control shows one. A strip 320 wide and
        // 24 high placed at 100, 50 gives {100, 50, 180, 74}.
        const int w = type == SKIN_BUTTON ? Num(f, 3) / 4 : Num(f, 3);
        r = {Num(f, 5), Num(f, 6), Num(f, 5) + w, Num(f, 6) + Num(f, 4)};
    } else {
        // A combo box counts as 20 pixels high whatever its fourth number says: 10,20,150,200
        // gives {10, 20, 160, 40}.
        const int h = type == SKIN_COMBO ? 20 : Num(f, 3);
        r = {Num(f, 0), Num(f, 1), Num(f, 0) + Num(f, 2), Num(f, 1) + h};
    }
    return r;
}

// The first pixel of the rectangle that is transparent or off the picture; empty when none.
std::string Uncovered(const Pixels& back, const RECT& r) {
    // Right and bottom are exclusive. The bounds are tested before At, which does no check of its
    // own. A rectangle without area has no pixel to fail on and passes.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x < 0 || y < 0 || x >= back.width || y >= back.height || back.At(x, y) == kMagenta)
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "";
}

// A bitmap with magenta in its four corners and not at its centre.
void ExpectShaped(const Pixels& p, const std::string& what) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_FALSE(p.Empty()) << what;
    // These are the last column and row, one less than the size, so they can be used as corner
    // coordinates.
    const int w = p.width - 1, h = p.height - 1;
    EXPECT_EQ(kMagenta, p.At(0, 0)) << what << ": top-left corner";
    EXPECT_EQ(kMagenta, p.At(w, 0)) << what << ": top-right corner";
    EXPECT_EQ(kMagenta, p.At(0, h)) << what << ": bottom-left corner";
    EXPECT_EQ(kMagenta, p.At(w, h)) << what << ": bottom-right corner";
    EXPECT_NE(kMagenta, p.At(w / 2, h / 2)) << what << ": centre";
}

// The strip (x, y, w, h) of an image file: it loads the way the loaders load
// it, lies inside the image and holds no magenta.
void ExpectStrip(const std::string& file, int x, int y, int w, int h, const std::string& what) {
    CBitmap bitmap;
    SIZE size = {};
    ASSERT_TRUE(LoadImageFile((SkinDir() + file).c_str(), bitmap, &size))
        << what << ": " << file << " does not load";
    // Has to come before the pixel loop, because At would read outside the data for a strip that
    // leaves the image.
    ASSERT_TRUE(x >= 0 && y >= 0 && x + w <= size.cx && y + h <= size.cy)
        << what << ": " << x << "," << y << "," << w << "," << h << " is not inside " << file << " ("
        << size.cx << " x " << size.cy << ")";
    // Loaded a second time because LoadImageFile yields only a bitmap object and its size, while
    // the magenta test needs the pixel values.
    const Pixels p = LoadPixels(SkinDir() + file);
    ASSERT_FALSE(p.Empty()) << file;
    RECT r = {x, y, x + w, y + h};
    // The assertion ends the helper at the first magenta pixel, so a bad strip is reported once
    // and not once per pixel.
    for (int py = r.top; py < r.bottom; ++py)
        for (int px = r.left; px < r.right; ++px)
            ASSERT_NE(kMagenta, p.At(px, py))
                << what << ": " << file << " has magenta at " << px << ", " << py;
}

std::string KeyName(const DialogSection& s, const SkinControlEntry& row) {
    return std::string("[") + s.name + "] " + std::to_string(row.nLanguageKeyId) + " (control " +
           std::to_string(row.nControlId) + ", type " + std::to_string(row.nSkinType) + ")";
}

// Each TEST_P of this class runs once per dialog section, with the section as its parameter.
class ShippedSkinSection : public ::testing::TestWithParam<DialogSection> {};

TEST_P(ShippedSkinSection, EveryControlHasACompleteEntryWhoseImagesLoad) {
    const DialogSection& s = GetParam();
    const std::vector<SkinControlEntry> table = ControlTable(s.sectionId);
    ASSERT_FALSE(table.empty());
    for (const SkinControlEntry& row : table) {
        // Rows of this type take a text from the language file but need no entry in the skin.
        if (row.nSkinType == SKIN_TEXT_ONLY) continue;
        const std::string what = KeyName(s, row);
        const std::string value = Read(SkinFile(), s.name, std::to_string(row.nLanguageKeyId));
        // A missing entry ends the test for this section, whereas a malformed one is reported and
        // the loop goes on with the next control.
        ASSERT_FALSE(value.empty()) << what << " has no entry";
        const Fields f = Split(value);
        EXPECT_TRUE(f.ok) << what << ": " << f.problem << " in " << value;
        EXPECT_EQ("", CheckSchema(f, Schema(row.nSkinType))) << what << ": " << value;
        // The fields below are read by position, which only means something once the entry fits
        // its schema.
        if (!f.ok || !CheckSchema(f, Schema(row.nSkinType)).empty()) continue;
        if (row.nSkinType == SKIN_BUTTON || row.nSkinType == SKIN_PROGRESS)
            ExpectStrip(f.list[0], Num(f, 1), Num(f, 2), Num(f, 3), Num(f, 4), what);
        if (row.nSkinType == SKIN_BUTTON) {
            // With a width of 322 the division would give frames of 80 pixels and leave 2 over.
            EXPECT_EQ(0, Num(f, 3) % 4) << what << ": four equal frames";
        }
    }
}

TEST_P(ShippedSkinSection, BackgroundShapesTheDialogAndCarriesEveryControl) {
    const DialogSection& s = GetParam();
    const std::string value = Read(SkinFile(), s.name, "main");
    ASSERT_FALSE(value.empty()) << "[" << s.name << "] has no main";
    const Fields f = Split(value);
    // The value "main" holds a file name and a colour, nothing else.
    ASSERT_EQ("", CheckSchema(f, "SC")) << value;
    // The comparison is by text, so "ff00ff" fails here although the schema accepts it.
    EXPECT_EQ("FF00FF", f.list[1]) << "[" << s.name << "] main: magenta is the transparent colour";
    // Loads without the DIB section flag that LoadPixels uses. Only success counts, so the handle
    // is deleted at once.
    HANDLE loaded = LoadImageA(nullptr, (SkinDir() + f.list[0]).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    ASSERT_NE(nullptr, loaded) << f.list[0] << " does not load as a bitmap from file";
    DeleteObject(loaded);
    const Pixels back = LoadPixels(SkinDir() + f.list[0]);
    ExpectShaped(back, f.list[0]);

    const std::vector<SkinControlEntry> table = ControlTable(s.sectionId);
    ASSERT_FALSE(table.empty());
    for (const SkinControlEntry& row : table) {
        if (row.nSkinType == SKIN_TEXT_ONLY) continue;
        const Fields entry = Split(Read(SkinFile(), s.name, std::to_string(row.nLanguageKeyId)));
        if (!CheckSchema(entry, Schema(row.nSkinType)).empty()) continue;  // reported by the test above
        // Uncovered gives the first bad pixel as text, so a failure shows where the control leaves
        // the art.
        EXPECT_EQ("", Uncovered(back, PlaceOf(row.nSkinType, entry)))
            << KeyName(s, row) << " lies off the opaque art of " << f.list[0];
    }
}

// googletest puts this name at the end of the test's name, where it must be unique and made of
// letters, digits and underscores. The section names meet that.
std::string SectionName(const ::testing::TestParamInfo<DialogSection>& info) {
    return info.param.name;
}

// The prefix "Default" is fixed and stays the same when the environment variable picks another
// skin.
INSTANTIATE_TEST_SUITE_P(Default, ShippedSkinSection, ::testing::ValuesIn(kDialogSections), SectionName);

TEST(ShippedSkin, LayoutsTheDialogsRelyOn) {
    struct Rule {
        const char* section;
        int key;
        const char* what;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        bool (*holds)(int w, int h);
    };
    const Rule rules[] = {
        {"TOLLVANE", 16038, "the zone bar 208 is horizontal and taller than 10 px",
         [](int w, int h) { return w > h && h > 10; }},
        {"FORMAT", 16097,
         "the zone slider 257 is taller than wide and at least 60 px wide, room for its markers",
         [](int w, int h) { return h > w && w >= 60; }},
        {"FORMAT", 16098, "the grid host 258 has room for the option tree",
         [](int w, int h) { return w >= 200 && h >= 120; }},
    };
    for (const Rule& r : rules) {
        const Fields f = Split(Read(SkinFile(), r.section, std::to_string(r.key)));
        // Fields 2 and 3 are used as width and height, so the value must have at least four
        // fields. The test stops here when it is shorter, before Num could throw.
        ASSERT_GE(f.list.size(), 4u) << r.section << " " << r.key;
        EXPECT_TRUE(r.holds(Num(f, 2), Num(f, 3))) << r.what << "; it is " << Num(f, 2) << " x " << Num(f, 3);
    }
}

TEST(ShippedSkin, InfoNamesTheSkinForTheChooser) {
    struct Field {
        const char* key;
        size_t most;  // the chooser's buffer less its terminating zero
    };
    // Lengths are counted without the terminating zero: a Version of 9 characters passes and one
    // of 10 fails.
    for (const Field& field : {Field{"Title", 255}, Field{"Author", 255}, Field{"Comment", 259},
                               Field{"Homepage", 99}, Field{"Screenshot", 259}, Field{"Version", 9}}) {
        const std::string value = Read(SkinFile(), "SKIN_INFO", field.key);
        EXPECT_FALSE(value.empty()) << "SKIN_INFO " << field.key;
        EXPECT_LE(value.size(), field.most) << "SKIN_INFO " << field.key << ": " << value;
    }
    CBitmap shot;
    SIZE size = {};
    // The Screenshot value is taken as a path relative to the skin's folder.
    EXPECT_TRUE(
        LoadImageFile((SkinDir() + Read(SkinFile(), "SKIN_INFO", "Screenshot")).c_str(), shot, &size));
}

TEST(ShippedSkin, PopupEntriesParseAndKeepTheirTextsOnTheArt) {
    struct Key {
        const char* key;
        const char* schema;
    };
    // The order is part of the test, since the results are later used by index: 0 and 1 are the
    // two appearances, 2 the close button, 3 and 4 the fonts, 5 and 6 the body rectangles, 7 and 8
    // the title rectangles.
    const Key keys[] = {{"Arrive", "SRC"},       {"Remove", "SRC"},       {"Close", "SRIIIIC"},
                        {"16153", "SIBBBBBBCC"}, {"16154", "SIBBBBBBCC"}, {"16155", "R"},
                        {"16156", "R"},          {"16157", "R"},          {"16158", "R"}};
    std::vector<Fields> f;
    for (const Key& k : keys) {
        const std::string value = Read(SkinFile(), "POPUP", k.key);
        f.push_back(Split(value));
        // Stopping at the first bad entry keeps f in step with keys and lets the code below read
        // fields without further checks.
        ASSERT_TRUE(f.back().ok) << "POPUP " << k.key << ": " << f.back().problem << " in " << value;
        ASSERT_EQ("", CheckSchema(f.back(), k.schema)) << "POPUP " << k.key << ": " << value;
    }
    // Both appearances: the rectangle of the image is the notice, shaped by magenta;
    // the window keeps appearance A's region, so both must have one shape.
    Pixels looks[2];
    for (int a = 0; a < 2; ++a) {
        const Fields& e = f[a];
        // "SRC" spreads over six fields, the file, four numbers and the colour, which makes the
        // colour field 5.
        EXPECT_EQ("FF00FF", e.list[5]) << keys[a].key;
        const Pixels whole = LoadPixels(SkinDir() + e.list[0]);
        ASSERT_FALSE(whole.Empty()) << e.list[0];
        ASSERT_TRUE(Num(e, 1) == 0 && Num(e, 2) == 0 && Num(e, 3) == whole.width && Num(e, 4) == whole.height)
            << keys[a].key << " takes the whole of " << e.list[0];
        ExpectShaped(whole, e.list[0]);
        looks[a] = whole;
    }
    // With equal sizes the same index means the same pixel in both pictures, which the loop below
    // relies on.
    ASSERT_EQ(looks[0].width, looks[1].width);
    ASSERT_EQ(looks[0].height, looks[1].height);
    // Only magenta or not is compared, so the two notices may differ in their colours but not in
    // their outline.
    for (size_t i = 0; i < looks[0].data.size(); ++i)
        ASSERT_EQ(looks[0].data[i] == kMagenta, looks[1].data[i] == kMagenta)
            << "the notices differ in shape at pixel " << i;

    const Fields& close = f[2];
    ExpectStrip(close.list[0], Num(close, 1), Num(close, 2), Num(close, 3), Num(close, 4), "POPUP Close");
    // The close strip has three frames, where the strips of the dialog buttons have four.
    EXPECT_EQ(0, Num(close, 3) % 3) << "three equal close frames";
    const int frame = Num(close, 3) / 3, height = Num(close, 4);
    for (int a = 0; a < 2; ++a) {
        // Fields 5 and 6 hold the position for appearance A, fields 7 and 8 the one for B. Only
        // one frame is measured: a strip 48 wide covers 16 pixels of the notice.
        const RECT button = {Num(close, 5 + 2 * a), Num(close, 6 + 2 * a), Num(close, 5 + 2 * a) + frame,
                             Num(close, 6 + 2 * a) + height};
        EXPECT_EQ("", Uncovered(looks[a], button)) << "the close button of appearance "
                                                   << "AB"[a];
        // For appearance A this visits entries 5 and 7, keys 16155 and 16157; for B entries 6 and
        // 8, keys 16156 and 16158.
        for (int k : {5 + a, 7 + a}) {  // body text, then title
            const RECT r = {Num(f[k], 0), Num(f[k], 1), Num(f[k], 0) + Num(f[k], 2),
                            Num(f[k], 1) + Num(f[k], 3)};
            EXPECT_EQ("", Uncovered(looks[a], r)) << "POPUP " << keys[k].key;
        }
    }
}

TEST(ShippedSkin, LinesFitTheFieldBuffer) {
    std::ifstream in(SkinFile());
    // Without this a file that does not open would give no lines and the test would pass.
    ASSERT_TRUE(in.good());
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // A carriage return left by the line ending is not counted.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The whole line is measured, key and equals sign included, so a value alone is shorter
        // than this limit.
        EXPECT_LE(line.size(), 255u) << "line " << n;
    }
}

}  // namespace
