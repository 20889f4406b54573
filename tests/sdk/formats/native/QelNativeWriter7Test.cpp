// The version-7 writer's driver and the sections before the objects: file versions and
// encodings, refusals, writing into a caller's file, options that leave sections out, cancelling,
// and the header, documents, references, definitions, thumbnails and password.
#include "QelWriter7TestSupport.h"

#include "sdk/animation/QelAnimStack.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelProgress.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/scene/QelGlobalSettings.h"

#include <algorithm>
#include <cstring>

using namespace QelWriter7Test;

TEST_F(Writer7Fixture, VersionNamesChooseTheFileVersion)
{
    struct Row {
        const char* name;
        int version;
        const char* kept;
    };
    const Row rows[] = {{"", 7400, "QEL201400"},         {"QEL201400", 7400, "QEL201400"},
                        {"QEL201300", 7300, "QEL201300"}, {"QEL201200", 7200, "QEL201200"},
                        {"QEL201100", 7100, "QEL201100"}, {"QEL201000", 7400, "QEL201000"},
                        {"nonsense", 7400, "nonsense"}};
    for (const Row& row : rows) {
        QelNativeWriter7 writer(manager, nullptr, 1, 0, &status);
        writer.SetIOSettings(settings);
        writer.SetFileExportVersion(row.name);
        ASSERT_TRUE(writer.CreateOutputFile(Path("v.qel").c_str()));
        EXPECT_STREQ(writer.GetFileExportVersion(), row.kept);
        EXPECT_TRUE(writer.Write(scene));
        EXPECT_TRUE(writer.CloseOutputFile());
        ASSERT_TRUE(Open("v.qel")) << row.name;
        EXPECT_EQ(reader.GetFileVersion(), row.version) << row.name;
    }
}

TEST_F(Writer7Fixture, EveryEncodingOpensAgain)
{
    AddNode("Cube");
    for (int mode : {0, 1, 2}) {
        ASSERT_TRUE(Write(scene, "e.qel", mode)) << mode << status.GetErrorString();
        ASSERT_TRUE(Open("e.qel")) << mode;
        EXPECT_EQ(reader.IsBinary(), mode != 0);
        EXPECT_EQ(reader.IsEncrypted(), mode == 2);
        const FileRecord tree = ReadTree(reader);
        EXPECT_FALSE(tree["Objects"].Find("Model", "Model::Cube").Empty()) << mode;
    }
}

TEST_F(Writer7Fixture, TheExporterWritesThroughTheRegistry)
{
    AddNode("Cube");
    struct Row {
        int format;
        bool binary, encrypted;
    };
    for (const Row& row : {Row{0, true, false}, Row{1, false, false}, Row{2, true, true}}) {
        QelExporter* exporter = QelExporter::Create(manager, "");
        ASSERT_TRUE(exporter->Initialize(Path("exported.qel").c_str(), row.format, settings));
        EXPECT_TRUE(exporter->SetFileExportVersion("QEL201300", 0));
        EXPECT_TRUE(exporter->Export(scene)) << exporter->GetStatus().GetErrorString();
        exporter->Destroy();
        ASSERT_TRUE(Open("exported.qel")) << row.format;
        EXPECT_EQ(reader.GetFileVersion(), 7300);
        EXPECT_EQ(reader.IsBinary(), row.binary);
        EXPECT_EQ(reader.IsEncrypted(), row.encrypted);
        EXPECT_FALSE(ReadTree(reader)["Objects"].Find("Model", "Model::Cube").Empty());
    }
    // The extension alone picks the binary writer.
    QelExporter* exporter = QelExporter::Create(manager, "");
    ASSERT_TRUE(exporter->Initialize(Path("default.qel").c_str(), -1, settings));
    EXPECT_TRUE(exporter->Export(scene));
    exporter->Destroy();
    ASSERT_TRUE(Open("default.qel"));
    EXPECT_TRUE(reader.IsBinary());
    EXPECT_EQ(reader.GetFileVersion(), 7400);
}

