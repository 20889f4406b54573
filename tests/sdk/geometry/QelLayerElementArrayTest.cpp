#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayerElementArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

void FillInts(QelLayerElementArray& array, int n, int base = 1)
{
    for (int i = 0; i < n; ++i) array.Add(base + i);
}

} // namespace

TEST(LayerElementArray, NewArrayIsEmptyAndReadsPastTheEndZeroFill)
{
    QelLayerElementArray array(kQelValueVector4);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetStatus(), kQelArraySuccess);
    EXPECT_EQ(array.GetStride(), 32);
    QelVector4 v(1, 2, 3, 4);
    EXPECT_FALSE(array.GetAt(0, &v, kQelValueUndefined));
    EXPECT_EQ(array.GetStatus(), kQelArrayInvalidCall);
    EXPECT_EQ(v.x, 0.0);
    EXPECT_EQ(v.w, 0.0);
    EXPECT_FALSE(array.IsLocked());
}

TEST(LayerElementArray, BlockGrowsInGroupsOfFourAndKeepsOrZeroesItems)
{
    QelLayerElementArray array(kQelValueInteger);
    array.Resize(0);
    EXPECT_EQ(array.GetStorage()->GetCapacity(), 1);
    EXPECT_EQ(array.GetCount(), 0);
    array.Clear();
    EXPECT_FALSE(array.GetStorage()->HasBlock());

    FillInts(array, 10);
    EXPECT_EQ(array.GetStorage()->GetCapacity(), 4); // appending doubles: 1 -> 2 -> 4 groups
    array.Clear();
    array.SetCount(10);
    EXPECT_EQ(array.GetStorage()->GetCapacity(), 3);
    for (int i = 0; i < 10; ++i) array.SetAt(i, 1 + i);
    array.SetCount(2);
    EXPECT_EQ(array.GetStorage()->GetCapacity(), 3);
    EXPECT_EQ(array.GetCount(), 2);
    array.SetCount(5);
    EXPECT_EQ(array.GetAt<int>(1), 2);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(array.GetAt<int>(i), 0) << i;

    // Resize sets the capacity exactly, shrinking too.
    array.Resize(9);
    EXPECT_EQ(array.GetStorage()->GetCapacity(), 3);
    array.Resize(1);
    EXPECT_EQ(array.GetStorage()->GetCapacity(), 1);
    EXPECT_EQ(array.GetAt<int>(0), 1);

    EXPECT_EQ(array.InsertAt(1, &(const int&)7, kQelValueInteger), 1); // at count: appends
    EXPECT_EQ(array.InsertAt(3, &(const int&)7, kQelValueInteger), -1);
    EXPECT_EQ(array.GetStatus(), kQelArrayInvalidCall);
    EXPECT_EQ(array.InsertAt(0, &(const int&)5, kQelValueInteger), 0);
    EXPECT_EQ(array.GetAt<int>(0), 5);
    EXPECT_EQ(array.GetAt<int>(2), 7);
    int removed = 0;
    array.RemoveAt(0, &removed, kQelValueInteger);
    EXPECT_EQ(removed, 5);
    EXPECT_EQ(array.GetCount(), 2);
    EXPECT_TRUE(array.Remove(&(const int&)7, kQelValueInteger));
    EXPECT_FALSE(array.Remove(&(const int&)7, kQelValueInteger));
    EXPECT_EQ(array.GetCount(), 1);
}

TEST(LayerElementArray, SizesFromOutsideAreCheckedBeforeAnyAllocation)
{
    QelLayerElementArray array(kQelValueVector4);
    array.SetCount(3);
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"negative SetCount", [&] { array.SetCount(-1); }},
        {"huge SetCount", [&] { array.SetCount(INT_MAX); }},
        {"negative Resize", [&] { array.Resize(-5); }},
        {"Resize past the byte limit", [&] { array.Resize(1 << 28); }},
        {"huge AddMultiple", [&] { array.AddMultiple(INT_MAX - 1); }},
    };
    for (const Case& c : cases) {
        c.call();
        EXPECT_EQ(array.GetStatus(), kQelArrayInvalidCall) << c.name;
        EXPECT_EQ(array.GetCount(), 3) << c.name;
    }
    int value = 1;
    array.SetAt(-1, &value, kQelValueUndefined);
    EXPECT_EQ(array.GetStatus(), kQelArrayInvalidCall);
    array.SetAt(3, &value, kQelValueUndefined);
    EXPECT_EQ(array.GetStatus(), kQelArrayInvalidCall);
    EXPECT_EQ(array.GetItemPointer(3, kQelValueUndefined), nullptr);
}

