#include "ui/script/classes/QName.h"

#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/NamespacePoolHandle.h"

#include <cstring>
#include <string>

namespace Vantorium::Wqo::instance {

QName::QName(ScriptCycleCollector* collector, ScriptTraits* traits, ScriptVM& vm)
    : Object(collector, traits), LocalName(vm.GetStringManager())
{
}

QName::QName(ScriptTraits* traits, const ASString& localName, Namespace* ns)
    : Object(&traits->GetVM().GetCollector(), traits), LocalName(localName)
{
    Ns.SetPtr(ns);
}

void QName::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    Object::ForEachChild(collector, visitor);
    if (Ns) visitor(collector, reinterpret_cast<ScriptCollectable**>(Ns.GetWordAddress()));
}

void QName::InitInstance(unsigned argc, const ScriptValue* argv)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    if (argc == 0) {
        LocalName = ASString(vm.GetStringManager());
        return;
    }
    if (argc == 1) {
        if (!argv[0].IsUndefined() && !argv[0].ToString(LocalName)) return;
        if (LocalName.GetSize() == 1 && LocalName.ToCStr()[0] == '*' && Ns) Ns.SetPtr(nullptr);
        return;
    }
    const ScriptValue& n = argv[0];
    const ScriptValue& l = argv[1];
    Ns.SetPtr(nullptr);
    if (n.IsNull()) {
        // any namespace
    } else if (n.GetKind() == ScriptValue::Kind_Namespace) {
        Ns.SetPtr(static_cast<Namespace*>(static_cast<ScriptCollectable*>(n.GetObject())));
    } else if (n.IsQNameObject()) {
        Ns.SetPtr(static_cast<QName*>(static_cast<ScriptObject*>(n.GetObject()))->Ns.Get());
    } else {
        ASString uri(vm.GetStringManager());
        if (!n.ToString(uri)) return;
        NamespacePoolHandle* handle = vm.GetNamespacePool();
        if (handle) Ns.Pick(handle->GetPool().GetNamespace(NamespaceKind::Public, uri, ScriptValue()));
    }
    if (l.GetKind() == ScriptValue::Kind_Namespace) {
        const auto* ns = static_cast<const Namespace*>(static_cast<const ScriptCollectable*>(l.GetObject()));
        ScriptValue prefix;
        if (ns) prefix.Assign(ns->GetPrefix());
        prefix.ToString(LocalName);
    } else if (l.IsQNameObject()) {
        LocalName = static_cast<const QName*>(static_cast<const ScriptObject*>(l.GetObject()))->LocalName;
    } else if (l.IsUndefined()) {
        LocalName = ASString(vm.GetStringManager());
    } else {
        l.ToString(LocalName);
    }
}

void QName::ToString(ASString& out) const
{
    if (Ns && Ns->GetUri().GetSize() == 0) {
        out = LocalName;
        return;
    }
    std::string text = Ns ? std::string(Ns->GetUri().ToCStr(), Ns->GetUri().GetSize()) : std::string("*");
    text += "::";
    text.append(LocalName.ToCStr(), LocalName.GetSize());
    out.AssignNode(LocalName.GetManager()->CreateStringNode(text.data(), text.size()));
}

void QName::GetUri(ScriptValue& out) const
{
    if (Ns) out.AssignString(Ns->GetUri());
    else out.SetNull();
}

uint32_t QName::GetNextPropertyIndex(uint32_t index) { return index < 2 ? index + 1 : 0; }

void QName::GetNextPropertyName(ScriptValue& out, uint32_t index)
{
    if (index != 1 && index != 2) return out.SetUndefined();
    ASString name(*LocalName.GetManager());
    name.AssignNode(LocalName.GetManager()->CreateStringNode(index == 1 ? "uri" : "localName"));
    out.AssignString(name);
}

void QName::GetNextPropertyValue(ScriptValue& out, uint32_t index)
{
    if (index == 1) return GetUri(out);
    if (index == 2) return (void)out.AssignString(LocalName);
    out.SetUndefined();
}

} // namespace Vantorium::Wqo::instance
