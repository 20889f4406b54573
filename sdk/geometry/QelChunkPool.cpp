#include "sdk/geometry/QelChunkPool.h"

#include "sdk/core/QelBinarySearch.h"

#include <climits>
#include <cstring>

namespace {

struct ChunkKey {
    uintptr_t address;
    uint64_t chunkBytes;
};

// Orders chunks by base address against a new chunk's base: the lower bound is its slot.
int CompareBase(const void* element, const void* key)
{
    const auto base = reinterpret_cast<uintptr_t>(static_cast<const QelChunkPoolChunk*>(element)->base);
    const auto address = static_cast<const ChunkKey*>(key)->address;
    return base < address ? -1 : (base > address ? 1 : 0);
}

// Orders chunks against a block address: below when the chunk ends at or before it. The lower
// bound is the first chunk whose end lies above the address.
int CompareEnd(const void* element, const void* key)
{
    const auto* k = static_cast<const ChunkKey*>(key);
    const auto base = reinterpret_cast<uintptr_t>(static_cast<const QelChunkPoolChunk*>(element)->base);
    return uint64_t(base) + k->chunkBytes <= uint64_t(k->address) ? -1 : 1;
}

void* NextLink(void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof next); // blocks need not be pointer-aligned
    return next;
}

void SetLink(void* block, void* next) { std::memcpy(block, &next, sizeof next); }

} // namespace

QelChunkPool::QelChunkPool(uint64_t blockSize, uint64_t bytesPerChunk)
    : elementSize(blockSize < 8 ? 8 : blockSize), chunkBytes(bytesPerChunk)
{
}

QelChunkPool* QelChunkPool::Create(uint64_t elementSize, uint64_t chunkBytes)
{
    return Init(QelMalloc(sizeof(QelChunkPool)), elementSize, chunkBytes);
}

QelChunkPool* QelChunkPool::Init(void* storage, uint64_t elementSize, uint64_t chunkBytes)
{
    if (!storage) return nullptr;
    return new (storage) QelChunkPool(elementSize, chunkBytes);
}

void QelChunkPool::Destroy(QelChunkPool*& pool) { QelDeleteAndClear(pool); }

int64_t QelChunkPool::ChunkCapacity() const
{
    // A chunk's size is a signed 32-bit count for the allocator; larger ones are never made.
    if (chunkBytes > uint64_t(INT32_MAX)) return 0;
    return int64_t(chunkBytes / elementSize);
}

void* QelChunkPool::Allocate()
{
    const int64_t capacity = ChunkCapacity();
    if (capacity < 1) return nullptr;
    if (freeCount == 0) {
        auto* base = static_cast<unsigned char*>(QelMalloc(size_t(chunkBytes)));
        if (!base) return nullptr;
        const ChunkKey key{reinterpret_cast<uintptr_t>(base), chunkBytes};
        int position = chunks.GetCount();
        QelBinarySearch(&key, chunks.GetArray(), &position, sizeof(QelChunkPoolChunk), &CompareBase);
        QelChunkPoolChunk chunk;
        chunk.base = base;
        if (chunks.InsertAt(position, chunk) < 0) {
            QelFree(base);
            return nullptr;
        }
        current = position;
        freeCount += capacity;
    } else if (current >= chunks.GetCount()) {
        // Restart at the lowest address and take the first chunk with room.
        current = 0;
        while (current < chunks.GetCount() && !chunks[current].freeList && chunks[current].used >= capacity) ++current;
        if (current >= chunks.GetCount()) return nullptr; // free count out of step; hand out nothing
    }
    QelChunkPoolChunk& chunk = chunks[current];
    void* block;
    if (chunk.freeList) {
        // Last released, first reused.
        block = chunk.freeList;
        chunk.freeList = NextLink(block);
    } else {
        block = chunk.base + uint64_t(chunk.used) * elementSize;
        ++chunk.used;
    }
    --freeCount;
    if (chunk.used >= capacity && !chunk.freeList) current = chunks.GetCount();
    return block;
}

void QelChunkPool::Free(void* block)
{
    if (!block) return;
    const auto address = reinterpret_cast<uintptr_t>(block);
    const int count = chunks.GetCount();
    int index = count;
    if (current < count) {
        const auto base = reinterpret_cast<uintptr_t>(chunks[current].base);
        if (address >= base && uint64_t(address) < uint64_t(base) + chunkBytes) index = current;
    }
    if (index == count) {
        const ChunkKey key{address, chunkBytes};
        index = count;
        QelBinarySearch(&key, chunks.GetArray(), &index, sizeof(QelChunkPoolChunk), &CompareEnd);
    }
    // A foreign or misaligned address, or a block never handed out, would thread garbage into a
    // free list: refuse it.
    if (index >= count) return;
    QelChunkPoolChunk& chunk = chunks[index];
    const auto base = reinterpret_cast<uintptr_t>(chunk.base);
    if (address < base) return;
    const uint64_t offset = uint64_t(address - base);
    if (offset % elementSize != 0 || offset / elementSize >= uint64_t(chunk.used)) return;
    SetLink(block, chunk.freeList);
    chunk.freeList = block;
    ++freeCount;
    if (current >= count) current = index;
}

void QelChunkPool::Reset()
{
    for (int i = 0; i < chunks.GetCount(); ++i) QelFree(chunks[i].base);
    // Emptied one by one so the table keeps its storage.
    while (chunks.GetCount() > 0) chunks.RemoveLast();
    current = 0;
    freeCount = 0;
}

void QelChunkPool::Release()
{
    Reset();
    chunks.Clear();
}
