#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelString.h"
#include "sdk/object/QelBlob.h"
#include "sdk/object/QelDistance.h"
#include "sdk/object/QelValueConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

TEST(ValueConvert, NumbersTruncateKeepLowBytesAndRespectTheGaps)
{
    int8_t c = 5;
    EXPECT_TRUE(QelValueConvert(&c, kQelValueByte, &(const double&)2.9, kQelValueNumber));
    EXPECT_EQ(c, 2);
    const int32_t big = 0x1234;
    uint8_t uc = 0;
    EXPECT_TRUE(QelValueConvert(&uc, kQelValueUByte, &big, kQelValueInteger));
    EXPECT_EQ(uc, 0x34);
    bool b = false;
    EXPECT_TRUE(QelValueConvert(&b, kQelValueBool, &(const double&)0.25, kQelValueNumber));
    EXPECT_TRUE(b);
    // Floating values outside every integer range, and NaN, are defined.
    int32_t i = 7;
    EXPECT_TRUE(QelValueConvert(&i, kQelValueInteger, &(const double&)std::numeric_limits<double>::quiet_NaN(),
                                kQelValueNumber));
    EXPECT_EQ(i, 0);
    int64_t wide = 0;
    EXPECT_TRUE(QelValueConvert(&wide, kQelValueLongLong, &(const double&)1e300, kQelValueNumber));
    EXPECT_GT(wide, 0);

    // Narrowing gaps: the destination stays as it was.
    const int16_t s = 300;
    c = 9;
    EXPECT_FALSE(QelValueConvert(&c, kQelValueByte, &s, kQelValueShort));
    EXPECT_EQ(c, 9);
    const int64_t l = 1;
    float f = 4.0f;
    EXPECT_FALSE(QelValueConvert(&f, kQelValueFloat, &l, kQelValueLongLong));
    EXPECT_EQ(f, 4.0f);
    const uint32_t u = 70000;
    uint16_t us = 1;
    EXPECT_FALSE(QelValueConvert(&us, kQelValueUShort, &u, kQelValueUInteger));
    double d = 0;
    EXPECT_TRUE(QelValueConvert(&d, kQelValueNumber, &u, kQelValueUInteger));
    EXPECT_EQ(d, 70000.0);
}

TEST(ValueConvert, TextVectorsAndOwnedValues)
{
    QelString text;
    const int32_t n = -42;
    ASSERT_TRUE(QelValueConvert(&text, kQelValueString, &n, kQelValueInteger));
    EXPECT_STREQ(text.Buffer(), "-42");
    const bool t = true;
    ASSERT_TRUE(QelValueConvert(&text, kQelValueString, &t, kQelValueBool));
    EXPECT_STREQ(text.Buffer(), "true");
    int32_t parsed = 0;
    const QelString digits("123abc");
    ASSERT_TRUE(QelValueConvert(&parsed, kQelValueInteger, &digits, kQelValueString));
    EXPECT_EQ(parsed, 123);
    bool flag = true;
    const QelString notTrue("True");
    ASSERT_TRUE(QelValueConvert(&flag, kQelValueBool, &notTrue, kQelValueString));
    EXPECT_FALSE(flag);
    float f = 1.0f;
    EXPECT_FALSE(QelValueConvert(&f, kQelValueFloat, &digits, kQelValueString)); // no such pair

    const QelDouble3 v(1.5, 2.0, 3.0);
    QelDouble4 v4(9, 9, 9, 9);
    ASSERT_TRUE(QelValueConvert(&v4, kQelValueVector4, &v, kQelValueVector));
    EXPECT_EQ(v4, QelDouble4(1.5, 2.0, 3.0, 9));
    ASSERT_TRUE(QelValueConvert(&text, kQelValueString, &v, kQelValueVector));
    EXPECT_STREQ(text.Buffer(), "1.500000,2.000000,3.000000");
    double first = 0;
    ASSERT_TRUE(QelValueConvert(&first, kQelValueNumber, &v, kQelValueVector));
    EXPECT_EQ(first, 1.5);
    QelDouble3 spread;
    ASSERT_TRUE(QelValueConvert(&spread, kQelValueVector, &(const double&)0.5, kQelValueNumber));
    EXPECT_EQ(spread, QelDouble3(0.5, 0.5, 0.5));

    QelBlob blob;
    const double bytes = 2.0;
    ASSERT_TRUE(QelValueConvert(&blob, kQelValueBlob, &bytes, kQelValueNumber));
    EXPECT_EQ(blob.GetSize(), int(sizeof(double)));
    ASSERT_TRUE(QelValueConvert(&text, kQelValueString, &blob, kQelValueBlob));
    EXPECT_STREQ(text.Buffer(), "<blob>");

    const QelDistance foot(1.0f, "ft");
    double inches = 0;
    ASSERT_TRUE(QelValueConvert(&inches, kQelValueNumber, &foot, kQelValueDistance));
    EXPECT_NEAR(inches, 12.0, 1e-5);
    ASSERT_TRUE(QelValueConvert(&text, kQelValueString, &foot, kQelValueDistance));
    EXPECT_STREQ(text.Buffer(), "1.000000 ft");

    // References and "no value" convert to nothing.
    void* reference = &text;
    void* out = nullptr;
    EXPECT_FALSE(QelValueConvert(&out, kQelValueReference, &reference, kQelValueReference));
    EXPECT_FALSE(QelValueConvert(&first, kQelValueNumber, nullptr, kQelValueNumber));
}
