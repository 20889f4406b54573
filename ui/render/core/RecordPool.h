// RecordPool: hands out fixed records from chunks of 127 (plus a link to the next chunk) taken
// from the global heap, keeps freed records on a free list that is used first, and frees the
// chunks only when the pool goes. Records are raw storage: the caller constructs what it needs.
#pragma once

#include "ui/kernel/MemoryHeap.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Render {

template <typename T> class RecordPool {
public:
    static constexpr size_t RecordsPerChunk = 127;

    explicit RecordPool(uint32_t statId = 2) : StatId(statId) {}
    ~RecordPool() { FreeChunks(); }
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    // Uninitialised storage for one T, or null when no chunk can be had.
    T* Take()
    {
        if (!pFree) {
            MemoryHeap* heap = GlobalHeap;
            const AllocLabel label(StatId);
            auto* chunk = heap ? static_cast<Chunk*>(heap->Alloc(sizeof(Chunk), &label)) : nullptr;
            if (!chunk) return nullptr;
            chunk->pNext = pChunks;
            pChunks = chunk;
            for (size_t i = RecordsPerChunk; i-- > 0;) {
                chunk->Slots[i].pNextFree = pFree;
                pFree = &chunk->Slots[i];
            }
        }
        Slot* s = pFree;
        pFree = s->pNextFree;
        ++Used;
        return reinterpret_cast<T*>(s->Storage);
    }

    // The record's storage goes back on the free list (its object already destroyed).
    void Give(T* record)
    {
        auto* s = reinterpret_cast<Slot*>(record);
        s->pNextFree = pFree;
        pFree = s;
        --Used;
    }

    size_t GetUsedCount() const { return Used; }

    void FreeChunks()
    {
        while (pChunks) {
            Chunk* next = pChunks->pNext;
            GlobalHeap->Free(pChunks);
            pChunks = next;
        }
        pFree = nullptr;
        Used = 0;
    }

private:
    union Slot {
        Slot* pNextFree;
        alignas(T) unsigned char Storage[sizeof(T)];
    };
    struct Chunk {
        Slot Slots[RecordsPerChunk];
        Chunk* pNext;
    };

    Chunk* pChunks = nullptr;
    Slot* pFree = nullptr;
    size_t Used = 0;
    uint32_t StatId;
};

} // namespace Vantorium::Render
