// TracedMethod: a method body as the interpreter runs it: 64-bit words (each instruction an opcode
// word and one word per operand) and the exception records with word positions. Empty code means
// the body has not been traced, or its last trace failed and is to be tried again.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/script/AbcExceptionInfo.h"

#include <cstdint>

namespace Vantorium::Wqo {

struct TracedMethod {
    // What a property call last resolved to at one call site (its word position): the receiver's
    // traits, by serial and slot count, and the fixed slot the name found there.
    struct CallSite {
        uint64_t Position = ~uint64_t(0);
        uint64_t TraitsSerial = 0;
        uint64_t SlotCount = 0;
        int64_t Slot = -1;
    };
    static constexpr size_t CallSiteCount = 16;

    ArrayData<uint64_t> Code{nullptr, 338};
    ArrayData<AbcExceptionInfo> Exceptions{nullptr, 338};
    // Call sites by position modulo the count; a collision only costs a lookup.
    mutable CallSite CallSites[CallSiteCount];
};

} // namespace Vantorium::Wqo
