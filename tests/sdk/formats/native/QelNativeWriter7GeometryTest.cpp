// Geometry records of the version-7 writer: meshes (polygon ends, subdivision, matrices), lines,
// patches, shapes, and the layer elements and "Layer" records of a geometry.
#include "QelWriter7TestSupport.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/shading/QelSurfaceMaterial.h"

using namespace QelWriter7Test;

namespace {

using Values = std::vector<std::string>;

class Writer7Geometry : public Writer7Fixture {
protected:
    // A triangle and a quad sharing an edge: polygon vertices 0 1 2 | 2 1 3 4.
    QelMesh* TwoPolygons(const char* name)
    {
        QelMesh* mesh = QelMesh::Create(manager, name);
        mesh->InitControlPoints(5);
        for (int i = 0; i < 5; ++i) mesh->SetControlPointAt(QelVector4(i, i * 2.0, -i, 1.0), i);
        for (const std::vector<int>& polygon : {std::vector<int>{0, 1, 2}, std::vector<int>{2, 1, 3, 4}}) {
            mesh->BeginPolygon();
            for (int v : polygon) mesh->AddPolygon(v);
            mesh->EndPolygon();
        }
        AddNode((std::string(name) + "Node").c_str(), mesh);
        return mesh;
    }
    FileRecord Geometry(const char* name, int mode = 1, const char* version = "")
    {
        EXPECT_TRUE(Write(scene, "geometry.qel", mode, version)) << status.GetErrorString();
        return Read("geometry.qel")["Objects"].Find("Geometry", std::string("Geometry::") + name);
    }
    static void Fill(QelLayerElement* element, QelMappingMode mapping, QelReferenceMode reference)
    {
        element->SetMappingMode(mapping);
        element->SetReferenceMode(reference);
    }
};

} // namespace

TEST_F(Writer7Geometry, MeshesEndTheirPolygonsAndCarryTheirPoints)
{
    QelMesh* mesh = TwoPolygons("Pair");
    const FileRecord record = Geometry("Pair");
    EXPECT_EQ(record["PolygonVertexIndex"].values, Values{"[0,1,-3,2,1,3,-5]"});
    EXPECT_EQ(record["Vertices"].values, Values{"[0,0,0,1,2,-1,2,4,-2,3,6,-3,4,8,-4]"});
    EXPECT_EQ(record["GeometryVersion"].values, Values{"124"});
    EXPECT_EQ(record.Count("Smoothness"), 0);

    // Subdivision fields from smoothness 2 on; a matrix within 1e-6 of the identity moves nothing.
    mesh->SetSmoothness(2);
    mesh->SetRenderDivisionLevels(3);
    QelAffineMatrix almost;
    almost.data[12] = 1e-7;
    mesh->SetPivot(almost);
    FileRecord smooth = Geometry("Pair");
    EXPECT_EQ(smooth["Smoothness"].values, Values{"2"});
    EXPECT_EQ(smooth["RenderDivisionLevels"].values, Values{"3"});
    EXPECT_EQ(smooth.Count("PropagateEdgeHardness"), 1);
    EXPECT_EQ(smooth["Vertices"].values, record["Vertices"].values);
    QelAffineMatrix moved;
    moved.data[12] = 10.0;
    mesh->SetPivot(moved);
    smooth = Geometry("Pair");
    EXPECT_EQ(smooth["Vertices"].values, Values{"[10,0,0,11,2,-1,12,4,-2,13,6,-3,14,8,-4]"});
}

