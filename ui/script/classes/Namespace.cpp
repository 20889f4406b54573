#include "ui/script/classes/Namespace.h"

#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/NamespacePoolHandle.h"
#include "ui/script/classes/QName.h"

namespace Vantorium::Wqo::instance {

Namespace::Namespace(ScriptVM& vm, NamespaceKind kind, const ASString& uri)
    : ScriptCollectable(&vm.GetCollector()), Kind(kind), pVM(&vm), Uri(uri)
{
}

Namespace::Namespace(ScriptVM& vm, NamespaceKind kind, const ASString& uri, const ScriptValue& prefix,
                     NamespacePoolHandle* handle)
    : ScriptCollectable(&vm.GetCollector()), Kind(kind), pVM(&vm), Uri(uri), PoolHandle(handle), Prefix(prefix)
{
}

Namespace::~Namespace()
{
    if (PoolHandle) PoolHandle->GetPool().Remove(this);
}

void Namespace::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    if (!Prefix.IsCounted() || Prefix.GetKind() == ScriptValue::Kind_String) return;
    uintptr_t* word = Prefix.GetCountedWord();
    if (word && (*word & ~uintptr_t(1))) visitor(collector, reinterpret_cast<ScriptCollectable**>(word));
}

namespace {

constexpr int32_t PrefixWithoutUri = 1098;

// The URI a QName object gives: its namespace's, or "*" for any namespace.
void QNameUri(const ScriptValue& value, ASString& out)
{
    const auto* qname = static_cast<const QName*>(static_cast<const ScriptObject*>(value.GetObject()));
    if (qname->Ns) out = qname->Ns->GetUri();
    else out = "*";
}

} // namespace

void Namespace::Assign(const Namespace& other)
{
    if (&other == this) return;
    Kind = other.Kind;
    Uri = other.Uri;
    Prefix.Assign(other.Prefix);
    PoolHandle = other.PoolHandle;
}

bool Namespace::SetUriFromValue(const ScriptValue& value)
{
    if (value.IsQNameObject()) {
        QNameUri(value, Uri);
        return true;
    }
    return value.ToString(Uri);
}

void Namespace::GetNextName(ScriptValue& out, uint32_t index) const
{
    if (index != 1 && index != 2) return out.SetUndefined();
    ASString name(*Uri.GetManager());
    name.AssignNode(Uri.GetManager()->CreateStringNode(index == 1 ? "uri" : "prefix"));
    out.AssignString(name);
}

void Namespace::GetNextValue(ScriptValue& out, uint32_t index) const
{
    if (index == 1) return (void)out.AssignString(Uri);
    if (index == 2) return out.Assign(Prefix);
    out.SetUndefined();
}

void Namespace::Construct(unsigned count, const ScriptValue* args)
{
    if (count == 0) {
        Prefix.AssignString(ASString(*Uri.GetManager()));
        return;
    }
    if (count == 1) {
        const ScriptValue& a = args[0];
        if (a.GetKind() == ScriptValue::Kind_Namespace) {
            if (a.GetObject()) Assign(*static_cast<const Namespace*>(static_cast<const ScriptCollectable*>(a.GetObject())));
        } else if (a.IsQNameObject()) {
            QNameUri(a, Uri);
        } else if (a.ToString(Uri) && a.GetKind() == ScriptValue::Kind_String && Uri.GetSize() == 0) {
            Prefix.Assign(a);
        }
        return;
    }
    const ScriptValue& p = args[0];
    const ScriptValue& u = args[1];
    ASString sp(*Uri.GetManager()), su(*Uri.GetManager());
    if (!p.ToString(sp) || !u.ToString(su)) return;
    if (sp.GetSize() == 0 || su.GetSize() != 0) {
        Prefix.Assign(p);
        SetUriFromValue(u);
        return;
    }
    pVM->ThrowTypeError(ScriptError(PrefixWithoutUri, *pVM));
}

} // namespace Vantorium::Wqo::instance
