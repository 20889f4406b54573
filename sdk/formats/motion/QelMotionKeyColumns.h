// Keys of many curves gathered frame by frame and handed to each curve in batches of a block of
// frames (ZFCurve::AppendKeys): a key costs no change event or attribute record of its own. The
// motion readers key every curve of a take at every frame, all with one key shape.
#pragma once

#include "sdk/animation/ZFCurveKey.h"
#include "sdk/core/QelTime.h"

#include <cstdint>

class QelAnimCurve;

class QelMotionKeyColumns {
public:
    // One column per curve (a null curve's column is filled and dropped); at most `frames` frames
    // are kept before a batch goes out. Every key is cubic-or-as-given with the tangent mode given,
    // slopes 0, weights 1/3 and velocities 0.
    QelMotionKeyColumns(QelAnimCurve* const* curves, int count, int frames, uint32_t interpolation, uint32_t tangentMode);
    ~QelMotionKeyColumns();
    QelMotionKeyColumns(const QelMotionKeyColumns&) = delete;
    QelMotionKeyColumns& operator=(const QelMotionKeyColumns&) = delete;

    // False when the buffers could not be had.
    bool IsValid() const { return mKeys && mTimes; }
    // The slot of column 0 for frame `index` (the frames come in order from 0) at `time`; column c
    // is c * Stride() floats further. A full block goes out first.
    float* Frame(int index, QelTime time);
    int Stride() const { return mStride; }
    // Forgets the frame last asked for (its line could not be read).
    void DropLast()
    {
        if (mFilled > 0) --mFilled;
    }
    // Hands the frames gathered so far to their curves.
    void Flush();

private:
    QelAnimCurve* const* mCurves;
    int mCount;
    int mBlock;
    // Columns a block apart would all fall in the same cache sets when the block is a power of
    // two; a line of padding between them spreads a frame's slots over the cache.
    int mStride;
    uint32_t mInterpolation;
    uint32_t mTangentMode;
    ZFCurveKeyAttr mShape{};
    float* mKeys = nullptr;
    QelTime* mTimes = nullptr;
    int mStart = 0; // index of the block's first frame
    int mFilled = 0;
};
