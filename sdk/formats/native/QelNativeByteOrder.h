// Numbers in native files: loads and stores of 16-, 32- and 64-bit values from unaligned bytes in
// the file's byte order (little-endian unless the header's flag says otherwise), and in-place
// swapping of element arrays. Internal to the native file layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace QelNativeByteOrder {

inline uint16_t Swap(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t Swap(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t Swap(uint64_t v) { return __builtin_bswap64(v); }

// A T read from bytes that need not be aligned, swapped when the file is big-endian.
template <typename T> inline T Load(const void* bytes, bool swap)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    if constexpr (sizeof(T) > 1) {
        if (swap) value = Swap(value);
    }
    return value;
}

template <typename T> inline void Store(void* bytes, T value, bool swap)
{
    if constexpr (sizeof(T) > 1) {
        if (swap) value = Swap(value);
    }
    std::memcpy(bytes, &value, sizeof value);
}

// Reverses the bytes of every element of width 2, 4 or 8 in place.
inline void SwapElements(void* data, size_t count, int width)
{
    auto* p = static_cast<unsigned char*>(data);
    switch (width) {
    case 2:
        for (size_t i = 0; i < count; ++i) Store<uint16_t>(p + 2 * i, Load<uint16_t>(p + 2 * i, true), false);
        break;
    case 4:
        for (size_t i = 0; i < count; ++i) Store<uint32_t>(p + 4 * i, Load<uint32_t>(p + 4 * i, true), false);
        break;
    case 8:
        for (size_t i = 0; i < count; ++i) Store<uint64_t>(p + 8 * i, Load<uint64_t>(p + 8 * i, true), false);
        break;
    default:
        break;
    }
}

} // namespace QelNativeByteOrder
