#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelManager.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelAxisSystem.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelLimits.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSystemUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

QelVector4 Read(const QelProperty& p)
{
    const QelDouble3 v = p.Get<QelDouble3>();
    return QelVector4(v.data[0], v.data[1], v.data[2], 0.0);
}
void Write(QelProperty& p, double x, double y, double z) { p.Set(QelDouble3(x, y, z)); }

void ExpectXyz(const QelVector4& v, double x, double y, double z, double tolerance = 1e-9)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// K built the long way: the source frame's rows taken back to roles, then out to the target.
QelAffineMatrix FrameRows(const QelAxisSystem& a)
{
    QelAffineMatrix m;
    const int axes[3] = {a.GetCoordAxis(), a.GetUpAxis(), a.GetFrontAxis()};
    const int signs[3] = {a.GetCoordSign(), a.GetUpSign(), a.GetFrontSign()};
    for (int r = 0; r < 3; ++r) {
        double row[4] = {0.0, 0.0, 0.0, 0.0};
        row[axes[r]] = signs[r];
        m.SetRow(r, QelVector4(row[0], row[1], row[2], row[3]));
    }
    return m;
}

QelAffineMatrix AsAffine(const QelMatrix& k)
{
    QelAffineMatrix m;
    for (int i = 0; i < 16; ++i) m.data[i] = k.data[i];
    return m;
}

const QelAxisSystem kViewer(2, 2, QelAxisSystem::kRightHanded);

TEST(QelAxisSystemConversion, ConversionMatrixIsTargetRowsTimesInverseSourceRows)
{
    for (int up = -3; up <= 3; ++up)
        for (int front = -2; front <= 2; ++front)
            for (int hand = 0; hand < 2; ++hand) {
                if (up == 0 || front == 0) continue;
                const QelAxisSystem source(up, front, hand);
                for (const QelAxisSystem& target : {kViewer, QelAxisSystem(0), QelAxisSystem(5), source}) {
                    QelMatrix k;
                    target.GetConversionMatrix(source, k);
                    const QelAffineMatrix expected = FrameRows(target) * FrameRows(source).Inverse();
                    EXPECT_EQ(k, expected) << up << " " << front << " " << hand;
                }
            }
    // Z up, front -Y to the viewer: (1, 2, 3) goes to (1, 3, -2).
    QelMatrix k;
    kViewer.GetConversionMatrix(QelAxisSystem(0), k);
    ExpectXyz(k.TransformPoint(QelVector4(1, 2, 3, 1)), 1, 3, -2);
    EXPECT_EQ(QelAxisSystem(0), QelAxisSystem::Predefined(0));
    EXPECT_EQ(QelAxisSystem(9), QelAxisSystem());
}

class AxisConversionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = QelScene::Create(manager, "Scene");
        ASSERT_NE(scene, nullptr);
        settings = scene->GetGlobalSettings();
        ASSERT_NE(settings, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    QelNode* Add(QelNode* parent, const char* name, double x, double y, double z)
    {
        QelNode* node = QelNode::CreateInContainer(scene, name);
        EXPECT_TRUE(parent->AddChild(node));
        Write(node->LclTranslation, x, y, z);
        return node;
    }
    QelNode* Root() const { return scene->GetRootNode(); }
    QelAffineMatrix K(const QelAxisSystem& source) const
    {
        QelMatrix k;
        kViewer.GetConversionMatrix(source, k);
        return AsAffine(k);
    }

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelGlobalSettings* settings = nullptr;
};

TEST_F(AxisConversionTest, ZUpSceneMovesRootChildTranslationsAndRecordsTheNewSystem)
{
    settings->SetAxisSystem(QelAxisSystem(0));
    QelNode* top = Add(Root(), "Top", 1, 2, 3);
    QelNode* below = Add(top, "Below", 4, 5, 6);

    EXPECT_TRUE(kViewer.ConvertSceneAxes(scene));
    ExpectXyz(Read(top->LclTranslation), 1, 3, -2);
    // Below the top level the parent's pre-rotation carries the change.
    ExpectXyz(Read(below->LclTranslation), 4, 5, 6);
    EXPECT_TRUE(top->GetRotationActive());
    ExpectXyz(top->GetPreRotation(0), -90, 0, 0);
    EXPECT_EQ(settings->GetAxisSystem(), kViewer);
    EXPECT_EQ(settings->FindProperty("CoordAxisSign").Get<int>(), 1);

    // Already there: a second call changes nothing.
    EXPECT_TRUE(kViewer.ConvertSceneAxes(scene));
    ExpectXyz(Read(top->LclTranslation), 1, 3, -2);
    ExpectXyz(top->GetPreRotation(0), -90, 0, 0);
}

