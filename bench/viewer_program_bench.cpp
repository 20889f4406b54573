// The viewer program's hot paths.
// Heap: the SDK's own allocation pattern, recorded once while the viewer loads a file (import,
// preparation, clearing) - a 1M-polygon OBJ grid (argument 0), an OBJ of 5,000 small objects
// (argument 1) and the sample scene the build makes (argument 2, a version-7 file) - replayed
// against the viewer's heap and against the C library's malloc. Recording keeps the SDK on the C library's allocator, so the
// replay compares the two on exactly the same calls.
// Loading: the sample scene loaded and prepared by a viewport (no window), each run from the file
// (its import alone is measured by the native export benchmark).
// Frames: frames per second of the program's window showing a 100k-triangle scene (argument 0) or
// the sample scene playing its take (argument 1) with vertical sync off (needs an X display: run
// under xvfb-run; llvmpipe draws).
#include "platform/PlatformFileSystem.h"
#include "sdk/core/QelMemory.h"
#include "viewer/OrvantaApp.h"
#include "viewer/Viewport.h"
#include "viewer/memory/GeneralHeap.h"
#include "viewer/render/Renderer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// An OBJ grid of n x n quads in the y = 0 plane, side 2000.
std::string WriteGrid(const std::string& folder, int n)
{
    const std::string path = folder + "/grid" + std::to_string(n) + ".obj";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return std::string();
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) std::fprintf(file, "v %g 0 %g\n", -1000.0 + 2000.0 * x / n, -1000.0 + 2000.0 * z / n);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const int a = z * (n + 1) + x + 1;
            std::fprintf(file, "f %d %d %d %d\n", a, a + n + 1, a + n + 2, a + 1);
        }
    std::fclose(file);
    return path;
}

// An OBJ file of n separate objects, each a quad of its own: many small meshes and nodes.
std::string WriteObjects(const std::string& folder, int n)
{
    const std::string path = folder + "/objects" + std::to_string(n) + ".obj";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return std::string();
    for (int i = 0; i < n; ++i) {
        const double x = (i % 100) * 20.0 - 1000.0, z = (i / 100) * 20.0 - 1000.0;
        std::fprintf(file, "o Part%d\nv %g 0 %g\nv %g 0 %g\nv %g 0 %g\nv %g 0 %g\nf -4 -3 -2 -1\n", i, x, z, x + 10, z,
                     x + 10, z + 10, x, z + 10);
    }
    std::fclose(file);
    return path;
}

std::string ScratchFolder()
{
    static std::string folder;
    if (folder.empty()) Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "orv-bench-", folder);
    return folder;
}

// ---- The recorded allocation trace ----

struct TraceOp {
    enum Kind : uint32_t { Malloc, Calloc, Realloc, Free } kind;
    uint32_t slot;
    uint64_t size;
};

struct Trace {
    std::vector<TraceOp> ops;
    std::unordered_map<void*, uint32_t> live;
    uint32_t slots = 0;
    bool recording = false;
};

Trace& TheTrace()
{
    static Trace trace;
    return trace;
}

void* RecordMalloc(size_t size)
{
    void* p = QelDefaultMalloc(size);
    Trace& t = TheTrace();
    if (p && t.recording) {
        t.live[p] = t.slots;
        t.ops.push_back({TraceOp::Malloc, t.slots++, size});
    }
    return p;
}

void* RecordCalloc(size_t count, size_t size)
{
    void* p = QelDefaultCalloc(count, size);
    Trace& t = TheTrace();
    if (p && t.recording) {
        t.live[p] = t.slots;
        t.ops.push_back({TraceOp::Calloc, t.slots++, uint64_t(count) * size});
    }
    return p;
}

void* RecordRealloc(void* block, size_t size)
{
    Trace& t = TheTrace();
    uint32_t slot = UINT32_MAX;
    if (block && t.recording) {
        auto it = t.live.find(block);
        if (it != t.live.end()) {
            slot = it->second;
            t.live.erase(it);
        }
    }
    void* p = QelDefaultRealloc(block, size);
    if (t.recording && p) {
        if (!block || slot != UINT32_MAX) {
            if (slot == UINT32_MAX) slot = t.slots++;
            t.live[p] = slot;
            t.ops.push_back({block ? TraceOp::Realloc : TraceOp::Malloc, slot, size});
        }
    }
    return p;
}

void RecordFree(void* block)
{
    Trace& t = TheTrace();
    if (block && t.recording) {
        auto it = t.live.find(block);
        if (it != t.live.end()) {
            t.ops.push_back({TraceOp::Free, it->second, 0});
            t.live.erase(it);
        }
    }
    QelDefaultFree(block);
}

// Records what the viewer's load of a file asks of the SDK's allocator (once per file).
const Trace& RecordLoad(const std::string& file)
{
    static std::unordered_map<std::string, Trace> traces;
    Trace& t = traces[file];
    if (!t.ops.empty()) return t;
    TheTrace() = Trace();
    QelSetMallocHandler(&RecordMalloc);
    QelSetCallocHandler(&RecordCalloc);
    QelSetReallocHandler(&RecordRealloc);
    QelSetFreeHandler(&RecordFree);
    TheTrace().recording = true;
    {
        Tessarin::Viewport viewport;
        viewport.Load(file.c_str());
        viewport.Clear();
    }
    TheTrace().recording = false;
    QelSetMallocHandler(QelGetDefaultMallocHandler());
    QelSetCallocHandler(QelGetDefaultCallocHandler());
    QelSetReallocHandler(QelGetDefaultReallocHandler());
    QelSetFreeHandler(QelGetDefaultFreeHandler());
    t.ops = std::move(TheTrace().ops);
    t.slots = TheTrace().slots;
    TheTrace() = Trace();
    return t;
}

