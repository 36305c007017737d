#include "FatDirectory.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "LittleEndian.h"

namespace {

constexpr uint32_t kLongNameChars = 13;

// Characters a short name may not hold although a Windows file name may; readers
// reject entries with them (fsck.fat: "bad short file name").
bool ForbiddenInShortName(unsigned char ch) {
    return ch < 0x20 || ch == 0x7F || std::strchr("\"*+,./:;<=>?[\\]|", ch) != nullptr;
}

// Raises a-z and replaces forbidden characters by '_'; true when something was replaced.
bool ShortNameText(const std::string& in, size_t limit, std::string* out) {
    bool lossy = false;
    out->clear();
    for (size_t i = 0; i < in.size() && i < limit; ++i) {
        unsigned char ch = static_cast<unsigned char>(in[i]);
        if (ch >= 'a' && ch <= 'z') ch = static_cast<unsigned char>(ch - 'a' + 'A');
        if (ForbiddenInShortName(ch)) {
            ch = '_';
            lossy = true;
        }
        out->push_back(static_cast<char>(ch));
    }
    return lossy;
}

bool ShortNameTaken(const uint8_t* directory, uint32_t entries, const uint8_t* shortName) {
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* e = directory + i * kFatEntryBytes;
        if (e[0] == 0) break;  // end of the directory
        if (e[0] == 0xE5 || (e[11] & 0x3F) == kFatAttrLongName) continue;
        if (std::memcmp(e, shortName, 11) == 0) return true;
    }
    return false;
}

void Compose(const std::string& base, const std::string& ext, uint8_t* shortName) {
    std::memset(shortName, ' ', 11);
    std::memcpy(shortName, base.data(), base.size() < 8 ? base.size() : 8);
    std::memcpy(shortName + 8, ext.data(), ext.size() < 3 ? ext.size() : 3);
    // A leading 0xE5 would mark the entry deleted; the standard stores it as 0x05.
    if (shortName[0] == 0xE5) shortName[0] = 0x05;
}

// Characters 13(k - 1) to 13k - 1 of a name sit at these offsets of its long-name entry k.
constexpr int kCharOffsets[kLongNameChars] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

// A name raised to upper case for comparing. The ASCII letters are raised here as well, so
// that they compare without case even where the system's wide upper-casing does nothing.
std::vector<uint16_t> Folded(const std::vector<uint16_t>& name) {
    std::vector<wchar_t> wide(name.begin(), name.end());
    if (!wide.empty()) CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    std::vector<uint16_t> out(wide.begin(), wide.end());
    for (uint16_t& ch : out)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<uint16_t>(ch - 'a' + 'A');
    return out;
}

// "BASE.EXT" of a short entry, the way a reader shows a file that has no long name.
std::vector<uint16_t> ShortNameShown(const uint8_t* entry) {
    std::string base(reinterpret_cast<const char*>(entry), 8),
        ext(reinterpret_cast<const char*>(entry) + 8, 3);
    if (base[0] == 0x05) base[0] = static_cast<char>(0xE5);
    base.erase(base.find_last_not_of(' ') + 1);
    ext.erase(ext.find_last_not_of(' ') + 1);
    std::string shown = ext.empty() ? base : base + "." + ext;
    std::vector<uint16_t> wide;
    int n = MultiByteToWideChar(CP_OEMCP, 0, shown.data(), static_cast<int>(shown.size()), nullptr, 0);
    if (n <= 0) return wide;
    std::vector<wchar_t> buffer(n);
    MultiByteToWideChar(CP_OEMCP, 0, shown.data(), static_cast<int>(shown.size()), buffer.data(), n);
    wide.assign(buffer.begin(), buffer.end());
    return wide;
}

uint32_t FirstFreeSlot(const uint8_t* directory, uint32_t entries) {
    uint32_t i = 0;
    while (i < entries && directory[i * kFatEntryBytes] != 0)
        ++i;
    return i;
}

}  // namespace

uint16_t FatDate(const FatTimestamp& t) {
    // The field holds the years 1980 to 2107.
    int year = t.year < 1980 ? 0 : (t.year > 2107 ? 127 : t.year - 1980);
    return static_cast<uint16_t>(year << 9 | (t.month & 0x0F) << 5 | (t.day & 0x1F));
}

uint16_t FatTime(const FatTimestamp& t) {
    return static_cast<uint16_t>((t.hour & 0x1F) << 11 | (t.minute & 0x3F) << 5 | ((t.second / 2) & 0x1F));
}

std::vector<uint16_t> FatLongName(const char* name) {
    std::vector<uint16_t> wide;
    int n = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, name, -1, nullptr, 0);
    if (n <= 1) return wide;
    std::vector<wchar_t> buffer(n);
    MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, name, -1, buffer.data(), n);
    wide.assign(buffer.begin(), buffer.end() - 1);
    return wide;
}

