#include "sdk/object/QelValueType.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/object/QelBlob.h"
#include "sdk/object/QelDateTime.h"
#include "sdk/object/QelDistance.h"
#include "sdk/object/QelHalfFloat.h"
#include "tests/sdk/core/QelContainerTestHeap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

class QelValueTypeTest : public QelContainerHeapTest
{
};

struct Expected {
    QelValueType type;
    const char* name;
    int size;
    int components;
};

constexpr Expected kTable[] = {
    {kQelValueUndefined, nullptr, 0, 0}, {kQelValueByte, "Byte", 1, 1},
    {kQelValueUByte, "UByte", 1, 1},     {kQelValueShort, "Short", 2, 1},
    {kQelValueUShort, "UShort", 2, 1},   {kQelValueUInteger, "UInteger", 4, 1},
    {kQelValueLongLong, "LongLong", 8, 1}, {kQelValueULongLong, "ULongLong", 8, 1},
    {kQelValueHalfFloat, "HalfFloat", 2, 1}, {kQelValueBool, "Bool", 1, 1},
    {kQelValueInteger, "Integer", 4, 1}, {kQelValueFloat, "Float", 4, 1},
    {kQelValueNumber, "Number", 8, 1},   {kQelValueVector2, "Vector2", 16, 2},
    {kQelValueVector, "Vector", 24, 3},  {kQelValueVector4, "Vector4", 32, 4},
    {kQelValueMatrix, "Matrix", 128, 16}, {kQelValueEnum, "Enum", 4, 1},
    {kQelValueString, "ZString", 8, 0},  {kQelValueTime, "Time", 8, 0},
    {kQelValueReference, "Reference", 8, 0}, {kQelValueBlob, "Blob", 24, 0},
    {kQelValueDistance, "Distance", 24, 0}, {kQelValueDateTime, "DateTime", 10, 0},
};

} // namespace

TEST_F(QelValueTypeTest, CodesSizesAndComponents)
{
    static_assert(sizeof(kTable) / sizeof(kTable[0]) == kQelValueTypeCount);
    for (int i = 0; i < kQelValueTypeCount; ++i) {
        const Expected& e = kTable[i];
        EXPECT_EQ(int(e.type), i);
        EXPECT_EQ(QelValueTypeSize(e.type), e.size) << i;
        EXPECT_EQ(QelValueTypeComponentCount(e.type), e.components) << i;
        if (e.name) {
            EXPECT_STREQ(QelValueTypeName(e.type), e.name) << i;
        } else {
            EXPECT_EQ(QelValueTypeName(e.type), nullptr);
        }
    }
    for (int bad : {-1, 24, 1000}) {
        const auto type = QelValueType(bad);
        EXPECT_EQ(QelValueTypeSize(type), 0);
        EXPECT_EQ(QelValueTypeComponentCount(type), 0);
        EXPECT_EQ(QelValueAllocate(type), nullptr);
        int dummy = 0;
        EXPECT_FALSE(QelValueFree(type, nullptr));
        EXPECT_FALSE(QelValueCompare(&dummy, &dummy, type));
    }
}

// Every storable code: a fresh value holds the default, two fresh values compare as the code's
// equality says, and release returns every block.
TEST_F(QelValueTypeTest, AllocateHoldsDefaultsAndFreeReleases)
{
    for (int i = 1; i < kQelValueTypeCount; ++i) {
        const auto type = QelValueType(i);
        void* a = QelValueAllocate(type);
        void* b = QelValueAllocate(type);
        ASSERT_NE(a, nullptr) << i;
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(QelValueCompare(a, b, type), type != kQelValueReference) << i;
        EXPECT_FALSE(QelValueCompare(a, nullptr, type)) << i;
        EXPECT_TRUE(QelValueFree(type, a)) << i;
        EXPECT_TRUE(QelValueFree(type, b)) << i;
        EXPECT_TRUE(QelValueFree(type, nullptr)) << i;
    }
    EXPECT_EQ(QelValueAllocate(kQelValueUndefined), nullptr);
    EXPECT_FALSE(QelValueFree(kQelValueUndefined, nullptr));

    // Defaults of the class-valued codes.
    auto* s = static_cast<QelString*>(QelValueAllocate(kQelValueString));
    EXPECT_TRUE(s->IsEmpty());
    *s = "owned text"; // released by QelValueFree
    EXPECT_TRUE(QelValueFree(kQelValueString, s));
    auto* m = static_cast<QelDouble4x4*>(QelValueAllocate(kQelValueMatrix));
    EXPECT_EQ(*m, QelDouble4x4());
    QelValueFree(kQelValueMatrix, m);
    auto* blob = static_cast<QelBlob*>(QelValueAllocate(kQelValueBlob));
    EXPECT_EQ(blob->GetSize(), 0);
    blob->Assign("abc", 3);
    EXPECT_TRUE(QelValueFree(kQelValueBlob, blob));
    auto* distance = static_cast<QelDistance*>(QelValueAllocate(kQelValueDistance));
    EXPECT_EQ(*distance, QelDistance(0.0f, "cm"));
    QelValueFree(kQelValueDistance, distance);
    auto* date = static_cast<QelDateTime*>(QelValueAllocate(kQelValueDateTime));
    EXPECT_FALSE(date->IsValid());
    QelValueFree(kQelValueDateTime, date);
}

