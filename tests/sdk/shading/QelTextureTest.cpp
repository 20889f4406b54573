#include "sdk/core/QelDouble4.h"
#include "sdk/object/QelManager.h"
#include "sdk/shading/QelTexture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        texture = QelTexture::Create(manager, "Brick");
        ASSERT_NE(texture, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    int MappingIndex() const { return texture->CurrentMappingType.Get<int>(); }
    void WriteMappingIndex(int index) { texture->CurrentMappingType.Set(&index, kQelValueEnum, true); }

    QelManager* manager = nullptr;
    QelTexture* texture = nullptr;
};

TEST_F(TextureTest, NewTextureHoldsItsDefaults)
{
    EXPECT_EQ(texture->GetMappingType(), kQelTextureMappingUV);
    EXPECT_EQ(texture->GetPlanarMappingNormal(), kQelTexturePlanarNormalX);
    EXPECT_EQ(MappingIndex(), 0);
    EXPECT_STREQ(texture->CurrentMappingType.GetEnumValue(0), "None");
    EXPECT_EQ(texture->CurrentMappingType.GetEnumCount(), 11);
    EXPECT_EQ(texture->GetBlendMode(), kQelTextureBlendAdditive);
    EXPECT_EQ(texture->GetWrapModeU(), kQelTextureWrapRepeat);
    EXPECT_EQ(texture->GetWrapModeV(), kQelTextureWrapRepeat);
    EXPECT_EQ(texture->GetDefaultAlpha(), 1.0);
    EXPECT_TRUE(texture->GetPremultiplyAlpha());
    EXPECT_FALSE(texture->GetSwapUV());
    EXPECT_STREQ(texture->UVSet.Get<QelString>().Buffer(), "default");
    EXPECT_EQ(texture->GetTextureUse(), kQelTextureUseStandard);
    EXPECT_EQ(texture->GetAlphaSource(), kQelTextureAlphaNone);
    EXPECT_EQ(texture->GetUVScaling().x, 1.0);
    EXPECT_EQ(texture->GetUVScaling().y, 1.0);
    EXPECT_EQ(texture->GetUVTranslation().x, 0.0);
    EXPECT_EQ(texture->GetScaleU(), 1.0);
    EXPECT_EQ(texture->GetCroppingFourth(), 0);
    EXPECT_STREQ(texture->GetTextureType().Buffer(), "TextureVideoClip");
    // Animatable: the default alpha and the three placement vectors only.
    EXPECT_TRUE(texture->Alpha.GetFlag(kQelPropertyFlagAnimatable));
    EXPECT_TRUE(texture->Scaling.GetFlag(kQelPropertyFlagAnimatable));
    EXPECT_FALSE(texture->RotationPivot.GetFlag(kQelPropertyFlagAnimatable));
    EXPECT_TRUE(texture->RotationPivot.GetFlag(kQelPropertyFlagDeclared));
    // A second texture shares the template and reports the same.
    QelTexture* second = QelTexture::Create(manager, "Other");
    EXPECT_EQ(second->CurrentMappingType.GetEnumCount(), 11);
    EXPECT_EQ(second->GetBlendMode(), kQelTextureBlendAdditive);
}

// Member -> index. Each index is one below the position of the same text in the value list
// ("Spherical" is written as 4, the position of "Y"); the table keeps those offsets on purpose.
TEST_F(TextureTest, MappingTypeWritesItsIndexThroughTheOffsetTable)
{
    struct Case {
        int type, normal, index;
    };
    const Case cases[] = {
        {kQelTextureMappingPlanar, kQelTexturePlanarNormalX, 2},
        {kQelTextureMappingPlanar, kQelTexturePlanarNormalY, 3},
        {kQelTextureMappingPlanar, kQelTexturePlanarNormalZ, 1},
        {kQelTextureMappingSpherical, 0, 4},
        {kQelTextureMappingCylindrical, 0, 5},
        {kQelTextureMappingBox, 0, 8},
        {kQelTextureMappingFace, 0, 9},
        {kQelTextureMappingUV, 0, 0},
        {kQelTextureMappingEnvironment, 0, 6},
        {kQelTextureMappingNone, 0, 10},
        {-3, 0, 10},
        {8, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.normal);
        texture->SetPlanarMappingNormal(c.normal);
        texture->SetMappingType(c.type);
        EXPECT_EQ(MappingIndex(), c.index);
        EXPECT_EQ(QelTexture::MappingIndexFor(c.type, c.normal), c.index);
    }
    // The text at the written index is not the type's own name: spherical lands on "Y".
    texture->SetMappingType(kQelTextureMappingSpherical);
    EXPECT_STREQ(texture->CurrentMappingType.GetEnumValue(MappingIndex()), "Y");
    EXPECT_EQ(texture->GetMappingType(), kQelTextureMappingSpherical);
}

