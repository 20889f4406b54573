// The version-6 writer's driver and sections, read back with the file object's cursor: the
// version-name table, the header version, the document description, definitions with their type
// order and templates, property records, object records named by prefixed names, "Connect"
// records, the "Version5" settings and the summary section.
#include "QelWriter6TestSupport.h"
#include "QelWriter7FullScene.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelVector2.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/io/QelProgress.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelVideo.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/shading/QelBindingOperator.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNull.h"

using namespace QelWriter7Test;

namespace {

class Writer6Test : public Writer6Fixture {
protected:
    // The values of the "Property" records of a record's property block, by property name.
    static const FileRecord& Property6(const FileRecord& record, const char* block, const char* name)
    {
        return record[block].Find("Property", name, 0);
    }
};

} // namespace

// Version names: the block name, templates, the name a missing one becomes; every file is 6100.
TEST_F(Writer6Test, VersionNamesChooseTheBlockNameAndTemplates)
{
    struct Case {
        const char* version;
        const char* block;
        bool templates;
    };
    const Case cases[] = {
        {"QEL201000", "Properties60", false},
        {"QEL200900", "Properties60", false},
        {"QEL200611", "Properties60", false},
        {"QEL200900v7", "Properties70", true},
        {"", "Properties60", false},
    };
    AddNode("Cube", QelLight::Create(manager, "Lamp"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(Write6(scene, "names.qel", 1, c.version)) << status.GetErrorString();
        const FileRecord tree = Read("names.qel");
        EXPECT_EQ(reader.GetFileVersion(), 6100);
        const FileRecord& model = tree["Objects"].Find("Model", "Model::Cube", 0);
        ASSERT_FALSE(model.Empty());
        EXPECT_EQ(model.Count(c.block), 1);
        const FileRecord& type = tree["Definitions"].Find("ObjectType", "Model", 0);
        EXPECT_EQ(type.Count("PropertyTemplate"), c.templates ? 2 : 0);
    }
}

TEST_F(Writer6Test, SectionsInTheirOrderWithTheVersion5Record)
{
    AddNode("Cube");
    ASSERT_TRUE(Write6(scene, "order.qel", 0)) << status.GetErrorString();
    const std::string text = QelGetFile(Path("order.qel"));
    const char* const order[] = {"Document:", "References:", "Definitions:", "Objects:", "Connections:", "Takes:",
                                 "Version5:"};
    size_t at = 0;
    for (const char* word : order) {
        const size_t next = text.find(word, at);
        ASSERT_NE(next, std::string::npos) << word;
        at = next;
    }
    const FileRecord tree = Read("order.qel");
    EXPECT_EQ(tree["Document"]["Name"].values, std::vector<std::string>{"Scene"});
    const FileRecord& settings = tree["Version5"];
    for (const char* field : {"AmbientRenderSettings", "FogOptions", "Settings", "RendererSetting"})
        EXPECT_FALSE(settings[field].Empty()) << field;
    EXPECT_EQ(tree["Version5"]["Settings"]["TimeLineStopTime"].values.size(), 1u);
}

TEST_F(Writer6Test, GlobalSettingsOptionAndOtherDocumentsLeaveOutTheVersion5Record)
{
    settings->SetBoolProp("Export|AdvOptGrp|Qel|Global_Settings", false);
    ASSERT_TRUE(Write6(scene, "plain.qel"));
    EXPECT_TRUE(Read("plain.qel")["Version5"].Empty());
    settings->SetBoolProp("Export|AdvOptGrp|Qel|Global_Settings", true);
    QelDocument* document = QelDocument::Create(manager, "Doc");
    ASSERT_TRUE(Write6(document, "document.qel"));
    EXPECT_TRUE(Read("document.qel")["Version5"].Empty());
}

// Property records: plain mode without the data type name, "N" for the attribute's properties
// written in the node's block, no lock letters.
TEST_F(Writer6Test, PropertyRecordsOfNodesAndTheirAttributes)
{
    QelCamera* camera = QelCamera::Create(manager, "Eye");
    QelNode* node = AddNode("Viewer", camera);
    // A value of its own: the templated form leaves out inherited values.
    camera->OrthoZoom.Set(2.5);
    QelProperty size = QelProperty::Create(node, QelGetStandardDataType(kQelDataTypeVector), "Size", "", false);
    size.Set(QelDouble3(1, 2, 3));
    QelProperty locked = QelProperty::Create(node, QelGetStandardDataType(kQelDataTypeInteger), "Locked", "", false);
    locked.ModifyFlag(QelPropertyFlags(3 << 7), true);
    for (const char* version : {"QEL201000", "QEL200900v7"}) {
        SCOPED_TRACE(version);
        const bool seventy = std::string(version) == "QEL200900v7";
        const char* block = seventy ? "Properties70" : "Properties60";
        ASSERT_TRUE(Write6(scene, "props.qel", 1, version));
        const FileRecord tree = Read("props.qel");
        const FileRecord& model = tree["Objects"].Find("Model", "Model::Viewer", 0);
        const std::vector<std::string> expected =
            seventy ? std::vector<std::string>{"Size", "Vector3D", "Vector", "", "1", "2", "3"}
                    : std::vector<std::string>{"Size", "Vector3D", "", "1", "2", "3"};
        EXPECT_EQ(Property6(model, block, "Size").values, expected);
        EXPECT_EQ(Property6(model, block, "Locked").values[seventy ? 3 : 2], "");
        // Every camera property is marked "N" and no node property is.
        int attribute = 0;
        for (const FileRecord& p : model[block].fields.at("Property")) {
            const std::string& flags = p.values[seventy ? 3 : 2];
            const bool own = node->FindPropertyHierarchical(p.values[0].c_str()).IsValid();
            const bool marked = flags.find('N') != std::string::npos;
            if (marked) ++attribute;
            EXPECT_TRUE(own != marked || camera->FindPropertyHierarchical(p.values[0].c_str()).IsValid()) << p.values[0];
        }
        EXPECT_GT(attribute, 0);
    }
}

TEST_F(Writer6Test, ObjectWithEveryPropertyLeftOutStillHasAnEmptyBlock)
{
    QelObject* plain = QelObject::Create(manager, "Plain");
    scene->AddMember(plain);
    ASSERT_TRUE(Write6(scene, "empty.qel"));
    const FileRecord tree = Read("empty.qel");
    const FileRecord& record = tree["Objects"].Find(QelObject::ClassId.GetFileTypeName(true), "Plain", 0);
    // The generic record of a plain object names it without type prefix.
    ASSERT_FALSE(record.Empty());
    EXPECT_EQ(record.Count("Properties60"), 1);
}

TEST_F(Writer6Test, DefinitionsPutTheKnownTypesFirst)
{
    AddNode("Cube", QelNull::Create(manager, "CubeNull"));
    QelDocumentInfo* info = QelDocumentInfo::Create(manager, "Info");
    scene->SetDocumentInfo(info);
    ASSERT_TRUE(Write6(scene, "defs.qel"));
    const FileRecord tree = Read("defs.qel");
    const auto& types = tree["Definitions"].fields.at("ObjectType");
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(types[0].values[0], "Model");
    // The null is written inside its node's record and is no type of its own.
    for (const FileRecord& type : types) EXPECT_NE(type.values[0], "NodeAttribute");
}

// "Connect" records name objects by their prefixed names; the root node is "Model::Scene" and has
// its name back afterwards; an attribute inside its node's record is no end of its own.
TEST_F(Writer6Test, ConnectRecordsNameObjects)
{
    scene->GetRootNode()->SetName("Root of all");
    QelNode* arm = AddNode("Arm", QelNull::Create(manager, "ArmNull"));
    AddNode("Hand", nullptr, arm);
    ASSERT_TRUE(Write6(scene, "connect.qel", 0));
    EXPECT_STREQ(scene->GetRootNode()->GetName(), "Root of all");
    const FileRecord tree = Read("connect.qel");
    std::vector<std::vector<std::string>> records;
    for (const FileRecord& c : tree["Connections"].fields.at("Connect")) records.push_back(c.values);
    const std::vector<std::vector<std::string>> expected = {
        {"OO", "Model::Arm", "Model::Scene"},
        {"OO", "Model::Hand", "Model::Arm"},
    };
    for (const auto& record : expected)
        EXPECT_NE(std::find(records.begin(), records.end(), record), records.end()) << record[1];
    for (const auto& record : records) EXPECT_NE(record[1], "NodeAttribute::ArmNull");
}

// Binary files get the summary as a section of its own; ASCII and encrypted ones have none.
TEST_F(Writer6Test, SummaryOnlyInPlainBinaryFiles)
{
    AddNode("Cube");
    for (int mode : {1, 0, 2}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(Write6(scene, "summary.qel", mode)) << status.GetErrorString();
        ASSERT_TRUE(Open("summary.qel"));
        EXPECT_EQ(reader.GetExtraSectionCount() > 0, mode == 1);
    }
}

TEST_F(Writer6Test, CancelledProgressDoesNotStopTheExport)
{
    struct Cancel {
        static bool Callback(void*, float, const char*) { return false; }
    };
    QelProgress progressRecord;
    progressRecord.SetCallback(&Cancel::Callback, nullptr);
    progress = &progressRecord;
    for (int i = 0; i < 5; ++i) AddNode(("Node" + std::to_string(i)).c_str());
    ASSERT_TRUE(Write6(scene, "cancel.qel"));
    progress = nullptr;
    EXPECT_EQ(Read("cancel.qel")["Objects"].Count("Model"), 5);
}

TEST_F(Writer6Test, MissingDocumentAndFileAreReported)
{
    QelNativeWriter6 writer(manager, nullptr, 1, 0, &status);
    EXPECT_FALSE(writer.Write(nullptr));
    EXPECT_STREQ(status.GetErrorString(), "Invalid document handle");
    status.Clear();
    EXPECT_FALSE(writer.Write(scene));
    EXPECT_STREQ(status.GetErrorString(), "File not created");
    status.Clear();
    EXPECT_FALSE(writer.CloseOutputFile());
    EXPECT_STREQ(status.GetErrorString(), "File not opened");
}

// The registry's three older-version entries make version-6 writers of the three encodings.
TEST_F(Writer6Test, RegistryEntriesWriteVersion6Files)
{
    QelIOPluginRegistry* registry = manager->GetIOPluginRegistry();
    ASSERT_NE(registry, nullptr);
    const char* const descriptions[] = {"QEL 6.0 binary (*.qel)", "QEL 6.0 ascii (*.qel)", "QEL 6.0 encrypted (*.qel)"};
    AddNode("Cube");
    for (const char* description : descriptions) {
        SCOPED_TRACE(description);
        const int id = registry->FindWriterByDescription(description);
        ASSERT_GE(id, 0);
        QelExporter* exporter = QelExporter::Create(manager, "");
        ASSERT_TRUE(exporter->Initialize(Path("registry.qel").c_str(), id, settings)) << exporter->GetStatus().GetErrorString();
        EXPECT_TRUE(exporter->Export(scene)) << exporter->GetStatus().GetErrorString();
        exporter->Destroy();
        ASSERT_TRUE(Open("registry.qel"));
        EXPECT_EQ(reader.GetFileVersion(), 6100);
    }
}

// A mesh held by a node is written inside the node's record: points, corners with the last of each
// polygon complemented, its elements as runs of single values (an empty normal array still gives
// its field), the "Layer" record and last the attribute's name.
TEST_F(Writer6Test, MeshInsideItsModelRecord)
{
    QelMesh* mesh = QelMesh::Create(manager, "Quad");
    mesh->InitControlPoints(4);
    for (int i = 0; i < 4; ++i) mesh->SetControlPointAt(QelVector4(i & 1, i >> 1, 0, 1), i);
    mesh->BeginPolygon();
    for (int v : {0, 1, 3}) mesh->AddPolygon(v);
    mesh->EndPolygon();
    mesh->BeginPolygon();
    for (int v : {0, 3, 2}) mesh->AddPolygon(v);
    mesh->EndPolygon();
    mesh->CreateLayer();
    QelLayer* layer = mesh->GetLayer(0);
    QelLayerElement* normals = layer->CreateLayerElementOfType(int(QelLayerElementType::Normal));
    normals->SetMappingMode(QelMappingMode::ByControlPoint);
    QelLayerElement* uvs = layer->CreateLayerElementOfType(int(QelLayerElementType::TextureDiffuse), true);
    uvs->SetMappingMode(QelMappingMode::ByPolygonVertex);
    uvs->SetReferenceMode(QelReferenceMode::IndexToDirect);
    uvs->GetDirectArray()->Add<QelVector2>(QelVector2(0.25, 0.75));
    for (int i = 0; i < 6; ++i) uvs->GetIndexArray()->Add<int>(0);
    AddNode("Plane", mesh);
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(Write6(scene, "mesh.qel", mode)) << status.GetErrorString();
        const FileRecord tree = Read("mesh.qel");
        const FileRecord& model = tree["Objects"].Find("Model", "Model::Plane", 0);
        ASSERT_FALSE(model.Empty());
        EXPECT_EQ(model["Vertices"].values.size(), 12u);
        EXPECT_EQ(model["PolygonVertexIndex"].values, (std::vector<std::string>{"0", "1", "-4", "0", "3", "-3"}));
        EXPECT_EQ(model["GeometryVersion"].values, std::vector<std::string>{"124"});
        const FileRecord& normalRecord = model["LayerElementNormal"];
        EXPECT_EQ(normalRecord["Version"].values, std::vector<std::string>{"101"});
        EXPECT_EQ(normalRecord.Count("Normals"), 1);
        EXPECT_TRUE(normalRecord["Normals"].values.empty());
        const FileRecord& uvRecord = model["LayerElementUV"];
        EXPECT_EQ(uvRecord["UV"].values, (std::vector<std::string>{"0.25", "0.75"}));
        EXPECT_EQ(uvRecord["UVIndex"].values.size(), 6u);
        EXPECT_EQ(model["Layer"].fields.at("LayerElement").size(), 2u);
        EXPECT_EQ(model["NodeAttributeName"].values, std::vector<std::string>{"Geometry::Quad"});
        // No record of its own and no connection between the mesh and its node.
        EXPECT_TRUE(tree["Objects"].Find("Geometry", "Geometry::Quad", 0).Empty());
    }
}

