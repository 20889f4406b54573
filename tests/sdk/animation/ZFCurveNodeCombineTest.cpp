#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelVector4.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Layer chains whose curves have no keys: each curve answers its default value, so a layer's
// channel values are set directly.
class ZFCurveNodeCombine : public ::testing::Test {
protected:
    void SetUp() override { ZFCurve::InitializePools(); }
    void TearDown() override
    {
        for (ZFCurveNode* n : mRoots) ZFCurveNode::Destroy(n);
        ZFCurve::ReleasePools();
    }

    // channels 0: a leaf with its own curve; otherwise one child with a curve per channel.
    ZFCurveNode* Make(int layerType, int channels)
    {
        ZFCurveNode* root = ZFCurveNode::Create("Value", nullptr, layerType, 0);
        EXPECT_NE(root, nullptr);
        if (channels == 0) {
            root->SetCurve(ZFCurve::Create(), true);
        } else {
            static const char* const kNames[] = {"X", "Y", "Z", "W"};
            for (int i = 0; i < channels; ++i) {
                ZFCurveNode* child = ZFCurveNode::Create(kNames[i], nullptr, 0, 0);
                child->SetCurve(ZFCurve::Create(), true);
                root->Add(child);
            }
        }
        mRoots.push_back(root);
        return root;
    }

    // Sets the values of layer id (0 the base) of a tree, creating the layer when missing.
    static ZFCurveNode* Set(ZFCurveNode* root, int id, std::vector<float> values)
    {
        ZFCurveNode* layer = id == 0 ? root : root->GetLayer(id, true);
        EXPECT_NE(layer, nullptr);
        if (layer->GetCount() == 0) {
            layer->GetCurve()->SetDefaultValue(values[0]);
        } else {
            for (int i = 0; i < layer->GetCount(); ++i) layer->Get(i)->GetCurve()->SetDefaultValue(values[size_t(i)]);
        }
        return layer;
    }

    static QelAffineMatrix Rotation(const double* v)
    {
        QelAffineMatrix m;
        m.SetRotation(QelVector4(v[0], v[1], v[2], 0.0));
        return m;
    }

    std::vector<ZFCurveNode*> mRoots;
};

} // namespace

TEST_F(ZFCurveNodeCombine, AdditiveChainsAccumulateForBothAdditiveTypes)
{
    for (int type : {0, 1}) {
        ZFCurveNode* root = Make(type, 0);
        Set(root, 0, {1});
        Set(root, 1, {2});
        Set(root, 2, {3});
        double running[4] = {0, 0, 0, 0};
        root->GetNeutralValues(running);
        int hint = 0;
        root->AccumulateLayers(running, QelTime(0), nullptr, 0, &hint);
        EXPECT_EQ(running[0], 6) << "type " << type;
    }
}

TEST_F(ZFCurveNodeCombine, MultiplicativeChainsMultiply)
{
    // Once on a leaf with its own curve, once on a node with one child channel.
    for (int channels : {0, 1}) {
        ZFCurveNode* root = Make(3, channels);
        Set(root, 0, {2});
        Set(root, 4, {3});
        double running[4] = {0, 0, 0, 0};
        root->GetNeutralValues(running);
        EXPECT_EQ(running[0], 1);
        root->AccumulateLayers(running, QelTime(0), nullptr, 0, nullptr);
        EXPECT_EQ(running[0], 6) << "channels " << channels;
    }
}

TEST_F(ZFCurveNodeCombine, RotationLayersComposeAsMatrices)
{
    ZFCurveNode* root = Make(2, 3);
    const double quarter[4] = {90, 0, 0, 7};
    double result[4] = {0, 0, 0, 7};
    root->CombineValues(result, quarter, quarter);
    const double half[3] = {180, 0, 0};
    EXPECT_EQ(Rotation(result), Rotation(half));
    EXPECT_EQ(result[3], 7); // the fourth component is not touched

    // Not commutative: the product is M(a) x M(b), read back in X, Y, Z order.
    const double a[3] = {30, 0, 0}, b[3] = {0, 40, 0};
    double ab[4] = {0, 0, 0, 0};
    root->CombineValues(ab, a, b);
    EXPECT_EQ(Rotation(ab), Rotation(a) * Rotation(b));

    // A value combined with its inverse gives no rotation.
    const double v[3] = {10, -25, 60};
    double inverse[4] = {0, 0, 0, 0}, none[4] = {1, 1, 1, 0};
    root->InvertValue(inverse, v);
    root->CombineValues(none, v, inverse);
    const double zero[3] = {0, 0, 0};
    EXPECT_EQ(Rotation(none), Rotation(zero));
}

TEST_F(ZFCurveNodeCombine, InversionByLayerType)
{
    const struct {
        int type;
        double value[4], inverse[4];
    } cases[] = {
        // Three channels: the fourth value is not one of them and stays as it was.
        {0, {1, -2, 4, 9}, {-1, 2, -4, 5}},
        {1, {1, -2, 4, 9}, {-1, 2, -4, 5}},
        {3, {2, -4, 0.5, 9}, {0.5, -0.25, 2, 5}},
        {4, {0, 0, 0, 1}, {0, 0, 0, 1}},
        {4, {1, 2, 3, 4}, {-1, -2, -3, 4}},
        {7, {1, 2, 3, 4}, {5, 5, 5, 5}}, // unknown type: result untouched
    };
    for (const auto& c : cases) {
        ZFCurveNode* root = Make(c.type, c.type == 4 ? 4 : 3);
        double result[4] = {5, 5, 5, 5};
        root->InvertValue(result, c.value);
        for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(result[i], c.inverse[i]) << "type " << c.type << " channel " << i;
        // In place works as well.
        double same[4] = {c.value[0], c.value[1], c.value[2], c.value[3]};
        if (c.type != 7) {
            root->InvertValue(same, same);
            for (int i = 0; i < (c.type == 4 ? 4 : 3); ++i) EXPECT_DOUBLE_EQ(same[i], c.inverse[i]);
        }
    }
}

