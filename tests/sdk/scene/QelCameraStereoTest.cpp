#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelCameraStereo.h"
#include "sdk/scene/QelNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class CameraStereoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        rig = QelCameraStereo::Create(manager, "Rig");
        ASSERT_NE(rig, nullptr);
        left = QelCamera::Create(manager, "Left");
        right = QelCamera::Create(manager, "Right");
    }
    void TearDown() override { manager->Destroy(); }

    void SetRig(int mode, double separation, double zeroParallax, double toeIn)
    {
        rig->Stereo.Set(&mode, kQelValueEnum, true);
        rig->InteraxialSeparation.Set(separation);
        rig->ZeroParallax.Set(zeroParallax);
        rig->ToeInAdjust.Set(toeIn);
    }
    void ConnectEyes()
    {
        EXPECT_TRUE(rig->SetLeftCamera(left));
        EXPECT_TRUE(rig->SetRightCamera(right));
    }

    QelManager* manager = nullptr;
    QelCameraStereo* rig = nullptr;
    QelCamera* left = nullptr;
    QelCamera* right = nullptr;
};

QelAffineMatrix Eye(double x, double yaw)
{
    return QelAffineMatrix(QelVector4(x, 0, 0, 1), QelVector4(0, yaw, 0, 0), QelVector4(1, 1, 1, 1));
}

TEST_F(CameraStereoTest, ClassPropertiesAndTypeNames)
{
    EXPECT_TRUE(rig->GetClassId().Is(QelCamera::ClassId));
    EXPECT_EQ(manager->FindClassByFileType("NodeAttribute", "CameraStereo"), QelCameraStereo::ClassId);
    EXPECT_EQ(rig->GetAttributeType(), QelAttributeType::CameraStereo);
    EXPECT_STREQ(rig->GetTypeName().Buffer(), "CameraStereo");
    const QelStringList flags = rig->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags.GetStringAt(0), "CameraStereo");

    struct Row {
        const char* name;
        bool animatable;
    };
    const Row rows[] = {{"Stereo", false},         {"InteraxialSeparation", true}, {"ZeroParallax", true},
                        {"ToeInAdjust", true},     {"FilmOffsetRightCam", true},   {"FilmOffsetLeftCam", true},
                        {"RightCamera", false},    {"LeftCamera", false},          {"PrecompFileName", false},
                        {"RelativePrecompFileName", false}};
    for (const Row& row : rows) {
        const QelProperty p = rig->FindProperty(row.name);
        ASSERT_TRUE(p.IsValid()) << row.name;
        EXPECT_EQ(p.GetFlag(kQelPropertyFlagAnimatable), row.animatable) << row.name;
        EXPECT_TRUE(p.GetFlag(kQelPropertyFlagDeclared)) << row.name;
    }
    EXPECT_TRUE(rig->FindProperty("FocalLength").IsValid());
    ASSERT_EQ(rig->Stereo.GetEnumCount(), 4);
    EXPECT_STREQ(rig->Stereo.GetEnumValue(2), "Off-axis");
    // A second rig reads the class template and adds no text twice.
    QelCameraStereo* other = QelCameraStereo::Create(manager, "Other");
    EXPECT_EQ(other->Stereo.GetEnumCount(), 4);
    EXPECT_EQ(other->Stereo.Get<int>(), 0);
    EXPECT_EQ(other->PrecompFileName.Get<QelString>(), QelString(""));
}

