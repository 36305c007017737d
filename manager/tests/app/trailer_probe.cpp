// A stand-in for the shipped programs: the build stamps its trailer after
// linking, the way it stamps the manager and the log-in program, and the
// program reads its own trailer back through the readers' own-file forms.
//
//   trailer_probe long VENDOR PRODUCT PREFS    the manager's 28-byte layout
//   trailer_probe short VENDOR PRODUCT         the log-in program's 24 bytes
//
// Exit code 0 when the trailer holds exactly the identity given.
#include <cstdio>
#include <cstring>
#include <string>

#include "ExeTrailer.h"

namespace {

int g_failures = 0;

void Expect(const char* what, const std::string& expected, const std::string& actual) {
    if (expected == actual) return;
    std::printf("%s: expected \"%s\", read \"%s\"\n", what, expected.c_str(), actual.c_str());
    ++g_failures;
}

}  // namespace

int main(int argc, char** argv) {
    const bool isLong = argc == 5 && std::strcmp(argv[1], "long") == 0;
    const bool isShort = argc == 4 && std::strcmp(argv[1], "short") == 0;
    if (!isLong && !isShort) {
        std::printf("usage: trailer_probe long VENDOR PRODUCT PREFS | short VENDOR PRODUCT\n");
        return 2;
    }
    if (isLong) {
        TrailerSettings s = {};
        if (!ReadExeTrailer(s)) {
            std::printf("ReadExeTrailer failed with %d\n", GetTrailerError());
            return 1;
        }
        const char flags[] = {char('0' + s.alwaysOnTop), char('0' + s.shortCut), char('0' + s.autorun),
                              char('0' + s.autoStart), '\0'};
        Expect("vendor", argv[2], s.vendorId);
        Expect("product", argv[3], s.productId);
        Expect("preferences", argv[4], flags);
    } else {
        std::string vendor, product;
        if (!ReadShortTrailer(vendor, product)) {
            std::printf("ReadShortTrailer failed with %d\n", GetTrailerError());
            return 1;
        }
        Expect("vendor", argv[2], vendor);
        Expect("product", argv[3], product);
        if (!ReadLongTrailer(vendor, product)) {
            std::printf("ReadLongTrailer failed with %d\n", GetTrailerError());
            return 1;
        }
        Expect("vendor (long form)", argv[2], vendor);
        Expect("product (long form)", argv[3], product);
    }
    if (g_failures == 0) std::printf("trailer holds the build's identity\n");
    return g_failures == 0 ? 0 : 1;
}
