// The COLLADA writer: scenes written and read back with the reader, compared object by object
// within the precision of six decimals, and the document's exact text where the layout matters.
#include "QelColladaTestSupport.h"

#include "platform/PlatformFileSystem.h"
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelTimeSpan.h"
#include "sdk/core/QelVector2.h"
#include "sdk/formats/collada/QelColladaWriter.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelColor.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelSkeleton.h"
#include "sdk/scene/QelAxisSystem.h"
#include "sdk/scene/QelSystemUnit.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

struct DaeWriterOptions {
    bool singleMatrix = false;
    bool triangulate = false;
    double frameRate = 30.0;
};

class ColladaWriterTest : public ColladaTest {
public:
    void SetUp() override
    {
        ColladaTest::SetUp();
        animLayer = nullptr;
        back = nullptr;
        ASSERT_TRUE(Platform::CreateTemporaryFolder(nullptr, "qeldaetest.", folder));
    }
    void TearDown() override
    {
        if (document) xmlFreeDoc(document);
        document = nullptr;
        ColladaTest::TearDown();
        if (!folder.empty()) Platform::RemoveFolderTree(folder.c_str());
        folder.clear();
    }

    std::string PathIn(const std::string& name) const { return folder + "/" + name; }
    static std::string Slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    // Writes the scene; the document's text (also parsed into `document`), or "<failed>".
    std::string Export(DaeWriterOptions options = {}, const std::string& name = "out.dae")
    {
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        settings->SetBoolProp(QelColladaWriter::kSingleMatrixOption, options.singleMatrix);
        settings->SetBoolProp(QelColladaWriter::kTriangulateOption, options.triangulate);
        settings->SetDoubleProp(QelColladaWriter::kFrameRateOption, options.frameRate);
        bool ok = false;
        {
            QelColladaWriter writer(manager, 0, &status);
            writer.SetIOSettings(settings);
            ok = writer.CreateOutputFile(PathIn(name).c_str()) && writer.Write(scene);
        }
        settings->Destroy();
        if (!ok) return "<failed>";
        text = Slurp(PathIn(name));
        if (document) xmlFreeDoc(document);
        document = xmlReadMemory(text.data(), int(text.size()), "out.dae", nullptr, XML_PARSE_NONET);
        EXPECT_NE(document, nullptr) << text;
        return text;
    }
    // Reads the written text into a new scene, which becomes `back`.
    void ReadBack()
    {
        back = QelScene::Create(manager, "Back");
        QelStatus readStatus;
        QelColladaReader backReader(manager, 0, &readStatus);
        ASSERT_TRUE(backReader.OpenMemory(text.data(), text.size(), PathIn("out.dae").c_str()));
        ASSERT_TRUE(backReader.Read(back));
    }
    QelNode* BackNode(const char* name) const { return back->GetRootNode()->FindChild(name, true); }

