#include "sdk/core/QelArray.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SurfaceMaterialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    static QelDouble3 Color(const QelObject* material, const char* name)
    {
        return material->FindProperty(name).Get<QelDouble3>();
    }
    static double Number(const QelObject* material, const char* name)
    {
        return material->FindProperty(name).Get<double>();
    }

    QelManager* manager = nullptr;
};

TEST_F(SurfaceMaterialTest, ShadingModelNamesTheMostDerivedClass)
{
    QelSurfaceMaterial* base = QelSurfaceMaterial::Create(manager, "Base");
    QelSurfaceLambert* lambert = QelSurfaceLambert::Create(manager, "Lambert");
    QelSurfacePhong* phong = QelSurfacePhong::Create(manager, "Phong");
    ASSERT_TRUE(base && lambert && phong);

    EXPECT_STREQ(base->ShadingModel.GetString().Buffer(), "Unknown");
    EXPECT_FALSE(base->MultiLayer.Get<bool>());
    EXPECT_STREQ(lambert->ShadingModel.GetString().Buffer(), "Lambert");
    EXPECT_STREQ(phong->ShadingModel.GetString().Buffer(), "Phong");

    // The is-a tests: a Phong is all three.
    EXPECT_NE(QelCast<QelSurfaceLambert>(static_cast<QelObject*>(phong)), nullptr);
    EXPECT_NE(QelCast<QelSurfaceMaterial>(static_cast<QelObject*>(phong)), nullptr);
    EXPECT_EQ(QelCast<QelSurfaceLambert>(static_cast<QelObject*>(base)), nullptr);
    EXPECT_STREQ(phong->GetNameWithTypePrefix().Buffer(), "Material::Phong");
}

TEST_F(SurfaceMaterialTest, DefaultsAndAnimatableFlags)
{
    QelSurfacePhong* phong = QelSurfacePhong::Create(manager, "Phong");
    ASSERT_NE(phong, nullptr);

    EXPECT_EQ(phong->DiffuseColor.Get<QelDouble3>(), QelDouble3(0.8, 0.8, 0.8));
    EXPECT_EQ(phong->AmbientColor.Get<QelDouble3>(), QelDouble3(0.2, 0.2, 0.2));
    EXPECT_EQ(phong->SpecularColor.Get<QelDouble3>(), QelDouble3(0.2, 0.2, 0.2));
    EXPECT_EQ(phong->EmissiveColor.Get<QelDouble3>(), QelDouble3(0.0, 0.0, 0.0));
    EXPECT_DOUBLE_EQ(phong->ShininessExponent.Get<double>(), 20.0);
    EXPECT_DOUBLE_EQ(phong->TransparencyFactor.Get<double>(), 0.0);
    for (const char* factor : {"EmissiveFactor", "AmbientFactor", "DiffuseFactor", "BumpFactor", "DisplacementFactor",
                               "VectorDisplacementFactor", "SpecularFactor", "ReflectionFactor"})
        EXPECT_DOUBLE_EQ(Number(phong, factor), 1.0) << factor;

    const char* const fixed[] = {"Bump", "NormalMap", "BumpFactor", "DisplacementColor", "DisplacementFactor",
                                 "VectorDisplacementColor", "VectorDisplacementFactor", "ShadingModel", "MultiLayer"};
    const char* const animatable[] = {"EmissiveColor", "EmissiveFactor", "AmbientColor", "AmbientFactor",
                                      "DiffuseColor", "DiffuseFactor", "TransparentColor", "TransparencyFactor",
                                      "SpecularColor", "SpecularFactor", "ShininessExponent", "ReflectionColor",
                                      "ReflectionFactor"};
    for (const char* name : fixed) {
        EXPECT_FALSE(phong->FindProperty(name).GetFlag(kQelPropertyFlagAnimatable)) << name;
        EXPECT_TRUE(phong->FindProperty(name).GetFlag(kQelPropertyFlagDeclared)) << name;
    }
    for (const char* name : animatable) EXPECT_TRUE(phong->FindProperty(name).GetFlag(kQelPropertyFlagAnimatable)) << name;
}

