// Texture, layered-texture and material records of version-6 files: the swapped UV fields and
// cropping, the texture found beside the scene, the layered blend modes, the material class
// chosen by the shading model and the conversion of old material properties; binary and ASCII.
#include "QelReader6TestSupport.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelVector2.h"
#include "sdk/formats/native/QelNativeReader6.h"
#include "sdk/object/QelContainer.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/object/QelVideo.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelNode.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <functional>
#include <string>

using namespace Reader6;

namespace {

using Reader6Shading = Reader6Test;

// One record of the type under the name, in a file that lists only that type.
void OneRecord(QelNativeFile& f, const char* type, const char* name, const char* subType,
               const std::function<void()>& body)
{
    Definitions(f, {type});
    Field(f, "Objects", [&] { Object(f, type, name, subType, body); });
}

} // namespace

TEST_P(Reader6Shading, TextureFieldsAndTheFileBesideTheScene)
{
    QelPutFile(scratch / "wood.png", "not an image");
    for (const bool extract : {true, false}) {
        SCOPED_TRACE(extract ? "extraction on" : "extraction off");
        settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Qel|ExtractEmbeddedData", extract);
        Write6([&](QelNativeFile& f) {
            OneRecord(f, "Texture", "Wood", "", [&] {
                Entry(f, "TextureName", "Texture::Oak");
                Entry(f, "FileName", "/nowhere/at/all/wood.png");
                Entry(f, "RelativeFilename", "sub/../wood.png");
                Entry(f, "Media", "Video::Clip");
                Entry(f, "ModelUVTranslation", 0.25, 0.75);
                Entry(f, "ModelUVScaling", 2.0, 3.0);
                Entry(f, "Texture_Alpha_Source", "Alpha_Black");
                Entry(f, "Cropping", 1, 2, 3, 4);
            });
        });
        ASSERT_TRUE(Import()) << status.GetErrorString();
        const QelFileTexture* texture = FirstMember<QelFileTexture>();
        ASSERT_NE(texture, nullptr);
        EXPECT_STREQ(texture->GetName(), "Oak");
        EXPECT_EQ(texture->GetMediaName(), "Clip");
        EXPECT_DOUBLE_EQ(texture->GetUVTranslation().x, 0.75) << "the first value is v";
        EXPECT_DOUBLE_EQ(texture->GetUVTranslation().y, 0.25);
        EXPECT_DOUBLE_EQ(texture->GetUVScaling().x, 3.0);
        EXPECT_EQ(texture->GetAlphaSource(), 2);
        EXPECT_EQ(texture->GetCroppingFirst(), 4) << "the values arrive last to first";
        EXPECT_EQ(texture->GetCroppingFourth(), 1);
        const std::string expected = extract ? QelPathUtils::Normalize((scratch / "wood.png").c_str()).Buffer()
                                             : "/nowhere/at/all/wood.png";
        EXPECT_EQ(std::string(texture->GetFileName()), expected);
    }
    settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Qel|ExtractEmbeddedData", true);
}

