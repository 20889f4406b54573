#include "ui/script/classes/toplevel/XMLProcessingInstruction.h"

#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/QName.h"

#include <new>

namespace Vantorium::Wqo {

XMLProcessingInstruction* XMLProcessingInstruction::Make(ScriptTraits* traits, const ASString& target,
                                                         const ASString& data, XMLElement* parent)
{
    void* block = AllocObject(&traits->GetVM().GetCollector(), sizeof(XMLProcessingInstruction));
    return block ? new (block) XMLProcessingInstruction(traits, target, data, parent) : nullptr;
}

bool XMLProcessingInstruction::Equals(XMLNode* other)
{
    if (other == this) return true;
    if (!other || other->GetKind() != GetKind() || other->Name != Name) return false;
    return static_cast<XMLProcessingInstruction*>(other)->Value == Value;
}

bool XMLProcessingInstruction::MakeQName(ScriptValue& out)
{
    ScriptVM& vm = GetVM();
    ScriptNamedTraits* traits = vm.GetBuiltinTraits(ScriptVM::Builtin::QName);
    if (!traits) return out.SetNull(), true;
    void* block = AllocObject(&vm.GetCollector(), traits->GetInstanceSize());
    if (!block) return out.SetNull(), true;
    out.PickObject(new (block) instance::QName(traits, Name, vm.GetPublicNamespace()));
    return true;
}

} // namespace Vantorium::Wqo
