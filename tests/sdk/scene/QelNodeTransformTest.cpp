#include "QelNodeTestSupport.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

namespace {

const QelVector4 kZero(0, 0, 0, 1);

TEST_F(NodeTest, PivotWriteRuleCreatesARecordOnlyForNonDefaults)
{
    QelNode* node = NewNode("Node");
    EXPECT_EQ(node->GetRotationPivot(0), kZero);
    EXPECT_EQ(node->GetGeometricScaling(1), QelVector4(1, 1, 1, 1));
    EXPECT_EQ(node->GetPivots().GetRecord(0), nullptr);

    node->SetRotationPivot(0, QelVector4(0, 0, 0, 5));
    node->SetGeometricScaling(0, QelVector4(1, 1, 1, 0));
    node->SetRotationOrder(0, 0);
    EXPECT_EQ(node->GetPivots().GetRecord(0), nullptr);
    EXPECT_TRUE(node->GetPivots().IsDefault(0));

    node->SetRotationPivot(0, QelVector4(1, 0, 0, 1));
    ASSERT_NE(node->GetPivots().GetRecord(0), nullptr);
    EXPECT_TRUE(node->GetTransformState().HasRotationPivot());
    EXPECT_EQ(node->GetTransformState().GetRotationPivot(), QelVector4(1, 0, 0, 1));

    // Once the set left its defaults, a default value is stored as any other.
    node->SetRotationPivot(0, QelVector4(0, 0, 0, 1));
    ASSERT_NE(node->GetPivots().GetRecord(0)->vectors[QelNodePivot::kRotationPivot], nullptr);
    EXPECT_EQ(node->GetRotationPivot(0), kZero);
    EXPECT_FALSE(node->GetTransformState().HasRotationPivot());
    EXPECT_EQ(node->GetPivots().GetRecord(1), nullptr);
}

TEST_F(NodeTest, DestinationSetNeverReachesTheTransformState)
{
    QelNode* node = NewNode("Node");
    node->SetRotationOffset(1, QelVector4(1, 2, 3, 1));
    node->SetPreRotation(1, QelVector4(0, 0, 90, 1));
    node->SetRotationOrder(1, 4);
    EXPECT_FALSE(node->GetTransformState().HasRotationOffset());
    EXPECT_FALSE(node->GetTransformState().HasPreRotation());
    EXPECT_EQ(node->GetTransformState().GetRotationOrder(), 0);
    EXPECT_EQ(node->GetRotationOffset(1), QelVector4(1, 2, 3, 1));

    // Applying a set puts it in force; set 0 brings the source values back.
    node->ApplyPivotSetToTransform(1);
    EXPECT_TRUE(node->GetTransformState().HasRotationOffset());
    EXPECT_TRUE(node->GetTransformState().HasPreRotation());
    EXPECT_EQ(node->GetTransformState().GetRotationOrder(), 4);
    node->ApplyPivotSetToTransform(0);
    EXPECT_FALSE(node->GetTransformState().HasRotationOffset());
    EXPECT_FALSE(node->GetTransformState().HasPreRotation());
    EXPECT_EQ(node->GetTransformState().GetRotationOrder(), 0);
}

TEST_F(NodeTest, PreAndPostRotationMirrorAsMatrices)
{
    QelNode* node = NewNode("Node");
    const QelVector4 angles(10, 20, 30, 1);
    node->SetPreRotation(0, angles);
    node->SetPostRotation(0, QelVector4(0, 0, 0, 1));
    QelAffineMatrix expected;
    expected.SetEulerXYZ(angles);
    const QelTransformState& state = node->GetTransformState();
    EXPECT_TRUE(state.HasPreRotation());
    EXPECT_FALSE(state.HasPostRotation());
    EXPECT_EQ(state.GetRotationState().GetPreRotationMatrix(), expected);
    EXPECT_TRUE(state.GetRotationState().GetPostRotationMatrix().IsIdentity(1e-12));
    node->SetPreRotation(0, QelVector4(0, 0, 0, 1));
    EXPECT_FALSE(node->GetTransformState().HasPreRotation());
    EXPECT_TRUE(state.GetRotationState().GetPreRotationMatrix().IsIdentity(1e-12));
}

TEST_F(NodeTest, PivotStateOnlyBecomesActive)
{
    QelNode* node = NewNode("Node");
    int state = -1;
    node->GetPivotState(0, state);
    EXPECT_EQ(state, 1);
    node->SetPivotState(0, 0);
    node->SetPivotState(0, 1);
    node->GetPivotState(0, state);
    EXPECT_EQ(state, 0);
    // The flag alone leaves the default state, even at its default value.
    node->SetRotationSpaceForLimitOnly(1, false);
    EXPECT_NE(node->GetPivots().GetRecord(1), nullptr);
    node->ResetPivotSets();
    node->GetPivotState(0, state);
    EXPECT_EQ(state, 1);
    EXPECT_TRUE(node->GetPivots().IsDefault(1));
}

TEST_F(NodeTest, RotationOrderReachesPropertiesOnlyThroughApply)
{
    QelNode* node = NewNode("Node");
    node->SetRotationOrder(0, 3);
    EXPECT_EQ(node->GetTransformState().GetRotationOrder(), 3);
    EXPECT_EQ(node->RotationOrder.Get<int>(), 0);
    node->RotationOrder.Set(4);
    node->ApplyPropertiesToPivots();
    int order = -1;
    node->GetRotationOrder(0, order);
    EXPECT_EQ(order, 4);
    EXPECT_EQ(node->GetTransformState().GetRotationOrder(), 4);
}

TEST_F(NodeTest, ApplyPropertiesFillsSourceSetAndResetsDestination)
{
    QelNode* node = NewNode("Node");
    node->SetScalingPivot(1, QelVector4(7, 7, 7, 1));
    node->RotationPivot.Set(QelDouble3(1, 2, 3));
    node->ApplyPropertiesToPivots();
    EXPECT_EQ(node->GetRotationPivot(0), QelVector4(1, 2, 3, 1));
    EXPECT_EQ(node->GetRotationPivot(0).w, 1.0);
    EXPECT_EQ(node->GetTransformState().GetRotationPivot(), QelVector4(1, 2, 3, 1));
    EXPECT_TRUE(node->GetTransformState().HasRotationPivot());
    EXPECT_EQ(node->GetScalingPivot(1), kZero);

    // All defaults: nothing is copied, the set keeps what it had.
    QelNode* plain = NewNode("Plain");
    plain->SetRotationOffset(0, QelVector4(5, 0, 0, 1));
    plain->ApplyPropertiesToPivots();
    EXPECT_EQ(plain->GetRotationOffset(0), QelVector4(5, 0, 0, 1));
}

TEST_F(NodeTest, LimitsRoundTripThroughProperties)
{
    QelNode* node = NewNode("Node");
    node->ScalingActive.Set(true);
    node->ScalingMinY.Set(true);
    node->ScalingMax.Set(QelDouble3(2, 3, 4));
    node->TranslationMaxZ.Set(true);
    node->ApplyPropertiesToPivots();
    const QelLimits& scaling = node->GetScalingLimits();
    EXPECT_TRUE(scaling.GetActive());
    EXPECT_TRUE(scaling.GetMinYActive());
    EXPECT_FALSE(scaling.GetMinXActive());
    EXPECT_EQ(scaling.GetMax(), QelDouble3(2, 3, 4));
    EXPECT_TRUE(node->GetTranslationLimits().GetMaxZActive());
    EXPECT_FALSE(node->GetTranslationLimits().GetActive());

    // Limits and the source set written to a fresh node's properties come back unchanged.
    node->GetRotationLimits().SetMin(QelDouble3(-10, -20, -30));
    node->SetRotationOffset(0, QelVector4(1, 1, 1, 1));
    node->SetRotationOrder(0, 5);
    node->StorePivotsInProperties();
    EXPECT_EQ(node->RotationMin.Get<QelDouble3>(), QelDouble3(-10, -20, -30));
    EXPECT_EQ(node->RotationOrder.Get<int>(), 5);
    const uint8_t flags[] = {node->GetTranslationLimits().GetFlags(), node->GetRotationLimits().GetFlags(),
                             node->GetScalingLimits().GetFlags()};
    node->ApplyPropertiesToPivots();
    EXPECT_EQ(node->GetTranslationLimits().GetFlags(), flags[0]);
    EXPECT_EQ(node->GetRotationLimits().GetFlags(), flags[1]);
    EXPECT_EQ(node->GetScalingLimits().GetFlags(), flags[2]);
    EXPECT_EQ(node->GetRotationLimits().GetMin(), QelDouble3(-10, -20, -30));
    EXPECT_EQ(node->GetRotationOffset(0), QelVector4(1, 1, 1, 1));
    int order = -1;
    node->GetRotationOrder(0, order);
    EXPECT_EQ(order, 5);
}

TEST_F(NodeTest, InheritTypeAndRotationActiveMirror)
{
    QelNode* node = NewNode("Node");
    EXPECT_TRUE(node->SetTransformationInheritType(2));
    int type = -1;
    EXPECT_EQ(node->GetTransformationInheritType(type), 2);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(node->GetTransformState().GetInheritType(), 2);

    node->SetRotationActive(true);
    EXPECT_TRUE(node->GetRotationLimits().GetActive());
    EXPECT_TRUE(node->GetRotationActive());
    node->SetRotationActiveProperty(false);
    EXPECT_FALSE(node->GetRotationActive());
    EXPECT_TRUE(node->GetRotationLimits().GetActive());
}

TEST_F(NodeTest, SolverTriplesUseThreeProperties)
{
    QelNode* node = NewNode("Node");
    node->SetPreferedAngle(QelVector4(1, 2, 3, 9));
    EXPECT_EQ(node->PreferedAngleY.Get<double>(), 2.0);
    const QelVector4 angle = node->GetPreferedAngle();
    EXPECT_EQ(angle, QelVector4(1, 2, 3, 0));
    EXPECT_EQ(angle.w, 0.0);
    node->SetMaxDampStrength(QelVector4(4, 5, 6, 0));
    EXPECT_EQ(node->MaxDampStrengthZ.Get<double>(), 6.0);
    EXPECT_EQ(node->GetMinDampStrength(), QelVector4(0, 0, 0, 0));
}

TEST_F(NodeTest, QuaternionInterpolationWritesThePropertyForTheSourceSetOnly)
{
    QelNode* node = NewNode("Node");
    node->SetQuaternionInterpolation(1, 3);
    EXPECT_EQ(node->QuaternionInterpolate.Get<int>(), 0);
    EXPECT_EQ(node->GetQuaternionInterpolation(1), 3);
    node->SetQuaternionInterpolation(0, 4);
    EXPECT_EQ(node->QuaternionInterpolate.Get<int>(), 4);
    EXPECT_EQ(node->GetQuaternionInterpolation(0), 4);
}

// Every field of two states, bit for bit.
void ExpectSameState(const QelTransformState& a, const QelTransformState& b, const char* what)
{
    auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    EXPECT_EQ(a.GetInheritType(), b.GetInheritType()) << what;
    EXPECT_EQ(a.GetRotationSpaceForLimitOnly(), b.GetRotationSpaceForLimitOnly()) << what;
    EXPECT_EQ(int(a.GetRotationOrder()), int(b.GetRotationOrder())) << what;
    EXPECT_TRUE(same(a.GetRotationOffset(), b.GetRotationOffset())) << what;
    EXPECT_TRUE(same(a.GetRotationPivot(), b.GetRotationPivot())) << what;
    EXPECT_TRUE(same(a.GetScalingOffset(), b.GetScalingOffset())) << what;
    EXPECT_TRUE(same(a.GetScalingPivot(), b.GetScalingPivot())) << what;
    EXPECT_EQ(a.HasRotationOffset(), b.HasRotationOffset()) << what;
    EXPECT_EQ(a.HasRotationPivot(), b.HasRotationPivot()) << what;
    EXPECT_EQ(a.HasScalingOffset(), b.HasScalingOffset()) << what;
    EXPECT_EQ(a.HasScalingPivot(), b.HasScalingPivot()) << what;
    EXPECT_EQ(a.HasPreRotation(), b.HasPreRotation()) << what;
    EXPECT_EQ(a.HasPostRotation(), b.HasPostRotation()) << what;
    EXPECT_TRUE(same(a.GetRotationState().GetPreRotationMatrix(), b.GetRotationState().GetPreRotationMatrix())) << what;
    EXPECT_TRUE(same(a.GetRotationState().GetPostRotationMatrix(), b.GetRotationState().GetPostRotationMatrix()))
        << what;
    const QelLimits* limitsA[3] = {&a.GetTranslationLimits(), &a.GetRotationLimits(), &a.GetScalingLimits()};
    const QelLimits* limitsB[3] = {&b.GetTranslationLimits(), &b.GetRotationLimits(), &b.GetScalingLimits()};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(limitsA[k]->GetFlags(), limitsB[k]->GetFlags()) << what << " limits " << k;
        EXPECT_TRUE(same(limitsA[k]->GetMin(), limitsB[k]->GetMin())) << what << " limits " << k;
        EXPECT_TRUE(same(limitsA[k]->GetMax(), limitsB[k]->GetMax())) << what << " limits " << k;
    }
}

