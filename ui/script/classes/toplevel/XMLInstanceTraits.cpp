#include "ui/script/classes/toplevel/XMLInstanceTraits.h"

#include "ui/script/ScriptVM.h"
#include "ui/script/classes/toplevel/XMLNode.h"

#include <new>

namespace Vantorium::Wqo {

XMLInstanceTraits::XMLInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent)
    : ScriptInstanceTraits(vm, registration, parent)
{
    InstanceSize = uint32_t(sizeof(XMLNode));
    TypeNumber = Type_XML;
}

void XMLInstanceTraits::MakeObject(ScriptValue& out)
{
    void* block = AllocObject(&pVM->GetCollector(), sizeof(XMLNode));
    if (!block) return out.SetNull();
    out.PickObject(new (block) XMLNode(this, ASString(pVM->GetStringManager()), nullptr));
}

} // namespace Vantorium::Wqo
