#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

#include "ui/render/d3d1x/MeshCache.h"
#include "ui/render/d3d1x/RenderSync.h"

using namespace BackEndTest;

namespace {

class BackEndCache : public BackEnd {
protected:
    void SetUp() override
    {
        BackEnd::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Sync = new D3D1x::RenderSync(DeviceContext);
        MeshCacheParams params;
        params.Size1 = 1024; // 64 units of vertices
        params.Size3 = 1024;
        Cache = new D3D1x::MeshCache(nullptr, params);
        ASSERT_TRUE(Cache->Initialize(Device, DeviceContext, Sync));
    }
    void TearDown() override
    {
        delete Cache;
        if (Sync) Sync->Release();
        BackEnd::TearDown();
    }
    // An item of no mesh with that many vertex bytes, or null with the allocation result.
    CacheItem* Alloc(uint64_t bytes, bool wait, int* result = nullptr)
    {
        CacheItem* item = nullptr;
        void* vertices = nullptr;
        uint16_t* indices = nullptr;
        MeshBase* none[1] = {};
        const int r = Cache->AllocCacheItem(&item, &vertices, &indices, CacheItem::Kind_Batch, none, 0, bytes, 1, 3, wait,
                                            nullptr);
        if (result) *result = r;
        return r == MeshCache::Alloc_Done ? item : nullptr;
    }
    // Makes the GPU finish what was issued: a read-back waits for it.
    void Finish() { Read(); }
    // The vertex buffer as the GPU holds it.
    std::vector<uint8_t> GpuVertexBytes()
    {
        Gfx::Buffer* vertices = Cache->GetVertexBuffer();
        Gfx::BufferDesc d = vertices->GetDesc();
        d.usage = Gfx::Usage::Staging;
        d.bindFlags = 0;
        d.cpuAccessFlags = Gfx::CpuAccessRead;
        Gfx::Buffer* staging = nullptr;
        std::vector<uint8_t> bytes;
        if (!Gfx::Succeeded(Device->CreateBuffer(d, nullptr, &staging))) return bytes;
        DeviceContext->CopyResource(staging, vertices);
        Gfx::MappedSubresource m;
        if (Gfx::Succeeded(DeviceContext->Map(staging, 0, Gfx::MapType::Read, 0, &m))) {
            bytes.assign(static_cast<const uint8_t*>(m.data), static_cast<const uint8_t*>(m.data) + d.byteWidth);
            DeviceContext->Unmap(staging, 0);
        }
        staging->Release();
        return bytes;
    }

    D3D1x::RenderSync* Sync = nullptr;
    D3D1x::MeshCache* Cache = nullptr;
};

} // namespace

TEST_F(BackEndCache, SpaceOfADrawnItemReturnsOnlyAfterItsFencePassed)
{
    Sync->BeginFrame();
    CacheItem* a = Alloc(512, false);
    ASSERT_NE(a, nullptr);
    const uint64_t start = D3D1x::MeshCache::PlaceOf(a)->VertexUnit;
    Cache->MarkDrawn(a);
    EXPECT_TRUE(a->pFence->IsPending(0)); // the frame is still being recorded
    EXPECT_EQ(Cache->Evict(a, nullptr, nullptr), 0u);
    EXPECT_EQ(Cache->GetParkedCount(), 1u);
    EXPECT_EQ(Cache->GetFreeVertexUnits(), 32u);

    // More than what is free without the parked item: refused rather than overwriting it.
    int result = -1;
    EXPECT_EQ(Alloc(768, false, &result), nullptr);
    EXPECT_EQ(result, MeshCache::Alloc_Retry);
    EXPECT_EQ(Cache->GetParkedCount(), 1u);

    Cache->UnmapBuffers();
    Sync->EndFrame();
    Finish();
    Sync->BeginFrame();
    CacheItem* b = Alloc(768, false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Cache->GetParkedCount(), 0u);
    EXPECT_EQ(D3D1x::MeshCache::PlaceOf(b)->VertexUnit, start); // the freed space is reused
    Cache->UnmapBuffers();
    Sync->EndFrame();
}