QelTime Seconds(double s) { return QelTime(int64_t(s * double(QelTime::kTicksPerSecond))); }

TEST_F(AxisConversionTest, AnimatedTranslationCurvesMoveChannelsAndNegateWithTheMatrix)
{
    settings->SetAxisSystem(QelAxisSystem(0));
    QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, "Take");
    QelAnimLayer* layer = QelAnimLayer::CreateInContainer(scene, "Base");
    ASSERT_TRUE(stack && layer && stack->AddMember(layer));
    scene->SetCurrentAnimationStack(stack);
    QelNode* top = Add(Root(), "Top", 1, 2, 3);
    QelNode* below = Add(top, "Below", 4, 5, 6);
    QelAnimCurveNode* curveNode = top->LclTranslation.GetCurveNode(layer, true);
    ASSERT_NE(curveNode, nullptr);
    ASSERT_EQ(curveNode->GetChannelsCount(), 3);
    QelAnimCurve* curves[3];
    for (int c = 0; c < 3; ++c) {
        curves[c] = curveNode->CreateCurve(curveNode->GetName(), c);
        ASSERT_NE(curves[c], nullptr);
        // Keys at 0 s and 1 s holding the static value and ten times it, and a third one so the
        // tangents between them are not flat.
        for (int key = 0; key < 3; ++key) {
            const int index = curves[c]->KeyAddDefault(Seconds(key));
            curves[c]->KeySetValue(index, float((c + 1) * (key == 0 ? 1 : key == 1 ? 10 : -5)));
        }
    }
    QelAnimCurve* belowCurve = below->LclTranslation.GetCurveNode(layer, true)->CreateCurve("T", 1);
    ASSERT_NE(belowCurve, nullptr);
    belowCurve->KeySetValue(belowCurve->KeyAddDefault(Seconds(1)), 7.0f);

    const double times[] = {0.0, 0.5, 1.0};
    std::vector<QelAffineMatrix> before;
    for (double t : times)
        for (QelNode* node : {top, below}) before.push_back(node->EvaluateGlobalTransform(Seconds(t)));
    const float middleY = curves[1]->Evaluate(Seconds(0.5));

    EXPECT_TRUE(kViewer.ConvertSceneAxes(scene));
    ExpectXyz(Read(top->LclTranslation), 1, 3, -2);
    // X stays on channel 0, Z moves to channel 1, Y moves to channel 2 and is negated.
    EXPECT_DOUBLE_EQ(curveNode->GetChannel(0).Get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(curveNode->GetChannel(1).Get<double>(), 3.0);
    EXPECT_DOUBLE_EQ(curveNode->GetChannel(2).Get<double>(), -2.0);
    EXPECT_EQ(curveNode->GetCurve(0), curves[0]);
    EXPECT_EQ(curveNode->GetCurve(1), curves[2]);
    EXPECT_EQ(curveNode->GetCurve(2), curves[1]);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(curveNode->GetCurveCount(c), 1);
    EXPECT_EQ(curves[0]->KeyGetValue(1), 10.0f);
    EXPECT_EQ(curves[2]->KeyGetValue(1), 30.0f);
    EXPECT_EQ(curves[1]->KeyGetValue(0), -2.0f);
    EXPECT_EQ(curves[1]->KeyGetValue(1), -20.0f);
    // Tangents flip with the values: the whole curve is mirrored, not just its keys.
    EXPECT_NEAR(curves[1]->Evaluate(Seconds(0.5)), -middleY, 1e-4);
    // The child's curve is not the conversion's: the parent's pre-rotation carries it.
    EXPECT_EQ(below->LclTranslation.GetCurveNode(layer, false)->GetCurve(1), belowCurve);
    EXPECT_EQ(belowCurve->KeyGetValue(0), 7.0f);

    ExpectXyz(top->EvaluateLocalTranslation(Seconds(0)), 1, 3, -2, 1e-5);
    ExpectXyz(top->EvaluateLocalTranslation(Seconds(1)), 10, 30, -20, 1e-5);
    // Every node keeps its world placement at every time.
    const QelAffineMatrix k = K(QelAxisSystem(0));
    size_t i = 0;
    for (double t : times)
        for (QelNode* node : {top, below}) {
            const QelAffineMatrix after = node->EvaluateGlobalTransform(Seconds(t));
            EXPECT_EQ(after.Compare(k * before[i++], 1e-4), 0) << node->GetName() << " at " << t;
        }
}

