// ASStringManager: the pool of a movie's script strings. Interning a text gives the one node of
// that text with a reference for the caller; nodes are kept in a hash table keyed by their bytes
// (hash: the case-folding Bernstein hash seeded with 5381, low 24 bits) and leave it when their
// last reference goes. The manager owns two built-in nodes compared by address: the empty string
// and the null string (a second empty text standing for a missing string). Interning fails when
// the heap has no memory or the text would pass the longest size: the result is then null.
#pragma once

#include "ui/kernel/HashSet.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium {
class MemoryHeap;
}

namespace Vantorium::Wqo {

class ASStringNode;
struct ASStringBuffer;

class ASStringManager {
public:
    // Null heap: the global heap.
    explicit ASStringManager(MemoryHeap* heap = nullptr);
    // Frees every node still interned: values that still point at them must be gone by now.
    ~ASStringManager();
    ASStringManager(const ASStringManager&) = delete;
    ASStringManager& operator=(const ASStringManager&) = delete;

    // Interns a NUL-terminated text.
    ASStringNode* CreateStringNode(const char* text);
    // Interns a byte range (zero bytes included); the empty range gives the empty-string node.
    ASStringNode* CreateStringNode(const char* bytes, size_t size);
    // Interns the text made of two byte ranges joined, without joining them first: a
    // concatenation costs one copy and one hash of the result.
    ASStringNode* CreateStringNode(const char* first, size_t firstSize, const char* second, size_t secondSize);
    // Interns UTF-16 units converted to UTF-8.
    ASStringNode* CreateStringNode(const char16_t* units, size_t count);
    // Interns a text that stays owned by the caller (it must outlive the node); when the text is
    // already interned the existing node is answered.
    ASStringNode* CreateConstStringNode(const char* text);
    // Interns the text of left followed by a byte range. A long result shares the growable buffer
    // of left when left ends its used bytes and the room suffices, else starts one with room to
    // spare when left was made by appending (a single join copies with exact room).
    ASStringNode* CreateJoinedNode(ASStringNode* left, const char* bytes, size_t size);

    ASStringNode* GetEmptyStringNode() const { return pEmpty; }
    ASStringNode* GetNullStringNode() const { return pNull; }
    MemoryHeap* GetHeap() const { return pHeap; }
    // Interned nodes alive, the two built-in ones not counted.
    size_t GetNodeCount() const { return Nodes.GetSize(); }
    // Texts asked for and not made (no memory, or past the longest size) since the manager began:
    // a caller that raises nothing for its null can still be told it ran out.
    uint64_t GetRefusalCount() const { return Refusals; }

    // The longest text in bytes (so in characters too): a text past it is never made, and every
    // length fits a signed 32-bit count. Tests lower it to reach it cheaply.
    static constexpr size_t kMaxSize = 0x7FFFFFFF;
    size_t GetMaxSize() const { return MaxSize; }
    void SetMaxSize(size_t bytes) { MaxSize = bytes < kMaxSize ? bytes : kMaxSize; }

    static uint32_t HashText(const char* bytes, size_t size);
    // The hash of the two ranges joined.
    static uint32_t HashText(const char* first, size_t firstSize, const char* second, size_t secondSize);

private:
    friend class ASStringNode;
    friend class ASString;

    // Appends: a pending node holding the two pieces joined, with room for capacity bytes (at least
    // their sum); null when the heap has no memory.
    ASStringNode* CreatePendingNode(const char* first, size_t firstSize, const char* second, size_t secondSize,
                                    size_t capacity);
    // Moves a pending node to a block with room for capacity bytes; null (the node kept) when the
    // heap has no memory.
    ASStringNode* GrowPending(ASStringNode* node, size_t capacity);
    // Ends a pending node: node becomes the interned node of its text, holding the pending node's
    // reference (the node itself, spare room given back, when the text is new). False when the table
    // cannot grow: node is then still pending, perhaps moved.
    bool InternPending(ASStringNode*& node);
    void FreePending(ASStringNode* node);
    // A shared buffer with room for capacity bytes holding a copy of a text; null when the heap
    // has none.
    ASStringBuffer* NewBuffer(const char* bytes, size_t size, size_t capacity);
    // Interns the buffer's used bytes followed by a range, written in place after them.
    ASStringNode* ExtendBuffer(ASStringBuffer* buffer, const char* bytes, size_t size);
    // Moves a node that a longer text overtook in its buffer to a buffer of its own.
    void Detach(ASStringNode* node);
    void ReleaseBuffer(ASStringBuffer* buffer);
    // An interned node's block, with its character table.
    void FreeNode(ASStringNode* node);
    // Room for a node's character table; null when the heap has none.
    uint32_t* AllocCharIndex(size_t entries);

    // A text in up to two pieces: First then Second.
    struct Key {
        const char* First;
        size_t FirstSize;
        const char* Second;
        size_t SecondSize;
        uint32_t Hash;
    };
    struct Slot {
        ASStringNode* Node;
        bool operator==(const Slot& other) const { return Node == other.Node; }
        bool operator==(const Key& key) const;
    };
    struct SlotHash {
        uint64_t operator()(const Slot& slot) const;
        uint64_t operator()(const Key& key) const { return key.Hash; }
    };

    ASStringNode* Intern(const char* bytes, size_t size, bool constText);
    // flags go to a node made new.
    ASStringNode* Intern(const char* first, size_t firstSize, const char* second, size_t secondSize, bool constText,
                         uint32_t flags = 0);
    void Forget(ASStringNode* node);
    ASStringNode* MakeBuiltin();
    // The null of a text that could not be made, counted.
    ASStringNode* Refuse()
    {
        ++Refusals;
        return nullptr;
    }

    // The character position an interned node was last asked for: a walk through a text asks
    // for the next one. Forgotten when that node is freed.
    struct Position {
        const ASStringNode* Node;
        uint32_t Index;
        uint32_t Offset;
    };
    Position LastPosition{nullptr, 0, 0};

    MemoryHeap* pHeap;
    HashSet<Slot, SlotHash> Nodes;
    ASStringNode* pEmpty = nullptr;
    ASStringNode* pNull = nullptr;
    size_t MaxSize = kMaxSize;
    uint64_t Refusals = 0;
};

} // namespace Vantorium::Wqo
