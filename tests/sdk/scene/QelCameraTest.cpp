#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelClassRegistry.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraStereo.h"
#include "sdk/scene/QelNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        camera = QelCamera::Create(manager, "Camera");
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    // A node holding the camera, placed by its local translation.
    QelNode* CameraNode(const QelVector4& at, const QelVector4& rotation = QelVector4())
    {
        QelNode* node = QelNode::Create(manager, "CameraNode");
        node->LclTranslation.Set(QelDouble3(at.x, at.y, at.z));
        node->LclRotation.Set(QelDouble3(rotation.x, rotation.y, rotation.z));
        EXPECT_NE(node->SetNodeAttribute(camera), camera); // no former attribute handed back
        EXPECT_EQ(camera->GetNode(0), node);
        return node;
    }
    QelNode* PlacedNode(const char* name, const QelVector4& at)
    {
        QelNode* node = QelNode::Create(manager, name);
        node->LclTranslation.Set(QelDouble3(at.x, at.y, at.z));
        return node;
    }

    QelManager* manager = nullptr;
    QelCamera* camera = nullptr;
};

void ExpectVector(const QelVector4& actual, double x, double y, double z, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
}

void ExpectMatrix(const QelMatrix& actual, const double (&expected)[16], double tolerance = 1e-12)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.data[i], expected[i], tolerance) << "element " << i;
}

// ---------------------------------------------------------------------------------------------
// Class, properties and construction

TEST_F(CameraTest, IsRegisteredAsCameraNodeAttribute)
{
    EXPECT_EQ(QelClassRegistry::Find("QelCamera"), QelCamera::ClassId);
    EXPECT_EQ(QelCamera::ClassId.GetParent(), QelNodeAttribute::ClassId);
    EXPECT_EQ(manager->FindClassByFileType("NodeAttribute", "Camera"), QelCamera::ClassId);
    EXPECT_EQ(camera->GetAttributeType(), QelAttributeType::Camera);
    EXPECT_STREQ(camera->GetTypeName().Buffer(), "Camera");
    EXPECT_STREQ(camera->GetTypePrefix().Buffer(), "NodeAttribute::");
    const QelStringList flags = camera->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags.GetStringAt(0), "Camera");
    // Color from the base, then the camera's own.
    EXPECT_EQ(camera->CountProperties(), 1 + kQelCameraPropertyCount);

    EXPECT_EQ(QelCamera::CreateInContainer(nullptr, "x"), nullptr);
    QelObject* container = QelObject::Create(manager, "Container");
    QelCamera* inside = QelCamera::CreateInContainer(container, "Inside");
    ASSERT_NE(inside, nullptr);
    EXPECT_TRUE(inside->GetRootProperty().IsConnectedDestinationObject(container));
    QelCamera* alsoInside = QelCamera::Create(container, "AlsoInside");
    ASSERT_NE(alsoInside, nullptr);
    EXPECT_TRUE(alsoInside->GetRootProperty().IsConnectedDestinationObject(container));
    EXPECT_EQ(QelCamera::Create(static_cast<QelObject*>(nullptr), "x"), nullptr);
}

TEST_F(CameraTest, NewCameraReadsTheClassDefaults)
{
    struct Case {
        const char* name;
        double value;
    };
    const Case numbers[] = {
        {"FieldOfView", 25.114999771118164}, {"FieldOfViewX", 40.0},     {"FieldOfViewY", 40.0},
        {"FocalLength", 34.89327621672628},  {"FilmAspectRatio", 1.3333333333333333},
        {"SafeAreaAspectRatio", 1.33333333333333}, {"AntialiasingIntensity", 0.77777},
        {"NearPlane", 10.0},                 {"FarPlane", 4000.0},       {"FilmWidth", 0.816},
        {"FilmHeight", 0.612},               {"PixelAspectRatio", 1.0},  {"BackPlaneDistance", 4000.0},
    };
    QelCamera* second = QelCamera::Create(manager, "Second"); // inherits the class template
    for (QelCamera* c : {camera, second}) {
        for (const Case& row : numbers) {
            const QelProperty p = c->FindProperty(row.name);
            ASSERT_TRUE(p.IsValid()) << row.name;
            EXPECT_DOUBLE_EQ(p.Get<double>(), row.value) << row.name;
        }
        EXPECT_EQ(c->GetApertureMode(), kQelCameraVertical);
        EXPECT_EQ(c->FrameSamplingType.Get<int>(), 1);
        EXPECT_EQ(c->FrameSamplingCount.Get<int>(), 7);
        EXPECT_EQ(c->GetViewFrustumBackPlaneMode(), 2);
        EXPECT_TRUE(c->GetViewCameraToLookAt());
        EXPECT_TRUE(c->GetFrontPlateFitImage());
        ExpectVector(QelVector4(c->UpVector.Get<QelDouble3>()), 0.0, 1.0, 0.0);
        ExpectVector(QelVector4(c->BackgroundColor.Get<QelDouble3>()), 0.63, 0.63, 0.63);
        ExpectVector(QelVector4(c->Color.Get<QelDouble3>()), 0.8, 0.8, 0.8);
        EXPECT_EQ(c->BackgroundTexture.GetSourceObjectCount(), 0);
    }
    // The exact forced angle is the single-precision 25.115.
    EXPECT_EQ(camera->FieldOfView.Get<double>(), double(25.115f));
    ExpectVector(camera->GetLastUpDirection(), 0.0, 0.0, 0.0);
    EXPECT_EQ(camera->GetLastUpDirection().w, 0.0);
}

