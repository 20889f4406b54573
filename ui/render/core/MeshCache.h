// MeshCache: the device-independent half of getting meshes onto the GPU. Freshly generated meshes
// wait in a staging ring until they are batched; cache items record meshes or mesh batches that
// live in GPU buffers, ordered in use lists by when they were last drawn; a hash table finds the
// item of an exact set of meshes; vertex outputs let a provider write a mesh into staging or
// straight into a mapped item. The back end supplies allocation, mapping and fences.
//
// Use lists: 0 new, 1 in use by the batch being prepared or drawn, 2 used this frame, 3 used the
// previous frame, 4 older, 5 evicted but waiting for the item's fence.
#pragma once

#include "ui/kernel/HashSet.h"
#include "ui/kernel/MemoryHeap.h"
#include "ui/render/core/VertexOutput.h"

#include <cstdint>

namespace Vantorium::Render {

class AddressRangeAllocator;
class ComplexMesh;
class FenceHandle;
class Mesh;
class MeshBase;
class MeshCache;
class MeshStagingNode;
struct MeshBatch;
struct PrepareBuffers;

struct MeshCacheParams {
    uint64_t Size1 = 0x300000;
    uint64_t Size2 = 0x1000000;
    uint64_t Size3 = 0x300000;
    uint64_t Size4 = 0xA00000;
    uint64_t StagingSize = 0x200000;
    uint64_t Size6 = 0x40000;
    uint32_t BatchMeshLimit = 24;
    uint32_t InstancingThreshold = 5;
    uint32_t DirectWriteLimit = 8192;
    uint32_t BatchVertexByteLimit = 16384;
    uint32_t BatchIndexLimit = 6144;
};

class CacheBase {
public:
    virtual ~CacheBase() = default;
    virtual void UnmapBuffers() {}
};

class MeshCacheConfig {
public:
    virtual ~MeshCacheConfig() = default;
    virtual bool SetParams(const MeshCacheParams& params) = 0;
    virtual const MeshCacheParams& GetParams() const = 0;
    virtual void ClearCache() = 0;
};

struct UseListSet;

struct CacheItem {
    enum Kind : uint32_t { Kind_Batch = 0, Kind_Complex = 1, Kind_Dead = 2 };

    CacheItem* pNext = nullptr;
    CacheItem* pPrev = nullptr;
    UseListSet* pSet = nullptr;
    uint32_t List = 0;
    uint32_t ItemKind = Kind_Batch;
    MeshBatch* pBatches = nullptr; // batches whose GPU data this is
    uint32_t Hash = 0;
    uint32_t MeshCount = 0;
    MeshBase** pMeshes = nullptr; // follows the header
    uint64_t AllocSize = 0;
    uint32_t VertexCount = 0;
    uint32_t IndexCount = 0;
    FenceHandle* pFence = nullptr;
    // Where the back end placed the data (its own units).
    uint64_t BackEndOffset = 0;

    void LinkBatch(MeshBatch* batch);
    static void UnlinkBatch(MeshBatch* batch);
};

struct UseList {
    CacheItem* pFirst = nullptr;
    CacheItem* pLast = nullptr;
    uint64_t Bytes = 0;
};

struct UseListSet {
    MeshCache* pOwner = nullptr;
    UseList Lists[6];
};

// XOR of every mesh address shifted right by 5.
uint32_t MeshSetHash(MeshBase* const* meshes, uint32_t count);

class MeshCache : public CacheBase, public MeshCacheConfig {
public:
    enum AllocResult : int { Alloc_Retry = 0, Alloc_Failed = 1, Alloc_TooLarge = 2, Alloc_Done = 3 };

    MeshCache(MemoryHeap* heap, const MeshCacheParams& params);
    ~MeshCache() override;

