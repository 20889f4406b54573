// Pivot conversion of one node whose translation, rotation and scaling are keyed on 1,000 frames:
// the matrix converter alone on the three curve nodes (sampling, composition, decomposition and
// the unroll, resample and reduction steps), and the whole FlattenPivotsAndAnimation of the node.
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveFilterMatrixConverter.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kFrames = 1'000;
constexpr int64_t kFrameTicks = QelTime::kTicksPerSecond / 30;

// A scene with one stack and one pivoted node keyed on every frame.
struct KeyedScene {
    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelAnimLayer* layer = nullptr;
    QelNode* node = nullptr;
    QelAnimCurveNode* curveNodes[3] = {};

    KeyedScene()
    {
        manager = QelManager::Create();
        scene = QelScene::Create(manager, "scene");
        QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, "Take");
        layer = QelAnimLayer::CreateInContainer(stack, "Base");
        scene->AddMember(layer);
        node = QelNode::CreateInContainer(scene, "node");
        scene->GetRootNode()->AddChild(node);
        node->SetRotationActive(true);
        node->SetRotationPivot(0, QelVector4(1, 2, 0, 0));
        node->SetScalingPivot(0, QelVector4(0, 1, 1, 0));
        node->SetScalingOffset(0, QelVector4(0.5, 0, 0, 0));
        node->SetPreRotation(0, QelVector4(0, 0, 30, 0));
        node->SetRotationOrder(0, 3);
        node->SetPivotState(0, 0);
        QelProperty* properties[3] = {&node->LclTranslation, &node->LclRotation, &node->LclScaling};
        for (int k = 0; k < 3; ++k) {
            curveNodes[k] = properties[k]->GetCurveNode(layer, true);
            for (int c = 0; c < 3; ++c) {
                QelAnimCurve* curve = curveNodes[k]->CreateCurve(curveNodes[k]->GetName(), c);
                curve->ResizeKeyBuffer(kFrames);
                for (int f = 0; f < kFrames; ++f) {
                    const double phase = 0.01 * f + c;
                    const float value = k == 2 ? float(1.5 + 0.5 * std::sin(phase)) : float(40.0 * std::sin(phase));
                    curve->KeySetValue(curve->KeyAddDefault(QelTime(f * kFrameTicks)), value);
                }
            }
        }
    }
    ~KeyedScene() { manager->Destroy(); }
};

void ConvertCurveNodes(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto keyed = std::make_unique<KeyedScene>();
        QelAnimCurveFilterMatrixConverter filter;
        filter.SetPeriod(QelTime(kFrameTicks));
        QelAffineMatrix pivot;
        pivot.SetTranslationOnly(QelVector4(1, 2, 0, 0));
        filter.SetMatrix(11, pivot);
        filter.SetSourceRotationOrder(3);
        state.ResumeTiming();
        benchmark::DoNotOptimize(filter.ApplyToCurveNodes(keyed->curveNodes));
        state.PauseTiming();
        keyed.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void FlattenNode(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto keyed = std::make_unique<KeyedScene>();
        state.ResumeTiming();
        keyed->node->FlattenPivotsAndAnimation(30.0, false, true, false);
        state.PauseTiming();
        keyed.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

} // namespace

BENCHMARK(ConvertCurveNodes)->Unit(benchmark::kMillisecond);
BENCHMARK(FlattenNode)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
