// Math: the class of the mathematical constants and functions. It is neither callable (TypeError
// 1075) nor constructible (1076); its eight constants are read-only fields of the class object.
#pragma once

#include "ui/script/ScriptClass.h"
#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class MathClass : public ScriptClass {
public:
    MathClass(ScriptCycleCollector* collector, ScriptClassTraits* traits);

    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;

    void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    void Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag) override;

    // LN10, E, LN2, LOG10E, LOG2E, PI, SQRT1_2, SQRT2.
    double Constants[8];
};

} // namespace Vantorium::Wqo
