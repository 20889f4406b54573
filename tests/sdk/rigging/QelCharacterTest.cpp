// Characters: the node-id and group tables, links bound by operation and by connection (with the
// back-records on the nodes), input, copy and teardown, the 236 properties with their defaults
// and flags, the solver-parameter table, and the conversion of the older roll convention.
#include "../animation/QelAnimLayerTestSupport.h"

#include "sdk/object/QelConnectEvent.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelControlSetPlug.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// ---------------------------------------------------------------------------------------------
// Node ids and groups

TEST(CharacterNodeIds, GroupsCoverEveryIdButReferenceOnce)
{
    const int counts[kQelCharacterGroupCount] = {15, 9, 9, 16, 1, 30, 30, 5, 12, 9, 30, 30, 4};
    std::set<int> ids;
    std::set<std::string> names;
    int total = 0;
    for (int g = 0; g < kQelCharacterGroupCount; ++g) {
        ASSERT_EQ(QelCharacter::GetGroupMemberCount(g), counts[g]) << g;
        for (int i = 0; i < counts[g]; ++i) {
            const int id = QelCharacter::GetGroupMemberNodeId(g, i);
            ids.insert(id);
            names.insert(QelCharacter::GetGroupMemberName(g, i));
            // Every lookup finds the member where the tables put it.
            int group = -1, index = -1, version = 0, byName = -1;
            const char* name = nullptr;
            EXPECT_TRUE(QelCharacter::GetCharacterGroupIndexByNodeId(id, group, index));
            EXPECT_EQ(group, g);
            EXPECT_EQ(index, i);
            EXPECT_TRUE(QelCharacter::GetCharacterGroupNameByNodeId(id, name));
            EXPECT_STREQ(name, QelCharacter::GetGroupMemberName(g, i));
            EXPECT_TRUE(QelCharacter::GetCharacterNodeIdByName(name, byName));
            EXPECT_EQ(byName, id);
            EXPECT_TRUE(QelCharacter::GetCharacterGroupVersionByNodeId(id, version));
            EXPECT_EQ(version, QelCharacter::GetGroupMemberVersion(g, i));
            ++total;
        }
    }
    EXPECT_EQ(total, 200);
    EXPECT_EQ(ids.size(), 200u);
    EXPECT_EQ(names.size(), 200u);
    EXPECT_EQ(ids.count(67), 0u);
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), 200);
}

TEST(CharacterNodeIds, ReferenceAndOrderingCases)
{
    int group = 99, index = 99, version = 0, id = -1;
    const char* name = nullptr;
    EXPECT_FALSE(QelCharacter::GetCharacterGroupIndexByNodeId(67, group, index));
    EXPECT_EQ(group, 99);
    EXPECT_TRUE(QelCharacter::GetCharacterGroupNameByNodeId(67, name));
    EXPECT_STREQ(name, "Reference");
    EXPECT_TRUE(QelCharacter::GetCharacterGroupVersionByNodeId(67, version));
    EXPECT_EQ(version, 4000);
    EXPECT_TRUE(QelCharacter::GetCharacterNodeIdByName("Reference", id));
    EXPECT_EQ(id, 67);
    EXPECT_FALSE(QelCharacter::FindCharacterGroupIndexByName("Reference", false, group, index));
    EXPECT_FALSE(QelCharacter::GetCharacterNodeIdByName("hips", id));
    EXPECT_FALSE(QelCharacter::GetCharacterGroupNameByNodeId(201, name));
    EXPECT_FALSE(QelCharacter::GetCharacterGroupNameByNodeId(-1, name));

    // The limit scans groups 0 through the one given.
    group = 2;
    EXPECT_FALSE(QelCharacter::FindCharacterGroupIndexByName("Neck1", true, group, index));
    EXPECT_EQ(group, 2);
    for (int g : {9, 12}) {
        group = g;
        EXPECT_TRUE(QelCharacter::FindCharacterGroupIndexByName("Neck1", true, group, index));
        EXPECT_EQ(group, 9);
        EXPECT_EQ(index, 0);
    }
    EXPECT_TRUE(QelCharacter::FindCharacterGroupIndexByName("Neck1", false, group = 0, index));
    EXPECT_EQ(group, 9);
    group = 5;
    EXPECT_TRUE(QelCharacter::FindCharacterGroupIndexByName("Hips", true, group, index));
    EXPECT_EQ(group, 0);
    EXPECT_EQ(index, 0);

    EXPECT_EQ(QelCharacter::GetGroupMemberNodeId(3, 12), 93);
    EXPECT_STREQ(QelCharacter::GetGroupMemberName(3, 12), "LeftForeArmRollEx");
    EXPECT_EQ(QelCharacter::GetGroupMemberNodeId(3, 13), 92);
    for (auto [nodeId, expected] : {std::pair{88, 4600}, {98, 4500}, {0, 4000}, {199, 4500}, {110, 4500}}) {
        EXPECT_TRUE(QelCharacter::GetCharacterGroupVersionByNodeId(nodeId, version));
        EXPECT_EQ(version, expected) << nodeId;
    }
}

