// Loading a generated movie of 20,000 shapes, each placed by a sprite of its own (about 20 MB
// uncompressed), stored and compressed, in bytes of movie per second; beside it the floor of the
// compressed load: zlib inflating the same body plus one memcpy of it.
#include "tests/ui/player/SwfWriter.h"

#include "ui/kernel/MemoryFile.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/FileOpener.h"
#include "ui/player/Loader.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/ZlibSupport.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstring>
#include <vector>

using namespace Vantorium;
using namespace SwfTest;

namespace {

constexpr int kShapes = 20000;
constexpr int kEdges = 240;

// A closed polygon of kEdges edges with pseudo-random steps, one fill and one line style.
Bytes PolygonShape(uint16_t id, uint32_t seed)
{
    BitWriter b;
    b.U16(id);
    b.Rect(-4000, 4000, -4000, 4000);
    b.U8(1);
    b.U8(0);
    b.Rgb(0xFF000000 | seed);
    b.U8(1);
    b.U16(20);
    b.Rgb(0xFF000000);
    b.UB(1, 4);
    b.UB(1, 4);
    b.UB(0, 1);
    b.UB(0x0D, 5);
    b.UB(1, 5);
    b.SB(0, 1);
    b.SB(0, 1);
    b.UB(1, 1);
    b.UB(1, 1);
    int32_t x = 0, y = 0;
    uint32_t r = seed * 2654435761u + 1;
    for (int i = 0; i < kEdges; ++i) {
        int32_t dx, dy;
        if (i == kEdges - 1) {
            dx = -x;
            dy = -y;
        } else {
            r = r * 1103515245u + 12345u;
            dx = int32_t(r >> 20 & 0x3FF) - 512;
            r = r * 1103515245u + 12345u;
            dy = int32_t(r >> 20 & 0x3FF) - 512;
        }
        x += dx;
        y += dy;
        const unsigned n = std::max(std::max(BitWriter::BitsFor(dx), BitWriter::BitsFor(dy)), 2u);
        b.UB(1, 1);
        b.UB(1, 1);
        b.UB(n - 2, 4);
        b.UB(1, 1);
        b.SB(dx, n);
        b.SB(dy, n);
    }
    b.UB(0, 6);
    b.Align();
    return Tag(22, b.Data, true);
}

class BenchOpener : public Wqo::FileOpener {
public:
    const Bytes* pFile = nullptr;
    File* OpenFile(const char* url, int32_t, int32_t) override
    {
        return new MemoryFile(String(url), pFile->data(), int32_t(pFile->size()));
    }
    int64_t GetFileModifyTime(const char*) override { return 0; }
};

struct Fixture {
    Bytes Stored, Compressed;
    Fixture()
    {
        System::Init(SysAllocMalloc::GetSystemSingleton());
        Bytes tags;
        for (int i = 0; i < kShapes; ++i) {
            const Bytes shape = PolygonShape(uint16_t(1 + i), uint32_t(i));
            const Bytes sprite = DefineSprite(uint16_t(30000 + i % 30000), 1, Concat({PlaceObject2(1, uint16_t(1 + i)), ShowFrame(), End()}));
            tags.insert(tags.end(), shape.begin(), shape.end());
            tags.insert(tags.end(), sprite.begin(), sprite.end());
        }
        const Bytes frame = Concat({PlaceObject2(1, 30000), ShowFrame(), End()});
        tags.insert(tags.end(), frame.begin(), frame.end());
        MovieOptions o;
        Stored = Movie(tags, o);
        o.Compressed = true;
        Compressed = Movie(tags, o);
    }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

void LoadMovie(benchmark::State& state, const Bytes& file)
{
    Ptr<BenchOpener> opener = Ptr<BenchOpener>::Adopt(new BenchOpener());
    opener->pFile = &file;
    Ptr<Wqo::ZlibSupport> zlib = Ptr<Wqo::ZlibSupport>::Adopt(new Wqo::ZlibSupport());
    for (auto _ : state) {
        Wqo::Loader loader(opener.Get(), zlib.Get());
        Ptr<Wqo::MovieDefImpl> def = Ptr<Wqo::MovieDefImpl>::Adopt(loader.CreateMovie("bench.swf", 2));
        if (!def || def->GetDataDef()->GetLoadData().GetResourceCount() < size_t(kShapes)) {
            state.SkipWithError("the movie did not load");
            return;
        }
        benchmark::DoNotOptimize(def.Get());
        // Freeing the movie is not part of loading it.
        state.PauseTiming();
        def = nullptr;
        state.ResumeTiming();
    }
    // Throughput in bytes of uncompressed movie.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Data().Stored.size()));
}

void BM_LoadStored(benchmark::State& state) { LoadMovie(state, Data().Stored); }
void BM_LoadCompressed(benchmark::State& state) { LoadMovie(state, Data().Compressed); }

void BM_InflateAndCopy(benchmark::State& state)
{
    const Bytes& packed = Data().Compressed;
    const size_t body = Data().Stored.size() - 8;
    std::vector<uint8_t> out(body), copy(body);
    for (auto _ : state) {
        uLongf size = uLongf(body);
        if (uncompress(out.data(), &size, packed.data() + 8, uLong(packed.size() - 8)) != Z_OK || size != body) {
            state.SkipWithError("inflate failed");
            return;
        }
        std::memcpy(copy.data(), out.data(), body);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Data().Stored.size()));
}

BENCHMARK(BM_LoadStored)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateAndCopy)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
