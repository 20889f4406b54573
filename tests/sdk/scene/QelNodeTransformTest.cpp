#include "QelNodeTestSupport.h"

#include <cmath>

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
