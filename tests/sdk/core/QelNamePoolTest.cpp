#include "sdk/core/QelMemory.h"
#include "sdk/core/QelNamePool.h"
#include "sdk/core/QelString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class NamePool : public ::testing::Test {
protected:
    void SetUp() override { QelNamePool::Create(); }
    void TearDown() override { QelNamePool::Destroy(); }
};

} // namespace

TEST_F(NamePool, EqualNamesShareOneCopyAndCaseMatters)
{
    char text[] = "Lcl Translation";
    const QelString* a = QelNamePool::Intern(text);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->Buffer(), "Lcl Translation");
    EXPECT_NE(a->Buffer(), text); // a copy, not the caller's buffer
    text[0] = 'X';
    EXPECT_EQ(QelNamePool::Intern("Lcl Translation"), a);
    EXPECT_STREQ(a->Buffer(), "Lcl Translation");
    const QelString* lower = QelNamePool::Intern("lcl translation");
    EXPECT_NE(lower, a);
    EXPECT_STREQ(lower->Buffer(), "lcl translation");
}

TEST_F(NamePool, NullNames)
{
    const QelString* empty = QelNamePool::Intern("");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_EQ(QelNamePool::Intern(nullptr), empty);
    EXPECT_EQ(QelNamePool::InternNonNull(""), empty);
    EXPECT_EQ(QelNamePool::InternNonNull(nullptr), nullptr);
}

TEST_F(NamePool, PooledNamesStayPutWhileTheTreeGrows)
{
    std::vector<const QelString*> handles;
    char name[32];
    for (int i = 0; i < 2000; ++i) {
        std::snprintf(name, sizeof name, "Property%05d", (i * 7919) % 2000);
        handles.push_back(QelNamePool::Intern(name));
    }
    for (int i = 0; i < 2000; ++i) {
        std::snprintf(name, sizeof name, "Property%05d", (i * 7919) % 2000);
        ASSERT_EQ(QelNamePool::Intern(name), handles[size_t(i)]);
        ASSERT_STREQ(handles[size_t(i)]->Buffer(), name);
    }
    // Names that share a prefix or differ only past the end of another stay distinct.
    EXPECT_NE(QelNamePool::Intern("Property"), QelNamePool::Intern("Property0"));
}

TEST(QelNamePool, WithoutAPoolEveryInternIsNull)
{
    QelNamePool::Destroy(); // no pool: nothing to free
    EXPECT_EQ(QelNamePool::Intern("Visibility"), nullptr);
    EXPECT_EQ(QelNamePool::InternNonNull("Visibility"), nullptr);
    QelNamePool::Create();
    QelNamePool::Create(); // a second Create keeps the pool
    const QelString* a = QelNamePool::Intern("Visibility");
    ASSERT_NE(a, nullptr);
    QelNamePool::Create();
    EXPECT_EQ(QelNamePool::Intern("Visibility"), a);
    QelNamePool::Destroy();
    EXPECT_EQ(QelNamePool::Intern("Visibility"), nullptr);
}

TEST(QelUniqueIdRegistry, PairsAreNumberedOnceForTheProcess)
{
    // The registry lives for the whole process, so ids are checked relative to the first one.
    const QelUniqueIdRegistry::Id first = QelUniqueIdRegistry::GetId("UVChannel_1", "UVMapName");
    EXPECT_GE(first.GetValue(), 1);
    const QelUniqueIdRegistry::Id second = QelUniqueIdRegistry::GetId("UVChannel_2", "UVMapName");
    EXPECT_EQ(second.GetValue(), first.GetValue() + 1);
    EXPECT_EQ(QelUniqueIdRegistry::GetId("UVChannel_1", "UVMapName"), first);
    EXPECT_NE(QelUniqueIdRegistry::GetId("UVChannel_1", "OtherCategory"), first);
    EXPECT_NE(QelUniqueIdRegistry::GetId("uvchannel_1", "UVMapName"), first);
    // Null texts read as empty ones.
    EXPECT_EQ(QelUniqueIdRegistry::GetId(nullptr, nullptr), QelUniqueIdRegistry::GetId("", ""));
    EXPECT_NE(QelUniqueIdRegistry::GetId("", "UVMapName"), QelUniqueIdRegistry::GetId("UVMapName", ""));
}

namespace {

// Copies of texts go through QelRealloc; refusing it makes every non-empty copy fail.
void* RefuseRealloc(void*, size_t) { return nullptr; }

} // namespace

TEST_F(NamePool, FailedCopyAddsNothingAndTheNameCanBeAddedLater)
{
    // The id registry outlives the test, so the pairs are new on every run.
    static int run = 0;
    char name[32], other[32];
    std::snprintf(name, sizeof name, "FailedCopy%d", run);
    std::snprintf(other, sizeof other, "FailedCopyOther%d", run++);

    QelSetReallocHandler(&RefuseRealloc);
    const QelString* lost = QelNamePool::Intern("Lcl Rotation");
    const QelString* empty = QelNamePool::Intern(""); // needs no copy
    const QelUniqueIdRegistry::Id refused = QelUniqueIdRegistry::GetId(name, "FailedCopyCategory");
    QelSetReallocHandler(&std::realloc);
    EXPECT_EQ(lost, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_EQ(refused.GetValue(), 0);

    const QelString* kept = QelNamePool::Intern("Lcl Rotation");
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->Buffer(), "Lcl Rotation");
    EXPECT_EQ(QelNamePool::Intern(""), empty);
    // The refused pair consumed no id.
    const int a = QelUniqueIdRegistry::GetId(name, "FailedCopyCategory").GetValue();
    EXPECT_EQ(QelUniqueIdRegistry::GetId(other, "FailedCopyCategory").GetValue(), a + 1);
}
