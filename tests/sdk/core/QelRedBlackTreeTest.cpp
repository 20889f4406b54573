#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelString.h"

#include "tests/sdk/core/QelContainerTestHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

class QelRedBlackTreeTest : public QelContainerHeapTest
{
};

template <typename Tree> typename Tree::Node* RootOf(const Tree& tree)
{
    auto* n = tree.First();
    while (n && n->parent) n = n->parent;
    return n;
}

// Walks a subtree checking links, order bounds and colours; returns its black height, counts nodes.
template <typename Tree>
int CheckSubtree(const typename Tree::Node* n, const typename Tree::Node* parent, int& nodes, int& height,
                 int depth, std::string& fault)
{
    if (!n) return 1;
    ++nodes;
    if (depth > height) height = depth;
    if (n->parent != parent) fault = "parent link broken";
    const uint32_t colour = n->colour & Tree::kColourMask;
    if (colour != Tree::kRed && colour != Tree::kBlack) fault = "colour bits hold neither red nor black";
    if (Tree::IsRed(n) && (Tree::IsRed(n->left) || Tree::IsRed(n->right))) fault = "red node with a red child";
    const int left = CheckSubtree<Tree>(n->left, n, nodes, height, depth + 1, fault);
    const int right = CheckSubtree<Tree>(n->right, n, nodes, height, depth + 1, fault);
    if (left != right) fault = "black heights differ";
    return left + (Tree::IsRed(n) ? 0 : 1);
}

// Every red-black rule plus strict in-order key order and the node count; empty string when sound.
template <typename Tree> std::string Check(const Tree& tree, int* heightOut = nullptr)
{
    std::string fault;
    const auto* root = RootOf(tree);
    if (root && Tree::IsRed(root)) fault = "red root";
    int nodes = 0;
    int height = 0;
    CheckSubtree<Tree>(root, nullptr, nodes, height, 1, fault);
    if (nodes != tree.GetCount()) fault = "count differs from the nodes linked";
    int walked = 0;
    for (auto* n = tree.First(); n; n = Tree::Next(n)) {
        auto* next = Tree::Next(n);
        if (next && !(n->key < next->key)) fault = "in-order keys not increasing";
        ++walked;
    }
    if (walked != nodes) fault = "iteration does not visit every node";
    if (heightOut) *heightOut = height;
    return fault;
}

template <typename Tree> std::vector<int> InOrder(const Tree& tree)
{
    std::vector<int> keys;
    for (auto* n = tree.First(); n; n = Tree::Next(n)) keys.push_back(n->key);
    return keys;
}

// A key that counts its live copies, so payload destruction is visible.
struct Tracked {
    static inline int live = 0;
    int v;
    Tracked(int x) : v(x) { ++live; }
    Tracked(const Tracked& o) : v(o.v) { ++live; }
    ~Tracked() { --live; }
    bool operator<(const Tracked& o) const { return v < o.v; }
};

using IntMap = QelRedBlackTree<int, int>;
using IntSet = QelRedBlackTree<int>;

// An order that also answers three ways, counting how often each form is asked.
struct CountingOrder {
    static inline int lessCalls = 0;
    static inline int compareCalls = 0;
    bool operator()(int a, int b) const
    {
        ++lessCalls;
        return a < b;
    }
    int Compare(int a, int b) const
    {
        ++compareCalls;
        return (a > b) - (a < b);
    }
};

template <typename Node> int DepthOf(const Node* n)
{
    int depth = 0;
    for (; n && n->parent; n = n->parent) ++depth;
    return depth;
}

} // namespace

TEST_F(QelRedBlackTreeTest, NodeSizesFollowThePayload)
{
    EXPECT_EQ((QelRedBlackTree<void*>().GetNodeSize()), 40u);
    EXPECT_EQ((QelRedBlackTree<int>().GetNodeSize()), 40u);
    EXPECT_EQ((QelRedBlackTree<void*, void*>().GetNodeSize()), 48u);
    EXPECT_EQ((QelRedBlackTree<QelString, void*>().GetNodeSize()), 48u);
    EXPECT_EQ(sizeof(QelRedBlackTree<int>), 24u); // three words when empty
}

