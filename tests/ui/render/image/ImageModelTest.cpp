#include "tests/ui/kernel/KernelTestSupport.h"
#include "tests/ui/render/core/HalTestSupport.h"

#include "ui/render/image/ImageData.h"
#include "ui/render/image/ImageFormat.h"
#include "ui/render/image/ImageSwizzler.h"
#include "ui/render/image/Palette.h"
#include "ui/render/image/RawImage.h"
#include "ui/render/image/RowConverters.h"
#include "ui/render/image/SubImage.h"
#include "ui/render/image/TextureImage.h"

using namespace Vantorium;
using namespace Vantorium::Render;

using ImageModel = KernelTest;

TEST(ImageFormatTest, SizeRulesFollowTheFormatTable)
{
    struct Case {
        uint32_t Format, W, H;
        uint64_t Pitch;
        unsigned Bits, Planes;
        uint32_t Rows;
        uint64_t LevelSize;
    };
    const Case cases[] = {
        {Image_None, 5, 3, 0, 0, 0, 3, 0},
        {Image_R8G8B8A8, 5, 3, 20, 32, 1, 3, 60},
        {Image_B8G8R8A8 | ImageFormat_Staging, 5, 3, 20, 32, 1, 3, 60},
        {Image_R8G8B8, 5, 3, 16, 24, 1, 3, 48},
        {Image_B8G8R8, 4, 1, 12, 24, 1, 1, 12},
        {Image_A8, 7, 2, 7, 8, 1, 2, 14},
        {Image_DXT1, 5, 5, 16, 16, 1, 2, 32},
        {Image_DXT3, 8, 8, 32, 32, 1, 2, 64},
        {Image_DXT5, 1, 1, 16, 32, 1, 1, 16},
        {Image_BC7, 9, 4, 48, 32, 1, 1, 48},
        {55, 8, 2, 4, 4, 1, 2, 8},
        {57, 8, 2, 2, 2, 1, 2, 4},
        {61, 8, 8, 8, 0, 1, 8, 64},
        {62, 8, 8, 0, 0, 1, 8, 64},
        {Image_P8, 3, 3, 3, 8, 1, 3, 9},
        {Image_Y8_U2_V2, 9, 7, 9, 8, 3, 7, 63},
        {Image_Y8_U2_V2_A8, 9, 7, 9, 8, 4, 7, 63},
        {77, 9, 7, 0, 0, 1, 7, 0},
        {0x3001, 2, 2, 8, 32, 1, 2, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        EXPECT_EQ(GetFormatPitch(c.Format, c.W), c.Pitch);
        EXPECT_EQ(GetFormatBitsPerPixelColumn(c.Format), c.Bits);
        EXPECT_EQ(GetFormatPlaneCount(c.Format), c.Planes);
        EXPECT_EQ(GetFormatRowCount(c.Format, c.H), c.Rows);
        EXPECT_EQ(GetFormatLevelSize(c.Format, {c.W, c.H}), c.LevelSize);
    }
}

TEST(ImageFormatTest, ChainsPlanesAndLevelCounts)
{
    EXPECT_EQ(GetFormatMipChainSize(Image_R8G8B8A8, {4, 4}, 3), 84u);
    EXPECT_EQ(GetFormatMipChainSize(Image_DXT1, {64, 64}, 7), 2048u + 512 + 128 + 32 + 8 + 8 + 8);

    struct LevelCase {
        uint32_t W, H;
        unsigned Levels;
        ImageSize Smallest;
    };
    const LevelCase levels[] = {{1, 8, 1, {1, 8}}, {8, 8, 4, {1, 1}}, {8, 1, 1, {8, 1}}, {64, 64, 7, {1, 1}},
                                {16, 4, 3, {4, 1}}};
    for (const LevelCase& c : levels) {
        ImageSize s{c.W, c.H};
        EXPECT_EQ(CountMipLevels(&s), c.Levels) << c.W << "x" << c.H;
        EXPECT_EQ(s, c.Smallest);
    }

    ImageSize plane;
    GetPlaneSize(&plane, Image_Y8_U2_V2, {9, 7}, 1);
    EXPECT_EQ(plane, (ImageSize{4, 3}));
    GetPlaneSize(&plane, Image_Y8_U2_V2_A8, {9, 7}, 3);
    EXPECT_EQ(plane, (ImageSize{9, 7}));
    GetPlaneSize(&plane, Image_R8G8B8A8, {9, 7}, 1);
    EXPECT_EQ(plane, (ImageSize{9, 7}));
}

TEST_F(ImageModel, RawImagesOwnOnePackedChainPerPlane)
{
    EXPECT_EQ(RawImage::Create(Image_R8G8B8A8, 3, {4, 4}, ImageUse_GenMipmaps), nullptr);
    RawImage* one = RawImage::Create(Image_R8G8B8A8, 1, {4, 4}, ImageUse_GenMipmaps | 0x30000);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetUseFlags(), uint32_t(ImageUse_GenMipmaps)); // the high half is not kept
    one->Release();

    RawImage* yuv = RawImage::Create(Image_Y8_U2_V2, 1, {9, 7}, 0);
    ASSERT_NE(yuv, nullptr);
    const ImageData& d = yuv->GetData();
    ASSERT_EQ(d.PlaneCount, 3);
    EXPECT_EQ(d.Planes[0].Width, 9u);
    EXPECT_EQ(d.Planes[1].Width, 4u);
    EXPECT_EQ(d.Planes[2].Height, 3u);
    EXPECT_EQ(yuv->GetDimensions(), (ImageSize{9, 7}));
    yuv->Release();

    RawImage* chain = RawImage::Create(Image_R8G8B8A8, 3, {4, 4}, 0);
    ASSERT_NE(chain, nullptr);
    const ImageData& c = chain->GetData();
    EXPECT_EQ(c.Planes[0].DataSize, 84u);
    ImagePlane level2;
    c.GetPlane(2, &level2);
    EXPECT_EQ(level2.Width, 1u);
    EXPECT_EQ(level2.Data, c.Planes[0].Data + 64 + 16);
    EXPECT_EQ(level2.DataSize, 4u);

    ImageData mapped;
    ASSERT_TRUE(chain->MapPixels(mapped, 1, 0));
    EXPECT_EQ(mapped.LevelCount, 2);
    EXPECT_EQ(mapped.Planes[0].Width, 2u);
    EXPECT_EQ(mapped.Planes[0].Data, c.Planes[0].Data + 64);
    EXPECT_TRUE(c.Flags & ImageData::Flag_Mapped);
    EXPECT_TRUE(chain->UnmapPixels());
    EXPECT_FALSE(c.Flags & ImageData::Flag_Mapped);
    chain->Release();
}

