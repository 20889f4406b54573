// QelTypedArray: the triangulation kit's growable array. A plain record whose element handling
// (copy, destroy, distance, size) comes from a constant QelElementTraits table, so one set of
// operations serves every element kind. Positions are element addresses inside the block.
// Invariants: 0 <= count <= capacity; data is null until something was allocated; single appends
// grow the capacity by 8 below 32 and double from 32 on, bulk operations size it exactly.
// Every operation that needs memory reports a failed allocation (false or null) and then leaves
// the array as it was.
#pragma once

#include <cstdint>

struct QelElementTraits {
    void (*copyOne)(void* destination, const void* source);
    void (*copyMany)(void* destination, const void* source, int32_t n);
    void (*destroyOne)(void* element);
    void (*destroyMany)(void* first, int32_t n);
    int32_t (*distance)(const void* end, const void* begin);
    uint32_t elementSize;
};

// Vertex and half-edge references (8 bytes, copied as 64-bit values, nothing to destroy).
extern const QelElementTraits QelReferenceTraits;
// 3D points (three doubles).
extern const QelElementTraits QelPoint3dTraits;

using QelConstructMany = void (*)(void* first, int32_t n);
using QelConstructOne = void (*)(void* element);
using QelConstructWith = void (*)(void* element, const void* value);

// A construct function for reference arrays: the new entries become null.
void QelNullReferences(void* first, int32_t n);

// Two-field view over elements held elsewhere.
struct QelTypedArrayView {
    const void* data = nullptr;
    int32_t count = 0;

    void InitView(const void* elements, int32_t n)
    {
        data = elements;
        count = n;
    }
    template <typename T> const T* As() const { return static_cast<const T*>(data); }
};

struct QelTypedArray {
    void* data = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    const QelElementTraits* traits = nullptr;

    // An empty array over the traits (no block); the zero record plus traits.
    void Init(const QelElementTraits* elementTraits);
    bool InitWithCount(int32_t n, QelConstructMany construct, const QelElementTraits* elementTraits);
    bool InitFilled(int32_t n, const void* value, const QelElementTraits* elementTraits);
    bool CopyConstruct(const QelTypedArray& other);
    void Free();
    void Clear();
    bool Reserve(int32_t n);
    bool Resize(int32_t n, QelConstructMany construct);
    bool ResizeFilled(int32_t n, const void* value);
    void* AppendSlot();
    void* Append(const void* source);
    void* AppendConstructed(QelConstructOne construct);
    void* AppendWith(const void* value, QelConstructWith function);
    bool AppendReference(const void* value);
    bool AppendAll(const QelTypedArray& other);
    bool Assign(const QelTypedArray& other);
    bool AssignRange(const void* first, const void* last);
    void* MakeRoom(void* pos);
    void* InsertAt(void* pos, const void* value);
    void* InsertConstructed(void* pos, QelConstructOne construct);
    void* InsertWith(void* pos, const void* value, QelConstructWith function);
    void* InsertReference(void* pos, const void* value);
    void* InsertCopies(void* pos, int32_t n, const void* value);
    void* InsertRange(void* pos, const void* first, const void* last);
    void PopBack();
    void* EraseAt(void* pos);
    void* EraseRange(void* first, void* last);
    void Swap(QelTypedArray& other);

    // Element access; At answers null for an index outside [0, count).
    void* At(int32_t index) const;
    void* Begin() const { return data; }
    void* End() const;
    template <typename T> T* Items() const { return static_cast<T*>(data); }
    // Reference arrays: the entry as a pointer (null outside the range).
    void* ReferenceAt(int32_t index) const;
};
