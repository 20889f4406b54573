#include "tests/ui/kernel/KernelTestSupport.h"
#include "tests/ui/render/core/CacheItemLinks.h"
#include "tests/ui/render/core/RecordingBackEnd.h"

#include "ui/render/core/Bundle.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/core/PrimitiveFillManager.h"
#include "ui/render/image/Image.h"

#include <memory>

using namespace Vantorium::Render;

namespace {

class PictureImage : public Image {
public:
    ~PictureImage() override
    {
        if (pTexture) pTexture->Release();
    }
    Texture* GetTexture(TextureManager* manager) override
    {
        if (!pTexture && manager) pTexture = manager->CreateTexture(1, 1, 4, 4, 0);
        return pTexture;
    }
    Texture* pTexture = nullptr;
};

// Two fills: per-vertex colour alone, and an image blended with per-vertex colour; three vertices
// and three indices each. A third, solid fill with merge code 1 has no merge rule.
class TwoFillProvider : public MeshProvider {
public:
    bool BuildLayerMesh(MeshBase*, VertexOutput* out, uint32_t) override
    {
        ++Builds;
        VertexOutputFill fills[3];
        for (uint32_t f = 0; f < FillCount; ++f) {
            fills[f].VertexCount = 3;
            fills[f].IndexCount = 3;
            fills[f].pFormat = &ShapeVertexFormat;
            fills[f].FillIndex0 = f;
            fills[f].FillIndex1 = 0;
            fills[f].FillCountCode = f == 1 ? 3 : 1;
        }
        if (!out->BeginOutput(fills, FillCount, Matrix2x4::Scaling(2, 2))) return false;
        for (uint32_t f = 0; f < FillCount; ++f) {
            ShapeVertex v[3] = {};
            for (int i = 0; i < 3; ++i) v[i].x = int16_t(10 * f + i);
            const uint16_t ix[3] = {0, 1, 2};
            out->SetVertices(f, 0, v, 3);
            out->SetIndices(f, 0, ix, 3);
        }
        out->EndOutput();
        return true;
    }
    uint32_t LayerFillCount(uint32_t, uint32_t) override { return FillCount; }
    void LayerFillData(FillData* out, uint32_t, uint32_t fill, uint32_t) override
    {
        if (fill == 0) *out = FillData::OfKind(3);
        else if (fill == 1) *out = FillData::ImageFill(&Picture, 2);
        else *out = FillData::OfKind(2, 0xFF00FF00);
    }
    void LayerFillMatrix(MeshBase*, Matrix2x4* out, uint32_t, uint32_t fill, uint32_t) override
    {
        *out = Matrix2x4::Translation(float(fill), 0);
    }

    PictureImage Picture;
    uint32_t FillCount = 2;
    int Builds = 0;
};

class ComplexOwner : public BundleEntryOwner {
public:
    explicit ComplexOwner(ComplexMesh* m) : pMesh(m) {}
    uint32_t GetDepth() const override { return 1; }
    MeshBase* GetMesh() override { return pMesh; }
    ComplexMesh* pMesh;
};

class ComplexMeshTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        Hal = new RecordingHAL();
        ASSERT_TRUE(Hal->Initialize(HALInitParams{}));
        Fills = std::make_unique<PrimitiveFillManager>(Hal);
        Renderer = std::make_unique<Renderer2DImpl>(Hal);
    }
    void TearDown() override
    {
        Fills.reset();
        Renderer.reset();
        // The picture's texture lives in the kernel's heaps, which go before the fixture.
        if (Provider.Picture.pTexture) Provider.Picture.pTexture->Release();
        Provider.Picture.pTexture = nullptr;
        Hal->Release();
        KernelTest::TearDown();
    }
    ComplexMesh* NewMesh() { return new ComplexMesh(nullptr, &Provider, Matrix2x4::Scaling(3, 3), 0.0f, 0, 0, Fills.get()); }

    RecordingHAL* Hal = nullptr;
    std::unique_ptr<PrimitiveFillManager> Fills;
    std::unique_ptr<Renderer2DImpl> Renderer;
    TwoFillProvider Provider;
};

} // namespace

TEST_F(ComplexMeshTest, FillRecordsAndMatrices)
{
    ComplexMesh* mesh = NewMesh();
    ComplexMeshVertexOutput out(mesh, &Hal->Cache, Hal, false);
    ASSERT_TRUE(Provider.BuildLayerMesh(mesh, &out, 0));
    EXPECT_EQ(out.GetStatus(), 3u);
    ASSERT_EQ(mesh->GetFillCount(), 2u);
    EXPECT_EQ(mesh->GetFill(0).pFill->GetType(), 4u);
    EXPECT_EQ(mesh->GetFill(1).pFill->GetType(), 8u);
    EXPECT_NE(mesh->GetFill(1).pFill->GetData().pTexture0, nullptr);
    EXPECT_EQ(mesh->GetFill(1).IndexStart, 3u);
    EXPECT_EQ(mesh->GetFill(1).VertexOffset, 36u);
    EXPECT_TRUE(mesh->UsesImageFills());
    // The vertex matrix (scale 2, not the view's 3) is the base: it acts first, then the fill's
    // own translation.
    EXPECT_EQ(mesh->GetFillMatrixBase().M[1][1], 2.0f);
    EXPECT_EQ(mesh->GetFillMatrix(1).M[0][0], 2.0f);
    EXPECT_EQ(mesh->GetFillMatrix(1).M[0][3], 1.0f);
    ASSERT_NE(mesh->pCacheItem, nullptr);
    ShapeVertex v;
    std::memcpy(&v, Hal->Cache.ItemVertices(mesh->pCacheItem) + 36 + 12, sizeof v);
    EXPECT_EQ(v.x, 11);
    EXPECT_EQ(Hal->Cache.ItemIndices(mesh->pCacheItem)[5], 2u);
    mesh->Release();
    EXPECT_EQ(Fills->GetFillCount(), 0u);
}

