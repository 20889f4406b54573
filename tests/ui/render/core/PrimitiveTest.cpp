#include "tests/ui/kernel/KernelTestSupport.h"
#include "tests/ui/render/core/RecordingBackEnd.h"

#include "ui/render/core/Primitive.h"

#include <memory>

using namespace Vantorium::Render;

namespace {

class PrimitiveTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        Start(MeshCacheParams{});
    }
    void TearDown() override
    {
        Reset();
        KernelTest::TearDown();
    }
    void Start(const MeshCacheParams& params)
    {
        Hal = new RecordingHAL(params);
        ASSERT_TRUE(Hal->Initialize(HALInitParams{}));
        PrimitiveFillData d;
        d.Type = 4;
        d.pFormat = &ShapeVertexFormat;
        Fill = new PrimitiveFill(d);
        Prim = new Primitive(Hal, Fill);
        Hal->SetName(Prim, "P");
    }
    void Reset()
    {
        if (Prim) Prim->Release();
        for (Mesh* m : Meshes) m->Release();
        Meshes.clear();
        if (Fill) Fill->Release();
        if (Hal) Hal->Release();
        Prim = nullptr, Fill = nullptr, Hal = nullptr;
        Providers.clear();
    }
    Mesh* NewMesh(uint32_t vertices = 4, uint32_t indices = 6)
    {
        Providers.push_back(std::make_unique<PatternProvider>(vertices, indices));
        Meshes.push_back(new Mesh(nullptr, Providers.back().get(), Matrix2x4(), 0.0f, 0, 0));
        return Meshes.back();
    }
    void Append(Mesh* m, int copies = 1)
    {
        for (int i = 0; i < copies; ++i) Prim->Insert(Prim->GetMeshCount(), m, HMatrix());
    }
    // "type x count @ start" per batch.
    std::string Batches()
    {
        Prim->UpdateStartIndices();
        std::string s;
        for (MeshBatch* b = Prim->GetFirstBatch(); b; b = b->pNext)
            s += (s.empty() ? "" : " ") + std::to_string(b->BatchType) + "x" + std::to_string(b->MeshCount) + "@" +
                 std::to_string(b->StartIndex);
        return s;
    }
    // Draws the primitive in one display and answers what was drawn.
    std::string Draw()
    {
        EXPECT_TRUE(Hal->BeginFrame());
        Viewport v;
        v.BufferWidth = v.Width = v.BufferHeight = v.Height = 64;
        Hal->BeginDisplay(0, v);
        Hal->Log.clear();
        Hal->AddQueueItem(RenderQueueItem{Prim, 0});
        std::string drawn;
        for (const std::string& e : Hal->Log)
            if (e.rfind("DrawPrimitive", 0) == 0) drawn += (drawn.empty() ? "" : " | ") + e;
        Hal->EndDisplay();
        Hal->EndFrame();
        return drawn;
    }

    RecordingHAL* Hal = nullptr;
    PrimitiveFill* Fill = nullptr;
    Primitive* Prim = nullptr;
    std::vector<Mesh*> Meshes;
    std::vector<std::unique_ptr<PatternProvider>> Providers;
};

} // namespace

TEST_F(PrimitiveTest, MatricesPerMeshFollowTheFillType)
{
    const std::pair<uint32_t, uint8_t> cases[] = {{1, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 3}, {10, 3}, {11, 1}, {12, 1}};
    for (auto [type, expected] : cases) {
        PrimitiveFillData d;
        d.Type = type;
        auto* fill = new PrimitiveFill(d);
        auto* p = new Primitive(Hal, fill);
        EXPECT_EQ(p->GetMatricesPerMesh(), expected) << type;
        p->Release();
        fill->Release();
    }
}