TEST_F(SurfaceMaterialTest, PropertiesComeInCreationOrder)
{
    QelSurfacePhong* phong = QelSurfacePhong::Create(manager, "Phong");
    ASSERT_NE(phong, nullptr);
    std::vector<std::string> names;
    for (QelProperty p = phong->GetFirstProperty(); p.IsValid(); p = phong->GetNextProperty(p))
        names.emplace_back(p.GetName().Buffer());
    const std::vector<std::string> expected = {
        "ShadingModel", "MultiLayer", "EmissiveColor", "EmissiveFactor", "AmbientColor", "AmbientFactor",
        "DiffuseColor", "DiffuseFactor", "Bump", "NormalMap", "BumpFactor", "TransparentColor", "TransparencyFactor",
        "DisplacementColor", "DisplacementFactor", "VectorDisplacementColor", "VectorDisplacementFactor",
        "SpecularColor", "SpecularFactor", "ShininessExponent", "ReflectionColor", "ReflectionFactor"};
    EXPECT_EQ(names, expected);
    // The members hold the properties of their own names, "NormalMap" before "Bump".
    EXPECT_STREQ(phong->NormalMap.GetName().Buffer(), "NormalMap");
    EXPECT_STREQ(phong->Bump.GetName().Buffer(), "Bump");
}

TEST_F(SurfaceMaterialTest, ChannelTableMapsTextureChannelsToProperties)
{
    ASSERT_EQ(QelSurfaceMaterial::kChannelCount, 17);
    EXPECT_STREQ(QelSurfaceMaterial::ChannelNames[0], "DiffuseColor");
    EXPECT_STREQ(QelSurfaceMaterial::ChannelNames[9], "NormalMap");
    EXPECT_STREQ(QelSurfaceMaterial::ChannelNames[10], "Bump");
    EXPECT_STREQ(QelSurfaceMaterial::ChannelNames[16], "VectorDisplacementColor");
    // Every channel names a property a Phong has.
    QelSurfacePhong* phong = QelSurfacePhong::Create(manager, "Phong");
    for (const char* name : QelSurfaceMaterial::ChannelNames) EXPECT_TRUE(phong->FindProperty(name).IsValid()) << name;
}

TEST_F(SurfaceMaterialTest, CreateInContainerNeedsAContainerWithManager)
{
    EXPECT_EQ(QelSurfaceMaterial::CreateInContainer(nullptr, "M"), nullptr);
    EXPECT_EQ(QelSurfaceLambert::CreateInContainer(nullptr, "M"), nullptr);
    EXPECT_EQ(QelSurfacePhong::CreateInContainer(nullptr, "M"), nullptr);
    EXPECT_EQ(QelSurfacePhong::Create(nullptr, "M"), nullptr);

    QelScene* scene = QelScene::Create(manager, "Scene");
    ASSERT_NE(scene, nullptr);
    QelSurfacePhong* phong = QelSurfacePhong::CreateInContainer(scene, "M");
    ASSERT_NE(phong, nullptr);
    EXPECT_EQ(phong->GetScene(), scene);
}

TEST_F(SurfaceMaterialTest, TemplateValuesStayButShadingModelIsRewritten)
{
    QelSurfaceLambert* first = QelSurfaceLambert::Create(manager, "First");
    ASSERT_NE(first, nullptr);
    // Write other values into the class template while an object keeps it alive.
    QelProperty templateRoot(first->GetClassRootProperty());
    QelProperty diffuse = templateRoot.Find("DiffuseColor");
    QelProperty model = templateRoot.Find("ShadingModel");
    ASSERT_TRUE(diffuse.IsValid() && model.IsValid());
    diffuse.Set(QelDouble3(0.1, 0.2, 0.3));
    model.Set(QelString("Other"));

    QelSurfaceLambert* second = QelSurfaceLambert::Create(manager, "Second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->DiffuseColor.Get<QelDouble3>(), QelDouble3(0.1, 0.2, 0.3));
    EXPECT_STREQ(second->ShadingModel.GetString().Buffer(), "Lambert");
}

TEST_F(SurfaceMaterialTest, APhongNamesItsModelOverWhateverItsTemplateHolds)
{
    QelSurfacePhong* first = QelSurfacePhong::Create(manager, "First");
    ASSERT_NE(first, nullptr);
    // The template names the class: later objects hold no model of their own.
    EXPECT_EQ(first->ShadingModel.GetValueInheritType(), 1);
    QelSurfacePhong* second = QelSurfacePhong::Create(manager, "Second");
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->ShadingModel.GetString().Buffer(), "Phong");
    EXPECT_EQ(second->ShadingModel.GetValueInheritType(), 1);

    // A template that names another model: each new Phong holds its own "Phong".
    QelProperty(first->GetClassRootProperty()).Find("ShadingModel").Set(QelString("Other"));
    QelSurfacePhong* third = QelSurfacePhong::Create(manager, "Third");
    ASSERT_NE(third, nullptr);
    EXPECT_STREQ(third->ShadingModel.GetString().Buffer(), "Phong");
    EXPECT_EQ(third->ShadingModel.GetValueInheritType(), 0);
    EXPECT_STREQ(second->ShadingModel.GetString().Buffer(), "Other");
}

