#include "QelColladaTestSupport.h"

#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/object/QelColor.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/shading/QelSurfaceMaterial.h"

namespace {

using Polys = std::vector<std::vector<int>>;
using Ints = std::vector<int>;

class ColladaGeometryTest : public ColladaTest {
protected:
    bool ReadWith(const std::string& primitives, const std::string& libraries = "", const std::string& binding = "")
    {
        return Read(Doc(libraries + "<library_geometries>" + Square("g", primitives) + "</library_geometries>",
                        "<node id=\"n\"><instance_geometry url=\"#g\">" + binding + "</instance_geometry></node>"));
    }
    QelLayer* Layer(int i) { return MeshOf("n") ? MeshOf("n")->GetLayer(i) : nullptr; }
};

constexpr const char* kVertex0 = "<input semantic=\"VERTEX\" source=\"#g-vtx\" offset=\"0\"/>";

TEST_F(ColladaGeometryTest, PrimitiveKindsBuildPolygonsFromTheirTuples)
{
    struct Case {
        const char* primitives;
        Polys polygons;
        Ints normalIndices;
    };
    const Case cases[] = {
        {"<triangles count=\"2\"><input semantic=\"VERTEX\" source=\"#g-vtx\" offset=\"0\"/>"
         "<input semantic=\"NORMAL\" source=\"#g-nrm\" offset=\"1\"/><p>0 0 1 1 2 2 2 3 1 4 3 5</p></triangles>",
         {{0, 1, 2}, {2, 1, 3}},
         {0, 1, 2, 3, 4, 5}},
        // Tuples end at the stride's last position whatever input holds it.
        {"<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#g-vtx\" offset=\"1\"/>"
         "<input semantic=\"NORMAL\" source=\"#g-nrm\" offset=\"0\"/><p>0 0 1 1 2 2</p></triangles>",
         {{0, 1, 2}},
         {0, 1, 2}},
        {"<polylist count=\"2\"><input semantic=\"VERTEX\" source=\"#g-vtx\" offset=\"0\"/><vcount>4 3</vcount>"
         "<p>0 1 2 3 0 1 2</p></polylist>",
         {{0, 1, 2, 3}, {0, 1, 2}},
         {}},
        {"<polygons count=\"2\"><input semantic=\"VERTEX\" source=\"#g-vtx\" offset=\"0\"/><p>0 1 2 3</p><p>3 2 1</p></polygons>",
         {{0, 1, 2, 3}, {3, 2, 1}},
         {}},
        // A triangle list that stops inside a group ends with a polygon of the tuples left.
        {"<triangles count=\"3\"><input semantic=\"VERTEX\" source=\"#g-vtx\" offset=\"0\"/>"
         "<input semantic=\"NORMAL\" source=\"#g-nrm\" offset=\"1\"/><p>0 0 1 1 2 2 2 3 3 4</p><p>1 5</p></triangles>",
         {{0, 1, 2}, {2, 3}, {1}},
         {0, 1, 2, 3, 4, 5}},
        // Points and edges are polygons of one and two corners, with their layer indices; a
        // count of 0 makes nothing.
        {"<polylist count=\"4\"><input semantic=\"VERTEX\" source=\"#g-vtx\" offset=\"0\"/>"
         "<input semantic=\"NORMAL\" source=\"#g-nrm\" offset=\"1\"/><vcount>1 0 2 3</vcount>"
         "<p>3 0 0 1 1 2 0 3 1 4 2 5</p></polylist>",
         {{3}, {0, 1}, {0, 1, 2}},
         {0, 1, 2, 3, 4, 5}},
        {"<polygons count=\"3\"><input semantic=\"VERTEX\" source=\"#g-vtx\" offset=\"0\"/>"
         "<input semantic=\"NORMAL\" source=\"#g-nrm\" offset=\"1\"/><p>2 0 3 1</p><p/><p>1 2</p><p>0 3 1 4 2 5</p></polygons>",
         {{2, 3}, {1}, {0, 1, 2}},
         {0, 1, 2, 3, 4, 5}},
        // Two inputs on one element give its indices polygon by polygon, each input's in turn.
        {"<triangles count=\"2\"><input semantic=\"VERTEX\" source=\"#g-vtx\" offset=\"0\"/>"
         "<input semantic=\"NORMAL\" source=\"#g-nrm\" offset=\"1\"/><input semantic=\"NORMAL\" source=\"#g-nrm\" offset=\"2\"/>"
         "<p>0 0 5 1 1 4 2 2 3 2 3 2 1 4 1 3 5 0</p></triangles>",
         {{0, 1, 2}, {2, 1, 3}},
         {0, 1, 2, 5, 4, 3, 3, 4, 5, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        Reset();
        ASSERT_TRUE(ReadWith(c.primitives)) << c.primitives;
        QelMesh* mesh = MeshOf("n");
        ASSERT_NE(mesh, nullptr) << c.primitives;
        EXPECT_EQ(Polygons(mesh), c.polygons) << c.primitives;
        EXPECT_TRUE(mesh->ValidatePolygonVertices());
        if (!c.normalIndices.empty()) {
            QelLayerElementNormal* normals = Layer(0)->GetNormals();
            ASSERT_NE(normals, nullptr);
            EXPECT_EQ(normals->GetMappingMode(), QelMappingMode::ByPolygonVertex);
            EXPECT_EQ(normals->GetReferenceMode(), QelReferenceMode::IndexToDirect);
            EXPECT_EQ(Items<int>(normals->GetIndexArray()), c.normalIndices) << c.primitives;
            EXPECT_EQ(Items<QelVector4>(normals->GetDirectArray())[5].z, 6.0);
        }
    }
}

// Index texts in every form the number grammar takes: signs, leading zeros, long digit runs, each
// kind of white space, and a list cut short by a point or a word.
TEST_F(ColladaGeometryTest, IndexListsReadEveryFormOfTheGrammar)
{
    struct Case {
        const char* p;
        Polys polygons;
    };
    const Case cases[] = {
        {"0 1 2 3 0 1 2", {{0, 1, 2, 3}, {0, 1, 2}}},
        {"+0 +1 2 3 0 -0 2", {{0, 1, 2, 3}, {0, 0, 2}}},
        {"000000000000 0000000001 002 00000000003\t0\r\n1\t\t2\r\n", {{0, 1, 2, 3}, {0, 1, 2}}},
        // The digits run on past a separator-less end: the list stops after the number it ends.
        {"0 1 2 3 0 1 2x9", {{0, 1, 2, 3}, {0, 1, 2}}},
        // A list cut short leaves its last polygon with the corners read before the cut.
        {"0 1 2 3 0 1.5 2", {{0, 1, 2, 3}, {0, 1}}},
        {"0 1 2 3 0 1 word", {{0, 1, 2, 3}, {0, 1}}},
        // Past 32 bits a number fails and ends the list.
        {"0 1 2 3 0 1 2147483648", {{0, 1, 2, 3}, {0, 1}}},
        {"0 1 2 3 0 1 99999999999", {{0, 1, 2, 3}, {0, 1}}},
        {"0 1 2 3 0 1 -", {{0, 1, 2, 3}, {0, 1}}},
    };
    for (const Case& c : cases) {
        Reset();
        ASSERT_TRUE(ReadWith(std::string("<polylist count=\"2\">") + kVertex0 + "<vcount>4 3</vcount><p>" + c.p +
                             "</p></polylist>"))
            << c.p;
        QelMesh* mesh = MeshOf("n");
        ASSERT_NE(mesh, nullptr) << c.p;
        EXPECT_EQ(Polygons(mesh), c.polygons) << c.p;
    }
}

TEST_F(ColladaGeometryTest, UVSetsGoToTheirLayersAndShortIndexListsArePadded)
{
    ASSERT_TRUE(ReadWith(std::string("<triangles count=\"1\">") + kVertex0 +
                         "<input semantic=\"TEXCOORD\" source=\"#g-uv0\" offset=\"0\" set=\"0\"/>"
                         "<input semantic=\"TEXCOORD\" source=\"#g-uv1\" offset=\"0\" set=\"1\"/><p>0 1 2</p></triangles>"
                         "<triangles count=\"1\">" +
                         kVertex0 + "<p>0 2 3</p></triangles>"));
    QelMesh* mesh = MeshOf("n");
    ASSERT_NE(mesh, nullptr);
    ASSERT_GE(mesh->GetLayerCount(), 2);
    QelLayerElementUV* first = Layer(0)->GetUVs(14);
    QelLayerElementUV* second = Layer(1)->GetUVs(14);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The second triangle has no UVs: its corners are padded with index 0.
    EXPECT_EQ(Items<int>(first->GetIndexArray()), (Ints{0, 1, 2, 0, 0, 0}));
    EXPECT_EQ(Items<int>(second->GetIndexArray()), (Ints{0, 1, 2, 0, 0, 0}));
    const auto uvs = Items<QelVector2>(second->GetDirectArray());
    ASSERT_EQ(uvs.size(), 4u);
    EXPECT_EQ(uvs[1].x, 6.0);
    EXPECT_EQ(uvs[1].y, 6.0); // the first two of three values per item
}

TEST_F(ColladaGeometryTest, VerticesInputsAreMappedByControlPoint)
{
    const std::string geometry =
        "<library_geometries><geometry id=\"g\"><mesh>"
        "<source id=\"p\"><float_array>0 0 0 1 0 0 0 1 0</float_array><technique_common><accessor count=\"3\" stride=\"3\"/></technique_common></source>"
        "<source id=\"t\"><float_array>1 2 9 3 4 9 5 6 9</float_array><technique_common><accessor count=\"3\" stride=\"3\"/></technique_common></source>"
        "<source id=\"c\"><float_array>0.5 0.5 0.5 0.2 1 1 1 0.2 0 0 0 0.2</float_array><technique_common><accessor count=\"3\" stride=\"4\"/></technique_common></source>"
        "<source id=\"short\"><float_array>0 1 0 0 1 0</float_array><technique_common><accessor count=\"2\" stride=\"3\"/></technique_common></source>"
        "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/><input semantic=\"TEXCOORD\" source=\"#t\"/>"
        "<input semantic=\"COLOR\" source=\"#c\"/><input semantic=\"WEIRD\" source=\"#p\"/>"
        "<input semantic=\"TEXTANGENT\" source=\"#t\"/><input semantic=\"TEXBINORMAL\" source=\"#short\"/></vertices>"
        "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>0 1 2</p></triangles>"
        "</mesh></geometry></library_geometries>";
    ASSERT_TRUE(Read(Doc(geometry, "<node id=\"n\"><instance_geometry url=\"#g\"/></node>")));
    QelLayerElementUV* uvs = Layer(0)->GetUVs(14);
    ASSERT_NE(uvs, nullptr);
    EXPECT_EQ(uvs->GetMappingMode(), QelMappingMode::ByControlPoint);
    EXPECT_EQ(Items<QelVector2>(uvs->GetDirectArray())[2].y, 6.0);
    QelLayerElementVertexColor* colours = Layer(0)->GetVertexColors();
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(Items<QelColor>(colours->GetDirectArray())[0].GetAlpha(), 1.0);
    EXPECT_TRUE(HasNote("ERROR: WEIRD not supported in vertices element"));
    QelLayerElement* tangents = Layer(0)->GetTangents();
    ASSERT_NE(tangents, nullptr);
    EXPECT_EQ(tangents->GetMappingMode(), QelMappingMode::ByControlPoint);
    EXPECT_EQ(Items<QelVector4>(tangents->GetDirectArray())[2].x, 5.0);
    // Fewer binormals than control points cover nothing: the element goes.
    EXPECT_EQ(Layer(0)->GetBinormals(), nullptr);
    EXPECT_TRUE(HasNote("Warning: A layer element of \"g\" does not cover its mapping; it is dropped."))
        << ::testing::PrintToString(Notes());
}

// An accessor's params bind values of each item in order, a param without a name skipping one,
// and its offset says where the first item starts.
TEST_F(ColladaGeometryTest, AccessorsSkipUnnamedParamsAndStartAtTheirOffset)
{
    struct Case {
        const char* label;
        const char* values; // three items
        const char* accessor;
        const char* params;
        const char* points; // x,y,z of the three points
        const char* uvs;    // the same array as UVs
    };
    const Case cases[] = {
        {"named in order", "1 2 3 9 4 5 6 9 7 8 9 9", "count=\"3\" stride=\"4\"",
         "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/><param type=\"float\"/>",
         "1,2,3 4,5,6 7,8,9", "1,2 4,5 7,8"},
        {"an unnamed param first", "9 1 2 3 9 4 5 6 9 7 8 9", "count=\"3\" stride=\"4\"",
         "<param type=\"float\"/><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/>",
         "1,2,3 4,5,6 7,8,9", "1,2 4,5 7,8"},
        {"an unnamed param between", "1 9 2 3 4 9 5 6 7 9 8 9", "count=\"3\" stride=\"4\"",
         "<param name=\"X\" type=\"float\"/><param type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/>",
         "1,2,3 4,5,6 7,8,9", "1,2 4,5 7,8"},
        {"no param named", "1 2 3 9 4 5 6 9 7 8 9 9", "count=\"3\" stride=\"4\"",
         "<param type=\"float\"/><param type=\"float\"/><param type=\"float\"/><param type=\"float\"/>", "1,2,3 4,5,6 7,8,9", "1,2 4,5 7,8"},
        {"an offset", "9 9 1 2 3 4 5 6 7 8 9", "count=\"3\" stride=\"3\" offset=\"2\"", "", "1,2,3 4,5,6 7,8,9", "1,2 4,5 7,8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto source = [&](const char* id) {
            return std::string("<source id=\"") + id + "\"><float_array>" + c.values + "</float_array><technique_common><accessor " +
                   c.accessor + ">" + c.params + "</accessor></technique_common></source>";
        };
        const std::string geometry =
            "<library_geometries><geometry id=\"g\"><mesh>" + source("p") + source("t") +
            "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>"
            "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
            "<input semantic=\"TEXCOORD\" source=\"#t\" offset=\"0\" set=\"0\"/><p>0 1 2</p></triangles></mesh></geometry></library_geometries>";
        ASSERT_TRUE(Read(Doc(geometry, "<node id=\"n\"><instance_geometry url=\"#g\"/></node>")));
        QelMesh* mesh = MeshOf("n");
        ASSERT_NE(mesh, nullptr);
        std::string points;
        for (int i = 0; i < mesh->GetControlPointsCount(); ++i) {
            const QelVector4 p = mesh->GetControlPointAt(i);
            points += (i ? " " : "") + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + "," + std::to_string(int(p.z));
        }
        EXPECT_EQ(points, c.points);
        std::string uvs;
        QelLayerElementUV* element = Layer(0) ? Layer(0)->GetUVs(14) : nullptr;
        for (const QelVector2& uv : Items<QelVector2>(element ? element->GetDirectArray() : nullptr))
            uvs += (uvs.empty() ? "" : " ") + std::to_string(int(uv.x)) + "," + std::to_string(int(uv.y));
        EXPECT_EQ(uvs, c.uvs);
        Reset();
    }
}

TEST_F(ColladaGeometryTest, MaterialSymbolsGiveIndicesPerPrimitive)
{
    const std::string shading =
        "<library_effects><effect id=\"fx\"><profile_COMMON><technique sid=\"t\"><lambert/></technique></profile_COMMON></effect></library_effects>"
        "<library_materials><material id=\"red\"><instance_effect url=\"#fx\"/></material>"
        "<material id=\"blue\"><instance_effect url=\"#fx\"/></material></library_materials>";
    const std::string binding = "<bind_material><technique_common><instance_material symbol=\"A\" target=\"#red\"/>"
                                "<instance_material symbol=\"B\" target=\"#blue\"/>"
                                "<instance_material symbol=\"C\" target=\"#missing\"/></technique_common></bind_material>";
    ASSERT_TRUE(ReadWith(std::string("<triangles count=\"1\" material=\"A\">") + kVertex0 +
                             "<p>0 1 2</p></triangles><triangles count=\"2\" material=\"B\">" + kVertex0 +
                             "<p>0 2 3 1 2 3</p></triangles>",
                         shading, binding));
    QelLayerElementMaterial* materials = Layer(0)->GetMaterials();
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->GetMappingMode(), QelMappingMode::ByPolygon);
    EXPECT_EQ(Items<int>(materials->GetIndexArray()), (Ints{0, 1, 1}));
    // Two materials over one effect are two objects; the missing one is reported and skipped.
    EXPECT_EQ(Find("n")->GetMaterialCount(), 2);
    EXPECT_NE(Find("n")->GetMaterial(0), Find("n")->GetMaterial(1));
    EXPECT_TRUE(HasNote("Warning: No <material> element with ID \"missing\" exists."));

    Reset();
    ASSERT_TRUE(ReadWith(std::string("<triangles count=\"1\" material=\"B\">") + kVertex0 + "<p>0 1 2</p></triangles>",
                         shading, binding));
    materials = Layer(0)->GetMaterials();
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->GetMappingMode(), QelMappingMode::AllSame);
    EXPECT_EQ(Items<int>(materials->GetIndexArray()), (Ints{0}));
}

// A mesh of many primitives, each with its own material, as CAD exporters write them: each finds
// its symbol's index (a symbol bound twice gives its first) and its source (an id given twice
// gives the first child of that id, even one written after the primitives).
TEST_F(ColladaGeometryTest, ManyPrimitivesFindTheirMaterialsAndSources)
{
    constexpr int kMaterials = 18;
    std::string shading = "<library_effects>";
    for (int i = 0; i < kMaterials; ++i)
        shading += "<effect id=\"fx" + std::to_string(i) +
                   "\"><profile_COMMON><technique sid=\"t\"><lambert/></technique></profile_COMMON></effect>";
    shading += "</library_effects><library_materials>";
    for (int i = 0; i < kMaterials; ++i)
        shading += "<material id=\"m" + std::to_string(i) + "\"><instance_effect url=\"#fx" + std::to_string(i) +
                   "\"/></material>";
    shading += "</library_materials>";
    std::string binding = "<bind_material><technique_common>";
    for (int i = 0; i < kMaterials; ++i)
        binding += "<instance_material symbol=\"S" + std::to_string(i) + "\" target=\"#m" + std::to_string(i) + "\"/>";
    binding += "<instance_material symbol=\"S2\" target=\"#m17\"/></technique_common></bind_material>";
    std::string primitives;
    Ints expected;
    for (int i = 0; i <= kMaterials; ++i) {
        const int symbol = i < kMaterials ? kMaterials - 1 - i : 2;
        primitives += "<triangles count=\"1\" material=\"S" + std::to_string(symbol) + "\">" + kVertex0 +
                      "<input semantic=\"NORMAL\" source=\"#g-nrm\" offset=\"0\"/><p>0 1 2</p></triangles>";
        expected.push_back(symbol);
    }
    primitives += "<source id=\"g-nrm\"><float_array count=\"9\">7 7 7 7 7 7 7 7 7</float_array>"
                  "<technique_common><accessor count=\"3\" stride=\"3\"/></technique_common></source>";
    ASSERT_TRUE(ReadWith(primitives, shading, binding));
    QelLayerElementMaterial* materials = Layer(0)->GetMaterials();
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->GetMappingMode(), QelMappingMode::ByPolygon);
    EXPECT_EQ(Items<int>(materials->GetIndexArray()), expected);
    QelLayerElementNormal* normals = Layer(0)->GetNormals();
    ASSERT_NE(normals, nullptr);
    const auto direct = Items<QelVector4>(normals->GetDirectArray());
    ASSERT_EQ(direct.size(), 6u); // the first g-nrm, once
    EXPECT_EQ(direct[5].z, 6.0);
}

