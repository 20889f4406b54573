#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/io/QelXRefManager.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelBindingOperator.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelImplementation.h"
#include "sdk/shading/QelShaderImplementation.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include "platform/PlatformFileSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadFixture(const char* name)
{
    std::ifstream in(std::string(ORV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A scene file at <tmp>/scene/scene.fbx with its shaders in <tmp>/scene/shaders, and a copy of
// the same description outside the scene's folder at <tmp>/outside.xml.
class ShaderImplementationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "qelshader", root));
        const std::string scene = root + "/scene";
        ASSERT_TRUE(Platform::CreateFolder(scene.c_str()));
        ASSERT_TRUE(Platform::CreateFolder((scene + "/shaders").c_str()));
        for (const char* name : {"hlsl_phong.xml", "opengl_phong.xml", "phong.fx", "common.fxh", "phong.hlsl"})
            WriteFile(scene + "/shaders/" + name, ReadFixture(name));
        WriteFile(root + "/outside.xml", ReadFixture("hlsl_phong.xml"));

        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        this->scene = QelScene::Create(manager, "Scene");
        ASSERT_NE(this->scene, nullptr);
        this->scene->GetDocumentInfo()->DocumentUrl.Set(QelString((scene + "/scene.fbx").c_str()));
    }
    void TearDown() override
    {
        if (manager) manager->Destroy();
        Platform::RemoveFolderTree(root.c_str());
    }

    QelSurfacePhong* Material(const char* name, const char* description, const char* kind = kQelImplementationHLSL)
    {
        QelSurfacePhong* material = QelSurfacePhong::CreateInContainer(scene, name);
        EXPECT_NE(material, nullptr);
        QelProperty property =
            QelProperty::Create(material, QelGetStandardDataType(kQelDataTypeZString), kind, "");
        property.Set(QelString(description));
        return material;
    }

    // The number the next binding table of any implementation gets: it shows how many tables the
    // process made in between.
    int NextTableNumber()
    {
        QelImplementation* probe = QelImplementation::Create(manager, "Probe");
        const std::string name = probe->AddNewTable("probe", "default")->GetName();
        probe->Destroy(true);
        return std::stoi(name.substr(6));
    }

    std::string root;
    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
};

