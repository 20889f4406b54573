#include "QelAllocationCounter.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelTime.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraManipulator.h"
#include "sdk/scene/QelNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QelVector4 Read(const QelProperty& property)
{
    const QelDouble3 v = property.Get<QelDouble3>();
    return {v.data[0], v.data[1], v.data[2], 0.0};
}

void Write(QelProperty& property, double x, double y, double z) { property.Set(QelDouble3(x, y, z)); }

QelTime Seconds(double seconds)
{
    QelTime time;
    time.SetSeconds(seconds);
    return time;
}

#define EXPECT_VEC_NEAR(actual, ex, ey, ez, tolerance)                                                          \
    do {                                                                                                        \
        const QelVector4 v_ = (actual);                                                                         \
        EXPECT_NEAR(v_.x, (ex), (tolerance));                                                                   \
        EXPECT_NEAR(v_.y, (ey), (tolerance));                                                                   \
        EXPECT_NEAR(v_.z, (ez), (tolerance));                                                                   \
    } while (0)

// A camera on node "CamNode" at (0, 0, 10) looking at its target node at the origin, and an
// unconnected manipulator with a 100-pixel viewport that jumps to its targets.
class CameraManipulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        camera = QelCamera::Create(manager, "Cam");
        node = QelNode::Create(manager, "CamNode");
        target = QelNode::Create(manager, "Target");
        manipulator = QelCameraManipulator::Create(manager, "QelPlayerCameraManipulator");
        ASSERT_TRUE(camera && node && target && manipulator);
        node->SetNodeAttribute(camera);
        ASSERT_TRUE(node->SetTarget(target));
        Write(node->LclTranslation, 0.0, 0.0, 10.0);
        manipulator->ViewportWidth.Set(100.0f);
        manipulator->ViewportHeight.Set(100.0f);
        manipulator->Smooth.Set(false);
    }
    void TearDown() override { manager->Destroy(); }

    bool Connect(QelCamera* cam) { return manipulator->Camera.ConnectSourceObject(cam); }
    QelVector4 Position() const { return Read(node->LclTranslation); }
    QelVector4 Interest() const { return Read(target->LclTranslation); }
    // Row 0 of the camera orientation: the direction from the interest towards the camera.
    QelVector4 BackAxis() const
    {
        QelAffineMatrix m;
        m.SetEulerXYZ(Read(node->LclRotation));
        QelAffineMatrix post;
        post.SetEulerXYZ(Read(node->PostRotation));
        m *= post;
        return m.GetRow(0);
    }
    void ExpectFacingInterest() const
    {
        QelVector4 back = Position() - Interest();
        back.Normalize();
        EXPECT_VEC_NEAR(BackAxis(), back.x, back.y, back.z, 1e-6);
    }
    void Snap() { manipulator->Update(Seconds(0.0)); }

    QelManager* manager = nullptr;
    QelCamera* camera = nullptr;
    QelNode* node = nullptr;
    QelNode* target = nullptr;
    QelCameraManipulator* manipulator = nullptr;
};

} // namespace

