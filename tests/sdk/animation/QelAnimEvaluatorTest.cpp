// The evaluator's cache: one computation per node per time, parents through the same cache,
// exact invalidation, reset, the default evaluator, forgetting destroyed nodes and the inverse
// local computation.
#include "../object/QelObjectTestSupport.h"

#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimEvalClassic.h"
#include "sdk/animation/QelAnimEvaluator.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelValueHolder.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A classic evaluator that counts its computations per node.
class CountingEvaluator : public QelAnimEvalClassic {
public:
    inline static QelClassId ClassId;
    std::map<const QelNode*, int> computed;

    QelClassId GetClassId() const override { return ClassId; }
    void EvaluateNodeTransform(QelNodeEvalState& state, QelNode* node, const QelTime& time, int pivotSet,
                               bool applyTarget) override
    {
        ++computed[node];
        QelAnimEvalClassic::EvaluateNodeTransform(state, node, time, pivotSet, applyTarget);
    }
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source)
    {
        void* block = QelMalloc(sizeof(CountingEvaluator));
        if (!block) return nullptr;
        return CompleteAllocation(new (block) CountingEvaluator(manager, name), source);
    }

protected:
    CountingEvaluator(QelManager* manager, const char* name) : QelAnimEvalClassic(manager, name) {}
    ~CountingEvaluator() override = default;
};

class AnimEvaluatorTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        CountingEvaluator::ClassId = manager->RegisterRuntimeClass("QelTestCountingEvaluator", QelAnimEvalClassic::ClassId,
                                                                   &CountingEvaluator::Allocate, nullptr, nullptr);
        ASSERT_TRUE(CountingEvaluator::ClassId.IsValid());
        evaluator = static_cast<CountingEvaluator*>(manager->CreateObject(CountingEvaluator::ClassId, "counting"));
        ASSERT_NE(evaluator, nullptr);
        root = QelNode::Create(manager, "root");
        child = QelNode::Create(manager, "child");
        grandChild = QelNode::Create(manager, "grandChild");
        ASSERT_TRUE(root->AddChild(child));
        ASSERT_TRUE(child->AddChild(grandChild));
        child->LclTranslation.Set(QelDouble3(1, 2, 3));
    }

    CountingEvaluator* evaluator = nullptr;
    QelNode* root = nullptr;
    QelNode* child = nullptr;
    QelNode* grandChild = nullptr;
};

TEST_F(AnimEvaluatorTest, ClassesAreRegisteredWithTheirPrefixAndTheBaseIsAbstract)
{
    EXPECT_EQ(QelManager::FindClass("QelAnimEvaluator"), QelAnimEvaluator::ClassId);
    EXPECT_TRUE(QelAnimEvalClassic::ClassId.Is(QelAnimEvaluator::ClassId));
    EXPECT_EQ(QelAnimEvaluator::Create(manager, "base"), nullptr);
    QelAnimEvalClassic* classic = QelAnimEvalClassic::Create(manager, "e");
    ASSERT_NE(classic, nullptr);
    EXPECT_STREQ(classic->GetTypePrefix().Buffer(), "AnimEvaluator::");
    EXPECT_FALSE(classic->GetObjectFlags(kQelObjectFlagSavable));
    EXPECT_EQ(QelAnimEvalClassic::CreateInContainer(nullptr, "x"), nullptr);
    classic->Destroy();
}

