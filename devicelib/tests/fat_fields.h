// The FAT records' little-endian fields, read back by the tests.
#ifndef QRVL_FAT_FIELDS_H
#define QRVL_FAT_FIELDS_H

#include <cstdint>

inline uint32_t Le16(const uint8_t* p) {
    return p[0] | p[1] << 8;
}

inline uint32_t Le32(const uint8_t* p) {
    return Le16(p) | Le16(p + 2) << 16;
}

#endif
