// The public curve classes: creation by class, keys through QelAnimCurveKey and through the
// per-key operations, the extrapolation fields and their push into the core, copies, and the
// value of a curve that drives a property.
#include "../object/QelObjectTestSupport.h"

#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/ZFCurve.h"

#include <gtest/gtest.h>

namespace {

const QelTime kSecond(QelTime::kTicksPerSecond);

QelTime Seconds(double s) { return QelTime(int64_t(s * double(QelTime::kTicksPerSecond))); }

class AnimCurveTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        curve = QelAnimCurveZFCurve::Create(manager, "curve");
        ASSERT_NE(curve, nullptr);
    }

    // Linear keys (0 s, 0) and (1 s, 10).
    void MakeRamp()
    {
        curve->KeyAdd(QelTime(0), QelAnimCurveKey(QelTime(0), 0.0f));
        curve->KeyAdd(kSecond, QelAnimCurveKey(kSecond, 10.0f));
        for (int i = 0; i < 2; ++i) curve->KeySetInterpolation(i, ZFCurveKeyFlag::kLinear);
    }

    QelAnimCurveZFCurve* curve = nullptr;
};

// The manager installs the key hooks when it registers the public curve class: keys made after
// any manager exists carry an implementation object without the caller installing anything.
TEST(AnimCurveKeyHooks, TheFirstManagerInstallsThem)
{
    QelAnimCurveKeyHooks& hooks = QelAnimCurveKeyGetHooks();
    hooks = QelAnimCurveKeyHooks{};
    EXPECT_EQ(QelAnimCurveKey().GetImpl(), nullptr);
    QelManager* manager = QelManager::Create();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(hooks.create, &QelAnimCurveKeyImpl::Create);
    EXPECT_EQ(hooks.createCopy, &QelAnimCurveKeyImpl::CreateCopy);
    EXPECT_EQ(hooks.release, &QelAnimCurveKeyImpl::Release);
    const QelAnimCurveKey key(QelTime(5), 2.0f);
    ASSERT_NE(key.GetImpl(), nullptr);
    EXPECT_EQ(key.GetValue(), 2.0f);
    manager->Destroy();
}

TEST_F(AnimCurveTest, CreatingTheCurveClassMakesAnImplementationObject)
{
    QelObject* made = manager->CreateObject(QelAnimCurve::ClassId, "byClass");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassId(), QelAnimCurve::ClassId);
    auto* implementation = QelCast<QelAnimCurveZFCurve>(made);
    ASSERT_NE(implementation, nullptr);
    EXPECT_NE(QelCast<QelAnimCurveBase>(made), nullptr);
    EXPECT_STREQ(made->GetNameWithTypePrefix().Buffer(), "AnimCurve::byClass");
    ZFCurve* core = implementation->GetZFCurve();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->GetKeyCount(), 0);
    EXPECT_EQ(core->GetDefaultValue(), 0.0f);
    EXPECT_EQ(core->GetPreExtrapolationMode(), 1);
    EXPECT_EQ(core->GetPreExtrapolationCount(), 0u);
    EXPECT_EQ(core->GetPostExtrapolationMode(), 1);
    EXPECT_EQ(core->GetPostExtrapolationCount(), 0u);
    EXPECT_EQ(implementation->GetPreExtrapolation(), 1);
    EXPECT_EQ(implementation->GetPostExtrapolationCount(), 0);

    // The abstract base makes nothing; files name curves "AnimationCurve"; the implementation's
    // own record stays registered under its name.
    EXPECT_EQ(manager->CreateObject(QelAnimCurveBase::ClassId, "base"), nullptr);
    EXPECT_EQ(manager->FindClassByFileType("AnimationCurve", nullptr), QelAnimCurve::ClassId);
    EXPECT_EQ(QelManager::FindClass("QelAnimCurveZFCurve"), QelAnimCurveZFCurve::RegisteredClassId);
    EXPECT_TRUE(QelAnimCurveZFCurve::RegisteredClassId.IsValid());
    // The key hooks came with the class.
    EXPECT_NE(QelAnimCurveKeyGetHooks().create, nullptr);
}

TEST_F(AnimCurveTest, KeysAddSetReadAndEvaluate)
{
    MakeRamp();
    ASSERT_EQ(curve->KeyGetCount(), 2);
    int cursor = 0;
    EXPECT_FLOAT_EQ(curve->Evaluate(Seconds(0.25), &cursor), 2.5f);
    EXPECT_DOUBLE_EQ(curve->KeyFind(Seconds(0.25)), 0.25);
    EXPECT_FLOAT_EQ(curve->EvaluateAtIndex(0.5), 5.0f);

    const QelAnimCurveKey key = curve->KeyGet(1);
    EXPECT_EQ(key.GetTime(), kSecond);
    EXPECT_FLOAT_EQ(key.GetValue(), 10.0f);
    EXPECT_EQ(key.GetInterpolation(), ZFCurveKeyFlag::kLinear);

    // A key changed through its value and written back.
    QelAnimCurveKey changed = key;
    changed.SetValue(20.0f);
    EXPECT_TRUE(curve->KeySet(1, changed));
    EXPECT_FLOAT_EQ(curve->Evaluate(Seconds(0.5)), 10.0f);

    // Per-key value edits.
    curve->KeySetValue(0, 2.0f);
    curve->KeyOffsetValue(0, 1.0f);
    curve->KeyScaleValue(0, 2.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(0), 6.0f);

    // A key without implementation object is refused.
    const QelAnimCurveKey empty(static_cast<QelAnimCurveKeyImpl*>(nullptr));
    EXPECT_EQ(curve->KeyAdd(Seconds(2), empty), -1);
    EXPECT_FALSE(curve->KeySet(0, empty));
    EXPECT_EQ(curve->KeyGetCount(), 2);

    EXPECT_TRUE(curve->KeyRemove(0));
    EXPECT_EQ(curve->KeyGetCount(), 1);
    curve->KeyClear();
    EXPECT_EQ(curve->KeyGetCount(), 0);
}

