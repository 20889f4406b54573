// ArrayInstanceTraits: the instance traits of Array, whose objects are instance::Array (dynamic,
// array-like, built-in type 7).
#pragma once

#include "ui/script/ScriptInstanceTraits.h"

namespace Vantorium::Wqo {

class ArrayInstanceTraits : public ScriptInstanceTraits {
public:
    ArrayInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent);
    // A new empty Array (kind 12); null when memory ran out.
    void MakeObject(ScriptValue& out) override;
};

} // namespace Vantorium::Wqo
