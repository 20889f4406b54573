// CallFrame: one running method's record in the frame store: its this value, the operand base
// and register count to hand back when it ends, and whether its caller discards the result.
#pragma once

#include "ui/script/ScriptValue.h"

#include <cstdint>

namespace Vantorium::Wqo {

class CallFrame {
public:
    CallFrame() = default;
    CallFrame(const CallFrame&) = delete;
    CallFrame& operator=(const CallFrame&) = delete;

    // Releases what the frame holds.
    void Destroy() { ThisValue.SetUndefined(); }

    ScriptValue ThisValue;
    ScriptValue* SavedOperandBase = nullptr;
    uint16_t RegisterCount = 0;
    bool DiscardResult = false;
};

} // namespace Vantorium::Wqo
