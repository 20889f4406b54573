// Script-side mouse processing: pointer moves over a script movie of 1,000 interactive objects
// (sprites of one small square in a 40 x 25 grid), each move handed to the player and then to
// the script root's roll-over, move and over/out processing, in records per second; next to the
// same moves over a movie without a script side. The host's path operations: resolving
// "root.SettingsPanel.ShadowsCb" and setting a variable below it, next to a hash-map lookup of
// the same dotted key.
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
#include "ui/player/Sprite.h"
#include "ui/script/ExternalValue.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptDisplayObject.h"
#include "ui/script/ScriptInstanceTraits.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"

#include "bench/ScriptMovieBenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using namespace SwfTest;

namespace {

using ScriptMovieBench::BenchOpener;
using ScriptMovieBench::Kernel;


Bytes Place(uint16_t depth, uint16_t id, int32_t tx, int32_t ty, const std::string& name = std::string())
{
    BitWriter b;
    b.U8(0x02 | 0x04 | 0x20);
    b.U16(depth);
    b.U16(id);
    b.Matrix(65536, 65536, 0, 0, tx, ty);
    b.String(name.empty() ? "item" + std::to_string(depth) : name);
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

// A display object's script object as the display classes make it.
class LinkedObject : public instance::EventDispatcher {
public:
    using EventDispatcher::EventDispatcher;
    DisplayObjectBase* GetDisplayObject() const override { return Display; }
    DisplayObjectBase* Display = nullptr;
};

// The root timeline holding a timeline "SettingsPanel" that holds a timeline "ShadowsCb", each
// linked to a dynamic script object of a container type.
struct PanelMovie {
    PanelMovie()
    {
        Kernel();
        opener = Ptr<BenchOpener>::Adopt(new BenchOpener());
        const Bytes tags = Concat({Tag(69, {8, 0, 0, 0}), RectangleShape(1, 2, 320, 320),
                                   DefineSprite(2, 1, Concat({PlaceObject2(1, 1), ShowFrame(), End()})),
                                   DefineSprite(3, 1, Concat({Place(1, 2, 0, 0, "ShadowsCb"), ShowFrame(), End()})),
                                   Place(1, 3, 0, 0, "SettingsPanel"), ShowFrame(), End()});
        MovieOptions o;
        o.FrameRate = 30 << 8;
        opener->File = Movie(tags, o);
        zlib = Ptr<ZlibSupport>::Adopt(new ZlibSupport());
        loader = std::make_unique<Loader>(opener.Get(), zlib.Get());
        support = Ptr<AS3Support>::Adopt(new AS3Support());
        loader->SetState(StateBag::State_AS3Support, support.Get());
        def = Ptr<MovieDefImpl>::Adopt(loader->CreateMovie("panel.swf", 2));
        movie = Ptr<MovieImpl>::Adopt(def->CreateInstance());
        root = static_cast<ScriptMovieRoot*>(movie->GetScriptRoot());
        root->Init();
        Sprite* stage = movie->GetStage();
        auto* panel = static_cast<Sprite*>(Child(stage, "SettingsPanel"));
        Link(stage);
        Link(panel);
        Link(panel ? Child(panel, "ShadowsCb") : nullptr);
    }
    ~PanelMovie()
    {
        objects.clear();
        movie = nullptr;
        def = nullptr;
        loader.reset();
    }
    DisplayObject* Child(Sprite* parent, const char* name)
    {
        ASString n(movie->GetStringManager());
        n = name;
        return parent->GetChildByName(n);
    }
    void Link(DisplayObjectBase* display)
    {
        static constexpr ClassTypeDesc desc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Dynamic, "Clip", "",
                                            nullptr, ClassTypeDesc::NoInterfaces};
        static constexpr ClassRegistration registration{&desc, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};
        ScriptDisplayObject* peer = ScriptDisplayObject::Of(display);
        if (!peer) return;
        ScriptVM* vm = root->GetVM();
        ScriptCycleCollector* collector = &vm->GetCollector();
        ScriptPtr<ScriptInstanceTraits> traits;
        traits.Pick(new (ScriptCollectable::AllocObject(collector, sizeof(ScriptInstanceTraits)))
                        ScriptInstanceTraits(*vm, registration, vm->GetObjectTraits()));
        traits->SetTypeNumber(ScriptMovieRoot::TraitsType_ContainerFirst);
        auto* object = new (ScriptCollectable::AllocObject(collector, sizeof(LinkedObject))) LinkedObject(collector, traits.Get());
        object->Display = display;
        objects.emplace_back();
        objects.back().PickObject(object);
        peer->SetScriptObject(object);
    }
    Ptr<BenchOpener> opener;
    Ptr<ZlibSupport> zlib;
    std::unique_ptr<Loader> loader;
    Ptr<AS3Support> support;
    Ptr<MovieDefImpl> def;
    Ptr<MovieImpl> movie;
    ScriptMovieRoot* root = nullptr;
    std::vector<ScriptValue> objects;
};

void BM_ResolvePath(benchmark::State& state)
{
    PanelMovie panel;
    ScriptValue out;
    if (!panel.root->ResolvePath("root.SettingsPanel.ShadowsCb", out)) state.SkipWithError("path not resolved");
    for (auto _ : state) {
        benchmark::DoNotOptimize(panel.root->ResolvePath("root.SettingsPanel.ShadowsCb", out));
        benchmark::DoNotOptimize(out.GetObject());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_SetVariable(benchmark::State& state)
{
    PanelMovie panel;
    ExternalValue value;
    int32_t i = 0;
    for (auto _ : state) {
        value.SetInt(++i);
        benchmark::DoNotOptimize(panel.root->SetVariable("root.SettingsPanel.ShadowsCb.selected", value, 0));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The host keeping its own table of the same dotted keys.
void BM_UnorderedMapLookup(benchmark::State& state)
{
    std::unordered_map<std::string, int> table;
    for (int i = 0; i < 64; ++i) table["root.SettingsPanel.Item" + std::to_string(i)] = i;
    table["root.SettingsPanel.ShadowsCb"] = -1;
    const std::string key = "root.SettingsPanel.ShadowsCb";
    for (auto _ : state) {
        // A new key each time, as a host passes a text and not a prepared key.
        std::string probe(key.c_str());
        benchmark::DoNotOptimize(table.find(probe));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

} // namespace

BENCHMARK(BM_ResolvePath);
BENCHMARK(BM_SetVariable);
BENCHMARK(BM_UnorderedMapLookup);
BENCHMARK(BM_MouseMoveScriptMovie);
BENCHMARK(BM_MouseMovePlainMovie);
BENCHMARK_MAIN();
