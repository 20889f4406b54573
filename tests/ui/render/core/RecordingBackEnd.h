// The recording back end: a HAL, mesh cache and texture manager with no device. Every pure slot
// logs its call and arguments; the "GPU" vertex and index buffers are plain memory sub-allocated
// with AddressRangeAllocator (in 16-byte units), so batch data can be read back and checked.
#pragma once

#include "tests/ui/render/core/HalTestSupport.h"

#include "ui/render/core/AddressRangeAllocator.h"
#include "ui/render/core/FilterPrimitive.h"
#include "ui/render/core/HAL.h"
#include "ui/render/core/Mesh.h"
#include "ui/render/core/MeshBatch.h"
#include "ui/render/core/MeshCache.h"
#include "ui/render/core/MeshProvider.h"
#include "ui/render/core/PrimitiveFill.h"
#include "ui/render/core/RenderBufferManager.h"
#include "ui/render/core/VertexData.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace RecordingDetail {

inline std::string Hex(uint32_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%X", v);
    return b;
}

} // namespace RecordingDetail

// Formats the back end hands out: the source 12-byte shape vertex drawn alone as is, merged with a
// batch-index byte appended, instanced as the source.
struct RecordingFormats {
    static constexpr Vantorium::Render::VertexElement BatchElements[] = {
        {0, 0x0132}, {4, 0x0214}, {8, 0x1212}, {12, 0x10421}, {0, 0}};
    Vantorium::Render::VertexFormat Batch{16, BatchElements, nullptr};
};

class RecordingMeshCache : public Vantorium::Render::MeshCache {
public:
    using CacheItem = Vantorium::Render::CacheItem;
    using MeshBase = Vantorium::Render::MeshBase;

    RecordingMeshCache(std::vector<std::string>* log, const Vantorium::Render::MeshCacheParams& params,
                       uint64_t gpuBytes = 1 << 20)
        : MeshCache(nullptr, params), pLog(log), Vertices(gpuBytes), Indices(gpuBytes)
    {
        InitStaging(params.StagingSize);
        VertexSpace.Free(0, gpuBytes / 16);
        IndexSpace.Free(0, gpuBytes / 16);
    }
    ~RecordingMeshCache() override { ClearCache(); }

    bool SetParams(const Vantorium::Render::MeshCacheParams& params) override
    {
        Params = params;
        return InitStaging(params.StagingSize);
    }
    void ClearCache() override { EvictAll(&GetUseLists(), nullptr); }
    uint32_t DefersEmission() const override { return Defer; }
    bool MapBuffers() override
    {
        Mapped = true;
        SetMapped(true);
        return true;
    }
    bool AreBuffersMapped() const override { return Mapped; }
    void UnmapBuffers() override
    {
        if (Mapped) pLog->push_back("cache.Unmap");
        Mapped = false;
        SetMapped(false);
    }
    // Items unused for two frames are trimmed; parked items go once their fence has passed.
    void EndFrame() override
    {
        RotateUseLists(&GetUseLists());
        EvictList(&GetUseLists(), 4, nullptr);
        for (CacheItem* i = GetUseLists().Lists[5].pFirst; i;) {
            CacheItem* next = i->pNext;
            if (!i->pFence || !i->pFence->IsPending(0)) Evict(i, nullptr, nullptr);
            i = next;
        }
    }

    uint64_t Evict(CacheItem* item, Vantorium::Render::AddressRangeAllocator*, MeshBase* keep) override
    {
        // A parking cache keeps the GPU space of an item whose fence pends: the item lets go of
        // its meshes and waits, dead, in list 5.
        if (ParkPending && item->ItemKind != CacheItem::Kind_Dead && item->pFence && item->pFence->IsPending(0)) {
            DestroyItem(item, keep, false);
            MoveToList(item, 5);
            ++Evictions;
            return 0;
        }
        const auto it = Places.find(item);
        uint64_t freed = 0;
        if (it != Places.end()) {
            freed = VertexSpace.Free(it->second.VertexUnit, it->second.VertexUnits) * 16;
            IndexSpace.Free(it->second.IndexUnit, it->second.IndexUnits);
            Places.erase(it);
        }
        DestroyItem(item, keep, true);
        ++Evictions;
        return freed;
    }

