// Tearing down a large scene: 20,000 nodes under the root node, each with its own material, all
// members of one scene. Each path a caller takes to remove the lot: clearing the scene, destroying
// it, destroying the root node's tree, and destroying the members one at a time, newest first.
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kNodeCount = 20000;

QelScene* Build(QelManager* manager)
{
    QelScene* scene = QelScene::Create(manager, "Scene");
    QelNode* root = scene->GetRootNode();
    for (int i = 0; i < kNodeCount; ++i) {
        QelNode* node = QelNode::CreateInContainer(scene, "Node");
        root->AddChild(node);
        node->AddMaterial(QelSurfaceLambert::CreateInContainer(scene, "Material"));
    }
    return scene;
}

enum class Teardown { Clear, DestroyScene, DestroyRootTree, MembersOneByOne };

void Run(benchmark::State& state, Teardown how)
{
    QelManager* manager = QelManager::Create();
    for (auto _ : state) {
        state.PauseTiming();
        QelScene* scene = Build(manager);
        state.ResumeTiming();
        switch (how) {
        case Teardown::Clear:
            scene->Clear();
            break;
        case Teardown::DestroyScene:
            scene->Destroy(true);
            scene = nullptr;
            break;
        case Teardown::DestroyRootTree:
            for (int i = scene->GetRootNode()->GetChildCount() - 1; i >= 0; --i)
                scene->GetRootNode()->GetChild(i)->Destroy(true);
            break;
        case Teardown::MembersOneByOne: {
            const QelProperty& root = scene->GetRootProperty();
            while (root.GetSourceObjectCount() > 0) root.GetSourceObject(root.GetSourceObjectCount() - 1)->Destroy();
            break;
        }
        }
        state.PauseTiming();
        if (scene) scene->Destroy();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
    manager->Destroy();
}

void BM_SceneClear(benchmark::State& state) { Run(state, Teardown::Clear); }
void BM_SceneDestroy(benchmark::State& state) { Run(state, Teardown::DestroyScene); }
void BM_SceneDestroyRootTree(benchmark::State& state) { Run(state, Teardown::DestroyRootTree); }
void BM_SceneMembersOneByOne(benchmark::State& state) { Run(state, Teardown::MembersOneByOne); }

BENCHMARK(BM_SceneClear)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SceneDestroy)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SceneDestroyRootTree)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SceneMembersOneByOne)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