// Index -> member, run by any write of the property.
TEST_F(TextureTest, WritingTheIndexUpdatesTheMembers)
{
    struct Case {
        int index, type, normal; // normal -1: left as it was
    };
    const Case cases[] = {
        {0, kQelTextureMappingUV, -1},
        {1, kQelTextureMappingPlanar, kQelTexturePlanarNormalZ},
        {2, kQelTextureMappingPlanar, kQelTexturePlanarNormalX},
        {3, kQelTextureMappingPlanar, kQelTexturePlanarNormalY},
        {4, kQelTextureMappingSpherical, -1},
        {5, kQelTextureMappingCylindrical, -1},
        {6, kQelTextureMappingEnvironment, -1},
        {7, kQelTextureMappingNone, -1},
        {8, kQelTextureMappingBox, -1},
        {9, kQelTextureMappingFace, -1},
        {10, kQelTextureMappingNone, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // From another, non-planar index, so the write changes the value; the normal member is
        // set apart so a written normal shows.
        WriteMappingIndex(c.index == 8 ? 9 : 8);
        texture->SetPlanarMappingNormal(kQelTexturePlanarNormalY);
        WriteMappingIndex(c.index);
        EXPECT_EQ(texture->GetMappingType(), c.type);
        EXPECT_EQ(texture->GetPlanarMappingNormal(), c.normal < 0 ? kQelTexturePlanarNormalY : c.normal);
    }
    // Writing "Environment" (7) gives no mapping; setting environment writes 6.
    WriteMappingIndex(7);
    EXPECT_EQ(texture->GetMappingType(), kQelTextureMappingNone);
    texture->SetMappingType(kQelTextureMappingEnvironment);
    EXPECT_EQ(MappingIndex(), 6);
}

TEST_F(TextureTest, PlanarNormalOnlyWritesWhilePlanar)
{
    // Planar with an unknown normal stores the type and leaves the index alone.
    texture->SetMappingType(kQelTextureMappingBox);
    texture->SetPlanarMappingNormal(5);
    texture->SetMappingType(kQelTextureMappingPlanar);
    EXPECT_EQ(texture->GetMappingType(), kQelTextureMappingPlanar);
    EXPECT_EQ(MappingIndex(), 8);

    // Not planar: only the member changes.
    texture->SetMappingType(kQelTextureMappingSpherical);
    texture->SetPlanarMappingNormal(kQelTexturePlanarNormalZ);
    EXPECT_EQ(texture->GetPlanarMappingNormal(), kQelTexturePlanarNormalZ);
    EXPECT_EQ(MappingIndex(), 4);
    EXPECT_EQ(texture->GetMappingType(), kQelTextureMappingSpherical);

    // Planar: the normal moves the index.
    texture->SetMappingType(kQelTextureMappingPlanar);
    EXPECT_EQ(MappingIndex(), 1);
    texture->SetPlanarMappingNormal(kQelTexturePlanarNormalY);
    EXPECT_EQ(MappingIndex(), 3);
}

TEST_F(TextureTest, TextureUseGoesThroughItsCorrespondence)
{
    struct Case {
        int use, index;
        const char* text;
    };
    const Case cases[] = {
        {kQelTextureUseStandard, 0, "Color"},
        {kQelTextureUseShadowMap, 3, "Shadow Map"},
        {kQelTextureUseLightMap, 4, "Light Map"},
        {kQelTextureUseSphericalReflectionMap, 1, "Spherical Reflection Map"},
        {kQelTextureUseSphereReflectionMap, 2, "Sphere Map"},
        {kQelTextureUseBumpNormalMap, 5, "Bump Map (NormalMap)"},
    };
    for (const Case& c : cases) {
        texture->SetTextureUse(c.use);
        const int index = texture->TextureTypeUse.Get<int>();
        EXPECT_EQ(index, c.index) << c.use;
        EXPECT_STREQ(texture->TextureTypeUse.GetEnumValue(index), c.text);
        EXPECT_EQ(texture->GetTextureUse(), c.use);
    }
    texture->SetTextureUse(kQelTextureUseLightMap);
    texture->SetTextureUse(17);
    EXPECT_EQ(texture->TextureTypeUse.Get<int>(), 0);
    const int stray = 9;
    texture->TextureTypeUse.Set(&stray, kQelValueEnum, true);
    EXPECT_EQ(texture->GetTextureUse(), kQelTextureUseStandard);
}

TEST_F(TextureTest, PlacementSettersFillTheThirdComponent)
{
    texture->SetScale(2.0, 3.0);
    EXPECT_EQ(texture->Scaling.Get<QelDouble3>(), QelDouble3(2.0, 3.0, 1.0));
    const QelVector4 scale = texture->GetScale();
    EXPECT_EQ(scale.x, 2.0);
    EXPECT_EQ(scale.y, 3.0);
    EXPECT_EQ(scale.z, 1.0);
    EXPECT_EQ(scale.w, 1.0);

    texture->Translation.Set(QelDouble3(9.0, 9.0, 9.0));
    texture->SetTranslation(0.25, -0.5);
    EXPECT_EQ(texture->Translation.Get<QelDouble3>(), QelDouble3(0.25, -0.5, 0.0));
    EXPECT_EQ(texture->GetTranslationV(), -0.5);

    texture->SetRotation(10.0, 20.0, 30.0);
    EXPECT_EQ(texture->GetRotationW(), 30.0);
    EXPECT_EQ(texture->GetRotation().w, 1.0);

    // The default alpha has no range.
    texture->SetDefaultAlpha(-4.5);
    EXPECT_EQ(texture->GetDefaultAlpha(), -4.5);
}

TEST_F(TextureTest, CopyLeavesTheCroppingAndEqualityNoticesIt)
{
    QelTexture* source = QelTexture::Create(manager, "Brick 01");
    source->SetCropping(1, 2, 3, 4);
    source->SetAlphaSource(kQelTextureAlphaBlack);
    source->SetMappingType(kQelTextureMappingCylindrical);
    source->SetUVScaling(QelVector2(2.0, 4.0));
    source->SetUVTranslation(QelVector2(0.5, 0.5));
    source->SetSwapUV(true);
    texture->SetCropping(7, 7, 7, 7);

    texture->Copy(*source);
    EXPECT_EQ(texture->GetAlphaSource(), kQelTextureAlphaBlack);
    EXPECT_EQ(texture->GetMappingType(), kQelTextureMappingCylindrical);
    EXPECT_EQ(MappingIndex(), 5);
    EXPECT_EQ(texture->GetUVScaling().y, 4.0);
    EXPECT_TRUE(texture->GetSwapUV());
    EXPECT_EQ(texture->GetCroppingFirst(), 7);
    EXPECT_FALSE(texture->IsEqual(*source));

    texture->SetCropping(1, 2, 3, 4);
    texture->SetName("Brick");
    EXPECT_TRUE(texture->IsEqual(*source));
    EXPECT_TRUE(source->IsEqual(*texture));
}

TEST_F(TextureTest, EqualityIgnoresTrailingDigitsAndTheUncomparedValues)
{
    QelTexture* other = QelTexture::Create(manager, "Brick 01");
    EXPECT_TRUE(texture->IsEqual(*other));
    // Names made only of digits and blanks become empty.
    texture->SetName("12");
    other->SetName(" 7 ");
    EXPECT_TRUE(texture->IsEqual(*other));
    other->SetName("Brick2b");
    EXPECT_FALSE(texture->IsEqual(*other));
    other->SetName("12");

    // Not compared: wrap and blend modes, UV set, pivots, the z of translation.
    other->SetWrapMode(kQelTextureWrapClamp, kQelTextureWrapClamp);
    other->SetBlendMode(kQelTextureBlendModulate2);
    other->UVSet.Set(QelString("map2"));
    other->Translation.Set(QelDouble3(0.0, 0.0, 5.0));
    EXPECT_TRUE(texture->IsEqual(*other));

    struct Change {
        const char* what;
        void (*apply)(QelTexture*);
    };
    const Change changes[] = {
        {"rotation z", [](QelTexture* t) { t->SetRotation(0.0, 0.0, 1e-12); }},
        {"alpha", [](QelTexture* t) { t->SetDefaultAlpha(0.5); }},
        {"alpha source", [](QelTexture* t) { t->SetAlphaSource(kQelTextureAlphaRGBIntensity); }},
        {"normal", [](QelTexture* t) { t->SetPlanarMappingNormal(kQelTexturePlanarNormalY); }},
        {"use", [](QelTexture* t) { t->SetTextureUse(kQelTextureUseBumpNormalMap); }},
        {"premultiply", [](QelTexture* t) { t->SetPremultiplyAlpha(false); }},
        {"uv translation", [](QelTexture* t) { t->SetUVTranslation(QelVector2(0.0, 1.0)); }},
    };
    for (const Change& change : changes) {
        QelTexture* changed = QelTexture::Create(manager, "12");
        change.apply(changed);
        EXPECT_FALSE(texture->IsEqual(*changed)) << change.what;
        changed->Destroy();
    }
}

TEST_F(TextureTest, CopyFromAnotherClassDoesNothing)
{
    QelObject* plain = QelObject::Create(manager, "Plain");
    texture->SetAlphaSource(kQelTextureAlphaBlack);
    texture->Copy(*plain);
    EXPECT_STREQ(texture->GetName(), "Brick");
    EXPECT_EQ(texture->GetAlphaSource(), kQelTextureAlphaBlack);
}

TEST(QelTextureTable, NativeTextsFollowTheCodes)
{
    EXPECT_STREQ(kQelTextureMappingTypeTexts[kQelTextureMappingEnvironment], "Environment");
    EXPECT_STREQ(kQelTextureUseTexts[kQelTextureUseSphericalReflectionMap], "SphericalReflexionMap");
    EXPECT_STREQ(kQelTextureAlphaSourceTexts[kQelTextureAlphaBlack], "Alpha_Black");
    EXPECT_EQ(std::size(kQelTextureMappingTypeTexts), 8u);
}

} // namespace
