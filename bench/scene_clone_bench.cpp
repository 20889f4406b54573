// Deep clone of an animated scene: 10k nodes in a tree (branching 8), every node animated in
// translation and rotation by curve nodes with keyed curves in one layer of one stack, cloned
// whole through the scene's clone (the clone manager), then the clone destroyed.
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/animation/ZFCurveKey.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kNodeCount = 10000;
constexpr int kBranching = 8;
constexpr int kKeys = 4;

// A curve node on the property with three channels, each driven by a keyed curve.
void Animate(QelManager* manager, QelScene* scene, QelAnimLayer* layer, QelProperty& property, int seed)
{
    auto* curveNode = QelCast<QelAnimCurveNode>(manager->CreateObject(QelAnimCurveNode::ClassId, "cn", scene));
    if (!curveNode) return;
    for (int c = 0; c < 3; ++c) {
        curveNode->AddChannel(c == 0 ? "X" : c == 1 ? "Y" : "Z", 0.0);
        QelAnimCurve* curve = QelAnimCurveZFCurve::Create(manager, "curve");
        for (int k = 0; k < kKeys; ++k) {
            const int key = curve->KeyAddDefault(QelTime(int64_t(k) * QelTime::kTicksPerSecond));
            curve->KeySetValue(key, float((seed + c * 7 + k * 3) % 17));
            curve->KeySetInterpolation(key, ZFCurveKeyFlag::kLinear);
        }
        curveNode->ConnectToChannel(curve, c);
    }
    layer->AddMember(curveNode);
    property.ConnectSourceObject(curveNode);
}

QelScene* BuildScene(QelManager* manager)
{
    QelScene* scene = QelScene::Create(manager, "Scene");
    QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, "Take");
    QelAnimLayer* layer = QelAnimLayer::CreateInContainer(stack, "Base");
    scene->AddMember(layer);
    std::vector<QelNode*> nodes;
    nodes.reserve(kNodeCount);
    for (int i = 0; i < kNodeCount; ++i) {
        QelNode* node = QelNode::CreateInContainer(scene, "Node");
        QelNode* parent = i == 0 ? scene->GetRootNode() : nodes[size_t((i - 1) / kBranching)];
        parent->AddChild(node);
        Animate(manager, scene, layer, node->LclTranslation, i);
        Animate(manager, scene, layer, node->LclRotation, i + 1);
        nodes.push_back(node);
    }
    return scene;
}

void BM_CloneAnimatedScene(benchmark::State& state)
{
    QelManager* manager = QelManager::Create();
    QelScene* scene = BuildScene(manager);
    for (auto _ : state) {
        QelObject* clone = scene->Clone(0);
        benchmark::DoNotOptimize(clone);
        state.PauseTiming();
        if (clone) clone->Destroy();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
    manager->Destroy();
}

} // namespace

BENCHMARK(BM_CloneAnimatedScene)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
