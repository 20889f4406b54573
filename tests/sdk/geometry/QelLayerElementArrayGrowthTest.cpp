#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayerElementArray.h"

#include <gtest/gtest.h>

#include <set>

TEST(LayerElementArrayGrowth, GrowingOneItemAtATimeReallocatesRarelyAndKeepsCountsExact)
{
    QelLayerElementArray array(kQelValueInteger);
    std::set<int> capacities;
    for (int n = 1; n <= 5000; ++n) {
        array.SetCount(n);
        ASSERT_EQ(array.GetCount(), n);
        ASSERT_EQ(array.GetAt<int>(n - 1), 0) << n;
        array.SetAt<int>(n - 1, n);
        const int capacity = array.GetStorage()->GetCapacity();
        ASSERT_GE(4 * capacity, n);
        capacities.insert(capacity);
    }
    // Doubling from one group: a dozen sizes, not one per four items.
    EXPECT_LE(capacities.size(), 14u);
    for (int i = 0; i < 5000; i += 499) EXPECT_EQ(array.GetAt<int>(i), i + 1);

    // Items appended past a lowered count read zero again, whatever the block held there.
    array.SetCount(10);
    array.SetCount(20);
    for (int i = 10; i < 20; ++i) EXPECT_EQ(array.GetAt<int>(i), 0) << i;

    // Resize still sets the capacity exactly.
    array.Resize(20);
    EXPECT_EQ(array.GetStorage()->GetCapacity(), 5);
    EXPECT_EQ(array.GetAt<int>(9), 10);
}

TEST(LayerElementArrayGrowth, FreshBlocksHandOutZeroItems)
{
    // A write-only lock discards the items; the new block must read zero throughout.
    QelLayerElementArray array(kQelValueVector4);
    array.SetCount(1000);
    QelVector4* items = array.GetLocked<QelVector4>(kQelArrayLockReadWrite);
    ASSERT_NE(items, nullptr);
    for (int i = 0; i < 1000; ++i) items[i] = QelVector4(1, 2, 3, 4);
    array.Release(&items);
    items = array.GetLocked<QelVector4>(kQelArrayLockWrite);
    ASSERT_NE(items, nullptr);
    int nonzero = 0;
    for (int i = 0; i < 1000; ++i) nonzero += items[i].x != 0.0 || items[i].w != 0.0;
    array.Release(&items);
    EXPECT_EQ(nonzero, 0);
    EXPECT_EQ(array.GetCount(), 1000);

    array.Clear();
    array.Resize(7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(array.GetAt<QelVector4>(i).y, 0.0);
}

TEST(LayerElementArrayGrowth, SetIntAtWritesIntsOnlyIntoIntArrays)
{
    QelLayerElementArray ints(kQelValueInteger);
    ints.SetCount(2);
    const int value = 42;
    ints.SetIntAt(1, &value);
    EXPECT_EQ(ints.GetStatus(), kQelArraySuccess);
    EXPECT_EQ(ints.GetAt<int>(1), 42);
    ints.SetIntAt(2, &value);
    EXPECT_EQ(ints.GetStatus(), kQelArrayInvalidCall);

    QelLayerElementArray doubles(kQelValueNumber);
    doubles.SetCount(1);
    doubles.SetIntAt(0, &value);
    EXPECT_EQ(doubles.GetStatus(), kQelArrayTypeMismatch);
    EXPECT_EQ(doubles.GetAt<double>(0), 0.0);
}