TEST(LayerElementArray, WritesRefuseAnotherTypeAndReadsConvertWithinTheCallersType)
{
    QelLayerElementArray ints(kQelValueInteger);
    FillInts(ints, 2);
    const QelDouble4 wide(5, 6, 7, 8);
    ints.SetAt(0, &wide, kQelValueVector4);
    EXPECT_EQ(ints.GetStatus(), kQelArrayTypeMismatch);
    EXPECT_EQ(ints.Add(&wide, kQelValueVector4), -1);
    EXPECT_EQ(ints.GetAt<int>(0), 1);
    const int nine = 9;
    ints.SetAt(0, &nine, kQelValueUndefined); // type 0 is any array's
    EXPECT_EQ(ints.GetStatus(), kQelArraySuccess);
    EXPECT_EQ(ints.GetAt<int>(0), 9);

    // A smaller reader gets a conversion, never the item's 32 bytes.
    QelLayerElementArray normals(kQelValueVector4);
    normals.Add(QelVector4(1.5, -2, 3, 1));
    struct {
        float value;
        unsigned char guard[28];
    } narrow;
    std::memset(&narrow, 0xAB, sizeof narrow);
    EXPECT_TRUE(normals.GetAt(0, &narrow.value, kQelValueFloat) == false); // no double4 -> float pair
    EXPECT_EQ(normals.GetStatus(), kQelArrayTypeMismatch);
    EXPECT_EQ(narrow.value, 0.0f);
    for (unsigned char b : narrow.guard) ASSERT_EQ(b, 0xAB);

    double x = 0;
    EXPECT_TRUE(normals.GetAt(0, &x, kQelValueNumber));
    EXPECT_EQ(x, 1.5);
    QelDouble3 three;
    EXPECT_TRUE(normals.GetAt(0, &three, kQelValueVector));
    EXPECT_EQ(three, QelDouble3(1.5, -2, 3));
    const QelVector2 uv = normals.GetAt<QelVector2>(0); // double4 -> double2 has no conversion
    EXPECT_EQ(normals.GetStatus(), kQelArrayTypeMismatch);
    EXPECT_EQ(uv.x, 0.0);

    QelLayerElementArray refs(kQelValueReference);
    refs.Add<void*>(&x);
    double fromRef = 4;
    EXPECT_FALSE(refs.GetAt(0, &fromRef, kQelValueNumber));
    EXPECT_EQ(fromRef, 0.0);
    EXPECT_EQ(refs.GetAt<void*>(0), &x);
    // Finding a value of another type converts the value, not the items.
    EXPECT_EQ(ints.Find(&(const double&)2.0, kQelValueNumber), 1);
}

TEST(LayerElementArray, FindComparesBytes)
{
    QelLayerElementArray array(kQelValueNumber);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    array.Add(0.0);
    array.Add(-0.0);
    array.Add(nan);
    array.Add(0.0);
    EXPECT_EQ(array.Find(-0.0), 1);
    EXPECT_EQ(array.Find(nan), 2);
    EXPECT_EQ(array.FindAfter(0, &(const double&)0.0, kQelValueUndefined), 3);
    EXPECT_EQ(array.FindAfter(3, &(const double&)0.0, kQelValueUndefined), -1);
    EXPECT_EQ(array.FindAfter(-2, &(const double&)0.0, kQelValueUndefined), -1);
    EXPECT_EQ(array.FindBefore(3, &(const double&)0.0, kQelValueUndefined), 0);
    EXPECT_EQ(array.FindBefore(0, &(const double&)0.0, kQelValueUndefined), -1);
    EXPECT_EQ(array.FindBefore(4, &(const double&)0.0, kQelValueUndefined), -1);
}