TEST_F(Writer7Fixture, RefusalsNameTheirReason)
{
    QelNativeWriter7 writer(manager, nullptr, 1, 0, &status);
    writer.SetIOSettings(settings);
    EXPECT_FALSE(writer.Write(nullptr));
    EXPECT_STREQ(status.GetErrorString(), "Invalid document handle");

    status.Clear();
    EXPECT_FALSE(writer.Write(scene, nullptr));
    EXPECT_STREQ(status.GetErrorString(), "File not created");

    status.Clear();
    EXPECT_FALSE(writer.CloseOutputFile());
    EXPECT_STREQ(status.GetErrorString(), "File not opened");
    EXPECT_FALSE(writer.IsOutputFileOpen());

    // A status already in error: nothing is written, and the scene is not adapted.
    ASSERT_TRUE(writer.CreateOutputFile(Path("refused.qel").c_str()));
    status.SetCode(kQelStatusFailure, "earlier");
    EXPECT_FALSE(writer.Write(scene));
    EXPECT_STREQ(status.GetErrorString(), "earlier");
    writer.CloseOutputFile();
    EXPECT_EQ(QelGetFile(Path("refused.qel")), "<missing>");
}

TEST_F(Writer7Fixture, WritingIntoAGivenFileLeavesItOpen)
{
    AddNode("Cube");
    QelStatus fileStatus;
    QelNativeFile file(&fileStatus);
    file.SetVersion7Mode(true);
    ASSERT_TRUE(file.ProjectCreate(Path("given.qel").c_str(), nullptr, 7400, true, false));
    QelNativeWriter7 writer(manager, nullptr, 1, 0, &status);
    writer.SetIOSettings(settings);
    EXPECT_TRUE(writer.Write(scene, &file));
    EXPECT_FALSE(writer.IsOutputFileOpen());
    // The caller's file takes more fields after the writer's sections.
    file.WriteIntField("AfterTheWriter", 7);
    EXPECT_EQ(fileStatus.GetCode(), kQelStatusSuccess);
    file.CloseProject();
    const FileRecord tree = Read("given.qel");
    EXPECT_FALSE(tree["Objects"].Find("Model", "Model::Cube").Empty());
    EXPECT_EQ(tree["AfterTheWriter"].values, std::vector<std::string>{"7"});
}

TEST_F(Writer7Fixture, OptionsLeaveSectionsOut)
{
    ASSERT_TRUE(scene->CreateAnimStack("Take 001"));
    ASSERT_TRUE(Write(scene, "with.qel"));
    EXPECT_EQ(Read("with.qel").Count("Takes"), 1);
    settings->SetBoolProp("Export|AdvOptGrp|Qel|Animation", false);
    ASSERT_TRUE(Write(scene, "without.qel"));
    const FileRecord tree = Read("without.qel");
    EXPECT_EQ(tree.Count("Takes"), 0);
    EXPECT_EQ(tree["Objects"].Count("AnimationStack"), 0);
}

namespace {

bool CancelAtFirstReport(void*, float, const char*) { return false; }

} // namespace

TEST_F(Writer7Fixture, CancellingStopsTheObjectsAndSkipsTheConnections)
{
    for (int i = 0; i < 20; ++i) AddNode(("Node" + std::to_string(i)).c_str());
    QelProgress cancelling;
    cancelling.SetCallback(&CancelAtFirstReport, nullptr);
    progress = &cancelling;
    EXPECT_FALSE(Write(scene, "cancelled.qel"));
    progress = nullptr;
    const FileRecord tree = Read("cancelled.qel");
    // The objects block is closed after the object being written when the callback answered.
    EXPECT_EQ(tree.Count("Objects"), 1);
    EXPECT_LT(tree["Objects"].Count("Model"), 20);
    EXPECT_EQ(tree.Count("Connections"), 0);
    EXPECT_EQ(tree.Count("Takes"), 0);
}

