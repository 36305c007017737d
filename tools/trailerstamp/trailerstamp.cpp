// trailerstamp: puts the enciphered device identity at the end of a program
// file, or prints the identity a file carries.
//
//   trailerstamp FILE --vendor V --product P [--prefs 1010]
//       appends a 28-byte trailer when --prefs is given (the manager's layout),
//       a 24-byte one otherwise (the log-in program's layout)
//   trailerstamp FILE --read
//       prints the deciphered fields, one per line
//
// Exit codes: 0 done, 1 the file could not be stamped or read, 2 usage error.
// Scripts outside the build call it, so the command line stays as it is.
//
// The trailer is whatever follows the end of the PE image, so a second run
// replaces the trailer instead of adding another.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TrailerLayout.h"

namespace {

const int kDone = 0;
const int kFailed = 1;
const int kUsage = 2;

int Usage(const char* why) {
    std::fprintf(stderr, "trailerstamp: %s\n", why);
    std::fprintf(stderr,
                 "usage: trailerstamp FILE --vendor V --product P [--prefs 1010]\n"
                 "       trailerstamp FILE --read\n");
    return kUsage;
}

int Fail(const std::string& file, const char* why) {
    std::fprintf(stderr, "trailerstamp: %s: %s\n", file.c_str(), why);
    return kFailed;
}

uint32_t Get16(const std::vector<unsigned char>& d, uint64_t at) {
    return d[at] | d[at + 1] << 8;
}

uint32_t Get32(const std::vector<unsigned char>& d, uint64_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

// The end of the PE image: the end of the last section's raw data, or of the
// COFF symbol and string tables when the linker left them after the sections
// (unstripped builds do; the section names of the debug data live there).
// Returns 0 when the file is no PE image or its headers point past its end.
uint64_t ImageEnd(const std::vector<unsigned char>& d) {
    const uint64_t size = d.size();
    if (size < 0x40 || d[0] != 'M' || d[1] != 'Z') return 0;
    const uint64_t pe = Get32(d, 0x3C);
    if (pe + 24 > size || std::memcmp(&d[pe], "PE\0\0", 4) != 0) return 0;
    const uint32_t sections = Get16(d, pe + 6);
    const uint64_t symbols = Get32(d, pe + 12);
    const uint64_t symbolCount = Get32(d, pe + 16);
    const uint64_t table = pe + 24 + Get16(d, pe + 20);
    if (sections == 0 || table + 40ull * sections > size) return 0;
    uint64_t end = 0;
    for (uint32_t i = 0; i < sections; ++i) {
        const uint64_t entry = table + 40ull * i;
        const uint64_t rawSize = Get32(d, entry + 16);
        const uint64_t rawStart = Get32(d, entry + 20);
        if (rawSize != 0 && rawStart + rawSize > end) end = rawStart + rawSize;
    }
    if (symbols != 0) {
        const uint64_t strings = symbols + 18 * symbolCount;
        if (strings + 4 > size) return 0;
        const uint64_t stringsEnd = strings + Get32(d, strings);
        if (stringsEnd > end) end = stringsEnd;
    }
    return end <= size ? end : 0;
}

bool Load(const std::string& file, std::vector<unsigned char>& data) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int Read(const std::string& file) {
    std::vector<unsigned char> data;
    if (!Load(file, data)) return Fail(file, "cannot be read");
    const uint64_t end = ImageEnd(data);
    if (end == 0) return Fail(file, "not a PE image");
    const uint64_t size = data.size() - end;
    if (size != kShortTrailerSize && size != kLongTrailerSize) return Fail(file, "no trailer");
    const unsigned char* trailer = &data[end];
    if (IsEmptyTrailer(trailer, size)) return Fail(file, "no trailer");
    std::printf("%s\n", DecipherTrailerField(trailer, kTrailerVendorSize).c_str());
    std::printf("%s\n", DecipherTrailerField(trailer + kTrailerVendorSize, kTrailerProductSize).c_str());
    if (size == kLongTrailerSize)
        std::printf("%s\n", DecipherTrailerField(trailer + kShortTrailerSize, kTrailerPrefsSize).c_str());
    return kDone;
}

int Stamp(const std::string& file, const std::string& vendor, const std::string& product,
          const std::string* prefs) {
    std::vector<unsigned char> data;
    if (!Load(file, data)) return Fail(file, "cannot be read");
    const uint64_t end = ImageEnd(data);
    if (end == 0) return Fail(file, "not a PE image");

    unsigned char trailer[kLongTrailerSize];
    EncipherTrailerField(vendor, trailer, kTrailerVendorSize);
    EncipherTrailerField(product, trailer + kTrailerVendorSize, kTrailerProductSize);
    size_t size = kShortTrailerSize;
    if (prefs != nullptr) {
        EncipherTrailerField(*prefs, trailer + kShortTrailerSize, kTrailerPrefsSize);
        size = kLongTrailerSize;
    }
    // Written in place, so that the file keeps its permissions and identity.
    {
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(static_cast<std::streamoff>(end));
        out.write(reinterpret_cast<const char*>(trailer), static_cast<std::streamsize>(size));
        out.flush();
        if (!out) return Fail(file, "cannot be written");
    }
    std::error_code error;
    std::filesystem::resize_file(file, end + size, error);
    if (error) return Fail(file, "cannot be cut to its image");
    return kDone;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage("too few arguments");
    const std::string file = argv[1];
    if (file.empty() || file[0] == '-') return Usage("the first argument names the file");

    bool read = false;
    const char* vendor = nullptr;
    const char* product = nullptr;
    const char* prefs = nullptr;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const char** value = arg == "--vendor"    ? &vendor
                             : arg == "--product" ? &product
                             : arg == "--prefs"   ? &prefs
                                                  : nullptr;
        if (arg == "--read" && !read) {
            read = true;
        } else if (value != nullptr && *value == nullptr && i + 1 < argc) {
            *value = argv[++i];
        } else {
            return Usage(("unexpected argument " + arg).c_str());
        }
    }
    if (read) {
        if (vendor != nullptr || product != nullptr || prefs != nullptr)
            return Usage("--read takes no other option");
        return Read(file);
    }
    if (vendor == nullptr || product == nullptr) return Usage("--vendor and --product are needed");
    const std::string v = vendor, p = product;
    if (v.empty() || v.size() > kTrailerVendorSize) return Usage("the vendor has 1 to 8 characters");
    if (p.empty() || p.size() > kTrailerProductSize) return Usage("the product has 1 to 16 characters");
    std::string f;
    if (prefs != nullptr) {
        f = prefs;
        if (f.size() != kTrailerPrefsSize || f.find_first_not_of("01") != std::string::npos)
            return Usage("the preferences are four characters 0 or 1");
    }
    return Stamp(file, v, p, prefs != nullptr ? &f : nullptr);
}