// What each operation answers while another lock is outstanding.
TEST(LayerElementArray, LockAndStatusTable)
{
    enum Held { kNone, kBulkRead, kBulkReadWrite, kBulkWrite };
    struct Case {
        Held held;
        const char* name;
        std::function<long(QelLayerElementArray&)> call;
        long result;
        int status;
    };
    const auto count = [](QelLayerElementArray& a) -> long { return a.GetCount(); };
    const auto add = [](QelLayerElementArray& a) -> long { return a.Add(&(const int&)5, kQelValueInteger); };
    const auto lock = [](int flags) {
        return [flags](QelLayerElementArray& a) -> long { return a.GetLocked(flags, kQelValueInteger) != nullptr; };
    };
    const auto setFirst = [](QelLayerElementArray& a) -> long {
        a.SetAt(0, &(const int&)5, kQelValueInteger);
        return 0;
    };
    const Case cases[] = {
        {kNone, "count", count, 3, kQelArraySuccess},
        {kBulkRead, "count", count, 3, kQelArraySuccess},
        {kBulkRead, "add", add, -1, kQelArrayWriteRefused},
        {kBulkRead, "set", setFirst, 0, kQelArrayWriteRefused},
        {kBulkRead, "second read lock", lock(1), 1, kQelArraySuccess},
        {kBulkRead, "write lock", lock(2), 0, kQelArrayLockRefused},
        {kBulkReadWrite, "count", count, -1, kQelArrayReadRefused},
        {kBulkReadWrite, "add", add, -1, kQelArrayBulkLockOutstanding},
        {kBulkReadWrite, "read lock", lock(1), 0, kQelArrayLockRefused},
        {kBulkWrite, "count", count, -1, kQelArrayReadRefused},
        {kBulkWrite, "set is written but flagged", setFirst, 0, kQelArrayBulkLockOutstanding},
    };
    for (const Case& c : cases) {
        QelLayerElementArray array(kQelValueInteger);
        FillInts(array, 3);
        void* held = nullptr;
        if (c.held == kBulkRead) held = array.GetLocked(kQelArrayLockRead, kQelValueInteger);
        if (c.held == kBulkReadWrite) held = array.GetLocked(kQelArrayLockReadWrite, kQelValueInteger);
        if (c.held == kBulkWrite) held = array.GetLocked(kQelArrayLockWrite, kQelValueInteger);
        ASSERT_EQ(held != nullptr, c.held != kNone) << c.name;
        EXPECT_EQ(c.call(array), c.result) << c.held << " " << c.name;
        EXPECT_EQ(array.GetStatus(), c.status) << c.held << " " << c.name;
        EXPECT_EQ(array.IsLocked(), c.held != kNone);
        array.Release(&held, kQelValueInteger);
        EXPECT_EQ(held, nullptr);
        if (c.held == kBulkRead && std::string(c.name) == "second read lock") {
            EXPECT_TRUE(array.IsLocked()); // one read lock remains
            void* again = array.GetStorage()->GetItems();
            array.Release(&again, kQelValueInteger);
        }
        EXPECT_FALSE(array.IsLocked()) << c.held << " " << c.name;
        EXPECT_EQ(array.GetCount(), 3) << c.name;
    }
}