TEST_F(QelRedBlackTreeTest, InsertIsFindOrInsert)
{
    IntMap tree;
    auto first = tree.Insert(7, 70);
    ASSERT_NE(first.node, nullptr);
    EXPECT_TRUE(first.inserted);
    auto again = tree.Insert(7, 99);
    EXPECT_EQ(again.node, first.node);
    EXPECT_FALSE(again.inserted);
    EXPECT_EQ(again.node->value, 70);
    EXPECT_EQ(tree.GetCount(), 1);
    EXPECT_EQ(tree.Find(7), first.node);
    EXPECT_EQ(tree.Find(8), nullptr);
    EXPECT_EQ(QelContainerTestHeap::live, 1); // one block per node, nothing else
    EXPECT_FALSE(IntMap::IsRed(first.node));
}

TEST_F(QelRedBlackTreeTest, LowerBoundIsTheFirstKeyNotBelow)
{
    IntSet tree;
    EXPECT_EQ(tree.LowerBound(1), nullptr);
    for (int k : {30, 10, 20, 50, 40}) tree.Insert(k);
    const struct {
        int key;
        int found; // -1: none
    } rows[] = {{5, 10}, {10, 10}, {11, 20}, {39, 40}, {50, 50}, {51, -1}};
    for (const auto& row : rows) {
        const auto* n = tree.LowerBound(row.key);
        EXPECT_EQ(n ? n->key : -1, row.found) << row.key;
    }
}

// A lookup by part of the key (here a text looked up in a set of strings, by its bytes) reaches the
// same node as a lookup by a whole key, and nothing for a text the set lacks.
TEST_F(QelRedBlackTreeTest, FindByPartOfTheKeyMatchesFind)
{
    struct TextLess {
        bool operator()(const std::string& a, const std::string& b) const { return a < b; }
    };
    QelRedBlackTree<std::string, void, TextLess> tree;
    const char* const kept[] = {"Node", "Mesh", "Camera", "Light", "Texture", "Scene", "Material", "Null", "Nodes"};
    for (const char* text : kept) tree.Insert(std::string(text));
    const char* const sought[] = {"Node", "Mesh", "Camera", "Light", "Texture", "Scene", "Material", "Null",
                                  "Nodes", "", "A", "Nod", "Node ", "Zzz", "Mat", "Textures"};
    for (const char* text : sought) {
        const auto* byPart = tree.FindBy([text](const std::string& key) { return key.compare(text); });
        EXPECT_EQ(byPart, tree.Find(std::string(text))) << '"' << text << '"';
    }
    for (const char* text : kept)
        EXPECT_NE(tree.FindBy([text](const std::string& key) { return key.compare(text); }), nullptr) << text;
}

TEST_F(QelRedBlackTreeTest, AscendingInsertStaysBalanced)
{
    IntSet tree;
    for (int k = 1; k <= 1000; ++k) ASSERT_TRUE(tree.Insert(k).inserted);
    int height = 0;
    EXPECT_EQ(Check(tree, &height), "");
    EXPECT_LE(height, 2 * std::log2(1001.0));
    std::vector<int> expected(1000);
    for (int k = 0; k < 1000; ++k) expected[k] = k + 1;
    EXPECT_EQ(InOrder(tree), expected);
}

TEST_F(QelRedBlackTreeTest, RemovingRootOfThreePromotesSuccessor)
{
    IntSet tree;
    for (int k : {2, 1, 3}) tree.Insert(k);
    ASSERT_EQ(RootOf(tree)->key, 2);
    auto* successor = tree.Find(3);
    EXPECT_TRUE(tree.RemoveKey(2));
    EXPECT_EQ(RootOf(tree), successor);
    EXPECT_EQ(Check(tree), "");
    EXPECT_EQ(InOrder(tree), (std::vector<int>{1, 3}));
    EXPECT_FALSE(tree.RemoveKey(2));
    EXPECT_EQ(tree.GetCount(), 2);
}

