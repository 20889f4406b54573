// QelArray against std::vector and QelRedBlackTree against std::map, one million items each.
// Array inserts and removals work a few slots from the end (a fixed 8-item shift) so a run measures
// the per-call cost, plus a middle case of 1000 edits on a 1M-item array for the memmove path.
#include "sdk/core/QelArray.h"
#include "sdk/core/QelRedBlackTree.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace {

constexpr int kItems = 1'000'000;
constexpr int kShift = 8;
constexpr int kMiddleEdits = 1000;

const std::vector<int>& ShuffledKeys()
{
    static const std::vector<int> keys = [] {
        std::vector<int> k(kItems);
        for (int i = 0; i < kItems; ++i) k[size_t(i)] = i * 7;
        std::shuffle(k.begin(), k.end(), std::mt19937(42));
        return k;
    }();
    return keys;
}

int NearEnd(int count) { return count > kShift ? count - kShift : 0; }

void QelArrayAppend(benchmark::State& state)
{
    for (auto _ : state) {
        QelArray<int> a;
        for (int i = 0; i < kItems; ++i) a.Add(i);
        benchmark::DoNotOptimize(a.GetArray());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void VectorAppend(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<int> v;
        for (int i = 0; i < kItems; ++i) v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void QelArrayInsertNearEnd(benchmark::State& state)
{
    for (auto _ : state) {
        QelArray<int> a;
        for (int i = 0; i < kItems; ++i) a.InsertAt(NearEnd(a.GetCount()), i);
        benchmark::DoNotOptimize(a.GetArray());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void VectorInsertNearEnd(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<int> v;
        for (int i = 0; i < kItems; ++i) v.insert(v.begin() + NearEnd(int(v.size())), i);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void QelArrayRemoveNearEnd(benchmark::State& state)
{
    QelArray<int> full;
    for (int i = 0; i < kItems; ++i) full.Add(i);
    for (auto _ : state) {
        state.PauseTiming();
        QelArray<int> a(full);
        state.ResumeTiming();
        while (a.GetCount() > 0) a.RemoveAt(NearEnd(a.GetCount() - 1));
        benchmark::DoNotOptimize(a.GetArray());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void VectorRemoveNearEnd(benchmark::State& state)
{
    std::vector<int> full(kItems);
    for (int i = 0; i < kItems; ++i) full[size_t(i)] = i;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<int> v(full);
        state.ResumeTiming();
        while (!v.empty()) v.erase(v.begin() + NearEnd(int(v.size()) - 1));
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void QelArrayInsertRemoveMiddle(benchmark::State& state)
{
    QelArray<int> a;
    for (int i = 0; i < kItems; ++i) a.Add(i);
    for (auto _ : state) {
        for (int i = 0; i < kMiddleEdits; ++i) a.InsertAt(a.GetCount() / 2, i);
        for (int i = 0; i < kMiddleEdits; ++i) a.RemoveAt(a.GetCount() / 2);
        benchmark::DoNotOptimize(a.GetArray());
    }
    state.SetItemsProcessed(state.iterations() * 2 * kMiddleEdits);
}

void VectorInsertRemoveMiddle(benchmark::State& state)
{
    std::vector<int> v;
    for (int i = 0; i < kItems; ++i) v.push_back(i);
    for (auto _ : state) {
        for (int i = 0; i < kMiddleEdits; ++i) v.insert(v.begin() + ptrdiff_t(v.size() / 2), i);
        for (int i = 0; i < kMiddleEdits; ++i) v.erase(v.begin() + ptrdiff_t(v.size() / 2));
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * kMiddleEdits);
}

using Tree = QelRedBlackTree<int, int>;

void TreeInsert(benchmark::State& state)
{
    const auto& keys = ShuffledKeys();
    for (auto _ : state) {
        Tree t;
        for (int k : keys) t.Insert(k, k);
        benchmark::DoNotOptimize(t.GetCount());
        state.PauseTiming();
        t.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void MapInsert(benchmark::State& state)
{
    const auto& keys = ShuffledKeys();
    for (auto _ : state) {
        std::map<int, int> m;
        for (int k : keys) m.emplace(k, k);
        benchmark::DoNotOptimize(m.size());
        state.PauseTiming();
        m.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void TreeFind(benchmark::State& state)
{
    const auto& keys = ShuffledKeys();
    Tree t;
    for (int k : keys) t.Insert(k, k);
    std::vector<int> probes(keys.rbegin(), keys.rend());
    for (auto _ : state) {
        int64_t sum = 0;
        for (int k : probes) sum += t.Find(k)->value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void MapFind(benchmark::State& state)
{
    const auto& keys = ShuffledKeys();
    std::map<int, int> m;
    for (int k : keys) m.emplace(k, k);
    std::vector<int> probes(keys.rbegin(), keys.rend());
    for (auto _ : state) {
        int64_t sum = 0;
        for (int k : probes) sum += m.find(k)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void TreeErase(benchmark::State& state)
{
    const auto& keys = ShuffledKeys();
    std::vector<int> order(keys.rbegin(), keys.rend());
    for (auto _ : state) {
        state.PauseTiming();
        Tree t;
        for (int k : keys) t.Insert(k, k);
        state.ResumeTiming();
        for (int k : order) t.RemoveKey(k);
        benchmark::DoNotOptimize(t.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void MapErase(benchmark::State& state)
{
    const auto& keys = ShuffledKeys();
    std::vector<int> order(keys.rbegin(), keys.rend());
    for (auto _ : state) {
        state.PauseTiming();
        std::map<int, int> m;
        for (int k : keys) m.emplace(k, k);
        state.ResumeTiming();
        for (int k : order) m.erase(k);
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

} // namespace

BENCHMARK(QelArrayAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(QelArrayInsertNearEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorInsertNearEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(QelArrayRemoveNearEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorRemoveNearEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(QelArrayInsertRemoveMiddle)->Unit(benchmark::kMicrosecond);
BENCHMARK(VectorInsertRemoveMiddle)->Unit(benchmark::kMicrosecond);
BENCHMARK(TreeInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(MapInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(TreeFind)->Unit(benchmark::kMillisecond);
BENCHMARK(MapFind)->Unit(benchmark::kMillisecond);
BENCHMARK(TreeErase)->Unit(benchmark::kMillisecond);
BENCHMARK(MapErase)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
