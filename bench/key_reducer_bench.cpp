// The Bezier fit key reducer on 10,000 densely sampled keys: a smooth curve (few keys kept), a
// noisy one (most keys kept, the deepest subdivision) and a straight line (two keys kept), with the
// number of keys left as a counter.
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveFilterKeyReducer.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/object/QelManager.h"

#include "BenchCurves.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

template <class Value>
void Fit(benchmark::State& state, double precision, Value value)
{
    QelManager* manager = QelManager::Create();
    QelAnimCurve* source = QelAnimCurveZFCurve::Create(manager, "source");
    QelAnimCurve* work = QelAnimCurveZFCurve::Create(manager, "work");
    ZFCurve* core = static_cast<QelAnimCurveZFCurve*>(source)->GetZFCurve();
    for (int i = 0; i < kBenchCurveKeys; ++i) core->AppendKey(QelTime(i * kBenchKeySpacing), value(i));
    TimeOnRestoredCopies(
        state, "keys left", kBenchCurveKeys, [&] { work->CopyFrom(*source, true); },
        [&] {
            QelAnimCurveFilterKeyReducer filter;
            filter.SetPrecision(precision);
            return filter.ApplyToCurve(work);
        },
        [&] { return work->KeyGetCount(); });
    work->Destroy();
    source->Destroy();
    manager->Destroy();
}

void FitSmooth(benchmark::State& state)
{
    Fit(state, 0.01, [](int i) { return float(10.0 * std::sin(i / 30.0) + 3.0 * std::sin(i / 7.0)); });
}

void FitNoisy(benchmark::State& state)
{
    // A fixed pseudo-random sequence: no two neighbours agree, so nearly every key stays.
    Fit(state, 0.01, [](int i) { return float((uint32_t(i) * 2654435761u >> 16) % 1000) / 100.0f; });
}

void FitLine(benchmark::State& state)
{
    Fit(state, 0.01, [](int i) { return float(i) * 0.5f; });
}

} // namespace

BENCHMARK(FitSmooth)->Unit(benchmark::kMillisecond);
BENCHMARK(FitNoisy)->Unit(benchmark::kMillisecond);
BENCHMARK(FitLine)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
