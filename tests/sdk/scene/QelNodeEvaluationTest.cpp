// Node transform evaluation through the default evaluator: global matrices against matrices built
// by hand from QelAffineMatrix, and exact invalidation of the evaluator's cache.
#include "QelNodeTestSupport.h"

#include "sdk/animation/QelAnimEvaluator.h"
#include "sdk/core/QelAffineMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QelAffineMatrix Translation(double x, double y, double z)
{
    QelAffineMatrix m;
    m.SetTranslation(QelVector4(x, y, z, 0.0));
    return m;
}
QelAffineMatrix Translation(const QelVector4& v) { return Translation(v.x, v.y, v.z); }
QelAffineMatrix Rotation(double x, double y, double z)
{
    QelAffineMatrix m;
    m.SetRotation(QelVector4(x, y, z, 0.0));
    return m;
}
QelAffineMatrix Scaling(double x, double y, double z)
{
    QelAffineMatrix m;
    m.SetScaling(QelVector4(x, y, z, 0.0));
    return m;
}
// Angles about X, Y and Z, applied Z first, then Y, then X.
QelAffineMatrix RotationZYX(double x, double y, double z) { return Rotation(x, 0, 0) * Rotation(0, y, 0) * Rotation(0, 0, z); }

void ExpectMatrixNear(const QelAffineMatrix& actual, const QelAffineMatrix& expected)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.data[i], expected.data[i], 1e-9) << "element " << i;
}

class NodeEvaluationTest : public NodeTest {
protected:
    static void SetTRS(QelNode* node, const QelDouble3& t, const QelDouble3& r, const QelDouble3& s)
    {
        node->LclTranslation.Set(t);
        node->LclRotation.Set(r);
        node->LclScaling.Set(s);
    }
    QelAnimEvaluator* Evaluator() { return QelAnimEvaluator::GetDefaultEvaluator(manager, false); }
    bool Cached(const QelNode* node) { return Evaluator() && Evaluator()->IsNodeEvaluated(node); }
};

TEST_F(NodeEvaluationTest, RootNodeWithPivotsAndOffsetsMatchesTheProductInEveryInheritType)
{
    for (int inheritType = 0; inheritType < 3; ++inheritType) {
        SCOPED_TRACE(inheritType);
        QelNode* node = NewNode("pivoted");
        SetTRS(node, {1, 2, 3}, {10, 20, 30}, {2, 3, 4});
        node->SetTransformationInheritType(inheritType);
        node->SetRotationOffset(0, QelVector4(0.5, 0, -1, 0));
        node->SetRotationPivot(0, QelVector4(1, 1, 0, 0));
        node->SetScalingOffset(0, QelVector4(0, 2, 0, 0));
        node->SetScalingPivot(0, QelVector4(-1, 0, 3, 0));

        const QelAffineMatrix expected = Translation(1, 2, 3) * Translation(0.5, 0, -1) * Translation(1, 1, 0) *
                                         Rotation(10, 20, 30) * Translation(-1, -1, 0) * Translation(0, 2, 0) *
                                         Translation(-1, 0, 3) * Scaling(2, 3, 4) * Translation(1, 0, -3);
        ExpectMatrixNear(node->EvaluateGlobalTransform(), expected);
        // A root's local matrix is its global one.
        ExpectMatrixNear(node->EvaluateLocalTransform(), expected);
        node->Destroy();
    }
}

TEST_F(NodeEvaluationTest, RotationPivotTurnsTheTranslation)
{
    QelNode* node = NewNode("n");
    SetTRS(node, {5, 0, 0}, {0, 0, 90}, {1, 1, 1});
    node->SetRotationPivot(0, QelVector4(0, 1, 0, 0));
    const QelVector4 t = node->EvaluateGlobalTransform().GetTranslation();
    EXPECT_NEAR(t.x, 6.0, 1e-12);
    EXPECT_NEAR(t.y, 1.0, 1e-12);
    EXPECT_NEAR(t.z, 0.0, 1e-12);
}