    int AllocCacheItem(CacheItem** item, void** vertexMemory, uint16_t** indexMemory, uint32_t kind,
                       MeshBase* const* meshes, uint32_t meshCount, uint64_t vertexBytes, uint32_t vertexCount,
                       uint32_t indexCount, bool wait, const Vantorium::Render::VertexFormat*) override
    {
        (void)wait;
        if (NextAllocResult != Alloc_Done) return NextAllocResult;
        Place p;
        if (!Allocate(vertexBytes, indexCount, &p)) return Alloc_Failed;
        *item = CreateItem(kind, &GetUseLists(), meshes, meshCount, 0, p.VertexUnits * 16, vertexCount, indexCount);
        if (!*item) return Alloc_Failed;
        Places[*item] = p;
        *vertexMemory = Vertices.data() + p.VertexUnit * 16;
        *indexMemory = reinterpret_cast<uint16_t*>(Indices.data() + p.IndexUnit * 16);
        return Alloc_Done;
    }

    // Converts every mesh of the batch from staging into GPU memory: merged batches get the mesh's
    // place in the batch as their batch-index byte, instanced ones one copy of their mesh.
    bool PrepareBatch(Vantorium::Render::MeshBatch* batch, MeshBase* const* meshes, bool wait) override
    {
        using Vantorium::Render::MeshBatch;
        const uint32_t n = batch->BatchType == MeshBatch::Instanced ? 1 : batch->MeshCount;
        const Vantorium::Render::VertexFormat* fmt = batch->pFormat;
        if (!fmt) return false;
        uint64_t vertexBytes = 0;
        uint32_t vertexCount = 0, indexCount = 0;
        for (uint32_t i = 0; i < n; ++i) {
            vertexBytes += uint64_t(meshes[i]->VertexCount) * fmt->Size;
            vertexCount += meshes[i]->VertexCount;
            indexCount += meshes[i]->IndexCount;
        }
        ++PrepareCalls;
        if (FailPrepares > 0 || PrepareCalls == FailAtCall || (FailEveryOther && PrepareCalls % 2 == 0)) {
            if (FailPrepares > 0) --FailPrepares;
            pLog->push_back(std::string("cache.PrepareBatch failed wait=") + (wait ? "1" : "0"));
            return false;
        }
        Place p;
        if (!Allocate(vertexBytes, indexCount, &p)) return false;
        CacheItem* item = CreateItem(CacheItem::Kind_Batch, &GetUseLists(), meshes, n, 0,
                                     p.VertexUnits * 16, vertexCount, indexCount);
        if (!item) return false;
        Places[item] = p;
        uint8_t* v = Vertices.data() + p.VertexUnit * 16;
        auto* ix = reinterpret_cast<uint16_t*>(Indices.data() + p.IndexUnit * 16);
        uint32_t base = 0;
        for (uint32_t i = 0; i < n; ++i) {
            MeshBase* m = meshes[i];
            if (m->StagingSize) {
                const uint8_t* s = GetStagingData();
                Vantorium::Render::ConvertVertices(*SourceFormat, s + m->VertexOffset, *fmt, v, m->VertexCount,
                                                   uint8_t(i));
                Vantorium::Render::CopyIndices(ix, reinterpret_cast<const uint16_t*>(s + m->IndexOffset),
                                               m->IndexCount, uint16_t(base));
            }
            v += size_t(m->VertexCount) * fmt->Size;
            ix += m->IndexCount;
            base += m->VertexCount;
        }
        item->LinkBatch(batch);
        return true;
    }

    struct Place {
        uint64_t VertexUnit = 0, VertexUnits = 0, IndexUnit = 0, IndexUnits = 0;
    };

    bool Allocate(uint64_t vertexBytes, uint32_t indexCount, Place* p)
    {
        p->VertexUnits = (vertexBytes + 15) / 16 + 1;
        p->IndexUnits = (uint64_t(indexCount) * 2 + 15) / 16 + 1;
        p->VertexUnit = VertexSpace.Alloc(p->VertexUnits);
        if (p->VertexUnit == Vantorium::Render::AddressRangeAllocator::Failed) return false;
        p->IndexUnit = IndexSpace.Alloc(p->IndexUnits);
        if (p->IndexUnit == Vantorium::Render::AddressRangeAllocator::Failed) {
            VertexSpace.Free(p->VertexUnit, p->VertexUnits);
            return false;
        }
        return true;
    }

