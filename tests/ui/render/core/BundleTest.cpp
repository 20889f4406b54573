#include "tests/ui/kernel/KernelTestSupport.h"
#include "tests/ui/render/core/RecordingBackEnd.h"

#include "ui/render/core/Bundle.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/core/Primitive.h"
#include "ui/render/image/FilterSet.h"

#include <memory>

using namespace Vantorium::Render;

namespace {

class Owner : public BundleEntryOwner {
public:
    Owner(uint32_t depth, Mesh* mesh) : Depth(depth), pMesh(mesh) {}
    uint32_t GetDepth() const override { return Depth; }
    MeshBase* GetMesh() override { return pMesh; }
    uint32_t Depth;
    Mesh* pMesh;
};

class BundleTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        Hal = new RecordingHAL();
        ASSERT_TRUE(Hal->Initialize(HALInitParams{}));
        Renderer = std::make_unique<Renderer2DImpl>(Hal);
        for (uint32_t i = 0; i < 12; ++i) {
            PrimitiveFillData d;
            d.Type = 2;
            d.Color = i;
            d.pFormat = &ShapeVertexFormat;
            Fills.push_back(new PrimitiveFill(d));
        }
    }
    void TearDown() override
    {
        Chains.clear();
        Owners.clear();
        for (Mesh* m : Meshes) m->Release();
        for (PrimitiveFill* f : Fills) f->Release();
        Renderer.reset();
        Hal->Release();
        KernelTest::TearDown();
    }
    // A chain of entries with the given keys, owned by nodes at the given depth; answers its range.
    BundleEntryRange Chain(const std::vector<SortKey>& keys, uint32_t depth)
    {
        auto& chain = Chains.emplace_back();
        BundleEntry* prev = nullptr;
        for (const SortKey& k : keys) {
            Meshes.push_back(new Mesh(nullptr, nullptr, Matrix2x4(), 0.0f, 0, 0));
            Owners.push_back(std::make_unique<Owner>(depth, Meshes.back()));
            chain.push_back(std::make_unique<BundleEntry>(k, Owners.back().get()));
            if (prev) prev->pNext = chain.back().get();
            prev = chain.back().get();
        }
        BundleEntryRange r;
        r.pFirst = chain.front().get();
        r.pLast = chain.back().get();
        r.Length = uint32_t(chain.size());
        return r;
    }
    SortKey Fill(int i) { return SortKeys::ShapeLayer(Fills[size_t(i)], false); }
    void UpdateAll()
    {
        for (auto& chain : Chains)
            for (auto& e : chain) e->Update(nullptr, Renderer.get(), e.get());
    }

    RecordingHAL* Hal = nullptr;
    std::unique_ptr<Renderer2DImpl> Renderer;
    std::vector<PrimitiveFill*> Fills;
    std::vector<Mesh*> Meshes;
    std::vector<std::unique_ptr<Owner>> Owners;
    std::vector<std::vector<std::unique_ptr<BundleEntry>>> Chains;
};

} // namespace

TEST_F(BundleTest, SiblingsWithOneFillShareAPrimitive)
{
    BundleEntryRange a = Chain({Fill(0)}, 2);
    BundleEntryRange b = Chain({Fill(0)}, 2);
    ASSERT_TRUE(a.MergePattern(b, -1));
    EXPECT_EQ(a.pFirst->pNextPattern, nullptr); // a test only
    ASSERT_TRUE(a.MergePattern(b, 1));
    EXPECT_EQ(a.pFirst->pNextPattern, b.pFirst);
    EXPECT_EQ(a.pFirst->PatternDepth, 1);
    UpdateAll();
    auto* bundle = static_cast<PrimitiveBundle*>(a.pFirst->GetBundle());
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(b.pFirst->GetBundle(), bundle);
    EXPECT_EQ(bundle->GetEntryCount(), 2u);
    Primitive* p = bundle->GetPrimitive();
    ASSERT_EQ(p->GetMeshCount(), 2u);
    EXPECT_EQ(p->GetMesh(0), Meshes[0]);
    EXPECT_EQ(p->GetMesh(1), Meshes[1]);
    EXPECT_EQ(bundle->pPatternHead, a.pFirst);

    // Cutting below the merging container leaves the link; cutting at the nodes' own depth drops
    // it, and the next update resynchronises both bundles.
    a.CutPatterns(1);
    EXPECT_EQ(a.pFirst->pNextPattern, b.pFirst);
    a.CutPatterns(2);
    EXPECT_EQ(a.pFirst->pNextPattern, nullptr);
    EXPECT_TRUE(bundle->NeedsUpdate);
    UpdateAll();
    EXPECT_EQ(bundle->GetEntryCount(), 1u);
    EXPECT_EQ(p->GetMeshCount(), 1u);
    ASSERT_NE(b.pFirst->GetBundle(), nullptr);
    EXPECT_NE(b.pFirst->GetBundle(), bundle);
}

