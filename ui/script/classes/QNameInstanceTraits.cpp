#include "ui/script/classes/QNameInstanceTraits.h"

#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/QName.h"

#include <new>

namespace Vantorium::Wqo {

QNameInstanceTraits::QNameInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent)
    : ScriptInstanceTraits(vm, registration, parent)
{
    InstanceSize = uint32_t(sizeof(instance::QName));
    TypeNumber = Type_QName;
}

void QNameInstanceTraits::MakeObject(ScriptValue& out)
{
    void* block = AllocObject(&pVM->GetCollector(), GetInstanceSize());
    if (!block) return out.SetNull();
    auto* qname = new (block) instance::QName(&pVM->GetCollector(), this, *pVM);
    qname->Ns.SetPtr(pVM->GetPublicNamespace());
    out.PickObject(qname);
}

} // namespace Vantorium::Wqo
