// Layer plotting: a translation node with a base and two additive layers (and a rotation node with
// two rotation layers, whose samples are unrolled to the previous one), keyed every few frames over
// 10,000 frames, plotted at 30 fps into a destination tree, with and without key reduction; the
// counter holds the keys of the plotted X curve.
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodePlotOptions.h"
#include "sdk/animation/ZFCurveNodeType.h"

#include "BenchCurves.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Keys every `every` frames on each channel of the layer node, from a smooth function of the frame.
void KeyLayer(ZFCurveNode* layer, int every, double amplitude)
{
    for (int c = 0; c < layer->GetCount(); ++c) {
        ZFCurve* curve = layer->Get(c)->GetCurve();
        for (int f = 0; f <= kBenchCurveKeys; f += every)
            curve->AppendKey(QelTime(f * kBenchKeySpacing), float(amplitude * std::sin(f / (17.0 + c) + c)));
    }
}

void Plot(benchmark::State& state, bool reduce, const ZFCurveNodeType* type = kZFTypeLclTranslation)
{
    ZFCurve::InitializePools();
    ZFCurveNode* node = ZFCurveNode::CreateForType(type, "T");
    node->CreateCurves();
    KeyLayer(node, 10, 10.0);
    KeyLayer(node->GetLayer(1, true), 25, 3.0);
    KeyLayer(node->GetLayer(2, true), 40, 1.0);
    ZFCurveNode* destination = ZFCurveNode::CreateForType(type, "D");
    destination->CreateCurves();
    ZFCurveNodePlotReduction reduction;
    reduction.mEnabled = reduce;
    const QelTime stop(kBenchCurveKeys * kBenchKeySpacing);
    for (auto _ : state)
        node->PlotLayers(nullptr, 0, 0, QelTime(0), stop, QelTime(kBenchKeySpacing), destination, nullptr, false,
                         &reduction);
    state.counters["keys"] = double(destination->Get(0)->GetCurve()->GetKeyCount());
    state.SetItemsProcessed(state.iterations() * kBenchCurveKeys);
    ZFCurveNode::Destroy(destination);
    ZFCurveNode::Destroy(node);
    ZFCurve::ReleasePools();
}

void PlotThreeLayers(benchmark::State& state) { Plot(state, false); }
void PlotThreeLayersReduced(benchmark::State& state) { Plot(state, true); }
void PlotRotationThreeLayers(benchmark::State& state) { Plot(state, false, kZFTypeLclRotation); }

} // namespace

BENCHMARK(PlotThreeLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(PlotThreeLayersReduced)->Unit(benchmark::kMillisecond);
BENCHMARK(PlotRotationThreeLayers)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
