// AbcRecordList: an ABC file's list of owned records, each allocated on its own from the global
// heap. Records are appended in block order; the one that failed to read is taken back with
// RemoveLast, and the list frees every record it still holds when cleared or destroyed.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/MemoryHeap.h"

#include <cstddef>
#include <new>

namespace Vantorium::Wqo {

template <typename T> class AbcRecordList {
public:
    static constexpr uint32_t StatId = 338;

    AbcRecordList() : Items(nullptr, StatId) {}
    ~AbcRecordList() { Clear(); }
    AbcRecordList(const AbcRecordList&) = delete;
    AbcRecordList& operator=(const AbcRecordList&) = delete;

    size_t GetSize() const { return Items.GetSize(); }
    T* operator[](size_t i) const { return Items[i]; }
    bool Reserve(size_t n) { return Items.Reserve(n); }

    // A new default record at the end; null when memory runs out.
    T* Append()
    {
        const AllocLabel label(StatId);
        void* block = GlobalHeap ? GlobalHeap->Alloc(sizeof(T), &label) : nullptr;
        if (!block) return nullptr;
        T* record = new (block) T();
        if (!Items.PushBack(record)) {
            Destroy(record);
            return nullptr;
        }
        return record;
    }
    void RemoveLast()
    {
        if (Items.GetSize() == 0) return;
        T* record = Items[Items.GetSize() - 1];
        Items.RemoveAt(Items.GetSize() - 1);
        Destroy(record);
    }
    void Clear()
    {
        for (size_t i = Items.GetSize(); i > 0; --i) Destroy(Items[i - 1]);
        Items.Clear();
    }

private:
    static void Destroy(T* record)
    {
        record->~T();
        GlobalHeap->Free(record);
    }

    ArrayData<T*> Items;
};

} // namespace Vantorium::Wqo