TEST_F(NodeEvaluationTest, PreAndPostRotationAndOrderApplyOnlyWhileRotationIsActive)
{
    QelNode* node = NewNode("n");
    SetTRS(node, {0, 0, 0}, {10, 20, 30}, {1, 1, 1});
    node->SetRotationOrder(0, 5); // Euler ZYX
    node->SetPreRotation(0, QelVector4(90, 0, 0, 0));
    node->SetPostRotation(0, QelVector4(0, 45, 0, 0));

    ExpectMatrixNear(node->EvaluateGlobalTransform(), Rotation(10, 20, 30));

    node->SetRotationActive(true);
    const QelAffineMatrix expected =
        Rotation(90, 0, 0) * RotationZYX(10, 20, 30) * Rotation(0, 45, 0).Inverse();
    ExpectMatrixNear(node->EvaluateGlobalTransform(), expected);
    // The local rotation stays the property's angles.
    const QelVector4& r = node->EvaluateLocalRotation();
    EXPECT_NEAR(r.x, 10.0, 1e-12);
    EXPECT_NEAR(r.z, 30.0, 1e-12);
}

TEST_F(NodeEvaluationTest, ChildGlobalFollowsItsInheritType)
{
    struct Case {
        int inheritType;
        const char* name;
    };
    const Case cases[] = {{0, "RrSs"}, {1, "RSrs"}, {2, "Rrs"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QelNode* parent = NewNode("parent");
        QelNode* child = NewNode("child");
        ASSERT_TRUE(parent->AddChild(child));
        SetTRS(parent, {1, 2, 3}, {0, 0, 30}, {2, 1, 1});
        SetTRS(child, {4, 0, 0}, {0, 0, 60}, {1, 3, 1});
        child->SetTransformationInheritType(c.inheritType);

        const QelAffineMatrix pGlobal = Translation(1, 2, 3) * Rotation(0, 0, 30) * Scaling(2, 1, 1);
        ExpectMatrixNear(parent->EvaluateGlobalTransform(), pGlobal);
        const QelAffineMatrix position = Translation(pGlobal.TransformPoint(QelVector4(4, 0, 0, 1)));
        QelAffineMatrix expected;
        switch (c.inheritType) {
        case 0: // parent scaling applied in the child's rotated frame: shear
            expected = position * Rotation(0, 0, 30) * Rotation(0, 0, 60) * Scaling(2, 1, 1) * Scaling(1, 3, 1);
            break;
        case 1: // plain matrix chain
            expected = pGlobal * Translation(4, 0, 0) * Rotation(0, 0, 60) * Scaling(1, 3, 1);
            break;
        default: // the parent's scaling is not inherited
            expected = position * Rotation(0, 0, 30) * Rotation(0, 0, 60) * Scaling(1, 3, 1);
            break;
        }
        ExpectMatrixNear(child->EvaluateGlobalTransform(), expected);
        ExpectMatrixNear(child->EvaluateLocalTransform(), pGlobal.Inverse() * expected);
        parent->Destroy();
        child->Destroy();
    }
}

TEST_F(NodeEvaluationTest, ActiveLimitsClampTheLocalValues)
{
    QelNode* node = NewNode("n");
    SetTRS(node, {8, -8, 1}, {0, 0, 120}, {0.1, 1, 9});
    QelLimits& t = node->GetTranslationLimits();
    t.SetMaxActive(true, false, false);
    t.SetMinActive(false, true, false);
    t.SetMax(QelDouble3(5, 0, 0));
    t.SetMin(QelDouble3(0, -2, 0));
    node->TranslationActive.Set(true);
    QelLimits& r = node->GetRotationLimits();
    r.SetMaxActive(false, false, true);
    r.SetMax(QelDouble3(0, 0, 90));
    node->SetRotationActive(true);
    QelLimits& s = node->GetScalingLimits();
    s.SetMinActive(true, false, false);
    s.SetMaxActive(false, false, true);
    s.SetMin(QelDouble3(0.5, 0, 0));
    s.SetMax(QelDouble3(0, 0, 4));
    node->ScalingActive.Set(true);

    const QelVector4& lt = node->EvaluateLocalTranslation();
    EXPECT_EQ(lt.x, 5.0);
    EXPECT_EQ(lt.y, -2.0);
    EXPECT_EQ(lt.z, 1.0);
    EXPECT_NEAR(node->EvaluateLocalRotation().z, 90.0, 1e-12);
    const QelVector4& ls = node->EvaluateLocalScaling();
    EXPECT_EQ(ls.x, 0.5);
    EXPECT_EQ(ls.z, 4.0);
    ExpectMatrixNear(node->EvaluateGlobalTransform(),
                     Translation(5, -2, 1) * Rotation(0, 0, 90) * Scaling(0.5, 1, 4));

    // With the property off the same limit record is ignored.
    node->TranslationActive.Set(false);
    EXPECT_EQ(node->EvaluateLocalTranslation().x, 8.0);
}

TEST_F(NodeEvaluationTest, RotationLimitInRotationSpaceOnly)
{
    // The clamp happens in the pre-rotated space; the global rotation then ignores pre-rotation.
    QelNode* node = NewNode("n");
    SetTRS(node, {0, 0, 0}, {0, 0, 30}, {1, 1, 1});
    node->SetPreRotation(0, QelVector4(0, 0, 40, 0));
    node->SetRotationSpaceForLimitOnly(0, true);
    QelLimits& r = node->GetRotationLimits();
    r.SetMaxActive(false, false, true);
    r.SetMax(QelDouble3(0, 0, -20));
    node->SetRotationActive(true);
    // Plain angle 30 is -10 behind the pre-rotation, clamped to -20, which is 20 plain.
    EXPECT_NEAR(node->EvaluateLocalRotation().z, 20.0, 1e-9);
    ExpectMatrixNear(node->EvaluateGlobalTransform(), Rotation(0, 0, 20));
}

TEST_F(NodeEvaluationTest, LookAtTargetTakesOverTheRotation)
{
    QelNode* node = NewNode("camera");
    QelNode* target = NewNode("target");
    SetTRS(node, {1, 1, 1}, {10, 20, 30}, {1, 1, 1});
    SetTRS(target, {11, 1, 1}, {0, 0, 0}, {1, 1, 1});
    ASSERT_TRUE(node->SetTarget(target));
    node->SetPostTargetRotation(QelVector4(0, 0, 15, 0));
    ExpectMatrixNear(node->EvaluateGlobalTransform(QelTime(QelTime::kInfinite), 0, true),
                     Translation(1, 1, 1) * Rotation(0, 0, 15));
}

TEST_F(NodeEvaluationTest, RepeatedRequestIsServedFromTheCache)
{
    QelNode* node = NewNode("n");
    SetTRS(node, {1, 0, 0}, {0, 0, 0}, {1, 1, 1});
    const QelAffineMatrix* first = &node->EvaluateGlobalTransform(QelTime(7));
    EXPECT_TRUE(Cached(node));
    EXPECT_EQ(&node->EvaluateGlobalTransform(QelTime(7)), first);
    // A new time marks everything stale until asked again.
    QelNode* other = NewNode("other");
    other->EvaluateGlobalTransform(QelTime(7));
    node->EvaluateGlobalTransform(QelTime(8));
    EXPECT_TRUE(Cached(node));
    EXPECT_FALSE(Cached(other));
}

TEST_F(NodeEvaluationTest, PropertyWriteInvalidatesTheNodeAndItsDescendantsOnly)
{
    QelNode* root = NewNode("root");
    QelNode* a = NewNode("a");
    QelNode* b = NewNode("b");
    QelNode* sibling = NewNode("sibling");
    ASSERT_TRUE(root->AddChild(a));
    ASSERT_TRUE(a->AddChild(b));
    ASSERT_TRUE(root->AddChild(sibling));
    SetTRS(a, {1, 0, 0}, {0, 0, 0}, {1, 1, 1});
    SetTRS(b, {0, 1, 0}, {0, 0, 0}, {1, 1, 1});
    EXPECT_NEAR(b->EvaluateGlobalTransform().GetTranslation().x, 1.0, 1e-12);
    sibling->EvaluateGlobalTransform();

    a->LclTranslation.Set(QelDouble3(3, 0, 0));
    EXPECT_FALSE(Cached(a));
    EXPECT_FALSE(Cached(b));
    EXPECT_TRUE(Cached(root));
    EXPECT_TRUE(Cached(sibling));
    // The child sees the new placement without forcing.
    EXPECT_NEAR(b->EvaluateGlobalTransform().GetTranslation().x, 3.0, 1e-12);
    EXPECT_TRUE(Cached(a));
}

TEST_F(NodeEvaluationTest, PivotHierarchyAndTargetChangesInvalidate)
{
    QelNode* root = NewNode("root");
    QelNode* child = NewNode("child");
    QelNode* looker = NewNode("looker");
    ASSERT_TRUE(root->AddChild(child));
    SetTRS(root, {0, 0, 0}, {0, 0, 90}, {1, 1, 1});
    SetTRS(child, {1, 0, 0}, {0, 0, 0}, {1, 1, 1});
    SetTRS(looker, {0, 0, 0}, {0, 0, 0}, {1, 1, 1});
    ASSERT_TRUE(looker->SetTarget(child));
    const QelTime t(QelTime::kInfinite);
    looker->EvaluateGlobalTransform(t, 0, true);
    EXPECT_TRUE(Cached(child));

    // A pivot written through the setter (not a property) reaches the child and the looker.
    root->SetRotationPivot(0, QelVector4(1, 0, 0, 0));
    EXPECT_FALSE(Cached(root));
    EXPECT_FALSE(Cached(child));
    EXPECT_FALSE(Cached(looker));
    const QelVector4 moved = child->EvaluateGlobalTransform().GetTranslation();
    EXPECT_NEAR(moved.x, 1.0, 1e-12);
    EXPECT_NEAR(moved.y, 0.0, 1e-12);

    // Leaving the parent drops the parent's placement.
    root->RemoveChild(child);
    EXPECT_FALSE(Cached(child));
    EXPECT_NEAR(child->EvaluateGlobalTransform().GetTranslation().x, 1.0, 1e-12);
    EXPECT_NEAR(child->EvaluateGlobalTransform().GetTranslation().y, 0.0, 1e-12);
}

TEST_F(NodeEvaluationTest, ForceRecomputesAndDestinationPivotSetIsRestored)
{
    QelNode* node = NewNode("n");
    SetTRS(node, {0, 0, 0}, {0, 0, 90}, {1, 1, 1});
    node->SetRotationPivot(1, QelVector4(0, 1, 0, 0));
    const QelTime t(3);
    EXPECT_NEAR(node->EvaluateGlobalTransform(t, 1, false, true).GetTranslation().x, 1.0, 1e-12);
    // Pivot set and target are not part of the cache key; force brings the source set back.
    EXPECT_NEAR(node->EvaluateGlobalTransform(t, 0).GetTranslation().x, 1.0, 1e-12);
    EXPECT_NEAR(node->EvaluateGlobalTransform(t, 0, false, true).GetTranslation().x, 0.0, 1e-12);
    EXPECT_FALSE(node->GetTransformState().HasRotationPivot());
}

TEST_F(NodeEvaluationTest, DeepChainEvaluatesWithoutRecursion)
{
    constexpr int kDepth = 20000;
    QelNode* top = NewNode("top");
    QelNode* last = top;
    for (int i = 0; i < kDepth; ++i) {
        QelNode* next = NewNode("link");
        next->LclTranslation.Set(QelDouble3(1, 0, 0));
        ASSERT_TRUE(last->AddChild(next));
        last = next;
    }
    EXPECT_NEAR(last->EvaluateGlobalTransform().GetTranslation().x, double(kDepth), 1e-6);
    top->LclTranslation.Set(QelDouble3(0, 1, 0));
    EXPECT_FALSE(Cached(last));
    EXPECT_NEAR(last->EvaluateGlobalTransform().GetTranslation().y, 1.0, 1e-9);
}

TEST_F(NodeEvaluationTest, LookAtLoopEndsAndCachesNothingHalfDone)
{
    QelNode* a = NewNode("a");
    QelNode* b = NewNode("b");
    ASSERT_TRUE(a->AddChild(b));
    SetTRS(b, {1, 0, 0}, {0, 0, 0}, {1, 1, 1});
    ASSERT_TRUE(a->SetTarget(b)); // b's placement depends on a, whose rotation depends on b
    const QelTime t(QelTime::kInfinite);
    // Each result of the loop rests on the other half-computed: the request ends, nothing is kept.
    a->EvaluateGlobalTransform(t, 0, true);
    EXPECT_FALSE(Cached(a));
    EXPECT_FALSE(Cached(b));
    ExpectMatrixNear(b->EvaluateGlobalTransform(t), Translation(1, 0, 0));
}

TEST_F(NodeEvaluationTest, DestroyedNodeLeavesNoResultForItsAddress)
{
    QelNode* node = NewNode("n");
    node->LclTranslation.Set(QelDouble3(9, 0, 0));
    node->EvaluateGlobalTransform();
    const QelNode* address = node;
    node->Destroy();
    EXPECT_FALSE(Cached(address));
}

} // namespace