TEST_F(AxisConversionTest, LeftHandedSceneMirrorsXAndTakesTheNearestRotation)
{
    settings->SetAxisSystem(QelAxisSystem(5));
    EXPECT_EQ(settings->FindProperty("CoordAxisSign").Get<int>(), -1);
    QelNode* top = Add(Root(), "Top", 1, 2, 3);
    top->SetRotationActive(true);
    top->SetPreRotation(0, QelVector4(0, 30, 0, 0));

    EXPECT_TRUE(kViewer.ConvertSceneAxes(scene));
    ExpectXyz(Read(top->LclTranslation), -1, 2, 3);
    const QelAffineMatrix pre(QelVector4(), QelVector4(0, 30, 0, 0), QelVector4(1, 1, 1, 1));
    const QelVector4 expected = (K(QelAxisSystem(5)) * pre).GetRotation();
    ExpectXyz(top->GetPreRotation(0), expected.x, expected.y, expected.z);
    // The world origin of the node is mirrored exactly.
    ExpectXyz(top->EvaluateGlobalTransform().GetTranslation(), -1, 2, 3);
    EXPECT_EQ(settings->FindProperty("CoordAxisSign").Get<int>(), 1);
    EXPECT_EQ(settings->GetAxisSystem(), kViewer);
}

TEST_F(AxisConversionTest, WorldPlacementIsKeptForAHierarchyWithRotations)
{
    settings->SetAxisSystem(QelAxisSystem(0));
    // A top node using every part that the conversion touches.
    QelNode* top = Add(Root(), "Top", 1, 2, 3);
    Write(top->LclRotation, 10, 20, 30);
    Write(top->LclScaling, 1, 2, 0.5);
    top->SetRotationActive(true);
    top->SetRotationOrder(0, 4);
    top->SetPreRotation(0, QelVector4(5, -15, 25, 0));
    top->SetPostRotation(0, QelVector4(0, 10, 0, 0));
    top->SetRotationPivot(0, QelVector4(0.5, -1, 2, 1));
    top->SetRotationOffset(0, QelVector4(1, 0, -3, 1));
    top->SetScalingPivot(0, QelVector4(0, 3, 1, 1));
    QelNode* child = Add(top, "Child", 4, 5, 6);
    Write(child->LclRotation, -40, 0, 75);
    QelNode* grandchild = Add(child, "Grandchild", 0, 0, 2);
    // A second top node whose rotation is inactive: its pivot rotations never showed.
    QelNode* inactive = Add(Root(), "Inactive", -2, 0, 1);
    Write(inactive->LclRotation, 0, 45, 0);
    inactive->SetPreRotation(0, QelVector4(90, 0, 0, 0));
    inactive->SetRotationOrder(0, 5);
    QelNode* inactiveChild = Add(inactive, "InactiveChild", 1, 1, 1);

    const std::vector<QelNode*> nodes = {top, child, grandchild, inactive, inactiveChild};
    std::vector<QelAffineMatrix> before;
    for (QelNode* node : nodes) before.push_back(node->EvaluateGlobalTransform());

    EXPECT_TRUE(kViewer.ConvertSceneAxes(scene));
    const QelAffineMatrix k = K(QelAxisSystem(0));
    for (size_t i = 0; i < nodes.size(); ++i) {
        const QelAffineMatrix after = nodes[i]->EvaluateGlobalTransform();
        EXPECT_EQ(after.Compare(k * before[i], 1e-9), 0) << nodes[i]->GetName();
    }
    // The inactive node's pivot rotations and order were dropped before it took the conversion.
    EXPECT_TRUE(inactive->GetRotationActive());
    ExpectXyz(inactive->GetPostRotation(0), 0, 0, 0);
    int order = -1;
    inactive->GetRotationOrder(0, order);
    EXPECT_EQ(order, 0);
    ExpectXyz(inactive->GetPreRotation(0), -90, 0, 0);
    // What the conversion does not own stays.
    ExpectXyz(Read(top->LclRotation), 10, 20, 30);
    ExpectXyz(top->GetRotationPivot(0), 0.5, -1, 2);
    ExpectXyz(top->GetPostRotation(0), 0, 10, 0);
}

