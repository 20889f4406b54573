// MethodFunctionTraits: the instance traits of the function objects newfunction makes of one
// method of a bytecode file within one captured scope chain: Function's own layout and members
// (FunctionInstanceTraits) under Function's class, plus the file, the method index and the chain
// they were made for, which the file's function cache compares to hand them to the next function
// of that method made in the same chain.
#pragma once

#include "ui/script/ScriptValueArray.h"
#include "ui/script/classes/FunctionInstanceTraits.h"

#include <cstdint>

namespace Vantorium::Wqo {

class ScriptAbcFile;

class MethodFunctionTraits : public FunctionInstanceTraits {
public:
    // Memory from AllocObject; the file is counted.
    MethodFunctionTraits(ScriptVM& vm, ScriptAbcFile& file, uint32_t methodIndex);

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;

    uint32_t GetMethodIndex() const { return MethodIndex; }
    // Whether the chain holds the same values, outermost first, as the one these were made for.
    bool HasScope(const ScriptValueArray& scope) const;

    // New traits for the method in the chain (a reference for the caller), or null with an error
    // pending.
    static MethodFunctionTraits* Make(ScriptAbcFile& file, uint32_t methodIndex, const ScriptValueArray& scope);

private:
    ScriptPtr<ScriptAbcFile> File;
    uint32_t MethodIndex;
    ScriptValueArray Scope;
};

} // namespace Vantorium::Wqo
