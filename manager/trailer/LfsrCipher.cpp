#include "LfsrCipher.h"

#include <cstring>

namespace {

// Used whenever the key text is empty, which is every use in the programs:
// the trailers of shipped files were enciphered under it.
const char kDefaultKey[] = "\x5A\x17\xC3\xE0\x92\x4B\x6D\x08\xF1\xA2\xC7\xE3";
const size_t kKeyLength = 12;

// The key byte as a signed char widened to 32 bits: a byte of 0x80 or more
// sets every higher bit. Stored trailers were made this way, so it stays.
uint32_t Widen(char c) {
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
}

}  // namespace

CLfsrCipher::CLfsrCipher()
    : regA(0x22257FBD),
      regB(0x3370CDF6),
      regC(0xEAD42913),
      maskA(0x75864556),
      maskB(0x04248873),
      maskC(0x38521539),
      andA(0x7FFFFFFF),
      andB(0x3FFFFFFF),
      andC(0x0FFFFFFF),
      orA(0x80000000),
      orB(0xC0000000),
      orC(0xF0000000) {}

CLfsrCipher::~CLfsrCipher() = default;

void CLfsrCipher::TransformToBuffer(const char* key, char* buffer) {
    if (buffer == nullptr) {
        SetKey(key);
        return;
    }
    std::string text(buffer);
    TransformString(key, text);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
}

void CLfsrCipher::TransformString(const char* key, std::string& text) {
    SetKey(key);
    for (char& c : text) {
        if (c == '\0') break;
        TransformByte(c);
    }
}

void CLfsrCipher::SetKey(const char* newKey) {
    key = newKey != nullptr ? newKey : "";
    std::string w = key.empty() ? std::string(kDefaultKey, kKeyLength) : key;
    // A short key repeats itself up to twelve characters.
    for (size_t i = 0; w.size() < kKeyLength; ++i)
        w.push_back(w[i]);
    for (size_t i = 0; i < 4; ++i) {
        regA = (regA << 8) | Widen(w[i]);
        regB = (regB << 8) | Widen(w[i + 4]);
        regC = (regC << 8) | Widen(w[i + 8]);
    }
    // A zero register would never leave zero again.
    if (regA == 0) regA = 0x81220EAB;
    if (regB == 0) regB = 0x0947DDF7;
    if (regC == 0) regC = 0xABA86446;
}

std::string CLfsrCipher::GetKey() const {
    return key;
}

void CLfsrCipher::TransformByte(char& byte) {
    uint32_t bitB = regB & 1;
    uint32_t bitC = regC & 1;
    uint32_t k = 0;
    for (int step = 0; step < 8; ++step) {
        if (regA & 1) {
            regA = ((regA ^ maskA) >> 1) | orA;
            if (regB & 1) {
                regB = ((regB ^ maskB) >> 1) | orB;
                bitB = 1;
            } else {
                regB = (regB >> 1) & andB;
                bitB = 0;
            }
        } else {
            regA = (regA >> 1) & andA;
            if (regC & 1) {
                regC = ((regC ^ maskC) >> 1) | orC;
                bitC = 1;
            } else {
                regC = (regC >> 1) & andC;
                bitC = 0;
            }
        }
        k = ((k << 1) | (bitB ^ bitC)) & 0xFF;
    }
    // A byte equal to its key byte stays as it is, so that no byte ever
    // becomes zero and a zero-terminated text keeps its length.
    const uint32_t r = static_cast<unsigned char>(byte) ^ k;
    if (r != 0) byte = static_cast<char>(r);
}
