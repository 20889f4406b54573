#include "viewer/render/image/ImageScaler.h"

#include <cmath>
#include <cstring>

namespace Tessarin {

namespace {

constexpr double kEdgeTolerance = 1e-9;

} // namespace

void ImageScaler::FitSize(uint32_t width, uint32_t height, uint32_t limit, uint32_t* outWidth, uint32_t* outHeight)
{
    uint32_t w = width, h = height;
    if (limit > 0 && (w > limit || h > limit)) {
        if (w >= h) {
            h = uint32_t(uint64_t(h) * limit / w);
            w = limit;
        } else {
            w = uint32_t(uint64_t(w) * limit / h);
            h = limit;
        }
        if (w == 0) w = 1;
        if (h == 0) h = 1;
    }
    *outWidth = w;
    *outHeight = h;
}

bool ImageScaler::Begin(uint32_t srcWidth, uint32_t srcHeight, uint32_t dstWidth, uint32_t dstHeight,
                        uint32_t bytesPerChannel, uint8_t* out, uint32_t rowPitch)
{
    mSrcWidth = srcWidth;
    mSrcHeight = srcHeight;
    mDstWidth = dstWidth;
    mDstHeight = dstHeight;
    mBytes = bytesPerChannel;
    mOut = out;
    mPitch = rowPitch;
    mScaleX = double(srcWidth) / double(dstWidth);
    mScaleY = double(srcHeight) / double(dstHeight);
    mSourceRow = 0;
    mPendingRow = 0;
    const int floats = int(dstWidth) * 4;
    if (!mRow.Resize(floats) || !mAccumulator[0].Resize(floats) || !mAccumulator[1].Resize(floats)) return false;
    std::memset(mAccumulator[0].GetArray(), 0, size_t(floats) * sizeof(float));
    std::memset(mAccumulator[1].GetArray(), 0, size_t(floats) * sizeof(float));
    mEmitted[0] = mEmitted[1] = false;
    return true;
}

void ImageScaler::AddHorizontal(const void* row)
{
    float* sum = mRow.GetArray();
    std::memset(sum, 0, size_t(mDstWidth) * 4 * sizeof(float));
    const auto* bytes8 = static_cast<const uint8_t*>(row);
    const auto* bytes16 = static_cast<const uint16_t*>(row);
    for (uint32_t x = 0; x < mSrcWidth; ++x) {
        const uint32_t j = uint32_t(double(x) / mScaleX);
        const double edge = double(j + 1) * mScaleX;
        float first = 1.0f, second = 0.0f;
        if (double(x) + 1.0 > edge + kEdgeTolerance && j + 1 < mDstWidth) {
            first = float(edge - double(x));
            second = 1.0f - first;
        }
        for (int c = 0; c < 4; ++c) {
            const float v = mBytes == 1 ? float(bytes8[4 * x + c]) : float(bytes16[4 * x + c]);
            if (j < mDstWidth) sum[4 * j + c] += first * v;
            if (second > 0.0f) sum[4 * (j + 1) + c] += second * v;
        }
    }
}

void ImageScaler::Emit(uint32_t j)
{
    if (j >= mDstHeight) return;
    float* acc = mAccumulator[j & 1].GetArray();
    const float area = float(mScaleX * mScaleY);
    const float top = mBytes == 1 ? 255.0f : 65535.0f;
    uint8_t* out = mOut + size_t(j) * mPitch;
    for (uint32_t i = 0; i < mDstWidth * 4; ++i) {
        float v = std::floor(acc[i] / area + 0.5f);
        if (v < 0.0f) v = 0.0f;
        if (v > top) v = top;
        if (mBytes == 1)
            out[i] = uint8_t(v);
        else
            reinterpret_cast<uint16_t*>(out)[i] = uint16_t(v);
        acc[i] = 0.0f;
    }
    mEmitted[j & 1] = true;
    mPendingRow = j + 1;
}

void ImageScaler::PushRow(const void* row)
{
    if (mSourceRow >= mSrcHeight) return;
    AddHorizontal(row);
    const double y = double(mSourceRow);
    const uint32_t j = uint32_t(y / mScaleY);
    const double edge = double(j + 1) * mScaleY;
    float first = 1.0f, second = 0.0f;
    if (y + 1.0 > edge + kEdgeTolerance && j + 1 < mDstHeight) {
        first = float(edge - y);
        second = 1.0f - first;
    }
    const float* sum = mRow.GetArray();
    float* current = mAccumulator[j & 1].GetArray();
    float* next = mAccumulator[(j + 1) & 1].GetArray();
    for (uint32_t i = 0; i < mDstWidth * 4; ++i) {
        current[i] += first * sum[i];
        if (second > 0.0f) next[i] += second * sum[i];
    }
    ++mSourceRow;
    // Row j is complete once the source has passed its lower edge.
    if (double(mSourceRow) + kEdgeTolerance >= edge && j < mDstHeight) Emit(j);
}

void ImageScaler::Finish()
{
    while (mPendingRow < mDstHeight) Emit(mPendingRow);
}

} // namespace Tessarin
