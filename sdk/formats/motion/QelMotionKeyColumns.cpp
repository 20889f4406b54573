#include "sdk/formats/motion/QelMotionKeyColumns.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/core/QelMemory.h"

namespace {
constexpr int kMotionKeyBlock = 1024;
constexpr int kMotionKeyColumnPadding = 16;
constexpr float kMotionKeyOneThird = 1.0f / 3.0f;
} // namespace

QelMotionKeyColumns::QelMotionKeyColumns(QelAnimCurve* const* curves, int count, int frames, uint32_t interpolation,
                                         uint32_t tangentMode)
    : mCurves(curves), mCount(count > 0 ? count : 0),
      mBlock(frames < kMotionKeyBlock ? (frames > 0 ? frames : 1) : kMotionKeyBlock),
      mStride(mBlock + kMotionKeyColumnPadding), mInterpolation(interpolation),
      mTangentMode(tangentMode)
{
    mShape.Set(interpolation, tangentMode, 0.0f, 0.0f, 0, kMotionKeyOneThird, kMotionKeyOneThird, 0.0f, 0.0f);
    mKeys = static_cast<float*>(QelMalloc(sizeof(float) * size_t(mStride) * size_t(mCount > 0 ? mCount : 1)));
    mTimes = static_cast<QelTime*>(QelMalloc(sizeof(QelTime) * size_t(mBlock)));
}

QelMotionKeyColumns::~QelMotionKeyColumns()
{
    QelFree(mKeys);
    QelFree(mTimes);
}

float* QelMotionKeyColumns::Frame(int index, QelTime time)
{
    if (index - mStart >= mBlock) Flush();
    const int slot = index - mStart;
    mTimes[slot] = time;
    mFilled = slot + 1;
    return mKeys + slot;
}

void QelMotionKeyColumns::Flush()
{
    const int n = mFilled;
    if (n <= 0 || !IsValid()) return;
    for (int c = 0; c < mCount; ++c) {
        QelAnimCurve* curve = mCurves[c];
        if (!curve) continue;
        const float* column = mKeys + size_t(c) * size_t(mStride);
        // A curve that is not at the block's first frame (it held keys before) takes the keys one
        // by one, in place, as does one whose batch is refused.
        ZFCurve* core =
            curve->KeyGetCount() == mStart ? static_cast<QelAnimCurveZFCurve*>(curve)->GetZFCurve() : nullptr;
        if (core && core->AppendKeys(mTimes, column, n, mShape) >= 0) continue;
        for (int f = 0; f < n; ++f)
            curve->KeySetAll(mStart + f, mTimes[f], column[f], mInterpolation, mTangentMode, 0.0f, 0.0f, 0,
                             kMotionKeyOneThird, kMotionKeyOneThird, 0.0f, 0.0f);
    }
    mStart += n;
    mFilled = 0;
}