// ---------------------------------------------------------------------------------------------
// Links, input, copy and teardown

class CharacterTest : public AnimLayerSceneTest {
protected:
    void SetUp() override
    {
        AnimLayerSceneTest::SetUp();
        character = QelCharacter::Create(manager, "Hero");
        ASSERT_NE(character, nullptr);
    }
    QelNode* Node(const char* name) { return QelNode::Create(manager, name); }
    static bool HasRecord(const QelNode* node, const QelCharacter* c, int kind, int index, int sub = 0)
    {
        return node->FindCharacterLink(const_cast<QelCharacter*>(c), kind, index, sub) >= 0;
    }
    static QelProperty LinkProperty(const QelCharacter* c, const char* nodeName)
    {
        return c->FindProperty((std::string(nodeName) + "Link").c_str(), true);
    }

    QelCharacter* character = nullptr;
};

TEST_F(CharacterTest, LinkPropertiesFollowTheCharacterPropertiesInIdOrder)
{
    // Constraint base (3), 236 character properties, then 201 link properties.
    std::vector<std::string> names;
    for (QelProperty p = character->GetFirstProperty(); p.IsValid(); p = character->GetNextProperty(p))
        names.push_back(p.GetName().Buffer());
    ASSERT_EQ(names.size(), 3u + 236u + 201u);
    EXPECT_EQ(names[0], "Active");
    EXPECT_EQ(names[3], "SourceObject");
    EXPECT_EQ(names[3 + 235], "SnSReachHead");
    EXPECT_EQ(names[239], "HipsLink");
    EXPECT_EQ(names[239 + 67], "ReferenceLink");
    EXPECT_EQ(names.back(), "RightShoulderExtraLink");
    EXPECT_EQ(LinkProperty(character, "Hips").GetUserTag(), 1000);
    EXPECT_EQ(LinkProperty(character, "Reference").GetUserTag(), 1067);
    EXPECT_EQ(LinkProperty(character, "RightShoulderExtra").GetUserTag(), 1200);
    EXPECT_EQ(LinkProperty(character, "Hips").GetDataType(), QelGetStandardDataType(kQelDataTypeObject));
    EXPECT_EQ(character->GetConstraintType(), kQelConstraintCharacter);
    EXPECT_EQ(character->GetVersion(), 460);
    EXPECT_EQ(manager->FindClassByFileType("Constraint", "Character"), QelCharacter::ClassId);
}

TEST_F(CharacterTest, ConnectingANodeToALinkPropertyBindsTheLink)
{
    QelNode* hand = Node("Hand");
    QelCharacterLink templateOnly;
    templateOnly.mTemplateName = "LeftHandTemplate";
    templateOnly.mOffsetT = QelVector4(1, 2, 3, 1);
    ASSERT_TRUE(character->SetCharacterLink(14, templateOnly, false));

    QelProperty property = LinkProperty(character, "LeftHand");
    ASSERT_EQ(property.GetUserTag(), 1014);
    ASSERT_TRUE(property.ConnectSourceObject(hand));
    QelCharacterLink link;
    ASSERT_TRUE(character->GetCharacterLink(14, &link));
    EXPECT_EQ(link.mNode, hand);
    EXPECT_TRUE(HasRecord(hand, character, kQelCharacterLinkRecord, 14));

    ASSERT_TRUE(property.DisconnectSourceObject(hand));
    ASSERT_TRUE(character->GetCharacterLink(14, &link)); // the template name keeps it set
    EXPECT_EQ(link.mNode, nullptr);
    EXPECT_STREQ(link.mTemplateName.Buffer(), "LeftHandTemplate");
    EXPECT_EQ(link.mOffsetT, QelVector4(1, 2, 3, 1));
    EXPECT_FALSE(HasRecord(hand, character, kQelCharacterLinkRecord, 14));
}

