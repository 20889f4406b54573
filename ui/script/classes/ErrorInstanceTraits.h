// ErrorInstanceTraits: the instance traits of the error classes: their objects are
// instance::Error, named after the class.
#pragma once

#include "ui/script/ScriptInstanceTraits.h"

namespace Vantorium::Wqo {

class ErrorInstanceTraits : public ScriptInstanceTraits {
public:
    ErrorInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent);
    // A new error object (kind 12) with an empty message, the class's name and number 0; null
    // when memory ran out.
    void MakeObject(ScriptValue& out) override;
};

} // namespace Vantorium::Wqo
