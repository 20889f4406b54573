// The display and drawing classes at script speed, each call made through the VM's native call
// path as a script makes it: x, y and alpha set on 1,000 sprites per frame next to writing the
// same values into a plain C++ array of structs; 1,000 Graphics.lineTo calls and an endFill into
// a drawing context; 65,536 BitmapData.setPixel32 calls over a 256 x 256 image and getPixels of a
// 1024 x 1024 image over memory textures, each beside memcpy of the same bytes (the floor any
// pixel transfer pays); up to 30,000 children added to a container on the stage and removed again,
// up to 100,000 added at index 0 and removed from there, and getChildIndex of each.
#include "tests/ui/player/SwfWriter.h"
#include "tests/ui/render/image/DrawableTestSupport.h"

#include "ui/kernel/MemoryFile.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/ASStringManager.h"
#include "ui/player/DrawingContext.h"
#include "ui/player/FileOpener.h"
#include "ui/player/Loader.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/ZlibSupport.h"
#include "ui/script/AS3Support.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptEventHost.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptVM.h"
#include "ui/player/Sprite.h"
#include "ui/script/classes/flash/display/DisplayObject.h"
#include "ui/script/classes/flash/display/Graphics.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using namespace SwfTest;

namespace {

class Host : public ScriptEventHost {
public:
    ScriptObject* GetScriptObject(DisplayObjectBase*) override { return nullptr; }
    void AddToBroadcastList(uint32_t, DisplayObjectBase*) override {}
    void RemoveFromBroadcastList(uint32_t, DisplayObjectBase*) override {}
    MovieImpl* GetMovie() const override { return pMovie; }
    MovieImpl* pMovie = nullptr;
};

// A VM whose movie makes drawable images on memory textures.
class World {
public:
    World()
    {
        Vantorium::System::Init(SysAllocMalloc::GetSystemSingleton());
        Strings = std::make_unique<ASStringManager>();
        Collector = std::make_unique<ScriptCycleCollector>();
        VM = std::make_unique<ScriptVM>(nullptr, *Strings, *Collector);
        Textures = new MemoryTextureManager();
        Queue.Interfaces.pTextureManager = Textures;
        Movie = Ptr<MovieImpl>::Adopt(new MovieImpl(nullptr));
        Movie->SetRenderQueue(&Queue);
        Events.pMovie = Movie.Get();
        VM->SetEventHost(&Events);
    }
    ~World()
    {
        Kept.clear();
        Collector->Collect(2, false, nullptr);
        VM->SetEventHost(nullptr);
        Movie = nullptr;
        VM.reset();
        Collector.reset();
        Strings.reset();
        Textures->Release();
        Vantorium::System::Destroy();
    }
    ScriptObject* New(const char* name, std::vector<ScriptValue> args = {})
    {
        ScriptClass* c = VM->GetClassByName(name, std::strlen(name), VM->GetDefaultDomain());
        if (!c) c = VM->GetClassByName(name, std::strlen(name), nullptr);
        ScriptValue made;
        c->Construct(made, unsigned(args.size()), args.data(), true);
        Kept.push_back(made);
        return static_cast<ScriptObject*>(made.GetObject());
    }
    ScriptValue Member(ScriptObject* object, const char* name)
    {
        ASString text(*Strings);
        text = name;
        ScriptValue function;
        object->GetProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(text)), function);
        Kept.push_back(function);
        return function;
    }
    static ScriptValue Num(double d)
    {
        ScriptValue v;
        v.SetNumber(d);
        return v;
    }

    std::unique_ptr<ASStringManager> Strings;
    std::unique_ptr<ScriptCycleCollector> Collector;
    std::unique_ptr<ScriptVM> VM;
    MemoryTextureManager* Textures = nullptr;
    TestRenderQueue Queue{TestRenderQueue::Immediate};
    Ptr<MovieImpl> Movie;
    Host Events;
    std::vector<ScriptValue> Kept;
};