TEST_F(CharacterTest, SetCharacterLinkStoresValuesAndReconnectsOnRequest)
{
    QelNode* hips = Node("Hips");
    QelNode* other = Node("Other");
    QelCharacterLink link;
    link.mNode = hips;
    link.mAxisLen = 4.0;
    EXPECT_FALSE(character->SetCharacterLink(201, link));
    EXPECT_FALSE(character->SetCharacterLink(-1, link));
    EXPECT_FALSE(character->GetCharacterLink(201, &link));
    EXPECT_EQ(character->GetCharacterLink(-1), nullptr);
    EXPECT_FALSE(character->GetCharacterLink(5, nullptr)); // empty

    // Without update the link property keeps its connections.
    ASSERT_TRUE(character->SetCharacterLink(0, link, false));
    EXPECT_EQ(LinkProperty(character, "Hips").GetSourceObjectCount(), 0);
    EXPECT_TRUE(HasRecord(hips, character, kQelCharacterLinkRecord, 0));
    EXPECT_DOUBLE_EQ(character->GetCharacterLink(0)->mAxisLen, 4.0);
    // The stored link keeps its property handle through every assignment.
    EXPECT_TRUE(character->GetCharacterLink(0)->mPropertyLink.IsValid());

    link.mNode = other;
    ASSERT_TRUE(character->SetCharacterLink(0, link, true));
    EXPECT_EQ(LinkProperty(character, "Hips").GetSourceObject(0), other);
    EXPECT_EQ(LinkProperty(character, "Hips").GetSourceObjectCount(), 1);
    EXPECT_FALSE(HasRecord(hips, character, kQelCharacterLinkRecord, 0));
    EXPECT_EQ(other->GetCharacterLinkCount(), 1);
    EXPECT_EQ(character->GetCharacterLink(0)->mNode, other);

    // A copy-constructed record starts without handles; an assigned one keeps its own.
    const QelCharacterLink copy(*character->GetCharacterLink(0));
    EXPECT_FALSE(copy.mPropertyLink.IsValid());
    EXPECT_EQ(copy.mNode, other);
}

TEST_F(CharacterTest, ADestroyedNodeLeavesEverySlotItHeld)
{
    QelNode* node = Node("Shared");
    QelCharacterLink link;
    link.mNode = node;
    ASSERT_TRUE(character->SetCharacterLink(3, link));
    QelControlSetLink fk;
    fk.mNode = node;
    QelControlSetEffector effector;
    effector.mNode = node;
    QelControlSet& set = character->GetControlSet();
    ASSERT_TRUE(set.SetControlSetLink(3, fk));
    ASSERT_TRUE(set.SetEffector(1, effector));
    ASSERT_TRUE(set.SetEffectorAux(1, node, 14));
    EXPECT_EQ(node->GetCharacterLinkCount(), 4);
    node->Destroy();
    EXPECT_FALSE(character->GetCharacterLink(3, nullptr));
    EXPECT_FALSE(set.GetControlSetLink(3, nullptr));
    EXPECT_FALSE(set.GetEffector(1, nullptr));
    EXPECT_FALSE(set.GetEffectorAux(1, nullptr, 14));
    EXPECT_EQ(LinkProperty(character, "LeftFoot").GetSourceObjectCount(), 0);
}