// The sample scene the build makes; empty when this build has none.
std::string SampleScene()
{
#ifdef ORV_SAMPLE_SCENE
    return ORV_SAMPLE_SCENE;
#else
    return std::string();
#endif
}

// The loads: a 1M-polygon grid (few large arrays), 5,000 small objects, the sample scene.
const Trace& LoadTrace(int which)
{
    static const std::string grid = WriteGrid(ScratchFolder(), 1000);
    static const std::string objects = WriteObjects(ScratchFolder(), 5000);
    return RecordLoad(which == 0 ? grid : which == 1 ? objects : SampleScene());
}

template <typename Allocator> void Replay(const Trace& trace, Allocator& a, std::vector<void*>& slots)
{
    slots.assign(trace.slots, nullptr);
    for (const TraceOp& op : trace.ops) {
        switch (op.kind) {
        case TraceOp::Malloc:
            slots[op.slot] = a.Malloc(op.size);
            break;
        case TraceOp::Calloc:
            slots[op.slot] = a.Calloc(1, op.size);
            break;
        case TraceOp::Realloc:
            slots[op.slot] = a.Realloc(slots[op.slot], op.size);
            break;
        case TraceOp::Free:
            a.Free(slots[op.slot]);
            slots[op.slot] = nullptr;
            break;
        }
    }
    for (void*& p : slots) {
        a.Free(p);
        p = nullptr;
    }
}

struct HeapAllocator {
    Tessarin::GeneralHeap heap;
    void* Malloc(size_t n) { return heap.Allocate(n); }
    void* Calloc(size_t c, size_t n) { return heap.AllocateZeroed(c, n); }
    void* Realloc(void* p, size_t n) { return heap.Reallocate(p, n); }
    void Free(void* p) { heap.Release(p); }
};

struct LibcAllocator {
    void* Malloc(size_t n) { return std::malloc(n); }
    void* Calloc(size_t c, size_t n) { return std::calloc(c, n); }
    void* Realloc(void* p, size_t n) { return std::realloc(p, n); }
    void Free(void* p) { std::free(p); }
};

void SetTraceCounters(benchmark::State& state, const Trace& trace)
{
    state.counters["ops"] = double(trace.ops.size());
    state.counters["ops/s"] = benchmark::Counter(double(trace.ops.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// A new heap per load: every page is fresh from the system.
void BM_SdkLoadPattern_NewViewerHeap(benchmark::State& state)
{
    const Trace& trace = LoadTrace(int(state.range(0)));
    std::vector<void*> slots;
    for (auto _ : state) {
        HeapAllocator allocator;
        Replay(trace, allocator, slots);
        state.counters["peak MiB"] = double(allocator.heap.GetStatistics().peakFootprint) / (1 << 20);
    }
    SetTraceCounters(state, trace);
}
BENCHMARK(BM_SdkLoadPattern_NewViewerHeap)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One heap for every load, as the program has: what an earlier load gave back is used again.
void BM_SdkLoadPattern_ViewerHeap(benchmark::State& state)
{
    const Trace& trace = LoadTrace(int(state.range(0)));
    std::vector<void*> slots;
    HeapAllocator allocator;
    for (auto _ : state) Replay(trace, allocator, slots);
    state.counters["footprint MiB"] = double(allocator.heap.GetStatistics().footprint) / (1 << 20);
    SetTraceCounters(state, trace);
}
BENCHMARK(BM_SdkLoadPattern_ViewerHeap)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_SdkLoadPattern_Malloc(benchmark::State& state)
{
    const Trace& trace = LoadTrace(int(state.range(0)));
    std::vector<void*> slots;
    LibcAllocator allocator;
    for (auto _ : state) Replay(trace, allocator, slots);
    SetTraceCounters(state, trace);
}
BENCHMARK(BM_SdkLoadPattern_Malloc)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// ---- Loading the sample scene ----

// The viewer's whole load without a window: import, scene conversions, takes and cameras.
void BM_LoadAndPrepareSampleScene(benchmark::State& state)
{
    const std::string file = SampleScene();
    if (file.empty()) {
        state.SkipWithError("this build makes no sample scene");
        return;
    }
    Tessarin::Viewport viewport;
    for (auto _ : state) {
        if (!viewport.Load(file.c_str())) {
            state.SkipWithError(viewport.GetLoadError().Buffer());
            break;
        }
        state.PauseTiming();
        viewport.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAndPrepareSampleScene)->Unit(benchmark::kMillisecond);

// ---- Frames in the window ----

void BM_WindowFrames(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display: run under xvfb-run");
        return;
    }
    // Settings of a scratch folder, so a user's do not change what is measured.
    setenv("XDG_CONFIG_HOME", ScratchFolder().c_str(), 1);
    const std::string file = state.range(0) == 0 ? WriteGrid(ScratchFolder(), 224) // about 100k triangles
                                                 : SampleScene();
    if (file.empty()) {
        state.SkipWithError("this build makes no sample scene");
        return;
    }
    Tessarin::OrvantaApp app;
    if (!app.Init(file.c_str())) {
        state.SkipWithError("the window or the renderer could not be made");
        return;
    }
    app.GetViewport().SetVerticalSyncEnable(false);
    app.GetViewport().Play();
    for (int i = 0; i < 10; ++i) app.DrawFrame();
    for (auto _ : state) app.DrawFrame();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
