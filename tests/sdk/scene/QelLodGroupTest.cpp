#include "QelNodeTestSupport.h"

#include "sdk/object/QelDistance.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelLodGroup.h"

namespace {

class LodGroupTest : public NodeTest {
protected:
    void SetUp() override
    {
        NodeTest::SetUp();
        group = QelLODGroup::Create(manager, "Lod");
        ASSERT_NE(group, nullptr);
    }
    QelLODGroup* group = nullptr;
};

TEST_F(LodGroupTest, NewGroupHasDefaultsAndNoLevels)
{
    EXPECT_EQ(manager->FindClassByFileType("NodeAttribute", "LodGroup"), QelLODGroup::ClassId);
    EXPECT_EQ(QelLODGroup::CreateInContainer(nullptr, "x"), nullptr);
    EXPECT_EQ(group->GetAttributeType(), QelAttributeType::LODGroup);
    EXPECT_STREQ(group->GetTypeName().Buffer(), "LodGroup");
    const QelStringList flags = group->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags[0], "LodGroup");
    EXPECT_FALSE(group->MinMaxDistance.Get<bool>());
    EXPECT_EQ(group->MinDistance.Get<double>(), -100.0);
    EXPECT_EQ(group->MaxDistance.Get<double>(), 100.0);
    EXPECT_FALSE(group->WorldSpace.Get<bool>());
    EXPECT_TRUE(group->WorldSpace.GetFlag(kQelPropertyFlagDeclared));
    EXPECT_EQ(group->Thresholds.GetDataType(), QelGetStandardDataType(kQelDataTypeCompound));
    EXPECT_FALSE(group->Thresholds.GetFlag(kQelPropertyFlagDeclared));
    EXPECT_FALSE(group->Thresholds.GetChild().IsValid());
    EXPECT_FALSE(group->DisplayLevels.GetChild().IsValid());
    EXPECT_EQ(group->GetThresholdCount(), 0);
    EXPECT_EQ(group->GetDisplayLevelCount(), 0);
    QelDistance d;
    EXPECT_FALSE(group->GetThreshold(0, d));
}

TEST_F(LodGroupTest, ThresholdsAreNumberedChildren)
{
    for (float v : {10.0f, 20.0f, 40.0f}) EXPECT_TRUE(group->AddThreshold(QelDistance(v, QelSystemUnit(1.0))));
    EXPECT_EQ(group->GetThresholdCount(), 3);
    const char* const names[] = {"Level0", "Level1", "Level2"};
    int i = 0;
    for (QelProperty child = group->Thresholds.GetChild(); child.IsValid(); child = child.GetSibling(), ++i) {
        ASSERT_LT(i, 3);
        EXPECT_STREQ(child.GetNameAsCStr(), names[i]);
        EXPECT_EQ(child.GetDataType(), QelGetStandardDataType(kQelDataTypeDistance));
    }
    EXPECT_EQ(i, 3);

    QelDistance d;
    ASSERT_TRUE(group->GetThreshold(1, d));
    EXPECT_EQ(d, QelDistance(20.0f, QelSystemUnit(1.0)));
    EXPECT_TRUE(group->SetThreshold(1, QelDistance(25.0f, QelSystemUnit(2.54))));
    ASSERT_TRUE(group->GetThreshold(1, d));
    EXPECT_EQ(d, QelDistance(25.0f, QelSystemUnit(2.54)));

    struct Bad {
        int level;
        bool set, get;
    };
    // Set needs 0..count-1; Get accepts the count too but Level3 does not exist.
    for (const Bad& c : {Bad{3, false, false}, Bad{-1, false, false}, Bad{4, false, false}}) {
        EXPECT_EQ(group->SetThreshold(c.level, QelDistance(1.0f, QelSystemUnit(1.0))), c.set) << c.level;
        EXPECT_EQ(group->GetThreshold(c.level, d), c.get) << c.level;
    }
    EXPECT_FALSE(group->Thresholds.Find("Level3").IsValid());
}

TEST_F(LodGroupTest, LevelsReadFromAFileAreCountedOnceThenAppended)
{
    // As a reader leaves them: children without the group having counted anything.
    for (const char* name : {"Level0", "Level1"})
        QelProperty::Create(group->Thresholds, QelGetStandardDataType(kQelDataTypeDistance), name, "")
            .Set(QelDistance(5.0f, QelSystemUnit(1.0)));
    EXPECT_EQ(group->GetThresholdCount(), 2);
    EXPECT_TRUE(group->AddThreshold(QelDistance(50.0f, QelSystemUnit(1.0))));
    EXPECT_EQ(group->GetThresholdCount(), 3);
    QelDistance d;
    ASSERT_TRUE(group->GetThreshold(2, d));
    EXPECT_EQ(d.GetValue(), 50.0f);
}

TEST_F(LodGroupTest, AddBeforeCountingWritesLevelZero)
{
    QelProperty::Create(group->DisplayLevels, QelGetStandardDataType(kQelDataTypeEnum), "Level0", "").Set(1);
    // The count was never taken: the add lands on the existing Level0 and counts nothing.
    EXPECT_TRUE(group->AddDisplayLevel(2));
    EXPECT_EQ(group->DisplayLevels.GetChild().GetSibling().IsValid(), false);
    int value = -1;
    EXPECT_TRUE(group->GetDisplayLevel(0, value));
    EXPECT_EQ(value, 2);
    EXPECT_EQ(group->GetDisplayLevelCount(), 1);
}

TEST_F(LodGroupTest, DisplayLevelsBehaveLikeThresholds)
{
    for (int v : {0, 1, 2}) EXPECT_TRUE(group->AddDisplayLevel(v));
    EXPECT_EQ(group->GetDisplayLevelCount(), 3);
    EXPECT_EQ(group->DisplayLevels.Find("Level2").GetDataType(), QelGetStandardDataType(kQelDataTypeEnum));
    int value = -1;
    EXPECT_TRUE(group->SetDisplayLevel(0, 2));
    ASSERT_TRUE(group->GetDisplayLevel(0, value));
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(group->SetDisplayLevel(3, 1));
    EXPECT_FALSE(group->GetDisplayLevel(3, value));
    EXPECT_FALSE(group->GetDisplayLevel(-1, value));
    // The thresholds are a separate list.
    EXPECT_EQ(group->GetThresholdCount(), 0);
}

TEST_F(LodGroupTest, CopyBringsTheLevelsAlong)
{
    group->AddThreshold(QelDistance(7.0f, QelSystemUnit(1.0)));
    group->AddThreshold(QelDistance(9.0f, QelSystemUnit(1.0)));
    group->WorldSpace.Set(true);
    QelLODGroup* copy = QelLODGroup::Create(manager, "Copy");
    copy->Copy(*group);
    EXPECT_TRUE(copy->WorldSpace.Get<bool>());
    EXPECT_EQ(copy->GetThresholdCount(), 2);
    QelDistance d;
    ASSERT_TRUE(copy->GetThreshold(1, d));
    EXPECT_EQ(d.GetValue(), 9.0f);
    // The copy's members still designate its own properties.
    EXPECT_EQ(copy->Thresholds.GetOwner(), copy);
    EXPECT_TRUE(copy->SetThreshold(1, QelDistance(1.0f, QelSystemUnit(1.0))));
    ASSERT_TRUE(group->GetThreshold(1, d));
    EXPECT_EQ(d.GetValue(), 9.0f);
}

} // namespace
