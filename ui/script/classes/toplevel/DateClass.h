// DateClass: the top-level class Date (dynamic, final). Called as a function it answers the
// current time as local text and ignores its arguments; new runs instance::Date's constructor.
// Its prototype is a Date of time value 0, whose toString and toLocaleString answer "Invalid
// Date". The 41 methods are in the built-in namespace, the 33 accessors public; the class methods
// are parse (one argument) and UTC (any number).
#pragma once

#include "ui/script/ScriptClass.h"
#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class DateClass : public ScriptClass {
public:
    DateClass(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits) {}

    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;

    void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    ScriptObject* MakePrototype() override;
};

} // namespace Vantorium::Wqo
