// Global transforms of every node of a 10k-node hierarchy (fan-out 4, with rotations, non-uniform
// scalings and pivots on every node) through QelNode::EvaluateGlobalTransform, one benchmark
// iteration per frame, 1,000 frames:
// - Static/NewTime: a new time each frame, so every node is recomputed (parents through the cache).
// - Static/CacheHit: the same time each frame, every request answered from the cache.
// - Moving/NewTime: each frame first writes "Lcl Rotation" of the 4 nodes under the root (what a
//   driver of the top joints does), invalidating their subtrees, then evaluates every node.
#include "sdk/animation/QelAnimEvaluator.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kNodeCount = 10000;
constexpr int kFanOut = 4;
constexpr int kFrames = 1000;
constexpr int64_t kFrameTicks = QelTime::kTicksPerSecond / 30;

struct Scene {
    QelManager* manager = nullptr;
    std::vector<QelNode*> nodes;

    Scene()
    {
        manager = QelManager::Create();
        nodes.reserve(kNodeCount);
        for (int i = 0; i < kNodeCount; ++i) {
            QelNode* node = QelNode::Create(manager, "Node");
            node->LclTranslation.Set(QelDouble3(1.0, 0.5 * (i % 3), 0.0));
            node->LclRotation.Set(QelDouble3(5.0 * (i % 7), 3.0, 10.0));
            node->LclScaling.Set(QelDouble3(1.0, 1.01, 0.99));
            if (i % 5 == 0) node->SetRotationPivot(0, QelVector4(0.0, 0.25, 0.0, 0.0));
            if (i > 0) nodes[(i - 1) / kFanOut]->AddChild(node);
            nodes.push_back(node);
        }
    }
    ~Scene() { manager->Destroy(); }

    void EvaluateAll(QelTime time, benchmark::State& state)
    {
        for (QelNode* node : nodes) benchmark::DoNotOptimize(node->EvaluateGlobalTransform(time).data[12]);
    }
};

void StaticNewTime(benchmark::State& state)
{
    Scene scene;
    int64_t frame = 0;
    for (auto _ : state) scene.EvaluateAll(QelTime(++frame * kFrameTicks), state);
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}

void StaticCacheHit(benchmark::State& state)
{
    Scene scene;
    scene.EvaluateAll(QelTime(kFrameTicks), state);
    for (auto _ : state) scene.EvaluateAll(QelTime(kFrameTicks), state);
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}

void MovingNewTime(benchmark::State& state)
{
    Scene scene;
    int64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 1; i <= kFanOut; ++i)
            scene.nodes[i]->LclRotation.Set(QelDouble3(0.0, 0.0, double(frame % 360)));
        scene.EvaluateAll(QelTime(frame * kFrameTicks), state);
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}

} // namespace

BENCHMARK(StaticNewTime)->Name("Static/NewTime")->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(StaticCacheHit)->Name("Static/CacheHit")->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(MovingNewTime)->Name("Moving/NewTime")->Iterations(kFrames)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