TEST_F(AxisConversionTest, TranslationLimitsFollowTheirAxisAndMirroredRangesSwapFlags)
{
    settings->SetAxisSystem(QelAxisSystem(0));
    QelNode* top = Add(Root(), "Top", 0, 0, 0);
    QelLimits& limits = top->GetTranslationLimits();
    limits.SetActive(true);
    limits.SetMin(QelDouble3(-10, -1, 0.5));
    limits.SetMax(QelDouble3(10, 5, 7));
    // x: both bounds on; y (the front, mirrored): only the lower bound; z (up): only the upper.
    limits.SetMinActive(true, true, false);
    limits.SetMaxActive(true, false, true);

    EXPECT_TRUE(kViewer.ConvertSceneAxes(scene));
    const QelLimits& after = top->GetTranslationLimits();
    EXPECT_TRUE(after.GetActive());
    // X stays; source Z (up) lands on Y as it was; source Y (front, sign product -1) lands on Z
    // mirrored, the guard on the old lower bound now guarding the new upper one.
    ExpectXyz(QelVector4(after.GetMin()), -10, 0.5, -5);
    ExpectXyz(QelVector4(after.GetMax()), 10, 7, 1);
    bool x, y, z;
    after.GetMinActive(x, y, z);
    EXPECT_TRUE(x);
    EXPECT_FALSE(y);
    EXPECT_FALSE(z);
    after.GetMaxActive(x, y, z);
    EXPECT_TRUE(x);
    EXPECT_TRUE(y);
    EXPECT_TRUE(z);
}

TEST_F(AxisConversionTest, CamerasAnywhereBelowTheRootTakeTheConversion)
{
    settings->SetAxisSystem(QelAxisSystem(0));
    QelNode* top = Add(Root(), "Top", 0, 0, 0);
    QelNode* holder = Add(top, "CameraNode", 7, 8, 9);
    QelCamera* camera = QelCamera::CreateInContainer(scene, "Camera");
    ASSERT_NE(camera, nullptr);
    holder->SetNodeAttribute(camera);
    Write(camera->Position, 1, 2, 3);
    Write(camera->UpVector, 0, 0, 1);
    Write(camera->InterestPosition, 4, 5, 6);

    EXPECT_TRUE(kViewer.ConvertSceneAxes(scene));
    ExpectXyz(Read(camera->Position), 1, 3, -2);
    ExpectXyz(Read(camera->UpVector), 0, 1, 0);
    ExpectXyz(Read(camera->InterestPosition), 4, 6, -5);
    ExpectXyz(Read(holder->LclTranslation), 7, 8, 9);
}

TEST_F(AxisConversionTest, SkinClustersTakeTheConversionOncePerSkin)
{
    settings->SetAxisSystem(QelAxisSystem(0));
    QelNode* top = Add(Root(), "Top", 0, 0, 0);
    QelNode* first = Add(top, "First", 1, 0, 0);
    QelNode* second = Add(Root(), "Second", 2, 0, 0);
    QelMesh* mesh = QelMesh::Create(manager, "Mesh");
    QelSkin* skin = QelSkin::Create(manager, "Skin");
    QelCluster* cluster = QelCluster::Create(manager, "Cluster");
    ASSERT_TRUE(mesh && skin && cluster);
    first->SetNodeAttribute(mesh);
    second->SetNodeAttribute(mesh); // the same geometry twice
    ASSERT_GE(mesh->AddDeformer(skin), 0);
    ASSERT_TRUE(skin->AddCluster(cluster));
    const QelAffineMatrix transform(QelVector4(1, 2, 3, 1), QelVector4(10, 0, 0, 0), QelVector4(1, 1, 1, 1));
    const QelAffineMatrix link(QelVector4(0, 0, 5, 1), QelVector4(0, 20, 0, 0), QelVector4(2, 2, 2, 1));
    const QelAffineMatrix model(QelVector4(-1, 0, 0, 1), QelVector4(0, 0, 30, 0), QelVector4(1, 1, 1, 1));
    cluster->SetTransformMatrix(transform);
    cluster->SetTransformLinkMatrix(link);
    cluster->SetTransformAssociateModelMatrix(model);

    EXPECT_TRUE(kViewer.ConvertSceneAxes(scene));
    const QelAffineMatrix k = K(QelAxisSystem(0));
    EXPECT_EQ(cluster->GetTransformMatrix(), k * transform);
    EXPECT_EQ(cluster->GetTransformLinkMatrix(), k * link);
    EXPECT_EQ(cluster->GetTransformAssociateModelMatrix(), k * model);
}