TEST_F(CameraManipulatorTest, PropertiesAndClass)
{
    struct Row {
        const char* name;
        QelStandardDataType type;
        double value;
    };
    const Row rows[] = {{"ViewportWidth", kQelDataTypeFloat, 0.0}, {"ViewportHeight", kQelDataTypeFloat, 0.0},
                        {"Smooth", kQelDataTypeBool, 1.0},         {"SmoothSpeed", kQelDataTypeNumber, 10.0},
                        {"InvertX", kQelDataTypeBool, 0.0},        {"InvertY", kQelDataTypeBool, 0.0},
                        {"Restore", kQelDataTypeBool, 0.0}};
    QelCameraManipulator* fresh = QelCameraManipulator::Create(manager, "Fresh");
    ASSERT_NE(fresh, nullptr);
    for (const Row& row : rows) {
        const QelProperty property = fresh->FindProperty(row.name);
        ASSERT_TRUE(property.IsValid()) << row.name;
        EXPECT_STREQ(property.GetDataType().GetName(), QelGetStandardDataType(row.type).GetName()) << row.name;
        EXPECT_DOUBLE_EQ(property.Get<double>(), row.value) << row.name;
        EXPECT_TRUE(property.GetFlag(kQelPropertyFlagDeclared)) << row.name;
    }
    const QelProperty cameraProperty = fresh->FindProperty("Camera");
    ASSERT_TRUE(cameraProperty.IsValid());
    EXPECT_STREQ(cameraProperty.GetDataType().GetName(), "object");
    EXPECT_EQ(cameraProperty.GetSourceObjectCount(), 0);

    EXPECT_EQ(QelManager::FindClass("QelCameraManipulator"), QelCameraManipulator::ClassId);
    EXPECT_EQ(QelCameraManipulator::ClassId.GetParent(), QelObject::ClassId);
    EXPECT_FALSE(fresh->GetObjectFlags(kQelObjectFlagSavable));
    EXPECT_TRUE(fresh->GetObjectFlags(kQelObjectFlagNotify));

    EXPECT_EQ(QelCameraManipulator::CreateInContainer(nullptr, "None"), nullptr);
    QelCameraManipulator* contained = QelCameraManipulator::CreateInContainer(fresh, "Inner");
    ASSERT_NE(contained, nullptr);
    EXPECT_EQ(contained->GetDestinationObjectCount<QelObject>(), 1);
}

TEST_F(CameraManipulatorTest, WithoutCameraNothingMoves)
{
    manipulator->BeginOperation(kQelManipulatePan, 0.0f, 0.0f);
    EXPECT_EQ(manipulator->GetOperation(), kQelManipulateNone);
    manipulator->Move(10.0f, 10.0f, 0.0f);
    manipulator->Update(Seconds(0.1));
    manipulator->AlignCameraToInterest();
    EXPECT_VEC_NEAR(Position(), 0.0, 0.0, 10.0, 0.0);
    EXPECT_VEC_NEAR(Read(node->LclRotation), 0.0, 0.0, 0.0, 0.0);
    EXPECT_FALSE(manipulator->FrameAll(QelTime()));
}

TEST_F(CameraManipulatorTest, ConnectingTurnsTheCameraTowardsItsInterest)
{
    Write(node->LclTranslation, 3.0, 4.0, 12.0);
    Write(target->LclTranslation, 1.0, 1.0, 1.0);
    ASSERT_TRUE(Connect(camera));
    ExpectFacingInterest();
    // The targets are the camera's: a snap changes nothing.
    Snap();
    EXPECT_VEC_NEAR(Position(), 3.0, 4.0, 12.0, 1e-9);
    EXPECT_VEC_NEAR(Interest(), 1.0, 1.0, 1.0, 1e-9);
    ExpectFacingInterest();
}

TEST_F(CameraManipulatorTest, AnimatedCamerasAreRefused)
{
    // The transform of an ancestor of the camera node, or the camera's roll.
    QelNode* parent = QelNode::Create(manager, "Parent");
    ASSERT_TRUE(parent->AddChild(node));
    parent->LclRotation.ModifyFlag(kQelPropertyFlagAnimated, true);
    EXPECT_FALSE(Connect(camera));
    EXPECT_EQ(manipulator->Camera.GetSourceObjectCount(), 0);
    parent->LclRotation.ModifyFlag(kQelPropertyFlagAnimated, false);

    camera->Roll.ModifyFlag(kQelPropertyFlagAnimated, true);
    EXPECT_FALSE(Connect(camera));
    camera->Roll.ModifyFlag(kQelPropertyFlagAnimated, false);

    node->LclScaling.ModifyFlag(kQelPropertyFlagAnimated, true);
    EXPECT_FALSE(Connect(camera));
    node->LclScaling.ModifyFlag(kQelPropertyFlagAnimated, false);

    EXPECT_TRUE(Connect(camera));
    EXPECT_EQ(manipulator->Camera.GetSourceObjectCount(), 1);
}

