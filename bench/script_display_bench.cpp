// Display objects at script speed: x, y and alpha set on 1,000 sprites per frame through their
// native setters, as a script's property writes reach them, next to writing the same values into
// a plain C++ array of structs (the floor of any store).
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
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptVM.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using namespace SwfTest;

namespace {

constexpr int SpriteCount = 1000;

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

// A one-frame script movie with its VM, where script-made display objects live.
struct DisplayMovie {
    DisplayMovie()
    {
        Kernel();
        opener = Ptr<BenchOpener>::Adopt(new BenchOpener());
        MovieOptions o;
        o.FrameRate = 30 << 8;
        opener->File = Movie(Concat({Tag(69, {8, 0, 0, 0}), ShowFrame(), End()}), o);
        zlib = Ptr<ZlibSupport>::Adopt(new ZlibSupport());
        loader = std::make_unique<Loader>(opener.Get(), zlib.Get());
        support = Ptr<AS3Support>::Adopt(new AS3Support());
        loader->SetState(StateBag::State_AS3Support, support.Get());
        def = Ptr<MovieDefImpl>::Adopt(loader->CreateMovie("display.swf", 2));
        movie = Ptr<MovieImpl>::Adopt(def->CreateInstance());
        root = static_cast<ScriptMovieRoot*>(movie->GetScriptRoot());
        root->Init();
        vm = root->GetVM();
    }
    ~DisplayMovie()
    {
        Kept.clear();
        movie = nullptr;
        def = nullptr;
        loader.reset();
    }
    ScriptObject* New(const char* name)
    {
        ScriptClass* c = vm->GetClassByName(name, std::strlen(name), vm->GetDefaultDomain());
        if (!c) return nullptr;
        ScriptValue made;
        c->Construct(made, 0, nullptr, true);
        if (!made.IsObjectKind()) return nullptr;
        Kept.push_back(made);
        return static_cast<ScriptObject*>(made.GetObject());
    }
    Multiname Name(const char* text)
    {
        ASString s(vm->GetStringManager());
        s = text;
        return Multiname(vm->GetPublicNamespace(), ScriptValue(s));
    }

    Ptr<BenchOpener> opener;
    Ptr<ZlibSupport> zlib;
    std::unique_ptr<Loader> loader;
    Ptr<AS3Support> support;
    Ptr<MovieDefImpl> def;
    Ptr<MovieImpl> movie;
    ScriptMovieRoot* root = nullptr;
    ScriptVM* vm = nullptr;
    std::vector<ScriptValue> Kept;
};

void BM_SpritePositionsPerFrame(benchmark::State& state)
{
    DisplayMovie m;
    std::vector<ScriptObject*> sprites;
    for (int i = 0; i < SpriteCount; ++i)
        if (ScriptObject* s = m.New("flash.display.Sprite")) sprites.push_back(s);
    if (sprites.size() != size_t(SpriteCount)) {
        state.SkipWithError("no sprites");
        return;
    }
    const Multiname x = m.Name("x"), y = m.Name("y"), alpha = m.Name("alpha");
    ScriptValue vx, vy, va;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < SpriteCount; ++i) {
            vx.SetNumber(i + frame * 0.5);
            vy.SetNumber(i * 0.25);
            va.SetNumber((i % 100) * 0.01);
            sprites[size_t(i)]->SetProperty(x, vx);
            sprites[size_t(i)]->SetProperty(y, vy);
            sprites[size_t(i)]->SetProperty(alpha, va);
        }
    }
    ScriptValue read;
    sprites.back()->GetProperty(x, read);
    benchmark::DoNotOptimize(read);
    state.SetItemsProcessed(int64_t(state.iterations()) * SpriteCount * 3);
}
BENCHMARK(BM_SpritePositionsPerFrame);

// The floor: the same values into a plain array of structs.
void BM_StructPositionsPerFrame(benchmark::State& state)
{
    struct Place {
        double X, Y, Alpha;
    };
    std::vector<Place> places(SpriteCount);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < SpriteCount; ++i) {
            places[size_t(i)].X = i + frame * 0.5;
            places[size_t(i)].Y = i * 0.25;
            places[size_t(i)].Alpha = (i % 100) * 0.01;
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(places.data());
    state.SetItemsProcessed(int64_t(state.iterations()) * SpriteCount * 3);
}
BENCHMARK(BM_StructPositionsPerFrame);

} // namespace

BENCHMARK_MAIN();
