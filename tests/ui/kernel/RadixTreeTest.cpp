#include "ui/kernel/RadixTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

using Vantorium::RadixNode;
using Vantorium::RadixTreeHead;

namespace {

// A record keyed by a stored value (a size), with a ring for the multi tree.
struct Record {
    Record* RingNext;
    Record* RingPrev;
    RadixNode Node;
    uint64_t Key;
};

Record* RecordOf(const RadixNode* n)
{
    return reinterpret_cast<Record*>(reinterpret_cast<uintptr_t>(n) - offsetof(Record, Node));
}

struct KeyTraits {
    static uint64_t Key(const RadixNode* n) { return RecordOf(n)->Key; }
    static RadixNode* RingNext(RadixNode* n) { return &RecordOf(n)->RingNext->Node; }
    static RadixNode* RingPrev(RadixNode* n) { return &RecordOf(n)->RingPrev->Node; }
    static void SetRingNext(RadixNode* n, RadixNode* v) { RecordOf(n)->RingNext = RecordOf(v); }
    static void SetRingPrev(RadixNode* n, RadixNode* v) { RecordOf(n)->RingPrev = RecordOf(v); }
};

using UniqueTree = Vantorium::RadixTree<KeyTraits, false>;
using MultiTree = Vantorium::RadixTree<KeyTraits, true>;

uint64_t KeyOr(const RadixNode* n, uint64_t none) { return n ? RecordOf(n)->Key : none; }

} // namespace

TEST(RadixTree, RemovingTheOnlyNodeEmptiesTheHead)
{
    RadixTreeHead head;
    Record r{nullptr, nullptr, {}, 42};
    UniqueTree::Insert(&head, &r.Node);
    EXPECT_TRUE(UniqueTree::IsLinked(&r.Node));
    EXPECT_EQ(UniqueTree::Find(&head, 42), &r.Node);
    UniqueTree::Remove(&head, &r.Node);
    EXPECT_TRUE(UniqueTree::IsEmpty(&head));
    EXPECT_FALSE(UniqueTree::IsLinked(&r.Node));
}

TEST(RadixTree, BoundsMatchAnOrderedSetThroughInsertsAndRemovals)
{
    std::mt19937_64 random(7);
    std::vector<Record> records(600);
    std::set<uint64_t> keys;
    RadixTreeHead head;
    for (Record& r : records) {
        do r.Key = random() >> (random() % 60);
        while (!keys.insert(r.Key).second);
        UniqueTree::Insert(&head, &r.Node);
    }
    auto checkBounds = [&] {
        for (int i = 0; i < 300; ++i) {
            const uint64_t probe = i % 3 == 0 ? *std::next(keys.begin(), long(random() % keys.size())) : random() >> (random() % 60);
            auto lower = keys.lower_bound(probe);
            EXPECT_EQ(KeyOr(UniqueTree::LowerBound(&head, probe), ~0ull), lower == keys.end() ? ~0ull : *lower);
            auto upper = keys.upper_bound(probe);
            const uint64_t expectUpper = upper == keys.begin() ? ~0ull : *std::prev(upper);
            EXPECT_EQ(KeyOr(UniqueTree::UpperBound(&head, probe), ~0ull), expectUpper);
        }
        EXPECT_EQ(KeyOr(UniqueTree::First(&head), 0), *keys.begin());
    };
    checkBounds();
    // Remove half, inner nodes included, and check again.
    for (size_t i = 0; i < records.size(); i += 2) {
        UniqueTree::Remove(&head, &records[i].Node);
        keys.erase(records[i].Key);
    }
    checkBounds();
    EXPECT_EQ(UniqueTree::LowerBound(&head, *keys.rbegin() + 1), nullptr);
    EXPECT_EQ(UniqueTree::UpperBound(&head, *keys.begin() - 1), nullptr);
    // A node's own key may lie anywhere in its subtree, so the visit is not in key order.
    std::set<uint64_t> visited;
    UniqueTree::Visit(&head, [&](RadixNode* n) { visited.insert(RecordOf(n)->Key); });
    EXPECT_EQ(visited, keys);
}

TEST(RadixTree, MultiTreeRingsKeepEqualKeysReachable)
{
    RadixTreeHead head;
    Record a{nullptr, nullptr, {}, 100}, b{nullptr, nullptr, {}, 100}, c{nullptr, nullptr, {}, 100};
    Record small{nullptr, nullptr, {}, 50}, big{nullptr, nullptr, {}, 300};
    for (Record* r : {&a, &small, &b, &big, &c}) MultiTree::Insert(&head, &r->Node);
    // Only the first of the ring is linked into the tree; the others hang in its ring.
    EXPECT_TRUE(MultiTree::IsLinked(&a.Node));
    EXPECT_FALSE(MultiTree::IsLinked(&b.Node));
    EXPECT_EQ(a.RingPrev, &c); // the newest member sits just before the tree node
    // Removing the tree node of a ring of three keeps the other two reachable by size.
    MultiTree::Remove(&head, &a.Node);
    RadixNode* found = MultiTree::LowerBound(&head, 60);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(RecordOf(found)->Key, 100u);
    EXPECT_TRUE(found == &b.Node || found == &c.Node);
    MultiTree::Remove(&head, found);
    RadixNode* last = MultiTree::LowerBound(&head, 100);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(RecordOf(last)->Key, 100u);
    MultiTree::Remove(&head, last);
    EXPECT_EQ(KeyOr(MultiTree::LowerBound(&head, 60), 0), 300u);
    EXPECT_EQ(KeyOr(MultiTree::UpperBound(&head, 299), 0), 50u);
    int count = 0;
    MultiTree::Visit(&head, [&](RadixNode*) { ++count; });
    EXPECT_EQ(count, 2);
}

TEST(RadixTree, ShiftedCursorWalksTheBitsBelowSharedTopBits)
{
    // Keys 128..255 share their top bits; the walk starts below the two leading bits.
    RadixTreeHead head;
    std::vector<Record> records;
    for (uint64_t k = 128; k < 256; k += 3) records.push_back({nullptr, nullptr, {}, k});
    for (Record& r : records) MultiTree::Insert(&head, &r.Node, 58);
    for (uint64_t probe = 128; probe < 256; ++probe) {
        const uint64_t expect = probe + (3 - (probe - 128) % 3) % 3;
        EXPECT_EQ(KeyOr(MultiTree::LowerBound(&head, probe, 58), 0), expect < 256 ? expect : 0);
    }
}
