// QelString against std::string doing the same work: appending short pieces (QelString reallocates
// to the exact size on every append) and comparing names.
#include "sdk/core/QelString.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr const char* kPiece = "node";

void QelStringAppend(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        QelString s;
        for (int i = 0; i < count; ++i) s += kPiece;
        benchmark::DoNotOptimize(s.Buffer());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void StdStringAppend(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        std::string s;
        for (int i = 0; i < count; ++i) s += kPiece;
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Names that share a long prefix, the common case of property and object names.
const char* kLeft = "RootNode|Skeleton|Spine|Chest|LeftShoulder|LeftArm|Lcl Rotation";
const char* kRight = "RootNode|Skeleton|Spine|Chest|LeftShoulder|LeftArm|Lcl Rotatioo";

void QelStringCompare(benchmark::State& state)
{
    const QelString a(kLeft), b(kLeft), c(kRight);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a == b);
        benchmark::DoNotOptimize(a < c);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void StdStringCompare(benchmark::State& state)
{
    const std::string a(kLeft), b(kLeft), c(kRight);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a == b);
        benchmark::DoNotOptimize(a < c);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

} // namespace

BENCHMARK(QelStringAppend)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(StdStringAppend)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(QelStringCompare);
BENCHMARK(StdStringCompare);

BENCHMARK_MAIN();
