// The gimbal killer filters: rotations whose keys jump in Euler space come out as key sequences
// whose neighbours are close (or too close in time to split), with the rotation at every original
// key time unchanged; short steps and short intervals are left unsplit; a partial span offsets the
// keys after it (Euler node) or not (bare curves); refusals with their messages at both levels.
#include "QelAnimLayerTestSupport.h"
#include "QelCurveTestSupport.h"

#include "sdk/animation/QelAnimCurveFilterGimbleKiller.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeType.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelRotationOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct GimbleCase {
    const char* name;
    int order;
    std::vector<double> times; // seconds
    RotationTriples keys;
    bool splits; // whether keys must be inserted
};

const GimbleCase kGimbleCases[] = {
    {"half turn about Y", 0, {0, 1}, {{0, 0, 0}, {0, 170, 0}}, true},
    // (180, 70, 180) is the rotation (0, 110, 0): 25 degree steps that read as a flip.
    {"through the flip of the middle angle", 0, {0, 1, 2}, {{0, 60, 0}, {0, 85, 0}, {180, 70, 180}}, true},
    {"large jumps in ZYX order", 5, {0, 1, 2, 3}, {{10, 20, 30}, {100, -40, 200}, {-170, 30, -20}, {5, 5, 5}}, true},
    {"whole turn only", 0, {0, 1}, {{10, 0, 0}, {370, 0, 0}}, false},
    {"steps closer than the limit are only rewritten", 0, {0, 1, 2}, {{0, 0, 0}, {5, 0, 0}, {5, 5, 5}}, false},
    {"keys under 1/1200 s apart are never split", 0, {0, 0.0005}, {{0, 0, 0}, {0, 170, 0}}, false},
};

QelAffineMatrix GimbleMatrix(int order, double x, double y, double z)
{
    QelAffineMatrix m;
    QelRotationOrder::EulerToMatrix(order, m, QelVector4(x, y, z, 0.0));
    return m;
}

struct GimbleKey {
    double time;
    double v[3];
};

// The filtered keys must hold the original rotation at each original time, keep times
// increasing, and have neighbours closer than sqrt(75) degrees unless under 1/1200 s apart.
void ExpectFiltered(const GimbleCase& c, const std::vector<GimbleKey>& keys)
{
    ASSERT_GE(keys.size(), c.times.size()) << c.name;
    if (c.splits) EXPECT_GT(keys.size(), c.times.size()) << c.name;
    else EXPECT_EQ(keys.size(), c.times.size()) << c.name;
    for (size_t k = 1; k < keys.size(); ++k) {
        EXPECT_GT(keys[k].time, keys[k - 1].time) << c.name;
        const double d2 = std::pow(keys[k].v[0] - keys[k - 1].v[0], 2) + std::pow(keys[k].v[1] - keys[k - 1].v[1], 2) +
                          std::pow(keys[k].v[2] - keys[k - 1].v[2], 2);
        if (keys[k].time - keys[k - 1].time >= 1.0 / 1200.0) {
            EXPECT_LT(d2, 75.0 + 1e-3) << c.name << ", keys " << k - 1 << " and " << k;
        }
    }
    size_t found = 0;
    for (size_t i = 0; i < c.times.size(); ++i) {
        for (const GimbleKey& key : keys) {
            if (std::fabs(key.time - c.times[i]) > 1e-9) continue;
            ++found;
            const QelAffineMatrix want = GimbleMatrix(c.order, c.keys[i][0], c.keys[i][1], c.keys[i][2]);
            const QelAffineMatrix got = GimbleMatrix(c.order, key.v[0], key.v[1], key.v[2]);
            for (int e = 0; e < 16; ++e) EXPECT_NEAR(got.data[e], want.data[e], 1e-5) << c.name << ", key " << i;
        }
    }
    EXPECT_EQ(found, c.times.size()) << c.name;
}

class GimbleKillerTest : public AnimLayerSceneTest {
protected:
    // The three curves at the first curve's key times (core or public curves).
    template <class Curve> static std::vector<GimbleKey> Keys(Curve* const c[3])
    {
        std::vector<GimbleKey> out;
        for (int k = 0; k < CurveKeyCount(c[0]); ++k) {
            const QelTime t = CurveKeyTime(c[0], k);
            out.push_back({t.GetSeconds(), {c[0]->Evaluate(t), c[1]->Evaluate(t), c[2]->Evaluate(t)}});
        }
        return out;
    }
};

