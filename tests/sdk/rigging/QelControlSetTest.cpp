// Control sets and control-set plugs: effector defaults and switches, FK links and auxiliary
// pivots with their back-records, reset, the effector names, and the plug's properties filled
// into and from a control set.
#include "../object/QelObjectTestSupport.h"

#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelControlSet.h"
#include "sdk/rigging/QelControlSetPlug.h"
#include "sdk/scene/QelNode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ControlSetTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        character = QelCharacter::Create(manager, "Rig");
        ASSERT_NE(character, nullptr);
    }
    QelControlSet& Set() { return character->GetControlSet(); }
    QelNode* Node(const char* name) { return QelNode::Create(manager, name); }
    bool HasRecord(const QelNode* node, int kind, int index, int sub = 0) const
    {
        return node->FindCharacterLink(character, kind, index, sub) >= 0;
    }

    // The switches of an effector slot as "show t r ct cr".
    std::string Switches(int id) const
    {
        const QelControlSetEffector e = character->GetControlSet().GetEffectorSlot(id);
        std::string s;
        for (bool b : {e.mShow, e.mTActive, e.mRActive, e.mCandidateTActive, e.mCandidateRActive}) s += b ? '1' : '0';
        return s;
    }
    void ExpectDefaultSwitches(const char* when) const
    {
        const char* const firstFive[] = {"11100", "11111", "11111", "11010", "11010"};
        for (int id = 0; id < kQelControlSetEffectorCount; ++id)
            EXPECT_EQ(Switches(id), id < 5 ? firstFive[id] : "10000") << when << " effector " << id;
    }

    QelCharacter* character = nullptr;
};

TEST_F(ControlSetTest, EffectorsHaveTheirDefaultSwitchesAfterConstructionAndReset)
{
    EXPECT_EQ(Set().GetOwner(), character);
    EXPECT_EQ(Set().GetType(), kQelControlSetTypeNode);
    EXPECT_TRUE(Set().GetUseAxis());
    ExpectDefaultSwitches("new");
    QelControlSetEffector all;
    all.mNode = Node("Wrist");
    all.mShow = false;
    all.mTActive = all.mRActive = all.mCandidateTActive = all.mCandidateRActive = true;
    for (int id = 0; id < kQelControlSetEffectorCount; ++id) ASSERT_TRUE(Set().SetEffector(id, all));
    Set().SetType(kQelControlSetTypeIKOnly);
    Set().SetLockXForm(true);
    Set().SetUseAxis(false);
    QelControlSetLink templateOnly;
    templateOnly.mTemplateName = "KeepMe";
    Set().SetControlSetLink(7, templateOnly);
    QelControlSetLink withNode;
    withNode.mNode = all.mNode;
    withNode.mTemplateName = "DropMe";
    Set().SetControlSetLink(8, withNode);
    ASSERT_EQ(all.mNode->GetCharacterLinkCount(), 45);

    Set().Reset();
    ExpectDefaultSwitches("reset");
    EXPECT_EQ(Set().GetType(), kQelControlSetTypeNode);
    EXPECT_FALSE(Set().GetLockXForm());
    EXPECT_FALSE(Set().GetUseAxis()); // reset leaves the use-axis flag alone
    QelControlSetLink link;
    ASSERT_TRUE(Set().GetControlSetLink(7, &link));
    EXPECT_STREQ(link.mTemplateName.Buffer(), "KeepMe");
    EXPECT_FALSE(Set().GetControlSetLink(8, &link));
    EXPECT_EQ(all.mNode->GetCharacterLinkCount(), 0);
}

TEST_F(ControlSetTest, EffectorsWithoutNodeAreEmpty)
{
    QelControlSetEffector switchesOnly;
    switchesOnly.mShow = false;
    switchesOnly.mTActive = switchesOnly.mRActive = true;
    ASSERT_TRUE(Set().SetEffector(20, switchesOnly));
    EXPECT_EQ(Switches(20), "10000");
    QelControlSetEffector out;
    out.mTActive = true;
    EXPECT_FALSE(Set().GetEffector(20, &out));
    EXPECT_TRUE(out.mTActive); // untouched
    EXPECT_FALSE(Set().SetEffector(44, switchesOnly));
    EXPECT_FALSE(Set().SetEffector(-1, switchesOnly));
    EXPECT_FALSE(Set().GetEffector(44, nullptr));

    QelNode* node = Node("Knee");
    QelControlSetEffector set;
    set.mNode = node;
    set.mCandidateRActive = true;
    ASSERT_TRUE(Set().SetEffector(5, set));
    ASSERT_TRUE(Set().GetEffector(5, &out));
    EXPECT_EQ(out.mNode, node);
    EXPECT_TRUE(out.mCandidateRActive);
    EXPECT_TRUE(HasRecord(node, kQelControlSetEffectorRecord, 5));
    ASSERT_TRUE(Set().SetEffector(5, QelControlSetEffector()));
    EXPECT_FALSE(HasRecord(node, kQelControlSetEffectorRecord, 5));
}