    const uint8_t* ItemVertices(const CacheItem* item) const
    {
        return Vertices.data() + Places.at(const_cast<CacheItem*>(item)).VertexUnit * 16;
    }
    const uint16_t* ItemIndices(const CacheItem* item) const
    {
        return reinterpret_cast<const uint16_t*>(Indices.data() + Places.at(const_cast<CacheItem*>(item)).IndexUnit * 16);
    }

    std::vector<std::string>* pLog;
    std::vector<uint8_t> Vertices, Indices;
    Vantorium::Render::AddressRangeAllocator VertexSpace, IndexSpace;
    std::map<CacheItem*, Place> Places;
    const Vantorium::Render::VertexFormat* SourceFormat = &Vantorium::Render::ShapeVertexFormat;
    uint32_t Defer = 0;
    bool Mapped = false;
    int NextAllocResult = Alloc_Done;
    int FailPrepares = 0;
    int FailAtCall = 0; // the PrepareBatch call (counted from 1) that fails once
    bool FailEveryOther = false; // a cache with room for one batch at a time
    bool ParkPending = false;    // park evicted items whose fence pends instead of freeing them
    int PrepareCalls = 0;
    int Evictions = 0;
};

class RecordingHAL : public Vantorium::Render::HAL {
public:
    using Viewport = Vantorium::Render::Viewport;

    explicit RecordingHAL(const Vantorium::Render::MeshCacheParams& params = {})
        : Cache(&Log, params)
    {
        Textures = new TestTextureManager();
    }
    ~RecordingHAL() override { Textures->Release(); }

    bool Initialize(const Vantorium::Render::HALInitParams& params) override
    {
        if (!HAL::Initialize(params)) return false;
        HALState |= HS_Initialized;
        NotifyListeners(0);
        return true;
    }
    void updateViewport() override
    {
        const Viewport& v = GetViewport();
        const Vantorium::Render::RectI& r = GetViewRect();
        Log.push_back("updateViewport(" + std::to_string(v.Left) + "," + std::to_string(v.Top) + "," +
                      std::to_string(v.Width) + "," + std::to_string(v.Height) + " view " + std::to_string(r.x1) + "," +
                      std::to_string(r.y1) + "," + std::to_string(r.x2) + "," + std::to_string(r.y2) + ")");
    }
    void clearSolidRectangle(const Vantorium::Render::RectI& r, uint32_t color) override
    {
        Log.push_back("clear(" + std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," +
                      std::to_string(r.y2) + " " + RecordingDetail::Hex(color) + ")");
    }
    Vantorium::Render::RenderTarget* CreateRenderTarget(Vantorium::Render::Texture*, bool) override
    {
        Log.push_back("CreateRenderTarget");
        return nullptr;
    }
    Vantorium::Render::RenderTarget* CreateTempRenderTarget(uint32_t w, uint32_t h, bool) override
    {
        Log.push_back("CreateTempRenderTarget(" + std::to_string(w) + "," + std::to_string(h) + ")");
        return nullptr;
    }
    bool SetRenderTarget(Vantorium::Render::RenderTarget*, bool) override
    {
        Log.push_back("SetRenderTarget");
        return true;
    }
    void PushRenderTarget(const Vantorium::Render::RectF&, Vantorium::Render::RenderTarget*, uint32_t) override
    {
        Log.push_back("PushRenderTarget");
        HALState |= HS_InRenderTarget;
    }
    void PopRenderTarget(uint32_t) override
    {
        Log.push_back("PopRenderTarget");
        HALState &= ~HS_InRenderTarget;
    }
    bool createDefaultRenderTarget() override { return true; }
    void DrawProcessedPrimitive(Vantorium::Render::Primitive* p, Vantorium::Render::MeshBatch* first,
                                Vantorium::Render::MeshBatch* end) override
    {
        // One draw call per batch with GPU data; its item counts as used this frame.
        for (Vantorium::Render::MeshBatch* b = first; b != end; b = b->pNext)
            if (b->pItem) {
                ++DrawCalls;
                Cache.MoveToList(b->pItem, 2);
            }
        if (Quiet) return;
        std::string s = "DrawPrimitive(" + Name(p) + ":";
        for (Vantorium::Render::MeshBatch* b = first; b != end; b = b->pNext) {
            s += " " + std::to_string(b->BatchType) + "x" + std::to_string(b->MeshCount);
            ++DrawnBatches[b];
        }
        Log.push_back(s + ")");
    }
    void DrawProcessedComplexMeshes(Vantorium::Render::ComplexMesh*, const Vantorium::Render::StridedHMatrices& m) override
    {
        Log.push_back("DrawComplexMeshes(" + std::to_string(m.Count) + ")");
    }
    void PushMask_BeginSubmit(Vantorium::Render::MaskPrimitive*) override
    {
        Log.push_back("PushMask_BeginSubmit");
        HALState |= HS_MaskUsed;
    }
    void EndMaskSubmit() override { Log.push_back("EndMaskSubmit"); }
    void PopMask() override { Log.push_back("PopMask"); }
    void applyBlendModeImpl(uint32_t mode, bool sourceAlpha, bool forceAlpha) override
    {
        if (Quiet) return;
        Log.push_back("blend(" + std::to_string(mode) + "," + std::to_string(sourceAlpha) + "," +
                      std::to_string(forceAlpha) + ")");
    }
    void PushFilters(Vantorium::Render::FilterPrimitive* p) override
    {
        Log.push_back("PushFilters(" + Name(p) + ")");
        PushFilterEntry(p, nullptr);
        HALState |= HS_InFilter;
    }
    void drawFilter(Vantorium::Render::FilterStackEntry& e) override { Log.push_back("drawFilter(" + Name(e.pPrimitive) + ")"); }
    void drawCachedFilter(Vantorium::Render::FilterPrimitive* p) override { Log.push_back("drawCachedFilter(" + Name(p) + ")"); }
    Vantorium::Render::TextureManager* GetTextureManager() const override { return Textures; }
    Vantorium::Render::MeshCache* GetMeshCache() const override { return const_cast<RecordingMeshCache*>(&Cache); }
    void mapVertexFormat(uint32_t fillType, const Vantorium::Render::VertexFormat* source,
                         const Vantorium::Render::VertexFormat** single, const Vantorium::Render::VertexFormat** batch,
                         const Vantorium::Render::VertexFormat** instanced) override
    {
        (void)fillType;
        *single = source;
        *batch = NoBatchFormat ? nullptr : &Formats.Batch;
        *instanced = NoInstancing ? nullptr : source;
    }
    void applyRasterMode(uint32_t mode) override { Log.push_back("raster(" + std::to_string(mode) + ")"); }

