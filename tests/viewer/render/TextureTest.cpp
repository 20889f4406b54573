#include "tests/viewer/render/RenderTestScene.h"
#include "tests/viewer/render/image/DdsTestSupport.h"

#include "platform/PlatformFileSystem.h"
#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxView.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "tests/viewer/render/image/ImageTestSupport.h"
#include "viewer/render/ErrorText.h"
#include "viewer/render/Material.h"
#include "viewer/render/Texture.h"
#include "viewer/render/TextureCache.h"
#include "viewer/render/TextureLoader.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

using namespace ViewerTest;
using namespace Tessarin;
using namespace Platform::Gfx;
using DdsTest::Header;

// An offscreen device of one feature level.
class TextureLoaderTest : public ::testing::Test {
protected:
    void Make(FeatureLevel level = FeatureLevel::Level11_0)
    {
        if (!GlAvailable()) GTEST_SKIP() << "EGL cannot make an OpenGL 4.5 core context here";
        ASSERT_EQ(CreateDevice(&level, 1, &device, nullptr, &context), Result::Ok);
    }
    void TearDown() override
    {
        SafeRelease(view);
        if (context) context->ClearState();
        SafeRelease(context);
        SafeRelease(device);
    }

    ImageResult LoadDds(const std::vector<uint8_t>& bytes, uint32_t largest = 0)
    {
        SafeRelease(view);
        return LoadDdsTexture(device, bytes.data(), bytes.size(), largest, &view);
    }

    const Platform::Gfx::Texture* ViewedTexture() const { return static_cast<const Platform::Gfx::Texture*>(view->GetResource()); }

    Device* device = nullptr;
    DeviceContext* context = nullptr;
    ShaderResourceView* view = nullptr;
};

TEST_F(TextureLoaderTest, DdsKindsBecomeTheirViews)
{
    Make();
    Header h;
    h.width = h.height = 8;
    h.mipCount = 4;
    ASSERT_EQ(LoadDds(DdsTest::Make(h, (64 + 16 + 4 + 1) * 4)), ImageResult::Ok);
    EXPECT_EQ(view->GetDesc().viewDimension, SrvDimension::Texture2D);
    EXPECT_EQ(ViewedTexture()->GetMipLevels(), 4u);
    // A cube map: six faces of one level each.
    h.mipCount = 1;
    h.caps2 = 0x200 | 0xfe00;
    ASSERT_EQ(LoadDds(DdsTest::Make(h, 6 * 64 * 4)), ImageResult::Ok);
    EXPECT_EQ(view->GetDesc().viewDimension, SrvDimension::TextureCube);
    // A volume and an array.
    h.caps2 = 0;
    h.flags |= 0x800000;
    h.depth = 4;
    ASSERT_EQ(LoadDds(DdsTest::Make(h, 4 * 64 * 4)), ImageResult::Ok);
    EXPECT_EQ(view->GetDesc().viewDimension, SrvDimension::Texture3D);
    Header array;
    array.dx10 = true;
    array.dxgiFormat = 28;
    array.arraySize = 3;
    ASSERT_EQ(LoadDds(DdsTest::Make(array, 3 * 16 * 4)), ImageResult::Ok);
    EXPECT_EQ(view->GetDesc().viewDimension, SrvDimension::Texture2DArray);
    EXPECT_EQ(ViewedTexture()->GetArraySize(), 3u);
    // Block-compressed colour and grey.
    for (const char* code : {"DXT1", "DXT5", "ATI1", "ATI2"}) {
        Header bc;
        bc.pfFlags = 0x4;
        bc.fourCC = DdsTest::FourCC(code);
        const bool small = std::string(code) == "DXT1" || std::string(code) == "ATI1";
        EXPECT_EQ(LoadDds(DdsTest::Make(bc, small ? 8 : 16)), ImageResult::Ok) << code;
    }
    // A legacy grey texture is shown as grey RGBA.
    Header grey;
    grey.pfFlags = 0x20000;
    grey.bits = 8;
    grey.masks[0] = 0xff;
    grey.masks[1] = grey.masks[2] = grey.masks[3] = 0;
    ASSERT_EQ(LoadDds(DdsTest::Make(grey, 16)), ImageResult::Ok);
    EXPECT_EQ(ViewedTexture()->GetFormat(), Format::R8G8B8A8_Unorm);
    // Errors pass through.
    EXPECT_EQ(LoadDds(DdsTest::Make(Header{}, 63)), ImageResult::EndOfFile);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(LoadDdsTexture(nullptr, nullptr, 0, 0, &view), ImageResult::InvalidArg);
}