// Cameras after the first take their rows by id from the class template. The template goes with
// the last camera of the class and the next one makes a new one; a stereo camera declares the same
// rows on a template of its own in between. Each camera's members name its own properties, with
// the enumeration texts once and the limits of the table.
TEST_F(CameraTest, CamerasOfARemadeClassTemplateHoldTheWholeTable)
{
    camera->Destroy();
    camera = nullptr;
    ASSERT_EQ(QelCamera::ClassId.GetInstanceCount(), 0);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QelCamera* first = QelCamera::Create(manager, "First");
        QelCameraStereo* rig = QelCameraStereo::Create(manager, "Rig");
        QelCamera* second = QelCamera::Create(manager, "Second");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(rig, nullptr);
        ASSERT_NE(second, nullptr);
        for (QelCamera* c : {static_cast<QelCamera*>(rig), second}) {
            EXPECT_EQ(c->Position, c->FindProperty("Position"));
            EXPECT_EQ(c->FieldOfView, c->FindProperty("FieldOfView"));
            EXPECT_EQ(c->ApertureMode, c->FindProperty("ApertureMode"));
            EXPECT_EQ(c->FrontPlaneDistanceMode, c->FindProperty("FrontPlaneDistanceMode"));
            EXPECT_NE(c->FieldOfView, first->FieldOfView);
            EXPECT_EQ(c->ApertureMode.GetEnumCount(), first->ApertureMode.GetEnumCount());
            EXPECT_EQ(c->FilmFormatIndex.GetEnumCount(), first->FilmFormatIndex.GetEnumCount());
            EXPECT_EQ(c->GetApertureMode(), kQelCameraVertical);
            EXPECT_DOUBLE_EQ(c->FieldOfView.Get<double>(), first->FieldOfView.Get<double>());
            EXPECT_EQ(c->FieldOfView.HasMaxLimit(), first->FieldOfView.HasMaxLimit());
            EXPECT_DOUBLE_EQ(c->FieldOfView.GetMaxLimit(), first->FieldOfView.GetMaxLimit());
        }
        EXPECT_EQ(first->ApertureMode.GetEnumCount(), 4);
        first->Destroy();
        rig->Destroy();
        second->Destroy();
        ASSERT_EQ(QelCamera::ClassId.GetInstanceCount(), 0);
    }
}

TEST_F(CameraTest, PropertiesCarryFlagsDataTypesAndLimits)
{
    struct Case {
        const char* name;
        const char* dataType;
        bool animatable;
    };
    const Case rows[] = {
        {"Position", "Vector", true},           {"Roll", "Roll", true},
        {"OpticalCenterX", "OpticalCenterX", true}, {"BackgroundColor", "Color", true},
        {"FieldOfView", "FieldOfView", true},   {"FieldOfViewY", "FieldOfViewY", true},
        {"FocalLength", "Number", true},        {"NearPlane", "Number", false},
        {"ApertureMode", "Enum", false},        {"Foreground Texture", "object", false},
        {"FrameSamplingCount", "Integer", false}, {"UseMotionBlur", "Bool", false},
        {"2D Magnifier Zoom", "Number", true},  {"FrameColor", "Color", false},
    };
    for (const Case& row : rows) {
        const QelProperty p = camera->FindProperty(row.name);
        ASSERT_TRUE(p.IsValid()) << row.name;
        EXPECT_STREQ(p.GetDataType().GetName(), row.dataType) << row.name;
        EXPECT_EQ(p.GetFlag(kQelPropertyFlagAnimatable), row.animatable) << row.name;
        EXPECT_TRUE(p.GetFlag(kQelPropertyFlagDeclared)) << row.name;
        EXPECT_STREQ(p.GetLabel().Buffer(), "") << row.name;
    }
    struct Limit {
        const QelProperty& property;
        double low, high;
    };
    const Limit limits[] = {
        {camera->PixelAspectRatio, 0.05, 20.0}, {camera->FieldOfView, 1.0, 179.0},
        {camera->FieldOfViewX, 1.0, 179.0},     {camera->FieldOfViewY, 1.0, 179.0},
        {camera->NearPlane, 0.001, 600000.0},   {camera->FarPlane, 0.001, 600000.0},
    };
    for (const Limit& limit : limits) {
        EXPECT_DOUBLE_EQ(limit.property.GetMinLimit(), limit.low) << limit.property.GetName().Buffer();
        EXPECT_DOUBLE_EQ(limit.property.GetMaxLimit(), limit.high) << limit.property.GetName().Buffer();
    }
}

TEST_F(CameraTest, RepeatedConstructionKeepsEachEnumerationAsListed)
{
    QelCamera* second = QelCamera::Create(manager, "Second");
    second->ConstructProperties(false);
    camera->ConstructProperties(false);
    const char* const focusTexts[] = {"Camera Interest", "Specific Distance"};
    for (QelCamera* c : {camera, second}) {
        ASSERT_EQ(c->AntialiasingMethod.GetEnumCount(), 2);
        for (int i = 0; i < 2; ++i) EXPECT_STREQ(c->AntialiasingMethod.GetEnumValue(i), focusTexts[i]);
        EXPECT_EQ(c->CameraFormat.GetEnumCount(), kQelCameraFormatCount);
        EXPECT_STREQ(c->CameraFormat.GetEnumValue(10), "Full Screen");
        EXPECT_EQ(c->FilmFormatIndex.GetEnumCount(), kQelCameraApertureFormatCount);
        EXPECT_STREQ(c->FilmFormatIndex.GetEnumValue(11), "IMax");
        EXPECT_EQ(c->GateFit.GetEnumCount(), 6);
        EXPECT_STREQ(c->ApertureMode.GetEnumValue(2), "Vertical");
        EXPECT_EQ(c->CountProperties(), 1 + kQelCameraPropertyCount);
    }
}

TEST(QelCreateEnumPropertyTest, WritesDefaultOnlyWhenNewOrForced)
{
    QelManager* manager = QelManager::Create();
    ASSERT_NE(manager, nullptr);
    QelObject* object = QelObject::Create(manager, "Holder");
    const QelDataType& enumType = QelGetStandardDataType(kQelDataTypeEnum);
    const int two = 2;
    const int five = 5;
    QelProperty p = QelCreateEnumProperty(object, "Mode", enumType, &two, false, kQelPropertyFlagAnimatable);
    ASSERT_TRUE(p.IsValid());
    EXPECT_EQ(p.Get<int>(), 2);
    EXPECT_TRUE(p.GetFlag(kQelPropertyFlagAnimatable | kQelPropertyFlagDeclared));
    EXPECT_EQ(QelCreateEnumProperty(object, "Mode", enumType, &five, false, kQelPropertyFlagNone), p);
    EXPECT_EQ(p.Get<int>(), 2);
    QelCreateEnumProperty(object, "Mode", enumType, &five, true, kQelPropertyFlagNone);
    EXPECT_EQ(p.Get<int>(), 5);
    manager->Destroy();
}

