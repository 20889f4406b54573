#include "ZFCurveNodeTestSupport.h"

#include "sdk/core/QelVector4.h"

#include <string>
#include <vector>

namespace {

class ZFCurveNodeTest : public ZFCurveNodeFixture {};

struct ShapeCase {
    const ZFCurveNodeType* const* type;
    int layerType;
    int children;
};

TEST_F(ZFCurveNodeTest, CreateForTypeBuildsChannelsAndLayerType)
{
    const ShapeCase cases[] = {
        {&kZFTypeLclRotation, 2, 3},  {&kZFTypeMatrixRotation, 2, 16}, {&kZFTypeScalingUV, 3, 3},
        {&kZFTypeLclScaling, 3, 3},   {&kZFTypeLclTranslation, 1, 3},  {&kZFTypeFloat, 1, 0},
        {&kZFTypeColorAndAlpha, 1, 4}, {&kZFTypeTime, 1, 0},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE((*c.type)->GetName());
        ZFCurveNode* n = Keep(ZFCurveNode::CreateForType(*c.type, "node"));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->GetLayerType(), c.layerType);
        EXPECT_EQ(n->GetCount(), c.children);
        EXPECT_EQ(n->GetType(), *c.type);
        EXPECT_EQ(n->GetFlags(), 0x60u);
        EXPECT_FALSE(n->HasCurves() && c.children > 0);
        const char* names[] = {"X", "Y", "Z", " "};
        for (int i = 0; i < n->GetCount(); ++i) {
            EXPECT_STREQ(n->Get(i)->GetName(), names[i < 3 ? i : 3]);
            EXPECT_EQ(n->Get(i)->GetParent(), n);
            EXPECT_EQ(n->Get(i)->GetCurve(), nullptr);
        }
    }
    ZFCurveNode* warp = Keep(ZFCurveNode::Create("warp", kZFTypeTimeWarp, 1, 0));
    EXPECT_STREQ(warp->GetUserName(), "");
    ZFCurveNode* named = Keep(ZFCurveNode::CreateByTypeName("n", "user", "Lcl Scaling", 3, 0));
    EXPECT_EQ(named->GetType(), kZFTypeLclScaling);
    EXPECT_STREQ(named->GetUserName(), "user");
    EXPECT_STREQ(Keep(ZFCurveNode::CreateByTypeName("n", "u", "nonsense", 0, 0))->GetTypeName(), "");
}

TEST_F(ZFCurveNodeTest, QuaternionLayerTypeAddsAndRemovesTheWChannel)
{
    ZFCurveNode* r = Keep(ZFCurveNode::CreateForType(kZFTypeLclRotation, "R"));
    r->SetLayerType(ZFCurveNode::kLayerQuaternion, r);
    ASSERT_EQ(r->GetCount(), 4);
    ZFCurveNode* w = r->Get(3);
    EXPECT_STREQ(w->GetName(), "W");
    EXPECT_EQ(w->GetType(), kZFTypeNumber);
    ASSERT_NE(w->GetCurve(), nullptr);
    EXPECT_EQ(w->GetCurve()->GetKeyCount(), 0);
    r->SetLayerType(ZFCurveNode::kLayerRotation);
    EXPECT_EQ(r->GetCount(), 3);

    ZFCurveNode* uv = Keep(ZFCurveNode::Create("uv", kZFTypeVector, 1, 0));
    uv->Add(ZFCurveNode::Create("U", nullptr, 0, 0));
    uv->Add(ZFCurveNode::Create("V", nullptr, 0, 0));
    uv->SetLayerType(ZFCurveNode::kLayerQuaternion);
    EXPECT_EQ(uv->GetCount(), 2);
}

