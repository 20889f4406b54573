// CatchClass: the class of catch scope objects. It keeps the class object's own behaviour: called
// with one argument it coerces it, any other count is a RangeError.
#pragma once

#include "ui/script/ScriptClass.h"
#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class CatchClass : public ScriptClass {
public:
    CatchClass(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits) {}

    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    // Builds Catch under Object (which must exist). The class traits with a reference, or null
    // with the VM's pending error.
    static ScriptClassTraits* Create(ScriptVM& vm);
};

} // namespace Vantorium::Wqo