void FatMakeShortName(const char* name, const uint8_t* directory, uint32_t entries, uint8_t* shortName) {
    std::string full(name);
    // Leading dots and blanks would leave an empty or blank-led base, which no reader takes.
    size_t skip = full.find_first_not_of(". ");
    bool lossy = skip != 0;
    full = skip == std::string::npos ? std::string() : full.substr(skip);

    size_t firstDot = full.find('.');
    size_t lastDot = full.rfind('.');
    std::string base, ext;
    lossy |= ShortNameText(full.substr(0, firstDot), std::string::npos, &base);
    if (lastDot != std::string::npos) lossy |= ShortNameText(full.substr(lastDot + 1), 3, &ext);
    if (base.empty()) {
        base = "_";
        lossy = true;
    }

    int number = 0;
    if (base.size() > 8 || lossy) number = 1;
    for (;;) {
        std::string candidate = base;
        if (number > 0) {
            char tail[16];
            std::snprintf(tail, sizeof tail, "~%d", number);
            size_t keep = 8 - std::strlen(tail);
            candidate = base.substr(0, keep) + tail;
        }
        Compose(candidate, ext, shortName);
        if (!ShortNameTaken(directory, entries, shortName)) return;
        ++number;
    }
}

uint8_t FatShortNameChecksum(const uint8_t* shortName) {
    uint8_t sum = 0;
    for (int i = 0; i < 11; ++i)
        sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + shortName[i]);
    return sum;
}

bool FatNameTaken(const uint8_t* directory, uint32_t entries, const char* name) {
    const std::vector<uint16_t> wanted = Folded(FatLongName(name));
    std::vector<uint16_t> longName;
    int next = -1;  // the ordinal the next long-name entry must have; 0: a long name is complete
    uint8_t checksum = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* e = directory + i * kFatEntryBytes;
        if (e[0] == 0) break;  // end of the directory
        if (e[0] == 0xE5) {    // deleted
            next = -1;
            continue;
        }
        if ((e[11] & 0x3F) == kFatAttrLongName) {
            const int ordinal = e[0] & 0x1F;
            if (e[0] & 0x40) {  // the last part of a name comes first
                longName.assign(ordinal * kLongNameChars, 0xFFFF);
                checksum = e[13];
                next = ordinal;
            }
            if (ordinal == 0 || ordinal != next || e[13] != checksum) {
                next = -1;
                continue;
            }
            for (uint32_t j = 0; j < kLongNameChars; ++j)
                longName[(ordinal - 1) * kLongNameChars + j] =
                    static_cast<uint16_t>(e[kCharOffsets[j]] | e[kCharOffsets[j] + 1] << 8);
            next = ordinal - 1;
            continue;
        }
        // A short entry, led by its long name or not; a volume label names no file.
        const bool spelled = next == 0 && FatShortNameChecksum(e) == checksum;
        next = -1;
        if (e[11] & 0x08) continue;
        const std::vector<uint16_t> shown =
            spelled ? std::vector<uint16_t>(longName.begin(), std::find(longName.begin(), longName.end(), 0))
                    : ShortNameShown(e);
        if (Folded(shown) == wanted) return true;
    }
    return false;
}

bool FatAddDirectoryEntry(uint8_t* directory, uint32_t entries, const char* name, uint16_t firstCluster,
                          uint32_t size, const FatTimestamp& when) {
    std::vector<uint16_t> longName = FatLongName(name);
    uint32_t length = static_cast<uint32_t>(longName.size());
    uint32_t longEntries = (length + kLongNameChars - 1) / kLongNameChars;
    uint32_t slot = FirstFreeSlot(directory, entries);
    if (entries - slot < longEntries + 1) return false;

    uint8_t shortName[11];
    FatMakeShortName(name, directory, entries, shortName);
    uint8_t checksum = FatShortNameChecksum(shortName);

    // Long-name entries go last ordinal first, right ahead of the short entry.
    for (uint32_t k = longEntries; k >= 1; --k) {
        uint8_t* e = directory + slot++ * kFatEntryBytes;
        std::memset(e, 0, kFatEntryBytes);
        e[0] = static_cast<uint8_t>(k | (k == longEntries ? 0x40 : 0));
        e[11] = kFatAttrLongName;
        e[13] = checksum;
        for (uint32_t j = 0; j < kLongNameChars; ++j) {
            uint32_t at = (k - 1) * kLongNameChars + j;
            uint16_t ch = at < length ? longName[at] : (at == length ? 0x0000 : 0xFFFF);
            PutLe16(e + kCharOffsets[j], ch);
        }
    }

    uint8_t* e = directory + slot * kFatEntryBytes;
    std::memset(e, 0, kFatEntryBytes);
    std::memcpy(e, shortName, 11);
    e[11] = kFatAttrArchive;
    uint16_t date = FatDate(when), time = FatTime(when);
    PutLe16(e + 14, time);  // creation
    PutLe16(e + 16, date);
    PutLe16(e + 18, date);  // last access
    PutLe16(e + 22, time);  // last write
    PutLe16(e + 24, date);
    PutLe16(e + 26, firstCluster);
    PutLe32(e + 28, size);
    return true;
}