TEST_F(AnimCurveTest, DefaultKeysAndTangentModes)
{
    const QelTime t = Seconds(2);
    ASSERT_EQ(curve->KeyAddDefault(t), 0);
    ASSERT_EQ(curve->KeyGetCount(), 1);
    EXPECT_EQ(curve->KeyGetTime(0), t);
    EXPECT_EQ(curve->KeyGetValue(0), 0.0f);
    EXPECT_EQ(curve->KeyGetInterpolation(0), ZFCurveKeyFlag::kCubic);
    EXPECT_EQ(curve->KeyGetTangentMode(0, true), 0x2100u);
    EXPECT_FALSE(curve->KeyGetBreak(0));

    curve->KeySetTangentMode(0, 0x400); // user
    EXPECT_EQ(curve->KeyGetTangentMode(0), 0x400u);
    curve->KeySetTangentMode(0, 0x100); // automatic gets time independence back
    EXPECT_EQ(curve->KeyGetTangentMode(0, false), 0x100u);
    EXPECT_EQ(curve->KeyGetTangentMode(0, true), 0x2100u);
}

TEST_F(AnimCurveTest, KeyTimesAreStoredAsGivenAndIntervalsNeedTwoKeys)
{
    QelTime start, stop;
    curve->KeyAddDefault(QelTime(0));
    EXPECT_FALSE(curve->GetTimeInterval(start, stop));
    curve->KeyAddDefault(kSecond);
    curve->KeyAddDefault(Seconds(2));
    ASSERT_TRUE(curve->GetTimeInterval(start, stop));
    EXPECT_EQ(start, QelTime(0));
    EXPECT_EQ(stop, Seconds(2));

    // Past its neighbour, without reordering.
    curve->KeySetTime(0, Seconds(1.5));
    EXPECT_EQ(curve->KeyGetTime(0), Seconds(1.5));
    EXPECT_EQ(curve->KeyGetTime(1), kSecond);
}

TEST_F(AnimCurveTest, ExtrapolationFieldsReachTheCoreWhenItIsHandedOut)
{
    MakeRamp();
    curve->SetPostExtrapolation(ZFCurve::kExtrapolationRepetition);
    curve->SetPostExtrapolationCount(2);
    // The core keeps its own values until it is asked for.
    EXPECT_FLOAT_EQ(curve->Evaluate(Seconds(1.25)), 10.0f);
    ZFCurve* core = curve->GetZFCurve();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->GetPostExtrapolationMode(), ZFCurve::kExtrapolationRepetition);
    EXPECT_EQ(core->GetPostExtrapolationCount(), 2u);
    EXPECT_EQ(core->GetPreExtrapolationMode(), ZFCurve::kExtrapolationConstant);
    EXPECT_FLOAT_EQ(curve->Evaluate(Seconds(1.25)), 2.5f);
}

TEST_F(AnimCurveTest, CopiesTakeKeysAndExtrapolation)
{
    MakeRamp();
    curve->SetPreExtrapolation(ZFCurve::kExtrapolationMirror);
    curve->SetPreExtrapolationCount(3);
    QelAnimCurveZFCurve* other = QelAnimCurveZFCurve::Create(manager, "other");
    ASSERT_NE(other, nullptr);
    other->Copy(*curve);
    EXPECT_EQ(other->KeyGetCount(), 2);
    EXPECT_FLOAT_EQ(other->Evaluate(Seconds(0.5)), 5.0f);
    EXPECT_EQ(other->GetPreExtrapolation(), ZFCurve::kExtrapolationMirror);
    EXPECT_EQ(other->GetPreExtrapolationCount(), 3);

    // Without keys: the curve-level values only.
    QelAnimCurveZFCurve* third = QelAnimCurveZFCurve::Create(manager, "third");
    third->CopyFrom(*curve, false);
    EXPECT_EQ(third->KeyGetCount(), 0);
    EXPECT_EQ(third->GetPreExtrapolationCount(), 3);

    // A new core replaces the old one, which goes.
    ZFCurve* replacement = ZFCurve::Create();
    ASSERT_NE(replacement, nullptr);
    third->SetZFCurve(replacement);
    EXPECT_EQ(third->PeekZFCurve(), replacement);
    third->Destroy();
}

TEST_F(AnimCurveTest, ValueGoesToTheDrivenPropertyElseToTheDefault)
{
    curve->SetValue(4.0f);
    EXPECT_FLOAT_EQ(curve->GetValue(), 4.0f);
    EXPECT_FLOAT_EQ(curve->GetZFCurve()->GetDefaultValue(), 4.0f);

    QelTestObject* object = NewTestObject("object");
    QelProperty size = object->FindProperty("Size");
    ASSERT_TRUE(size.ConnectSourceObject(curve));
    EXPECT_FLOAT_EQ(curve->GetValue(), float(kTestSizeDefault));
    curve->SetValue(7.0f);
    EXPECT_DOUBLE_EQ(size.Get<double>(), 7.0);
    EXPECT_FLOAT_EQ(curve->GetZFCurve()->GetDefaultValue(), 4.0f);
    // Past the driven properties: the default again.
    EXPECT_FLOAT_EQ(curve->GetValue(1), 4.0f);
}

} // namespace