TEST_F(CameraStereoTest, EyeCamerasAreConnectedSourcesThatMustBeCameras)
{
    EXPECT_EQ(rig->GetLeftCamera(), nullptr);
    ConnectEyes();
    EXPECT_EQ(rig->GetLeftCamera(), left);
    EXPECT_EQ(rig->GetRightCamera(), right);
    EXPECT_EQ(rig->LeftCamera.GetSourceObjectCount(), 1);
    // A new eye replaces the old one; a stereo camera is a camera too.
    QelCameraStereo* nested = QelCameraStereo::Create(manager, "Nested");
    EXPECT_TRUE(rig->SetLeftCamera(nested));
    EXPECT_EQ(rig->GetLeftCamera(), nested);
    EXPECT_EQ(rig->LeftCamera.GetSourceObjectCount(), 1);
    // Anything else connects but is no eye, and the rig cannot tie its properties.
    QelNode* node = QelNode::Create(manager, "NotACamera");
    EXPECT_TRUE(rig->SetLeftCamera(node));
    EXPECT_EQ(rig->LeftCamera.GetSourceObject(0), node);
    EXPECT_EQ(rig->GetLeftCamera(), nullptr);
    EXPECT_FALSE(rig->ConnectProperties());
    EXPECT_EQ(left->FocalLength.GetSourcePropertyCount(), 0);
    // A destroyed eye just leaves the property empty.
    right->Destroy();
    EXPECT_EQ(rig->GetRightCamera(), nullptr);
}

TEST_F(CameraStereoTest, ConnectPropertiesTiesTheEyesOpticsToTheRig)
{
    ConnectEyes();
    EXPECT_TRUE(rig->ConnectProperties());
    for (QelCamera* eye : {left, right})
        for (const char* name : {"FocalLength", "FarPlane", "NearPlane", "FilmWidth", "FilmHeight", "FilmSqueezeRatio"}) {
            const QelProperty p = eye->FindProperty(name);
            ASSERT_EQ(p.GetSourcePropertyCount(), 1) << name;
            EXPECT_EQ(p.GetSourceProperty(0), rig->FindProperty(name)) << name;
        }
    EXPECT_EQ(left->FilmOffsetX.GetSourcePropertyCount(), 0);
}

TEST_F(CameraStereoTest, LocalMatricesByMode)
{
    // A new rig has no stereo: both eyes sit on it.
    EXPECT_TRUE(rig->GetLeftCameraLocalMatrix().IsIdentity(1e-15));
    EXPECT_TRUE(rig->GetRightCameraLocalMatrix().IsIdentity(1e-15));

    const double converge = std::atan(0.03) * 57.29577951308232;
    struct Case {
        int mode;
        double separation, zeroParallax, toeIn;
        QelAffineMatrix leftEye, rightEye;
    };
    const Case cases[] = {
        {0, 6.0, 100.0, 5.0, QelAffineMatrix(), QelAffineMatrix()},
        {3, 6.0, 100.0, 5.0, Eye(-3, 0), Eye(3, 0)},
        {2, 6.0, 100.0, 5.0, Eye(-3, -5), Eye(3, 5)},
        {1, 6.0, 100.0, 0.0, Eye(-3, -converge), Eye(3, converge)},
        {1, 6.0, 100.0, 2.0, Eye(-3, -converge - 2), Eye(3, converge + 2)},
        // Converging at zero distance with no separation: no angle rather than NaN.
        {1, 0.0, 0.0, 0.0, QelAffineMatrix(), QelAffineMatrix()},
    };
    for (const Case& c : cases) {
        SetRig(c.mode, c.separation, c.zeroParallax, c.toeIn);
        EXPECT_EQ(rig->GetLeftCameraLocalMatrix(), c.leftEye) << c.mode;
        EXPECT_EQ(rig->GetRightCameraLocalMatrix(), c.rightEye) << c.mode;
    }
}

TEST_F(CameraStereoTest, GlobalMatricesGoThroughTheRigNode)
{
    SetRig(3, 6.0, 100.0, 0.0);
    EXPECT_TRUE(rig->GetLeftCameraGlobalMatrix().IsIdentity(1e-15));
    QelNode* node = QelNode::Create(manager, "RigNode");
    node->LclTranslation.Set(QelDouble3(10, 0, 0));
    node->LclRotation.Set(QelDouble3(0, 90, 0));
    node->SetNodeAttribute(rig);
    EXPECT_EQ(node->GetCameraStereo(), rig);
    EXPECT_EQ(node->GetCamera(), nullptr); // the camera getter asks for type 7
    // The eye's shift is taken in the rig's frame: +X turned by 90 about Y points to -Z.
    const QelAffineMatrix global = node->EvaluateGlobalTransform(QelTime(0));
    EXPECT_EQ(rig->GetRightCameraGlobalMatrix(), global * Eye(3, 0));
    const QelVector4 origin = rig->GetLeftCameraGlobalMatrix().GetTranslation();
    EXPECT_NEAR(origin.x, 10, 1e-9);
    EXPECT_NEAR(origin.z, 3, 1e-9);
}

