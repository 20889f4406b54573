#include "QelNodeTestSupport.h"

#include "sdk/object/QelClassRegistry.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelLimits.h"
#include "sdk/scene/QelSkeleton.h"

#include <string>
#include <vector>

namespace {

class SkeletonTest : public NodeTest {
protected:
    QelSkeleton* NewSkeleton(const char* name = "Skeleton", int type = -1)
    {
        QelSkeleton* skeleton = QelSkeleton::Create(manager, name);
        EXPECT_NE(skeleton, nullptr);
        if (skeleton && type >= 0) skeleton->SetSkeletonType(type);
        return skeleton;
    }
    // A node holding a new skeleton of the type, below the parent when there is one.
    QelNode* Joint(const char* name, int type, QelNode* parent = nullptr, const QelVector4& at = QelVector4())
    {
        QelNode* node = NewNode(name);
        node->SetNodeAttribute(NewSkeleton(name, type));
        node->LclTranslation.Set(QelDouble3(at.x, at.y, at.z));
        if (parent) {
            EXPECT_TRUE(parent->AddChild(node));
        }
        return node;
    }
};

std::vector<std::string> Texts(const QelStringList& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetCount(); ++i) texts.emplace_back(list[i]);
    return texts;
}

TEST_F(SkeletonTest, RegisteredWithoutFileTypeNames)
{
    EXPECT_EQ(QelClassRegistry::Find("QelSkeleton"), QelSkeleton::ClassId);
    EXPECT_EQ(QelSkeleton::ClassId.GetParent(), QelNodeAttribute::ClassId);
    EXPECT_STREQ(QelSkeleton::ClassId.GetFileTypeName(false), "");
    EXPECT_EQ(QelSkeleton::CreateInContainer(nullptr, "x"), nullptr);
}

TEST_F(SkeletonTest, NewSkeletonIsAnUnsetRoot)
{
    for (QelSkeleton* skeleton : {NewSkeleton("First"), NewSkeleton("Second")}) {
        EXPECT_EQ(skeleton->GetAttributeType(), QelAttributeType::Skeleton);
        EXPECT_EQ(skeleton->GetSkeletonType(), kQelSkeletonRoot);
        EXPECT_FALSE(skeleton->IsSkeletonTypeSet());
        EXPECT_FALSE(skeleton->IsLimbNodeColorSet());
        EXPECT_STREQ(skeleton->GetTypeName().Buffer(), "Root");
        EXPECT_EQ(Texts(skeleton->GetTypeFlags()), (std::vector<std::string>{"Null", "Skeleton", "Root"}));
        EXPECT_EQ(skeleton->Size.Get<double>(), 100.0);
        EXPECT_EQ(skeleton->LimbLength.Get<double>(), 1.0);
        EXPECT_TRUE(skeleton->LimbLength.GetFlag(kQelPropertyFlagHidden));
        EXPECT_FALSE(skeleton->Size.GetFlag(kQelPropertyFlagHidden));
        EXPECT_EQ(skeleton->Color.Get<QelDouble3>(), QelDouble3(0.8, 0.8, 0.8));
        EXPECT_TRUE(skeleton->Color.GetFlag(kQelPropertyFlagNotSavable));
        EXPECT_EQ(skeleton->GetLimbNodeColor(), QelSkeleton::GetLimbNodeColorDefaultValue());
    }
    EXPECT_EQ(QelSkeleton::GetSkeletonTypeDefaultValue(), kQelSkeletonRoot);
    EXPECT_EQ(QelSkeleton::GetLimbLengthDefaultValue(), 1.0);
    EXPECT_EQ(QelSkeleton::GetLimbNodeSizeDefaultValue(), 100.0);
}

