#include "ui/render/core/MeshCache.h"

#include "ui/render/core/HAL.h"
#include "ui/render/core/Mesh.h"
#include "ui/render/core/MeshBatch.h"
#include "ui/render/core/MeshProvider.h"
#include "ui/render/core/RenderQueue.h"
#include "ui/render/core/RenderSync.h"
#include "ui/render/core/VertexData.h"

#include <cstring>

namespace Vantorium::Render {

void CacheItem::LinkBatch(MeshBatch* batch)
{
    UnlinkBatch(batch);
    batch->pItem = this;
    batch->pItemPrev = nullptr;
    batch->pItemNext = pBatches;
    if (pBatches) pBatches->pItemPrev = batch;
    pBatches = batch;
}

void CacheItem::UnlinkBatch(MeshBatch* batch)
{
    CacheItem* item = batch->pItem;
    if (!item) return;
    if (batch->pItemPrev) batch->pItemPrev->pItemNext = batch->pItemNext;
    else item->pBatches = batch->pItemNext;
    if (batch->pItemNext) batch->pItemNext->pItemPrev = batch->pItemPrev;
    batch->pItem = nullptr;
    batch->pItemPrev = batch->pItemNext = nullptr;
}

uint32_t MeshSetHash(MeshBase* const* meshes, uint32_t count)
{
    uint32_t h = 0;
    for (uint32_t i = 0; i < count; ++i) h ^= uint32_t(reinterpret_cast<uintptr_t>(meshes[i]) >> 5);
    return h;
}

bool operator==(const MeshCache::ItemRef& r, const MeshCache::MeshSetKey& k)
{
    const CacheItem* item = r.pItem;
    if (item->MeshCount != k.Count) return false;
    for (uint32_t i = 0; i < k.Count; ++i)
        if (item->pMeshes[i] != k.pMeshes[i]) return false;
    return true;
}

MeshCache::MeshCache(MemoryHeap* heap, const MeshCacheParams& params)
    : pHeap(heap ? heap : GlobalHeap), Params(params), BatchTable(heap, 2)
{
    Lists.pOwner = this;
}

MeshCache::~MeshCache()
{
    BatchTable.Clear();
    ClearStaging();
    if (pStaging) GlobalHeap->Free(pStaging);
}

void MeshCache::Register(PrepareBuffers* buffers)
{
    pBuffers = buffers;
    if (buffers) buffers->pCaches[0] = this;
}

void MeshCache::SetMapped(bool mapped)
{
    if (!pBuffers) return;
    if (mapped) pBuffers->Mask |= 1u;
    else pBuffers->Mask &= ~1u;
}

uint32_t MeshCache::GetMeshUseStatus(const CacheItem* item) const
{
    switch (item->List) {
    case 1: return 4;
    case 2: return 3;
    case 3: return 2;
    case 4: return 1;
    default: return 0;
    }
}

bool MeshCache::SetVertices(CacheItem*, const VertexFormat* sourceFormat, uint32_t start, const void* data,
                            uint32_t count, const VertexFormat* destFormat, void* vertexMemory)
{
    ConvertVertices(*sourceFormat, data, *destFormat, static_cast<uint8_t*>(vertexMemory) + size_t(start) * destFormat->Size,
                    count, 0);
    return true;
}

bool MeshCache::SetIndices(CacheItem*, uint32_t start, const uint16_t* data, uint32_t count, uint16_t base,
                           uint16_t* indexMemory)
{
    CopyIndices(indexMemory + start, data, count, base);
    return true;
}

// Staging ring.

bool MeshCache::InitStaging(uint64_t size)
{
    ClearStaging();
    if (pStaging) GlobalHeap->Free(pStaging);
    pStaging = nullptr;
    StagingBytes = LargestStaging = 0;
    if (size == 0) return true;
    const AllocLabel label(65);
    pStaging = static_cast<uint8_t*>(pHeap->Alloc(size, 16, &label));
    if (!pStaging) return false;
    StagingBytes = size;
    LargestStaging = size / 2;
    return true;
}

void MeshCache::UnlinkStaged(MeshStagingNode* node)
{
    if (node->pPrev) node->pPrev->pNext = node->pNext;
    else pStagedFirst = node->pNext;
    if (node->pNext) node->pNext->pPrev = node->pPrev;
    else pStagedLast = node->pPrev;
    node->pPrev = node->pNext = nullptr;
}

void MeshCache::AppendStaged(MeshStagingNode* node)
{
    node->pNext = nullptr;
    node->pPrev = pStagedLast;
    if (pStagedLast) pStagedLast->pNext = node;
    else pStagedFirst = node;
    pStagedLast = node;
}

bool MeshCache::AllocStaging(MeshStagingNode* node, uint64_t size)
{
    if (size > LargestStaging || size == 0) return false;
    // Every pass either places the request or takes the oldest node off the list, evicting it or
    // moving a pinned one down to the newest end. Pinned nodes compact in a few rounds; a ring of
    // pinned nodes that still leaves no room gives up instead of turning for ever.
    uint64_t movesLeft = 2;
    for (MeshStagingNode* n = pStagedFirst; n; n = n->pNext) movesLeft += 3;
    for (;;) {
        uint64_t offset;
        bool fits = false;
        if (!pStagedFirst) {
            offset = 0;
            fits = true;
        } else {
            const uint64_t end = pStagedLast->VertexOffset + pStagedLast->StagingSize;
            const uint64_t start = pStagedFirst->VertexOffset;
            uint64_t freeSpace;
            if (end > start) {
                if (StagingBytes - end >= size) {
                    offset = end;
                    fits = true;
                }
                freeSpace = start;
            } else {
                freeSpace = start - end;
            }
            if (!fits && freeSpace >= size) {
                offset = start - freeSpace;
                fits = true;
            }
            if (!fits) {
                if (movesLeft-- == 0) return false;
                MeshStagingNode* oldest = pStagedFirst;
                UnlinkStaged(oldest);
                if (oldest->Lock > 0) {
                    if (freeSpace > 0) {
                        std::memmove(pStaging + oldest->VertexOffset - freeSpace, pStaging + oldest->VertexOffset,
                                     oldest->StagingSize);
                        oldest->VertexOffset -= freeSpace;
                        oldest->IndexOffset -= freeSpace;
                    }
                    AppendStaged(oldest);
                } else {
                    oldest->StagingSize = 0;
                    oldest->OnStagingEvicted();
                }
                continue;
            }
        }
        node->VertexOffset = offset;
        node->StagingSize = size;
        node->pStagingOwner = this;
        AppendStaged(node);
        return true;
    }
}

bool MeshCache::StageMesh(MeshStagingNode* node, uint32_t v, uint32_t s, uint32_t i)
{
    const uint64_t raw = 2 * uint64_t(i) + uint64_t(v) * s;
    const uint64_t size = (raw + 15) & ~uint64_t(15);
    if (node->StagingSize) Unstage(node);
    if (!AllocStaging(node, size)) return false;
    node->IndexOffset = node->VertexOffset + uint64_t(v) * s;
    node->VertexCount = v;
    node->IndexCount = i;
    return true;
}

void MeshCache::Unstage(MeshStagingNode* node)
{
    if (!node->StagingSize) return;
    if (node->Lock) {
        PinnedBytes -= node->StagingSize;
        node->Lock = 0;
    }
    UnlinkStaged(node);
    node->StagingSize = 0;
}

void MeshCache::Pin(MeshStagingNode* node)
{
    if (!node->StagingSize) return;
    if (node->Lock++ == 0) PinnedBytes += node->StagingSize;
}

void MeshCache::Unpin(MeshStagingNode* node)
{
    if (!node->Lock) return;
    if (--node->Lock == 0) PinnedBytes -= node->StagingSize;
}

void MeshCache::ClearStaging()
{
    while (MeshStagingNode* n = pStagedFirst) {
        UnlinkStaged(n);
        if (n->Lock) PinnedBytes -= n->StagingSize;
        n->Lock = 0;
        n->StagingSize = 0;
        n->OnStagingEvicted();
    }
}

// Items and use lists.

void MeshCache::Append(UseList& list, CacheItem* item)
{
    item->pNext = nullptr;
    item->pPrev = list.pLast;
    if (list.pLast) list.pLast->pNext = item;
    else list.pFirst = item;
    list.pLast = item;
    list.Bytes += item->AllocSize;
}

void MeshCache::Unlink(UseList& list, CacheItem* item)
{
    if (item->pPrev) item->pPrev->pNext = item->pNext;
    else list.pFirst = item->pNext;
    if (item->pNext) item->pNext->pPrev = item->pPrev;
    else list.pLast = item->pPrev;
    item->pNext = item->pPrev = nullptr;
    list.Bytes -= item->AllocSize;
}

CacheItem* MeshCache::CreateItem(uint32_t kind, UseListSet* set, MeshBase* const* meshes, uint32_t meshCount,
                                 uint64_t headerSize, uint64_t allocSize, uint32_t vertexCount, uint32_t indexCount)
{
    if (headerSize < sizeof(CacheItem)) headerSize = sizeof(CacheItem);
    headerSize = (headerSize + 7) & ~uint64_t(7);
    const AllocLabel label(65);
    void* block = pHeap->Alloc(headerSize + 8 * uint64_t(meshCount), &label);
    if (!block) return nullptr;
    auto* item = new (block) CacheItem();
    item->pSet = set;
    item->ItemKind = kind;
    item->MeshCount = meshCount;
    item->pMeshes = reinterpret_cast<MeshBase**>(static_cast<uint8_t*>(block) + headerSize);
    std::memcpy(item->pMeshes, meshes, sizeof(MeshBase*) * meshCount);
    item->Hash = MeshSetHash(meshes, meshCount);
    item->AllocSize = allocSize;
    item->VertexCount = vertexCount;
    item->IndexCount = indexCount;
    if (kind == CacheItem::Kind_Complex) {
        static_cast<ComplexMesh*>(meshes[0])->pCacheItem = item;
    } else {
        for (uint32_t i = 0; i < meshCount; ++i) {
            auto* mesh = static_cast<Mesh*>(meshes[i]);
            if (CacheItem** slot = mesh->CacheItems.InsertAt(mesh->CacheItems.GetSize(), mesh)) *slot = item;
        }
        BatchTable.Add(ItemRef{item});
    }
    item->List = 0;
    Append(set->Lists[0], item);
    return item;
}

void MeshCache::DestroyItem(CacheItem* item, MeshBase* keep, bool free)
{
    if (item->ItemKind == CacheItem::Kind_Dead) {
        if (free) {
            // A parked item leaves list 5 before its memory goes, or the list would keep it.
            if (IsListed(item)) Unlink(item->pSet->Lists[item->List], item);
            if (item->pFence) item->pFence->Release();
            GlobalHeap->Free(item);
        }
        return;
    }
    Unlink(item->pSet->Lists[item->List], item);
    while (item->pBatches) CacheItem::UnlinkBatch(item->pBatches);
    if (item->ItemKind == CacheItem::Kind_Complex) {
        auto* mesh = static_cast<ComplexMesh*>(item->pMeshes[0]);
        // A mesh that has moved on to another item keeps it.
        if (mesh != keep && mesh->pCacheItem == item) {
            mesh->pCacheItem = nullptr;
            if (MeshProvider* p = mesh->GetProvider()) p->ForgetMesh(mesh);
        }
    } else {
        BatchTable.Remove(ItemRef{item});
        for (uint32_t i = 0; i < item->MeshCount; ++i)
            if (item->pMeshes[i] != keep) item->pMeshes[i]->AddRef();
        for (uint32_t i = 0; i < item->MeshCount; ++i) {
            auto* mesh = static_cast<Mesh*>(item->pMeshes[i]);
            const int64_t at = mesh->CacheItems.Find(item);
            if (at >= 0) mesh->CacheItems.RemoveAt(uint64_t(at));
            if (mesh != keep && mesh->CacheItems.GetSize() == 0 && mesh->StagingSize == 0) {
                mesh->HasCacheItem = false;
                if (MeshProvider* p = mesh->GetProvider()) p->ForgetMesh(mesh);
            }
        }
        for (uint32_t i = 0; i < item->MeshCount; ++i)
            if (item->pMeshes[i] != keep) item->pMeshes[i]->Release();
    }
    item->ItemKind = CacheItem::Kind_Dead;
    if (free) {
        if (item->pFence) item->pFence->Release();
        GlobalHeap->Free(item);
    }
}

bool MeshCache::IsListed(const CacheItem* item) const
{
    return item->pPrev || (item->List <= 5 && item->pSet->Lists[item->List].pFirst == item);
}

void MeshCache::MoveToList(CacheItem* item, uint32_t list)
{
    // A dead item has left its list; it may only come back to wait in list 5 for its fence.
    if (list > 5 || (item->ItemKind == CacheItem::Kind_Dead && list != 5)) return;
    if (IsListed(item)) Unlink(item->pSet->Lists[item->List], item);
    item->List = list;
    Append(item->pSet->Lists[list], item);
}

void MeshCache::RotateUseLists(UseListSet* set)
{
    auto appendAll = [](UseList& to, UseList& from, uint32_t index) {
        for (CacheItem* i = from.pFirst; i; i = i->pNext) i->List = index;
        if (!from.pFirst) return;
        if (to.pLast) {
            to.pLast->pNext = from.pFirst;
            from.pFirst->pPrev = to.pLast;
        } else {
            to.pFirst = from.pFirst;
        }
        to.pLast = from.pLast;
        to.Bytes += from.Bytes;
        from = UseList();
    };
    appendAll(set->Lists[4], set->Lists[3], 4);
    appendAll(set->Lists[3], set->Lists[2], 3);
}

bool MeshCache::EvictFromList(UseListSet* set, uint32_t list, uint64_t bytes, AddressRangeAllocator* allocator)
{
    while (CacheItem* item = set->Lists[list].pFirst)
        if (Evict(item, allocator, nullptr) >= bytes) return true;
    return false;
}

bool MeshCache::EvictFromListAbove(UseListSet* set, uint32_t list, uint64_t bytes, uint64_t limit,
                                   AddressRangeAllocator* allocator)
{
    while (CacheItem* item = set->Lists[list].pFirst) {
        if (set->Lists[list].Bytes <= limit) return false;
        if (Evict(item, allocator, nullptr) >= bytes) return true;
    }
    return false;
}

void MeshCache::EvictList(UseListSet* set, uint32_t list, AddressRangeAllocator* allocator)
{
    while (CacheItem* item = set->Lists[list].pFirst) {
        Evict(item, allocator, nullptr);
        // A back end that parks the item in its own list keeps it there; guard against one that
        // leaves it in place.
        if (set->Lists[list].pFirst == item) DestroyItem(item, nullptr, true);
    }
}

void MeshCache::EvictAll(UseListSet* set, AddressRangeAllocator* allocator)
{
    for (uint32_t l = 0; l <= 4; ++l) EvictList(set, l, allocator);
    for (CacheItem* i = set->Lists[5].pFirst; i; i = i->pNext)
        if (i->pFence) i->pFence->Wait(0);
    EvictList(set, 5, allocator);
}

CacheItem* MeshCache::FindBatchItem(MeshBase* const* meshes, uint32_t count, uint32_t hash) const
{
    const ItemRef* r = BatchTable.Find(MeshSetKey{meshes, count, hash});
    return r ? r->pItem : nullptr;
}

bool MeshCache::PrepareComplexMesh(ComplexMesh* mesh, HAL* hal, bool wait)
{
    if (!mesh || mesh->Failed) return true;
    if (!mesh->pCacheItem) {
        MeshProvider* provider = mesh->GetProvider();
        if (!provider) return true;
        ComplexMeshVertexOutput out(mesh, this, hal, wait);
        provider->BuildLayerMesh(mesh, &out, mesh->GetMeshGenFlags());
        if (out.GetStatus() == Alloc_Retry) return false;
        if (mesh->pCacheItem) MoveToList(mesh->pCacheItem, 1);
        return true;
    }
    MoveToList(mesh->pCacheItem, 1);
    return true;
}

// Vertex outputs.

bool MeshVertexOutput::BeginOutput(const VertexOutputFill* fills, uint32_t fillCount, const Matrix2x4& vertexMatrix)
{
    if (fillCount == 0) return false;
    if (!pSource) pSource = fills[0].pFormat;
    if (!pSource) return false;
    const uint32_t v = fills[0].VertexCount, i = fills[0].IndexCount;
    const MeshCacheParams& params = pCache->GetParams();
    const bool staging = !pMesh->HasCacheItem && pMesh->CacheItems.GetSize() == 0 &&
                         ((pBatch && uint64_t(v) * pBatch->Size <= params.DirectWriteLimit) || (!pBatch && !pSingle));
    if (staging) {
        Status = pCache->StageMesh(pMesh, v, pSource->Size, i) ? 0 : 2;
    } else if (pSingle) {
        pMesh->VertexCount = v;
        pMesh->IndexCount = i;
        pMesh->HasCacheItem = true;
        MeshBase* meshes[1] = {pMesh};
        const int r = pCache->AllocCacheItem(&pItem, &pVertexMemory, &pIndexMemory, CacheItem::Kind_Batch, meshes, 1,
                                             uint64_t(v) * pSingle->Size, v, i, Wait, pSingle);
        switch (r) {
        case MeshCache::Alloc_Done:
            Status = 1;
            pCache->MoveToList(pItem, 2);
            break;
        case MeshCache::Alloc_Retry: Status = 3; break;
        case MeshCache::Alloc_Failed: Status = 5; break;
        case MeshCache::Alloc_TooLarge: Status = 7; break;
        default: break;
        }
    }
    pMesh->Matrix = vertexMatrix;
    return Status == 0 || Status == 1;
}

void MeshVertexOutput::SetVertices(uint32_t fill, uint32_t start, const void* vertices, uint32_t count)
{
    if (fill != 0 || Status > 1) return;
    // Writes stay inside what BeginOutput was told.
    if (uint64_t(start) + count > pMesh->VertexCount) return;
    if (Status == 0)
        std::memcpy(pCache->GetStagingData() + pMesh->VertexOffset + uint64_t(start) * pSource->Size, vertices,
                    size_t(count) * pSource->Size);
    else
        pCache->SetVertices(pItem, pSource, start, vertices, count, pSingle, pVertexMemory);
}

void MeshVertexOutput::SetIndices(uint32_t fill, uint32_t start, const uint16_t* indices, uint32_t count)
{
    if (fill != 0 || Status > 1) return;
    if (uint64_t(start) + count > pMesh->IndexCount) return;
    if (Status == 0)
        std::memcpy(pCache->GetStagingData() + pMesh->IndexOffset + 2 * uint64_t(start), indices, 2 * size_t(count));
    else
        pCache->SetIndices(pItem, start, indices, count, 0, pIndexMemory);
}

void MeshVertexOutput::EndOutput()
{
    if (Status == 1) pCache->FinishMeshWrite(pItem);
}

bool ComplexMeshVertexOutput::BeginOutput(const VertexOutputFill* fills, uint32_t fillCount, const Matrix2x4& vertexMatrix)
{
    uint64_t vertexBytes = 0;
    uint32_t vertexCount = 0, indexCount = 0;
    // A build writes the mesh's data afresh, so an item of an earlier build goes first; left in
    // place it would still name the mesh after the mesh had moved on to the new item, and its
    // eviction would reach a mesh that no longer knows it (or no longer exists). The mesh is kept
    // from being told: it is being built, not forgotten.
    if (CacheItem* old = pMesh->pCacheItem) {
        pMesh->pCacheItem = nullptr;
        old->pSet->pOwner->Evict(old, nullptr, pMesh);
    }
    // The verdict is the new build's.
    pMesh->Failed = false;
    // The vertex matrix maps the packed vertices back to shape space; as the fill matrix base it
    // goes first in every fill matrix and places the mesh when it is drawn.
    if (!pMesh->InitFills(fills, fillCount, vertexMatrix, pHAL, &vertexBytes, &vertexCount, &indexCount)) {
        pMesh->Failed = true;
        return false;
    }
    pFills = fills;
    FillCount = fillCount;
    MeshBase* meshes[1] = {pMesh};
    CacheItem* item = nullptr;
    Status = uint32_t(pCache->AllocCacheItem(&item, &pVertexMemory, &pIndexMemory, CacheItem::Kind_Complex, meshes, 1,
                                             vertexBytes, vertexCount, indexCount, Wait, nullptr));
    if (Status == MeshCache::Alloc_Failed) pMesh->Failed = true;
    return Status == MeshCache::Alloc_Done;
}

void ComplexMeshVertexOutput::SetVertices(uint32_t fill, uint32_t start, const void* vertices, uint32_t count)
{
    if (Status != MeshCache::Alloc_Done || fill >= FillCount || fill >= pMesh->GetFillCount()) return;
    const ComplexMesh::FillRecord& r = pMesh->GetFill(fill);
    if (!r.pSingleFormat || uint64_t(start) + count > r.VertexCount) return;
    ConvertVertices(*pFills[fill].pFormat, vertices, *r.pSingleFormat,
                    static_cast<uint8_t*>(pVertexMemory) + r.VertexOffset + uint64_t(start) * r.pSingleFormat->Size,
                    count, 0);
}

void ComplexMeshVertexOutput::SetIndices(uint32_t fill, uint32_t start, const uint16_t* indices, uint32_t count)
{
    if (Status != MeshCache::Alloc_Done || fill >= pMesh->GetFillCount()) return;
    const ComplexMesh::FillRecord& r = pMesh->GetFill(fill);
    if (uint64_t(start) + count > r.IndexCount) return;
    CopyIndices(pIndexMemory + r.IndexStart + start, indices, count, 0);
}

void ComplexMeshVertexOutput::EndOutput()
{
    if (pMesh->pCacheItem) pCache->FinishMeshWrite(pMesh->pCacheItem);
}

} // namespace Vantorium::Render
