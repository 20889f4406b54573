#include "ui/script/classes/toplevel/DateInstanceTraits.h"

#include "ui/script/ScriptVM.h"
#include "ui/script/classes/toplevel/Date.h"

#include <new>

namespace Vantorium::Wqo {

DateInstanceTraits::DateInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent)
    : ScriptInstanceTraits(vm, registration, parent)
{
    InstanceSize = uint32_t(sizeof(instance::Date));
    TypeNumber = Type_Date;
}

void DateInstanceTraits::MakeObject(ScriptValue& out)
{
    void* block = AllocObject(&pVM->GetCollector(), GetInstanceSize());
    if (!block) return out.SetNull();
    out.PickObject(new (block) instance::Date(&pVM->GetCollector(), this));
}

} // namespace Vantorium::Wqo
