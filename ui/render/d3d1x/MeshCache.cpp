#include "ui/render/d3d1x/MeshCache.h"

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxResource.h"
#include "ui/render/core/Mesh.h"
#include "ui/render/core/MeshBatch.h"
#include "ui/render/core/Primitive.h"
#include "ui/render/core/PrimitiveFill.h"
#include "ui/render/core/RenderSync.h"
#include "ui/render/core/VertexData.h"

#include <new>

namespace Vantorium::Render::D3D1x {

namespace Gfx = Platform::Gfx;

namespace {

constexpr uint64_t HeaderSize = (sizeof(CacheItem) + 7) & ~uint64_t(7);

uint64_t Units(uint64_t bytes) { return (bytes + MeshCache::Unit - 1) / MeshCache::Unit; }

// Grows the span [*begin, *end) (empty when equal) to cover [from, to).
void Widen(uint64_t* begin, uint64_t* end, uint64_t from, uint64_t to)
{
    if (*begin == *end) {
        *begin = from;
        *end = to;
        return;
    }
    if (from < *begin) *begin = from;
    if (to > *end) *end = to;
}

} // namespace

MeshCache::MeshCache(MemoryHeap* heap, const MeshCacheParams& params)
    : Render::MeshCache(heap, params), VertexSpace(heap), IndexSpace(heap)
{
    InitStaging(params.StagingSize);
}

MeshCache::~MeshCache() { Reset(); }

MeshCache::Place* MeshCache::PlaceOf(CacheItem* item)
{
    return reinterpret_cast<Place*>(reinterpret_cast<uint8_t*>(item) + HeaderSize);
}

bool MeshCache::Initialize(Gfx::Device* device, Gfx::DeviceContext* context, Render::RenderSync* sync)
{
    Reset();
    if (!device || !context) return false;
    pDevice = device;
    pContext = context;
    pSync = sync;
    if (pSync) pSync->AddRef();
    VertexUnitsTotal = Units(Params.Size1);
    IndexUnitsTotal = Units(Params.Size3);
    if (VertexUnitsTotal == 0 || IndexUnitsTotal == 0 || VertexUnitsTotal >= (1u << 24) || IndexUnitsTotal >= (1u << 24))
        return false;
    Gfx::BufferDesc d;
    d.usage = Gfx::Usage::Dynamic;
    d.cpuAccessFlags = Gfx::CpuAccessWrite;
    d.byteWidth = uint32_t(VertexUnitsTotal * Unit);
    d.bindFlags = Gfx::BindVertexBuffer;
    if (!Gfx::Succeeded(device->CreateBuffer(d, nullptr, &pVertices))) return false;
    d.byteWidth = uint32_t(IndexUnitsTotal * Unit);
    d.bindFlags = Gfx::BindIndexBuffer;
    if (!Gfx::Succeeded(device->CreateBuffer(d, nullptr, &pIndices))) {
        Gfx::SafeRelease(pVertices);
        return false;
    }
    VertexSpace.Free(0, VertexUnitsTotal);
    IndexSpace.Free(0, IndexUnitsTotal);
    return true;
}

void MeshCache::Reset()
{
    ClearCache();
    UnmapBuffers();
    VertexSpace.Clear();
    IndexSpace.Clear();
    Gfx::SafeRelease(pVertices);
    Gfx::SafeRelease(pIndices);
    if (pSync) pSync->Release();
    pSync = nullptr;
    pDevice = nullptr;
    pContext = nullptr;
}

bool MeshCache::SetParams(const MeshCacheParams& params)
{
    Gfx::Device* device = pDevice;
    Gfx::DeviceContext* context = pContext;
    Render::RenderSync* sync = pSync;
    if (sync) sync->AddRef();
    Reset();
    ClearStaging();
    Params = params;
    bool ok = InitStaging(params.StagingSize);
    if (device) ok = Initialize(device, context, sync) && ok;
    if (sync) sync->Release();
    return ok;
}

void MeshCache::ClearCache()
{
    EvictAll(&GetUseLists(), nullptr);
    ReclaimParked(true);
}

void MeshCache::EndFrame()
{
    RotateUseLists(&GetUseLists());
    ReclaimParked(false);
}

bool MeshCache::MapBuffers()
{
    if (Mapped) return true;
    if (!pVertices || !pIndices) return false;
    Gfx::MappedSubresource v, i;
    if (!Gfx::Succeeded(pContext->Map(pVertices, 0, Gfx::MapType::WriteNoOverwrite, 0, &v))) return false;
    if (!Gfx::Succeeded(pContext->Map(pIndices, 0, Gfx::MapType::WriteNoOverwrite, 0, &i))) {
        pContext->Unmap(pVertices, 0);
        return false;
    }
    pVertexMemory = static_cast<uint8_t*>(v.data);
    pIndexMemory = static_cast<uint8_t*>(i.data);
    VertexWrittenBegin = VertexWrittenEnd = IndexWrittenBegin = IndexWrittenEnd = 0;
    Mapped = true;
    SetMapped(true);
    return true;
}

void MeshCache::UnmapBuffers()
{
    if (!Mapped) return;
    const Gfx::Range vertices{VertexWrittenBegin, VertexWrittenEnd}, indices{IndexWrittenBegin, IndexWrittenEnd};
    pContext->Unmap(pVertices, 0, &vertices);
    pContext->Unmap(pIndices, 0, &indices);
    pVertexMemory = pIndexMemory = nullptr;
    Mapped = false;
    SetMapped(false);
}

bool MeshCache::TryAlloc(uint64_t vertexUnits, uint64_t indexUnits, Place* p)
{
    p->VertexUnits = vertexUnits;
    p->IndexUnits = indexUnits;
    p->VertexUnit = VertexSpace.Alloc(vertexUnits);
    if (p->VertexUnit == AddressRangeAllocator::Failed) return false;
    p->IndexUnit = IndexSpace.Alloc(indexUnits);
    if (p->IndexUnit == AddressRangeAllocator::Failed) {
        VertexSpace.Free(p->VertexUnit, vertexUnits);
        return false;
    }
    return true;
}

void MeshCache::FreePlace(const Place& p)
{
    VertexSpace.Free(p.VertexUnit, p.VertexUnits);
    IndexSpace.Free(p.IndexUnit, p.IndexUnits);
}

int MeshCache::ReserveSpace(uint64_t vertexBytes, uint64_t indexBytes, bool wait, Place* place)
{
    const uint64_t vu = Units(vertexBytes) ? Units(vertexBytes) : 1, iu = Units(indexBytes) ? Units(indexBytes) : 1;
    if (!pVertices || vu > VertexUnitsTotal || iu > IndexUnitsTotal) return Reserve_TooLarge;
    if (!Mapped && !MapBuffers()) return Reserve_Full;
    UseListSet& lists = GetUseLists();
    for (;;) {
        if (TryAlloc(vu, iu, place)) {
            Widen(&VertexWrittenBegin, &VertexWrittenEnd, place->VertexUnit * Unit, (place->VertexUnit + vu) * Unit);
            Widen(&IndexWrittenBegin, &IndexWrittenEnd, place->IndexUnit * Unit, (place->IndexUnit + iu) * Unit);
            return Reserve_Done;
        }
        if (ReclaimParked(false)) continue;
        // Oldest first: items not drawn for two frames, then last frame's, then new ones.
        bool evicted = false;
        for (uint32_t l : {4u, 3u, 0u})
            if (CacheItem* first = lists.Lists[l].pFirst) {
                Evict(first, nullptr, nullptr);
                evicted = true;
                break;
            }
        if (evicted) continue;
        if (wait && lists.Lists[2].pFirst) {
            Evict(lists.Lists[2].pFirst, nullptr, nullptr);
            continue;
        }
        if (wait && pParked && ReclaimParked(true)) continue;
        return Reserve_Full;
    }
}

CacheItem* MeshCache::NewItem(uint32_t kind, MeshBase* const* meshes, uint32_t count, const Place& place,
                              uint32_t vertexCount, uint32_t indexCount)
{
    CacheItem* item = CreateItem(kind, &GetUseLists(), meshes, count, HeaderSize + sizeof(Place),
                                 place.VertexUnits * Unit, vertexCount, indexCount);
    if (!item) return nullptr;
    new (PlaceOf(item)) Place(place);
    item->BackEndOffset = place.VertexUnit;
    return item;
}

int MeshCache::AllocCacheItem(CacheItem** item, void** vertexMemory, uint16_t** indexMemory, uint32_t kind,
                              MeshBase* const* meshes, uint32_t meshCount, uint64_t vertexBytes, uint32_t vertexCount,
                              uint32_t indexCount, bool wait, const VertexFormat*)
{
    Place place;
    const int r = ReserveSpace(vertexBytes, uint64_t(indexCount) * 2, wait, &place);
    if (r == Reserve_TooLarge) return Alloc_TooLarge;
    if (r != Reserve_Done) return wait ? Alloc_Failed : Alloc_Retry;
    CacheItem* made = NewItem(kind, meshes, meshCount, place, vertexCount, indexCount);
    if (!made) {
        FreePlace(place);
        return Alloc_Failed;
    }
    *item = made;
    *vertexMemory = pVertexMemory + place.VertexUnit * Unit;
    *indexMemory = reinterpret_cast<uint16_t*>(pIndexMemory + place.IndexUnit * Unit);
    return Alloc_Done;
}

bool MeshCache::PrepareBatch(MeshBatch* batch, MeshBase* const* meshes, bool wait)
{
    const VertexFormat* dest = batch->pFormat;
    const uint32_t n = batch->BatchType == MeshBatch::Instanced ? 1 : batch->MeshCount;
    // Staged vertices are in the fill's source format.
    const PrimitiveFill* fill = batch->pPrimitive ? batch->pPrimitive->GetFill() : nullptr;
    const VertexFormat* source = fill ? fill->GetFormat() : nullptr;
    if (!dest || !source || n == 0) return false;
    uint64_t vertexCount = 0, indexCount = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (!meshes[i]->StagingSize) return false; // generated into staging first by the caller
        vertexCount += meshes[i]->VertexCount;
        indexCount += meshes[i]->IndexCount;
    }
    // Indices are 16-bit, counted from the item's first vertex.
    if (vertexCount > 0x10000) return false;
    Place place;
    if (ReserveSpace(vertexCount * dest->Size, indexCount * 2, wait, &place) != Reserve_Done) return false;
    CacheItem* item = NewItem(CacheItem::Kind_Batch, meshes, n, place, uint32_t(vertexCount), uint32_t(indexCount));
    if (!item) {
        FreePlace(place);
        return false;
    }
    uint8_t* v = pVertexMemory + place.VertexUnit * Unit;
    auto* ix = reinterpret_cast<uint16_t*>(pIndexMemory + place.IndexUnit * Unit);
    const uint8_t* staging = GetStagingData();
    uint32_t base = 0;
    for (uint32_t i = 0; i < n; ++i) {
        MeshBase* m = meshes[i];
        ConvertVertices(*source, staging + m->VertexOffset, *dest, v, m->VertexCount, uint8_t(i));
        CopyIndices(ix, reinterpret_cast<const uint16_t*>(staging + m->IndexOffset), m->IndexCount, uint16_t(base));
        v += uint64_t(m->VertexCount) * dest->Size;
        ix += m->IndexCount;
        base += m->VertexCount;
    }
    item->LinkBatch(batch);
    return true;
}

