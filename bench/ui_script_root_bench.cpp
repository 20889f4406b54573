// The movie root: host calls (SetMember, GetMember and Invoke of one member, 100 of each, as one
// view refresh makes) next to 100 direct C++ virtual calls storing the same values; 10,000
// queued function entries run in one frame; and a frame of a script movie with nothing queued,
// in microseconds.
#include "tests/ui/player/SwfWriter.h"

#include "ui/kernel/MemoryFile.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/FileOpener.h"
#include "ui/player/Loader.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/player/ZlibSupport.h"
#include "ui/script/AS3Support.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/ExternalValueInterface.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptVM.h"

#include "bench/ScriptMovieBenchSupport.h"

#include <benchmark/benchmark.h>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using namespace SwfTest;

namespace {

using ScriptMovieBench::BenchOpener;
using ScriptMovieBench::Kernel;


// A one-frame script movie at 30 frames a second, made and played through the script support.
struct ScriptMovie {
    ScriptMovie()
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
        def = Ptr<MovieDefImpl>::Adopt(loader->CreateMovie("bench.swf", 2));
        movie = Ptr<MovieImpl>::Adopt(def->CreateInstance());
        root = static_cast<ScriptMovieRoot*>(movie->GetScriptRoot());
        root->Init();
    }
    ~ScriptMovie()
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
    ScriptMovieRoot* root = nullptr;
};

void Store(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue& result, unsigned argc,
           const ScriptValue* argv)
{
    if (argc) result.Assign(argv[0]);
}
const MethodThunkEntry StoreRow{Store, nullptr, "store", nullptr,
                                MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)};

void BM_HostCallsPerRefresh(benchmark::State& state)
{
    ScriptMovie m;
    ScriptVM* vm = m.root->GetVM();
    ScriptValue object;
    object.PickObject(vm->MakeObject());
    ScriptValue function;
    function.SetRaw(ScriptValue::Kind_Thunk, uint64_t(reinterpret_cast<uintptr_t>(&StoreRow)), 0);
    ASString name(vm->GetStringManager());
    name = "store";
    static_cast<ScriptObject*>(object.GetObject())->SetProperty(Multiname(vm->GetPublicNamespace(), ScriptValue(name)), function);
    ExternalValue held, value, out;
    m.root->ToExternalValue(object, held);
    ExternalValueInterface* host = m.root->GetExternalInterface();
    int i = 0;
    for (auto _ : state)
        for (int k = 0; k < 100; ++k) {
            value.SetInt(++i);
            host->SetMember(held.Data, "value", value);
            host->GetMember(held.Data, "value", &out);
            host->Invoke(held.Data, &out, "store", &value, 1);
            benchmark::DoNotOptimize(out.Data);
        }
    held.Release();
    out.Release();
    state.SetItemsProcessed(int64_t(state.iterations()) * 300);
}

// The floor: the same values through plain virtual calls.
struct Target {
    virtual ~Target() = default;
    virtual void Set(int v) = 0;
    virtual int Get() const = 0;
    virtual int Call(int v) = 0;
};
struct Holder final : Target {
    int Value = 0;
    void Set(int v) override { Value = v; }
    int Get() const override { return Value; }
    int Call(int v) override { return v; }
};

void BM_DirectVirtualCalls(benchmark::State& state)
{
    Holder h;
    Target* t = &h;
    benchmark::DoNotOptimize(t);
    int i = 0;
    for (auto _ : state)
        for (int k = 0; k < 100; ++k) {
            t->Set(++i);
            int v = t->Get();
            v += t->Call(v);
            benchmark::DoNotOptimize(v);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * 300);
}

void BM_RunTenThousandQueuedCalls(benchmark::State& state)
{
    ScriptMovie m;
    ScriptValue function;
    function.SetRaw(ScriptValue::Kind_Thunk, uint64_t(reinterpret_cast<uintptr_t>(&StoreRow)), 0);
    Sprite* stage = m.movie->GetLevelMovie(0);
    for (auto _ : state) {
        for (int k = 0; k < 10000; ++k) {
            ActionEntry* e = m.root->InsertAction(3);
            e->Kind = ActionEntry::Kind_Function;
            e->Target = stage;
            e->Function.Assign(function);
        }
        m.root->RunLevel(3);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}

void BM_AdvanceFrameNothingQueued(benchmark::State& state)
{
    ScriptMovie m;
    for (auto _ : state) m.movie->Advance(1.0f / 30, 0, false);
}

} // namespace

BENCHMARK(BM_HostCallsPerRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectVirtualCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunTenThousandQueuedCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AdvanceFrameNothingQueued)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