TEST_F(ZFCurveNodeTest, ChildLookupsAndSortedInsertion)
{
    ZFCurveNode* root = Keep(ZFCurveNode::Create("root", nullptr, 0, 0));
    ZFCurveNode* a = ZFCurveNode::Create("A", nullptr, 0, 0);
    ZFCurveNode* c = ZFCurveNode::Create("C", nullptr, 0, 0);
    root->Add(a);
    root->Add(c);
    ZFCurveNode* b = ZFCurveNode::Create("b", nullptr, 0, 0);
    EXPECT_EQ(root->AddSorted(b), 1);
    ZFCurveNode* c2 = ZFCurveNode::Create("c", nullptr, 0, 0);
    EXPECT_EQ(root->AddSorted(c2), 2); // before the equal name
    EXPECT_EQ(root->Find("B"), 1);
    EXPECT_EQ(root->Find(c), 3);
    EXPECT_EQ(root->Get(-1), nullptr);
    EXPECT_EQ(root->Get(4), nullptr);
    root->Remove(7);
    root->Delete(-2);
    EXPECT_EQ(root->GetCount(), 4);
    root->DeleteChild(c2);
    EXPECT_EQ(root->GetCount(), 3);
    // AddSorted does not set the parent; the sorted children are still owned.
    b->SetParent(root);

    ZFCurveNode* tree = Keep(ZFCurveNode::Create("take", nullptr, 0, 0));
    ZFCurveNode* model = ZFCurveNode::Create("model", nullptr, 0, 0);
    tree->Add(model);
    ZFCurveNode* rot = ZFCurveNode::CreateForType(kZFTypeLclRotation, "Lcl Rotation");
    model->Add(rot);
    ZFCurveNode* named = ZFCurveNode::Create("R", nullptr, 0, 0);
    model->Add(named);
    EXPECT_EQ(tree->FindDescendant("R"), rot);   // type shortcut, first in depth-first order
    EXPECT_EQ(tree->FindDescendant("r"), named); // no shortcut in other letter case
    EXPECT_EQ(tree->FindDescendant("Y"), rot->Get(1));
    EXPECT_EQ(tree->FindDescendantByType(kZFTypeLclRotation), rot);
    EXPECT_EQ(tree->FindDescendant("missing"), nullptr);
    EXPECT_TRUE(tree->IsChild(rot->Get(2), true));
    EXPECT_FALSE(tree->IsChild(rot->Get(2), false));
    EXPECT_FALSE(tree->IsChild(tree, true));
}

TEST_F(ZFCurveNodeTest, TrsCurvesNeedAllNine)
{
    ZFCurveNode* root = Keep(ZFCurveNode::Create("model", nullptr, 0, 0));
    root->Add(Vector(kZFTypeLclTranslation, 1, 2, 3));
    mOwned.pop_back();
    root->Add(Vector(kZFTypeLclRotation, 4, 5, 6));
    mOwned.pop_back();
    ZFCurve *t[3] = {}, *r[3] = {}, *s[3] = {};
    EXPECT_FALSE(root->GetTRSCurves(t, r, s));
    EXPECT_NE(t[2], nullptr);
    EXPECT_NE(r[2], nullptr);
    root->Add(Vector(kZFTypeLclScaling, 1, 1, 1));
    mOwned.pop_back();
    EXPECT_TRUE(root->GetTRSCurves(t, r, s));
    EXPECT_EQ(r[1]->Evaluate(NodeSec(0)), 5.0f);
}

struct Recorder {
    std::vector<std::string> calls;
    std::vector<uint32_t> bits;
    static void Callback(ZFCurveNode*, ZFCurveNodeNotifyRecord* record, void* user)
    {
        auto* r = static_cast<std::pair<Recorder*, const char*>*>(user);
        r->first->calls.push_back(r->second);
        r->first->bits.push_back(record->mChangeBits);
    }
};

