// Skinned control points as the bounding-box and picking paths compute them every frame: a 100k
// point mesh, 100 bones, four influences per point (weights 0.4, 0.3, 0.2, 0.1), normalised link
// mode, linear and dual-quaternion skinning. The evaluator is initialised once; each iteration
// deforms a fresh copy of the points.
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelManager.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelDeformationEvaluator.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kPointCount = 100000;
constexpr int kBoneCount = 100;

struct SkinningScene {
    QelManager* manager = nullptr;
    QelNode* node = nullptr;
    QelMesh* mesh = nullptr;
    QelSkin* skin = nullptr;
};

SkinningScene& Scene()
{
    static SkinningScene s = [] {
        SkinningScene scene;
        scene.manager = QelManager::Create();
        QelScene* root = QelScene::Create(scene.manager, "scene");
        QelAnimStack* stack = QelAnimStack::CreateInContainer(root, "Take");
        QelAnimLayer::CreateInContainer(stack, "Base");
        scene.node = QelNode::Create(scene.manager, "body");
        scene.mesh = QelMesh::Create(scene.manager, "mesh");
        scene.skin = QelSkin::Create(scene.manager, "skin");
        root->AddNode(scene.node);
        scene.node->AddNodeAttribute(scene.mesh);
        scene.mesh->AddDeformer(scene.skin);
        scene.mesh->InitControlPoints(kPointCount);
        QelVector4* points = scene.mesh->GetControlPoints();
        for (int i = 0; i < kPointCount; ++i)
            points[i] = QelVector4(std::sin(0.001 * i) * 10.0, 0.0002 * i, std::cos(0.001 * i) * 10.0, 1.0);

        std::vector<QelCluster*> clusters;
        for (int b = 0; b < kBoneCount; ++b) {
            QelNode* bone = QelNode::Create(scene.manager, "bone");
            root->AddNode(bone);
            bone->LclTranslation.Set(QelDouble3(0.1 * b, 0.2 * b, -0.05 * b));
            bone->LclRotation.Set(QelDouble3(b % 7 * 5.0, b % 11 * 3.0, b % 13 * 2.0));
            QelCluster* cluster = QelCluster::Create(scene.manager, "cluster");
            cluster->SetLink(bone);
            cluster->SetMode(kQelClusterNormalize);
            scene.skin->AddCluster(cluster);
            clusters.push_back(cluster);
        }
        const double weights[4] = {0.4, 0.3, 0.2, 0.1};
        for (int i = 0; i < kPointCount; ++i)
            for (int k = 0; k < 4; ++k) clusters[size_t((i + 25 * k) % kBoneCount)]->AddIndexAndWeight(i, weights[k]);
        return scene;
    }();
    return s;
}

void SkinPoints(benchmark::State& state, int type)
{
    SkinningScene& scene = Scene();
    scene.skin->SetSkinningType(type);
    QelDeformationEvaluator evaluator;
    if (!evaluator.Initialize(scene.node, scene.mesh)) {
        state.SkipWithError("evaluator refused the scene");
        return;
    }
    std::vector<QelVector4> points(kPointCount);
    const QelVector4* own = scene.mesh->GetControlPoints();
    for (auto _ : state) {
        std::memcpy(static_cast<void*>(points.data()), own, sizeof(QelVector4) * kPointCount);
        evaluator.ApplySkin(points.data(), QelTime(0));
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPointCount);
}

void BM_SkinLinear(benchmark::State& state) { SkinPoints(state, kQelSkinningLinear); }
void BM_SkinDualQuaternion(benchmark::State& state) { SkinPoints(state, kQelSkinningDualQuaternion); }

BENCHMARK(BM_SkinLinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinDualQuaternion)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
