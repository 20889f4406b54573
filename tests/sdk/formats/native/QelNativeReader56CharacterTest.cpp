// Characters and control sets of version-6 "Constraint" objects and of version-5 files of both
// layouts, binary and ASCII: named and positional group lists, link fields, the legacy records'
// names, inputs, solver parameters and control sets.
#include "QelReader6TestSupport.h"

#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterLink.h"
#include "sdk/rigging/QelControlSet.h"
#include "sdk/scene/QelNode.h"

#include <string>

using namespace Reader6;

namespace {

constexpr int kBase = 0;
constexpr int kSpecial = 4;
constexpr int kReference = 67;

int MemberId(int group, int index) { return QelCharacter::GetGroupMemberNodeId(group, index); }

using Reader6Characters = Reader6Test;
using Reader5Characters = Reader5Test;

} // namespace

TEST_P(Reader6Characters, GroupsByNameAndByPosition)
{
    Write6([&](QelNativeFile& f) {
        Definitions(f, {"Constraint"});
        Field(f, "Objects", [&] {
            Object(f, "Constraint", "Hero", "Character", [&] {
                Entry(f, "CHARACTERIZE", 0);
                Entry(f, "LOCK_PICK", 1);
                Field(f, "REFERENCE", [&] {
                    Entry(f, "NAME", "Root");
                    Entry(f, "TOFFSETX", 5.0);
                    Field(f, "ROTATIONSPACE", [&] {
                        Entry(f, "POST", 1.0, 2.0, 3.0);
                        Entry(f, "YMAXENABLE", 1);
                        Entry(f, "MAX", 0.0, 45.0, 0.0);
                    });
                });
                // A spine list whose first name is a base member: the rest is looked for in the
                // base group only.
                Field(f, "SPINE", [&] {
                    Field(f, "LINK", [&] { Entry(f, "ROFFSETX", 1.0); }, "Link::Hips");
                    Field(f, "LINK", [&] { Entry(f, "ROFFSETX", 2.0); }, "LeftUpLeg");
                    Field(f, "LINK", [&] { Entry(f, "ROFFSETX", 3.0); }, "Spine1");
                });
                // One member, three records: the extra ones are ignored.
                Field(f, "SPECIAL", [&] {
                    for (int i = 0; i < 3; ++i) Field(f, "LINK", [&] { Entry(f, "SOFFSETY", double(i + 2)); }, "");
                });
            });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    ASSERT_EQ(scene->GetCharacterCount(), 1);
    QelCharacter* hero = scene->GetCharacter(0);
    EXPECT_FALSE(hero->FindProperty("Characterize").Get<bool>());
    EXPECT_TRUE(hero->FindProperty("LockPick").Get<bool>());

    const QelCharacterLink* reference = hero->GetCharacterLink(kReference);
    EXPECT_STREQ(reference->mTemplateName.Buffer(), "Root");
    EXPECT_DOUBLE_EQ(reference->mOffsetT.x, 5.0);
    EXPECT_TRUE(reference->mHasRotSpace);
    EXPECT_DOUBLE_EQ(reference->mPostRotation.z, 3.0);
    EXPECT_DOUBLE_EQ(reference->mRLimits.GetMax()[1], 45.0);

    struct Row {
        int nodeId;
        double rotationX;
        double scalingY;
    };
    const Row rows[] = {
        {MemberId(kBase, 0), 1.0, 1.0}, // "Hips"
        {MemberId(kBase, 1), 2.0, 1.0}, // "LeftUpLeg"
        {MemberId(2, 0), 0.0, 1.0},     // "Spine1" is past the base group
        {MemberId(kSpecial, 0), 0.0, 2.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nodeId);
        const QelCharacterLink* link = hero->GetCharacterLink(row.nodeId);
        ASSERT_NE(link, nullptr);
        EXPECT_DOUBLE_EQ(link->mOffsetR.x, row.rotationX);
        EXPECT_DOUBLE_EQ(link->mOffsetS.y, row.scalingY);
        EXPECT_FALSE(link->mHasRotSpace);
    }
}

TEST_P(Reader5Characters, LegacyCharacterRecords)
{
    Write5(5000, [&](QelNativeFile& f) {
        for (const char* name : {"Hips", "Spine"}) Model(f, name);
        Field(f, "CHARACTER", [&] {
            Entry(f, "INPUTOUTPUTTYPE", 1);
            Entry(f, "CHARACTERINDEX", 9);
            Field(f, "BASE", [&] {
                Field(f, "LINK", [&] {
                    Entry(f, "MODEL", "Model::Hips");
                    Entry(f, "TOFFSETY", 2.0);
                }, "");
            });
            Field(f, "FILTERSET", [&] {
                Field(f, "PARAM", [&] {
                    Entry(f, "NAME", "ScaleCompensation");
                    Entry(f, "MODE", 2);
                    Entry(f, "VALUE", 40.0);
                    Entry(f, "MIN", 0.0);
                    Entry(f, "MAX", 200.0);
                });
                Field(f, "PARAM", [&] { Entry(f, "NAME", "NoSuchParameter"); });
            });
            Field(f, "CONTROLSET", [&] {
                Entry(f, "TYPE", 1);
                Entry(f, "LOCK_PICK", 1);
                Field(f, "REFERENCE", [&] {
                    Entry(f, "MODEL", "Model::Hips");
                    Entry(f, "NAME", "Ref");
                });
                Field(f, "EFFECTOR", [&] {
                    Field(f, "LINK", [&] {
                        Entry(f, "NAME", "LeftAnkleEffector");
                        Entry(f, "MODEL", "Model::Spine");
                        Entry(f, "TACTIVE", 1);
                        Entry(f, "SHOW", 0);
                    });
                    Field(f, "LINK", [&] { Entry(f, "MODEL", "Model::Hips"); }); // "Unknown": skipped
                });
                Field(f, "EFFECTOR_AUX1", [&] {
                    Field(f, "LINK", [&] {
                        Entry(f, "NAME", "HipsEffector");
                        Entry(f, "MODEL", "Spine"); // as written
                    });
                });
            });
        });
        Field(f, "CHARACTER", [&] {
            Entry(f, "CONSTRAINT", "Constraint::Hero");
            Entry(f, "INPUTOUTPUTTYPE", 1);
            Entry(f, "CHARACTERINDEX", 0);
        });
        for (int i = 0; i < 2; ++i) Field(f, "CHARACTER", [&] { Entry(f, "INPUTOUTPUTTYPE", 4); });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    ASSERT_EQ(scene->GetCharacterCount(), 4);
    const char* names[] = {"Character", "Hero", "Character1", "Character2"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(scene->GetCharacter(i)->GetName(), names[i]);

    QelCharacter* first = scene->GetCharacter(0);
    QelNode* hips = scene->FindNodeByName("Hips");
    QelNode* spine = scene->FindNodeByName("Spine");
    const QelCharacterLink* link = first->GetCharacterLink(MemberId(kBase, 0));
    EXPECT_EQ(link->mNode, hips);
    EXPECT_DOUBLE_EQ(link->mOffsetT.y, 2.0);
    EXPECT_EQ(first->GetInputType(), kQelCharacterInputNone) << "a character index past the list sets nothing";
    EXPECT_EQ(scene->GetCharacter(1)->GetInputObject(), first);

    QelProperty compensation = first->FindProperty("ScaleCompensation");
    EXPECT_DOUBLE_EQ(compensation.Get<double>(), 40.0) << "VALUE0 defaults to VALUE";
    EXPECT_DOUBLE_EQ(compensation.GetMaxLimit(), 200.0);
    EXPECT_EQ(first->FindProperty("ScaleCompensationMode").Get<int>(), 2);

    const QelControlSet& controls = first->GetControlSet();
    EXPECT_EQ(controls.GetType(), 1);
    EXPECT_TRUE(controls.GetLockPick());
    QelControlSetLink reference;
    ASSERT_TRUE(controls.GetControlSetLink(kReference, &reference));
    EXPECT_EQ(reference.mNode, hips);
    EXPECT_STREQ(reference.mTemplateName.Buffer(), "Ref");
    const int ankle = QelControlSet::GetEffectorIndex("LeftAnkleEffector");
    const QelControlSetEffector effector = controls.GetEffectorSlot(ankle);
    EXPECT_EQ(effector.mNode, spine);
    EXPECT_TRUE(effector.mTActive);
    EXPECT_FALSE(effector.mShow);
    EXPECT_EQ(controls.GetEffectorSlot(QelControlSet::GetEffectorIndex("HipsEffector")).mNode, nullptr);
    QelNode* pivot = nullptr;
    EXPECT_TRUE(controls.GetEffectorAux(QelControlSet::GetEffectorIndex("HipsEffector"), &pivot, 1));
    EXPECT_EQ(pivot, spine);

    // Without the option no record is read.
    settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Qel|Character", false);
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_EQ(scene->GetCharacterCount(), 0);
    settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Qel|Character", true);
}

TEST_P(Reader5Characters, CharacterObjectsOfTheNewerLayout)
{
    Write5(5800, [&](QelNativeFile& f) {
        Definitions(f, {"Constraint"});
        Field(f, "Objects", [&] {
            Object(f, "Constraint", "Hero", "Character", [&] {
                Field(f, "BASE", [&] {
                    Field(f, "LINK", [&] { Entry(f, "TOFFSETZ", 4.0); }, "");
                    Field(f, "LINK", [&] { Entry(f, "NAME", "Thigh"); }, "");
                });
                // The newer layout names no models and has no control set in the block.
                Field(f, "CONTROLSET", [&] { Entry(f, "TYPE", 2); });
            });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    ASSERT_EQ(scene->GetCharacterCount(), 1);
    QelCharacter* hero = scene->GetCharacter(0);
    EXPECT_DOUBLE_EQ(hero->GetCharacterLink(MemberId(kBase, 0))->mOffsetT.z, 4.0);
    EXPECT_STREQ(hero->GetCharacterLink(MemberId(kBase, 1))->mTemplateName.Buffer(), "Thigh");
    EXPECT_EQ(hero->GetControlSet().GetType(), 0);
}

INSTANTIATE_TEST_SUITE_P(BinaryAndAscii, Reader6Characters, ::testing::Bool());
INSTANTIATE_TEST_SUITE_P(BinaryAndAscii, Reader5Characters, ::testing::Bool());