TEST_F(AxisConversionTest, GlobalPoseEntriesAreConvertedAndMovedBehindLocalOnes)
{
    settings->SetAxisSystem(QelAxisSystem(0));
    QelNode* a = Add(Root(), "A", 0, 0, 0);
    QelNode* b = Add(Root(), "B", 0, 0, 0);
    QelNode* c = Add(a, "C", 0, 0, 0);
    QelPose* pose = QelPose::Create(scene, "Pose");
    ASSERT_NE(pose, nullptr);
    ASSERT_EQ(scene->GetPoseCount(), 1);
    const QelMatrix local(QelVector4(1, 2, 3, 1), QelVector4(0, 0, 0, 0), QelVector4(1, 1, 1, 1));
    const QelMatrix globalB(QelVector4(4, 5, 6, 1), QelVector4(30, 0, 0, 0), QelVector4(1, 1, 1, 1));
    const QelMatrix globalC(QelVector4(7, 8, 9, 1), QelVector4(0, 0, 45, 0), QelVector4(1, 1, 1, 1));
    EXPECT_EQ(pose->Add(b, globalB), 0);
    EXPECT_EQ(pose->Add(a, local, true), 1);
    EXPECT_EQ(pose->Add(c, globalC), 2);

    EXPECT_TRUE(kViewer.ConvertSceneAxes(scene));
    QelMatrix k;
    kViewer.GetConversionMatrix(QelAxisSystem(0), k);
    ASSERT_EQ(pose->GetCount(), 3);
    EXPECT_EQ(pose->GetNode(0), a);
    EXPECT_TRUE(pose->IsLocalMatrix(0));
    EXPECT_EQ(pose->GetMatrix(0), local);
    EXPECT_EQ(pose->GetNode(1), c);
    EXPECT_FALSE(pose->IsLocalMatrix(1));
    EXPECT_EQ(pose->GetMatrix(1), k * globalC);
    EXPECT_EQ(pose->GetNode(2), b);
    EXPECT_EQ(pose->GetMatrix(2), k * globalB);
}

TEST_F(AxisConversionTest, AnUnusableStoredSystemIsRefusedWithoutChange)
{
    QelNode* top = Add(Root(), "Top", 1, 2, 3);
    struct Case {
        const char* property;
        int value;
    };
    // An index past Z, an axis used twice, a zero sign.
    const Case cases[] = {{"UpAxis", 7}, {"FrontAxis", 2}, {"CoordAxisSign", 0}, {"UpAxis", -1}};
    for (const Case& c : cases) {
        settings->SetAxisSystem(QelAxisSystem(0));
        settings->FindProperty(c.property).Set(c.value);
        const QelAxisSystem stored = settings->GetAxisSystem();
        EXPECT_FALSE(kViewer.ConvertSceneAxes(scene)) << c.property;
        ExpectXyz(Read(top->LclTranslation), 1, 2, 3);
        EXPECT_EQ(settings->GetAxisSystem(), stored);
        QelMatrix k;
        kViewer.GetConversionMatrix(stored, k);
        EXPECT_EQ(k, QelMatrix());
    }
    EXPECT_TRUE(kViewer.ConvertSceneAxes(nullptr));
    EXPECT_TRUE(kViewer.ConvertNodes(nullptr, QelAxisSystem(0), false));
}

