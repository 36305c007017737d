#pragma once
// The byte-stream cipher of the executable trailers: three 32-bit linear
// feedback shift registers. The same call enciphers and deciphers.
//
// Kept free of windows.h: the build machine's trailer stamper compiles this
// file with its own compiler, so that stamping never needs Wine.
#include <cstdint>
#include <string>

class CLfsrCipher {
public:
    struct Registers {
        uint32_t a, b, c;
    };

    CLfsrCipher();

    // The operations keep this order, the order of the class's virtual table.

    // Transforms the zero-terminated text in `buffer` under `key` and copies the
    // result back into it. The result has the same length, so it always fits.
    virtual void TransformToBuffer(const char* key, char* buffer);
    // Loads the key (null or "" = the built-in default key) and transforms
    // `text` in place. The text ends at its first zero byte, if any: a zero
    // would not survive the round trip, so it and what follows stay as they are.
    virtual void TransformString(const char* key, std::string& text);
    virtual void SetKey(const char* key);
    virtual std::string GetKey() const;
    // Transforms one byte and advances the registers by eight steps.
    virtual void TransformByte(char& byte);
    virtual ~CLfsrCipher();

    Registers GetRegisters() const { return {regA, regB, regC}; }

private:
    std::string key;
    uint32_t regA, regB, regC;
    uint32_t maskA, maskB, maskC;
    uint32_t andA, andB, andC;
    uint32_t orA, orB, orC;
};