    // ---- The written document ----
    static xmlNode* FindById(xmlNode* element, const char* id)
    {
        for (xmlNode* child = element ? element->children : nullptr; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) continue;
            if (QelColladaGetAttribute(child, "id") == QelString(id)) return child;
            if (xmlNode* found = FindById(child, id)) return found;
        }
        return nullptr;
    }
    xmlNode* ById(const char* id) const { return FindById(xmlDocGetRootElement(document), id); }
    static std::vector<std::string> ChildNames(xmlNode* element)
    {
        std::vector<std::string> names;
        for (xmlNode* child = element ? element->children : nullptr; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE) names.push_back(reinterpret_cast<const char*>(child->name));
        return names;
    }
    static std::string Text(xmlNode* element) { return QelColladaGetText(element).Buffer(); }
    static std::string Attr(xmlNode* element, const char* name) { return QelColladaGetAttribute(element, name).Buffer(); }
    // The node element's transform children as "name sid: text".
    static std::vector<std::string> Transforms(xmlNode* node)
    {
        std::vector<std::string> out;
        for (xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) continue;
            const std::string name = reinterpret_cast<const char*>(child->name);
            if (name == "node" || name == "extra" || name.rfind("instance_", 0) == 0) continue;
            out.push_back(name + " " + Attr(child, "sid") + ": " + Text(child));
        }
        return out;
    }

    // ---- Scene building ----
    QelNode* AddNode(const char* name, QelNode* parent = nullptr)
    {
        QelNode* node = QelNode::CreateInContainer(scene, name);
        (parent ? parent : Root())->AddChild(node);
        return node;
    }
    // A cube of six quads (points 0..7), below the root.
    QelMesh* Cube(const char* name, QelNode** nodeOut = nullptr)
    {
        QelNode* node = AddNode(name);
        QelMesh* mesh = QelMesh::CreateInContainer(scene, "");
        mesh->InitControlPoints(8);
        for (int i = 0; i < 8; ++i) mesh->SetControlPointAt(QelVector4(i & 1, (i >> 1) & 1, (i >> 2) & 1, 1), i);
        const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& face : faces) {
            mesh->BeginPolygon();
            for (int k : face) mesh->AddPolygon(k);
            mesh->EndPolygon();
        }
        node->SetNodeAttribute(mesh);
        if (nodeOut) *nodeOut = node;
        return mesh;
    }
    static QelLayer* Layer(QelMesh* mesh, int index)
    {
        while (mesh->GetLayerCount() <= index) mesh->CreateLayer();
        return mesh->GetLayer(index);
    }
    // Normals by polygon vertex, direct: corner q gets (q, 1, 0) normalised loosely.
    static void CornerNormals(QelMesh* mesh)
    {
        QelLayerElementNormal* normals = QelLayerElementNormal::Create(mesh, "");
        normals->SetMappingMode(QelMappingMode::ByPolygonVertex);
        normals->SetReferenceMode(QelReferenceMode::Direct);
        for (int q = 0; q < mesh->GetPolygonVertexCount(); ++q)
            normals->GetDirectArray()->Add<QelVector4>(QelVector4(q * 0.125, 1, 0, 0));
        Layer(mesh, 0)->SetNormals(normals);
    }
    // UVs by polygon vertex, index to direct, on the layer: corner q uses UV q % 4.
    static void CornerUVs(QelMesh* mesh, int layer, double shift)
    {
        QelLayerElementUV* uvs = QelLayerElementUV::Create(mesh, "");
        uvs->SetMappingMode(QelMappingMode::ByPolygonVertex);
        uvs->SetReferenceMode(QelReferenceMode::IndexToDirect);
        for (int i = 0; i < 4; ++i) uvs->GetDirectArray()->Add<QelVector2>(QelVector2{shift + i * 0.25, 1 - i * 0.25});
        for (int q = 0; q < mesh->GetPolygonVertexCount(); ++q) uvs->GetIndexArray()->Add<int>((q + layer) % 4);
        Layer(mesh, layer)->SetUVs(uvs, QelLayer::kFirstChannel);
    }
    static void ControlPointColors(QelMesh* mesh)
    {
        QelLayerElementVertexColor* colors = QelLayerElementVertexColor::Create(mesh, "");
        colors->SetMappingMode(QelMappingMode::ByControlPoint);
        colors->SetReferenceMode(QelReferenceMode::Direct);
        for (int i = 0; i < mesh->GetControlPointsCount(); ++i)
            colors->GetDirectArray()->Add<QelColor>(QelColor(i / 8.0, 0.5, 1 - i / 8.0, 1));
        Layer(mesh, 0)->SetVertexColors(colors);
    }
    // The value an element gives corner (p, v), whatever its mapping and reference modes.
    template <typename T> static T At(QelMesh* mesh, QelLayerElement* element, int p, int v)
    {
        const int q = mesh->GetPolygonStart(p) + v;
        int k = q;
        if (element->GetMappingMode() == QelMappingMode::ByControlPoint) k = mesh->GetPolygonVertex(p, v);
        if (element->GetMappingMode() == QelMappingMode::ByPolygon) k = p;
        if (element->GetReferenceMode() != QelReferenceMode::Direct) k = element->GetIndexArray()->GetAt<int>(k);
        return element->GetDirectArray()->GetAt<T>(k);
    }

    QelAnimLayer* SceneLayer()
    {
        if (!animLayer) {
            QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, "Take");
            animLayer = QelAnimLayer::CreateInContainer(scene, "Base");
            stack->AddMember(animLayer);
        }
        return animLayer;
    }
    // Keys (seconds, value) of one interpolation on the property's channel.
    QelAnimCurve* Keys(QelProperty& property, const char* channel, const std::vector<std::pair<double, double>>& keys,
                       uint32_t interpolation = 4)
    {
        QelAnimCurve* curve = channel ? property.GetCurve(SceneLayer(), property.GetName(), channel, true)
                                      : property.GetCurve(SceneLayer(), true);
        curve->KeyModifyBegin();
        curve->ResizeKeyBuffer(int(keys.size()));
        for (size_t i = 0; i < keys.size(); ++i) {
            QelTime time;
            time.SetSeconds(keys[i].first);
            curve->KeySetAll(int(i), time, float(keys[i].second), interpolation, 0x100, 0, 0, 0, 1.0f / 3, 1.0f / 3, 0, 0);
        }
        curve->KeyModifyEnd();
        return curve;
    }
    static QelAnimCurve* BackCurve(QelScene* in, QelProperty& property, const char* channel)
    {
        QelAnimLayer* layer = nullptr;
        const QelProperty& members = in->GetRootProperty();
        for (int i = 0; i < members.GetSourceObjectCount(QelAnimStack::ClassId); ++i) {
            QelAnimStack* stack = static_cast<QelAnimStack*>(members.GetSourceObject(QelAnimStack::ClassId, i));
            if (std::string(stack->GetName()) == "Take 001") layer = stack->GetLayer(0);
        }
        return channel ? property.GetCurve(layer, property.GetName(), channel, false) : property.GetCurve(layer, false);
    }
    static float ValueAt(QelAnimCurve* curve, double seconds)
    {
        QelTime time;
        time.SetSeconds(seconds);
        return curve->Evaluate(time);
    }
    static void ExpectNear(const QelAffineMatrix& a, const QelAffineMatrix& b, double tolerance, const std::string& what)
    {
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.data[i], b.data[i], tolerance) << what << " element " << i;
    }

    std::string folder;
    std::string text;
    xmlDoc* document = nullptr;
    QelScene* back = nullptr;
    QelAnimLayer* animLayer = nullptr;
};

