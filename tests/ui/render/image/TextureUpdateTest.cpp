#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/render/core/ResizeImageBilinear.h"
#include "ui/render/image/ImageSwizzler.h"
#include "ui/render/image/MappedTextureBase.h"
#include "ui/render/image/RawImage.h"
#include "ui/render/image/RowConverters.h"
#include "ui/render/image/Texture.h"
#include "ui/render/image/TextureFormat.h"
#include "ui/render/image/TextureManager.h"

#include <cstring>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

class CpuManager;

// A device texture in CPU memory: a raw image of the device size and the texture's levels.
class DeviceTexture : public Texture {
public:
    DeviceTexture(TextureManager* m, uint32_t format, ImageSize size, ImageSize device, uint8_t levels, bool plain)
        : Texture(m, format, size.Width, size.Height, levels), Device(RawImage::Create(format, levels, device, 0)),
          DeviceSize(device), PlainCopy(plain)
    {
        for (unsigned i = 0; i < GetFormatPlaneCount(format); ++i)
            std::memset(Device->GetData().Planes[i].Data, 0, Device->GetData().Planes[i].DataSize);
    }
    ~DeviceTexture() override { Device->Release(); }
    bool Update() override
    {
        ++Updates;
        return Texture::Update();
    }
    ImageSize GetDeviceSize(unsigned) const override { return DeviceSize; }
    void GetUpdateInfo(TextureUpdateInfo* out, uint8_t, uint32_t format) const override
    {
        *out = TextureUpdateInfo{0, format, PlainCopy};
    }
    bool UpdateRegions(const TextureUpdateRegion* regions, unsigned count) override
    {
        for (unsigned i = 0; i < count; ++i) {
            ImagePlane target;
            Device->GetData().GetPlane(regions[i].Level * GetFormatPlaneCount(GetFormat()) + regions[i].Plane, &target);
            target.CopyRowsFrom(*regions[i].Source, GetFormat(), regions[i].Plane, CopyBytes, nullptr, nullptr);
        }
        Uploaded += count;
        return true;
    }
    void FinishUpdate(const ImageData&) override { ++Finished; }
    uint32_t Pixel(unsigned level, uint32_t x, uint32_t y) const
    {
        ImagePlane plane;
        Device->GetData().GetPlane(level, &plane);
        uint32_t v;
        std::memcpy(&v, plane.Data + y * plane.Pitch + x * 4, 4);
        return v;
    }

    RawImage* Device;
    ImageSize DeviceSize;
    bool PlainCopy;
    int Updates = 0;
    unsigned Uploaded = 0;
    int Finished = 0;
};

class CpuMapping : public MappedTextureBase {
public:
    explicit CpuMapping(const bool* refuse) : Refuse(refuse) {}
    bool Map(Texture* texture, unsigned firstLevel, unsigned levelCount) override
    {
        if (*Refuse) return false;
        if (!Data.InitFromLevels(static_cast<DeviceTexture*>(texture)->Device->GetData(), firstLevel, levelCount))
            return false;
        pTexture = texture;
        FirstLevel = firstLevel;
        LevelCount = int32_t(levelCount ? levelCount : texture->GetLevelCount() - firstLevel);
        return true;
    }
    Texture* Unmap(bool apply) override
    {
        (apply ? Applied : Discarded)++;
        return MappedTextureBase::Unmap(apply);
    }
    const bool* Refuse;
    int Applied = 0;
    int Discarded = 0;
};

class CountingObserver : public TextureObserver {
public:
    void OnServiced() override { ++Serviced; }
    void OnNotify(unsigned code, void*) override { LastCode = code; }
    void OnTextureInitialized(Texture*) override { ++Initialized; }
    void OnTextureRestored(Texture*) override { ++Restored; }
    void OnTextureReleased(Texture*) override { ++Released; }
    int Initialized = 0, Restored = 0, Released = 0;
    int Serviced = 0;
    unsigned LastCode = 0;
};

