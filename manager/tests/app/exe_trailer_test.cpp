// Reading the identity from the end of a program file, through files written
// by the test. The trailer bytes given in hex were computed by hand-written
// Python from the cipher's description, not by this code.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ExeTrailer.h"
#include "TrailerLayout.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Turns pairs of hex digits into bytes: "866C" gives 0x86, 0x6C. Testing hex[0] before hex[1]
// keeps the loop from reading past the terminator, and a single digit left at the end is dropped.
Bytes FromHex(const char* hex) {
    Bytes out;
    for (; hex[0] != '\0' && hex[1] != '\0'; hex += 2) {
        unsigned value = 0;
        std::sscanf(hex, "%2x", &value);
        out.push_back(static_cast<unsigned char>(value));
    }
    return out;
}

// Enciphered "USB-DISK", "QUARVEL_FLASHUSB", "1010" and "QUARVEL_FL", each
// under the default key with a fresh key stream.
const char kVendorHex[] = "866C9BDD6977B256";
// Its first ten bytes equal those of kShortProductHex, since the same text under the same fresh
// key stream gives the same bytes.
const char kProductHex[] = "826A98A27B7BAD42674DB6EC4DB4AC65";
const char kPrefsHex[] = "E20FE8C0";
// Ten enciphered characters followed by six zero bytes. The padding is plain zeros, not enciphered
// ones.
const char kShortProductHex[] = "826A98A27B7BAD42674D000000000000";

// The parts end up in the file in the order given. Since the trailer is found from the end of the
// file, its fields have to come last.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One trailer field of exactly size bytes: shorter text is followed by zeros, longer text is cut.
Bytes Field(const std::string& text, size_t size) {
    Bytes out(size);
    EncipherTrailerField(text, out.data(), size);
    return out;
}

// Stand-in for a program file's code, nonzero so that only the trailer can
// look empty.
const Bytes kProgram(300, 0x90);

// Gives the tests one scratch file, which each table row rewrites or deletes before reading.
class ExeTrailerTest : public ::testing::Test {
protected:
    // GetTempPathA returns a path that ends in a backslash, so the name can be appended directly.
    // The process id keeps test programs that run at the same time from sharing a file.
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        char name[64];
        std::snprintf(name, sizeof name, "qvtrailer-%lu.exe", GetCurrentProcessId());
        path = std::string(temp) + name;
    }
    void TearDown() override { DeleteFileA(path.c_str()); }

    // Replaces the whole file, in binary mode so that a 0x0A byte is not expanded. Empty input
    // still creates a file, of length 0. The returned pointer belongs to path. A failed open is
    // reported with EXPECT because ASSERT cannot be used in a function that returns a value.
    const char* Write(const Bytes& bytes) {
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(nullptr, f);
        if (f != nullptr) {
            if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path.c_str();
    }

    std::string path;
};

// Checks the writing side against bytes computed elsewhere. The reading tests below build files
// from the same bytes and from Field.
TEST(TrailerLayout, EnciphersFieldsZeroPadded) {
    struct Case {
        const char* text;
        size_t size;
        const char* expected;
    } cases[] = {
        {"USB-DISK", 8, kVendorHex},          {"QUARVEL_FLASHUSB", 16, kProductHex},
        {"QUARVEL_FL", 16, kShortProductHex}, {"1010", 4, kPrefsHex},
        {"USB-DISK-LONGER", 8, kVendorHex},  // only what fits
    };
    for (const Case& t : cases)
        EXPECT_EQ(FromHex(t.expected), Field(t.text, t.size)) << t.text;
}