    void UnmapBuffers() override {}
    virtual uint32_t DefersEmission() const { return 0; }
    virtual void BeginFrame() {}
    virtual void EndFrame() = 0;
    virtual bool MapBuffers() { return false; }
    virtual bool AreBuffersMapped() const { return false; }
    virtual uint32_t GetMeshUseStatus(const CacheItem* item) const;
    // Frees the item's GPU space (or parks the item until its fence passes) and destroys its links
    // (DestroyItem); keep is a mesh being destroyed, which is not told. Answers the size of the
    // free block that results.
    virtual uint64_t Evict(CacheItem* item, AddressRangeAllocator* allocator, MeshBase* keep) = 0;
    virtual bool PrepareBatch(MeshBatch* batch, MeshBase* const* meshes, bool wait) = 0;
    virtual bool SetVertices(CacheItem* item, const VertexFormat* sourceFormat, uint32_t start, const void* data,
                             uint32_t count, const VertexFormat* destFormat, void* vertexMemory);
    virtual bool SetIndices(CacheItem* item, uint32_t start, const uint16_t* data, uint32_t count, uint16_t base,
                            uint16_t* indexMemory);
    virtual int AllocCacheItem(CacheItem** item, void** vertexMemory, uint16_t** indexMemory, uint32_t kind,
                               MeshBase* const* meshes, uint32_t meshCount, uint64_t vertexBytes, uint32_t vertexCount,
                               uint32_t indexCount, bool wait, const VertexFormat* destFormat) = 0;
    virtual void FinishMeshWrite(CacheItem* item) { (void)item; }
    virtual void GetStats(void* out) { (void)out; }

    const MeshCacheParams& GetParams() const override { return Params; }
    MemoryHeap* GetHeap() const { return pHeap; }

    // The processor's mapped-caches pair: this cache takes slot 0.
    void Register(PrepareBuffers* buffers);
    void SetMapped(bool mapped);

    // Staging ring.
    bool InitStaging(uint64_t size);
    uint64_t GetStagingSize() const { return StagingBytes; }
    uint8_t* GetStagingData() const { return pStaging; }
    // False when the request is over half the buffer; may evict or move older nodes.
    bool AllocStaging(MeshStagingNode* node, uint64_t size);
    bool StageMesh(MeshStagingNode* node, uint32_t vertexCount, uint32_t vertexSize, uint32_t indexCount);
    void Unstage(MeshStagingNode* node);
    void Pin(MeshStagingNode* node);
    void Unpin(MeshStagingNode* node);
    void ClearStaging();
    MeshStagingNode* GetOldestStaged() const { return pStagedFirst; }
    MeshStagingNode* GetNewestStaged() const { return pStagedLast; }
    uint64_t GetPinnedBytes() const { return PinnedBytes; }

    // Items and use lists.
    CacheItem* CreateItem(uint32_t kind, UseListSet* set, MeshBase* const* meshes, uint32_t meshCount,
                          uint64_t headerSize, uint64_t allocSize, uint32_t vertexCount, uint32_t indexCount);
    void DestroyItem(CacheItem* item, MeshBase* keep, bool free);
    // A dead item (destroyed without being freed) is only taken into list 5, where the back end
    // parks it until its fence passes; freeing it takes it out again.
    void MoveToList(CacheItem* item, uint32_t list);
    void RotateUseLists(UseListSet* set);
    // Evicts the first item of a list until one eviction frees at least bytes (true) or the list
    // is empty (false).
    bool EvictFromList(UseListSet* set, uint32_t list, uint64_t bytes, AddressRangeAllocator* allocator);
    // As above, but false as soon as the list's total is at or below limit.
    bool EvictFromListAbove(UseListSet* set, uint32_t list, uint64_t bytes, uint64_t limit,
                            AddressRangeAllocator* allocator);
    void EvictList(UseListSet* set, uint32_t list, AddressRangeAllocator* allocator);
    // Evicts lists 0 to 4, then waits for and evicts list 5.
    void EvictAll(UseListSet* set, AddressRangeAllocator* allocator);
    UseListSet& GetUseLists() { return Lists; }

    // Batch hash table.
    CacheItem* FindBatchItem(MeshBase* const* meshes, uint32_t count, uint32_t hash) const;
    bool HasBatchTable() const { return BatchTable.GetCapacity() != 0; }
    size_t GetBatchTableCapacity() const { return BatchTable.GetCapacity(); }
    size_t GetBatchTableSize() const { return BatchTable.GetSize(); }
    void ResizeBatchTable(size_t n) { BatchTable.SetCapacity(n); }

