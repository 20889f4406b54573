#include "sdk/formats/cache/components/iff/KVIB/kvibList.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/cache/components/iff/KVIB/kvibError.h"

#include <climits>
#include <cstring>
#include <new>

static_assert(sizeof(KvibNode) == 32, "a block's header is 32 bytes");

namespace {

char* KvibCopyName(const char* name)
{
    if (!name) return nullptr;
    const size_t bytes = std::strlen(name) + 1;
    char* copy = static_cast<char*>(QelMalloc(bytes));
    if (copy) std::memcpy(copy, name, bytes);
    return copy;
}

KvibNode* KvibHeader(void* payload) { return payload ? static_cast<KvibNode*>(payload) - 1 : nullptr; }

bool KvibIsLinked(const KvibNode* node) { return node->succ || node->pred; }

void KvibLinkBefore(KvibNode* next, KvibNode* node)
{
    kvibRemoveNode(node);
    node->succ = next;
    node->pred = next->pred;
    next->pred->succ = node;
    next->pred = node;
}

} // namespace

void kvibInitList(KvibList* list)
{
    if (!list) return;
    list->headNode = KvibNode();
    list->tailNode = KvibNode();
    list->headNode.succ = &list->tailNode;
    list->tailNode.pred = &list->headNode;
}

KvibList* kvibNewList()
{
    KvibList* list = QelNew<KvibList>();
    kvibInitList(list);
    return list;
}

void kvibFreeNodes(KvibList* list)
{
    if (!list) return;
    while (KvibNode* node = kvibFirstNode(list)) kvibFreeNode(node);
}

void kvibFreeList(KvibList* list)
{
    kvibFreeNodes(list);
    QelDelete(list);
}

void kvibAppendList(KvibList* destination, KvibList* source)
{
    if (!destination || !source || destination == source) return;
    if (!destination->headNode.succ) kvibInitList(destination);
    while (KvibNode* node = kvibFirstNode(source)) kvibAddTail(destination, node);
}

KvibNode* kvibFirstNode(const KvibList* list)
{
    if (!list || !list->headNode.succ || list->headNode.succ == &list->tailNode) return nullptr;
    return list->headNode.succ;
}

KvibNode* kvibLastNode(const KvibList* list)
{
    if (!list || !list->tailNode.pred || list->tailNode.pred == &list->headNode) return nullptr;
    return list->tailNode.pred;
}

KvibNode* kvibFindFirst(const KvibList* list, KvibPredicate predicate, void* user)
{
    for (KvibNode* n = kvibFirstNode(list); n && n->succ; n = n->succ)
        if (predicate(n, user)) return n;
    return nullptr;
}

KvibNode* kvibFindFirstFromTail(const KvibList* list, KvibPredicate predicate, void* user)
{
    for (KvibNode* n = kvibLastNode(list); n && n->pred; n = n->pred)
        if (predicate(n, user)) return n;
    return nullptr;
}

KvibNode* kvibFindLast(const KvibList* list, KvibPredicate predicate, void* user)
{
    KvibNode* found = nullptr;
    for (KvibNode* n = kvibFirstNode(list); n && n->succ; n = n->succ)
        if (predicate(n, user)) found = n;
    return found;
}

KvibNode* kvibFindLastFromTail(const KvibList* list, KvibPredicate predicate, void* user)
{
    KvibNode* found = nullptr;
    for (KvibNode* n = kvibLastNode(list); n && n->pred; n = n->pred)
        if (predicate(n, user)) found = n;
    return found;
}

namespace {

int KvibValueIs(const KvibNode* node, void* key) { return node->value == *static_cast<int32_t*>(key); }

} // namespace

KvibNode* kvibFindByValue(const KvibList* list, int32_t key) { return kvibFindFirst(list, KvibValueIs, &key); }

KvibNode* kvibFindByValueFromTail(const KvibList* list, int32_t key)
{
    return kvibFindFirstFromTail(list, KvibValueIs, &key);
}

KvibNode* kvibNewNode(const char* name, int32_t value, size_t size)
{
    if (size < sizeof(KvibNode)) size = sizeof(KvibNode);
    void* block = QelMalloc(size);
    if (!block) return nullptr;
    KvibNode* node = new (block) KvibNode();
    kvibInitNode(node, name, value);
    return node;
}

KvibNode* kvibNewZeroedNode(const char* name, int32_t value, size_t size)
{
    if (size < sizeof(KvibNode)) size = sizeof(KvibNode);
    void* block = QelMalloc(size);
    if (!block) return nullptr;
    std::memset(block, 0, size);
    KvibNode* node = new (block) KvibNode();
    kvibInitNode(node, name, value);
    return node;
}

void kvibInitNode(KvibNode* node, const char* name, int32_t value)
{
    if (!node) return;
    node->succ = node->pred = nullptr;
    node->name = KvibCopyName(name);
    node->value = value;
}