TEST_F(GimbleKillerTest, CoreNodeSplitsJumpsAndKeepsTheRotationAtKeyTimes)
{
    for (const GimbleCase& c : kGimbleCases) {
        ZFCurveNode* tree = MakeRotationTree(c.times, c.keys, c.order);
        ZFCurveFilterGimbleKiller filter;
        EXPECT_TRUE(filter.Apply(tree, true)) << c.name;
        EXPECT_EQ(filter.GetStatus().GetCode(), 0) << c.name;
        ZFCurve* curves[3] = {tree->Get(0)->GetCurve(), tree->Get(1)->GetCurve(), tree->Get(2)->GetCurve()};
        ExpectFiltered(c, Keys(curves));
        // Every key after the first is cubic with automatic tangents.
        for (int k = 1; k < curves[0]->GetKeyCount(); ++k)
            EXPECT_EQ(curves[0]->GetKeyFlags(k) & 0x2F0E, 0x2108u) << c.name << ", key " << k;
        ZFCurveNode::Destroy(tree);
    }
}

TEST_F(GimbleKillerTest, PublicCurveNodeSplitsJumpsAndKeepsTheRotationAtKeyTimes)
{
    const int before = scene->GetSourceObjectCount<QelAnimCurve>();
    for (const GimbleCase& c : kGimbleCases) {
        if (c.order != 0) continue; // curve nodes here carry the XYZ order
        QelAnimCurve* curves[3];
        QelAnimCurveNode* cn = MakeRotationCurveNode(scene, node, c.times, c.keys, curves);
        ASSERT_NE(cn, nullptr) << c.name;
        QelAnimCurveFilterGimbleKiller filter;
        EXPECT_TRUE(filter.NeedApplyToCurveNode(cn)) << c.name;
        QelStatus status(kQelStatusFailure);
        EXPECT_TRUE(filter.ApplyToCurveNode(cn, &status)) << c.name;
        EXPECT_EQ(status.GetCode(), 0) << c.name;
        EXPECT_EQ(filter.GetLayerType(), ZFCurveNode::kLayerRotation) << c.name;
        ExpectFiltered(c, Keys(curves));
        for (QelAnimCurve* curve : curves) curve->Destroy();
        cn->Destroy();
    }
    EXPECT_EQ(scene->GetSourceObjectCount<QelAnimCurve>(), before);
}

TEST_F(GimbleKillerTest, CoreThreeCurvesAreFilteredThroughALentNode)
{
    const GimbleCase& c = kGimbleCases[0];
    ZFCurve* curves[3];
    for (int axis = 0; axis < 3; ++axis) {
        curves[axis] = ZFCurve::Create();
        for (size_t k = 0; k < c.times.size(); ++k) curves[axis]->AppendKey(Sec(c.times[k]), float(c.keys[k][axis]));
    }
    ZFCurveFilterGimbleKiller filter;
    EXPECT_TRUE(filter.Apply(curves, 3));
    ExpectFiltered(c, Keys(curves));
    for (ZFCurve* curve : curves) ZFCurve::Destroy(curve);
}

