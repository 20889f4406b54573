// Texture, layered texture, material, video and binding records of version-7 files.
#include "QelReader7TestSupport.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/object/QelContainer.h"
#include "sdk/object/QelVideo.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <cmath>
#include <filesystem>
#include <limits>

using namespace Reader7;

namespace {

using Reader7Shading = Reader7Test;

} // namespace

TEST_P(Reader7Shading, TexturesReadTheirFieldsAndFindTheirFileBesideTheScene)
{
    QelPutFile(scratch / "wood.png", "png");
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Texture"});
        Field(f, "Objects", [&] {
            Object(f, "Texture", 1, "T", "TextureVideoClip", [&] {
                Entry(f, "TextureName", "Texture::Wood");
                Entry(f, "FileName", "/nowhere/wood.png");
                Entry(f, "RelativeFilename", "wood.png");
                Entry(f, "Media", "Video::WoodClip");
                Entry(f, "ModelUVTranslation", 0.25, 0.5);
                Entry(f, "ModelUVScaling", 2.0, 3.0);
                Entry(f, "Texture_Alpha_Source", "Alpha_Black");
                Entry(f, "Cropping", 1, 2, 3, 4);
            });
            Object(f, "Texture", 2, "Other", "TextureVideoClip", [&] {
                Entry(f, "Texture_Alpha_Source", "Bogus");
                Entry(f, "FileName", "/nowhere/missing.png");
                Entry(f, "RelativeFilename", "missing.png");
            });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelFileTexture* wood = Member<QelFileTexture>("Wood");
    ASSERT_NE(wood, nullptr);
    EXPECT_STREQ(wood->GetFileName(), (scratch / "wood.png").c_str());
    EXPECT_STREQ(wood->GetRelativeFileName(), "wood.png");
    EXPECT_DOUBLE_EQ(wood->GetUVTranslation().x, 0.25);
    EXPECT_DOUBLE_EQ(wood->GetUVTranslation().y, 0.5);
    EXPECT_DOUBLE_EQ(wood->GetUVScaling().y, 3.0);
    EXPECT_EQ(wood->GetAlphaSource(), 2);
    // The file's order is the texture's: what the writer stores comes back unchanged.
    EXPECT_EQ(wood->GetCroppingFirst(), 1);
    EXPECT_EQ(wood->GetCroppingSecond(), 2);
    EXPECT_EQ(wood->GetCroppingThird(), 3);
    EXPECT_EQ(wood->GetCroppingFourth(), 4);
    QelFileTexture* other = Member<QelFileTexture>("Other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetAlphaSource(), 0);
    EXPECT_STREQ(other->GetFileName(), "/nowhere/missing.png");
}

TEST_P(Reader7Shading, LayeredTexturesKeepModesAndAlphasForTheirLayers)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"LayeredTexture", "Texture"});
        Field(f, "Objects", [&] {
            Object(f, "LayeredTexture", 1, "Stack", "", [&] {
                Entry(f, "BlendModes", 3, 31, -1);
                Entry(f, "Alphas", 1.5, -2.0);
            });
            for (int i = 0; i < 3; ++i) Object(f, "Texture", 10 + i, "T" + std::to_string(i), "TextureVideoClip");
        });
        Field(f, "Connections", [&] {
            for (int i = 0; i < 3; ++i) Connection(f, "OO", 10 + i, 1);
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelLayeredTexture* stack = Member<QelLayeredTexture>("Stack");
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->GetLayerCount(), 3);
    const int modes[3] = {3, 5, 5};
    const double alphas[3] = {1.0, 0.0, 1.0};
    for (int i = 0; i < 3; ++i) {
        int mode = -1;
        double alpha = -1.0;
        EXPECT_TRUE(stack->GetTextureBlendMode(i, mode));
        EXPECT_TRUE(stack->GetTextureAlpha(i, alpha));
        EXPECT_EQ(mode, modes[i]);
        EXPECT_DOUBLE_EQ(alpha, alphas[i]);
    }
}

TEST_P(Reader7Shading, MaterialsFollowTheirShadingModelAndOldFactors)
{
    struct Case {
        const char* name;
        const char* subType;
        const char* shadingModel; // nullptr: no field
        int version;
        bool phong;
        bool lambert;
    };
    const Case cases[] = {
        {"Blinn", "", "Blinn", 102, true, true},       {"Default", "", nullptr, 102, true, true},
        {"Flat", "lambert", nullptr, 102, false, true}, {"Odd", "", "Toon", 102, false, false},
        {"Old", "Phong", nullptr, 101, true, true},
    };
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Material"});
        Field(f, "Objects", [&] {
            for (const Case& c : cases)
                Object(f, "Material", 1 + (&c - cases), c.name, c.subType, [&] {
                    Entry(f, "Version", c.version);
                    if (c.shadingModel) Entry(f, "ShadingModel", c.shadingModel);
                    Entry(f, "MultiLayer", 1);
                    Properties(f, [&] {
                        P(f, "Opacity", "Number", "", "U", 0.25);
                        P(f, "Diffuse", "Color", "", "", 0.1, 0.2, 0.3);
                        P(f, "Shininess", "Number", "", "", 40.0);
                    });
                });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QelSurfaceMaterial* material = Member<QelSurfaceMaterial>(c.name);
        ASSERT_NE(material, nullptr);
        EXPECT_TRUE(material->MultiLayer.Get<bool>());
        EXPECT_EQ(QelCast<QelSurfacePhong>(material) != nullptr, c.phong);
        EXPECT_EQ(QelCast<QelSurfaceLambert>(material) != nullptr, c.lambert);
        if (!c.lambert) {
            EXPECT_STREQ(material->ShadingModel.GetString().Buffer(), "Toon");
        }
        QelSurfaceLambert* lambert = QelCast<QelSurfaceLambert>(material);
        if (!lambert) continue;
        const bool upgraded = c.version < 102;
        EXPECT_DOUBLE_EQ(lambert->TransparencyFactor.Get<double>(), upgraded ? 0.75 : QelSurfaceLambert::Create(manager, "")->TransparencyFactor.Get<double>());
        if (upgraded) {
            EXPECT_EQ(lambert->DiffuseColor.Get<QelDouble3>(), QelDouble3(0.1, 0.2, 0.3));
            EXPECT_DOUBLE_EQ(lambert->DiffuseFactor.Get<double>(), 1.0);
            EXPECT_DOUBLE_EQ(QelCast<QelSurfacePhong>(material)->ShininessExponent.Get<double>(), 40.0);
        }
    }
}

TEST_P(Reader7Shading, VideosAndBindingTables)
{
    QelPutFile(scratch / "clip.avi", "avi");
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Video", "BindingTable"});
        Field(f, "Objects", [&] {
            Object(f, "Video", 1, "Clip", "Clip", [&] {
                Properties(f, [&] { P(f, "Path", "ZString", "XRefUrl", "", "/nowhere/clip.avi"); });
                Entry(f, "UseMipMap", true);
                Entry(f, "Filename", "/nowhere/clip.avi");
                Entry(f, "RelativeFilename", "clip.avi");
            });
            Object(f, "BindingTable", 2, "Table", "", [&] {
                Entry(f, "Entry", "DiffuseColor", "PropertyEntry", "diffuse", "SemanticEntry");
                Entry(f, "Entry", "Bump", "PropertyEntry", "bump", "SemanticEntry");
            });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelVideo* clip = Member<QelVideo>("Clip");
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->GetUseMipMap());
    EXPECT_STREQ(clip->GetRelativeFileName(), "clip.avi");
    EXPECT_STREQ(clip->GetFileName().Buffer(), (scratch / "clip.avi").c_str());
    QelBindingTable* table = Member<QelBindingTable>("Table");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetEntryCount(), 2);
    EXPECT_STREQ(table->GetEntry(1).GetSource(), "Bump");
    EXPECT_STREQ(table->GetEntry(1).GetDestination(), "bump");
    EXPECT_STREQ(table->GetEntry(0).GetEntryType(false), "SemanticEntry");
}

TEST_P(Reader7Shading, ContainerTemplatesGoIntoTheTemplatesFolderAndHostileNamesAreRefused)
{
    const std::string base = "<templates><template/></templates>";
    const std::string own = "<templates><template><extends template=\"Vendor.Base\"/></template></templates>";
    auto write = [&](const char* templateName) {
        Write([&](QelNativeFile& f) {
            Documents(f);
            Definitions(f, {"Container"});
            Field(f, "Objects", [&] {
                Object(f, "Container", 1, "Box", "", [&] {
                    Entry(f, "Version", 100);
                    Properties(f, [&] { P(f, "templateName", "ZString", "", "", templateName); });
                    Entry(f, "Content", RawBytes{own.data(), int(own.size())});
                    Entry(f, "Content", RawBytes{base.data(), int(base.size())});
                });
            });
        });
    };
    const std::string templates = scratch / "scene.qem/templates";
    write("Vendor.Kit.Box");
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_EQ(status.GetCode(), 0) << status.GetErrorString();
    EXPECT_EQ(QelGetFile(templates + "/Vendor/Kit/Box.template"), own);
    // The templates the first one extends follow in the next fields.
    EXPECT_EQ(QelGetFile(templates + "/Vendor/Base.template"), base);
    QelContainer* container = Member<QelContainer>("Box");
    ASSERT_NE(container, nullptr);
    ASSERT_NE(container->GetContainerTemplate(), nullptr);
    EXPECT_STREQ(container->GetContainerTemplate()->ContainerTemplatePath.GetString().Buffer(),
                 (templates + "/Vendor/Kit/Box.template").c_str());

    for (const char* hostile : {"up/../../Evil.Box", "Vendor.up/../Box", "Vendor.sub/Box", "C:.Box", "..\\..\\Evil.Box"}) {
        SCOPED_TRACE(hostile);
        std::filesystem::remove_all(scratch / "scene.qem");
        write(hostile);
        status = QelStatus();
        EXPECT_TRUE(Import());
        EXPECT_EQ(status.GetCode(), 1);
        EXPECT_NE(std::strstr(status.GetErrorString(), "Container template name refused"), nullptr)
            << status.GetErrorString();
        // Nothing of the refused template anywhere under the scratch folder.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.Path()))
            EXPECT_NE(entry.path().extension(), ".template") << entry.path();
    }

    // With a folder named for extraction, the templates folder lies in the media folder made there.
    settings->SetStringProp("Import|IncludeGrp|EmbedTexture|ExtractFolder", QelString((scratch / "media").c_str()));
    write("Vendor.Kit.Box");
    status = QelStatus();
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_EQ(QelGetFile(scratch / "media/scene.qem/templates/Vendor/Kit/Box.template"), own);
    EXPECT_EQ(QelGetFile(scratch / "media/scene.qem/templates/Vendor/Base.template"), base);
}

INSTANTIATE_TEST_SUITE_P(Encodings, Reader7Shading, ::testing::Values(true, false), Reader7EncodingName);