class CpuManager : public TextureManager {
public:
    explicit CpuManager(TextureObserver* observer = nullptr) : TextureManager(0, nullptr, observer)
    {
        AddTextureFormat(new TextureFormat(Image_R8G8B8A8));
        AddTextureFormat(new TextureFormat(Image_B8G8R8A8, SwapRGBA32)); // the device stores the other order
        AddTextureFormat(new TextureFormat(Image_DXT1));
    }
    bool IsFormatMappable(const TextureFormat*) const override { return Mappable; }
    MappedTextureBase* GetSharedMapping() override { return &Shared; }
    MappedTextureBase* CreateMapping() override
    {
        ++Created;
        return new CpuMapping(&RefuseMaps);
    }
    Texture* CreateTexture(uint32_t format, uint32_t levels, uint32_t w, uint32_t h, uint32_t use,
                           ImageBase* image) override
    {
        TextureFormat* description = SelectTextureFormat(format, use, image);
        if (!description) return nullptr;
        const ImageSize device = (Flags & Texture::Flag_Rescaled) ? Device : ImageSize{w, h};
        auto* t = new DeviceTexture(this, format, {w, h}, device, uint8_t(levels), PlainCopy);
        t->SetTextureFormat(description);
        t->SetImage(image);
        t->SetUse(use);
        t->SetTextureFlags(Flags);
        return QueueTextureInit(t, use);
    }

    bool Mappable = true;
    bool RefuseMaps = false;
    bool PlainCopy = false;
    uint8_t Flags = 0;
    ImageSize Device;
    int Created = 0;
    CpuMapping Shared{&RefuseMaps};
};

// An image source (kind 0) that fills every record with one value, or fails.
class FillSource : public ImageBase {
public:
    uint32_t GetImageKind() const override { return ImageKind_Source; }
    uint32_t GetPixelFormat() const override { return Image_R8G8B8A8; }
    ImageSize GetDimensions() const override { return {2, 2}; }
    unsigned GetLevelCount() const override { return 1; }
    bool DecodeInto(ImageData&, RowCopyFunc, void*) override { return false; }
};

// Quadrants of a 4x4 image in four colours, so halving keeps each quadrant's colour exactly.
const uint32_t Quadrant[4] = {0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF10u};

RawImage* MakeQuadrants(uint32_t format, unsigned levels, uint32_t use, ImageUpdateSync* sync = nullptr)
{
    RawImage* image = RawImage::Create(format, levels, {4, 4}, use, nullptr, sync);
    const ImagePlane& p = image->GetData().Planes[0];
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) std::memcpy(p.Data + y * p.Pitch + x * 4, &Quadrant[(y / 2) * 2 + x / 2], 4);
    return image;
}

uint32_t Swapped(uint32_t v) { return (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16); }

using TextureUpdate = KernelTest;

} // namespace

