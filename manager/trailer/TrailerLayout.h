#pragma once
// The layout of the executable trailers: the enciphered identity at the very
// end of a program file. The manager's own file carries 28 bytes (vendor,
// product, four preference characters), the log-in program 24 (vendor,
// product). Each field is enciphered on its own under the default key; a text
// shorter than its field is followed by zero bytes, a text that fills it has no
// terminating zero. Enciphering never yields a zero byte, so a field's text
// ends at its first zero byte or at the field's end.
//
// Portable C++: the build machine's trailer stamper uses it too.
#include <cstddef>
#include <string>

const size_t kTrailerVendorSize = 8;
const size_t kTrailerProductSize = 16;
const size_t kTrailerPrefsSize = 4;
const size_t kShortTrailerSize = kTrailerVendorSize + kTrailerProductSize;  // 24
const size_t kLongTrailerSize = kShortTrailerSize + kTrailerPrefsSize;      // 28

// Enciphers at most `size` characters of `text` into `field`, zero-padded.
void EncipherTrailerField(const std::string& text, unsigned char* field, size_t size);
// Deciphers the text of one field: its bytes up to the first zero or its end.
std::string DecipherTrailerField(const unsigned char* field, size_t size);
// A trailer of zero bytes only is no trailer.
bool IsEmptyTrailer(const unsigned char* trailer, size_t size);
