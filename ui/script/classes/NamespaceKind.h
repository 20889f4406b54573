// NamespaceKind: the kind of a namespace (4 bits, read as a signed number in hashes).
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

enum class NamespaceKind : int8_t {
    Public = 0,
    Protected = 1,
    StaticProtected = 2,
    Private = 3,
    Explicit = 4,
    PackageInternal = 5,
};

// The kind as the signed 4-bit number the hashes use.
inline int64_t SignedKind(NamespaceKind kind)
{
    const int v = int(kind) & 15;
    return v >= 8 ? v - 16 : v;
}

} // namespace Vantorium::Wqo
