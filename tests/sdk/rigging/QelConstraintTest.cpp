// Constraints: the class table rows, the property defaults of every kind, source weights and the
// parent's offsets (found under the current name, read under the initial one), the generic
// interface, and sources or targets destroyed under a constraint.
#include "../object/QelObjectTestSupport.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelConstraintAim.h"
#include "sdk/rigging/QelConstraintCustom.h"
#include "sdk/rigging/QelConstraintParent.h"
#include "sdk/rigging/QelConstraintPosition.h"
#include "sdk/rigging/QelConstraintRotation.h"
#include "sdk/rigging/QelConstraintScale.h"
#include "sdk/rigging/QelConstraintSingleChainIK.h"
#include "sdk/scene/QelNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ConstraintTest : public ObjectModelTest {
protected:
    QelNode* Node(const char* name) { return QelNode::Create(manager, name); }

    // The value of a property as text: "1"/"0" for Bool, the number, or "x,y,z" for vectors.
    static std::string Value(const QelObject* object, const char* name)
    {
        const QelProperty p = object->FindProperty(name, true);
        if (!p.IsValid()) return "missing";
        switch (p.GetDataType().GetType()) {
        case kQelValueBool: return p.Get<bool>() ? "1" : "0";
        case kQelValueVector: {
            const QelDouble3 v = p.Get<QelDouble3>();
            return std::to_string(int(v[0])) + "," + std::to_string(int(v[1])) + "," + std::to_string(int(v[2]));
        }
        default: return std::to_string(int(p.Get<double>()));
        }
    }
};

TEST_F(ConstraintTest, FileTypesFindEveryKindAndTheTypeCodesFollowTheTable)
{
    struct Row {
        const char* subType;
        QelClassId* classId;
        int type;
    };
    const Row rows[] = {
        {"Constraint", &QelConstraint::ClassId, kQelConstraintBase},
        {"Position From Positions", &QelConstraintPosition::ClassId, kQelConstraintPosition},
        {"Rotation From Rotations", &QelConstraintRotation::ClassId, kQelConstraintRotation},
        {"Scale From Scales", &QelConstraintScale::ClassId, kQelConstraintScale},
        {"Parent-Child", &QelConstraintParent::ClassId, kQelConstraintParent},
        {"Single Chain IK", &QelConstraintSingleChainIK::ClassId, kQelConstraintSingleChainIK},
        {"Aim", &QelConstraintAim::ClassId, kQelConstraintAim},
        {"Custom", &QelConstraintCustom::ClassId, kQelConstraintCustom},
    };
    for (const Row& row : rows) {
        const QelClassId id = manager->FindClassByFileType("Constraint", row.subType);
        EXPECT_EQ(id, *row.classId) << row.subType;
        auto* constraint = QelCast<QelConstraint>(manager->CreateObject(id, row.subType));
        ASSERT_NE(constraint, nullptr) << row.subType;
        EXPECT_EQ(constraint->GetConstraintType(), row.type) << row.subType;
        EXPECT_EQ(constraint->GetTypePrefix(), QelString("Constraint::")) << row.subType;
        // The base's three properties on every kind.
        EXPECT_EQ(Value(constraint, "Active"), "1");
        EXPECT_EQ(Value(constraint, "Lock"), "0");
        EXPECT_EQ(Value(constraint, "Weight"), "100");
        EXPECT_TRUE(constraint->Weight.GetFlag(kQelPropertyFlagAnimatable));
    }
}

TEST_F(ConstraintTest, NewConstraintsHoldTheirDefaults)
{
    struct Expect {
        QelClassId* classId;
        std::vector<std::pair<const char*, const char*>> values;
    };
    const Expect cases[] = {
        {&QelConstraintAim::ClassId,
         {{"WorldUpType", "4"}, {"UpVector", "0,1,0"}, {"WorldUpVector", "0,1,0"}, {"AimVector", "1,0,0"},
          {"RotationOffset", "0,0,0"}, {"AffectX", "1"}, {"AffectY", "1"}, {"AffectZ", "1"}}},
        {&QelConstraintParent::ClassId,
         {{"AffectTranslationX", "1"}, {"AffectRotationZ", "1"}, {"AffectScalingX", "0"}, {"AffectScalingZ", "0"}}},
        {&QelConstraintPosition::ClassId, {{"Translation", "0,0,0"}, {"AffectY", "1"}}},
        {&QelConstraintRotation::ClassId, {{"Rotation", "0,0,0"}}},
        {&QelConstraintScale::ClassId, {{"Scaling", "0,0,0"}, {"Translation", "missing"}}},
        {&QelConstraintSingleChainIK::ClassId,
         {{"PoleVector", "0,1,0"}, {"Twist", "0"}, {"SolverType", "0"}, {"PoleVectorType", "0"}}},
        {&QelConstraintCustom::ClassId, {{"AffectX", "missing"}}},
    };
    for (const Expect& c : cases) {
        QelObject* object = manager->CreateObject(*c.classId, "c");
        ASSERT_NE(object, nullptr);
        for (const auto& [name, value] : c.values) EXPECT_EQ(Value(object, name), value) << c.classId->GetName() << name;
    }
    // The enum-like settings are plain integers: no texts are registered on them.
    auto* aim = QelConstraintAim::Create(manager, "aim");
    EXPECT_EQ(aim->WorldUpType.GetEnumCount(), 0);
    EXPECT_TRUE(aim->AimVector.GetFlag(kQelPropertyFlagAnimatable));
    EXPECT_FALSE(aim->AffectX.GetFlag(kQelPropertyFlagAnimatable));
}

