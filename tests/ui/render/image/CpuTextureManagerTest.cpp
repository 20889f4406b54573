// The CPU texture manager: which textures it makes, and that a mapping describes the texels where
// they are, row pitch included.
#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/render/image/CpuTextureManager.h"
#include "ui/render/image/ImageData.h"
#include "ui/render/image/RawImage.h"

#include <gtest/gtest.h>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

class CpuTextureManagerTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        Manager = new CpuTextureManager();
    }
    void TearDown() override
    {
        Manager->Release();
        KernelTest::TearDown();
    }
    CpuTextureManager* Manager = nullptr;
};

} // namespace

TEST_F(CpuTextureManagerTest, MakesReadyTexturesOfTheDrawableFormatOnly)
{
    RawImage* image = RawImage::Create(Image_R8G8B8A8, 1, {3, 2}, 0);
    RawImage* other = RawImage::Create(Image_B8G8R8A8, 1, {3, 2}, 0);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(other, nullptr);
    const struct {
        const char* Name;
        uint32_t Format, Levels, W, H, Use;
        ImageBase* Image;
        bool Made;
    } cases[] = {
        {"drawable target", Image_R8G8B8A8, 1, 3, 2, 0x480, image, true},
        {"plain, no image", Image_R8G8B8A8, 1, 5, 1, 0, nullptr, true},
        {"no mip levels asked", Image_R8G8B8A8, 0, 2, 2, 0, nullptr, true},
        {"another format", Image_B8G8R8A8, 1, 3, 2, 0, other, false},
        {"image of another format", Image_R8G8B8A8, 1, 3, 2, 0x480, other, false},
        {"a target without its image", Image_R8G8B8A8, 1, 3, 2, 0x480, nullptr, false},
        {"mipmaps", Image_R8G8B8A8, 2, 4, 4, 0, nullptr, false},
        {"no width", Image_R8G8B8A8, 1, 0, 4, 0, nullptr, false},
        {"no height", Image_R8G8B8A8, 1, 4, 0, 0, nullptr, false},
    };
    for (const auto& c : cases) {
        Texture* t = Manager->CreateTexture(c.Format, c.Levels, c.W, c.H, c.Use, c.Image);
        EXPECT_EQ(t != nullptr, c.Made) << c.Name;
        if (!t) continue;
        EXPECT_EQ(t->GetState(), uint32_t(Texture::State_Ready)) << c.Name;
        EXPECT_EQ(t->GetImage(), c.Image) << c.Name;
        EXPECT_EQ(static_cast<CpuTexture*>(t)->GetByteSize(), uint64_t(c.W) * c.H * 4) << c.Name;
        t->SetImage(nullptr);
        t->Release();
    }
    image->Release();
    other->Release();
}

TEST_F(CpuTextureManagerTest, AMappingIsTheTexelsThemselves)
{
    auto* t = static_cast<CpuTexture*>(Manager->CreateTexture(Image_R8G8B8A8, 1, 3, 2, 0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(t->GetPixels(), t->GetPixels() + t->GetByteSize()), std::vector<uint8_t>(24, 0))
        << "texels start cleared";
    ImageData data;
    ASSERT_TRUE(t->MapLevels(data, 0, 0));
    EXPECT_EQ(data.Format, uint32_t(Image_R8G8B8A8));
    const ImagePlane& p = data.Planes[0];
    EXPECT_EQ(p.Width, 3u);
    EXPECT_EQ(p.Height, 2u);
    EXPECT_EQ(p.Pitch, 12u);
    EXPECT_EQ(p.DataSize, 24u);
    ASSERT_EQ(p.Data, t->GetPixels());
    p.Data[p.Pitch + 4] = 0x5A; // pixel (1, 1), first byte
    EXPECT_TRUE(t->Unmap());
    EXPECT_FALSE(t->Unmap()) << "nothing left mapped";
    EXPECT_EQ(t->GetPixels()[12 + 4], 0x5A);
    // Only the one level there is maps.
    ImageData none;
    EXPECT_FALSE(t->MapLevels(none, 1, 1));
    t->Release();
}
