#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

#include "ui/render/core/RenderBufferManager.h"
#include "ui/render/d3d1x/RenderTargetData.h"
#include "ui/render/d3d1x/Texture.h"
#include "ui/render/d3d1x/TextureManager.h"
#include "ui/render/image/MappedTextureBase.h"

using namespace BackEndTest;

namespace {

class BackEndTextures : public BackEnd {
protected:
    D3D1x::TextureManager* Manager() const { return static_cast<D3D1x::TextureManager*>(Hal->GetTextureManager()); }
    // Level 0 of a texture as bytes, rows packed, read through a mapping.
    std::vector<uint8_t> Texels(Texture* texture, uint32_t bytesPerTexel)
    {
        std::vector<uint8_t> out;
        MappedTextureBase* m = Manager()->MapWholeTexture(texture);
        if (!m) return out;
        ImagePlane p;
        m->Data.GetPlane(0, &p);
        for (uint32_t y = 0; y < p.Height; ++y)
            out.insert(out.end(), p.Data + y * p.Pitch, p.Data + y * p.Pitch + p.Width * bytesPerTexel);
        Manager()->UnmapTexture(texture, false);
        return out;
    }
};

} // namespace

TEST_F(BackEndTextures, FormatCapabilities)
{
    struct Case {
        uint32_t Format;
        uint32_t Caps;
    };
    const Case cases[] = {
        {Image_A8, D3D1x::TextureManager::Caps_Staged}, // glyphs go through region updates
        {Image_R8G8B8A8, D3D1x::TextureManager::Caps_Mapped | D3D1x::TextureManager::Caps_RenderTarget},
        {Image_B8G8R8A8, D3D1x::TextureManager::Caps_Mapped | D3D1x::TextureManager::Caps_RenderTarget},
        {Image_R8G8B8, D3D1x::TextureManager::Caps_Mapped},
        {Image_DXT1, D3D1x::TextureManager::Caps_Mapped},
        {Image_BC7, D3D1x::TextureManager::Caps_Mapped},
        {Image_P8, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Manager()->GetFormatCaps(c.Format), c.Caps) << c.Format;
    EXPECT_EQ(Manager()->IsFormatSupported(Image_R8G8B8A8, TextureManager::Usage_RenderTarget), 1u);
    EXPECT_EQ(Manager()->IsFormatSupported(Image_DXT5, TextureManager::Usage_RenderTarget), 0u);
}

TEST_F(BackEndTextures, ImpossibleTexturesAreRefused)
{
    EXPECT_EQ(Manager()->CreateTexture(Image_R8G8B8A8, 1, 0, 4, 0), nullptr);
    EXPECT_EQ(Manager()->CreateTexture(Image_R8G8B8A8, 1, 1u << 20, 4, 0), nullptr);
    EXPECT_EQ(Manager()->CreateTexture(Image_P8, 1, 4, 4, 0), nullptr);
    EXPECT_EQ(Manager()->CreateDepthStencilSurface(0, 0), nullptr);
    DepthStencilSurface* ds = Manager()->CreateDepthStencilSurface(16, 8);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->GetState(), DepthStencilSurface::State_Ready);
    ds->Release();
}

TEST_F(BackEndTextures, TwentyFourBitImagesBecomeOpaqueThirtyTwoBitTextures)
{
    for (uint32_t format : {uint32_t(Image_R8G8B8), uint32_t(Image_B8G8R8)}) {
        RawImage* image = RawImage::Create(format, 1, {2, 1}, 0);
        const uint8_t rgb[6] = {10, 20, 30, 40, 50, 60};
        std::memcpy(image->GetData().Planes[0].Data, rgb, 6);
        Texture* texture = image->GetTexture(Manager());
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetState(), Texture::State_Ready);
        // The byte order is kept; the device format says which channel is which.
        EXPECT_EQ(Texels(texture, 4), (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255})) << format;
        image->Release();
    }
}

