// The curve-node filter drivers: the rotation filter mode picks the unroll filter (default), the
// gimbal killer or nothing; the constant key reducer takes keep-one-key and its precisions from the
// curve-node settings, choosing the precision by the node's name; the span reaches the filter.
#include "ZFCurveNodeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CurveNodeFiltersTest : public ZFCurveNodeFixture {
protected:
    void SetUp() override
    {
        ZFCurveNodeFixture::SetUp();
        mMode = ZFCurveNode::GetRotationFilterMode();
        mKeepOneKey = ZFCurveNode::GetReducerKeepOneKey();
    }
    void TearDown() override
    {
        ZFCurveNode::SetRotationFilterMode(mMode);
        ZFCurveNode::SetReducerKeepOneKey(mKeepOneKey);
        ZFCurveNodeFixture::TearDown();
    }
    // A rotation tree named "R" whose X channel holds the keys, Y and Z zero at the same times.
    ZFCurveNode* Rotation(std::initializer_list<std::pair<double, float>> x)
    {
        ZFCurveNode* r = Keep(ZFCurveNode::CreateForType(ZFCurveNodeType::Find("Lcl Rotation"), "R"));
        r->SetLayerType(ZFCurveNode::kLayerRotation);
        Keys(r->Get(0), x);
        std::vector<std::pair<double, float>> zero;
        for (const auto& [t, v] : x) zero.emplace_back(t, 0.0f);
        for (int i = 1; i < 3; ++i) {
            r->Get(i)->SetCurve(ZFCurve::Create(), true);
            for (const auto& [t, v] : zero) r->Get(i)->GetCurve()->AppendKey(NodeSec(t), v);
        }
        return r;
    }
    // A tree named name with one child holding linear keys.
    ZFCurveNode* Channel(const char* name, const char* type, std::initializer_list<std::pair<double, float>> keys)
    {
        ZFCurveNode* n = Keep(ZFCurveNode::CreateForType(ZFCurveNodeType::Find(type), name));
        Keys(n->Get(0), keys);
        ZFCurve* c = n->Get(0)->GetCurve();
        c->SetKeysInterpolation(false, ZFCurveKeyFlag::kLinear);
        return n;
    }
    static std::vector<float> Values(const ZFCurve* c)
    {
        std::vector<float> out;
        for (int k = 0; k < c->GetKeyCount(); ++k) out.push_back(c->GetKeyValue(k));
        return out;
    }

    int mMode = 0;
    bool mKeepOneKey = true;
};

TEST_F(CurveNodeFiltersTest, RotationFilterModeSelectsTheFilter)
{
    EXPECT_EQ(ZFCurveNode::GetRotationFilterMode(), 2);
    struct Case {
        const char* name;
        int mode;
        std::vector<float> x; // expected X keys of 0 s: 0, 1 s: 350
        bool inserted;
    };
    const Case cases[] = {
        {"mode 0 makes no filter", 0, {0.0f, 350.0f}, false},
        {"mode 3 makes no filter", 3, {0.0f, 350.0f}, false},
        {"unknown mode makes no filter", -7, {0.0f, 350.0f}, false},
        {"mode 2 unrolls", 2, {0.0f, -10.0f}, false},
        {"mode 1 removes gimbal flips", 1, {}, true},
    };
    for (const Case& c : cases) {
        ZFCurveNode::SetRotationFilterMode(c.mode);
        ZFCurveNode* r = Rotation({{0.0, 0.0f}, {1.0, 350.0f}});
        // A turn of -10 degrees written as 350.
        ZFCurveNode::ApplyRotationFilter(r, QelTime(QelTime::kMinusInfinite), QelTime(QelTime::kInfinite));
        const ZFCurve* x = r->Get(0)->GetCurve();
        if (c.inserted) {
            // A 10 degree step is still too far for the gimbal killer: a key goes in between.
            EXPECT_GT(x->GetKeyCount(), 2) << c.name;
            EXPECT_NEAR(x->Evaluate(NodeSec(1.0)), -10.0, 1e-3) << c.name;
        } else {
            EXPECT_EQ(Values(x), c.x) << c.name;
        }
    }
    // Null trees are ignored.
    ZFCurveNode::ApplyRotationFilter(nullptr, QelTime(0), QelTime(1));
}