// ---------------------------------------------------------------------------------------------
// Resolution, pixel ratio and planes

TEST_F(CameraTest, SetFormatAppliesPresetsKeepingRatioModes)
{
    struct Case {
        int previousMode;
        int format;
        double width, height;
        int mode;
        double pixelRatio;
        int storedFormat;
    };
    const Case cases[] = {
        {kQelCameraFixedRatio, 5, 1920.0 / 1080.0 * 0.99999999995625, 1.0, kQelCameraFixedRatio, 0.99999999995625, 5},
        {kQelCameraWindowSize, 5, 1920.0, 1080.0, kQelCameraFixedResolution, 0.99999999995625, 5},
        {kQelCameraFixedResolution, 1, 720.0, 486.0, kQelCameraFixedResolution, 0.8999999999775, 1},
        {kQelCameraFixedWidth, 1, 720.0, 486.0 / 720.0, kQelCameraFixedWidth, 0.8999999999775, 1},
        {kQelCameraFixedHeight, 2, 640.0 / 480.0, 480.0, kQelCameraFixedHeight, 0.999999999975, 2},
        {kQelCameraWindowSize, 10, 1280.0, 1024.0, kQelCameraFixedResolution, 1.06666666664, 10},
        // Outside the presets: the format becomes custom and nothing else moves.
        {kQelCameraWindowSize, 11, 320.0, 200.0, kQelCameraWindowSize, 1.0, 0},
        {kQelCameraWindowSize, -1, 320.0, 200.0, kQelCameraWindowSize, 1.0, 0},
    };
    for (const Case& c : cases) {
        camera->Reset();
        camera->AspectRatioMode.Set(&c.previousMode, kQelValueEnum, true);
        camera->SetFormat(c.format);
        EXPECT_DOUBLE_EQ(camera->GetAspectWidth(), c.width) << c.format;
        EXPECT_DOUBLE_EQ(camera->GetAspectHeight(), c.height) << c.format;
        EXPECT_EQ(camera->GetAspectRatioMode(), c.mode) << c.format;
        EXPECT_EQ(camera->GetPixelRatio(), c.pixelRatio) << c.format;
        EXPECT_EQ(camera->GetFormat(), c.storedFormat) << c.format;
    }
}

TEST_F(CameraTest, SetAspectKeepsEachModeAboveItsFloor)
{
    struct Case {
        int mode;
        double width, height;
        double storedWidth, storedHeight;
    };
    const Case cases[] = {
        {kQelCameraWindowSize, 7.0, 9.0, 320.0, 200.0},
        {kQelCameraFixedRatio, 0.0, 5.0, 0.001, 1.0},
        {kQelCameraFixedRatio, 2.5, 5.0, 2.5, 1.0},
        {kQelCameraFixedResolution, 0.5, -3.0, 1.0, 1.0},
        {kQelCameraFixedResolution, 800.0, 600.0, 800.0, 600.0},
        {kQelCameraFixedWidth, 0.5, 0.0, 1.0, 0.001},
        {kQelCameraFixedHeight, 0.0, 0.5, 0.001, 1.0},
        {9, 7.0, 9.0, 320.0, 200.0},
    };
    for (const Case& c : cases) {
        camera->Reset();
        camera->SetFormat(3);
        camera->SetAspect(c.mode, c.width, c.height);
        if (c.mode == kQelCameraWindowSize || c.mode == 9) {
            // The preset's size stays.
            EXPECT_DOUBLE_EQ(camera->GetAspectWidth(), 570.0) << c.mode;
            EXPECT_DOUBLE_EQ(camera->GetAspectHeight(), 486.0) << c.mode;
        } else {
            EXPECT_DOUBLE_EQ(camera->GetAspectWidth(), c.storedWidth) << c.mode;
            EXPECT_DOUBLE_EQ(camera->GetAspectHeight(), c.storedHeight) << c.mode;
        }
        EXPECT_EQ(camera->GetFormat(), kQelCameraFormatCustom) << c.mode;
        EXPECT_EQ(camera->GetAspectRatioMode(), c.mode);
    }
}