TEST_F(ZFCurveNodeTest, NotificationsCarryTheChangeBits)
{
    Recorder rec;
    std::pair<Recorder*, const char*> first{&rec, "first"}, second{&rec, "second"};
    ZFCurveNode* n = ZFCurveNode::Create("n", kZFTypeFloat, 1, 0);
    n->Notify(1); // no record: nothing counted
    EXPECT_EQ(n->GetUpdateCount(), 0);
    n->AddCallback(&Recorder::Callback, &first);
    n->AddCallback(&Recorder::Callback, &second);

    n->SetCurve(ZFCurve::Create(), true);
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0], "second"); // last registered first
    EXPECT_EQ(rec.bits[0], ZFCurveNode::kChangeCurve);
    EXPECT_EQ(n->SetCurve(n->GetCurve(), true), nullptr);
    EXPECT_EQ(rec.calls.size(), 2u); // the same curve again: nothing

    rec.calls.clear();
    rec.bits.clear();
    n->EnableNotifications(false);
    n->SetMarked(true, false, false, -1);
    n->Notify(ZFCurveNode::kChangeLayers);
    ZFCurveNode* warp = ZFCurveNode::Create("w", kZFTypeTimeWarp, 1, 0);
    n->SetTimeWarp(warp);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(n->GetNotifyRecord()->mChangeBits, 1u | 16u | 8u);
    n->EnableNotifications(true);
    ASSERT_EQ(rec.calls.size(), 2u); // each callback once, first to last
    EXPECT_EQ(rec.calls[0], "first");
    EXPECT_EQ(rec.bits[0], 25u);
    EXPECT_EQ(n->GetNotifyRecord()->mChangeBits, 0u);
    EXPECT_EQ(n->GetUpdateCount(), 4); // curve, marked, layers, time warp

    rec.calls.clear();
    n->SetTimeWarp(warp); // same node: no notification
    EXPECT_TRUE(rec.calls.empty());

    n->RemoveCallback(&Recorder::Callback, &first);
    n->RemoveCallback(&Recorder::Callback, &second);
    EXPECT_NE(n->GetNotifyRecord(), nullptr); // the record stays until a call finds it empty
    n->RemoveCallback(&Recorder::Callback, &second);
    EXPECT_EQ(n->GetNotifyRecord(), nullptr);

    n->AddCallback(&Recorder::Callback, &first);
    ZFCurveNode::Destroy(n);
    ASSERT_EQ(rec.bits.size(), 3u);
    EXPECT_EQ(rec.bits.back(), ZFCurveNode::kChangeDestroyed);
}

TEST_F(ZFCurveNodeTest, SharedTimeWarpOutlivesOneUser)
{
    ZFCurveNode* warp = ZFCurveNode::Create("warp", kZFTypeTimeWarp, 1, 0);
    Keys(warp, {{0.0, 1.0f}});
    ZFCurveNode* a = ZFCurveNode::Create("a", kZFTypeFloat, 1, 0);
    ZFCurveNode* b = Keep(ZFCurveNode::Create("b", kZFTypeFloat, 1, 0));
    a->SetTimeWarp(warp);
    b->SetTimeWarp(warp);
    EXPECT_EQ(warp->GetReferenceCount(), 2);
    ZFCurveNode::Destroy(a);
    EXPECT_EQ(warp->GetReferenceCount(), 1);
    EXPECT_EQ(b->GetTimeWarp()->GetCurve()->GetKeyCount(), 1);
}

TEST_F(ZFCurveNodeTest, InstancesShareTheNameRecord)
{
    ZFCurveNode* src = Vector(kZFTypeLclTranslation, 1, 2, 3);
    src->SetMarked(true, true, false, -1);
    src->Lock();
    ZFCurveNode* inst = Keep(src->CloneTree(true, true, false, -1));
    inst->SetUserName("renamed");
    EXPECT_STREQ(src->GetUserName(), "renamed");
    EXPECT_EQ(inst->GetSource(), src);

    ZFCurveNode* copy = Keep(src->Clone(false));
    copy->SetUserName("own");
    EXPECT_STREQ(src->GetUserName(), "renamed");
    EXPECT_TRUE(copy->IsMarked());
    EXPECT_TRUE(copy->Get(1)->IsLocked());
    ASSERT_NE(copy->Get(2)->GetCurve(), nullptr);
    EXPECT_NE(copy->Get(2)->GetCurve(), src->Get(2)->GetCurve());
    EXPECT_EQ(copy->Get(2)->GetCurve()->Evaluate(NodeSec(0)), 3.0f);
    ZFCurveNode* empty = Keep(src->CloneTree(false, false, true, 4));
    EXPECT_EQ(empty->GetLayerId(), 4);
    EXPECT_EQ(empty->Get(0)->GetCurve()->GetKeyCount(), 0);
    src->Unlock();
    EXPECT_FALSE(src->Get(0)->IsLocked());
}

