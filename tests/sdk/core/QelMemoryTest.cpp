#include "sdk/core/QelMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

int gFreeCalls = 0;
void* gLastFreed = reinterpret_cast<void*>(1);
void CountingFree(void* p)
{
    ++gFreeCalls;
    gLastFreed = p;
    std::free(p);
}

struct Counted {
    static inline int live = 0;
    Counted() { ++live; }
    ~Counted() { --live; }
    double v = 2.5;
};

} // namespace

TEST(QelMemory, DefaultsAreTheCLibrary)
{
    EXPECT_EQ(QelGetMallocHandler(), QelGetDefaultMallocHandler());
    EXPECT_EQ(QelGetDefaultMallocHandler(), &std::malloc);
    EXPECT_EQ(QelGetFreeHandler(), &std::free);
}

TEST(QelMemory, FreeOfNullReachesTheHandlerOnce)
{
    QelSetFreeHandler(&CountingFree);
    gFreeCalls = 0;
    QelFree(nullptr);
    EXPECT_EQ(gFreeCalls, 1);
    EXPECT_EQ(gLastFreed, nullptr);
    QelSetFreeHandler(&std::free);
}

TEST(QelMemory, NullHandlerRestoresTheCLibraryForThatSlotOnly)
{
    QelSetMallocHandler(nullptr);
    EXPECT_EQ(QelGetMallocHandler(), nullptr);
    EXPECT_EQ(QelGetCallocHandler(), &std::calloc);
    void* p = QelMalloc(16);
    ASSERT_NE(p, nullptr);
    QelFree(p);
    QelSetMallocHandler(&std::malloc);
}

TEST(QelMemory, StrDupCopiesEmptyTextAndPassesNull)
{
    char* empty = QelStrDup("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], '\0');
    QelFreeAndClear(empty);
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(QelStrDup(nullptr), nullptr);
    char16_t* w = QelWcsDup(u"ab");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::memcmp(w, u"ab", 6), 0);
    QelFree(w);
}

TEST(QelMemory, NewArrayKeepsTheCountAtTheBlockStart)
{
    Counted* a = QelNewArray<Counted>(5);
    ASSERT_NE(a, nullptr);
    int32_t count;
    std::memcpy(&count, reinterpret_cast<unsigned char*>(a) - kQelArrayHeader, 4);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(Counted::live, 5);
    QelDeleteArray(a);
    EXPECT_EQ(Counted::live, 0);
    EXPECT_EQ(QelNewArray<Counted>(-1), nullptr);
}
