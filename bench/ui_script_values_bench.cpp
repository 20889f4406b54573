// The script VM's data core: copying and releasing a mix of value kinds against copying a plain
// 32-byte record; hash-table find and insert with interned keys against std::unordered_map keyed
// by the same pointers; operand-stack push and pop; a string built by s = s + "a" + i.
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptCollectable.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptHashTable.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/ScriptValue.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

using namespace Vantorium::Wqo;

namespace {

// One movie's VM for the whole program.
struct Movie {
    Movie()
    {
        Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
        Strings = new ASStringManager();
        Collector = new ScriptCycleCollector();
        VM = new ScriptVM(nullptr, *Strings, *Collector);
        void* block = ScriptCollectable::AllocObject(Collector, sizeof(ScriptObject));
        Object = new (block) ScriptObject(Collector, nullptr);
    }
    ASStringManager* Strings;
    ScriptCycleCollector* Collector;
    ScriptVM* VM;
    ScriptObject* Object;
};

Movie& TheMovie()
{
    static Movie movie;
    return movie;
}

// Undefined, int, Number, String, Object, Boolean, null, uint: half of them counted.
std::vector<ScriptValue> MixedValues()
{
    Movie& m = TheMovie();
    ASString text(*m.Strings);
    text = "a string value";
    std::vector<ScriptValue> values(8);
    values[1].SetInt32(42);
    values[2].SetNumber(2.5);
    values[3].AssignString(text);
    values[4].AssignObject(m.Object);
    values[5].SetBool(true);
    values[6].SetNull();
    values[7].SetUInt32(7);
    return values;
}

void ValueCopyRelease(benchmark::State& state)
{
    const std::vector<ScriptValue> values = MixedValues();
    for (auto _ : state) {
        for (const ScriptValue& v : values) {
            ScriptValue copy(v);
            benchmark::DoNotOptimize(copy);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(values.size()));
}

struct PlainRecord {
    uint64_t Words[4];
};

void PlainRecordCopy(benchmark::State& state)
{
    std::vector<PlainRecord> records(8);
    for (size_t i = 0; i < records.size(); ++i) records[i] = PlainRecord{{i, i + 1, i + 2, i + 3}};
    for (auto _ : state) {
        for (const PlainRecord& r : records) {
            PlainRecord copy(r);
            benchmark::DoNotOptimize(copy);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(records.size()));
}

struct NameKey {
    static uint64_t Hash(const ASString& s) { return s.GetHash(); }
    static bool Equal(const ASString& a, const ASString& b) { return a == b; }
};

std::vector<ASString> Names(size_t count)
{
    std::vector<ASString> names;
    for (size_t i = 0; i < count; ++i) {
        ASString s(*TheMovie().Strings);
        s = ("property" + std::to_string(i)).c_str();
        names.push_back(s);
    }
    return names;
}

void TableFind(benchmark::State& state)
{
    const std::vector<ASString> names = Names(size_t(state.range(0)));
    ScriptHashTable<ASString, int, NameKey> table;
    for (size_t i = 0; i < names.size(); ++i) table.Insert(names[i], int(i));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.Find(names[i]));
        if (++i == names.size()) i = 0;
    }
}

void UnorderedMapFind(benchmark::State& state)
{
    const std::vector<ASString> names = Names(size_t(state.range(0)));
    std::unordered_map<const ASStringNode*, int> map;
    for (size_t i = 0; i < names.size(); ++i) map.emplace(names[i].GetNode(), int(i));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(names[i].GetNode()));
        if (++i == names.size()) i = 0;
    }
}

void TableInsert(benchmark::State& state)
{
    const std::vector<ASString> names = Names(size_t(state.range(0)));
    for (auto _ : state) {
        ScriptHashTable<ASString, int, NameKey> table;
        for (size_t i = 0; i < names.size(); ++i) table.Insert(names[i], int(i));
        benchmark::DoNotOptimize(table.GetSize());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void UnorderedMapInsert(benchmark::State& state)
{
    const std::vector<ASString> names = Names(size_t(state.range(0)));
    for (auto _ : state) {
        std::unordered_map<const ASStringNode*, int> map;
        for (size_t i = 0; i < names.size(); ++i) map.emplace(names[i].GetNode(), int(i));
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void OperandPushPop(benchmark::State& state)
{
    Movie& m = TheMovie();
    const std::vector<ScriptValue> values = MixedValues();
    OperandStack& stack = m.VM->GetOperandStack();
    ScriptValue* base = stack.GetBase();
    stack.Reserve(uint32_t(values.size()) + 1);
    ScriptValue out;
    for (auto _ : state) {
        for (const ScriptValue& v : values) m.VM->Push(v);
        for (size_t i = 0; i < values.size(); ++i) m.VM->PopInto(out);
    }
    stack.Release(base);
    state.SetItemsProcessed(state.iterations() * int64_t(values.size()) * 2);
}

// s = s + "a" + i for n steps, each sum made as the interpreter's add makes it: (s + "a") + i.
// Each sum writes its new piece after the text in their shared buffer, so the loop is linear
// (1k: 0.5 ms; 10k: 5 ms; 100k: 50 ms; copying and hashing the whole text at every sum took 1.1 ms,
// 56 ms and 6.9 s).
void StringBuildByAdd(benchmark::State& state)
{
    Movie& m = TheMovie();
    ASString a(*m.Strings);
    a = "a";
    ScriptValue piece;
    piece.AssignString(a);
    const int32_t n = int32_t(state.range(0));
    for (auto _ : state) {
        ScriptValue s, left, i;
        s.AssignString(ASString(*m.Strings));
        for (int32_t k = 0; k < n; ++k) {
            i.SetInt32(k);
            ScriptValue::Add(*m.VM, left, s, piece);
            ScriptValue::Add(*m.VM, s, left, i);
        }
        benchmark::DoNotOptimize(s.GetStringNode());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(ValueCopyRelease);
BENCHMARK(PlainRecordCopy);
BENCHMARK(TableFind)->Arg(16)->Arg(1024);
BENCHMARK(UnorderedMapFind)->Arg(16)->Arg(1024);
BENCHMARK(TableInsert)->Arg(16)->Arg(1024);
BENCHMARK(UnorderedMapInsert)->Arg(16)->Arg(1024);
BENCHMARK(OperandPushPop);
BENCHMARK(StringBuildByAdd)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
