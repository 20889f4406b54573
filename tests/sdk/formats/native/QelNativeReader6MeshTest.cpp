// Mesh records of version-6 files: polygons, the layer elements and their words, the "Layer"
// records that place them, and the checks that keep what a record declares within what it holds;
// binary and ASCII.
#include "QelReader6TestSupport.h"

#include "sdk/formats/native/QelNativeLayerReading.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/scene/QelNode.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace Reader6;
namespace {

// Version-6 files list numbers as a field's values, not as arrays.
void IntArray(QelNativeFile& f, const char* name, const std::vector<int>& values)
{
    f.BeginWriteField(name);
    for (int value : values) f.WriteInt(value);
    f.EndWriteField();
}
void DoubleArray(QelNativeFile& f, const char* name, const std::vector<double>& values)
{
    f.BeginWriteField(name);
    for (double value : values) f.WriteDouble(value);
    f.EndWriteField();
}

using Reader6Mesh = Reader6Test;

// Four points, two triangles (six polygon vertices).
void Quad(QelNativeFile& f)
{
    DoubleArray(f, "Vertices", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    IntArray(f, "PolygonVertexIndex", {0, 1, -3, 2, 3, -1});
}

// One element field of the kind with its block.
void Element(QelNativeFile& f, const char* kind, const std::function<void()>& body) { Field(f, kind, body, 0); }

// One "Layer" record placing (type, typed index) pairs.
void Layer(QelNativeFile& f, int index, std::initializer_list<std::pair<const char*, int>> elements)
{
    Field(f, "Layer", [&] {
        Entry(f, "Version", 100);
        for (const auto& element : elements)
            Field(f, "LayerElement", [&] {
                Entry(f, "Type", element.first);
                Entry(f, "TypedIndex", element.second);
            });
    }, index);
}

} // namespace

class Reader6MeshFixture : public Reader6Mesh {
protected:
    // A scene of one mesh model "Box" whose record body writes; the imported mesh, or null.
    QelMesh* ImportMesh(const std::function<void(QelNativeFile&)>& body)
    {
        Write6([&](QelNativeFile& f) {
            Definitions(f, {"Model"});
            Field(f, "Objects", [&] { Object(f, "Model", "Box", "Mesh", [&] { body(f); }); });
            Field(f, "Connections", [&] { Connect(f, "OO", "Model::Box", "Model::Scene"); });
        });
        if (!Import()) return nullptr;
        QelNode* node = scene->FindNodeByName("Box");
        return node ? node->GetMesh() : nullptr;
    }
};

TEST_P(Reader6MeshFixture, PolygonsFromTheirIndices)
{
    struct Row {
        std::vector<int> values;
        std::vector<std::vector<int>> polygons; // empty: the polygons are refused
        bool refused;
    };
    const Row rows[] = {
        {{0, 1, -3, 2, 3, -1}, {{0, 1, 2}, {2, 3, 0}}, false},
        {{0, 1, 2, -4}, {{0, 1, 2, 3}}, false},
        {{0, 1, -3, 1, 2}, {{0, 1, 2}, {1, 2}}, false}, // the last polygon stays open but in the mesh
        {{0, 1, -5}, {}, true},                         // past the control points
        {{0, 1, INT_MIN}, {}, true},                    // -v - 1 would overflow
        {{0, -8, 1, -2}, {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "polygons " << row.values.size() << " values, last " << row.values.back());
        QelMesh* mesh = ImportMesh([&](QelNativeFile& f) {
            DoubleArray(f, "Vertices", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
            IntArray(f, "PolygonVertexIndex", row.values);
        });
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetControlPointsCount(), 4);
        ASSERT_EQ(mesh->GetPolygonCount(), int(row.polygons.size()));
        for (size_t p = 0; p < row.polygons.size(); ++p) {
            ASSERT_EQ(mesh->GetPolygonSize(int(p)), int(row.polygons[p].size()));
            for (size_t v = 0; v < row.polygons[p].size(); ++v)
                EXPECT_EQ(mesh->GetPolygonVertex(int(p), int(v)), row.polygons[p][v]);
        }
        EXPECT_EQ(status.GetCode() != 0, row.refused) << status.GetErrorString();
    }
}

TEST_P(Reader6MeshFixture, MappingAndReferenceWords)
{
    struct Row {
        const char* mapping;
        const char* reference;
        QelMappingMode mode;
        QelReferenceMode referenceMode;
    };
    const Row rows[] = {
        {"ByVertice", "Direct", QelMappingMode::ByControlPoint, QelReferenceMode::Direct},
        {"ByPolygonVertex", "IndexToDirect", QelMappingMode::ByPolygonVertex, QelReferenceMode::IndexToDirect},
        {"ByPolygon", "Index", QelMappingMode::ByPolygon, QelReferenceMode::Index},
        {"AllSame", "index", QelMappingMode::AllSame, QelReferenceMode::Direct},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mapping);
        QelMesh* mesh = ImportMesh([&](QelNativeFile& f) {
            Quad(f);
            Element(f, "LayerElementNormal", [&] {
                Entry(f, "Version", 101);
                Entry(f, "Name", "Normals::Soft");
                Entry(f, "MappingInformationType", row.mapping);
                Entry(f, "ReferenceInformationType", row.reference);
                // Enough normals for any mapping, one index per polygon vertex.
                DoubleArray(f, "Normals", std::vector<double>(18, 0.5));
                IntArray(f, "NormalsIndex", {0, 1, 2, 3, 4, 5});
            });
            Layer(f, 0, {{"LayerElementNormal", 0}});
        });
        ASSERT_NE(mesh, nullptr);
        ASSERT_NE(mesh->GetLayer(0), nullptr);
        const QelLayerElementNormal* normals = mesh->GetLayer(0)->GetNormals();
        ASSERT_NE(normals, nullptr) << status.GetErrorString();
        EXPECT_EQ(normals->GetMappingMode(), row.mode);
        EXPECT_EQ(normals->GetReferenceMode(), row.referenceMode);
        EXPECT_STREQ(normals->GetName(), "Soft");
    }
}

TEST(Reader6LayerWords, MappingAndBlendWordsByVersion)
{
    struct Row {
        int version;
        const char* word;
        int mapping;
        int blend;
    };
    const Row rows[] = {
        {6, "ByEdge", 4, 5},          {5, "ByEdge", 0, 0},         {6, "ByVertice", 1, 5},
        {5, "AllSame", 5, 0},         {6, "Add", 0, 1},            {5, "Add", 0, 1},
        {5, "MaxBlend", 0, 31},       {6, "MaxBlend", 0, 31},      {6, "Screen\t", 0, 12},
        {6, "Screen", 0, 5},          {6, "Hardlight\t", 0, 17},   {6, "Hardlight", 0, 5},
        {5, "Screen\t", 0, 0},        {6, "Overlay", 0, 30},       {6, "Translucent", 0, 5},
        {6, "", 0, 5},                {5, "", 0, 0},               {6, "byvertice", 0, 5},
    };
    QelStatus fileStatus;
    QelNativeFile file(&fileStatus);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "version " << row.version << " word '" << row.word << "'");
        const QelNativeLayerReading reading(file, nullptr, row.version);
        EXPECT_EQ(reading.MappingModeFromName(row.word), row.mapping);
        EXPECT_EQ(reading.BlendModeFromName(row.word), row.blend);
    }
}

