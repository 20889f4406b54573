// CallFrame: one running method's record in the frame store: its this value, the operand base
// and register count to hand back when it ends, whether its caller discards the result, and the
// bytecode file and method it runs (which give the running code's domain).
#pragma once

#include "ui/script/ScriptValue.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Wqo {

class ScriptAbcFile;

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
    // The file and method index of the running method (none for frames of native code).
    ScriptAbcFile* pFile = nullptr;
    int32_t MethodIndex = -1;
    // The first scope-stack entry of this frame: names are not searched below it.
    size_t ScopeBase = 0;
};

} // namespace Vantorium::Wqo