TEST_F(NodeEvaluationTest, PivotAndLimitPropertyWritesReachTheEvaluationAsAFileReadWould)
{
    // Each case writes properties straight into a node that was evaluated before; a second node
    // gets the same values and then the pivot application a reader runs. Both must agree.
    struct Case {
        const char* name;
        void (*write)(QelNode*);
    };
    const Case cases[] = {
        {"pre and post rotation, which the rotation switch brings in",
         [](QelNode* n) {
             n->PreRotation.Set(QelDouble3(0, 0, 40));
             n->PostRotation.Set(QelDouble3(10, 0, 0));
             n->RotationActive.Set(true);
         }},
        {"pivots and offsets",
         [](QelNode* n) {
             n->RotationPivot.Set(QelDouble3(1, 1, 0));
             n->RotationOffset.Set(QelDouble3(0.5, 0, -1));
             n->ScalingPivot.Set(QelDouble3(0, 0, 2));
             n->ScalingOffset.Set(QelDouble3(0, 3, 0));
         }},
        {"rotation order, which the rotation switch brings in",
         [](QelNode* n) {
             n->RotationOrder.Set(5);
             n->RotationActive.Set(true);
         }},
        {"rotation limits switched on",
         [](QelNode* n) {
             n->RotationMaxZ.Set(true);
             n->RotationMax.Set(QelDouble3(0, 0, 10));
             n->RotationActive.Set(true);
         }},
        {"translation limits",
         [](QelNode* n) {
             n->TranslationMinX.Set(true);
             n->TranslationMin.Set(QelDouble3(4, 0, 0));
             n->TranslationActive.Set(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QelNode* written = NewNode("written");
        QelNode* read = NewNode("read");
        SetTRS(written, {1, 2, 3}, {10, 20, 30}, {2, 1, 1});
        SetTRS(read, {1, 2, 3}, {10, 20, 30}, {2, 1, 1});
        const QelAffineMatrix before = written->EvaluateGlobalTransform();
        c.write(written);
        c.write(read);
        read->ApplyPropertiesToPivots();
        const QelAffineMatrix expected = read->EvaluateGlobalTransform();
        ExpectMatrixNear(written->EvaluateGlobalTransform(), expected);
        bool changed = false;
        for (int i = 0; i < 16; ++i) changed = changed || std::abs(before.data[i] - expected.data[i]) > 1e-9;
        EXPECT_TRUE(changed) << "the case must move the node";
    }
}