TEST_F(ZFCurveNodeCombine, QuaternionLayersUseTheHamiltonProduct)
{
    ZFCurveNode* root = Make(4, 4);
    const double i[4] = {1, 0, 0, 0}, j[4] = {0, 1, 0, 0};
    double k[4] = {0, 0, 0, 0};
    root->CombineValues(k, i, j);
    EXPECT_EQ(k[2], 1); // i j = k
    root->CombineValues(k, j, i);
    EXPECT_EQ(k[2], -1); // j i = -k
}

TEST_F(ZFCurveNodeCombine, ListedLayersAloneAccumulate)
{
    ZFCurveNode* root = Make(1, 0);
    Set(root, 0, {1});
    Set(root, 1, {10});
    Set(root, 2, {100});
    Set(root, 3, {1000});
    Set(root, 5, {10000});
    QelArray<int> list;
    list.Add(2);
    list.Add(5);
    double running[4] = {0, 0, 0, 0};
    root->AccumulateLayers(running, QelTime(0), &list, 0, nullptr);
    EXPECT_EQ(running[0], 10100);
    // A list naming a layer that does not exist skips it.
    QelArray<int> missing;
    missing.Add(4);
    missing.Add(5);
    double other[4] = {0, 0, 0, 0};
    root->AccumulateLayers(other, QelTime(0), &missing, 0, nullptr);
    EXPECT_EQ(other[0], 10000);
}

TEST_F(ZFCurveNodeCombine, SplitAndSolveAroundATargetLayer)
{
    ZFCurveNode* root = Make(1, 2);
    ZFCurveNode* base = Set(root, 0, {1, 10});
    ZFCurveNode* target = Set(root, 1, {0, 0});
    ZFCurveNode* top = Set(root, 2, {3, 30});

    QelArray<ZFCurveNode*> below, above;
    root->SplitLayers(nullptr, 1, below, above);
    ASSERT_EQ(below.GetCount(), 1);
    ASSERT_EQ(above.GetCount(), 1);
    EXPECT_EQ(below.GetAt(0), base);
    EXPECT_EQ(above.GetAt(0), top);

    const double wanted[2] = {10, 100};
    double result[4] = {0, 0, 0, 0};
    root->SolveLayerValue(result, wanted, QelTime(0), below, above, 1, nullptr, nullptr);
    EXPECT_EQ(result[0], 6);
    EXPECT_EQ(result[1], 60);

    // Written into the target layer, the chain yields the wanted total.
    target->Get(0)->GetCurve()->SetDefaultValue(float(result[0]));
    target->Get(1)->GetCurve()->SetDefaultValue(float(result[1]));
    double total[4] = {0, 0, 0, 0};
    root->AccumulateLayers(total, QelTime(0), nullptr, 0, nullptr);
    EXPECT_EQ(total[0], 10);
    EXPECT_EQ(total[1], 100);

    // With a list, unlisted layers stay out of both sides.
    QelArray<int> list;
    list.Add(1);
    list.Add(2);
    QelArray<ZFCurveNode*> listedBelow, listedAbove;
    root->SplitLayers(&list, 1, listedBelow, listedAbove);
    EXPECT_EQ(listedBelow.GetCount(), 0);
    ASSERT_EQ(listedAbove.GetCount(), 1);
    EXPECT_EQ(listedAbove.GetAt(0), top);
}

TEST_F(ZFCurveNodeCombine, SolvingMultiplicativeLayersDivides)
{
    ZFCurveNode* root = Make(3, 0);
    Set(root, 0, {2});
    Set(root, 1, {1});
    Set(root, 2, {4});
    QelArray<ZFCurveNode*> below, above;
    root->SplitLayers(nullptr, 1, below, above);
    const double wanted[1] = {16};
    double result[4] = {0, 0, 0, 0};
    root->SolveLayerValue(result, wanted, QelTime(0), below, above, 1, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(result[0], 2);
}

TEST_F(ZFCurveNodeCombine, SolvingWithNothingAroundKeepsTheWantedValue)
{
    ZFCurveNode* additive = Make(1, 3);
    QelArray<ZFCurveNode*> none;
    const double wanted[3] = {370, -5, 2};
    double result[4] = {0, 0, 0, 0};
    additive->SolveLayerValue(result, wanted, QelTime(0), none, none, 1, nullptr, nullptr);
    EXPECT_EQ(result[0], 370);
    EXPECT_EQ(result[1], -5);

    // A rotation node brings the angles next to the previous result.
    ZFCurveNode* rotation = Make(2, 3);
    const double previous[3] = {0, 0, 0};
    rotation->SolveLayerValue(result, wanted, QelTime(0), none, none, 1, nullptr, previous);
    EXPECT_NEAR(result[0], 10, 1e-9);
    EXPECT_NEAR(result[1], -5, 1e-9);
    EXPECT_NEAR(result[2], 2, 1e-9);
}