TEST_F(AxisConversionTest, ConversionThroughARootNodeNeedsItsName)
{
    settings->SetAxisSystem(QelAxisSystem(0));
    QelNode* plain = Add(Root(), "Holder", 0, 0, 0);
    QelNode* top = Add(plain, "Top", 1, 2, 3);
    EXPECT_TRUE(kViewer.ConvertSceneAxes(scene, plain));
    ExpectXyz(Read(plain->LclRotation), 0, 0, 0);
    EXPECT_EQ(settings->GetAxisSystem(), QelAxisSystem(0));
    EXPECT_FALSE(QelConversionRoot::IsConversionRoot(nullptr));
    EXPECT_FALSE(QelConversionRoot::IsConversionRoot(plain));

    // A substring match is enough; the content below stays as it was.
    QelNode* holder = Add(Root(), "My_Qel_Root_2", 0, 0, 0);
    EXPECT_TRUE(QelConversionRoot::IsConversionRoot(holder));
    EXPECT_TRUE(holder->AddChild(top));
    const QelAffineMatrix before = top->EvaluateGlobalTransform();
    EXPECT_TRUE(kViewer.ConvertSceneAxes(scene, holder));
    ExpectXyz(Read(holder->LclRotation), -90, 0, 0);
    ExpectXyz(Read(top->LclTranslation), 1, 2, 3);
    EXPECT_EQ(top->EvaluateGlobalTransform().Compare(K(QelAxisSystem(0)) * before, 1e-9), 0);
    EXPECT_EQ(settings->GetAxisSystem(), kViewer);
}

TEST_F(AxisConversionTest, InsertedConversionRootBakesBackToTheSamePlacement)
{
    settings->SetAxisSystem(QelAxisSystem(0));
    settings->SetSystemUnit(QelSystemUnit::Meter);
    QelNode* a = Add(Root(), "A", 1, 2, 3);
    Write(a->LclRotation, 0, 0, 30);
    QelNode* b = Add(Root(), "B", -1, 0, 4);
    QelNode* c = Add(a, "C", 0, 1, 0);
    const std::vector<QelNode*> nodes = {a, b, c};
    std::vector<QelAffineMatrix> before;
    for (QelNode* node : nodes) before.push_back(node->EvaluateGlobalTransform());
    QelAffineMatrix scaled;
    scaled.SetScaling(QelVector4(100, 100, 100, 1));
    const QelAffineMatrix change = scaled * K(QelAxisSystem(0));

    EXPECT_TRUE(QelConversionRoot::Insert(scene, kViewer, QelSystemUnit::Centimeter,
                                          QelSystemUnit::DefaultConversionOptions));
    ASSERT_EQ(Root()->GetChildCount(), 1);
    QelNode* holder = Root()->GetChild(0);
    EXPECT_STREQ(holder->GetName(), "Qel_Root");
    EXPECT_EQ(holder->GetChildCount(), 2);
    EXPECT_EQ(a->GetParent(), holder);
    ExpectXyz(Read(a->LclTranslation), 1, 2, 3);
    EXPECT_EQ(settings->GetAxisSystem(), kViewer);
    EXPECT_EQ(settings->GetSystemUnit(), QelSystemUnit::Centimeter);
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(nodes[i]->EvaluateGlobalTransform().Compare(change * before[i], 1e-7), 0) << nodes[i]->GetName();

    EXPECT_TRUE(QelConversionRoot::RemoveAll(scene));
    EXPECT_EQ(Root()->GetChildCount(), 2);
    EXPECT_EQ(a->GetParent(), Root());
    EXPECT_EQ(b->GetParent(), Root());
    EXPECT_EQ(Root()->FindChild("Qel_Root", false), nullptr);
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(nodes[i]->EvaluateGlobalTransform().Compare(change * before[i], 1e-7), 0) << nodes[i]->GetName();
    ExpectXyz(Read(a->LclTranslation), 100, 300, -200);

    // Nothing left to bake; the same system and unit again need no new root.
    EXPECT_TRUE(QelConversionRoot::RemoveAll(scene));
    EXPECT_TRUE(QelConversionRoot::Insert(scene, kViewer, QelSystemUnit::Centimeter,
                                          QelSystemUnit::DefaultConversionOptions));
    EXPECT_EQ(Root()->GetChildCount(), 2);
    EXPECT_FALSE(QelConversionRoot::RemoveAll(nullptr));
    EXPECT_FALSE(QelConversionRoot::Insert(nullptr, kViewer, QelSystemUnit::Centimeter,
                                           QelSystemUnit::DefaultConversionOptions));
}

} // namespace
