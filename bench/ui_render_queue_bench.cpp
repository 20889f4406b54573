// The UI renderer's queue path on the recording back end: whole frames of shapes through bundles,
// primitives and batch preparation; raw queue throughput; vertex conversion and index copies next
// to memcpy of the same bytes; the address-range allocator next to a std::multimap best fit.
#include "tests/ui/render/core/RecordingBackEnd.h"

#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/render/core/Bundle.h"
#include "ui/render/core/Renderer2DImpl.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

using namespace Vantorium::Render;

namespace {

struct KernelScope {
    KernelScope() { Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton()); }
    ~KernelScope() { Vantorium::System::Destroy(); }
};

class ShapeOwner : public BundleEntryOwner {
public:
    explicit ShapeOwner(Mesh* mesh) : pMesh(mesh) {}
    uint32_t GetDepth() const override { return 2; }
    MeshBase* GetMesh() override { return pMesh; }
    Mesh* pMesh;
};

// 1,000 sibling shapes of one fill, merged into one pattern and drawn by one bundle.
struct ShapeFrame {
    explicit ShapeFrame(bool identical) : Provider(12, 18)
    {
        Hal = new RecordingHAL();
        Hal->Quiet = true;
        Hal->Initialize(HALInitParams{});
        Renderer = std::make_unique<Renderer2DImpl>(Hal);
        PrimitiveFillData d;
        d.Type = 2;
        d.pFormat = &ShapeVertexFormat;
        Fill = new PrimitiveFill(d);
        for (int i = 0; i < 1000; ++i) {
            if (identical ? Meshes.empty() : true)
                Meshes.push_back(new Mesh(nullptr, &Provider, Matrix2x4(), 0.0f, 0, 0));
            Owners.push_back(std::make_unique<ShapeOwner>(Meshes.back()));
            Entries.push_back(std::make_unique<BundleEntry>(SortKeys::ShapeLayer(Fill, false), Owners.back().get()));
        }
        BundleEntryRange pending;
        pending.pFirst = pending.pLast = Entries[0].get();
        pending.Length = 1;
        for (size_t i = 1; i < Entries.size(); ++i) {
            BundleEntryRange sibling;
            sibling.pFirst = sibling.pLast = Entries[i].get();
            sibling.Length = 1;
            pending.MergePattern(sibling, 1);
        }
        for (auto& e : Entries) e->Update(nullptr, Renderer.get(), e.get());
    }
    ~ShapeFrame()
    {
        Entries.clear();
        for (Mesh* m : Meshes) m->Release();
        Fill->Release();
        Renderer.reset();
        Hal->Release();
    }
    void Draw()
    {
        Hal->BeginFrame();
        Viewport v;
        v.BufferWidth = v.Width = 640;
        v.BufferHeight = v.Height = 480;
        Hal->BeginDisplay(0, v);
        DrawList list{Entries[0].get(), Entries[0].get()};
        Hal->Draw(list, Hal);
        Hal->EndDisplay();
        Hal->EndFrame();
        Hal->Log.clear();
    }
    Primitive* GetPrimitive() const { return static_cast<PrimitiveBundle*>(Entries[0]->GetBundle())->GetPrimitive(); }

    PatternProvider Provider;
    RecordingHAL* Hal;
    std::unique_ptr<Vantorium::Render::Renderer2DImpl> Renderer;
    PrimitiveFill* Fill;
    std::vector<Mesh*> Meshes;
    std::vector<std::unique_ptr<ShapeOwner>> Owners;
    std::vector<std::unique_ptr<BundleEntry>> Entries;
};

void FrameOfShapes(benchmark::State& state)
{
    KernelScope kernel;
    const bool identical = state.range(0) != 0;
    const bool rebuild = state.range(1) != 0;
    ShapeFrame frame(identical);
    frame.Draw();
    uint64_t draws = 0, frames = 0;
    for (auto _ : state) {
        if (rebuild) {
            // Every batch changes: the whole primitive is split and prepared again.
            Primitive* p = frame.GetPrimitive();
            for (uint32_t i = 0; i < p->GetMeshCount(); i += 50) p->SetMesh(i, p->GetMesh(i));
        }
        const uint64_t before = frame.Hal->DrawCalls;
        frame.Draw();
        draws += frame.Hal->DrawCalls - before;
        ++frames;
    }
    state.counters["draw_calls"] = double(draws) / double(frames ? frames : 1);
    state.SetItemsProcessed(int64_t(frames) * 1000);
}
BENCHMARK(FrameOfShapes)->ArgNames({"identical", "rebuild"})->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1});

class CountingItem : public RenderQueueItem::Interface {
public:
    int Prepare(RenderQueueItem&, RenderQueueProcessor&, bool) override
    {
        ++Prepared;
        return 0;
    }
    void EmitToHAL(RenderQueueItem&, RenderQueueProcessor&) override { ++Emitted; }
    uint64_t Prepared = 0, Emitted = 0;
};