// root(curve) -> a(curve) -> {a1(curve), a2(no curve) -> a21(curve)}, b(curve)
TEST_F(ZFCurveNodeTest, ValuesAreExchangedDepthFirst)
{
    ZFCurveNode* root = Keep(ZFCurveNode::Create("root", kZFTypeFloat, 1, 0));
    ZFCurveNode* a = root->GetOrAddChild("a", true);
    ZFCurveNode* a1 = a->GetOrAddChild("a1", true);
    ZFCurveNode* a2 = a->GetOrAddChild("a2", false);
    ZFCurveNode* a21 = a2->GetOrAddChild("a21", true);
    ZFCurveNode* b = root->GetOrAddChild("b", true);
    EXPECT_EQ(root->GetOrAddChild("A", false), a);
    EXPECT_TRUE(root->HasCurves()); // root has no curve but has children: the leaves decide
    root->SetCurve(ZFCurve::Create(), true);
    EXPECT_TRUE(root->HasCurves());
    EXPECT_EQ(root->GetCurveCount(), 5);

    const double keys[5] = {10, 20, 30, 40, 50};
    root->SetKeys(NodeSec(1), keys);
    EXPECT_EQ(root->GetCurve()->GetKeyValue(0), 10.0f);
    EXPECT_EQ(a->GetCurve()->GetKeyValue(0), 20.0f);
    EXPECT_EQ(a1->GetCurve()->GetKeyValue(0), 30.0f);
    EXPECT_EQ(a21->GetCurve()->GetKeyValue(0), 40.0f);
    EXPECT_EQ(b->GetCurve()->GetKeyValue(0), 50.0f);
    EXPECT_EQ(a21->GetCurve()->GetKeyFlags(0) & 0xFFFF, 0x2108u);

    double out[6] = {0, 0, 0, 0, 0, -1};
    EXPECT_EQ(root->EvaluateCurves(out, NodeSec(1), nullptr), out + 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], keys[i]);
    EXPECT_EQ(out[5], -1);
    EXPECT_EQ(root->GetValueCount(), 5);
    EXPECT_EQ(root->Evaluate(out, NodeSec(1), nullptr, false), out + 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], keys[i]);

    const double defaults[5] = {1, 2, 3, 4, 5};
    root->SetDefaultValues(defaults);
    EXPECT_EQ(root->GetDefaultValues(out), out + 5);
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(a21->GetCurve()->GetDefaultValue(), 4.0f);

    int curves, total, fewest, most;
    a1->GetCurve()->AppendKey(NodeSec(2), 1);
    root->GetKeyStatistics(curves, total, fewest, most);
    EXPECT_EQ(curves, 5);
    EXPECT_EQ(total, 6);
    EXPECT_EQ(fewest, 1);
    EXPECT_EQ(most, 2);
    EXPECT_EQ(root->GetKeyCount(false), 6);
    EXPECT_EQ(root->GetChannelKeyCount(0), 4); // a, a1 (2), a21
    EXPECT_EQ(root->GetChannelKeyCount(9), 0);
}