TEST_F(TextureLoaderTest, RefusedDdsRetriesWithTheDeviceLimit)
{
    Make(FeatureLevel::Level9_1);
    if (IsSkipped()) return;
    // 4096 x 4 is beyond a 9_1 device; its second level fits the 2048 limit of the retry.
    Header h;
    h.width = 4096;
    h.height = 4;
    h.mipCount = 3;
    const size_t bytes = (4096 * 4 + 2048 * 2 + 1024 * 1) * 4;
    ASSERT_EQ(LoadDds(DdsTest::Make(h, bytes)), ImageResult::Ok);
    EXPECT_EQ(ViewedTexture()->GetMipLevels(), 2u);
    EXPECT_EQ(static_cast<const Texture2D*>(view->GetResource())->GetDesc().width, 2048u);
    // A single level beyond the device is refused before it is converted or handed to the device,
    // grey ones (which would be widened to RGBA first) too.
    h.mipCount = 1;
    EXPECT_EQ(LoadDds(DdsTest::Make(h, 4096 * 4 * 4)), ImageResult::FileTooLarge);
    Header grey;
    grey.pfFlags = 0x20000;
    grey.bits = 8;
    grey.masks[0] = 0xff;
    grey.masks[1] = grey.masks[2] = grey.masks[3] = 0;
    grey.width = 4096;
    grey.height = 4;
    EXPECT_EQ(LoadDds(DdsTest::Make(grey, 4096 * 4)), ImageResult::FileTooLarge);
    EXPECT_EQ(view, nullptr);
}

TEST_F(TextureLoaderTest, ImagesGetAMipChainAndFitTheDevice)
{
    Make(FeatureLevel::Level9_1);
    if (IsSkipped()) return;
    std::vector<Rgba> pixels(3000 * 4, Rgba{10, 20, 30, 255});
    const std::string path = std::string(testing::TempDir()) + "/wide.png";
    ASSERT_TRUE(WritePng(path, pixels, 3000, 4));
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    std::remove(path.c_str());
    ASSERT_EQ(LoadImageTexture(device, context, bytes.data(), bytes.size(), 0, &view), ImageResult::Ok);
    const auto* texture = static_cast<const Texture2D*>(view->GetResource());
    EXPECT_EQ(texture->GetDesc().width, 2048u);
    EXPECT_EQ(texture->GetDesc().height, 2u);
    EXPECT_EQ(texture->GetMipLevels(), 12u);
    // Without a context there is one level.
    SafeRelease(view);
    ASSERT_EQ(LoadImageTexture(device, nullptr, bytes.data(), bytes.size(), 1000, &view), ImageResult::Ok);
    EXPECT_EQ(static_cast<const Texture2D*>(view->GetResource())->GetDesc().width, 1000u);
    EXPECT_EQ(view->GetResource() ? static_cast<const Texture2D*>(view->GetResource())->GetMipLevels() : 0u, 1u);
    // Decoded RGBA from elsewhere.
    SafeRelease(view);
    const uint8_t rgba[16] = {};
    EXPECT_TRUE(CreateRgbaTexture(&view, 2, 2, sizeof(rgba), rgba, device, context));
    SafeRelease(view);
    EXPECT_FALSE(CreateRgbaTexture(&view, 4, 4, sizeof(rgba), rgba, device, context));
    EXPECT_STREQ(GetErrorText(), "Failed to create 2D texture!");
}

