// Node hierarchies: 100k nodes, each with one node attribute, built wide (every node a child of
// one root) and deep (a single chain), then destroyed leaves first inside a list lock, each node
// with its attribute. Building goes through QelNode::AddChild, so the cycle test runs on every link.
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kNodeCount = 100000;

struct Built {
    std::vector<QelNode*> nodes;
    std::vector<QelNodeAttribute*> attributes;
};

Built Build(QelManager* manager, bool deep)
{
    Built built;
    built.nodes.reserve(kNodeCount);
    built.attributes.reserve(kNodeCount);
    QelNode* root = QelNode::Create(manager, "Root");
    built.nodes.push_back(root);
    QelNode* parent = root;
    for (int i = 1; i < kNodeCount; ++i) {
        QelNode* node = QelNode::Create(manager, "Node");
        parent->AddChild(node);
        if (deep) parent = node;
        built.nodes.push_back(node);
    }
    for (QelNode* node : built.nodes) {
        QelNodeAttribute* attribute = QelNodeAttribute::Create(manager, "Attribute");
        node->AddNodeAttribute(attribute);
        built.attributes.push_back(attribute);
    }
    return built;
}

// Inside a list lock, as a scene's teardown does: the manager settles its list once at the end.
// Each node takes its attribute with it, since no other node holds it.
void Destroy(QelManager* manager, Built& built)
{
    manager->LockObjectLists();
    for (auto it = built.nodes.rbegin(); it != built.nodes.rend(); ++it) (*it)->Destroy();
    manager->UnlockObjectLists();
}

void BuildAndDestroy(benchmark::State& state, bool deep)
{
    QelManager* manager = QelManager::Create();
    for (auto _ : state) {
        Built built = Build(manager, deep);
        benchmark::DoNotOptimize(built.nodes.back());
        Destroy(manager, built);
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
    manager->Destroy();
}

void BuildOnly(benchmark::State& state, bool deep)
{
    QelManager* manager = QelManager::Create();
    for (auto _ : state) {
        Built built = Build(manager, deep);
        state.PauseTiming();
        if (built.nodes.front()->GetChildCount(true) != kNodeCount - 1) state.SkipWithError("hierarchy incomplete");
        Destroy(manager, built);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
    manager->Destroy();
}

void BM_NodeWideBuildDestroy(benchmark::State& state) { BuildAndDestroy(state, false); }
void BM_NodeDeepBuildDestroy(benchmark::State& state) { BuildAndDestroy(state, true); }
void BM_NodeWideBuild(benchmark::State& state) { BuildOnly(state, false); }
void BM_NodeDeepBuild(benchmark::State& state) { BuildOnly(state, true); }

BENCHMARK(BM_NodeWideBuildDestroy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeDeepBuildDestroy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeWideBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeDeepBuild)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
