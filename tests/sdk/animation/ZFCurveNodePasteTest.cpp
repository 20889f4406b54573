#include "ZFCurveNodeTestSupport.h"

namespace {

using ZFCurveNodePaste = ZFCurveNodeFixture;

const QelTime kPast(QelTime::kMinusInfinite);
const QelTime kFuture(QelTime::kInfinite);

std::vector<std::pair<int64_t, float>> KeysOf(const ZFCurve* c)
{
    std::vector<std::pair<int64_t, float>> out;
    for (int i = 0; i < c->GetKeyCount(); ++i) out.emplace_back(c->GetKeyTime(i).Get(), c->GetKeyValue(i));
    return out;
}

} // namespace

TEST_F(ZFCurveNodePaste, EvenSpacingAsksTheFirstCurveThatQualifies)
{
    ZFCurveNode* t = Keep(ZFCurveNode::CreateForType(kZFTypeLclTranslation, "T"));
    Keys(t->Get(0), {{0, 0}, {1, 1}, {3, 2}});
    Keys(t->Get(1), {{0, 0}, {1, 1}, {2, 2}});
    EXPECT_TRUE(t->HasEvenSpacing(NodeSec(1)));
    EXPECT_FALSE(t->HasEvenSpacing(NodeSec(0.5)));
    // Non-flat keys do not qualify.
    t->Get(1)->GetCurve()->SetKeyTangentMode(1, 0x400, true);
    t->Get(1)->GetCurve()->SetKeyTangentMode(2, 0x400, true);
    EXPECT_FALSE(t->HasEvenSpacing(NodeSec(1)));
    Keys(t->Get(2), {{0, 0}, {0.5, 1}});
    EXPECT_TRUE(t->HasEvenSpacing(NodeSec(1)));
}

TEST_F(ZFCurveNodePaste, PlainTreesPasteChannelByChannel)
{
    ZFCurveNode* target = Keep(ZFCurveNode::CreateForType(kZFTypeLclTranslation, "T"));
    ZFCurveNode* source = Keep(ZFCurveNode::CreateForType(kZFTypeLclTranslation, "T"));
    for (int i = 0; i < 3; ++i) {
        Keys(target->Get(i), {{0, 0}, {10, 1}, {20, 0}});
        Keys(source->Get(i), {{1, float(i + 5)}, {2, float(i + 6)}});
    }
    target->Paste(source, NodeSec(1), NodeSec(2), false, false, NodeSec(10));
    for (int i = 0; i < 3; ++i) {
        const auto keys = KeysOf(target->Get(i)->GetCurve());
        ASSERT_EQ(keys.size(), 5u) << i; // the key at 10 s lies outside [11 s, 12 s]
        EXPECT_EQ(keys[1].first, NodeSec(10).Get());
        EXPECT_EQ(keys[2].first, NodeSec(11).Get());
        EXPECT_EQ(keys[2].second, float(i + 5));
        EXPECT_EQ(keys[3].first, NodeSec(12).Get());
        EXPECT_EQ(keys[4].first, NodeSec(20).Get());
    }
}

TEST_F(ZFCurveNodePaste, RotationPasteUnrollsAgainstTheTarget)
{
    ZFCurveNode* target = Keep(ZFCurveNode::CreateForType(kZFTypeLclRotation, "R"));
    ZFCurveNode* source = Keep(ZFCurveNode::CreateForType(kZFTypeLclRotation, "R"));
    ASSERT_EQ(target->GetLayerType(), ZFCurveNode::kLayerRotation);
    Keys(target->Get(0), {{0, 720}, {5, 720}});
    Keys(target->Get(1), {{0, 0}, {5, 0}});
    Keys(target->Get(2), {{0, 0}, {5, 0}});
    Keys(source->Get(0), {{1, 10}, {2, 20}});
    Keys(source->Get(1), {{1, 0}, {2, 0}});
    Keys(source->Get(2), {{1, 0}, {2, 0}});
    target->Paste(source, NodeSec(1), NodeSec(2), false, false, QelTime(0));
    const auto x = KeysOf(target->Get(0)->GetCurve());
    ASSERT_EQ(x.size(), 4u);
    EXPECT_FLOAT_EQ(x[1].second, 730.0f); // two turns up, next to the surrounding 720
    EXPECT_FLOAT_EQ(x[2].second, 740.0f);
    EXPECT_FLOAT_EQ(x[3].second, 720.0f); // after the range: already within half a turn
    EXPECT_FLOAT_EQ(source->Get(0)->GetCurve()->GetKeyValue(0), 10.0f);
}

TEST_F(ZFCurveNodePaste, QuaternionChannelsAreScaledByTheTargetLength)
{
    ZFCurveNode* target = Keep(ZFCurveNode::CreateForType(kZFTypeLclRotation, "R"));
    ZFCurveNode* source = Keep(ZFCurveNode::CreateForType(kZFTypeLclRotation, "R"));
    target->SetLayerType(ZFCurveNode::kLayerQuaternion, target);
    source->SetLayerType(ZFCurveNode::kLayerQuaternion, source);
    ASSERT_EQ(target->GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        Keys(target->Get(i), {{0, i == 3 ? 2.0f : 0.0f}, {5, i == 3 ? 2.0f : 0.0f}});
        Keys(source->Get(i), {{1, 0.5f}, {2, 0.5f}});
    }
    target->Paste(source, NodeSec(1), NodeSec(2), false, false, QelTime(0));
    for (int i = 0; i < 4; ++i) {
        const auto keys = KeysOf(target->Get(i)->GetCurve());
        ASSERT_EQ(keys.size(), 4u) << i;
        EXPECT_NEAR(keys[1].second, 1.0f, 1e-5) << i;
        EXPECT_NEAR(keys[2].second, 1.0f, 1e-5) << i;
    }
}