// The manager's trailer is the last 28 bytes: 8 for the vendor, 16 for the product and 4 for the
// flags. What comes before it does not matter, and there may be nothing at all.
TEST_F(ExeTrailerTest, ReadsTheManagersTrailer) {
    struct Case {
        const char* name;
        Bytes trailer;
        const char* vendor;
        const char* product;
        // In the order of the characters in the file: always on top, shortcut, autorun, autostart.
        // Only the character "1" turns a flag on, so "y1Y1" gives 0, 1, 0, 1 and zero padding
        // gives 0.
        uint8_t flags[4];
    } cases[] = {
        {"full fields, 1010",
         Join({kProgram, FromHex(kVendorHex), FromHex(kProductHex), FromHex(kPrefsHex)}),
         "USB-DISK",
         "QUARVEL_FLASHUSB",
         {1, 0, 1, 0}},
        {"10-character product",
         Join({kProgram, FromHex(kVendorHex), FromHex(kShortProductHex), Field("0101", 4)}),
         "USB-DISK",
         "QUARVEL_FL",
         {0, 1, 0, 1}},
        {"short texts, one flag character",
         Join({kProgram, Field("ACME", 8), Field("X", 16), Field("1", 4)}),
         "ACME",
         "X",
         {1, 0, 0, 0}},
        {"flags other than 1 are off",
         Join({kProgram, Field("ACME", 8), Field("X", 16), Field("y1Y1", 4)}),
         "ACME",
         "X",
         {0, 1, 0, 1}},
        {"no flag characters",
         Join({kProgram, Field("ACME", 8), Field("X", 16), Bytes(4)}),
         "ACME",
         "X",
         {0, 0, 0, 0}},
        {"file is the trailer alone",
         Join({FromHex(kVendorHex), FromHex(kProductHex), FromHex(kPrefsHex)}),
         "USB-DISK",
         "QUARVEL_FLASHUSB",
         {1, 0, 1, 0}},
    };
    for (const Case& t : cases) {
        TrailerSettings s;
        // A flag that the reader failed to set would show as 0x55 rather than 0 or 1. The fill
        // also exposes a missing terminator, which matters for a product that uses all 16 bytes.
        std::memset(&s, 0x55, sizeof s);
        ASSERT_TRUE(ReadExeTrailer(Write(t.trailer), s)) << t.name;
        EXPECT_STREQ(t.vendor, s.vendorId) << t.name;
        EXPECT_STREQ(t.product, s.productId) << t.name;
        const uint8_t got[4] = {s.alwaysOnTop, s.shortCut, s.autorun, s.autoStart};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(t.flags[i], got[i]) << t.name << ", flag " << i;
    }
}

// The short trailer is the last 24 bytes, vendor and product without flags. ReadLongTrailer reads
// this same layout despite its name, so both readers must agree on each file.
TEST_F(ExeTrailerTest, ReadsTheShortTrailer) {
    // The vendor's first key byte is D3: a vendor starting with it keeps that
    // byte enciphered and must still read back.
    const std::string keyByteVendor = std::string(1, '\xD3') + "BC";
    struct Case {
        const char* name;
        Bytes file;
        std::string vendor;
        const char* product;
    } cases[] = {
        {"full fields", Join({kProgram, FromHex(kVendorHex), FromHex(kProductHex)}), "USB-DISK",
         "QUARVEL_FLASHUSB"},
        {"10-character product", Join({kProgram, FromHex(kVendorHex), FromHex(kShortProductHex)}), "USB-DISK",
         "QUARVEL_FL"},
        {"byte equal to its key byte", Join({kProgram, Field(keyByteVendor, 8), Field("P", 16)}),
         keyByteVendor, "P"},
    };
    for (const Case& t : cases) {
        std::string vendor = "stale", product = "stale";
        ASSERT_TRUE(ReadShortTrailer(Write(t.file), vendor, product)) << t.name;
        EXPECT_EQ(t.vendor, vendor) << t.name;
        EXPECT_EQ(t.product, product) << t.name;
        // Reset so that the second reader cannot pass on what the first one left behind.
        vendor = product = "stale";
        ASSERT_TRUE(ReadLongTrailer(path.c_str(), vendor, product)) << t.name;
        EXPECT_EQ(t.vendor, vendor) << t.name;
        EXPECT_EQ(t.product, product) << t.name;
    }
}