TEST_F(CameraManipulatorTest, PanMovesPositionAndInterestTogether)
{
    ASSERT_TRUE(Connect(camera));
    // One pixel is distance / viewport width = 0.1 units along the side and up axes.
    manipulator->Operate(kQelManipulatePan, 10.0f, 20.0f, 0.0f);
    EXPECT_EQ(manipulator->GetOperation(), kQelManipulateNone);
    Snap();
    const QelVector4 shift = Interest();
    EXPECT_NEAR(shift.Length(), std::sqrt(1.0 + 4.0), 1e-9);
    EXPECT_NEAR(shift.z, 0.0, 1e-9);
    EXPECT_VEC_NEAR(Position() - shift, 0.0, 0.0, 10.0, 1e-9);

    // Inverted axes pan back the other way.
    manipulator->InvertX.Set(true);
    manipulator->InvertY.Set(true);
    manipulator->Operate(kQelManipulatePan, 10.0f, 20.0f, 0.0f);
    Snap();
    EXPECT_VEC_NEAR(Interest(), 0.0, 0.0, 0.0, 1e-9);
    EXPECT_VEC_NEAR(Position(), 0.0, 0.0, 10.0, 1e-9);
}

TEST_F(CameraManipulatorTest, MotionBelowTheToleranceIsIgnored)
{
    ASSERT_TRUE(Connect(camera));
    manipulator->BeginOperation(kQelManipulatePan, 0.0f, 0.0f);
    EXPECT_EQ(manipulator->GetOperation(), kQelManipulatePan);
    manipulator->Move(5e-7f, -5e-7f, 0.0f);
    manipulator->Update(Seconds(0.0));
    EXPECT_VEC_NEAR(Interest(), 0.0, 0.0, 0.0, 0.0);
    // The last pointer position did not move: the next motion is measured from the start.
    manipulator->Move(1.0f, 0.0f, 0.0f);
    manipulator->EndOperation();
    Snap();
    EXPECT_NEAR(Interest().Length(), 0.1, 1e-12);
}

TEST_F(CameraManipulatorTest, DollyStopsOneUnitBeforeTheInterest)
{
    ASSERT_TRUE(Connect(camera));
    // Away: back is scaled by distance / 1000 (at least 0.01): 50 pixels move 0.5 units.
    manipulator->Operate(kQelManipulateDolly, 0.0f, 50.0f, 0.0f);
    Snap();
    EXPECT_VEC_NEAR(Position(), 0.0, 0.0, 10.5, 1e-9);
    // Far past the interest: one unit in front of it, on the side the dolly started from.
    manipulator->Operate(kQelManipulateDolly, 0.0f, -5000.0f, 0.0f);
    Snap();
    EXPECT_VEC_NEAR(Position(), 0.0, 0.0, 1.0, 1e-9);
    EXPECT_VEC_NEAR(Interest(), 0.0, 0.0, 0.0, 1e-9);
    ExpectFacingInterest();

    // The combined pan and dolly is limited the same way.
    manipulator->Operate(kQelManipulatePanAndDolly, 0.0f, 0.0f, 5000.0f);
    Snap();
    EXPECT_VEC_NEAR(Position(), 0.0, 0.0, 1.0, 1e-9);
}

TEST_F(CameraManipulatorTest, OrbitTurnsAboutTheInterest)
{
    ASSERT_TRUE(Connect(camera));
    // 270 pixels are 90 degrees about the up vector.
    manipulator->Operate(kQelManipulateOrbit, 270.0f, 0.0f, 0.0f);
    Snap();
    EXPECT_NEAR(std::fabs(Position().x), 10.0, 1e-9);
    EXPECT_NEAR(Position().y, 0.0, 1e-9);
    EXPECT_NEAR(Position().z, 0.0, 1e-9);
    EXPECT_VEC_NEAR(Interest(), 0.0, 0.0, 0.0, 1e-12);
    ExpectFacingInterest();

    // Then 30 degrees about the side axis: the camera stays on its sphere, still facing the interest.
    manipulator->Operate(kQelManipulateOrbit, 0.0f, 90.0f, 0.0f);
    Snap();
    EXPECT_NEAR(Position().Length(), 10.0, 1e-9);
    EXPECT_NEAR(std::fabs(Position().y), 5.0, 1e-9);
    ExpectFacingInterest();

    // A full turn in one motion comes back.
    const QelVector4 before = Position();
    manipulator->Operate(kQelManipulateOrbit, 1080.0f, 0.0f, 0.0f);
    Snap();
    EXPECT_VEC_NEAR(Position(), before.x, before.y, before.z, 1e-9);
}