TEST(TextureFiles, ReadWholeFileResults)
{
    QelScratchFolder folder;
    void* buffer = nullptr;
    size_t size = 0;
    QelPutFile(folder / "empty", "");
    QelPutFile(folder / "some", "abc");
    EXPECT_EQ(ReadWholeFile(&buffer, &size, (folder / "empty").c_str()), kReadWholeFileFailed);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(ReadWholeFile(&buffer, &size, (folder / "none").c_str()), kReadWholeFileFailed);
    EXPECT_EQ(ReadWholeFile(nullptr, &size, (folder / "some").c_str()), kReadWholeFileFailed);
    ASSERT_EQ(ReadWholeFile(&buffer, &size, (folder / "some").c_str()), kReadWholeFileOk);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(buffer, "abc", 3), 0);
    QelFree(buffer);
    // A file larger than any texture reader takes fails before its size is allocated (sparse here).
    buffer = nullptr;
    const std::filesystem::path huge = folder / "huge";
    QelPutFile(huge, "x");
    std::error_code error;
    std::filesystem::resize_file(huge, kMaxTextureFileBytes + 1, error);
    if (!error) {
        EXPECT_EQ(ReadWholeFile(&buffer, &size, huge.c_str()), kReadWholeFileFailed);
        EXPECT_EQ(buffer, nullptr);
    }
}

TEST(TextureFiles, ImagesThatAreNoRegularFilesFailAtOnce)
{
    // A texture path naming a FIFO, an endless device (directly or through a link) or a folder
    // fails like a missing file instead of blocking the viewer or reading for ever.
    QelScratchFolder folder;
    const std::string fifo = folder / "pipe.png";
    const std::string zero = folder / "zero.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", zero);
    for (const std::string& path : {fifo, zero, std::string("/dev/zero"), folder.Path()}) {
        SCOPED_TRACE(path);
        void* buffer = nullptr;
        size_t size = 0;
        EXPECT_EQ(ReadWholeFile(&buffer, &size, path.c_str()), kReadWholeFileFailed);
        EXPECT_EQ(buffer, nullptr);
    }
}

TEST(TextureFiles, ResolveLooksNextToUsThenInTheTemporaryFolder)
{
    QelScratchFolder folder;
    const QelString before = QelPathUtils::GetTemporaryFolder();
    QelPathUtils::SetTemporaryFolder(folder.Path().c_str());
    QelPutFile(folder / "tex.png", "x");
    QelString found;
    // Both stored names are invalid here; the file name is found in the temporary folder.
    ASSERT_TRUE(ResolveTexturePath(found, "C:\\elsewhere\\tex.png", "maps/tex.png"));
    EXPECT_EQ(std::string(found.Buffer()), folder / "tex.png");
    // The relative name itself comes first.
    const std::string relative = folder / "rel.png";
    QelPutFile(relative, "x");
    ASSERT_TRUE(ResolveTexturePath(found, "/nowhere/tex.png", relative.c_str()));
    EXPECT_EQ(std::string(found.Buffer()), relative);
    EXPECT_FALSE(ResolveTexturePath(found, "/nowhere/missing.png", "missing.png"));
    QelPathUtils::SetTemporaryFolder(before.Buffer());
}

TEST(TextureFiles, ResolveTriesTheCandidatesInOrder)
{
    // Stored names from another machine: an absolute path there, a path relative to the scene.
    const char* absolute = "D:\\projects\\house\\wood.png";
    const char* relative = "maps/wood.png";
    QelScratchFolder current, temporary;
    std::string before;
    ASSERT_TRUE(Platform::GetCurrentFolder(before));
    const QelString temporaryBefore = QelPathUtils::GetTemporaryFolder();
    ASSERT_TRUE(Platform::SetCurrentFolder(current.Path().c_str()));
    QelPathUtils::SetTemporaryFolder(temporary.Path().c_str());
    for (QelScratchFolder* folder : {&current, &temporary}) ASSERT_TRUE(Platform::CreateFolder((*folder / "maps").c_str()));
    const std::string steps[] = {current / "maps/wood.png", current / "wood.png", temporary / "wood.png",
                                 temporary / "maps/wood.png"};
    for (const std::string& file : steps) QelPutFile(file, "x");
    const std::string expected[] = {relative, steps[1], steps[2], steps[3]};
    // 1 the relative name itself (the current folder joined with it, 3, is the same file);
    // 2 the bare name in the current folder; 4 and 5 the same in the temporary folder.
    for (size_t i = 0; i < 4; ++i) {
        QelString found;
        ASSERT_TRUE(ResolveTexturePath(found, absolute, relative)) << i;
        EXPECT_EQ(std::string(found.Buffer()), expected[i]) << i;
        ASSERT_TRUE(Platform::RemoveFile(steps[i].c_str()));
    }
    QelString found;
    EXPECT_FALSE(ResolveTexturePath(found, absolute, relative));
    // Empty names never stand for a folder.
    EXPECT_FALSE(ResolveTexturePath(found, nullptr, nullptr));
    EXPECT_FALSE(ResolveTexturePath(found, "C:\\textures\\", ""));
    QelPathUtils::SetTemporaryFolder(temporaryBefore.Buffer());
    ASSERT_TRUE(Platform::SetCurrentFolder(before.c_str()));
}

