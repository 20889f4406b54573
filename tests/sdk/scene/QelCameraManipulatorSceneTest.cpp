#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMath.h"
#include "sdk/core/QelTime.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraManipulator.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include "QelSceneNodeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QelVector4 ReadVector(const QelProperty& property)
{
    const QelDouble3 v = property.Get<QelDouble3>();
    return {v.data[0], v.data[1], v.data[2], 0.0};
}

void WriteVector(QelProperty& property, double x, double y, double z) { property.Set(QelDouble3(x, y, z)); }

// A scene with a camera at (0, 0, 10) looking at its target at the origin, driven by a manipulator
// that belongs to the scene and jumps to its targets.
class CameraManipulatorSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = QelScene::Create(manager, "File");
        ASSERT_NE(scene, nullptr);
        camera = QelCamera::CreateInContainer(scene, "Cam");
        cameraNode = QelNode::CreateInContainer(scene, "CamNode");
        target = QelNode::CreateInContainer(scene, "Target");
        manipulator = QelCameraManipulator::CreateInContainer(scene, "QelPlayerCameraManipulator");
        ASSERT_TRUE(camera && cameraNode && target && manipulator);
        cameraNode->SetNodeAttribute(camera);
        scene->GetRootNode()->AddChild(cameraNode);
        scene->GetRootNode()->AddChild(target);
        ASSERT_TRUE(cameraNode->SetTarget(target));
        WriteVector(cameraNode->LclTranslation, 0.0, 0.0, 10.0);
        manipulator->ViewportWidth.Set(100.0f);
        manipulator->ViewportHeight.Set(100.0f);
        manipulator->Smooth.Set(false);
    }
    void TearDown() override { manager->Destroy(); }

    // A box mesh on its own node, from low to high.
    QelNode* AddBox(const char* name, const QelVector4& low, const QelVector4& high)
    {
        return MakeBoxNode(scene, name, low, high);
    }

    QelVector4 Position() const { return ReadVector(cameraNode->LclTranslation); }
    QelVector4 Interest() const { return ReadVector(target->LclTranslation); }
    void Snap() { manipulator->Update(QelTime()); }

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelCamera* camera = nullptr;
    QelNode* cameraNode = nullptr;
    QelNode* target = nullptr;
    QelCameraManipulator* manipulator = nullptr;
};

} // namespace

TEST_F(CameraManipulatorSceneTest, FrameAllCentresTheBoxAndBacksOffToSeeIt)
{
    AddBox("Box", QelVector4(4.0, -2.0, -3.0, 1.0), QelVector4(6.0, 2.0, 3.0, 1.0));
    ASSERT_TRUE(manipulator->Camera.ConnectSourceObject(camera));
    ASSERT_TRUE(manipulator->FrameAll(QelTime(QelTime::kInfinite)));
    Snap();
    EXPECT_NEAR(Interest().x, 5.0, 1e-9);
    EXPECT_NEAR(Interest().y, 0.0, 1e-9);
    EXPECT_NEAR(Interest().z, 0.0, 1e-9);

    // Seen along -z, the box spans 4 units up and 2 sideways; the film's 4:3 aspect and the
    // vertical angle of view give the distance.
    const double k = 1.0 / camera->FilmAspectRatio.Get<double>();
    const double size = std::sqrt(4.0 * k * 4.0 * k + 2.0 * k * 2.0 * k);
    const double fov = camera->ComputeFieldOfView(camera->FocalLength.Get<double>());
    const double distance = size / std::tan(fov * kQelPi / 360.0);
    EXPECT_NEAR(Position().x, 5.0, 1e-9);
    EXPECT_NEAR(Position().y, 0.0, 1e-9);
    EXPECT_NEAR(Position().z, distance, 1e-9);
    EXPECT_GT(distance - 3.0, camera->NearPlane.Get<double>());
}

TEST_F(CameraManipulatorSceneTest, FrameAllOfATinyBoxKeepsTheNearPlaneClear)
{
    AddBox("Speck", QelVector4(-0.01, -0.01, -0.01, 1.0), QelVector4(0.01, 0.01, 0.01, 1.0));
    ASSERT_TRUE(manipulator->Camera.ConnectSourceObject(camera));
    ASSERT_TRUE(manipulator->FrameAll(QelTime(QelTime::kInfinite)));
    Snap();
    // Too close for the near plane: backed off by twice its distance.
    EXPECT_GT(Position().z, 2.0 * camera->NearPlane.Get<double>());
    EXPECT_LT(Position().z, 2.0 * camera->NearPlane.Get<double>() + 1.0);
}

