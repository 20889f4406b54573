// Shared fixture of the curve-node tests: the curve pools around every test and small tree builders.
#pragma once

#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeType.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

inline QelTime NodeSec(double seconds)
{
    QelTime t;
    t.SetSeconds(seconds);
    return t;
}

// The layer ids along a node's chain, the node's first.
inline std::vector<int> ChainIds(const ZFCurveNode* n)
{
    std::vector<int> ids;
    for (; n; n = n->GetNextLayer()) ids.push_back(n->GetLayerId());
    return ids;
}

class ZFCurveNodeFixture : public ::testing::Test {
protected:
    void SetUp() override { ZFCurve::InitializePools(); }
    void TearDown() override
    {
        for (ZFCurveNode* n : mOwned) ZFCurveNode::Destroy(n);
        EXPECT_EQ(ZFCurve::GetKeyAttrCount(), 0) << "attribute records leaked";
        ZFCurve::ReleasePools();
    }
    // Destroyed at the end of the test.
    ZFCurveNode* Keep(ZFCurveNode* n)
    {
        mOwned.push_back(n);
        return n;
    }
    // A curve on the node holding the keys (seconds, value).
    static void Keys(ZFCurveNode* n, std::initializer_list<std::pair<double, float>> keys)
    {
        ASSERT_NE(n, nullptr);
        if (!n->GetCurve()) n->SetCurve(ZFCurve::Create(), true);
        ZFCurve* c = n->GetCurve();
        c->ClearKeys();
        for (const auto& [t, v] : keys) ASSERT_GE(c->AppendKey(NodeSec(t), v), 0);
    }
    // A three-channel tree of the type with one constant key per channel.
    ZFCurveNode* Vector(const ZFCurveNodeType* type, double x, double y, double z)
    {
        ZFCurveNode* n = Keep(ZFCurveNode::CreateForType(type, type->GetName()));
        Keys(n->Get(0), {{0.0, float(x)}});
        Keys(n->Get(1), {{0.0, float(y)}});
        Keys(n->Get(2), {{0.0, float(z)}});
        return n;
    }
    std::vector<ZFCurveNode*> mOwned;
};
