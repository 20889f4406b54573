#include "sdk/core/QelBinarySearch.h"
#include "sdk/core/QelIdMap.h"
#include "sdk/core/QelNameMap.h"

#include "tests/sdk/core/QelContainerTestHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

class QelSortedMapTest : public QelContainerHeapTest
{
};

void* V(uintptr_t n) { return reinterpret_cast<void*>(n); }

std::vector<uint64_t> Keys(QelIdMap& map)
{
    std::vector<uint64_t> keys;
    for (int i = 0; i < map.GetCount(); ++i) {
        uint64_t key = 0;
        map.GetAt(i, &key);
        keys.push_back(key);
    }
    return keys;
}

std::vector<std::string> Names(QelNameMap& map)
{
    std::vector<std::string> names;
    for (int i = 0; i < map.GetCount(); ++i) {
        const char* name = nullptr;
        map.GetAt(i, &name);
        names.emplace_back(name);
    }
    return names;
}

int CompareInt(const void* element, const void* key)
{
    const int a = *static_cast<const int*>(element);
    const int b = *static_cast<const int*>(key);
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

TEST(QelBinarySearch, PositionIsMatchOrInsertionPoint)
{
    const int sorted[] = {10, 20, 20, 30};
    struct Case {
        int count;
        int key;
        bool found;
        int position;
    } const cases[] = {
        {0, 10, false, 0}, {-3, 10, false, 0}, {4, 5, false, 0}, {4, 10, true, 0},
        {4, 25, false, 3}, {4, 30, true, 3},   {4, 99, false, 4}, {1, 20, false, 1},
    };
    for (const Case& c : cases) {
        int position = c.count;
        EXPECT_EQ(QelBinarySearch(&c.key, sorted, &position, sizeof(int), &CompareInt), c.found) << c.key;
        EXPECT_EQ(position, c.position) << c.key << " in " << c.count;
    }
    int position = 4;
    EXPECT_TRUE(QelBinarySearch(&sorted[1], sorted, &position, sizeof(int), &CompareInt));
    EXPECT_TRUE(position == 1 || position == 2);
}

TEST_F(QelSortedMapTest, IdMapGrowsByBlocks)
{
    struct Case {
        int blockSize;
        std::vector<int> capacities; // after each of the first adds
    } const cases[] = {
        {0, {1, 2, 3, 4}},
        {1, {1, 2, 3, 4}},
        {-5, {1, 2, 3, 4}},
        {20, std::vector<int>(20, 20)},
    };
    for (const Case& c : cases) {
        QelIdMap map(c.blockSize);
        EXPECT_EQ(map.GetCapacity(), 0);
        for (size_t i = 0; i < c.capacities.size(); ++i) {
            ASSERT_TRUE(map.Add(i, V(i + 1)));
            EXPECT_EQ(map.GetCapacity(), c.capacities[i]) << "block " << c.blockSize << " add " << i;
        }
    }
    QelIdMap map(20);
    std::vector<int> seen;
    for (int i = 0; i < 61; ++i) {
        map.Add(uint64_t(i), nullptr);
        if (seen.empty() || seen.back() != map.GetCapacity()) seen.push_back(map.GetCapacity());
    }
    EXPECT_EQ(seen, (std::vector<int>{20, 40, 60, 80}));
    EXPECT_EQ(QelContainerTestHeap::live, 1);
}

TEST_F(QelSortedMapTest, IdMapKeepsUnsignedKeyOrder)
{
    QelIdMap map;
    const uint64_t top = uint64_t(1) << 63;
    for (uint64_t key : {uint64_t(5), uint64_t(3), top, uint64_t(9), uint64_t(1)}) map.Add(key, V(key + 100));
    EXPECT_EQ(Keys(map), (std::vector<uint64_t>{1, 3, 5, 9, top}));

    int index = 7;
    EXPECT_EQ(map.Find(4, &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(map.Find(9, &index), V(109));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(map.Find(top), V(top + 100));
    EXPECT_FALSE(map.NeedsSort());

    uint64_t key = 42;
    EXPECT_EQ(map.GetAt(5, &key), nullptr);
    EXPECT_EQ(map.GetAt(-1, &key), nullptr);
    EXPECT_EQ(key, 42u);
    EXPECT_EQ(map.FindEntry(3)->value, V(103));
    EXPECT_EQ(map.FindEntry(4), nullptr);
    QelIdMap empty;
    EXPECT_EQ(empty.FindEntry(0), nullptr);
    EXPECT_EQ(empty.Find(0, &index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST_F(QelSortedMapTest, IdMapAppendFlagsSortAndLookupClearsIt)
{
    QelIdMap map;
    map.Add(5, V(1));
    EXPECT_TRUE(map.NeedsSort());
    map.Sort();
    EXPECT_FALSE(map.NeedsSort());
    map.Add(3, V(2)); // lands before an existing key: no flag
    EXPECT_FALSE(map.NeedsSort());
    map.Add(9, V(3));
    EXPECT_TRUE(map.NeedsSort());
    EXPECT_EQ(map.Find(9), V(3));
    EXPECT_FALSE(map.NeedsSort());
}

TEST_F(QelSortedMapTest, IdMapRemovals)
{
    QelIdMap map;
    map.Add(1, V(10));
    map.Add(2, nullptr);
    map.Add(3, V(7));
    map.Add(4, V(7));
    map.Add(5, V(10));
    map.Add(6, V(7));

    EXPECT_FALSE(map.Remove(2)); // present with a null value: kept
    EXPECT_FALSE(map.Remove(99));
    EXPECT_EQ(map.GetCount(), 6);
    EXPECT_TRUE(map.Remove(5));
    EXPECT_EQ(Keys(map), (std::vector<uint64_t>{1, 2, 3, 4, 6}));

    EXPECT_TRUE(map.RemoveValue(V(7))); // adjacent 3 and 4 and the last entry
    EXPECT_EQ(Keys(map), (std::vector<uint64_t>{1, 2}));
    EXPECT_FALSE(map.RemoveValue(V(7)));

    EXPECT_FALSE(map.RemoveAt(-1));
    EXPECT_FALSE(map.RemoveAt(2));
    EXPECT_TRUE(map.RemoveAt(0));
    EXPECT_EQ(Keys(map), (std::vector<uint64_t>{2}));
    const int capacity = map.GetCapacity();
    EXPECT_GT(capacity, 0); // removal keeps the storage

    EXPECT_FALSE(map.SetValue(7, V(1)));
    EXPECT_TRUE(map.SetValue(2, V(8)));
    EXPECT_EQ(map.Find(2), V(8));

    map.Clear();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.GetCapacity(), 0);
    EXPECT_EQ(map.GetBlockSize(), 20);
    EXPECT_EQ(QelContainerTestHeap::live, 0);
}

TEST_F(QelSortedMapTest, IdMapSwapKeysAndValues)
{
    QelIdMap map;
    map.Add(1, V(30));
    map.Add(2, V(10));
    map.Add(3, V(20));
    map.SwapKeysAndValues();
    EXPECT_EQ(Keys(map), (std::vector<uint64_t>{10, 20, 30}));
    EXPECT_EQ(map.Find(10), V(2));
    EXPECT_EQ(map.Find(30), V(1));
    EXPECT_FALSE(map.NeedsSort());
}

TEST_F(QelSortedMapTest, IdMapCopies)
{
    QelIdMap map(3);
    for (uint64_t k : {4, 1, 3, 2}) map.Add(k, V(k));
    QelIdMap copy(map);
    EXPECT_EQ(copy.GetCapacity(), 6);
    EXPECT_EQ(copy.GetBlockSize(), 3);
    EXPECT_EQ(Keys(copy), Keys(map));
    copy.Remove(1);
    EXPECT_EQ(map.Find(1), V(1));

    QelIdMap other(0);
    other.Add(9, V(9));
    other = map;
    EXPECT_EQ(Keys(other), (std::vector<uint64_t>{1, 2, 3, 4}));
    const QelIdMap& self = other;
    other = self;
    EXPECT_EQ(other.GetCount(), 4);

    QelContainerTestHeap::failing = true;
    QelIdMap failed(map);
    other = map;
    QelContainerTestHeap::failing = false;
    EXPECT_EQ(failed.GetCount(), 0);
    EXPECT_EQ(failed.GetCapacity(), 0);
    EXPECT_EQ(other.GetCount(), 0);
    EXPECT_TRUE(failed.Add(5, V(5)));
}

TEST_F(QelSortedMapTest, MapAddFailureKeepsMapValid)
{
    QelIdMap ids(1);
    QelNameMap names(1);
    ASSERT_TRUE(ids.Add(1, V(1)));
    ASSERT_TRUE(names.Add("a", V(1)));
    QelContainerTestHeap::failing = true;
    EXPECT_FALSE(ids.Add(2, V(2)));
    EXPECT_FALSE(names.Add("b", V(2)));
    QelContainerTestHeap::failing = false;
    EXPECT_EQ(ids.GetCount(), 1);
    EXPECT_EQ(ids.GetCapacity(), 1);
    EXPECT_EQ(names.GetCount(), 1);
    EXPECT_EQ(names.GetCapacity(), 1);
    EXPECT_TRUE(ids.Add(2, V(2)));
    EXPECT_TRUE(names.Add("b", V(2)));
    EXPECT_EQ(Names(names), (std::vector<std::string>{"a", "b"}));
}

// Random adds and removals against a multiset: duplicates, both ends and the middle.
TEST_F(QelSortedMapTest, IdMapMatchesMultisetUnderRandomEdits)
{
    std::mt19937 rng(1234);
    QelIdMap map(7);
    std::multiset<uint64_t> model;
    for (int step = 0; step < 4000; ++step) {
        const uint64_t key = rng() % 300 + ((rng() & 1) ? 0 : (uint64_t(1) << 63));
        if (rng() % 3) {
            map.Add(key, V(key | 1));
            model.insert(key);
        } else {
            EXPECT_EQ(map.Remove(key), model.count(key) > 0);
            if (auto it = model.find(key); it != model.end()) model.erase(it);
        }
    }
    EXPECT_EQ(Keys(map), std::vector<uint64_t>(model.begin(), model.end()));
}

TEST_F(QelSortedMapTest, NameMapCaseRules)
{
    QelNameMap loose(20);
    QelNameMap exact(20);
    exact.caseSensitive = true;
    for (const char* n : {"Mesh", "apple", "A_", "AB", "\xC3\xA9t\xC3\xA9", "Zed"}) {
        loose.Add(n, V(1));
        exact.Add(n, V(2));
    }
    // Letters fold to lower case, so '_' (0x5F) sorts before 'b'; byte-wise 'B' sorts before '_'.
    EXPECT_EQ(Names(loose), (std::vector<std::string>{"A_", "AB", "apple", "Mesh", "Zed", "\xC3\xA9t\xC3\xA9"}));
    EXPECT_EQ(Names(exact), (std::vector<std::string>{"AB", "A_", "Mesh", "Zed", "apple", "\xC3\xA9t\xC3\xA9"}));

    int index = 9;
    EXPECT_EQ(loose.Find("MESH", &index), V(1));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(exact.Find("MESH", &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(exact.Find("Mesh", &index), V(2));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(loose.FindEntry("zed")->value, V(1));
    EXPECT_EQ(exact.FindEntry("zed"), nullptr);
    EXPECT_EQ(loose.Find(nullptr, &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(loose.Add(nullptr, V(1)));
}

TEST_F(QelSortedMapTest, NameMapOwnsNameCopies)
{
    QelNameMap map(20);
    char name[] = "Camera";
    ASSERT_TRUE(map.Add(name, V(1)));
    name[0] = 'X';
    const char* stored = nullptr;
    EXPECT_EQ(map.GetAt(0, &stored), V(1));
    EXPECT_NE(stored, name);
    EXPECT_STREQ(stored, "Camera");
    EXPECT_EQ(QelContainerTestHeap::live, 2); // the entries and one name copy
    EXPECT_EQ(map.GetAt(1, &stored), nullptr);
}

TEST_F(QelSortedMapTest, NameMapRemovalsAndValueSlots)
{
    QelNameMap map(2);
    map.Add("b", V(2));
    map.Add("a", nullptr);
    map.Add("c", V(3));
    map.Add("b", V(4)); // duplicates are kept

    EXPECT_FALSE(map.Remove("a"));
    EXPECT_FALSE(map.Remove("zz"));
    EXPECT_EQ(map.GetCount(), 4);
    EXPECT_TRUE(map.Remove("B"));
    EXPECT_EQ(Names(map), (std::vector<std::string>{"a", "b", "c"}));

    map.ValueAt(0) = V(11);
    EXPECT_EQ(map.Find("a"), V(11));
    void*& scratch = map.ValueAt(3);
    EXPECT_EQ(scratch, nullptr);
    scratch = V(5); // goes nowhere that the map can see
    EXPECT_EQ(map.ValueAt(-1), nullptr);
    EXPECT_EQ(map.GetCount(), 3);

    EXPECT_FALSE(map.RemoveAt(3));
    EXPECT_FALSE(map.RemoveAt(-1));
    EXPECT_TRUE(map.RemoveAt(1));
    EXPECT_EQ(Names(map), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(QelContainerTestHeap::live, 3); // entries and two names

    map.caseSensitive = true;
    map.Clear();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.GetCapacity(), 0);
    EXPECT_TRUE(map.caseSensitive);
    EXPECT_EQ(QelContainerTestHeap::live, 0);
    map.Add("x", V(1));
    EXPECT_EQ(map.GetCapacity(), 2);
}
