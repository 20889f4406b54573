// ScriptByteHash: the VM's hash of raw key bytes (object addresses, numbers, index pairs): from
// 5381, for each byte from the last to the first, h = h * 65599 + byte, in 64-bit arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Vantorium::Wqo {

inline uint64_t ScriptByteHash(const void* key, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(key);
    uint64_t h = 5381;
    for (size_t i = size; i > 0; --i) h = h * 65599 + bytes[i - 1];
    return h;
}

template <typename T> uint64_t ScriptByteHashOf(const T& value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    return ScriptByteHash(bytes, sizeof(T));
}

} // namespace Vantorium::Wqo
