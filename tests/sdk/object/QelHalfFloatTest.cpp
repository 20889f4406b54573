#include "sdk/object/QelHalfFloat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

uint32_t FloatBits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// Value of a half from its fields, computed independently in double.
double ReferenceValue(uint16_t h)
{
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    const double sign = (h & 0x8000) ? -1.0 : 1.0;
    if (exponent == 0) return sign * std::ldexp(double(mantissa), -24);
    return sign * std::ldexp(1.0 + mantissa / 1024.0, exponent - 15);
}

} // namespace

TEST(QelHalfFloatTest, FromFloatTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        uint16_t bits;
    } const cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {0.5f, 0x3800},
        {65504.0f, 0x7BFF},
        {65520.0f, 0x7BFF},           // truncated, not rounded up to infinity
        {65535.9f, 0x7BFF},
        {65536.0f, 0x7C00},           // infinity from here on
        {-1.0e9f, 0xFC00},
        {inf, 0x7C00},
        {-inf, 0xFC00},
        {nan, 0x7FFF},
        {-nan, 0xFFFF},
        {std::ldexp(1.0f, -14), 0x0400}, // smallest normal
        {std::ldexp(1.0f, -15), 0x0200}, // denormals
        {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.0f, -25), 0x0000}, // below the smallest denormal: zero
        {-std::ldexp(1.0f, -25), 0x8000},
        {std::ldexp(1.5f, -24), 0x0001}, // truncated toward zero
        {1.0f + std::ldexp(1.0f, -11), 0x3C00},
        {std::numeric_limits<float>::denorm_min(), 0x0000},
        {0.333333343f, 0x3555},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QelHalfFloat::FromFloat(c.value), c.bits) << c.value;
        EXPECT_EQ(QelHalfFloat(c.value).GetBits(), c.bits) << c.value;
    }
}

TEST(QelHalfFloatTest, ToFloatSpecialValues)
{
    EXPECT_EQ(QelHalfFloat::ToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(QelHalfFloat::ToFloat(0xFC00), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(QelHalfFloat::ToFloat(0x7C00), std::numeric_limits<float>::infinity());
    EXPECT_EQ(FloatBits(QelHalfFloat::ToFloat(0x7C01)), 0x7FFFFFFFu); // every mantissa bit set
    EXPECT_EQ(FloatBits(QelHalfFloat::ToFloat(0xFE00)), 0xFFFFFFFFu);
    EXPECT_EQ(FloatBits(QelHalfFloat::ToFloat(0x8000)), 0x80000000u);
    EXPECT_EQ(QelHalfFloat::ToFloat(0x7BFF), 65504.0f);
}

// Every one of the 65536 halves: ToFloat is exact, and converting back gives the same bits
// (NaNs come back as the one NaN of their sign).
TEST(QelHalfFloatTest, EveryHalfRoundTrips)
{
    for (uint32_t i = 0; i <= 0xFFFF; ++i) {
        const uint16_t h = uint16_t(i);
        const float f = QelHalfFloat::ToFloat(h);
        const bool isNan = (h & 0x7C00) == 0x7C00 && (h & 0x3FF) != 0;
        if (isNan) {
            ASSERT_TRUE(std::isnan(f)) << std::hex << i;
            ASSERT_EQ(QelHalfFloat::FromFloat(f), uint16_t((h & 0x8000) | 0x7FFF)) << std::hex << i;
            continue;
        }
        if ((h & 0x7C00) == 0x7C00) {
            ASSERT_TRUE(std::isinf(f)) << std::hex << i;
        } else {
            ASSERT_EQ(double(f), ReferenceValue(h)) << std::hex << i;
        }
        ASSERT_EQ(QelHalfFloat::FromFloat(f), h) << std::hex << i;
        ASSERT_EQ(std::signbit(f), (h & 0x8000) != 0) << std::hex << i;
    }
}

// Between two neighbouring halves every float truncates to the lower magnitude.
TEST(QelHalfFloatTest, FloatsBetweenHalvesTruncate)
{
    for (uint32_t i = 0; i < 0x7BFF; ++i) {
        const float low = QelHalfFloat::ToFloat(uint16_t(i));
        const float high = QelHalfFloat::ToFloat(uint16_t(i + 1));
        const float below = std::nextafter(high, 0.0f);
        ASSERT_EQ(QelHalfFloat::FromFloat(below), uint16_t(i)) << std::hex << i;
        ASSERT_EQ(QelHalfFloat::FromFloat(-below), uint16_t(0x8000 | i)) << std::hex << i;
        ASSERT_EQ(QelHalfFloat::FromFloat(std::nextafter(low, high)), uint16_t(i)) << std::hex << i;
    }
}

TEST(QelHalfFloatTest, ValueSemantics)
{
    QelHalfFloat a;
    EXPECT_EQ(a.GetBits(), 0);
    const QelHalfFloat b(1.5f);
    a = b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.ToFloat(), 1.5f);
    // Bit equality: +0 and -0 differ, a NaN equals itself.
    EXPECT_NE(QelHalfFloat(0.0f), QelHalfFloat(-0.0f));
    EXPECT_EQ(QelHalfFloat::FromBits(0x7FFF), QelHalfFloat::FromBits(0x7FFF));
}
