// The UI kernel's heap engines against the C library's malloc on mixed sizes (16 bytes to 64 KiB,
// log-uniform), one and four threads, and on small sizes only (16 to 512 bytes, the multi-heap
// engine's page blocks). One iteration is a batch of allocations and frees over a working set of
// live blocks, ending with every block freed.
#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/SysAllocWinAPI.h"
#include "ui/kernel/System.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int BatchOps = 2000;
constexpr size_t WorkingSet = 256;

struct Script {
    std::vector<uint32_t> Sizes;
    std::vector<uint32_t> Victims;
};

const Script& ScriptFor(int thread, bool smallOnly)
{
    static Script scripts[2][4];
    Script& s = scripts[smallOnly][thread & 3];
    if (s.Sizes.empty()) {
        std::mt19937 random(1234 + thread);
        std::uniform_real_distribution<double> logSize(std::log(16.0), std::log(smallOnly ? 512.0 : 65536.0));
        for (int i = 0; i < BatchOps; ++i) {
            s.Sizes.push_back(uint32_t(std::exp(logSize(random))));
            s.Victims.push_back(uint32_t(random()));
        }
    }
    return s;
}

template <typename AllocF, typename FreeF> void RunBatch(const Script& script, AllocF&& allocate, FreeF&& release)
{
    void* live[WorkingSet] = {};
    size_t count = 0;
    for (int i = 0; i < BatchOps; ++i) {
        if (count == WorkingSet || (count > 0 && (script.Victims[i] & 1))) {
            const size_t victim = script.Victims[i] % count;
            release(live[victim]);
            live[victim] = live[--count];
        }
        void* p = allocate(script.Sizes[i]);
        static_cast<char*>(p)[0] = 1;
        live[count++] = p;
    }
    for (size_t i = 0; i < count; ++i) release(live[i]);
}

enum class Engine { MultiHeap, PageTable };

void StartKernel(Engine engine)
{
    static Vantorium::SysAllocWinAPI pages;
    if (engine == Engine::MultiHeap) Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
    else Vantorium::System::Init(&pages);
}

void KernelHeap(benchmark::State& state, Engine engine, bool smallOnly)
{
    if (state.thread_index() == 0) StartKernel(engine);
    const Script& script = ScriptFor(state.thread_index(), smallOnly);
    for (auto _ : state) {
        RunBatch(
            script, [](uint32_t size) { return Vantorium::GlobalHeap->Alloc(size); },
            [](void* p) { Vantorium::GlobalHeap->Free(p); });
    }
    state.SetItemsProcessed(state.iterations() * BatchOps);
    if (state.thread_index() == 0) Vantorium::System::Destroy();
}

void MultiHeapMixed(benchmark::State& state) { KernelHeap(state, Engine::MultiHeap, false); }
void PageTableHeapMixed(benchmark::State& state) { KernelHeap(state, Engine::PageTable, false); }
void MultiHeapSmall(benchmark::State& state) { KernelHeap(state, Engine::MultiHeap, true); }
void PageTableHeapSmall(benchmark::State& state) { KernelHeap(state, Engine::PageTable, true); }

void MallocRun(benchmark::State& state, bool smallOnly)
{
    const Script& script = ScriptFor(state.thread_index(), smallOnly);
    for (auto _ : state) RunBatch(script, [](uint32_t size) { return std::malloc(size); }, [](void* p) { std::free(p); });
    state.SetItemsProcessed(state.iterations() * BatchOps);
}

void MallocMixed(benchmark::State& state) { MallocRun(state, false); }
void MallocSmall(benchmark::State& state) { MallocRun(state, true); }

} // namespace

BENCHMARK(MultiHeapMixed)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(PageTableHeapMixed)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(MallocMixed)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(MultiHeapSmall)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(PageTableHeapSmall)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(MallocSmall)->Threads(1)->Threads(4)->UseRealTime();

BENCHMARK_MAIN();