TEST_F(TextureUpdate, FormatSelectionRefusals)
{
    CpuManager manager;
    RawImage* rgba = MakeQuadrants(Image_R8G8B8A8, 1, 0);
    RawImage* bgra = MakeQuadrants(Image_B8G8R8A8, 1, 0);
    FillSource source;
    struct Case {
        const char* Name;
        uint32_t Format;
        uint32_t Use;
        ImageBase* Image;
        bool Mappable;
        bool Accepted;
    } cases[] = {
        {"plain texture", Image_R8G8B8A8, 0, nullptr, true, true},
        {"use bits a bare texture cannot have", Image_R8G8B8A8, 0x10, nullptr, true, false},
        {"compressed with generated mips", Image_DXT1, ImageUse_GenMipmaps, nullptr, true, false},
        {"compressed plain", Image_DXT1, 0, nullptr, true, true},
        {"no description for the format", Image_R8G8B8, 0, nullptr, true, false},
        {"image of the same format", Image_R8G8B8A8, 0, rgba, true, true},
        {"image of another format", Image_R8G8B8A8, 0, bgra, true, false},
        {"source without init-only", Image_R8G8B8A8, 0, &source, true, false},
        {"source with init-only", Image_R8G8B8A8, ImageUse_InitOnly, &source, true, true},
        {"mapping asked, format mappable", Image_R8G8B8A8, 0x40, rgba, true, true},
        {"mapping asked, format not mappable", Image_R8G8B8A8, 0x40, rgba, false, false},
        {"no mapping asked, format not mappable", Image_R8G8B8A8, 0, rgba, false, true},
    };
    for (const Case& c : cases) {
        manager.Mappable = c.Mappable;
        TextureFormat* chosen = manager.SelectTextureFormat(c.Format, c.Use, c.Image);
        EXPECT_EQ(chosen != nullptr, c.Accepted) << c.Name;
        if (chosen) EXPECT_EQ(chosen->GetImageFormat(), c.Format) << c.Name;
    }
    EXPECT_EQ(manager.FindTextureFormat(Image_B8G8R8A8)->GetRowCopy(), &SwapRGBA32);
    EXPECT_EQ(manager.FindTextureFormat(Image_A8), nullptr);
    EXPECT_EQ(manager.GetImageSwizzler(), &ImageSwizzler::GetShared());
    rgba->Release();
    bgra->Release();
}

TEST_F(TextureUpdate, SharedMappingIsClaimedOnceAndFreedOnUnmap)
{
    CpuManager manager;
    RawImage* image = MakeQuadrants(Image_R8G8B8A8, 3, 0);
    RawImage* other = MakeQuadrants(Image_R8G8B8A8, 1, 0);
    Texture* a = image->GetTexture(&manager);
    Texture* b = other->GetTexture(&manager);
    ASSERT_TRUE(a && b);

    ImageData levels;
    ASSERT_TRUE(a->MapLevels(levels, 1, 1));
    EXPECT_EQ(a->GetMapping(), &manager.Shared);
    EXPECT_EQ(levels.Format, uint32_t(Image_R8G8B8A8));
    EXPECT_EQ(levels.LevelCount, 1u);
    EXPECT_EQ(levels.Planes[0].Width, 2u); // level 1 of a 4x4 chain
    EXPECT_NE(levels.Flags & ImageData::Flag_SeparateLevels, 0);
    EXPECT_TRUE(a->Unmap());
    // All levels of a mapping that stores one record per plane: later levels are computed.
    ASSERT_TRUE(a->MapLevels(levels, 0, 0));
    EXPECT_EQ(levels.LevelCount, 3u);
    EXPECT_EQ(levels.Flags & ImageData::Flag_SeparateLevels, 0);
    ImagePlane last;
    levels.GetPlane(2, &last);
    EXPECT_EQ(last.Width, 1u);
    EXPECT_FALSE(b->MapLevels(levels, 1, 0)); // past the texture's levels
    EXPECT_EQ(manager.Shared.Applied, 1);

    // The shared one is taken: a second mapping is a fresh object, destroyed by its unmap.
    MappedTextureBase* second = manager.MapWholeTexture(b);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, &manager.Shared);
    EXPECT_EQ(manager.Created, 1);
    EXPECT_TRUE(b->Unmap());
    EXPECT_EQ(b->GetMapping(), nullptr);
    EXPECT_FALSE(b->Unmap());

    EXPECT_TRUE(a->Unmap());
    EXPECT_EQ(manager.Shared.Applied, 2);
    EXPECT_EQ(manager.Shared.LevelCount.load(), 0);
    EXPECT_EQ(manager.Shared.pTexture, nullptr);

    // A refused map leaves the shared mapping free for the next one.
    manager.RefuseMaps = true;
    EXPECT_FALSE(a->MapLevels(levels, 0, 0));
    EXPECT_EQ(manager.Shared.LevelCount.load(), 0);
    manager.RefuseMaps = false;
    EXPECT_EQ(manager.MapWholeTexture(a), &manager.Shared);
    manager.UnmapTexture(a, false);
    EXPECT_EQ(manager.Shared.Discarded, 1);
    image->Release();
    other->Release();
}

