#include "ui/script/classes/NamespacePool.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/player/ASString.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/NamespacePoolHandle.h"

#include <new>

namespace Vantorium::Wqo {

namespace {
constexpr uint32_t NamespaceStatId = 328;
}

uint64_t NamespacePool::HashKey(NamespaceKind kind, const ASStringNode* uri)
{
    return (uint64_t(uri->GetHash()) << 2) ^ uint64_t(SignedKind(kind));
}

uint64_t NamespacePool::EntryHash::operator()(const instance::Namespace* ns) const
{
    return HashKey(ns->GetKind(), ns->GetUri().GetNode());
}

bool operator==(const instance::Namespace* ns, const NamespacePool::Key& key)
{
    return SignedKind(ns->GetKind()) == SignedKind(key.Kind) && ns->GetUri().GetNode() == key.Uri;
}

NamespacePool::NamespacePool(NamespacePoolHandle& handle, MemoryHeap* heap) : Handle(handle), Table(heap, NamespaceStatId)
{
}

instance::Namespace* NamespacePool::GetNamespace(NamespaceKind kind, const ASString& uri, const ScriptValue& prefix)
{
    if (instance::Namespace** found = Table.Find(Key{kind, uri.GetNode()})) {
        (*found)->AddRef();
        return *found;
    }
    instance::Namespace* ns = MakeNamespace(kind, uri, prefix);
    if (ns && !Add(ns)) {
        // The table could not grow: the new namespace goes again (leaving a table it never entered is harmless).
        ns->Release();
        return nullptr;
    }
    return ns;
}

instance::Namespace* NamespacePool::MakeNamespace(NamespaceKind kind, const ASString& uri, const ScriptValue& prefix)
{
    ScriptVM* vm = Handle.GetOwner();
    if (!vm) return nullptr;
    const AllocLabel label(NamespaceStatId);
    void* block = GlobalHeap->AllocInOwnerHeap(&Handle, sizeof(instance::Namespace), &label);
    if (!block) return nullptr;
    return new (block) instance::Namespace(*vm, kind, uri, prefix, &Handle);
}

bool NamespacePool::Add(instance::Namespace* ns) { return Table.Add(ns); }

int64_t NamespacePool::Find(NamespaceKind kind, const ASString& uri) const
{
    instance::Namespace** found = Table.Find(Key{kind, uri.GetNode()});
    if (!found) return -1;
    const auto* entries = Table.GetEntries();
    const auto offset = reinterpret_cast<const char*>(found) - reinterpret_cast<const char*>(&entries[0].Value);
    return int64_t(offset / sizeof(entries[0]));
}

void NamespacePool::Remove(instance::Namespace* ns) { Table.Remove(ns); }

instance::Namespace* NamespacePool::FindOrPublic(NamespaceKind kind, const ASString& uri)
{
    const ASString held(uri);
    if (instance::Namespace** found = Table.Find(Key{kind, held.GetNode()})) return *found;
    ScriptVM* vm = Handle.GetOwner();
    return vm ? vm->GetPublicNamespace() : nullptr;
}

} // namespace Vantorium::Wqo
