#include "QelColladaTestSupport.h"

#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelImplementation.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <cmath>

namespace {

class ColladaShadingTest : public ColladaTest {
protected:
    // Reads the effect (body of <effect id="fx">) through a material bound to a node; the images
    // and the material's instance_effect body may be given.
    QelSurfaceMaterial* ReadEffect(const std::string& effect, const std::string& images = "",
                                   const std::string& instanceBody = "", const char* file = "/data/scenes/test.dae")
    {
        const std::string text =
            Doc("<library_images>" + images + "</library_images><library_effects><effect id=\"fx\" name=\"Fx\">" + effect +
                    "</effect></library_effects><library_materials><material id=\"mat\" name=\"Mat\">"
                    "<instance_effect url=\"#fx\">" + instanceBody + "</instance_effect></material></library_materials>"
                    "<library_geometries>" + Square("g", "") + "</library_geometries>",
                "<node id=\"n\"><instance_geometry url=\"#g\"><bind_material><technique_common>"
                "<instance_material symbol=\"s\" target=\"#mat\"/></technique_common></bind_material>"
                "</instance_geometry></node>");
        if (!Read(text, file)) return nullptr;
        QelNode* node = Find("n");
        return node && node->GetMaterialCount() > 0 ? QelCast<QelSurfaceMaterial>(node->GetMaterial(0)) : nullptr;
    }
    static std::string Common(const std::string& model) { return "<profile_COMMON><technique sid=\"t\">" + model + "</technique></profile_COMMON>"; }
};

TEST_F(ColladaShadingTest, ShadingModelsBecomeLambertOrPhong)
{
    QelSurfaceMaterial* lambert = ReadEffect(Common("<LAMBERT><diffuse><color>0.1 0.2 0.3 1</color></diffuse>"
                                                    "<specular><color>1 1 1 1</color></specular></LAMBERT>"));
    ASSERT_NE(QelCast<QelSurfaceLambert>(lambert), nullptr);
    EXPECT_EQ(QelCast<QelSurfacePhong>(lambert), nullptr);
    EXPECT_EQ(std::string(lambert->GetName()), "Mat");
    EXPECT_EQ(Get3(QelCast<QelSurfaceLambert>(lambert)->DiffuseColor), QelDouble3(0.1, 0.2, 0.3));
    EXPECT_TRUE(HasNote("Warning: Material parameter not supported: specular"));

    Reset();
    QelSurfacePhong* phong = QelCast<QelSurfacePhong>(ReadEffect(Common(
        "<blinn><specular><color>0.5 0.5 0.5 1</color></specular><shininess><float>12</float></shininess>"
        "<reflectivity><float>0.25</float></reflectivity><index_of_refraction><float>1</float></index_of_refraction>"
        "<glow/></blinn>")));
    ASSERT_NE(phong, nullptr);
    EXPECT_TRUE(HasNote("Warning: A <material> element with type \"blinn\" is converted to Phong material."));
    EXPECT_EQ(phong->ShininessExponent.Get<double>(), 12.0);
    EXPECT_EQ(phong->ReflectionFactor.Get<double>(), 0.25);
    EXPECT_EQ(phong->SpecularFactor.Get<double>(), 1.0);
    EXPECT_TRUE(HasNote("Warning: Material parameter not supported: glow"));
}

TEST_F(ColladaShadingTest, AShadingModelAfterTheTechniquesOwnAssetAndParameters)
{
    // A technique may open with its asset, images and parameters; its parameters are in scope.
    QelSurfaceLambert* material = QelCast<QelSurfaceLambert>(ReadEffect(
        "<profile_COMMON><technique sid=\"t\"><asset><contributor><author>a</author></contributor></asset>"
        "<newparam sid=\"tint\"><float4>0.2 0.3 0.4 1</float4></newparam><image id=\"local\"><init_from>a.png</init_from></image>"
        "<lambert><diffuse><param ref=\"tint\"/></diffuse></lambert><extra><technique profile=\"ACME\"/></extra></technique></profile_COMMON>"));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(QelCast<QelSurfacePhong>(material), nullptr);
    EXPECT_EQ(Get3(material->DiffuseColor), QelDouble3(0.2, 0.3, 0.4));
    EXPECT_FALSE(HasNoteStarting("Warning: A <material> element with type"));
}

TEST_F(ColladaShadingTest, TransparencyFollowsTheOpaqueMode)
{
    struct Case {
        const char* model;
        QelDouble3 expected;
        const char* params = ""; // of the profile
    };
    const char* named = "<newparam sid=\"amount\"><float>0.8</float></newparam><newparam sid=\"tint\"><float4>0.2 0.4 0.6 0.5</float4></newparam>";
    const Case cases[] = {
        {"<transparent opaque=\"A_ONE\"><color>0.2 0.4 0.6 0.5</color></transparent><transparency><float>0.8</float></transparency>",
         {0.1, 0.1, 0.1}},
        {"<transparent opaque=\"RGB_ZERO\"><color>0.2 0.4 0.6 0.5</color></transparent><transparency><float>0.8</float></transparency>",
         {0.16, 0.32, 0.48}},
        {"<transparent opaque=\"A_ZERO\"><color>0.2 0.4 0.6 0.5</color></transparent><transparency><float>0.8</float></transparency>",
         {0.4, 0.4, 0.4}},
        {"<transparent opaque=\"RGB_ONE\"><color>0.2 0.4 0.6 0.5</color></transparent><transparency><float>0.5</float></transparency>",
         {0.4, 0.3, 0.2}},
        {"<transparency><float>0.25</float></transparency>", {0.75, 0.75, 0.75}},
        // Values named through parameters, as the first two rows give them inline.
        {"<transparent opaque=\"A_ONE\"><param ref=\"tint\"/></transparent><transparency><param ref=\"amount\"/></transparency>",
         {0.1, 0.1, 0.1}, named},
        {"<transparent opaque=\"RGB_ZERO\"><param ref=\"tint\"/></transparent><transparency><float>0.8</float></transparency>",
         {0.16, 0.32, 0.48}, named},
    };
    for (const Case& c : cases) {
        Reset();
        QelSurfaceLambert* material = QelCast<QelSurfaceLambert>(ReadEffect(
            std::string("<profile_COMMON>") + c.params + "<technique sid=\"t\"><phong>" + c.model + "</phong></technique></profile_COMMON>"));
        ASSERT_NE(material, nullptr) << c.model;
        const QelDouble3 t = Get3(material->TransparentColor);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(t[i], c.expected[i], 1e-12) << c.model;
        EXPECT_EQ(material->TransparencyFactor.Get<double>(), 1.0);
    }
    Reset();
    ASSERT_NE(ReadEffect(Common("<phong><transparent opaque=\"SOMETIMES\"><color>1 1 1 1</color></transparent></phong>")), nullptr);
    EXPECT_TRUE(HasNote("Warning: Invalid opaque mode \"SOMETIMES\""));
    // A transparency naming no parameter in scope gives none, rather than a material light passes through.
    Reset();
    QelSurfaceLambert* opaque = QelCast<QelSurfaceLambert>(ReadEffect(Common("<phong><transparency><param ref=\"none\"/></transparency></phong>")));
    ASSERT_NE(opaque, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Get3(opaque->TransparentColor)[i] * opaque->TransparencyFactor.Get<double>(), 0.0);
}

TEST_F(ColladaShadingTest, TexturesResolveThroughSamplerAndSurfaceToImages)
{
    const std::string images = "<image id=\"wood\" name=\"Wood\"><init_from>textures/wood.png</init_from></image>"
                               "<image id=\"drive\"><init_from>file:///C|/maps/wood%20grain.png</init_from></image>"
                               "<image id=\"unix\"><init_from>file:///srv/maps/stone.png</init_from></image>"
                               "<image id=\"empty\"/>";
    QelSurfaceLambert* material = QelCast<QelSurfaceLambert>(ReadEffect(
        "<profile_COMMON><newparam sid=\"surf\"><surface type=\"2D\"><init_from>wood</init_from></surface></newparam>"
        "<newparam sid=\"samp\"><sampler2D><source>surf</source></sampler2D></newparam>"
        "<technique sid=\"t\"><lambert><diffuse><texture texture=\"samp\" texcoord=\"uv\"/></diffuse>"
        "<ambient><texture texture=\"drive\" texcoord=\"uv\"><extra><technique profile=\"VELK\">"
        "<wrapU>False</wrapU><wrapV>TRUE</wrapV><blend_mode>ADD</blend_mode></technique></extra></texture></ambient>"
        "<emission><texture texture=\"unix\" texcoord=\"uv\"><extra><technique profile=\"VELK\">"
        "<blend_mode>MULTIPLY</blend_mode></technique></extra></texture></emission>"
        "<transparent><texture texture=\"empty\"/></transparent>"
        "</lambert></technique></profile_COMMON>",
        images));
    ASSERT_NE(material, nullptr);
    QelFileTexture* wood = QelCast<QelFileTexture>(material->DiffuseColor.GetSourceObject());
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(std::string(wood->GetName()), "Wood");
    EXPECT_EQ(std::string(wood->GetFileName()), "/data/scenes/textures/wood.png");
    EXPECT_EQ(std::string(wood->GetRelativeFileName()), "textures/wood.png");
    // The colour keeps its value when a texture is connected.
    EXPECT_NEAR(Get3(material->DiffuseColor)[0], 0.8, 1e-12);

    QelFileTexture* drive = QelCast<QelFileTexture>(material->AmbientColor.GetSourceObject());
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(std::string(drive->GetRelativeFileName()), "C:/maps/wood grain.png");
    EXPECT_EQ(drive->WrapModeU.Get<int>(), 1);
    EXPECT_EQ(drive->WrapModeV.Get<int>(), 0);
    EXPECT_EQ(drive->CurrentTextureBlendMode.Get<int>(), 1);
    EXPECT_TRUE(drive->UseMaterial.Get<bool>());

    QelFileTexture* stone = QelCast<QelFileTexture>(material->EmissiveColor.GetSourceObject());
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(std::string(stone->GetFileName()), "/srv/maps/stone.png");
    EXPECT_TRUE(HasNote("Warning: Texture blend mode not recognized: MULTIPLY"));
    EXPECT_TRUE(HasNote("ERROR: Image empty has no input file."));
}

TEST_F(ColladaShadingTest, TexturesOfVersion15ReachTheirImages)
{
    // 1.5 exporters give an image's file in a <ref> and let a sampler instance its image.
    struct Case {
        const char* name;
        const char* params;
        const char* texture;
        const char* initFrom;
    };
    const Case cases[] = {
        {"sampler instancing its image", "<newparam sid=\"samp\"><sampler2D><instance_image url=\"#wood\"/></sampler2D></newparam>",
         "samp", "<ref>textures/wood.png</ref>"},
        {"image id with a ref", "", "wood", "\n  <ref>textures/wood.png</ref>\n"},
        {"1.4 chain to a ref", "<newparam sid=\"surf\"><surface type=\"2D\"><init_from>wood</init_from></surface></newparam>"
         "<newparam sid=\"samp\"><sampler2D><source>surf</source></sampler2D></newparam>", "samp", "<ref>textures/wood.png</ref>"},
        {"sampler with both forms keeps its source",
         "<newparam sid=\"surf\"><surface type=\"2D\"><init_from>wood</init_from></surface></newparam>"
         "<newparam sid=\"samp\"><sampler2D><source>surf</source><instance_image url=\"#other\"/></sampler2D></newparam>",
         "samp", "textures/wood.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        QelSurfaceLambert* material = QelCast<QelSurfaceLambert>(ReadEffect(
            std::string("<profile_COMMON>") + c.params + "<technique sid=\"t\"><lambert><diffuse><texture texture=\"" +
                c.texture + "\" texcoord=\"UVMap\"/></diffuse></lambert></technique></profile_COMMON>",
            std::string("<image id=\"wood\" name=\"Wood\"><init_from>") + c.initFrom + "</init_from></image>"
                "<image id=\"other\"><init_from>other.png</init_from></image>"));
        ASSERT_NE(material, nullptr);
        QelFileTexture* wood = QelCast<QelFileTexture>(material->DiffuseColor.GetSourceObject());
        EXPECT_NE(wood, nullptr);
        if (!wood) continue;
        EXPECT_EQ(std::string(wood->GetName()), "Wood");
        EXPECT_EQ(std::string(wood->GetFileName()), "/data/scenes/textures/wood.png");
        EXPECT_EQ(std::string(wood->GetRelativeFileName()), "textures/wood.png");
    }
}

