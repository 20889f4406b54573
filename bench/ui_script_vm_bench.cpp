// The VM's class services: a repeated class lookup by qualified name against std::unordered_map
// of the same names; IsOfType through a ten-class native hierarchy and through an interface one of
// its classes implements; VM construction plus teardown (every script movie pays it at start).
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ClassRegistration.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>
#include <unordered_map>

using namespace Vantorium::Wqo;

namespace {

constexpr const char* Names[] = {"int", "TypeError", "flash.errors.EOFError", "__AS3__.vec.Vector$double",
                                 "flash.system.ApplicationDomain", "Vector.<String>", "ArgumentError", "Object"};

// Ten native classes, each the parent of the next; the last implements an interface.
struct Hierarchy {
    Hierarchy()
    {
        for (int i = 0; i < 10; ++i) {
            ClassNames[i] = "Level" + std::to_string(i);
            Descs[i] = {ClassTypeDesc::Flag_Native, ClassNames[i].c_str(), "bench", i ? &Descs[i - 1] : nullptr,
                        i == 9 ? Implemented.data() : ClassTypeDesc::NoInterfaces};
            Records[i] = {&Descs[i], nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};
        }
    }
    ClassTypeDesc Interface{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Interface, "IShape", "bench", nullptr,
                            ClassTypeDesc::NoInterfaces};
    std::array<const ClassTypeDesc*, 2> Implemented{&Interface, nullptr};
    ClassRegistration InterfaceRecord{&Interface, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};
    std::array<std::string, 10> ClassNames;
    std::array<ClassTypeDesc, 10> Descs;
    std::array<ClassRegistration, 10> Records;
};

struct Movie {
    Movie()
    {
        Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
        Strings = new ASStringManager();
        Collector = new ScriptCycleCollector();
        VM = new ScriptVM(nullptr, *Strings, *Collector);
    }
    ~Movie()
    {
        delete VM;
        delete Collector;
        delete Strings;
        Vantorium::System::Destroy();
    }
    ASStringManager* Strings;
    ScriptCycleCollector* Collector;
    ScriptVM* VM;
};

void ClassLookupByName(benchmark::State& state)
{
    Movie movie;
    size_t i = 0;
    for (auto _ : state) {
        const char* name = Names[i++ % std::size(Names)];
        benchmark::DoNotOptimize(
            movie.VM->GetClassByName(name, std::strlen(name), movie.VM->GetDefaultDomain()));
    }
}

void ClassLookupInUnorderedMap(benchmark::State& state)
{
    std::unordered_map<std::string, const void*> map;
    for (const char* name : Names) map.emplace(name, name);
    size_t i = 0;
    for (auto _ : state) {
        // The lookup gets its text as the VM does, from a character pointer.
        const char* name = Names[i++ % std::size(Names)];
        benchmark::DoNotOptimize(map.find(std::string(name)));
    }
}

void IsOfTypeThroughTenClasses(benchmark::State& state)
{
    Movie movie;
    static Hierarchy hierarchy;
    ScriptPtr<ScriptClassTraits> levels[10];
    ScriptNamedTraits* parent = movie.VM->GetObjectTraits();
    for (int i = 0; i < 10; ++i) {
        levels[i].Pick(ScriptClassTraits::BuildNative(*movie.VM, hierarchy.Records[size_t(i)], parent,
                                                      ScriptClass::MakePlain));
        parent = levels[i]->GetInstanceTraits();
    }
    ScriptPtr<ScriptClassTraits> shape;
    shape.Pick(ScriptClassTraits::BuildNative(*movie.VM, hierarchy.InterfaceRecord, movie.VM->GetObjectTraits(),
                                              ScriptClass::MakePlain));
    ScriptValue leaf;
    levels[9]->GetInstanceTraits()->MakeObject(leaf);
    const ScriptClassTraits* target = state.range(0) ? shape.Get() : levels[0].Get();
    for (auto _ : state) benchmark::DoNotOptimize(movie.VM->IsOfType(leaf, target));
    if (!movie.VM->IsOfType(leaf, target)) state.SkipWithError("the leaf is not of the target type");
}

void ConstructAndTearDown(benchmark::State& state)
{
    Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
    {
        ASStringManager strings;
        ScriptCycleCollector collector;
        for (auto _ : state) {
            auto* vm = new ScriptVM(nullptr, strings, collector);
            benchmark::DoNotOptimize(vm->IsReady());
            delete vm;
        }
    }
    Vantorium::System::Destroy();
}

} // namespace

BENCHMARK(ClassLookupByName);
BENCHMARK(ClassLookupInUnorderedMap);
BENCHMARK(IsOfTypeThroughTenClasses)->ArgName("interface")->Arg(0)->Arg(1);
BENCHMARK(ConstructAndTearDown)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
