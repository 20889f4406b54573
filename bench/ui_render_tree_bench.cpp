// The tree cache and the 2D renderer on the recording back end: Display of a static tree of 10,000
// shapes (no node should be visited), of the same tree with 1 % of its shapes moving each frame,
// and building the whole tree cache again for the same tree.
#include "tests/ui/render/core/RecordingBackEnd.h"

#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/core/RTHandle.h"
#include "ui/render/core/TreeCacheNode.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/core/TreeRoot.h"
#include "ui/render/core/TreeShape.h"
#include "ui/render/shapes/MeshKeyManager.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Vantorium::Render;

namespace {

struct KernelScope {
    KernelScope() { Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton()); }
    ~KernelScope() { Vantorium::System::Destroy(); }
};

class KeyedProvider : public MeshProvider_KeySupport {
public:
    bool BuildLayerMesh(MeshBase* mesh, VertexOutput* out, uint32_t flags) override
    {
        return Pattern.BuildLayerMesh(mesh, out, flags);
    }
    void GetShapeBounds(RectF* out) override { *out = RectF{0, 0, 200, 200}; }
    uint32_t LayerFillCount(uint32_t, uint32_t) override { return 1; }
    PatternProvider Pattern{4, 6};
};

// 100 containers of 100 shapes each, spread over a 1000 x 1000 pixel area seen through a
// 1024 x 768 viewport.
struct TreeScene {
    TreeScene()
    {
        Hal = new RecordingHAL();
        Hal->Quiet = true;
        Hal->Initialize(HALInitParams{});
        Renderer = new Renderer2DImpl(Hal);
        Context = new ContextImpl(Vantorium::GlobalHeap);
        Provider = new KeyedProvider();
        Root = TreeRoot::Create(Context);
        Viewport v;
        v.BufferWidth = v.Width = 1024;
        v.BufferHeight = v.Height = 768;
        Root->SetViewport(v);
        for (int c = 0; c < 100; ++c) {
            TreeContainer* box = TreeContainer::Create(Context);
            box->SetMatrix(Matrix2x4::Translation(float(c % 10) * 2000, float(c / 10) * 2000));
            Root->Add(box);
            Containers.push_back(box);
            for (int s = 0; s < 100; ++s) {
                TreeShape* shape = TreeShape::Create(Context);
                shape->SetMeshProvider(Provider);
                shape->SetMatrix(Matrix2x4::Translation(float(s % 10) * 200, float(s / 10) * 200));
                box->Add(shape);
                Shapes.push_back(shape);
            }
        }
        Handle = RTHandle(Root);
        Frame();
    }
    ~TreeScene()
    {
        for (TreeShape* s : Shapes) s->Release();
        for (TreeContainer* c : Containers) c->Release();
        Root->Release();
        Handle = RTHandle();
        delete Renderer;
        Provider->Release();
        delete Context;
        Hal->Release();
    }
    void Frame()
    {
        Context->Capture();
        Renderer->BeginFrame();
        if (Handle.NextCapture(Renderer)) Renderer->Display(Handle.GetRenderEntry());
        Renderer->EndFrame();
    }
    // Every cache node goes; the next Display builds the whole cache again.
    void DropCache()
    {
        for (TreeShape* s : Shapes) Renderer->EntryDestroy(s);
        for (TreeContainer* c : Containers) Renderer->EntryDestroy(c);
        Renderer->EntryDestroy(Root);
    }
    uint64_t Updates() const
    {
        auto* root = static_cast<TreeCacheRoot*>(TreeCacheNode::Of(Root));
        return root ? root->EntriesUpdated : 0;
    }

    KernelScope Kernel;
    RecordingHAL* Hal;
    Renderer2DImpl* Renderer;
    ContextImpl* Context;
    KeyedProvider* Provider;
    TreeRoot* Root;
    RTHandle Handle;
    std::vector<TreeContainer*> Containers;
    std::vector<TreeShape*> Shapes;
};

void BM_DisplayStaticTree(benchmark::State& state)
{
    TreeScene scene;
    const uint64_t before = scene.Updates();
    for (auto _ : state) scene.Frame();
    state.counters["entries_updated"] = double(scene.Updates() - before);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.Shapes.size()));
}
BENCHMARK(BM_DisplayStaticTree)->Unit(benchmark::kMicrosecond);

void BM_DisplayOnePercentMoving(benchmark::State& state)
{
    TreeScene scene;
    float x = 0;
    for (auto _ : state) {
        x += 20;
        for (size_t i = 0; i < scene.Shapes.size(); i += 100)
            scene.Shapes[i]->SetMatrix(Matrix2x4::Translation(x, float(i % 7) * 20));
        scene.Frame();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.Shapes.size()));
}
BENCHMARK(BM_DisplayOnePercentMoving)->Unit(benchmark::kMicrosecond);

void BM_RebuildTreeCache(benchmark::State& state)
{
    TreeScene scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene.DropCache();
        state.ResumeTiming();
        scene.Frame();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.Shapes.size()));
}
BENCHMARK(BM_RebuildTreeCache)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
