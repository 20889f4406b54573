#include "tests/viewer/render/RenderTestScene.h"

#include "sdk/object/QelDataType.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelImplementation.h"
#include "viewer/render/Texture.h"

namespace {

using namespace ViewerTest;
using namespace Tessarin;

class MaterialTest : public RenderSceneFixture {
protected:
    Material* Bind(QelObject* material) { return dynamic_cast<Material*>(renderer->GetDrawObject(material)); }

    CbPerMaterial Constants(Material* material)
    {
        CbPerMaterial image;
        material->FillConstants(&image);
        return image;
    }

    // A texture whose file holds a 1 x 1 white PNG.
    QelFileTexture* Texture(const char* name)
    {
        return AddPngTexture(name, {{255, 255, 255, 255}}, 1, 1);
    }

    QelFileTexture* MissingTexture(const char* name)
    {
        QelFileTexture* texture = QelFileTexture::CreateInContainer(scene, name);
        texture->SetFileName((folder / "nowhere.png").c_str());
        return texture;
    }
};

TEST_F(MaterialTest, LambertTransparencyMakesItTransparent)
{
    QelSurfaceLambert* lambert = QelSurfaceLambert::CreateInContainer(scene, "Glass");
    WriteVector(lambert->TransparentColor, 1, 1, 1);
    lambert->TransparencyFactor.Set(0.5);
    WriteVector(lambert->AmbientColor, 0.5, 0.5, 0.5);
    lambert->AmbientFactor.Set(0.5);
    WriteVector(lambert->DiffuseColor, 1, 0.5, 0.25);
    lambert->DiffuseFactor.Set(0.8);
    lambert->EmissiveFactor.Set(0.3);
    Material* material = Bind(lambert);
    ASSERT_TRUE(material && material->IsValid());
    const CbPerMaterial c = Constants(material);
    EXPECT_FLOAT_EQ(c.gOpacity, 0.5f);
    EXPECT_TRUE(material->IsTransparent());
    EXPECT_EQ(c.gHasTransparency, 1);
    EXPECT_FLOAT_EQ(c.gAmbientGroundColor[0], 0.25f);
    EXPECT_FLOAT_EQ(c.gAmbientSkyColor[0], 0.25f);
    EXPECT_FLOAT_EQ(c.gDiffuseColor[0], 0.8f);
    EXPECT_FLOAT_EQ(c.gDiffuseColor[2], 0.2f);
    EXPECT_FLOAT_EQ(c.gDiffuseColor[3], 1.0f);
    EXPECT_FLOAT_EQ(c.gEmissiveIntensity, 0.3f);
    // Lambert materials have no specular term.
    EXPECT_FLOAT_EQ(c.gSpecularColor[0], 0.0f);
    EXPECT_FLOAT_EQ(c.gSpecularPower, 0.0f);
    EXPECT_FLOAT_EQ(c.gShadowBias, 0.01f);
    EXPECT_FLOAT_EQ(c.gShadowMultiplier, 1.0f);
}

TEST_F(MaterialTest, PhongReadsSpecularAndReflection)
{
    QelSurfacePhong* phong = AddPhong("Phong", 1, 1, 1);
    phong->SpecularFactor.Set(0.5);
    phong->ShininessExponent.Set(42.0);
    WriteVector(phong->ReflectionColor, 0.1, 0.2, 0.3);
    phong->ReflectionFactor.Set(0.7);
    phong->BumpFactor.Set(2.0);
    phong->DisplacementFactor.Set(3.0);
    const CbPerMaterial c = Constants(Bind(phong));
    EXPECT_FLOAT_EQ(c.gSpecularColor[1], 0.5f);
    EXPECT_FLOAT_EQ(c.gSpecularPower, 42.0f);
    EXPECT_FLOAT_EQ(c.gReflectionColor[2], 0.3f);
    EXPECT_FLOAT_EQ(c.gReflectionIntensity, 0.7f);
    EXPECT_FLOAT_EQ(c.gNormalHeight, 2.0f);
    EXPECT_FLOAT_EQ(c.gDisplacementHeight, 3.0f);
    EXPECT_FLOAT_EQ(c.gOpacity, 1.0f);
}

TEST_F(MaterialTest, MissingDiffuseFileDrawsGreyWithoutTexture)
{
    QelSurfacePhong* phong = AddPhong("Phong", 0.2, 0.9, 0.1);
    phong->DiffuseColor.ConnectSourceObject(MissingTexture("Lost"));
    phong->EmissiveColor.ConnectSourceObject(MissingTexture("LostGlow"));
    Material* material = Bind(phong);
    ASSERT_TRUE(material->IsValid());
    EXPECT_FALSE(material->IsTextureEnabled(kSlotDiffuse));
    EXPECT_FALSE(material->IsTextureEnabled(kSlotEmissive));
    const CbPerMaterial c = Constants(material);
    EXPECT_FLOAT_EQ(c.gDiffuseColor[0], 0.5f);
    EXPECT_FLOAT_EQ(c.gDiffuseColor[1], 0.5f);
    EXPECT_FLOAT_EQ(c.gEmissiveColor[2], 0.5f);
    EXPECT_EQ(c.gHasDiffuseTexture, 0);
}

TEST_F(MaterialTest, DiffuseTextureAsTransparencyLightsBothFaces)
{
    QelSurfacePhong* phong = AddPhong("Leaf", 1, 1, 1);
    QelFileTexture* leaf = Texture("leaf");
    phong->DiffuseColor.ConnectSourceObject(leaf);
    phong->TransparentColor.ConnectSourceObject(leaf);
    Material* material = Bind(phong);
    ASSERT_TRUE(material->IsValid());
    const CbPerMaterial c = Constants(material);
    EXPECT_EQ(c.gDiffuseTextureUseAlpha, 1);
    EXPECT_EQ(c.gTwoSidedLighting, 1);
    EXPECT_EQ(c.gHasDiffuseTexture, 1);
    // The texture's alpha may cut holes: the material is drawn with the transparent ones.
    EXPECT_TRUE(material->IsTransparent());
    ASSERT_NE(material->GetReadyTexture(kSlotDiffuse), nullptr);
    // Both materials of the file share the draw object of the SDK texture.
    QelSurfacePhong* other = AddPhong("Other", 1, 1, 1);
    other->DiffuseColor.ConnectSourceObject(leaf);
    EXPECT_EQ(Bind(other)->GetTexture(kSlotDiffuse), material->GetTexture(kSlotDiffuse));
}

TEST_F(MaterialTest, VectorDisplacementWins)
{
    QelSurfaceLambert* lambert = QelSurfaceLambert::CreateInContainer(scene, "Ground");
    QelFileTexture* scalar = Texture("height");
    QelFileTexture* vector = Texture("vector");
    lambert->DisplacementColor.ConnectSourceObject(scalar);
    lambert->VectorDisplacementColor.ConnectSourceObject(vector);
    Material* material = Bind(lambert);
    ASSERT_TRUE(material->IsValid());
    const CbPerMaterial c = Constants(material);
    EXPECT_EQ(c.gDisplacementModel, 1);
    EXPECT_EQ(material->GetTexture(kSlotDisplacement)->GetSdkObject(), vector);
    // The displacement map works in every shading mode; the other maps only when textured.
    renderer->ShadingMode = kShadingMaterial;
    const CbPerMaterial m = Constants(material);
    EXPECT_EQ(m.gHasDisplacementTexture, 1);
    EXPECT_EQ(m.gHasDiffuseTexture, 0);
}

TEST_F(MaterialTest, InMaterialShadingOnlyDisplacementIsSampled)
{
    QelSurfacePhong* phong = AddPhong("Phong", 1, 1, 1);
    phong->DiffuseColor.ConnectSourceObject(Texture("d"));
    phong->SpecularColor.ConnectSourceObject(Texture("s"));
    phong->NormalMap.ConnectSourceObject(Texture("n"));
    phong->ReflectionColor.ConnectSourceObject(Texture("r"));
    phong->DisplacementColor.ConnectSourceObject(Texture("h"));
    Material* material = Bind(phong);
    CbPerMaterial c = Constants(material);
    EXPECT_EQ(c.gHasDiffuseTexture + c.gHasSpecularTexture + c.gHasNormalTexture + c.gHasReflectionCubeTexture, 4);
    EXPECT_EQ(c.gHasDisplacementTexture, 1);
    for (int32_t mode : {kShadingMaterial, kShadingFaceted}) {
        renderer->ShadingMode = mode;
        c = Constants(material);
        EXPECT_EQ(c.gHasDiffuseTexture + c.gHasSpecularTexture + c.gHasNormalTexture + c.gHasReflectionCubeTexture, 0);
        EXPECT_EQ(c.gHasDisplacementTexture, 1);
    }
}

TEST_F(MaterialTest, NonFileTexturesLeaveTheSlotEmpty)
{
    QelSurfacePhong* phong = AddPhong("Phong", 1, 1, 1);
    phong->DiffuseColor.ConnectSourceObject(QelTexture::CreateInContainer(scene, "Procedural"));
    Material* material = Bind(phong);
    ASSERT_TRUE(material->IsValid());
    EXPECT_EQ(material->GetReadyTexture(kSlotDiffuse), nullptr);
    EXPECT_FLOAT_EQ(Constants(material).gDiffuseColor[0], 0.5f);
}

// A material whose HLSL implementation's root table names the material's own properties.
class HlslMaterialTest : public MaterialTest {
protected:
    QelSurfaceMaterial* MakeShaderMaterial(const std::vector<std::pair<const char*, int>>& properties)
    {
        QelSurfaceMaterial* material = QelSurfaceMaterial::CreateInContainer(scene, "Shader");
        QelImplementation* implementation = QelImplementation::Create(manager, "Implementation");
        implementation->RenderAPI.Set(QelString("DirectX"));
        implementation->ShaderLanguage.Set(QelString("HLSL"));
        QelBindingTable* table = implementation->AddNewTable("root", "shader");
        implementation->RootBindingName.Set(QelString("root"));
        for (const auto& [name, type] : properties) {
            QelProperty::Create(material, QelGetStandardDataType(QelStandardDataType(type)), name);
            QelBindingTableEntry& entry = table->AddNewEntry();
            entry.SetSource(name);
            entry.SetDestination(name);
        }
        material->AddImplementation(implementation);
        return material;
    }
};

TEST_F(HlslMaterialTest, TableEntriesSetTheirParameters)
{
    QelSurfaceMaterial* material = MakeShaderMaterial({{"ReflectionRotation", kQelDataTypeNumber},
                                                        {"DiffuseIBLRotation", kQelDataTypeNumber},
                                                        {"SpecularModel", kQelDataTypeInteger},
                                                        {"LinearSpaceLighting", kQelDataTypeBool},
                                                        {"DiffuseColor", kQelDataTypeColor},
                                                        {"Opacity", kQelDataTypeNumber},
                                                        {"NotAParameter", kQelDataTypeNumber},
                                                        {"DiffuseTexture", kQelDataTypeReference},
                                                        {"UseReflectionMap", kQelDataTypeBool}});
    material->FindProperty("ReflectionRotation").Set(180.0);
    material->FindProperty("DiffuseIBLRotation").Set(90.0);
    material->FindProperty("SpecularModel").Set(2);
    material->FindProperty("LinearSpaceLighting").Set(true);
    material->FindProperty("DiffuseColor").Set(QelDouble3(0.1, 0.2, 0.3));
    material->FindProperty("Opacity").Set(0.25);
    material->FindProperty("UseReflectionMap").Set(true);
    QelFileTexture* texture = Texture("tex");
    material->FindProperty("DiffuseTexture").ConnectSourceObject(texture);
    Material* bound = Bind(material);
    ASSERT_TRUE(bound && bound->IsValid());
    const CbPerMaterial c = Constants(bound);
    // 180 times the single-precision constant, multiplied in single precision.
    EXPECT_EQ(c.gReflectionRotation, 180.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(c.gReflectionRotation, 3.1415927f);
    EXPECT_FLOAT_EQ(c.gImageBasedLightRotation, 90.0f * 0.017453292f);
    EXPECT_EQ(c.gSpecularModel, 2);
    EXPECT_EQ(c.gLinearSpaceLighting, 1);
    EXPECT_FLOAT_EQ(c.gDiffuseColor[2], 0.3f);
    EXPECT_FLOAT_EQ(c.gOpacity, 0.25f);
    EXPECT_TRUE(bound->IsTransparent());
    // The texture property binds the slot without enabling it; the enable property switches both
    // reflection maps.
    EXPECT_EQ(bound->GetTexture(kSlotDiffuse)->GetSdkObject(), texture);
    EXPECT_FALSE(bound->IsTextureEnabled(kSlotDiffuse));
    EXPECT_TRUE(bound->IsTextureEnabled(kSlotReflection2D));
    EXPECT_TRUE(bound->IsTextureEnabled(kSlotReflectionCube));
}

TEST_F(MaterialTest, DrawBindsTheBufferAndEvaluatesReadyTextures)
{
    AddCamera(0, 0, 60);
    QelSurfacePhong* phong = AddPhong("Phong", 1, 1, 1);
    phong->DiffuseColor.ConnectSourceObject(Texture("d"));
    Show();
    Material* material = Bind(phong);
    ASSERT_TRUE(material->Evaluate(QelTime(0)));
    EXPECT_EQ(material->GetReadyTexture(kSlotDiffuse)->GetSlotIndex(), kSlotDiffuse);
    EXPECT_TRUE(material->Draw());
    // The texture is used in textured shading only.
    EXPECT_TRUE(material->GetReadyTexture(kSlotDiffuse)->Draw());
    renderer->ShadingMode = kShadingMaterial;
    EXPECT_FALSE(material->GetReadyTexture(kSlotDiffuse)->Draw());
    material->UseFacetedNormals();
    CbPerMaterial c = Constants(material);
    EXPECT_EQ(c.gFacetedShading, 1);
    EXPECT_FLOAT_EQ(c.gTessellationFlat, 1.0f);
    renderer->DeformationsEnable = false;
    EXPECT_EQ(Constants(material).gFacetedShading, 0);
}

} // namespace