TEST_F(BundleTest, MergeRules)
{
    const SortKey maskChain[] = {SortKeys::Mask(0), Fill(1), SortKeys::Mask(1), Fill(2), SortKeys::Mask(2)};
    std::vector<SortKey> masked(std::begin(maskChain), std::end(maskChain));
    std::vector<SortKey> otherInside = masked;
    otherInside[1] = Fill(3);
    std::vector<SortKey> sixOpen, sevenOpen;
    for (uint32_t i = 0; i < 6; ++i) sixOpen.push_back(SortKeys::BlendStart(3));
    sevenOpen = sixOpen;
    sevenOpen.push_back(SortKeys::BlendStart(3));
    struct Case {
        const char* what;
        std::vector<SortKey> mine, theirs;
        bool merges;
    } cases[] = {
        {"identical mask chains", masked, masked, true},
        {"other content inside the mask", masked, otherInside, false},
        {"six nested ranges", sixOpen, sixOpen, true},
        {"seven nested ranges", sevenOpen, sevenOpen, false},
        {"longer sibling", {Fill(0)}, {Fill(0), Fill(0)}, false},
        {"empty sibling", {Fill(0)}, {}, true},
        {"unrelated key", {Fill(0)}, {Fill(1)}, false},
        {"blend bracket", {SortKeys::BlendStart(3), Fill(0), SortKeys::BlendEnd()},
         {SortKeys::BlendStart(3), Fill(0), SortKeys::BlendEnd()}, true},
    };
    for (const Case& c : cases) {
        BundleEntryRange mine = Chain(c.mine, 3);
        BundleEntryRange theirs;
        if (!c.theirs.empty()) theirs = Chain(c.theirs, 3);
        EXPECT_EQ(mine.MergePattern(theirs, -1), c.merges) << c.what;
        EXPECT_EQ(mine.MergePattern(theirs, 2), c.merges) << c.what;
    }
}

TEST_F(BundleTest, TailsForEightPositions)
{
    std::vector<SortKey> keys;
    for (int i = 0; i < 10; ++i) keys.push_back(Fill(i));
    BundleEntryRange a = Chain(keys, 2);
    BundleEntryRange b = Chain(keys, 2);
    BundleEntryRange c = Chain(keys, 2);
    ASSERT_TRUE(a.MergePattern(b, 1));
    EXPECT_EQ(a.TailCount, 8u);
    ASSERT_TRUE(a.MergePattern(c, 1));
    // Every position links all three chains, with or without a recorded tail.
    for (size_t k = 0; k < 10; ++k) {
        EXPECT_EQ(Chains[0][k]->pNextPattern, Chains[1][k].get()) << k;
        EXPECT_EQ(Chains[1][k]->pNextPattern, Chains[2][k].get()) << k;
    }
    EXPECT_EQ(a.Tails[7], Chains[2][7].get());
    UpdateAll();
    EXPECT_EQ(Chains[0][9]->GetBundle()->GetEntryCount(), 3u);
}

TEST_F(BundleTest, FilterBundleKnowsWhetherItHoldsDirectContent)
{
    auto* set = new FilterSet();
    struct Case {
        std::vector<SortKey> chain;
        uint32_t flag;
    } cases[] = {
        {{SortKeys::FilterStart(set), Fill(0), SortKeys::FilterEnd()}, 1},
        {{SortKeys::FilterStart(set), SortKeys::FilterStart(set), Fill(0), SortKeys::FilterEnd(), SortKeys::FilterEnd()},
         0},
        {{SortKeys::FilterStart(set), SortKeys::FilterEnd(), Fill(0)}, 0},
    };
    for (const Case& c : cases) {
        BundleEntryRange r = Chain(c.chain, 1);
        r.pFirst->Update(nullptr, Renderer.get(), r.pFirst);
        auto* bundle = static_cast<FilterBundle*>(r.pFirst->GetBundle());
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->GetPrimitive()->GetContentFlag(), c.flag);
        EXPECT_EQ(bundle->GetPrimitive()->GetFilters(), set);
    }
    set->Release();
}

TEST_F(BundleTest, KeysCompareByKindAndData)
{
    EXPECT_EQ(Fill(0), Fill(0));
    EXPECT_FALSE(Fill(0) == SortKeys::ShapeLayer(Fills[0], true));
    EXPECT_FALSE(SortKeys::Mask(1) == SortKeys::Mask(2));
    EXPECT_EQ(SortKeys::Mask(1).GetType(), SortKeys::Mask(2).GetType());
    EXPECT_EQ(SortKeys::Mask(3).GetImpl(), nullptr);
    {
        SortKey k = Fill(4);
        SortKey copy = k;
        EXPECT_EQ(Fills[4]->GetRefCount(), 3);
    }
    EXPECT_EQ(Fills[4]->GetRefCount(), 1);
    auto* data = new UserDataState::Data();
    EXPECT_TRUE(SortKeys::IsSameUserData(data, data));
    data->Flag = 1;
    EXPECT_FALSE(SortKeys::IsSameUserData(data, data));
    data->Release();
}
