// NamespacePool: the table of pooled namespaces keyed by (kind, URI node), hash ((URI hash, low 24
// bits) << 2) XOR the kind as a signed 4-bit number. Entries hold no reference: a pooled namespace
// removes itself when it dies. Lookups and additions follow the kernel hash set's chain rules
// (growth before an insertion when count x 5 > buckets x 4).
#pragma once

#include "ui/kernel/HashSet.h"
#include "ui/script/classes/NamespaceKind.h"

#include <cstdint>

namespace Vantorium::Wqo {

class ASString;
class ASStringNode;
class NamespacePoolHandle;
class ScriptValue;
namespace instance {
class Namespace;
}

class NamespacePool {
public:
    struct Key {
        NamespaceKind Kind;
        const ASStringNode* Uri;
    };

    NamespacePool(NamespacePoolHandle& handle, MemoryHeap* heap);

    // The pooled namespace of that kind and URI with a new reference, made and added when there
    // is none (the prefix does not take part in the key). Null when memory runs out.
    instance::Namespace* GetNamespace(NamespaceKind kind, const ASString& uri, const ScriptValue& prefix);
    // A new namespace carrying the pool handle, not added; null when memory runs out.
    instance::Namespace* MakeNamespace(NamespaceKind kind, const ASString& uri, const ScriptValue& prefix);
    // Adds without looking for an equal key; false when the table cannot grow.
    bool Add(instance::Namespace* ns);
    // The bucket of the first entry with that kind and URI node, or -1.
    int64_t Find(NamespaceKind kind, const ASString& uri) const;
    // Removes the entry holding that very object.
    void Remove(instance::Namespace* ns);
    // The pooled namespace of that kind and URI, else the VM's public namespace (null once the
    // pool has lost its owner); no new reference.
    instance::Namespace* FindOrPublic(NamespaceKind kind, const ASString& uri);
    // 0 frees the table.
    bool SetCapacity(size_t n) { return Table.SetCapacity(n); }
    size_t GetCount() const { return Table.GetSize(); }
    size_t GetBucketCount() const { return Table.GetCapacity(); }

    static uint64_t HashKey(NamespaceKind kind, const ASStringNode* uri);

private:
    struct EntryHash {
        uint64_t operator()(const instance::Namespace* ns) const;
        uint64_t operator()(const Key& key) const { return HashKey(key.Kind, key.Uri); }
    };

    NamespacePoolHandle& Handle;
    HashSet<instance::Namespace*, EntryHash> Table;
};

bool operator==(const instance::Namespace* ns, const NamespacePool::Key& key);

} // namespace Vantorium::Wqo
