// TypedVectorClass: the class object of a typed vector class (Vector.<int> ... Vector.<T>). Called
// as a function it converts: Vector.<T>(value) answers value itself when it is undefined, null or
// already of this class, and otherwise a new vector filled from an Array or another vector.
#pragma once

#include "ui/script/ScriptClass.h"

namespace Vantorium::Wqo {

class TypedVectorClass : public ScriptClass {
public:
    TypedVectorClass(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits) {}
    static ScriptClass* Make(ScriptCycleCollector* collector, ScriptClassTraits* traits);

    // RangeError 1112 for other than one argument; TypeError 1034 for a value that is neither an
    // Array nor a vector, or an element that does not convert.
    void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
};

} // namespace Vantorium::Wqo