TEST_F(CameraTest, PixelRatioIsLimitedAndMakesTheFormatCustom)
{
    camera->SetFormat(5);
    camera->SetPixelRatio(camera->GetPixelRatio());
    EXPECT_EQ(camera->GetFormat(), 5); // the same ratio changes nothing
    camera->SetPixelRatio(100.0);
    EXPECT_EQ(camera->GetPixelRatio(), 20.0);
    EXPECT_EQ(camera->GetFormat(), kQelCameraFormatCustom);
    camera->SetPixelRatio(0.0);
    EXPECT_EQ(camera->GetPixelRatio(), 0.05);

    struct Case {
        unsigned width, height;
        double screenRatio, expected;
    };
    const Case cases[] = {
        {0, 0, 1.5, 1.5}, {640, 480, 4.0 / 3.0, 1.0}, {1920, 1080, 4.0 / 3.0, 0.75}, {100, 0, 2.0, 0.02},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(QelCamera::ComputePixelRatio(c.width, c.height, c.screenRatio), c.expected, 1e-12);
}

TEST_F(CameraTest, ClippingPlanesStayOrderedAndInRange)
{
    struct Case {
        bool nearSide;
        double value;
        double expectedNear, expectedFar;
    };
    const Case cases[] = {
        {true, 5000.0, 5000.0, 5000.0}, {false, 1.0, 1.0, 1.0},       {true, 0.0, 0.001, 4000.0},
        {false, 1e9, 10.0, 600000.0},   {true, 1e9, 600000.0, 600000.0}, {false, -5.0, 0.001, 0.001},
        {true, 20.0, 20.0, 4000.0},
    };
    for (const Case& c : cases) {
        camera->Reset();
        if (c.nearSide) {
            camera->SetNearPlane(c.value);
        } else {
            camera->SetFarPlane(c.value);
        }
        EXPECT_EQ(camera->GetNearPlane(), c.expectedNear) << c.value;
        EXPECT_EQ(camera->GetFarPlane(), c.expectedFar) << c.value;
    }
}

// ---------------------------------------------------------------------------------------------
// Film, aperture modes, field of view and focal length

TEST_F(CameraTest, ApertureFormatsSetTheFilmAndItsAspect)
{
    camera->SetApertureFormat(7);
    EXPECT_EQ(camera->GetApertureFormat(), 7);
    EXPECT_EQ(camera->GetFilmWidth(), 0.864);
    EXPECT_EQ(camera->GetFilmHeight(), 0.732);
    EXPECT_EQ(camera->GetFilmSqueezeRatio(), 2.0);
    EXPECT_EQ(camera->FilmAspectRatio.Get<double>(), 0.864 / 0.732);

    // Unknown formats make the film custom but leave its size.
    camera->SetApertureFormat(42);
    EXPECT_EQ(camera->GetApertureFormat(), kQelCameraApertureCustom);
    EXPECT_EQ(camera->GetFilmWidth(), 0.864);

    camera->SetApertureFormat(11);
    camera->SetFilmWidth(camera->GetFilmWidth()); // unchanged: still the preset
    EXPECT_EQ(camera->GetApertureFormat(), 11);
    camera->SetFilmWidth(0.0);
    EXPECT_EQ(camera->GetFilmWidth(), 0.0001);
    EXPECT_EQ(camera->GetApertureFormat(), kQelCameraApertureCustom);
    EXPECT_EQ(camera->FilmAspectRatio.Get<double>(), 0.0001 / 2.072);

    camera->SetApertureFormat(3);
    camera->SetFilmHeight(0.5);
    EXPECT_EQ(camera->GetApertureFormat(), kQelCameraApertureCustom);
    EXPECT_EQ(camera->FilmAspectRatio.Get<double>(), 0.864 / 0.5);
    camera->SetApertureFormat(3);
    camera->SetFilmSqueezeRatio(-1.0);
    EXPECT_EQ(camera->GetFilmSqueezeRatio(), 0.0001);
    EXPECT_EQ(camera->GetApertureFormat(), kQelCameraApertureCustom);
}

TEST_F(CameraTest, FocalLengthAndFieldOfViewFollowTheApertureMode)
{
    struct Case {
        int mode;
        int filmFormat; // 0: the default film
        double angle;
        double focal; // computed by hand from the film extent
    };
    const Case cases[] = {
        // Vertical: 0.612 inch high.
        {kQelCameraVertical, 0, 25.115, 34.89327621672628},
        // The other modes measure the width times the squeeze: 0.816 inch, then 2 x 0.864 inch.
        {kQelCameraHorizontal, 0, 90.0, 10.3632},
        {kQelCameraHorizontalAndVertical, 0, 90.0, 10.3632},
        {kQelCameraFocalLength, 0, 90.0, 10.3632},
        {kQelCameraHorizontal, 7, 60.0, 38.01089420258355},
        {kQelCameraVertical, 7, 90.0, 0.732 * 25.4 * 0.5},
    };
    for (const Case& c : cases) {
        camera->Reset();
        if (c.filmFormat) camera->SetApertureFormat(c.filmFormat);
        camera->SetApertureMode(c.mode);
        const double focal = camera->ComputeFocalLength(c.angle);
        EXPECT_NEAR(focal, c.focal, 1e-9) << c.mode << " " << c.angle;
        EXPECT_NEAR(camera->ComputeFieldOfView(focal), c.angle, 1e-9) << c.mode;
        EXPECT_EQ(camera->ComputeFocalLength(0.0), 0.0);
        EXPECT_EQ(camera->ComputeFieldOfView(0.0), 0.0);
    }
    // Neither touches the stored values.
    EXPECT_EQ(camera->FocalLength.Get<double>(), 34.89327621672628);
    EXPECT_EQ(camera->FieldOfView.Get<double>(), double(25.115f));
}

// ---------------------------------------------------------------------------------------------
// Evaluation: position, look-at point, up direction

TEST_F(CameraTest, WithoutNodeThePropertiesGivePositionAndInterest)
{
    camera->Position.Set(QelDouble3(1.0, 2.0, 3.0));
    camera->InterestPosition.Set(QelDouble3(4.0, 5.0, 6.0));
    const QelVector4 position = camera->EvaluatePosition(QelTime(0));
    const QelVector4 look = camera->EvaluateLookAtPosition(QelTime(0));
    ExpectVector(position, 1.0, 2.0, 3.0);
    EXPECT_EQ(position.w, 1.0);
    ExpectVector(look, 4.0, 5.0, 6.0);
    EXPECT_EQ(look.w, 1.0);
}

TEST_F(CameraTest, WithNodeTheNodeAndItsTargetGivePositionAndLookAt)
{
    camera->Position.Set(QelDouble3(1.0, 2.0, 3.0));
    camera->InterestPosition.Set(QelDouble3(4.0, 5.0, 6.0));
    QelNode* node = CameraNode(QelVector4(10.0, 20.0, 30.0, 0.0));
    QelNode* parent = PlacedNode("Parent", QelVector4(1.0, 1.0, 1.0, 0.0));
    parent->AddChild(node);
    const QelVector4 position = camera->EvaluatePosition(QelTime(0));
    ExpectVector(position, 11.0, 21.0, 31.0);
    EXPECT_EQ(position.w, 0.0);
    // No target: the interest position.
    ExpectVector(camera->EvaluateLookAtPosition(QelTime(0)), 4.0, 5.0, 6.0);
    node->SetTarget(PlacedNode("Target", QelVector4(-7.0, 8.0, 9.0, 0.0)));
    const QelVector4 look = camera->EvaluateLookAtPosition(QelTime(0));
    ExpectVector(look, -7.0, 8.0, 9.0);
    EXPECT_EQ(look.w, 0.0);
}

TEST_F(CameraTest, UpDirectionCases)
{
    struct Case {
        const char* what;
        QelVector4 position, lookAt;
        double roll;
        QelVector4 upVector;
        bool reset; // last up (0, 1, 0) rather than zero
        QelVector4 expected;
    };
    const Case cases[] = {
        {"default up", {0, 0, 10, 1}, {0, 0, 0, 1}, 0.0, {0, 1, 0, 0}, false, {0, 1, 0, 0}},
        // The roll turns up towards the side vector D x V = (-1, 0, 0).
        {"roll 90", {0, 0, 10, 1}, {0, 0, 0, 1}, 90.0, {0, 1, 0, 0}, false, {-1, 0, 0, 0}},
        {"roll -90", {0, 0, 10, 1}, {0, 0, 0, 1}, -90.0, {0, 1, 0, 0}, false, {1, 0, 0, 0}},
        {"tiny roll ignored", {0, 0, 10, 1}, {0, 0, 0, 1}, 1e-7, {0, 1, 0, 0}, false, {0, 1, 0, 0}},
        // Coincident points: D = (1, 0, 0), so up stays (0, 1, 0) and the side is (0, 0, 1).
        {"coincident", {3, 3, 3, 1}, {3, 3, 3, 1}, 0.0, {0, 1, 0, 0}, false, {0, 1, 0, 0}},
        {"coincident rolled", {3, 3, 3, 1}, {3, 3, 3, 1}, 90.0, {0, 1, 0, 0}, false, {0, 0, 1, 0}},
        // An up vector off the view plane is projected onto it.
        {"slanted up", {0, 0, 10, 1}, {0, 0, 0, 1}, 0.0, {1, 1, 5, 0}, false, {M_SQRT1_2, M_SQRT1_2, 0, 0}},
        // Reversal: with no previous direction the flipped up stands; after a reset it is turned back.
        {"flip first", {0, 0, 10, 1}, {0, 0, 0, 1}, 0.0, {0, -1, 0, 0}, false, {0, -1, 0, 0}},
        {"flip kept away", {0, 0, 10, 1}, {0, 0, 0, 1}, 0.0, {0, -1, 0, 0}, true, {0, 1, 0, 0}},
        {"flip ignores roll", {0, 0, 10, 1}, {0, 0, 0, 1}, 90.0, {0, -1, 0, 0}, true, {0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        // A new camera has never evaluated an up direction; a reset one remembers (0, 1, 0).
        camera = QelCamera::Create(manager, c.what);
        ASSERT_NE(camera, nullptr);
        if (c.reset) camera->Reset();
        camera->Roll.Set(c.roll);
        camera->UpVector.Set(QelDouble3(c.upVector.x, c.upVector.y, c.upVector.z));
        const QelVector4 up = camera->EvaluateUpDirection(c.position, c.lookAt, QelTime(0));
        ExpectVector(up, c.expected.x, c.expected.y, c.expected.z);
        ExpectVector(camera->GetLastUpDirection(), up.x, up.y, up.z, 0.0);
        EXPECT_EQ(camera->GetLastUpDirection().w, up.w) << c.what;
    }
}

TEST_F(CameraTest, ViewMatrixFromTheEvaluatedCamera)
{
    // As the viewer builds it: at (0, 0, 10) looking at the origin, rolled 90 degrees, so the
    // world's -X is up on the screen and +Y to the right.
    camera->Position.Set(QelDouble3(0.0, 0.0, 10.0));
    camera->Roll.Set(90.0);
    const QelTime time(0);
    const QelVector4 position = camera->EvaluatePosition(time);
    const QelVector4 look = camera->EvaluateLookAtPosition(time);
    QelMatrix view;
    view.SetLookAt(position, look, camera->EvaluateUpDirection(position, look, time));
    const double expected[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1};
    ExpectMatrix(view, expected, 1e-12);
    ExpectVector(view.TransformPoint(QelVector4(1.0, 0.0, 0.0, 1.0)), 0.0, -1.0, -10.0, 1e-12);
}

TEST_F(CameraTest, UpDirectionFollowsTheUpNode)
{
    QelNode* node = CameraNode(QelVector4(0.0, 0.0, 10.0, 0.0));
    node->SetTargetUp(PlacedNode("Up", QelVector4(5.0, 10.0, 10.0, 0.0)));
    const QelVector4 position = camera->EvaluatePosition(QelTime(0));
    const QelVector4 origin(0.0, 0.0, 0.0, 1.0);
    // T - P = (5, 10, 0) is already at right angles to D = (0, 0, 1).
    ExpectVector(camera->EvaluateUpDirection(position, origin, QelTime(0)), 1.0 / std::sqrt(5.0),
                 2.0 / std::sqrt(5.0), 0.0);
    // Rolled by 90 degrees: towards D x U.
    camera->Roll.Set(90.0);
    ExpectVector(camera->EvaluateUpDirection(position, origin, QelTime(0)), -2.0 / std::sqrt(5.0),
                 1.0 / std::sqrt(5.0), 0.0);
    // An up node on the line of sight falls back to y.
    camera->Roll.Set(0.0);
    node->GetTargetUp()->LclTranslation.Set(QelDouble3(0.0, 0.0, 30.0));
    ExpectVector(camera->EvaluateUpDirection(position, origin, QelTime(0)), 0.0, 1.0, 0.0);
}

TEST_F(CameraTest, UpDirectionUsesTheNodeFrameWhenItLooksAlongItsAxis)
{
    // Turned 30 degrees about X, the node still looks along +X; its Y axis is the up direction.
    QelNode* node = CameraNode(QelVector4(10.0, 0.0, 0.0, 0.0), QelVector4(30.0, 0.0, 0.0, 0.0));
    const QelVector4 position = camera->EvaluatePosition(QelTime(0));
    const QelVector4 origin(0.0, 0.0, 0.0, 1.0);
    ExpectVector(camera->EvaluateUpDirection(position, origin, QelTime(0)), 0.0, std::cos(M_PI / 6),
                 std::sin(M_PI / 6));
    // Looking elsewhere, the "UpVector" rule applies.
    ExpectVector(camera->EvaluateUpDirection(position, QelVector4(10.0, 0.0, -5.0, 1.0), QelTime(0)), 0.0, 1.0, 0.0);
    // The post-rotation turns the frame too.
    node->LclRotation.Set(QelDouble3(0.0, 0.0, 0.0));
    node->PostRotation.Set(QelDouble3(45.0, 0.0, 0.0));
    ExpectVector(camera->EvaluateUpDirection(position, origin, QelTime(0)), 0.0, M_SQRT1_2, M_SQRT1_2);
}

// ---------------------------------------------------------------------------------------------
// Projection and screen mapping

TEST_F(CameraTest, PerspectiveProjectionMatchesTheFilmAndFocalLength)
{
    // Landscape: x scale 2 * focal / film width (both in cm), y scale that times the aspect.
    const double sx = 2.0 * 3.489327621672628 / (0.816 * 2.54);
    const double n = 10.0;
    const double f = 4000.0;
    const double landscape[16] = {sx, 0, 0, 0, 0, sx * 4.0 / 3.0, 0, 0, 0, 0, (f + n) / (n - f), -1,
                                  0, 0, 2 * f * n / (n - f), 0};
    ExpectMatrix(camera->ComputeProjectionMatrix(640, 480, true), landscape);
    EXPECT_NEAR(sx, 3.3670368435161224, 1e-15);
    // Portrait: the width carries the focal length, so the y scale is the landscape x scale.
    const double portrait[16] = {sx * 3.0 / 4.0, 0, 0, 0, 0, sx, 0, 0, 0, 0, (f + n) / (n - f), -1,
                                 0, 0, 2 * f * n / (n - f), 0};
    ExpectMatrix(camera->ComputeProjectionMatrix(640, 480, false), portrait);

    // Film offsets shift the image by the offset over half the film, both axes only.
    camera->FilmOffsetX.Set(0.1);
    ExpectMatrix(camera->ComputeProjectionMatrix(640, 480, true), landscape);
    camera->FilmOffsetY.Set(0.2);
    double shifted[16];
    std::memcpy(shifted, landscape, sizeof shifted);
    shifted[8] = 0.1 / 0.816 * 2.0;
    shifted[9] = 0.2 / 0.612 * 2.0;
    ExpectMatrix(camera->ComputeProjectionMatrix(640, 480, true), shifted);

    // A point on the axis at the near plane lands on the centre at depth -1; the far one at +1.
    const QelMatrix p = camera->ComputeProjectionMatrix(640, 480, true);
    camera->FilmOffsetX.Set(0.0);
    const QelMatrix centred = camera->ComputeProjectionMatrix(640, 480, true);
    ExpectVector(centred.TransformPoint(QelVector4(0, 0, -n, 1)), 0.0, 0.0, -1.0);
    ExpectVector(centred.TransformPoint(QelVector4(0, 0, -f, 1)), 0.0, 0.0, 1.0);
    EXPECT_NE(p, centred);
}

TEST_F(CameraTest, OrthogonalProjectionScalesByZoom)
{
    camera->CameraProjectionType.Set(1);
    camera->OrthoZoom.Set(2.0);
    const double n = 10.0;
    const double f = 4000.0;
    const double expected[16] = {2.0 / 1280.0, 0, 0, 0, 0, 2.0 / 960.0, 0, 0, 0, 0, 1.0 / (n - f), 0,
                                 0, 0, n / (n - f), 1};
    ExpectMatrix(camera->ComputeProjectionMatrix(640, 480, true), expected);
    camera->FilmOffsetX.Set(0.1);
    camera->FilmOffsetY.Set(0.2);
    double shifted[16];
    std::memcpy(shifted, expected, sizeof shifted);
    shifted[12] = -(0.1 * 2.0) / 0.816 * 2.0;
    shifted[13] = -(0.2 * 2.0) / 0.612 * 2.0;
    ExpectMatrix(camera->ComputeProjectionMatrix(640, 480, true), shifted);
}

TEST_F(CameraTest, UnusableViewportOrCameraGivesIdentity)
{
    struct Case {
        const char* what;
        int width, height;
        const char* property;
        double value;
    };
    const Case cases[] = {
        {"width 0", 0, 480, nullptr, 0.0},
        {"height 0", 640, 0, nullptr, 0.0},
        {"negative width", -5, 480, nullptr, 0.0},
        {"far below near", 640, 480, "FarPlane", 5.0},
        {"zero focal length", 640, 480, "FocalLength", 0.0},
        {"zero film width", 640, 480, "FilmWidth", 0.0},
        {"negative film height", 640, 480, "FilmHeight", -1.0},
        {"zero near plane", 640, 480, "NearPlane", 0.0},
        {"unknown projection type", 640, 480, "CameraProjectionType", 7.0},
    };
    const QelMatrix identity;
    for (const Case& c : cases) {
        camera->Reset();
        if (c.property) {
            QelProperty p = camera->FindProperty(c.property);
            if (p.GetHandle().GetValueType() == kQelValueEnum) {
                p.Set(int(c.value));
            } else {
                p.Set(c.value);
            }
        }
        const QelMatrix m = camera->ComputeProjectionMatrix(c.width, c.height, true);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(m.data[i], identity.data[i]) << c.what << " element " << i;
        EXPECT_EQ(camera->ComputeWorldToScreen(c.width, c.height, QelMatrix()), identity) << c.what;
    }
}

TEST_F(CameraTest, WorldToScreenTurnsTheCameraAxisAndFeedsTheFrustumTests)
{
    // The camera at the origin looking along +X: camera space is world space.
    const QelMatrix worldToCamera;
    const QelMatrix screen = camera->ComputeWorldToScreen(640, 480, worldToCamera);
    QelAffineMatrix turn;
    turn.SetRotation(QelVector4(0.0, 90.0, 0.0, 0.0));
    EXPECT_EQ(screen, camera->ComputeProjectionMatrix(640, 480, true) * QelMatrix(turn));
    // On the axis: the centre of the screen, inside the depth range.
    const QelVector4 centre = screen.TransformPoint(QelVector4(100.0, 0.0, 0.0, 1.0));
    EXPECT_NEAR(centre.x, 0.0, 1e-12);
    EXPECT_NEAR(centre.y, 0.0, 1e-12);
    EXPECT_GT(centre.z, -1.0);
    EXPECT_LT(centre.z, 1.0);
    // +Y of the camera is up on the screen, +Z (the camera's side) to the right.
    EXPECT_GT(screen.TransformPoint(QelVector4(100.0, 10.0, 0.0, 1.0)).y, 0.0);
    EXPECT_GT(screen.TransformPoint(QelVector4(100.0, 0.0, 10.0, 1.0)).x, 0.0);

    struct PointCase {
        QelVector4 point;
        bool inside;
    };
    const PointCase points[] = {
        {{100, 0, 0, 0}, true},    {{5, 0, 0, 0}, false},      {{5000, 0, 0, 0}, false},
        {{100, 1000, 0, 0}, false}, {{100, 0, -1000, 0}, false}, {{100, 5, 5, 0}, true},
        {{-100, 0, 0, 0}, false},
    };
    for (const PointCase& c : points)
        EXPECT_EQ(camera->IsPointInFrustum(screen, worldToCamera, c.point), c.inside)
            << c.point.x << " " << c.point.y << " " << c.point.z;

    auto box = [](double x0, double x1, double y0, double y1, double z0, double z1, QelVector4 (&out)[8]) {
        for (int i = 0; i < 8; ++i)
            out[i] = QelVector4(i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0, 1.0);
    };
    QelVector4 corners[8];
    box(50, 150, -5, 5, -5, 5, corners);
    EXPECT_TRUE(camera->IsBoundingBoxInFrustum(screen, worldToCamera, corners));
    box(-50, 50, -500, 500, -500, 500, corners); // straddles the near plane and the whole view
    EXPECT_TRUE(camera->IsBoundingBoxInFrustum(screen, worldToCamera, corners));
    box(-50, -20, -5, 5, -5, 5, corners); // behind the camera
    EXPECT_FALSE(camera->IsBoundingBoxInFrustum(screen, worldToCamera, corners));
    box(4500, 5000, -5, 5, -5, 5, corners); // beyond the far plane
    EXPECT_FALSE(camera->IsBoundingBoxInFrustum(screen, worldToCamera, corners));
    box(100, 200, 500, 600, -5, 5, corners); // wholly above the view
    EXPECT_FALSE(camera->IsBoundingBoxInFrustum(screen, worldToCamera, corners));
    EXPECT_FALSE(camera->IsBoundingBoxInFrustum(screen, worldToCamera, nullptr));
}

TEST_F(CameraTest, ScreenToWorldDirectionPointsThroughThePixel)
{
    camera->Reset();
    camera->Position.Set(QelDouble3(0.0, 0.0, 10.0));
    // The centre looks at the interest point.
    ExpectVector(camera->ScreenToWorldDirection(320.0f, 240.0f, 640.0f, 480.0f, QelTime(0)), 0.0, 0.0, -1.0, 1e-6);
    ExpectVector(camera->GetLastUpDirection(), 0.0, 1.0, 0.0);
    // Right and up of the centre lean right and up, by the projection's scale.
    const QelVector4 corner = camera->ScreenToWorldDirection(640.0f, 0.0f, 640.0f, 480.0f, QelTime(0));
    const QelMatrix p = camera->ComputeProjectionMatrix(640, 480, true);
    QelVector4 expected(1.0 / p.data[0], 1.0 / p.data[5], -1.0, 0.0);
    expected.Normalize();
    ExpectVector(corner, expected.x, expected.y, expected.z, 1e-6);
}

// ---------------------------------------------------------------------------------------------
// Reset, copy, strings and the front-plate texture

TEST_F(CameraTest, ResetRestoresClassDefaultsAndUpDirection)
{
    camera->SetFormat(5);
    camera->SetApertureFormat(7);
    camera->SetNearPlane(50.0);
    camera->Roll.Set(33.0);
    camera->Position.Set(QelDouble3(1.0, 2.0, 3.0));
    camera->SetBackPlateCrop(true);
    camera->EvaluateUpDirection(QelVector4(0, 0, 0, 1), QelVector4(0, 0, -5, 1), QelTime(0));
    camera->Reset();
    QelCamera* fresh = QelCamera::Create(manager, "Fresh");
    EXPECT_TRUE(camera->ComparePropertyValues(fresh));
    EXPECT_EQ(camera->GetFormat(), 0);
    EXPECT_EQ(camera->GetFilmSqueezeRatio(), 1.0);
    EXPECT_EQ(camera->GetNearPlane(), 10.0);
    EXPECT_FALSE(camera->GetBackPlateCrop());
    const QelVector4 up = camera->GetLastUpDirection();
    EXPECT_EQ(up.x, 0.0);
    EXPECT_EQ(up.y, 1.0);
    EXPECT_EQ(up.z, 0.0);
    EXPECT_EQ(up.w, 1.0);
}

TEST_F(CameraTest, CopyTakesValuesAndBackgroundNamesOnly)
{
    QelCamera* source = QelCamera::Create(manager, "Source");
    source->SetApertureFormat(9);
    source->SetFarPlane(123.0);
    source->SetBackgroundMediaName("Media");
    source->SetBackgroundFileName("back.png");
    source->SetForegroundMediaName("SourceFront");
    source->SetForegroundFileName("front.png");
    source->EvaluateUpDirection(QelVector4(0, 0, 10, 1), QelVector4(0, 0, 0, 1), QelTime(0));
    camera->SetForegroundMediaName("Mine");

    EXPECT_EQ(&camera->Copy(*source), camera);
    EXPECT_EQ(camera->GetApertureFormat(), 9);
    EXPECT_EQ(camera->GetFarPlane(), 123.0);
    EXPECT_STREQ(camera->GetName(), "Source");
    EXPECT_STREQ(camera->GetBackgroundMediaName(), "Media");
    EXPECT_STREQ(camera->GetBackgroundFileName(), "back.png");
    EXPECT_STREQ(camera->GetForegroundMediaName(), "Mine");
    EXPECT_EQ(camera->GetForegroundFileName(), nullptr);
    ExpectVector(camera->GetLastUpDirection(), 0.0, 0.0, 0.0);

    // Another class, or itself: nothing moves.
    QelNodeAttribute* other = QelNodeAttribute::Create(manager, "Other");
    camera->SetApertureFormat(2);
    EXPECT_EQ(&camera->Copy(*other), camera);
    EXPECT_EQ(&camera->Copy(*camera), camera);
    EXPECT_EQ(camera->GetApertureFormat(), 2);
    EXPECT_STREQ(camera->GetName(), "Source");
    // Independent copies of the names.
    source->SetBackgroundMediaName("Changed");
    EXPECT_STREQ(camera->GetBackgroundMediaName(), "Media");
}

TEST_F(CameraTest, EmptyPlateNamesReadAsNull)
{
    struct Accessors {
        void (*set)(QelCamera*, const char*);
        const char* (*get)(const QelCamera*);
    };
    const Accessors names[] = {
        {[](QelCamera* c, const char* t) { c->SetBackgroundMediaName(t); },
         [](const QelCamera* c) { return c->GetBackgroundMediaName(); }},
        {[](QelCamera* c, const char* t) { c->SetBackgroundFileName(t); },
         [](const QelCamera* c) { return c->GetBackgroundFileName(); }},
        {[](QelCamera* c, const char* t) { c->SetForegroundMediaName(t); },
         [](const QelCamera* c) { return c->GetForegroundMediaName(); }},
        {[](QelCamera* c, const char* t) { c->SetForegroundFileName(t); },
         [](const QelCamera* c) { return c->GetForegroundFileName(); }},
    };
    for (const Accessors& name : names) {
        EXPECT_EQ(name.get(camera), nullptr);
        name.set(camera, "name");
        EXPECT_STREQ(name.get(camera), "name");
        name.set(camera, "");
        EXPECT_EQ(name.get(camera), nullptr);
        name.set(camera, "again");
        name.set(camera, nullptr);
        EXPECT_EQ(name.get(camera), nullptr);
    }
}

TEST_F(CameraTest, ForegroundTextureHoldsOneTexture)
{
    // The texture class, or a stand-in under its name while it has not joined the class table.
    QelClassId textureClass = QelClassRegistry::Find("QelTexture");
    if (!textureClass.IsValid()) {
        textureClass = manager->RegisterRuntimeClass("QelTexture", QelObject::ClassId, &QelObject::Allocate, nullptr,
                                                     nullptr);
    }
    ASSERT_TRUE(textureClass.IsValid());
    QelObject* first = manager->CreateObject(textureClass, "First");
    QelObject* second = manager->CreateObject(textureClass, "Second");
    QelObject* plain = QelObject::Create(manager, "Plain");
    ASSERT_TRUE(first && second && plain);

    EXPECT_EQ(camera->GetForegroundTexture<QelObject>(), nullptr);
    EXPECT_TRUE(camera->SetForegroundTexture(first));
    EXPECT_TRUE(camera->SetForegroundTexture(second));
    EXPECT_EQ(camera->ForegroundTexture.GetSourceObjectCount(), 1);
    EXPECT_EQ(camera->GetForegroundTexture<QelObject>(), second);
    // A non-texture is held but not handed out as a texture.
    EXPECT_TRUE(camera->SetForegroundTexture(plain));
    EXPECT_EQ(camera->GetForegroundTexture<QelObject>(), nullptr);
    // Null clears and reports that nothing was connected.
    EXPECT_FALSE(camera->SetForegroundTexture(nullptr));
    EXPECT_EQ(camera->ForegroundTexture.GetSourceObjectCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// The per-frame queries allocate nothing.

int gCameraAllocations = 0;
void* CountingMalloc(size_t size)
{
    ++gCameraAllocations;
    return std::malloc(size);
}
void* CountingCalloc(size_t count, size_t size)
{
    ++gCameraAllocations;
    return std::calloc(count, size);
}
void* CountingRealloc(void* block, size_t size)
{
    ++gCameraAllocations;
    return std::realloc(block, size);
}

TEST_F(CameraTest, PerFrameQueriesDoNotAllocate)
{
    QelNode* node = CameraNode(QelVector4(0.0, 50.0, 300.0, 0.0));
    node->SetTarget(PlacedNode("Target", QelVector4(0.0, 0.0, 0.0, 0.0)));
    camera->Roll.Set(10.0);
    auto frame = [&](int64_t ticks) {
        const QelTime time(ticks);
        const QelVector4 position = camera->EvaluatePosition(time);
        const QelVector4 look = camera->EvaluateLookAtPosition(time);
        const QelVector4 up = camera->EvaluateUpDirection(position, look, time);
        const QelMatrix projection = camera->ComputeProjectionMatrix(1280, 720, true);
        return up.y + projection.data[0];
    };
    frame(0); // the evaluator's cache is made on the first request
    const QelMallocProc oldMalloc = QelGetMallocHandler();
    const QelCallocProc oldCalloc = QelGetCallocHandler();
    const QelReallocProc oldRealloc = QelGetReallocHandler();
    gCameraAllocations = 0;
    QelSetMallocHandler(&CountingMalloc);
    QelSetCallocHandler(&CountingCalloc);
    QelSetReallocHandler(&CountingRealloc);
    double sink = 0.0;
    for (int i = 0; i < 4; ++i) sink += frame(i * 1000);
    QelSetMallocHandler(oldMalloc);
    QelSetCallocHandler(oldCalloc);
    QelSetReallocHandler(oldRealloc);
    EXPECT_EQ(gCameraAllocations, 0);
    EXPECT_TRUE(std::isfinite(sink));
}

} // namespace