// A write of the value a material inherits stores nothing; another value is its own, and writing
// the inherited one back drops it again. Numbers, colours and texts written in their own type,
// and in other types that convert to the same value.
TEST_F(SurfaceMaterialTest, WritingTheInheritedValueStoresNothing)
{
    QelSurfacePhong* first = QelSurfacePhong::Create(manager, "First");
    QelSurfacePhong* phong = QelSurfacePhong::Create(manager, "Second");
    ASSERT_TRUE(first && phong);
    const QelDouble3 diffuse = phong->DiffuseColor.Get<QelDouble3>();
    const double shininess = phong->ShininessExponent.Get<double>();
    const QelDouble4 diffuse4(diffuse[0], diffuse[1], diffuse[2], 1.0);
    const float shininessFloat = float(shininess);
    const QelString model("Phong");
    struct Write {
        QelProperty* property;
        const void* inherited;
        QelValueType type;
    } const writes[] = {
        {&phong->DiffuseColor, &diffuse, kQelValueVector},
        {&phong->DiffuseColor, &diffuse4, kQelValueVector4},
        {&phong->ShininessExponent, &shininess, kQelValueNumber},
        {&phong->ShininessExponent, &shininessFloat, kQelValueFloat},
        {&phong->ShadingModel, &model, kQelValueString},
    };
    const QelDouble3 other3(0.25, 0.5, 0.75);
    const double otherNumber = shininess + 3.0;
    const QelString otherText("Blinn");
    for (const Write& w : writes) {
        QelProperty& property = *w.property;
        const std::string label = property.GetName().Buffer() + std::string(" as type ") + std::to_string(int(w.type));
        EXPECT_FALSE(property.Set(w.inherited, w.type, true)) << label;
        EXPECT_EQ(property.GetValueInheritType(), 1) << label;
        const QelValueType own = property.GetDataType().GetType();
        const void* other = own == kQelValueVector ? static_cast<const void*>(&other3)
                            : own == kQelValueNumber ? static_cast<const void*>(&otherNumber)
                                                     : static_cast<const void*>(&otherText);
        EXPECT_TRUE(property.Set(other, own, true)) << label;
        EXPECT_EQ(property.GetValueInheritType(), 0) << label;
        EXPECT_TRUE(property.Set(other, own, true)) << label << ": the same value again";
        EXPECT_EQ(property.GetValueInheritType(), 0) << label;
        EXPECT_TRUE(property.Set(w.inherited, w.type, true)) << label;
        EXPECT_EQ(property.GetValueInheritType(), 1) << label;
    }
    EXPECT_EQ(phong->DiffuseColor.Get<QelDouble3>(), diffuse);
    EXPECT_EQ(phong->ShininessExponent.Get<double>(), shininess);
    EXPECT_STREQ(phong->ShadingModel.GetString().Buffer(), "Phong");
}

// Every property of a material as later materials of its class see it: name, data type, flags,
// whether it holds a value of its own, and the value's text.
std::vector<std::string> DescribeMaterial(QelObject* material)
{
    std::vector<std::string> rows;
    for (QelProperty p = material->GetFirstProperty(); p.IsValid(); p = material->GetNextProperty(p))
        rows.push_back(std::string(p.GetNameAsCStr()) + " " + p.GetDataType().GetName() + " flags " +
                       std::to_string(unsigned(p.GetFlags())) + " own " + std::to_string(p.GetValueInheritType()) +
                       " value " + p.Get<QelString>().Buffer());
    return rows;
}