// An unmap sends up the space reserved since the map and nothing else: the bytes of items placed
// in earlier maps are not sent again (here their CPU copy is changed behind the cache's back to
// show it), and a map that placed nothing sends nothing.
TEST_F(BackEndCache, UnmapSendsUpOnlyTheSpacePlacedSinceTheMap)
{
    CacheItem* item = nullptr;
    void* first = nullptr;
    uint16_t* indices = nullptr;
    MeshBase* none[1] = {};
    ASSERT_EQ(Cache->AllocCacheItem(&item, &first, &indices, CacheItem::Kind_Batch, none, 0, 256, 1, 3, false, nullptr),
              MeshCache::Alloc_Done);
    const uint64_t firstAt = D3D1x::MeshCache::PlaceOf(item)->VertexUnit * D3D1x::MeshCache::Unit;
    std::memset(first, 0x5a, 256);
    Cache->UnmapBuffers();
    std::vector<uint8_t> gpu = GpuVertexBytes();
    ASSERT_EQ(gpu.size(), 1024u);
    EXPECT_EQ(gpu[firstAt], 0x5a);
    EXPECT_EQ(gpu[firstAt + 255], 0x5a);

    std::memset(first, 0x77, 256);
    ASSERT_TRUE(Cache->MapBuffers());
    Cache->UnmapBuffers();
    gpu = GpuVertexBytes();
    EXPECT_EQ(gpu[firstAt], 0x5a);

    void* second = nullptr;
    ASSERT_EQ(Cache->AllocCacheItem(&item, &second, &indices, CacheItem::Kind_Batch, none, 0, 128, 1, 3, false, nullptr),
              MeshCache::Alloc_Done);
    const uint64_t secondAt = D3D1x::MeshCache::PlaceOf(item)->VertexUnit * D3D1x::MeshCache::Unit;
    std::memset(second, 0x33, 128);
    Cache->UnmapBuffers();
    gpu = GpuVertexBytes();
    EXPECT_EQ(gpu[secondAt], 0x33);
    EXPECT_EQ(gpu[secondAt + 127], 0x33);
    EXPECT_EQ(gpu[firstAt], 0x5a);
    EXPECT_EQ(gpu[firstAt + 255], 0x5a);
}

TEST_F(BackEndCache, WaitingAllocationsWaitForTheFenceOfTheOpenFrame)
{
    Sync->BeginFrame();
    CacheItem* a = Alloc(1024, false);
    ASSERT_NE(a, nullptr);
    Cache->MarkDrawn(a);
    Cache->MoveToList(a, 2); // drawn this frame
    int result = -1;
    EXPECT_EQ(Alloc(512, false, &result), nullptr);
    EXPECT_EQ(result, MeshCache::Alloc_Retry);
    // Allowed to wait, the cache gives up this frame's item once the GPU is done with it.
    CacheItem* b = Alloc(512, true);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Cache->GetParkedCount(), 0u);
    Cache->UnmapBuffers();
    Sync->EndFrame();
}

TEST_F(BackEndCache, RequestsLargerThanTheBuffersAreTooLarge)
{
    int result = -1;
    EXPECT_EQ(Alloc(1025, true, &result), nullptr);
    EXPECT_EQ(result, MeshCache::Alloc_TooLarge);
    EXPECT_EQ(Cache->GetFreeVertexUnits(), 64u);
}

TEST_F(BackEndCache, FencesPassWhenTheGpuHasDoneTheirFrame)
{
    Sync->BeginFrame();
    FenceHandle* first = Sync->InsertFence();
    ASSERT_NE(first, nullptr);
    first->AddRef();
    EXPECT_TRUE(first->IsPending(0));
    Sync->EndFrame();
    Finish();
    EXPECT_FALSE(first->IsPending(0));
    first->Release();

    // Waiting on a fence of the frame being recorded closes that frame so its query goes out.
    Sync->BeginFrame();
    FenceHandle* open = Sync->InsertFence();
    open->AddRef();
    const uint32_t frames = Sync->GetFrameCount();
    open->Wait(0);
    EXPECT_FALSE(open->IsPending(0));
    EXPECT_GE(Sync->GetFrameCount(), frames);
    open->Release();
    Sync->EndFrame();
    // Queries are reused: a few records serve any number of frames.
    for (int i = 0; i < 20; ++i) {
        Sync->BeginFrame();
        Sync->EndFrame();
        Finish();
    }
    EXPECT_LE(Sync->GetQueryRecordCount(), 4u);
}