TEST_F(ColladaShadingTest, TexturesFindTheirImagesAsTheNearestScopeGivesThem)
{
    // An effect, its profile and its technique may hold images of their own, found before the
    // library's; a material's setparam points its effect's sampler or surface elsewhere.
    struct Case {
        const char* name;
        const char* effect;    // before the profile
        const char* profile;   // before the technique
        const char* technique; // before the shading model
        const char* texture;
        const char* setparams; // of the material's instance_effect
        const char* expected;  // relative file name of the diffuse texture
    };
    const char* chain = "<newparam sid=\"surf\"><surface type=\"2D\"><init_from>img</init_from></surface></newparam>"
                        "<newparam sid=\"surf2\"><surface type=\"2D\"><init_from>other</init_from></surface></newparam>"
                        "<newparam sid=\"samp\"><sampler2D><source>surf</source></sampler2D></newparam>";
    const Case cases[] = {
        {"library image", "", "", "", "img", "", "lib.png"},
        {"technique image", "", "", "<image id=\"img\"><init_from>tech.png</init_from></image>", "img", "", "tech.png"},
        {"profile image through sampler and surface",
         "", "<image id=\"img\"><init_from>profile.png</init_from></image><newparam sid=\"surf\"><surface type=\"2D\">"
         "<init_from>img</init_from></surface></newparam><newparam sid=\"samp\"><sampler2D><source>surf</source></sampler2D></newparam>",
         "", "samp", "", "profile.png"},
        {"effect image", "<image id=\"img\"><init_from>effect.png</init_from></image>", "", "", "img", "", "effect.png"},
        {"technique before profile before effect", "<image id=\"img\"><init_from>effect.png</init_from></image>",
         "<image id=\"img\"><init_from>profile.png</init_from></image>", "<image id=\"img\"><init_from>tech.png</init_from></image>",
         "img", "", "tech.png"},
        {"profile before effect", "<image id=\"img\"><init_from>effect.png</init_from></image>",
         "<image id=\"img\"><init_from>profile.png</init_from></image>", "", "img", "", "profile.png"},
        {"effect image of an id no library holds", "<image id=\"own\"><init_from>own.png</init_from></image>", "", "", "own", "", "own.png"},
        {"setparam points the sampler at another surface", "", chain, "", "samp",
         "<setparam ref=\"samp\"><sampler2D><source>surf2</source></sampler2D></setparam>", "other.png"},
        {"setparam points the surface at another image", "", chain, "", "samp",
         "<setparam ref=\"surf\"><surface type=\"2D\"><init_from>other</init_from></surface></setparam>", "other.png"},
        {"setparam points the surface at the technique's image", "", chain, "<image id=\"own\"><init_from>own.png</init_from></image>",
         "samp", "<setparam ref=\"surf\"><surface type=\"2D\"><init_from>own</init_from></surface></setparam>", "own.png"},
        {"setparam instances another image in a 1.5 sampler", "",
         "<newparam sid=\"samp\"><sampler2D><instance_image url=\"#img\"/></sampler2D></newparam>", "", "samp",
         "<setparam ref=\"samp\"><sampler2D><instance_image url=\"#other\"/></sampler2D></setparam>", "other.png"},
        {"setparam naming no parameter of the effect", "", chain, "", "samp",
         "<setparam ref=\"nothing\"><surface type=\"2D\"><init_from>other</init_from></surface></setparam>", "lib.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        QelSurfaceLambert* material = QelCast<QelSurfaceLambert>(ReadEffect(
            std::string(c.effect) + "<profile_COMMON>" + c.profile + "<technique sid=\"t\">" + c.technique +
                "<lambert><diffuse><texture texture=\"" + c.texture + "\" texcoord=\"uv\"/></diffuse></lambert></technique></profile_COMMON>",
            "<image id=\"img\"><init_from>lib.png</init_from></image><image id=\"other\"><init_from>other.png</init_from></image>",
            c.setparams));
        ASSERT_NE(material, nullptr);
        QelFileTexture* texture = QelCast<QelFileTexture>(material->DiffuseColor.GetSourceObject());
        EXPECT_NE(texture, nullptr);
        if (texture) {
            EXPECT_EQ(std::string(texture->GetRelativeFileName()), c.expected);
        }
        EXPECT_FALSE(HasNoteStarting("Warning: No <image>"));
    }
}

