// AbcMethodBody: the code of one method of an ABC block: the signature it implements, its declared
// limits as stored, the code's place in the block, its exception records and its traits (those of
// its activation object). CodePosition is the code's length field; the bytes follow it.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/script/AbcExceptionInfo.h"

#include <cstdint>

namespace Vantorium::Wqo {

struct AbcMethodBody {
    ArrayData<int32_t> Traits{nullptr, 338};
    int32_t Method = -1;
    int32_t MaxStack = 0;
    int32_t LocalCount = 0;
    int32_t InitScopeDepth = 0;
    int32_t MaxScopeDepth = 0;
    const uint8_t* CodePosition = nullptr;
    const uint8_t* pCode = nullptr;
    uint32_t CodeLength = 0;
    ArrayData<AbcExceptionInfo> Exceptions{nullptr, 338};
};

} // namespace Vantorium::Wqo
