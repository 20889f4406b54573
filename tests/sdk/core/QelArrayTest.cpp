#include "sdk/core/QelArray.h"

#include "tests/sdk/core/QelContainerTestHeap.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

class QelArrayTest : public QelContainerHeapTest
{
};

std::vector<int> Items(const QelArray<int>& a)
{
    return std::vector<int>(a.GetArray(), a.GetArray() + a.GetCount());
}

struct Record {
    int id;
    double weight;
    bool operator==(const Record&) const = default;
};

struct Shape {
    static inline int destroyed = 0;
    virtual ~Shape() { ++destroyed; }
};
struct Circle : Shape {
    ~Circle() override { ++destroyed; }
};

} // namespace

TEST_F(QelArrayTest, GrowthSequences)
{
    struct Case {
        bool compact;
        std::vector<int> capacities;
    } const cases[] = {
        {false, {1, 2, 4, 4, 8, 8, 8, 8, 16}},
        {true, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        QelArray<int> a;
        EXPECT_EQ(a.GetCapacity(), 0);
        EXPECT_EQ(a.GetArray(), nullptr);
        for (size_t i = 0; i < c.capacities.size(); ++i) {
            EXPECT_EQ(a.InsertAt(a.GetCount(), int(i), c.compact), int(i));
            EXPECT_EQ(a.GetCapacity(), c.capacities[i]) << "compact " << c.compact << " item " << i;
        }
        // Storage is one block, whatever the growth path.
        EXPECT_EQ(QelContainerTestHeap::live, 1);
    }
}

TEST_F(QelArrayTest, NextCapacityNeverOverflows)
{
    struct Case {
        int capacity;
        bool compact;
        int next;
    } const cases[] = {
        {0, false, 1}, {1, false, 2}, {0, true, 1}, {2, true, 3},
        {INT_MAX / 2, false, INT_MAX - 1}, {INT_MAX / 2 + 1, false, INT_MAX},
        {INT_MAX - 1, false, INT_MAX}, {INT_MAX, false, 0}, {INT_MAX, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QelArrayNextCapacity(c.capacity, c.compact), c.next) << c.capacity << " compact " << c.compact;
}

TEST_F(QelArrayTest, InsertPositions)
{
    QelArray<int> a;
    for (int v : {10, 20, 30}) a.Add(v);
    EXPECT_EQ(a.InsertAt(10, 40), 3); // past the end appends
    EXPECT_EQ(a.InsertAt(0, 5), 0);
    EXPECT_EQ(a.InsertAt(2, 15), 2);
    EXPECT_EQ(Items(a), (std::vector<int>{5, 10, 15, 20, 30, 40}));
    const int capacity = a.GetCapacity();
    EXPECT_EQ(a.InsertAt(-1, 99), -1);
    EXPECT_EQ(a.InsertAt(INT_MIN, 99), -1);
    EXPECT_EQ(Items(a), (std::vector<int>{5, 10, 15, 20, 30, 40}));
    EXPECT_EQ(a.GetCapacity(), capacity);
}

// An item passed by reference to one of the array's own slots must be read before the slots
// shift or the storage moves (the test heap always moves and poisons the old block).
TEST_F(QelArrayTest, InsertingOwnItemSurvivesShiftAndMove)
{
    QelArray<Record> full;
    for (int i = 0; i < 4; ++i) full.Add(Record{i, i * 1.5});
    ASSERT_EQ(full.GetCount(), full.GetCapacity());
    EXPECT_EQ(full.InsertAt(0, full[3]), 0);
    EXPECT_EQ(full[0], (Record{3, 4.5}));
    EXPECT_EQ(full.Add(full[1]), 5);
    EXPECT_EQ(full[5], (Record{0, 0.0}));

    QelArray<int> roomy;
    for (int v : {1, 2, 3}) roomy.Add(v);
    ASSERT_LT(roomy.GetCount(), roomy.GetCapacity());
    EXPECT_EQ(roomy.InsertAt(0, roomy[1]), 0); // the slot read is one that moves
    EXPECT_EQ(Items(roomy), (std::vector<int>{2, 1, 2, 3}));
}

TEST_F(QelArrayTest, FailedGrowthLeavesArrayUnchanged)
{
    QelArray<int> a;
    for (int v : {1, 2}) a.Add(v);
    const int* storage = a.GetArray();
    QelContainerTestHeap::failing = true;
    EXPECT_EQ(a.Add(3), -1);
    EXPECT_EQ(a.InsertAt(0, 3, true), -1);
    EXPECT_FALSE(a.Resize(5));
    QelContainerTestHeap::failing = false;
    EXPECT_EQ(a.GetArray(), storage);
    EXPECT_EQ(a.GetCapacity(), 2);
    EXPECT_EQ(Items(a), (std::vector<int>{1, 2}));
    EXPECT_EQ(a.Add(3), 2);

    QelArray<int> empty;
    QelContainerTestHeap::failing = true;
    EXPECT_EQ(empty.Add(1), -1);
    QelContainerTestHeap::failing = false;
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(empty.GetCapacity(), 0);
    EXPECT_EQ(empty.GetArray(), nullptr);
}

TEST_F(QelArrayTest, RemoveKeepsStorage)
{
    QelArray<int> a;
    for (int v : {1, 2, 3, 4}) a.Add(v);
    a.RemoveAt(1);
    EXPECT_EQ(Items(a), (std::vector<int>{1, 3, 4}));
    a.RemoveAt(2);
    EXPECT_EQ(Items(a), (std::vector<int>{1, 3}));
    for (int bad : {-1, 2, INT_MAX}) a.RemoveAt(bad);
    EXPECT_EQ(Items(a), (std::vector<int>{1, 3}));
    EXPECT_EQ(a.RemoveLast(), 3);
    EXPECT_EQ(a.RemoveLast(), 1);
    EXPECT_EQ(a.RemoveLast(), 0); // empty: nothing taken, count stays 0
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetCapacity(), 4);
    EXPECT_NE(a.GetArray(), nullptr);
}

TEST_F(QelArrayTest, FindAndCheckedGetAt)
{
    QelArray<Record> a;
    for (int i = 0; i < 3; ++i) a.Add(Record{i % 2, 1.0});
    EXPECT_EQ(a.Find(Record{1, 1.0}), 1);
    EXPECT_EQ(a.Find(Record{0, 1.0}), 0);
    EXPECT_EQ(a.Find(Record{1, 2.0}), -1);
    EXPECT_EQ(a.GetAt(2), (Record{0, 1.0}));
    EXPECT_EQ(a.GetAt(3), (Record{0, 0.0}));
    EXPECT_EQ(a.GetAt(-1), (Record{0, 0.0}));
}

TEST_F(QelArrayTest, Resize)
{
    QelArray<int> a;
    for (int v : {1, 2, 3, 4}) a.Add(v);
    a.RemoveAt(3);
    a.RemoveAt(2); // count 2, capacity 4, slots 2 and 3 still hold 3 and 4

    EXPECT_FALSE(a.Resize(-1));
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_EQ(a.GetCapacity(), 4);

    EXPECT_TRUE(a.Resize(8));
    EXPECT_EQ(a.GetCapacity(), 8);
    EXPECT_EQ(Items(a), (std::vector<int>{1, 2, 0, 0, 0, 0, 0, 0}));

    // Shrinking drops items; growing again within the capacity keeps what the slots held.
    QelArray<int> b;
    for (int v : {1, 2, 3, 4}) b.Add(v);
    b.RemoveAt(3);
    EXPECT_TRUE(b.Resize(4));
    EXPECT_EQ(Items(b), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(b.Resize(2));
    EXPECT_EQ(b.GetCapacity(), 2);
    EXPECT_EQ(Items(b), (std::vector<int>{1, 2}));
    EXPECT_TRUE(b.Resize(2));

    EXPECT_TRUE(b.Resize(0));
    EXPECT_EQ(b.GetCount(), 0);
    EXPECT_EQ(b.GetCapacity(), 0);
    EXPECT_EQ(b.GetArray(), nullptr);
    EXPECT_EQ(b.Add(7), 0);
    EXPECT_EQ(b.GetCapacity(), 1);
}

TEST_F(QelArrayTest, ClearFreesStorageOnly)
{
    QelArray<int*> a;
    int local = 5;
    a.Add(&local);
    a.Clear();
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.GetArray(), nullptr);
    EXPECT_EQ(QelContainerTestHeap::live, 0);
    EXPECT_EQ(local, 5);
}

TEST_F(QelArrayTest, DestroyItemsAndClearRunsVirtualDestructors)
{
    Shape::destroyed = 0;
    QelArray<Shape*> a;
    a.Add(QelNew<Circle>());
    a.Add(nullptr);
    a.Add(QelNew<Shape>());
    EXPECT_EQ(QelContainerTestHeap::live, 3);
    a.DestroyItemsAndClear();
    EXPECT_EQ(Shape::destroyed, 3); // Circle runs both destructors, Shape one
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(QelContainerTestHeap::live, 0);
}

TEST_F(QelArrayTest, CopiesAreExactAndIndependent)
{
    QelArray<int> a;
    for (int v : {1, 2, 3}) a.Add(v);
    QelArray<int> copy(a);
    EXPECT_EQ(copy.GetCapacity(), 3);
    copy[0] = 9;
    EXPECT_EQ(Items(a), (std::vector<int>{1, 2, 3}));
    const QelArray<int>& self = copy;
    copy = self;
    EXPECT_EQ(Items(copy), (std::vector<int>{9, 2, 3}));

    QelArray<int> moved(static_cast<QelArray<int>&&>(copy));
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_EQ(copy.GetArray(), nullptr);
    EXPECT_EQ(Items(moved), (std::vector<int>{9, 2, 3}));

    QelContainerTestHeap::failing = true;
    QelArray<int> failed(a);
    QelContainerTestHeap::failing = false;
    EXPECT_EQ(failed.GetCount(), 0);
    EXPECT_EQ(failed.GetArray(), nullptr);
}
