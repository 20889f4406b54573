// Arrays and vectors: Vector.<int> and Vector.<Number> push and indexed read of 1M elements and
// Vector.<int> sort of 1M ints by a native compare function, next to std::vector and std::sort;
// Array sort of 100k Numbers (NUMERIC) and of 100k Strings next to std::sort of the same doubles
// and std::strings; dense Array push and read of 1M elements; sortOn of 10k objects on two fields;
// the sparse walks (forEach and reverse over a[10] = 1; a[4000000000] = 2) that used to visit
// every hole; filling 10k and 100k sparse indexes and walking 3k and 30k far apart; shift() of
// 10k and 100k elements one by one, for an Array and a Vector.<int>; a queue of the same fed by
// unshift() and emptied by pop(), also into an Array with a hole; delete a[i]; a[i] = x over a
// 3k and 30k-element Array; and concat, slice and splice of a 1M-element Array and Vector.<Number>.
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/__AS3__/vec/VectorObject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace Vantorium::Wqo;

namespace {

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
        Collector->Collect(2, false, nullptr);
        delete VM;
        delete Collector;
        delete Strings;
        Vantorium::System::Destroy();
    }
    ScriptValue Call(const ScriptValue& self, const char* name, std::vector<ScriptValue> args)
    {
        ASString text(*Strings);
        text = name;
        ScriptValue function, result;
        static_cast<ScriptObject*>(self.GetObject())
            ->GetProperty(Multiname(VM->GetBuiltinNamespace(), ScriptValue(text)), function);
        VM->Execute(function, self, result, unsigned(args.size()), args.data());
        return result;
    }
    instance::VectorObject* NewVector(ScriptVM::Builtin which, ScriptValue& holder)
    {
        VM->GetBuiltinClassTraits(which)->GetInstanceTraits()->MakeObject(holder);
        return instance::VectorObject::FromValue(holder);
    }
    instance::Array* NewArray(ScriptValue& holder)
    {
        holder.PickObject(VM->MakeArray());
        return static_cast<instance::Array*>(static_cast<ScriptObject*>(holder.GetObject()));
    }
    ASStringManager* Strings;
    ScriptCycleCollector* Collector;
    ScriptVM* VM;
};

// A fixed pseudo-random sequence, so every run sorts the same input.
std::vector<int32_t> RandomInts(size_t count)
{
    std::vector<int32_t> out(count);
    uint32_t state = 12345;
    for (auto& v : out) {
        state = state * 1664525u + 1013904223u;
        v = int32_t(state >> 4);
    }
    return out;
}

ScriptValue Number(double v)
{
    ScriptValue value;
    value.SetNumber(v);
    return value;
}

void Difference(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue& result, unsigned argc,
                const ScriptValue* argv)
{
    double a = 0, b = 0;
    if (argc >= 2) argv[0].ToNumber(a), argv[1].ToNumber(b);
    result.SetNumber(a - b);
}
void Nothing(const MethodThunkEntry&, ScriptVM&, const ScriptValue&, ScriptValue&, unsigned, const ScriptValue*) {}
constexpr MethodThunkEntry Rows[] = {
    {Difference, nullptr, "difference", nullptr, MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)},
    {Nothing, nullptr, "nothing", nullptr, MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)},
};
ScriptValue Native(int row)
{
    ScriptValue value;
    value.SetRaw(ScriptValue::Kind_Thunk, uint64_t(uintptr_t(&Rows[row])), 0);
    return value;
}

constexpr size_t Million = 1000000;

template <ScriptVM::Builtin which> void VectorPush(benchmark::State& state)
{
    Movie movie;
    for (auto _ : state) {
        ScriptValue holder;
        instance::VectorObject* v = movie.NewVector(which, holder);
        for (size_t i = 0; i < Million; ++i) {
            const ScriptValue value = Number(double(i));
            v->GetStorage().Push(1, &value);
        }
        benchmark::DoNotOptimize(v->GetStorage().GetLength());
    }
}

template <typename T> void StdVectorPush(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<T> v;
        for (size_t i = 0; i < Million; ++i) v.push_back(T(i));
        benchmark::DoNotOptimize(v.data());
    }
}

template <ScriptVM::Builtin which> void VectorRead(benchmark::State& state)
{
    Movie movie;
    ScriptValue holder;
    instance::VectorObject* v = movie.NewVector(which, holder);
    v->GetStorage().SetLength(uint32_t(Million));
    for (auto _ : state) {
        double sum = 0;
        ScriptValue element;
        for (uint32_t i = 0; i < Million; ++i) {
            v->GetStorage().ReadElement(i, element);
            sum += element.GetKind() == ScriptValue::Kind_Int ? element.GetInt32() : element.GetNumber();
        }
        benchmark::DoNotOptimize(sum);
    }
}