TEST_F(ZFCurveNodeTest, KeyTimesWithMasks)
{
    ZFCurveNode* n = Keep(ZFCurveNode::CreateForType(kZFTypeLclTranslation, "T"));
    Keys(n->Get(0), {{1.0, 0.0f}, {3.0, 1.0f}});
    Keys(n->Get(1), {{2.0, 5.0f}, {4.0, 6.0f}});
    Keys(n->Get(2), {});
    EXPECT_EQ(n->GetFirstKeyTime(nullptr, false), NodeSec(1));
    EXPECT_EQ(n->GetLastKeyTime(nullptr, false), NodeSec(4));
    const uint8_t onlyY[3] = {1, 0, 1}; // byte 0: own curve, then child i at byte i
    // Child i receives the mask from position i on, so child 0 reads byte 0 and child 2 byte 2.
    EXPECT_EQ(n->GetLastKeyTime(onlyY, false), NodeSec(3));
    EXPECT_EQ(n->GetNextKeyTime(NodeSec(2), nullptr, false), NodeSec(3));
    EXPECT_EQ(n->GetNextKeyTime(NodeSec(4), nullptr, false), NodeSec(4));
    EXPECT_EQ(n->GetPreviousKeyTime(NodeSec(3), nullptr), NodeSec(2));
    EXPECT_EQ(n->GetPreviousKeyTime(NodeSec(0.5), nullptr), NodeSec(0.5));
    QelTime start = NodeSec(2), stop = NodeSec(2.5);
    EXPECT_TRUE(n->ExtendToKeys(start, stop));
    EXPECT_EQ(start, NodeSec(1));
    EXPECT_EQ(stop, NodeSec(4));

    EXPECT_EQ(n->TestKeysAt(NodeSec(2), nullptr, nullptr, 0, 0, 10), 1); // Y has one, X and Z not
    EXPECT_FALSE(n->DeleteKeysAt(NodeSec(2.4), nullptr, 0));
    EXPECT_FALSE(n->DeleteKeysAt(NodeSec(2.9), nullptr, 0.01));
    EXPECT_TRUE(n->DeleteKeysAt(NodeSec(2.1), nullptr, 0.2)); // nearest key of Y, 0.05 index units away
    EXPECT_EQ(n->Get(1)->GetCurve()->GetKeyCount(), 1);
    n->DeleteKeysInRange(NodeSec(0), NodeSec(10));
    EXPECT_EQ(n->GetKeyCount(false), 0);
    EXPECT_EQ(n->GetFirstKeyTime(nullptr, false).Get(), QelTime::kMinusInfinite);
    EXPECT_EQ(n->GetLastKeyTime(nullptr, false).Get(), QelTime::kInfinite);
    EXPECT_EQ(n->TestKeysAt(NodeSec(2), nullptr, nullptr, 0, 0, 10), 0);
}

TEST_F(ZFCurveNodeTest, ExtrapolationSettersRespectTheLock)
{
    ZFCurveNode* n = Keep(ZFCurveNode::Create("n", kZFTypeFloat, 1, 0));
    EXPECT_FALSE(n->SetPreExtrapolation(2, false));
    n->SetCurve(ZFCurve::Create(), true);
    n->Lock();
    EXPECT_FALSE(n->SetPostExtrapolation(3, true));
    EXPECT_TRUE(n->SetPostExtrapolation(3, false));
    EXPECT_TRUE(n->SetPostExtrapolationCount(7, false));
    EXPECT_EQ(n->GetCurve()->GetPostExtrapolationMode(), 3);
    EXPECT_EQ(n->GetCurve()->GetPostExtrapolationCount(), 7u);
}

TEST_F(ZFCurveNodeTest, DeepTreesAreWalkedAndDestroyedWithoutRecursion)
{
    constexpr int kDepth = 100000;
    ZFCurveNode* root = ZFCurveNode::Create("root", nullptr, 0, 0);
    ZFCurveNode* n = root;
    for (int i = 0; i < kDepth; ++i) {
        ZFCurveNode* c = ZFCurveNode::Create("c", nullptr, 0, 0);
        ASSERT_GE(n->Add(c), 0);
        n = c;
    }
    Keys(n, {{0.0, 2.0f}});
    EXPECT_EQ(root->GetKeyCount(true), 1);
    EXPECT_EQ(root->FindDescendantByType(kZFTypeFloat), nullptr);
    EXPECT_TRUE(root->HasCurves());
    EXPECT_EQ(root->GetCurveCount(), 1);
    root->SetMarked(true, true, true, -1);
    EXPECT_TRUE(n->IsMarked());
    root->InvalidateCache(0, true);
    // Evaluation stops descending at its depth bound and writes zeros for what lies below.
    double v[2] = {9, 9};
    EXPECT_EQ(root->GetValueCount(), 0);
    EXPECT_EQ(root->Evaluate(v, NodeSec(0), nullptr, true), v);
    // Curves just past the bound: the count and the values written agree.
    for (int depth : {ZFCurveNode::kMaxDepth - 1, ZFCurveNode::kMaxDepth, ZFCurveNode::kMaxDepth + 1}) {
        SCOPED_TRACE(depth);
        ZFCurveNode* top = ZFCurveNode::Create("top", nullptr, 0, 0);
        ZFCurveNode* m = top;
        for (int i = 0; i < depth + 200; ++i) {
            m = m->GetOrAddChild("c", i == 3 || (i >= depth - 2 && i <= depth + 2));
            ASSERT_NE(m, nullptr);
        }
        const int count = top->GetValueCount();
        EXPECT_GE(count, 1);
        std::vector<double> values(size_t(count) + 1, -7.0);
        EXPECT_EQ(top->Evaluate(values.data(), NodeSec(0), nullptr, false), values.data() + count);
        EXPECT_EQ(values[size_t(count)], -7.0);
        ZFCurveNode::Destroy(top);
    }
    ZFCurveNode* copy = root->Clone(false);
    ASSERT_NE(copy, nullptr);
    ZFCurveNode::Destroy(copy);
    ZFCurveNode::Destroy(root);
}

