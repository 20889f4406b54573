#include "tests/ui/kernel/KernelTestSupport.h"
#include "tests/ui/render/core/CacheItemLinks.h"
#include "tests/ui/render/core/RecordingBackEnd.h"

using namespace Vantorium::Render;

namespace {

class Node : public MeshStagingNode {
public:
    void OnStagingEvicted() override
    {
        MeshStagingNode::OnStagingEvicted();
        ++Evicted;
    }
    int Evicted = 0;
};

class MeshCacheTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        MeshCacheParams p;
        p.StagingSize = 1024;
        Cache = new RecordingMeshCache(&Log, p);
    }
    void TearDown() override
    {
        delete Cache;
        KernelTest::TearDown();
    }
    Mesh* NewMesh(MeshProvider* provider = nullptr)
    {
        return new Mesh(nullptr, provider, Matrix2x4(), 0.0f, 0, 0);
    }
    std::vector<std::string> Log;
    RecordingMeshCache* Cache = nullptr;
};

} // namespace

TEST_F(MeshCacheTest, StagingRing)
{
    Node a, b, c, d;
    EXPECT_FALSE(Cache->AllocStaging(&a, 513)); // half the buffer plus one
    ASSERT_TRUE(Cache->AllocStaging(&a, 512));
    EXPECT_EQ(a.VertexOffset, 0u);
    ASSERT_TRUE(Cache->AllocStaging(&b, 512)); // ends exactly at the buffer end
    EXPECT_EQ(b.VertexOffset, 512u);
    ASSERT_TRUE(Cache->AllocStaging(&c, 256)); // the oldest goes
    EXPECT_EQ(a.Evicted, 1);
    EXPECT_EQ(a.StagingSize, 0u);
    EXPECT_EQ(c.VertexOffset, 0u);
    EXPECT_EQ(Cache->GetOldestStaged(), &b);

    // A pinned oldest node is moved down by the free space and becomes the newest: first behind
    // c (to 256), then, c evicted, down to 0, after which d fits behind it.
    std::memset(Cache->GetStagingData() + 512, 0x5A, 512);
    Cache->Pin(&b);
    EXPECT_EQ(Cache->GetPinnedBytes(), 512u);
    ASSERT_TRUE(Cache->AllocStaging(&d, 300));
    EXPECT_EQ(b.Evicted, 0);
    EXPECT_EQ(c.Evicted, 1);
    EXPECT_EQ(b.VertexOffset, 0u);
    EXPECT_EQ(Cache->GetStagingData()[0], 0x5A);
    EXPECT_EQ(Cache->GetStagingData()[511], 0x5A);
    EXPECT_EQ(d.VertexOffset, 512u);
    EXPECT_EQ(Cache->GetNewestStaged(), &d);
    Cache->Unpin(&b);
    EXPECT_EQ(Cache->GetPinnedBytes(), 0u);
    Cache->ClearStaging();
    EXPECT_EQ(b.Evicted, 1);
    EXPECT_EQ(d.Evicted, 1);
}

TEST_F(MeshCacheTest, EveryNodePinnedAndNoRoomFails)
{
    Node a, b, c;
    ASSERT_TRUE(Cache->AllocStaging(&a, 512));
    ASSERT_TRUE(Cache->AllocStaging(&b, 512));
    Cache->Pin(&a);
    Cache->Pin(&b);
    EXPECT_FALSE(Cache->AllocStaging(&c, 16));
    EXPECT_EQ(a.Evicted + b.Evicted, 0);
    Cache->Unpin(&a);
    Cache->Unpin(&b);
    Cache->ClearStaging();
}

