#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelTime.h"
#include "sdk/object/QelColor.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelAxisSystem.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelSystemUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class GlobalSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        savedMode = QelTime::GetGlobalTimeMode();
        savedProtocol = QelTime::GetGlobalTimeProtocol();
        settings = QelGlobalSettings::Create(manager, "GlobalSettings");
        ASSERT_NE(settings, nullptr);
    }
    void TearDown() override
    {
        QelTime::SetGlobalTimeMode(savedMode);
        QelTime::SetGlobalTimeProtocol(savedProtocol);
        manager->Destroy();
    }

    int IntProperty(const QelGlobalSettings* object, const char* name) const
    {
        QelProperty property = object->FindProperty(name);
        EXPECT_TRUE(property.IsValid()) << name;
        return property.Get<int>();
    }
    QelString MarkerChildText(const char* child) const
    {
        return settings->FindPropertyHierarchical((QelString("TimeMarker|") + child).Buffer()).Get<QelString>();
    }

    QelManager* manager = nullptr;
    QelGlobalSettings* settings = nullptr;
    QelTimeMode savedMode = QelTimeMode::Default;
    QelTimeProtocol savedProtocol = QelTimeProtocol::DefaultProtocol;
};

QelTimeMarker Marker(const char* name, int64_t ticks, bool loop)
{
    QelTimeMarker marker;
    marker.mName = name;
    marker.mTime = QelTime(ticks);
    marker.mLoop = loop;
    return marker;
}

TEST(QelAxisSystemTest, DefaultAndPredefinedSystems)
{
    const QelAxisSystem standard;
    EXPECT_EQ(standard.GetUpAxis(), 1);
    EXPECT_EQ(standard.GetFrontAxis(), 2);
    EXPECT_EQ(standard.GetCoordAxis(), 0);
    EXPECT_EQ(standard, QelAxisSystem(2, 2, QelAxisSystem::kRightHanded));
    EXPECT_EQ(standard, QelAxisSystem::Predefined(3));
    EXPECT_EQ(standard, QelAxisSystem::Predefined(42));
    EXPECT_EQ(standard, QelAxisSystem::Predefined(-1));

    // Z up, front -Y, +X.
    const QelAxisSystem zUp = QelAxisSystem::Predefined(0);
    EXPECT_EQ(zUp, QelAxisSystem::Predefined(2));
    EXPECT_EQ(zUp.GetUpAxis(), 2);
    EXPECT_EQ(zUp.GetUpSign(), 1);
    EXPECT_EQ(zUp.GetFrontAxis(), 1);
    EXPECT_EQ(zUp.GetFrontSign(), -1);
    EXPECT_EQ(zUp.GetCoordAxis(), 0);
    EXPECT_EQ(zUp.GetCoordSign(), 1);

    // Left-handed Y up differs only in the coordinate sign.
    const QelAxisSystem left = QelAxisSystem::Predefined(5);
    EXPECT_EQ(left.GetCoordAxis(), 0);
    EXPECT_EQ(left.GetCoordSign(), -1);
    EXPECT_NE(left, standard);
    EXPECT_TRUE(left != standard);
    QelAxisSystem copy;
    copy = left;
    EXPECT_EQ(copy, QelAxisSystem::Predefined(6));
}

TEST(QelAxisSystemTest, CodesRoundTripForEveryCombination)
{
    for (int up : {-3, -2, -1, 1, 2, 3})
        for (int front : {-2, -1, 1, 2})
            for (int hand : {0, 1}) {
                const QelAxisSystem system(up, front, hand);
                int upSign = 0, frontSign = 0;
                EXPECT_EQ(system.GetUpCode(upSign), up < 0 ? -up : up);
                EXPECT_EQ(upSign, up < 0 ? -1 : 1);
                EXPECT_EQ(system.GetFrontCode(frontSign), front < 0 ? -front : front);
                EXPECT_EQ(frontSign, front < 0 ? -1 : 1);
                EXPECT_EQ(system.GetHandedness(), hand) << up << " " << front;
                // The three axes are distinct.
                EXPECT_EQ(system.GetUpAxis() + system.GetFrontAxis() + system.GetCoordAxis(), 3);
                EXPECT_NE(system.GetUpAxis(), system.GetFrontAxis());
            }
    EXPECT_EQ(QelAxisSystem::AxisIndexFromCode(-3), 2);
    EXPECT_EQ(QelAxisSystem::AxisIndexFromCode(1), 0);
}