    // Drawable-image passes: the call, its textures by name, and the matrices it was given.
    using TexturePtrs = Vantorium::Render::Texture* const*;
    std::string Textures3(TexturePtrs t) const { return Name(t[0]) + "," + Name(t[1]) + "," + Name(t[2]); }
    void DrawableCxform(TexturePtrs t, const Vantorium::Render::Matrix2x4* m, const Vantorium::Render::Cxform& cx) override
    {
        LastMatrices.assign(m, m + 1); // one texture: the source
        LastCxform = cx;
        Log.push_back("DrawableCxform(" + Name(t[0]) + ")");
    }
    void DrawableCompare(TexturePtrs t, const Vantorium::Render::Matrix2x4* m) override
    {
        LastMatrices.assign(m, m + 3);
        Log.push_back("DrawableCompare(" + Textures3(t) + ")");
    }
    void DrawableMerge(TexturePtrs t, const Vantorium::Render::Matrix2x4* m, const Vantorium::Render::Matrix4x4& m0,
                       const Vantorium::Render::Matrix4x4& m1) override
    {
        LastMatrices.assign(m, m + 3);
        LastColorMatrices[0] = m0, LastColorMatrices[1] = m1;
        Log.push_back("DrawableMerge(" + Textures3(t) + ")");
    }
    void DrawableChannelCopy(TexturePtrs t, const Vantorium::Render::Matrix2x4* m, const Vantorium::Render::Matrix4x4& m0,
                             const Vantorium::Render::Matrix4x4& m1) override
    {
        Log.push_back("DrawableChannelCopy");
        HAL::DrawableChannelCopy(t, m, m0, m1);
    }
    void DrawableCopyPixels(TexturePtrs t, const Vantorium::Render::Matrix2x4* m, const Vantorium::Render::Matrix2x4& clip,
                            bool mergeAlpha, bool destTransparent) override
    {
        LastMatrices.assign(m, m + 3);
        LastClip = clip;
        Log.push_back("DrawableCopyPixels(" + Textures3(t) + " merge=" + std::to_string(mergeAlpha) +
                      " transparent=" + std::to_string(destTransparent) + ")");
    }
    void DrawablePaletteMap(TexturePtrs t, const Vantorium::Render::Matrix2x4* m, const Vantorium::Render::Matrix2x4& clip,
                            uint32_t channels, const uint32_t*) override
    {
        LastMatrices.assign(m, m + 3);
        LastClip = clip;
        Log.push_back("DrawablePaletteMap(" + Textures3(t) + " channels=" + std::to_string(channels) + ")");
    }
    void DrawableCopyback(Vantorium::Render::Texture* t, const Vantorium::Render::Matrix2x4& clip,
                          const Vantorium::Render::Matrix2x4& texMatrix) override
    {
        LastClip = clip;
        LastTexMatrix = texMatrix;
        Log.push_back("DrawableCopyback(" + Name(t) + ")");
    }
    Vantorium::Render::RenderSync* GetRenderSync() const override { return pRenderSync; }