// Failures come in two kinds: a file that cannot be opened, and one that opens but has no trailer,
// being too short or holding only zeros there.
TEST_F(ExeTrailerTest, FailuresRecordTheirMessageId) {
    const Bytes zeros28 = Join({kProgram, Bytes(28)});
    // Only the last 24 bytes count for the short layout.
    const Bytes zeros24 = Join({kProgram, Bytes(24)});
    const Bytes tiny(10, 0x41);
    const Bytes empty;
    struct Case {
        const char* name;
        const Bytes* file;  // null: no file at all
        // longId is for ReadExeTrailer, shortId for both ReadShortTrailer and ReadLongTrailer. A
        // longId of 0 skips ReadExeTrailer: with 24 zero bytes, its 28 bytes begin with four 0x90
        // from kProgram and so are not all zero.
        int longId, shortId;
    } cases[] = {
        {"no file", nullptr, kTrailerOpenError, kTrailerOpenError},
        {"28 zero bytes", &zeros28, kTrailerMissingError, kTrailerMissingError},
        {"24 zero bytes", &zeros24, 0, kTrailerMissingError},
        {"shorter than a trailer", &tiny, kTrailerMissingError, kTrailerMissingError},
        {"empty file", &empty, kTrailerMissingError, kTrailerMissingError},
    };
    for (const Case& t : cases) {
        // The file of an earlier row would still be there, so the row without a file has to delete
        // it.
        if (t.file != nullptr)
            Write(*t.file);
        else
            DeleteFileA(path.c_str());
        const char* file = path.c_str();
        if (t.longId != 0) {
            TrailerSettings s;
            std::memset(&s, 0x55, sizeof s);
            // A failed read must leave the caller's settings as they were. Against the 0x55 fill,
            // even clearing them to zero would count as a change.
            TrailerSettings before = s;
            EXPECT_FALSE(ReadExeTrailer(file, s)) << t.name;
            EXPECT_EQ(t.longId, GetTrailerError()) << t.name;
            EXPECT_EQ(0, std::memcmp(&before, &s, sizeof s)) << t.name << ": settings changed";
        }
        std::string vendor = "stale", product = "stale";
        EXPECT_FALSE(ReadShortTrailer(file, vendor, product)) << t.name;
        EXPECT_EQ(t.shortId, GetTrailerError()) << t.name;
        EXPECT_FALSE(ReadLongTrailer(file, vendor, product)) << t.name;
        EXPECT_EQ(t.shortId, GetTrailerError()) << t.name;
        EXPECT_EQ("stale", vendor) << t.name;
    }
}

// Collects the ids in order of arrival, so the test can check both their number and their
// sequence.
std::vector<int> g_sunk;
void Sink(int messageId) {
    g_sunk.push_back(messageId);
}

// The steps depend on their order: one failure without a sink, two with it, and one after it is
// removed.
TEST_F(ExeTrailerTest, ErrorSinkReceivesTheIds) {
    TrailerSettings s;
    std::string vendor, product;
    DeleteFileA(path.c_str());
    ReadShortTrailer(path.c_str(), vendor, product);  // the kept id is now 16421
    SetTrailerErrorSink(Sink);
    EXPECT_FALSE(ReadExeTrailer(Write(Join({kProgram, Bytes(28)})), s));
    // A null path counts as a file that cannot be opened, hence kTrailerOpenError as the second
    // id.
    EXPECT_FALSE(ReadShortTrailer(nullptr, vendor, product));
    SetTrailerErrorSink(nullptr);
    EXPECT_EQ((std::vector<int>{kTrailerMissingError, kTrailerOpenError}), g_sunk);
    EXPECT_EQ(kTrailerOpenError, GetTrailerError()) << "a sink takes the ids instead of the kept one";
    // The file with 28 zero bytes is still in place. Its id differs from the one kept so far, so
    // the change shows that this failure was recorded.
    EXPECT_FALSE(ReadExeTrailer(path.c_str(), s));
    EXPECT_EQ(kTrailerMissingError, GetTrailerError()) << "kept again once the sink is gone";
}

}  // namespace