TEST_F(CharacterTest, InputIsAPlugOrACharacter)
{
    QelControlSetPlug* plug = QelControlSetPlug::Create(manager, "Plug");
    QelNode* hips = Node("HipsCtrl");
    QelNode* wrist = Node("WristCtrl");
    QelNode* pivot = Node("WristPivot");
    plug->FindProperty("Hips").ConnectSourceObject(hips);
    QelProperty leftWrist = plug->FindProperty("LeftWristEffector");
    leftWrist.ConnectSourceObject(wrist);
    leftWrist.ConnectSourceObject(pivot);
    const int fkIk = kQelControlSetTypeFKIK;
    plug->ControlSetType.Set(&fkIk, kQelValueEnum, true);

    EXPECT_EQ(character->GetInputType(), kQelCharacterInputNone);
    character->SetInput(kQelCharacterInputCharacter, plug); // the wrong class: nothing
    EXPECT_EQ(character->GetInputType(), kQelCharacterInputNone);
    ASSERT_TRUE(character->GetRootProperty().ConnectSourceObject(plug));
    EXPECT_EQ(character->GetInputType(), kQelCharacterInputControlSet);
    EXPECT_EQ(character->GetInputObject(), plug);
    EXPECT_EQ(character->ControlSet.GetSourceObject(0), plug);
    // Asking to connect the same plug again is refused.
    EXPECT_FALSE(character->GetRootProperty().ConnectSourceObject(plug));

    const QelControlSet& set = character->GetControlSet();
    EXPECT_EQ(set.GetType(), kQelControlSetTypeFKIK);
    QelControlSetLink link;
    ASSERT_TRUE(set.GetControlSetLink(0, &link));
    EXPECT_EQ(link.mNode, hips);
    QelControlSetEffector effector;
    ASSERT_TRUE(set.GetEffector(3, &effector));
    EXPECT_EQ(effector.mNode, wrist);
    EXPECT_TRUE(effector.mShow);
    EXPECT_FALSE(effector.mTActive || effector.mRActive || effector.mCandidateTActive || effector.mCandidateRActive);
    QelNode* aux = nullptr;
    ASSERT_TRUE(set.GetEffectorAux(3, &aux, 1));
    EXPECT_EQ(aux, pivot);

    QelCharacter* source = QelCharacter::Create(manager, "Source");
    character->SetInput(kQelCharacterInputCharacter, source);
    EXPECT_EQ(character->GetInputType(), kQelCharacterInputCharacter);
    EXPECT_EQ(character->Character.GetSourceObject(0), source);
    EXPECT_EQ(character->ControlSet.GetSourceObject(0), plug); // the other reference stays
    character->SetInput(3, source);
    character->SetInput(kQelCharacterInputControlSet, nullptr);
    EXPECT_EQ(character->GetInputObject(), source);
}

TEST_F(CharacterTest, CopyTakesValuesWithoutNodes)
{
    QelNode* node = Node("Spine");
    QelCharacterLink link;
    link.mNode = node;
    link.mTemplateName = "SpineTemplate";
    link.mOffsetR = QelVector4(0, 90, 0, 1);
    ASSERT_TRUE(character->SetCharacterLink(9, link));
    QelControlSet& set = character->GetControlSet();
    set.SetType(kQelControlSetTypeIKOnly);
    set.SetLockPick(true);
    QelControlSetLink fk;
    fk.mNode = node;
    fk.mTemplateName = "SpineCtrl";
    set.SetControlSetLink(9, fk);
    QelControlSetEffector effector;
    effector.mNode = node;
    effector.mRActive = true;
    set.SetEffector(15, effector);
    set.SetEffectorAux(15, node, 2);
    const double pull = 42.0;
    character->FindProperty("CtrlPullHead").Set(&pull, kQelValueNumber, true);

    QelCharacter* copy = QelCharacter::Create(manager, "Copy");
    copy->Copy(*character);
    QelCharacterLink copied;
    ASSERT_TRUE(copy->GetCharacterLink(9, &copied));
    EXPECT_EQ(copied.mNode, nullptr);
    EXPECT_STREQ(copied.mTemplateName.Buffer(), "SpineTemplate");
    EXPECT_EQ(copied.mOffsetR, QelVector4(0, 90, 0, 1));
    EXPECT_DOUBLE_EQ(copy->FindProperty("CtrlPullHead").Get<double>(), 42.0);
    const QelControlSet& copiedSet = copy->GetControlSet();
    EXPECT_EQ(copiedSet.GetType(), kQelControlSetTypeIKOnly);
    EXPECT_TRUE(copiedSet.GetLockPick());
    QelControlSetLink copiedFk;
    ASSERT_TRUE(copiedSet.GetControlSetLink(9, &copiedFk));
    EXPECT_EQ(copiedFk.mNode, nullptr);
    EXPECT_STREQ(copiedFk.mTemplateName.Buffer(), "SpineCtrl");
    EXPECT_FALSE(copiedSet.GetEffector(15, nullptr));
    EXPECT_FALSE(copiedSet.GetEffectorAux(15, nullptr, 2));
    EXPECT_EQ(node->GetCharacterLinkCount(), 4); // the copy took no node
}