TEST(QelAxisSystemTest, CodesOutsideTheRangesGiveTheDefault)
{
    EXPECT_EQ(QelAxisSystem(7, 2, 0), QelAxisSystem());
    EXPECT_EQ(QelAxisSystem(0, 2, 0), QelAxisSystem());
    EXPECT_EQ(QelAxisSystem(2, 3, 0), QelAxisSystem());
}

TEST(QelSystemUnitTest, NamesEqualityAndFactors)
{
    struct Case {
        QelSystemUnit unit;
        const char* name;
        const char* abbreviation;
        const char* label;
    };
    const Case cases[] = {
        {QelSystemUnit(10.0, 1.0), "decimeter", "dm", "Decimeters"},
        {QelSystemUnit(10.0, 2.0), "custom unit", "custom unit", "Custom unit"},
        {QelSystemUnit(2.54, 1.0), "inch", "in", "Inches"},
        {QelSystemUnit(3.0, 1.0), "custom unit", "custom unit", "Custom unit"},
        {QelSystemUnit::Mile, "mile", "mi", "Miles"},
        {QelSystemUnit(0.1000004), "millimeter", "mm", "Millimeters"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.unit.GetUnitName(), c.name);
        EXPECT_EQ(c.unit.GetUnitName(true), c.abbreviation);
        EXPECT_EQ(c.unit.GetUnitLabel(), c.label);
    }
    const char* listOrder[] = {"mm", "cm", "dm", "m", "km", "in", "ft", "yd", "mi"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(QelSystemUnit::PredefinedUnits[i].GetUnitName(true), listOrder[i]);

    EXPECT_EQ(QelSystemUnit(1.0000005, 1.0), QelSystemUnit::Centimeter);
    EXPECT_NE(QelSystemUnit(1.000002, 1.0), QelSystemUnit::Centimeter);
    EXPECT_DOUBLE_EQ(QelSystemUnit::Meter.GetConversionFactorTo(QelSystemUnit::Centimeter), 100.0);
    EXPECT_DOUBLE_EQ(QelSystemUnit::Centimeter.GetConversionFactorFrom(QelSystemUnit::Meter), 100.0);
    EXPECT_EQ(QelSystemUnit(0.0).GetConversionFactorTo(QelSystemUnit::Centimeter),
              -std::numeric_limits<double>::epsilon());
}

TEST_F(GlobalSettingsTest, NewSettingsHoldTheDefaults)
{
    EXPECT_EQ(settings->GetAxisSystem(), QelAxisSystem());
    const char* axisNames[] = {"UpAxis", "UpAxisSign", "FrontAxis", "FrontAxisSign", "CoordAxis", "CoordAxisSign"};
    const int axisValues[] = {1, 1, 2, 1, 0, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(IntProperty(settings, axisNames[i]), axisValues[i]);
    EXPECT_EQ(settings->GetSystemUnit(), QelSystemUnit(1.0, 1.0));
    EXPECT_EQ(settings->GetOriginalSystemUnit(), QelSystemUnit(1.0, 1.0));
    EXPECT_EQ(settings->GetOriginalUpAxis(), -1);
    EXPECT_EQ(settings->GetDefaultCamera(), "Producer Perspective");
    EXPECT_EQ(settings->GetCustomFrameRate(), -1.0);
    EXPECT_EQ(settings->GetSnapOnFrameMode(), 0);
    EXPECT_EQ(settings->GetTimeSpan().GetStart().Get(), 0);
    EXPECT_EQ(settings->GetTimeSpan().GetStop().Get(), QelTime::kTicksPerSecond);
    EXPECT_EQ(settings->GetTimeMarkerCount(), 0);
    EXPECT_EQ(settings->GetCurrentTimeMarker(), -1);
    EXPECT_EQ(settings->GetAmbientColor(), QelColor(0.0, 0.0, 0.0, 1.0));
    EXPECT_EQ(settings->GetTypeName(), "");
    EXPECT_EQ(settings->GetNameWithTypePrefix(), "GlobalSettings");

    QelProperty timeMode = settings->FindProperty("TimeMode");
    ASSERT_EQ(timeMode.GetEnumCount(), 19);
    EXPECT_STREQ(timeMode.GetEnumValue(14), "Custom");
    EXPECT_STREQ(settings->FindProperty("TimeProtocol").GetEnumValue(2), "DefaultProtocol");
    EXPECT_STREQ(settings->FindProperty("SnapOnFrameMode").GetEnumValue(3), "SnapAndPlayOnFrame");
    // "TimeMarker" is only a parent: not declared.
    EXPECT_FALSE(settings->FindProperty("TimeMarker").GetFlag(kQelPropertyFlagDeclared));
    EXPECT_TRUE(settings->FindProperty("CurrentTimeMarker").GetFlag(kQelPropertyFlagDeclared));

    // A second object writes no defaults of its own yet reads the same values.
    QelGlobalSettings* second = QelGlobalSettings::Create(manager, "Second");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->FindProperty("UnitScaleFactor").HasDefaultValue());
    EXPECT_EQ(second->GetDefaultCamera(), "Producer Perspective");
    EXPECT_EQ(second->FindProperty("TimeMode").GetEnumCount(), 19);
    EXPECT_EQ(manager->FindClassByFileType("GlobalSettings", nullptr), QelGlobalSettings::ClassId);
}

TEST_F(GlobalSettingsTest, AxisSystemAndUnitsAreStoredInTheirProperties)
{
    const QelAxisSystem zUp = QelAxisSystem::Predefined(0);
    settings->SetAxisSystem(zUp);
    EXPECT_EQ(IntProperty(settings, "UpAxis"), 2);
    EXPECT_EQ(IntProperty(settings, "FrontAxisSign"), -1);
    EXPECT_EQ(settings->GetAxisSystem(), zUp);

    // A reader writes the properties directly; the settings report what they hold.
    const int left = -1;
    settings->FindProperty("CoordAxisSign").Set(&left, kQelValueInteger, true);
    EXPECT_EQ(settings->GetAxisSystem().GetCoordSign(), -1);
    EXPECT_EQ(settings->GetAxisSystem().GetHandedness(), QelAxisSystem::kLeftHanded);

    settings->SetOriginalUpAxis(zUp);
    EXPECT_EQ(settings->GetOriginalUpAxis(), 2);
    const int outOfRange = 5;
    settings->FindProperty("OriginalUpAxis").Set(&outOfRange, kQelValueInteger, true);
    EXPECT_EQ(settings->GetOriginalUpAxis(), -1);

    // The multiplier is not stored.
    EXPECT_TRUE(settings->SetSystemUnit(QelSystemUnit(100.0, 3.0)));
    EXPECT_EQ(settings->GetSystemUnit(), QelSystemUnit::Meter);
    EXPECT_EQ(settings->FindProperty("UnitScaleFactor").Get<double>(), 100.0);
    EXPECT_TRUE(settings->SetOriginalSystemUnit(QelSystemUnit::Inch));
    EXPECT_EQ(settings->GetOriginalSystemUnit(), QelSystemUnit::Inch);
    EXPECT_EQ(settings->GetSystemUnit(), QelSystemUnit::Meter);
}

TEST_F(GlobalSettingsTest, UnusableScaleFactorsAreRefused)
{
    ASSERT_TRUE(settings->SetSystemUnit(QelSystemUnit::Meter));
    ASSERT_TRUE(settings->SetOriginalSystemUnit(QelSystemUnit::Foot));
    const double bad[] = {0.0, -0.0, -2.54, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (double factor : bad) {
        EXPECT_FALSE(settings->SetSystemUnit(QelSystemUnit(factor))) << factor;
        EXPECT_FALSE(settings->SetOriginalSystemUnit(QelSystemUnit(factor))) << factor;
        EXPECT_EQ(settings->GetSystemUnit(), QelSystemUnit::Meter);
        EXPECT_EQ(settings->GetOriginalSystemUnit(), QelSystemUnit::Foot);
    }
    // A value written behind the settings' back is never reported: the scene stays unconverted.
    for (double factor : bad) {
        settings->FindProperty("UnitScaleFactor").Set(&factor, kQelValueNumber, false);
        EXPECT_EQ(settings->GetSystemUnit(), QelSystemUnit::Centimeter) << factor;
    }
}

TEST_F(GlobalSettingsTest, AmbientColorAndCamera)
{
    QelColor color;
    color[0] = 2.0;
    color[1] = 0.5;
    color[2] = -1.0;
    settings->SetAmbientColor(color);
    EXPECT_EQ(settings->FindProperty("AmbientColor").Get<QelDouble3>(), QelDouble3(2.0, 0.5, -1.0));
    const QelColor read = settings->GetAmbientColor();
    EXPECT_EQ(read.GetRed(), 1.0);
    EXPECT_EQ(read.GetGreen(), 0.5);
    EXPECT_EQ(read.GetBlue(), 0.0);
    EXPECT_EQ(read.GetAlpha(), 1.0);

    EXPECT_FALSE(settings->SetDefaultCamera(nullptr));
    EXPECT_EQ(settings->GetDefaultCamera(), "Producer Perspective");
    EXPECT_TRUE(settings->SetDefaultCamera("Camera01"));
    EXPECT_EQ(settings->GetDefaultCamera(), "Camera01");
}

TEST_F(GlobalSettingsTest, TimeModeProtocolAndCustomRate)
{
    QelTime::SetGlobalTimeMode(QelTimeMode::Frames24);
    settings->SetTimeMode(QelTimeMode::Default);
    EXPECT_EQ(settings->GetTimeMode(), QelTimeMode::Frames24);
    EXPECT_EQ(settings->GetCustomFrameRate(), -1.0);

    settings->SetTimeMode(QelTimeMode::Custom);
    settings->SetCustomFrameRate(12.5);
    EXPECT_EQ(settings->GetTimeMode(), QelTimeMode::Custom);
    EXPECT_EQ(settings->GetCustomFrameRate(), 12.5);
    settings->SetTimeMode(QelTimeMode::Frames30);
    EXPECT_EQ(settings->GetCustomFrameRate(), -1.0);
    EXPECT_EQ(settings->FindProperty("CustomFrameRate").Get<double>(), 12.5);

    QelTime::SetGlobalTimeProtocol(QelTimeProtocol::DefaultProtocol);
    settings->SetTimeProtocol(2);
    EXPECT_EQ(settings->GetTimeProtocol(), 1);
    QelTime::SetGlobalTimeProtocol(QelTimeProtocol::SMPTE);
    EXPECT_EQ(settings->GetTimeProtocol(), 0);
    settings->SetTimeProtocol(1);
    EXPECT_EQ(settings->GetTimeProtocol(), 1);

    settings->SetSnapOnFrameMode(3);
    EXPECT_EQ(settings->GetSnapOnFrameMode(), 3);
    settings->SetTimeSpan(QelTimeSpan(QelTime(-5), QelTime(QelTime::kTicksPerSecond * 10)));
    EXPECT_EQ(settings->GetTimeSpan().GetStart().Get(), -5);
    EXPECT_EQ(settings->GetTimeSpan().GetStop().Get(), QelTime::kTicksPerSecond * 10);
}

TEST_F(GlobalSettingsTest, MarkersAreStoredAsTextAndReadBack)
{
    QelStatus status;
    settings->AddTimeMarker(Marker("In", 0, false), &status);
    EXPECT_TRUE(status.IsSuccess());
    settings->AddTimeMarker(Marker("Loop|A", QelTime::kTicksPerSecond, true), &status);
    EXPECT_TRUE(status.IsSuccess());
    ASSERT_EQ(settings->GetTimeMarkerCount(), 2);
    EXPECT_EQ(MarkerChildText("0"), "In|0|0");
    EXPECT_EQ(MarkerChildText("1"), "Loop|A|46186158000|1");

    QelTimeMarker read = settings->GetTimeMarker(1, &status);
    EXPECT_TRUE(status.IsSuccess());
    EXPECT_EQ(read.mName, "Loop|A");
    EXPECT_EQ(read.mTime.Get(), QelTime::kTicksPerSecond);
    EXPECT_TRUE(read.mLoop);

    settings->SetTimeMarker(0, Marker("Out", -7, true), &status);
    EXPECT_TRUE(status.IsSuccess());
    read = settings->GetTimeMarker(0);
    EXPECT_EQ(read.mName, "Out");
    EXPECT_EQ(read.mTime.Get(), -7);

    for (int index : {-1, 2, 5}) {
        read = settings->GetTimeMarker(index, &status);
        EXPECT_EQ(status.GetCode(), kQelStatusIndexOutOfRange) << index;
        EXPECT_TRUE(read.mName.IsEmpty());
        settings->SetTimeMarker(index, Marker("X", 1, false), &status);
        EXPECT_EQ(status.GetCode(), kQelStatusIndexOutOfRange) << index;
    }
    EXPECT_EQ(settings->GetTimeMarkerCount(), 2);
}

TEST_F(GlobalSettingsTest, MalformedMarkerTextsReadAsTheDefaultMarker)
{
    settings->AddTimeMarker(Marker("A", 5, true));
    QelProperty child = settings->FindPropertyHierarchical("TimeMarker|0");
    ASSERT_TRUE(child.IsValid());
    QelStatus status;
    const char* bad[] = {"a|1", "", "no bars here", "x|1"};
    for (const char* text : bad) {
        const QelString value(text);
        child.Set(&value, kQelValueString, false);
        const QelTimeMarker read = settings->GetTimeMarker(0, &status);
        EXPECT_EQ(status.GetCode(), kQelStatusFailure) << text;
        EXPECT_TRUE(read.mName.IsEmpty());
        EXPECT_EQ(read.mTime.Get(), 0);
        EXPECT_FALSE(read.mLoop);
    }
    // Numbers out of range are limited, never converted blindly; "2" is not a loop.
    struct Case {
        const char* text;
        int64_t ticks;
        bool loop;
    };
    const Case cases[] = {
        {"n|1e300|1", INT64_MAX, true},
        {"n|-1e300|2", INT64_MIN, false},
        {"n|nan|1", 0, true},
        {"n|9223372036854775807|0", INT64_MAX, false},
        {"||x|", 0, false},
    };
    for (const Case& c : cases) {
        const QelString value(c.text);
        child.Set(&value, kQelValueString, false);
        const QelTimeMarker read = settings->GetTimeMarker(0, &status);
        EXPECT_TRUE(status.IsSuccess()) << c.text;
        EXPECT_EQ(read.mTime.Get(), c.ticks) << c.text;
        EXPECT_EQ(read.mLoop, c.loop) << c.text;
    }
}

TEST_F(GlobalSettingsTest, CurrentMarkerAndRemoval)
{
    QelStatus status;
    EXPECT_TRUE(settings->SetCurrentTimeMarker(-1, &status));
    EXPECT_FALSE(settings->SetCurrentTimeMarker(0, &status));
    EXPECT_EQ(status.GetCode(), kQelStatusIndexOutOfRange);
    settings->AddTimeMarker(Marker("A", 1, false));
    settings->AddTimeMarker(Marker("B", 2, false));
    EXPECT_TRUE(settings->SetCurrentTimeMarker(1, &status));
    EXPECT_TRUE(status.IsSuccess());
    EXPECT_FALSE(settings->SetCurrentTimeMarker(-2));
    EXPECT_EQ(settings->GetCurrentTimeMarker(), 1);

    settings->RemoveAllTimeMarkers();
    EXPECT_EQ(settings->GetTimeMarkerCount(), 0);
    EXPECT_EQ(settings->GetCurrentTimeMarker(), -1);
    EXPECT_FALSE(settings->FindPropertyHierarchical("TimeMarker|0").IsValid());
    // Adding starts again at child "0".
    settings->AddTimeMarker(Marker("C", 3, false));
    EXPECT_EQ(MarkerChildText("0"), "C|3|0");
}

TEST_F(GlobalSettingsTest, MarkersWrittenByAReaderAreCountedAndNotOverwritten)
{
    // A reader creates the children directly; the count is found from them.
    QelProperty markers = settings->FindProperty("TimeMarker");
    for (const char* name : {"0", "1"}) {
        QelProperty child =
            QelProperty::Create(markers, QelGetStandardDataType(kQelDataTypeZString), name, "", false);
        const QelString text = QelString("M") + name + "|10|0";
        child.Set(&text, kQelValueString, false);
    }
    settings->AddTimeMarker(Marker("New", 20, true));
    ASSERT_EQ(settings->GetTimeMarkerCount(), 3);
    EXPECT_EQ(settings->GetTimeMarker(0).mName, "M0");
    EXPECT_EQ(settings->GetTimeMarker(2).mName, "New");
}

TEST_F(GlobalSettingsTest, CopyAndCloneCarryMarkersAndAxisSystem)
{
    settings->SetAxisSystem(QelAxisSystem::Predefined(5));
    ASSERT_TRUE(settings->SetSystemUnit(QelSystemUnit::Inch));
    settings->SetDefaultCamera("Cam");
    settings->SetTimeMode(QelTimeMode::PAL);
    for (int i = 0; i < 3; ++i) settings->AddTimeMarker(Marker(i == 1 ? "Mid" : "End", i * 100, i == 2));
    ASSERT_TRUE(settings->SetCurrentTimeMarker(2));

    QelGlobalSettings* copy = QelGlobalSettings::Create(manager, "Copy");
    ASSERT_NE(copy, nullptr);
    copy->AddTimeMarker(Marker("Stale", 1, false));
    copy->AddTimeMarker(Marker("Stale", 1, false));
    copy->AddTimeMarker(Marker("Stale", 1, false));
    copy->AddTimeMarker(Marker("Stale", 1, false));
    copy->Copy(*settings);
    EXPECT_EQ(copy->GetAxisSystem(), QelAxisSystem::Predefined(5));
    EXPECT_EQ(copy->GetSystemUnit(), QelSystemUnit::Inch);
    EXPECT_EQ(copy->GetDefaultCamera(), "Cam");
    EXPECT_EQ(copy->GetTimeMode(), QelTimeMode::PAL);
    ASSERT_EQ(copy->GetTimeMarkerCount(), 3);
    EXPECT_EQ(copy->GetTimeMarker(1).mName, "Mid");
    EXPECT_EQ(copy->GetTimeMarker(2).mTime.Get(), 200);
    EXPECT_TRUE(copy->GetTimeMarker(2).mLoop);
    EXPECT_EQ(copy->GetCurrentTimeMarker(), 2);
    EXPECT_FALSE(copy->FindPropertyHierarchical("TimeMarker|3").IsValid());

    // A copy from an object of another class changes nothing.
    QelObject* plain = QelObject::Create(manager, "Plain");
    copy->Copy(*plain);
    EXPECT_EQ(copy->GetTimeMarkerCount(), 3);

    QelGlobalSettings* clone = static_cast<QelGlobalSettings*>(settings->Clone(0));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetTimeMarkerCount(), 3);
    EXPECT_EQ(clone->GetTimeMarker(0).mName, "End");
    EXPECT_EQ(clone->GetCurrentTimeMarker(), 2);
    EXPECT_EQ(clone->GetAxisSystem(), QelAxisSystem::Predefined(5));
}

TEST_F(GlobalSettingsTest, CreateInContainerNeedsAContainer)
{
    EXPECT_EQ(QelGlobalSettings::CreateInContainer(nullptr, "x"), nullptr);
    EXPECT_EQ(QelGlobalSettings::Create(nullptr, "x"), nullptr);
    QelObject* container = QelObject::Create(manager, "Container");
    QelGlobalSettings* inside = QelGlobalSettings::CreateInContainer(container, "Inside");
    ASSERT_NE(inside, nullptr);
    EXPECT_TRUE(container->GetRootProperty().IsConnectedSourceObject(inside) ||
                container->GetRootProperty().IsConnectedDestinationObject(inside));
}

} // namespace
