// The mesh cache of this back end: one dynamic vertex buffer and one dynamic index buffer, both
// sub-allocated in 16-byte units with AddressRangeAllocator (buffer number from bit 24, always 0
// here), written through no-overwrite maps. An item whose draws the GPU may still read is parked
// with its fence until the fence passes; only then does its space return to the allocators.
// Space is written in the mapping that reserved it, so an unmap sends up only the span of the
// places reserved since the map: a frame whose meshes all stayed cached uploads nothing.
#pragma once

#include "ui/render/core/AddressRangeAllocator.h"
#include "ui/render/core/MeshCache.h"

namespace Platform::Gfx {
class Buffer;
class Device;
class DeviceContext;
} // namespace Platform::Gfx

namespace Vantorium::Render {
class RenderSync;
}

namespace Vantorium::Render::D3D1x {

class MeshCache : public Render::MeshCache {
public:
    // Where an item's data lives, in 16-byte units; kept after the item's header.
    struct Place {
        uint64_t VertexUnit = 0, VertexUnits = 0, IndexUnit = 0, IndexUnits = 0;
    };
    static constexpr uint64_t Unit = 16;

    MeshCache(MemoryHeap* heap, const MeshCacheParams& params);
    ~MeshCache() override;

    // Makes the buffers (Size1 bytes of vertices, Size3 of indices) on the device.
    bool Initialize(Platform::Gfx::Device* device, Platform::Gfx::DeviceContext* context, Render::RenderSync* sync);
    // Frees every item (waiting for parked ones) and the buffers.
    void Reset();

    bool SetParams(const MeshCacheParams& params) override;
    void ClearCache() override;
    void EndFrame() override;
    bool MapBuffers() override;
    bool AreBuffersMapped() const override { return Mapped; }
    void UnmapBuffers() override;
    uint64_t Evict(CacheItem* item, AddressRangeAllocator* allocator, MeshBase* keep) override;
    bool PrepareBatch(MeshBatch* batch, MeshBase* const* meshes, bool wait) override;
    int AllocCacheItem(CacheItem** item, void** vertexMemory, uint16_t** indexMemory, uint32_t kind,
                       MeshBase* const* meshes, uint32_t meshCount, uint64_t vertexBytes, uint32_t vertexCount,
                       uint32_t indexCount, bool wait, const VertexFormat* destFormat) override;

    static Place* PlaceOf(CacheItem* item);
    // The item was drawn: it keeps a fence of the current frame (the newest replaces the older).
    void MarkDrawn(CacheItem* item);

    Platform::Gfx::Buffer* GetVertexBuffer() const { return pVertices; }
    Platform::Gfx::Buffer* GetIndexBuffer() const { return pIndices; }
    uint64_t GetFreeVertexUnits() const { return VertexSpace.FreeSize(); }
    uint32_t GetParkedCount() const { return ParkedCount; }

private:
    enum Reserve : int { Reserve_Done = 0, Reserve_Full = 1, Reserve_TooLarge = 2 };
    int ReserveSpace(uint64_t vertexBytes, uint64_t indexBytes, bool wait, Place* place);
    bool TryAlloc(uint64_t vertexUnits, uint64_t indexUnits, Place* place);
    void FreePlace(const Place& place);
    // Frees parked items whose fences passed (all of them, waiting, when wait is set); answers
    // whether any was freed.
    bool ReclaimParked(bool wait);
    void Park(CacheItem* item);
    CacheItem* NewItem(uint32_t kind, MeshBase* const* meshes, uint32_t count, const Place& place, uint32_t vertexCount,
                       uint32_t indexCount);

    Platform::Gfx::Device* pDevice = nullptr;
    Platform::Gfx::DeviceContext* pContext = nullptr;
    Render::RenderSync* pSync = nullptr;
    Platform::Gfx::Buffer* pVertices = nullptr;
    Platform::Gfx::Buffer* pIndices = nullptr;
    uint8_t* pVertexMemory = nullptr;
    uint8_t* pIndexMemory = nullptr;
    // Bytes of each buffer reserved, and so written, since the map.
    uint64_t VertexWrittenBegin = 0, VertexWrittenEnd = 0;
    uint64_t IndexWrittenBegin = 0, IndexWrittenEnd = 0;
    bool Mapped = false;
    AddressRangeAllocator VertexSpace;
    AddressRangeAllocator IndexSpace;
    uint64_t VertexUnitsTotal = 0, IndexUnitsTotal = 0;
    CacheItem* pParked = nullptr; // dead items waiting for their fences, oldest first
    CacheItem* pParkedLast = nullptr;
    uint32_t ParkedCount = 0;
};

} // namespace Vantorium::Render::D3D1x