class TextureDrawObjectTest : public RenderSceneFixture {};

TEST_F(TextureDrawObjectTest, FilesLoadOnceAndShareTheirView)
{
    QelFileTexture* first = AddPngTexture("shared", {{1, 2, 3, 255}}, 1, 1);
    QelFileTexture* second = QelFileTexture::CreateInContainer(scene, "again");
    second->SetFileName(first->GetFileName());
    auto* a = dynamic_cast<TextureDX11*>(renderer->GetDrawObject(first));
    auto* b = dynamic_cast<TextureDX11*>(renderer->GetDrawObject(second));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->IsReady() && b->IsReady());
    EXPECT_EQ(a->GetView(), b->GetView());
    EXPECT_EQ(TextureCache::GetCount(), 1);
    // Each holder releases its own reference: the cache, then each texture.
    const auto refs = [](Platform::Gfx::Object* o) { const uint32_t n = o->AddRef(); o->Release(); return n - 1; };
    EXPECT_EQ(refs(a->GetView()), 3u);
    TextureCache::Clear();
    EXPECT_EQ(refs(a->GetView()), 2u);
    ReleaseDrawObjects(second);
    EXPECT_EQ(refs(a->GetView()), 1u);
}

TEST_F(TextureDrawObjectTest, ExtensionPicksTheLoaderAndFailuresLeaveItNotReady)
{
    Header h;
    const std::vector<uint8_t> dds = DdsTest::Make(h, 64);
    const std::string ddsPath = folder / "PICTURE.DDS";
    QelPutFile(ddsPath, std::string(dds.begin(), dds.end()));
    QelFileTexture* texture = QelFileTexture::CreateInContainer(scene, "Dds");
    texture->SetFileName(ddsPath.c_str());
    auto* loaded = dynamic_cast<TextureDX11*>(renderer->GetDrawObject(texture));
    EXPECT_TRUE(loaded->IsValid() && loaded->IsReady());
    ASSERT_NE(loaded->GetView(), nullptr);
    // The same bytes under another extension go to the image loader, which cannot read them; the
    // UI's readers, the last resort, know them by their bytes.
    const std::string pngPath = folder / "picture.png";
    QelPutFile(pngPath, std::string(dds.begin(), dds.end()));
    QelFileTexture* misnamed = QelFileTexture::CreateInContainer(scene, "Misnamed");
    misnamed->SetFileName(pngPath.c_str());
    auto* rescued = dynamic_cast<TextureDX11*>(renderer->GetDrawObject(misnamed));
    EXPECT_TRUE(rescued->IsValid() && rescued->IsReady());
    // Bytes no reader knows leave the texture valid but not ready.
    const std::string junkPath = folder / "noise.png";
    QelPutFile(junkPath, "neither a PNG nor anything else");
    QelFileTexture* noise = QelFileTexture::CreateInContainer(scene, "Noise");
    noise->SetFileName(junkPath.c_str());
    auto* undecodable = dynamic_cast<TextureDX11*>(renderer->GetDrawObject(noise));
    EXPECT_TRUE(undecodable->IsValid());
    EXPECT_FALSE(undecodable->IsReady());
    QelFileTexture* lost = QelFileTexture::CreateInContainer(scene, "Lost");
    lost->SetFileName("/no/such/file.png");
    auto* missing = dynamic_cast<TextureDX11*>(renderer->GetDrawObject(lost));
    EXPECT_TRUE(missing->IsValid());
    EXPECT_FALSE(missing->IsReady());
    EXPECT_EQ(missing->GetView(), nullptr);
    // Drawing binds nothing without a view, and reports whether the slot is used.
    missing->SetSlotIndex(0);
    EXPECT_TRUE(missing->Draw());
    missing->SetSlotIndex(15);
    EXPECT_FALSE(missing->Draw());
}

} // namespace