TEST_F(CharacterTest, DestructEmptiesTheCharacterAndReleasesItsNodes)
{
    QelNode* node = Node("Head");
    QelCharacterLink link;
    link.mNode = node;
    character->SetCharacterLink(20, link);
    QelControlSetEffector effector;
    effector.mNode = node;
    character->GetControlSet().SetEffector(15, effector);
    ASSERT_EQ(node->GetCharacterLinkCount(), 2);
    character->Destruct(false);
    EXPECT_STREQ(character->GetName(), "");
    EXPECT_STREQ(character->GetInitialName(), "");
    EXPECT_EQ(node->GetCharacterLinkCount(), 0);
    // The object is then destroyed as usual; the node survives it.
    character->Destroy();
    character = nullptr;
    EXPECT_STREQ(node->GetName(), "Head");
}

// ---------------------------------------------------------------------------------------------
// Properties, parameters and rolls

TEST_F(CharacterTest, PropertiesHoldTheirDefaultsAndFlags)
{
    struct Expect {
        const char* name;
        double value;
    };
    const Expect numbers[] = {
        {"PullIterationCount", 10},   {"Posture", 0},           {"ScaleCompensation", 100},
        {"ScaleCompensationMode", 1}, {"LeftLegRoll", 60},      {"LeftUpLegRollEx", 40},
        {"LeftLegRollEx", 80},        {"FootBackToAnkle", 4.5}, {"HandMiddleToWrist", 13},
        {"CtrlEnforceGravity", 60},   {"CtrlPullLeftHand", 100}, {"CtrlResistLeftKnee", 50},
        {"ZeqVersion", 1},            {"SnSSpineFreedom", 10},  {"StretchStopArmsAndLegs", 110},
        {"MassCenterCompensation", 80}, {"RightFootPinkyTip", 0.5}, {"DisplacementMemoryMode", 0},
        {"AnkleStabilizationRecoveryTimeMode", 1}, {"FootFingerContactMode", 1}, {"ReachActorRightAnkleRotation", 100},
    };
    for (const Expect& e : numbers) EXPECT_DOUBLE_EQ(character->FindProperty(e.name).Get<double>(), e.value) << e.name;
    for (const char* name : {"Characterize", "FingerSolving", "LeftLegRollMode", "RightForeArmRollExMode"})
        EXPECT_TRUE(character->FindProperty(name).Get<bool>()) << name;
    for (const char* name : {"ForceActorSpace", "MirrorMode", "SyncMode", "LockPick"})
        EXPECT_FALSE(character->FindProperty(name).Get<bool>()) << name;

    EXPECT_TRUE(character->FindProperty("SyncMode").GetFlag(kQelPropertyFlagHidden));
    EXPECT_FALSE(character->FindProperty("SyncMode").GetFlag(kQelPropertyFlagAnimatable));
    EXPECT_TRUE(character->FindProperty("LockXForm").GetFlag(kQelPropertyFlagNotSavable));
    EXPECT_TRUE(character->FindProperty("LockPick").GetFlag(kQelPropertyFlagNotSavable));
    EXPECT_TRUE(character->FindProperty("ScaleCompensation").GetFlag(kQelPropertyFlagAnimatable));
    EXPECT_FALSE(character->FindProperty("ScaleCompensationMode").GetFlag(kQelPropertyFlagAnimatable));
    EXPECT_TRUE(character->FindProperty("HipsTOffset").GetFlag(kQelPropertyFlagAnimatable));
    EXPECT_TRUE(character->FindProperty("Actor").GetFlag(kQelPropertyFlagDeclared));

    const QelProperty contact = character->FindProperty("FootFingerContactMode");
    ASSERT_EQ(contact.GetEnumCount(), 3);
    EXPECT_STREQ(contact.GetEnumValue(2), "Sticky & Spread");
    EXPECT_STREQ(character->FindProperty("HandFloorPivot").GetEnumValue(1), "Ankle");
    EXPECT_EQ(character->FindProperty("DisplacementMemoryMode").GetEnumCount(), 2);
    EXPECT_STREQ(character->FindProperty("HipsHeightCompensationMode").GetEnumValue(0), "Off");
    // Each property has its handle, in creation order.
    EXPECT_EQ(character->GetCharacterProperty(0), character->SourceObject);
    EXPECT_STREQ(character->GetCharacterProperty(235).GetName().Buffer(), "SnSReachHead");
    EXPECT_FALSE(character->GetCharacterProperty(236).IsValid());
}