// ---- Document and asset ------------------------------------------------------------------------------

TEST_F(ColladaWriterTest, TheDocumentHasItsSkeletonInOrder)
{
    QelNode* node = AddNode("Cam");
    QelCamera* camera = QelCamera::CreateInContainer(scene, "CamShape");
    node->SetNodeAttribute(camera);
    scene->GetGlobalSettings()->SetAmbientColor(QelColor(0, 0, 0));
    // Without document information the contributor is empty and the texts are left out.
    scene->SetDocumentInfo(nullptr);
    ASSERT_NE(Export(), "<failed>");
    xmlNode* root = xmlDocGetRootElement(document);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(root->ns->href)), QelColladaWriter::kNamespace);
    EXPECT_EQ(Attr(root, "version"), "1.4.1");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"asset", "library_cameras", "library_visual_scenes", "scene"}));
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA", 0), 0u) << text.substr(0, 80);
    // Indented: every element of the asset on a line of its own.
    EXPECT_NE(text.find("\n  <asset>\n    <contributor/>\n    <created>"), std::string::npos) << text;

    xmlNode* asset = QelColladaFindChild(root, "asset");
    EXPECT_EQ(ChildNames(asset), (std::vector<std::string>{"contributor", "created", "modified", "unit", "up_axis"}));
    const std::string created = Text(QelColladaFindChild(asset, "created"));
    EXPECT_EQ(created, Text(QelColladaFindChild(asset, "modified")));
    ASSERT_EQ(created.size(), 20u) << created;
    EXPECT_EQ(created[4], '-');
    EXPECT_EQ(created[10], 'T');
    EXPECT_EQ(created[19], 'Z');
    EXPECT_EQ(Text(QelColladaFindChild(asset, "up_axis")), "Y_UP");

    xmlNode* visualScene = ById("File");
    ASSERT_NE(visualScene, nullptr);
    EXPECT_EQ(Attr(visualScene, "name"), "File");
    EXPECT_EQ(Attr(QelColladaFindChild(QelColladaFindChild(root, "scene"), "instance_visual_scene"), "url"), "#File");
    xmlNode* extra = QelColladaFindChild(visualScene, "extra");
    EXPECT_EQ(Text(QelColladaFindChild(QelColladaFindTechnique(extra, "BRASKO3D"), "frame_rate")),
              QelColladaDoubleText(QelTime::GetFrameRate(scene->GetGlobalSettings()->GetTimeMode())).Buffer());
    ASSERT_NE(QelColladaFindChild(QelColladaFindTechnique(extra, "FCOLLADA"), "end_time"), nullptr);
    // A scene without a stack gets one, with its layer.
    const QelProperty& members = scene->GetRootProperty();
    ASSERT_EQ(members.GetSourceObjectCount(QelAnimStack::ClassId), 1);
    QelAnimStack* stack = static_cast<QelAnimStack*>(members.GetSourceObject(QelAnimStack::ClassId, 0));
    EXPECT_STREQ(stack->GetName(), "dummy");
    ASSERT_NE(stack->GetLayer(0), nullptr);
    EXPECT_STREQ(stack->GetLayer(0)->GetName(), "dummyL");
}