TEST(LayerElementArray, BulkLockInTheOwnTypeHandsOutTheStorage)
{
    QelLayerElementArray array(kQelValueInteger);
    FillInts(array, 6);
    int* items = array.GetLocked<int>(kQelArrayLockReadWrite);
    ASSERT_EQ(static_cast<void*>(items), array.GetStorage()->GetItems());
    items[2] = 42;
    array.Release(&items);
    EXPECT_EQ(array.GetAt<int>(2), 42);

    // Write-only hands out zeroed items, count kept.
    items = array.GetLocked<int>(kQelArrayLockWrite);
    ASSERT_NE(items, nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(items[i], 0);
    array.Release(&items);
    EXPECT_EQ(array.GetCount(), 6);

    // A reference array hands out its items for type 0 as well.
    QelLayerElementArray refs(kQelValueReference);
    refs.Add<void*>(&array);
    void* raw = refs.GetLocked(kQelArrayLockRead, kQelValueUndefined);
    EXPECT_EQ(raw, refs.GetStorage()->GetItems());
    refs.Release(&raw, kQelValueUndefined);
    EXPECT_FALSE(refs.IsLocked());
}

TEST(LayerElementArray, ConvertedLockWritesBackAndChecksThePointer)
{
    QelLayerElementArray array(kQelValueNumber);
    array.Add(1.25);
    array.Add(-3.5);
    float* copy = static_cast<float*>(array.GetLocked(kQelArrayLockReadWrite, kQelValueFloat));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(array.GetStride(), 4);
    EXPECT_EQ(copy[0], 1.25f);
    EXPECT_EQ(copy[1], -3.5f);
    copy[1] = 8.5f;

    // Another pointer is refused and changes nothing.
    float other = 0;
    void* stranger = &other;
    array.Release(&stranger, kQelValueFloat);
    EXPECT_EQ(array.GetStatus(), kQelArrayUnknownPointer);
    EXPECT_NE(stranger, nullptr);

    // The copy is read back as floats even when released with another type.
    void* handed = copy;
    array.Release(&handed, kQelValueNumber);
    EXPECT_EQ(handed, nullptr);
    EXPECT_EQ(array.GetStride(), 8);
    EXPECT_EQ(array.GetAt<double>(1), 8.5);
    EXPECT_EQ(array.GetAt<double>(0), 1.25);

    // A read-only copy is dropped without writing back.
    float* readOnly = static_cast<float*>(array.GetLocked(kQelArrayLockRead, kQelValueFloat));
    ASSERT_NE(readOnly, nullptr);
    readOnly[0] = 100.0f;
    array.Release(reinterpret_cast<void**>(&readOnly), kQelValueFloat);
    EXPECT_EQ(array.GetAt<double>(0), 1.25);
    EXPECT_FALSE(array.IsLocked());

    // No conversion: null and the lock undone.
    EXPECT_EQ(array.GetLocked(kQelArrayLockReadWrite, kQelValueReference), nullptr);
    EXPECT_FALSE(array.IsLocked());
    array.Add(2.0);
    EXPECT_EQ(array.GetStatus(), kQelArraySuccess);
}

TEST(LayerElementArray, CopyAndEquality)
{
    QelLayerElementArray a(kQelValueVector2);
    QelLayerElementArray b(kQelValueVector2);
    EXPECT_TRUE(a == b); // neither has a block
    a.Add(QelVector2(1, 2));
    a.Add(QelVector2(3, 4));
    EXPECT_FALSE(a == b);
    b.CopyFrom<QelVector2>(a);
    EXPECT_EQ(b.GetStatus(), kQelArraySuccess);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(b.IsLocked());
    b.SetAt(1, QelVector2(3, 5));
    EXPECT_FALSE(a == b);
    b.CopyFrom<QelVector2>(b); // onto itself: nothing
    EXPECT_EQ(b.GetAt<QelVector2>(1).y, 5.0);

    QelLayerElementArray empty(kQelValueVector2);
    empty.Resize(0);
    QelLayerElementArray other(kQelValueVector2);
    EXPECT_FALSE(empty == other); // a block never equals no block
}

TEST(LayerElementArray, WritePointerOnlyDuringAWrite)
{
    QelLayerElementArray array(kQelValueInteger);
    FillInts(array, 2);
    void* pointer = &array;
    array.GetWritePointer(0, &pointer, kQelValueInteger);
    EXPECT_EQ(pointer, nullptr);
    EXPECT_EQ(array.GetStatus(), kQelArrayWriteRefused);
    ASSERT_TRUE(array.WriteLock());
    array.GetWritePointer(1, &pointer, kQelValueInteger);
    ASSERT_NE(pointer, nullptr);
    *static_cast<int*>(pointer) = 11;
    array.GetWritePointer(2, &pointer, kQelValueInteger);
    EXPECT_EQ(pointer, nullptr);
    array.WriteUnlock();
    EXPECT_EQ(array.GetAt<int>(1), 11);
    EXPECT_NE(array.GetRawItems(), nullptr);
    EXPECT_TRUE(array.IsLocked()); // the raw pointer stays handed out
}