TEST_F(ShaderImplementationTest, ReadsLanguageConstantsTablesAndOperators)
{
    QelSurfacePhong* material = Material("M", "shaders/hlsl_phong.xml");
    QelImplementation* implementation = QelFindImplementation(material, kQelImplementationHLSL);
    ASSERT_NE(implementation, nullptr);
    EXPECT_STREQ(implementation->GetName(), "PhongHLSL");
    EXPECT_STREQ(implementation->GetRenderName().Buffer(), "PhongHLSL");
    EXPECT_STREQ(implementation->ShaderLanguage.GetString().Buffer(), "HLSL");
    EXPECT_STREQ(implementation->ShaderLanguageVersion.GetString().Buffer(), "5.0");
    EXPECT_STREQ(implementation->RenderAPIVersion.GetString().Buffer(), "11.0");
    EXPECT_TRUE(material->GetRootProperty().IsConnectedSourceObject(implementation));

    // Constants.
    const QelProperty constants = implementation->GetConstants();
    EXPECT_FLOAT_EQ(constants.Find("gloss").Get<float>(), 0.25f);
    EXPECT_STREQ(constants.Find("gloss").GetDataType().GetName(), "Float");
    EXPECT_EQ(constants.Find("broken").Get<float>(), 0.0f);
    EXPECT_EQ(constants.Find("passes").Get<int>(), 3);
    EXPECT_TRUE(constants.Find("lit").Get<bool>());
    EXPECT_EQ(constants.Find("tint").Get<QelDouble3>(), QelDouble3(0.5, 1.0, 0.0));
    EXPECT_STREQ(constants.Find("technique").GetString().Buffer(), "Main");
    EXPECT_FALSE(constants.Find("ignored").IsValid());

    // The root table: three mappings (map_constant is not allowed here), a target type by default.
    QelBindingTable* table = implementation->GetRootTable();
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table->TargetType.GetString().Buffer(), "default");
    ASSERT_EQ(table->GetEntryCount(), 3u);
    const QelBindingTableEntry& interface = table->GetEntry(0);
    EXPECT_STREQ(interface.GetSource(), "DiffuseColor");
    EXPECT_STREQ(interface.GetEntryType(true), kQelPropertyEntry);
    EXPECT_STREQ(interface.GetEntryType(false), kQelSemanticEntry);
    EXPECT_STREQ(interface.GetDestination(), "diffuse");
    EXPECT_STREQ(table->GetEntry(1).GetEntryType(true), kQelOperatorEntry);
    EXPECT_STREQ(table->GetEntry(2).GetEntryType(true), kQelBindingsEntry);
    // The viewer's walk: each source is a property path on the material.
    EXPECT_TRUE(material->FindPropertyHierarchical(interface.GetSource()).IsValid());

    // "desc": two files next to the description, joined by one "|"; the missing one is left out.
    const std::string folder = root + "/scene/shaders/";
    EXPECT_EQ(std::string(table->DescAbsoluteURL.GetString().Buffer()), folder + "phong.fx|" + folder + "common.fxh");
    EXPECT_STREQ(table->DescRelativeURL.GetString().Buffer(), table->DescAbsoluteURL.GetString().Buffer());
    EXPECT_STREQ(table->DescTAG.GetString().Buffer(), "fx");
    EXPECT_EQ(std::string(table->CodeAbsoluteURL.GetString().Buffer()), folder + "phong.hlsl");
    EXPECT_STREQ(table->CodeTAG.GetString().Buffer(), "shader");
    EXPECT_STREQ(implementation->GetTableByTargetType("light")->TargetName.GetString().Buffer(), "lights");

    // The operator: X from the material, Y from the constants; map_bindings is skipped.
    QelBindingOperator* op = implementation->GetOperatorByTargetName("specularSum");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->GetEntryCount(), 2u);
    QelValueType type = kQelValueUndefined;
    void* value = nullptr;
    ASSERT_TRUE(op->Evaluate(material, &type, &value));
    float sum = 0.0f;
    std::memcpy(&sum, value, sizeof sum);
    QelBindingOperator::FreeValue(type, value);
    EXPECT_FLOAT_EQ(sum, 1.25f);

    // The reader's folder entry is gone again.
    EXPECT_EQ(manager->GetXRefManager().GetXRefProjectUrl(kQelImplementationPathEntry), nullptr);
}

TEST_F(ShaderImplementationTest, TheKindsFilterAcceptsOrRejects)
{
    // "ImplementationHLSL" wants DirectX and HLSL, whatever the versions.
    QelSurfacePhong* accepted = Material("A", "shaders/hlsl_phong.xml");
    EXPECT_NE(QelFindImplementation(accepted, kQelImplementationHLSL), nullptr);

    // OpenGL is rejected: the objects are made but stay unconnected.
    QelSurfacePhong* rejected = Material("R", "shaders/opengl_phong.xml");
    EXPECT_EQ(QelFindImplementation(rejected, kQelImplementationHLSL), nullptr);
    const std::string path = root + "/scene/shaders/opengl_phong.xml";
    QelImplementation* unconnected = QelImplementation::FindByDescriptionPath(manager, path.c_str());
    ASSERT_NE(unconnected, nullptr);
    EXPECT_STREQ(unconnected->RenderAPI.GetString().Buffer(), "OpenGL");
    EXPECT_EQ(rejected->GetRootProperty().GetSourceObjectCount(QelImplementation::ClassId), 0);

    // The same description under a kind whose filter fits it.
    QelSurfacePhong* cgfx = Material("C", "shaders/hlsl_phong.xml", kQelImplementationCGFX);
    EXPECT_EQ(QelFindImplementation(cgfx, kQelImplementationCGFX), nullptr); // language HLSL is no CGFX

    // Unknown kinds and missing properties read nothing.
    EXPECT_EQ(QelFindImplementation(accepted, "ImplementationGLSL"), nullptr);
    EXPECT_EQ(QelFindImplementation(accepted, nullptr), nullptr);
    EXPECT_EQ(QelFindImplementation(nullptr, kQelImplementationHLSL), nullptr);
    QelSurfacePhong* bare = QelSurfacePhong::CreateInContainer(scene, "Bare");
    EXPECT_EQ(QelFindImplementation(bare, kQelImplementationHLSL), nullptr);
}