TEST_F(ColladaWriterTest, AssetCarriesTheDocumentInformationUnitAndUpAxis)
{
    struct Case {
        double scale;
        int up;
        const char* meter;
        const char* axis;
    };
    const Case cases[] = {{2.54, 3, "0.025400", "Z_UP"}, {100.0, 1, "1.000000", "X_UP"}, {1.0, 2, "0.010000", "Y_UP"}};
    for (const Case& c : cases) {
        Reset();
        QelDocumentInfo* info = QelDocumentInfo::Create(manager, "info");
        info->Author = "Ana";
        info->Title = "Robot & co";
        info->Keywords = "k";
        scene->SetDocumentInfo(info);
        scene->GetGlobalSettings()->SetSystemUnit(QelSystemUnit(c.scale));
        scene->GetGlobalSettings()->SetAxisSystem(QelAxisSystem(c.up, 1, QelAxisSystem::kRightHanded));
        AddNode("A");
        ASSERT_NE(Export(), "<failed>") << c.meter;
        xmlNode* asset = QelColladaFindChild(xmlDocGetRootElement(document), "asset");
        xmlNode* unit = QelColladaFindChild(asset, "unit");
        EXPECT_EQ(Attr(unit, "meter"), c.meter);
        EXPECT_EQ(Attr(unit, "name"), "centimeter");
        EXPECT_EQ(Text(QelColladaFindChild(asset, "up_axis")), c.axis);
        xmlNode* contributor = QelColladaFindChild(asset, "contributor");
        EXPECT_EQ(ChildNames(contributor), (std::vector<std::string>{"author", "authoring_tool", "comments"}));
        EXPECT_EQ(Text(QelColladaFindChild(contributor, "author")), "Ana");
        EXPECT_EQ(Text(QelColladaFindChild(contributor, "authoring_tool")), "QEL COLLADA exporter");
        EXPECT_EQ(Text(QelColladaFindChild(asset, "title")), "Robot & co");
        EXPECT_EQ(ChildNames(asset), (std::vector<std::string>{"contributor", "created", "keywords", "modified", "revision",
                                                               "subject", "title", "unit", "up_axis"}));
        // The reader gives the unit back.
        ReadBack();
        EXPECT_NEAR(back->GetGlobalSettings()->GetSystemUnit().GetScaleFactor(), c.scale, 1e-6);
    }
}

TEST_F(ColladaWriterTest, AnUnnamedSceneIsNamedAfterItsOriginalFile)
{
    struct Case {
        const char* original;
        const char* name;
    };
    for (const Case& c : {Case{"C:/scenes/robot.qel", "robot"}, Case{"", "dummy"}}) {
        Reset();
        scene->SetName("");
        QelDocumentInfo* info = QelDocumentInfo::Create(manager, "info");
        info->Original_FileName.Set(QelString(c.original));
        scene->SetDocumentInfo(info);
        AddNode("A");
        ASSERT_NE(Export(), "<failed>");
        EXPECT_STREQ(scene->GetName(), c.name);
        ASSERT_NE(ById(c.name), nullptr) << c.name;
        EXPECT_EQ(Attr(QelColladaFindChild(QelColladaFindChild(xmlDocGetRootElement(document), "scene"),
                                           "instance_visual_scene"),
                       "url"),
                  std::string("#") + c.name);
    }
}