// X keys 0, 5, 355, 350 at 0..3 s, span [0 s, 2 s]: 355 becomes -5 through an inserted key; after
// an Euler node the key after the span joins as -10, bare curves keep their 350.
TEST_F(GimbleKillerTest, PartialSpanOffsetsTheKeysAfterItOnRotationNodes)
{
    const std::vector<double> times = {0, 1, 2, 3};
    const RotationTriples keys = {{0, 0, 0}, {5, 0, 0}, {355, 0, 0}, {350, 0, 0}};
    auto check = [&](const std::vector<GimbleKey>& got, double after, const char* what) {
        ASSERT_GT(got.size(), 4u) << what;
        EXPECT_NEAR(got[0].v[0], 0.0, 1e-4) << what;
        EXPECT_NEAR(got[1].v[0], 5.0, 1e-4) << what;
        EXPECT_NEAR(got[got.size() - 2].v[0], -5.0, 1e-3) << what;
        EXPECT_NEAR(got.back().v[0], after, 1e-3) << what;
        EXPECT_DOUBLE_EQ(got[got.size() - 2].time, 2.0) << what;
        for (size_t k = 2; k + 2 < got.size(); ++k) {
            EXPECT_GT(got[k].time, 1.0) << what;
            EXPECT_LT(got[k].time, 2.0) << what;
        }
    };

    ZFCurveNode* tree = MakeRotationTree(times, keys, 0);
    ZFCurveFilterGimbleKiller core;
    core.SetStart(Sec(0.0));
    core.SetStop(Sec(2.0));
    ASSERT_TRUE(core.Apply(tree, true));
    ZFCurve* treeCurves[3] = {tree->Get(0)->GetCurve(), tree->Get(1)->GetCurve(), tree->Get(2)->GetCurve()};
    check(Keys(treeCurves), -10.0, "core node");
    ZFCurveNode::Destroy(tree);

    QelAnimCurve* curves[3];
    QelAnimCurveNode* cn = MakeRotationCurveNode(scene, node, times, keys, curves);
    QelAnimCurveFilterGimbleKiller filter;
    filter.SetStart(Sec(0.0));
    filter.SetStop(Sec(2.0));
    ASSERT_TRUE(filter.ApplyToCurveNode(cn));
    check(Keys(curves), -10.0, "public node");
    for (QelAnimCurve* curve : curves) curve->Destroy();

    // A fresh filter has seen no curve node: the span is plainly replaced.
    QelAnimCurve* bare[3];
    for (int axis = 0; axis < 3; ++axis) bare[axis] = MakeAxisCurve(scene, times, keys, axis);
    QelAnimCurveFilterGimbleKiller plain;
    plain.SetStart(Sec(0.0));
    plain.SetStop(Sec(2.0));
    ASSERT_TRUE(plain.ApplyToCurves(bare, 3));
    check(Keys(bare), 350.0, "bare curves");
    for (QelAnimCurve* curve : bare) curve->Destroy();
    cn->Destroy();
}

TEST_F(GimbleKillerTest, PublicRefusalsReportAndLeaveCurvesAlone)
{
    const std::vector<double> times = {0, 1};
    const RotationTriples keys = {{0, 0, 0}, {0, 170, 0}};
    QelAnimCurveFilterGimbleKiller filter;
    QelStatus status;

    // Only two channels keyed.
    QelAnimCurve* two[3] = {nullptr, nullptr, nullptr};
    QelAnimCurveNode* partial = MakeRotationCurveNode(scene, node, times, keys, two, 2);
    ASSERT_NE(partial, nullptr);
    EXPECT_FALSE(filter.ApplyToCurveNode(partial, &status));
    EXPECT_STREQ(status.GetErrorString(), "Not enough animation curves");
    EXPECT_EQ(two[0]->KeyGetCount(), 2);

    // A translation node.
    QelAnimCurveNode* translation = QelAnimCurveNode::CreateTypedCurveNode(node->LclTranslation, scene);
    QelAnimCurve* t = MakeAxisCurve(scene, times, keys, 1);
    translation->ConnectToChannel(t, 0);
    EXPECT_FALSE(filter.NeedApplyToCurveNode(translation, &status));
    EXPECT_STREQ(status.GetErrorString(), "Not a Rotation node");
    EXPECT_FALSE(filter.ApplyToCurveNode(translation, &status));
    EXPECT_STREQ(status.GetErrorString(), "Not a Rotation node");

    // No curve at all.
    QelAnimCurveNode* still = QelAnimCurveNode::CreateTypedCurveNode(node->LclRotation, scene);
    EXPECT_FALSE(filter.ApplyToCurveNode(still, &status));
    EXPECT_STREQ(status.GetErrorString(), "Not all channels are animated");

    // Curve arrays.
    QelAnimCurve* empty[3];
    for (QelAnimCurve*& c : empty) c = QelAnimCurve::Create(scene, "empty");
    EXPECT_FALSE(filter.ApplyToCurves(empty, 3, &status));
    EXPECT_STREQ(status.GetErrorString(), "No keys");
    EXPECT_FALSE(filter.ApplyToCurves(empty, 2, &status));
    EXPECT_STREQ(status.GetErrorString(), "Not enough animation curves");
    QelAnimCurve* holes[3] = {two[0], nullptr, two[1]};
    EXPECT_FALSE(filter.ApplyToCurves(holes, 3, &status));
    EXPECT_STREQ(status.GetErrorString(), "Not enough animation curves");
    EXPECT_EQ(two[0]->KeyGetCount(), 2);

    // What a rotation filter never does.
    EXPECT_FALSE(filter.ApplyToCurve(two[0], &status));
    EXPECT_FALSE(filter.NeedApplyToCurve(two[0], &status));
    EXPECT_FALSE(filter.ApplyToObject(node, stack, &status));
    EXPECT_FALSE(filter.NeedApplyToObject(node, stack, &status));
    EXPECT_FALSE(filter.ApplyToStack(stack, &status));
    EXPECT_FALSE(filter.NeedApplyToStack(stack, &status));
    EXPECT_TRUE(filter.NeedApplyToCurves(empty, 3, &status));
    EXPECT_FALSE(filter.NeedApplyToCurves(empty, 2, &status));
    EXPECT_EQ(two[0]->KeyGetCount(), 2);

    for (QelAnimCurve* c : empty) c->Destroy();
    two[0]->Destroy();
    two[1]->Destroy();
    t->Destroy();
}