TEST_F(MeshCacheTest, BatchTableGrowsAtTheEighthInsert)
{
    std::vector<Mesh*> meshes;
    for (int i = 0; i < 8; ++i) {
        meshes.push_back(NewMesh());
        MeshBase* m = meshes.back();
        CacheItem* item = Cache->CreateItem(CacheItem::Kind_Batch, &Cache->GetUseLists(), &m, 1, 0, 64, 1, 1);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Cache->GetBatchTableCapacity(), i < 7 ? 8u : 16u) << i;
        EXPECT_EQ(Cache->FindBatchItem(&m, 1, MeshSetHash(&m, 1)), item);
    }
    EXPECT_EQ(Cache->GetUseLists().Lists[0].Bytes, 8u * 64);
    MeshBase* pair[2] = {meshes[0], meshes[1]};
    EXPECT_EQ(Cache->FindBatchItem(pair, 2, MeshSetHash(pair, 2)), nullptr);
    for (Mesh* m : meshes) m->Release(); // each mesh takes its item with it
    EXPECT_EQ(Cache->GetBatchTableSize(), 0u);
    EXPECT_EQ(Cache->GetUseLists().Lists[0].Bytes, 0u);
}

TEST_F(MeshCacheTest, UseListsRotateAndReportStatus)
{
    Mesh* m = NewMesh();
    MeshBase* mb = m;
    UseListSet& set = Cache->GetUseLists();
    CacheItem* items[6];
    for (uint32_t l = 0; l < 6; ++l) {
        items[l] = Cache->CreateItem(CacheItem::Kind_Batch, &set, &mb, 1, 0, 16 * (l + 1), 1, 1);
        Cache->MoveToList(items[l], l);
    }
    const uint32_t expected[6] = {0, 4, 3, 2, 1, 0};
    for (uint32_t l = 0; l < 6; ++l) EXPECT_EQ(Cache->GetMeshUseStatus(items[l]), expected[l]) << l;
    EXPECT_EQ(m->GetUseStatus(), 4u);
    Cache->RotateUseLists(&set);
    EXPECT_EQ(items[2]->List, 3u);
    EXPECT_EQ(items[3]->List, 4u);
    EXPECT_EQ(items[4]->List, 4u);
    EXPECT_EQ(items[1]->List, 1u);
    EXPECT_EQ(items[5]->List, 5u);
    EXPECT_EQ(set.Lists[2].Bytes, 0u);
    EXPECT_EQ(set.Lists[3].Bytes, 48u);
    EXPECT_EQ(set.Lists[4].Bytes, 64u + 80u);
    EXPECT_EQ(set.Lists[4].pFirst, items[4]); // older items stay in front
    m->Release();
    for (const UseList& l : set.Lists) EXPECT_EQ(l.pFirst, nullptr);
}

TEST_F(MeshCacheTest, VertexOutputStatusPerAllocationResult)
{
    struct Case {
        int allocResult;
        uint32_t status;
        bool accepted;
    } cases[] = {{MeshCache::Alloc_Done, 1, true},     {MeshCache::Alloc_Retry, 3, false},
                 {MeshCache::Alloc_Failed, 5, false},  {MeshCache::Alloc_TooLarge, 7, false},
                 {9, 6, false}};
    PatternProvider provider(4, 6);
    for (const Case& c : cases) {
        Cache->NextAllocResult = c.allocResult;
        Mesh* m = NewMesh(&provider);
        // No batch format: the mesh goes straight to an item of its own.
        MeshVertexOutput out(Cache, m, &ShapeVertexFormat, &ShapeVertexFormat, nullptr, false);
        EXPECT_EQ(provider.BuildLayerMesh(m, &out, 0), c.accepted) << c.allocResult;
        EXPECT_EQ(out.GetStatus(), c.status) << c.allocResult;
        if (c.status == 1) {
            ASSERT_EQ(m->CacheItems.GetSize(), 1u);
            const CacheItem* item = m->CacheItems[0];
            EXPECT_EQ(item->List, 2u);
            const uint16_t* ix = Cache->ItemIndices(item);
            EXPECT_EQ(ix[5], 1u);
            ShapeVertex v;
            std::memcpy(&v, Cache->ItemVertices(item) + 3 * sizeof(ShapeVertex), sizeof v);
            EXPECT_EQ(v.x, 3);
            EXPECT_EQ(v.Color, 0xFF0000FFu + 3);
        }
        m->Release();
    }
}

