// The camera manipulator's per-frame Update, as the viewer calls it: a camera node with a look-at
// target and an up node. Three cases: the camera already at its targets (the early stop), the
// camera turning smoothly towards an orbit target (the full interpolation; the speed is kept low
// so that it never arrives during the run), and a snap after each small pan (Operate included).
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelTime.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraManipulator.h"
#include "sdk/scene/QelNode.h"

#include <benchmark/benchmark.h>

namespace {

struct CameraRig {
    QelManager* manager = nullptr;
    QelCameraManipulator* manipulator = nullptr;

    CameraRig()
    {
        manager = QelManager::Create();
        QelCamera* camera = QelCamera::Create(manager, "Cam");
        QelNode* node = QelNode::Create(manager, "CamNode");
        QelNode* target = QelNode::Create(manager, "Target");
        QelNode* up = QelNode::Create(manager, "Up");
        node->SetNodeAttribute(camera);
        node->SetTarget(target);
        node->SetTargetUp(up);
        node->LclTranslation.Set(QelDouble3(0.0, 0.0, 10.0));
        up->LclTranslation.Set(QelDouble3(0.0, 5.0, 10.0));
        manipulator = QelCameraManipulator::Create(manager, "QelPlayerCameraManipulator");
        manipulator->ViewportWidth.Set(1280.0f);
        manipulator->ViewportHeight.Set(720.0f);
        manipulator->Camera.ConnectSourceObject(camera);
    }
    ~CameraRig() { manager->Destroy(); }
};

QelTime Frame(double seconds)
{
    QelTime time;
    time.SetSeconds(seconds);
    return time;
}

void BM_ManipulatorUpdateAtRest(benchmark::State& state)
{
    CameraRig rig;
    const QelTime elapsed = Frame(1.0 / 60.0);
    for (auto _ : state) rig.manipulator->Update(elapsed);
}
BENCHMARK(BM_ManipulatorUpdateAtRest);

void BM_ManipulatorUpdateSmoothOrbit(benchmark::State& state)
{
    CameraRig rig;
    rig.manipulator->SmoothSpeed.Set(1e-4);
    rig.manipulator->Operate(kQelManipulateOrbit, 270.0f, 60.0f, 0.0f);
    rig.manipulator->Operate(kQelManipulateDolly, 0.0f, 200.0f, 0.0f);
    const QelTime elapsed = Frame(1.0 / 60.0);
    for (auto _ : state) rig.manipulator->Update(elapsed);
}
BENCHMARK(BM_ManipulatorUpdateSmoothOrbit);

void BM_ManipulatorPanAndSnap(benchmark::State& state)
{
    CameraRig rig;
    rig.manipulator->Smooth.Set(false);
    const QelTime elapsed = Frame(1.0 / 60.0);
    float step = 1.0f;
    for (auto _ : state) {
        rig.manipulator->Operate(kQelManipulatePan, step, 0.0f, 0.0f);
        rig.manipulator->Update(elapsed);
        step = -step;
    }
}
BENCHMARK(BM_ManipulatorPanAndSnap);

} // namespace

BENCHMARK_MAIN();
