/*
 * Turns a text into one enciphered trailer field and back; each call loads the default key anew,
 * so a field can be read without those before it.
 */
#include "TrailerLayout.h"

#include <algorithm>
#include <cstring>

#include "LfsrCipher.h"

void EncipherTrailerField(const std::string& text, unsigned char* field, size_t size) {
    // Only the characters before a zero are text; they are what a reader gets back.
    std::string t(text.c_str(), std::min(std::strlen(text.c_str()), size));
    CLfsrCipher cipher;
    cipher.TransformString("", t);
    std::memset(field, 0, size);
    std::memcpy(field, t.data(), t.size());
}

std::string DecipherTrailerField(const unsigned char* field, size_t size) {
    const void* zero = std::memchr(field, 0, size);
    // A vendor of 8 characters fills its field and leaves no zero to find, so the field's size is
    // the length.
    const size_t length = zero != nullptr ? static_cast<const unsigned char*>(zero) - field : size;
    std::string text(reinterpret_cast<const char*>(field), length);
    CLfsrCipher cipher;
    cipher.TransformString("", text);
    return text;
}

bool IsEmptyTrailer(const unsigned char* trailer, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (trailer[i] != 0) return false;
    return true;
}
