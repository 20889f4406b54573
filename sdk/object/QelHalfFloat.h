// QelHalfFloat: the 16 bits of an IEEE 754 half (sign bit 15, exponent 14..10 biased by 15,
// mantissa 9..0). Conversion from float truncates toward zero, saturates to infinity at 65536 and
// keeps NaNs as NaNs; conversion back to float is exact. Equality compares the bits.
#pragma once

#include <cstdint>

class QelHalfFloat {
public:
    QelHalfFloat() = default;
    QelHalfFloat(float value) : mBits(FromFloat(value)) {}

    float ToFloat() const { return ToFloat(mBits); }
    uint16_t GetBits() const { return mBits; }
    static QelHalfFloat FromBits(uint16_t bits)
    {
        QelHalfFloat h;
        h.mBits = bits;
        return h;
    }

    static uint16_t FromFloat(float value);
    static float ToFloat(uint16_t bits);

    bool operator==(const QelHalfFloat& other) const { return mBits == other.mBits; }
    bool operator!=(const QelHalfFloat& other) const { return mBits != other.mBits; }

private:
    uint16_t mBits = 0;
};

static_assert(sizeof(QelHalfFloat) == 2);