// Materials of each class made after the first of their class, in this manager and in managers
// made after it, declare the same properties in the same state.
TEST_F(SurfaceMaterialTest, LaterMaterialsAndLaterManagersDeclareTheSame)
{
    using Make = QelObject* (*)(QelManager*, const char*);
    const Make makes[] = {
        [](QelManager* m, const char* n) -> QelObject* { return QelSurfaceMaterial::Create(m, n); },
        [](QelManager* m, const char* n) -> QelObject* { return QelSurfaceLambert::Create(m, n); },
        [](QelManager* m, const char* n) -> QelObject* { return QelSurfacePhong::Create(m, n); },
    };
    std::vector<std::vector<std::string>> expected;
    for (Make make : makes) {
        ASSERT_NE(make(manager, "First"), nullptr);
        QelObject* second = make(manager, "Second");
        ASSERT_NE(second, nullptr);
        expected.push_back(DescribeMaterial(second));
        EXPECT_EQ(DescribeMaterial(make(manager, "Third")), expected.back());
    }
    for (int round = 0; round < 2; ++round) {
        QelManager* other = QelManager::Create();
        ASSERT_NE(other, nullptr);
        for (size_t k = 0; k < expected.size(); ++k) ASSERT_NE(makes[k](other, "First"), nullptr);
        for (int i = 0; i < 2; ++i)
            for (size_t k = 0; k < expected.size(); ++k) {
                QelObject* later = makes[k](other, "Later");
                ASSERT_NE(later, nullptr);
                EXPECT_EQ(DescribeMaterial(later), expected[k]) << "class " << k << ", manager " << round;
            }
        other->Destroy();
    }
}

TEST_F(SurfaceMaterialTest, CopyTakesValuesFromTheSameClassOnly)
{
    QelSurfacePhong* a = QelSurfacePhong::Create(manager, "A");
    QelSurfacePhong* b = QelSurfacePhong::Create(manager, "B");
    QelSurfaceLambert* lambert = QelSurfaceLambert::Create(manager, "L");
    a->ShininessExponent.Set(7.5);
    b->Copy(*a);
    EXPECT_DOUBLE_EQ(b->ShininessExponent.Get<double>(), 7.5);
    lambert->DiffuseColor.Set(QelDouble3(1.0, 0.0, 0.0));
    b->Copy(*lambert);
    EXPECT_EQ(b->DiffuseColor.Get<QelDouble3>(), QelDouble3(0.8, 0.8, 0.8));
}

TEST_F(SurfaceMaterialTest, SceneMaterialRows)
{
    QelScene* scene = QelScene::Create(manager, "Scene");
    ASSERT_NE(scene, nullptr);
    QelSurfaceMaterial* base = QelSurfaceMaterial::Create(manager, "Base");
    QelSurfacePhong* phong = QelSurfacePhong::Create(manager, "Shiny");
    QelTexture* texture = QelTexture::Create(manager, "Tex");
    EXPECT_EQ(scene->GetMaterialCount(), 0);
    EXPECT_TRUE(scene->AddMaterial(base));
    EXPECT_TRUE(scene->AddTexture(texture));
    EXPECT_TRUE(scene->AddMaterial(phong));
    EXPECT_EQ(scene->GetMaterialCount(), 2); // the texture is no material; the Phong is
    EXPECT_EQ(scene->GetMaterial(0), base);
    EXPECT_EQ(scene->GetMaterial(1), phong);
    EXPECT_EQ(scene->GetMaterial(2), nullptr);
    EXPECT_EQ(scene->GetMaterial(-1), nullptr);
    EXPECT_EQ(scene->GetMaterialByName("Shiny"), phong);
    EXPECT_EQ(scene->GetMaterialByName("Tex"), nullptr);
    EXPECT_EQ(scene->GetMaterialByName(nullptr), nullptr);

    QelArray<QelSurfaceMaterial*> materials;
    materials.Add(nullptr);
    scene->FillMaterialArray(materials);
    ASSERT_EQ(materials.GetCount(), 2);
    EXPECT_EQ(materials[0], base);
    EXPECT_EQ(materials[1], phong);

    EXPECT_TRUE(scene->RemoveMaterial(base));
    EXPECT_EQ(scene->GetMaterialCount(), 1);
    EXPECT_EQ(scene->GetMaterial(0), phong);
}

} // namespace
