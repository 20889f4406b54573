// Area-averaging reduction of RGBA rows, fed one source row at a time so that an image larger than
// the device allows is never held whole: each destination pixel is the mean of the source area it
// covers, partial pixels weighed by the part they cover.
#pragma once

#include "sdk/core/QelArray.h"

#include <cstdint>

namespace Tessarin {

class ImageScaler {
public:
    // The size an image takes under a side limit: unchanged when both sides fit, else the larger
    // side becomes the limit and the other shrinks in proportion (truncated, at least 1). A limit of
    // 0 changes nothing.
    static void FitSize(uint32_t width, uint32_t height, uint32_t limit, uint32_t* outWidth, uint32_t* outHeight);

    // Destination rows go to out (rowPitch bytes apart), which must hold dstHeight rows.
    // bytesPerChannel is 1 or 2. False when memory runs out.
    bool Begin(uint32_t srcWidth, uint32_t srcHeight, uint32_t dstWidth, uint32_t dstHeight, uint32_t bytesPerChannel,
               uint8_t* out, uint32_t rowPitch);
    // The next source row (4 channels per pixel).
    void PushRow(const void* row);
    // Writes the last destination row when the source ended inside it.
    void Finish();

private:
    void AddHorizontal(const void* row);
    void Emit(uint32_t destinationRow);

    uint32_t mSrcWidth = 0, mSrcHeight = 0, mDstWidth = 0, mDstHeight = 0, mBytes = 1, mPitch = 0;
    uint8_t* mOut = nullptr;
    double mScaleX = 1.0, mScaleY = 1.0;
    uint32_t mSourceRow = 0;
    uint32_t mPendingRow = 0; // the destination row being accumulated
    QelArray<float> mRow;     // one source row reduced horizontally
    QelArray<float> mAccumulator[2];
    bool mEmitted[2] = {false, false};
};

} // namespace Tessarin