// A node's transform state is made on the first write that changes it: every write reads back as
// on a node whose state was made first, and a write that keeps the defaults makes none.
TEST_F(NodeTest, TransformStateIsMadeOnlyByWritesThatChangeIt)
{
    const QelVector4 zero(0, 0, 0, 0);
    struct Case {
        const char* what;
        std::function<void(QelNode*)> write;
        bool makesState;
    };
    const Case cases[] = {
        {"order 0", [](QelNode* n) { n->SetRotationOrder(0, 0); }, false},
        {"inherit type 0", [](QelNode* n) { n->SetTransformationInheritType(0); }, false},
        {"rotation inactive", [](QelNode* n) { n->SetRotationActive(false); }, false},
        {"limit flag off", [](QelNode* n) { n->TranslationMinX.Set(false); }, false},
        {"destination set", [](QelNode* n) { n->SetRotationOffset(1, QelVector4(1, 2, 3, 1)); }, false},
        {"zero pivot", [&](QelNode* n) { n->SetRotationPivot(0, zero); }, false},
        {"pivot w only", [](QelNode* n) { n->SetRotationPivot(0, QelVector4(0, 0, 0, 5)); }, true},
        {"negative zero", [](QelNode* n) { n->SetScalingOffset(0, QelVector4(-0.0, 0, 0, 0)); }, true},
        {"zero pre-rotation", [](QelNode* n) { n->SetPreRotation(0, QelVector4(0, 0, 0, 1)); }, true},
        {"post-rotation", [](QelNode* n) { n->SetPostRotation(0, QelVector4(0, 30, 0, 1)); }, true},
        {"order 4", [](QelNode* n) { n->SetRotationOrder(0, 4); }, true},
        {"space for limits", [](QelNode* n) { n->SetRotationSpaceForLimitOnly(0, true); }, true},
        {"inherit type 2", [](QelNode* n) { n->SetTransformationInheritType(2); }, true},
        {"rotation active", [](QelNode* n) { n->SetRotationActive(true); }, true},
        // The property's write turns the limits on before the switch is put back.
        {"active property only", [](QelNode* n) { n->SetRotationActiveProperty(true); }, true},
        {"limit flag on", [](QelNode* n) { n->ScalingMaxY.Set(true); }, true},
        {"limit minimum", [](QelNode* n) { n->RotationMin.Set(QelDouble3(-5, 0, 0)); }, true},
        {"properties applied",
         [](QelNode* n) {
             n->TranslationMax.Set(QelDouble3(1, 2, 3));
             n->ApplyPropertiesToPivots();
         },
         true},
        {"destination set loaded",
         [](QelNode* n) {
             n->SetRotationOffset(1, QelVector4(1, 2, 3, 1));
             n->ApplyPivotSetToTransform(1);
         },
         true},
    };
    for (const Case& c : cases) {
        QelNode* lazy = NewNode("Lazy");
        QelNode* made = NewNode("Made");
        made->GetTransformState();
        c.write(lazy);
        c.write(made);
        const QelTransformState& state = std::as_const(*lazy).GetTransformState();
        EXPECT_EQ(&state != &QelTransformState::Default(), c.makesState) << c.what;
        ExpectSameState(state, std::as_const(*made).GetTransformState(), c.what);
        EXPECT_TRUE(QelTransformState::Default().IsDefault()) << c.what << ": the shared state was written";
    }
}