TEST_F(AnimEvaluatorTest, EachNodeIsComputedOncePerTimeParentsFirst)
{
    const QelTime t(100);
    const QelAffineMatrix* global = &evaluator->GetNodeGlobalTransform(grandChild, t);
    EXPECT_EQ(evaluator->computed[root], 1);
    EXPECT_EQ(evaluator->computed[child], 1);
    EXPECT_EQ(evaluator->computed[grandChild], 1);
    EXPECT_NEAR(global->GetTranslation().z, 3.0, 1e-12);

    EXPECT_EQ(&evaluator->GetNodeGlobalTransform(grandChild, t), global);
    evaluator->GetNodeLocalTransform(child, t);
    evaluator->GetNodeLocalScaling(root, t);
    EXPECT_EQ(evaluator->computed[root], 1);
    EXPECT_EQ(evaluator->computed[child], 1);
    EXPECT_EQ(evaluator->computed[grandChild], 1);

    // Force recomputes the node asked for only.
    evaluator->GetNodeGlobalTransform(grandChild, t, 0, false, true);
    EXPECT_EQ(evaluator->computed[grandChild], 2);
    EXPECT_EQ(evaluator->computed[child], 1);

    // A new time: only what is asked for is recomputed.
    evaluator->GetNodeGlobalTransform(child, QelTime(200));
    EXPECT_EQ(evaluator->computed[root], 2);
    EXPECT_EQ(evaluator->computed[child], 2);
    EXPECT_EQ(evaluator->computed[grandChild], 2);
    EXPECT_FALSE(evaluator->IsNodeEvaluated(grandChild));
}

TEST_F(AnimEvaluatorTest, InvalidateNodeRecomputesTheNodeAndItsDescendantsOnly)
{
    const QelTime t(5);
    evaluator->GetNodeGlobalTransform(grandChild, t);
    evaluator->InvalidateNode(child);
    EXPECT_TRUE(evaluator->IsNodeEvaluated(root));
    EXPECT_FALSE(evaluator->IsNodeEvaluated(child));
    EXPECT_FALSE(evaluator->IsNodeEvaluated(grandChild));
    evaluator->GetNodeGlobalTransform(grandChild, t);
    EXPECT_EQ(evaluator->computed[root], 1);
    EXPECT_EQ(evaluator->computed[child], 2);
    EXPECT_EQ(evaluator->computed[grandChild], 2);
    evaluator->InvalidateNode(nullptr);
}

TEST_F(AnimEvaluatorTest, ResetDropsEveryStateAndTheDefaultEvaluators)
{
    QelAnimEvaluator* fallback = QelAnimEvaluator::GetDefaultEvaluator(manager);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(QelAnimEvaluator::GetDefaultEvaluator(manager), fallback);
    EXPECT_STREQ(fallback->GetName(), "QelSdkDefaultEvaluator");
    EXPECT_TRUE(fallback->GetClassId().Is(QelAnimEvalClassic::ClassId));

    const QelTime t(1);
    evaluator->GetNodeGlobalTransform(child, t);
    fallback->GetNodeGlobalTransform(child, t);
    evaluator->Reset();
    EXPECT_FALSE(evaluator->IsNodeEvaluated(child));
    EXPECT_FALSE(fallback->IsNodeEvaluated(child));
    EXPECT_EQ(evaluator->GetEvalState(t)->GetNodeEvalStateCount(), 0);

    // The default evaluator survives clearing the objects, but nothing it cached does; it goes
    // with the manager.
    fallback->GetNodeGlobalTransform(child, t);
    ASSERT_GT(fallback->GetEvalState(t)->GetNodeEvalStateCount(), 0);
    manager->ClearObjects();
    EXPECT_EQ(QelAnimEvaluator::GetDefaultEvaluator(manager, false), fallback);
    EXPECT_EQ(manager->GetDefaultEvaluator(false), fallback);
    EXPECT_EQ(fallback->GetEvalState(t)->GetNodeEvalStateCount(), 0);
    fallback->Destroy();
    EXPECT_EQ(manager->GetDefaultEvaluator(false), nullptr);
}

TEST_F(AnimEvaluatorTest, ValidateTimeWithoutStackIsZero)
{
    EXPECT_EQ(evaluator->ValidateTime(QelTime(12345)), QelTime(0));
}