template <typename T> void StdVectorRead(benchmark::State& state)
{
    std::vector<T> v(Million);
    for (auto _ : state) {
        double sum = 0;
        for (size_t i = 0; i < Million; ++i) sum += double(v.at(i));
        benchmark::DoNotOptimize(sum);
    }
}

void VectorIntSort(benchmark::State& state)
{
    Movie movie;
    const std::vector<int32_t> input = RandomInts(size_t(state.range(0)));
    const ScriptValue compare = Native(0);
    for (auto _ : state) {
        state.PauseTiming();
        ScriptValue holder;
        instance::VectorObject* v = movie.NewVector(ScriptVM::Builtin::VectorInt, holder);
        for (int32_t x : input) {
            const ScriptValue value = Number(x);
            v->GetStorage().Push(1, &value);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(movie.Call(holder, "sort", {compare}));
    }
}

void StdSortInts(benchmark::State& state)
{
    const std::vector<int32_t> input = RandomInts(size_t(state.range(0)));
    for (auto _ : state) {
        std::vector<int32_t> v = input;
        std::sort(v.begin(), v.end(), [](int32_t a, int32_t b) { return double(a) - double(b) < 0; });
        benchmark::DoNotOptimize(v.data());
    }
}

void ArrayPushAndRead(benchmark::State& state)
{
    Movie movie;
    for (auto _ : state) {
        ScriptValue holder;
        instance::Array* a = movie.NewArray(holder);
        for (size_t i = 0; i < Million; ++i) a->Append(Number(double(i)));
        double sum = 0;
        for (uint32_t i = 0; i < Million; ++i) sum += a->At(i).GetNumber();
        benchmark::DoNotOptimize(sum);
    }
}

void StdVectorPushAndRead(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<double> v;
        for (size_t i = 0; i < Million; ++i) v.push_back(double(i));
        double sum = 0;
        for (size_t i = 0; i < Million; ++i) sum += v[i];
        benchmark::DoNotOptimize(sum);
    }
}

// array.concat(array), array.slice() and array.splice(0) of a copy, for a 1M-element Array
// (range 0) or Vector.<Number> (range 1): the copies scripts make, each under the time limit.
void ArrayCopies(benchmark::State& state)
{
    Movie movie;
    ScriptValue holder;
    if (state.range(0) == 0) {
        instance::Array* a = movie.NewArray(holder);
        for (size_t i = 0; i < Million; ++i) a->Append(Number(double(i)));
    } else {
        instance::VectorObject* v = movie.NewVector(ScriptVM::Builtin::VectorDouble, holder);
        for (size_t i = 0; i < Million; ++i) v->GetStorage().AppendValue(Number(double(i)));
    }
    for (auto _ : state) {
        const ScriptValue joined = movie.Call(holder, "concat", {holder});
        const ScriptValue copy = movie.Call(holder, "slice", {});
        const ScriptValue removed = movie.Call(copy, "splice", {Number(0)});
        benchmark::DoNotOptimize(joined.GetObject());
        benchmark::DoNotOptimize(removed.GetObject());
    }
}

