#include "sdk/core/QelClassId.h"
#include "sdk/core/QelMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Small stand-ins for SDK classes: a static ClassId and a virtual GetClassId, as the object
// model gives every class.
struct CastBase {
    static QelClassId ClassId;
    virtual ~CastBase() = default;
    virtual QelClassId GetClassId() const { return ClassId; }
};
struct CastDerived : CastBase {
    static QelClassId ClassId;
    QelClassId GetClassId() const override { return ClassId; }
};
struct CastOther : CastBase {
    static QelClassId ClassId;
    QelClassId GetClassId() const override { return ClassId; }
};
QelClassId CastBase::ClassId;
QelClassId CastDerived::ClassId;
QelClassId CastOther::ClassId;

QelObject* const kMadeObject = reinterpret_cast<QelObject*>(uintptr_t(0x1000));
QelManager* gSeenManager = nullptr;
const char* gSeenName = nullptr;
const QelObject* gSeenSource = nullptr;

QelObject* RecordingAllocate(QelManager* manager, const char* name, const QelObject* source)
{
    gSeenManager = manager;
    gSeenName = name;
    gSeenSource = source;
    return kMadeObject;
}

// root ("QelObject", type "Object") <- mid (no names of its own, prefix "Mid::") <- leaf.
class ClassChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = QelClassId("QelObject", QelClassId(), nullptr, "Object", nullptr);
        mid = QelClassId("QelMid", root, nullptr, nullptr, "MidSub");
        leaf = QelClassId("QelLeaf", mid, &RecordingAllocate, "Leaf", "LeafSub");
        ASSERT_TRUE(root.IsValid() && mid.IsValid() && leaf.IsValid());
        mid.SetObjectNamePrefix("Mid::");
    }
    void TearDown() override
    {
        leaf.Destroy();
        mid.Destroy();
        root.Destroy();
    }
    QelClassId root, mid, leaf;
};

} // namespace

TEST_F(ClassChain, IsFollowsTheParentChainUpwardOnly)
{
    EXPECT_TRUE(leaf.Is(leaf));
    EXPECT_TRUE(leaf.Is(mid));
    EXPECT_TRUE(leaf.Is(root));
    EXPECT_FALSE(mid.Is(leaf));
    EXPECT_FALSE(root.Is(mid));
    const QelClassId empty;
    EXPECT_FALSE(empty.Is(empty));
    EXPECT_FALSE(empty.Is(root));
    EXPECT_FALSE(root.Is(empty));
    EXPECT_EQ(leaf.GetParent(), mid);
    EXPECT_EQ(root.GetParent(), empty);
    EXPECT_EQ(empty.GetParent(), empty);
}

TEST_F(ClassChain, EqualityIsRecordIdentityNotName)
{
    QelClassId twin("QelLeaf", mid, nullptr, nullptr, nullptr);
    EXPECT_STREQ(twin.GetName(), leaf.GetName());
    EXPECT_NE(twin, leaf);
    EXPECT_FALSE(twin.Is(leaf));
    EXPECT_EQ(QelClassId(leaf.GetInfo()), leaf); // a copy made from the record is the same id
    twin.Destroy();
    EXPECT_FALSE(twin.IsValid());
}

TEST_F(ClassChain, FileTypeNameInheritsOnlyWhenAsked)
{
    EXPECT_STREQ(mid.GetFileTypeName(false), "");
    EXPECT_STREQ(mid.GetFileTypeName(true), "Object");
    EXPECT_STREQ(leaf.GetFileTypeName(true), "Leaf");
    EXPECT_STREQ(mid.GetFileSubTypeName(), "MidSub");
    EXPECT_TRUE(leaf.SetFileSubTypeName(nullptr));
    EXPECT_STREQ(leaf.GetFileSubTypeName(), ""); // never inherited from mid
    EXPECT_TRUE(root.SetFileTypeName(""));
    EXPECT_STREQ(mid.GetFileTypeName(true), ""); // none up the chain: the root's empty name
}

TEST_F(ClassChain, ObjectNamePrefixComesFromTheNearestAncestor)
{
    EXPECT_STREQ(leaf.GetObjectNamePrefix(), "Mid::");
    EXPECT_STREQ(root.GetObjectNamePrefix(), "");
    leaf.SetObjectNamePrefix("Leaf::");
    EXPECT_STREQ(leaf.GetObjectNamePrefix(), "Leaf::");
    EXPECT_STREQ(mid.GetObjectNamePrefix(), "Mid::");
}

TEST_F(ClassChain, CreatePassesItsArgumentsOnlyWhenThereIsAnAllocateFunction)
{
    auto* manager = reinterpret_cast<QelManager*>(uintptr_t(0x2000));
    auto* source = reinterpret_cast<const QelObject*>(uintptr_t(0x3000));
    EXPECT_EQ(leaf.Create(manager, "Cube", source), kMadeObject);
    EXPECT_EQ(gSeenManager, manager);
    EXPECT_STREQ(gSeenName, "Cube");
    EXPECT_EQ(gSeenSource, source);
    EXPECT_EQ(mid.Create(manager, "Abstract", nullptr), nullptr);
    EXPECT_TRUE(mid.SetAllocateFunction(&RecordingAllocate));
    EXPECT_EQ(mid.Create(manager, "Now", nullptr), kMadeObject);
    EXPECT_EQ(QelClassId().Create(manager, "x", nullptr), nullptr);
}