TEST_F(CameraManipulatorTest, OrthogonalCamerasZoomInsteadOfTurning)
{
    camera->CameraProjectionType.Set(int(kQelCameraOrthogonal));
    camera->OrthoZoom.Set(2.0);
    ASSERT_TRUE(Connect(camera));
    manipulator->BeginOperation(kQelManipulateOrbit, 0.0f, 0.0f);
    EXPECT_EQ(manipulator->GetOperation(), kQelManipulatePanAndDolly);
    manipulator->Move(0.0f, 0.0f, 100.0f);
    manipulator->EndOperation();
    Snap();
    // zoom - zoom / 1000 * dz, and no travel along the view.
    EXPECT_NEAR(camera->OrthoZoom.Get<double>(), 1.8, 1e-12);
    EXPECT_VEC_NEAR(Position(), 0.0, 0.0, 10.0, 1e-12);

    // The dolly zooms and never goes below 0.001.
    manipulator->Operate(kQelManipulateDolly, 0.0f, -100000.0f, 0.0f);
    Snap();
    EXPECT_DOUBLE_EQ(camera->OrthoZoom.Get<double>(), 0.001);

    // A pan moves by pixels times the zoom.
    camera->OrthoZoom.Set(0.5);
    manipulator->Reset();
    manipulator->Operate(kQelManipulatePan, 4.0f, 0.0f, 0.0f);
    Snap();
    EXPECT_NEAR(Interest().Length(), 2.0, 1e-12);
}

TEST_F(CameraManipulatorTest, UpNodeFollowsTheCamera)
{
    QelNode* upNode = QelNode::Create(manager, "Up");
    ASSERT_TRUE(node->SetTargetUp(upNode));
    Write(upNode->LclTranslation, 0.0, 5.0, 10.0);
    ASSERT_TRUE(Connect(camera));
    manipulator->Operate(kQelManipulateDolly, 0.0f, 100.0f, 0.0f);
    Snap();
    EXPECT_VEC_NEAR(Position(), 0.0, 0.0, 11.0, 1e-9);
    EXPECT_VEC_NEAR(Read(upNode->LclTranslation), 0.0, 5.0, 11.0, 1e-9);
    manipulator->Operate(kQelManipulatePan, 0.0f, 10.0f, 0.0f);
    Snap();
    EXPECT_VEC_NEAR(Read(upNode->LclTranslation) - Position(), 0.0, 5.0, 0.0, 1e-9);
    // An orbit turns the up node about the interest with the camera.
    const double upRadius = (Read(upNode->LclTranslation) - Interest()).Length();
    manipulator->Operate(kQelManipulateOrbit, 270.0f, 0.0f, 0.0f);
    Snap();
    EXPECT_NEAR((Read(upNode->LclTranslation) - Interest()).Length(), upRadius, 1e-9);
    EXPECT_NEAR((Read(upNode->LclTranslation) - Position()).Length(), 5.0, 1e-9);
    EXPECT_NEAR(std::fabs(Position().x), 11.0 * std::cos(std::asin(1.0 / 11.0)), 1.0);
}

