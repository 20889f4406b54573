// TraceBlock: a place in a method body where control may arrive other than by falling through (a
// branch target, the code after a transfer, a protected range's start, a handler), with the state
// the first path to reach it gave. Dead-code blocks are skipped until the next block.
#pragma once

#include "ui/script/TraceState.h"

#include <cstdint>

namespace Vantorium::Wqo {

struct TraceBlock {
    enum : uint8_t {
        DeadCode = 1,
        RangeStart = 2,
        Handler = 4,
    };

    uint32_t Position = 0;
    uint8_t Flags = 0;
    // Set once a path reached the block with a state: later arrivals are joined.
    bool Established = false;
    TraceState State;
};

} // namespace Vantorium::Wqo