// The successor node itself moves into the removed node's place: node addresses stay valid.
TEST_F(QelRedBlackTreeTest, TwoChildRemovalRelinksSuccessorWithRemovedColour)
{
    IntSet tree;
    std::vector<int> keys(40);
    for (int k = 0; k < 40; ++k) keys[k] = k * 10;
    std::shuffle(keys.begin(), keys.end(), std::mt19937(5));
    for (int k : keys) tree.Insert(k);
    // Find a node with two children whose successor is a red leaf, so no rebalancing disturbs the spot.
    IntSet::Node* target = nullptr;
    for (auto* n = tree.First(); n && !target; n = IntSet::Next(n)) {
        if (n->left && n->right) {
            auto* s = IntSet::Next(n);
            if (IntSet::IsRed(s) && !s->left && !s->right) target = n;
        }
    }
    ASSERT_NE(target, nullptr);
    auto* successor = IntSet::Next(target);
    auto* parent = target->parent;
    auto* left = target->left;
    const bool wasRed = IntSet::IsRed(target);
    const int key = target->key;
    const int successorKey = successor->key;

    EXPECT_TRUE(tree.RemoveKey(key));
    EXPECT_EQ(successor->key, successorKey);
    EXPECT_EQ(successor->parent, parent);
    if (parent) {
        EXPECT_TRUE(parent->left == successor || parent->right == successor);
    } else {
        EXPECT_EQ(RootOf(tree), successor);
    }
    EXPECT_EQ(successor->left, left);
    EXPECT_EQ(IntSet::IsRed(successor), wasRed);
    EXPECT_EQ(Check(tree), "");
}

TEST_F(QelRedBlackTreeTest, RemoveUnlinksWithoutFreeingOrUncounting)
{
    IntMap tree;
    for (int k = 0; k < 20; ++k) tree.Insert(k, k * 2);
    IntMap::Node* node = tree.Find(9);
    tree.Remove(node);
    EXPECT_EQ(tree.GetCount(), 20);
    EXPECT_EQ(tree.Find(9), nullptr);
    EXPECT_EQ(node->parent, nullptr);
    EXPECT_EQ(node->left, nullptr);
    EXPECT_EQ(node->right, nullptr);
    EXPECT_EQ(node->value, 18);
    EXPECT_EQ(QelContainerTestHeap::live, 20);
    std::vector<int> expected;
    for (int k = 0; k < 20; ++k)
        if (k != 9) expected.push_back(k);
    EXPECT_EQ(InOrder(tree), expected);
    QelDelete(node); // the caller owns an unlinked node
}

TEST_F(QelRedBlackTreeTest, ClearAndReuse)
{
    IntSet tree;
    tree.Clear();
    EXPECT_EQ(tree.GetCount(), 0);
    EXPECT_EQ(tree.First(), nullptr);
    for (int k = 0; k < 50; ++k) tree.Insert(k);
    tree.Clear();
    EXPECT_EQ(tree.GetCount(), 0);
    EXPECT_EQ(tree.First(), nullptr);
    EXPECT_EQ(QelContainerTestHeap::live, 0);
    auto* root = tree.Insert(5).node;
    EXPECT_FALSE(IntSet::IsRed(root));
    EXPECT_EQ(root->parent, nullptr);
}

TEST_F(QelRedBlackTreeTest, AddressKeysCompareUnsigned)
{
    QelRedBlackTree<void*> tree;
    void* high = reinterpret_cast<void*>(uintptr_t(1) << 63);
    for (uintptr_t a : {uintptr_t(0x1000), uintptr_t(1) << 63, uintptr_t(0x10)}) tree.Insert(reinterpret_cast<void*>(a));
    std::vector<void*> order;
    for (auto* n = tree.First(); n; n = tree.Next(n)) order.push_back(n->key);
    EXPECT_EQ(order, (std::vector<void*>{reinterpret_cast<void*>(0x10), reinterpret_cast<void*>(0x1000), high}));
}

TEST_F(QelRedBlackTreeTest, CustomOrderIsTheOnlyComparison)
{
    QelRedBlackTree<int, int, std::greater<int>> tree;
    for (int k : {3, 1, 2}) tree.Insert(k, k);
    std::vector<int> order;
    for (auto* n = tree.First(); n; n = tree.Next(n)) order.push_back(n->key);
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}