TEST_F(Writer7Fixture, HeaderCarriesTheSceneInformationAndTheGlobalSettings)
{
    auto* info = QelDocumentInfo::Create(manager, "Info");
    info->Title = "A title";
    info->Comment = "Some words";
    scene->SetDocumentInfo(info);
    scene->GetGlobalSettings()->FindProperty("UnitScaleFactor").Set(2.5);
    ASSERT_TRUE(Write(scene, "header.qel", 0));
    const std::string text = QelGetFile(Path("header.qel"));
    const size_t extensionEnd = text.find("\n}\n");
    const size_t sceneInfo = text.find("SceneInfo: \"SceneInfo::GlobalInfo\", \"UserData\"");
    EXPECT_LT(sceneInfo, extensionEnd);
    EXPECT_NE(text.find("Title: \"A title\""), std::string::npos);
    EXPECT_NE(text.find("Comment: \"Some words\""), std::string::npos);

    const FileRecord tree = Read("header.qel");
    EXPECT_EQ(tree["GlobalSettings"]["Version"].values, std::vector<std::string>{"1000"});
    EXPECT_EQ(tree["GlobalSettings"].Property("UnitScaleFactor").values.back(), "2.5");
    // Written in the header, so not again among the objects.
    EXPECT_EQ(tree["Objects"].Count("GlobalSettings"), 0);
}

TEST_F(Writer7Fixture, ASceneWithoutInformationHasOneDocumentRecord)
{
    scene->SetDocumentInfo(nullptr);
    ASSERT_TRUE(Write(scene, "plain.qel", 0));
    EXPECT_EQ(QelGetFile(Path("plain.qel")).find("SceneInfo"), std::string::npos);
    const FileRecord tree = Read("plain.qel");
    const FileRecord& documents = tree["Documents"];
    EXPECT_EQ(documents["Count"].values, std::vector<std::string>{"1"});
    ASSERT_EQ(documents.Count("Document"), 1);
    EXPECT_EQ(documents["Document"].values[1], "Scene");
    EXPECT_EQ(documents["Document"].values[2], "Scene");
    EXPECT_EQ(documents["Document"]["RootNode"].values, std::vector<std::string>{"0"});
}

TEST_F(Writer7Fixture, NestedDocumentsHaveRecordsWithTheirOwnInformation)
{
    QelDocument* first = QelDocument::Create(scene, "First");
    QelDocument* second = QelDocument::Create(first, "Second");
    ASSERT_NE(second, nullptr);
    second->GetDocumentInfo()->Title = "Second's";
    AddNode("Cube");
    ASSERT_TRUE(Write(scene, "nested.qel", 0));
    const FileRecord tree = Read("nested.qel");
    const FileRecord& documents = tree["Documents"];
    EXPECT_EQ(documents["Count"].values, std::vector<std::string>{"3"});
    ASSERT_EQ(documents.Count("Document"), 3);
    EXPECT_EQ(documents["Document"].Count("SceneInfo"), 0);
    EXPECT_EQ(documents.Find("Document", "First").Count("SceneInfo"), 1);
    EXPECT_EQ(documents.Find("Document", "Second").Count("SceneInfo"), 1);
    EXPECT_EQ(documents.Find("Document", "Second").Count("RootNode"), 0);
    EXPECT_NE(QelGetFile(Path("nested.qel")).find("Title: \"Second's\""), std::string::npos);
    // A nested document is joined to its parent by one connection.
    const std::string firstId = documents.Find("Document", "First").values[0];
    const std::string secondId = documents.Find("Document", "Second").values[0];
    int joined = 0;
    for (const FileRecord& c : tree["Connections"].fields.at("C"))
        if (c.values == std::vector<std::string>{"OO", secondId, firstId}) ++joined;
    EXPECT_EQ(joined, 1);
}