TEST_F(MeshCacheTest, SmallMeshesStageAndOverflowFails)
{
    Cache->NextAllocResult = MeshCache::Alloc_Done;
    RecordingFormats formats;
    PatternProvider small(4, 6), huge(100, 30);
    Mesh* m = NewMesh(&small);
    MeshVertexOutput out(Cache, m, nullptr, &ShapeVertexFormat, &formats.Batch, false);
    EXPECT_TRUE(small.BuildLayerMesh(m, &out, 0));
    EXPECT_EQ(out.GetStatus(), 0u);
    EXPECT_EQ(m->StagingSize, 64u); // 4 x 12 + 6 x 2 = 60, raised to 64
    EXPECT_EQ(m->IndexOffset, m->VertexOffset + 48);
    uint16_t ix[6];
    std::memcpy(ix, Cache->GetStagingData() + m->IndexOffset, sizeof ix);
    EXPECT_EQ(ix[4], 0u);
    EXPECT_EQ(ix[5], 1u);

    Mesh* big = NewMesh(&huge); // 1,260 bytes: over half the 1 KiB staging buffer
    MeshVertexOutput bigOut(Cache, big, nullptr, &ShapeVertexFormat, &formats.Batch, false);
    EXPECT_FALSE(huge.BuildLayerMesh(big, &bigOut, 0));
    EXPECT_EQ(bigOut.GetStatus(), 2u);
    big->Release();
    m->Release();
    EXPECT_EQ(Cache->GetOldestStaged(), nullptr);
}

TEST_F(MeshCacheTest, EvictionOverAList)
{
    std::vector<Mesh*> meshes;
    UseListSet& set = Cache->GetUseLists();
    auto make = [&](uint64_t vertexBytes, uint32_t list) {
        meshes.push_back(NewMesh());
        MeshBase* m = meshes.back();
        CacheItem* item;
        void* v;
        uint16_t* ix;
        EXPECT_EQ(Cache->AllocCacheItem(&item, &v, &ix, CacheItem::Kind_Batch, &m, 1, vertexBytes, 1, 3, false, nullptr),
                  MeshCache::Alloc_Done);
        Cache->MoveToList(item, list);
        return item;
    };
    // Items of 16 units each are freed back into one range of the whole space.
    for (int i = 0; i < 4; ++i) make(240, 4);
    EXPECT_FALSE(Cache->EvictFromListAbove(&set, 4, ~uint64_t(0), set.Lists[4].Bytes, nullptr));
    EXPECT_EQ(Cache->Evictions, 0);
    EXPECT_TRUE(Cache->EvictFromList(&set, 4, 1, nullptr));
    EXPECT_EQ(Cache->Evictions, 1);
    EXPECT_FALSE(Cache->EvictFromList(&set, 4, ~uint64_t(0), nullptr)); // nothing frees that much
    EXPECT_EQ(set.Lists[4].pFirst, nullptr);
    EXPECT_EQ(Cache->Evictions, 4);

    // Emptying the cache waits for the fences of parked items first.
    auto* sync = new TestRenderSync();
    sync->BeginFrame();
    CacheItem* parked = make(64, 5);
    parked->pFence = sync->InsertFence();
    parked->pFence->AddRef();
    make(64, 2);
    Cache->EvictAll(&set, nullptr);
    EXPECT_EQ(sync->Waits, 1);
    for (const UseList& l : set.Lists) EXPECT_EQ(l.pFirst, nullptr);
    EXPECT_EQ(Cache->VertexSpace.FreeSize(), Cache->Vertices.size() / 16);
    for (Mesh* m : meshes) m->Release();
    sync->Release();
}

