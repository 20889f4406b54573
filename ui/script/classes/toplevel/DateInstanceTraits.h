// DateInstanceTraits: the instance traits of Date, whose objects are instance::Date (built-in type
// 8, so conversions without a hint try toString first).
#pragma once

#include "ui/script/ScriptInstanceTraits.h"

namespace Vantorium::Wqo {

class DateInstanceTraits : public ScriptInstanceTraits {
public:
    DateInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent);
    // A new Date of time value 0, offset 0, not following the system zone; null when memory ran out.
    void MakeObject(ScriptValue& out) override;
};

} // namespace Vantorium::Wqo
