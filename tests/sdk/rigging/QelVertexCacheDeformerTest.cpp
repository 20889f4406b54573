// Vertex-cache deformers and procedural geometry: defaults and the channel-type texts, the one
// cache a deformer binds, copies, and the procedural geometry's own class.
#include "../object/QelObjectTestSupport.h"

#include "sdk/core/QelString.h"
#include "sdk/formats/cache/QelCache.h"
#include "sdk/object/QelStringList.h"
#include "sdk/rigging/QelProceduralGeometry.h"
#include "sdk/rigging/QelVertexCacheDeformer.h"

#include <gtest/gtest.h>

namespace {

class VertexCacheTest : public ObjectModelTest {
protected:
    QelObject* MakeCache(const char* name) { return QelCache::Create(manager, name); }
};

TEST_F(VertexCacheTest, NewDeformerHasTheDocumentedDefaults)
{
    EXPECT_EQ(manager->FindClassByFileType("Deformer", "VertexCacheDeformer"), QelVertexCacheDeformer::ClassId);
    QelVertexCacheDeformer* deformer = QelVertexCacheDeformer::Create(manager, "cache");
    ASSERT_NE(deformer, nullptr);
    EXPECT_EQ(deformer->GetDeformerType(), kQelDeformerVertexCache);
    EXPECT_STREQ(deformer->GetTypeFlags().GetStringAt(0), "Deformer");
    EXPECT_STREQ(deformer->GetNameWithTypePrefix(), "Deformer::cache");
    EXPECT_TRUE(deformer->Active.Get<bool>());
    EXPECT_STREQ(deformer->CacheSet.Get<QelString>(), "QelCacheExport");
    EXPECT_STREQ(deformer->ChannelName.Get<QelString>(), "");
    EXPECT_EQ(deformer->ChannelType.Get<int>(), kQelVertexCachePositions);
    EXPECT_EQ(deformer->GetCache(), nullptr);

    const char* const texts[] = {"Positions", "Normals", "UVs", "UserDefined"};
    // A second object runs the property construction again: the texts are not listed twice.
    QelVertexCacheDeformer* second = QelVertexCacheDeformer::Create(manager, "second");
    ASSERT_NE(second, nullptr);
    for (QelVertexCacheDeformer* d : {deformer, second}) {
        ASSERT_EQ(d->ChannelType.GetEnumCount(), 4);
        for (int i = 0; i < 4; ++i) EXPECT_STREQ(d->ChannelType.GetEnumValue(i), texts[i]);
        for (QelProperty p : {d->Active, d->ChannelName, d->CacheSet, d->ChannelType}) {
            EXPECT_TRUE(p.GetFlag(kQelPropertyFlagDeclared));
            EXPECT_FALSE(p.GetFlag(kQelPropertyFlagAnimatable));
        }
    }
}

TEST_F(VertexCacheTest, DeformerBindsOneCacheAtATime)
{
    QelVertexCacheDeformer* deformer = QelVertexCacheDeformer::Create(manager, "d");
    QelObject* a = MakeCache("a");
    QelObject* b = MakeCache("b");
    QelObject* notACache = QelObject::Create(manager, "plain");
    ASSERT_TRUE(deformer && a && b && notACache);

    EXPECT_TRUE(deformer->SetCache(a));
    EXPECT_EQ(deformer->GetCache(), a);
    EXPECT_TRUE(deformer->SetCache(b));
    EXPECT_EQ(deformer->GetCache(), b);
    EXPECT_EQ(deformer->GetRootProperty().GetSourceObjectCount(QelCache::ClassId), 1);
    EXPECT_FALSE(deformer->SetCache(nullptr));
    EXPECT_FALSE(deformer->SetCache(notACache));
    EXPECT_EQ(deformer->GetCache(), b);
    EXPECT_EQ(deformer->GetRootProperty().GetSourceObjectCount(), 1);
    EXPECT_TRUE(deformer->SetCache(b));
    EXPECT_EQ(deformer->GetCache(), b);

    // Copying takes the other's values and its cache; a source without one leaves the cache.
    QelVertexCacheDeformer* other = QelVertexCacheDeformer::Create(manager, "other");
    ASSERT_NE(other, nullptr);
    other->ChannelName.Set(QelString("points"));
    other->ChannelType.Set(int(kQelVertexCacheNormals));
    other->Active.Set(false);
    deformer->Copy(*other);
    EXPECT_EQ(deformer->GetCache(), b);
    EXPECT_STREQ(deformer->ChannelName.Get<QelString>(), "points");
    EXPECT_EQ(deformer->ChannelType.Get<int>(), kQelVertexCacheNormals);
    EXPECT_FALSE(deformer->Active.Get<bool>());
    ASSERT_TRUE(other->SetCache(a));
    deformer->Copy(*other);
    EXPECT_EQ(deformer->GetCache(), a);
    // The cache is not owned: it outlives the deformer.
    deformer->Destroy();
    EXPECT_STREQ(a->GetName(), "a");
}

TEST(QelVertexCacheDeformerNoCacheClass, CacheCallsAreHarmlessWithoutTheClass)
{
    QelManager* manager = QelManager::Create();
    ASSERT_NE(manager, nullptr);
    QelVertexCacheDeformer* deformer = QelVertexCacheDeformer::Create(manager, "d");
    QelObject* object = QelObject::Create(manager, "o");
    ASSERT_TRUE(deformer && object);
    EXPECT_FALSE(deformer->SetCache(object));
    EXPECT_EQ(deformer->GetCache(), nullptr);
    manager->Destroy();
}

using ProceduralGeometryTest = ObjectModelTest;

TEST_F(ProceduralGeometryTest, IsAGeometryOfItsOwnClass)
{
    QelProceduralGeometry* geometry = QelProceduralGeometry::Create(manager, "proc");
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->GetClassId(), QelProceduralGeometry::ClassId);
    EXPECT_NE(geometry->GetClassId(), QelGeometry::ClassId);
    EXPECT_TRUE(geometry->GetClassId().Is(QelGeometry::ClassId));
    EXPECT_EQ(QelCast<QelGeometry>(static_cast<QelObject*>(geometry)), geometry);
    EXPECT_STREQ(geometry->GetNameWithTypePrefix(), "Geometry::proc");
    // The "Geometry" key stays with the geometry base.
    EXPECT_EQ(manager->FindClassByFileType("Geometry", nullptr), QelGeometryBase::ClassId);
    EXPECT_EQ(geometry->GetAttributeType(), QelAttributeType::Unspecified);

