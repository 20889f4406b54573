// Property reads of a native script object: by slot index (the record already found), by name
// through the traits, and as a dynamic property, against std::unordered_map<std::string, double>;
// binding a native class of 200 method and slot rows into instance traits.
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptInstanceTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <unordered_map>

using namespace Vantorium::Wqo;

namespace {

struct Sample : instance::Object {
    Sample(ScriptCycleCollector* collector, ScriptTraits* traits) : instance::Object(collector, traits) {}
    double Ratio = 0.5;
};

void Nothing(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue&, unsigned, const ScriptValue*) {}

// 100 slot rows named s0..s99 (all over the same double) and 100 method rows m0..m99.
struct WideClass {
    WideClass()
    {
        for (int i = 0; i < 100; ++i) {
            SlotNames[i] = std::string(1, 's').append(std::to_string(i));
            MethodNames[i] = std::string(1, 'm').append(std::to_string(i));
            Slots[i] = {SlotNames[i].c_str(), nullptr,
                        SlotMemberEntry::Pack(uint32_t(sizeof(instance::Object)), 0, SlotMemberEntry::Type_Number, false)};
            Methods[i] = {Nothing, nullptr, MethodNames[i].c_str(), nullptr, 0x3ffc00};
        }
    }
    std::array<std::string, 100> SlotNames, MethodNames;
    std::array<SlotMemberEntry, 100> Slots;
    std::array<MethodThunkEntry, 100> Methods;
    ClassTypeDesc Desc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Dynamic, "Wide", "bench", nullptr,
                       ClassTypeDesc::NoInterfaces};
    ClassRegistration Registration{&Desc, nullptr, 0, 0, 100, 100, nullptr, nullptr, Methods.data(), Slots.data()};
};

struct Movie {
    Movie()
    {
        Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
        Strings = new ASStringManager();
        Collector = new ScriptCycleCollector();
        VM = new ScriptVM(nullptr, *Strings, *Collector);
        Traits = MakeTraits();
        void* block = ScriptCollectable::AllocObject(Collector, sizeof(Sample));
        Object = new (block) Sample(Collector, Traits);
    }
    ScriptInstanceTraits* MakeTraits()
    {
        void* block = ScriptCollectable::AllocObject(Collector, sizeof(ScriptInstanceTraits));
        return new (block) ScriptInstanceTraits(*VM, Wide.Registration, nullptr);
    }
    ASStringManager* Strings;
    ScriptCycleCollector* Collector;
    ScriptVM* VM;
    WideClass Wide;
    ScriptInstanceTraits* Traits;
    Sample* Object;
};

Movie& TheMovie()
{
    static Movie movie;
    return movie;
}

void BM_ReadBySlotIndex(benchmark::State& state)
{
    Movie& m = TheMovie();
    ASString name(*m.Strings);
    name = "s57";
    const ScriptSlotRecord* record = m.Traits->GetSlots().GetRecord(m.Traits->GetSlots().FindNewest(name));
    ScriptValue out;
    for (auto _ : state) {
        record->GetValue(*m.VM, *m.Object, out);
        benchmark::DoNotOptimize(out.GetNumber());
    }
}
BENCHMARK(BM_ReadBySlotIndex);

void BM_ReadByNameThroughTraits(benchmark::State& state)
{
    Movie& m = TheMovie();
    ASString name(*m.Strings);
    name = "s57";
    const Multiname multiname(m.VM->GetPublicNamespace(), ScriptValue(name));
    ScriptValue out;
    for (auto _ : state) {
        m.Object->GetProperty(multiname, out);
        benchmark::DoNotOptimize(out.GetNumber());
    }
}
BENCHMARK(BM_ReadByNameThroughTraits);

void BM_ReadDynamicProperty(benchmark::State& state)
{
    Movie& m = TheMovie();
    ASString name(*m.Strings);
    name = "dynamic57";
    ScriptValue value;
    value.SetNumber(0.5);
    m.Object->SetDynamicProperty(name, value, 0);
    const Multiname multiname(m.VM->GetPublicNamespace(), ScriptValue(name));
    ScriptValue out;
    for (auto _ : state) {
        m.Object->GetProperty(multiname, out);
        benchmark::DoNotOptimize(out.GetNumber());
    }
}
BENCHMARK(BM_ReadDynamicProperty);

void BM_ReadUnorderedMap(benchmark::State& state)
{
    std::unordered_map<std::string, double> map;
    for (int i = 0; i < 100; ++i) map[std::string(1, 's').append(std::to_string(i))] = 0.5;
    const std::string key = "s57";
    for (auto _ : state) benchmark::DoNotOptimize(map.find(key)->second);
}
BENCHMARK(BM_ReadUnorderedMap);

void BM_BindClassOf200Rows(benchmark::State& state)
{
    Movie& m = TheMovie();
    for (auto _ : state) {
        ScriptInstanceTraits* traits = m.MakeTraits();
        benchmark::DoNotOptimize(traits);
        traits->Release();
    }
}
BENCHMARK(BM_BindClassOf200Rows)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
