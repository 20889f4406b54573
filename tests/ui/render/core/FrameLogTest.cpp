#include "tests/ui/kernel/KernelTestSupport.h"
#include "tests/ui/render/core/RecordingBackEnd.h"

#include "ui/render/core/Bundle.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/image/FilterSet.h"

#include <memory>

using namespace Vantorium::Render;

namespace {

class ShapeOwner : public BundleEntryOwner {
public:
    explicit ShapeOwner(Mesh* mesh) : pMesh(mesh) {}
    uint32_t GetDepth() const override { return 1; }
    MeshBase* GetMesh() override { return pMesh; }
    Mesh* pMesh;
};

class FrameLogTest : public KernelTest {
protected:
    void TearDown() override
    {
        Entries.clear();
        Owners.clear();
        for (Mesh* m : Meshes) m->Release();
        KernelTest::TearDown();
    }
    BundleEntry* Add(const SortKey& key)
    {
        Meshes.push_back(new Mesh(nullptr, &Provider, Matrix2x4(), 0.0f, 0, 0));
        Owners.push_back(std::make_unique<ShapeOwner>(Meshes.back()));
        Entries.push_back(std::make_unique<BundleEntry>(key, Owners.back().get()));
        if (Entries.size() > 1) Entries[Entries.size() - 2]->pNext = Entries.back().get();
        return Entries.back().get();
    }

    PatternProvider Provider{4, 6};
    std::vector<Mesh*> Meshes;
    std::vector<std::unique_ptr<ShapeOwner>> Owners;
    std::vector<std::unique_ptr<BundleEntry>> Entries;
};

} // namespace

// One frame: a shape, a mask with its content, a masked shape, a blend-mode bracket and a filter
// block, drawn through bundles and the queue; the back end sees every call in order.
TEST_F(FrameLogTest, OneFrameInOrder)
{
    auto* hal = new RecordingHAL();
    ASSERT_TRUE(hal->Initialize(HALInitParams{}));
    auto* held = new Renderer2DImpl(hal);
    Renderer2DImpl& renderer = *held;
    std::vector<PrimitiveFill*> fills;
    for (uint32_t i = 0; i < 5; ++i) {
        PrimitiveFillData d;
        d.Type = 2;
        d.Color = 0xFF000000u + i;
        d.pFormat = &ShapeVertexFormat;
        fills.push_back(new PrimitiveFill(d));
    }
    auto* filters = new FilterSet();
    BundleEntry* shapes[5];
    shapes[0] = Add(SortKeys::ShapeLayer(fills[0], false));
    Add(SortKeys::Mask(0));
    shapes[1] = Add(SortKeys::ShapeLayer(fills[1], false));
    Add(SortKeys::Mask(1));
    shapes[2] = Add(SortKeys::ShapeLayer(fills[2], false));
    Add(SortKeys::Mask(2));
    Add(SortKeys::BlendStart(3));
    shapes[3] = Add(SortKeys::ShapeLayer(fills[3], false));
    Add(SortKeys::BlendEnd());
    BundleEntry* filterStart = Add(SortKeys::FilterStart(filters));
    shapes[4] = Add(SortKeys::ShapeLayer(fills[4], false));
    Add(SortKeys::FilterEnd());
    for (auto& e : Entries) e->Update(nullptr, &renderer, e.get());
    const char* names[] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; ++i)
        hal->SetName(static_cast<PrimitiveBundle*>(shapes[i]->GetBundle())->GetPrimitive(), names[i]);
    hal->SetName(static_cast<FilterBundle*>(filterStart->GetBundle())->GetPrimitive(), "F");

    ASSERT_TRUE(hal->BeginFrame());
    Viewport v;
    v.BufferWidth = v.Width = 320;
    v.BufferHeight = v.Height = 200;
    hal->BeginDisplay(0xFF000000, v);
    DrawList list{Entries.front().get(), Entries.back().get()};
    hal->Draw(list, hal);
    hal->EndDisplay();
    hal->EndFrame();
    EXPECT_EQ(hal->TakeLog(), "raster(0)\n"
                              "blend(0,0,0)\n"
                              "updateViewport(0,0,320,200 view 0,0,320,200)\n"
                              "clear(0,0,320,200 FF000000)\n"
                              "DrawPrimitive(A: 0x1)\n"
                              "PushMask_BeginSubmit\n"
                              "DrawPrimitive(B: 0x1)\n"
                              "EndMaskSubmit\n"
                              "DrawPrimitive(C: 0x1)\n"
                              "PopMask\n"
                              "blend(3,0,0)\n"
                              "DrawPrimitive(D: 0x1)\n"
                              "blend(1,0,0)\n"
                              "PushFilters(F)\n"
                              "DrawPrimitive(E: 0x1)\n"
                              "drawFilter(F)");
    EXPECT_EQ(hal->GetState() & (HAL::HS_InFrame | HAL::HS_InScene | HAL::HS_InDisplay | HAL::HS_InFilter), 0u);
    EXPECT_EQ(hal->GetFilterDepth(), 0u);
    EXPECT_EQ(list.pHead, nullptr);

    Entries.clear(); // the bundles go with their entries
    for (PrimitiveFill* f : fills) f->Release();
    filters->Release();
    delete held;
    hal->Release();
}
