// Cameras under animation: the look-at point of a camera whose aim is animated follows the
// evaluated node, the roll is evaluated at the time asked, the manipulator keeps the curve nodes
// of what it moves in step with the static values, and framing uses the lens and clip planes the
// camera has at the framing time.
#include "../animation/QelAnimLayerTestSupport.h"
#include "QelAllocationCounter.h"
#include "QelSceneNodeTestSupport.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMath.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraManipulator.h"
#include "sdk/scene/QelCameraManipulatorSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

QelTime Seconds(double seconds)
{
    QelTime time;
    time.SetSeconds(seconds);
    return time;
}

QelVector4 ReadVector(const QelProperty& property)
{
    const QelDouble3 v = property.Get<QelDouble3>();
    return {v.data[0], v.data[1], v.data[2], 0.0};
}

QelVector4 Channels(const QelAnimCurveNode* curveNode)
{
    return {curveNode->GetChannel(0).Get<double>(), curveNode->GetChannel(1).Get<double>(),
            curveNode->GetChannel(2).Get<double>(), 0.0};
}

#define EXPECT_VEC3_NEAR(actual, expected, tolerance)                                                              \
    do {                                                                                                           \
        const QelVector4 a_ = (actual);                                                                            \
        const QelVector4 e_ = (expected);                                                                          \
        EXPECT_NEAR(a_.x, e_.x, (tolerance));                                                                      \
        EXPECT_NEAR(a_.y, e_.y, (tolerance));                                                                      \
        EXPECT_NEAR(a_.z, e_.z, (tolerance));                                                                      \
    } while (0)

// A scene with one stack of two layers (base first), and a camera on node "CamNode" at (0, 0, 10)
// under the root node.
class CameraAnimationTest : public AnimLayerSceneTest {
protected:
    void SetUp() override
    {
        AnimLayerSceneTest::SetUp();
        camera = QelCamera::CreateInContainer(scene, "Cam");
        camNode = MakeSceneNode(scene, "CamNode");
        ASSERT_TRUE(camera && camNode);
        camNode->SetNodeAttribute(camera);
        camNode->LclTranslation.Set(QelDouble3(0.0, 0.0, 10.0));
    }

    // Linear keys (seconds, value) on one channel of the property's curve node in the layer,
    // which is made when missing.
    QelAnimCurveNode* Key(QelProperty property, int channel, std::initializer_list<std::pair<double, float>> keys,
                          QelAnimLayer* in)
    {
        QelAnimCurveNode* curveNode = property.GetCurveNode(in, true);
        EXPECT_NE(curveNode, nullptr);
        if (!curveNode) return nullptr;
        QelAnimCurve* curve = curveNode->GetCurve(channel);
        if (!curve) curve = curveNode->CreateCurve(curveNode->GetName(), channel);
        EXPECT_NE(curve, nullptr);
        if (!curve) return curveNode;
        for (const auto& [seconds, value] : keys) {
            const int key = curve->KeyAddDefault(Seconds(seconds));
            curve->KeySetValue(key, value);
            curve->KeySetInterpolation(key, ZFCurveKeyFlag::kLinear);
        }
        return curveNode;
    }

    QelCamera* camera = nullptr;
    QelNode* camNode = nullptr;
};

} // namespace

// -------------------------------------------------------------------------------------------------
// Look-at point and roll

