#pragma once
// The data the manager ships, read the way the program reads it: the default
// skin (manager/data/Skins/Default) and the English language file.
#include <afxwin.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "SkinTables.h"

namespace shipped {

// The skin under test: $QV_SHIPPED_SKIN, else Default. Each shipped skin
// lies in Skins\NAME as NAME.ini with its bitmaps.
std::string SkinName();
// Folder of that skin, ending in a backslash, and its INI file.
std::string SkinDir();
std::string SkinFile();
// A screenshot's name for the skin under test: shipped_WHAT for the default
// skin, shipped_NAME_WHAT for another.
std::string ScreenshotName(const std::string& what);
std::string LanguageFile();

// One value of an INI file; empty when absent.
std::string Read(const std::string& file, const char* section, const std::string& key);

// A value cut into fields with the skin's own NextToken. ok is false when a
// field would be empty or the value has a blank next to a comma; problem says which.
struct Fields {
    std::vector<std::string> list;
    bool ok = true;
    std::string problem;
};
Fields Split(const std::string& value);

// The letters of an entry's fields, in order: S text, I number, B 0 or 1,
// C colour RRGGBB, A alignment L/C/R, P layout N/C/R, R four numbers.
std::string Schema(int skinType);
// Checks the fields against a schema; empty when they fit, else what is wrong.
std::string CheckSchema(const Fields& fields, const std::string& schema);

// The pixels of a bitmap file, 0x00RRGGBB top-down; empty when it does not load.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> data;
    uint32_t At(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
    bool Empty() const { return data.empty(); }
};
Pixels LoadPixels(const std::string& path);
const uint32_t kMagenta = 0xFF00FF;

// The sections a dialog's control table names, in section-id order.
struct DialogSection {
    UINT sectionId;
    const char* name;
    bool skinned;  // the select-device dialog is never skinned
};
extern const DialogSection kDialogSections[7];
// Names a section in test output.
void PrintTo(const DialogSection& section, std::ostream* os);

// The manager's control table of a section, row by row; empty for a section without one.
std::vector<SkinControlEntry> ControlTable(UINT sectionId);

}  // namespace shipped