TEST_F(CurveNodeFiltersTest, RotationFilterWorksInsideTheSpan)
{
    ZFCurveNode* r = Rotation({{0.0, 0.0f}, {1.0, 350.0f}, {2.0, 0.0f}, {3.0, 350.0f}});
    ZFCurveNode::ApplyRotationFilter(r, NodeSec(2.0), NodeSec(3.0));
    // Only the key at 3 s is unrolled against the key at 2 s.
    EXPECT_EQ(Values(r->Get(0)->GetCurve()), (std::vector<float>{0.0f, 350.0f, 0.0f, -10.0f}));
}

// Linear keys 0, 0.0001, 0.0002, 0.0001, 0: inside the band of a rotation node, far outside the
// one of a translation node.
TEST_F(CurveNodeFiltersTest, ConstantKeyReducerPrecisionFollowsTheNodeName)
{
    struct Case {
        const char* name;
        const char* type;
        int keys;
    };
    const Case cases[] = {
        {"R", "Lcl Rotation", 1},
        {"Lcl Rotation", "Lcl Rotation", 1},
        {"T", "Translation", 5},
    };
    for (const Case& c : cases) {
        ZFCurveNode* n = Channel(c.name, c.type, {{0, 0.0f}, {1, 0.0001f}, {2, 0.0002f}, {3, 0.0001f}, {4, 0.0f}});
        ZFCurveNode::ApplyConstantKeyReducer(n, QelTime(QelTime::kMinusInfinite), QelTime(QelTime::kInfinite));
        EXPECT_EQ(n->Get(0)->GetCurve()->GetKeyCount(), c.keys) << c.name;
    }
}

TEST_F(CurveNodeFiltersTest, ConstantKeyReducerKeepsOneKeyPerTheSetting)
{
    EXPECT_TRUE(ZFCurveNode::GetReducerKeepOneKey());
    for (bool keep : {true, false}) {
        ZFCurveNode::SetReducerKeepOneKey(keep);
        ZFCurveNode* n = Channel("T", "Translation", {{0, 3.0f}, {1, 3.0f}, {2, 3.0f}, {3, 3.0f}});
        ZFCurve* c = n->Get(0)->GetCurve();
        ZFCurveNode::ApplyConstantKeyReducer(n, QelTime(QelTime::kMinusInfinite), QelTime(QelTime::kInfinite));
        EXPECT_EQ(c->GetKeyCount(), keep ? 1 : 0) << keep;
        EXPECT_EQ(c->Evaluate(NodeSec(2.0)), 3.0f) << keep;
        if (!keep) {
            EXPECT_EQ(c->GetDefaultValue(), 3.0f);
        }
    }
    ZFCurveNode::ApplyConstantKeyReducer(nullptr, QelTime(0), QelTime(1));
}

TEST_F(CurveNodeFiltersTest, ConstantKeyReducerWorksInsideTheSpan)
{
    ZFCurveNode* n = Channel("T", "Translation", {{0, 1.0f}, {1, 2.0f}, {2, 2.0f}, {3, 2.0f}, {4, 2.0f}, {5, 7.0f}});
    ZFCurveNode::ApplyConstantKeyReducer(n, NodeSec(2.0), NodeSec(4.0));
    const ZFCurve* c = n->Get(0)->GetCurve();
    EXPECT_LT(c->GetKeyCount(), 6);
    EXPECT_EQ(c->GetKeyValue(0), 1.0f);
    EXPECT_EQ(c->GetKeyValue(c->GetKeyCount() - 1), 7.0f);
    EXPECT_EQ(c->GetKeyTime(1), NodeSec(1.0));
}

} // namespace
