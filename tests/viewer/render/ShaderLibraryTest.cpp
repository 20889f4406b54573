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
            const auto expectVariant = [&](const LitVariant& v) {
                SCOPED_TRACE("shadow records " + std::to_string(v.shadowRecords) + " maps " +
                             std::to_string(v.materialMaps) + " light kinds " + std::to_string(v.lightKinds) +
                             " models " + std::to_string(v.diffuseModel) + " " + std::to_string(v.specularModel) +
                             " translucency " + std::to_string(v.translucency) + " alpha mask " +
                             std::to_string(v.anisotropicAlphaMask));
                const std::string variant = PixelShaderSource(index, group, v);
                GfxTest::Ref<PixelShader> shader;
                EXPECT_EQ(mDevice->CreatePixelShader(variant.data(), variant.size(), &shader), Result::Ok)
                    << mDevice->GetShaderLog();
            };
            const auto withRecords = [](unsigned records) {
                LitVariant v;
                v.shadowRecords = records;
                return v;
            };
            // Built for fewer shadowed light records: none, the first, the last, every other one.
            for (const unsigned records : {0x00u, 0x01u, 0x80u, 0x55u}) expectVariant(withRecords(records));
            // Built for the light kinds of an upload (none listed, one of each kind, eight lights of
            // every kind, a type read at run time between known ones) and for every lighting model,
            // with and without translucency and the alpha mask. The lit shaders differ by group only
            // in the last one, which has no lights: the first group stands for the others.
            if (index >= 1 && index <= 3 && group == 0) {
                for (const unsigned kinds : {0x0u, 0x1u, 0x2u, 0x3u, 0x12312312u, 0x1f2u}) {
                    LitVariant v = withRecords(kinds == 0x2u ? 0x1u : 0x0u);
                    v.lightKinds = kinds;
                    expectVariant(v);
                }
                for (int model = 0; model < 4; ++model) {
                    LitVariant v;
                    v.diffuseModel = model;
                    v.specularModel = 3 - model;
                    v.translucency = model % 2;
                    v.anisotropicAlphaMask = model / 2;
                    v.lightKinds = 0x321u;
                    expectVariant(v);
                }
            }
            // The textured shader built for fewer maps: none, each alone, every other one with fewer
            // shadowed records too.
            if (index != 3) continue;
            LitVariant maps;
            maps.materialMaps = 0u;
            expectVariant(maps);
            for (unsigned slot = 0; slot < 15; ++slot) {
                maps.materialMaps = 1u << slot;
                expectVariant(maps);
            }
            maps = withRecords(0x01u);
            maps.materialMaps = 0x5555u;
            expectVariant(maps);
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