TEST_F(ColladaGeometryTest, LinesAndLineStripsBecomeLineGeometry)
{
    const std::string geometry =
        "<library_geometries><geometry id=\"g\"><mesh>"
        "<source id=\"p\"><float_array>0 0 0 1 0 0 2 0 0 3 0 0 4 0 0 5 0 0 6 0 0</float_array>"
        "<technique_common><accessor count=\"7\" stride=\"3\"/></technique_common></source>"
        "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>"
        "<lines count=\"3\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>0 1 1 2 5 6</p></lines>"
        "<linestrips count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>3 4 5</p></linestrips>"
        "<tristrips count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>0 1 2</p></tristrips>"
        "</mesh></geometry></library_geometries>";
    ASSERT_TRUE(Read(Doc(geometry, "<node id=\"n\"><instance_geometry url=\"#g\"/></node>")));
    QelNode* node = Find("n");
    // The empty mesh first, then the lines, then the strips.
    ASSERT_EQ(node->GetNodeAttributeCount(), 3);
    QelMesh* mesh = node->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetPolygonCount(), 0);
    EXPECT_EQ(mesh->GetControlPointsCount(), 7);
    QelLine* lines = QelCast<QelLine>(node->GetNodeAttributeByIndex(1));
    QelLine* strips = QelCast<QelLine>(node->GetNodeAttributeByIndex(2));
    ASSERT_NE(lines, nullptr);
    ASSERT_NE(strips, nullptr);
    Ints points;
    for (int i = 0; i < lines->GetIndexArraySize(); ++i) points.push_back(lines->GetPointIndexAt(i));
    EXPECT_EQ(points, (Ints{0, 1, 2, 5, 6}));
    ASSERT_EQ(lines->GetEndPointCount(), 2);
    EXPECT_EQ(lines->GetEndPointAt(0), 2);
    EXPECT_EQ(lines->GetEndPointAt(1), 4);
    EXPECT_EQ(strips->GetIndexArraySize(), 3);
    EXPECT_EQ(strips->GetEndPointCount(), 1);
    EXPECT_TRUE(HasNote("Warning: <tristrips> primitives are not supported; they are skipped."));
}

