#pragma once
// CRC-32 (the reflected 0xEDB88320 polynomial), continued over several calls by
// passing the previous result. The zone images check their read-back with it,
// and qvprep prints it, so that the two always agree.
#include <cstddef>
#include <cstdint>

inline uint32_t Crc32(uint32_t crc, const unsigned char* data, size_t length) {
    crc = ~crc;
    while (length--) {
        crc ^= *data++;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
