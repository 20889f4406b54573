#include "sdk/geometry/QelTypedArray.h"

#include "sdk/geometry/QelConversionTraits.h"
#include "sdk/geometry/QelPoint.h"
#include "tests/sdk/core/QelContainerTestHeap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Element traits that count their destroy calls, over 4-byte ints.
int gDestroyed = 0;
void CopyOne(void* d, const void* s)
{
    if (d) *static_cast<int32_t*>(d) = *static_cast<const int32_t*>(s);
}
void CopyMany(void* d, const void* s, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) static_cast<int32_t*>(d)[i] = static_cast<const int32_t*>(s)[i];
}
void DestroyOne(void*) { ++gDestroyed; }
void DestroyMany(void*, int32_t n) { gDestroyed += n; }
int32_t Distance(const void* e, const void* b)
{
    return int32_t(static_cast<const int32_t*>(e) - static_cast<const int32_t*>(b));
}
const QelElementTraits kCounted = {&CopyOne, &CopyMany, &DestroyOne, &DestroyMany, &Distance, 4};

int gConstructed = 0;
void ConstructSevens(void* first, int32_t n)
{
    gConstructed += n;
    for (int32_t i = 0; i < n; ++i) static_cast<int32_t*>(first)[i] = 7;
}

std::vector<int32_t> Values(const QelTypedArray& a)
{
    return std::vector<int32_t>(a.Items<int32_t>(), a.Items<int32_t>() + a.count);
}

class QelTypedArrayTest : public QelContainerHeapTest
{
protected:
    void SetUp() override
    {
        QelContainerHeapTest::SetUp();
        gDestroyed = gConstructed = 0;
        array.Init(&kCounted);
    }
    void TearDown() override
    {
        array.Free();
        QelContainerHeapTest::TearDown();
    }
    void Fill(std::initializer_list<int32_t> values)
    {
        for (int32_t v : values) ASSERT_NE(array.Append(&v), nullptr);
    }
    QelTypedArray array;
};

} // namespace

TEST_F(QelTypedArrayTest, SingleAppendsGrowBy8ThenDouble)
{
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 128; ++i) {
        ASSERT_NE(array.Append(&i), nullptr);
        if (capacities.empty() || capacities.back() != array.capacity) capacities.push_back(array.capacity);
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{8, 16, 24, 32, 64, 128}));
    for (int32_t i = 0; i < 128; ++i) EXPECT_EQ(array.Items<int32_t>()[i], i);
}