// ---- Saving ------------------------------------------------------------------------------------------

TEST_F(ColladaWriterTest, AFailedWriteKeepsTheEarlierFileAndSaysSo)
{
    AddNode("First");
    ASSERT_NE(Export(), "<failed>");
    const std::string earlier = text;

    // A target that is a folder cannot be opened.
    ASSERT_TRUE(Platform::CreateFolder(PathIn("folder.dae").c_str()));
    {
        QelColladaWriter writer(manager, 0, &status);
        EXPECT_FALSE(writer.CreateOutputFile(PathIn("folder.dae").c_str()));
        EXPECT_STREQ(status.GetErrorString(), "File not opened");
        EXPECT_FALSE(writer.Write(scene));
    }

    // A node that fails before others that succeed still fails the write: the first failure is kept
    // and nothing is saved over the earlier file.
    status = QelStatus();
    QelNode* bad = QelNode::CreateInContainer(scene, "Bad");
    Root()->RemoveChild(Find("First"));
    Root()->AddChild(bad);
    QelLight* light = QelLight::CreateInContainer(scene, "Odd");
    light->LightType.Set(3);
    bad->SetNodeAttribute(light);
    AddNode("After");
    EXPECT_EQ(Export(), "<failed>");
    EXPECT_FALSE(status.IsSuccess());
    EXPECT_TRUE(HasNote("ERROR: Unknown light type: 3"));
    EXPECT_EQ(Slurp(PathIn("out.dae")), earlier);
    // No temporary file is left beside it.
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) entries.push_back(entry.path().filename());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"folder.dae", "out.dae"}));
}

TEST_F(ColladaWriterTest, TheExporterWritesThroughTheRegistrysDaeRow)
{
    AddNode("Exported")->LclTranslation.Set(QelDouble3(1, 2, 3));
    QelExporter* exporter = QelExporter::Create(manager, "");
    ASSERT_NE(exporter, nullptr);
    ASSERT_TRUE(exporter->Initialize(PathIn("sub/scene.dae").c_str()));
    EXPECT_EQ(exporter->GetFileFormat(), manager->GetIOPluginRegistry()->FindWriterByExtension("dae"));
    EXPECT_TRUE(exporter->Export(scene));
    EXPECT_TRUE(exporter->GetStatus().IsSuccess());
    exporter->Destroy();
    text = Slurp(PathIn("sub/scene.dae"));
    ReadBack();
    ASSERT_NE(BackNode("Exported"), nullptr);
    EXPECT_NEAR(BackNode("Exported")->EvaluateGlobalTransform().GetTranslation().z, 3.0, 1e-6);
}

// ---- Nodes and transforms ----------------------------------------------------------------------------

