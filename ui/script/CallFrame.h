// CallFrame: one running method's record in the frame store (its this value is its register 0):
// the operand base, registers and register count to hand back when it ends, whether its caller
// discards the result, the bytecode file and method it runs (which give the running code's
// domain), where it resumes after a call it made, the call plan it was pushed by, the scope chain
// its method closed over, the traits that define the method, the operand top it started from, the
// value it was called through, and the object a construction answers with instead of the method's
// own result.
#pragma once

#include "ui/script/ScriptValue.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Wqo {

class ScriptAbcFile;
class ScriptTraits;
struct MethodCallPlan;
class ScriptValueArray;
struct TracedMethod;

class CallFrame {
public:
    CallFrame() = default;
    // A bytecode method's frame whose stack areas the VM reserved.
    CallFrame(ScriptAbcFile* file, int32_t methodIndex, int32_t bodyIndex, const MethodCallPlan* plan,
              ScriptTraits* origin, const ScriptValueArray* savedScope, ScriptValue* savedBase, ScriptValue* entryTop,
              ScriptValue* registers, size_t scopeBase, uint16_t registerCount, bool discard,
              bool registersOnOperands = false)
        : SavedOperandBase(savedBase), pRegisters(registers), RegisterCount(registerCount), DiscardResult(discard),
          Owned(true), RegistersOnOperands(registersOnOperands), pFile(file), MethodIndex(methodIndex),
          BodyIndex(bodyIndex), ScopeBase(scopeBase), pPlan(plan), pSavedScope(savedScope), pOrigin(origin),
          pOperandTopAtEntry(entryTop)
    {
    }
    CallFrame(const CallFrame&) = delete;
    CallFrame& operator=(const CallFrame&) = delete;

    // Releases what the frame holds (the VM hands its stack areas back before). The record is
    // dead afterwards: a push makes the next frame in it anew.
    void Destroy()
    {
        Callee.Release();
        Attached.Release();
    }

    ScriptValue* SavedOperandBase = nullptr;
    // Register 0 of the frame.
    ScriptValue* pRegisters = nullptr;
    uint16_t RegisterCount = 0;
    bool DiscardResult = false;
    // Set on frames whose stack areas the VM reserved (handed back when the frame ends).
    bool Owned = false;
    // The registers are the caller's operand slots that held the receiver and the arguments, and
    // the slots above them; the frame's own operands follow (pOperandTopAtEntry is its last
    // register).
    bool RegistersOnOperands = false;
    // The file and method index of the running method (none for frames of native code).
    ScriptAbcFile* pFile = nullptr;
    int32_t MethodIndex = -1;
    int32_t BodyIndex = -1;
    // The first scope-stack entry of this frame: names are not searched below it.
    size_t ScopeBase = 0;
    // Null until the frame first runs; then the word it continues at after a call returns.
    const uint64_t* pResume = nullptr;
    const TracedMethod* pCode = nullptr;
    // The method's call plan when the frame was pushed by it (else null).
    const MethodCallPlan* pPlan = nullptr;
    // The captured scope chain (entry 0 the outermost); null or empty for none.
    const ScriptValueArray* pSavedScope = nullptr;
    ScriptTraits* pOrigin = nullptr;
    ScriptValue* pOperandTopAtEntry = nullptr;
    ScriptValue Callee;
    // A construction's new object: returned in place of the method's result.
    ScriptValue Attached;
};

} // namespace Vantorium::Wqo
