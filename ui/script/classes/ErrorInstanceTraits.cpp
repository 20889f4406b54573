#include "ui/script/classes/ErrorInstanceTraits.h"

#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Error.h"

#include <new>

namespace Vantorium::Wqo {

ErrorInstanceTraits::ErrorInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent)
    : ScriptInstanceTraits(vm, registration, parent)
{
    InstanceSize = uint32_t(sizeof(instance::Error));
}

void ErrorInstanceTraits::MakeObject(ScriptValue& out)
{
    ASString name(pVM->GetStringManager());
    GetName(name);
    void* block = AllocObject(&pVM->GetCollector(), GetInstanceSize());
    if (!block) return out.SetNull();
    out.PickObject(new (block) instance::Error(&pVM->GetCollector(), this, name.GetNode()));
}

} // namespace Vantorium::Wqo
