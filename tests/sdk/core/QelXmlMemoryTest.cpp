#include "sdk/core/QelXmlMemory.h"

#include "sdk/core/QelMemory.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/dict.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

int gAllocations = 0;
int gFrees = 0;
void* CountingMalloc(size_t n)
{
    ++gAllocations;
    return std::malloc(n);
}
void* CountingRealloc(void* p, size_t n)
{
    ++gAllocations;
    return std::realloc(p, n);
}
void CountingFree(void* p)
{
    if (p) ++gFrees;
    std::free(p);
}

} // namespace

TEST(QelXmlMemory, XmlAllocationsGoThroughTheHandlerTable)
{
    ASSERT_TRUE(QelInstallXmlMemoryHooks());
    QelSetMallocHandler(&CountingMalloc);
    QelSetReallocHandler(&CountingRealloc);
    QelSetFreeHandler(&CountingFree);
    gAllocations = gFrees = 0;

    const char text[] = "<root a=\"1\"><child>text</child></root>";
    xmlDocPtr doc = xmlReadMemory(text, int(std::strlen(text)), "mem.xml", nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    xmlChar* value = xmlGetProp(xmlDocGetRootElement(doc), reinterpret_cast<const xmlChar*>("a"));
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(value), "1");
    xmlFree(value);
    xmlFreeDoc(doc);
    EXPECT_GT(gAllocations, 0);
    EXPECT_GT(gFrees, 0);

    QelSetMallocHandler(&std::malloc);
    QelSetReallocHandler(&std::realloc);
    QelSetFreeHandler(&std::free);
}

namespace {

// Counts the handler table's blocks while a test runs, and puts the C library back after it.
class QelXmlArenaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QelInstallXmlMemoryHooks());
        QelSetMallocHandler(&CountingMalloc);
        QelSetReallocHandler(&CountingRealloc);
        QelSetFreeHandler(&CountingFree);
        gAllocations = gFrees = 0;
    }
    void TearDown() override
    {
        QelSetMallocHandler(&std::malloc);
        QelSetReallocHandler(&std::realloc);
        QelSetFreeHandler(&std::free);
    }
};

// Bytes 0, 1, 2, ... from the seed: a block that keeps them was neither moved wrongly nor overwritten.
void Fill(void* block, size_t size, unsigned seed)
{
    for (size_t i = 0; i < size; ++i) static_cast<unsigned char*>(block)[i] = static_cast<unsigned char>(seed + i);
}
bool Holds(const void* block, size_t size, unsigned seed)
{
    for (size_t i = 0; i < size; ++i)
        if (static_cast<const unsigned char*>(block)[i] != static_cast<unsigned char>(seed + i)) return false;
    return true;
}

} // namespace

TEST_F(QelXmlArenaTest, SmallBlocksComeFromChunksLargeOnesFromTheHeap)
{
    struct Case {
        size_t size;
        bool owned;
    };
    const Case cases[] = {
        {0, true}, {1, true}, {7, true}, {8, true}, {120, true}, {QelXmlArena::kLargeBlock - 1, true},
        {QelXmlArena::kLargeBlock, false}, {QelXmlArena::kLargeBlock * 16, false},
    };
    QelXmlArena arena;
    std::vector<void*> blocks;
    for (size_t i = 0; i < std::size(cases); ++i) {
        void* block = arena.Allocate(cases[i].size);
        ASSERT_NE(block, nullptr) << cases[i].size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u) << cases[i].size;
        EXPECT_EQ(arena.Owns(block), cases[i].owned) << cases[i].size;
        Fill(block, cases[i].size, unsigned(i));
        blocks.push_back(block);
    }
    // Blocks do not overlap; freeing an owned one gives nothing back and leaves the others whole.
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_TRUE(Holds(blocks[i], cases[i].size, unsigned(i))) << i;
    const int freesBefore = gFrees;
    arena.Free(blocks[4]);
    EXPECT_EQ(gFrees, freesBefore);
    arena.Free(blocks[7]);
    EXPECT_EQ(gFrees, freesBefore + 1);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(Holds(blocks[i], cases[i].size, unsigned(i))) << i;
    EXPECT_FALSE(arena.Owns(&freesBefore));
}