void QueueThroughput(benchmark::State& state)
{
    KernelScope kernel;
    auto* hal = new RecordingHAL();
    hal->Quiet = true;
    hal->Initialize(HALInitParams{});
    hal->Cache.Defer = uint32_t(state.range(0));
    CountingItem item;
    for (auto _ : state) {
        hal->BeginFrame();
        Viewport v;
        v.BufferWidth = v.Width = v.BufferHeight = v.Height = 64;
        hal->BeginDisplay(0, v);
        if (hal->Cache.Defer) hal->Cache.MapBuffers();
        for (uintptr_t i = 0; i < 10000; ++i) hal->AddQueueItem(RenderQueueItem{&item, i});
        hal->EndDisplay();
        hal->EndFrame();
        hal->Log.clear();
    }
    if (item.Emitted != item.Prepared) state.SkipWithError("items lost");
    state.SetItemsProcessed(int64_t(item.Emitted));
    hal->Release();
}
BENCHMARK(QueueThroughput)->ArgName("deferred")->Arg(0)->Arg(1);

void ConvertShapeVertices(benchmark::State& state)
{
    const uint32_t n = 4096;
    std::vector<ShapeVertex> src(n);
    for (uint32_t i = 0; i < n; ++i) src[i] = {int16_t(i), int16_t(i * 3), 0xFF00FF00u ^ i, {1, 2}, {0, 0}};
    RecordingFormats formats;
    std::vector<uint8_t> dst(size_t(n) * formats.Batch.Size);
    for (auto _ : state) {
        ConvertVertices(ShapeVertexFormat, src.data(), formats.Batch, dst.data(), n, 7);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.size()));
}
BENCHMARK(ConvertShapeVertices);

void MemcpyVertexBytes(benchmark::State& state)
{
    RecordingFormats formats;
    std::vector<uint8_t> src(size_t(4096) * formats.Batch.Size, 1), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.size()));
}
BENCHMARK(MemcpyVertexBytes);

void CopyIndexBlock(benchmark::State& state)
{
    std::vector<uint16_t> src(6144 + 8), dst(6144 + 8);
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint16_t(i);
    const size_t skew = size_t(state.range(0)); // 0: equal alignment; 1: different
    for (auto _ : state) {
        CopyIndices(dst.data(), src.data() + skew, 6144, 100);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 6144 * 2);
}
BENCHMARK(CopyIndexBlock)->ArgName("skew")->Arg(0)->Arg(1);

void MemcpyIndexBytes(benchmark::State& state)
{
    std::vector<uint16_t> src(6144, 3), dst(6144);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), 6144 * 2);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 6144 * 2);
}
BENCHMARK(MemcpyIndexBytes);

// The same random mix of allocations and frees through both allocators.
struct Mix {
    std::vector<std::pair<bool, uint64_t>> Steps; // {alloc?, size or live index}
    explicit Mix(size_t n)
    {
        std::mt19937_64 rng(99);
        size_t live = 0;
        for (size_t i = 0; i < n; ++i) {
            if (live == 0 || rng() % 5 < 3) {
                Steps.push_back({true, 1 + rng() % 256});
                ++live;
            } else {
                Steps.push_back({false, rng()});
                --live;
            }
        }
    }
};

template <typename Alloc> void RunMix(benchmark::State& state, Alloc& alloc)
{
    static const Mix mix(20000);
    std::vector<std::pair<uint64_t, uint64_t>> live;
    live.reserve(mix.Steps.size());
    for (auto _ : state) {
        for (auto [isAlloc, v] : mix.Steps) {
            if (isAlloc) {
                const uint64_t at = alloc.Alloc(v);
                if (at != ~uint64_t(0)) live.push_back({at, v});
            } else if (!live.empty()) {
                const size_t i = v % live.size();
                alloc.Free(live[i].first, live[i].second);
                live[i] = live.back();
                live.pop_back();
            }
        }
        for (auto [at, n] : live) alloc.Free(at, n);
        live.clear();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(mix.Steps.size()));
}

void RangeAllocatorMix(benchmark::State& state)
{
    KernelScope kernel;
    AddressRangeAllocator a;
    a.Free(0, uint64_t(1) << 24);
    RunMix(state, a);
}
BENCHMARK(RangeAllocatorMix);

// Best fit over a size-ordered std::multimap with a start-ordered std::map for merging.
class MultimapBestFit {
public:
    MultimapBestFit() { Insert(0, uint64_t(1) << 24); }
    uint64_t Alloc(uint64_t n)
    {
        auto it = BySize.lower_bound(n);
        if (it == BySize.end()) return ~uint64_t(0);
        const uint64_t start = it->second, size = it->first;
        BySize.erase(it);
        ByStart.erase(start);
        if (size > n) Insert(start + n, size - n);
        return start;
    }
    void Free(uint64_t start, uint64_t n)
    {
        auto right = ByStart.find(start + n);
        if (right != ByStart.end()) {
            n += right->second;
            Erase(right->first, right->second);
        }
        auto left = ByStart.lower_bound(start);
        if (left != ByStart.begin()) {
            --left;
            if (left->first + left->second == start) {
                start = left->first;
                n += left->second;
                Erase(left->first, left->second);
            }
        }
        Insert(start, n);
    }

private:
    void Insert(uint64_t start, uint64_t n)
    {
        ByStart[start] = n;
        BySize.emplace(n, start);
    }
    void Erase(uint64_t start, uint64_t n)
    {
        ByStart.erase(start);
        auto range = BySize.equal_range(n);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == start) {
                BySize.erase(it);
                break;
            }
    }
    std::map<uint64_t, uint64_t> ByStart;
    std::multimap<uint64_t, uint64_t> BySize;
};

void MultimapMix(benchmark::State& state)
{
    MultimapBestFit a;
    RunMix(state, a);
}
BENCHMARK(MultimapMix);

} // namespace

BENCHMARK_MAIN();
