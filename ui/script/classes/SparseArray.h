// SparseArray: the element store of an Array. Elements from index 0 on live in a dense vector,
// which may hold holes (deleted elements, undefined in the vector and marked in a bit set) while
// they stay few, so delete a[i]; a[i] = x moves no other element; the dense vector never ends in
// a hole. Every later element lives in SparseIndexHash, an open-addressed table with chains
// through the buckets, so a write to index 4000000000 stores one entry. low and high bound the
// sparse keys (loosely). Lengths and indexes are 64-bit: index 2^32 - 1 gives length 2^32.
// Work over the sparse part is bounded by the entries present, never by the gaps between keys, so
// hostile lengths cannot make a walk over billions of empty indexes.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/MemoryHeap.h"
#include "ui/script/ScriptValueArray.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Wqo {

class ScriptWorkMeter;

class SparseIndexHash {
public:
    struct Bucket {
        int64_t Next;  // -2 empty, -1 end of chain, else the next bucket of the chain
        uint64_t Home; // the bucket the key hashes to
        uint64_t Key;
        ScriptValue Value;
    };

    explicit SparseIndexHash(MemoryHeap* heap = nullptr) : pHeap(heap) {}
    ~SparseIndexHash() { Clear(); }
    SparseIndexHash(const SparseIndexHash&) = delete;
    SparseIndexHash& operator=(const SparseIndexHash&) = delete;

    static uint64_t Hash(uint64_t key);

    uint64_t GetCount() const { return pTable ? pTable->Count : 0; }
    // Bucket count, 0 without a table.
    uint64_t GetBucketCount() const { return pTable ? pTable->Mask + 1 : 0; }
    // The bucket index of key, or -1.
    int64_t Find(uint64_t key) const;
    // The value of key, or null.
    ScriptValue* Get(uint64_t key);
    const ScriptValue* Get(uint64_t key) const;
    bool Set(uint64_t key, const ScriptValue& value);
    // key must be absent.
    bool Add(uint64_t key, const ScriptValue& value, uint64_t hash);
    void Remove(uint64_t key);
    // Takes key's value into out (released first) and removes the entry; false when absent.
    bool Take(uint64_t key, ScriptValue& out);
    bool SetCapacity(uint64_t n);
    void Clear();
    bool Assign(const SparseIndexHash& source);

    // Bucket access for walks in bucket order; i < GetBucketCount().
    Bucket* GetBucket(uint64_t i) { return &pTable->Buckets()[i]; }
    const Bucket* GetBucket(uint64_t i) const { return &pTable->Buckets()[i]; }
    static bool IsEmpty(const Bucket* bucket) { return bucket->Next == -2; }

private:
    struct Table {
        uint64_t Count;
        uint64_t Mask;
        Bucket* Buckets() { return reinterpret_cast<Bucket*>(this + 1); }
    };

    Table* pTable = nullptr;
    MemoryHeap* pHeap;
};

class SparseArrayVisitor {
public:
    virtual ~SparseArrayVisitor() = default;
    virtual void Visit(uint32_t index, ScriptValue* value) = 0;
};

class SparseArray {
public:
    // AppendRange turns at most this many holes beyond the source's dense run into undefined values.
    static constexpr uint64_t MaxFilledHoles = 1 << 16;

    // Both parts allocate first from heap (null: the global heap).
    explicit SparseArray(MemoryHeap* heap = nullptr) : Dense(heap), HoleBits(heap, 2), Sparse(heap) {}
    ~SparseArray() { FreeKeys(pOrderedKeys); }
    SparseArray(const SparseArray&) = delete;

    uint64_t GetLength() const { return Length; }
    uint64_t GetDenseSize() const { return Dense.GetSize(); }
    uint64_t GetSparseCount() const { return Sparse.GetCount(); }
    uint64_t GetLow() const { return Low; }
    uint64_t GetHigh() const { return High; }
    const ScriptValueArray& GetDense() const { return Dense; }

