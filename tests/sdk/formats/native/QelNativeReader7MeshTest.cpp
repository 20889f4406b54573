// Mesh and shape records, layer elements and layers of version-7 files, binary and ASCII, and
// meshes whose arrays do not hold together.
#include "QelReader7TestSupport.h"

#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelColor.h"
#include "sdk/rigging/QelShape.h"

#include <climits>
#include <vector>

using namespace Reader7;

namespace {

using Reader7Mesh = Reader7Test;

// A mesh record with the fields the body writes.
void MeshFile(QelNativeFile& f, const std::function<void()>& body)
{
    Documents(f);
    Definitions(f, {"Geometry"});
    Field(f, "Objects", [&] { Object(f, "Geometry", 10, "Box", "Mesh", body); });
}

void Vertices(QelNativeFile& f, int points)
{
    std::vector<double> v;
    for (int i = 0; i < 3 * points; ++i) v.push_back(i * 0.5);
    DoubleArray(f, "Vertices", v);
}

void Bools(QelNativeFile& f, const char* name, std::vector<int> values)
{
    bool stored[16] = {};
    for (size_t i = 0; i < values.size(); ++i) stored[i] = values[i] != 0;
    f.BeginWriteField(name);
    f.WriteArrayBool(int(values.size()), stored);
    f.EndWriteField();
}

// A "Layer" field placing elements by (type word, typed index).
void Layer(QelNativeFile& f, int index, std::vector<std::pair<const char*, int>> elements)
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

TEST_P(Reader7Mesh, PolygonIndexEncodingAndSubdivisionFields)
{
    struct Case {
        std::vector<int> indices;
        std::vector<std::vector<int>> polygons;
    };
    const std::vector<Case> cases = {
        {{0, 1, 2, -4, 2, 3, -1}, {{0, 1, 2, 3}, {2, 3, 0}}},
        {{0, 1, 2}, {{0, 1, 2}}},
        {{-1}, {{0}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        Write([&](QelNativeFile& f) {
            MeshFile(f, [&] {
                Entry(f, "GeometryVersion", 124);
                Entry(f, "PreviewDivisionLevels", 3); // not read without "Smoothness"
                Vertices(f, 4);
                IntArray(f, "PolygonVertexIndex", c.indices);
            });
        });
        ASSERT_TRUE(Import()) << status.GetErrorString();
        QelMesh* mesh = Member<QelMesh>("Box");
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetPolygonCount(), int(c.polygons.size()));
        for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
            ASSERT_EQ(mesh->GetPolygonSize(p), int(c.polygons[size_t(p)].size()));
            for (int v = 0; v < mesh->GetPolygonSize(p); ++v)
                EXPECT_EQ(mesh->GetPolygonVertex(p, v), c.polygons[size_t(p)][size_t(v)]);
        }
        EXPECT_EQ(mesh->GetPreviewDivisionLevels(), 0);
    }

    Write([&](QelNativeFile& f) {
        MeshFile(f, [&] {
            Entry(f, "Smoothness", 2);
            Entry(f, "PreviewDivisionLevels", 3);
            Entry(f, "RenderDivisionLevels", -4);
            Entry(f, "DisplaySubdivisions", 1);
            Entry(f, "PreserveHardEdges", 1);
            DoubleArray(f, "Vertices", {0, 1, 2, 3, 4, 5, 6});
            IntArray(f, "PolygonVertexIndex", {0, -2});
            IntArray(f, "Edges", {0, 1});
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelMesh* mesh = Member<QelMesh>("Box");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetSmoothness(), 2);
    EXPECT_EQ(mesh->GetPreviewDivisionLevels(), 3);
    EXPECT_EQ(mesh->GetRenderDivisionLevels(), 0);
    EXPECT_TRUE(mesh->GetDisplaySubdivisions());
    EXPECT_TRUE(mesh->GetPreserveHardEdges());
    EXPECT_FALSE(mesh->GetPreserveBorders());
    // Seven doubles: two points, the seventh is left over.
    ASSERT_EQ(mesh->GetControlPointsCount(), 2);
    EXPECT_DOUBLE_EQ(mesh->GetControlPointAt(1).z, 5.0);
    ASSERT_EQ(mesh->GetEdgeCount(), 2);
    EXPECT_EQ(mesh->GetEdgeStart(1), 1);
}

TEST_P(Reader7Mesh, CornersOrEdgesNamingNothingDropTheTopologyWithAStatus)
{
    struct Case {
        std::vector<int> indices;
        std::vector<int> edges;
        bool polygonsKept;
        bool edgesKept;
    };
    for (const Case& c : {Case{{0, 1, -5}, {}, false, false}, Case{{0, 1, INT_MIN}, {}, false, false},
                          Case{{0, 1, -3}, {0, 3}, true, false}, Case{{0, 1, -3}, {0, 2}, true, true}}) {
        Write([&](QelNativeFile& f) {
            MeshFile(f, [&] {
                Vertices(f, 3);
                IntArray(f, "PolygonVertexIndex", c.indices);
                if (!c.edges.empty()) IntArray(f, "Edges", c.edges);
            });
        });
        status = QelStatus();
        ASSERT_TRUE(Import());
        QelMesh* mesh = Member<QelMesh>("Box");
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetPolygonCount(), c.polygonsKept ? 1 : 0);
        EXPECT_EQ(mesh->GetEdgeCount(), c.edgesKept ? int(c.edges.size()) : 0);
        EXPECT_EQ(status.GetCode(), c.polygonsKept && c.edgesKept ? 0 : 1) << status.GetErrorString();
        EXPECT_EQ(mesh->GetControlPointsCount(), 3);
    }
}

TEST_P(Reader7Mesh, LayerElementsArePlacedByTypeAndTypedIndex)
{
    Write([&](QelNativeFile& f) {
        MeshFile(f, [&] {
            Vertices(f, 4);
            IntArray(f, "PolygonVertexIndex", {0, 1, 2, -4});
            Field(f, "LayerElementNormal", [&] {
                Entry(f, "Version", 102);
                Entry(f, "Name", "Normals::front");
                Entry(f, "MappingInformationType", "ByVertice");
                Entry(f, "ReferenceInformationType", "Direct");
                DoubleArray(f, "Normals", {0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, -1});
                DoubleArray(f, "NormalsW", {0.5, 0.25});
            }, 0);
            Field(f, "LayerElementColor", [&] {
                Entry(f, "Version", 101);
                Entry(f, "MappingInformationType", "ByPolygonVertex");
                Entry(f, "ReferenceInformationType", "IndexToDirect");
                DoubleArray(f, "Colors", {1, 0, 0, 1, 0, 1, 0, 1});
                IntArray(f, "ColorIndex", {0, 1, 1, 0});
            }, 0);
            Field(f, "LayerElementUV", [&] {
                Entry(f, "Version", 101);
                Entry(f, "Name", "map1");
                Entry(f, "MappingInformationType", "ByPolygonVertex");
                Entry(f, "ReferenceInformationType", "IndexToDirect");
                DoubleArray(f, "UV", {0, 0, 1, 0, 1, 1, 0, 1});
                IntArray(f, "UVIndex", {0, 1, 2, 3});
            }, 0);
            Field(f, "LayerElementBumpUV", [&] {
                Entry(f, "MappingInformationType", "ByPolygonVertex");
                DoubleArray(f, "UV", {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
            }, 0);
            Field(f, "LayerElementSmoothing", [&] {
                Entry(f, "Version", 101);
                Entry(f, "MappingInformationType", "ByPolygon");
                Bools(f, "Smoothing", {1});
            }, 0);
            Field(f, "LayerElementSmoothing", [&] {
                Entry(f, "Version", 102);
                Entry(f, "MappingInformationType", "ByPolygon");
                IntArray(f, "Smoothing", {7});
            }, 1);
            Field(f, "LayerElementUserData", [&] {
                Entry(f, "UserDataId", 3);
                Field(f, "UserDataArray", [&] {
                    Entry(f, "UserDataType", "Vector");
                    Entry(f, "UserDataName", "dir");
                });
            }, 0);
            Field(f, "LayerElementUserData", [&] {
                Entry(f, "UserDataId", 4);
                Entry(f, "MappingInformationType", "ByVertice");
                Field(f, "UserDataArray", [&] {
                    Entry(f, "UserDataType", "Float");
                    Entry(f, "UserDataName", "heat");
                    f.BeginWriteField("UserData");
                    const float heat[4] = {1, 2, 3, 4};
                    f.WriteArrayFloat(4, heat);
                    f.EndWriteField();
                });
            }, 1);
            Layer(f, 0, {{"LayerElementNormal", 0}, {"LayerElementColor", 0}, {"LayerElementUV", 0},
                         {"LayerElementSmoothing", 1}, {"LayerElementMaterial", 0}, {"LayerElementUserData", 0},
                         {"LayerElementBumpTextures", 0}, {"LayerElementBumpUV", 0}, {"LayerElementNormal", -1}});
            Layer(f, 1, {{"LayerElementSmoothing", 0}, {"LayerElementNormal", 5}});
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_EQ(status.GetCode(), 0) << status.GetErrorString();
    QelMesh* mesh = Member<QelMesh>("Box");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetLayerCount(), 2);
    QelLayer* layer = mesh->GetLayer(0);

    QelLayerElementNormal* normals = layer->GetNormals();
    ASSERT_NE(normals, nullptr);
    EXPECT_STREQ(normals->GetName(), "front");
    EXPECT_EQ(normals->GetMappingMode(), QelMappingMode::ByControlPoint);
    ASSERT_EQ(normals->GetDirectCount(), 4);
    EXPECT_DOUBLE_EQ(normals->GetDirectItem(0).w, 0.5);
    EXPECT_DOUBLE_EQ(normals->GetDirectItem(1).w, 0.25);
    EXPECT_DOUBLE_EQ(normals->GetDirectItem(2).w, 0.0);
    EXPECT_DOUBLE_EQ(normals->GetDirectItem(3).z, -1.0);

    QelLayerElementVertexColor* colors = layer->GetVertexColors();
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(colors->GetDirectCount(), 2);
    EXPECT_EQ(colors->GetIndexCount(), 4);
    EXPECT_DOUBLE_EQ(colors->GetDirectItem(1).GetGreen(), 1.0);

    QelLayerElementUV* uvs = layer->GetUVs(14);
    ASSERT_NE(uvs, nullptr);
    EXPECT_STREQ(uvs->GetName(), "map1");
    EXPECT_DOUBLE_EQ(uvs->GetDirectItem(2).y, 1.0);
    ASSERT_NE(layer->GetUVs(24), nullptr);
    EXPECT_DOUBLE_EQ(layer->GetUVs(24)->GetDirectItem(3).x, 0.5);
    ASSERT_NE(layer->GetTextures(24), nullptr);
    EXPECT_EQ(layer->GetTextures(24)->GetMappingMode(), QelMappingMode::AllSame);

    // A material slot named with typed index 0 but no material element gets an "all same" one.
    ASSERT_NE(layer->GetMaterials(), nullptr);
    EXPECT_EQ(layer->GetMaterials()->GetMappingMode(), QelMappingMode::AllSame);
    // The user data of a vector column makes no element: the entry 0 is the float one.
    QelLayerElementUserData* user = layer->GetUserData();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetId(), 4);
    ASSERT_NE(user->GetColumnArray(0), nullptr);
    EXPECT_EQ(user->GetColumnArray(0)->GetCount(), 4);
    EXPECT_FLOAT_EQ(user->GetColumnArray(0)->GetAt<float>(2), 3.0f);

    QelLayerElementSmoothing* ints = layer->GetSmoothing();
    ASSERT_NE(ints, nullptr);
    EXPECT_EQ(ints->GetDirectItem(0), 7);
    QelLayerElementSmoothing* bools = mesh->GetLayer(1)->GetSmoothing();
    ASSERT_NE(bools, nullptr);
    EXPECT_EQ(bools->GetDirectItem(0), 1);
    EXPECT_EQ(mesh->GetLayer(1)->GetNormals(), nullptr);
}

TEST_P(Reader7Mesh, ReferenceWordsDecideWhichIndexArraysAreRead)
{
    Write([&](QelNativeFile& f) {
        MeshFile(f, [&] {
            Vertices(f, 3);
            IntArray(f, "PolygonVertexIndex", {0, 1, -3});
            Field(f, "LayerElementColor", [&] {
                Entry(f, "MappingInformationType", "AllSame");
                Entry(f, "ReferenceInformationType", "Index");
                DoubleArray(f, "Colors", {1, 1, 1, 1});
                IntArray(f, "ColorIndex", {0});
            }, 0);
            Field(f, "LayerElementNormal", [&] {
                Entry(f, "MappingInformationType", "AllSame");
                Entry(f, "ReferenceInformationType", "Index");
                DoubleArray(f, "Normals", {0, 0, 1});
                IntArray(f, "NormalsIndex", {0});
            }, 0);
            Layer(f, 0, {{"LayerElementColor", 0}, {"LayerElementNormal", 0}});
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelLayer* layer = Member<QelMesh>("Box")->GetLayer(0);
    ASSERT_NE(layer->GetNormals(), nullptr);
    EXPECT_EQ(layer->GetNormals()->GetIndexCount(), 1);
    // Colours read their indices only for "IndexToDirect": this element holds too few indices for
    // its mapping and leaves the mesh.
    EXPECT_EQ(layer->GetVertexColors(), nullptr);
    EXPECT_EQ(status.GetCode(), 1);
}

TEST_P(Reader7Mesh, ElementsThatDoNotCoverTheirMappingAreTakenOut)
{
    struct Case {
        const char* mapping;
        const char* reference;
        int directItems;
        std::vector<int> indices;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"ByPolygonVertex", "Direct", 4, {}, true},      {"ByPolygonVertex", "Direct", 3, {}, false},
        {"ByVertice", "Direct", 4, {}, true},            {"ByPolygon", "Direct", 1, {}, true},
        {"ByPolygon", "Direct", 0, {}, false},           {"ByPolygonVertex", "IndexToDirect", 2, {0, 1, 1, 0}, true},
        {"ByPolygonVertex", "IndexToDirect", 2, {0, 1, 2, 0}, false},
        {"ByPolygonVertex", "IndexToDirect", 2, {0, 1, -1, 0}, true},
        {"ByPolygonVertex", "IndexToDirect", 2, {0, 1}, false},
        {"ByEdge", "Direct", 1, {}, true} /* the mesh has no edges to cover */, {"AllSame", "Direct", 1, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mapping) + " " + c.reference + " " + std::to_string(c.directItems));
        Write([&](QelNativeFile& f) {
            MeshFile(f, [&] {
                Vertices(f, 4);
                IntArray(f, "PolygonVertexIndex", {0, 1, 2, -4});
                Field(f, "LayerElementUV", [&] {
                    Entry(f, "MappingInformationType", c.mapping);
                    Entry(f, "ReferenceInformationType", c.reference);
                    DoubleArray(f, "UV", std::vector<double>(size_t(2 * c.directItems), 0.5));
                    if (!c.indices.empty()) IntArray(f, "UVIndex", c.indices);
                }, 0);
                Layer(f, 0, {{"LayerElementUV", 0}});
            });
        });
        status = QelStatus();
        ASSERT_TRUE(Import());
        QelMesh* mesh = Member<QelMesh>("Box");
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetLayer(0)->GetUVs(14) != nullptr, c.kept);
        EXPECT_EQ(status.GetCode(), c.kept ? 0 : 1);
    }
}

TEST_P(Reader7Mesh, ShapeRecordsTakeIndicesPointsAndNormals)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Geometry"});
        Field(f, "Objects", [&] {
            Object(f, "Geometry", 20, "Smile", "Shape", [&] {
                Entry(f, "Version", 100);
                IntArray(f, "Indexes", {3, 5});
                DoubleArray(f, "Vertices", {1, 2, 3, 4, 5, 6, 7, 8, 9});
                DoubleArray(f, "Normals", {0, 1, 0, 0, 0, 1, 1, 0, 0});
                Properties(f, [&] { P(f, "Note", "Number", "", "", 1.0); });
            });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelShape* shape = Member<QelShape>("Smile");
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->GetControlPointIndicesCount(), 2);
    EXPECT_EQ(shape->GetControlPointIndices()[1], 5);
    // Three points in the array, two indices: two points.
    ASSERT_EQ(shape->GetControlPointsCount(), 2);
    EXPECT_DOUBLE_EQ(shape->GetControlPointAt(1).x, 4.0);
    QelLayerElementNormal* normals = shape->GetLayer(0)->GetNormals();
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(normals->GetMappingMode(), QelMappingMode::ByControlPoint);
    ASSERT_EQ(normals->GetDirectCount(), 2);
    EXPECT_DOUBLE_EQ(normals->GetDirectItem(1).z, 1.0);
    EXPECT_DOUBLE_EQ(shape->FindProperty("Note").Get<double>(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Encodings, Reader7Mesh, ::testing::Values(true, false), Reader7EncodingName);
