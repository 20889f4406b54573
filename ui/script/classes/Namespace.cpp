#include "ui/script/classes/Namespace.h"

#include "ui/script/ScriptVM.h"
#include "ui/script/classes/NamespacePoolHandle.h"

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

} // namespace Vantorium::Wqo::instance