TEST_F(ColladaShadingTest, ImagesWithoutAFileNameGiveNoTexture)
{
    // Bytes held in the document are not a file: no texture takes the document's folder as its file.
    struct Case {
        const char* image;
        const char* note;
    };
    const Case cases[] = {
        {"<image id=\"img\"><init_from><hex format=\"PNG\">89504E470D0A1A0A</hex></init_from></image>",
         "Warning: Image img embeds its file, which is not read; it gives no texture."},
        {"<image id=\"img\"><init_from>  </init_from></image>", "ERROR: Image img has no input file."},
        {"<image id=\"img\"><init_from><ref/></init_from></image>", "ERROR: Image img has no input file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        Reset();
        QelSurfaceLambert* material = QelCast<QelSurfaceLambert>(
            ReadEffect(Common("<lambert><diffuse><texture texture=\"img\" texcoord=\"uv\"/></diffuse>"
                              "<ambient><texture texture=\"img\" texcoord=\"uv\"/></ambient></lambert>"),
                       c.image));
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->DiffuseColor.GetSourceObject(), nullptr);
        EXPECT_EQ(material->AmbientColor.GetSourceObject(), nullptr);
        EXPECT_TRUE(All<QelFileTexture>().empty());
        EXPECT_TRUE(HasNote(c.note));
    }
}

