#include "ui/script/ScriptInstance.h"

#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptVM.h"

namespace Vantorium::Wqo {

ScriptInstance::ScriptInstance(ScriptCycleCollector* collector, ScriptTraits* traits) : ScriptObject(collector, traits)
{
    if (traits && !traits->HasNoStoredSlots()) traits->ClearSlots(this);
}

ScriptInstance::~ScriptInstance()
{
    if (Traits && !Traits->HasNoStoredSlots()) Traits->ReleaseSlotValues(this);
}

void ScriptInstance::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    if (Traits && !Traits->HasNoStoredSlots()) Traits->ForEachSlotChild(collector, this, visitor);
    ScriptObject::ForEachChild(collector, visitor);
}

void ScriptInstance::Construct(ScriptValue&, unsigned, const ScriptValue*, bool)
{
    if (ScriptVM* vm = GetCollector()->GetVM()) vm->ThrowTypeError(ScriptError(ScriptError::NotAConstructor, *vm));
}

} // namespace Vantorium::Wqo
