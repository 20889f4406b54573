// instance::ScriptClosure: a function object over a bytecode method, made by newfunction: the
// method's file and index and the scope chain it captured where it was made. Called with this
// undefined or null it runs with the captured chain's global object as this. Its length is the
// method's parameter count. A closure over a class's method (a base method read through super)
// is bound to its object and runs as a method of its class, whatever this it is called with.
#pragma once

#include "ui/script/ScriptValueArray.h"
#include "ui/script/classes/Function.h"

#include <cstdint>

namespace Vantorium::Wqo {
class ScriptAbcFile;
}

namespace Vantorium::Wqo::instance {

class ScriptClosure : public Function {
public:
    // Memory of at least sizeof(ScriptClosure), from AllocObject; the file is counted.
    ScriptClosure(ScriptCycleCollector* collector, ScriptTraits* traits, ScriptAbcFile& file, uint32_t methodIndex);
    // A new closure (kind 14 in out) capturing the frame's saved scope then the scope stack from the
    // frame's first entry; out null when memory ran out.
    static void Make(ScriptVM& vm, ScriptAbcFile& file, uint32_t methodIndex, const ScriptValueArray* savedScope,
                     size_t scopeBase, ScriptValue& out);
    // A new closure (kind 14 in out) over method methodIndex of the owner's file, run as the
    // owner's method (its saved scope, its base for super) with bound as this; out null when
    // memory ran out.
    static void MakeBound(ScriptVM& vm, ScriptTraits& owner, uint32_t methodIndex, const ScriptValue& bound,
                          ScriptValue& out);
    // Whether a and b are closures over one method bound to one object, as two reads of a base
    // method through super make: they are one method closure to == and === and as keys.
    static bool SameBoundMethod(const ScriptValue& a, const ScriptValue& b);
    // The hash of a bound closure from its method and object, so equal ones hash alike; false for
    // any other value.
    static bool BoundMethodHash(const ScriptValue& value, uint64_t& hash);

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    void Invoke(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    void Enter(const ScriptValue& thisValue, unsigned argc, const ScriptValue* argv, bool discard) override;
    uint32_t GetLength() const override;
    uint64_t GetTextIdentifier() const override { return MethodIndex; }
    // A new plain object as this; with flag the frame is left for the running loop, which answers
    // with the object when it returns.
    void Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag) override;
    const char* GetTypeName() const override { return "Function"; }
    ScriptAbcFile* GetFile() const { return File.Get(); }
    bool IsBound() const { return Origin.Get() != nullptr; }

    // Pushes the method's frame for the running loop; with attached, the frame answers with that
    // value (a construction). False with the error pending.
    bool PushFrame(const ScriptValue& thisValue, unsigned argc, const ScriptValue* argv, bool discard,
                   const ScriptValue* attached);

private:
    ScriptPtr<ScriptAbcFile> File;
    uint32_t MethodIndex;
    ScriptValueArray SavedScope;
    // Set for a bound method only.
    ScriptValue BoundThis;
    ScriptPtr<ScriptTraits> Origin;
};

} // namespace Vantorium::Wqo::instance