TEST_F(AnimEvaluatorTest, LocalTRSFromGlobalInvertsTheEvaluation)
{
    root->LclTranslation.Set(QelDouble3(2, 0, 0));
    root->LclRotation.Set(QelDouble3(0, 0, 45));
    child->LclRotation.Set(QelDouble3(10, 20, 30));
    child->LclScaling.Set(QelDouble3(2, 2, 2));
    child->SetRotationPivot(0, QelVector4(0, 1, 0, 0));
    child->SetScalingOffset(0, QelVector4(0.5, 0, 0, 0));
    const QelTime t(9);
    const QelAffineMatrix wanted = evaluator->GetNodeGlobalTransform(child, t);

    QelVector4 translation, rotation, scaling;
    evaluator->ComputeLocalTRSFromGlobal(translation, rotation, scaling, child, wanted, t);
    EXPECT_NEAR(translation.x, 1.0, 1e-9);
    EXPECT_NEAR(translation.y, 2.0, 1e-9);
    EXPECT_NEAR(translation.z, 3.0, 1e-9);
    EXPECT_NEAR(rotation.x, 10.0, 1e-9);
    EXPECT_NEAR(rotation.y, 20.0, 1e-9);
    EXPECT_NEAR(rotation.z, 30.0, 1e-9);
    EXPECT_NEAR(scaling.y, 2.0, 1e-9);
}

// A node's cached transform and property values go when it is destroyed, and from its scene's
// evaluator when it leaves the scene: the allocator hands its addresses (node and property page) to
// the next node, which must evaluate to its own default transform, not to the moved one it
// replaced. Asked through the node itself, so the evaluator is the scene's, or the manager's
// default one for a node in no scene.
TEST_F(AnimEvaluatorTest, ForgottenNodeLeavesNoStateAndANodeAtItsAddressGetsItsOwnValues)
{
    QelScene* scene = QelScene::Create(manager, "scene");
    ASSERT_NE(scene, nullptr);
    enum Way { DestroyedInScene, LeftSceneThenDestroyed, DestroyedInNoScene };
    for (const Way way : {DestroyedInScene, LeftSceneThenDestroyed, DestroyedInNoScene}) {
        SCOPED_TRACE(int(way));
        const bool inScene = way != DestroyedInNoScene;
        auto make = [&](const char* name) {
            return inScene ? QelNode::CreateInContainer(scene, name) : QelNode::Create(manager, name);
        };
        const QelTime t(0);
        QelNode* gone = make("gone");
        ASSERT_NE(gone, nullptr);
        gone->LclTranslation.Set(QelDouble3(1, 2, 3));
        EXPECT_DOUBLE_EQ(gone->EvaluateGlobalTransform(t).GetTranslation().y, 2.0);
        const QelValueHolder* value = gone->LclTranslation.EvaluateValue(t);
        ASSERT_NE(value, nullptr);
        EXPECT_DOUBLE_EQ(value->Get<QelDouble3>()[2], 3.0);

        QelAnimEvaluator* used = gone->GetEvaluator();
        ASSERT_NE(used, nullptr);
        EXPECT_EQ(used == scene->GetAnimationEvaluator(), inScene);
        QelAnimEvalState* cache = used->GetEvalState(t);
        const int nodeStates = cache->GetNodeEvalStateCount();
        const QelNode* address = gone;
        const QelProperty translationKey = gone->LclTranslation; // a key only once the node is gone
        ASSERT_NE(cache->FindNodeEvalState(address), nullptr);
        ASSERT_NE(cache->FindPropertyEvalState(translationKey), nullptr);
        // Checked only after the new nodes are made: a failure message allocates, and would take
        // the addresses.
        bool keptAfterLeaving = false;
        if (way == LeftSceneThenDestroyed) {
            ASSERT_TRUE(scene->RemoveMember(gone));
            keptAfterLeaving = cache->FindNodeEvalState(address) || cache->FindPropertyEvalState(translationKey);
        }
        gone->Destroy();
        const int nodeStatesAfter = cache->GetNodeEvalStateCount();
        const bool nodeStateKept = cache->FindNodeEvalState(address) != nullptr;
        const bool propertyStateKept = cache->FindPropertyEvalState(translationKey) != nullptr;

        // New nodes until one gets both addresses back (a bounded number of tries).
        QelArray<QelNode*> made;
        QelNode* reused = nullptr;
        for (int i = 0; i < 64 && !reused; ++i) {
            QelNode* node = make("next");
            if (!node) break;
            made.Add(node);
            if (node == address && node->LclTranslation == translationKey) reused = node;
        }
        double reusedY = 0.0, reusedZ = 0.0;
        bool reusedHasValue = true;
        if (reused) {
            reusedY = reused->EvaluateGlobalTransform(t).GetTranslation().y;
            const QelValueHolder* own = reused->LclTranslation.EvaluateValue(t);
            reusedHasValue = own != nullptr;
            if (own) reusedZ = own->Get<QelDouble3>()[2];
        }
        EXPECT_FALSE(keptAfterLeaving);
        EXPECT_EQ(nodeStatesAfter, nodeStates - 1);
        EXPECT_FALSE(nodeStateKept);
        EXPECT_FALSE(propertyStateKept);
        EXPECT_TRUE(reusedHasValue);
        EXPECT_DOUBLE_EQ(reusedY, 0.0);
        EXPECT_DOUBLE_EQ(reusedZ, 0.0);
        for (int i = 0; i < made.GetCount(); ++i) made[i]->Destroy();
    }
}

