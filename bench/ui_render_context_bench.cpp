// The render context's frame publication: capture plus the render thread's next-capture of a
// 10,000-node tree (a root with 100 containers of 99 children) with 1 % of the nodes changed per
// frame, next to a memcpy of every node's data, which is what copying the whole tree each frame
// would cost at the least. And the matrix pool: creating and releasing pooled matrices against
// new and delete of records of the same size.
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/render/core/MatrixPool.h"
#include "ui/render/core/RenderNotify.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/core/TreeRoot.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

constexpr int Groups = 100;
constexpr int PerGroup = 99;

struct KernelScope {
    KernelScope() { System::Init(SysAllocMalloc::GetSystemSingleton()); }
    ~KernelScope() { System::Destroy(); }
};

struct Tree {
    explicit Tree(ContextImpl* context)
    {
        Root = TreeRoot::Create(context);
        for (int g = 0; g < Groups; ++g) {
            TreeContainer* group = TreeContainer::Create(context);
            Root->Add(group);
            Nodes.push_back(group);
            for (int i = 0; i < PerGroup; ++i) {
                TreeContainer* leaf = TreeContainer::Create(context);
                group->Add(leaf);
                Nodes.push_back(leaf);
            }
        }
    }
    ~Tree()
    {
        for (TreeNode* n : Nodes) n->Release();
        Root->Release();
    }
    TreeRoot* Root;
    std::vector<TreeNode*> Nodes;
};

// state.range(0): changed nodes per 10,000 (100 = 1 %). The changes are made outside the timing.
void CaptureAndNextCapture(benchmark::State& state)
{
    KernelScope kernel;
    {
        ContextImpl context(GlobalHeap);
        ContextImpl::RenderNotify notify;
        Tree tree(&context);
        context.Capture();
        context.NextCapture(&notify);
        std::mt19937 random(7);
        const size_t changes = (tree.Nodes.size() + 1) * size_t(state.range(0)) / 10000;
        float x = 0;
        for (auto _ : state) {
            if (changes) {
                state.PauseTiming();
                for (size_t i = 0; i < changes; ++i)
                    tree.Nodes[random() % tree.Nodes.size()]->SetMatrix(Matrix2x4::Translation(x += 1, 0));
                state.ResumeTiming();
            }
            context.Capture();
            notify.EndFrame();
            context.NextCapture(&notify);
        }
        state.counters["nodes"] = double(tree.Nodes.size() + 1);
        context.Shutdown(true);
    }
}

void MemcpyEveryNode(benchmark::State& state)
{
    const size_t count = size_t(Groups) * (PerGroup + 1) + 1;
    const size_t bytes = count * sizeof(TreeContainer::NodeData);
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["nodes"] = double(count);
}

// Creation and release over a live set of 4096 handles, one replaced per step, with a colour
// transform added to every eighth (a re-layout). state.range(0): 0 replaces a random handle (the
// compactor's worst case: every page keeps some live entries), 1 the oldest (pages die whole).
void MatrixPoolChurn(benchmark::State& state)
{
    KernelScope kernel;
    {
        auto* pool = new MatrixPoolImpl::MatrixPool(GlobalHeap);
        std::vector<HMatrix> live(4096);
        std::mt19937 random(3);
        Cxform cx;
        cx.Mul[0] = 0.5f;
        uint64_t step = 0;
        for (auto _ : state) {
            HMatrix& h = live[state.range(0) ? step & 4095 : random() & 4095];
            h = pool->CreateMatrix(Matrix2x4::Translation(float(step), 0), 0);
            if ((step & 7) == 7) h.SetCxform(cx);
            ++step;
        }
        live.clear();
        pool->Release();
    }
}

struct Record {
    float Matrix[8];
    float Cx[8];
};

void NewDeleteChurn(benchmark::State& state)
{
    std::vector<std::unique_ptr<Record>> live(4096);
    std::mt19937 random(3);
    uint64_t step = 0;
    for (auto _ : state) {
        auto& r = live[state.range(0) ? step & 4095 : random() & 4095];
        r = std::make_unique<Record>();
        r->Matrix[3] = float(step);
        if ((step & 7) == 7) r->Cx[0] = 0.5f;
        ++step;
        benchmark::DoNotOptimize(r.get());
    }
}

} // namespace

BENCHMARK(CaptureAndNextCapture)->Arg(100)->Arg(0);
BENCHMARK(MemcpyEveryNode);
BENCHMARK(MatrixPoolChurn)->Arg(0)->Arg(1);
BENCHMARK(NewDeleteChurn)->Arg(0)->Arg(1);

BENCHMARK_MAIN();
