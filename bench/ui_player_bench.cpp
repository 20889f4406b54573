// The player core: interning script strings against std::unordered_set<std::string> of the same
// texts, a text built by 20,000 appends as a script's `s += line` builds it (each step interns the
// joined text, so its cost per step is the hash and copy of the whole text), and one frame of a movie of 1,000 ten-frame sprites (each moving a shape every frame), in
// microseconds per frame, with the heap allocations a warm frame makes as a counter.
#include "tests/ui/player/SwfWriter.h"

#include "ui/kernel/MemoryFile.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/ASStringManager.h"
#include "ui/player/ASStringNode.h"
#include "ui/player/FileOpener.h"
#include "ui/player/Loader.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/ZlibSupport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <unordered_set>
#include <vector>

using namespace Vantorium;
using namespace SwfTest;

namespace {

// Counts what the kernel's heap asks of the system.
class CountingAlloc : public SysAllocMalloc {
public:
    void* Alloc(uint64_t size, uint64_t alignment) override
    {
        Allocs.fetch_add(1, std::memory_order_relaxed);
        return SysAllocMalloc::Alloc(size, alignment);
    }
    void* Realloc(void* block, uint64_t oldSize, uint64_t newSize, uint64_t alignment) override
    {
        Allocs.fetch_add(1, std::memory_order_relaxed);
        return SysAllocMalloc::Realloc(block, oldSize, newSize, alignment);
    }
    std::atomic<uint64_t> Allocs{0};
};

CountingAlloc& Kernel()
{
    static CountingAlloc* alloc = [] {
        auto* a = new CountingAlloc();
        System::Init(a);
        return a;
    }();
    return *alloc;
}

std::vector<std::string> Names(size_t n)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < n; ++i) out.push_back("member_" + std::to_string(i * 2654435761u % 100000) + "_name");
    return out;
}

void BM_InternASString(benchmark::State& state)
{
    Kernel();
    const std::vector<std::string> names = Names(size_t(state.range(0)));
    Wqo::ASStringManager strings;
    std::vector<Wqo::ASStringNode*> kept;
    for (const std::string& n : names) kept.push_back(strings.CreateStringNode(n.data(), n.size()));
    for (auto _ : state)
        for (const std::string& n : names) {
            Wqo::ASStringNode* node = strings.CreateStringNode(n.data(), n.size());
            benchmark::DoNotOptimize(node);
            node->Release();
        }
    for (Wqo::ASStringNode* node : kept) node->Release();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
}

void BM_InternAppendBuiltText(benchmark::State& state)
{
    Kernel();
    const int64_t steps = state.range(0);
    int64_t bytes = 0;
    for (auto _ : state) {
        Wqo::ASStringManager strings;
        Wqo::ASStringNode* text = strings.GetEmptyStringNode();
        text->AddRef();
        for (int64_t i = 0; i < steps; ++i) {
            const std::string line = "line " + std::to_string(i) + " of the log\n";
            Wqo::ASStringNode* joined = strings.CreateStringNode(text->pData, text->Size, line.data(), line.size());
            if (!joined) std::abort();
            text->Release();
            text = joined;
        }
        bytes = int64_t(text->Size);
        text->Release();
    }
    state.counters["text_bytes"] = double(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * steps);
}

void BM_InternUnorderedSet(benchmark::State& state)
{
    const std::vector<std::string> names = Names(size_t(state.range(0)));
    std::unordered_set<std::string> set(names.begin(), names.end());
    for (auto _ : state)
        for (const std::string& n : names) {
            auto it = set.insert(n);
            benchmark::DoNotOptimize(it);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
}

class BenchOpener : public Wqo::FileOpener {
public:
    const Bytes* pFile = nullptr;
    File* OpenFile(const char* url, int32_t, int32_t) override { return new MemoryFile(String(url), pFile->data(), int32_t(pFile->size())); }
    int64_t GetFileModifyTime(const char*) override { return 0; }
};

// One shape, a ten-frame sprite moving it, that sprite placed 1,000 times on a one-frame stage.
Bytes SpriteMovie()
{
    Bytes inner = Concat({PlaceObject2(1, 1), ShowFrame()});
    for (int f = 1; f < 10; ++f) {
        BitWriter b;
        b.U8(0x01 | 0x04);
        b.U16(1);
        b.Matrix(65536, 65536, 0, 0, f * 40, 0);
        inner = Concat({inner, Tag(26, b.Data), ShowFrame()});
    }
    Bytes tags = Concat({RectangleShape(1, 2, 200, 100), DefineSprite(2, 10, Concat({inner, End()}))});
    for (int i = 0; i < 1000; ++i) tags = Concat({tags, PlaceObject2(uint16_t(1 + i), 2, (i % 40) * 250, (i / 40) * 300)});
    MovieOptions o;
    o.FrameRate = 60 << 8;
    return Movie(Concat({tags, ShowFrame(), End()}), o);
}

void BM_AdvanceThousandSprites(benchmark::State& state)
{
    CountingAlloc& counter = Kernel();
    const Bytes file = SpriteMovie();
    Ptr<BenchOpener> opener = Ptr<BenchOpener>::Adopt(new BenchOpener());
    opener->pFile = &file;
    Ptr<Wqo::ZlibSupport> zlib = Ptr<Wqo::ZlibSupport>::Adopt(new Wqo::ZlibSupport());
    {
        Wqo::Loader loader(opener.Get(), zlib.Get());
        Ptr<Wqo::MovieDefImpl> def = Ptr<Wqo::MovieDefImpl>::Adopt(loader.CreateMovie("bench.swf", 2));
        Ptr<Wqo::MovieImpl> movie = Ptr<Wqo::MovieImpl>::Adopt(def->CreateInstance());
        const float frame = 1.0f / 60.0f + 1e-6f;
        for (int i = 0; i < 20; ++i) movie->Advance(frame, 1, false); // warm: every list at its size
        const uint64_t before = counter.Allocs.load();
        uint64_t frames = 0;
        for (auto _ : state) {
            movie->Advance(frame, 1, false);
            ++frames;
        }
        state.counters["allocs_per_frame"] = double(counter.Allocs.load() - before) / double(frames ? frames : 1);
        state.counters["frames"] = double(movie->GetFrameCounter());
    }
}

} // namespace

BENCHMARK(BM_InternASString)->Arg(4096);
BENCHMARK(BM_InternUnorderedSet)->Arg(4096);
BENCHMARK(BM_InternAppendBuiltText)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdvanceThousandSprites)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