TEST_F(PrimitiveTest, InsertionAndRemoval)
{
    Mesh* a = NewMesh();
    Mesh* b = NewMesh();
    Prim->Insert(0, a, HMatrix());
    EXPECT_EQ(Batches(), "3x1@0");
    Append(a, 4);
    EXPECT_EQ(Batches(), "3x5@0"); // the changed last batch takes what is appended
    EXPECT_EQ(Draw(), "DrawPrimitive(P: 2x5)");
    EXPECT_EQ(Batches(), "2x5@0");

    struct Step {
        const char* what;
        uint32_t insertAt;
        bool sameMesh;
        const char* batches;
    } steps[] = {
        {"same mesh inside an instanced batch", 2, true, "2x6@0"},
        {"other mesh inside it", 3, false, "3x7@0"},
    };
    for (const Step& s : steps) {
        Prim->Insert(s.insertAt, s.sameMesh ? a : b, HMatrix());
        EXPECT_EQ(Batches(), s.batches) << s.what;
    }
    EXPECT_EQ(Draw(), "DrawPrimitive(P: 1x7)");
}

TEST_F(PrimitiveTest, InstancedGrowthStopsAtTheLimit)
{
    Mesh* a = NewMesh();
    Append(a, 5);
    Draw();
    EXPECT_EQ(Batches(), "2x5@0");
    for (int n = 6; n <= 24; ++n) {
        Prim->Insert(1, a, HMatrix());
        ASSERT_EQ(Batches(), "2x" + std::to_string(n) + "@0");
    }
    Prim->Insert(1, a, HMatrix());
    EXPECT_EQ(Batches(), "3x25@0");
}

TEST_F(PrimitiveTest, RemovalFreesOrShrinksBatches)
{
    Mesh* a = NewMesh();
    Mesh* b = NewMesh();
    Mesh* c = NewMesh(300, 30); // 4800 batch vertex bytes: three fit a batch
    Append(a, 6);
    Append(b);
    Append(c, 1);
    Append(b);
    Append(c, 1);
    Append(b);
    Append(c, 1);
    Append(c, 1);
    Draw();
    const std::string prepared = Batches();
    EXPECT_EQ(prepared, "2x6@0 1x6@6 0x1@12");

    struct Case {
        uint32_t at, count;
        const char* batches;
    } cases[] = {
        {12, 1, "2x6@0 1x6@6"},       // exactly one batch: freed
        {7, 2, "2x6@0 3x4@6"},        // part of a merged batch: changed
        {0, 2, "2x4@0 3x4@4"},        // part of an instanced batch: stays instanced
        {2, 4, "2x2@0 3x2@2"},        // across two batches: each shrinks by its part
        {0, 2, "3x2@0"},              // the whole instanced batch goes; start indices follow
    };
    for (const Case& c2 : cases) {
        Prim->Remove(c2.at, c2.count);
        EXPECT_EQ(Batches(), c2.batches) << c2.at << "+" << c2.count;
    }
    EXPECT_EQ(Prim->GetMeshCount(), 2u);
}

TEST_F(PrimitiveTest, SplitCases)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> runs; // {mesh number, copies}; mesh 9 is large, 8 very large
        bool noBatchFormat, noInstancing;
        const char* drawn;
    } cases[] = {
        {"30 copies", {{0, 30}}, false, false, "2x24 2x6"},
        {"4 copies then others", {{0, 4}, {1, 1}, {2, 1}, {3, 1}}, false, false, "1x7"},
        {"a lone mesh", {{0, 1}}, false, false, "0x1"},
        {"no batch format, no instancing", {{0, 1}, {1, 1}, {2, 1}}, true, true, "0x1 0x1 0x1"},
        {"24 distinct meshes and more", {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {10, 1},
                                         {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 1},
                                         {19, 1}, {20, 1}, {21, 1}, {22, 1}, {23, 1}, {24, 1}, {25, 1}, {26, 1}},
         false, false, "1x24 0x1"},
        {"vertex bytes", {{9, 1}, {1, 1}, {9, 1}, {2, 1}, {9, 1}, {3, 1}, {9, 1}}, false, false, "1x6 0x1"},
        {"indices", {{8, 1}, {1, 1}, {8, 1}, {2, 1}}, false, false, "1x2 1x2"},
    };
    for (const Case& c : cases) {
        Reset();
        Start(MeshCacheParams{});
        Hal->NoBatchFormat = c.noBatchFormat;
        Hal->NoInstancing = c.noInstancing;
        std::map<int, Mesh*> made;
        for (auto [id, copies] : c.runs) {
            if (!made.count(id)) made[id] = id == 9 ? NewMesh(300, 30) : id == 8 ? NewMesh(100, 3100) : NewMesh();
            Append(made[id], copies);
        }
        const std::string drawn = Draw();
        EXPECT_EQ(drawn, std::string("DrawPrimitive(P: ") + c.drawn + ")") << c.what;
        if (c.noBatchFormat) {
            for (MeshBatch* b = Prim->GetFirstBatch(); b; b = b->pNext) EXPECT_TRUE(b->Fallback) << c.what;
        }
    }
}