TEST_F(ColladaWriterTest, TransformsUseTheVocabularyInRotationOrder)
{
    struct Case {
        const char* name;
        QelDouble3 translation;
        QelDouble3 rotation;
        int order;
        QelVector4 rotationPivot;
        QelDouble3 scaling;
        std::vector<std::string> expected;
    };
    const QelDouble3 zero(0, 0, 0);
    const QelDouble3 one(1, 1, 1);
    const Case cases[] = {
        {"T", QelDouble3(1, 2, 3), zero, 0, QelVector4(), one, {"translate translate: 1.000000 2.000000 3.000000"}},
        {"O", zero, zero, 0, QelVector4(), one, {}},
        {"Rxyz", zero, QelDouble3(0, 30, 0), 0, QelVector4(), one, {"rotate rotateY: 0 1 0 30.000000"}},
        {"Rzyx",
         zero,
         QelDouble3(0, 30, 0),
         5,
         QelVector4(),
         one,
         {"rotate rotateX: 1 0 0 0.000000", "rotate rotateY: 0 1 0 30.000000", "rotate rotateZ: 0 0 1 0.000000"}},
        {"P",
         zero,
         zero,
         0,
         QelVector4(1, 0, 0, 0),
         one,
         {"translate rotatePivot: 1.000000 0.000000 0.000000", "translate rotatePivotInverse: -1.000000 -0.000000 -0.000000"}},
        {"S", zero, zero, 0, QelVector4(), QelDouble3(2, 1, 1), {"scale scale: 2.000000 1.000000 1.000000"}},
    };
    for (const Case& c : cases) {
        QelNode* node = AddNode(c.name);
        node->LclTranslation.Set(c.translation);
        node->LclRotation.Set(c.rotation);
        node->LclScaling.Set(c.scaling);
        node->SetRotationOrder(0, c.order);
        node->SetRotationPivot(0, c.rotationPivot);
    }
    ASSERT_NE(Export(), "<failed>");
    for (const Case& c : cases) {
        xmlNode* element = ById(c.name);
        ASSERT_NE(element, nullptr) << c.name;
        EXPECT_EQ(Attr(element, "name"), c.name);
        EXPECT_EQ(Attr(element, "sid"), c.name);
        EXPECT_EQ(Transforms(element), c.expected) << c.name;
    }
}

TEST_F(ColladaWriterTest, ASingleMatrixIsTheLocalTransformAndAnIdComesFromTheNode)
{
    QelNode* parent = AddNode("Parent");
    parent->LclTranslation.Set(QelDouble3(0, 2, 0));
    QelNode* child = AddNode("Child", parent);
    child->LclTranslation.Set(QelDouble3(1, 0, 0));
    QelProperty id = QelProperty::Create(child, QelGetStandardDataType(kQelDataTypeZString), "COLLADA_ID", "", true);
    id.Set(QelString("abc"));
    ASSERT_NE(Export({true}), "<failed>");
    xmlNode* element = ById("abc");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(Attr(element, "name"), "Child");
    EXPECT_EQ(Attr(element, "sid"), "Child");
    EXPECT_EQ(Transforms(element), (std::vector<std::string>{"matrix matrix: 1.000000 0.000000 0.000000 1.000000 0.000000 "
                                                             "1.000000 0.000000 0.000000 0.000000 0.000000 1.000000 "
                                                             "0.000000 0.000000 0.000000 0.000000 1.000000"}));
}

TEST_F(ColladaWriterTest, HierarchiesAndTransformsComeBackInBothForms)
{
    // The reader takes rotate elements in document order as the order they apply in, the reverse of
    // how they compose, so a stack of several rotations comes back in another order: the stack form
    // is checked with one rotation axis, the matrix form with three.
    struct Case {
        bool singleMatrix;
        QelDouble3 rotation;
        int order;
    };
    for (const Case& k : {Case{false, QelDouble3(0, 0, 30), 0}, Case{true, QelDouble3(10, 20, 30), 4}}) {
        const bool singleMatrix = k.singleMatrix;
        Reset();
        QelNode* a = AddNode("A");
        a->LclTranslation.Set(QelDouble3(1, -2, 3.5));
        a->LclRotation.Set(k.rotation);
        a->SetRotationOrder(0, k.order);
        a->SetRotationActive(true);
        QelNode* b = AddNode("B", a);
        b->LclScaling.Set(QelDouble3(2, 0.5, 1));
        b->SetPreRotation(0, QelVector4(0, 0, 45, 0));
        b->SetRotationPivot(0, QelVector4(0.5, 0, 0, 0));
        b->SetRotationActive(true);
        QelNode* c = AddNode("C", b);
        c->LclTranslation.Set(QelDouble3(0, 0, 4));
        c->SetScalingPivot(0, QelVector4(0, 1, 0, 0));
        c->LclScaling.Set(QelDouble3(3, 3, 3));
        AddNode("D")->SetVisibility(false);
        std::map<std::string, QelAffineMatrix> globals;
        for (const char* name : {"A", "B", "C"}) globals[name] = Find(name)->EvaluateGlobalTransform();
        ASSERT_NE(Export({singleMatrix}), "<failed>") << singleMatrix;
        ReadBack();
        ASSERT_NE(BackNode("C"), nullptr);
        EXPECT_EQ(BackNode("C")->GetParent(), BackNode("B"));
        EXPECT_EQ(BackNode("B")->GetParent(), BackNode("A"));
        EXPECT_EQ(BackNode("A")->GetParent(), back->GetRootNode());
        for (const auto& [name, global] : globals)
            ExpectNear(BackNode(name.c_str())->EvaluateGlobalTransform(), global, 1e-4,
                       name + (singleMatrix ? " single matrix" : " stack"));
        EXPECT_EQ(BackNode("D")->Visibility.Get<double>(), 0.0);
    }
}

