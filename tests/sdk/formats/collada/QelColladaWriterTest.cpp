// The COLLADA writer: scenes written and read back with the reader, compared object by object
// within the precision of six decimals, and the document's exact text where the layout matters.
#include "QelColladaWriterTestSupport.h"

#include "sdk/formats/collada/QelColladaWriterSources.h"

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
    // The stand-in take a scene without one is written with is not the scene's: it goes with the
    // write, and no clip is written for it.
    const QelProperty& members = scene->GetRootProperty();
    EXPECT_EQ(members.GetSourceObjectCount(QelAnimStack::ClassId), 0);
    EXPECT_EQ(members.GetSourceObjectCount(QelAnimLayer::ClassId), 0);
    EXPECT_EQ(QelColladaFindChild(root, "library_animation_clips"), nullptr);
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
        // The name is the document's; the scene keeps none.
        EXPECT_STREQ(scene->GetName(), "");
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
    EXPECT_EQ(QelGetFile(PathIn("out.dae")), earlier);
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
    text = QelGetFile(PathIn("sub/scene.dae"));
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
    // A target read from a document whose id is not its name.
    QelNode* read = AddNode("Read aim");
    QelColladaSetNameAndId(read, "Read aim", "aim-1");
    AddNode("Second looker")->SetTarget(read);
    ASSERT_NE(Export(), "<failed>");
    // The id is the name made an NCName.
    xmlNode* secondExtra = QelColladaFindChild(ById("Second_looker"), "extra");
    EXPECT_EQ(Text(QelColladaFindChild(QelColladaFindTechnique(secondExtra, "QEL"), "target")),
              "#aim-1");
    xmlNode* extra = QelColladaFindChild(ById("Looker"), "extra");
    EXPECT_EQ(Text(QelColladaFindChild(QelColladaFindTechnique(extra, "FCOLLADA"), "visibility")), "0.500000");
    EXPECT_EQ(Text(QelColladaFindChild(QelColladaFindTechnique(extra, "QEL"), "target")), "#Aim");
    EXPECT_TRUE(HasNote("Warning: Null not supported by COLLADA. Node Empty will lose its geometric information. The "
                        "node transforms will be saved."));
    ReadBack();
    EXPECT_EQ(BackNode("Looker")->GetTarget(), BackNode("Aim"));
    ASSERT_NE(BackNode("Read aim"), nullptr);
    EXPECT_EQ(BackNode("Second looker")->GetTarget(), BackNode("Read aim"));
    EXPECT_NEAR(BackNode("Looker")->Visibility.Get<double>(), 0.5, 1e-6);
}

TEST_F(ColladaWriterTest, WithoutOptionsMeshesAreTrianglesAndNodesMatricesSampledAtThirty)
{
    QelNode* node = nullptr;
    Cube("Box", &node);
    node->LclTranslation.Set(QelDouble3(0, 0, 2));
    Keys(node->LclTranslation, "X", {{0, 0}, {1, 1}});
    {
        QelColladaWriter writer(manager, 0, &status);
        ASSERT_TRUE(writer.CreateOutputFile(PathIn("defaults.dae").c_str()));
        ASSERT_TRUE(writer.Write(scene));
        EXPECT_NEAR(writer.GetFramePeriod().GetSeconds(), 1.0 / 30.0, 1e-9);
    }
    text = QelGetFile(PathIn("defaults.dae"));
    document = xmlReadMemory(text.data(), int(text.size()), "defaults.dae", nullptr, XML_PARSE_NONET);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(ChildNames(ById("Box")), (std::vector<std::string>{"matrix", "instance_geometry", "extra"}));
    xmlNode* triangles = QelColladaFindChild(QelColladaFindChild(ById("Box-lib"), "mesh"), "triangles");
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(Attr(triangles, "count"), "12");
    std::istringstream times(Text(QelColladaFindChild(ById("Box-Matrix-animation-input"), "float_array")));
    EXPECT_EQ(std::distance(std::istream_iterator<double>(times), std::istream_iterator<double>()), 31);
}

TEST_F(ColladaWriterTest, ADeepHierarchyIsWrittenWhole)
{
    constexpr int kDepth = 5000;
    QelNode* parent = nullptr;
    for (int i = 0; i < kDepth; ++i) parent = AddNode(("N" + std::to_string(i)).c_str(), parent);
    {
        QelColladaWriter writer(manager, 0, &status);
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        settings->SetBoolProp(QelColladaWriter::kSingleMatrixOption, false);
        writer.SetIOSettings(settings);
        ASSERT_TRUE(writer.CreateOutputFile(PathIn("deep.dae").c_str()));
        EXPECT_TRUE(writer.Write(scene));
        settings->Destroy();
    }
    text = QelGetFile(PathIn("deep.dae"));
    size_t nodes = 0;
    for (size_t at = text.find("<node "); at != std::string::npos; at = text.find("<node ", at + 1)) ++nodes;
    EXPECT_EQ(nodes, size_t(kDepth));
    EXPECT_NE(text.find("<node name=\"N4999\" id=\"N4999\" sid=\"N4999\""), std::string::npos);
}
