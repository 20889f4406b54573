#include "sdk/core/QelNamePool.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelString.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Open addressing over (hash, length, pooled name): a lookup hashes the text once, word by word,
// and compares bytes only on a full hash and length match. The pooled strings live in chunks that
// never move, so the pointers handed out stay put while the table grows.
struct NamePoolCell {
    uint64_t hash;
    size_t length;
    const QelString* name; // null: free
};

constexpr int kNamePoolChunkNames = 256;

struct NamePoolChunk {
    NamePoolChunk* next;
    int used;
    alignas(QelString) unsigned char storage[kNamePoolChunkNames * sizeof(QelString)];
    QelString* At(int i) { return reinterpret_cast<QelString*>(storage) + i; }
};

struct NamePool {
    NamePoolCell* cells = nullptr;
    size_t capacity = 0; // a power of two, kept at least twice the count
    size_t count = 0;
    NamePoolChunk* chunks = nullptr;

    ~NamePool()
    {
        for (NamePoolChunk* chunk = chunks; chunk;) {
            NamePoolChunk* next = chunk->next;
            for (int i = 0; i < chunk->used; ++i) chunk->At(i)->~QelString();
            QelFree(chunk);
            chunk = next;
        }
        QelFree(cells);
    }

    bool Grow()
    {
        const size_t wanted = capacity == 0 ? 1024 : capacity * 2;
        if (wanted > (SIZE_MAX / 2) / sizeof(NamePoolCell)) return false;
        auto* grown = static_cast<NamePoolCell*>(QelCalloc(wanted, sizeof(NamePoolCell)));
        if (!grown) return false;
        const size_t mask = wanted - 1;
        for (size_t i = 0; i < capacity; ++i) {
            if (!cells[i].name) continue;
            size_t at = size_t(cells[i].hash) & mask;
            while (grown[at].name) at = (at + 1) & mask;
            grown[at] = cells[i];
        }
        QelFree(cells);
        cells = grown;
        capacity = wanted;
        return true;
    }

    // A copy of the text in the chunk storage; null when it cannot be made whole.
    QelString* Store(const char* text)
    {
        if (!chunks || chunks->used == kNamePoolChunkNames) {
            auto* chunk = static_cast<NamePoolChunk*>(QelMalloc(sizeof(NamePoolChunk)));
            if (!chunk) return nullptr;
            chunk->next = chunks;
            chunk->used = 0;
            chunks = chunk;
        }
        QelString* name = new (chunks->At(chunks->used)) QelString(text);
        // A copy that failed reads empty; it must not stand for a longer name.
        if (name->IsEmpty() && *text) {
            name->~QelString();
            return nullptr;
        }
        ++chunks->used;
        return name;
    }
};

uint64_t NamePoolHash(const char* text, size_t length)
{
    uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, text + i, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, text + i, length - i);
    // Every input bit reaches the low bits, which pick the cell.
    h ^= tail;
    h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDull;
    h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

NamePool* gNamePool = nullptr;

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
    if (!gNamePool) gNamePool = QelNew<NamePool>();
}

void QelNamePool::Destroy()
{
    NamePool* pool = gNamePool;
    gNamePool = nullptr;
    QelDelete(pool);
}

const QelString* QelNamePool::Intern(const char* name)
{
    NamePool* pool = gNamePool;
    if (!pool) return nullptr;
    if (!name) name = "";
    const size_t length = std::strlen(name);
    const uint64_t hash = NamePoolHash(name, length);
    if (pool->capacity > 0) {
        const size_t mask = pool->capacity - 1;
        for (size_t i = size_t(hash) & mask; pool->cells[i].name; i = (i + 1) & mask) {
            const NamePoolCell& cell = pool->cells[i];
            if (cell.hash == hash && cell.length == length && std::memcmp(cell.name->Buffer(), name, length) == 0)
                return cell.name;
        }
    }
    if ((pool->count + 1) * 2 > pool->capacity && !pool->Grow()) return nullptr;
    const QelString* pooled = pool->Store(name);
    if (!pooled) return nullptr;
    const size_t mask = pool->capacity - 1;
    size_t at = size_t(hash) & mask;
    while (pool->cells[at].name) at = (at + 1) & mask;
    pool->cells[at] = NamePoolCell{hash, length, pooled};
    ++pool->count;
    return pooled;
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
