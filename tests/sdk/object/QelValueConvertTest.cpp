#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/object/QelBlob.h"
#include "sdk/object/QelDistance.h"
#include "sdk/object/QelHalfFloat.h"
#include "sdk/object/QelValueConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace {

// The supported destinations of every source type, written out independently of the code.
struct ConversionRow {
    QelValueType source;
    std::initializer_list<int> destinations;
};

const ConversionRow kConversionTable[] = {
    {kQelValueUndefined, {}},
    {kQelValueByte, {1, 2, 3, 4, 5, 10, 17, 6, 7, 8, 9, 11, 12, 13, 14, 18, 21}},
    {kQelValueUByte, {1, 2, 3, 4, 5, 10, 17, 6, 7, 8, 9, 11, 12, 13, 14, 18, 21}},
    {kQelValueShort, {3, 4, 5, 10, 17, 6, 7, 8, 9, 11, 12, 13, 14, 18, 21}},
    {kQelValueUShort, {4, 5, 10, 17, 6, 7, 8, 9, 11, 12, 13, 14, 18, 21}},
    {kQelValueUInteger, {5, 10, 17, 6, 7, 8, 9, 11, 12, 13, 14, 18, 21}},
    {kQelValueLongLong, {5, 10, 17, 6, 7, 8, 9, 12, 13, 14, 18, 21}},
    {kQelValueULongLong, {5, 10, 17, 6, 7, 8, 9, 12, 13, 14, 18, 21}},
    {kQelValueHalfFloat, {8, 11, 12, 13, 14, 18, 21}},
    {kQelValueBool, {1, 2, 9, 3, 4, 5, 10, 17, 6, 7, 8, 11, 12, 13, 14, 18, 21}},
    {kQelValueInteger, {1, 2, 3, 4, 5, 10, 17, 6, 7, 8, 9, 11, 12, 13, 14, 18, 21}},
    {kQelValueFloat, {1, 2, 3, 4, 5, 6, 7, 10, 17, 8, 9, 11, 12, 13, 14, 18, 21}},
    {kQelValueNumber, {1, 2, 3, 4, 5, 6, 7, 10, 17, 8, 9, 11, 12, 13, 14, 18, 21}},
    {kQelValueVector2, {12, 13, 18, 21}},
    {kQelValueVector, {12, 14, 15, 18, 21}},
    {kQelValueVector4, {12, 14, 15, 18, 21}},
    {kQelValueMatrix, {12, 16, 18, 21}},
    {kQelValueEnum, {1, 2, 3, 4, 5, 10, 17, 6, 7, 8, 9, 11, 12, 13, 14, 18, 21}},
    // 23 is supported but the empty source text is no date-time, so it fails here.
    {kQelValueString, {1, 2, 3, 4, 5, 6, 7, 9, 10, 17, 12, 18, 21}},
    {kQelValueTime, {12, 18, 19, 21}},
    {kQelValueReference, {}},
    {kQelValueBlob, {18, 21}},
    {kQelValueDistance, {8, 11, 12, 18, 22}},
    {kQelValueDateTime, {18, 23}},
};

bool Listed(const ConversionRow& row, int destination)
{
    for (int d : row.destinations)
        if (d == destination) return true;
    return false;
}

template <typename D, typename S> D Convert(S value, QelValueType from, QelValueType to, bool* ok = nullptr)
{
    D out{};
    const bool done = QelConvertValue(&out, to, &value, from);
    if (ok) *ok = done;
    return out;
}

} // namespace

TEST(ValueConvert, EveryPairFollowsTheTableAndRefusalsLeaveTheDestination)
{
    for (const ConversionRow& row : kConversionTable) {
        for (int to = 0; to < kQelValueTypeCount; ++to) {
            const QelValueType target = QelValueType(to);
            void* source = QelValueAllocate(row.source);
            void* destination = QelValueAllocate(target);
            void* pristine = QelValueAllocate(target);
            const bool expected = Listed(row, to);
            const bool converted = QelConvertValue(destination ? destination : pristine, target,
                                                   source ? source : destination, row.source);
            EXPECT_EQ(converted, expected && source && destination) << row.source << " -> " << to;
            if (!converted && destination && to != kQelValueReference) {
                EXPECT_TRUE(QelValueCompare(destination, pristine, target)) << row.source << " -> " << to;
            }
            QelValueFree(row.source, source);
            QelValueFree(target, destination);
            QelValueFree(target, pristine);
        }
    }
    EXPECT_FALSE(QelConvertValue(nullptr, kQelValueNumber, &(const double&)1.0, kQelValueNumber));
}

