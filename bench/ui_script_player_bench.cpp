// Script-side mouse processing: pointer moves over a script movie of 1,000 interactive objects
// (sprites of one small square in a 40 x 25 grid), each move handed to the player and then to
// the script root's roll-over, move and over/out processing, in records per second; next to the
// same moves over a movie without a script side.
#include "tests/ui/player/SwfWriter.h"

#include "ui/kernel/MemoryFile.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/FileOpener.h"
#include "ui/player/Loader.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/ZlibSupport.h"
#include "ui/script/AS3Support.h"
#include "ui/script/ScriptMovieRoot.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using namespace SwfTest;

namespace {

void Kernel()
{
    static const bool started = [] {
        Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
        return true;
    }();
    (void)started;
}

class BenchOpener : public FileOpener {
public:
    Bytes File;
    Vantorium::File* OpenFile(const char* url, int32_t, int32_t) override
    {
        return new MemoryFile(String(url), File.data(), int32_t(File.size()));
    }
    int64_t GetFileModifyTime(const char*) override { return 0; }
};

Bytes Place(uint16_t depth, uint16_t id, int32_t tx, int32_t ty)
{
    BitWriter b;
    b.U8(0x02 | 0x04 | 0x20);
    b.U16(depth);
    b.U16(id);
    b.Matrix(65536, 65536, 0, 0, tx, ty);
    b.String("item" + std::to_string(depth));
    return Tag(26, b.Data);
}

// 1,000 sprites of a 16 x 16 px square, 20 px apart, on an 800 x 500 stage.
struct GridMovie {
    explicit GridMovie(bool script)
    {
        Kernel();
        opener = Ptr<BenchOpener>::Adopt(new BenchOpener());
        Bytes tags = Concat({Tag(69, {uint8_t(script ? 8 : 0), 0, 0, 0}), RectangleShape(1, 2, 320, 320),
                             DefineSprite(2, 1, Concat({PlaceObject2(1, 1), ShowFrame(), End()}))});
        for (uint16_t i = 0; i < 1000; ++i) tags = Concat({tags, Place(uint16_t(i + 1), 2, (i % 40) * 400, (i / 40) * 400)});
        tags = Concat({tags, ShowFrame(), End()});
        MovieOptions o;
        o.FrameRate = 30 << 8;
        opener->File = Movie(tags, o);
        zlib = Ptr<ZlibSupport>::Adopt(new ZlibSupport());
        loader = std::make_unique<Loader>(opener.Get(), zlib.Get());
        support = Ptr<AS3Support>::Adopt(new AS3Support());
        loader->SetState(StateBag::State_AS3Support, support.Get());
        def = Ptr<MovieDefImpl>::Adopt(loader->CreateMovie("grid.swf", 2));
        movie = Ptr<MovieImpl>::Adopt(def->CreateInstance());
        if (auto* root = static_cast<ScriptMovieRoot*>(script ? movie->GetScriptRoot() : nullptr)) root->Init();
        MovieImpl::ViewportRecord vp;
        vp.BufferWidth = vp.Width = 800;
        vp.BufferHeight = vp.Height = 500;
        movie->SetViewport(vp);
    }
    ~GridMovie()
    {
        movie = nullptr;
        def = nullptr;
        loader.reset();
    }
    Ptr<BenchOpener> opener;
    Ptr<ZlibSupport> zlib;
    std::unique_ptr<Loader> loader;
    Ptr<AS3Support> support;
    Ptr<MovieDefImpl> def;
    Ptr<MovieImpl> movie;
};

void MoveOverGrid(benchmark::State& state, bool script)
{
    GridMovie grid(script);
    MovieImpl::Event e;
    e.Type = MovieImpl::Event_MouseMove;
    unsigned step = 0;
    for (auto _ : state) {
        // Every other move lands between squares, so objects are entered and left.
        e.X = float((step * 7) % 800);
        e.Y = float((step * 13) % 500);
        ++step;
        benchmark::DoNotOptimize(grid.movie->HandleEvent(e));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_MouseMoveScriptMovie(benchmark::State& state) { MoveOverGrid(state, true); }
void BM_MouseMovePlainMovie(benchmark::State& state) { MoveOverGrid(state, false); }

} // namespace

BENCHMARK(BM_MouseMoveScriptMovie);
BENCHMARK(BM_MouseMovePlainMovie);
BENCHMARK_MAIN();