// A lookup with an order that answers three ways asks it once for each node it passes and never
// asks its less-than: finding a key costs its depth plus one comparison, not up to twice that.
TEST_F(QelRedBlackTreeTest, ThreeWayOrderIsAskedOncePerNodePassed)
{
    std::vector<int> ascending(300);
    for (int i = 0; i < 300; ++i) ascending[i] = 2 * i;
    std::vector<int> descending(ascending.rbegin(), ascending.rend());
    std::vector<int> shuffled = ascending;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    const struct {
        const char* name;
        const std::vector<int>& keys;
    } orders[] = {{"ascending", ascending}, {"descending", descending}, {"shuffled", shuffled}};
    for (const auto& order : orders) {
        QelRedBlackTree<int, int, CountingOrder> tree;
        for (int k : order.keys) ASSERT_TRUE(tree.Insert(k, k).inserted) << order.name;
        int height = 0;
        EXPECT_EQ(Check(tree, &height), "") << order.name;
        CountingOrder::lessCalls = 0;
        for (int k : order.keys) {
            CountingOrder::compareCalls = 0;
            const auto* found = tree.Find(k);
            ASSERT_NE(found, nullptr) << order.name << ' ' << k;
            EXPECT_EQ(CountingOrder::compareCalls, DepthOf(found) + 1) << order.name << " find " << k;
            CountingOrder::compareCalls = 0;
            const auto again = tree.Insert(k, -1);
            EXPECT_FALSE(again.inserted);
            EXPECT_EQ(again.node, found);
            EXPECT_EQ(again.node->value, k);
            EXPECT_EQ(CountingOrder::compareCalls, DepthOf(found) + 1) << order.name << " insert " << k;
            // An absent key ends below a leaf: at most one comparison a level.
            CountingOrder::compareCalls = 0;
            EXPECT_EQ(tree.Find(k + 1), nullptr);
            EXPECT_LE(CountingOrder::compareCalls, height) << order.name << " absent " << k + 1;
        }
        EXPECT_EQ(CountingOrder::lessCalls, 0) << order.name;
        EXPECT_EQ(tree.GetCount(), int(order.keys.size()));
    }
}

// String keys compared three ways keep byte order: the same order and the same finds as a set of
// standard strings, the empty text and texts that are prefixes of others included.
TEST_F(QelRedBlackTreeTest, StringKeysKeepByteOrder)
{
    const char* const texts[] = {"Node", "node", "",     "Nod",      "Node1", "Node10", "Node2",
                                 "a",    "B",    "\x7f", "\xc3\xa9", "Mesh",  "Me"};
    QelRedBlackTree<QelString, int> tree;
    std::set<std::string> model;
    for (const char* text : texts) {
        EXPECT_EQ(tree.Insert(QelString(text), 0).inserted, model.insert(text).second) << '"' << text << '"';
    }
    std::vector<std::string> order;
    for (auto* n = tree.First(); n; n = tree.Next(n)) order.emplace_back(n->key.Buffer());
    EXPECT_EQ(order, std::vector<std::string>(model.begin(), model.end()));
    const char* const sought[] = {"Node", "Nodes", "", "N", "node", "Node10", "Node11", "me", "Mesh", "\x7f"};
    for (const char* text : sought) {
        const auto* found = tree.Find(QelString(text));
        EXPECT_EQ(found != nullptr, model.count(text) == 1) << '"' << text << '"';
        if (found) EXPECT_STREQ(found->key.Buffer(), text);
    }
}

TEST_F(QelRedBlackTreeTest, PayloadsAreDestroyedWithTheirNodes)
{
    Tracked::live = 0;
    {
        QelRedBlackTree<Tracked, Tracked> tree;
        for (int k = 0; k < 30; ++k) tree.Insert(Tracked(k), Tracked(-k));
        EXPECT_EQ(Tracked::live, 60);
        EXPECT_FALSE(tree.Insert(Tracked(3), Tracked(0)).inserted);
        EXPECT_EQ(Tracked::live, 60);
        EXPECT_TRUE(tree.RemoveKey(Tracked(4)));
        EXPECT_EQ(Tracked::live, 58);
        tree.Clear();
        EXPECT_EQ(Tracked::live, 0);
        for (int k = 0; k < 5; ++k) tree.Insert(Tracked(k), Tracked(k));
    }
    EXPECT_EQ(Tracked::live, 0); // the destructor clears

    QelRedBlackTree<QelString, int> names;
    names.Insert(QelString("Mesh"), 1);
    names.Insert(QelString("Camera"), 2);
    names.Insert(QelString("Light"), 3);
    EXPECT_EQ(names.Find(QelString("Light"))->value, 3);
    EXPECT_STREQ(names.First()->key, "Camera");
    EXPECT_TRUE(names.RemoveKey(QelString("Mesh")));
    EXPECT_EQ(QelContainerTestHeap::live, 4); // two nodes, two name buffers
}

