// Key implementation object, its hooks, the public key value and ZFCurveKeyData::Set.
#include "sdk/animation/QelAnimCurveKey.h"
#include "sdk/object/QelManager.h"

#include <gtest/gtest.h>

namespace {

using Flag = ZFCurveKeyFlag;

class QelAnimCurveKeyTest : public ::testing::Test {
protected:
    // Keys get their implementation objects through the hooks the manager installs.
    void SetUp() override { mManager = QelManager::Create(); }
    void TearDown() override
    {
        QelAnimCurveKeyImpl::Release(mImpl);
        if (mManager) mManager->Destroy();
    }
    QelAnimCurveKeyImpl& Impl()
    {
        if (!mImpl) mImpl = QelAnimCurveKeyImpl::Create();
        return *mImpl;
    }
    int16_t Half(int index) const
    {
        const ZFCurveKeyData& d = mImpl->GetKeyData();
        const uint32_t word = d.mData[index < 4 ? 2 : 3];
        return int16_t(uint16_t(index % 2 == 0 ? word & 0xFFFF : word >> 16));
    }
    QelAnimCurveKeyImpl* mImpl = nullptr;
    QelManager* mManager = nullptr;
};

TEST_F(QelAnimCurveKeyTest, InitialState)
{
    QelAnimCurveKeyImpl& k = Impl();
    EXPECT_EQ(k.GetTime().Get(), 0);
    EXPECT_EQ(k.GetKeyValue(), 0.0f);
    EXPECT_EQ(k.GetInterpolationType(), 8u);
    EXPECT_EQ(k.GetTangentKind(false), 0x100u);
    EXPECT_EQ(k.GetTangentKind(true), 0x2100u);
    EXPECT_EQ(k.GetWeightedMode(), 0u);
    EXPECT_FLOAT_EQ(k.GetDataWord(2), 3333.0f / 9999.0f);
    EXPECT_FLOAT_EQ(k.GetDataWord(3), 3333.0f / 9999.0f);
    EXPECT_EQ(k.GetDataWord(4), 0.0f);
    EXPECT_EQ(k.GetKeyData().mData[2], kZFCurveDefaultWeights);
}

TEST_F(QelAnimCurveKeyTest, DataWordsFollowTheStorageRule)
{
    QelAnimCurveKeyImpl& k = Impl();
    struct Case {
        int index;
        float value;
        int16_t stored;
    } const cases[] = {
        {2, 1.5f, 9899}, {2, 0.0f, 1}, {3, 0.5f, 4999}, {4, 1.5f, 14998}, {5, -0.25f, -2499}, {4, 10.0f, 32767},
    };
    for (const Case& c : cases) {
        k.SetDataWord(c.index, c.value);
        EXPECT_EQ(Half(c.index), c.stored) << c.index << " " << c.value;
        EXPECT_FLOAT_EQ(k.GetDataWord(c.index), float(c.stored) / 9999.0f);
    }
    k.SetDataWord(0, 2.5f);
    EXPECT_EQ(k.GetDataWord(0), 2.5f);
    // Outside the contract: ignored, read as 0.
    const ZFCurveKeyData before = k.GetKeyData();
    k.SetDataWord(6, 1.0f);
    k.SetDataWord(-1, 1.0f);
    EXPECT_EQ(k.GetDataWord(9), 0.0f);
    for (int w = 0; w < 4; ++w) EXPECT_EQ(k.GetKeyData().mData[w], before.mData[w]);

    // A TCB key holds plain floats.
    k.SetTimeValueAndTcb(QelTime(5), 1.0f, 0.1f, 0.2f, 0.3f);
    k.SetDataWord(2, 0.25f);
    EXPECT_EQ(k.GetDataWord(2), 0.25f);
    EXPECT_EQ(k.GetDataWord(1), 0.2f);
    EXPECT_EQ(k.GetDataWord(5), 0.0f);
}

TEST_F(QelAnimCurveKeyTest, SetTimeAndValueResetsToAutomatic)
{
    QelAnimCurveKeyImpl& k = Impl();
    // A Linear key with changed weights and every extra bit.
    k.SetInterpolationType(Flag::kLinear);
    k.SetDataWord(2, 0.6f);
    k.SetWeightedMode(Flag::kWeightedMask, Flag::kWeightedMask);
    k.SetVelocityMode(Flag::kVelocityRight, Flag::kVelocityMask);
    k.SetShowTangents(Flag::kVisibilityMask);
    k.SetTangentKind(0x4C00);
    k.SetTimeAndValue(QelTime(7), 3.0f);
    EXPECT_EQ(k.GetTime().Get(), 7);
    EXPECT_EQ(k.GetKeyValue(), 3.0f);
    EXPECT_EQ(k.GetKeyData().mFlags, 0x2108u);
    EXPECT_EQ(k.GetKeyData().mData[2], kZFCurveDefaultWeights);

    // A Cubic key keeps its velocity bit; the velocity value goes.
    k.SetTangentKind(0x400);
    k.SetDataWord(0, 4.0f);
    k.SetVelocityMode(Flag::kVelocityRight, Flag::kVelocityMask);
    k.SetDataWord(4, 0.5f);
    k.SetTimeAndValue(QelTime(8), 1.0f);
    EXPECT_EQ(k.GetVelocityMode(), Flag::kVelocityRight);
    EXPECT_EQ(k.GetDataWord(4), 0.0f);
    EXPECT_EQ(k.GetDataWord(0), 0.0f);
    EXPECT_EQ(k.GetTangentKind(true), 0x2100u);
}

TEST_F(QelAnimCurveKeyTest, TcbAndInterpolationChanges)
{
    QelAnimCurveKeyImpl& k = Impl();
    k.SetTangentKind(0x7F00);
    k.SetTimeValueAndTcb(QelTime(1), 2.0f, 0.5f, -0.5f, 0.25f);
    EXPECT_EQ(k.GetKeyData().mFlags & 0x7F0Eu, 0x208u);
    EXPECT_EQ(k.GetDataWord(0), 0.5f);
    EXPECT_EQ(k.GetDataWord(1), -0.5f);
    EXPECT_EQ(k.GetDataWord(2), 0.25f);

    // Linear -> Cubic resets weights and velocities; Cubic -> Linear keeps them.
    QelAnimCurveKeyImpl* other = QelAnimCurveKeyImpl::Create();
    other->SetDataWord(2, 0.5f);
    other->SetWeightedMode(Flag::kWeightedRight, Flag::kWeightedRight);
    other->SetInterpolationType(Flag::kLinear);
    EXPECT_EQ(other->GetWeightedMode(), Flag::kWeightedRight);
    other->SetInterpolationType(Flag::kCubic | 0x10);
    EXPECT_EQ(other->GetInterpolationType(), 8u);
    EXPECT_EQ(other->GetWeightedMode(), 0u);
    EXPECT_EQ(other->GetKeyData().mData[2], kZFCurveDefaultWeights);
    QelAnimCurveKeyImpl::Release(other);
}

TEST_F(QelAnimCurveKeyTest, ModeBitsChangeOnlyTheirGroup)
{
    QelAnimCurveKeyImpl& k = Impl();
    k.SetTangentKind(0x100);
    EXPECT_EQ(k.GetKeyData().mFlags, 0x108u); // no GenericTimeIndependent added here
    ZFCurveKeyData d;
    ZFCurveKeyData::Set(d, QelTime(3), 1.0f, Flag::kCubic, 0x100, 0, 0, 0, 1.0f / 3, 1.0f / 3, 0, 0);
    EXPECT_EQ(d.mFlags & 0x7F0Eu, 0x2108u); // ... but the record setter adds it
    EXPECT_EQ(d.mTime.Get(), 3);
    EXPECT_EQ(d.mData[2], kZFCurveDefaultWeights);

    k.SetWeightedMode(Flag::kWeightedNextLeft, Flag::kWeightedNextLeft);
    k.SetWeightedMode(Flag::kWeightedRight | Flag::kVelocityRight, Flag::kWeightedRight | Flag::kVelocityRight);
    EXPECT_EQ(k.GetWeightedMode(), Flag::kWeightedMask);
    EXPECT_EQ(k.GetVelocityMode(), 0u);
    k.SetVelocityMode(0xFFFFFFFFu, Flag::kVelocityNextLeft);
    EXPECT_EQ(k.GetVelocityMode(), Flag::kVelocityNextLeft);
    EXPECT_EQ(k.GetKeyData().mFlags & ~(Flag::kWeightedMask | Flag::kVelocityMask), 0x108u);
    k.SetConstantKind(0xFFFF);
    EXPECT_EQ(k.GetConstantKind(), 0x100u);
    k.SetConstantKind(0);
    EXPECT_EQ(k.GetConstantKind(), 0u);
    k.SetShowTangents(0xFFFFFFFF);
    EXPECT_EQ(k.GetShowTangents(), 0x300000u);
    k.SetBroken(true);
    EXPECT_TRUE(k.IsBroken());
    k.SetBroken(false);
    EXPECT_FALSE(k.IsBroken());
}

TEST_F(QelAnimCurveKeyTest, WeightKeepingSlope)
{
    QelAnimCurveKeyImpl& k = Impl();
    k.SetTangentKind(0x400);
    k.SetDataWord(0, 2.0f);
    k.SetDataWord(1, 3.0f);
    k.SetWeightKeepingSlope(2, 0.005);
    EXPECT_EQ(Half(2), 49);
    EXPECT_FLOAT_EQ(k.GetDataWord(0), float(2.0 * (0.005 * 9999) / 49));
    k.SetWeightKeepingSlope(3, 2.0); // limited to 0.99, slope untouched
    EXPECT_EQ(Half(3), 9899);
    EXPECT_EQ(k.GetDataWord(1), 3.0f);
    k.SetWeightKeepingSlope(3, 0.00001); // q at least 1
    EXPECT_EQ(Half(3), 1);
    const ZFCurveKeyData before = k.GetKeyData();
    k.SetWeightKeepingSlope(4, 0.5);
    EXPECT_EQ(k.GetKeyData().mData[2], before.mData[2]);
    EXPECT_EQ(k.GetKeyData().mData[3], before.mData[3]);
}

TEST_F(QelAnimCurveKeyTest, PublicKeyOwnsAndCopiesItsImplementation)
{
    QelAnimCurveKey a(QelTime(10), 4.0f);
    ASSERT_NE(a.GetImpl(), nullptr);
    a.SetTangentMode(0x400);
    a.SetDataFloat(0, 1.5f);
    QelAnimCurveKey b(a);
    ASSERT_NE(b.GetImpl(), nullptr);
    EXPECT_NE(b.GetImpl(), a.GetImpl());
    EXPECT_EQ(b.GetTime().Get(), 10);
    EXPECT_EQ(b.GetValue(), 4.0f);
    EXPECT_EQ(b.GetDataFloat(0), 1.5f);
    b.SetValue(9.0f);
    EXPECT_EQ(a.GetValue(), 4.0f);
    QelAnimCurveKey c;
    c = b;
    c = c;
    EXPECT_EQ(c.GetValue(), 9.0f);
    EXPECT_EQ(c.GetTangentMode(), 0x400u);

    // A key whose implementation is missing answers neutral values; copies stay empty.
    QelAnimCurveKey empty(static_cast<QelAnimCurveKeyImpl*>(nullptr));
    empty.SetValue(1.0f);
    EXPECT_EQ(empty.GetValue(), 0.0f);
    EXPECT_FALSE(empty.GetBreak());
    c = empty;
    EXPECT_EQ(c.GetImpl(), nullptr);
    QelAnimCurveKey d(empty);
    EXPECT_EQ(d.GetImpl(), nullptr);
    d = a;
    ASSERT_NE(d.GetImpl(), nullptr);
    EXPECT_EQ(d.GetValue(), 4.0f);

    // Duplicate / create-copy copy the whole record; the release hook accepts null.
    QelAnimCurveKeyImpl* dup = QelAnimCurveKeyImpl::CreateCopy(a.GetImpl());
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->GetTime().Get(), 10);
    EXPECT_EQ(dup->GetTangentKind(false), 0x400u);
    QelAnimCurveKeyImpl::Release(dup);
    QelAnimCurveKeyImpl::Release(nullptr);
    EXPECT_EQ(QelAnimCurveKeyImpl::CreateCopy(nullptr), nullptr);
    EXPECT_EQ(QelAnimCurveKeyGetHooks().release, &QelAnimCurveKeyImpl::Release);
}

} // namespace
