// Bytes written as a list of numbers, for the tests' expected blocks.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <vector>

inline std::vector<BYTE> Bytes(std::initializer_list<int> values) {
    std::vector<BYTE> bytes;
    for (int value : values)
        bytes.push_back(static_cast<BYTE>(value));
    return bytes;
}