TEST_F(TextureUpdate, UpdateFillsTheDeviceLevelsThroughEachPath)
{
    struct Case {
        const char* Name;
        uint32_t Format;
        bool Mappable;
        bool PlainCopy;
        uint8_t Flags;
        unsigned Levels;
        bool Mapped;    // the fill ended through a mapping
        unsigned Upload; // regions handed to the upload
    } cases[] = {
        {"mapped, decoded in place", Image_R8G8B8A8, true, false, 0, 1, true, 0},
        {"mapped through the format's row copy", Image_B8G8R8A8, true, false, 0, 1, true, 0},
        {"plain copy through staging", Image_B8G8R8A8, true, true, 0, 1, true, 0},
        {"not mappable: uploaded regions", Image_R8G8B8A8, false, false, 0, 1, false, 1},
        {"CPU mips into the mapping", Image_R8G8B8A8, true, false, Texture::Flag_CpuMipmaps, 3, true, 0},
        {"CPU mips halved in staging", Image_R8G8B8A8, true, true, Texture::Flag_CpuMipmaps, 3, true, 0},
        {"skipped updates", Image_R8G8B8A8, true, false, Texture::Flag_SkipUpdates, 1, false, 0},
    };
    for (const Case& c : cases) {
        CpuManager manager;
        manager.Mappable = c.Mappable;
        manager.PlainCopy = c.PlainCopy;
        manager.Flags = c.Flags;
        RawImage* image = MakeQuadrants(c.Format, c.Levels, 0);
        auto* texture = static_cast<DeviceTexture*>(image->GetTexture(&manager));
        ASSERT_NE(texture, nullptr) << c.Name;
        const bool skipped = (c.Flags & Texture::Flag_SkipUpdates) != 0;
        EXPECT_EQ(texture->Update(), !skipped) << c.Name;
        EXPECT_EQ(manager.Shared.Applied, c.Mapped ? 1 : 0) << c.Name;
        EXPECT_EQ(texture->Uploaded, c.Upload) << c.Name;
        EXPECT_EQ(texture->Finished, !skipped && !c.Mapped ? 1 : 0) << c.Name;
        EXPECT_EQ(texture->GetMapping(), nullptr) << c.Name;
        // Plain copy moves bytes as they are; otherwise the format's row copy runs.
        const bool swap = c.Format == Image_B8G8R8A8 && !c.PlainCopy;
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                const uint32_t want = skipped ? 0 : Quadrant[(y / 2) * 2 + x / 2];
                EXPECT_EQ(texture->Pixel(0, x, y), swap ? Swapped(want) : want) << c.Name << " " << x << "," << y;
            }
        if (c.Flags & Texture::Flag_CpuMipmaps) {
            // Each level is the previous one halved, as the image's own halving makes it.
            uint32_t half[4], quarter = 0;
            ImagePlane level0 = image->GetData().Planes[0];
            ImagePlane level1{2, 2, 8, 16, reinterpret_cast<uint8_t*>(half)};
            ImagePlane level2{1, 1, 4, 4, reinterpret_cast<uint8_t*>(&quarter)};
            level1.ScaleFrom(level0, Image_R8G8B8A8);
            level2.ScaleFrom(level1, Image_R8G8B8A8);
            for (uint32_t y = 0; y < 2; ++y)
                for (uint32_t x = 0; x < 2; ++x) EXPECT_EQ(texture->Pixel(1, x, y), half[y * 2 + x]) << c.Name;
            EXPECT_EQ(texture->Pixel(2, 0, 0), quarter) << c.Name;
            EXPECT_NE(quarter, 0u);
        }
        image->Release();
    }
}