TEST_F(QelTypedArrayTest, BulkOperationsSizeTheBlockExactly)
{
    Fill({1, 2, 3});
    QelTypedArray other;
    other.Init(&kCounted);
    // Appending an empty array still reallocates to the current count.
    ASSERT_TRUE(array.AppendAll(other));
    EXPECT_EQ(array.capacity, 3);
    const int32_t more[] = {4, 5};
    for (int32_t v : more) other.Append(&v);
    ASSERT_TRUE(array.AppendAll(other));
    EXPECT_EQ(array.capacity, 5);
    EXPECT_EQ(Values(array), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    // Appending to itself doubles the content.
    ASSERT_TRUE(array.AppendAll(array));
    EXPECT_EQ(Values(array), (std::vector<int32_t>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
    ASSERT_TRUE(array.Reserve(40));
    EXPECT_EQ(array.capacity, 40);
    ASSERT_TRUE(array.Reserve(4));
    EXPECT_EQ(array.capacity, 40);
    other.Free();
}

TEST_F(QelTypedArrayTest, ResizeConstructsAndDestroysOnlyTheChangedTail)
{
    Fill({1, 2, 3, 4});
    ASSERT_TRUE(array.Resize(4, &ConstructSevens));
    EXPECT_EQ(gConstructed, 0);
    ASSERT_TRUE(array.Resize(6, &ConstructSevens));
    EXPECT_EQ(gConstructed, 2);
    EXPECT_EQ(Values(array), (std::vector<int32_t>{1, 2, 3, 4, 7, 7}));
    ASSERT_TRUE(array.Resize(2, nullptr));
    EXPECT_EQ(gDestroyed, 4);
    EXPECT_EQ(array.capacity, 8); // shrinking keeps the block
    const int32_t nine = 9;
    ASSERT_TRUE(array.ResizeFilled(4, &nine));
    EXPECT_EQ(Values(array), (std::vector<int32_t>{1, 2, 9, 9}));
    array.Clear();
    EXPECT_EQ(gDestroyed, 8);
    EXPECT_EQ(array.count, 0);
    EXPECT_NE(array.data, nullptr);
}

TEST_F(QelTypedArrayTest, InsertAndEraseMoveTheTail)
{
    Fill({1, 2, 3});
    const int32_t zero = 0;
    ASSERT_NE(array.InsertAt(array.Begin(), &zero), nullptr);
    ASSERT_NE(array.InsertAt(array.End(), &zero), nullptr);
    EXPECT_EQ(Values(array), (std::vector<int32_t>{0, 1, 2, 3, 0}));
    // A value that lives in the array itself is copied before the move.
    ASSERT_NE(array.InsertAt(array.At(1), array.At(3)), nullptr);
    EXPECT_EQ(Values(array), (std::vector<int32_t>{0, 3, 1, 2, 3, 0}));
    const int32_t five = 5;
    ASSERT_NE(array.InsertCopies(array.At(2), 2, &five), nullptr);
    EXPECT_EQ(Values(array), (std::vector<int32_t>{0, 3, 5, 5, 1, 2, 3, 0}));
    const int32_t range[] = {8, 9};
    ASSERT_NE(array.InsertRange(array.At(1), range, range + 2), nullptr);
    EXPECT_EQ(Values(array), (std::vector<int32_t>{0, 8, 9, 3, 5, 5, 1, 2, 3, 0}));
    EXPECT_EQ(array.EraseAt(array.At(0)), array.Begin());
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_NE(array.EraseRange(array.At(2), array.At(5)), nullptr);
    EXPECT_EQ(gDestroyed, 4);
    EXPECT_EQ(Values(array), (std::vector<int32_t>{8, 9, 1, 2, 3, 0}));
    array.PopBack();
    EXPECT_EQ(Values(array), (std::vector<int32_t>{8, 9, 1, 2, 3}));
    // Positions outside the array are refused.
    int32_t elsewhere = 0;
    EXPECT_EQ(array.EraseAt(&elsewhere), nullptr);
    EXPECT_EQ(array.InsertAt(&elsewhere, &zero), nullptr);
    EXPECT_EQ(array.EraseAt(array.End()), nullptr);
    EXPECT_EQ(array.At(5), nullptr);
    EXPECT_EQ(array.At(-1), nullptr);
}

TEST_F(QelTypedArrayTest, AssignCopyAndSwap)
{
    Fill({1, 2, 3});
    QelTypedArray copy;
    ASSERT_TRUE(copy.CopyConstruct(array));
    EXPECT_EQ(Values(copy), Values(array));
    ASSERT_TRUE(copy.Assign(copy));
    EXPECT_EQ(copy.count, 3);
    const int32_t range[] = {6, 7, 8, 9};
    ASSERT_TRUE(copy.AssignRange(range + 1, range + 4));
    EXPECT_EQ(Values(copy), (std::vector<int32_t>{7, 8, 9}));
    array.Swap(copy);
    EXPECT_EQ(Values(array), (std::vector<int32_t>{7, 8, 9}));
    EXPECT_EQ(Values(copy), (std::vector<int32_t>{1, 2, 3}));
    ASSERT_TRUE(copy.InitFilled(3, range, &kCounted)); // frees the old block first
    EXPECT_EQ(Values(copy), (std::vector<int32_t>{6, 6, 6}));
    EXPECT_FALSE(copy.InitFilled(0, range, &kCounted));
    copy.Free();
}

TEST_F(QelTypedArrayTest, FailedAllocationsLeaveTheArrayAsItWas)
{
    Fill({1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_EQ(array.capacity, 8);
    QelContainerTestHeap::failing = true;
    const int32_t nine = 9;
    EXPECT_EQ(array.Append(&nine), nullptr);
    EXPECT_EQ(array.InsertAt(array.Begin(), &nine), nullptr);
    EXPECT_FALSE(array.Resize(20, &ConstructSevens));
    EXPECT_FALSE(array.Reserve(100));
    EXPECT_FALSE(array.AppendAll(array));
    EXPECT_EQ(array.InsertCopies(array.Begin(), 3, &nine), nullptr);
    QelContainerTestHeap::failing = false;
    EXPECT_EQ(array.count, 8);
    EXPECT_EQ(array.capacity, 8);
    EXPECT_EQ(Values(array), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(gConstructed, 0);
}

TEST(QelTypedArrayTables, ReferenceAndPointTables)
{
    QelTypedArray refs;
    ASSERT_TRUE(refs.InitWithCount(3, &QelNullReferences, &QelReferenceTraits));
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(refs.ReferenceAt(i), nullptr);
    int anchor[4];
    ASSERT_TRUE(refs.AppendReference(&anchor[2]));
    EXPECT_EQ(refs.ReferenceAt(3), &anchor[2]);
    ASSERT_NE(refs.InsertReference(refs.Begin(), &anchor[1]), nullptr);
    EXPECT_EQ(refs.ReferenceAt(0), &anchor[1]);
    EXPECT_EQ(refs.ReferenceAt(4), &anchor[2]);
    EXPECT_EQ(QelReferenceTraits.distance(refs.At(3), refs.At(0)), 3);
    refs.Free();

    QelTypedArray points;
    points.Init(&QelPoint3dTraits);
    const QelPoint3d p{1, 2, 3};
    ASSERT_NE(points.Append(&p), nullptr);
    ASSERT_NE(points.Append(&p), nullptr);
    EXPECT_EQ(points.Items<QelPoint3d>()[1], p);
    EXPECT_EQ(QelPoint3dTraits.distance(points.At(1), points.At(0)), 1);
    points.Free();

    // A view only points at elements held elsewhere.
    QelTypedArrayView view;
    view.InitView(&p, 1);
    EXPECT_EQ(view.As<QelPoint3d>()->z, 3);
    EXPECT_EQ(view.count, 1);
}