TEST_F(ShaderImplementationTest, ReadingTheSameDescriptionAgainMakesNoObjects)
{
    QelSurfacePhong* first = Material("First", "shaders/hlsl_phong.xml");
    const int before = NextTableNumber();
    QelImplementation* implementation = QelFindImplementation(first, kQelImplementationHLSL);
    ASSERT_NE(implementation, nullptr);
    const int afterFirst = NextTableNumber();
    EXPECT_EQ(afterFirst, before + 1 + 2); // the probe and the description's two tables

    // The same material again finds the connected implementation.
    EXPECT_EQ(QelFindImplementation(first, kQelImplementationHLSL), implementation);
    // Other materials naming the same file, by other spellings, share it.
    QelSurfacePhong* second = Material("Second", "shaders/./hlsl_phong.xml");
    QelSurfacePhong* third = Material("Third", (root + "/scene/shaders/hlsl_phong.xml").c_str());
    EXPECT_EQ(QelFindImplementation(second, kQelImplementationHLSL), implementation);
    EXPECT_EQ(QelFindImplementation(third, kQelImplementationHLSL), implementation);
    EXPECT_EQ(implementation->GetTableCount(), 2);
    EXPECT_EQ(implementation->GetBindingOperatorCount(), 1);
    EXPECT_EQ(NextTableNumber(), afterFirst + 1); // only the probe

    // A rejected description is not read again either.
    QelSurfacePhong* gl1 = Material("GL1", "shaders/opengl_phong.xml");
    QelSurfacePhong* gl2 = Material("GL2", "shaders/opengl_phong.xml");
    EXPECT_EQ(QelFindImplementation(gl1, kQelImplementationHLSL), nullptr);
    const int afterGl = NextTableNumber();
    EXPECT_EQ(QelFindImplementation(gl2, kQelImplementationHLSL), nullptr);
    EXPECT_EQ(QelFindImplementation(gl1, kQelImplementationHLSL), nullptr);
    EXPECT_EQ(NextTableNumber(), afterGl + 1);

    // Once the implementation is gone the description is read anew.
    first->GetRootProperty().DisconnectSourceObject(implementation);
    second->GetRootProperty().DisconnectSourceObject(implementation);
    third->GetRootProperty().DisconnectSourceObject(implementation);
    implementation->Destroy(true);
    QelImplementation* fresh = QelFindImplementation(first, kQelImplementationHLSL);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetTableCount(), 2);
}

TEST_F(ShaderImplementationTest, NamesThatLeaveTheSceneFoldersAreRefused)
{
    const std::string outside = root + "/outside.xml";
    ASSERT_FALSE(ReadFixture("hlsl_phong.xml").empty());
    const std::string names[] = {"../outside.xml", "shaders/../../outside.xml", outside, "/etc/passwd",
                                 "shaders", "", "nothing.xml"};
    int index = 0;
    for (const std::string& name : names) {
        QelSurfacePhong* material = Material(("Escape" + std::to_string(index++)).c_str(), name.c_str());
        EXPECT_EQ(QelFindImplementation(material, kQelImplementationHLSL), nullptr) << name;
        QelString full;
        EXPECT_FALSE(QelResolveShadingFile(material, name.c_str(), full)) << name;
    }
    EXPECT_EQ(QelImplementation::FindByDescriptionPath(manager, outside.c_str()), nullptr);

    // Inside, any spelling resolves; a Windows path falls back to its file name in the folders.
    QelSurfacePhong* material = Material("Inside", "x");
    QelString full;
    EXPECT_TRUE(QelResolveShadingFile(material, "shaders\\hlsl_phong.xml", full));
    EXPECT_EQ(std::string(full.Buffer()), root + "/scene/shaders/hlsl_phong.xml");
    EXPECT_TRUE(QelResolveShadingFile(material, "C:\\work\\shaders\\phong.hlsl", full) == false);
    EXPECT_TRUE(QelResolveShadingFile(material, "C:\\work\\shaders\\..\\shaders", full) == false);

    // A configured search folder opens its files to relative names.
    manager->GetXRefManager().AddXRefProject("Shaders", (root + "/scene/shaders").c_str());
    EXPECT_TRUE(QelResolveShadingFile(material, "C:\\work\\shaders\\phong.hlsl", full));
    EXPECT_EQ(std::string(full.Buffer()), root + "/scene/shaders/phong.hlsl");
    EXPECT_TRUE(QelResolveShadingFile(material, "hlsl_phong.xml", full));
    EXPECT_FALSE(QelResolveShadingFile(material, "../../outside.xml", full));
}

