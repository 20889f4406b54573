#include "sdk/geometry/QelOrderedTree.h"

#include "sdk/geometry/QelPoint.h"
#include "tests/sdk/core/QelContainerTestHeap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace {

uint64_t KeyOf(const QelOrderedTree& tree, const QelOrderedTreeNode* node)
{
    uint64_t key;
    std::memcpy(&key, tree.KeyOf(node), 8);
    return key;
}

int32_t IntValueOf(const QelOrderedTree& tree, const QelOrderedTreeNode* node)
{
    int32_t value;
    std::memcpy(&value, tree.ValueOf(node), 4);
    return value;
}

std::vector<uint64_t> Keys(const QelOrderedTree& tree)
{
    std::vector<uint64_t> keys;
    for (QelOrderedTreeNode* n = tree.Begin(); n != tree.End(); n = QelOrderedTree::Next(n)) keys.push_back(KeyOf(tree, n));
    return keys;
}

// Red-black shape: black root, no red node with a red child, equal black heights; parent links agree.
int BlackHeight(const QelOrderedTreeNode* node, const QelOrderedTreeNode* parent)
{
    if (!node) return 1;
    EXPECT_EQ(node->parent, parent);
    if (node->colour == 1) {
        EXPECT_TRUE(!node->left || node->left->colour == 0);
        EXPECT_TRUE(!node->right || node->right->colour == 0);
    }
    const int left = BlackHeight(node->left, node);
    const int right = BlackHeight(node->right, node);
    EXPECT_EQ(left, right);
    return left + (node->colour == 0 ? 1 : 0);
}

void CheckShape(const QelOrderedTree& tree)
{
    if (!tree.Root()) {
        EXPECT_EQ(tree.Begin(), tree.End());
        return;
    }
    EXPECT_EQ(tree.Root()->colour, 0);
    BlackHeight(tree.Root(), tree.End());
    const QelOrderedTreeNode* n = tree.Root();
    while (n->left) n = n->left;
    EXPECT_EQ(tree.Begin(), n);
    n = tree.Root();
    while (n->right) n = n->right;
    EXPECT_EQ(tree.header.right, n);
}

class QelOrderedTreeTest : public QelContainerHeapTest
{
protected:
    void SetUp() override
    {
        QelContainerHeapTest::SetUp();
        tree.Init(&QelReferenceToIntTraits);
    }
    void TearDown() override
    {
        tree.Destroy();
        QelContainerHeapTest::TearDown();
    }
    QelOrderedTreeNode* Put(uint64_t key, int32_t value) { return tree.Insert(&key, &value); }
    QelOrderedTree tree;
};

} // namespace

TEST_F(QelOrderedTreeTest, MatchesAStandardMapUnderRandomInsertAndErase)
{
    std::mt19937 random(11);
    std::map<uint64_t, int32_t> model;
    for (int step = 0; step < 3000; ++step) {
        const uint64_t key = random() % 500;
        if (random() % 3) {
            const int32_t value = int32_t(random());
            bool inserted = false;
            QelOrderedTreeNode* node = tree.Insert(&key, &value, &inserted);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(inserted, model.emplace(key, value).second);
            EXPECT_EQ(IntValueOf(tree, node), model[key]); // an existing key keeps its value
        } else {
            EXPECT_EQ(tree.EraseKey(&key), int32_t(model.erase(key)));
        }
        ASSERT_EQ(tree.count, int32_t(model.size()));
    }
    CheckShape(tree);
    std::vector<uint64_t> expected;
    for (const auto& [k, v] : model) expected.push_back(k);
    EXPECT_EQ(Keys(tree), expected);
    // Walking back from the header visits the same keys in reverse.
    std::vector<uint64_t> backwards;
    for (QelOrderedTreeNode* n = QelOrderedTree::Prev(tree.End()); n != tree.End() && backwards.size() <= expected.size();
         n = n == tree.Begin() ? tree.End() : QelOrderedTree::Prev(n))
        backwards.push_back(KeyOf(tree, n));
    EXPECT_EQ(backwards, std::vector<uint64_t>(expected.rbegin(), expected.rend()));
}

TEST_F(QelOrderedTreeTest, FindBoundsAndSubscript)
{
    for (uint64_t k : {10u, 20u, 30u}) Put(k, int32_t(k) * 2);
    const uint64_t missing = 25, twenty = 20, big = 99;
    EXPECT_EQ(tree.Find(&missing), tree.End());
    EXPECT_EQ(KeyOf(tree, tree.LowerBound(&missing)), 30u);
    EXPECT_EQ(KeyOf(tree, tree.LowerBound(&twenty)), 20u);
    EXPECT_EQ(KeyOf(tree, tree.UpperBound(&twenty)), 30u);
    EXPECT_EQ(tree.LowerBound(&big), tree.End());
    EXPECT_EQ(tree.CountKey(&twenty), 1);
    EXPECT_EQ(tree.CountKey(&missing), 0);
    // Subscript of a missing key inserts the init value 0.
    int32_t* slot = static_cast<int32_t*>(tree.Subscript(&missing));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, 0);
    *slot = 7;
    EXPECT_EQ(IntValueOf(tree, tree.Find(&missing)), 7);
    EXPECT_EQ(*static_cast<int32_t*>(tree.Subscript(&twenty)), 40);
    EXPECT_EQ(tree.count, 4);
    CheckShape(tree);
}

