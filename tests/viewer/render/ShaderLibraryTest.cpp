#include "viewer/render/ShaderLibrary.h"

#include "tests/platform/gfx/GfxTestSupport.h"

namespace {

using namespace Platform::Gfx;
using namespace Tessarin;

class ShaderLibraryTest : public GfxTest::GfxFixture {};

TEST_F(ShaderLibraryTest, EveryVariantOfEveryGroupCompiles)
{
    for (int group = 0; group < kShaderGroupCount; ++group) {
        for (int index = 0; index < kShaderIndexCount; ++index) {
            SCOPED_TRACE("group " + std::to_string(group) + " index " + std::to_string(index));
            const std::string vs = VertexShaderSource(index, group);
            const std::string ps = PixelShaderSource(index, group);
            GfxTest::Ref<VertexShader> vertex;
            GfxTest::Ref<PixelShader> pixel;
            EXPECT_EQ(mDevice->CreateVertexShader(vs.data(), vs.size(), &vertex), Result::Ok) << mDevice->GetShaderLog();
            EXPECT_EQ(mDevice->CreatePixelShader(ps.data(), ps.size(), &pixel), Result::Ok) << mDevice->GetShaderLog();
            const auto expectVariant = [&](unsigned records, unsigned maps) {
                SCOPED_TRACE("shadow records " + std::to_string(records) + " maps " + std::to_string(maps));
                const std::string variant = PixelShaderSource(index, group, records, maps);
                GfxTest::Ref<PixelShader> shader;
                EXPECT_EQ(mDevice->CreatePixelShader(variant.data(), variant.size(), &shader), Result::Ok)
                    << mDevice->GetShaderLog();
            };
            // Built for fewer shadowed light records: none, the first, the last, every other one.
            for (const unsigned records : {0x00u, 0x01u, 0x80u, 0x55u}) expectVariant(records, kAllMaterialMaps);
            // The textured shader built for fewer maps: none, each alone, every other one with fewer
            // shadowed records too.
            if (index != 3) continue;
            expectVariant(kAllShadowRecords, 0u);
            for (unsigned slot = 0; slot < 15; ++slot) expectVariant(kAllShadowRecords, 1u << slot);
            expectVariant(0x01u, 0x5555u);
        }
    }
    const std::string hs = HullShaderSource(), ds = DomainShaderSource();
    GfxTest::Ref<HullShader> hull;
    GfxTest::Ref<DomainShader> domain;
    EXPECT_EQ(mDevice->CreateHullShader(hs.data(), hs.size(), &hull), Result::Ok) << mDevice->GetShaderLog();
    EXPECT_EQ(mDevice->CreateDomainShader(ds.data(), ds.size(), &domain), Result::Ok) << mDevice->GetShaderLog();
}

TEST(ShaderLibrary, GroupsFollowTheFeatureLevel)
{
    EXPECT_TRUE(ShaderGroupAccepted(0, FeatureLevel::Level11_0));
    EXPECT_FALSE(ShaderGroupAccepted(0, FeatureLevel::Level10_1));
    EXPECT_TRUE(ShaderGroupAccepted(1, FeatureLevel::Level10_1));
    EXPECT_FALSE(ShaderGroupAccepted(2, FeatureLevel::Level9_3));
    EXPECT_TRUE(ShaderGroupAccepted(3, FeatureLevel::Level9_1));
    EXPECT_FALSE(ShaderGroupAccepted(4, FeatureLevel::Level11_0));
    EXPECT_TRUE(VertexShaderSource(5, 0).empty());
    EXPECT_TRUE(PixelShaderSource(0, 4).empty());
}

} // namespace