TEST_F(CameraManipulatorSceneTest, FrameAllSetsTheOrthogonalZoom)
{
    camera->CameraProjectionType.Set(int(kQelCameraOrthogonal));
    AddBox("Box", QelVector4(-1.0, -2.0, -3.0, 1.0), QelVector4(1.0, 2.0, 3.0, 1.0));
    ASSERT_TRUE(manipulator->Camera.ConnectSourceObject(camera));
    ASSERT_TRUE(manipulator->FrameAll(QelTime(QelTime::kInfinite)));
    Snap();
    const double k = camera->FilmAspectRatio.Get<double>();
    EXPECT_NEAR(camera->OrthoZoom.Get<double>(), std::sqrt(16.0 * k * k + 4.0 * k * k) * 0.001, 1e-12);
}

TEST_F(CameraManipulatorSceneTest, NothingToFrameLeavesTheTargets)
{
    ASSERT_TRUE(manipulator->Camera.ConnectSourceObject(camera));
    EXPECT_FALSE(manipulator->FrameAll(QelTime(QelTime::kInfinite)));
    QelNode* box = AddBox("Hidden", QelVector4(4.0, 4.0, 4.0, 1.0), QelVector4(5.0, 5.0, 5.0, 1.0));
    box->Show.Set(false);
    EXPECT_FALSE(manipulator->FrameAll(QelTime(QelTime::kInfinite)));
    EXPECT_FALSE(manipulator->FrameSelected(QelTime(QelTime::kInfinite)));
    Snap();
    EXPECT_NEAR(Position().z, 10.0, 1e-12);
    EXPECT_NEAR(Interest().Length(), 0.0, 1e-12);

    // A manipulator outside any scene has nothing to frame.
    QelCameraManipulator* loose = QelCameraManipulator::Create(manager, "Loose");
    ASSERT_TRUE(loose->Camera.ConnectSourceObject(camera));
    box->Show.Set(true);
    EXPECT_FALSE(loose->FrameAll(QelTime(QelTime::kInfinite)));
}

TEST_F(CameraManipulatorSceneTest, FocusOnPointMovesTheInterestToTheHit)
{
    QelNode* box = AddBox("Box", QelVector4(-1.0, -1.0, -1.0, 1.0), QelVector4(1.0, 1.0, 1.0, 1.0));
    ASSERT_TRUE(manipulator->Camera.ConnectSourceObject(camera));
    // A double-click on empty space changes nothing.
    manipulator->FocusOnPoint(1.0f, 1.0f, false, QelTime(QelTime::kInfinite));
    Snap();
    EXPECT_NEAR(Interest().Length(), 0.0, 1e-12);
    EXPECT_NEAR(Position().z, 10.0, 1e-12);

    // The middle of the view hits the box's front face.
    manipulator->FocusOnPoint(50.0f, 50.0f, false, QelTime(QelTime::kInfinite));
    Snap();
    EXPECT_NEAR(Interest().x, 0.0, 1e-6);
    EXPECT_NEAR(Interest().y, 0.0, 1e-6);
    EXPECT_NEAR(Interest().z, 1.0, 1e-6);
    EXPECT_NEAR(Position().z, 11.0, 1e-6);

    // The flag culls back faces: from inside a room every wall looks away.
    box->Show.Set(false);
    AddBox("Room", QelVector4(-20.0, -20.0, -20.0, 1.0), QelVector4(20.0, 20.0, 20.0, 1.0));
    manipulator->FocusOnPoint(50.0f, 50.0f, true, QelTime(QelTime::kInfinite));
    Snap();
    EXPECT_NEAR(Interest().z, 1.0, 1e-6);
    manipulator->FocusOnPoint(50.0f, 50.0f, false, QelTime(QelTime::kInfinite));
    Snap();
    EXPECT_NEAR(Interest().z, -20.0, 1e-6);
}