TEST_F(ColladaGeometryTest, ElementsShortOfTheirMappingAreDropped)
{
    // Two UVs for four control points: the element would be read past its end.
    const std::string geometry =
        "<library_geometries><geometry id=\"g\"><mesh>"
        "<source id=\"p\"><float_array>0 0 0 1 0 0 1 1 0 0 1 0</float_array><technique_common><accessor count=\"4\" stride=\"3\"/></technique_common></source>"
        "<source id=\"t\"><float_array>0 0 1 1</float_array><technique_common><accessor count=\"2\" stride=\"2\"/></technique_common></source>"
        "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/><input semantic=\"TEXCOORD\" source=\"#t\"/></vertices>"
        "<polylist count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><vcount>4</vcount><p>0 1 2 3</p></polylist>"
        "</mesh></geometry></library_geometries>";
    ASSERT_TRUE(Read(Doc(geometry, "<node id=\"n\"><instance_geometry url=\"#g\"/></node>")));
    ASSERT_NE(MeshOf("n"), nullptr);
    EXPECT_EQ(Layer(0)->GetUVs(14), nullptr);
    EXPECT_TRUE(HasNote("Warning: A layer element of \"g\" does not cover its mapping; it is dropped."));
}

TEST_F(ColladaGeometryTest, GeometryUnitsScaleControlPoints)
{
    std::string geometry = Square("g", std::string("<triangles count=\"1\">") + kVertex0 + "<p>0 1 2</p></triangles>");
    geometry.insert(geometry.find("<mesh>"), "<asset><unit meter=\"1\"/></asset>");
    ASSERT_TRUE(Read(Doc("<library_geometries>" + geometry + "</library_geometries>",
                         "<node id=\"n\"><instance_geometry url=\"#g\"/></node>")));
    EXPECT_EQ(MeshOf("n")->GetControlPoints()[1].x, 100.0);
    EXPECT_EQ(MeshOf("n")->GetControlPoints()[1].w, 1.0);
}