TEST_F(CameraStereoTest, FilmOffsetsByMode)
{
    rig->FocalLength.Set(35.0);
    rig->FilmOffsetLeftCam.Set(0.25);
    rig->FilmOffsetRightCam.Set(-0.5);
    left->FilmOffsetX.Set(0.75);
    right->FilmOffsetX.Set(-0.125);
    SetRig(2, 6.0, 100.0, 0.0);
    // No eye, no offset.
    EXPECT_EQ(rig->ComputeLeftFilmOffsetX(), 0.0);
    EXPECT_EQ(rig->ComputeRightFilmOffsetX(), 0.0);
    ConnectEyes();

    const double shift = 35.0 * 6.0 / 5080.0;
    struct Case {
        int mode;
        double leftOffset, rightOffset;
    };
    const Case cases[] = {
        {0, 0.0, 0.0},
        {3, 0.0, 0.0},
        {1, 0.25, -0.5},
        {2, shift + 0.25, -0.5 - shift},
        {7, 0.75, -0.125}, // a mode outside the list keeps what the eyes hold
    };
    for (const Case& c : cases) {
        rig->Stereo.Set(&c.mode, kQelValueEnum, true);
        EXPECT_NEAR(rig->ComputeLeftFilmOffsetX(), c.leftOffset, 1e-12) << c.mode;
        EXPECT_NEAR(rig->ComputeRightFilmOffsetX(), c.rightOffset, 1e-12) << c.mode;
    }
    // Nothing was written to the eyes.
    EXPECT_EQ(left->FilmOffsetX.Get<double>(), 0.75);
    // Off-axis at zero distance: the shift has no finite value and counts as none.
    SetRig(2, 6.0, 0.0, 0.0);
    EXPECT_EQ(rig->ComputeLeftFilmOffsetX(), 0.25);
    EXPECT_EQ(rig->ComputeRightFilmOffsetX(), -0.5);
}

TEST_F(CameraStereoTest, ResetAndCopy)
{
    SetRig(2, 6.0, 100.0, 1.0);
    const QelString name("rig.precomp");
    rig->PrecompFileName.Set(&name, kQelValueString, true);
    const QelVector4 position(0, 0, 0, 1);
    const QelVector4 up = rig->EvaluateUpDirection(position, QelVector4(1, 0, 0, 1), QelTime(0));

    QelCameraStereo* copy = QelCameraStereo::Create(manager, "Copy");
    copy->Copy(*rig);
    EXPECT_EQ(copy->Stereo.Get<int>(), 2);
    EXPECT_EQ(copy->InteraxialSeparation.Get<double>(), 6.0);
    EXPECT_EQ(copy->PrecompFileName.Get<QelString>(), name);
    // A plain camera is not of exactly this class: nothing is copied.
    left->FocalLength.Set(80.0);
    rig->Copy(*left);
    EXPECT_NE(rig->FocalLength.Get<double>(), 80.0);

    rig->Reset();
    EXPECT_EQ(rig->Stereo.Get<int>(), 0);
    EXPECT_EQ(rig->InteraxialSeparation.Get<double>(), 0.0);
    EXPECT_EQ(rig->PrecompFileName.Get<QelString>(), QelString(""));
    const QelVector4& last = rig->GetLastUpDirection();
    EXPECT_EQ(last.x, up.x);
    EXPECT_EQ(last.y, up.y);
    EXPECT_EQ(last.z, up.z);
}

} // namespace