TEST_F(ConstraintTest, SourcesCarryWeightsUnderTheirCurrentName)
{
    auto* position = QelConstraintPosition::Create(manager, "pos");
    QelNode* a = Node("A");
    QelNode* b = Node("B");
    EXPECT_DOUBLE_EQ(position->GetSourceWeight(a), 100.0);
    EXPECT_DOUBLE_EQ(position->GetSourceWeight(nullptr), 100.0);
    position->AddConstraintSource(a, 35.0);
    position->AddConstraintSource(b);
    position->AddConstraintSource(nullptr, 10.0);
    EXPECT_EQ(position->GetConstraintSourceCount(), 2);
    EXPECT_EQ(position->GetConstraintSource(0), a);
    EXPECT_EQ(position->GetConstraintSource(1), b);
    EXPECT_EQ(position->GetConstraintSource(2), nullptr);
    EXPECT_DOUBLE_EQ(position->GetSourceWeight(a), 35.0);
    EXPECT_DOUBLE_EQ(position->GetSourceWeight(b), 100.0);
    EXPECT_TRUE(position->FindProperty("A.Weight").GetFlag(kQelPropertyFlagAnimatable));
    a->SetName("Renamed");
    EXPECT_DOUBLE_EQ(position->GetSourceWeight(a), 100.0);
    // Removing answers true whether or not the source was there.
    EXPECT_TRUE(position->RemoveConstraintSource(Node("Stranger")));
    EXPECT_TRUE(position->RemoveConstraintSource(b));
    EXPECT_FALSE(position->RemoveConstraintSource(nullptr));
    EXPECT_EQ(position->GetConstraintSourceCount(), 1);
}

TEST_F(ConstraintTest, ParentOffsetsAreSetUnderTheCurrentNameAndReadUnderTheInitialOne)
{
    auto* parent = QelConstraintParent::Create(manager, "parent");
    QelNode* source = Node("Arm");
    parent->AddConstraintSource(source, 50.0);
    EXPECT_DOUBLE_EQ(parent->GetSourceWeight(source), 50.0);
    const QelProperty offsetT = parent->FindProperty("Arm.Offset T");
    ASSERT_TRUE(offsetT.IsValid());
    EXPECT_EQ(offsetT.GetDataType(), QelGetStandardDataType(kQelDataTypeTranslation));
    EXPECT_EQ(parent->FindProperty("Arm.Offset R").GetDataType(), QelGetStandardDataType(kQelDataTypeTranslation));
    parent->SetTranslationOffset(source, QelVector4(1, 2, 3, 0));
    parent->SetRotationOffset(source, QelVector4(10, 20, 30, 0));
    EXPECT_EQ(parent->GetTranslationOffset(source), QelVector4(1, 2, 3, 1));
    EXPECT_DOUBLE_EQ(parent->GetTranslationOffset(source).w, 1.0);
    EXPECT_EQ(parent->GetRotationOffset(source), QelVector4(10, 20, 30, 1));

    // Renamed after it was added: the setters look under the new current name, which has no
    // offsets, while the getters still read under the initial name.
    source->SetName("Hand");
    parent->SetTranslationOffset(source, QelVector4(7, 7, 7, 0));
    EXPECT_EQ(parent->GetTranslationOffset(source), QelVector4(1, 2, 3, 1));

    // A source whose initial name differs from its current one reads (0, 0, 0, 1), while the
    // setters reach the properties made under its current name.
    QelNode* other = Node("Leg");
    other->SetName("Knee");
    parent->AddConstraintSource(other);
    parent->SetTranslationOffset(other, QelVector4(4, 5, 6, 0));
    EXPECT_EQ(parent->FindProperty("Knee.Offset T").Get<QelDouble3>()[0], 4.0);
    EXPECT_EQ(parent->GetTranslationOffset(other), QelVector4(0, 0, 0, 1));
    EXPECT_DOUBLE_EQ(parent->GetTranslationOffset(other).w, 1.0);
    EXPECT_EQ(parent->GetRotationOffset(nullptr), QelVector4(0, 0, 0, 1));
}