TEST_F(ImageModel, DecodeIntoCopiesEveryLevelThroughTheRowFunction)
{
    RawImage* source = RawImage::Create(Image_B8G8R8, 2, {3, 2}, 0);
    RawImage* dest = RawImage::Create(Image_R8G8B8A8, 2, {3, 2}, 0);
    ASSERT_TRUE(source && dest);
    const ImageData& s = source->GetData();
    for (uint64_t i = 0; i < s.Planes[0].DataSize; ++i) s.Planes[0].Data[i] = uint8_t(i);
    ImageData target;
    dest->GetImageData(target);
    ASSERT_TRUE(source->DecodeInto(target, SwapRGB24ToRGBX32, nullptr));
    const uint8_t* d = dest->GetData().Planes[0].Data;
    // Level 0, row 1 starts at source byte 12 (pitch 12) and destination byte 12.
    EXPECT_EQ((std::vector<uint8_t>(d + 12, d + 16)), (std::vector<uint8_t>{14, 13, 12, 255}));
    // Level 1 (1x1) follows level 0's 24 bytes in both.
    ImagePlane level1;
    dest->GetData().GetPlane(1, &level1);
    EXPECT_EQ((std::vector<uint8_t>(level1.Data, level1.Data + 4)), (std::vector<uint8_t>{26, 25, 24, 255}));
    source->Release();
    dest->Release();
}

TEST_F(ImageModel, ImageMatricesAndTextureMatrices)
{
    TestTextureManager* manager = new TestTextureManager();
    RawImage* image = RawImage::Create(Image_R8G8B8A8, 1, {40, 80}, 0);
    ASSERT_NE(image, nullptr);
    Matrix2x4 m, back;
    image->GetImageMatrix(&m);
    EXPECT_TRUE(m.IsIdentity());
    image->GetImageMatrixInverse(&m);
    EXPECT_TRUE(m.IsIdentity());
    m = Matrix2x4::Scaling(2, 4);
    m.M[0][3] = 10;
    image->SetImageMatrix(m);
    image->GetImageMatrix(&back);
    EXPECT_NEAR(back.M[0][0], 2, 1e-6);
    EXPECT_NEAR(back.M[1][1], 4, 1e-6);
    EXPECT_NEAR(back.M[0][3], 10, 1e-5);

    SubImage* sub = image->MakeSubImage({10, 20, 30, 60});
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetImageKind(), uint32_t(ImageKind_Sub));
    EXPECT_EQ(sub->GetDimensions(), (ImageSize{40, 80}));
    Matrix2x4 n;
    sub->ComputeNormalizedTextureMatrix(&n, manager);
    EXPECT_FLOAT_EQ(n.M[0][0], 20.0f / 40);
    EXPECT_FLOAT_EQ(n.M[1][1], 40.0f / 80);
    EXPECT_FLOAT_EQ(n.M[0][3], 10.0f / 40);
    EXPECT_FLOAT_EQ(n.M[1][3], 20.0f / 80);
    sub->ComputeNormalizedTextureMatrix(&n, nullptr); // no texture: identity scaled by the rectangle
    EXPECT_FLOAT_EQ(n.M[0][0], 20);
    EXPECT_FLOAT_EQ(n.M[0][3], 0);
    sub->Release();
    image->Release();
    manager->Release();
}

