#include "ui/script/ScriptNamedTraits.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/Object.h"

#include <new>

namespace Vantorium::Wqo {

ScriptNamedTraits::ScriptNamedTraits(ScriptVM& vm, ScriptTraits* parent, bool dynamic, bool final, instance::Namespace* ns)
    : ScriptTraits(vm, parent, dynamic, final), Namespace(ns)
{
    InstanceSize = parent ? parent->GetInstanceSize() : uint32_t(sizeof(instance::Object));
}

ScriptNamedTraits::~ScriptNamedTraits() = default;

void ScriptNamedTraits::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    ScriptTraits::ForEachChild(collector, visitor);
    if (Namespace) visitor(collector, reinterpret_cast<ScriptCollectable**>(Namespace.GetWordAddress()));
}

void ScriptNamedTraits::GetQualifiedName(ASString& out, bool dotted) const
{
    GetName(out);
    if (!Namespace || Namespace->GetUri().GetSize() == 0) return;
    StringBuffer text;
    text.AppendString(Namespace->GetUri().ToCStr(), Namespace->GetUri().GetSize());
    text.AppendString(dotted ? "." : "::");
    text.AppendString(out.ToCStr(), out.GetSize());
    if (ASStringNode* node = pVM->GetStringManager().CreateStringNode(text.ToCStr(), text.GetSize()))
        out.AssignNode(node);
}

void ScriptNamedTraits::MakeObject(ScriptValue& out)
{
    const uint32_t size = GetInstanceSize() < sizeof(instance::Object) ? uint32_t(sizeof(instance::Object))
                                                                        : GetInstanceSize();
    void* block = AllocObject(&pVM->GetCollector(), size);
    if (!block) return out.SetNull();
    out.PickObject(new (block) instance::Object(&pVM->GetCollector(), this));
}

void ScriptNamedTraits::InitInstance(const ScriptValue& value, unsigned argc, const ScriptValue* argv)
{
    // A primitive (a super-construct's receiver may be one) has no instance to set up; its
    // payload is no pointer, so it is not cast before the kind is known.
    if (!value.IsObjectKind() || !value.GetObject()) return;
    static_cast<ScriptObject*>(value.GetObject())->InitInstance(argc, argv);
}

} // namespace Vantorium::Wqo
