// Byte ranges compared in tests: a failure names the first offset that differs and both bytes
// there (and a difference in length), where a bare comparison would only say false.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <vector>

inline ::testing::AssertionResult BytesEqual(const void* expected, const void* actual, size_t n) {
    const unsigned char* e = static_cast<const unsigned char*>(expected);
    const unsigned char* a = static_cast<const unsigned char*>(actual);
    for (size_t i = 0; i < n; ++i) {
        if (e[i] == a[i]) continue;
        char text[96];
        std::snprintf(text, sizeof text,
                      "first difference at offset %u (0x%X): expected 0x%02X, actual 0x%02X",
                      static_cast<unsigned>(i), static_cast<unsigned>(i), e[i], a[i]);
        return ::testing::AssertionFailure() << text;
    }
    return ::testing::AssertionSuccess();
}

template <typename T>
::testing::AssertionResult BytesEqual(const std::vector<T>& expected, const std::vector<T>& actual) {
    static_assert(sizeof(T) == 1, "byte vectors");
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure()
               << "expected " << expected.size() << " bytes, actual " << actual.size() << " bytes";
    return BytesEqual(expected.data(), actual.data(), expected.size());
}