TEST_P(Reader6MeshFixture, TextureElementsWithTheirAlpha)
{
    // Mapped per polygon vertex, the elements stay on the geometry: textures are moved onto
    // materials only from per-polygon and whole-geometry elements.
    for (const double alpha : {1.7, -0.2, 0.4}) {
        SCOPED_TRACE(alpha);
        QelMesh* mesh = ImportMesh([&](QelNativeFile& f) {
            Quad(f);
            Element(f, "LayerElementBumpTextures", [&] {
                Entry(f, "MappingInformationType", "ByPolygonVertex");
                Entry(f, "ReferenceInformationType", "IndexToDirect");
                Entry(f, "BlendMode", "Hardlight\t");
                Entry(f, "TextureAlpha", alpha);
                IntArray(f, "TextureId", {0, 0, 0, 0, 0, 0});
            });
            Layer(f, 0, {{"LayerElementBumpTextures", 0}});
        });
        ASSERT_NE(mesh, nullptr);
        const QelLayerElementTexture* texture = mesh->GetLayer(0)->GetTextures(24);
        ASSERT_NE(texture, nullptr) << status.GetErrorString();
        EXPECT_EQ(texture->GetBlendMode(), 17);
        EXPECT_DOUBLE_EQ(texture->GetAlpha(), alpha > 1.0 ? 1.0 : (alpha < 0.0 ? 0.0 : alpha));
        EXPECT_EQ(texture->GetIndexArray()->GetCount(), 6);
    }

    // A direct texture element is not placed: its layer gets a fresh all-same element instead.
    QelMesh* mesh = ImportMesh([&](QelNativeFile& f) {
        Quad(f);
        Element(f, "LayerElementTexture", [&] {
            Entry(f, "MappingInformationType", "ByPolygon");
            Entry(f, "ReferenceInformationType", "Direct");
            Entry(f, "BlendMode", "Add");
        });
        Element(f, "LayerElementEmissive_Textures", [&] {
            Entry(f, "MappingInformationType", "ByPolygonVertex");
            Entry(f, "ReferenceInformationType", "Index");
            IntArray(f, "TextureId", {0, 1, 0, 1, 0, 1});
        });
        Layer(f, 0, {{"LayerElementTexture", 0}, {"LayerElementEmissive_Textures", 0}, {"LayerElementMaterial", 0}});
    });
    ASSERT_NE(mesh, nullptr);
    const QelLayer* layer = mesh->GetLayer(0);
    ASSERT_NE(layer->GetTextures(14), nullptr);
    EXPECT_EQ(layer->GetTextures(14)->GetMappingMode(), QelMappingMode::AllSame);
    EXPECT_EQ(layer->GetTextures(14)->GetBlendMode(), 0);
    ASSERT_NE(layer->GetTextures(16), nullptr) << "the underscore name is matched as written";
    EXPECT_EQ(layer->GetTextures(16)->GetIndexArray()->GetCount(), 6);
    ASSERT_NE(layer->GetMaterials(), nullptr) << "a missing material element is made";
    EXPECT_EQ(layer->GetMaterials()->GetMappingMode(), QelMappingMode::AllSame);
}