TEST_F(ColladaGeometryTest, PrimitivesWithDifferentSourcesKeepTheirOwnValues)
{
    // Two primitives fill one normal element from different sources: both keep what they index.
    const std::string primitives =
        std::string("<triangles count=\"1\">") + kVertex0 +
        "<input semantic=\"NORMAL\" source=\"#g-nrm\" offset=\"0\"/><p>0 1 2</p></triangles>"
        "<triangles count=\"1\">" + kVertex0 + "<input semantic=\"NORMAL\" source=\"#g-uv1\" offset=\"0\"/><p>1 2 3</p></triangles>";
    ASSERT_TRUE(ReadWith(primitives));
    QelLayerElementNormal* normals = Layer(0)->GetNormals();
    ASSERT_NE(normals, nullptr);
    const auto direct = Items<QelVector4>(normals->GetDirectArray());
    const auto indices = Items<int>(normals->GetIndexArray());
    ASSERT_EQ(indices.size(), 6u);
    EXPECT_EQ(direct[size_t(indices[0])].z, 1.0); // first source, item 0
    EXPECT_EQ(direct[size_t(indices[3])].x, 6.0); // second source, item 1: (6, 6, 9)
    EXPECT_EQ(direct[size_t(indices[3])].z, 9.0);
}

} // namespace