    const ScriptValue& At(uint64_t index) const;
    // True when index holds a stored element (not a hole).
    bool IsStored(uint64_t index) const;
    // The first stored index of the dense vector at or after from, or the dense size.
    uint64_t GetNextDenseIndex(uint64_t from) const;
    // Holes inside the dense vector.
    uint64_t GetDenseHoleCount() const { return HoleCount; }
    // The operations that store answer false when memory ran out.
    bool Set(uint64_t index, const ScriptValue& value);
    bool PushBack(const ScriptValue& value);
    bool Append(uint32_t count, const ScriptValue* values);
    // A copy of many elements steps meter (when given) once an element and answers false as soon
    // as it stops, with what was copied so far left in place.
    bool AppendRange(const SparseArray& source, uint64_t start, uint64_t count, ScriptWorkMeter* meter = nullptr);
    // Moves count values ending at top (lowest first) onto the dense end, without new references;
    // top is lowered by count. For a fresh, empty array only.
    bool AppendFromStack(ScriptValue*& top, uint32_t count);
    bool Resize(uint64_t length);
    bool InsertMultipleAt(uint64_t pos, uint32_t count, const ScriptValue* values);
    // The removed dense elements are copied out first, stepping meter; a stop there changes nothing.
    bool RemoveRange(uint64_t pos, uint64_t count, SparseArray* removed, ScriptWorkMeter* meter = nullptr);
    bool DeleteAt(uint64_t index, bool keepLength);
    bool Reverse();
    // Every stored element: the dense run, then the sparse table in its own order.
    void ForEach(SparseArrayVisitor& visitor);
    // The same in index order (it sorts the sparse keys).
    void ForEachInOrder(SparseArrayVisitor& visitor);
    // The next stored index after previous (-1 to start), or -1.
    int64_t GetNextIndex(int64_t previous) const;
    bool operator=(const SparseArray& source) { return CopyFrom(source, nullptr); }
    bool CopyFrom(const SparseArray& source, ScriptWorkMeter* meter);

    // Largest present sparse key <= index, or -1; smallest present key in [from, to], or to + 1.
    int64_t FindLastSparse(uint64_t index) const;
    uint64_t FindFirstSparse(uint64_t from, uint64_t to) const;
    // The present sparse keys in [from, to], ascending, in a buffer from the global heap (freed
    // by the caller with FreeKeys); false when memory ran out.
    bool CollectKeys(uint64_t from, uint64_t to, uint64_t*& keys, uint64_t& count) const;
    static void FreeKeys(uint64_t* keys);
    // Moves on with every operation that may change the elements or the length, so a walk that
    // keeps positions across script calls knows when to look again.
    uint64_t GetChangeCount() const { return Changes; }

private:
    uint64_t FindNextSparse(uint64_t from) const;
    bool MoveToDense();
    void AdjustLowBound();
    bool RemoveSparseRange(uint64_t pos, uint64_t count, SparseArray* removed);
    bool ShiftSparse(uint64_t from, uint64_t count);
    bool StoreSparse(uint64_t index, const ScriptValue& value);
    void ClearSparse();
    bool IsHole(uint64_t index) const
    {
        const uint64_t bit = HoleBase + index;
        return HoleCount != 0 && (bit >> 6) < HoleBits.GetSize() && ((HoleBits[bit >> 6] >> (bit & 63)) & 1);
    }
    bool MarkHole(uint64_t index);
    void FillHole(uint64_t index);
    // Forgets the holes at and past the dense size and drops trailing holes from the dense vector.
    void TrimHoles();
    void ClearHoles();
    // Opens count places before the hole bits of index 0 (false without memory, nothing changed);
    // room made there serves later openings.
    bool OpenFrontHoles(uint64_t count);
    // Back to a dense vector without holes: every element after the first hole moves to the table.
    // Operations that move elements by position take this form first.
    bool SpillHoles();

    uint64_t Length = 0;
    uint64_t Changes = 0;
    uint64_t Low = 0;
    uint64_t High = 0;
    ScriptValue DefaultValue;
    // The sparse keys in order, taken when a walk first needs them and kept while Changes stays.
    mutable uint64_t* pOrderedKeys = nullptr;
    mutable uint64_t OrderedCount = 0;
    mutable uint64_t OrderedAt = 0;
    ScriptValueArray Dense;
    // One bit a dense index, set for a hole, index i at bit HoleBase + i; the bits before
    // HoleBase are clear room for insertions at the front. All clear (or none) while HoleCount
    // is 0.
    ArrayData<uint64_t> HoleBits;
    uint64_t HoleCount = 0;
    uint64_t HoleBase = 0;
    SparseIndexHash Sparse;
};

} // namespace Vantorium::Wqo
