#include "QelGeometryTestSupport.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelGeometryBase.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelStatus.h"
#include "sdk/object/QelStringList.h"

namespace {

class GeometryBaseTest : public GeometryTest {
protected:
    void SetUp() override
    {
        GeometryTest::SetUp();
        geometry = QelGeometryBase::Create(manager, "Geometry");
        ASSERT_NE(geometry, nullptr);
    }

    QelDouble3 Vector(const QelProperty& property) { return property.Get<QelDouble3>(); }

    QelGeometryBase* geometry = nullptr;
};

TEST_F(GeometryBaseTest, ClassesAndPropertiesAreDeclared)
{
    EXPECT_TRUE(QelGeometryBase::ClassId.Is(QelLayerContainer::ClassId));
    EXPECT_TRUE(QelGeometry::ClassId.Is(QelGeometryBase::ClassId));
    EXPECT_STREQ(QelGeometryBase::ClassId.GetFileTypeName(false), "Geometry");
    EXPECT_STREQ(geometry->GetTypePrefix().Buffer(), "Geometry::");
    struct Row {
        const char* name;
        const QelProperty* member;
        const char* dataType;
    };
    const Row rows[] = {
        {"BBoxMin", &geometry->BBoxMin, "Vector"},
        {"BBoxMax", &geometry->BBoxMax, "Vector"},
        {"Primary Visibility", &geometry->PrimaryVisibility, "Bool"},
        {"Casts Shadows", &geometry->CastShadow, "Bool"},
        {"Receive Shadows", &geometry->ReceiveShadow, "Bool"},
    };
    for (const Row& row : rows) {
        QelProperty property = geometry->FindProperty(row.name);
        ASSERT_TRUE(property.IsValid()) << row.name;
        EXPECT_EQ(property, *row.member) << row.name;
        EXPECT_STREQ(property.GetDataType().GetName(), row.dataType);
        EXPECT_EQ(property.GetFlags(), kQelPropertyFlagDeclared) << row.name;
    }
    EXPECT_TRUE(geometry->CastShadow.Get<bool>());
    EXPECT_EQ(Vector(geometry->BBoxMax), QelDouble3(0, 0, 0));
    EXPECT_EQ(geometry->CountProperties(), 6) << "Color and the five above";
}

TEST_F(GeometryBaseTest, BoundingBoxFollowsControlPoints)
{
    geometry->BBoxMin.Set(QelDouble3(9, 9, 9));
    geometry->ComputeBBox();
    EXPECT_EQ(Vector(geometry->BBoxMin), QelDouble3(0, 0, 0)) << "no points: both corners zero";
    EXPECT_EQ(Vector(geometry->BBoxMax), QelDouble3(0, 0, 0));

    geometry->SetControlPointAt(QelVector4(1, 2, 3, 1), 0);
    geometry->SetControlPointAt(QelVector4(-1, 5, 0, 99), 1);
    geometry->ComputeBBox();
    EXPECT_EQ(Vector(geometry->BBoxMin), QelDouble3(-1, 2, 0));
    EXPECT_EQ(Vector(geometry->BBoxMax), QelDouble3(1, 5, 3));

    // An unloaded geometry keeps the last box.
    geometry->SetObjectFlags(kQelObjectFlagContentLoaded, false);
    geometry->InitControlPoints(0);
    geometry->ComputeBBox();
    EXPECT_EQ(Vector(geometry->BBoxMax), QelDouble3(1, 5, 3));
}

TEST_F(GeometryBaseTest, ControlPointsGrowOnDemandAndRefuseBadSizes)
{
    ASSERT_TRUE(geometry->InitControlPoints(4));
    for (int i = 0; i < 4; ++i) geometry->SetControlPointAt(QelVector4(i, i, i, 1), i);
    ASSERT_TRUE(geometry->SetControlPointAt(QelVector4(7, 8, 9, 1), 9));
    ASSERT_EQ(geometry->GetControlPointsCount(), 10);
    for (int i = 4; i < 9; ++i) EXPECT_EQ(geometry->GetControlPointAt(i), QelVector4()) << i;
    EXPECT_EQ(geometry->GetControlPointAt(3), QelVector4(3, 3, 3, 1));
    EXPECT_EQ(geometry->GetControlPointAt(10), QelVector4());
    EXPECT_EQ(geometry->GetControlPointAt(-1), QelVector4());

    struct Case {
        const char* what;
        bool (*call)(QelGeometryBase*, QelStatus*);
        int code;
    };
    const Case cases[] = {
        {"negative count", [](QelGeometryBase* g, QelStatus* s) { return g->InitControlPoints(-5, s); }, 3},
        {"absurd count",
         [](QelGeometryBase* g, QelStatus* s) {
             return g->InitControlPoints(QelGeometryBase::kMaxControlPoints + 1, s);
         },
         3},
        {"negative resize", [](QelGeometryBase* g, QelStatus* s) { return g->SetControlPointCount(-1, s); }, 3},
        {"negative index", [](QelGeometryBase* g, QelStatus* s) { return g->SetControlPointAt(QelVector4(), -1, s); },
         4},
        {"absurd index",
         [](QelGeometryBase* g, QelStatus* s) { return g->SetControlPointAt(QelVector4(), 0x7fffffff, s); }, 4},
    };
    for (const Case& c : cases) {
        QelStatus status;
        EXPECT_FALSE(c.call(geometry, &status)) << c.what;
        EXPECT_EQ(status.GetCode(), c.code) << c.what;
        EXPECT_EQ(geometry->GetControlPointsCount(), 10) << c.what << ": the points stay";
    }
    EXPECT_EQ(geometry->SetControlPointNormalAt(QelVector4(), -1), 0);

    ASSERT_TRUE(geometry->SetControlPointCount(2));
    EXPECT_EQ(geometry->GetControlPointAt(1), QelVector4(1, 1, 1, 1));
    geometry->InitControlPoints(0);
    EXPECT_EQ(geometry->GetControlPoints(), nullptr);
}

TEST_F(GeometryBaseTest, InitNormalsChoosesMappingFromTheCount)
{
    geometry->InitControlPoints(8);
    struct Case {
        int count;
        QelMappingMode mapping;
        int size;
    };
    for (const Case& c : {Case{0, QelMappingMode::ByControlPoint, 8}, Case{24, QelMappingMode::ByPolygonVertex, 24},
                          Case{8, QelMappingMode::ByControlPoint, 8}}) {
        geometry->InitNormals(c.count);
        const QelLayerElementNormal* normals = geometry->GetLayer(0)->GetNormals();
        ASSERT_NE(normals, nullptr);
        EXPECT_EQ(normals->GetMappingMode(), c.mapping) << c.count;
        EXPECT_EQ(normals->GetReferenceMode(), QelReferenceMode::Direct);
        QelLayerElementArray* direct = nullptr;
        ASSERT_TRUE(geometry->GetNormals(&direct));
        EXPECT_EQ(direct->GetCount(), c.size) << c.count;
        EXPECT_EQ(direct->GetAt<QelVector4>(c.size - 1), QelVector4());
        QelLayerElementArray* indices = nullptr;
        EXPECT_FALSE(geometry->GetNormalsIndices(&indices)) << "direct elements have no indices to give";
    }
    EXPECT_EQ(geometry->GetLayerCount(), 1);

    geometry->InitTangents(4, 2, "tan");
    ASSERT_EQ(geometry->GetLayerCount(), 2) << "a missing layer is replaced by one appended";
    EXPECT_STREQ(geometry->GetLayer(1)->GetTangents()->GetName(), "tan");

    QelGeometryBase* other = QelGeometryBase::Create(manager, "Other");
    other->InitNormals(geometry);
    ASSERT_NE(other->GetLayer(0)->GetNormals(), nullptr);
    EXPECT_EQ(other->GetLayer(0)->GetNormals()->GetDirectCount(), 8);
    EXPECT_NE(other->GetLayer(0)->GetNormals(), geometry->GetLayer(0)->GetNormals());
    other->InitTangents(geometry, 1);
    ASSERT_NE(other->GetLayer(1), nullptr);
    ASSERT_NE(other->GetLayer(1)->GetTangents(), nullptr);
    EXPECT_STREQ(other->GetLayer(1)->GetTangents()->GetName(), "tan") << "a created copy takes the source's name";
    EXPECT_EQ(other->GetLayer(1)->GetTangents()->GetDirectCount(), 4);
    QelLayerElementArray* tangents = nullptr;
    EXPECT_TRUE(other->GetTangents(&tangents, 1));
    EXPECT_FALSE(other->GetBinormals(&tangents, 1));
    EXPECT_EQ(tangents, nullptr);
    EXPECT_FALSE(other->GetNormals(nullptr));
}

TEST_F(GeometryBaseTest, NormalPerControlPointReusesEqualNormals)
{
    geometry->InitControlPoints(3);
    geometry->InitNormals(0);
    QelLayerElementNormal* normals = geometry->GetLayer(0)->GetNormals();
    normals->SetReferenceMode(QelReferenceMode::IndexToDirect);
    normals->GetDirectArray()->Clear();
    const QelVector4 up(0, 1, 0, 0);
    EXPECT_EQ(geometry->SetControlPointNormalAt(up, 0, true), 1);
    EXPECT_EQ(geometry->SetControlPointNormalAt(up, 2, true), 1);
    EXPECT_EQ(normals->GetDirectCount(), 1) << "the equal normal is found, not appended";
    EXPECT_EQ(normals->GetIndexCount(), 3);
    EXPECT_EQ(normals->GetIndexArray()->GetAt<int>(2), 0);
    geometry->SetControlPointNormalAt(up, 1, false);
    EXPECT_EQ(normals->GetDirectCount(), 2) << "without the flag every normal is appended";

    // Position and normal together; nothing at all without layer 0.
    geometry->SetControlPointAt(QelVector4(5, 5, 5, 1), QelVector4(1, 0, 0, 0), 1, true);
    EXPECT_EQ(geometry->GetControlPointAt(1), QelVector4(5, 5, 5, 1));
    QelGeometryBase* bare = QelGeometryBase::Create(manager, "Bare");
    bare->SetControlPointAt(QelVector4(5, 5, 5, 1), QelVector4(1, 0, 0, 0), 0, false);
    EXPECT_EQ(bare->GetControlPointsCount(), 0);
}

TEST_F(GeometryBaseTest, ElementFamiliesWorkAcrossLayers)
{
    geometry->CreateLayer();
    geometry->CreateLayer();
    QelLayerElement* created = geometry->CreateElementNormal();
    EXPECT_EQ(created, geometry->GetLayer(1)->GetNormals());
    EXPECT_EQ(geometry->GetElementNormalCount(), 2);
    EXPECT_EQ(geometry->GetElementNormal(1), created);
    EXPECT_EQ(geometry->GetElementNormal(2), nullptr);
    EXPECT_NE(geometry->CreateElementNormal(), nullptr);
    EXPECT_EQ(geometry->GetLayerCount(), 3) << "every layer had one: a layer is appended";

    EXPECT_TRUE(geometry->RemoveElementNormal(created));
    EXPECT_FALSE(geometry->RemoveElementNormal(created));
    EXPECT_EQ(geometry->GetElementNormalCount(), 2);

    EXPECT_EQ(geometry->CreateElementUserData(), nullptr);
    EXPECT_EQ(geometry->GetLayerCount(), 4);
}

TEST_F(GeometryBaseTest, UVSetsAreNamedUniquelyAndCountedOnce)
{
    QelLayerElementUV* diffuse = geometry->CreateElementUV("map1", 14);
    ASSERT_NE(diffuse, nullptr);
    EXPECT_EQ(geometry->CreateElementUV("map1", 15), nullptr) << "the name is taken";
    EXPECT_EQ(geometry->CreateElementUV("bad", 13), nullptr);
    QelLayerElementUV* factor = geometry->CreateElementUV("map2", 15);
    ASSERT_NE(factor, nullptr);
    EXPECT_EQ(geometry->GetLayerCount(), 1);
    QelLayerElementUV* again = geometry->CreateElementUV("map3", 15);
    EXPECT_EQ(geometry->GetLayerCount(), 2) << "layer 0 has channel 15: layer 1 is appended";
    EXPECT_EQ(geometry->GetLayer(1)->GetUVs(15), again);

    EXPECT_EQ(geometry->GetElementUVCount(0), 3) << "channel 14 counts once despite the type-6 slot";
    EXPECT_EQ(geometry->GetElementUVCount(15), 2);
    EXPECT_EQ(geometry->GetElementUV(1, 0), factor);
    EXPECT_EQ(geometry->GetElementUV(1, 15), again);
    EXPECT_EQ(geometry->GetElementUV("map3"), again);
    EXPECT_EQ(geometry->GetElementUV("none"), nullptr);
    QelStringList names;
    names.Add("stale");
    geometry->GetUVSetNames(names);
    ASSERT_EQ(names.GetCount(), 3);
    EXPECT_STREQ(names.GetStringAt(0), "map1");
    EXPECT_STREQ(names.GetStringAt(2), "map3");

    EXPECT_TRUE(geometry->RemoveElementUV(diffuse));
    EXPECT_EQ(geometry->GetLayer(0)->GetLayerElementOfType(6), nullptr) << "both slots of channel 14 empty";
    EXPECT_FALSE(geometry->RemoveElementUV(diffuse));
}

TEST_F(GeometryBaseTest, ContentStreamRoundTripsAndRefusesHostileCounts)
{
    geometry->SetControlPointAt(QelVector4(1, 2, 3, 1), 0);
    geometry->SetControlPointAt(QelVector4(4, 5, 6, 1), 1);
    geometry->InitNormals(0);
    QelByteStream stream;
    ASSERT_TRUE(geometry->ContentWriteTo(stream));
    const int size = geometry->GetMemorySize();
    EXPECT_GE(size, int(sizeof(QelGeometryBase)) + 64 + 2 * 32);

    geometry->ContentClear();
    EXPECT_EQ(geometry->GetControlPointsCount(), 0);
    EXPECT_EQ(geometry->GetLayerCount(), 0);
    ASSERT_TRUE(geometry->ContentReadFrom(stream));
    EXPECT_EQ(geometry->GetControlPointAt(1), QelVector4(4, 5, 6, 1));
    ASSERT_EQ(geometry->GetLayerCount(), 1);
    EXPECT_EQ(geometry->GetLayer(0)->GetNormals()->GetDirectCount(), 2);
    EXPECT_EQ(geometry->GetMemorySize(), size);

    // Counts that the bytes cannot back: refused before (or while) sizing, never a huge block.
    for (int32_t count : {-1, 0x7fffffff, 1 << 24}) {
        QelByteStream hostile;
        hostile.Put(count);
        hostile.Put(QelVector4(1, 1, 1, 1));
        EXPECT_FALSE(geometry->ContentReadFrom(hostile)) << count;
    }
    QelByteStream layers;
    layers.Put(int32_t(0));
    layers.Put(int32_t(1000000));
    EXPECT_FALSE(geometry->ContentReadFrom(layers));
    EXPECT_LE(geometry->GetLayerCount(), 2);
}

TEST_F(GeometryBaseTest, CopyTakesLayersAndPoints)
{
    geometry->SetControlPointAt(QelVector4(1, 2, 3, 1), 2);
    geometry->CreateElementUV("uv", 14);
    QelGeometryBase* copy = QelGeometryBase::Create(manager, "Copy");
    copy->Copy(*geometry);
    EXPECT_EQ(copy->GetControlPointsCount(), 3);
    EXPECT_EQ(copy->GetControlPointAt(2), QelVector4(1, 2, 3, 1));
    ASSERT_NE(copy->GetElementUV("uv"), nullptr);
    EXPECT_NE(copy->GetElementUV("uv"), geometry->GetElementUV("uv"));
    copy->Compact();
    EXPECT_EQ(copy->GetControlPointsCount(), 3);
}

TEST_F(GeometryTest, GeometryKeepsAnOptionalPivot)
{
    QelGeometry* geometry = QelGeometry::Create(manager, "Mesh");
    ASSERT_NE(geometry, nullptr);
    EXPECT_FALSE(geometry->HasPivot());
    QelAffineMatrix matrix;
    matrix.SetTranslation(QelVector4(1, 2, 3, 0));
    QelAffineMatrix out;
    out.SetTranslation(QelVector4(9, 9, 9, 0));
    EXPECT_TRUE(geometry->GetPivot(out).IsIdentity(0.0));
    ASSERT_TRUE(geometry->SetPivot(matrix));
    EXPECT_FALSE(geometry->GetPivot(out) != matrix);
    EXPECT_EQ(QelGeometry::CreateInContainer(nullptr, "x"), nullptr);
}

} // namespace