TEST_F(Writer7Geometry, LinesEndTheirSegmentsAndPatchesNameTheirTypes)
{
    QelLine* line = QelLine::Create(manager, "Wire");
    line->InitControlPoints(4);
    for (int i = 0; i < 4; ++i) line->AddPointIndex(i, i == 1 || i == 3);
    AddNode("WireNode", line);
    QelPatch* patch = QelPatch::Create(manager, "Sheet");
    patch->InitControlPoints(4, kQelPatchBezier, 4, kQelPatchLinear);
    AddNode("SheetNode", patch);
    ASSERT_TRUE(Write(scene, "lines.qel"));
    const FileRecord objects = Read("lines.qel")["Objects"];
    const FileRecord& wire = objects.Find("Geometry", "Geometry::Wire");
    EXPECT_EQ(wire["PointsIndex"].values, Values{"[0,-2,2,-4]"});
    EXPECT_EQ(wire["Type"].values, Values{"Line"});
    const FileRecord& sheet = objects.Find("Geometry", "Geometry::Sheet");
    EXPECT_EQ(sheet["PatchType"].values, (Values{"Bezier", "Linear"}));
    EXPECT_EQ(sheet["Dimensions"].values, (Values{"4", "4"}));
}

TEST_F(Writer7Geometry, ShapesWriteTheirChangesFromTheBase)
{
    QelMesh* mesh = TwoPolygons("Face");
    QelBlendShape* blendShape = QelBlendShape::Create(manager, "Blend");
    ASSERT_GE(mesh->AddDeformer(blendShape), 0);
    QelBlendShapeChannel* channel = QelBlendShapeChannel::Create(manager, "Smile");
    ASSERT_TRUE(blendShape->AddBlendShapeChannel(channel));
    QelShape* same = QelShape::Create(manager, "Same");
    same->InitControlPoints(5);
    for (int i = 0; i < 5; ++i) same->SetControlPointAt(mesh->GetControlPointAt(i), i);
    ASSERT_TRUE(channel->AddTargetShape(same));
    scene->AddMember(same);
    ASSERT_TRUE(Write(scene, "same.qel"));
    FileRecord shape = Read("same.qel")["Objects"].Find("Geometry", "Geometry::Same");
    EXPECT_EQ(shape["Indexes"].values, Values{"[0]"});
    EXPECT_EQ(shape["Vertices"].values, Values{"[0,0,0]"});

    same->SetControlPointAt(QelVector4(3, 7, -3, 1), 3);
    ASSERT_TRUE(Write(scene, "moved.qel"));
    shape = Read("moved.qel")["Objects"].Find("Geometry", "Geometry::Same");
    EXPECT_EQ(shape["Indexes"].values, Values{"[3]"});
    EXPECT_EQ(shape["Vertices"].values, Values{"[0,1,0]"});

    // 7100 files carry the shape inside its base geometry.
    ASSERT_TRUE(Write(scene, "old.qel", 1, "QEL201100"));
    const FileRecord objects = Read("old.qel")["Objects"];
    EXPECT_TRUE(objects.Find("Geometry", "Geometry::Same").Empty());
    EXPECT_EQ(objects.Find("Geometry", "Geometry::Face").Find("Shape", "Same", 0)["Indexes"].values, Values{"[3]"});
}

