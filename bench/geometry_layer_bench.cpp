// Reading a layer element's items as readers and the viewer do: one GetAt per item against one
// bulk lock in the array's own type (no copy), and a bulk lock that converts doubles to floats.
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayerElementArray.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 1 << 20;

template <typename T> void Fill(QelLayerElementArray& array)
{
    array.SetCount(kItems);
    T* items = array.GetLocked<T>(kQelArrayLockReadWrite);
    for (int i = 0; i < kItems; ++i) {
        double* d = reinterpret_cast<double*>(items + i);
        for (size_t c = 0; c < sizeof(T) / sizeof(double); ++c) d[c] = double(i) * 0.001 + double(c);
    }
    array.Release(&items);
}

void BM_NormalsPerItem(benchmark::State& state)
{
    QelLayerElementArray array(kQelValueVector4);
    Fill<QelVector4>(array);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kItems; ++i) sum += array.GetAt<QelVector4>(i).y;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_NormalsPerItem)->Unit(benchmark::kMillisecond);

void BM_NormalsBulkLock(benchmark::State& state)
{
    QelLayerElementArray array(kQelValueVector4);
    Fill<QelVector4>(array);
    for (auto _ : state) {
        QelVector4* items = array.GetLocked<QelVector4>(kQelArrayLockRead);
        double sum = 0;
        for (int i = 0; i < kItems; ++i) sum += items[i].y;
        array.Release(&items);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_NormalsBulkLock)->Unit(benchmark::kMillisecond);

void BM_UVsPerItem(benchmark::State& state)
{
    QelLayerElementArray array(kQelValueVector2);
    Fill<QelVector2>(array);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kItems; ++i) sum += array.GetAt<QelVector2>(i).x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_UVsPerItem)->Unit(benchmark::kMillisecond);

void BM_UVsBulkLock(benchmark::State& state)
{
    QelLayerElementArray array(kQelValueVector2);
    Fill<QelVector2>(array);
    for (auto _ : state) {
        QelVector2* items = array.GetLocked<QelVector2>(kQelArrayLockRead);
        double sum = 0;
        for (int i = 0; i < kItems; ++i) sum += items[i].x;
        array.Release(&items);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_UVsBulkLock)->Unit(benchmark::kMillisecond);

void BM_DoubleToFloatLock(benchmark::State& state)
{
    QelLayerElementArray array(kQelValueNumber);
    Fill<double>(array);
    for (auto _ : state) {
        float* items = array.GetLocked<float>(kQelArrayLockRead);
        float sum = 0;
        for (int i = 0; i < kItems; ++i) sum += items[i];
        array.Release(&items);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_DoubleToFloatLock)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