TEST_F(QelValueTypeTest, FailedAllocationGivesNull)
{
    QelContainerTestHeap::failing = true;
    EXPECT_EQ(QelValueAllocate(kQelValueNumber), nullptr);
    EXPECT_EQ(QelValueAllocate(kQelValueString), nullptr);
    QelContainerTestHeap::failing = false;
}

TEST_F(QelValueTypeTest, CompareFollowsEachCodesEquality)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    {
        const double a = 1.5, b = 1.5, c = -0.0, z = 0.0;
        EXPECT_TRUE(QelValueCompare(&a, &b, kQelValueNumber));
        EXPECT_TRUE(QelValueCompare(&c, &z, kQelValueNumber)); // floating equality, not bits
        EXPECT_FALSE(QelValueCompare(&nan, &nan, kQelValueNumber));
    }
    {
        const float f = std::numeric_limits<float>::quiet_NaN();
        EXPECT_FALSE(QelValueCompare(&f, &f, kQelValueFloat));
    }
    {
        const QelDouble3 a(1, 2, 3), b(1, 2, 3), c(1, 2, 4), n(1, nan, 3);
        EXPECT_TRUE(QelValueCompare(&a, &b, kQelValueVector));
        EXPECT_FALSE(QelValueCompare(&a, &c, kQelValueVector));
        EXPECT_FALSE(QelValueCompare(&n, &n, kQelValueVector));
    }
    {
        QelDouble4x4 a, b;
        b[3][3] = 1.0;
        EXPECT_FALSE(QelValueCompare(&a, &b, kQelValueMatrix));
        a[3][3] = 1.0;
        EXPECT_TRUE(QelValueCompare(&a, &b, kQelValueMatrix));
    }
    {
        // Integer codes compare exactly their own width.
        const int64_t a = 0x1'0000'0001, b = 0x2'0000'0001;
        EXPECT_TRUE(QelValueCompare(&a, &b, kQelValueInteger));
        EXPECT_FALSE(QelValueCompare(&a, &b, kQelValueLongLong));
        EXPECT_TRUE(QelValueCompare(&a, &b, kQelValueByte));
        EXPECT_TRUE(QelValueCompare(&a, &b, kQelValueShort));
    }
    {
        const QelHalfFloat p(0.0f), m(-0.0f);
        EXPECT_FALSE(QelValueCompare(&p, &m, kQelValueHalfFloat)); // same 16 bits only
    }
    {
        const QelString a("text"), b("text"), c("Text");
        EXPECT_TRUE(QelValueCompare(&a, &b, kQelValueString));
        EXPECT_FALSE(QelValueCompare(&a, &c, kQelValueString));
    }
    {
        const QelTime a(10), b(10), c(11);
        EXPECT_TRUE(QelValueCompare(&a, &b, kQelValueTime));
        EXPECT_FALSE(QelValueCompare(&a, &c, kQelValueTime));
    }
    {
        // References never compare equal, not even with themselves.
        void* object = this;
        EXPECT_FALSE(QelValueCompare(&object, &object, kQelValueReference));
        EXPECT_FALSE(QelValueCompare(&object, &object, kQelValueUndefined));
    }
    {
        const QelBlob a("xyz", 3), b("xyz", 3), c("xyw", 3);
        EXPECT_TRUE(QelValueCompare(&a, &b, kQelValueBlob));
        EXPECT_FALSE(QelValueCompare(&a, &c, kQelValueBlob));
    }
    {
        const QelDistance a(2.0f, "m"), b(2.0f, "meters"), c(2.0f, "cm");
        EXPECT_TRUE(QelValueCompare(&a, &b, kQelValueDistance));
        EXPECT_FALSE(QelValueCompare(&a, &c, kQelValueDistance));
    }
    {
        const QelDateTime a(1, 2, 2020, 3, 4, 5, 6), b(1, 2, 2020, 3, 4, 5, 6), c(1, 2, 2020, 3, 4, 5, 7);
        EXPECT_TRUE(QelValueCompare(&a, &b, kQelValueDateTime));
        EXPECT_FALSE(QelValueCompare(&a, &c, kQelValueDateTime));
    }
}