// The curve nodes remembered per property and layer: a destroyed one is forgotten for its property
// in every layer, while the property's other layers and the page's other properties still answer.
TEST_F(AnimEvaluatorTest, RememberedCurveNodesAreForgottenPerPropertyInEveryLayer)
{
    QelScene* scene = QelScene::Create(manager, "scene");
    ASSERT_NE(scene, nullptr);
    QelNode* node = QelNode::CreateInContainer(scene, "animated");
    QelAnimLayer* layers[2] = {QelAnimLayer::CreateInContainer(scene, "A"), QelAnimLayer::CreateInContainer(scene, "B")};
    ASSERT_TRUE(node && layers[0] && layers[1]);
    QelAnimEvaluator* used = scene->GetAnimationEvaluator();
    ASSERT_NE(used, nullptr);
    QelAnimCurveNode* translation[2] = {layers[0]->CreateCurveNode(node->LclTranslation),
                                        layers[1]->CreateCurveNode(node->LclTranslation)};
    QelAnimCurveNode* rotation = layers[1]->CreateCurveNode(node->LclRotation);
    ASSERT_TRUE(translation[0] && translation[1] && rotation);
    // Asked twice: the second answer comes from what the first remembered.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(used->GetPropertyCurveNode(node->LclTranslation, layers[0]), translation[0]);
        EXPECT_EQ(used->GetPropertyCurveNode(node->LclTranslation, layers[1]), translation[1]);
        EXPECT_EQ(used->GetPropertyCurveNode(node->LclRotation, layers[1]), rotation);
        EXPECT_EQ(used->GetPropertyCurveNode(node->LclRotation, layers[0]), nullptr);
        EXPECT_EQ(used->GetPropertyCurveNode(node->LclScaling, layers[0]), nullptr);
    }
    translation[0]->Destroy();
    EXPECT_EQ(used->GetPropertyCurveNode(node->LclTranslation, layers[0]), nullptr);
    EXPECT_EQ(used->GetPropertyCurveNode(node->LclTranslation, layers[1]), translation[1]);
    EXPECT_EQ(used->GetPropertyCurveNode(node->LclRotation, layers[1]), rotation);
    // A curve node made after a miss is found.
    QelAnimCurveNode* scaling = layers[0]->CreateCurveNode(node->LclScaling);
    ASSERT_NE(scaling, nullptr);
    EXPECT_EQ(used->GetPropertyCurveNode(node->LclScaling, layers[0]), scaling);
    // The node's going forgets every lookup of its page; a node made later has none.
    node->Destroy();
    QelNode* next = QelNode::CreateInContainer(scene, "next");
    ASSERT_NE(next, nullptr);
    for (QelAnimLayer* layer : layers) {
        EXPECT_EQ(used->GetPropertyCurveNode(next->LclTranslation, layer), nullptr);
        EXPECT_EQ(used->GetPropertyCurveNode(next->LclRotation, layer), nullptr);
        EXPECT_EQ(used->GetPropertyCurveNode(next->LclScaling, layer), nullptr);
    }
}

} // namespace
