// The script side of the host road: ExternalInterface.call round trips (a name and one Number,
// as a slider change sends them) to a host handler that sets a return value, next to a direct
// C++ virtual call handed the same records and answering the same value.
#include "tests/ui/player/SwfWriter.h"

#include "ui/kernel/MemoryFile.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/ExternalInterface.h"
#include "ui/player/FileOpener.h"
#include "ui/player/Loader.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/ZlibSupport.h"
#include "ui/script/AS3Support.h"
#include "ui/script/ExternalValue.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptVM.h"

#include <benchmark/benchmark.h>

#include <cstring>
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

// The host's answer: the slider value it was sent, doubled.
class AnsweringHandler : public ExternalInterface {
public:
    void Callback(MovieImpl* movie, const char*, const ExternalValue* args, unsigned count) override
    {
        Answer.SetNumber(count ? args[0].GetNumber() * 2 : 0);
        static_cast<ScriptMovieRoot*>(movie->GetScriptRoot())->SetExternalInterfaceRetVal(Answer);
    }
    ExternalValue Answer;
};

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
        handler = Ptr<AnsweringHandler>::Adopt(new AnsweringHandler());
        movie->GetStateBag().SetState(StateBag::State_ExternalInterface, handler.Get());
    }
    ~ScriptMovie()
    {
        movie->GetStateBag().SetState(StateBag::State_ExternalInterface, nullptr);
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
    Ptr<AnsweringHandler> handler;
};

void BM_ExternalInterfaceCallRoundTrip(benchmark::State& state)
{
    ScriptMovie m;
    ScriptVM* vm = m.root->GetVM();
    static constexpr char Name[] = "flash.external.ExternalInterface";
    ScriptClass* external = vm->GetClassByName(Name, sizeof Name - 1, vm->GetSystemDomain());
    if (!external) return state.SkipWithError("no ExternalInterface class");
    ScriptValue receiver;
    receiver.AssignClass(external);
    ASString member(vm->GetStringManager());
    member = "call";
    ScriptValue call;
    if (!external->GetProperty(Multiname(vm->GetPublicNamespace(), ScriptValue(member)), call))
        return state.SkipWithError("no call member");
    ASString name(vm->GetStringManager());
    name = "OnTimeSliderChange";
    ScriptValue args[2];
    args[0] = ScriptValue(name);
    double value = 0;
    for (auto _ : state) {
        args[1].SetNumber(value += 0.5);
        ScriptValue result;
        vm->Execute(call, receiver, result, 2, args);
        benchmark::DoNotOptimize(result.GetNumber());
    }
    if (vm->IsExceptionPending()) state.SkipWithError("the call raised");
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The floor: a virtual call handed the same name and record, answering through a record.
struct Host {
    virtual ~Host() = default;
    virtual void Callback(const char* name, const ExternalValue* args, unsigned count, ExternalValue& answer) = 0;
};
struct DoublingHost final : Host {
    void Callback(const char* name, const ExternalValue* args, unsigned count, ExternalValue& answer) override
    {
        benchmark::DoNotOptimize(name);
        answer.SetNumber(count ? args[0].GetNumber() * 2 : 0);
    }
};

void BM_DirectVirtualCallSameRecords(benchmark::State& state)
{
    DoublingHost h;
    Host* host = &h;
    benchmark::DoNotOptimize(host);
    ExternalValue record, answer;
    double value = 0;
    for (auto _ : state) {
        record.SetNumber(value += 0.5);
        host->Callback("OnTimeSliderChange", &record, 1, answer);
        benchmark::DoNotOptimize(answer.Data);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

} // namespace

BENCHMARK(BM_ExternalInterfaceCallRoundTrip);
BENCHMARK(BM_DirectVirtualCallSameRecords);
BENCHMARK_MAIN();