TEST_F(GimbleKillerTest, QuaternionNodesNeedFourCurves)
{
    QelProperty spin = QelProperty::Create(node, QelGetStandardDataType(kQelDataTypeLclQuaternion), "Spin", "", true);
    const std::vector<double> times = {0, 1};
    const RotationTriples keys = {{0, 0, 0, 1}, {0, 170, 0, 1}};
    for (int channels : {3, 4}) {
        QelAnimCurveNode* cn = QelAnimCurveNode::CreateTypedCurveNode(spin, scene);
        ASSERT_NE(cn, nullptr);
        ASSERT_EQ(cn->GetChannelsCount(), 4);
        std::vector<QelAnimCurve*> curves;
        for (int axis = 0; axis < channels; ++axis) {
            curves.push_back(MakeAxisCurve(scene, times, keys, axis));
            cn->ConnectToChannel(curves.back(), axis);
        }
        QelAnimCurveFilterGimbleKiller filter;
        QelStatus status;
        const bool applied = filter.ApplyToCurveNode(cn, &status);
        EXPECT_EQ(filter.GetLayerType(), ZFCurveNode::kLayerQuaternion);
        if (channels == 3) {
            EXPECT_FALSE(applied);
            EXPECT_STREQ(status.GetErrorString(), "Not enough animation curves");
            EXPECT_EQ(curves[0]->KeyGetCount(), 2);
        } else {
            EXPECT_TRUE(applied);
            EXPECT_GT(curves[0]->KeyGetCount(), 2);
            for (QelAnimCurve* c : curves) EXPECT_EQ(c->KeyGetCount(), curves[0]->KeyGetCount());
        }
        for (QelAnimCurve* c : curves) c->Destroy();
        cn->Destroy();
    }
}

TEST_F(GimbleKillerTest, CoreRefusalsReportInTheFiltersStatus)
{
    ZFCurveFilterGimbleKiller filter;
    ZFCurve* curve = ZFCurve::Create();
    EXPECT_FALSE(filter.Apply(curve));
    EXPECT_STREQ(filter.GetStatus().GetErrorString(), "Need 3 ZFCurve to apply a gimble killer filter");
    ZFCurve* two[2] = {curve, curve};
    EXPECT_FALSE(filter.Apply(two, 2));
    EXPECT_STREQ(filter.GetStatus().GetErrorString(), "Need 3 ZFCurve to apply a gimble killer filter");
    ZFCurve::Destroy(curve);

    struct Case {
        const char* name;
        int layerType;
        int children;
        bool keyed;
        const char* message;
    };
    const Case cases[] = {
        {"two children", ZFCurveNode::kLayerRotation, 2, true, "CurveNode does not have 3 childs"},
        {"not a rotation", ZFCurveNode::kLayerNone, 3, true, "Not a Rotation node"},
        {"quaternion layer", ZFCurveNode::kLayerQuaternion, 3, true, "Not a Rotation node"},
        {"no keys", ZFCurveNode::kLayerRotation, 3, false, "No keys"},
    };
    const char* names[3] = {"X", "Y", "Z"};
    for (const Case& c : cases) {
        ZFCurveNode* r = ZFCurveNode::Create("R", ZFCurveNodeType::Find("Lcl Rotation"), c.layerType, 0);
        for (int i = 0; i < c.children; ++i) {
            ZFCurveNode* child = ZFCurveNode::Create(names[i], ZFCurveNodeType::Find("Number"), 0, 0);
            ZFCurve* k = ZFCurve::Create();
            if (c.keyed) {
                k->AppendKey(Sec(0), 0.0f);
                k->AppendKey(Sec(1), 170.0f);
            }
            child->SetCurve(k, true);
            r->Add(child);
        }
        EXPECT_FALSE(filter.Apply(r, true)) << c.name;
        EXPECT_EQ(filter.GetStatus().GetCode(), kQelStatusFailure) << c.name;
        EXPECT_STREQ(filter.GetStatus().GetErrorString(), c.message) << c.name;
        if (c.keyed) {
            EXPECT_EQ(r->Get(0)->GetCurve()->GetKeyCount(), 2) << c.name;
        }
        ZFCurveNode::Destroy(r);
    }
}

