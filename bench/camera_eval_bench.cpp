// What the viewer asks of the current camera every frame: position, look-at point and up direction
// (for the view matrix) and the projection matrix. Measured for a camera on a node with a target
// (the usual file case) and for a node-less camera; the view matrix is built as the viewer does.
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelNode.h"

#include <benchmark/benchmark.h>

namespace {

struct CameraRig {
    QelManager* manager = nullptr;
    QelCamera* camera = nullptr;

    explicit CameraRig(bool withNode)
    {
        manager = QelManager::Create();
        camera = QelCamera::Create(manager, "Camera");
        camera->Roll.Set(5.0);
        if (!withNode) {
            camera->Position.Set(QelDouble3(0.0, 50.0, 300.0));
            return;
        }
        QelNode* node = QelNode::Create(manager, "CameraNode");
        node->LclTranslation.Set(QelDouble3(0.0, 50.0, 300.0));
        node->SetNodeAttribute(camera);
        QelNode* target = QelNode::Create(manager, "Target");
        target->LclTranslation.Set(QelDouble3(10.0, 0.0, 0.0));
        node->SetTarget(target);
    }
    ~CameraRig() { manager->Destroy(); }
};

void ViewMatrix(benchmark::State& state, bool withNode)
{
    CameraRig rig(withNode);
    const QelTime time(0);
    for (auto _ : state) {
        const QelVector4 position = rig.camera->EvaluatePosition(time);
        const QelVector4 look = rig.camera->EvaluateLookAtPosition(time);
        const QelVector4 up = rig.camera->EvaluateUpDirection(position, look, time);
        QelMatrix view;
        view.SetLookAt(position, look, up);
        benchmark::DoNotOptimize(view);
    }
}

void BM_CameraViewMatrixOnNode(benchmark::State& state) { ViewMatrix(state, true); }
void BM_CameraViewMatrixNoNode(benchmark::State& state) { ViewMatrix(state, false); }

void BM_CameraProjectionMatrix(benchmark::State& state)
{
    CameraRig rig(false);
    if (state.range(0) == 1) rig.camera->CameraProjectionType.Set(int(kQelCameraOrthogonal));
    for (auto _ : state) {
        QelMatrix projection = rig.camera->ComputeProjectionMatrix(1280, 720, true);
        benchmark::DoNotOptimize(projection);
    }
}

BENCHMARK(BM_CameraViewMatrixOnNode);
BENCHMARK(BM_CameraViewMatrixNoNode);
BENCHMARK(BM_CameraProjectionMatrix)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
