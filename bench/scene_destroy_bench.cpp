// Tearing down a large scene: 20,000 nodes under the root node, each with its own material, all
// members of one scene. Each path a caller takes to remove the lot: clearing the scene, destroying
// it, destroying the root node's tree, and destroying the members one at a time, newest first.
// Then the scene a TRC file of 8,000 markers reads into, emptied member by member, newest first
// (with and without a list lock around the whole), or cleared.
#include "platform/PlatformFileSystem.h"
#include "sdk/formats/motion/QelTrcReader.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

constexpr int kMarkers = 8000;

// Two frames: the markers, not the keys, make the scene large.
std::string MakeTrc(const std::string& folder)
{
    const std::string path = folder + "/markers.trc";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fprintf(f, "PathFileType\t4\t(X/Y/Z)\tmarkers.trc\nDataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\t"
                    "OrigDataRate\tOrigDataStartFrame\tOrigNumFrames\n120.00\t120.00\t2\t%d\tmm\t120.00\t1\t2\n"
                    "Frame#\tTime",
                 kMarkers);
    for (int m = 0; m < kMarkers; ++m) std::fprintf(f, "\tM%d\t\t", m);
    std::fprintf(f, "\n\t");
    for (int m = 1; m <= kMarkers; ++m) std::fprintf(f, "\tX%d\tY%d\tZ%d", m, m, m);
    std::fprintf(f, "\n\n");
    for (int frame = 0; frame < 2; ++frame) {
        std::fprintf(f, "%d\t%.3f", frame + 1, frame / 120.0);
        for (int m = 0; m < kMarkers; ++m) std::fprintf(f, "\t%d.5\t%d.25\t%d", m, frame, m + frame);
        std::fprintf(f, "\n");
    }
    std::fclose(f);
    return path;
}

enum class TrcTeardown { MembersOneByOne, MembersOneByOneLocked, Clear };

void RunTrc(benchmark::State& state, TrcTeardown how)
{
    std::string folder;
    if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "destroybench", folder)) std::abort();
    const std::string path = MakeTrc(folder);
    QelManager* manager = QelManager::Create();
    QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
    manager->FillIOSettings(settings, true);
    for (auto _ : state) {
        state.PauseTiming();
        QelScene* scene = QelScene::Create(manager, "File");
        const int members = scene->GetRootProperty().GetSourceObjectCount();
        {
            QelStatus status;
            QelTrcReader reader(manager, 0, &status);
            reader.SetIOSettings(settings);
            if (!reader.OpenFile(path.c_str()) || !reader.GetReadOptions(false) || !reader.Read(scene)) std::abort();
        }
        if (scene->GetRootNode()->GetChildCount(true) < kMarkers) state.SkipWithError("markers missing");
        state.ResumeTiming();
        if (how == TrcTeardown::Clear) {
            scene->Clear();
        } else {
            const bool locked = how == TrcTeardown::MembersOneByOneLocked;
            if (locked) manager->LockObjectLists();
            const QelProperty& root = scene->GetRootProperty();
            for (int n = root.GetSourceObjectCount(); n > members; n = root.GetSourceObjectCount())
                root.GetSourceObject(n - 1)->Destroy();
            if (locked) manager->UnlockObjectLists();
        }
        state.PauseTiming();
        scene->Destroy();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMarkers);
    manager->Destroy();
    Platform::RemoveFolderTree(folder.c_str());
}

void BM_SceneClear(benchmark::State& state) { Run(state, Teardown::Clear); }
void BM_SceneDestroy(benchmark::State& state) { Run(state, Teardown::DestroyScene); }
void BM_SceneDestroyRootTree(benchmark::State& state) { Run(state, Teardown::DestroyRootTree); }
void BM_SceneMembersOneByOne(benchmark::State& state) { Run(state, Teardown::MembersOneByOne); }

BENCHMARK(BM_SceneClear)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SceneDestroy)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SceneDestroyRootTree)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SceneMembersOneByOne)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TrcSceneMembersOneByOne(benchmark::State& state) { RunTrc(state, TrcTeardown::MembersOneByOne); }
void BM_TrcSceneMembersOneByOneLocked(benchmark::State& state) { RunTrc(state, TrcTeardown::MembersOneByOneLocked); }
void BM_TrcSceneClear(benchmark::State& state) { RunTrc(state, TrcTeardown::Clear); }

BENCHMARK(BM_TrcSceneMembersOneByOne)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TrcSceneMembersOneByOneLocked)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TrcSceneClear)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