TEST_F(Writer7Fixture, ReferencesAreNamedInDocumentOrder)
{
    // Two outside documents, each holding an object that a scene object references.
    QelDocument* libA = QelDocument::Create(manager, "LibA");
    QelDocument* libB = QelDocument::Create(manager, "LibB");
    libA->GetDocumentInfo()->SrcDocumentUrl.Set(QelString("/tmp/libs/a.qel"));
    QelNode* sourceA = QelNode::Create(manager, "SourceA");
    QelNode* sourceB = QelNode::Create(manager, "SourceB");
    libA->AddMember(sourceA);
    libB->AddMember(sourceB);
    auto* refA = static_cast<QelNode*>(manager->CreateObject(QelNode::ClassId, "RefA", nullptr, sourceA));
    auto* refB = static_cast<QelNode*>(manager->CreateObject(QelNode::ClassId, "RefB", nullptr, sourceB));
    ASSERT_TRUE(scene->GetRootNode()->AddChild(refA));
    ASSERT_TRUE(scene->GetRootNode()->AddChild(refB));
    settings->SetBoolProp("Export|AdvOptGrp|Qel|COLLAPSE EXTERNALS", false);
    ASSERT_TRUE(Write(scene, "refs.qel", 0));
    const FileRecord tree = Read("refs.qel");
    const FileRecord& references = tree["References"];
    ASSERT_EQ(references.Count("Reference"), 2);
    const FileRecord& first = references.Find("Reference", "Reference_1", 0);
    const FileRecord& second = references.Find("Reference", "Reference_2", 0);
    EXPECT_EQ(first.values, (std::vector<std::string>{"Reference_1", "External"}));
    EXPECT_EQ(first["Object"].values, std::vector<std::string>{"Model::SourceA"});
    EXPECT_EQ(first["DocumentPath"].values, std::vector<std::string>{"LibA"});
    EXPECT_EQ(second["Object"].values, std::vector<std::string>{"Model::SourceB"});
    // Only the document with a source URL gets a path record.
    ASSERT_EQ(references.Count("FilePathUrl"), 1);
    EXPECT_EQ(references["FilePathUrl"]["ObjectType"].values, std::vector<std::string>{"Document"});
    // The referencing objects name their source.
    const FileRecord& model = tree["Objects"].Find("Model", "Model::RefA");
    ASSERT_GE(model.values.size(), 5u);
    EXPECT_EQ(model.values[3], "ReferenceTo");
    EXPECT_EQ(model.values[4], "Reference_1");
}

TEST_F(Writer7Fixture, AReferenceInsideTheWrittenDocumentIsInternalWithItsId)
{
    QelDocument* library = QelDocument::Create(scene, "Inner");
    QelNode* source = QelNode::Create(manager, "Source");
    library->AddMember(source);
    auto* copy = static_cast<QelNode*>(manager->CreateObject(QelNode::ClassId, "Copy", nullptr, source));
    ASSERT_TRUE(scene->GetRootNode()->AddChild(copy));
    ASSERT_TRUE(Write(scene, "internal.qel", 1));
    const FileRecord tree = Read("internal.qel");
    const FileRecord& reference = tree["References"]["Reference"];
    EXPECT_EQ(reference.values, (std::vector<std::string>{"Reference_1", "Internal"}));
    EXPECT_EQ(reference["Object"].values,
              (std::vector<std::string>{FileId(tree, "Model", "Model::Source"), "Model::Source"}));
    EXPECT_EQ(reference["DocumentPath"].values, (std::vector<std::string>{"Scene", "Inner"}));
}

TEST_F(Writer7Fixture, DefinitionsCountTheTypesAndCarryTheirTemplates)
{
    QelNode* a = AddNode("A");
    AddNode("B", nullptr, a);
    a->SetNodeAttribute(QelMesh::Create(manager, "Mesh"));
    QelNode* unsaved = AddNode("Unsaved", nullptr, a);
    unsaved->SetObjectFlags(kQelObjectFlagSavable, false);
    ASSERT_TRUE(Write(scene, "defs.qel"));
    const FileRecord definitions = Read("defs.qel")["Definitions"];
    EXPECT_EQ(definitions["Version"].values, std::vector<std::string>{"100"});
    // Global settings, two models and one geometry: the root node and the unsaved node do not count.
    EXPECT_EQ(definitions["Count"].values, std::vector<std::string>{"4"});
    const FileRecord& models = definitions.Find("ObjectType", "Model", 0);
    EXPECT_EQ(models["Count"].values, std::vector<std::string>{"2"});
    EXPECT_EQ(models["PropertyTemplate"].values, std::vector<std::string>{"QelNode"});
    EXPECT_FALSE(models["PropertyTemplate"].Property("Lcl Translation").Empty());
    const FileRecord& settingsType = definitions.Find("ObjectType", "GlobalSettings", 0);
    EXPECT_EQ(settingsType.Count("PropertyTemplate"), 0);
    EXPECT_EQ(definitions.Count("ObjectType"), 3);
    EXPECT_TRUE(definitions.Find("ObjectType", "PluginParameters", 0).Empty());
}

