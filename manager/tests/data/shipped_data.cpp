/*
 * Turns the shipped INI files and bitmaps into plain values that tests can compare. Paths come
 * from folder macros set by the build and an environment variable, read anew on each call. A value
 * passes from Read through Split to CheckSchema, which holds its fields against the letters that
 * Schema gives for a control type. LoadPixels stands beside this path and decodes a bitmap into
 * colour numbers. Failures come back as an empty result, a flag or a text, so the caller decides
 * what to assert.
 */
#include "shipped_data.h"

#include <cctype>

#include <skin/SkinIni.h>

namespace shipped {

namespace {

// "/src/skins" becomes "Z:\src\skins\". The drive is added before the slashes are turned, because
// the leading '/' is what marks a host path. An empty path stays empty.
std::string WinePath(std::string dir) {
    // The build passes host paths; Wine sees the host's root as Z:.
    if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;
    for (char& c : dir)
        if (c == '/') c = '\\';
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    return dir;
}

// An empty string fails, which lets IsInt refuse "" and "-". The cast matters because the
// character functions are undefined for negative char values.
bool AllOf(const std::string& s, int (*pred)(int)) {
    if (s.empty()) return false;
    for (char c : s)
        if (!pred(static_cast<unsigned char>(c))) return false;
    return true;
}

// A plain function with one signature, so that its address can be passed to AllOf; std::isxdigit
// may be overloaded.
int IsHex(int c) {
    return std::isxdigit(c);
}
int IsDigit(int c) {
    return std::isdigit(c);
}

// On an empty string s[0] is the terminating zero, so the test is valid and AllOf then refuses it.
// A plus sign or a blank is refused too.
bool IsInt(const std::string& s) {
    return AllOf(s[0] == '-' ? s.substr(1) : s, IsDigit);
}

}  // namespace

const DialogSection kDialogSections[7] = {
    {IDS_SECTION_TOLLVANE, "TOLLVANE", true},
    {IDS_SECTION_LOGINOUT, "LOGINOUT", true},
    {IDS_SECTION_CHANGEPW, "CHANGEPW", true},
    {IDS_SECTION_FORMAT, "FORMAT", true},
    {IDS_SECTION_SKIN, "SKIN", true},
    {IDS_SECTION_PREFERENCE, "PREFERENCE", true},
    {IDS_SECTION_DEVICE_SEL, "DEVICE_SEL", false},
};

// googletest finds this function through the namespace of its argument.
void PrintTo(const DialogSection& section, std::ostream* os) {
    *os << section.name;
}

std::string SkinName() {
    char name[64] = {};
    const DWORD n = ::GetEnvironmentVariableA("QV_SHIPPED_SKIN", name, sizeof(name));
    // The call returns 0 for an unset variable and the needed size when the buffer is too small. A
    // name of more than 63 characters therefore falls back to Default as well.
    return n > 0 && n < sizeof(name) ? name : "Default";
}
std::string SkinDir() {
    return WinePath(QV_SKINS_DIR) + SkinName() + "\\";
}
std::string SkinFile() {
    return SkinDir() + SkinName() + ".ini";
}
std::string ScreenshotName(const std::string& what) {
    return SkinName() == "Default" ? "shipped_" + what : "shipped_" + SkinName() + "_" + what;
}
std::string LanguageFile() {
    return WinePath(QV_LANGUAGES_DIR) + "English.ini";
}

// With "" as the fallback, a missing key and a key without a value look the same to the caller.
std::string Read(const std::string& file, const char* section, const std::string& key) {
    return static_cast<const char*>(ReadIniString(section, key.c_str(), "", file.c_str()));
}

Fields Split(const std::string& value) {
    Fields out;
    // Looked for in the uncut value, so the finding does not depend on what NextToken does with
    // blanks.
    if (value.find(", ") != std::string::npos || value.find(" ,") != std::string::npos) {
        out.ok = false;
        out.problem = "a blank next to a comma";
    }
    CString rest = value.c_str();
    // NextToken splits while the next comma has text before it; the last
    // field (or an empty one, which it never splits off) is read whole.
    while (rest.Find(',') > 0)
        out.list.push_back(static_cast<const char*>(NextToken(rest)));
    // For "a,,b" the loop takes "a" and stops at ",b", whose comma shows the empty field. For "a,"
    // the rest is "" and fails as well. The rest is stored even then, so the list has at least one
    // entry.
    const std::string last = static_cast<const char*>(rest);
    if (last.empty() || last.find(',') != std::string::npos) {
        out.ok = false;
        out.problem = "an empty field";
    }
    out.list.push_back(last);
    for (const std::string& f : out.list) {
        if (!f.empty() && (f.front() == ' ' || f.back() == ' ')) {
            out.ok = false;
            out.problem = "field \"" + f + "\" starts or ends with a blank";
        }
    }
    return out;
}

// R stands for four fields, so "RSIBBCBA" describes eleven. An unknown type gives "", which no
// result of Split can fit, since its list is never empty.
std::string Schema(int skinType) {
    switch (skinType) {
        case SKIN_TITLE:
        case SKIN_STATIC:
            return "RSIBBCBA";
        case SKIN_BUTTON:
            return "SRIISIBBCBAPB";
        case SKIN_COMBO:
            return "RSICB";
        case SKIN_PROGRESS:
            return "SRIISIBBCCB";
        case SKIN_EDIT:
            return "RSIBBCCBB";
        case SKIN_SLIDER:
            return "RB";
        case SKIN_LISTBOX:
            return "RSIBBCCB";
        case SKIN_ICONLIST:
            return "RSIBBCCB";
        case SKIN_GRIDHOST:
            return "RB";
        case SKIN_PICTURE:
            return "RCB";
        default:
            return "";
    }
}

// The index i runs on across the letters, while k repeats the test for the four numbers of an R.
// With schema "RB" the value 10,20,30,40,2 is refused at field 5, counted from 1. A letter without
// a case leaves good false.
std::string CheckSchema(const Fields& fields, const std::string& schema) {
    size_t i = 0;
    for (char kind : schema) {
        const int count = kind == 'R' ? 4 : 1;
        for (int k = 0; k < count; ++k, ++i) {
            if (i >= fields.list.size())
                return "only " + std::to_string(fields.list.size()) + " fields, the entry needs more";
            const std::string& f = fields.list[i];
            bool good = false;
            switch (kind) {
                case 'S':
                    good = !f.empty();
                    break;
                case 'I':
                case 'R':
                    good = IsInt(f);
                    break;
                case 'B':
                    good = f == "0" || f == "1";
                    break;
                case 'C':
                    good = f.size() == 6 && AllOf(f, IsHex);
                    break;
                case 'A':
                    good = f == "L" || f == "C" || f == "R";
                    break;
                case 'P':
                    good = f == "N" || f == "C" || f == "R";
                    break;
            }
            if (!good) return "field " + std::to_string(i + 1) + " \"" + f + "\" is not of kind " + kind;
        }
    }
    // Fields left over after the last letter are an error too.
    if (i != fields.list.size())
        return std::to_string(fields.list.size()) + " fields, the entry has " + std::to_string(i);
    return "";
}

Pixels LoadPixels(const std::string& path) {
    Pixels out;
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (bitmap == nullptr) return out;
    BITMAP bm = {};
    GetObject(bitmap, sizeof(bm), &bm);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = bm.bmWidth;
    // A negative height asks for the top row first, which lets At(x, y) index the data directly.
    // At 32 bits a pixel the rows need no padding.
    info.bmiHeader.biHeight = -bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> data(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    HDC dc = GetDC(nullptr);
    const int rows = GetDIBits(dc, bitmap, 0, bm.bmHeight, data.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(bitmap);
    if (rows != bm.bmHeight) return out;
    // The top byte of such a pixel has no defined value. Cleared, 0xFFFF00FF becomes 0x00FF00FF
    // and compares equal to kMagenta.
    for (uint32_t& p : data)
        p &= 0xFFFFFF;
    // The size is set only after a full read, so a failed load leaves width and height at 0 along
    // with the empty data.
    out.width = bm.bmWidth;
    out.height = bm.bmHeight;
    out.data = std::move(data);
    return out;
}

// The rows are copied into the vector, and an unknown section gives an empty one, which the tests
// assert against before they loop.
std::vector<SkinControlEntry> ControlTable(UINT sectionId) {
    const SkinDialogTable* table = FindManagerSkinTable(sectionId);
    if (table == nullptr) return {};
    return std::vector<SkinControlEntry>(table->pRows, table->pRows + table->nRowCount);
}

}  // namespace shipped
