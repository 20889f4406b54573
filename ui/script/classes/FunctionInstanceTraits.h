// FunctionInstanceTraits: the instance traits of function objects: their objects are
// instance::Function, with the fixed slot "prototype" and the members apply, call and length.
#pragma once

#include "ui/script/ScriptInstanceTraits.h"

namespace Vantorium::Wqo {

class FunctionInstanceTraits : public ScriptInstanceTraits {
public:
    FunctionInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent);
    // A new plain function object (kind 14); null when memory ran out.
    void MakeObject(ScriptValue& out) override;
};

} // namespace Vantorium::Wqo
