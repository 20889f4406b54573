// TracedMethod: a method body as the interpreter runs it: 64-bit words (each instruction an opcode
// word and one word per operand) and the exception records with word positions. Empty code means
// the body has not been traced, or its last trace failed and is to be tried again.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/script/AbcExceptionInfo.h"

#include <cstdint>

namespace Vantorium::Wqo {

struct TracedMethod {
    ArrayData<uint64_t> Code{nullptr, 338};
    ArrayData<AbcExceptionInfo> Exceptions{nullptr, 338};
};

} // namespace Vantorium::Wqo
