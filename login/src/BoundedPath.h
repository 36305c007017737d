#pragma once
// Paths in the program's 260-character buffers, formatted with a bound.
#include <cstddef>
#include <cstdio>

const size_t kPathSize = 260;

// Formats into a path buffer; false when the result would not fit.
template <class... Args>
bool FormatPath(char (&out)[kPathSize], const char* format, Args... args) {
    const int n = std::snprintf(out, kPathSize, format, args...);
    return n >= 0 && static_cast<size_t>(n) < kPathSize;
}
