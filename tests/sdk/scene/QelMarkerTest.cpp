#include "QelNodeTestSupport.h"

#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelMarker.h"

#include <vector>

namespace {

class MarkerTest : public NodeTest {
protected:
    void SetUp() override
    {
        NodeTest::SetUp();
        marker = QelMarker::Create(manager, "Marker");
        ASSERT_NE(marker, nullptr);
    }
    // Which of the five type properties the marker carries, in table order.
    std::vector<bool> Present() const
    {
        return {marker->GetOcclusionProperty().IsValid(), marker->GetIKReachTranslationProperty().IsValid(),
                marker->GetIKReachRotationProperty().IsValid(), marker->GetIKPullProperty().IsValid(),
                marker->GetIKPullHipsProperty().IsValid()};
    }
    QelMarker* marker = nullptr;
};

TEST_F(MarkerTest, NewMarkerIsAPlainCube)
{
    EXPECT_STREQ(QelMarker::ClassId.GetFileTypeName(false), "");
    EXPECT_EQ(QelMarker::CreateInContainer(nullptr, "x"), nullptr);
    EXPECT_EQ(marker->GetAttributeType(), QelAttributeType::Marker);
    EXPECT_EQ(marker->GetType(), kQelMarkerPlain);
    EXPECT_STREQ(marker->GetTypeName().Buffer(), "Marker");
    EXPECT_EQ(marker->Look.Get<int>(), kQelMarkerLookCube);
    EXPECT_TRUE(marker->DrawLink.Get<bool>());
    EXPECT_EQ(marker->Size.Get<double>(), 100.0);
    EXPECT_FALSE(marker->ShowLabel.Get<bool>());
    EXPECT_EQ(marker->IKPivot.Get<QelDouble3>(), QelDouble3(0, 0, 0));
    EXPECT_EQ(marker->CountProperties(), 6);
    EXPECT_EQ(Present(), std::vector<bool>(5, false));

    const char* const looks[] = {"Cube", "Hard Cross", "Light Cross", "Sphere", "Capsule",
                                 "Box",  "Bone",       "Circle",      "Square", "Stick"};
    // A second marker finds the texts in the template and must not add them again.
    QelMarker* second = QelMarker::Create(manager, "Second");
    ASSERT_EQ(second->Look.GetEnumCount(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_STREQ(second->Look.GetEnumValue(i), looks[i]);
}

TEST_F(MarkerTest, TypeSwitchesAddAndRemoveTheTypeProperties)
{
    struct Step {
        int type;
        const char* typeName;
        std::vector<bool> present;
    };
    const Step steps[] = {
        {kQelMarkerOptical, "OpticalMarker", {true, false, false, false, false}},
        {kQelMarkerIKEffector, "IKEffector", {false, true, true, true, true}},
        {kQelMarkerFKEffector, "FKEffector", {false, false, false, false, false}},
        {kQelMarkerFKEffector, "FKEffector", {false, false, false, false, false}},
        {kQelMarkerIKEffector, "IKEffector", {false, true, true, true, true}},
        {9, "Marker", {false, false, false, false, false}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.type);
        marker->SetType(step.type);
        EXPECT_EQ(marker->GetType(), step.type);
        EXPECT_STREQ(marker->GetTypeName().Buffer(), step.typeName);
        const QelStringList flags = marker->GetTypeFlags();
        ASSERT_EQ(flags.GetCount(), 1);
        EXPECT_STREQ(flags[0], "Marker");
        EXPECT_EQ(Present(), step.present);
    }
    marker->SetType(kQelMarkerIKEffector);
    const QelProperty reach = marker->GetIKReachTranslationProperty();
    EXPECT_EQ(reach.GetDataType(), QelGetStandardDataType(kQelDataTypeIKReachTranslation));
    EXPECT_EQ(marker->GetIKPullProperty().GetDataType(), QelGetStandardDataType(kQelDataTypeNumber));
    EXPECT_TRUE(reach.GetFlag(kQelPropertyFlagAnimatable));
    EXPECT_FALSE(reach.GetFlag(kQelPropertyFlagDeclared));
    EXPECT_EQ(reach.Get<double>(), 0.0);
    marker->SetType(kQelMarkerOptical);
    EXPECT_EQ(marker->GetOcclusionProperty().GetDataType(), QelGetStandardDataType(kQelDataTypeOcclusion));
}

TEST_F(MarkerTest, ExistingTypePropertyKeepsItsValue)
{
    // As a reader leaves it: the property is there before the type is set.
    QelProperty occlusion =
        QelProperty::Create(marker, QelGetStandardDataType(kQelDataTypeOcclusion), "Occlusion", "");
    occlusion.Set(0.75);
    marker->SetType(kQelMarkerOptical);
    EXPECT_EQ(marker->GetOcclusionValue(), 0.75);
    EXPECT_FALSE(marker->GetOcclusionProperty().GetFlag(kQelPropertyFlagAnimatable));
}

TEST_F(MarkerTest, ValuesAnswerOnlyForTheOwningType)
{
    marker->SetType(kQelMarkerOptical);
    marker->SetOcclusionValue(0.5);
    EXPECT_EQ(marker->GetOcclusionValue(), 0.5);
    marker->SetIKPullValue(3.0); // not an IK effector: nothing happens
    EXPECT_FALSE(marker->GetIKPullProperty().IsValid());
    EXPECT_EQ(marker->GetIKPullValue(), 0.0);

    marker->SetType(kQelMarkerIKEffector);
    // An "Occlusion" added by other means is not read on an IK effector.
    QelProperty::Create(marker, QelGetStandardDataType(kQelDataTypeOcclusion), "Occlusion", "").Set(0.9);
    EXPECT_EQ(marker->GetOcclusionValue(), 0.0);
    marker->SetOcclusionValue(0.1);
    EXPECT_EQ(marker->GetOcclusionProperty().Get<double>(), 0.9);

    marker->SetIKReachTranslationValue(10.0);
    marker->SetIKReachRotationValue(20.0);
    marker->SetIKPullValue(30.0);
    marker->SetIKPullHipsValue(40.0);
    EXPECT_EQ(marker->GetIKReachTranslationValue(), 10.0);
    EXPECT_EQ(marker->GetIKReachRotationValue(), 20.0);
    EXPECT_EQ(marker->GetIKPullValue(), 30.0);
    EXPECT_EQ(marker->GetIKPullHipsValue(), 40.0);
}

TEST_F(MarkerTest, ColourIgnoresAlpha)
{
    EXPECT_TRUE(marker->SetColor(QelColor(0.0, 1.0, 0.5, 0.2)));
    EXPECT_EQ(marker->GetColor(), QelColor(0.0, 1.0, 0.5, 1.0));
}

TEST_F(MarkerTest, ResetAndCopyChangeTheTypeOnly)
{
    marker->SetType(kQelMarkerIKEffector);
    marker->SetIKPullValue(2.0);
    marker->Size.Set(3.0);
    QelMarker* copy = QelMarker::Create(manager, "Copy");
    copy->Copy(*marker);
    EXPECT_EQ(copy->GetType(), kQelMarkerIKEffector);
    EXPECT_EQ(copy->Size.Get<double>(), 3.0);
    // The object copy brings the source's IK values along.
    EXPECT_EQ(copy->GetIKPullValue(), 2.0);

    marker->Reset();
    EXPECT_EQ(marker->GetType(), kQelMarkerPlain);
    EXPECT_EQ(marker->Size.Get<double>(), 100.0);
    EXPECT_EQ(marker->GetColor(), QelColor(1.0, 0.0, 0.0));
    // Reset adds and removes no type property.
    EXPECT_TRUE(marker->GetIKPullProperty().IsValid());
}

} // namespace