void BM_GraphicsLineTo1000AndEndFill(benchmark::State& state)
{
    World w;
    auto drawing = Ptr<DrawingContext>::Adopt(new DrawingContext(nullptr));
    ScriptObject* g = w.New("flash.display.Graphics");
    static_cast<instance::Graphics*>(g)->Bind(nullptr, drawing.Get());
    const ScriptValue self(g), lineTo = w.Member(g, "lineTo"), endFill = w.Member(g, "endFill");
    ScriptValue args[2], result;
    for (auto _ : state) {
        drawing->Clear();
        drawing->BeginSolidFill(0xFF0000FF);
        for (int i = 0; i < 1000; ++i) {
            args[0].SetNumber(i & 63);
            args[1].SetNumber(i >> 6);
            w.VM->Execute(lineTo, self, result, 2, args);
        }
        w.VM->Execute(endFill, self, result, 0, nullptr);
        benchmark::DoNotOptimize(drawing->GetBounds());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_GraphicsLineTo1000AndEndFill);

void BM_BitmapDataSetPixel32_256x256(benchmark::State& state)
{
    World w;
    ScriptObject* bd = w.New("flash.display.BitmapData", {World::Num(256), World::Num(256)});
    const ScriptValue self(bd), setPixel32 = w.Member(bd, "setPixel32");
    ScriptValue args[3], result;
    for (auto _ : state) {
        for (int32_t y = 0; y < 256; ++y)
            for (int32_t x = 0; x < 256; ++x) {
                args[0].SetInt32(x);
                args[1].SetInt32(y);
                args[2].SetUInt32(0xFF000000u | uint32_t(x * y));
                w.VM->Execute(setPixel32, self, result, 3, args);
            }
    }
    state.SetBytesProcessed(state.iterations() * 256 * 256 * 4);
}
BENCHMARK(BM_BitmapDataSetPixel32_256x256);

void BM_Memcpy256x256(benchmark::State& state)
{
    std::vector<uint8_t> from(256 * 256 * 4, 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(from.size()));
}
BENCHMARK(BM_Memcpy256x256);

void BM_BitmapDataGetPixels_1024x1024(benchmark::State& state)
{
    World w;
    ScriptObject* bd = w.New("flash.display.BitmapData", {World::Num(1024), World::Num(1024)});
    ScriptObject* rect = w.New("flash.geom.Rectangle", {World::Num(0), World::Num(0), World::Num(1024), World::Num(1024)});
    const ScriptValue self(bd), getPixels = w.Member(bd, "getPixels"), arg(rect);
    for (auto _ : state) {
        ScriptValue result;
        w.VM->Execute(getPixels, self, result, 1, &arg);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * 1024 * 1024 * 4);
}
BENCHMARK(BM_BitmapDataGetPixels_1024x1024);

void BM_Memcpy1024x1024(benchmark::State& state)
{
    std::vector<uint8_t> from(1024 * 1024 * 4, 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(from.size()));
}
BENCHMARK(BM_Memcpy1024x1024);

constexpr int SpriteCount = 1000;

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
        Vantorium::System::Init(SysAllocMalloc::GetSystemSingleton());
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
        support = nullptr;
        zlib = nullptr;
        opener = nullptr;
        Vantorium::System::Destroy();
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

// Display objects made by script, 1000 a round and let go at once: each with its player object,
// its peer and its share of the movie's memory budget.
void BM_MakeDisplayObjects(benchmark::State& state, const char* name)
{
    DisplayMovie m;
    ScriptClass* c = m.vm->GetClassByName(name, std::strlen(name), m.vm->GetDefaultDomain());
    if (!c) {
        state.SkipWithError("no class");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            ScriptValue made;
            c->Construct(made, 0, nullptr, true);
            benchmark::DoNotOptimize(made);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK_CAPTURE(BM_MakeDisplayObjects, Sprite, "flash.display.Sprite")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MakeDisplayObjects, Shape, "flash.display.Shape")->Unit(benchmark::kMicrosecond);

// A container on the movie's stage with n sprites made beforehand, each call made through the
// VM as a script makes it.
struct ChildrenWorld {
    explicit ChildrenWorld(size_t n)
    {
        container = m.New("flash.display.Sprite");
        if (!container) return;
        // On the stage, so each child also joins the movie's interactive list.
        Sprite* stage = m.movie->GetStage();
        DisplayObjectBase* display = static_cast<instance::DisplayObject*>(container)->GetDisplayObject();
        if (stage && display)
            static_cast<DisplayObjContainer*>(stage)->AddChildAt(static_cast<DisplayObject*>(display),
                                                                 stage->GetDisplayList().GetCount());
        for (size_t i = 0; i < n; ++i)
            if (ScriptObject* s = m.New("flash.display.Sprite")) children.push_back(ScriptValue(s));
        self = ScriptValue(container);
        addChild = Method("addChild");
        removeChild = Method("removeChild");
        removeChildAt = Method("removeChildAt");
        addChildAt = Method("addChildAt");
        getChildIndex = Method("getChildIndex");
    }
    bool Ready(size_t n) const { return container && children.size() == n && !addChild.IsUndefined(); }
    ScriptValue Method(const char* name)
    {
        ScriptValue f;
        container->GetProperty(m.Name(name), f);
        return f;
    }
    void Call(const ScriptValue& f, const ScriptValue& arg)
    {
        ScriptValue result;
        m.vm->Execute(f, self, result, 1, &arg);
    }

    DisplayMovie m;
    ScriptObject* container = nullptr;
    std::vector<ScriptValue> children;
    ScriptValue self, addChild, removeChild, removeChildAt, getChildIndex, addChildAt;
};

// addChild of n sprites, then removeChild of each in the order they came (the first child each
// time), or removeChildAt(0) until none is left. The render tree's child array once moved every
// later child down at each removal: a fifth of the removeChildAt(0) run, now under 1%.
void BM_AddChildrenThenRemove(benchmark::State& state, bool byIndex)
{
    const size_t n = size_t(state.range(0));
    ChildrenWorld w(n);
    if (!w.Ready(n)) {
        state.SkipWithError("no sprites");
        return;
    }
    ScriptValue zero;
    zero.SetInt32(0);
    for (auto _ : state) {
        for (const ScriptValue& child : w.children) w.Call(w.addChild, child);
        for (const ScriptValue& child : w.children) w.Call(byIndex ? w.removeChildAt : w.removeChild, byIndex ? zero : child);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n) * 2);
}
BENCHMARK_CAPTURE(BM_AddChildrenThenRemove, removeChild, false)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AddChildrenThenRemove, removeChildAt0, true)->Arg(30000)->Unit(benchmark::kMillisecond);