TEST_F(ControlSetTest, LinksAndPivotsKeepBackRecords)
{
    QelNode* a = Node("A");
    QelNode* b = Node("B");
    QelControlSetLink link;
    link.mNode = a;
    EXPECT_FALSE(Set().SetControlSetLink(201, link));
    EXPECT_FALSE(Set().SetControlSetLink(-5, link));
    ASSERT_TRUE(Set().SetControlSetLink(14, link));
    EXPECT_TRUE(HasRecord(a, kQelControlSetLinkRecord, 14));
    link.mNode = b;
    ASSERT_TRUE(Set().SetControlSetLink(14, link));
    EXPECT_FALSE(HasRecord(a, kQelControlSetLinkRecord, 14));
    EXPECT_TRUE(HasRecord(b, kQelControlSetLinkRecord, 14));
    ASSERT_TRUE(Set().SetControlSetLink(14, QelControlSetLink()));
    EXPECT_FALSE(Set().GetControlSetLink(14, nullptr));
    EXPECT_EQ(b->GetCharacterLinkCount(), 0);

    for (int pivot : {0, 15}) EXPECT_FALSE(Set().SetEffectorAux(3, a, pivot)) << pivot;
    EXPECT_FALSE(Set().SetEffectorAux(44, a, 1));
    ASSERT_TRUE(Set().SetEffectorAux(3, a, 14));
    EXPECT_TRUE(HasRecord(a, kQelControlSetPivotRecord, 3, 13));
    QelNode* out = nullptr;
    ASSERT_TRUE(Set().GetEffectorAux(3, &out, 14));
    EXPECT_EQ(out, a);
    EXPECT_FALSE(Set().GetEffectorAux(3, &out, 13));
    ASSERT_TRUE(Set().SetEffectorAux(3, nullptr, 14));
    EXPECT_FALSE(Set().GetEffectorAux(3, nullptr, 14));
    EXPECT_EQ(a->GetCharacterLinkCount(), 0);
}

TEST_F(ControlSetTest, EffectorNames)
{
    EXPECT_STREQ(QelControlSet::GetEffectorName(0), "HipsEffector");
    EXPECT_STREQ(QelControlSet::GetEffectorName(43), "RightFootExtraFingerEffector");
    EXPECT_EQ(QelControlSet::GetEffectorName(44), nullptr);
    EXPECT_EQ(QelControlSet::GetEffectorName(-1), nullptr);
    EXPECT_EQ(QelControlSet::GetEffectorIndex("RightFootExtraFingerEffector"), 43);
    EXPECT_EQ(QelControlSet::GetEffectorIndex("rightfootextrafingereffector"), -1);
    EXPECT_EQ(QelControlSet::GetEffectorIndex(nullptr), -1);
    for (int id = 0; id < kQelControlSetEffectorCount; ++id)
        EXPECT_EQ(QelControlSet::GetEffectorIndex(QelControlSet::GetEffectorName(id)), id);
}