    // A complex mesh's data: built through its provider when it has no item yet. False asks for a
    // retry later.
    bool PrepareComplexMesh(ComplexMesh* mesh, class HAL* hal, bool wait);

protected:
    MemoryHeap* pHeap;
    PrepareBuffers* pBuffers = nullptr;
    MeshCacheParams Params;

private:
    struct ItemRef {
        CacheItem* pItem;
        bool operator==(const ItemRef& o) const { return pItem == o.pItem; }
    };
    struct MeshSetKey {
        MeshBase* const* pMeshes;
        uint32_t Count;
        uint32_t Hash;
    };
    friend bool operator==(const ItemRef& r, const MeshSetKey& k);
    struct ItemHash {
        uint64_t operator()(const ItemRef& r) const { return r.pItem->Hash; }
        uint64_t operator()(const MeshSetKey& k) const { return k.Hash; }
    };

    void Append(UseList& list, CacheItem* item);
    void Unlink(UseList& list, CacheItem* item);
    bool IsListed(const CacheItem* item) const;
    void UnlinkStaged(MeshStagingNode* node);
    void AppendStaged(MeshStagingNode* node);

    uint8_t* pStaging = nullptr;
    uint64_t StagingBytes = 0;
    uint64_t PinnedBytes = 0;
    uint64_t LargestStaging = 0;
    MeshStagingNode* pStagedFirst = nullptr; // oldest
    MeshStagingNode* pStagedLast = nullptr;  // newest
    HashSet<ItemRef, ItemHash> BatchTable;
    UseListSet Lists;
};

// Writes one single-fill mesh into staging or, when it is large or has no batch format, straight
// into a cache item of its own. Status: 0 staged, 1 written to an item, 2 staging failed, 3, 5, 7
// item allocation results 0, 1, 2, 6 not begun or another failure.
class MeshVertexOutput : public VertexOutput {
public:
    MeshVertexOutput(MeshCache* cache, Mesh* mesh, const VertexFormat* source, const VertexFormat* single,
                     const VertexFormat* batch, bool wait)
        : pCache(cache), Wait(wait), pMesh(mesh), pSource(source), pSingle(single), pBatch(batch)
    {
    }

    bool BeginOutput(const VertexOutputFill* fills, uint32_t fillCount, const Matrix2x4& vertexMatrix) override;
    void EndOutput() override;
    void SetVertices(uint32_t fill, uint32_t start, const void* vertices, uint32_t count) override;
    void SetIndices(uint32_t fill, uint32_t start, const uint16_t* indices, uint32_t count) override;
    uint32_t GetStatus() const { return Status; }

private:
    MeshCache* pCache;
    bool Wait;
    Mesh* pMesh;
    const VertexFormat* pSource;
    const VertexFormat* pSingle;
    const VertexFormat* pBatch;
    uint32_t Status = 6;
    void* pVertexMemory = nullptr;
    uint16_t* pIndexMemory = nullptr;
    CacheItem* pItem = nullptr;
};

// Writes a complex mesh: its fills are built, one item holds all their vertices. Status: the item
// allocation result (3 on success), 4 before BeginOutput.
class ComplexMeshVertexOutput : public VertexOutput {
public:
    ComplexMeshVertexOutput(ComplexMesh* mesh, MeshCache* cache, HAL* hal, bool wait)
        : pMesh(mesh), pCache(cache), pHAL(hal), Wait(wait)
    {
    }

    bool BeginOutput(const VertexOutputFill* fills, uint32_t fillCount, const Matrix2x4& vertexMatrix) override;
    void EndOutput() override;
    void SetVertices(uint32_t fill, uint32_t start, const void* vertices, uint32_t count) override;
    void SetIndices(uint32_t fill, uint32_t start, const uint16_t* indices, uint32_t count) override;
    uint32_t GetStatus() const { return Status; }

private:
    ComplexMesh* pMesh;
    MeshCache* pCache;
    HAL* pHAL;
    bool Wait;
    const VertexOutputFill* pFills = nullptr;
    uint32_t FillCount = 0;
    uint32_t Status = 4;
    void* pVertexMemory = nullptr;
    uint16_t* pIndexMemory = nullptr;
};

} // namespace Vantorium::Render