TEST_F(QelOrderedTreeTest, HintedAndMultiInsertion)
{
    // Ascending keys with the header as hint, descending with the leftmost as hint.
    for (uint64_t k = 100; k < 200; ++k) {
        const int32_t v = int32_t(k);
        ASSERT_NE(tree.InsertHint(tree.End(), &k, &v), nullptr);
    }
    for (uint64_t k = 99; k > 0; --k) ASSERT_NE(tree.InsertHint(tree.Begin(), &k, nullptr), nullptr);
    const uint64_t k150 = 150;
    EXPECT_EQ(tree.InsertHint(tree.Begin(), &k150, nullptr), tree.Find(&k150)); // equal key: the existing node
    EXPECT_EQ(tree.count, 199);
    CheckShape(tree);

    QelOrderedTree multi;
    multi.Init(&QelReferenceToIntTraits);
    for (int32_t v = 0; v < 3; ++v) multi.InsertMulti(&k150, &v);
    multi.InsertMultiHint(multi.End(), &k150, nullptr);
    EXPECT_EQ(multi.CountKey(&k150), 4);
    // Equal keys keep insertion order.
    std::vector<int32_t> values;
    for (QelOrderedTreeNode* n = multi.Begin(); n != multi.End(); n = QelOrderedTree::Next(n)) values.push_back(IntValueOf(multi, n));
    EXPECT_EQ(values, (std::vector<int32_t>{0, 1, 2, 0}));
    ASSERT_TRUE(tree.CopyFrom(multi));
    EXPECT_EQ(tree.count, 4);
    EXPECT_EQ(tree.EraseKey(&k150), 4);
    EXPECT_EQ(tree.count, 0);
    multi.Destroy();
}

TEST_F(QelOrderedTreeTest, ReleasedNodesAreReusedBeforeTheAllocator)
{
    for (uint64_t k = 0; k < 20; ++k) Put(k, 1);
    const int before = QelContainerTestHeap::allocations;
    tree.Clear();
    EXPECT_EQ(tree.count, 0);
    EXPECT_EQ(tree.FreeNodeCount(), 20);
    for (uint64_t k = 0; k < 20; ++k) Put(k + 100, 1);
    EXPECT_EQ(QelContainerTestHeap::allocations, before);
    EXPECT_EQ(tree.FreeNodeCount(), 0);
    // Erasing everything from the leftmost to the end takes the Clear path.
    tree.EraseRange(tree.Begin(), tree.End());
    EXPECT_EQ(tree.count, 0);
    EXPECT_EQ(tree.Begin(), tree.End());
    tree.FreeNodeList();
    EXPECT_EQ(tree.FreeNodeCount(), 0);
}

TEST_F(QelOrderedTreeTest, FailedNodeAllocationLeavesTheTreeUnchanged)
{
    Put(1, 1);
    QelContainerTestHeap::failing = true;
    const uint64_t two = 2;
    EXPECT_EQ(tree.Insert(&two, nullptr), nullptr);
    EXPECT_EQ(tree.Subscript(&two), nullptr);
    QelContainerTestHeap::failing = false;
    EXPECT_EQ(tree.count, 1);
    EXPECT_EQ(Keys(tree), (std::vector<uint64_t>{1}));
    CheckShape(tree);
}

TEST(QelOrderedTreeTables, PointSetOrdersByXThenY)
{
    QelOrderedTree set;
    set.Init(&QelPoint2dSetTraits);
    const QelPoint2d points[] = {{1, 3}, {0, 9}, {1, 2}, {1, 2}};
    for (const QelPoint2d& p : points) ASSERT_NE(set.Insert(&p, nullptr), nullptr);
    EXPECT_EQ(set.count, 3);
    std::vector<QelPoint2d> order;
    for (QelOrderedTreeNode* n = set.Begin(); n != set.End(); n = QelOrderedTree::Next(n)) {
        QelPoint2d p;
        std::memcpy(&p, set.KeyOf(n), sizeof(p));
        order.push_back(p);
    }
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], QelPoint2d(0, 9));
    EXPECT_EQ(order[1], QelPoint2d(1, 2));
    EXPECT_EQ(order[2], QelPoint2d(1, 3));
    set.Destroy();

    // Reference keys compare as unsigned numbers; byte and reference values start at zero.
    QelOrderedTree marks;
    marks.Init(&QelReferenceToByteTraits);
    const void* high = reinterpret_cast<void*>(uintptr_t(0xF000000000000000ull));
    const void* low = reinterpret_cast<void*>(uintptr_t(0x10));
    marks.Insert(&high, nullptr);
    marks.Insert(&low, nullptr);
    void* first;
    std::memcpy(&first, marks.KeyOf(marks.Begin()), 8);
    EXPECT_EQ(first, low);
    EXPECT_EQ(*static_cast<uint8_t*>(marks.ValueOf(marks.Begin())), 0);
    marks.Destroy();

    QelOrderedTree map;
    map.Init(&QelReferenceToReferenceTraits);
    EXPECT_EQ(*static_cast<void**>(map.Subscript(&high)), nullptr);
    map.Destroy();
}