// Items of plain meshes and of batches stay linked both ways whatever comes first: a mesh written
// again, a trim of unused items, a cleared cache (a lost device) or either mesh's release. No item
// outlives a mesh it names, and no GPU space is left behind.
TEST_F(MeshCacheTest, ItemsOfPlainMeshesAndBatchesStayLinked)
{
    enum Kind { Direct, Pair, Repeating };
    enum Event { WriteAgain, Trim, Clear, ReleaseFirst, ReleaseSecond };
    const char* kinds[] = {"written directly", "batch of two", "batch repeating a mesh"};
    const char* events[] = {"written again", "trimmed", "cleared", "first mesh released", "second mesh released"};
    RecordingFormats formats;
    for (Kind k : {Direct, Pair, Repeating})
        for (Event e : {WriteAgain, Trim, Clear, ReleaseFirst, ReleaseSecond}) {
            SCOPED_TRACE(std::string(kinds[k]) + ", " + events[e]);
            PatternProvider provider(4, 6);
            Mesh* a = NewMesh(&provider);
            Mesh* b = NewMesh(&provider);
            std::vector<const MeshBase*> live{a, b};
            auto writeDirectly = [&](Mesh* m) {
                MeshVertexOutput out(Cache, m, &ShapeVertexFormat, &ShapeVertexFormat, nullptr, false);
                EXPECT_TRUE(provider.BuildLayerMesh(m, &out, 0));
                EXPECT_EQ(out.GetStatus(), 1u);
            };
            MeshBatch batch;
            CacheItem* item;
            if (k == Direct) {
                writeDirectly(a);
                ASSERT_EQ(a->CacheItems.GetSize(), 1u);
                item = a->CacheItems[0];
            } else {
                for (Mesh* m : {a, b}) {
                    MeshVertexOutput out(Cache, m, nullptr, &ShapeVertexFormat, &formats.Batch, false);
                    ASSERT_TRUE(provider.BuildLayerMesh(m, &out, 0));
                }
                MeshBase* meshes[3] = {a, k == Repeating ? a : b, b};
                batch.BatchType = MeshBatch::Merged;
                batch.pFormat = &formats.Batch;
                batch.MeshCount = k == Repeating ? 3 : 2;
                ASSERT_TRUE(Cache->PrepareBatch(&batch, meshes, false));
                item = batch.pItem;
                ASSERT_NE(item, nullptr);
            }
            Cache->MoveToList(item, 2);
            EXPECT_EQ(CacheItemLinkFaults(*Cache, live), "");

            auto release = [&](Mesh*& m) {
                live.erase(std::find(live.begin(), live.end(), m));
                m->Release();
                m = nullptr;
            };
            switch (e) {
            case WriteAgain: writeDirectly(a); break;
            case Trim:
                Cache->EndFrame();
                Cache->EndFrame();
                EXPECT_EQ(CacheItemsNaming(*Cache, a), 0);
                break;
            case Clear: Cache->ClearCache(); break;
            case ReleaseFirst: release(a); break;
            case ReleaseSecond: release(b); break;
            }
            EXPECT_EQ(CacheItemLinkFaults(*Cache, live), "");
            if (e != WriteAgain && k != Direct) EXPECT_EQ(batch.pItem, nullptr); // its item went
            if (a) release(a);
            if (b) release(b);
            EXPECT_EQ(CacheItemLinkFaults(*Cache, {}), "");
            EXPECT_EQ(batch.pItem, nullptr);
            for (const UseList& l : Cache->GetUseLists().Lists) EXPECT_EQ(l.pFirst, nullptr);
            EXPECT_EQ(Cache->VertexSpace.FreeSize(), Cache->Vertices.size() / 16);
            EXPECT_EQ(Cache->GetOldestStaged(), nullptr);
        }
}