TEST_F(ClassChain, InstanceCountAndClassRootProperty)
{
    EXPECT_EQ(leaf.IncrementInstanceCount(), 1);
    EXPECT_EQ(leaf.IncrementInstanceCount(), 2);
    EXPECT_EQ(mid.GetInstanceCount(), 0);
    EXPECT_EQ(leaf.DecrementInstanceCount(), 1);
    EXPECT_EQ(leaf.GetInstanceCount(), 1);

    QelPropertyHandle* root = leaf.GetClassRootProperty();
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->IsValid());
    auto* page = reinterpret_cast<QelPropertyPage*>(uintptr_t(0x4000));
    *root = QelPropertyHandle(page, 0);
    EXPECT_TRUE(leaf.GetClassRootProperty()->IsValid());
    EXPECT_EQ(*QelClassId(leaf.GetInfo()).GetClassRootProperty(), QelPropertyHandle(page, 0));
    EXPECT_FALSE(QelPropertyHandle(page, -1).IsValid());
    EXPECT_FALSE(QelPropertyHandle(nullptr, 0).IsValid());
}

TEST(QelClassId, EmptyIdAnswersNeutralValues)
{
    QelClassId empty;
    EXPECT_STREQ(empty.GetName(), "");
    EXPECT_STREQ(empty.GetFileTypeName(true), "");
    EXPECT_STREQ(empty.GetFileSubTypeName(), "");
    EXPECT_STREQ(empty.GetObjectNamePrefix(), "");
    EXPECT_FALSE(empty.SetFileTypeName("X"));
    EXPECT_FALSE(empty.SetFileSubTypeName("X"));
    EXPECT_FALSE(empty.SetAllocateFunction(&RecordingAllocate));
    empty.SetObjectNamePrefix("X::");
    EXPECT_EQ(empty.GetClassRootProperty(), nullptr);
    EXPECT_EQ(empty.IncrementInstanceCount(), 0);
    EXPECT_EQ(empty.DecrementInstanceCount(), 0);
    EXPECT_EQ(empty.GetInstanceCount(), 0);
    empty.Destroy(); // nothing to free
    EXPECT_FALSE(empty.IsValid());
}

TEST(QelClassId, ConstructorCopiesItsNames)
{
    char name[] = "QelTemp";
    char type[] = "Temp";
    QelClassId id(name, QelClassId(), nullptr, type, nullptr);
    std::strcpy(name, "Changed");
    std::strcpy(type, "Gone");
    EXPECT_STREQ(id.GetName(), "QelTemp");
    EXPECT_STREQ(id.GetFileTypeName(false), "Temp");
    EXPECT_STREQ(id.GetObjectNamePrefix(), "");
    EXPECT_EQ(id.GetInstanceCount(), 0);
    id.Destroy();
}

TEST(QelCast, AcceptsTheClassAndItsDescendantsOnly)
{
    CastBase::ClassId = QelClassId("CastBase", QelClassId(), nullptr, nullptr, nullptr);
    CastDerived::ClassId = QelClassId("CastDerived", CastBase::ClassId, nullptr, nullptr, nullptr);
    CastOther::ClassId = QelClassId("CastOther", CastBase::ClassId, nullptr, nullptr, nullptr);

    CastDerived derived;
    CastOther other;
    CastBase* asBase = &derived;
    EXPECT_EQ(QelCast<CastDerived>(asBase), &derived);
    EXPECT_EQ(QelCast<CastBase>(asBase), asBase);
    EXPECT_EQ(QelCast<CastDerived>(static_cast<CastBase*>(&other)), nullptr);
    EXPECT_EQ(QelCast<CastDerived>(static_cast<CastBase*>(nullptr)), nullptr);
    const CastBase* constBase = &derived;
    EXPECT_EQ(QelCast<CastDerived>(constBase), &derived);

    // Before registration fills the static id, nothing casts.
    CastOther::ClassId.Destroy();
    EXPECT_EQ(QelCast<CastOther>(static_cast<CastBase*>(&other)), nullptr);
    CastDerived::ClassId.Destroy();
    CastBase::ClassId.Destroy();
}

namespace {

void* RefuseMalloc(size_t) { return nullptr; }
void* RefuseRealloc(void*, size_t) { return nullptr; }

} // namespace

TEST(QelClassId, FailedAllocationGivesTheEmptyId)
{
    QelSetMallocHandler(&RefuseMalloc);
    QelClassId noRecord("QelNoRecord", QelClassId(), nullptr, nullptr, nullptr);
    QelSetMallocHandler(&std::malloc);
    EXPECT_FALSE(noRecord.IsValid());

    // The record is made but its name cannot be copied: no record under a wrong name.
    QelSetReallocHandler(&RefuseRealloc);
    QelClassId noName("QelNoName", QelClassId(), nullptr, nullptr, nullptr);
    QelClassId unnamed(nullptr, QelClassId(), nullptr, "", nullptr); // nothing to copy
    QelSetReallocHandler(&std::realloc);
    EXPECT_FALSE(noName.IsValid());
    ASSERT_TRUE(unnamed.IsValid());
    EXPECT_STREQ(unnamed.GetName(), "");
    unnamed.Destroy();
}