// addChildAt(child, 0) of n sprites, each going under the ones before it, then removeChildAt(0)
// until none is left. The render tree's child array moved every later child up at each insertion
// (30k: 185 ms, now 112 ms; 100k: 1146 ms, now 435 ms).
void BM_AddChildrenAtFrontThenRemove(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    ChildrenWorld w(n);
    if (!w.Ready(n) || w.addChildAt.IsUndefined()) {
        state.SkipWithError("no sprites");
        return;
    }
    ScriptValue zero;
    zero.SetInt32(0);
    for (auto _ : state) {
        for (const ScriptValue& child : w.children) {
            const ScriptValue args[2] = {child, zero};
            ScriptValue result;
            w.m.vm->Execute(w.addChildAt, w.self, result, 2, args);
        }
        for (size_t i = 0; i < n; ++i) w.Call(w.removeChildAt, zero);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n) * 2);
}
BENCHMARK(BM_AddChildrenAtFrontThenRemove)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

// getChildIndex of each of n children.
void BM_GetChildIndex(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    ChildrenWorld w(n);
    if (!w.Ready(n)) {
        state.SkipWithError("no sprites");
        return;
    }
    for (const ScriptValue& child : w.children) w.Call(w.addChild, child);
    for (auto _ : state)
        for (const ScriptValue& child : w.children) w.Call(w.getChildIndex, child);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_GetChildIndex)->Arg(30000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