TEST_F(TextureUpdate, RescaledTexturesResizeTheImage)
{
    struct Case {
        const char* Name;
        bool Mappable;
        bool PlainCopy;
    } cases[] = {
        {"into the mapping", true, false},
        {"through a second staging image", true, true},
        {"uploaded", false, false},
    };
    for (const Case& c : cases) {
        CpuManager manager;
        manager.Mappable = c.Mappable;
        manager.PlainCopy = c.PlainCopy;
        manager.Flags = Texture::Flag_Rescaled;
        manager.Device = {8, 2};
        RawImage* image = MakeQuadrants(Image_R8G8B8A8, 1, 0);
        auto* texture = static_cast<DeviceTexture*>(image->GetTexture(&manager));
        ASSERT_NE(texture, nullptr) << c.Name;
        ASSERT_TRUE(texture->Update()) << c.Name;

        std::vector<uint8_t> want(8 * 2 * 4);
        const ImagePlane& s = image->GetData().Planes[0];
        ResizeImageBilinear(want.data(), 8, 2, 32, s.Data, 4, 4, int64_t(s.Pitch), GetResizeKind(Image_R8G8B8A8));
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                uint32_t v;
                std::memcpy(&v, want.data() + y * 32 + x * 4, 4);
                EXPECT_EQ(texture->Pixel(0, x, y), v) << c.Name << " " << x << "," << y;
            }
        image->Release();
    }
}

TEST_F(TextureUpdate, FailedDecodeDiscardsTheMapping)
{
    // An init-only source keeps no image to refill from; a plain image that cannot decode fails.
    CpuManager manager;
    Image blank;
    blank.AddRef();
    FillSource source;
    Texture* fromSource = manager.CreateTexture(Image_R8G8B8A8, 1, 2, 2, ImageUse_InitOnly, &source);
    ASSERT_NE(fromSource, nullptr);
    EXPECT_FALSE(fromSource->Update());
    fromSource->Release();

    auto* texture = new DeviceTexture(&manager, Image_R8G8B8A8, {2, 2}, {2, 2}, 1, false);
    texture->SetImage(&blank);
    EXPECT_FALSE(texture->Update());
    EXPECT_EQ(manager.Shared.Discarded, 1);
    EXPECT_EQ(manager.Shared.Applied, 0);
    EXPECT_EQ(manager.Shared.LevelCount.load(), 0);
    texture->Release();
}

TEST_F(TextureUpdate, ServicingRefreshesEachQueuedRequest)
{
    auto* observer = new CountingObserver;
    CpuManager manager(observer);
    EXPECT_TRUE(manager.HasObserver());
    RawImage* image = MakeQuadrants(Image_R8G8B8A8, 1, 0, &manager);
    auto* texture = static_cast<DeviceTexture*>(image->GetTexture(&manager));
    ASSERT_NE(texture, nullptr);
    const int refs = image->GetRefCount();
    EXPECT_TRUE(image->QueueTextureUpdate());
    EXPECT_TRUE(image->QueueTextureUpdate());
    EXPECT_EQ(image->GetRefCount(), refs + 2);
    manager.ServiceQueuesAndCommands();
    EXPECT_EQ(texture->Updates, 2);
    EXPECT_EQ(image->GetRefCount(), refs);
    EXPECT_EQ(observer->Serviced, 1);
    manager.NotifyObserver(7, nullptr);
    EXPECT_EQ(observer->LastCode, 7u);

    texture->ReportInitialized();
    texture->ReportRestored();
    texture->ReportReleased();
    texture->LoseDevice();
    texture->ReportInitialized(); // only a ready texture reports its initialisation
    EXPECT_EQ(observer->Initialized, 1);
    EXPECT_EQ(observer->Restored, 1);
    EXPECT_EQ(observer->Released, 1);
    image->Release();
    observer->Release();
}