TEST_F(CharacterTest, ConstructingAgainWritesDefaultsOnlyWhenForced)
{
    const double changed = 12.0;
    QelProperty roll = character->FindProperty("LeftLegRoll");
    roll.Set(&changed, kQelValueNumber, true);
    roll.ModifyFlag(kQelPropertyFlagAnimatable, false);
    character->ConstructProperties(false);
    EXPECT_DOUBLE_EQ(roll.Get<double>(), 12.0);
    EXPECT_FALSE(roll.GetFlag(kQelPropertyFlagAnimatable));
    EXPECT_EQ(character->FindProperty("Posture").GetEnumCount(), 2); // words are never doubled
    character->ConstructProperties(true);
    EXPECT_DOUBLE_EQ(roll.Get<double>(), 60.0);
    EXPECT_TRUE(roll.GetFlag(kQelPropertyFlagAnimatable));
}

TEST_F(CharacterTest, ParameterTableMapsOlderNamesOntoProperties)
{
    EXPECT_EQ(QelCharacter::GetParameterCount(), 199);
    struct Expect {
        const char* name;
        const char* value;
        const char* mode;
        int component;
        int unit;
    };
    const Expect cases[] = {
        {"HipsTOffsetY", "HipsTOffset", nullptr, 1, 3},
        {"ForceActorSpace", nullptr, "ForceActorSpace", 0, 0},
        {"Mirror", nullptr, "MirrorMode", 0, 0},
        {"ScaleCompensation", "ScaleCompensation", "ScaleCompensationMode", 0, 6},
        {"ParamCtrlNeckStiffness", "CtrlNeckStiffness", nullptr, 0, 1},
        {"ReachActorLeftAnkleRotationRotation", "ReachActorLeftAnkleRotation", nullptr, 0, 1},
        {"ShoulderCorrection", "ShoulderCorrection", nullptr, 0, 1}, // row 153, not 176
        {"Orientation", "OrientationDamping", "OrientationDampingMode", 0, 2},
        {"AnkleStabilizationAngularPerimeter", "AnkleStabilizationAngularPerimeter",
         "AnkleStabilizationAngularPerimeterMode", 0, 4},
    };
    for (const Expect& e : cases) {
        const char* value = "untouched";
        const char* mode = "untouched";
        int unit = -1, component = -1;
        QelCharacter::FindParameter(e.name, &value, &mode, &unit, &component);
        EXPECT_STREQ(value, e.value) << e.name;
        EXPECT_STREQ(mode, e.mode) << e.name;
        EXPECT_EQ(component, e.component) << e.name;
        EXPECT_EQ(unit, e.unit) << e.name;
    }
    const char* value = "untouched";
    QelCharacter::FindParameter("ReachActorLeftAnkleRotation", &value, nullptr, nullptr, nullptr);
    EXPECT_STREQ(value, "untouched");
    EXPECT_EQ(QelCharacter::FindParameterEntry("mirror"), nullptr);

    // Every row names properties the character has; the table's last row is SnSReachHead.
    const char* name = nullptr;
    const char* mode2 = nullptr;
    for (int i = 0; i < QelCharacter::GetParameterCount(); ++i) {
        const char* v = nullptr;
        const char* m = nullptr;
        QelCharacter::GetParameter(i, &v, &m, nullptr, nullptr, &name, &mode2);
        EXPECT_EQ(m, mode2);
        if (v) EXPECT_TRUE(character->FindProperty(v).IsValid()) << name;
        if (m) EXPECT_TRUE(character->FindProperty(m).IsValid()) << name;
    }
    EXPECT_STREQ(name, "SnSReachHead");
    QelCharacter::GetParameter(176, &value, nullptr, nullptr, nullptr, &name, nullptr);
    EXPECT_STREQ(name, "ShoulderCorrection");
    EXPECT_STREQ(value, "RealisticShoulder");
}

