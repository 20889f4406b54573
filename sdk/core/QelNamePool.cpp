#include "sdk/core/QelNamePool.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelString.h"

#include <cstdint>
#include <utility>

namespace {

// The pool is keyed by a hash of the text and the text pointer, so most comparisons on the way down
// the tree are settled by the hash stored in the node without touching the text, and a lookup needs
// no copy of the name. Once a name is inserted its key is re-pointed at the pooled copy, which has
// the same bytes and never moves.
struct NamePoolKey {
    uint64_t hash;
    const char* text;
};

struct NamePoolKeyLess {
    bool operator()(const NamePoolKey& a, const NamePoolKey& b) const
    {
        if (a.hash != b.hash) return a.hash < b.hash;
        return QelStringCompare(a.text, b.text) < 0;
    }
};

// FNV-1a over the bytes.
uint64_t NamePoolHash(const char* text)
{
    uint64_t h = 14695981039346656037ull;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) h = (h ^ *p) * 1099511628211ull;
    return h;
}

using NamePoolTree = QelRedBlackTree<NamePoolKey, QelString, NamePoolKeyLess>;

NamePoolTree* gNamePool = nullptr;

// Keyed by text pointers like the pool: a lookup copies nothing, and a stored pair's key points at
// the entry's own copies.
struct UniqueIdKey {
    const char* name;
    const char* category;
};

struct UniqueIdKeyLess {
    bool operator()(const UniqueIdKey& a, const UniqueIdKey& b) const
    {
        const int c = QelStringCompare(a.category, b.category);
        return c != 0 ? c < 0 : QelStringCompare(a.name, b.name) < 0;
    }
};

struct UniqueIdEntry {
    QelString name;
    QelString category;
    int id = 0;
};

struct UniqueIdRegistryState {
    QelRedBlackTree<UniqueIdKey, UniqueIdEntry, UniqueIdKeyLess> ids;
    int next = 1;
};

// Constant-initialised, so it exists before any code runs; emptied at process exit.
UniqueIdRegistryState gUniqueIds;

} // namespace

void QelNamePool::Create()
{
    if (!gNamePool) gNamePool = QelNew<NamePoolTree>();
}

void QelNamePool::Destroy()
{
    NamePoolTree* pool = gNamePool;
    gNamePool = nullptr;
    QelDelete(pool);
}

const QelString* QelNamePool::Intern(const char* name)
{
    if (!gNamePool) return nullptr;
    if (!name) name = "";
    const NamePoolKey key{NamePoolHash(name), name};
    auto [node, inserted] = gNamePool->Insert(key, name);
    if (!node) return nullptr;
    if (inserted) {
        // A copy that failed reads empty; it must not stand for a longer name.
        if (node->value.IsEmpty() && *name) {
            gNamePool->RemoveKey(key);
            return nullptr;
        }
        node->key.text = node->value.Buffer();
    }
    return &node->value;
}

const QelString* QelNamePool::InternNonNull(const char* name) { return name ? Intern(name) : nullptr; }

QelUniqueIdRegistry::Id QelUniqueIdRegistry::GetId(const char* name, const char* category)
{
    const UniqueIdKey key{name ? name : "", category ? category : ""};
    if (auto* node = gUniqueIds.ids.Find(key)) return Id(node->value.id);
    UniqueIdEntry entry{QelString(key.name), QelString(key.category), gUniqueIds.next};
    // A copy that failed reads empty and would file the pair under the wrong texts.
    if ((*key.name && entry.name.IsEmpty()) || (*key.category && entry.category.IsEmpty())) return Id(0);
    auto [node, inserted] = gUniqueIds.ids.Insert(key, std::move(entry));
    if (!node) return Id(0);
    node->key = UniqueIdKey{node->value.name.Buffer(), node->value.category.Buffer()};
    ++gUniqueIds.next;
    return Id(node->value.id);
}
