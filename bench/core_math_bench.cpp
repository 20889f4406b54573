// The maths hot paths of transform evaluation and skinning. Time per call in nanoseconds equals
// milliseconds per million calls.
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/core/QelQuaternion.h"

#include <benchmark/benchmark.h>

namespace {

// A small ring of different inputs so no call can be folded away or predicted.
constexpr int kRing = 16;

QelAffineMatrix RingAffine(int i)
{
    const double a = i * 7.5;
    return QelAffineMatrix(QelVector4(i, -i, 2 * i, 0), QelVector4(a, 2 * a - 30, 45 - a, 0),
                           QelVector4(1 + 0.1 * i, 1, 2 - 0.05 * i, 0));
}

QelMatrix RingMatrix(int i)
{
    QelMatrix m(RingAffine(i));
    m.Set(0, 3, 0.01 * i); // projective, so the general paths run
    return m;
}

void BM_MatrixMultiply(benchmark::State& state)
{
    QelMatrix a[kRing], b[kRing];
    for (int i = 0; i < kRing; ++i) {
        a[i] = RingMatrix(i);
        b[i] = RingMatrix(kRing - 1 - i);
    }
    int i = 0;
    for (auto _ : state) {
        QelMatrix r = a[i] * b[i];
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kRing;
    }
}
BENCHMARK(BM_MatrixMultiply);

void BM_AffineMultiply(benchmark::State& state)
{
    QelAffineMatrix a[kRing], b[kRing];
    for (int i = 0; i < kRing; ++i) {
        a[i] = RingAffine(i);
        b[i] = RingAffine(kRing - 1 - i);
    }
    int i = 0;
    for (auto _ : state) {
        QelAffineMatrix r = a[i] * b[i];
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kRing;
    }
}
BENCHMARK(BM_AffineMultiply);

void BM_MatrixInverse(benchmark::State& state)
{
    QelMatrix a[kRing];
    for (int i = 0; i < kRing; ++i) a[i] = RingMatrix(i);
    int i = 0;
    for (auto _ : state) {
        QelMatrix r = a[i].Inverse();
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kRing;
    }
}
BENCHMARK(BM_MatrixInverse);

void BM_AffineInverse(benchmark::State& state)
{
    QelAffineMatrix a[kRing];
    for (int i = 0; i < kRing; ++i) a[i] = RingAffine(i);
    int i = 0;
    for (auto _ : state) {
        QelAffineMatrix r = a[i].Inverse();
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kRing;
    }
}
BENCHMARK(BM_AffineInverse);

void BM_EulerXyzRoundTrip(benchmark::State& state)
{
    QelVector4 angles[kRing];
    for (int i = 0; i < kRing; ++i) angles[i].Set(i * 11.0 - 80, 85 - i * 10.0, i * 22.0 - 170, 0);
    QelAffineMatrix m;
    int i = 0;
    for (auto _ : state) {
        m.SetEulerXYZ(angles[i]);
        QelVector4 back = m.GetEulerXYZ();
        benchmark::DoNotOptimize(back);
        i = (i + 1) % kRing;
    }
}
BENCHMARK(BM_EulerXyzRoundTrip);

void BM_EulerWithOrderRoundTrip(benchmark::State& state)
{
    QelVector4 angles[kRing];
    for (int i = 0; i < kRing; ++i) angles[i].Set(i * 11.0 - 80, 85 - i * 10.0, i * 22.0 - 170, 0);
    QelAffineMatrix m;
    int i = 0;
    for (auto _ : state) {
        const int order = i % 6;
        m.SetEulerWithOrder(angles[i], order);
        QelVector4 back = m.GetEulerWithOrder(order);
        benchmark::DoNotOptimize(back);
        i = (i + 1) % kRing;
    }
}
BENCHMARK(BM_EulerWithOrderRoundTrip);

void BM_Slerp(benchmark::State& state)
{
    QelQuaternion a[kRing], b[kRing];
    for (int i = 0; i < kRing; ++i) {
        a[i].SetAxisAngle(QelVector4(1, i, 2, 0), i * 10.0);
        b[i].SetAxisAngle(QelVector4(-i, 1, 0.5, 0), 170 - i * 10.0);
    }
    int i = 0;
    double t = 0;
    for (auto _ : state) {
        QelQuaternion r = a[i].Slerp(b[i], t);
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kRing;
        t = t < 1 ? t + 0.0625 : 0;
    }
}
BENCHMARK(BM_Slerp);

} // namespace

BENCHMARK_MAIN();