// A cache that parks items the GPU may still read: an item left by its mesh, trimmed or evicted by
// a cleared cache (a lost device) while its fence pends waits dead in list 5, naming no mesh, and
// is freed once, when the fence passes or the cache is emptied.
TEST_F(MeshCacheTest, ParkedItemsWaitForTheirFence)
{
    enum Event { ReleaseMesh, Trim, Clear };
    enum Then { FencePasses, Emptied, Nothing };
    struct Case {
        const char* name;
        bool batch;
        Event event;
        Then then;
    } cases[] = {
        {"direct item left by its mesh, fence passes", false, ReleaseMesh, FencePasses},
        {"direct item trimmed, cache emptied", false, Trim, Emptied},
        {"direct item in a cleared cache", false, Clear, Nothing},
        {"batch left by a mesh, cache emptied", true, ReleaseMesh, Emptied},
        {"batch trimmed, fence passes", true, Trim, FencePasses},
        {"batch in a cleared cache", true, Clear, Nothing},
    };
    Cache->ParkPending = true;
    RecordingFormats formats;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* sync = new TestRenderSync();
        sync->BeginFrame();
        PatternProvider provider(4, 6);
        Mesh* a = NewMesh(&provider);
        Mesh* b = NewMesh(&provider);
        std::vector<const MeshBase*> live{a, b};
        MeshBatch batch;
        CacheItem* item;
        if (!c.batch) {
            MeshVertexOutput out(Cache, a, &ShapeVertexFormat, &ShapeVertexFormat, nullptr, false);
            ASSERT_TRUE(provider.BuildLayerMesh(a, &out, 0));
            item = a->CacheItems[0];
        } else {
            for (Mesh* m : {a, b}) {
                MeshVertexOutput out(Cache, m, nullptr, &ShapeVertexFormat, &formats.Batch, false);
                ASSERT_TRUE(provider.BuildLayerMesh(m, &out, 0));
            }
            MeshBase* meshes[2] = {a, b};
            batch.BatchType = MeshBatch::Merged;
            batch.pFormat = &formats.Batch;
            batch.MeshCount = 2;
            ASSERT_TRUE(Cache->PrepareBatch(&batch, meshes, false));
            item = batch.pItem;
        }
        Cache->MoveToList(item, 2);
        item->pFence = sync->InsertFence();
        item->pFence->AddRef();

        switch (c.event) {
        case ReleaseMesh:
            live.erase(live.begin());
            a->Release();
            a = nullptr;
            break;
        case Trim:
            Cache->EndFrame();
            Cache->EndFrame();
            break;
        case Clear: Cache->ClearCache(); break;
        }
        const UseList& parked = Cache->GetUseLists().Lists[5];
        if (c.event == Clear) {
            EXPECT_EQ(sync->Waits, 1);
            EXPECT_EQ(parked.pFirst, nullptr);
        } else {
            ASSERT_EQ(parked.pFirst, item);
            EXPECT_EQ(parked.pLast, item);
            EXPECT_EQ(item->ItemKind, CacheItem::Kind_Dead);
            EXPECT_EQ(Cache->GetMeshUseStatus(item), 0u);
            EXPECT_EQ(parked.Bytes, item->AllocSize);
            // A dead item cannot be drawn back into use.
            Cache->MoveToList(item, 1);
            EXPECT_EQ(item->List, 5u);
        }
        EXPECT_EQ(batch.pItem, nullptr);
        EXPECT_EQ(CacheItemLinkFaults(*Cache, live), "");
        for (const MeshBase* m : live) EXPECT_EQ(CacheItemsNaming(*Cache, m), 0);

        if (c.then == FencePasses) {
            Cache->EndFrame(); // still pending: stays
            EXPECT_EQ(parked.pFirst, item);
            sync->PassAll();
            Cache->EndFrame();
        } else if (c.then == Emptied) {
            Cache->ClearCache();
        }
        EXPECT_EQ(parked.pFirst, nullptr);
        EXPECT_EQ(parked.Bytes, 0u);
        EXPECT_EQ(Cache->VertexSpace.FreeSize(), Cache->Vertices.size() / 16);
        if (a) a->Release();
        b->Release();
        EXPECT_EQ(CacheItemLinkFaults(*Cache, {}), "");
        for (const UseList& l : Cache->GetUseLists().Lists) EXPECT_EQ(l.pFirst, nullptr);
        sync->Release();
    }
}