TEST_F(SkeletonTest, TypeDecidesNamesFlagsAndWhetherTheColourIsSaved)
{
    struct Case {
        int type;
        const char* typeName;
        std::vector<std::string> flags;
        bool colorSaved;
    };
    const Case cases[] = {
        {kQelSkeletonLimbNode, "LimbNode", {"Skeleton"}, true},
        {kQelSkeletonLimb, "Limb", {"Skeleton"}, true},
        {kQelSkeletonEffector, "Root", {"Null", "Skeleton", "Root"}, false},
        {kQelSkeletonRoot, "Root", {"Null", "Skeleton", "Root"}, false},
        {7, "", {}, false},
        {-1, "", {}, false},
    };
    QelSkeleton* skeleton = NewSkeleton();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        skeleton->SetSkeletonType(c.type);
        EXPECT_EQ(skeleton->GetSkeletonType(), c.type);
        EXPECT_TRUE(skeleton->IsSkeletonTypeSet());
        EXPECT_STREQ(skeleton->GetTypeName().Buffer(), c.typeName);
        EXPECT_EQ(Texts(skeleton->GetTypeFlags()), c.flags);
        EXPECT_EQ(skeleton->Color.GetFlag(kQelPropertyFlagNotSavable), !c.colorSaved);
    }
}

TEST_F(SkeletonTest, LimbNodeColourOnlyForLimbs)
{
    QelSkeleton* skeleton = NewSkeleton();
    EXPECT_FALSE(skeleton->SetLimbNodeColor(QelColor(1.0, 0.0, 0.0)));
    EXPECT_EQ(skeleton->Color.Get<QelDouble3>(), QelDouble3(0.8, 0.8, 0.8));
    EXPECT_FALSE(skeleton->IsLimbNodeColorSet());

    skeleton->SetSkeletonType(kQelSkeletonLimb);
    EXPECT_TRUE(skeleton->SetLimbNodeColor(QelColor(1.0, 0.5, 0.0, 0.25)));
    EXPECT_TRUE(skeleton->IsLimbNodeColorSet());
    // Alpha is not stored: it reads back as 1.
    EXPECT_EQ(skeleton->GetLimbNodeColor(), QelColor(1.0, 0.5, 0.0, 1.0));
}

TEST_F(SkeletonTest, ResetReturnsToAnUnsetRoot)
{
    QelSkeleton* skeleton = NewSkeleton("S", kQelSkeletonLimbNode);
    skeleton->SetLimbNodeColor(QelColor(0.0, 0.0, 1.0));
    skeleton->Size.Set(7.0);
    skeleton->LimbLength.Set(3.0);

    skeleton->Reset(false); // type and flags only
    EXPECT_EQ(skeleton->GetSkeletonType(), kQelSkeletonRoot);
    EXPECT_FALSE(skeleton->IsSkeletonTypeSet() || skeleton->IsLimbNodeColorSet());
    EXPECT_EQ(skeleton->Size.Get<double>(), 7.0);

    skeleton->SetSkeletonType(kQelSkeletonLimbNode);
    skeleton->Reset();
    EXPECT_EQ(skeleton->Size.Get<double>(), 100.0);
    EXPECT_EQ(skeleton->LimbLength.Get<double>(), 1.0);
    EXPECT_EQ(skeleton->Color.Get<QelDouble3>(), QelDouble3(0.8, 0.8, 0.8));
    EXPECT_TRUE(skeleton->Color.GetFlag(kQelPropertyFlagNotSavable));
    EXPECT_FALSE(skeleton->IsSkeletonTypeSet());
}

TEST_F(SkeletonTest, CopyTakesTypeValuesAndSetFlags)
{
    QelSkeleton* source = NewSkeleton("Source");
    QelSkeleton* copy = NewSkeleton("Copy");
    // A source whose type was never set still makes the copy's type set.
    source->Size.Set(12.0);
    copy->Copy(*source);
    EXPECT_EQ(copy->GetSkeletonType(), kQelSkeletonRoot);
    EXPECT_TRUE(copy->IsSkeletonTypeSet());
    EXPECT_EQ(copy->Size.Get<double>(), 12.0);
    EXPECT_TRUE(copy->Color.GetFlag(kQelPropertyFlagNotSavable));

    source->SetSkeletonType(kQelSkeletonLimb);
    source->LimbLength.Set(4.5);
    source->SetLimbNodeColor(QelColor(0.1, 0.2, 0.3));
    copy->SetSkeletonType(kQelSkeletonRoot);
    copy->Copy(*source);
    EXPECT_EQ(copy->GetSkeletonType(), kQelSkeletonLimb);
    EXPECT_STREQ(copy->GetName(), "Source");
    EXPECT_EQ(copy->LimbLength.Get<double>(), 4.5);
    EXPECT_EQ(copy->GetLimbNodeColor(), QelColor(0.1, 0.2, 0.3));
    EXPECT_TRUE(copy->IsLimbNodeColorSet());
    EXPECT_FALSE(copy->Color.GetFlag(kQelPropertyFlagNotSavable));

    // Not from itself, nor from another class.
    QelNode* node = NewNode("Node");
    copy->Copy(*node);
    copy->Copy(*copy);
    EXPECT_EQ(copy->GetSkeletonType(), kQelSkeletonLimb);
}