TEST_F(ImageModel, TexturesAreReplacedAcrossManagersAndDroppedOnLoss)
{
    TestTextureManager* a = new TestTextureManager();
    TestTextureManager* b = new TestTextureManager();
    RawImage* image = RawImage::Create(Image_R8G8B8A8, 1, {8, 8}, ImageUse_MapMask);
    Texture* ta = image->GetTexture(a);
    ASSERT_NE(ta, nullptr);
    EXPECT_EQ(image->GetTexture(a), ta);
    ta->AddRef();
    Texture* tb = image->GetTexture(b);
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(ta->GetRefCount(), 1); // the image gave back its reference to a's texture
    ta->Release();
    EXPECT_EQ(image->GetTexture(nullptr), nullptr);

    image->OnTextureLost(1);
    EXPECT_EQ(image->GetTexture(b), tb);
    image->OnTextureLost(0);
    EXPECT_EQ(b->TexturesMade, 1);
    EXPECT_NE(image->GetTexture(b), nullptr);
    EXPECT_EQ(b->TexturesMade, 2);
    image->Release();

    auto* plain = new TextureImage(Image_R8G8B8A8, {4, 4}, 0, b->CreateTexture(1, 1, 4, 4, 0));
    EXPECT_EQ(plain->GetLevelCount(), 1u);
    ImageData none;
    EXPECT_FALSE(plain->DecodeInto(none, CopyBytes, nullptr));
    plain->OnTextureLost(1);
    EXPECT_EQ(plain->GetTexture(b), nullptr);
    plain->Release();
    a->Release();
    b->Release();
}

TEST_F(ImageModel, UpdateRequestsWaitInTheManagersQueue)
{
    TestTextureManager* manager = new TestTextureManager();
    EXPECT_TRUE(manager->IsOnRenderThread()); // thread id 0: every thread renders
    RawImage* image = RawImage::Create(Image_R8G8B8A8, 1, {2, 2}, 0, nullptr, manager);
    RawImage* orphan = RawImage::Create(Image_R8G8B8A8, 1, {2, 2}, 0);
    EXPECT_FALSE(orphan->QueueTextureUpdate());
    EXPECT_TRUE(image->QueueTextureUpdate());
    EXPECT_TRUE(image->QueueTextureUpdate());
    EXPECT_EQ(image->GetRefCount(), 3);
    manager->ServiceQueues();
    EXPECT_EQ(image->GetRefCount(), 1);
    EXPECT_EQ(manager->TexturesMade, 1);
    image->Release();
    orphan->Release();
    manager->Release();
}

TEST_F(ImageModel, SwizzlerReadsAndWritesByFormatWord)
{
    struct Case {
        uint32_t Format;
        unsigned Size;
        std::vector<uint8_t> Bytes; // of 0x11223344 written at x = 1
        uint32_t ReadBack;
    };
    const Case cases[] = {
        {1, 4, {0x22, 0x33, 0x44, 0x11}, 0x11223344},
        {2, 4, {0x44, 0x33, 0x22, 0x11}, 0x11223344},
        {3, 3, {0x22, 0x33, 0x44}, 0xFF223344},
        {4, 3, {0x44, 0x33, 0x22}, 0xFF223344},
        {9, 1, {0x11}, 0x11FFFFFF},
        {0x3001, 4, {0x11, 0x22, 0x33, 0x44}, 0x11223344},
    };
    ImageSwizzler& swizzler = ImageSwizzler::GetShared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        uint8_t pixels[16] = {};
        ImageData data;
        ImagePlane plane{4, 1, 16, 16, pixels};
        data.SetExternal(c.Format, 1, &plane, 1, false);
        ImageScanline cursor{nullptr, nullptr, &data};
        swizzler.SetRow(&cursor, 0);
        swizzler.SetPixel(&cursor, 1, 0x11223344);
        EXPECT_EQ(std::vector<uint8_t>(pixels + c.Size, pixels + 2 * c.Size), c.Bytes);
        uint32_t out = 0;
        swizzler.GetPixel(&out, &cursor, 1);
        EXPECT_EQ(out, c.ReadBack);
    }
    uint8_t untouched[4] = {7, 7, 7, 7};
    ImageData dxt;
    ImagePlane plane{1, 1, 4, 4, untouched};
    dxt.SetExternal(Image_DXT1, 1, &plane, 1, false);
    ImageScanline cursor{nullptr, untouched, &dxt};
    swizzler.SetPixel(&cursor, 0, 0);
    uint32_t out = 5;
    swizzler.GetPixel(&out, &cursor, 0);
    EXPECT_EQ(untouched[0], 7);
    EXPECT_EQ(out, 5u);
}
