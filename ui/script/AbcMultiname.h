// AbcMultiname: a multiname entry of an ABC block's constant pool. The namespace field holds a
// namespace index, or a namespace-set index when the kind has the set bit; a typed name (such as
// Vector.<Number>) is its base's entry with the parameter's multiname index beside it.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

struct AbcMultiname {
    // Bits of the internal kind.
    enum : uint8_t {
        RuntimeNamespace = 1,
        NamespaceSet = 2,
        RuntimeName = 4,
        Attribute = 8,
    };

    int32_t NamespaceIndex = 0;
    int32_t TypeParameter = -1;
    int32_t NameIndex = 0;
    uint8_t Kind = 0;
};

} // namespace Vantorium::Wqo
