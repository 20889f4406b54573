// GenericVectorClass: the class object of the generic Vector. Its one operation of its own is type
// application: Vector.<T> selects the typed vector class of T (Vector.<*> is Vector.<Object>).
#pragma once

#include "ui/script/ScriptClass.h"

namespace Vantorium::Wqo {

class GenericVectorClass : public ScriptClass {
public:
    GenericVectorClass(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits) {}
    static ScriptClass* Make(ScriptCycleCollector* collector, ScriptClassTraits* traits);

    // One argument, a class, undefined or null; TypeError 1128 for another count and 1107 for
    // another argument, answering this class then.
    ScriptClass* ApplyTypeArgs(unsigned argc, const ScriptValue* argv) override;
};

} // namespace Vantorium::Wqo