TEST_F(PrimitiveTest, MeshesAddedAfterADrawMergeIntoTheBatchBefore)
{
    // The new meshes' batch merges whole and then joins the one drawn before; the merge frees it,
    // so nothing of it may be read afterwards (a fault the sanitizer catches).
    Reset();
    Start(MeshCacheParams{});
    for (int i = 0; i < 3; ++i) Append(NewMesh());
    EXPECT_EQ(Draw(), "DrawPrimitive(P: 1x3)");
    for (int round = 0; round < 3; ++round) {
        Append(NewMesh());
        Append(NewMesh());
        const std::string expected = "DrawPrimitive(P: 1x" + std::to_string(5 + 2 * round) + ")";
        EXPECT_EQ(Draw(), expected) << round;
    }
}

TEST_F(PrimitiveTest, FailedGenerationGivesAFailedBatch)
{
    Reset();
    MeshCacheParams p;
    p.DirectWriteLimit = 16; // every mesh is written to an item of its own
    Start(p);
    Hal->Cache.NextAllocResult = MeshCache::Alloc_Failed;
    Append(NewMesh());
    EXPECT_EQ(Draw(), "DrawPrimitive(P: 4x1)");
    EXPECT_EQ(Hal->Cache.PrepareCalls, 0);
}

TEST_F(PrimitiveTest, MeshOverABatchLimitIsDrawnAlone)
{
    Reset();
    MeshCacheParams p;
    p.BatchVertexByteLimit = 100; // a 10-vertex mesh is 160 batch bytes
    Start(p);
    Mesh* big = NewMesh(10, 6);
    Append(NewMesh());
    Append(big);
    Append(NewMesh());
    Append(big);
    EXPECT_EQ(Draw(), "DrawPrimitive(P: 0x1 0x1 0x1 0x1)");
    int fallback = 0;
    for (MeshBatch* b = Prim->GetFirstBatch(); b; b = b->pNext) fallback += b->Fallback;
    EXPECT_EQ(fallback, 2);
}

TEST_F(PrimitiveTest, PartialEmissionDrawsNoBatchTwice)
{
    Append(NewMesh(), 30);
    Append(NewMesh(), 30);
    // The second PrepareBatch fails once: the first batch is drawn at once, the rest after the
    // retry, and none of them again.
    Hal->Cache.FailAtCall = 2;
    EXPECT_EQ(Draw(), "DrawPrimitive(P: 2x24) | DrawPrimitive(P: 2x6 2x24 2x6)");
    ASSERT_EQ(Hal->DrawnBatches.size(), 4u);
    for (auto [batch, times] : Hal->DrawnBatches) EXPECT_EQ(times, 1);
}

TEST_F(PrimitiveTest, ACacheWithRoomForOneBatchAtATimeStillDrawsEverything)
{
    for (int i = 0; i < 5; ++i) Append(NewMesh(), 24);
    Hal->Cache.FailEveryOther = true;
    const std::string drawn = Draw();
    EXPECT_EQ(drawn, "DrawPrimitive(P: 2x24) | DrawPrimitive(P: 2x24) | DrawPrimitive(P: 2x24) | "
                     "DrawPrimitive(P: 2x24) | DrawPrimitive(P: 2x24)");
    for (MeshBatch* b = Prim->GetFirstBatch(); b; b = b->pNext) EXPECT_NE(b->BatchType, uint32_t(MeshBatch::Failed));
    for (auto [batch, times] : Hal->DrawnBatches) EXPECT_EQ(times, 1);
}