TEST(ValueConvert, IntegersWidenByTheirSignAndNarrowToTheLowBits)
{
    EXPECT_EQ((Convert<uint8_t, int32_t>(300, kQelValueInteger, kQelValueUByte)), 44);
    EXPECT_EQ((Convert<uint16_t, int32_t>(-1, kQelValueInteger, kQelValueUShort)), 65535);
    EXPECT_EQ((Convert<uint32_t, int8_t>(-1, kQelValueByte, kQelValueUInteger)), 0xFFFFFFFFu);
    EXPECT_EQ((Convert<int32_t, uint8_t>(255, kQelValueUByte, kQelValueInteger)), 255);
    EXPECT_EQ((Convert<int64_t, int16_t>(-5, kQelValueShort, kQelValueLongLong)), -5);
    EXPECT_EQ((Convert<int32_t, int64_t>(0x100000007LL, kQelValueLongLong, kQelValueInteger)), 7);
    EXPECT_EQ((Convert<int64_t, bool>(true, kQelValueBool, kQelValueLongLong)), 1);

    // The unsigned 64-bit value reads as unsigned in double and text.
    const uint64_t top = std::numeric_limits<uint64_t>::max();
    EXPECT_EQ((Convert<double, uint64_t>(top, kQelValueULongLong, kQelValueNumber)), 18446744073709551615.0);
    EXPECT_STREQ((Convert<QelString, uint64_t>(top, kQelValueULongLong, kQelValueString)).Buffer(),
                 "18446744073709551615");
    EXPECT_STREQ((Convert<QelString, int64_t>(-3, kQelValueLongLong, kQelValueString)).Buffer(), "-3");
    EXPECT_STREQ((Convert<QelString, uint32_t>(4000000000u, kQelValueUInteger, kQelValueString)).Buffer(),
                 "4000000000");

    // Refusals named by the table.
    bool ok = true;
    Convert<int16_t, uint16_t>(1, kQelValueUShort, kQelValueShort, &ok);
    EXPECT_FALSE(ok);
    Convert<int8_t, int16_t>(1, kQelValueShort, kQelValueByte, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ((Convert<uint16_t, int16_t>(-2, kQelValueShort, kQelValueUShort, &ok)), 65534);
    EXPECT_TRUE(ok);
    Convert<float, int64_t>(1, kQelValueLongLong, kQelValueFloat, &ok);
    EXPECT_FALSE(ok);
    Convert<float, uint64_t>(1, kQelValueULongLong, kQelValueFloat, &ok);
    EXPECT_FALSE(ok);
}

TEST(ValueConvert, FloatingValuesTruncateAndStayDefinedOutOfRange)
{
    EXPECT_EQ((Convert<int32_t, double>(2.9, kQelValueNumber, kQelValueInteger)), 2);
    EXPECT_EQ((Convert<int32_t, double>(-2.9, kQelValueNumber, kQelValueInteger)), -2);
    EXPECT_EQ((Convert<uint8_t, double>(300.7, kQelValueNumber, kQelValueUByte)), 44);
    EXPECT_EQ((Convert<uint64_t, double>(1.5e19, kQelValueNumber, kQelValueULongLong)), 15000000000000000000ull);
    // Out of range and NaN give the lowest value of the path taken.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ((Convert<int32_t, double>(nan, kQelValueNumber, kQelValueInteger)), INT32_MIN);
    EXPECT_EQ((Convert<int64_t, double>(1e300, kQelValueNumber, kQelValueLongLong)), INT64_MIN);
    EXPECT_EQ((Convert<int32_t, float>(3e9f, kQelValueFloat, kQelValueInteger)), INT32_MIN);

    EXPECT_TRUE((Convert<bool, double>(nan, kQelValueNumber, kQelValueBool)));
    EXPECT_FALSE((Convert<bool, double>(0.0, kQelValueNumber, kQelValueBool)));
    EXPECT_TRUE((Convert<bool, float>(-0.5f, kQelValueFloat, kQelValueBool)));

    const QelHalfFloat half = Convert<QelHalfFloat, double>(1.5, kQelValueNumber, kQelValueHalfFloat);
    EXPECT_EQ((Convert<double, QelHalfFloat>(half, kQelValueHalfFloat, kQelValueNumber)), 1.5);
    EXPECT_STREQ((Convert<QelString, float>(1.5f, kQelValueFloat, kQelValueString)).Buffer(), "1.500000");
    EXPECT_STREQ((Convert<QelString, QelHalfFloat>(half, kQelValueHalfFloat, kQelValueString)).Buffer(), "1.500000");
    const QelDouble2 fill = Convert<QelDouble2, int32_t>(7, kQelValueInteger, kQelValueVector2);
    EXPECT_EQ(fill.data[0], 7.0);
    EXPECT_EQ(fill.data[1], 7.0);
}

TEST(ValueConvert, VectorsTextBlobsAndTheOtherKinds)
{
    QelDouble4 four(9, 9, 9, 9);
    const QelDouble3 three(1, 2, 3);
    ASSERT_TRUE(QelConvertValue(&four, kQelValueVector4, &three, kQelValueVector));
    EXPECT_EQ(four, QelDouble4(1, 2, 3, 9));
    EXPECT_STREQ((Convert<QelString, QelDouble4>(QelDouble4(1, 2, 3, 4), kQelValueVector4, kQelValueString)).Buffer(),
                 "1.000000,2.000000,3.000000,4.000000");
    QelDouble4x4 matrix;
    for (int i = 0; i < 16; ++i) matrix.data[i] = i;
    EXPECT_STREQ((Convert<QelString, QelDouble4x4>(matrix, kQelValueMatrix, kQelValueString)).Buffer(),
                 "0.000000,1.000000,2.000000,3.000000");
    const QelBlob matrixBytes = Convert<QelBlob, QelDouble4x4>(matrix, kQelValueMatrix, kQelValueBlob);
    EXPECT_EQ(matrixBytes.GetSize(), 128);

    EXPECT_STREQ((Convert<QelString, bool>(true, kQelValueBool, kQelValueString)).Buffer(), "true");
    EXPECT_STREQ((Convert<QelString, bool>(false, kQelValueBool, kQelValueString)).Buffer(), "false");
    EXPECT_EQ((Convert<QelBlob, int32_t>(5, kQelValueInteger, kQelValueBlob)).GetSize(), 4);
    EXPECT_EQ((Convert<QelBlob, uint16_t>(5, kQelValueUShort, kQelValueBlob)).GetSize(), 2);

    const QelBlob shared(&three, 24);
    QelBlob target;
    ASSERT_TRUE(QelConvertValue(&target, kQelValueBlob, &shared, kQelValueBlob));
    EXPECT_EQ(target, shared);
    EXPECT_STREQ((Convert<QelString, QelBlob>(shared, kQelValueBlob, kQelValueString)).Buffer(), "<blob>");

    EXPECT_TRUE((Convert<bool, QelString>(QelString("true"), kQelValueString, kQelValueBool)));
    EXPECT_FALSE((Convert<bool, QelString>(QelString("TRUE"), kQelValueString, kQelValueBool)));
    EXPECT_FALSE((Convert<bool, QelString>(QelString("1"), kQelValueString, kQelValueBool)));
    EXPECT_EQ((Convert<int32_t, QelString>(QelString("123abc"), kQelValueString, kQelValueInteger)), 123);
    EXPECT_EQ((Convert<uint8_t, QelString>(QelString("300"), kQelValueString, kQelValueUByte)), 44);
    EXPECT_EQ((Convert<int32_t, QelString>(QelString("none"), kQelValueString, kQelValueInteger)), 0);
    EXPECT_EQ((Convert<QelBlob, QelString>(QelString("abc"), kQelValueString, kQelValueBlob)).GetSize(), 3);

    const QelTime second(46186158000LL);
    EXPECT_EQ((Convert<double, QelTime>(second, kQelValueTime, kQelValueNumber)), 1.0);
    EXPECT_FALSE((Convert<QelString, QelTime>(second, kQelValueTime, kQelValueString)).IsEmpty());

    const QelDistance foot(1.0f, "ft");
    EXPECT_EQ((Convert<double, QelDistance>(foot, kQelValueDistance, kQelValueNumber)), 1.0);
    EXPECT_STREQ((Convert<QelString, QelDistance>(foot, kQelValueDistance, kQelValueString)).Buffer(), "1.000000 ft");

    void* reference = &four;
    void* out = nullptr;
    EXPECT_FALSE(QelConvertValue(&out, kQelValueReference, &reference, kQelValueReference));
    EXPECT_EQ(out, nullptr);
}