TEST_F(SkeletonTest, ReferenceObjectGivesTheValues)
{
    QelSkeleton* source = NewSkeleton("Source", kQelSkeletonLimbNode);
    source->Size.Set(33.0);
    auto* clone = static_cast<QelSkeleton*>(manager->CreateObject(QelSkeleton::ClassId, "Ref", nullptr, source));
    ASSERT_NE(clone, nullptr);
    // The values come from the reference; the type starts again as an unset root.
    EXPECT_EQ(clone->Size.Get<double>(), 33.0);
    EXPECT_EQ(clone->GetSkeletonType(), kQelSkeletonRoot);
    EXPECT_FALSE(clone->IsSkeletonTypeSet());
}

TEST_F(SkeletonTest, SkeletonRootDependsOnTheFirstNodesParent)
{
    QelSkeleton* loose = NewSkeleton("Loose");
    EXPECT_FALSE(loose->IsSkeletonRoot());

    QelNode* hips = Joint("Hips", kQelSkeletonRoot);
    QelNode* spine = Joint("Spine", kQelSkeletonLimbNode, hips);
    EXPECT_TRUE(hips->GetSkeleton()->IsSkeletonRoot());
    EXPECT_FALSE(spine->GetSkeleton()->IsSkeletonRoot());

    // A parent without skeleton makes a root whatever the type.
    QelNode* plain = NewNode("Plain");
    QelNode* arm = Joint("Arm", kQelSkeletonLimb, plain);
    EXPECT_TRUE(arm->GetSkeleton()->IsSkeletonRoot());
}

TEST_F(SkeletonTest, BoneAxisFollowsSkeletonKinds)
{
    // A limb node picks its longest limb child over a longer root or plain child.
    QelNode* joint = Joint("Joint", kQelSkeletonLimbNode);
    Joint("ChildLimb", kQelSkeletonLimbNode, joint, QelVector4(0, 3, 0, 0));
    Joint("ChildRoot", kQelSkeletonRoot, joint, QelVector4(0, 0, 5, 0));
    QelNode* plain = NewNode("Plain");
    plain->LclTranslation.Set(QelDouble3(9, 0, 0));
    joint->AddChild(plain);
    QelVector4 axis;
    QelNodeLimits::ComputeBoneAxis(axis, joint);
    EXPECT_EQ(QelVector4(axis.x, axis.y, axis.z, 0), QelVector4(0, 3, 0, 0));

    // A root picks its longest root child; an effector counts as another skeleton type.
    QelNode* root = Joint("Root", kQelSkeletonRoot);
    Joint("Effector", kQelSkeletonEffector, root, QelVector4(8, 0, 0, 0));
    Joint("SubRoot", kQelSkeletonRoot, root, QelVector4(0, 2, 0, 0));
    QelNodeLimits::ComputeBoneAxis(axis, root);
    EXPECT_EQ(QelVector4(axis.x, axis.y, axis.z, 0), QelVector4(0, 2, 0, 0));
    root->GetSkeleton()->SetSkeletonType(kQelSkeletonEffector);
    QelNodeLimits::ComputeBoneAxis(axis, root);
    EXPECT_EQ(QelVector4(axis.x, axis.y, axis.z, 0), QelVector4(8, 0, 0, 0));
}

} // namespace
