// The curve filters on dense curves of 10,000 keys: the constant key reducer on a curve of
// plateaus (runs of 50 equal keys) and on a wholly flat curve, and the key synchronizer on three
// curves whose key times interleave (three times the keys each afterwards) or already coincide,
// at 10,000 and 20,000 keys a curve so that its growth with the key count shows.
#include "sdk/animation/QelAnimCurveFilterConstantKeyReducer.h"
#include "sdk/animation/QelAnimCurveFilterKeySync.h"
#include "sdk/animation/ZFCurve.h"

#include "BenchCurves.h"

#include <benchmark/benchmark.h>

namespace {

struct Pools {
    Pools() { ZFCurve::InitializePools(); }
    ~Pools() { ZFCurve::ReleasePools(); }
};

// Linear keys one frame apart, starting offset ticks in, value(i) for key i.
template <class Value>
ZFCurve* MakeCurve(int64_t offset, Value value, int keys = kBenchCurveKeys)
{
    ZFCurve* c = ZFCurve::Create();
    for (int i = 0; i < keys; ++i) c->AppendKey(QelTime(offset + i * kBenchKeySpacing), value(i));
    for (int i = 0; i < keys; ++i) c->SetKeyInterpolation(i, ZFCurveKeyFlag::kLinear);
    return c;
}

template <class Value>
void Reduce(benchmark::State& state, Value value)
{
    Pools pools;
    ZFCurve* source = MakeCurve(0, value);
    ZFCurve* work = ZFCurve::Create();
    TimeOnRestoredCopies(
        state, "keys left", kBenchCurveKeys, [&] { work->CopyFrom(source, true); },
        [&] {
            ZFCurveFilterConstantKeyReducer filter;
            filter.SetKeepOneKey(true);
            return filter.Apply(work);
        },
        [&] { return work->GetKeyCount(); });
    ZFCurve::Destroy(work);
    ZFCurve::Destroy(source);
}

void ReducePlateaus(benchmark::State& state)
{
    Reduce(state, [](int i) { return float(i / 50); });
}

void ReduceFlat(benchmark::State& state)
{
    Reduce(state, [](int) { return 1.0f; });
}

void Synchronise(benchmark::State& state, bool interleaved)
{
    Pools pools;
    const int keys = int(state.range(0));
    ZFCurve* sources[3];
    for (int c = 0; c < 3; ++c)
        sources[c] = MakeCurve(
            interleaved ? c * (kBenchKeySpacing / 3) : 0, [c](int i) { return float((i * (c + 3)) % 17); }, keys);
    ZFCurve* work[3];
    for (ZFCurve*& w : work) w = ZFCurve::Create();
    TimeOnRestoredCopies(
        state, "keys per curve", 3 * int64_t(keys),
        [&] {
            for (int c = 0; c < 3; ++c) work[c]->CopyFrom(sources[c], true);
        },
        [&] {
            ZFCurveFilterKeySync filter;
            return filter.Apply(work, 3);
        },
        [&] { return work[0]->GetKeyCount(); });
    for (int c = 0; c < 3; ++c) {
        ZFCurve::Destroy(work[c]);
        ZFCurve::Destroy(sources[c]);
    }
}

void SynchroniseInterleaved(benchmark::State& state) { Synchronise(state, true); }
void SynchroniseAligned(benchmark::State& state) { Synchronise(state, false); }

BENCHMARK(ReducePlateaus)->Unit(benchmark::kMillisecond);
BENCHMARK(ReduceFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(SynchroniseInterleaved)->Arg(kBenchCurveKeys)->Arg(2 * kBenchCurveKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(SynchroniseAligned)->Arg(kBenchCurveKeys)->Arg(2 * kBenchCurveKeys)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
