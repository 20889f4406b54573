// The curve core's hot paths: evaluating a 10,000-key cubic curve at one million increasing times
// (playback, one cursor) and at one million random times (scrubbing), and building curves of
// 100,000 keys by appending, by in-order insertion and by insertion at random times.
#include "sdk/animation/ZFCurve.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int kKeys = 10'000;
constexpr int kQueries = 1'000'000;
constexpr int kInserted = 100'000;
constexpr int64_t kKeySpacing = QelTime::kTicksPerSecond / 30; // one key per frame at 30 fps

struct Pools {
    Pools() { ZFCurve::InitializePools(); }
    ~Pools() { ZFCurve::ReleasePools(); }
};

// Cubic keys with a mix of tangent modes: auto (the default), user with break, and weighted.
ZFCurve* MakeCubicCurve()
{
    ZFCurve* c = ZFCurve::Create();
    std::mt19937 rng(3);
    for (int i = 0; i < kKeys; ++i) c->AppendKey(QelTime(i * kKeySpacing), float(rng() % 1000) / 10.0f);
    for (int i = 0; i < kKeys; i += 3) {
        ZFCurveKeyData d = c->GetKeyData(i);
        d.mFlags = 0xC08;
        c->SetKeyData(i, d);
        c->SetRightSlope(i, float(int(rng() % 200) - 100));
        if (i % 9 == 0) c->SetRightWeight(i, 0.5f, false);
    }
    return c;
}

void EvaluateIncreasing(benchmark::State& state)
{
    Pools pools;
    ZFCurve* c = MakeCubicCurve();
    const int64_t span = (kKeys - 1) * kKeySpacing;
    for (auto _ : state) {
        int cursor = 0;
        float sum = 0;
        for (int q = 0; q < kQueries; ++q) sum += c->Evaluate(QelTime(span / kQueries * q), &cursor);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
    ZFCurve::Destroy(c);
}

void EvaluateRandom(benchmark::State& state)
{
    Pools pools;
    ZFCurve* c = MakeCubicCurve();
    const int64_t span = (kKeys - 1) * kKeySpacing;
    std::vector<QelTime> times(kQueries);
    std::mt19937_64 rng(11);
    for (QelTime& t : times) t = QelTime(int64_t(rng() % uint64_t(span)));
    for (auto _ : state) {
        int cursor = 0;
        float sum = 0;
        for (const QelTime& t : times) sum += c->Evaluate(t, &cursor);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
    ZFCurve::Destroy(c);
}

ZFCurveKeyData KeyAt(int64_t ticks, float value)
{
    ZFCurveKeyData d;
    d.mTime = QelTime(ticks);
    d.mValue = value;
    d.mFlags = kZFCurveDefaultKeyFlags;
    d.mData[2] = kZFCurveDefaultWeights;
    return d;
}

void AppendKeys(benchmark::State& state)
{
    Pools pools;
    for (auto _ : state) {
        ZFCurve* c = ZFCurve::Create();
        for (int i = 0; i < kInserted; ++i) c->AppendKey(QelTime(i * kKeySpacing), float(i));
        benchmark::DoNotOptimize(c->GetKeyCount());
        ZFCurve::Destroy(c);
    }
    state.SetItemsProcessed(state.iterations() * kInserted);
}

void InsertKeysInOrder(benchmark::State& state)
{
    Pools pools;
    for (auto _ : state) {
        ZFCurve* c = ZFCurve::Create();
        int cursor = 0;
        for (int i = 0; i < kInserted; ++i) c->AddKeyData(QelTime(i * kKeySpacing), KeyAt(i * kKeySpacing, float(i)), &cursor);
        benchmark::DoNotOptimize(c->GetKeyCount());
        ZFCurve::Destroy(c);
    }
    state.SetItemsProcessed(state.iterations() * kInserted);
}

void InsertKeysAtRandomTimes(benchmark::State& state)
{
    Pools pools;
    std::vector<int64_t> order(kInserted);
    for (int i = 0; i < kInserted; ++i) order[size_t(i)] = i * kKeySpacing;
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    for (auto _ : state) {
        ZFCurve* c = ZFCurve::Create();
        int cursor = 0;
        for (int64_t t : order) c->AddKeyData(QelTime(t), KeyAt(t, 1.0f), &cursor);
        benchmark::DoNotOptimize(c->GetKeyCount());
        ZFCurve::Destroy(c);
    }
    state.SetItemsProcessed(state.iterations() * kInserted);
}

} // namespace

BENCHMARK(EvaluateIncreasing)->Unit(benchmark::kMillisecond);
BENCHMARK(EvaluateRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(InsertKeysInOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(InsertKeysAtRandomTimes)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