TEST_P(Reader6Shading, LayeredTextureBlendModes)
{
    Write6([&](QelNativeFile& f) {
        OneRecord(f, "LayeredTexture", "Stack", "", [&] { Entry(f, "BlendModes", 30, 31, -1, 0); });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    const QelLayeredTexture* layered = FirstMember<QelLayeredTexture>();
    ASSERT_NE(layered, nullptr);
    ASSERT_EQ(layered->GetLayerCount(), 4);
    const int expected[] = {30, 5, 5, 0};
    for (int i = 0; i < 4; ++i) {
        int mode = -1;
        ASSERT_TRUE(layered->GetTextureBlendMode(i, mode));
        EXPECT_EQ(mode, expected[i]) << "layer " << i;
        double alpha = 0.0;
        ASSERT_TRUE(layered->GetTextureAlpha(i, alpha));
        EXPECT_DOUBLE_EQ(alpha, 1.0);
    }
}

TEST_P(Reader6Shading, MaterialClassAndOldProperties)
{
    struct Row {
        const char* subType;
        const char* shadingModel; // null: no field
        int version;
        const char* className;
        double transparency; // after an "Opacity" of 0.4
    };
    const Row rows[] = {
        {"", "blinn", 102, "QelSurfacePhong", 0.0},
        {"", nullptr, 102, "QelSurfacePhong", 0.0},
        {"lambert", nullptr, 101, "QelSurfaceLambert", 0.6},
        {"Phong", nullptr, 101, "QelSurfacePhong", 0.6},
        {"Toon", nullptr, 101, "QelSurfaceMaterial", -1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "'" << row.subType << "' version " << row.version);
        Write6([&](QelNativeFile& f) {
            OneRecord(f, "Material", "Paint", row.subType, [&] {
                Entry(f, "Version", row.version);
                if (row.shadingModel) Entry(f, "ShadingModel", row.shadingModel);
                Entry(f, "MultiLayer", 1);
                Properties60(f, [&] {
                    Property60(f, "Opacity", "double", "", 0.4);
                    Property60(f, "Diffuse", "Vector3D", "", 0.5, 0.25, 0.125);
                });
            });
        });
        ASSERT_TRUE(Import()) << status.GetErrorString();
        QelSurfaceMaterial* material = QelCast<QelSurfaceMaterial>(Member("Paint"));
        ASSERT_NE(material, nullptr);
        EXPECT_STREQ(material->GetClassId().GetName(), row.className);
        EXPECT_TRUE(material->MultiLayer.Get<bool>());
        if (auto* lambert = QelCast<QelSurfaceLambert>(material)) {
            EXPECT_NEAR(lambert->TransparencyFactor.Get<double>(), row.transparency, 1e-12);
            EXPECT_DOUBLE_EQ(lambert->DiffuseColor.Get<QelDouble3>()[0], row.version < 102 ? 0.5 : 0.8);
        } else {
            EXPECT_EQ(material->ShadingModel.GetString(), "Toon");
        }
    }
}

TEST_P(Reader6Shading, BindingTableEntriesAndDescriptionFiles)
{
    QelPutFile(scratch / "first.fx", "first");
    QelPutFile(scratch / "second.fx", "second");
    Write6([&](QelNativeFile& f) {
        OneRecord(f, "BindingTable", "Table", "", [&] {
            Entry(f, "Version", 100);
            Entry(f, "Entry", "Diffuse", "FbxPropertyEntry", "diffuseColor", "FbxSemanticEntry");
            Entry(f, "Entry", "Bump", "FbxPropertyEntry");
            for (const char* name : {"first.fx", "second.fx"})
                Field(f, "File", [&] {
                    // A name that climbs out of the media folder is kept inside it by the file layer.
                    Entry(f, "Filename", std::string("../../") + name);
                    Entry(f, "RelativeFilename", std::string("../") + name);
                    f.BeginWriteField("Content");
                    f.WriteEmbeddedFile((scratch / name).c_str(), nullptr);
                    f.EndWriteField();
                });
            Field(f, "File", [&] { Entry(f, "Filename", "none.fx"); });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelBindingTable* table = FirstMember<QelBindingTable>();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetEntryCount(), 2u);
    EXPECT_STREQ(table->GetEntry(0).GetSource(), "Diffuse");
    EXPECT_STREQ(table->GetEntry(0).GetDestination(), "diffuseColor");
    EXPECT_STREQ(table->GetEntry(1).GetDestination(), "") << "a short entry leaves the rest empty";
    const std::string absolute = table->DescAbsoluteURL.GetString().Buffer();
    const size_t bar = absolute.find('|');
    ASSERT_NE(bar, std::string::npos) << absolute;
    const std::string first = absolute.substr(0, bar);
    EXPECT_EQ(QelGetFile(first), "first");
    EXPECT_EQ(first.find(".."), std::string::npos) << first;
    EXPECT_EQ(QelGetFile(absolute.substr(bar + 1)), "second");
    EXPECT_EQ(absolute.find('|', bar + 1), std::string::npos) << "a file without content adds nothing";
}

TEST_P(Reader6Shading, SelectionNodeLists)
{
    Write6([&](QelNativeFile& f) {
        OneRecord(f, "SelectionNode", "Picked", "", [&] {
            Entry(f, "Version", 100);
            Entry(f, "PolygonIndexArray", 4, 7, 9);
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelSelectionNode* node = FirstMember<QelSelectionNode>();
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->PolygonIndexArray.GetCount(), 3);
    EXPECT_EQ(node->PolygonIndexArray[2], 9);
    EXPECT_EQ(node->VertexIndexArray.GetCount(), 0);
    EXPECT_FALSE(node->IsTheNodeInSet);
}

TEST_P(Reader6Shading, ThumbnailBytesBySize)
{
    struct Row {
        int size; // 0: no field
        int values;
        int expectedBytes;
    };
    const Row rows[] = {{64, 64 * 64 * 4, 64 * 64 * 4}, {64, 100, 64 * 64 * 4}, {0, 100, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "size " << row.size << ", " << row.values << " values");
        Write6([&](QelNativeFile& f) {
            OneRecord(f, "Thumbnail", "Shot", "", [&] {
                Entry(f, "Format", 1);
                if (row.size) Entry(f, "Size", row.size);
                f.BeginWriteField("ImageData");
                for (int i = 0; i < row.values; ++i) f.WriteInt(0x100 + i % 200);
                f.EndWriteField();
            });
        });
        ASSERT_TRUE(Import()) << status.GetErrorString();
        QelThumbnail* thumbnail = FirstMember<QelThumbnail>();
        ASSERT_NE(thumbnail, nullptr);
        ASSERT_EQ(thumbnail->GetSizeInBytes(), row.expectedBytes);
        if (!row.expectedBytes) continue;
        const uint8_t* pixels = thumbnail->GetThumbnailImage();
        EXPECT_EQ(pixels[5], 5) << "the low eight bits of each value";
        EXPECT_EQ(pixels[row.expectedBytes - 1], row.values == row.expectedBytes ? (row.expectedBytes - 1) % 200 : 0);
    }
}

TEST_P(Reader6Shading, VideoContentAndMediaRelocation)
{
    QelPutFile(scratch / "clip.avi", "frames");
    Write6([&](QelNativeFile& f) {
        Definitions(f, {"Video", "Texture", "Model"});
        Field(f, "Objects", [&] {
            Object(f, "Video", "Clip", "", [&] {
                Entry(f, "Version", 101);
                Entry(f, "OriginalFilename", "orig.avi");
                Properties60(f, [&] { Property60(f, "Path", "XRefUrl", "", "../../../escape/clip.avi"); });
                Entry(f, "RelativeFilename", "../clip.avi");
                f.BeginWriteField("Content");
                f.WriteEmbeddedFile((scratch / "clip.avi").c_str(), nullptr);
                f.EndWriteField();
            });
            Object(f, "Texture", "Sky", "", [&] {
                Entry(f, "FileName", "/maps/sub/../sky.png");
                Entry(f, "Media", "Video::Sky");
            });
            Object(f, "Model", "Eye", "Camera");
        });
        Field(f, "Connections", [&] { Connect(f, "OO", "Model::Eye", "Model::Scene"); });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelVideo* video = FirstMember<QelVideo>();
    ASSERT_NE(video, nullptr);
    EXPECT_STREQ(video->GetOriginalFilename(), "orig.avi");
    const std::string extracted = video->GetFileName().Buffer();
    EXPECT_EQ(QelGetFile(extracted), "frames") << "[" << extracted << "] relative " << video->GetRelativeFileName();
    EXPECT_EQ(extracted.find("escape"), std::string::npos) << "the name stays inside the media folder";

    // A camera whose background media name is the texture's ends with the texture's file name.
    Write6([&](QelNativeFile& f) {
        Definitions(f, {"Texture", "Model"});
        Field(f, "Objects", [&] {
            Object(f, "Texture", "Sky", "", [&] {
                Entry(f, "FileName", "/maps/sub/../sky.png");
                Entry(f, "Media", "Video::Sky");
            });
            Object(f, "Model", "Eye", "Camera");
        });
        Field(f, "Connections", [&] { Connect(f, "OO", "Model::Eye", "Model::Scene"); });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelCamera* camera = scene->FindNodeByName("Eye")->GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetBackgroundFileName(), nullptr) << "no media name, nothing relocated";
    camera->SetBackgroundMediaName("Sky");
    QelStatus readerStatus;
    QelNativeReader6 reader(manager, nullptr, 0, &readerStatus);
    ASSERT_TRUE(reader.OpenFile(path.c_str())) << readerStatus.GetErrorString();
    EXPECT_TRUE(reader.RelocateMedia(scene));
    ASSERT_NE(camera->GetBackgroundFileName(), nullptr);
    EXPECT_STREQ(camera->GetBackgroundFileName(), "/maps/sky.png");
    reader.CloseFile();
}

TEST_P(Reader6Shading, ContainerTemplatesGoToTheTemplatesFolder)
{
    QelPutFile(scratch / "shader.template", "<template/>");
    struct Row {
        const char* templateName;
        bool extracted;
    };
    for (const Row& row : {Row{"shader.main.fx", true}, Row{"shader.main/../../x", false}}) {
        SCOPED_TRACE(row.templateName);
        Write6([&](QelNativeFile& f) {
            Definitions(f, {"Container"});
            Field(f, "Objects", [&] {
                Object(f, "Container", "Look", "", [&] {
                    Properties60(f, [&] { Property60(f, "templateName", "ZString", "", row.templateName); });
                    f.BeginWriteField("Content");
                    f.WriteEmbeddedFile((scratch / "shader.template").c_str(), nullptr);
                    f.EndWriteField();
                });
            });
        });
        ASSERT_TRUE(Import()) << status.GetErrorString();
        QelContainer* container = FirstMember<QelContainer>();
        ASSERT_NE(container, nullptr);
        ASSERT_EQ(container->TemplateName.GetString(), row.templateName);
        const std::string written = container->GetContainerTemplate()
                                        ? container->GetContainerTemplate()->ContainerTemplatePath.GetString().Buffer()
                                        : "";
        if (row.extracted) {
            const std::string tail = "main/fx.template";
            ASSERT_GE(written.size(), tail.size()) << written;
            EXPECT_EQ(written.substr(written.size() - tail.size()), tail);
            EXPECT_EQ(QelGetFile(written), "<template/>");
        } else {
            EXPECT_TRUE(written.empty()) << written;
            EXPECT_NE(status.GetCode(), 0) << "the refusal is reported";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, Reader6Shading, ::testing::Bool(), Reader7EncodingName);