void kvibRemoveNode(KvibNode* node)
{
    if (!node || !KvibIsLinked(node)) return;
    if (node->pred) node->pred->succ = node->succ;
    if (node->succ) node->succ->pred = node->pred;
    node->succ = node->pred = nullptr;
}

void kvibClearNode(KvibNode* node)
{
    if (!node) return;
    kvibRemoveNode(node);
    QelFree(node->name);
    node->name = nullptr;
    node->value = 0;
}

void kvibFreeNode(KvibNode* node)
{
    if (!node) return;
    kvibClearNode(node);
    QelFree(node);
}

void kvibAddHead(KvibList* list, KvibNode* node)
{
    if (!list || !node || kvibFirstNode(list) == node) return;
    KvibLinkBefore(list->headNode.succ, node);
}

void kvibAddTail(KvibList* list, KvibNode* node)
{
    if (!list || !node || kvibLastNode(list) == node) return;
    KvibLinkBefore(&list->tailNode, node);
}

void kvibInsertAfter(KvibNode* position, KvibNode* node)
{
    if (!position || !node || position == node || !position->succ) return;
    KvibLinkBefore(position->succ, node);
}

// ---- Blocks ----------------------------------------------------------------------------------

void* kvibAllocBlock(size_t length, KvibList* list)
{
    if (length == 0) return nullptr;
    if (length > size_t(INT32_MAX)) {
        kvibSetError(kKvibErrorNoMemory);
        return nullptr;
    }
    void* block = QelMalloc(sizeof(KvibNode) + length);
    if (!block) {
        kvibSetError(kKvibErrorNoMemory);
        return nullptr;
    }
    KvibNode* node = new (block) KvibNode();
    node->value = int32_t(length);
    if (list) kvibAddHead(list, node);
    return node + 1;
}

void* kvibAllocZeroedBlock(size_t length, KvibList* list)
{
    void* payload = kvibAllocBlock(length, list);
    if (payload) std::memset(payload, 0, length);
    return payload;
}

KvibNode* kvibAllocNodeBlock(const char* name, int32_t value, size_t length, KvibList* list)
{
    if (length < sizeof(KvibNode)) length = sizeof(KvibNode);
    void* payload = kvibAllocZeroedBlock(length, list);
    if (!payload) return nullptr;
    KvibNode* node = new (payload) KvibNode();
    kvibInitNode(node, name, value);
    return node;
}

void* kvibReallocBlock(void* payload, size_t length, KvibList* list)
{
    if (length == 0) {
        kvibFreeBlock(payload);
        return nullptr;
    }
    if (!payload) return kvibAllocBlock(length, list);
    KvibNode* node = KvibHeader(payload);
    kvibRemoveNode(node);
    void* grown = length <= size_t(INT32_MAX) ? QelRealloc(node, sizeof(KvibNode) + length) : nullptr;
    if (!grown) {
        kvibFreeBlock(payload);
        kvibSetError(kKvibErrorNoMemory);
        return nullptr;
    }
    node = static_cast<KvibNode*>(grown);
    node->succ = node->pred = nullptr;
    node->value = int32_t(length);
    if (list) kvibAddHead(list, node);
    return node + 1;
}

void* kvibEnsureBlock(void* payload, size_t length, KvibList* list)
{
    if (payload && kvibBlockCapacity(payload) >= length) return payload;
    kvibFreeBlock(payload);
    return length ? kvibAllocBlock(length, list) : nullptr;
}

void* kvibGrowBlock(void* payload, size_t length, KvibList* list)
{
    if (payload && kvibBlockCapacity(payload) >= length) return payload;
    return kvibReallocBlock(payload, length, list);
}

void kvibFreeBlock(void* payload)
{
    KvibNode* node = KvibHeader(payload);
    if (!node) return;
    kvibRemoveNode(node);
    QelFree(node);
}

void kvibFreeBlocks(KvibList* list)
{
    if (!list) return;
    while (KvibNode* node = kvibFirstNode(list)) kvibFreeBlock(node + 1);
}

void kvibMoveBlock(void* payload, KvibList* list)
{
    KvibNode* node = KvibHeader(payload);
    if (!node) return;
    kvibRemoveNode(node);
    if (list) kvibAddTail(list, node);
}

size_t kvibBlockCapacity(const void* payload)
{
    return payload ? size_t(static_cast<const KvibNode*>(payload)[-1].value) : 0;
}

size_t kvibBlockUsage(const KvibList* list, size_t* overhead)
{
    size_t bytes = 0, blocks = 0;
    for (KvibNode* n = kvibFirstNode(list); n && n->succ; n = n->succ, ++blocks) bytes += size_t(n->value);
    if (overhead) *overhead = blocks * sizeof(KvibNode);
    return bytes;
}