TEST_F(TextureDrawObjectTest, ImagesNoDirectLoaderReadsComeThroughTheUiReaders)
{
    ASSERT_NE(viewport->GetUIManager(), nullptr);
    // A 1 x 1 uncompressed TGA, blue green red alpha.
    const std::string tga("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x20\x08\x10\x20\x30\xFF", 22);
    const std::string path = folder / "bark.tga";
    QelPutFile(path, tga);
    QelFileTexture* texture = QelFileTexture::CreateInContainer(scene, "Tga");
    texture->SetFileName(path.c_str());
    auto* loaded = dynamic_cast<TextureDX11*>(renderer->GetDrawObject(texture));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsValid() && loaded->IsReady());
    EXPECT_NE(loaded->GetView(), nullptr);
    // Bytes no reader knows stay unshown, as before.
    const std::string junkPath = folder / "junk.tga";
    QelPutFile(junkPath, "not an image at all");
    QelFileTexture* junk = QelFileTexture::CreateInContainer(scene, "Junk");
    junk->SetFileName(junkPath.c_str());
    auto* refused = dynamic_cast<TextureDX11*>(renderer->GetDrawObject(junk));
    EXPECT_TRUE(refused->IsValid());
    EXPECT_FALSE(refused->IsReady());
}

// Images a scene file names that the viewer cannot read leave the mesh in its material's grey and
// say which file was left out; BMP files are read.
TEST_F(TextureDrawObjectTest, UnreadableImagesAreNamedAndTheirMaterialDrawsGrey)
{
    const std::vector<uint8_t> bmp = ImageTest::MakeBmp(1, 1, {200, 100, 50});
    // A run-length TGA: no reader of ours takes it.
    const std::string rle("\0\0\x0a\0\0\0\0\0\0\0\0\0\1\0\1\0\x18\x20\x80\x10\x20\x30", 22);
    const struct {
        const char* file;
        std::string bytes;
        bool ready;
    } cases[] = {
        {"garbage.tga", "not an image at all, only words", false},
        {"packed.tga", rle, false},
        {"cut.bmp", std::string(bmp.begin(), bmp.begin() + 30), false},
        {"brick.bmp", std::string(bmp.begin(), bmp.end()), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folder / c.file;
        QelPutFile(path, c.bytes);
        QelFileTexture* texture = QelFileTexture::CreateInContainer(scene, c.file);
        texture->SetFileName(path.c_str());
        QelSurfaceLambert* lambert = QelSurfaceLambert::CreateInContainer(scene, c.file);
        WriteVector(lambert->DiffuseColor, 0.0, 0.0, 0.0);
        lambert->DiffuseColor.ConnectSourceObject(texture);
        ReportWarning(nullptr);
        auto* material = dynamic_cast<Material*>(renderer->GetDrawObject(lambert));
        ASSERT_NE(material, nullptr);
        EXPECT_TRUE(material->IsValid());
        auto* loaded = dynamic_cast<TextureDX11*>(renderer->GetDrawObject(texture));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->IsReady(), c.ready);
        CbPerMaterial constants;
        material->FillConstants(&constants);
        if (c.ready) {
            EXPECT_STREQ(GetLastWarning(), "");
            EXPECT_TRUE(constants.gHasDiffuseTexture);
        } else {
            EXPECT_NE(std::string(GetLastWarning()).find(path), std::string::npos) << GetLastWarning();
            // Not black: the neutral grey stands in for the image.
            EXPECT_FALSE(constants.gHasDiffuseTexture);
            for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(constants.gDiffuseColor[i], 0.5f);
        }
    }
}