TEST_F(CameraAnimationTest, LookAtOfAnAnimatedAimIsOneUnitAlongTheEvaluatedXAxis)
{
    camera->InterestPosition.Set(QelDouble3(5.0, 5.0, 5.0));
    // The static rotation stays zero: only evaluation turns the node.
    Key(camNode->LclRotation, 2, {{0.0, 0.0f}, {1.0, 90.0f}}, base);
    ASSERT_EQ(ReadVector(camNode->LclRotation).z, 0.0);

    const double h = std::sqrt(0.5);
    const struct {
        double seconds;
        QelVector4 expected;
    } cases[] = {{0.0, {1.0, 0.0, 10.0, 0.0}}, {0.5, {h, h, 10.0, 0.0}}, {1.0, {0.0, 1.0, 10.0, 0.0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const QelVector4 look = camera->EvaluateLookAtPosition(Seconds(c.seconds));
        EXPECT_VEC3_NEAR(look, c.expected, 1e-5);
        EXPECT_DOUBLE_EQ(look.w, 1.0);
    }
}

TEST_F(CameraAnimationTest, LookAtPrecedence)
{
    camera->InterestPosition.Set(QelDouble3(5.0, 5.0, 5.0));
    const QelVector4 interest(5.0, 5.0, 5.0, 0.0);
    const QelTime time = Seconds(1.0);

    // A rotation curve node outside the current stack's first layer does not count.
    Key(camNode->LclRotation, 2, {{0.0, 0.0f}, {1.0, 90.0f}}, layer);
    EXPECT_VEC3_NEAR(camera->EvaluateLookAtPosition(time), interest, 1e-9);

    // Nor does animated translation alone.
    Key(camNode->LclTranslation, 0, {{0.0, 0.0f}, {1.0, 3.0f}}, base);
    EXPECT_VEC3_NEAR(camera->EvaluateLookAtPosition(time), interest, 1e-9);

    // A curve node without curves in the first layer does: its channel values aim the node.
    QelAnimCurveNode* rotation = camNode->LclRotation.GetCurveNode(base, true);
    ASSERT_NE(rotation, nullptr);
    ASSERT_TRUE(rotation->SetChannelValue(2, -90.0));
    camNode->InvalidateEvaluation();
    const QelVector4 aimed = camera->EvaluateLookAtPosition(time);
    // Translation at 1 s is (3, 0, 10) in the first layer; the second layer adds 90 degrees about z
    // to the channel's -90.
    const QelAffineMatrix global = camNode->EvaluateGlobalTransform(time, 0, false, true);
    EXPECT_VEC3_NEAR(global.GetTranslation(), QelVector4(3.0, 0.0, 10.0, 0.0), 1e-5);
    EXPECT_VEC3_NEAR(aimed, QelVector4(4.0, 0.0, 10.0, 0.0), 1e-5);

    // A look-at target wins over everything.
    QelNode* target = MakeSceneNode(scene, "Target");
    target->LclTranslation.Set(QelDouble3(-7.0, 2.0, 1.0));
    ASSERT_TRUE(camNode->SetTarget(target));
    EXPECT_VEC3_NEAR(camera->EvaluateLookAtPosition(time), QelVector4(-7.0, 2.0, 1.0, 0.0), 1e-9);
}

TEST_F(CameraAnimationTest, RollIsEvaluatedAtTheTime)
{
    // A camera without node: position and interest are its own properties.
    QelCamera* free = QelCamera::CreateInContainer(scene, "Free");
    ASSERT_NE(free, nullptr);
    free->Position.Set(QelDouble3(0.0, 0.0, 10.0));
    free->InterestPosition.Set(QelDouble3(0.0, 0.0, 0.0));
    QelAnimCurveNode* roll = Key(free->Roll, 0, {{0.0, 0.0f}, {1.0, 90.0f}}, base);
    ASSERT_TRUE(roll && roll->GetCurve(0));
    ASSERT_EQ(free->Roll.Get<double>(), 0.0);

    const QelVector4 position(0.0, 0.0, 10.0, 1.0), look(0.0, 0.0, 0.0, 1.0);
    const double h = std::sqrt(0.5);
    const struct {
        double seconds;
        QelVector4 up;
    } cases[] = {{1.0, {-1.0, 0.0, 0.0, 0.0}}, {0.0, {0.0, 1.0, 0.0, 0.0}}, {0.5, {-h, h, 0.0, 0.0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_VEC3_NEAR(free->EvaluateUpDirection(position, look, Seconds(c.seconds)), c.up, 1e-5);
    }
    // A key edited after an evaluation at its time is seen at that time.
    roll->GetCurve(0)->KeySetValue(1, -90.0f);
    EXPECT_VEC3_NEAR(free->EvaluateUpDirection(position, look, Seconds(1.0)), QelVector4(1.0, 0.0, 0.0, 0.0), 1e-5);
}

// -------------------------------------------------------------------------------------------------
// The manipulator writes curve-node channel values

class CameraManipulatorAnimationTest : public CameraAnimationTest {
protected:
    void SetUp() override
    {
        CameraAnimationTest::SetUp();
        if (HasFatalFailure()) return;
        target = MakeSceneNode(scene, "Target");
        upNode = MakeSceneNode(scene, "Up");
        manipulator = QelCameraManipulator::CreateInContainer(scene, "QelPlayerCameraManipulator");
        ASSERT_TRUE(target && upNode && manipulator);
        ASSERT_TRUE(camNode->SetTarget(target));
        ASSERT_TRUE(camNode->SetTargetUp(upNode));
        upNode->LclTranslation.Set(QelDouble3(0.0, 5.0, 10.0));
        manipulator->ViewportWidth.Set(100.0f);
        manipulator->ViewportHeight.Set(100.0f);
        manipulator->Smooth.Set(false);
    }

    QelNode* target = nullptr;
    QelNode* upNode = nullptr;
    QelCameraManipulator* manipulator = nullptr;
};

TEST_F(CameraManipulatorAnimationTest, MovesUpdateChannelValuesAndStaticValues)
{
    // Animation that drives the camera is refused at connection, so the curve nodes come after.
    ASSERT_TRUE(manipulator->Camera.ConnectSourceObject(camera));
    QelProperty* const driven[] = {&camNode->LclTranslation, &camNode->LclRotation, &target->LclTranslation,
                                   &upNode->LclTranslation};
    QelAnimCurveNode* curveNodes[4] = {};
    for (int i = 0; i < 4; ++i) {
        curveNodes[i] = driven[i]->GetCurveNode(base, true);
        ASSERT_NE(curveNodes[i], nullptr) << i;
    }
    manipulator->Reset();

    manipulator->Operate(kQelManipulateOrbit, 40.0f, 25.0f, 0.0f);
    manipulator->Operate(kQelManipulatePan, 10.0f, -5.0f, 0.0f);
    manipulator->Operate(kQelManipulateDolly, 0.0f, 3.0f, 0.0f);
    manipulator->Update(QelTime());

    const QelVector4 position = ReadVector(camNode->LclTranslation);
    ASSERT_GT((position - QelVector4(0.0, 0.0, 10.0, 0.0)).Length(), 1.0);
    EXPECT_GT(ReadVector(camNode->LclRotation).Length(), 1.0);
    EXPECT_GT(ReadVector(target->LclTranslation).Length(), 1.0);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_VEC3_NEAR(Channels(curveNodes[i]), ReadVector(*driven[i]), 1e-9);
    }
    // Evaluation at any time shows where the camera was put.
    for (double seconds : {0.0, 2.5}) {
        SCOPED_TRACE(seconds);
        EXPECT_VEC3_NEAR(camera->EvaluatePosition(Seconds(seconds)), position, 1e-9);
        EXPECT_VEC3_NEAR(camera->EvaluateLookAtPosition(Seconds(seconds)), ReadVector(target->LclTranslation),
                         1e-9);
    }
}

TEST_F(CameraManipulatorAnimationTest, FramesAllocateNothingOnceTheSceneWasSeen)
{
    ASSERT_TRUE(manipulator->Camera.ConnectSourceObject(camera));
    QelProperty* const driven[] = {&camNode->LclTranslation, &camNode->LclRotation, &target->LclTranslation,
                                   &upNode->LclTranslation};
    for (QelProperty* property : driven) ASSERT_NE(property->GetCurveNode(base, true), nullptr);
    QelNode* child = MakeSceneNode(scene, "Child", camNode);
    ASSERT_NE(child, nullptr);
    manipulator->Reset();
    manipulator->Smooth.Set(true);
    // What the viewer does each frame: move the camera, then read it and the scene at the time.
    const auto frame = [&] {
        manipulator->Update(Seconds(1.0 / 60.0));
        camera->EvaluatePosition(Seconds(1.0));
        camera->EvaluateLookAtPosition(Seconds(1.0));
        child->EvaluateGlobalTransform(Seconds(1.0));
    };
    // The first frames of each kind of move size what is kept: the evaluator's states and work
    // arrays, the connection views of the nodes it walks, the values of the properties written.
    manipulator->Operate(kQelManipulateOrbit, 40.0f, 25.0f, 0.0f);
    manipulator->Operate(kQelManipulatePan, 10.0f, -5.0f, 0.0f);
    manipulator->Operate(kQelManipulateDolly, 0.0f, 3.0f, 0.0f);
    for (int i = 0; i < 3; ++i) frame();

    manipulator->Operate(kQelManipulateOrbit, 30.0f, -20.0f, 0.0f);
    manipulator->Operate(kQelManipulatePan, -10.0f, 5.0f, 0.0f);
    manipulator->Operate(kQelManipulateDolly, 0.0f, -2.0f, 0.0f);
    QelAllocationCounter::Start();
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(QelAllocationCounter::Stop(), 0);
    // The frames did move the camera, and the child follows it.
    const QelVector4 position = ReadVector(camNode->LclTranslation);
    EXPECT_GT((position - QelVector4(0.0, 0.0, 10.0, 0.0)).Length(), 1.0);
    EXPECT_VEC3_NEAR(child->EvaluateGlobalTransform(Seconds(1.0)).GetTranslation(),
                     camNode->EvaluateGlobalTransform(Seconds(1.0)).GetTranslation(), 1e-9);
}

TEST_F(CameraAnimationTest, ValuesFollowStaticWritesAndKeyEditsWithoutForcing)
{
    // A camera value: static, then written, then keyed, then a key edited, each read at one time.
    const QelTime at = Seconds(1.0);
    camera->FocalLength.Set(35.0);
    EXPECT_DOUBLE_EQ(QelCameraEvaluateNumber(camera->FocalLength, at), 35.0);
    camera->FocalLength.Set(50.0);
    EXPECT_DOUBLE_EQ(QelCameraEvaluateNumber(camera->FocalLength, at), 50.0);
    QelAnimCurveNode* lens = Key(camera->FocalLength, 0, {{0.0, 100.0f}, {1.0, 200.0f}}, base);
    ASSERT_TRUE(lens && lens->GetCurve(0));
    EXPECT_DOUBLE_EQ(QelCameraEvaluateNumber(camera->FocalLength, at), 200.0);
    lens->GetCurve(0)->KeySetValue(1, 300.0f);
    EXPECT_DOUBLE_EQ(QelCameraEvaluateNumber(camera->FocalLength, at), 300.0);

    // A node: a channel value written, a second layer's weight, muting it.
    QelAnimCurveNode* place = camNode->LclTranslation.GetCurveNode(base, true);
    ASSERT_NE(place, nullptr);
    const QelVector4 before = camNode->EvaluateGlobalTransform(at).GetTranslation();
    ASSERT_TRUE(place->SetChannelValue(0, 4.0));
    EXPECT_NEAR(camNode->EvaluateGlobalTransform(at).GetTranslation().x, 4.0, 1e-9);
    QelAnimCurveNode* offset = camNode->LclTranslation.GetCurveNode(layer, true);
    ASSERT_NE(offset, nullptr);
    ASSERT_TRUE(offset->SetChannelValue(0, 2.0));
    EXPECT_NEAR(camNode->EvaluateGlobalTransform(at).GetTranslation().x, 6.0, 1e-9);
    layer->Weight.Set(50.0);
    EXPECT_NEAR(camNode->EvaluateGlobalTransform(at).GetTranslation().x, 5.0, 1e-9);
    layer->Mute.Set(true);
    EXPECT_NEAR(camNode->EvaluateGlobalTransform(at).GetTranslation().x, 4.0, 1e-9);
    (void)before;
}

TEST_F(CameraManipulatorAnimationTest, OnlyTheFirstLayerIsWrittenAndRestoreRewritesChannels)
{
    manipulator->Restore.Set(true);
    ASSERT_TRUE(manipulator->Camera.ConnectSourceObject(camera));
    QelAnimCurveNode* first = camNode->LclTranslation.GetCurveNode(base, true);
    QelAnimCurveNode* second = camNode->LclTranslation.GetCurveNode(layer, true);
    ASSERT_TRUE(first && second);
    for (int c = 0; c < 3; ++c) ASSERT_TRUE(second->SetChannelValue(c, 0.0));

    manipulator->Operate(kQelManipulatePan, 20.0f, 0.0f, 0.0f);
    manipulator->Update(QelTime());
    const QelVector4 moved = ReadVector(camNode->LclTranslation);
    ASSERT_GT((moved - QelVector4(0.0, 0.0, 10.0, 0.0)).Length(), 1.0);
    EXPECT_VEC3_NEAR(Channels(first), moved, 1e-9);
    EXPECT_VEC3_NEAR(Channels(second), QelVector4(), 0.0);

    // The saved position goes back into the static value and the first layer's channels.
    manipulator->Destroy();
    manipulator = nullptr;
    EXPECT_VEC3_NEAR(ReadVector(camNode->LclTranslation), QelVector4(0.0, 0.0, 10.0, 0.0), 1e-9);
    EXPECT_VEC3_NEAR(Channels(first), QelVector4(0.0, 0.0, 10.0, 0.0), 1e-9);
    EXPECT_VEC3_NEAR(Channels(second), QelVector4(), 0.0);
}

// -------------------------------------------------------------------------------------------------
// Framing at a time

class CameraFramingAnimationTest : public CameraManipulatorAnimationTest {
protected:
    void SetUp() override
    {
        CameraManipulatorAnimationTest::SetUp();
        if (HasFatalFailure()) return;
        const QelVector4 low(-1.0, -1.0, -1.0, 1.0), high(1.0, 1.0, 1.0, 1.0);
        ASSERT_NE(MakeBoxNode(scene, "Box", low, high), nullptr);
        ASSERT_TRUE(manipulator->Camera.ConnectSourceObject(camera));
    }

    // The framing distance at the time, from the same starting targets each time.
    double FramedDistance(double seconds)
    {
        manipulator->Reset();
        EXPECT_TRUE(manipulator->FrameAll(Seconds(seconds)));
        manipulator->Update(QelTime());
        const double distance = ReadVector(camNode->LclTranslation).Length();
        // Back where it started for the next framing.
        camNode->LclTranslation.Set(QelDouble3(0.0, 0.0, 10.0));
        target->LclTranslation.Set(QelDouble3(0.0, 0.0, 0.0));
        return distance;
    }

    // The distance that the lens alone gives for the 2-unit cube seen along z.
    double LensDistance(double focalLength) const
    {
        const double k = 1.0 / camera->FilmAspectRatio.Get<double>();
        const double size = std::sqrt(2.0 * k * 2.0 * k + 2.0 * k * 2.0 * k);
        return size / std::tan(camera->ComputeFieldOfView(focalLength) * kQelPi / 360.0);
    }

    // Makes an instance property animatable, as a file that animates it would.
    QelAnimCurveNode* KeyPlane(QelProperty& property, float atZero, float atOne)
    {
        property.ModifyFlag(kQelPropertyFlagAnimatable, true);
        return Key(property, 0, {{0.0, atZero}, {1.0, atOne}}, base);
    }
};

TEST_F(CameraFramingAnimationTest, FocalLengthIsEvaluatedAtTheFramingTime)
{
    camera->FocalLength.Set(35.0);
    Key(camera->FocalLength, 0, {{0.0, 100.0f}, {1.0, 200.0f}}, base);
    for (const double seconds : {0.0, 1.0, 0.5}) {
        SCOPED_TRACE(seconds);
        const double focal = 100.0 + 100.0 * seconds;
        EXPECT_NEAR(FramedDistance(seconds), LensDistance(focal), 1e-6);
    }
}

TEST_F(CameraFramingAnimationTest, ClipPlanesAreEvaluatedAtTheFramingTime)
{
    camera->FocalLength.Set(100.0);
    const double lens = LensDistance(100.0);
    ASSERT_GT(lens - 1.0, camera->NearPlane.Get<double>()); // no correction with the static planes
    EXPECT_NEAR(FramedDistance(0.0), lens, 1e-6);

    // Near plane 1000 at 1 s: too close, so the camera backs off by twice the near plane.
    KeyPlane(camera->NearPlane, 10.0f, 1000.0f);
    EXPECT_NEAR(FramedDistance(0.0), lens, 1e-6);
    EXPECT_NEAR(FramedDistance(1.0), lens + 2000.0, 1e-6);
    EXPECT_EQ(camera->NearPlane.Get<double>(), 10.0);

    // Far plane 20 at 1 s with the near plane back at 10: the whole box lies beyond it, so the
    // camera comes nearer by twice the near plane.
    camera->NearPlane.DisconnectAllSourceObjects();
    KeyPlane(camera->FarPlane, 4000.0f, 20.0f);
    ASSERT_GT(lens - 1.0, 20.0);
    EXPECT_NEAR(FramedDistance(0.0), lens, 1e-6);
    EXPECT_NEAR(FramedDistance(1.0), lens - 20.0, 1e-6);
}