    // Geometry queries behave as for any geometry.
    ASSERT_TRUE(geometry->InitControlPoints(2));
    geometry->SetControlPointAt(QelVector4(1, 2, 3, 1), 1);
    EXPECT_EQ(geometry->GetControlPointAt(1).y, 2.0);
    EXPECT_EQ(geometry->GetDeformerCount(), 0);
    QelVertexCacheDeformer* deformer = QelVertexCacheDeformer::Create(manager, "d");
    EXPECT_EQ(geometry->AddDeformer(deformer), 0);
    EXPECT_EQ(geometry->GetDeformer(0, kQelDeformerVertexCache), deformer);

    QelProceduralGeometry* copy = QelProceduralGeometry::Create(manager, "copy");
    ASSERT_NE(copy, nullptr);
    copy->Copy(*geometry);
    EXPECT_EQ(copy->GetControlPointsCount(), 2);
    EXPECT_EQ(copy->GetDeformerCount(kQelDeformerVertexCache), 1);
    EXPECT_NE(copy->GetDeformer(0), deformer);
    QelObject* clone = geometry->Clone(0);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetClassId(), QelProceduralGeometry::ClassId);
    EXPECT_EQ(QelProceduralGeometry::CreateInContainer(nullptr, "x"), nullptr);
}

} // namespace