TEST_F(Writer7Geometry, LayerElementsAndLayers)
{
    QelMesh* mesh = TwoPolygons("Layered");
    mesh->CreateLayer();
    mesh->CreateLayer();
    QelLayer* first = mesh->GetLayer(0);
    QelLayer* second = mesh->GetLayer(1);
    auto* normals = first->CreateLayerElementOfType(int(QelLayerElementType::Normal));
    Fill(normals, QelMappingMode::ByControlPoint, QelReferenceMode::Direct);
    for (int i = 0; i < 5; ++i) normals->GetDirectArray()->Add<QelVector4>(QelVector4(0, 1, 0, 0.5));
    auto* directGroups = first->CreateLayerElementOfType(int(QelLayerElementType::PolygonGroup));
    Fill(directGroups, QelMappingMode::ByPolygon, QelReferenceMode::Direct);
    auto* groups = second->CreateLayerElementOfType(int(QelLayerElementType::PolygonGroup));
    Fill(groups, QelMappingMode::ByPolygon, QelReferenceMode::IndexToDirect);
    for (int i = 0; i < 2; ++i) groups->GetIndexArray()->Add<int>(i);
    auto* materials = first->CreateLayerElementOfType(int(QelLayerElementType::Material));
    Fill(materials, QelMappingMode::AllSame, QelReferenceMode::IndexToDirect);
    for (int i = 0; i < 5; ++i) materials->GetIndexArray()->Add<int>(0);
    auto* smoothing = first->CreateLayerElementOfType(int(QelLayerElementType::Smoothing));
    Fill(smoothing, QelMappingMode::ByPolygonVertex, QelReferenceMode::Direct);
    auto* hardness = second->CreateLayerElementOfType(int(QelLayerElementType::Smoothing));
    Fill(hardness, QelMappingMode::ByEdge, QelReferenceMode::Direct);
    hardness->GetDirectArray()->Add<int>(1);
    auto* indexUV = first->CreateLayerElementOfType(14, true);
    Fill(indexUV, QelMappingMode::ByPolygonVertex, QelReferenceMode::Index);
    auto* uv = second->CreateLayerElementOfType(14, true);
    Fill(uv, QelMappingMode::ByPolygonVertex, QelReferenceMode::IndexToDirect);
    uv->GetDirectArray()->Add<QelVector2>(QelVector2(0.25, 0.75));
    for (int i = 0; i < 7; ++i) uv->GetIndexArray()->Add<int>(0);
    QelLayer* onlyUV = mesh->GetLayer(mesh->CreateLayer());
    onlyUV->CreateLayerElementOfType(17, true);

    FileRecord record = Geometry("Layered");
    const FileRecord& normal = record["LayerElementNormal"];
    EXPECT_EQ(normal.values, Values{"0"});
    EXPECT_EQ(normal["Version"].values, Values{"102"});
    EXPECT_EQ(normal["MappingInformationType"].values, Values{"ByVertice"});
    EXPECT_EQ(normal["Normals"].values, Values{"[0,1,0,0,1,0,0,1,0,0,1,0,0,1,0]"});
    EXPECT_EQ(normal["NormalsW"].values, Values{"[0.5,0.5,0.5,0.5,0.5]"});
    // The direct polygon-group element is not written, the other keeps its place as typed index 1.
    ASSERT_EQ(record.Count("LayerElementPolygonGroup"), 1);
    EXPECT_EQ(record["LayerElementPolygonGroup"].values, Values{"1"});
    EXPECT_EQ(record["LayerElementPolygonGroup"]["PolygonGroup"].values, Values{"[0,1]"});
    // For everything the same: one material index.
    EXPECT_EQ(record["LayerElementMaterial"]["Materials"].values, Values{"[0]"});
    ASSERT_EQ(record.Count("LayerElementSmoothing"), 1);
    EXPECT_EQ(record["LayerElementSmoothing"]["Version"].values, Values{"102"});
    ASSERT_EQ(record.Count("LayerElementUV"), 1);
    EXPECT_EQ(record["LayerElementUV"].values, Values{"0"});
    EXPECT_EQ(record["LayerElementUV"]["UV"].values, Values{"[0.25,0.75]"});
    EXPECT_EQ(record["LayerElementUV"]["UVIndex"].values, Values{"[0,0,0,0,0,0,0]"});
    ASSERT_EQ(record.Count("Layer"), 3);
    const FileRecord& layer0 = record.Find("Layer", "0", 0);
    EXPECT_EQ(layer0["Version"].values, Values{"100"});
    int entries = 0;
    for (const FileRecord& entry : layer0.fields.at("LayerElement")) {
        ++entries;
        // An element that was not written is listed with typed index 0.
        if (entry["Type"].values == Values{"LayerElementPolygonGroup"}) {
            EXPECT_EQ(entry["TypedIndex"].values, Values{"0"});
        }
    }
    EXPECT_EQ(entries, 5); // normals, material, polygon group, smoothing, UV
    const FileRecord& layer2 = record.Find("Layer", "2", 0);
    ASSERT_EQ(layer2.Count("LayerElement"), 1);
    EXPECT_EQ(layer2["LayerElement"]["Type"].values, Values{"LayerElementEmissiveFactorUV"});

    // Older targets: version 101 without the fourth components.
    record = Geometry("Layered", 1, "QEL201300");
    EXPECT_EQ(record["LayerElementNormal"]["Version"].values, Values{"101"});
    EXPECT_EQ(record["LayerElementNormal"].Count("NormalsW"), 0);
}