TEST_F(ComplexMeshTest, FillWithoutMergeRuleFailsTheMesh)
{
    Provider.FillCount = 3;
    ComplexMesh* mesh = NewMesh();
    ComplexMeshVertexOutput out(mesh, &Hal->Cache, Hal, false);
    EXPECT_FALSE(Provider.BuildLayerMesh(mesh, &out, 0));
    EXPECT_TRUE(mesh->Failed);
    EXPECT_EQ(mesh->pCacheItem, nullptr);
    // The records built before the failing one stay.
    ASSERT_EQ(mesh->GetFillCount(), 3u);
    EXPECT_NE(mesh->GetFill(1).pFill, nullptr);
    EXPECT_EQ(mesh->GetFill(2).pFill, nullptr);
    // A failed mesh counts as prepared: it is simply not drawn.
    EXPECT_TRUE(Hal->Cache.PrepareComplexMesh(mesh, Hal, false));
    mesh->Release();
}

TEST_F(ComplexMeshTest, BundleQueuesOneItemPerRunOfEqualMeshes)
{
    ComplexMesh* a = NewMesh();
    ComplexMesh* b = NewMesh();
    std::vector<std::unique_ptr<ComplexOwner>> owners;
    std::vector<std::unique_ptr<BundleEntry>> entries;
    for (ComplexMesh* m : {a, a, b}) {
        owners.push_back(std::make_unique<ComplexOwner>(m));
        entries.push_back(std::make_unique<BundleEntry>(SortKeys::Complex(&Provider, false), owners.back().get()));
    }
    BundleEntryRange pending;
    pending.pFirst = pending.pLast = entries[0].get();
    pending.Length = 1;
    for (size_t i = 1; i < entries.size(); ++i) {
        BundleEntryRange r;
        r.pFirst = r.pLast = entries[i].get();
        r.Length = 1;
        ASSERT_TRUE(pending.MergePattern(r, 0));
    }
    for (auto& e : entries) e->Update(nullptr, Renderer.get(), e.get());
    auto* bundle = static_cast<ComplexPrimitiveBundle*>(entries[0]->GetBundle());
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->GetRecordCount(), 3u);

    ASSERT_TRUE(Hal->BeginFrame());
    Viewport v;
    v.BufferWidth = v.Width = v.BufferHeight = v.Height = 8;
    Hal->BeginDisplay(0, v);
    Hal->Log.clear();
    DrawList list{entries[0].get(), entries[0].get()};
    Hal->Draw(list, Hal);
    Hal->EndDisplay();
    EXPECT_EQ(Hal->TakeLog(), "DrawComplexMeshes(2)\nDrawComplexMeshes(1)");
    EXPECT_EQ(Provider.Builds, 2); // each mesh built once
    EXPECT_EQ(a->pCacheItem->List, 1u);
    entries.clear();
    a->Release();
    b->Release();
}

TEST_F(ComplexMeshTest, MeshesWithImageFillsAreRefilledWhenImagesChange)
{
    struct Case {
        uint32_t fills;
        bool listed;
    } cases[] = {{1, false}, {2, true}};
    for (const Case& c : cases) {
        Provider.FillCount = c.fills;
        auto* mesh = new ComplexMesh(Renderer.get(), &Provider, Matrix2x4(), 0.0f, 0, 0, Fills.get());
        {
            ComplexMeshVertexOutput out(mesh, &Hal->Cache, Hal, false);
            ASSERT_TRUE(Provider.BuildLayerMesh(mesh, &out, 0));
        }
        EXPECT_EQ(mesh->IsOnImageUpdateList(), c.listed) << c.fills;
        if (c.listed) Renderer->AddToImageUpdateList(mesh); // listed once only
        EXPECT_EQ(Renderer->GetImageUpdateCount(), c.listed ? 1u : 0u) << c.fills;
        if (c.listed) {
            // The picture gets a new texture: a forced image update gives the mesh a fill on it.
            Texture* old = Provider.Picture.pTexture;
            ASSERT_EQ(mesh->GetFill(1).pFill->GetData().pTexture0, old);
            Provider.Picture.pTexture = nullptr;
            Renderer->EntryChanges(nullptr, nullptr, false);
            EXPECT_EQ(mesh->GetFill(1).pFill->GetData().pTexture0, old);
            Renderer->EntryChanges(nullptr, nullptr, true);
            EXPECT_NE(mesh->GetFill(1).pFill->GetData().pTexture0, old);
            EXPECT_EQ(mesh->GetFill(1).pFill->GetData().pTexture0, Provider.Picture.GetTexture(nullptr));
            old->Release();
        }
        mesh->Release();
        EXPECT_EQ(Renderer->GetImageUpdateCount(), 0u);
    }
}