// Smoothing per version name: the stored ints for the newer names; for the oldest, bools by edge,
// written from a converted copy, so the caller's mesh keeps its smoothing by polygon.
TEST_F(Writer6Test, SmoothingPerVersionName)
{
    QelMesh* mesh = QelMesh::Create(manager, "Pair");
    mesh->InitControlPoints(4);
    for (int i = 0; i < 4; ++i) mesh->SetControlPointAt(QelVector4(i & 1, i >> 1, 0, 1), i);
    for (const auto& triangle : {std::vector<int>{0, 1, 3}, std::vector<int>{0, 3, 2}}) {
        mesh->BeginPolygon();
        for (int v : triangle) mesh->AddPolygon(v);
        mesh->EndPolygon();
    }
    mesh->CreateLayer();
    QelLayerElement* smoothing = mesh->GetLayer(0)->CreateLayerElementOfType(int(QelLayerElementType::Smoothing));
    smoothing->SetMappingMode(QelMappingMode::ByPolygon);
    smoothing->SetReferenceMode(QelReferenceMode::Direct);
    smoothing->GetDirectArray()->Add<int>(5);
    smoothing->GetDirectArray()->Add<int>(4);
    AddNode("Smooth", mesh);
    const std::string before = SceneSnapshot(scene);
    struct Case {
        const char* version;
        const char* elementVersion;
        const char* mapping;
    };
    const Case cases[] = {{"QEL201000", "102", "ByPolygon"}, {"QEL200900v7", "102", "ByPolygon"},
                          {"QEL200611", "101", "ByEdge"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(Write6(scene, "smooth.qel", 0, c.version)) << status.GetErrorString();
        EXPECT_EQ(SceneSnapshot(scene), before);
        const FileRecord tree = Read("smooth.qel");
        const FileRecord& model = tree["Objects"].Find("Model", "Model::Smooth", 0);
        const FileRecord& record = model["LayerElementSmoothing"];
        EXPECT_EQ(record["Version"].values, std::vector<std::string>{c.elementVersion});
        EXPECT_EQ(record["MappingInformationType"].values, std::vector<std::string>{c.mapping});
        const std::vector<std::string>& values = record["Smoothing"].values;
        if (std::string(c.mapping) == "ByPolygon") {
            EXPECT_EQ(values, (std::vector<std::string>{"5", "4"}));
        } else {
            // Two triangles sharing an edge: five edges, each written 1 (groups 5 and 4 share a bit).
            EXPECT_EQ(values.size(), model["Edges"].values.size());
            EXPECT_EQ(values.size(), 5u);
            for (const std::string& value : values) EXPECT_EQ(value, "1");
        }
    }
    EXPECT_EQ(smoothing->GetMappingMode(), QelMappingMode::ByPolygon);
}

// Media go into binary files only, once per file; an ASCII file with the same option carries none.
TEST_F(Writer6Test, MediaEmbeddedOnlyInBinaryFiles)
{
    const std::string media = scratch / "clip.png";
    QelPutFile(media, std::string(300, 'c'));
    for (const char* name : {"ClipA", "ClipB"}) {
        QelVideo* video = QelVideo::Create(manager, name);
        ASSERT_TRUE(video->SetFileName(media.c_str()));
        scene->AddMember(video);
    }
    settings->SetBoolProp("Export|AdvOptGrp|Qel|EMBEDDED", true);
    struct Case {
        int mode;
        int contents;
    };
    for (const Case& c : {Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(Write6(scene, "media.qel", c.mode)) << status.GetErrorString();
        const FileRecord tree = Read("media.qel");
        int contents = 0;
        for (const char* name : {"Video::ClipA", "Video::ClipB"}) {
            const FileRecord& video = tree["Objects"].Find("Video", name, 0);
            ASSERT_FALSE(video.Empty()) << name;
            EXPECT_EQ(video["Filename"].values, std::vector<std::string>{media});
            EXPECT_EQ(video.Count("OriginalFormat"), c.mode);
            // The second clip of the same file gets an empty "Content": the bytes are there once.
            if (video.Count("Content") && video["Content"].values.size() == 1 && video["Content"].values[0] == "raw:300")
                ++contents;
        }
        EXPECT_EQ(contents, c.contents);
    }
}

// Texture elements name the node's textures by their position among the node's textures (-1 for
// an item without texture); creases and holes are version 100.
TEST_F(Writer6Test, TextureAndCreaseElements)
{
    QelMesh* mesh = QelMesh::Create(manager, "Textured");
    mesh->InitControlPoints(3);
    mesh->BeginPolygon();
    for (int v : {0, 1, 2}) mesh->AddPolygon(v);
    mesh->EndPolygon();
    mesh->CreateLayer();
    QelLayer* layer = mesh->GetLayer(0);
    QelNode* node = AddNode("Holder", mesh);
    QelFileTexture* textures[4];
    for (int i = 0; i < 4; ++i) {
        textures[i] = QelFileTexture::Create(manager, ("T" + std::to_string(i)).c_str());
        scene->AddMember(textures[i]);
    }
    // The node holds T1, T2 and T3 (in this order); the element's direct entries are T0 and T3.
    for (int i = 1; i < 4; ++i) ASSERT_TRUE(node->GetRootProperty().ConnectSourceObject(textures[i]));
    QelLayerElement* element = layer->CreateLayerElementOfType(int(QelLayerElementType::TextureDiffuse));
    ASSERT_NE(element, nullptr);
    element->SetMappingMode(QelMappingMode::ByPolygonVertex);
    element->SetReferenceMode(QelReferenceMode::IndexToDirect);
    element->GetDirectArray()->Add<void*>(textures[0]);
    element->GetDirectArray()->Add<void*>(textures[3]);
    for (int item : {0, -1, 1}) element->GetIndexArray()->Add<int>(item);
    QelLayerElement* crease = layer->CreateLayerElementOfType(int(QelLayerElementType::EdgeCrease));
    crease->SetMappingMode(QelMappingMode::ByEdge);
    ASSERT_TRUE(Write6(scene, "textured.qel", 0)) << status.GetErrorString();
    const FileRecord model = Read("textured.qel")["Objects"].Find("Model", "Model::Holder", 0);
    const FileRecord& texture = model["LayerElementTexture"];
    // The write connects the textures of the node's elements to the node first: T0 comes fourth.
    EXPECT_EQ(texture["TextureId"].values, (std::vector<std::string>{"3", "-1", "2"}));
    EXPECT_EQ(texture["Version"].values, std::vector<std::string>{"101"});
    EXPECT_EQ(model["LayerElementEdgeCrease"]["Version"].values, std::vector<std::string>{"100"});
    EXPECT_EQ(model["LayerElementEdgeCrease"].Count("EdgeCrease"), 1);
}

// A curve held by a node is a separate geometry: its own "Geometry" record with its points (the
// weight as a fourth value), knots and attribute name; the node's record has no attribute fields,
// and the connection between the two is written.
TEST_F(Writer6Test, CurveGetsARecordOfItsOwn)
{
    QelNurbsCurve* curve = QelNurbsCurve::Create(manager, "Arc");
    curve->SetOrder(3);
    curve->InitControlPoints(4, 2);
    for (int i = 0; i < 4; ++i) curve->SetControlPointAt(QelVector4(i, i * 0.5, 0, 1), i);
    AddNode("ArcNode", curve);
    ASSERT_TRUE(Write6(scene, "curve.qel", 0)) << status.GetErrorString();
    const FileRecord tree = Read("curve.qel");
    const FileRecord& model = tree["Objects"].Find("Model", "Model::ArcNode", 0);
    ASSERT_FALSE(model.Empty());
    EXPECT_EQ(model.Count("NodeAttributeName"), 0);
    EXPECT_EQ(model.Count("TypeFlags"), 0);
    const FileRecord& record = tree["Objects"].Find("Geometry", "Geometry::Arc", 0);
    ASSERT_FALSE(record.Empty());
    EXPECT_EQ(record["Points"].values.size(), 16u);
    EXPECT_EQ(record.Count("KnotVector"), 1);
    EXPECT_EQ(record["NodeAttributeName"].values, std::vector<std::string>{"Geometry::Arc"});
    bool connected = false;
    for (const FileRecord& c : tree["Connections"].fields.at("Connect"))
        connected = connected || c.values == std::vector<std::string>{"OO", "Geometry::Arc", "Model::ArcNode"};
    EXPECT_TRUE(connected);
}

// A curve's "Form" names its own form: curves number their forms apart from surfaces.
TEST_F(Writer6Test, CurveFormWordsFollowTheCurvesNumbering)
{
    const struct {
        int form;
        const char* word;
    } cases[] = {{kQelNurbsCurveOpen, "Open"}, {kQelNurbsCurveClosed, "Closed"}, {kQelNurbsCurvePeriodic, "Periodic"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const std::string name = std::string("Curve") + c.word;
        QelNurbsCurve* curve = QelNurbsCurve::Create(manager, name.c_str());
        curve->SetOrder(3);
        ASSERT_TRUE(curve->InitControlPoints(5, c.form));
        for (int i = 0; i < 5; ++i) curve->SetControlPointAt(QelVector4(i, i * 0.5, 0, 1), i);
        AddNode((name + "Node").c_str(), curve);
    }
    ASSERT_TRUE(Write6(scene, "forms.qel", 0)) << status.GetErrorString();
    const FileRecord tree = Read("forms.qel");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const FileRecord& record = tree["Objects"].Find("Geometry", std::string("Geometry::Curve") + c.word, 0);
        ASSERT_FALSE(record.Empty());
        EXPECT_EQ(record["Form"].values, std::vector<std::string>{c.word});
    }
}

// Version-6 files hold no blend shapes as objects: the first target of each channel goes inside its
// base mesh's record as a "Shape" with the points it moves and how far.
TEST_F(Writer6Test, TargetShapesInsideTheirBaseGeometry)
{
    const std::string media = scratch / "media.png";
    QelPutFile(media, std::string(64, 'm'));
    QelFullScene::AddFullScene(scene, "", media);
    ASSERT_TRUE(Write6(scene, "shapes.qel", 0)) << status.GetErrorString();
    const FileRecord tree = Read("shapes.qel");
    EXPECT_GT(tree["Objects"].Count("Deformer"), 0);
    EXPECT_TRUE(tree["Objects"].Find("Deformer", "Deformer::Blend", 0).Empty());
    const FileRecord& body = tree["Objects"].Find("Model", "Model::BodyNode", 0);
    ASSERT_FALSE(body.Empty());
    ASSERT_EQ(body.Count("Shape"), 1);
    const FileRecord& shape = body["Shape"];
    EXPECT_EQ(shape.values, std::vector<std::string>{"Target0"});
    ASSERT_FALSE(shape["Indexes"].values.empty());
    EXPECT_EQ(shape["Vertices"].values.size(), 3 * shape["Indexes"].values.size());
    EXPECT_EQ(shape.Count("Version"), 0);
}

// A binding table's description: written relative to the file when only its absolute form is set
// (the table keeps its own empty value), and embedded into binary files when media are.
TEST_F(Writer6Test, BindingTableDescriptionFiles)
{
    const std::string description = scratch / "shader.xml";
    QelPutFile(description, std::string(40, 'x'));
    QelBindingTable* table = QelBindingTable::Create(manager, "Table");
    scene->AddMember(table);
    table->DescAbsoluteURL.Set(QelString(description.c_str()));
    settings->SetBoolProp("Export|AdvOptGrp|Qel|EMBEDDED", true);
    struct Case {
        int mode;
        int files;
    };
    for (const Case& c : {Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(Write6(scene, "binding.qel", c.mode)) << status.GetErrorString();
        EXPECT_EQ(table->DescRelativeURL.GetString(), QelString());
        const FileRecord tree = Read("binding.qel");
        const FileRecord& record = tree["Objects"].Find("BindingTable", "BindingTable::Table", 0);
        ASSERT_FALSE(record.Empty());
        EXPECT_EQ(record["Properties60"].Find("Property", "DescRelativeURL", 0).values.back(), "shader.xml");
        EXPECT_EQ(record.Count("File"), c.files);
        if (c.files) {
            EXPECT_EQ(record["File"]["Filename"].values, std::vector<std::string>{description});
            EXPECT_EQ(record["File"].Count("Content"), 1);
            // The write gives the description a clip too: the bytes are in the file once, in the
            // record written first.
            int copies = record["File"]["Content"].values == std::vector<std::string>{"raw:40"} ? 1 : 0;
            if (tree["Objects"].Count("Video"))
                for (const FileRecord& video : tree["Objects"].fields.at("Video"))
                    copies += video["Content"].values == std::vector<std::string>{"raw:40"} ? 1 : 0;
            EXPECT_EQ(copies, 1);
        }
    }
}

// A binding operator has its own record, with its entries, and no second one from the loop of
// plain records (read back, that second record was an operator of the same name without entries).
TEST_F(Writer6Test, BindingOperatorWrittenOnce)
{
    QelBindingOperator* op = QelBindingOperator::Create(manager, "Op");
    scene->AddMember(op);
    QelBindingTableEntry& entry = op->AddNewEntry();
    entry.SetSource("a");
    entry.SetDestination("b");
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(Write6(scene, "operator.qel", mode)) << status.GetErrorString();
        const FileRecord tree = Read("operator.qel");
        ASSERT_EQ(tree["Objects"].Count("BindingOperator"), 1);
        const FileRecord& record = tree["Objects"]["BindingOperator"];
        EXPECT_EQ(record.values.front(), "BindingOperator::Op");
        EXPECT_EQ(record.Count("Version"), 1);
        EXPECT_EQ(record.Count("Entry"), 1);
    }
}

// Version-6 readers take a texture's "Cropping" last to first; the writer gives them the values that
// way round, so the texture reads back with its own cropping.
TEST_F(Writer6Test, TextureCroppingLastToFirst)
{
    QelFileTexture* texture = QelFileTexture::Create(manager, "Cropped");
    scene->AddMember(texture);
    texture->SetCropping(1, 2, 3, 4);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(Write6(scene, "crop.qel", mode)) << status.GetErrorString();
        const FileRecord tree = Read("crop.qel");
        const FileRecord& record = tree["Objects"].Find("Texture", "Texture::Cropped", 0);
        ASSERT_FALSE(record.Empty());
        EXPECT_EQ(record["Cropping"].values, (std::vector<std::string>{"4", "3", "2", "1"}));
        QelScene* read = Import("crop.qel");
        ASSERT_NE(read, nullptr);
        const auto* back =
            QelCast<QelFileTexture>(read->GetRootProperty().FindSourceObject(QelFileTexture::ClassId, "Cropped"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetCroppingFirst(), 1);
        EXPECT_EQ(back->GetCroppingFourth(), 4);
    }
}
