// The stream library's lists and blocks: walking, moving and finding nodes, and blocks that grow
// keeping their bytes or are replaced losing them.
#include "sdk/formats/cache/components/iff/KVIB/kvibList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const KvibList* list)
{
    std::vector<std::string> names;
    for (KvibNode* n = kvibFirstNode(list); n && n->succ; n = n->succ) names.push_back(n->name ? n->name : "");
    return names;
}

int NameStartsWithB(const KvibNode* node, void*) { return node->name && node->name[0] == 'b'; }

TEST(KvibList, NodesMoveFindAndFree)
{
    KvibList* list = kvibNewList();
    EXPECT_EQ(kvibFirstNode(list), nullptr);
    EXPECT_EQ(kvibLastNode(list), nullptr);
    EXPECT_TRUE(Names(list).empty());
    KvibNode* a = kvibNewNode("a", 1, sizeof(KvibNode));
    KvibNode* b1 = kvibNewNode("b1", 2, sizeof(KvibNode));
    KvibNode* b2 = kvibNewZeroedNode("b2", 3, 64);
    kvibAddTail(list, a);
    kvibAddTail(list, b1);
    kvibAddTail(list, b2);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b1", "b2"}));
    kvibAddHead(list, a); // already first
    kvibAddTail(list, b2); // already last
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b1", "b2"}));
    kvibAddHead(list, b2);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b2", "a", "b1"}));
    kvibInsertAfter(a, b2);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b2", "b1"}));
    EXPECT_EQ(kvibFindFirst(list, NameStartsWithB, nullptr), b2);
    EXPECT_EQ(kvibFindLast(list, NameStartsWithB, nullptr), b1);
    EXPECT_EQ(kvibFindFirstFromTail(list, NameStartsWithB, nullptr), b1);
    EXPECT_EQ(kvibFindLastFromTail(list, NameStartsWithB, nullptr), b2);
    EXPECT_EQ(kvibFindByValue(list, 2), b1);
    EXPECT_EQ(kvibFindByValueFromTail(list, 9), nullptr);

    // Appending moves every node; onto itself nothing happens.
    KvibList other;
    kvibInitList(&other);
    kvibAppendList(&other, list);
    kvibAppendList(&other, &other);
    EXPECT_TRUE(Names(list).empty());
    EXPECT_EQ(Names(&other), (std::vector<std::string>{"a", "b2", "b1"}));
    kvibFreeNode(b2);
    EXPECT_EQ(Names(&other), (std::vector<std::string>{"a", "b1"}));
    kvibFreeNodes(&other);
    EXPECT_EQ(kvibFirstNode(&other), nullptr);
    kvibFreeList(list);
}

TEST(KvibList, BlocksGrowKeepingOrReplacedLosingTheirBytes)
{
    KvibList blocks;
    kvibInitList(&blocks);
    EXPECT_EQ(kvibAllocBlock(0, &blocks), nullptr);
    char* block = static_cast<char*>(kvibAllocZeroedBlock(8, &blocks));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(kvibBlockCapacity(block), 8u);
    std::memcpy(block, "kept", 5);
    EXPECT_EQ(kvibGrowBlock(block, 4, &blocks), block); // big enough already
    block = static_cast<char*>(kvibGrowBlock(block, 4096, &blocks));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "kept");
    EXPECT_EQ(kvibBlockCapacity(block), 4096u);
    char* other = static_cast<char*>(kvibAllocBlock(16, &blocks));
    KvibNode* node = kvibAllocNodeBlock("named", 7, 48, &blocks);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->name, "named");
    EXPECT_EQ(node->value, 7);
    size_t overhead = 0;
    EXPECT_EQ(kvibBlockUsage(&blocks, &overhead), 4096u + 16u + 48u);
    EXPECT_EQ(overhead, 3 * sizeof(KvibNode));
    // Ensuring more room than there is gives a new block at the front.
    other = static_cast<char*>(kvibEnsureBlock(other, 1 << 16, &blocks));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(kvibBlockCapacity(other), size_t(1) << 16);
    EXPECT_EQ(kvibReallocBlock(other, 0, &blocks), nullptr);
    KvibList moved;
    kvibInitList(&moved);
    kvibMoveBlock(block, &moved);
    EXPECT_EQ(kvibBlockUsage(&blocks, nullptr), 48u);
    kvibClearNode(node);
    kvibFreeBlocks(&blocks);
    kvibFreeBlocks(&moved);
    EXPECT_EQ(kvibFirstNode(&blocks), nullptr);
    EXPECT_EQ(kvibFirstNode(&moved), nullptr);
}

} // namespace