// A tree stored as another tree's value is cleared and freed with its outer node.
TEST_F(QelRedBlackTreeTest, NestedTreesAreClearedWithTheOuterNode)
{
    using Inner = QelRedBlackTree<int>;
    QelRedBlackTree<void*, Inner> outer;
    int anchors[3];
    for (int i = 0; i < 3; ++i) {
        auto result = outer.Insert(&anchors[i], Inner());
        ASSERT_TRUE(result.inserted);
        for (int k = 0; k < 10; ++k) result.node->value.Insert(k * (i + 1));
    }
    EXPECT_EQ(outer.GetNodeSize(), 64u); // 32-byte payload: address and a three-word tree
    EXPECT_EQ(QelContainerTestHeap::live, 33);
    EXPECT_TRUE(outer.RemoveKey(&anchors[1]));
    EXPECT_EQ(QelContainerTestHeap::live, 22);
    outer.Clear();
    EXPECT_EQ(QelContainerTestHeap::live, 0);
}

TEST_F(QelRedBlackTreeTest, FailedAllocationLeavesTreeUnchanged)
{
    IntMap tree;
    for (int k = 0; k < 8; ++k) tree.Insert(k, k);
    QelContainerTestHeap::failing = true;
    auto result = tree.Insert(100, 1);
    QelContainerTestHeap::failing = false;
    EXPECT_EQ(result.node, nullptr);
    EXPECT_FALSE(result.inserted);
    EXPECT_EQ(tree.GetCount(), 8);
    EXPECT_EQ(tree.Find(100), nullptr);
    EXPECT_EQ(Check(tree), "");
    EXPECT_TRUE(tree.Insert(100, 1).inserted);
}

// Seeded random insert/erase runs checked against std::set; node addresses must stay put and the
// spare bits of each colour word must survive every recolouring.
TEST_F(QelRedBlackTreeTest, RandomEditsKeepEveryInvariant)
{
    constexpr uint32_t kSpare = 0xA5A5A5A4u;
    for (uint32_t seed : {1u, 7u, 2024u, 99991u}) {
        std::mt19937 rng(seed);
        IntMap tree;
        std::set<int> model;
        const int range = seed % 2 ? 64 : 2000;
        for (int step = 0; step < 6000; ++step) {
            const int key = int(rng() % uint32_t(range));
            if (rng() % 5 < 3) {
                auto r = tree.Insert(key, key * 3);
                ASSERT_EQ(r.inserted, model.insert(key).second);
                if (r.inserted) r.node->colour |= kSpare;
            } else {
                ASSERT_EQ(tree.RemoveKey(key), model.erase(key) == 1);
            }
            if (step % 50 == 0 || range == 64) {
                const std::string fault = Check(tree);
                ASSERT_EQ(fault, "") << "seed " << seed << " step " << step;
            }
        }
        EXPECT_EQ(InOrder(tree), std::vector<int>(model.begin(), model.end()));
        for (int key : model) {
            auto* n = tree.Find(key);
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n->value, key * 3);
            EXPECT_EQ(n->colour & ~IntMap::kColourMask, kSpare) << "spare colour bits changed";
        }
        // Drain in random order down to empty.
        std::vector<int> keys(model.begin(), model.end());
        std::shuffle(keys.begin(), keys.end(), rng);
        for (size_t i = 0; i < keys.size(); ++i) {
            ASSERT_TRUE(tree.RemoveKey(keys[i]));
            if (i % 16 == 0) {
                ASSERT_EQ(Check(tree), "") << "seed " << seed << " drain " << i;
            }
        }
        EXPECT_EQ(tree.GetCount(), 0);
        EXPECT_EQ(tree.First(), nullptr);
    }
    EXPECT_EQ(QelContainerTestHeap::live, 0);
}
