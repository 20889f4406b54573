#include "QelNodeTestSupport.h"

#include "sdk/object/QelClassRegistry.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelCachedEffect.h"

namespace {

class CachedEffectTest : public NodeTest {
protected:
    void SetUp() override
    {
        NodeTest::SetUp();
        effect = QelCachedEffect::Create(manager, "Effect");
        ASSERT_NE(effect, nullptr);
        // The cache class, or a stand-in under its name while it has not joined the class table.
        cacheClass = QelClassRegistry::Find("QelCache");
        if (!cacheClass.IsValid())
            cacheClass = manager->RegisterRuntimeClass("QelCache", QelObject::ClassId, &QelObject::Allocate, nullptr,
                                                       nullptr);
        ASSERT_TRUE(cacheClass.IsValid());
    }
    QelObject* NewCache(const char* name) { return manager->CreateObject(cacheClass, name); }

    QelCachedEffect* effect = nullptr;
    QelClassId cacheClass;
};

TEST_F(CachedEffectTest, NewEffectHasCategoryThreeAndNoCache)
{
    EXPECT_STREQ(QelCachedEffect::ClassId.GetFileTypeName(false), "");
    EXPECT_EQ(QelCachedEffect::CreateInContainer(nullptr, "x"), nullptr);
    EXPECT_EQ(effect->GetAttributeType(), QelAttributeType::CachedEffect);
    EXPECT_STREQ(effect->GetTypeName().Buffer(), "CachedEffect");
    QelStringList flags = effect->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags[0], "Cached_Effect");
    EXPECT_EQ(effect->GetCategory(), 3);
    EXPECT_EQ(effect->Category.GetEnumCount(), 0);
    EXPECT_TRUE(effect->Category.GetFlag(kQelPropertyFlagDeclared));
    EXPECT_EQ(effect->GetCacheObject(), nullptr);

    effect->SetObjectFlags(kQelObjectFlagSavable, false);
    EXPECT_STREQ(effect->GetTypeName().Buffer(), "Null");
    flags = effect->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags[0], "Null");
}

TEST_F(CachedEffectTest, SetCacheReplacesTheConnectedCache)
{
    QelObject* a = NewCache("A");
    QelObject* b = NewCache("B");
    EXPECT_TRUE(effect->SetCache(a, 5));
    EXPECT_EQ(effect->GetCacheObject(), a);
    EXPECT_EQ(effect->GetCategory(), 5);
    EXPECT_TRUE(effect->SetCache(b, 5));
    EXPECT_EQ(effect->GetCacheObject(), b);
    EXPECT_EQ(effect->GetRootProperty().GetSourceObjectCount(cacheClass), 1);

    // A null cache writes the category alone.
    EXPECT_TRUE(effect->SetCache(nullptr, 1));
    EXPECT_EQ(effect->GetCategory(), 1);
    EXPECT_EQ(effect->GetCacheObject(), b);
}

TEST_F(CachedEffectTest, DisconnectAllCachesLeavesOtherSources)
{
    QelObject* other = QelObject::Create(manager, "NotACache");
    effect->GetRootProperty().ConnectSourceObject(NewCache("A"));
    effect->GetRootProperty().ConnectSourceObject(other);
    effect->GetRootProperty().ConnectSourceObject(NewCache("B"));
    EXPECT_STREQ(effect->GetCacheObject()->GetName(), "A");
    effect->DisconnectAllCaches();
    EXPECT_EQ(effect->GetCacheObject(), nullptr);
    EXPECT_TRUE(effect->GetRootProperty().IsConnectedSourceObject(other));
}

TEST_F(CachedEffectTest, CopySharesTheCache)
{
    QelObject* cache = NewCache("Cache");
    effect->SetCache(cache, 7);
    QelCachedEffect* copy = QelCachedEffect::Create(manager, "Copy");
    copy->SetCache(NewCache("Own"), 3);
    copy->Copy(*effect);
    EXPECT_EQ(copy->GetCacheObject(), cache);
    EXPECT_EQ(copy->GetCategory(), 7);
    EXPECT_EQ(effect->GetCacheObject(), cache);
    EXPECT_EQ(copy->GetRootProperty().GetSourceObjectCount(cacheClass), 1);
}

} // namespace