void MeshCache::Park(CacheItem* item)
{
    item->pNext = nullptr;
    item->pPrev = pParkedLast;
    if (pParkedLast) pParkedLast->pNext = item;
    else pParked = item;
    pParkedLast = item;
    ++ParkedCount;
}

uint64_t MeshCache::Evict(CacheItem* item, AddressRangeAllocator*, MeshBase* keep)
{
    const Place place = *PlaceOf(item);
    const bool pending = item->pFence && item->pFence->IsPending(0);
    DestroyItem(item, keep, !pending);
    if (pending) {
        // The GPU may still read the space: it returns to the allocators once the fence passes.
        Park(item);
        return 0;
    }
    const uint64_t freed = VertexSpace.Free(place.VertexUnit, place.VertexUnits);
    IndexSpace.Free(place.IndexUnit, place.IndexUnits);
    return freed * Unit;
}

bool MeshCache::ReclaimParked(bool wait)
{
    bool any = false;
    for (CacheItem* item = pParked; item;) {
        CacheItem* next = item->pNext;
        if (wait && item->pFence) item->pFence->Wait(0);
        if (!item->pFence || !item->pFence->IsPending(0)) {
            if (item->pPrev) item->pPrev->pNext = next;
            else pParked = next;
            if (next) next->pPrev = item->pPrev;
            else pParkedLast = item->pPrev;
            --ParkedCount;
            FreePlace(*PlaceOf(item));
            DestroyItem(item, nullptr, true);
            any = true;
        }
        item = next;
    }
    return any;
}

void MeshCache::MarkDrawn(CacheItem* item)
{
    if (!pSync || !item) return;
    FenceHandle* fence = pSync->InsertFence();
    if (!fence) return;
    fence->AddRef();
    if (item->pFence) item->pFence->Release();
    item->pFence = fence;
}

} // namespace Vantorium::Render::D3D1x
