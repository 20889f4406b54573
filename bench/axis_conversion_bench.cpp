// The viewer's conversion after every load: the scene's axis system to Y up (from a Z-up file) and
// then its unit to centimetres (from metres), on a 10,000-node scene of top-level nodes with small
// subtrees, a camera among every hundred nodes. The scene is rebuilt outside the timed part. The
// animated variants give every node one curve (two keys) per translation channel in one layer.
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelAxisSystem.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSystemUnit.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kTopLevel = 1000;
constexpr int kPerTop = 10; // the top node and nine below it

struct ConversionScene {
    QelManager* manager = nullptr;
    QelScene* scene = nullptr;

    QelAnimLayer* layer = nullptr;

    void Animate(QelNode* node)
    {
        if (!layer) return;
        QelAnimCurveNode* curveNode = node->LclTranslation.GetCurveNode(layer, true);
        for (int c = 0; c < 3; ++c) {
            QelAnimCurve* curve = curveNode->CreateCurve(curveNode->GetName(), c);
            for (int key = 0; key < 2; ++key)
                curve->KeySetValue(curve->KeyAddDefault(QelTime(key * QelTime::kTicksPerSecond)), float(c + key));
        }
    }

    explicit ConversionScene(bool animated)
    {
        manager = QelManager::Create();
        scene = QelScene::Create(manager, "Scene");
        if (animated) {
            QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, "Take");
            layer = QelAnimLayer::CreateInContainer(scene, "Base");
            stack->AddMember(layer);
            scene->SetCurrentAnimationStack(stack);
        }
        scene->GetGlobalSettings()->SetAxisSystem(QelAxisSystem(0));
        scene->GetGlobalSettings()->SetSystemUnit(QelSystemUnit::Meter);
        char name[32];
        for (int t = 0; t < kTopLevel; ++t) {
            std::snprintf(name, sizeof name, "Top%d", t);
            QelNode* top = QelNode::CreateInContainer(scene, name);
            top->LclTranslation.Set(QelDouble3(t, 2.0 * t, 3.0));
            top->LclRotation.Set(QelDouble3(10.0, 20.0, 30.0));
            scene->GetRootNode()->AddChild(top);
            Animate(top);
            QelNode* parent = top;
            for (int c = 1; c < kPerTop; ++c) {
                std::snprintf(name, sizeof name, "Node%d_%d", t, c);
                QelNode* node = QelNode::CreateInContainer(scene, name);
                node->LclTranslation.Set(QelDouble3(1.0, c, 0.0));
                parent->AddChild(node);
                Animate(node);
                if (c % 3 == 0) parent = node; // a few levels deep
                if (t % 10 == 0 && c == kPerTop - 1)
                    node->SetNodeAttribute(QelCamera::CreateInContainer(scene, name));
            }
        }
    }
    ~ConversionScene() { manager->Destroy(); }
};

void Convert(benchmark::State& state, bool axes, bool unit, bool animated = false)
{
    const QelAxisSystem viewer(2, 2, QelAxisSystem::kRightHanded);
    for (auto _ : state) {
        state.PauseTiming();
        auto* data = new ConversionScene(animated);
        state.ResumeTiming();
        if (axes) benchmark::DoNotOptimize(viewer.ConvertSceneAxes(data->scene));
        if (unit) benchmark::DoNotOptimize(QelSystemUnit::Centimeter.ConvertScene(data->scene));
        state.PauseTiming();
        delete data;
        state.ResumeTiming();
    }
    state.counters["nodes"] = kTopLevel * kPerTop;
}

void BM_AxisConversion10k(benchmark::State& state) { Convert(state, true, false); }
void BM_UnitConversion10k(benchmark::State& state) { Convert(state, false, true); }
void BM_AxisAndUnitConversion10k(benchmark::State& state) { Convert(state, true, true); }

void BM_AxisConversionAnimated10k(benchmark::State& state) { Convert(state, true, false, true); }
void BM_UnitConversionAnimated10k(benchmark::State& state) { Convert(state, false, true, true); }
void BM_AxisAndUnitConversionAnimated10k(benchmark::State& state) { Convert(state, true, true, true); }

BENCHMARK(BM_AxisConversion10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnitConversion10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AxisAndUnitConversion10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AxisConversionAnimated10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnitConversionAnimated10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AxisAndUnitConversionAnimated10k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