TEST_F(CharacterTest, OlderRollsConvertWithTheirAnimation)
{
    ASSERT_TRUE(scene->GetRootProperty().ConnectSourceObject(character));
    QelProperty leftLeg = character->FindProperty("LeftLegRoll");
    const double thirty = 30.0;
    leftLeg.Set(&thirty, kQelValueNumber, true);
    QelAnimCurveNode* curveNode = Animate(base, leftLeg, {20.0}, {1.0});
    ASSERT_NE(curveNode, nullptr);
    QelAnimCurve* curve = curveNode->GetCurve(0);
    ASSERT_NE(curve, nullptr);
    curve->KeySetValue(0, 25.0f);
    const float secondKey = curve->KeyGetValue(1);
    const bool mode = character->FindProperty("RightLegRollMode").Get<bool>();

    character->SetVersion(0);
    EXPECT_TRUE(character->HasLegacyRolls());
    character->ConvertLegacyRolls();
    EXPECT_EQ(character->GetVersion(), 460);
    EXPECT_DOUBLE_EQ(leftLeg.Get<double>(), 70.0);
    EXPECT_DOUBLE_EQ(character->FindProperty("RightLegRoll").Get<double>(), 40.0);
    EXPECT_DOUBLE_EQ(character->FindProperty("LeftForeArmRoll").Get<double>(), 100.0);
    EXPECT_DOUBLE_EQ(character->FindProperty("LeftArmRoll").Get<double>(), 0.0); // not one of the four
    EXPECT_EQ(character->FindProperty("RightLegRollMode").Get<bool>(), mode);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(0), 75.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(1), 100.0f - secondKey);
    EXPECT_FLOAT_EQ(curveNode->GetChannelValue(0, 0.0f), 80.0f);

    // Current convention: nothing converts. Writing the older one and back restores the values.
    character->ConvertLegacyRolls();
    EXPECT_DOUBLE_EQ(leftLeg.Get<double>(), 70.0);
    character->SetVersionAndConvertRolls(0);
    EXPECT_EQ(character->GetVersion(), 0);
    EXPECT_DOUBLE_EQ(leftLeg.Get<double>(), 30.0);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(0), 25.0f);
    character->RestoreCurrentRolls();
    EXPECT_DOUBLE_EQ(leftLeg.Get<double>(), 70.0);
    EXPECT_EQ(character->GetVersion(), 460);
}

TEST_F(CharacterTest, RollConversionWithoutSceneChangesStaticValuesOnly)
{
    QelCharacter* loose = QelCharacter::Create(manager, "Loose");
    loose->SetVersion(459);
    loose->ConvertLegacyRolls();
    EXPECT_DOUBLE_EQ(loose->FindProperty("LeftLegRoll").Get<double>(), 40.0);
    EXPECT_DOUBLE_EQ(loose->FindProperty("RightForeArmRoll").Get<double>(), 100.0);
    loose->SetVersion(500);
    loose->ConvertLegacyRolls(); // above 460 becomes 460 without converting
    EXPECT_EQ(loose->GetVersion(), 460);
    EXPECT_DOUBLE_EQ(loose->FindProperty("LeftLegRoll").Get<double>(), 40.0);
}

} // namespace
