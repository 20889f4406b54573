// Scenes of 100k nodes (ten to a parent, below the root node), each node with a null attribute:
// made inside the scene, or made outside it and then connected in (the nodes join the scene, and
// bring their attributes, as they are parented); and the whole scene torn down, by destroying it
// (it takes every member with it) and by destroying everything reachable from it at once.
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelScene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kNodeCount = 100000;
constexpr int kBranching = 10;

QelNode* ParentOf(QelScene* scene, const std::vector<QelNode*>& nodes, int i)
{
    return i == 0 ? scene->GetRootNode() : nodes[size_t(i - 1) / kBranching];
}

// Every node is made in the scene and parented at once.
QelScene* BuildInScene(QelManager* manager)
{
    QelScene* scene = QelScene::Create(manager, "Scene");
    std::vector<QelNode*> nodes;
    nodes.reserve(kNodeCount);
    for (int i = 0; i < kNodeCount; ++i) {
        QelNode* node = QelNode::CreateInContainer(scene, "Node");
        node->SetNodeAttribute(QelNull::CreateInContainer(scene, "Null"));
        ParentOf(scene, nodes, i)->AddChild(node);
        nodes.push_back(node);
    }
    return scene;
}

void BM_CreateNodesInScene(benchmark::State& state)
{
    QelManager* manager = QelManager::Create();
    for (auto _ : state) {
        QelScene* scene = BuildInScene(manager);
        state.PauseTiming();
        scene->DestroyAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
    manager->Destroy();
}
BENCHMARK(BM_CreateNodesInScene)->Unit(benchmark::kMillisecond)->Iterations(3);

// The nodes and attributes exist outside any scene; parenting them under the scene's root node
// connects them into it.
void BM_ConnectNodesIntoScene(benchmark::State& state)
{
    QelManager* manager = QelManager::Create();
    std::vector<QelNode*> nodes;
    nodes.reserve(kNodeCount);
    for (auto _ : state) {
        state.PauseTiming();
        QelScene* scene = QelScene::Create(manager, "Scene");
        nodes.clear();
        for (int i = 0; i < kNodeCount; ++i) {
            QelNode* node = QelNode::Create(manager, "Node");
            node->SetNodeAttribute(QelNull::Create(manager, "Null"));
            nodes.push_back(node);
        }
        state.ResumeTiming();
        for (int i = 0; i < kNodeCount; ++i) ParentOf(scene, nodes, i)->AddChild(nodes[size_t(i)]);
        state.PauseTiming();
        QelNode* last = nodes.back();
        if (last->GetScene() != scene || last->GetNodeAttribute()->GetScene() != scene)
            state.SkipWithError("nodes left outside the scene");
        scene->DestroyAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
    manager->Destroy();
}
BENCHMARK(BM_ConnectNodesIntoScene)->Unit(benchmark::kMillisecond)->Iterations(3);

// Destroying the scene object, which destroys every member as it goes (all = 0), or everything
// reachable from the scene at once (all = 1).
void BM_DestroyScene(benchmark::State& state)
{
    const bool all = state.range(0) != 0;
    QelManager* manager = QelManager::Create();
    for (auto _ : state) {
        state.PauseTiming();
        QelScene* scene = BuildInScene(manager);
        state.ResumeTiming();
        if (all)
            scene->DestroyAll();
        else
            scene->Destroy();
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
    manager->Destroy();
}
BENCHMARK(BM_DestroyScene)->Arg(0)->Arg(1)->ArgNames({"all"})->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
