// The per-sample NURBS paths: one curve point (what the curve tessellation calls per sample) and
// one surface basis evaluation (per sample of the surface mapping), over a clamped uniform knot
// vector, for the usual degrees and one past the scratch kept on the stack.
#include "sdk/geometry/QelNurbsBasis.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Clamped uniform knots for count control points of the order: count + order knots over 0..spans.
std::vector<double> ClampedKnots(int count, int order)
{
    std::vector<double> knots;
    const int spans = count - order + 1;
    for (int i = 0; i < order; ++i) knots.push_back(0.0);
    for (int i = 1; i < spans; ++i) knots.push_back(double(i));
    for (int i = 0; i < order; ++i) knots.push_back(double(spans));
    return knots;
}

void BM_NurbsCurvePoint(benchmark::State& state)
{
    const int degree = int(state.range(0));
    const int count = degree + 40;
    const std::vector<double> knots = ClampedKnots(count, degree + 1);
    std::vector<double> points;
    for (int i = 0; i < count; ++i) points.insert(points.end(), {double(i), double(i % 7), 0.0, 1.0});
    const double end = knots.back();
    double u = 0.0;
    double out[4];
    for (auto _ : state) {
        QelNurbsCurvePoint(count, count, 0, degree, u, knots.data(), int(knots.size()), points.data(), out);
        benchmark::DoNotOptimize(out);
        u += 0.0137;
        if (u >= end) u = 0.0;
    }
}
BENCHMARK(BM_NurbsCurvePoint)->Arg(1)->Arg(3)->Arg(5)->Arg(70);

void BM_NurbsSurfaceBasis(benchmark::State& state)
{
    const int order = int(state.range(0));
    const int count = order + 20;
    const std::vector<double> knots = ClampedKnots(count, order);
    const int m = int(knots.size());
    const double end = knots.back();
    std::vector<double> uValues(static_cast<size_t>(order)), vValues(static_cast<size_t>(order));
    std::vector<double> products(static_cast<size_t>(order) * order);
    int firstU = 0, firstV = 0;
    double u = 0.0, v = 0.5;
    for (auto _ : state) {
        QelNurbsSurfaceBasis(u, v, count, count, order, order, knots.data(), m, knots.data(), m, uValues.data(),
                             vValues.data(), products.data(), &firstU, &firstV);
        benchmark::DoNotOptimize(products.data());
        u += 0.0137;
        if (u >= end) u = 0.0;
        v += 0.0071;
        if (v >= end) v = 0.0;
    }
}
BENCHMARK(BM_NurbsSurfaceBasis)->Arg(2)->Arg(4)->Arg(6);

} // namespace

BENCHMARK_MAIN();