TEST_F(BackEndTextures, RegionUpdatesKeepTheRestOfTheTexture)
{
    Texture* glyphs = Manager()->CreateTexture(Image_A8, 1, 8, 4, 0);
    ASSERT_NE(glyphs, nullptr);
    auto update = [&](uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint8_t value) {
        std::vector<uint8_t> bytes(size_t(w) * h, value);
        ImagePlane plane{w, h, w, bytes.size(), bytes.data()};
        TextureUpdateRegion r;
        r.Source = &plane;
        r.X = x, r.Y = y, r.Width = w, r.Height = h;
        return glyphs->UpdateRegions(&r, 1);
    };
    ASSERT_TRUE(update(0, 0, 2, 2, 9));
    ASSERT_TRUE(update(5, 1, 3, 3, 7)); // a glyph added later keeps the earlier one
    const std::vector<uint8_t> expect = {9, 9, 0, 0, 0, 0, 0, 0, //
                                         9, 9, 0, 0, 0, 7, 7, 7, //
                                         0, 0, 0, 0, 0, 7, 7, 7, //
                                         0, 0, 0, 0, 0, 7, 7, 7};
    EXPECT_EQ(Texels(glyphs, 1), expect);
    // A source smaller than its region claims is refused.
    std::vector<uint8_t> small(3, 1);
    ImagePlane plane{2, 2, 2, small.size(), small.data()};
    TextureUpdateRegion r;
    r.Source = &plane;
    r.Width = r.Height = 2;
    EXPECT_FALSE(glyphs->UpdateRegions(&r, 1));
    glyphs->Release();
}

TEST_F(BackEndTextures, MappingsWriteBackOnlyWhenApplied)
{
    Texture* t = Manager()->CreateTexture(Image_R8G8B8A8, 1, 2, 2, 0);
    ASSERT_NE(t, nullptr);
    for (bool apply : {false, true}) {
        MappedTextureBase* m = Manager()->MapWholeTexture(t);
        ASSERT_NE(m, nullptr);
        ImagePlane p;
        m->Data.GetPlane(0, &p);
        ASSERT_EQ(p.Width, 2u);
        p.Data[0] = apply ? 200 : 100;
        Manager()->UnmapTexture(t, apply);
        EXPECT_EQ(Texels(t, 4)[0], apply ? 200 : 0);
    }
    // The shared mapping is free again once unmapped, and a second texture can be mapped while
    // the first one is.
    MappedTextureBase* a = Manager()->MapWholeTexture(t);
    Texture* u = Manager()->CreateTexture(Image_R8G8B8A8, 1, 2, 2, 0);
    MappedTextureBase* b = Manager()->MapWholeTexture(u);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    Manager()->UnmapTexture(u, false);
    Manager()->UnmapTexture(t, false);
    u->Release();
    t->Release();
}

TEST_F(BackEndTextures, CompressedImagesKeepTheirBlocks)
{
    // One 4 x 4 block of BC1: colour 0 pure red (5:6:5), every index 0.
    RawImage* image = RawImage::Create(Image_DXT1, 1, {4, 4}, 0);
    const uint8_t block[8] = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    ASSERT_GE(image->GetData().Planes[0].DataSize, sizeof block);
    std::memcpy(image->GetData().Planes[0].Data, block, sizeof block);
    Texture* texture = image->GetTexture(Manager());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetState(), Texture::State_Ready);
    MappedTextureBase* m = Manager()->MapWholeTexture(texture);
    ASSERT_NE(m, nullptr);
    ImagePlane p;
    m->Data.GetPlane(0, &p);
    ASSERT_EQ(p.DataSize, sizeof block); // one row of one block
    EXPECT_EQ(std::memcmp(p.Data, block, sizeof block), 0);
    Manager()->UnmapTexture(texture, false);
    image->Release();
}

TEST_F(BackEndTextures, RenderTargetTexturesBecomeTargets)
{
    Texture* t = Manager()->CreateTexture(Image_R8G8B8A8, 1, 16, 8, TextureManager::Usage_RenderTarget);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetUse(), 0x480u); // a target that drawable images also map
    EXPECT_NE(static_cast<D3D1x::Texture*>(t)->GetTargetView(), nullptr);
    RenderTarget* target = Hal->CreateRenderTarget(t, true);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetWidth(), 16u);
    auto* data = static_cast<D3D1x::RenderTargetData*>(target->GetRenderTargetData());
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->pColor, nullptr);
    EXPECT_NE(data->pDepth, nullptr); // asked for a stencil
    target->Release();
    // A texture made without the render-target use cannot be one.
    Texture* plain = Manager()->CreateTexture(Image_R8G8B8A8, 1, 4, 4, 0);
    EXPECT_EQ(Hal->CreateRenderTarget(plain, false), nullptr);
    plain->Release();
    t->Release();
}