// Array sort of 100k values: Numbers with NUMERIC (range 1) or their texts (range 0).
void ArraySort(benchmark::State& state)
{
    Movie movie;
    const bool numeric = state.range(0) != 0;
    const std::vector<int32_t> input = RandomInts(100000);
    for (auto _ : state) {
        state.PauseTiming();
        ScriptValue holder;
        instance::Array* a = movie.NewArray(holder);
        for (int32_t x : input) {
            if (numeric) {
                a->Append(Number(x * 0.5));
            } else {
                ASString text(*movie.Strings);
                text = std::to_string(x).c_str();
                a->Append(ScriptValue(text));
            }
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(movie.Call(holder, "sort", numeric ? std::vector<ScriptValue>{Number(16)}
                                                                    : std::vector<ScriptValue>{}));
    }
}

void StdSortArrayValues(benchmark::State& state)
{
    const std::vector<int32_t> input = RandomInts(100000);
    std::vector<double> numbers;
    std::vector<std::string> texts;
    for (int32_t x : input) numbers.push_back(x * 0.5), texts.push_back(std::to_string(x));
    for (auto _ : state) {
        if (state.range(0)) {
            std::vector<double> v = numbers;
            std::sort(v.begin(), v.end());
            benchmark::DoNotOptimize(v.data());
        } else {
            std::vector<std::string> v = texts;
            std::sort(v.begin(), v.end());
            benchmark::DoNotOptimize(v.data());
        }
    }
}

void ArraySortOnTwoFields(benchmark::State& state)
{
    Movie movie;
    const std::vector<int32_t> input = RandomInts(10000);
    ASString fieldA(*movie.Strings), fieldB(*movie.Strings);
    fieldA = "a";
    fieldB = "b";
    for (auto _ : state) {
        state.PauseTiming();
        ScriptValue holder, names;
        instance::Array* a = movie.NewArray(holder);
        movie.NewArray(names)->Append(ScriptValue(fieldA));
        static_cast<instance::Array*>(static_cast<ScriptObject*>(names.GetObject()))->Append(ScriptValue(fieldB));
        for (int32_t x : input) {
            ScriptValue object;
            object.PickObject(movie.VM->MakeObject());
            auto* o = static_cast<ScriptObject*>(object.GetObject());
            o->SetProperty(Multiname(movie.VM->GetPublicNamespace(), ScriptValue(fieldA)), Number(x % 100));
            o->SetProperty(Multiname(movie.VM->GetPublicNamespace(), ScriptValue(fieldB)), Number(x));
            a->Append(object);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(movie.Call(holder, "sortOn", {names, Number(16)}));
    }
}

// a[10] = 1; a[4000000000] = 2, then forEach (range 0) or reverse (range 1). Before the walks
// went by stored keys they visited every one of the four billion indexes.
void SparseWalk(benchmark::State& state)
{
    Movie movie;
    const ScriptValue callback = Native(1);
    for (auto _ : state) {
        ScriptValue holder;
        instance::Array* a = movie.NewArray(holder);
        a->Set(10, Number(1));
        a->Set(4000000000u, Number(2));
        if (state.range(0)) benchmark::DoNotOptimize(movie.Call(holder, "reverse", {}));
        else benchmark::DoNotOptimize(movie.Call(holder, "forEach", {callback}));
    }
}

// a[2 * i] = i (range 1) or a[i] = i from the top index down (range 0) for n indexes: every
// element but the first lands in the sparse table. Its hash once put neighbouring indexes in
// neighbouring buckets, so each insert walked one ever longer run (100k even: 1744 ms, now 7.2 ms;
// 100k down: 2259 ms, now 9.8 ms).
void SparseFill(benchmark::State& state)
{
    Movie movie;
    const uint32_t n = uint32_t(state.range(0));
    for (auto _ : state) {
        ScriptValue holder;
        instance::Array* a = movie.NewArray(holder);
        if (state.range(1)) {
            for (uint32_t i = 0; i < n; ++i) a->Set(2 * i, Number(double(i)));
        } else {
            for (uint32_t i = n; i-- > 0;) a->Set(i, Number(double(i)));
        }
        benchmark::DoNotOptimize(a->At(n / 2));
    }
}

// for-in over n keys 1000 apart: every step of the walk once read all the table's buckets to
// find the next key (3k keys: 17 ms, now 0.27 ms; 30k: 10 s, now 5.2 ms).
void SparseEnumerate(benchmark::State& state)
{
    Movie movie;
    const uint32_t n = uint32_t(state.range(0));
    ScriptValue holder;
    instance::Array* a = movie.NewArray(holder);
    for (uint32_t i = 1; i <= n; ++i) a->Set(uint64_t(i) * 1000, Number(double(i)));
    for (auto _ : state) {
        int64_t steps = 0;
        for (int64_t i = a->GetStorage().GetNextIndex(-1); i >= 0; i = a->GetStorage().GetNextIndex(i)) ++steps;
        benchmark::DoNotOptimize(steps);
        a->Set(1000, Number(1)); // a change, as a script's loop body would make
    }
}

// n elements, then shift() until empty; make(movie, holder, n) builds the queue in holder.
template <class Make> void DrainByShift(benchmark::State& state, Make make)
{
    Movie movie;
    const uint32_t n = uint32_t(state.range(0));
    for (auto _ : state) {
        ScriptValue holder;
        make(movie, holder, n);
        double sum = 0;
        for (uint32_t i = 0; i < n; ++i) sum += movie.Call(holder, "shift", {}).GetNumber();
        benchmark::DoNotOptimize(sum);
    }
}

// The queue scripts make of an Array. Each shift once moved every element left down by one
// (10k: 111 ms, now 2.6 ms; 100k: 11 s, now 17 ms).
void ArrayShiftQueue(benchmark::State& state)
{
    DrainByShift(state, [](Movie& movie, ScriptValue& holder, uint32_t n) {
        instance::Array* a = movie.NewArray(holder);
        for (uint32_t i = 0; i < n; ++i) a->Append(Number(double(i)));
    });
}

// The same queue on a Vector.<int>: each shift once moved the whole vector down by one
// (10k: 3.9 ms, now 1.3 ms; 100k: 244 ms, now 11 ms).
void VectorShiftQueue(benchmark::State& state)
{
    DrainByShift(state, [](Movie& movie, ScriptValue& holder, uint32_t n) {
        instance::VectorObject* v = movie.NewVector(ScriptVM::Builtin::VectorInt, holder);
        for (uint32_t i = 0; i < n; ++i) {
            const ScriptValue value = Number(double(i));
            v->GetStorage().Push(1, &value);
        }
    });
}

// n unshift(i) calls into what make built (start elements), then pop() until it is empty: a queue
// fed at the front. The values are ints, which a Vector.<int> takes as they are.
template <class Make> void FeedByUnshift(benchmark::State& state, Make make, uint32_t start = 0)
{
    Movie movie;
    const uint32_t n = uint32_t(state.range(0));
    for (auto _ : state) {
        ScriptValue holder;
        make(movie, holder);
        ScriptValue value, length;
        for (uint32_t i = 0; i < n; ++i) {
            value.SetInt32(int32_t(i));
            length = movie.Call(holder, "unshift", {value});
        }
        uint32_t fed = 0;
        if (!length.ToUInt32(fed) || fed != start + n) return state.SkipWithError("unshift refused a value");
        double sum = 0, popped = 0;
        for (uint32_t i = 0; i < start + n; ++i) {
            movie.Call(holder, "pop", {}).ToNumber(popped);
            sum += popped;
        }
        benchmark::DoNotOptimize(sum);
    }
}

// Each unshift once moved (swapped) every element up by one (10k: 142 ms, now 2.1 ms; 100k: 14.5 s,
// now 25 ms).
void ArrayUnshiftQueue(benchmark::State& state)
{
    FeedByUnshift(state, [](Movie& movie, ScriptValue& holder) { movie.NewArray(holder); });
}

// Each unshift once moved the whole vector up by one (10k: 5.5 ms, now 2.7 ms; 100k: 297 ms, now
// 28 ms).
void VectorUnshiftQueue(benchmark::State& state)
{
    FeedByUnshift(state, [](Movie& movie, ScriptValue& holder) { movie.NewVector(ScriptVM::Builtin::VectorInt, holder); });
}

// The same queue fed into an Array that starts as n elements with a hole at index 1: the first
// unshift moved every element after the hole into the sparse table, and each later one re-keyed
// them all there (1000: 76 ms, now 0.54 ms; 3000: 940 ms, now 1.6 ms; 100k: 55 ms now).
void ArrayUnshiftQueueWithHole(benchmark::State& state)
{
    const uint32_t n = uint32_t(state.range(0));
    FeedByUnshift(
        state,
        [n](Movie& movie, ScriptValue& holder) {
            instance::Array* a = movie.NewArray(holder);
            for (uint32_t i = 0; i < n; ++i) a->Append(Number(double(i)));
            a->GetStorage().DeleteAt(1, true);
        },
        n);
}

// delete a[i]; a[i] = i over every index of an n-element Array: each delete once moved the tail
// into the sparse table and each store moved it back (3k: 198 ms, now 0.024 ms; 30k: 38 s, now
// 0.25 ms).
void ArrayDeleteAndStore(benchmark::State& state)
{
    Movie movie;
    const uint32_t n = uint32_t(state.range(0));
    ScriptValue holder;
    instance::Array* a = movie.NewArray(holder);
    for (uint32_t i = 0; i < n; ++i) a->Append(Number(double(i)));
    for (auto _ : state) {
        for (uint32_t i = 0; i < n; ++i) {
            a->GetStorage().DeleteAt(i, true);
            a->Set(i, Number(double(i)));
        }
        benchmark::DoNotOptimize(a->At(n / 2));
    }
}

} // namespace

BENCHMARK(VectorPush<ScriptVM::Builtin::VectorInt>)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorPush<ScriptVM::Builtin::VectorDouble>)->Unit(benchmark::kMillisecond);
BENCHMARK(StdVectorPush<int32_t>)->Unit(benchmark::kMillisecond);
BENCHMARK(StdVectorPush<double>)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorRead<ScriptVM::Builtin::VectorInt>)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorRead<ScriptVM::Builtin::VectorDouble>)->Unit(benchmark::kMillisecond);
BENCHMARK(StdVectorRead<int32_t>)->Unit(benchmark::kMillisecond);
BENCHMARK(StdVectorRead<double>)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorIntSort)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(StdSortInts)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ArrayPushAndRead)->Unit(benchmark::kMillisecond);
BENCHMARK(StdVectorPushAndRead)->Unit(benchmark::kMillisecond);
BENCHMARK(ArraySort)->ArgName("numeric")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(StdSortArrayValues)->ArgName("numeric")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(ArraySortOnTwoFields)->Unit(benchmark::kMillisecond);
BENCHMARK(SparseWalk)->ArgName("reverse")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SparseFill)->ArgNames({"n", "even"})->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(SparseEnumerate)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(ArrayShiftQueue)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorShiftQueue)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ArrayUnshiftQueue)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorUnshiftQueue)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ArrayUnshiftQueueWithHole)->Arg(1000)->Arg(3000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ArrayDeleteAndStore)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(ArrayCopies)->ArgName("vector")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
