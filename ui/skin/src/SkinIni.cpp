/*
 * Reads and writes INI files and takes apart the comma-separated values they hold. Reading hands
 * back raw text; the parsing functions then work on a CString passed by reference, which NextToken
 * shortens from the front. Successive calls therefore read successive fields, and their order must
 * match the order in the file. Text that is not a number parses as 0, with no error reported.
 */
#include <skin/SkinIni.h>

#include <cctype>
#include <cstdlib>
#include <vector>

CString ReadIniString(const CString& section, const CString& key, const CString& defaultText,
                      const CString& file) {
    // Longer values are cut to 2047 characters plus the terminator.
    char buffer[2048] = "";
    ::GetPrivateProfileStringA(section, key, defaultText, buffer, sizeof(buffer), file);
    return CString(buffer);
}

BOOL WriteIniString(const CString& section, const CString& key, const CString& value, const CString& file) {
    return ::WritePrivateProfileStringA(section, key, value, file) ? TRUE : FALSE;
}

namespace {

// A double-zero-terminated list of names into list.
BOOL ReadNames(LPCSTR section, CStringArray& list, const CString& file) {
    list.RemoveAll();
    std::vector<char> buffer(16385, '\0');
    const DWORD n = ::GetPrivateProfileStringA(section, nullptr, "", buffer.data(),
                                               static_cast<DWORD>(buffer.size()), file);
    // Each step skips a name and its zero: for "ab" and "cd", i goes 0, 3, 6, and the empty name
    // there ends the list.
    for (DWORD i = 0; i < n && buffer[i] != '\0';) {
        const CString name(&buffer[i]);
        list.Add(name);
        i += static_cast<DWORD>(name.GetLength()) + 1;
    }
    return list.GetSize() > 0;
}

}  // namespace

BOOL ReadIniKeyList(CStringArray& list, const CString& file) {
    // With a null section Windows returns the names of the sections, not of keys.
    return ReadNames(nullptr, list, file);
}

BOOL ReadIniSectionKeys(const CString& section, CStringArray& list, const CString& file) {
    return ReadNames(section, list, file);
}

CString NextToken(CString& value) {
    if (value.GetLength() > kSkinValueMax) value = value.Left(kSkinValueMax);
    CString field;
    const int comma = value.Find(',');
    // The last field is not consumed: with no comma left, value keeps its text.
    if (comma > 0) {
        field = value.Left(comma);
        value = value.Mid(comma + 1);
    } else {
        field = value;
    }
    value.TrimLeft();
    value.TrimRight();
    return field;
}

int ParseInt(CString& value) {
    return std::atoi(NextToken(value));
}

BOOL ParseBool(CString& value) {
    return ParseInt(value) != 0;
}

COLORREF ParseColor(CString& value) {
    const CString field = NextToken(value);
    char* end = nullptr;
    const unsigned long n = std::strtoul(field, &end, 16);
    // COLORREF keeps red in the low byte, so the hex digits are regrouped: "FF8000" gives red 255,
    // green 128, blue 0.
    return RGB((n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF);
}

int ParseAlign(CString& value) {
    const CString field = NextToken(value);
    // toupper takes no negative char values, hence the cast.
    switch (field.IsEmpty() ? 0 : std::toupper(static_cast<unsigned char>(field[0]))) {
        case 'C':
            return 1;
        case 'R':
            return 2;
        default:
            return 0;
    }
}

int ParseAlign2(CString& value) {
    const CString field = NextToken(value);
    switch (field.IsEmpty() ? 0 : std::toupper(static_cast<unsigned char>(field[0]))) {
        case 'C':
            return 2;
        case 'R':
            return 4;
        default:
            return 1;
    }
}

void ParseRect(CRect& rect, CString& value) {
    // Separate statements fix the order in which the fields are consumed: "10,20,30,40" gives left
    // 10, top 20, right 40, bottom 60.
    const int x = ParseInt(value);
    const int y = ParseInt(value);
    const int w = ParseInt(value);
    const int h = ParseInt(value);
    // Sums past the end of the numbers wrap (the dialog refuses such a place).
    rect.SetRect(x, y, static_cast<int>(static_cast<unsigned>(x) + static_cast<unsigned>(w)),
                 static_cast<int>(static_cast<unsigned>(y) + static_cast<unsigned>(h)));
}

CString GetFileDirectory(const CString& path) {
    int cut = path.ReverseFind('\\');
    const int slash = path.ReverseFind('/');
    if (slash > cut) cut = slash;
    if (cut < 0) return CString();
    CString folder = path.Left(cut);
    // A run of separators shrinks to one backslash: "a//b.ini" gives "a\".
    while (!folder.IsEmpty() &&
           (folder[folder.GetLength() - 1] == '\\' || folder[folder.GetLength() - 1] == '/'))
        folder = folder.Left(folder.GetLength() - 1);
    return folder + "\\";
}
