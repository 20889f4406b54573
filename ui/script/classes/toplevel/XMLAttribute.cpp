#include "ui/script/classes/toplevel/XMLAttribute.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/QName.h"

#include <new>

namespace Vantorium::Wqo {

XMLAttribute* XMLAttribute::Make(ScriptTraits* traits, const instance::Namespace* ns, const ASString& name,
                                 const ASString& value, XMLElement* parent)
{
    ScriptVM& vm = traits->GetVM();
    void* block = AllocObject(&vm.GetCollector(), sizeof(XMLAttribute));
    if (!block) return nullptr;
    auto* attribute = new (block) XMLAttribute(traits, name, value, parent);
    attribute->Namespace.Pick(CopyNamespace(vm, ns ? ns : vm.GetPublicNamespace()));
    return attribute;
}

void XMLAttribute::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    XMLNode::ForEachChild(collector, visitor);
    if (Namespace) visitor(collector, reinterpret_cast<ScriptCollectable**>(Namespace.GetWordAddress()));
}

void XMLAttribute::AppendStringValue(StringBuffer& out)
{
    out.AppendString(Value.ToCStr(), intptr_t(Value.GetSize()));
}

bool XMLAttribute::Equals(XMLNode* other)
{
    if (other == this) return true;
    if (!other || other->GetKind() != GetKind() || other->Name != Name) return false;
    return static_cast<XMLAttribute*>(other)->Value == Value;
}

bool XMLAttribute::MakeQName(ScriptValue& out)
{
    ScriptVM& vm = GetVM();
    ScriptNamedTraits* traits = vm.GetBuiltinTraits(ScriptVM::Builtin::QName);
    void* block = traits ? AllocObject(&vm.GetCollector(), traits->GetInstanceSize()) : nullptr;
    if (!block) return out.SetNull(), true;
    out.PickObject(new (block) instance::QName(traits, Name, Namespace.Get()));
    return true;
}

} // namespace Vantorium::Wqo
