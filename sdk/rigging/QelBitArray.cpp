#include "sdk/rigging/QelBitArray.h"

#include "sdk/core/QelMemory.h"

#include <cstring>

QelBitArray::QelBitArray(uint32_t bitCount)
{
    if (bitCount != 0) Grow(int(bitCount / 8 + 1));
}

QelBitArray::~QelBitArray()
{
    QelFree(mBuffer);
    mBuffer = nullptr;
    mSize = 0;
}

void QelBitArray::Grow(int n)
{
    if (n < 0) return;
    int64_t size = int64_t(n) + n % 4;
    if (size < 4) size = 4;
    if (size > INT32_MAX) {
        QelFree(mBuffer);
        mBuffer = nullptr;
        mSize = 0;
        return;
    }
    auto* grown = static_cast<uint8_t*>(QelRealloc(mBuffer, size_t(size)));
    if (!grown) {
        // The old block is still ours: free it rather than leak it behind an empty array.
        QelFree(mBuffer);
        mBuffer = nullptr;
        mSize = 0;
        return;
    }
    if (size > mSize) std::memset(grown + mSize, 0, size_t(size - mSize));
    mBuffer = grown;
    mSize = int(size);
}

void QelBitArray::SetBit(uint32_t b)
{
    if (b == kNone) return;
    const uint32_t byte = b / 8;
    if (int64_t(byte) >= mSize) Grow(int(byte + 1));
    if (mBuffer && int64_t(byte) < mSize) mBuffer[byte] = uint8_t(mBuffer[byte] | (1u << (b % 8)));
}

void QelBitArray::ClearBit(uint32_t b)
{
    if (b == kNone) return;
    const uint32_t byte = b / 8;
    if (int64_t(byte) >= mSize) Grow(int(byte + 1));
    if (mBuffer && int64_t(byte) < mSize) mBuffer[byte] = uint8_t(mBuffer[byte] & ~(1u << (b % 8)));
}

void QelBitArray::SetAll(bool value)
{
    if (mBuffer && mSize != 0) std::memset(mBuffer, value ? 0xFF : 0, size_t(mSize));
}

bool QelBitArray::GetBit(uint32_t b) const
{
    const uint32_t byte = b / 8;
    return mBuffer && int64_t(byte) < mSize && (mBuffer[byte] >> (b % 8) & 1u) != 0;
}

uint32_t QelBitArray::GetFirstSetBit() const
{
    if (!mBuffer || mSize == 0) return kNone;
    return GetBit(0) ? 0 : GetNextSetBit(0);
}

uint32_t QelBitArray::GetLastSetBit() const
{
    if (!mBuffer || mSize == 0) return kNone;
    for (int64_t byte = mSize - 1; byte >= 0; --byte) {
        const uint8_t v = mBuffer[byte];
        if (v == 0) continue;
        for (int bit = 7; bit >= 0; --bit) {
            if (v >> bit & 1u) return uint32_t(byte * 8 + bit);
        }
    }
    return kNone;
}

uint32_t QelBitArray::GetNextSetBit(uint32_t b) const
{
    if (!mBuffer || mSize == 0 || b == kNone) return kNone;
    const int64_t total = int64_t(mSize) * 8;
    for (int64_t i = int64_t(b) + 1; i < total; ++i) {
        // Whole zero bytes are skipped at once.
        if (i % 8 == 0 && mBuffer[i / 8] == 0) {
            i += 7;
            continue;
        }
        if (mBuffer[i / 8] >> (i % 8) & 1u) return uint32_t(i);
    }
    return kNone;
}

uint32_t QelBitArray::GetPreviousSetBit(uint32_t b) const
{
    if (!mBuffer || mSize == 0 || b == 0 || b == kNone) return kNone;
    const int64_t last = int64_t(mSize) * 8 - 1;
    int64_t i = int64_t(b) - 1;
    if (i > last) i = last;
    for (; i >= 0; --i) {
        if (i % 8 == 7 && mBuffer[i / 8] == 0) {
            i -= 7;
            continue;
        }
        if (mBuffer[i / 8] >> (i % 8) & 1u) return uint32_t(i);
    }
    return kNone;
}
