// AbcSlice: a byte range inside an ABC block (a string's UTF-8 bytes as stored). The block's
// owner keeps the bytes alive; a slice never owns them.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

struct AbcSlice {
    const char* pData = "";
    uint32_t Length = 0;
};

} // namespace Vantorium::Wqo