namespace {

TEST_F(ColladaGeometryTest, MeshesOfOneDocumentKeepNothingOfEachOther)
{
    // One read, four meshes: the first has a second UV set and its inputs out of offset order, the
    // second is refused in the middle of its list, the third (a polylist) and fourth have only
    // normals. Each mesh holds its own polygons and indices, and none of another's elements.
    const std::string uvs = "<triangles count=\"2\"><input semantic=\"NORMAL\" source=\"#a-nrm\" offset=\"2\"/>"
                            "<input semantic=\"TEXCOORD\" source=\"#a-uv1\" offset=\"1\" set=\"1\"/>" +
                            std::string("<input semantic=\"VERTEX\" source=\"#a-vtx\" offset=\"0\"/>") +
                            "<p>0 3 5 1 2 4 2 1 3 2 1 3 1 2 4 3 0 2</p></triangles>";
    const std::string refused = "<triangles count=\"2\"><input semantic=\"VERTEX\" source=\"#b-vtx\" offset=\"0\"/>"
                                "<input semantic=\"NORMAL\" source=\"#b-nrm\" offset=\"1\"/><p>0 0 1 1 2 2 3 3 2 9 1 1</p>"
                                "</triangles>";
    const std::string polylist = "<polylist count=\"2\"><input semantic=\"VERTEX\" source=\"#c-vtx\" offset=\"0\"/>"
                                 "<input semantic=\"NORMAL\" source=\"#c-nrm\" offset=\"1\"/><vcount>4 3</vcount>"
                                 "<p>3 5 2 4 1 3 0 2 0 1 1 0 2 1</p></polylist>";
    const std::string triangle = "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#d-vtx\" offset=\"0\"/>"
                                 "<input semantic=\"NORMAL\" source=\"#d-nrm\" offset=\"1\"/><p>2 0 3 1 0 2</p></triangles>";
    const std::string libraries = "<library_geometries>" + Square("a", uvs) + Square("b", refused) +
                                  Square("c", polylist) + Square("d", triangle) + "</library_geometries>";
    std::string nodes;
    for (const char* id : {"a", "b", "c", "d"})
        nodes += std::string("<node id=\"n") + id + "\" name=\"n" + id + "\"><instance_geometry url=\"#" + id +
                 "\"/></node>";
    ASSERT_TRUE(Read(Doc(libraries, nodes)));
    EXPECT_TRUE(HasNoteStarting("ERROR: The mesh \"b\" has indices outside its sources"));
    EXPECT_EQ(MeshOf("nb"), nullptr);

    struct Expected {
        const char* node;
        Polys polygons;
        Ints normalIndices;
        int layers;
    };
    const Expected expected[] = {
        {"na", {{0, 1, 2}, {2, 1, 3}}, {5, 4, 3, 3, 4, 2}, 2},
        {"nc", {{3, 2, 1, 0}, {0, 1, 2}}, {5, 4, 3, 2, 1, 0, 1}, 1},
        {"nd", {{2, 3, 0}}, {0, 1, 2}, 1},
    };
    for (const Expected& e : expected) {
        QelMesh* mesh = MeshOf(e.node);
        ASSERT_NE(mesh, nullptr) << e.node;
        EXPECT_EQ(Polygons(mesh), e.polygons) << e.node;
        EXPECT_EQ(mesh->GetLayerCount(), e.layers) << e.node;
        QelLayerElementNormal* normals = mesh->GetLayer(0)->GetNormals();
        ASSERT_NE(normals, nullptr) << e.node;
        EXPECT_EQ(Items<int>(normals->GetIndexArray()), e.normalIndices) << e.node;
        EXPECT_EQ(normals->GetDirectArray()->GetCount(), 6) << e.node;
        EXPECT_EQ(mesh->GetLayer(0)->GetUVs(), nullptr) << e.node;
    }
    // Only the first mesh has the second UV set: (u, v) of the three-component source, by its indices.
    QelLayerElementUV* uv1 = MeshOf("na")->GetLayer(1)->GetUVs();
    ASSERT_NE(uv1, nullptr);
    EXPECT_EQ(Items<int>(uv1->GetIndexArray()), (Ints{3, 2, 1, 1, 2, 0}));
}

} // namespace
