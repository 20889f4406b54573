// instance::ThunkFunction: a function object wrapping a native method's row (a kind 15 value), as
// Object(method) makes it. Calling it runs the row through the VM's argument-count check; its
// length is the row's.
#pragma once

#include "ui/script/classes/Function.h"

#include <cstdint>
#include <new>

namespace Vantorium::Wqo {
struct MethodThunkEntry;
class ScriptNamedTraits;
}

namespace Vantorium::Wqo::instance {

class ThunkFunction : public Function {
public:
    // Memory of sizeof(ThunkFunction) from AllocObject.
    ThunkFunction(ScriptCycleCollector* collector, ScriptTraits* traits, const MethodThunkEntry& row);

    // A new function object over the row into out (kind 15); null when memory ran out.
    static void Make(ScriptVM& vm, const MethodThunkEntry& row, ScriptValue& out);

    void Invoke(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    void Enter(const ScriptValue& thisValue, unsigned argc, const ScriptValue* argv, bool discard) override;
    const MethodThunkEntry& GetRow() const { return *pRow; }
    uint64_t GetTextIdentifier() const override { return uint64_t(reinterpret_cast<uintptr_t>(pRow)); }

protected:
    // Room for a function object of size bytes over the thunk-function traits, with the collector
    // and the traits to build it with; null when memory ran out.
    static void* AllocOver(ScriptVM& vm, size_t size, ScriptCycleCollector*& collector, ScriptNamedTraits*& traits);
    // Builds a T (this class or a subclass, constructed with the collector, the traits and args)
    // into out as a kind 15 value; null when memory ran out.
    template <typename T, typename... Args> static void MakeKind(ScriptVM& vm, ScriptValue& out, const Args&... args)
    {
        ScriptCycleCollector* collector = nullptr;
        ScriptNamedTraits* traits = nullptr;
        void* block = AllocOver(vm, sizeof(T), collector, traits);
        if (!block) return out.SetNull();
        auto* function = new (block) T(collector, traits, args...);
        out.PickObject(function);
        out.SetObjectKind15(function);
    }

private:
    const MethodThunkEntry* pRow;
};

} // namespace Vantorium::Wqo::instance
