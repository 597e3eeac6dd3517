#pragma once

#include <cstdint>
#include <cstring>

// Little-endian fields of the files we read and write, assembled byte by byte so the host's byte order and
// alignment play no part. Callers check the range once, where they walk their buffer; these only touch the
// bytes they are pointed at.

// Whether the host itself stores integers little-endian, so codes read from a file can be used in place.
inline constexpr bool kHostIsLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

inline uint16_t LeUint16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t LeUint32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline uint64_t LeUint64(const uint8_t* p) {
    return LeUint32(p) | static_cast<uint64_t>(LeUint32(p + 4)) << 32;
}

inline int16_t LeInt16(const uint8_t* p) {
    return static_cast<int16_t>(LeUint16(p));
}

inline int32_t LeInt32(const uint8_t* p) {
    return static_cast<int32_t>(LeUint32(p));
}

inline float LeFloat32(const uint8_t* p) {
    const uint32_t bits = LeUint32(p);
    float value = 0.0f;
    static_assert(sizeof value == sizeof bits, "float is 32-bit");
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void PutLeUint32(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

inline void PutLeInt32(uint8_t* p, int32_t value) {
    PutLeUint32(p, static_cast<uint32_t>(value));
}

inline void PutLeFloat32(uint8_t* p, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutLeUint32(p, bits);
}
