// AbcNamespace: a namespace entry of an ABC block's constant pool: the internal kind (that of
// NamespaceKind) and the URI's bytes in the block.
#pragma once

#include "ui/script/AbcSlice.h"

#include <cstdint>

namespace Vantorium::Wqo {

struct AbcNamespace {
    int32_t Kind = 0;
    AbcSlice Name;
};

} // namespace Vantorium::Wqo