TEST_F(Writer7Geometry, UserDataColumnsAreTypedByTheirDataType)
{
    QelMesh* mesh = TwoPolygons("Data");
    mesh->CreateLayer();
    QelArray<QelDataType> types;
    types.Add(QelGetStandardDataType(kQelDataTypeNumber));
    types.Add(QelGetStandardDataType(kQelDataTypeZString));
    QelArray<const char*> names;
    names.Add("Weight");
    names.Add("Label");
    QelLayerElementUserData* data = QelLayerElementUserData::Create(mesh, "Extra", 7, types, names);
    ASSERT_NE(data, nullptr);
    data->SetMappingMode(QelMappingMode::ByControlPoint);
    mesh->GetLayer(0)->SetUserData(data);
    QelLayerElementArray* weights = data->GetColumnArray(0);
    ASSERT_NE(weights, nullptr);
    weights->Add<double>(0.5);
    weights->Add<double>(1.5);
    const FileRecord element = Geometry("Data")["LayerElementUserData"];
    EXPECT_EQ(element["UserDataId"].values, Values{"7"});
    ASSERT_EQ(element.Count("UserDataArray"), 2);
    const FileRecord& weight = element.fields.at("UserDataArray")[0];
    EXPECT_EQ(weight["UserDataType"].values, Values{"Number"});
    EXPECT_EQ(weight["UserDataName"].values, Values{"Weight"});
    EXPECT_EQ(weight["UserData"].values, Values{"[0.5,1.5]"});
    const FileRecord& label = element.fields.at("UserDataArray")[1];
    EXPECT_EQ(label["UserDataName"].values, Values{"Label"});
    EXPECT_EQ(label.Count("UserData"), 0);
}

TEST_F(Writer7Geometry, DirectMaterialAndTextureElementsAreDirectAgainAfterTheWrite)
{
    QelMesh* mesh = TwoPolygons("Kept");
    QelSurfacePhong* phong = QelSurfacePhong::Create(manager, "Kept");
    scene->AddMember(phong);
    QelLayer* layer = mesh->GetLayer(0) ? mesh->GetLayer(0) : mesh->GetLayer(mesh->CreateLayer());
    QelLayerElement* materials = layer->CreateLayerElementOfType(int(QelLayerElementType::Material));
    Fill(materials, QelMappingMode::AllSame, QelReferenceMode::Direct);
    materials->GetDirectArray()->Add<QelObject*>(phong);
    materials->GetIndexArray()->Add<int>(7); // a leftover the caller keeps
    QelLayerElement* textures = layer->CreateLayerElementOfType(14);
    Fill(textures, QelMappingMode::AllSame, QelReferenceMode::Direct);

    ASSERT_TRUE(Write(scene, "direct.qel")) << status.GetErrorString();
    // The file holds the indexed form; the caller's elements are as they were.
    const FileRecord record = Read("direct.qel")["Objects"].Find("Geometry", "Geometry::Kept");
    EXPECT_EQ(record["LayerElementMaterial"]["ReferenceInformationType"].values, Values{"IndexToDirect"});
    for (QelLayerElement* element : {materials, textures}) {
        EXPECT_EQ(element->GetReferenceMode(), QelReferenceMode::Direct);
    }
    ASSERT_EQ(materials->GetIndexArray()->GetCount(), 1);
    EXPECT_EQ(materials->GetIndexArray()->GetAt<int>(0), 7);
    EXPECT_EQ(textures->GetIndexArray()->GetCount(), 0);
}