TEST_F(ShaderImplementationTest, AReferenceYieldsItsSourcesImplementation)
{
    QelSurfacePhong* source = Material("Source", "shaders/hlsl_phong.xml");
    QelImplementation* implementation = QelFindImplementation(source, kQelImplementationHLSL);
    ASSERT_NE(implementation, nullptr);
    // A reference whose description cannot be found goes on to its source.
    QelSurfacePhong* reference = static_cast<QelSurfacePhong*>(source->Clone(1, scene));
    ASSERT_NE(reference, nullptr);
    ASSERT_EQ(reference->GetReferenceSource(), source);
    reference->FindProperty(kQelImplementationHLSL).Set(QelString("gone.xml"));
    EXPECT_EQ(QelFindImplementation(reference, kQelImplementationHLSL), implementation);
}

TEST_F(ShaderImplementationTest, BrokenOrHostileFilesGiveNothing)
{
    const std::string folder = root + "/scene/shaders/";
    WriteFile(folder + "truncated.xml", ReadFixture("hlsl_phong.xml").substr(0, 300));
    WriteFile(folder + "secret.txt", "SECRET");
    WriteFile(folder + "entity.xml",
              "<?xml version=\"1.0\"?>\n<!DOCTYPE i [<!ENTITY e SYSTEM \"secret.txt\">]>\n"
              "<i render=\"&e;\"><language name=\"HLSL\"/><api name=\"DirectX\"/>"
              "<constants><string name=\"s\" val=\"x\"/></constants></i>\n");
    WriteFile(folder + "empty.xml", "");

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(QelFindImplementation(Material("T", "shaders/truncated.xml"), kQelImplementationHLSL), nullptr);
    EXPECT_EQ(QelFindImplementation(Material("E", "shaders/empty.xml"), kQelImplementationHLSL), nullptr);
    QelImplementation* entity = QelFindImplementation(Material("X", "shaders/entity.xml"), kQelImplementationHLSL);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error: Cannot read file"), std::string::npos);
    // External entities are never loaded: the document is refused or the text stays out.
    if (entity) {
        EXPECT_EQ(std::string(entity->GetName()).find("SECRET"), std::string::npos);
    }
}

TEST_F(ShaderImplementationTest, ReadingAFileDirectly)
{
    QelSurfacePhong* material = Material("M", "unused");
    const std::string path = root + "/scene/shaders/hlsl_phong.xml";
    EXPECT_EQ(QelReadImplementationFile(nullptr, nullptr, material), nullptr);
    EXPECT_EQ(QelReadImplementationFile(path.c_str(), nullptr, nullptr), nullptr);
    QelImplementation* implementation = QelReadImplementationFile(path.c_str(), nullptr, material);
    ASSERT_NE(implementation, nullptr);
    EXPECT_STREQ(implementation->GetDescriptionPath().Buffer(), path.c_str());
    // Found again through the connection, whatever the property says.
    EXPECT_EQ(QelFindImplementation(material, kQelImplementationHLSL), implementation);
    EXPECT_EQ(QelGetImplementationFilter("ImplementationPreview") != nullptr, true);
    EXPECT_EQ(QelGetImplementationFilter("Preview"), nullptr);
}

} // namespace
