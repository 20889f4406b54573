// Animation stacks: registration, the description and the two spans, reset from a take, the scene's
// current stack when one goes, and the evaluator's clamp into the local span.
#include "QelAnimLayerTestSupport.h"

#include "sdk/object/QelTakeInfo.h"

#include <gtest/gtest.h>

namespace {

class AnimStackTest : public ObjectModelTest {};

void ExpectEmpty(const QelAnimStack* stack)
{
    EXPECT_STREQ(stack->Description.Get<QelString>().Buffer(), "");
    EXPECT_EQ(stack->LocalStart.Get<QelTime>(), QelTime(0));
    EXPECT_EQ(stack->LocalStop.Get<QelTime>(), QelTime(0));
    EXPECT_EQ(stack->ReferenceStart.Get<QelTime>(), QelTime(0));
    EXPECT_EQ(stack->ReferenceStop.Get<QelTime>(), QelTime(0));
}

TEST_F(AnimStackTest, IsRegisteredAsACollectionWithEmptyDefaults)
{
    EXPECT_EQ(QelManager::FindClass("QelAnimStack"), QelAnimStack::ClassId);
    EXPECT_EQ(QelAnimStack::ClassId.GetParent(), QelCollection::ClassId);
    EXPECT_EQ(manager->FindClassByFileType("AnimationStack", nullptr), QelAnimStack::ClassId);
    QelAnimStack* stack = QelAnimStack::Create(manager, "Take 001");
    ASSERT_NE(stack, nullptr);
    EXPECT_STREQ(stack->GetTypePrefix().Buffer(), "AnimStack::");
    ExpectEmpty(stack);
    for (const QelProperty& p :
         {stack->Description, stack->LocalStart, stack->LocalStop, stack->ReferenceStart, stack->ReferenceStop}) {
        EXPECT_TRUE(p.GetFlag(kQelPropertyFlagDeclared));
        EXPECT_FALSE(p.GetFlag(kQelPropertyFlagAnimatable));
    }
    EXPECT_EQ(stack->Description.GetDataType(), QelGetStandardDataType(kQelDataTypeZString));
    EXPECT_EQ(stack->LocalStart.GetDataType(), QelGetStandardDataType(kQelDataTypeTime));
}

TEST_F(AnimStackTest, SpansAreWrittenAndReadAsPairs)
{
    QelAnimStack* stack = QelAnimStack::Create(manager, "Take");
    EXPECT_TRUE(stack->SetLocalTimeSpan(QelTimeSpan(QelTime(10), QelTime(20))));
    EXPECT_TRUE(stack->SetReferenceTimeSpan(QelTimeSpan(QelTime(-5), QelTime(50))));
    EXPECT_EQ(stack->GetLocalTimeSpan(), QelTimeSpan(QelTime(10), QelTime(20)));
    EXPECT_EQ(stack->GetReferenceTimeSpan(), QelTimeSpan(QelTime(-5), QelTime(50)));
    EXPECT_EQ(stack->LocalStop.Get<QelTime>(), QelTime(20));
    EXPECT_EQ(stack->ReferenceStart.Get<QelTime>(), QelTime(-5));
    // Writing the same span again is still a successful write.
    EXPECT_TRUE(stack->SetLocalTimeSpan(QelTimeSpan(QelTime(10), QelTime(20))));
    EXPECT_TRUE(QelAnimStack::Create(manager, "fresh")->SetReferenceTimeSpan(QelTimeSpan()));
}

TEST_F(AnimStackTest, ResetTakesTheTakesDescriptionAndSpansOrEmptiesEverything)
{
    QelAnimStack* stack = QelAnimStack::Create(manager, "Take");
    QelTakeInfo take;
    take.mName = "Take";
    take.mDescription = "walk cycle";
    take.mLocalTimeSpan = QelTimeSpan(QelTime(100), QelTime(200));
    take.mReferenceTimeSpan = QelTimeSpan(QelTime(0), QelTime(300));
    stack->Reset(&take);
    EXPECT_STREQ(stack->Description.Get<QelString>().Buffer(), "walk cycle");
    EXPECT_EQ(stack->GetLocalTimeSpan(), take.mLocalTimeSpan);
    EXPECT_EQ(stack->GetReferenceTimeSpan(), take.mReferenceTimeSpan);

    stack->Reset();
    ExpectEmpty(stack);
}

TEST_F(AnimStackTest, ValidateTimeClampsIntoTheCurrentStacksLocalSpan)
{
    QelScene* scene = QelScene::Create(manager, "scene");
    ASSERT_NE(scene, nullptr);
    QelAnimEvaluator* evaluator = scene->GetAnimationEvaluator();
    ASSERT_NE(evaluator, nullptr);
    // No stack yet: nothing to clamp into.
    EXPECT_EQ(evaluator->ValidateTime(QelTime(15)), QelTime(0));

    QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, "Take");
    stack->SetLocalTimeSpan(QelTimeSpan(QelTime(10), QelTime(20)));
    EXPECT_EQ(evaluator->ValidateTime(QelTime(5)), QelTime(10));
    EXPECT_EQ(evaluator->ValidateTime(QelTime(25)), QelTime(20));
    EXPECT_EQ(evaluator->ValidateTime(QelTime(15)), QelTime(15));

    // The manager's evaluator belongs to no scene.
    EXPECT_EQ(manager->GetDefaultEvaluator()->ValidateTime(QelTime(15)), QelTime(0));
}

TEST_F(AnimStackTest, ADestroyedCurrentStackIsForgottenByItsScene)
{
    QelScene* scene = QelScene::Create(manager, "scene");
    ASSERT_NE(scene, nullptr);
    QelAnimStack* first = QelAnimStack::CreateInContainer(scene, "First");
    QelAnimStack* second = QelAnimStack::CreateInContainer(scene, "Second");
    ASSERT_EQ(scene->GetCurrentAnimationStack(), first);

    // A stack that is not current leaves the choice alone.
    QelAnimStack* third = QelAnimStack::CreateInContainer(scene, "Third");
    third->Destroy();
    EXPECT_EQ(scene->GetCurrentAnimationStack(), first);

    first->Destroy();
    EXPECT_EQ(scene->GetCurrentAnimationStack(), second);
    second->Destroy();
    EXPECT_EQ(scene->GetCurrentAnimationStack(), nullptr);
}

} // namespace