// A mesh built again gets its data afresh in one item; whatever the builds answer, no item is
// left naming the mesh behind its back, through trims, cache clears (a lost device) and the
// mesh's release.
TEST_F(ComplexMeshTest, BuildingAgainLeavesNoItemBehind)
{
    enum Then { Release, Trim, Clear };
    constexpr int Done = MeshCache::Alloc_Done, Retry = MeshCache::Alloc_Retry, Failed = MeshCache::Alloc_Failed,
                  TooLarge = MeshCache::Alloc_TooLarge;
    struct Case {
        const char* name;
        int first, second;  // allocation results of the two builds
        bool clearBetween;  // the cache is emptied between them
        Then then;          // before the mesh goes
        uint32_t status;    // of the second build
        int items;          // items naming the mesh after it
        bool failed;
        bool pending = false; // the first item's fence pends at the second build
    } cases[] = {
        {"built twice", Done, Done, false, Release, 3, 1, false},
        {"built twice, then trimmed", Done, Done, false, Trim, 3, 1, false},
        {"built twice, then cleared", Done, Done, false, Clear, 3, 1, false},
        {"second build must wait", Done, Retry, false, Release, 0, 0, false},
        {"second build fails", Done, Failed, false, Trim, 1, 0, true},
        {"second build too large", Done, TooLarge, false, Clear, 2, 0, false},
        {"built again after a clear", Done, Done, true, Trim, 3, 1, false},
        {"failed, then built", Failed, Done, false, Release, 3, 1, false},
        // The first item is parked while the GPU may still read it.
        {"built twice while the first is read", Done, Done, false, Clear, 3, 1, false, true},
        {"built twice while the first is read, then trimmed", Done, Done, false, Trim, 3, 1, false, true},
    };
    RecordingMeshCache& cache = Hal->Cache;
    cache.ParkPending = true;
    auto* sync = new TestRenderSync();
    sync->BeginFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComplexMesh* mesh = NewMesh();
        const std::vector<const MeshBase*> live{mesh};
        cache.NextAllocResult = c.first;
        {
            ComplexMeshVertexOutput out(mesh, &cache, Hal, false);
            Provider.BuildLayerMesh(mesh, &out, 0);
        }
        if (CacheItem* first = mesh->pCacheItem) {
            cache.MoveToList(first, 2); // drawn this frame
            if (c.pending) {
                first->pFence = sync->InsertFence();
                first->pFence->AddRef();
            }
        }
        if (c.clearBetween) {
            cache.ClearCache();
            EXPECT_EQ(mesh->pCacheItem, nullptr);
        }
        cache.NextAllocResult = c.second;
        {
            ComplexMeshVertexOutput out(mesh, &cache, Hal, false);
            EXPECT_EQ(Provider.BuildLayerMesh(mesh, &out, 0), c.status == 3);
            EXPECT_EQ(out.GetStatus(), c.status);
        }
        cache.NextAllocResult = Done;
        EXPECT_EQ(CacheItemsNaming(cache, mesh), c.items);
        EXPECT_EQ(mesh->pCacheItem != nullptr, c.items == 1);
        EXPECT_EQ(mesh->Failed, c.failed);
        EXPECT_EQ(CacheItemLinkFaults(cache, live), "");
        EXPECT_EQ(cache.GetUseLists().Lists[5].pFirst != nullptr, c.pending);
        if (mesh->pCacheItem) {
            ShapeVertex v;
            std::memcpy(&v, cache.ItemVertices(mesh->pCacheItem) + 36 + 12, sizeof v);
            EXPECT_EQ(v.x, 11);
        }
        if (c.then == Trim) {
            if (mesh->pCacheItem) cache.MoveToList(mesh->pCacheItem, 2);
            sync->PassAll();
            cache.EndFrame();
            cache.EndFrame();
        } else if (c.then == Clear) {
            cache.ClearCache();
        }
        if (c.then != Release) {
            EXPECT_EQ(mesh->pCacheItem, nullptr);
            EXPECT_EQ(CacheItemLinkFaults(cache, live), "");
        }
        mesh->Release();
        EXPECT_EQ(CacheItemsNaming(cache, mesh), 0);
        EXPECT_EQ(CacheItemLinkFaults(cache, {}), "");
        // An item left naming the released mesh would be evicted here.
        cache.ClearCache();
        EXPECT_EQ(cache.VertexSpace.FreeSize(), cache.Vertices.size() / 16);
    }
    sync->Release();
}