TEST_F(Writer7Fixture, ThumbnailsWriteTheirPixels)
{
    auto* info = scene->GetDocumentInfo();
    QelThumbnail* thumbnail = QelThumbnail::Create(manager, "Thumb");
    thumbnail->SetDataFormat(1);
    thumbnail->SetSize(64);
    std::vector<uint8_t> pixels(64 * 64 * 4, 7);
    ASSERT_TRUE(thumbnail->SetThumbnailImage(pixels.data()));
    info->SetSceneThumbnail(thumbnail);
    ASSERT_TRUE(scene->CreateAnimStack("Take"));
    ASSERT_TRUE(Write(scene, "thumb.qel"));
    const FileRecord tree = Read("thumb.qel");
    const FileRecord& take = tree["Takes"]["Take"]["Thumbnail"];
    EXPECT_EQ(take["Size"].values, std::vector<std::string>{"64"});
    EXPECT_EQ(take["Format"].values, std::vector<std::string>{"1"});
    ASSERT_EQ(take["ImageData"].values.size(), 1u);
    EXPECT_EQ(std::count(take["ImageData"].values[0].begin(), take["ImageData"].values[0].end(), ','), 16383);

    thumbnail->SetSize(0);
    ASSERT_TRUE(Write(scene, "nothumb.qel"));
    EXPECT_EQ(Read("nothumb.qel")["Takes"]["Take"].Count("Thumbnail"), 0);
}

TEST_F(Writer7Fixture, APasswordProtectsBinaryFilesOnly)
{
    settings->SetBoolProp("Export|AdvOptGrp|Qel|Password_Enable", true);
    ASSERT_TRUE(Write(scene, "open.qel"));
    ASSERT_TRUE(Open("open.qel"));
    EXPECT_FALSE(reader.IsPasswordProtected());

    settings->SetStringProp("Export|AdvOptGrp|Qel|Password", "secret");
    ASSERT_TRUE(Write(scene, "locked.qel"));
    ASSERT_TRUE(Open("locked.qel"));
    EXPECT_TRUE(reader.IsPasswordProtected());
    EXPECT_FALSE(reader.CheckPassword("wrong"));
    EXPECT_TRUE(reader.CheckPassword("secret"));

    ASSERT_TRUE(Write(scene, "text.qel", 0));
    EXPECT_EQ(QelGetFile(Path("text.qel")).find("NodeId"), std::string::npos);

    settings->SetBoolProp("Export|AdvOptGrp|Qel|Password_Enable", false);
    ASSERT_TRUE(Write(scene, "disabled.qel"));
    ASSERT_TRUE(Open("disabled.qel"));
    EXPECT_FALSE(reader.IsPasswordProtected());
}

TEST_F(Writer7Fixture, TakesListTheStacksWithTheirSpans)
{
    ASSERT_TRUE(scene->CreateAnimStack("Default"));
    ASSERT_TRUE(Write(scene, "default.qel"));
    const FileRecord onlyDefault = Read("default.qel")["Takes"];
    EXPECT_EQ(onlyDefault.Count("Take"), 0);
    EXPECT_EQ(onlyDefault.Count("Current"), 1);

    ASSERT_TRUE(scene->CreateAnimStack("Walk\tcycle 2"));
    QelAnimStack* stack = scene->FindAnimStack("Walk\tcycle 2");
    ASSERT_NE(stack, nullptr);
    stack->Description.Set(QelString("slow"));
    QelTime stop;
    stop.SetTime(0, 0, 4, 0);
    stack->LocalStop.Set(stop);
    ASSERT_TRUE(Write(scene, "takes.qel"));
    const FileRecord take = Read("takes.qel")["Takes"].Find("Take", "Walk\tcycle 2", 0);
    ASSERT_FALSE(take.Empty());
    EXPECT_EQ(take["FileName"].values, std::vector<std::string>{"Walk_cycle_2.tak"});
    EXPECT_EQ(take["LocalTime"].values, (std::vector<std::string>{"0", std::to_string(stop.Get())}));
    EXPECT_EQ(take["Comments"].values, std::vector<std::string>{"slow"});
    // No curve node and no span of its own: the timeline's default span.
    const QelTimeSpan timeline = scene->GetGlobalSettings()->GetTimeSpan();
    EXPECT_EQ(take["ReferenceTime"].values, (std::vector<std::string>{std::to_string(timeline.GetStart().Get()),
                                                                       std::to_string(timeline.GetStop().Get())}));
}