TEST_F(QelXmlArenaTest, GrowthKeepsTheBytes)
{
    struct Case {
        size_t from;
        size_t to;
        bool ownedAfter;
    };
    constexpr size_t kLarge = QelXmlArena::kLargeBlock;
    const Case cases[] = {
        {16, 8, true},                 // shrinks in place
        {16, 200, true},               // moves within the arena
        {100, kLarge + 100, false},    // leaves it for the heap
        {kLarge, kLarge * 4, false},   // grows on the heap
        {kLarge * 4, 64, false},       // a heap block stays one
    };
    QelXmlArena arena;
    for (const Case& c : cases) {
        void* block = arena.Allocate(c.from);
        ASSERT_NE(block, nullptr);
        Fill(block, c.from, 7);
        void* grown = arena.Reallocate(block, c.to);
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(arena.Owns(grown), c.ownedAfter) << c.from << " -> " << c.to;
        EXPECT_TRUE(Holds(grown, std::min(c.from, c.to), 7)) << c.from << " -> " << c.to;
        if (c.to > c.from) Fill(grown, c.to, 9);
    }
    void* fresh = arena.Reallocate(nullptr, 24);
    EXPECT_TRUE(arena.Owns(fresh));
}

TEST_F(QelXmlArenaTest, HeapBlocksStillHeldGoWithTheArena)
{
    const int allocationsBefore = gAllocations;
    {
        QelXmlArena arena;
        for (int i = 0; i < 3; ++i) ASSERT_NE(arena.Allocate(QelXmlArena::kLargeBlock), nullptr);
        void* freed = arena.Allocate(QelXmlArena::kLargeBlock);
        arena.Free(freed);
        for (int i = 0; i < 1000; ++i) ASSERT_NE(arena.Allocate(64), nullptr);
    }
    // Every block the arena took from the handler table, chunks and heap blocks, went back once.
    EXPECT_EQ(gFrees, gAllocations - allocationsBefore);
}

TEST_F(QelXmlArenaTest, LibxmlUsesTheCurrentArenaOnlyWithinItsScope)
{
    std::string text = "<root a=\"1\">";
    for (int i = 0; i < 200; ++i) text += "<child b=\"value " + std::to_string(i) + "\">text of a child</child>";
    text += "</root>";
    const auto parse = [&] { return xmlReadMemory(text.data(), int(text.size()), "mem.xml", nullptr, XML_PARSE_NONET); };
    // The same document on the heap, for the count of its blocks.
    int heapAllocations = gAllocations;
    xmlDocPtr onHeap = parse();
    ASSERT_NE(onHeap, nullptr);
    heapAllocations = gAllocations - heapAllocations;
    xmlFreeDoc(onHeap);

    xmlChar* before = xmlStrdup(reinterpret_cast<const xmlChar*>("made before"));
    ASSERT_NE(before, nullptr);
    QelXmlArena arena;
    xmlDocPtr doc = nullptr;
    int allocations = 0;
    int frees = 0;
    {
        QelXmlArena::Scope scope(arena);
        allocations = gAllocations;
        doc = parse();
        allocations = gAllocations - allocations;
        frees = gFrees;
        // A block from before the scope is the heap's, even while the arena is current.
        xmlFree(before);
        frees = gFrees - frees;
    }
    ASSERT_NE(doc, nullptr);
    xmlNode* root = xmlDocGetRootElement(doc);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(arena.Owns(root));
    EXPECT_TRUE(arena.Owns(root->children));
    EXPECT_TRUE(arena.Owns(root->properties));
    // Hundreds of blocks came from a few chunks (and the parser's larger buffers).
    EXPECT_LT(allocations * 10, heapAllocations);
    EXPECT_EQ(frees, 1);
    // Out of the scope libxml2 uses the handler table again.
    int afterAllocations = gAllocations;
    xmlChar* after = xmlStrdup(reinterpret_cast<const xmlChar*>("after"));
    EXPECT_EQ(gAllocations, afterAllocations + 1);
    EXPECT_FALSE(arena.Owns(after));
    xmlFree(after);
    // The document goes with the arena; its dictionary, which holds a lock, goes the usual way.
    QelXmlArena::Scope scope(arena);
    xmlDictFree(doc->dict);
}