TEST_F(CameraManipulatorTest, SmoothingMovesPartWayAndNeverOvershoots)
{
    ASSERT_TRUE(Connect(camera));
    manipulator->Smooth.Set(true);
    manipulator->Operate(kQelManipulatePan, 100.0f, 0.0f, 0.0f); // 10 units sideways

    // Speed 10 per second over 0.05 s: half way.
    manipulator->Update(Seconds(0.05));
    EXPECT_NEAR(Interest().Length(), 5.0, 1e-6);
    EXPECT_NEAR((Position() - Interest()).Length(), 10.0, 1e-6);
    // A long frame is clamped to the whole way, not beyond.
    manipulator->Update(Seconds(100.0));
    EXPECT_NEAR(Interest().Length(), 10.0, 1e-6);
    EXPECT_NEAR((Position() - Interest()).Length(), 10.0, 1e-6);
    // Negative elapsed times move forward too.
    manipulator->Operate(kQelManipulatePan, -100.0f, 0.0f, 0.0f);
    manipulator->Update(Seconds(-0.05));
    EXPECT_NEAR(Interest().Length(), 5.0, 1e-6);
    // An elapsed time of 0 jumps.
    manipulator->Update(Seconds(0.0));
    EXPECT_NEAR(Interest().Length(), 0.0, 1e-9);
}

TEST_F(CameraManipulatorTest, SmoothOrbitStaysOnTheSphereAndArrives)
{
    ASSERT_TRUE(Connect(camera));
    manipulator->Smooth.Set(true);
    manipulator->Operate(kQelManipulateOrbit, 270.0f, 90.0f, 0.0f);
    for (int frame = 0; frame < 200; ++frame) {
        manipulator->Update(Seconds(1.0 / 60.0));
        ASSERT_NEAR(Position().Length(), 10.0, 1e-6) << frame;
        ExpectFacingInterest();
    }
    // Close enough, the last update snapped onto the targets.
    manipulator->Smooth.Set(false);
    const QelVector4 settled = Position();
    Snap();
    EXPECT_VEC_NEAR(Position(), settled.x, settled.y, settled.z, 1e-9);
}

TEST_F(CameraManipulatorTest, UpdateAllocatesNothing)
{
    QelNode* upNode = QelNode::Create(manager, "Up");
    ASSERT_TRUE(node->SetTargetUp(upNode));
    ASSERT_TRUE(Connect(camera));
    manipulator->Smooth.Set(true);
    manipulator->Update(Seconds(0.01)); // nothing to do yet

    manipulator->Operate(kQelManipulateOrbit, 200.0f, 50.0f, 0.0f);
    manipulator->Operate(kQelManipulateDolly, 0.0f, 30.0f, 0.0f);
    manipulator->Operate(kQelManipulatePan, 5.0f, 5.0f, 0.0f);
    QelAllocationCounter::Start();
    for (int frame = 0; frame < 30; ++frame) manipulator->Update(Seconds(1.0 / 60.0));
    manipulator->Update(Seconds(0.0));
    manipulator->Update(Seconds(0.0));
    EXPECT_EQ(QelAllocationCounter::Stop(), 0);
}