TEST_P(Reader6MeshFixture, SmoothingByElementVersionAndLayerIndices)
{
    for (const int version : {101, 102}) {
        SCOPED_TRACE(version);
        QelMesh* mesh = ImportMesh([&](QelNativeFile& f) {
            Quad(f);
            Element(f, "LayerElementSmoothing", [&] {
                Entry(f, "Version", version);
                Entry(f, "MappingInformationType", "ByPolygon");
                Entry(f, "ReferenceInformationType", "Index");
                if (version > 101) {
                    IntArray(f, "Smoothing", {3, 0});
                } else {
                    f.BeginWriteField("Smoothing");
                    f.WriteBool(true);
                    f.WriteBool(false);
                    f.EndWriteField();
                }
            });
            // The second record names a layer two past the last: one is added, the record skipped.
            Layer(f, 0, {{"LayerElementSmoothing", 0}});
            Layer(f, 3, {{"LayerElementSmoothing", 0}});
        });
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetLayerCount(), 2);
        const QelLayerElementSmoothing* smoothing = mesh->GetLayer(0)->GetSmoothing();
        ASSERT_NE(smoothing, nullptr);
        EXPECT_EQ(smoothing->GetReferenceMode(), QelReferenceMode::Direct) << "the reference word is not used";
        EXPECT_EQ(smoothing->GetDirectArray()->GetAt<int>(0), version > 101 ? 3 : 1);
        EXPECT_EQ(mesh->GetLayer(1)->GetSmoothing(), nullptr);
    }
}

TEST_P(Reader6MeshFixture, ElementsThatIndexPastTheirArraysAreDropped)
{
    struct Row {
        const char* what;
        std::function<void(QelNativeFile&)> element;
        const char* type;
    };
    const Row rows[] = {
        {"normal index past the normals",
         [](QelNativeFile& f) {
             Element(f, "LayerElementNormal", [&] {
                 Entry(f, "MappingInformationType", "ByVertice");
                 Entry(f, "ReferenceInformationType", "IndexToDirect");
                 DoubleArray(f, "Normals", {0, 0, 1});
                 IntArray(f, "NormalsIndex", {0, 0, 0, 9});
             });
         },
         "LayerElementNormal"},
        {"UV index negative",
         [](QelNativeFile& f) {
             Element(f, "LayerElementUV", [&] {
                 Entry(f, "MappingInformationType", "ByPolygonVertex");
                 Entry(f, "ReferenceInformationType", "IndexToDirect");
                 DoubleArray(f, "UV", {0, 0, 1, 1});
                 IntArray(f, "UVIndex", {0, 1, 0, 1, -7, 0});
             });
         },
         "LayerElementUV"},
        {"too few colours for the polygon vertices",
         [](QelNativeFile& f) {
             Element(f, "LayerElementColor", [&] {
                 Entry(f, "MappingInformationType", "ByPolygonVertex");
                 Entry(f, "ReferenceInformationType", "Direct");
                 DoubleArray(f, "Colors", {1, 0, 0, 1});
             });
         },
         "LayerElementColor"},
        {"too few polygon groups",
         [](QelNativeFile& f) {
             Element(f, "LayerElementPolygonGroup", [&] {
                 Entry(f, "MappingInformationType", "ByPolygon");
                 Entry(f, "ReferenceInformationType", "Index");
                 IntArray(f, "PolygonGroup", {0});
             });
         },
         "LayerElementPolygonGroup"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QelMesh* mesh = ImportMesh([&](QelNativeFile& f) {
            Quad(f);
            row.element(f);
            Layer(f, 0, {{row.type, 0}});
        });
        ASSERT_NE(mesh, nullptr);
        ASSERT_NE(mesh->GetLayer(0), nullptr);
        EXPECT_EQ(mesh->GetLayer(0)->GetNormals(), nullptr);
        EXPECT_EQ(mesh->GetLayer(0)->GetUVs(), nullptr);
        EXPECT_EQ(mesh->GetLayer(0)->GetVertexColors(), nullptr);
        EXPECT_EQ(mesh->GetLayer(0)->GetPolygonGroups(), nullptr);
        EXPECT_NE(status.GetCode(), 0) << "the drop is reported";
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, Reader6MeshFixture, ::testing::Bool(), Reader7EncodingName);