TEST_F(ZFCurveNodeTest, SettingsAndUtilities)
{
    EXPECT_EQ(ZFCurveNode::GetPlotPeriod().Get(), 1539538600);
    EXPECT_EQ(ZFCurveNode::GetRotationFilterMode(), 2);
    EXPECT_TRUE(ZFCurveNode::GetReduceKeysAfterConversion());
    EXPECT_EQ(ZFCurveNode::GetUnrollPrecision(), 0.25);
    EXPECT_EQ(ZFCurveNode::GetReducerRotationPrecision(), 0.0005);
    EXPECT_EQ(ZFCurveNode::GetReducerOtherPrecision(), 5e-13);
    EXPECT_FALSE(ZFCurveNode::GetTcbLeftSlopeFromRight());
    ZFCurveNode::SetTcbLeftSlopeFromRight(true);
    EXPECT_TRUE(ZFCurve::GetTcbLeftSlopeFromRight());
    ZFCurveNode::SetTcbLeftSlopeFromRight(false);

    QelVector4 angles;
    const QelVector4 o(0, 0, 0, 0);
    ZFCurveNode::GetRotationBetweenDirections(o, QelVector4(1, 0, 0, 0), QelVector4(0, 1, 0, 0), angles);
    EXPECT_NEAR(angles.x, 0, 1e-9);
    EXPECT_NEAR(angles.y, 0, 1e-9);
    EXPECT_NEAR(angles.z, 90, 1e-9);
    ZFCurveNode::GetRotationBetweenDirections(o, QelVector4(1, 0, 0, 0), QelVector4(2, 0, 0, 0), angles);
    EXPECT_EQ(angles.x, 0);
    ZFCurveNode::GetRotationBetweenDirections(o, QelVector4(1, 0, 0, 0), QelVector4(-1, 0, 0, 0), angles);
    EXPECT_EQ(angles.x, 180);
    ZFCurveNode::GetRotationBetweenDirections(o, QelVector4(0, 0, 0, 0), QelVector4(0, 1, 0, 0), angles);
    EXPECT_EQ(angles.z, 0); // a zero direction: no rotation, no NaN

    ZFCurve* c = ZFCurve::Create();
    c->AppendKey(NodeSec(0), 0);
    c->AppendKey(NodeSec(1), 1);
    c->AppendKey(NodeSec(2), 2);
    double t = 0.5, cont = 9, bias = 9;
    ZFCurveNode::FitTcb(t, cont, bias, 1.0, 1.0, c, 1);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(cont, 0);
    EXPECT_EQ(bias, 0);
    ZFCurveNode::FitTcb(t, cont, bias, 1.0, 1.0, c, 7); // out of range: untouched
    ZFCurve::Destroy(c);

    EXPECT_EQ(ZFCurveNode::AutoLinearBlend(0, 2, 4), 3);
    EXPECT_EQ(ZFCurveNode::AutoBlend(1000, 2, 1), ZFCurveNode::AutoLinearBlend(1000, 2, 1) + 1000);
    EXPECT_EQ(ZFCurveNode::AutoBlend(1000, 1, 1), ZFCurveNode::AutoLinearBlend(1000, 1, 1) - 1000);
    EXPECT_EQ(ZFCurveNode::AutoBlendInclusive(1000, 1, 1), ZFCurveNode::AutoLinearBlend(1000, 1, 1) + 1000);
}

} // namespace