TEST_F(ColladaWriterTest, AGeometricOffsetMakesAPivotNodeHoldingTheInstance)
{
    QelNode* node = nullptr;
    Cube("Box", &node);
    node->LclTranslation.Set(QelDouble3(1, 0, 0));
    node->SetGeometricTranslation(0, QelVector4(0, 5, 0, 0));
    node->SetGeometricRotation(0, QelVector4(90, 0, 0, 0));
    QelNode* joint = AddNode("Joint");
    joint->SetNodeAttribute(QelSkeleton::CreateInContainer(scene, "JointShape"));
    joint->SetGeometricTranslation(0, QelVector4(0, 0, 1, 0));
    ASSERT_NE(Export(), "<failed>");
    xmlNode* pivot = ById("Box-Pivot");
    ASSERT_NE(pivot, nullptr);
    EXPECT_EQ(Attr(pivot, "name"), "Box-Pivot");
    EXPECT_EQ(Transforms(pivot), (std::vector<std::string>{"translate : 0.000000 5.000000 0.000000",
                                                           "rotate : 1.000000 0.000000 0.000000 90.000000"}));
    EXPECT_EQ(ChildNames(pivot), (std::vector<std::string>{"translate", "rotate", "instance_geometry"}));
    // The extra stays on the node itself; a joint's type goes to its pivot node.
    EXPECT_EQ(ChildNames(ById("Box")), (std::vector<std::string>{"translate", "node", "extra"}));
    EXPECT_EQ(Attr(ById("Joint-Pivot"), "type"), "JOINT");
    EXPECT_EQ(Attr(ById("Joint"), "type"), "");

    ReadBack();
    QelNode* backPivot = BackNode("Box-Pivot");
    ASSERT_NE(backPivot, nullptr);
    EXPECT_EQ(backPivot->GetParent(), BackNode("Box"));
    ASSERT_NE(backPivot->GetMesh(), nullptr);
    QelAffineMatrix geometric;
    geometric.SetEulerXYZ(QelVector4(90, 0, 0, 0));
    geometric.SetTranslation(QelVector4(0, 5, 0, 1));
    ExpectNear(backPivot->EvaluateGlobalTransform(), node->EvaluateGlobalTransform() * geometric, 1e-5, "pivot");
}

TEST_F(ColladaWriterTest, NodeExtrasCarryVisibilityAndTarget)
{
    QelNode* target = AddNode("Aim");
    QelNode* node = AddNode("Looker");
    node->SetTarget(target);
    node->Visibility.Set(0.5);
    QelNode* null = AddNode("Empty");
    null->SetNodeAttribute(QelNull::CreateInContainer(scene, "EmptyShape"));
    ASSERT_NE(Export(), "<failed>");
    xmlNode* extra = QelColladaFindChild(ById("Looker"), "extra");
    EXPECT_EQ(Text(QelColladaFindChild(QelColladaFindTechnique(extra, "FCOLLADA"), "visibility")), "0.500000");
    EXPECT_EQ(Text(QelColladaFindChild(QelColladaFindTechnique(extra, "QEL"), "target")), "#Aim");
    EXPECT_TRUE(HasNote("Warning: Null not supported by COLLADA. Node Empty will lose its geometric information. The "
                        "node transforms will be saved."));
    ReadBack();
    EXPECT_EQ(BackNode("Looker")->GetTarget(), BackNode("Aim"));
    EXPECT_NEAR(BackNode("Looker")->Visibility.Get<double>(), 0.5, 1e-6);
}
