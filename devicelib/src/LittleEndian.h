// The on-disk FAT records keep their numbers little-endian, whatever the host.
#ifndef QRVL_LITTLEENDIAN_H
#define QRVL_LITTLEENDIAN_H

#include <cstdint>

inline void PutLe16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void PutLe32(uint8_t* p, uint32_t v) {
    PutLe16(p, v);
    PutLe16(p + 2, v >> 16);
}

inline uint32_t GetLe16(const uint8_t* p) {
    return p[0] | p[1] << 8;
}

inline uint32_t GetLe32(const uint8_t* p) {
    return GetLe16(p) | GetLe16(p + 2) << 16;
}

#endif
