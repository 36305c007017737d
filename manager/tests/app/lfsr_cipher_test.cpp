// The trailer cipher. Shipped trailers were enciphered by it, so its output
// must never change: the expected values below were computed by hand-written
// Python that models the registers from their description, not from this code.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "LfsrCipher.h"

namespace {

std::string Hex(const std::string& bytes) {
    std::string out;
    char digits[3];
    for (unsigned char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", c);
        out += digits;
    }
    return out;
}

std::string Hex32(uint32_t value) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

std::string Transform(const char* key, std::string text) {
    CLfsrCipher cipher;
    cipher.TransformString(key, text);
    return text;
}

// A key whose bytes of 0x80 and above are widened as signed characters: in
// each register they set every higher bit at that point.
const char kHighKeyBytes[] = {'\x80', '\xFF', 'a', 'b', 'c', 'd', '\x90', 'e', 'f', 'g', 'h', '\xA5', '\0'};
const std::string kHighKey = kHighKeyBytes;

TEST(LfsrCipher, SetKeyLoadsTheRegisters) {
    struct Case {
        const char* name;
        const char* key;
        uint32_t a, b, c;
    } cases[] = {
        {"empty key = default key", "", 0xFFFFFFE0, 0x924B6D08, 0xFFFFFFE3},
        {"null key = default key", nullptr, 0xFFFFFFE0, 0x924B6D08, 0xFFFFFFE3},
        {"five characters repeat to twelve", "ABCDE", 0x41424344, 0x45414243, 0x44454142},
        {"one character repeats", "Q", 0x51515151, 0x51515151, 0x51515151},
        {"signed widening", kHighKey.c_str(), 0xFFFF6162, 0xFFFF9065, 0xFFFFFFA5},
        {"twelve characters", "HELLOWORLD12", 0x48454C4C, 0x4F574F52, 0x4C443132},
        {"only twelve characters count", "HELLOWORLD12XYZ", 0x48454C4C, 0x4F574F52, 0x4C443132},
    };
    for (const Case& t : cases) {
        CLfsrCipher cipher;
        // Registers from an earlier key must be shifted out completely.
        cipher.SetKey("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF");
        cipher.SetKey(t.key);
        const CLfsrCipher::Registers r = cipher.GetRegisters();
        EXPECT_EQ(Hex32(t.a), Hex32(r.a)) << t.name;
        EXPECT_EQ(Hex32(t.b), Hex32(r.b)) << t.name;
        EXPECT_EQ(Hex32(t.c), Hex32(r.c)) << t.name;
        EXPECT_EQ(t.key != nullptr ? t.key : "", cipher.GetKey()) << t.name;
    }
}

TEST(LfsrCipher, KnownCipherTexts) {
    struct Case {
        const char* key;
        std::string text;
        const char* expected;
    } cases[] = {
        // The identity that the build stamps by default.
        {"", "USB-DISK", "866C9BDD6977B256"},
        {"", "QUARVEL_FLASHUSB", "826A98A27B7BAD42674DB6EC4DB4AC65"},
        {"", "1010", "E20FE8C0"},
        // The default key stream starts D3 3F D9 F0 2D 3E E1 1D 21 01 F7 ..., and its
        // bytes 9 (01) and 14, 22 (FF) equal the text byte: those stay, the next
        // byte still takes the next key byte.
        {"", std::string(16, '\x01'), "D23ED8F12C3FE01C2001F6BE04E0FE26"},
        {"", std::string(24, '\xFF'), "2CC0260FD2C11EE2DEFE0840FA1EFFD8EDD9EAE80538FF18"},
        {"ABCDE", "Hello", "D91876F277"},
        {kHighKey.c_str(), "Hello", "5B6569595A"},
        {"HELLOWORLD12XYZ", "Hello", "2732588065"},
        {"HELLOWORLD12", "Hello", "2732588065"},
    };
    for (const Case& t : cases)
        EXPECT_EQ(t.expected, Hex(Transform(t.key, t.text))) << "key " << Hex(t.key);
}

TEST(LfsrCipher, FreshCipherUsesItsStartingRegisters) {
    CLfsrCipher cipher;
    char byte = 0x01;
    cipher.TransformByte(byte);
    EXPECT_EQ(0xB9, static_cast<unsigned char>(byte));  // first key byte B8
}

TEST(LfsrCipher, RoundTripsEveryByteAtEveryPositionAndNeverMakesZero) {
    for (const char* key : {"", "ABCDE", kHighKey.c_str()}) {
        for (int shift = 0; shift < 255; ++shift) {
            std::string text;
            for (int i = 0; i < 255; ++i)
                text.push_back(static_cast<char>((shift + i) % 255 + 1));
            const std::string enciphered = Transform(key, text);
            ASSERT_EQ(text.size(), enciphered.size());
            ASSERT_EQ(std::string::npos, enciphered.find('\0')) << "key " << Hex(key) << " shift " << shift;
            ASSERT_EQ(text, Transform(key, enciphered)) << "key " << Hex(key) << " shift " << shift;
        }
    }
}

TEST(LfsrCipher, EntryPointsAgree) {
    const std::string text = "QUARVEL_FLASHUSB";
    const std::string expected = Transform("", text);
    EXPECT_EQ(expected, Transform(nullptr, text));

    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
    CLfsrCipher cipher;
    cipher.TransformToBuffer("", buffer);
    EXPECT_EQ(expected, buffer);
    cipher.TransformToBuffer(nullptr, buffer);
    EXPECT_EQ(text, buffer);
}

TEST(LfsrCipher, TextEndsAtItsFirstZeroByte) {
    // A zero would turn into its key byte and not come back; the text ends there.
    const std::string text("USB\0DISK", 8);
    const std::string enciphered = Transform("", text);
    EXPECT_EQ(Transform("", "USB"), enciphered.substr(0, 3));
    EXPECT_EQ(text.substr(3), enciphered.substr(3));
}

}  // namespace