TEST_F(ControlSetTest, PlugPropertiesNameTheBodyPartsAndEffectors)
{
    QelControlSetPlug* plug = QelControlSetPlug::Create(manager, "Plug");
    ASSERT_NE(plug, nullptr);
    EXPECT_EQ(plug->GetLinkProperties().GetCount(), 181);
    EXPECT_EQ(plug->GetEffectorProperties().GetCount(), 44);
    EXPECT_EQ(plug->CountProperties(), 3 + 181 + 44);
    for (const char* absent : {"HipsTranslation", "Props0", "GameModeParentRightElbowRoll", "LeftHandFloorContact"})
        EXPECT_FALSE(plug->FindProperty(absent).IsValid()) << absent;
    EXPECT_EQ(plug->FindProperty("LeftFloorContact").GetUserTag(), 1068);
    EXPECT_EQ(plug->FindProperty("Reference").GetUserTag(), 1067);
    EXPECT_EQ(plug->FindProperty("Hips").GetUserTag(), 1000);
    EXPECT_EQ(plug->FindProperty("RightShoulderExtra").GetUserTag(), 1200);
    EXPECT_EQ(plug->FindProperty("HipsEffector").GetUserTag(), 1000);
    EXPECT_EQ(plug->FindProperty("RightFootExtraFingerEffector").GetUserTag(), 1043);
    EXPECT_TRUE(plug->UseAxis.Get<bool>());
    EXPECT_EQ(plug->ControlSetType.Get<int>(), 0);
    ASSERT_EQ(plug->ControlSetType.GetEnumCount(), 3);
    EXPECT_STREQ(plug->ControlSetType.GetEnumValue(1), "FK IK");
    EXPECT_EQ(plug->GetTypePrefix(), QelString("ControlSetPlug::"));
    EXPECT_EQ(manager->FindClassByFileType("ControlSetPlug", "ControlSetPlug"), QelControlSetPlug::ClassId);
    // A second plug has the same table.
    EXPECT_EQ(QelControlSetPlug::Create(manager, "Other")->GetLinkProperties().GetCount(), 181);
}

TEST_F(ControlSetTest, ToPlugAndBackKeepTheBindings)
{
    QelNode* hips = Node("Hips");
    QelNode* wrist = Node("Wrist");
    QelNode* pivot = Node("Pivot");
    QelControlSetLink link;
    link.mNode = hips;
    Set().SetControlSetLink(0, link);
    QelControlSetLink templateOnly;
    templateOnly.mTemplateName = "NoNode";
    Set().SetControlSetLink(1, templateOnly);
    QelControlSetEffector effector;
    effector.mNode = wrist;
    effector.mTActive = true;
    Set().SetEffector(3, effector);
    Set().SetEffectorAux(3, pivot, 2);
    Set().SetType(kQelControlSetTypeFKIK);
    Set().SetUseAxis(false);

    QelControlSetPlug* plug = QelControlSetPlug::Create(manager, "Plug");
    plug->FindProperty("Spine").ConnectSourceObject(Node("Stale")); // cleared by ToPlug
    Set().ToPlug(plug);
    EXPECT_EQ(plug->ControlSetType.Get<int>(), kQelControlSetTypeFKIK);
    EXPECT_FALSE(plug->UseAxis.Get<bool>());
    EXPECT_EQ(plug->FindProperty("Hips").GetSourceObject(0), hips);
    EXPECT_EQ(plug->FindProperty("LeftUpLeg").GetSourceObjectCount(), 0); // a template name connects nothing
    EXPECT_EQ(plug->FindProperty("Spine").GetSourceObjectCount(), 0);
    const QelProperty wristProperty = plug->FindProperty("LeftWristEffector");
    ASSERT_EQ(wristProperty.GetSourceObjectCount(), 2);
    EXPECT_EQ(wristProperty.GetSourceObject(0), wrist);
    EXPECT_EQ(wristProperty.GetSourceObject(1), pivot);

    QelCharacter* other = QelCharacter::Create(manager, "Other");
    QelControlSet& copy = other->GetControlSet();
    copy.FromPlug(plug);
    EXPECT_EQ(copy.GetType(), kQelControlSetTypeFKIK); // the plug's type survives the reset
    EXPECT_FALSE(copy.GetUseAxis());
    QelControlSetLink read;
    ASSERT_TRUE(copy.GetControlSetLink(0, &read));
    EXPECT_EQ(read.mNode, hips);
    EXPECT_FALSE(copy.GetControlSetLink(1, &read));
    QelControlSetEffector readEffector;
    ASSERT_TRUE(copy.GetEffector(3, &readEffector));
    EXPECT_EQ(readEffector.mNode, wrist);
    EXPECT_FALSE(readEffector.mTActive); // switches do not travel through a plug
    QelNode* readPivot = nullptr;
    EXPECT_FALSE(copy.GetEffectorAux(3, &readPivot, 2)); // pivots are taken in connection order
    ASSERT_TRUE(copy.GetEffectorAux(3, &readPivot, 1));
    EXPECT_EQ(readPivot, pivot);
    EXPECT_TRUE(hips->FindCharacterLink(other, kQelControlSetLinkRecord, 0, 0) >= 0);
}

} // namespace