TEST_F(ColladaShadingTest, EveryTextureOfAChannelIsALayerInDocumentOrder)
{
    // Layered diffuse as FCOLLADA and 3ds Max exporters write it: one texture through a sampler chain
    // with a per-texture extra, one naming its image directly; one on ambient; two on transparent.
    QelSurfaceLambert* material = QelCast<QelSurfaceLambert>(ReadEffect(
        "<profile_COMMON><newparam sid=\"base-surface\"><surface type=\"2D\"><init_from>base</init_from></surface></newparam>"
        "<newparam sid=\"base-sampler\"><sampler2D><source>base-surface</source></sampler2D></newparam>"
        "<technique sid=\"t\"><phong><diffuse>"
        "<texture texture=\"base-sampler\" texcoord=\"CHANNEL1\"><extra><technique profile=\"VELK\"><blend_mode>NONE</blend_mode></technique>"
        "<technique profile=\"MAX3D\"><amount>1</amount></technique></extra></texture>"
        "<texture texture=\"dirt\" texcoord=\"CHANNEL2\"><extra><technique profile=\"VELK\"><blend_mode>ADD</blend_mode></technique></extra></texture>"
        "</diffuse><ambient><texture texture=\"sky\" texcoord=\"CHANNEL1\"/></ambient>"
        "<transparent opaque=\"RGB_ZERO\"><texture texture=\"mask\" texcoord=\"CHANNEL1\"/><texture texture=\"dirt\" texcoord=\"CHANNEL1\"/></transparent>"
        "</phong></technique></profile_COMMON>",
        "<image id=\"base\"><init_from>maps/base.png</init_from></image><image id=\"dirt\"><init_from>maps/dirt.png</init_from></image>"
        "<image id=\"sky\"><init_from>sky.png</init_from></image><image id=\"mask\"><init_from>mask.png</init_from></image>"));
    ASSERT_NE(material, nullptr);
    auto layers = [](const QelProperty& channel) {
        std::string out;
        for (int t = 0; t < channel.GetSourceObjectCount(QelFileTexture::ClassId); ++t) {
            const QelFileTexture* texture = static_cast<QelFileTexture*>(channel.GetSourceObject(QelFileTexture::ClassId, t));
            out += std::string(texture->GetName()) + "=" + std::string(texture->GetRelativeFileName()) + "@" +
                   texture->UVSet.Get<QelString>().Buffer() + " blend " + std::to_string(texture->CurrentTextureBlendMode.Get<int>()) + "; ";
        }
        return out;
    };
    // The texcoord is not read: every texture is on the default set. Without a VELK technique a
    // texture keeps its default blend mode.
    EXPECT_EQ(layers(material->DiffuseColor), "base=maps/base.png@default blend 0; dirt=maps/dirt.png@default blend 1; ");
    EXPECT_EQ(layers(material->AmbientColor), "sky=sky.png@default blend 1; ");
    EXPECT_EQ(layers(material->TransparentColor), "mask=mask.png@default blend 1; dirt=maps/dirt.png@default blend 1; ");
    EXPECT_EQ(layers(material->EmissiveColor), "");
}