TEST_F(ConstraintTest, GenericInterfaceAndSingleReferences)
{
    QelNode* target = Node("Target");
    QelNode* up = Node("Up");
    auto* aim = QelConstraintAim::Create(manager, "aim");
    EXPECT_TRUE(aim->SetConstrainedObject(target));
    EXPECT_FALSE(aim->SetConstrainedObject(nullptr)); // the old source is gone, nothing connected
    EXPECT_EQ(aim->GetConstrainedObject(), nullptr);
    EXPECT_TRUE(aim->SetConstrainedObject(target));
    EXPECT_TRUE(aim->SetWorldUpObject(up));
    EXPECT_EQ(aim->GetWorldUpObject(), up);
    aim->AddConstraintSource(up, 20.0);
    const QelConstraint* base = aim;
    EXPECT_EQ(base->GetConstrainedObject(), target);
    EXPECT_EQ(base->GetConstraintSourceCount(), 1);

    auto* ik = QelConstraintSingleChainIK::Create(manager, "ik");
    QelNode* pole = Node("Pole");
    ik->AddConstraintSource(pole);
    EXPECT_TRUE(ik->SetFirstJointObject(Node("Shoulder")));
    EXPECT_TRUE(ik->SetEndJointObject(Node("Wrist")));
    EXPECT_TRUE(ik->SetEffectorObject(target));
    EXPECT_STREQ(ik->GetFirstJointObject()->GetName(), "Shoulder");
    EXPECT_STREQ(ik->GetEndJointObject()->GetName(), "Wrist");
    EXPECT_EQ(ik->GetEffectorObject(), target);
    const QelConstraint* ikBase = ik;
    EXPECT_EQ(ikBase->GetConstrainedObject(), nullptr);
    EXPECT_EQ(ikBase->GetConstraintSourceCount(), 1);
    EXPECT_EQ(ikBase->GetConstraintSource(0), pole);

    const QelConstraint* custom = QelConstraintCustom::Create(manager, "custom");
    EXPECT_EQ(custom->GetConstrainedObject(), nullptr);
    EXPECT_EQ(custom->GetConstraintSourceCount(), 0);
}

TEST_F(ConstraintTest, ADestroyedSourceOrTargetLeavesTheRestWorking)
{
    auto* rotation = QelConstraintRotation::Create(manager, "rot");
    QelNode* a = Node("A");
    QelNode* b = Node("B");
    QelNode* target = Node("Target");
    rotation->AddConstraintSource(a, 25.0);
    rotation->AddConstraintSource(b, 75.0);
    rotation->SetConstrainedObject(target);
    a->Destroy();
    EXPECT_EQ(rotation->GetConstraintSourceCount(), 1);
    EXPECT_EQ(rotation->GetConstraintSource(0), b);
    EXPECT_DOUBLE_EQ(rotation->GetSourceWeight(b), 75.0);
    target->Destroy();
    EXPECT_EQ(rotation->GetConstrainedObject(), nullptr);
    QelNode* next = Node("Next");
    EXPECT_TRUE(rotation->SetConstrainedObject(next));
    rotation->AddConstraintSource(Node("C"), 5.0);
    EXPECT_EQ(rotation->GetConstraintSourceCount(), 2);
    EXPECT_EQ(rotation->GetConstrainedObject(), next);
}

TEST_F(ConstraintTest, ANodeDestroysTheConstraintsItHolds)
{
    QelNode* node = Node("Holder");
    auto* constraint = QelConstraintParent::Create(manager, "held");
    QelNode* kept = Node("Kept");
    ASSERT_TRUE(node->GetRootProperty().ConnectSourceObject(constraint));
    ASSERT_TRUE(node->GetRootProperty().ConnectSourceObject(kept));
    const int before = QelConstraintParent::ClassId.GetInstanceCount();
    node->Destroy();
    // The constraint went with the node; the plain source stayed.
    EXPECT_EQ(QelConstraintParent::ClassId.GetInstanceCount(), before - 1);
    EXPECT_STREQ(kept->GetName(), "Kept");
}

} // namespace
