// The reader's id table: the first value of a key stays, removed keys are gone and come back when
// added again, and every answer matches a plain map through growth and removals, for the ids files
// use (counting up, spread over the whole range, equal in their low bits) and for addresses.
#include "sdk/formats/native/QelNativeIdTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace {

// Checks every key ever used against the model.
template <typename Key> void ExpectSame(const QelNativeIdTable<Key, int>& table, const std::map<Key, int>& model,
                                        const std::vector<Key>& keys)
{
    ASSERT_EQ(table.GetCount(), int(model.size()));
    for (const Key& key : keys) {
        const auto* entry = table.Find(key);
        const auto it = model.find(key);
        ASSERT_EQ(entry != nullptr, it != model.end());
        if (entry) {
            EXPECT_EQ(entry->key, key);
            EXPECT_EQ(entry->value, it->second);
        }
    }
}

// Inserts every key, removes every third, inserts the removed ones again with new values, then
// removes all: after each step the table answers as the model does.
template <typename Key> void RunAgainstModel(const std::vector<Key>& keys)
{
    QelNativeIdTable<Key, int> table;
    std::map<Key, int> model;
    for (size_t i = 0; i < keys.size(); ++i) {
        const bool fresh = model.emplace(keys[i], int(i)).second;
        EXPECT_EQ(table.Insert(keys[i], int(i)), fresh);
    }
    ExpectSame(table, model, keys);
    for (size_t i = 0; i < keys.size(); i += 3) EXPECT_EQ(table.Remove(keys[i]), model.erase(keys[i]) == 1);
    ExpectSame(table, model, keys);
    for (size_t i = 0; i < keys.size(); i += 3) {
        const bool fresh = model.emplace(keys[i], -int(i)).second;
        EXPECT_EQ(table.Insert(keys[i], -int(i)), fresh);
    }
    ExpectSame(table, model, keys);
    for (const Key& key : keys) EXPECT_EQ(table.Remove(key), model.erase(key) == 1);
    ExpectSame(table, model, keys);
    table.Clear();
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.Find(keys.front()), nullptr);
}

} // namespace

TEST(QelNativeIdTable, TheFirstValueOfAKeyStaysAndARemovedKeyComesBack)
{
    QelNativeIdTable<int64_t, int> table;
    EXPECT_EQ(table.Find(5), nullptr);
    EXPECT_FALSE(table.Remove(5));
    EXPECT_TRUE(table.Insert(5, 1));
    EXPECT_FALSE(table.Insert(5, 2));
    ASSERT_NE(table.Find(5), nullptr);
    EXPECT_EQ(table.Find(5)->value, 1);
    EXPECT_TRUE(table.Remove(5));
    EXPECT_FALSE(table.Remove(5));
    EXPECT_EQ(table.Find(5), nullptr);
    EXPECT_TRUE(table.Insert(5, 3));
    EXPECT_EQ(table.Find(5)->value, 3);
    EXPECT_EQ(table.GetCount(), 1);
}

TEST(QelNativeIdTable, AnswersAsAPlainMapThroughGrowthAndRemovals)
{
    std::vector<int64_t> edges = {0, -1, 1, INT64_MIN, INT64_MAX, INT64_MIN + 1, INT64_MAX - 1};
    std::vector<int64_t> counting, spread, lowBitsEqual;
    uint64_t state = 88172645463325252ull;
    for (int i = 0; i < 3000; ++i) {
        counting.push_back(100 + 2 * int64_t(i));
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Every tenth repeats an earlier key.
        spread.push_back(i % 10 == 9 ? spread[size_t(i / 2)] : int64_t(state));
        lowBitsEqual.push_back(int64_t(uint64_t(i) << 40));
    }
    for (const auto* keys : {&edges, &counting, &spread, &lowBitsEqual}) {
        SCOPED_TRACE(keys->size());
        RunAgainstModel(*keys);
    }
    std::vector<int> blocks(2000);
    std::vector<const int*> addresses;
    for (const int& block : blocks) addresses.push_back(&block);
    RunAgainstModel(addresses);
}

TEST(QelNativeIdTable, ManyRemovalsAndInsertsKeepFindingEveryKey)
{
    // Markers of removed keys fill the table unless it is rebuilt: a lookup must still end.
    QelNativeIdTable<int64_t, int> table;
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 100; ++i) ASSERT_TRUE(table.Insert(round * 1000 + i, i));
        for (int i = 0; i < 100; ++i) ASSERT_TRUE(table.Remove(round * 1000 + i));
    }
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.Find(49000), nullptr);
    EXPECT_TRUE(table.Insert(49000, 7));
    EXPECT_EQ(table.Find(49000)->value, 7);
}