TEST_F(GimbleKillerTest, ResetKeepsTheRotationOrder)
{
    QelAnimCurveFilterGimbleKiller filter;
    EXPECT_STREQ(filter.GetName(), "Gimble Killer");
    EXPECT_TRUE(filter.GetSynchronizeKeys());
    QelAnimCurve* curves[3];
    QelAnimCurveNode* cn = MakeRotationCurveNode(scene, node, {0, 1}, {{0, 0, 0}, {0, 20, 0}}, curves);
    ASSERT_TRUE(filter.ApplyToCurveNode(cn));
    filter.SetSynchronizeKeys(false);
    filter.SetStart(Sec(1.0));
    filter.Reset();
    EXPECT_EQ(filter.GetLayerType(), 0);
    EXPECT_TRUE(filter.GetSynchronizeKeys());
    EXPECT_EQ(filter.GetStart().Get(), QelTime::kMinusInfinite);
    EXPECT_EQ(filter.GetRotationOrder(), 0);

    ZFCurveFilterGimbleKiller core;
    EXPECT_STREQ(core.GetName(), "Gimble Killer");
    core.SetSynchronizeKeys(false);
    core.Reset();
    EXPECT_TRUE(core.GetSynchronizeKeys());
    for (QelAnimCurve* c : curves) c->Destroy();
    cn->Destroy();
}

// The inserted keys follow the short way round, whichever the direction and axis: the angle moves
// monotonically from the first key to the second and the others stay put.
TEST_F(GimbleKillerTest, InsertedKeysFollowTheShortestRotation)
{
    for (int axis = 0; axis < 3; ++axis) {
        for (double angle : {170.0, -170.0, 150.0, -150.0}) {
            RotationTriples keys = {{0, 0, 0}, {0, 0, 0}};
            keys[1][size_t(axis)] = angle;
            ZFCurveNode* tree = MakeRotationTree({0, 1}, keys, 0);
            ZFCurveFilterGimbleKiller filter;
            ASSERT_TRUE(filter.Apply(tree, true));
            ZFCurve* curves[3] = {tree->Get(0)->GetCurve(), tree->Get(1)->GetCurve(), tree->Get(2)->GetCurve()};
            const std::vector<GimbleKey> got = Keys(curves);
            const std::string what = "axis " + std::to_string(axis) + ", angle " + std::to_string(angle);
            EXPECT_GT(got.size(), 2u) << what;
            EXPECT_LE(got.size(), 2u + size_t(std::fabs(angle) / 4.0)) << what;
            for (size_t k = 1; k < got.size(); ++k) {
                const double step = got[k].v[axis] - got[k - 1].v[axis];
                EXPECT_LE(std::fabs(step), std::sqrt(75.0) + 1e-3) << what;
                EXPECT_GT(step * angle, 0.0) << what << ", key " << k;
                for (int other = 0; other < 3; ++other)
                    if (other != axis) {
                        EXPECT_NEAR(got[k].v[other], 0.0, 1e-3) << what;
                    }
            }
            ZFCurveNode::Destroy(tree);
        }
    }
}

// Curves keyed at different times are synchronised first, so every curve gets the inserted keys.
TEST_F(GimbleKillerTest, CurvesWithDifferentKeyTimesAreSynchronisedFirst)
{
    ZFCurveNode* tree = MakeRotationTree({0, 1}, {{0, 0, 0}, {0, 170, 0}}, 0);
    tree->Get(2)->GetCurve()->AppendKey(Sec(2), 0.0f);
    ZFCurveFilterGimbleKiller filter;
    ASSERT_TRUE(filter.Apply(tree, true));
    ZFCurve* curves[3] = {tree->Get(0)->GetCurve(), tree->Get(1)->GetCurve(), tree->Get(2)->GetCurve()};
    EXPECT_GT(curves[0]->GetKeyCount(), 3);
    for (int i = 1; i < 3; ++i) {
        ASSERT_EQ(curves[i]->GetKeyCount(), curves[0]->GetKeyCount());
        for (int k = 0; k < curves[0]->GetKeyCount(); ++k)
            EXPECT_EQ(curves[i]->GetKeyTime(k), curves[0]->GetKeyTime(k));
    }
    ZFCurveNode::Destroy(tree);
}

} // namespace
