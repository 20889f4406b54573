#include "sdk/object/QelBlob.h"

#include "tests/sdk/core/QelContainerTestHeap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class QelBlobTest : public QelContainerHeapTest
{
};

} // namespace

TEST_F(QelBlobTest, EmptyForms)
{
    const QelBlob empty;
    const QelBlob zero(0);
    const QelBlob negative(-4);
    const QelBlob noData(nullptr, 8);
    const QelBlob noBytes("abc", 0);
    for (const QelBlob* b : {&empty, &zero, &negative, &noData, &noBytes}) {
        EXPECT_EQ(b->GetSize(), 0);
        EXPECT_EQ(b->GetData(), nullptr);
        EXPECT_EQ(b->GetReferenceCount(), 0);
        EXPECT_EQ(*b, empty);
    }
    EXPECT_EQ(QelContainerTestHeap::live, 0);
}

TEST_F(QelBlobTest, CopiesShareUntilModified)
{
    QelBlob original("hello", 5);
    EXPECT_EQ(original.GetReferenceCount(), 1);
    {
        const QelBlob copy(original);
        EXPECT_EQ(copy.GetData(), original.GetData());
        EXPECT_EQ(original.GetReferenceCount(), 2);

        char* bytes = static_cast<char*>(original.Modify());
        ASSERT_NE(bytes, nullptr);
        bytes[0] = 'j';
        EXPECT_NE(copy.GetData(), original.GetData());
        EXPECT_EQ(std::memcmp(copy.GetData(), "hello", 5), 0);
        EXPECT_EQ(std::memcmp(original.GetData(), "jello", 5), 0);
        EXPECT_EQ(copy.GetReferenceCount(), 1);
        EXPECT_EQ(original.GetReferenceCount(), 1);
        EXPECT_NE(copy, original);
        // An unshared blob is modified in place.
        EXPECT_EQ(original.Modify(), original.GetData());
    }
    // Two count blocks and two data blocks existed; the copy's pair is gone with it.
    EXPECT_EQ(QelContainerTestHeap::live, 2);
    original.Clear();
    EXPECT_EQ(QelContainerTestHeap::live, 0);
    EXPECT_EQ(original.GetSize(), 0);
}

TEST_F(QelBlobTest, AssignmentAndRelease)
{
    QelBlob a("abcd", 4);
    QelBlob b("xy", 2);
    b = a;
    EXPECT_EQ(a.GetReferenceCount(), 2);
    EXPECT_EQ(b, a);
    b = b; // self-assignment changes nothing
    EXPECT_EQ(a.GetReferenceCount(), 2);
    a.Clear();
    EXPECT_EQ(b.GetReferenceCount(), 1);
    EXPECT_EQ(std::memcmp(b.GetData(), "abcd", 4), 0);
    EXPECT_EQ(QelContainerTestHeap::live, 2);

    // Assigning from the blob's own bytes keeps them intact.
    b.Assign(static_cast<const char*>(b.GetData()) + 1, 2);
    EXPECT_EQ(b.GetSize(), 2);
    EXPECT_EQ(std::memcmp(b.GetData(), "bc", 2), 0);
    EXPECT_EQ(QelContainerTestHeap::live, 2);

    b.Assign("q", 0);
    EXPECT_EQ(b.GetSize(), 0);
    EXPECT_EQ(QelContainerTestHeap::live, 0);
}

TEST_F(QelBlobTest, EqualityComparesSizeAndBytes)
{
    EXPECT_EQ(QelBlob("abc", 3), QelBlob("abc", 3));
    EXPECT_NE(QelBlob("abc", 3), QelBlob("abd", 3));
    EXPECT_NE(QelBlob("abc", 3), QelBlob("abc", 2));
}

TEST_F(QelBlobTest, FailedAllocationsLeaveBlobsConsistent)
{
    QelBlob shared("data", 4);
    QelBlob copy(shared);
    QelContainerTestHeap::failing = true;
    const QelBlob sized(16);
    EXPECT_EQ(sized.GetSize(), 0);
    // The private copy cannot be made: no data, and the sharing stays as it was.
    EXPECT_EQ(copy.Modify(), nullptr);
    EXPECT_EQ(shared.GetReferenceCount(), 2);
    EXPECT_EQ(copy.GetData(), shared.GetData());
    QelContainerTestHeap::failing = false;
}
