// Shared fixture and checks of the curve-core tests: the process-wide pools around every test,
// times from seconds, and a storage and ordering invariant checker.
#pragma once

#include "sdk/animation/ZFCurve.h"

#include <gtest/gtest.h>

#include <map>

inline QelTime Sec(double seconds)
{
    QelTime t;
    t.SetSeconds(seconds);
    return t;
}

class ZFCurveFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZFCurve::InitializePools();
        mCurve = ZFCurve::Create();
        ASSERT_NE(mCurve, nullptr);
    }
    void TearDown() override
    {
        ZFCurve::Destroy(mCurve);
        mCurve = nullptr;
        EXPECT_EQ(ZFCurve::GetKeyAttrCount(), 0) << "attribute records leaked";
        ZFCurve::ReleasePools();
    }
    // Keys (seconds, value) appended with the default attribute.
    void Append(std::initializer_list<std::pair<double, float>> keys)
    {
        for (const auto& [t, v] : keys) ASSERT_GE(mCurve->AppendKey(Sec(t), v), 0);
    }
    // Replaces key i's flags and words through the public setter.
    void SetFlags(int i, uint32_t flags, float w0 = 0, float w1 = 0)
    {
        ZFCurveKeyData d = mCurve->GetKeyData(i);
        d.mFlags = flags;
        ZFCurveKeyAttr a{};
        a.SetFloat(0, w0);
        a.SetFloat(1, w1);
        d.mData[0] = a.mData[0];
        d.mData[1] = a.mData[1];
        d.mData[2] = kZFCurveDefaultWeights;
        d.mData[3] = 0;
        ASSERT_TRUE(mCurve->SetKeyData(i, d));
    }
    ZFCurve* mCurve = nullptr;
};

// Storage, attribute and ordering invariants of one curve; strict: times strictly increase.
inline ::testing::AssertionResult CurveInvariantsHold(const ZFCurve& c, bool strict = true)
{
    const int n = c.GetKeyCount();
    const int cap = c.GetKeyCapacity();
    if (n < 0 || n > cap) return ::testing::AssertionFailure() << "count " << n << " capacity " << cap;
    if (cap % ZFCurve::kKeysPerTable != 0) return ::testing::AssertionFailure() << "capacity " << cap;
    const int last = c.GetLastBlockIndex();
    if (n > 0 && (n - 1) / ZFCurve::kKeysPerBlock > last)
        return ::testing::AssertionFailure() << "key outside the blocks";
    for (int b = 0; b < cap / ZFCurve::kKeysPerBlock; ++b)
        if ((c.GetKeyBlock(b) != nullptr) != (b <= last))
            return ::testing::AssertionFailure() << "block " << b << " against last " << last;
    std::map<const ZFCurveKeyAttr*, int> uses;
    for (int i = 0; i < n; ++i) {
        const ZFCurveKeyAttr* a = c.GetKeyAttr(i);
        if (!a) return ::testing::AssertionFailure() << "key " << i << " without record";
        ++uses[a];
        if (i > 0) {
            const QelTime p = c.GetKeyTime(i - 1), t = c.GetKeyTime(i);
            if (strict ? !(p < t) : !(p <= t))
                return ::testing::AssertionFailure() << "times out of order at " << i;
        }
    }
    for (int b = 0; b <= last; ++b)
        for (int s = 0; s < ZFCurve::kKeysPerBlock; ++s)
            if (b * ZFCurve::kKeysPerBlock + s >= n && c.GetKeyBlock(b)[s].mAttr)
                return ::testing::AssertionFailure() << "slot " << b * 42 + s << " past the count holds a record";
    for (const auto& [a, count] : uses) {
        const int pool = a == ZFCurve::GetDefaultKeyAttr() ? 1 : 0;
        if (a->mRefCount < count + pool)
            return ::testing::AssertionFailure() << "record used " << count << " times, count " << a->mRefCount;
    }
    return ::testing::AssertionSuccess();
}