    // Test names for objects in the log.
    void SetName(const void* object, std::string name) { Names[object] = std::move(name); }
    std::string Name(const void* object) const
    {
        const auto it = Names.find(object);
        return it == Names.end() ? (object ? "?" : "null") : it->second;
    }
    std::string TakeLog()
    {
        std::string s;
        for (const std::string& e : Log) s += (s.empty() ? "" : "\n") + e;
        Log.clear();
        return s;
    }
    void SetDeviceLost(bool lost)
    {
        if (lost) HALState |= HS_DeviceLost;
        else HALState &= ~HS_DeviceLost;
    }
    void SetRenderBuffers(Vantorium::Render::RenderBufferManager* m) { SetRenderBufferManager(m); }

    std::vector<std::string> Log;
    RecordingMeshCache Cache;
    TestTextureManager* Textures;
    RecordingFormats Formats;
    bool Quiet = false; // count draws only (benchmarks)
    uint64_t DrawCalls = 0;
    bool NoBatchFormat = false;
    bool NoInstancing = false;
    std::map<const void*, std::string> Names;
    std::map<const Vantorium::Render::MeshBatch*, int> DrawnBatches;
    std::vector<Vantorium::Render::Matrix2x4> LastMatrices;
    Vantorium::Render::Matrix4x4 LastColorMatrices[2];
    Vantorium::Render::Matrix2x4 LastClip, LastTexMatrix;
    Vantorium::Render::Cxform LastCxform;
    Vantorium::Render::RenderSync* pRenderSync = nullptr;
};

// A provider that writes n vertices and indices of a fixed pattern; counts its builds and forgets.
class PatternProvider : public Vantorium::Render::MeshProvider {
public:
    PatternProvider(uint32_t vertices, uint32_t indices) : VertexCount(vertices), IndexCount(indices) {}
    bool BuildLayerMesh(Vantorium::Render::MeshBase*, Vantorium::Render::VertexOutput* out, uint32_t) override
    {
        ++Builds;
        Vantorium::Render::VertexOutputFill fill;
        fill.VertexCount = VertexCount;
        fill.IndexCount = IndexCount;
        fill.pFormat = &Vantorium::Render::ShapeVertexFormat;
        if (!out->BeginOutput(&fill, 1, Vantorium::Render::Matrix2x4())) return false;
        std::vector<Vantorium::Render::ShapeVertex> v(VertexCount);
        for (uint32_t i = 0; i < VertexCount; ++i) v[i] = {int16_t(i), int16_t(-int(i)), 0xFF0000FFu + i, {1, 2}, {0, 0}};
        std::vector<uint16_t> ix(IndexCount);
        for (uint32_t i = 0; i < IndexCount; ++i) ix[i] = uint16_t(i % (VertexCount ? VertexCount : 1));
        out->SetVertices(0, 0, v.data(), VertexCount);
        out->SetIndices(0, 0, ix.data(), IndexCount);
        out->EndOutput();
        return true;
    }
    void ForgetMesh(Vantorium::Render::MeshBase*) override { ++Forgets; }

    uint32_t VertexCount, IndexCount;
    int Builds = 0;
    int Forgets = 0;
};