TEST_F(CameraManipulatorTest, RestorePutsTheCameraBack)
{
    manipulator->Restore.Set(true);
    // What the camera had before the manipulator turned it towards its interest.
    Write(node->LclRotation, 10.0, 20.0, 30.0);
    const QelVector4 rotation = Read(node->LclRotation);
    ASSERT_TRUE(Connect(camera));
    ASSERT_GT((Read(node->LclRotation) - rotation).Length(), 1.0);
    manipulator->Operate(kQelManipulatePan, 30.0f, 0.0f, 0.0f);
    Snap();
    ASSERT_GT(Interest().Length(), 1.0);

    // Replacing the camera restores the old one and takes the new one's values.
    QelCamera* other = QelCamera::Create(manager, "Other");
    QelNode* otherNode = QelNode::Create(manager, "OtherNode");
    otherNode->SetNodeAttribute(other);
    Write(otherNode->LclTranslation, 5.0, 0.0, 0.0);
    Write(other->InterestPosition, 0.0, 0.0, 0.0);
    ASSERT_TRUE(manipulator->Camera.DisconnectSourceObject(camera));
    EXPECT_VEC_NEAR(Position(), 0.0, 0.0, 10.0, 1e-12);
    EXPECT_VEC_NEAR(Interest(), 0.0, 0.0, 0.0, 1e-12);
    EXPECT_VEC_NEAR(Read(node->LclRotation), rotation.x, rotation.y, rotation.z, 1e-12);
    ASSERT_TRUE(Connect(other));

    manipulator->Operate(kQelManipulateDolly, 0.0f, 100.0f, 0.0f);
    Snap();
    EXPECT_GT(Read(otherNode->LclTranslation).x, 5.5);
    const QelVector4 otherRotation; // zero before it was connected
    // Destroying the manipulator restores the camera it drives.
    manipulator->Destroy();
    manipulator = nullptr;
    EXPECT_VEC_NEAR(Read(otherNode->LclTranslation), 5.0, 0.0, 0.0, 1e-12);
    EXPECT_VEC_NEAR(Read(other->InterestPosition), 0.0, 0.0, 0.0, 1e-12);
    EXPECT_VEC_NEAR(Read(otherNode->LclRotation), otherRotation.x, otherRotation.y, otherRotation.z, 1e-12);
}

TEST_F(CameraManipulatorTest, CameraWithoutNodeOrTargetUsesItsOwnProperties)
{
    QelCamera* loose = QelCamera::Create(manager, "Loose");
    Write(loose->Position, 0.0, 0.0, 20.0);
    Write(loose->InterestPosition, 0.0, 0.0, 0.0);
    ASSERT_TRUE(Connect(loose));
    manipulator->Operate(kQelManipulatePan, 0.0f, 10.0f, 0.0f);
    Snap();
    EXPECT_NEAR(Read(loose->InterestPosition).Length(), 2.0, 1e-9);
    EXPECT_NEAR((Read(loose->Position) - Read(loose->InterestPosition)).Length(), 20.0, 1e-9);
}

TEST_F(CameraManipulatorTest, ADestroyedCameraLeavesTheManipulatorIdle)
{
    manipulator->Restore.Set(true);
    ASSERT_TRUE(Connect(camera));
    manipulator->Operate(kQelManipulatePan, 10.0f, 0.0f, 0.0f);
    node->Destroy(); // takes its camera with it
    EXPECT_EQ(manipulator->Camera.GetSourceObjectCount(), 0);
    manipulator->BeginOperation(kQelManipulateOrbit, 0.0f, 0.0f);
    EXPECT_EQ(manipulator->GetOperation(), kQelManipulateNone);
    manipulator->Update(Seconds(0.1));
    // A second manipulator with "Restore" still holding its camera when the manager goes.
    QelCameraManipulator* other = QelCameraManipulator::Create(manager, "Other");
    QelCamera* kept = QelCamera::Create(manager, "Kept");
    other->Restore.Set(true);
    ASSERT_TRUE(other->Camera.ConnectSourceObject(kept));
}

TEST_F(CameraManipulatorTest, ACallerNotifyingAroundTheConnectionIsServedOnce)
{
    // The viewer's way: ask, replace the sources, make the value the property's own, tell.
    manipulator->Restore.Set(true);
    Write(node->LclRotation, 10.0, 20.0, 30.0);
    QelProperty& property = manipulator->Camera;
    ASSERT_TRUE(property.NotifySetRequest());
    property.DisconnectAllSourceObjects();
    ASSERT_TRUE(property.ConnectSourceObject(camera));
    property.SetInheritType(0);
    property.NotifyValueSet();
    ExpectFacingInterest();

    // The rotation saved is the one before the camera was turned, not after.
    manipulator->Operate(kQelManipulateOrbit, 90.0f, 0.0f, 0.0f);
    Snap();
    ASSERT_TRUE(property.NotifySetRequest());
    EXPECT_VEC_NEAR(Read(node->LclRotation), 10.0, 20.0, 30.0, 1e-9);
    EXPECT_VEC_NEAR(Position(), 0.0, 0.0, 10.0, 1e-9);
}
