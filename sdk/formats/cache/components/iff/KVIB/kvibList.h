// The stream library's lists and memory blocks: doubly linked lists of named nodes, and blocks of
// memory whose node header sits just before the payload handed out (so a block can be found again
// from its payload and freed with the list it belongs to). A node is in at most one list: adding it
// anywhere unlinks it first. All memory comes from the SDK allocator; a block that cannot be had
// sets error 33.
#pragma once

#include <cstddef>
#include <cstdint>

struct KvibNode {
    KvibNode* succ = nullptr;
    KvibNode* pred = nullptr;
    int32_t value = 0;  // a key, or a block's capacity in bytes
    char* name = nullptr; // owned
};

// Two sentinels bound the nodes: walking follows succ from the first node while a node has one.
struct KvibList {
    KvibNode headNode;
    KvibNode tailNode;
    uint32_t flags = 0; // search lists: 0x1 borrowed
};

using KvibPredicate = int (*)(const KvibNode* node, void* user);

void kvibInitList(KvibList* list);
KvibList* kvibNewList();
void kvibFreeNodes(KvibList* list);
void kvibFreeList(KvibList* list);
void kvibAppendList(KvibList* destination, KvibList* source);
KvibNode* kvibFirstNode(const KvibList* list);
KvibNode* kvibLastNode(const KvibList* list);
KvibNode* kvibFindFirst(const KvibList* list, KvibPredicate predicate, void* user);
KvibNode* kvibFindFirstFromTail(const KvibList* list, KvibPredicate predicate, void* user);
// The last node of the walk for which the predicate holds.
KvibNode* kvibFindLast(const KvibList* list, KvibPredicate predicate, void* user);
KvibNode* kvibFindLastFromTail(const KvibList* list, KvibPredicate predicate, void* user);
KvibNode* kvibFindByValue(const KvibList* list, int32_t key);
KvibNode* kvibFindByValueFromTail(const KvibList* list, int32_t key);

// A node of size bytes (the header included, at least its size) with a copy of the name.
KvibNode* kvibNewNode(const char* name, int32_t value, size_t size);
KvibNode* kvibNewZeroedNode(const char* name, int32_t value, size_t size);
void kvibInitNode(KvibNode* node, const char* name, int32_t value);
void kvibRemoveNode(KvibNode* node);
void kvibClearNode(KvibNode* node);
void kvibFreeNode(KvibNode* node);
void kvibAddHead(KvibList* list, KvibNode* node);
void kvibAddTail(KvibList* list, KvibNode* node);
void kvibInsertAfter(KvibNode* position, KvibNode* node);

// Blocks: payloads put at the front of the list (which may be null).
void* kvibAllocBlock(size_t length, KvibList* list);
void* kvibAllocZeroedBlock(size_t length, KvibList* list);
// A zeroed block whose payload is itself a node with the value and a copy of the name.
KvibNode* kvibAllocNodeBlock(const char* name, int32_t value, size_t length, KvibList* list);
// Length 0 frees; no payload allocates; else resizes keeping the contents (freeing the block and
// setting error 33 when that fails).
void* kvibReallocBlock(void* payload, size_t length, KvibList* list);
// At least length bytes; the contents are not kept when the block has to be replaced.
void* kvibEnsureBlock(void* payload, size_t length, KvibList* list);
// At least length bytes, contents kept.
void* kvibGrowBlock(void* payload, size_t length, KvibList* list);
void kvibFreeBlock(void* payload);
void kvibFreeBlocks(KvibList* list);
void kvibMoveBlock(void* payload, KvibList* list);
size_t kvibBlockCapacity(const void* payload);
// Payload bytes of the list's blocks; *overhead (optional) gets 32 bytes a block.
size_t kvibBlockUsage(const KvibList* list, size_t* overhead);