// Evaluation reads the shared default state and the node's own alike, with either pivot set.
TEST_F(NodeTest, EvaluationAgreesWhetherOrNotTheStateWasMadeFirst)
{
    for (int run = 0; run < 4; ++run) {
        const int set = run & 1;
        const int inheritType = run >> 1;
        QelAffineMatrix results[2];
        for (int made = 0; made < 2; ++made) {
            QelNode* parent = NewNode("Parent");
            QelNode* child = NewNode("Child");
            ASSERT_TRUE(parent->AddChild(child));
            if (made) child->GetTransformState();
            parent->LclTranslation.Set(QelDouble3(1, 2, 3));
            child->LclRotation.Set(QelDouble3(0, 0, 45));
            child->InheritType.Set(inheritType);
            child->SetRotationOffset(1, QelVector4(4, 0, 0, 1));
            child->SetPreRotation(1, QelVector4(0, 90, 0, 1));
            child->SetRotationOrder(1, 5);
            results[made] = child->EvaluateGlobalTransform(QelTime(QelTime::kInfinite), set);
        }
        EXPECT_EQ(std::memcmp(&results[0], &results[1], sizeof results[0]), 0)
            << "pivot set " << set << ", inherit type " << inheritType;
    }
}

TEST(TransformStateTest, VectorFlagsFollowXYZ)
{
    QelTransformState state;
    EXPECT_TRUE(state.GetRotationState().GetPreRotationMatrix().IsIdentity(1e-12));
    state.SetScalingPivot(QelVector4(0, 0, std::nan(""), 0));
    EXPECT_TRUE(state.HasScalingPivot());
    state.SetScalingPivot(QelVector4(0, 0, 0, 7)); // w does not count
    EXPECT_FALSE(state.HasScalingPivot());
    EXPECT_EQ(state.GetScalingPivot().w, 7.0);
    state.SetScalingOffset(QelVector4(0, -1, 0, 0));
    EXPECT_TRUE(state.HasScalingOffset());
    EXPECT_FALSE(state.HasRotationOffset());
}

} // namespace