TEST_F(ColladaShadingTest, ImagePathsAsExportersWriteThemBecomeFileNames)
{
    struct Case {
        const char* initFrom;
        const char* fileName;
        const char* relative;
    };
    const Case cases[] = {
        {"textures/wood.png", "/data/scenes/textures/wood.png", "textures/wood.png"},
        {"./tex/x.png", "/data/scenes/tex/x.png", "tex/x.png"},
        {"../shared/x.png", "/data/shared/x.png", "../shared/x.png"},
        {"/srv/maps/x.png", "/srv/maps/x.png", "/srv/maps/x.png"},
        {"tex\\sub\\x.png", "/data/scenes/tex/sub/x.png", "tex/sub/x.png"},
        {"C:\\Maps\\x.png", "C:/Maps/x.png", "C:/Maps/x.png"},
        {"file:///C:/path/a%20b.png", "C:/path/a b.png", "C:/path/a b.png"},
        {"file:///C|/path/x.png", "C:/path/x.png", "C:/path/x.png"},
        {"file:///srv/maps/x.png", "/srv/maps/x.png", "/srv/maps/x.png"},
        {"file://localhost/srv/maps/x.png", "/srv/maps/x.png", "/srv/maps/x.png"},
        {"file://host/share/x.png", "//host/share/x.png", "//host/share/x.png"},
        {"file://C:/maps/x.png", "C:/maps/x.png", "C:/maps/x.png"},
        {"maps/%E5%9B%BE%20one.png", "/data/scenes/maps/\xE5\x9B\xBE one.png", "maps/\xE5\x9B\xBE one.png"},
        {"\n   My Textures/old wood.png  \n", "/data/scenes/My Textures/old wood.png", "My Textures/old wood.png"},
        {"grey 50%.png", "/data/scenes/grey 50%.png", "grey 50%.png"},
        {"maps/grey_50%_%zz.png", "/data/scenes/maps/grey_50%_%zz.png", "maps/grey_50%_%zz.png"},
        {"<ref>file:///srv/maps/a%20b.png</ref>", "/srv/maps/a b.png", "/srv/maps/a b.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initFrom);
        Reset();
        QelSurfaceLambert* material = QelCast<QelSurfaceLambert>(ReadEffect(
            Common("<lambert><diffuse><texture texture=\"img\" texcoord=\"uv\"/></diffuse></lambert>"),
            std::string("<image id=\"img\" name=\"Img\"><init_from>") + c.initFrom + "</init_from></image>"));
        ASSERT_NE(material, nullptr);
        QelFileTexture* texture = QelCast<QelFileTexture>(material->DiffuseColor.GetSourceObject());
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(std::string(texture->GetFileName()), c.fileName);
        EXPECT_EQ(std::string(texture->GetRelativeFileName()), c.relative);
    }
}

TEST_F(ColladaShadingTest, ParametersResolveThroughTheInnermostScope)
{
    // The material's setparam shadows the effect's newparam of the same name.
    QelSurfaceLambert* material = QelCast<QelSurfaceLambert>(ReadEffect(
        "<profile_COMMON><newparam sid=\"tint\"><float4>0.1 0.1 0.1 1</float4></newparam>"
        "<newparam sid=\"gain\"><float>0.5</float></newparam>"
        "<technique sid=\"t\"><lambert><diffuse><param ref=\"tint\"/></diffuse>"
        "<emission><param ref=\"unknown\"/></emission><ambient><param ref=\"gain\"/></ambient></lambert></technique></profile_COMMON>",
        "", "<setparam ref=\"tint\"><float4>0.7 0.6 0.5 1</float4></setparam>"));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(Get3(material->DiffuseColor), QelDouble3(0.7, 0.6, 0.5));
    // A reference without a newparam in scope leaves the property alone.
    EXPECT_EQ(Get3(material->EmissiveColor), QelDouble3(0, 0, 0));
}

TEST_F(ColladaShadingTest, MaterialsInstancingOneEffectAreObjectsOfTheirOwn)
{
    // Red and Crimson instance one effect, Crimson shading its tint; a and c bind Red, b Crimson, d
    // a material whose effect reference names Red.
    auto bound = [](const char* node, const char* material) {
        return std::string("<node id=\"") + node + "\"><instance_geometry url=\"#g\"><bind_material><technique_common>"
               "<instance_material symbol=\"s\" target=\"#" + material + "\"/></technique_common></bind_material>"
               "</instance_geometry></node>";
    };
    ASSERT_TRUE(Read(Doc(
        "<library_images><image id=\"wood\"><init_from>wood.png</init_from></image>"
        "<image id=\"stone\"><init_from>stone.png</init_from></image></library_images>"
        "<library_effects><effect id=\"fx\" name=\"Fx\"><profile_COMMON>"
        "<newparam sid=\"tint\"><float4>0.1 0.2 0.3 1</float4></newparam>"
        "<newparam sid=\"surf\"><surface type=\"2D\"><init_from>wood</init_from></surface></newparam>"
        "<newparam sid=\"samp\"><sampler2D><source>surf</source></sampler2D></newparam><technique sid=\"t\"><phong>"
        "<diffuse><param ref=\"tint\"/></diffuse><ambient><texture texture=\"wood\" texcoord=\"uv\"/></ambient>"
        "<emission><texture texture=\"samp\" texcoord=\"uv\"/></emission>"
        "<shininess><float>7</float></shininess></phong></technique></profile_COMMON></effect></library_effects>"
        "<library_materials><material id=\"red\" name=\"Red\"><instance_effect url=\"#fx\"/></material>"
        "<material id=\"crimson\" name=\"Crimson\"><instance_effect url=\"#fx\">"
        "<setparam ref=\"tint\"><float4>0.9 0.1 0.2 1</float4></setparam>"
        "<setparam ref=\"surf\"><surface type=\"2D\"><init_from>stone</init_from></surface></setparam></instance_effect></material>"
        "<material id=\"alias\" name=\"Alias\"><instance_effect url=\"#red\"/></material></library_materials>"
        "<library_geometries>" + Square("g", "") + "</library_geometries>",
        bound("a", "red") + bound("b", "crimson") + bound("c", "red") + bound("d", "alias"))));
    QelSurfacePhong* red = QelCast<QelSurfacePhong>(Find("a")->GetMaterial(0));
    QelSurfacePhong* crimson = QelCast<QelSurfacePhong>(Find("b")->GetMaterial(0));
    ASSERT_NE(red, nullptr);
    ASSERT_NE(crimson, nullptr);
    EXPECT_NE(red, crimson);
    EXPECT_EQ(Find("c")->GetMaterial(0), red);
    EXPECT_EQ(std::string(red->GetName()), "Red");
    EXPECT_EQ(std::string(crimson->GetName()), "Crimson");
    EXPECT_EQ(Find("d")->GetMaterialCount(), 0);
    // The effect's values and textures reach both; the setparam only the material that holds it.
    EXPECT_EQ(Get3(red->DiffuseColor), QelDouble3(0.1, 0.2, 0.3));
    EXPECT_EQ(Get3(crimson->DiffuseColor), QelDouble3(0.9, 0.1, 0.2));
    EXPECT_EQ(red->ShininessExponent.Get<double>(), 7.0);
    EXPECT_EQ(crimson->ShininessExponent.Get<double>(), 7.0);
    ASSERT_NE(red->AmbientColor.GetSourceObject(), nullptr);
    EXPECT_EQ(crimson->AmbientColor.GetSourceObject(), red->AmbientColor.GetSourceObject());
    // Crimson's setparam points the emission's surface at its own image.
    const QelFileTexture* redEmission = QelCast<QelFileTexture>(red->EmissiveColor.GetSourceObject());
    const QelFileTexture* crimsonEmission = QelCast<QelFileTexture>(crimson->EmissiveColor.GetSourceObject());
    ASSERT_NE(redEmission, nullptr);
    ASSERT_NE(crimsonEmission, nullptr);
    EXPECT_EQ(std::string(redEmission->GetRelativeFileName()), "wood.png");
    EXPECT_EQ(std::string(crimsonEmission->GetRelativeFileName()), "stone.png");
}

TEST_F(ColladaShadingTest, ComposerImportsBecomeShaderImplementations)
{
    QelSurfaceMaterial* material = ReadEffect(
        "<image id=\"own\"><init_from>own.png</init_from></image>"
        "<extra type=\"import\"><technique profile=\"NVIDIA_FXCOMPOSER\"><import url=\"shader.cgfx\" compiler_options=\"\" profile=\"CGFX\"/></technique></extra>",
        "<image id=\"img\"><init_from>a.png</init_from></image>",
        "<setparam ref=\"world\"><float4x4>1 0 0 5 0 1 0 6 0 0 1 7 0 0 0 1</float4x4></setparam>"
        "<setparam ref=\"count\"><int>3</int></setparam><setparam ref=\"map\"><surface><init_from>img</init_from></surface></setparam>"
        "<setparam ref=\"ownMap\"><surface><init_from>own</init_from></surface></setparam>");
    ASSERT_NE(material, nullptr);
    QelImplementation* implementation = QelCast<QelImplementation>(material->GetDefaultImplementation());
    ASSERT_NE(implementation, nullptr);
    EXPECT_EQ(std::string(implementation->GetName()), "Mat_Implementation");
    EXPECT_EQ(std::string(implementation->ShaderLanguage.Get<QelString>()), "CGFX");
    QelBindingTable* table = implementation->GetRootTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(std::string(table->DescRelativeURL.Get<QelString>()), "/data/scenes/shader.cgfx");
    EXPECT_EQ(table->GetEntryCount(), 4u);
    const QelDouble4x4 world = material->FindProperty("world").Get<QelDouble4x4>();
    EXPECT_EQ(world.data[12], 5.0); // the translation in row 3
    EXPECT_EQ(material->FindProperty("count").Get<int>(), 3);
    const QelFileTexture* map = QelCast<QelFileTexture>(material->FindProperty("map").GetSourceObject());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(std::string(map->GetRelativeFileName()), "a.png");
    // The effect's own image, as a common-profile texture finds it.
    const QelFileTexture* own = QelCast<QelFileTexture>(material->FindProperty("ownMap").GetSourceObject());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(std::string(own->GetRelativeFileName()), "own.png");
}

} // namespace
