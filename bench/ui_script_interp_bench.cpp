// The interpreter's speed: a tight loop of int arithmetic, of Number arithmetic, and of slot and
// dynamic property access (instructions per second), each beside the same loop in C++ and in
// Lua 5.4 as a peer interpreter; the same int loop over untyped locals, which takes the generic
// forms, shows what the typed forms (with their kind checks) save. Then object creation with the
// collection of what it made (objects per second and the collection's pause), in the global heap
// and in a heap of the movie's own as the player gives it, and calls per second, on a script
// function found by name and on a method of a class instance; the loop over a class instance's
// fixed slot shows what the guarded slot forms save. Last, a text built by s = s + "a" + i over
// 10k and 100k appends.
#include "tests/ui/script/AbcProgramWriter.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/AbcFile.h"
#include "ui/script/AbcReader.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptPropertyRef.h"
#include "ui/script/ScriptVM.h"

#include <benchmark/benchmark.h>
#include <lua5.4/lua.hpp>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

using namespace Vantorium::Wqo;
using abctest::AbcProgram;
using abctest::Bytes;
using abctest::W;
namespace op = abctest::op;

namespace {

constexpr int32_t Turns = 100000;

// One VM with one program whose script defines the function "run" (one int parameter). Its
// objects live in the global heap, or (movieHeap) in a heap of their own made as the player makes
// a movie's: no heap lock, tiny bins.
class ScriptHost {
public:
    explicit ScriptHost(const Bytes& block, bool movieHeap = false) : Block(block)
    {
        Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
        if (movieHeap) {
            Vantorium::MemoryHeap::HeapDesc desc;
            desc.Flags |= Vantorium::MemoryHeap::HeapFlag_NoLocks | Vantorium::MemoryHeap::HeapFlag_TinyBins;
            Heap = Vantorium::GlobalHeap->CreateHeap("Movie", desc);
        }
        Strings = std::make_unique<ASStringManager>();
        Collector = std::make_unique<ScriptCycleCollector>(Heap);
        VM = std::make_unique<ScriptVM>(nullptr, *Strings, *Collector);
        auto data = Vantorium::Ptr<AbcFile>::Adopt(new AbcFile);
        if (!AbcReader(Block.data(), Block.size()).ReadFile(*data)) return;
        File.Pick(VM->LoadFile(data.Get(), VM->GetDefaultDomain(), true));
        const Multiname name(*VM, "run");
        const ScriptPropertyRef ref = VM->FindPropertyInScopes(name, nullptr, VM->GetDefaultDomain());
        if (ref.IsFound()) VM->GetPropertyValue(ref, Run);
    }
    ~ScriptHost()
    {
        Run.SetUndefined();
        File.Reset();
        VM.reset();
        Collector.reset();
        Strings.reset();
        if (Heap) Heap->Release();
        Vantorium::System::Destroy();
    }
    bool IsReady() const { return !Run.IsUndefined(); }
    // run(n): the script's result, or -1 when it raised.
    double Call(int32_t n)
    {
        ScriptValue arg;
        arg.SetInt32(n);
        ScriptValue result;
        VM->Execute(Run, ScriptValue(), result, 1, &arg);
        if (VM->IsExceptionPending()) {
            VM->ClearExceptionPending();
            return -1;
        }
        double out = 0;
        result.ToNumber(out);
        return out;
    }
    ScriptCycleCollector& GetCollector() { return *Collector; }

private:
    Bytes Block;
    Vantorium::MemoryHeap* Heap = nullptr;
    std::unique_ptr<ASStringManager> Strings;
    std::unique_ptr<ScriptCycleCollector> Collector;
    std::unique_ptr<ScriptVM> VM;
    ScriptPtr<ScriptAbcFile> File;
    ScriptValue Run;
};

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A script whose function run(n) runs body n times: r1 n, r2 the sum, r3 the counter, r4 free.
// The loop: r2 = 0; r3 = 0; jump test; L: body; inclocal_i r3; test: if r3 < r1 goto L; return r2.
Bytes LoopProgram(AbcProgram& p, const Bytes& start, const Bytes& body, uint32_t paramType,
                  const Bytes& traits = W().U30(0), const Bytes& scriptStart = {})
{
    const uint32_t run = p.Name("run");
    const Bytes head = Cat({W().U8(op::GetLocal0).U8(op::PushScope), start, W().U8(op::PushByte).U8(0).U8(op::SetLocal3)});
    const Bytes loopBody = Cat({W().U8(op::Label), body, W().U8(op::IncLocalI).U30(3)});
    const Bytes test = W().U8(op::GetLocal3).U8(op::GetLocal1).U8(op::IfLt).S24(-int32_t(loopBody.size()) - 6);
    const Bytes code = Cat({head, W().U8(op::Jump).S24(int32_t(loopBody.size())), loopBody, test,
                            W().U8(op::GetLocal2).U8(op::ReturnValue)});
    const uint32_t method = p.Method({paramType}, code, 6);
    const uint32_t init =
        p.Method({}, Cat({W().U8(op::GetLocal0).U8(op::PushScope), scriptStart, W().U8(op::ReturnVoid)}));
    Bytes all = traits;
    // The run function follows the given traits.
    W list;
    const uint32_t count = all.empty() ? 0 : all[0];
    list.U30(count + 1).Raw(Bytes(all.begin() + 1, all.end())).Raw(abctest::MethodTrait(run, 1, 0, method));
    p.Script(init, list);
    return p.Write();
}

// s = (s + i * 3) ^ (i >> 1) over ints: 13 instructions a turn with the loop's own.
Bytes IntLoop(bool typed)
{
    AbcProgram p;
    const uint32_t type = typed ? p.Name("int") : 0;
    const Bytes body = typed ? W().U8(op::GetLocal2).U8(op::GetLocal3).U8(op::PushByte).U8(3).U8(0xC7).U8(op::AddI)
                                   .U8(op::GetLocal3).U8(op::PushByte).U8(1).U8(0xA6).U8(0xAA).U8(op::SetLocal2)
                             : W().U8(op::GetLocal2).U8(op::GetLocal3).U8(op::PushByte).U8(3).U8(op::Multiply).U8(op::Add)
                                   .U8(op::GetLocal3).U8(op::PushByte).U8(1).U8(0xA6).U8(0xAA).U8(op::SetLocal2);
    return LoopProgram(p, W().U8(op::PushByte).U8(0).U8(op::SetLocal2), body, type);
}

// s = s + i * 0.5 over Numbers.
Bytes NumberLoop()
{
    AbcProgram p;
    const uint32_t half = p.Double(0.5);
    const Bytes body = W().U8(op::GetLocal2).U8(op::GetLocal3).U8(op::ConvertD).U8(op::PushDouble).U30(half)
                           .U8(op::Multiply).U8(op::Add).U8(op::SetLocal2);
    return LoopProgram(p, W().U8(op::PushDouble).U30(p.Double(0)).U8(op::SetLocal2), body, p.Name("int"));
}

// The script's slot counter:int and a dynamic property of a plain object, both incremented.
Bytes PropertyLoop()
{
    AbcProgram p;
    const uint32_t counter = p.Name("counter");
    const uint32_t dynamicName = p.Name("value");
    const uint32_t intType = p.Name("int");
    // r4 = {value: 0}
    const Bytes start = W().U8(op::PushByte).U8(0).U8(op::SetLocal2).U8(op::PushString).U30(p.String("value"))
                            .U8(op::PushByte).U8(0).U8(op::NewObject).U30(1).U8(op::SetLocal).U30(4);
    // counter = counter + 1 (a global slot); r4.value = r4.value + 1
    const Bytes body = W().U8(op::GetGlobalScope).U8(op::GetSlot).U30(1).U8(0xC0).U8(op::GetGlobalScope).U8(op::Swap)
                           .U8(op::SetSlot).U30(1).U8(op::GetLocal).U30(4).U8(op::Dup).U8(op::GetProperty)
                           .U30(dynamicName).U8(0xC0).U8(op::SetProperty).U30(dynamicName);
    return LoopProgram(p, start, body, intType,
                       abctest::Traits({abctest::SlotTrait(counter, 1, intType)}));
}

// r2 = f(r2) n times, f(x) = x + 1 (a script function).
Bytes CallLoop()
{
    AbcProgram p;
    const uint32_t f = p.Name("f");
    const uint32_t intType = p.Name("int");
    const uint32_t callee = p.Method({intType}, W().U8(op::GetLocal1).U8(0xC0).U8(op::ReturnValue), 4, 0, {}, {}, intType);
    const Bytes body = W().U8(op::FindPropStrict).U30(f).U8(op::GetLocal2).U8(op::CallProperty).U30(f).U30(1)
                           .U8(op::ConvertI).U8(op::SetLocal2);
    return LoopProgram(p, W().U8(op::PushByte).U8(0).U8(op::SetLocal2), body, intType,
                       abctest::Traits({abctest::MethodTrait(f, 1, 1, callee)}));
}

// An instance of the sealed class C (value:int, f(x:int):int = x + 1) in r4, made before the loop
// and typed by a coerce, so its member accesses have a receiver of known class.
Bytes MemberLoop(bool calls)
{
    AbcProgram p;
    const uint32_t intType = p.Name("int");
    const uint32_t object = p.Name("Object");
    const uint32_t c = p.Name("C");
    const uint32_t value = p.Name("value");
    const uint32_t f = p.Name("f");
    const uint32_t method = p.Method({intType}, W().U8(op::GetLocal1).U8(0xC0).U8(op::ReturnValue), 4, 0, {}, {}, intType);
    const uint32_t init = p.Method({}, W().U8(op::GetLocal0).U8(op::ConstructSuper).U30(0).U8(op::ReturnVoid));
    p.Class(c, object, init, p.Method({}, W().U8(op::ReturnVoid)), 0x01,
            abctest::Traits({abctest::SlotTrait(value, 0, intType), abctest::MethodTrait(f, 1, 0, method)}));
    const Bytes start = W().U8(op::PushByte).U8(0).U8(op::SetLocal2).U8(op::FindPropStrict).U30(c)
                            .U8(op::ConstructProp).U30(c).U30(0).U8(op::Coerce).U30(c).U8(op::SetLocal).U30(4);
    // r4.value = r4.value + 1, or r2 = r4.f(r2)
    const Bytes body = calls ? W().U8(op::GetLocal).U30(4).U8(op::GetLocal2).U8(op::CallProperty).U30(f).U30(1)
                                   .U8(op::ConvertI).U8(op::SetLocal2)
                             : W().U8(op::GetLocal).U30(4).U8(op::GetLocal).U30(4).U8(op::GetProperty).U30(value)
                                   .U8(0xC0).U8(op::SetProperty).U30(value);
    const Bytes define = W().U8(op::GetLocal0).U8(op::GetLex).U30(object).U8(op::NewClass).U30(0)
                             .U8(op::InitProperty).U30(c);
    return LoopProgram(p, start, body, intType, abctest::Traits({abctest::ClassTrait(c, 1, 0)}), define);
}

// n objects, each holding itself (a cycle only the collector takes).
Bytes ObjectLoop()
{
    AbcProgram p;
    const uint32_t self = p.Name("self");
    const Bytes body = W().U8(op::NewObject).U30(0).U8(op::Dup).U8(op::Dup).U8(op::SetProperty).U30(self).U8(op::Pop);
    return LoopProgram(p, W().U8(op::PushByte).U8(0).U8(op::SetLocal2), body, p.Name("int"));
}

// r2 = r2 + "a" + r3 from r2 = "": a text built a piece at a time, as scripts build CSV or logs.
Bytes StringBuildLoop()
{
    AbcProgram p;
    const Bytes body = W().U8(op::GetLocal2).U8(op::PushString).U30(p.String("a")).U8(op::Add).U8(op::GetLocal3)
                           .U8(op::Add).U8(op::SetLocal2);
    return LoopProgram(p, W().U8(op::PushString).U30(p.String("")).U8(op::SetLocal2), body, p.Name("int"));
}

void RunScript(benchmark::State& state, const Bytes& program, double instructionsPerTurn)
{
    ScriptHost host(program);
    if (!host.IsReady()) return state.SkipWithError("the program did not load");
    for (auto _ : state) benchmark::DoNotOptimize(host.Call(Turns));
    state.counters["instructions/s"] =
        benchmark::Counter(double(state.iterations()) * Turns * instructionsPerTurn, benchmark::Counter::kIsRate);
}

void BM_ScriptIntLoop(benchmark::State& state) { RunScript(state, IntLoop(true), 15); }
void BM_ScriptIntLoopUntyped(benchmark::State& state) { RunScript(state, IntLoop(false), 15); }
void BM_ScriptNumberLoop(benchmark::State& state) { RunScript(state, NumberLoop(), 11); }
void BM_ScriptPropertyLoop(benchmark::State& state) { RunScript(state, PropertyLoop(), 18); }

void BM_ScriptMemberLoop(benchmark::State& state) { RunScript(state, MemberLoop(false), 9); }

void BM_ScriptMethodCalls(benchmark::State& state)
{
    ScriptHost host(MemberLoop(true));
    if (!host.IsReady()) return state.SkipWithError("the program did not load");
    for (auto _ : state) benchmark::DoNotOptimize(host.Call(Turns));
    state.counters["calls/s"] = benchmark::Counter(double(state.iterations()) * Turns, benchmark::Counter::kIsRate);
}

void BM_ScriptCalls(benchmark::State& state)
{
    ScriptHost host(CallLoop());
    if (!host.IsReady()) return state.SkipWithError("the program did not load");
    for (auto _ : state) benchmark::DoNotOptimize(host.Call(Turns));
    state.counters["calls/s"] = benchmark::Counter(double(state.iterations()) * Turns, benchmark::Counter::kIsRate);
}

double CpuMs() { return double(std::clock()) * 1e3 / CLOCKS_PER_SEC; }

void ObjectsAndCollection(benchmark::State& state, bool movieHeap)
{
    ScriptHost host(ObjectLoop(), movieHeap);
    if (!host.IsReady()) return state.SkipWithError("the program did not load");
    double pause = 0, pauseCpu = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(host.Call(Turns));
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = CpuMs();
        host.GetCollector().ForceCollect(nullptr, 1);
        pauseCpu += CpuMs() - startCpu;
        pause += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["objects/s"] = benchmark::Counter(double(state.iterations()) * Turns, benchmark::Counter::kIsRate);
    state.counters["pause_ms"] = pause / double(state.iterations());
    // On a shared machine the wall-clock pause swings with the load; the process's CPU time does not.
    state.counters["pause_cpu_ms"] = pauseCpu / double(state.iterations());
}

// Appends a second, over 10k and 100k appends (about 49 KB and 590 KB of text), in a movie's heap.
void BM_ScriptStringBuild(benchmark::State& state)
{
    ScriptHost host(StringBuildLoop(), true);
    if (!host.IsReady()) return state.SkipWithError("the program did not load");
    const int32_t n = int32_t(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(host.Call(n));
    state.counters["appends/s"] = benchmark::Counter(double(state.iterations()) * n, benchmark::Counter::kIsRate);
}

void BM_ScriptObjectsAndCollection(benchmark::State& state) { ObjectsAndCollection(state, false); }
void BM_ScriptObjectsAndCollectionMovieHeap(benchmark::State& state) { ObjectsAndCollection(state, true); }

void BM_CppIntLoop(benchmark::State& state)
{
    for (auto _ : state) {
        int32_t s = 0;
        for (int32_t i = 0; i < Turns; ++i) {
            benchmark::DoNotOptimize(i);
            s = int32_t((uint32_t(s) + uint32_t(i) * 3u)) ^ (i >> 1);
        }
        benchmark::DoNotOptimize(s);
    }
    state.counters["instructions/s"] =
        benchmark::Counter(double(state.iterations()) * Turns * 15, benchmark::Counter::kIsRate);
}

void BM_CppNumberLoop(benchmark::State& state)
{
    for (auto _ : state) {
        double s = 0;
        for (int32_t i = 0; i < Turns; ++i) {
            benchmark::DoNotOptimize(i);
            s += double(i) * 0.5;
        }
        benchmark::DoNotOptimize(s);
    }
    state.counters["instructions/s"] =
        benchmark::Counter(double(state.iterations()) * Turns * 11, benchmark::Counter::kIsRate);
}

void RunLua(benchmark::State& state, const char* source, double instructionsPerTurn,
            const char* counter = "instructions/s")
{
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    if (luaL_dostring(lua, source) != LUA_OK) {
        lua_close(lua);
        return state.SkipWithError("the Lua chunk did not load");
    }
    for (auto _ : state) {
        lua_getglobal(lua, "run");
        lua_pushinteger(lua, Turns);
        if (lua_pcall(lua, 1, 1, 0) != LUA_OK) {
            state.SkipWithError("the Lua call failed");
            break;
        }
        benchmark::DoNotOptimize(lua_tonumber(lua, -1));
        lua_pop(lua, 1);
    }
    lua_close(lua);
    state.counters[counter] =
        benchmark::Counter(double(state.iterations()) * Turns * instructionsPerTurn, benchmark::Counter::kIsRate);
}

void BM_LuaIntLoop(benchmark::State& state)
{
    RunLua(state,
           "function run(n) local s = 0 local i = 0 while i < n do s = ((s + i * 3) & 0xFFFFFFFF) ~ (i >> 1) "
           "i = i + 1 end return s end",
           15);
}

void BM_LuaNumberLoop(benchmark::State& state)
{
    RunLua(state, "function run(n) local s = 0.0 local i = 0 while i < n do s = s + i * 0.5 i = i + 1 end return s end",
           11);
}

void BM_LuaPropertyLoop(benchmark::State& state)
{
    RunLua(state,
           "counter = 0 function run(n) local o = {value = 0} local i = 0 while i < n do counter = counter + 1 "
           "o.value = o.value + 1 i = i + 1 end return counter end",
           18);
}

void BM_LuaCalls(benchmark::State& state)
{
    RunLua(state,
           "local function f(x) return x + 1 end function run(n) local s = 0 local i = 0 while i < n do s = f(s) "
           "i = i + 1 end return s end",
           1, "calls/s");
}

} // namespace

BENCHMARK(BM_ScriptIntLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptIntLoopUntyped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CppIntLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaIntLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptNumberLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CppNumberLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaNumberLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptPropertyLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaPropertyLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptMemberLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptMethodCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptObjectsAndCollection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptObjectsAndCollectionMovieHeap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptStringBuild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
