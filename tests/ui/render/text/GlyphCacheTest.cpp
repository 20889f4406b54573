#include "tests/ui/render/core/RecordingBackEnd.h"
#include "tests/ui/render/text/TextTestSupport.h"

#include "ui/render/core/PrimitiveFillManager.h"
#include "ui/render/core/RenderQueue.h"
#include "ui/render/image/MappedTextureBase.h"
#include "ui/render/image/RawImage.h"
#include "ui/render/text/FontCacheHandleManager.h"
#include "ui/render/text/GlyphCache.h"
#include "ui/render/text/GlyphRaster.h"
#include "ui/render/text/GlyphRenderRequest.h"
#include "ui/render/text/GlyphShape.h"
#include "ui/render/text/PackedShapeWriter.h"
#include "ui/render/text/TextMeshProvider.h"

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

// A glyph texture in CPU memory: the cache's uploads land in Texels, whichever way they come.
class CpuGlyphTexture : public Texture {
public:
    CpuGlyphTexture(TextureManager* m, uint32_t w, uint32_t h) : Texture(m, Image_A8, w, h), Texels(size_t(w) * h, 0)
    {
    }
    bool UpdateRegions(const TextureUpdateRegion* regions, unsigned count) override
    {
        ++RegionCalls;
        for (unsigned i = 0; i < count; ++i) {
            const TextureUpdateRegion& r = regions[i];
            for (uint32_t y = 0; y < r.Height; ++y)
                for (uint32_t x = 0; x < r.Width; ++x)
                    Texels[(r.Y + y) * GetWidth() + r.X + x] = r.Source->Data[y * r.Source->Pitch + x];
        }
        return true;
    }
    uint8_t At(uint32_t x, uint32_t y) const { return Texels[y * GetWidth() + x]; }

    std::vector<uint8_t> Texels;
    int RegionCalls = 0;
};

class CpuGlyphMapping : public MappedTextureBase {
public:
    bool Map(Texture* texture, unsigned firstLevel, unsigned) override
    {
        auto* t = static_cast<CpuGlyphTexture*>(texture);
        Plane = {t->GetWidth(), t->GetHeight(), t->GetWidth(), t->Texels.size(), t->Texels.data()};
        Data.SetExternal(Image_A8, 1, &Plane, 1, true);
        pTexture = texture;
        FirstLevel = firstLevel;
        LevelCount = 1;
        return true;
    }
    ImagePlane Plane;
};

class GlyphTextures : public TestTextureManager {
public:
    Texture* CreateTexture(uint32_t, uint32_t, uint32_t w, uint32_t h, uint32_t) override
    {
        if (FailCreation) return nullptr;
        ++TexturesMade;
        auto* t = new CpuGlyphTexture(this, w, h);
        Made.push_back(t);
        return t;
    }
    using TextureManager::CreateTexture;
    uint32_t GetFormatCaps(uint32_t) override { return Caps; }
    MappedTextureBase* CreateMapping() override { return new CpuGlyphMapping(); }

    uint32_t Caps = 0x80;
    std::vector<CpuGlyphTexture*> Made; // not counted: read while the cache holds them
};

// A closed box in font units (y down), filled on its left side.
GlyphShape* BoxOutline(float x0, float y0, float x1, float y1)
{
    auto* shape = new GlyphShape();
    PackedShapeWriter w(shape);
    PackedPen pen;
    w.StartPath(&pen, 2, 1, 0, 0, x0, y0);
    const float corners[][2] = {{x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (const auto& c : corners) {
        pen.X = w.Store(c[0]);
        pen.Y = w.Store(c[1]);
        w.LineToPen(&pen);
    }
    w.EndPath();
    w.EndShape();
    return shape;
}

class GlyphCaches : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        Hal = new RecordingHAL();
        Hal->Textures->Release();
        Hal->Textures = Textures = new GlyphTextures();
        ASSERT_TRUE(Hal->Initialize(HALInitParams{}));
        Fills = std::make_unique<PrimitiveFillManager>(Hal);
        Logged = new RecordingLog();
        Cache = new GlyphCache();
        Cache->SetLog(Logged);
        TheFont = new FixedFont();
        Box = BoxOutline(0, -512, 512, 0); // 8 x 8 pixels at 16
    }
    void TearDown() override
    {
        Box->Release();
        if (TheFont) TheFont->Release();
        Cache->Release();
        Fills.reset();
        Hal->Release();
        Logged->Release();
        KernelTest::TearDown();
    }
    void Start(uint32_t caps = 0x80, GlyphCacheParams params = {})
    {
        Textures->Caps = caps;
        Cache->SetParams(params);
        Textures->TexturesMade = 0;
        Cache->Initialize(Hal, Fills.get());
        Handle = Cache->GetFontCacheHandle(TheFont);
    }
    GlyphRenderRequest Request(const ShapeDataInterface* outline, float x0, float y0, float x1, float y1)
    {
        GlyphRenderRequest r;
        r.pFont = TheFont;
        r.pHandle = Handle;
        r.pOutline = outline;
        r.GlyphBounds[0] = x0;
        r.GlyphBounds[1] = y0;
        r.GlyphBounds[2] = x1;
        r.GlyphBounds[3] = y1;
        return r;
    }
    GlyphRenderRequest BoxRequest() { return Request(Box, 0, -512, 512, 0); }
    GlyphKey Key(uint16_t glyph, float pixels, uint16_t flags = 0)
    {
        return GlyphKey{Handle, glyph, uint16_t(pixels * 16), flags, 0, 0, 16};
    }
    CpuGlyphTexture* Device(uint32_t i) const
    {
        return static_cast<CpuGlyphTexture*>(Cache->GetTextureImage(i)->GetTexture(Textures));
    }
    // Texel of the node at (x, y) of its own rectangle.
    uint8_t NodeTexel(const GlyphNode* n, uint32_t x, uint32_t y) const
    {
        return Device(n->pSlot->GetTextureIndex())->At(n->X + x, n->Y + y);
    }

    RecordingHAL* Hal = nullptr;
    GlyphTextures* Textures = nullptr;
    std::unique_ptr<PrimitiveFillManager> Fills;
    RecordingLog* Logged = nullptr;
    GlyphCache* Cache = nullptr;
    FixedFont* TheFont = nullptr;
    GlyphShape* Box = nullptr;
    FontCacheHandle* Handle = nullptr;
};

} // namespace

TEST_F(GlyphCaches, SizesTexturesFromTheParameters)
{
    const struct {
        const char* Name;
        uint32_t Count, Width;
        uint32_t WantCount, WantWidth, WantError;
    } cases[] = {
        {"none", 0, 1024, 0, 1024, GlyphCache::Error_NoTextures},
        {"capped at 32", 40, 64, 32, 64, 0},
        {"rounded up", 1, 100, 1, 128, 0},
        // The queue packs into the 10 columns asked for: the glyph is wider than that.
        {"at least 64", 1, 10, 1, 64, GlyphCache::Error_TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        GlyphCacheParams p;
        p.TextureCount = c.Count;
        p.TexturePixelWidth = c.Width;
        p.TexturePixelHeight = 64;
        Start(0x80, p);
        EXPECT_EQ(Cache->GetTextureCount(), c.WantCount);
        EXPECT_EQ(Cache->GetTextureWidth(), c.WantWidth);
        EXPECT_EQ(Textures->TexturesMade, int(c.WantCount));
        for (uint32_t i = 0; i < c.WantCount; ++i) EXPECT_TRUE(Cache->IsTextureValid(i));
        Cache->LastError = 0;
        const GlyphNode* n = Cache->RasterizeGlyph(BoxRequest(), nullptr, Key(1, 16));
        EXPECT_EQ(n == nullptr, c.WantError != 0);
        EXPECT_EQ(Cache->LastError, c.WantError);
        // The cache registers in the second slot of the queue processor's mapped-caches record.
        EXPECT_EQ(Hal->GetPrepareBuffers()->pCaches[1], static_cast<CacheBase*>(Cache));
        Cache->CommitUploads();
    }
}

TEST_F(GlyphCaches, SnapsSizesToClasses)
{
    Start();
    const struct {
        float Size;
        uint16_t Flags;
        bool Bitmap;
        float Factor;
        float Want;
    } cases[] = {
        {10, 0, false, 1.0f, 16},     // 10 + 3 = 13, next class 16
        {8, 0, false, 1.0f, 12},      // 8 + 2 = 10
        {220, 0, false, 1.0f, 255},   // 220 + 55 passes 255
        {200, 0, false, 1.0f, 256},   // 250 is in the last class
        {10.3f, 0x01, false, 1.0f, 10.25f},
        {37, 0, false, 1.0f, 50},     // above 44 (48 - 2 x 2) stays as it is
        {37, 0, false, 1.5f, 44},     // ... unless within the oversize factor
        {100, 0, true, 1.0f, 100},    // a font bitmap keeps its size
        {0, 0, false, 1.0f, 0},
        {NAN, 0, false, 1.0f, 0},
    };
    for (const auto& c : cases) {
        GlyphCacheParams p;
        p.RasterOversizeFactor = c.Factor;
        Cache->SetParams(p);
        GlyphKey key;
        key.Flags = c.Flags;
        EXPECT_EQ(Cache->SnapRasterHeight(key, c.Size, c.Bitmap), c.Want) << c.Size << " factor " << c.Factor;
    }
    Cache->SetParams(GlyphCacheParams{});
    EXPECT_EQ(Cache->SnapEffectHeight(10, nullptr), 12.0f);
    EXPECT_EQ(Cache->SnapEffectHeight(100, nullptr), 44.0f);
    GlyphRaster* raster = new GlyphRaster();
    raster->PixelSize = 9;
    EXPECT_EQ(Cache->SnapEffectHeight(30, raster), 9.0f);
    raster->Release();
}

TEST_F(GlyphCaches, UploadsCoverageInEveryMode)
{
    const struct {
        const char* Name;
        uint32_t Caps;
        uint32_t Mode;
    } cases[] = {{"mapped", 0x80, GlyphCache::Upload_Mapped},
                 {"staged", 0x20, GlyphCache::Upload_Staged},
                 {"cpu image", 0, GlyphCache::Upload_CpuImage}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Start(c.Caps);
        ASSERT_EQ(Cache->GetUploadMode(), c.Mode);
        const GlyphNode* n = Cache->RasterizeGlyph(BoxRequest(), nullptr, Key(1, 16));
        ASSERT_NE(n, nullptr);
        // An 8 x 8 pixel box on the base line, with a margin of 2 and the rasteriser's cells.
        EXPECT_EQ(n->OriginX, -2 * 16);
        EXPECT_EQ(n->OriginY, -10 * 16);
        EXPECT_GE(n->Height, 12);
        EXPECT_GE(n->Width, 12);
        EXPECT_EQ(n->Scale, 1.0f);
        EXPECT_EQ(Hal->GetPrepareBuffers()->Mask & GlyphCache::PendingMark, GlyphCache::PendingMark);
        if (c.Mode == GlyphCache::Upload_Staged) EXPECT_EQ(Cache->GetStagedCount(0), 1u);
        Cache->CommitUploads();
        EXPECT_EQ(Hal->GetPrepareBuffers()->Mask & GlyphCache::PendingMark, 0u);
        EXPECT_EQ(Cache->GetStagedRecordCount(), 0u);
        EXPECT_EQ(NodeTexel(n, 2, 2), 255);
        EXPECT_EQ(NodeTexel(n, 9, 9), 255);
        EXPECT_EQ(NodeTexel(n, 1, 5), 0);
        EXPECT_EQ(NodeTexel(n, 5, 10), 0);
        if (c.Mode == GlyphCache::Upload_Staged) EXPECT_EQ(Device(0)->RegionCalls, 1);
        // Found again without rendering; the same node.
        EXPECT_EQ(Cache->FindRasterGlyph(nullptr, Key(1, 16)), n);
    }
}

TEST_F(GlyphCaches, StagingFlushesWhenFullAndKeepsTheRest)
{
    GlyphCacheParams p;
    p.StagingWidth = 27; // two glyphs of at most 13 x 13 pixels
    p.StagingHeight = 14;
    Start(0x20, p);
    std::vector<const GlyphNode*> nodes;
    for (uint16_t g = 1; g <= 5; ++g) {
        nodes.push_back(Cache->RasterizeGlyph(BoxRequest(), nullptr, Key(g, 16)));
        ASSERT_NE(nodes.back(), nullptr);
    }
    // Two 12-wide glyphs fill the staging image; the third flushed them.
    EXPECT_GE(Device(0)->RegionCalls, 1);
    Cache->CommitUploads();
    for (const GlyphNode* n : nodes) EXPECT_EQ(NodeTexel(n, 5, 5), 255);
}

TEST_F(GlyphCaches, RefusesWhatCannotBeRasterised)
{
    Start();
    GlyphShape* wide = BoxOutline(0, -512, 200000, 0);
    GlyphShape* tall = BoxOutline(0, -5000, 512, 0);
    GlyphShape* lying = BoxOutline(0, -400000, 512, 0); // bounds claim a small glyph
    GlyphShape* broken = BoxOutline(0, -512, 512, 0);
    broken->CoordinateScale = NAN;
    const struct {
        const char* Name;
        GlyphRenderRequest Request;
        uint32_t Error;
    } cases[] = {
        {"no outline", Request(nullptr, 0, -512, 512, 0), GlyphCache::Error_NoOutline},
        {"points not finite", Request(broken, 0, -512, 512, 0), GlyphCache::Error_NoOutline},
        {"bounds not finite", Request(Box, 0, NAN, 512, 0), GlyphCache::Error_NoOutline},
        {"taller than a slot", Request(tall, 0, -5000, 512, 0), GlyphCache::Error_TooLarge},
        {"wider than a texture", Request(wide, 0, -512, 200000, 0), GlyphCache::Error_TooLarge},
        {"points past the bounds", Request(lying, 0, -512, 512, 0), GlyphCache::Error_TooLarge},
    };
    for (const auto& c : cases) {
        Cache->LastError = 0;
        EXPECT_EQ(Cache->RasterizeGlyph(c.Request, nullptr, Key(7, 16)), nullptr) << c.Name;
        EXPECT_EQ(Cache->LastError, c.Error) << c.Name;
        EXPECT_EQ(Cache->GetQueue().GetNodeCount(), 0u) << c.Name;
    }
    // Heights: 44 pixels of box plus two margins reach the 48-pixel slot.
    GlyphShape* em = BoxOutline(0, -1024, 512, 0);
    EXPECT_EQ(Cache->RasterizeGlyph(Request(em, 0, -1024, 512, 0), nullptr, Key(8, 44)), nullptr);
    EXPECT_EQ(Cache->LastError, uint32_t(GlyphCache::Error_TooLarge));
    EXPECT_NE(Cache->RasterizeGlyph(Request(em, 0, -1024, 512, 0), nullptr, Key(8, 43)), nullptr);
    for (GlyphShape* s : {wide, tall, lying, broken, em}) s->Release();
}

TEST_F(GlyphCaches, RunsOutOfRoomOnlyWhilePinned)
{
    GlyphCacheParams p;
    p.TexturePixelWidth = 64;
    p.TexturePixelHeight = 48;
    Start(0x80, p);
    TextMeshProvider provider(Cache);
    uint16_t g = 1;
    while (Cache->RasterizeGlyph(BoxRequest(), &provider, Key(g, 16)) && g < 100) ++g;
    ASSERT_LT(g, 100);
    EXPECT_EQ(Cache->LastError, uint32_t(GlyphCache::Error_NoRoom));
    EXPECT_GT(provider.GetPinCount(), 0u);
    // The build's pins stay after their counts fall: the slots are still kept.
    provider.ReleaseSlots();
    EXPECT_EQ(Cache->RasterizeGlyph(BoxRequest(), &provider, Key(200, 16)), nullptr);
    EXPECT_EQ(Logged->Messages,
              std::vector<std::string>{"Warning: Increase raster glyph cache capacity - see GlyphCacheParams"});
    provider.DropMeshes();
    EXPECT_EQ(provider.GetPinCount(), 0u);
    EXPECT_NE(Cache->RasterizeGlyph(BoxRequest(), &provider, Key(200, 16)), nullptr);
    EXPECT_EQ(Cache->FindRasterGlyph(nullptr, Key(1, 16)), nullptr); // the oldest slot went
}

TEST_F(GlyphCaches, SkipsFencedSlotsWhenNotWaiting)
{
    GlyphCacheParams p;
    p.TexturePixelWidth = 64;
    p.TexturePixelHeight = 48;
    p.WaitForFences = false;
    Start(0x80, p);
    TestRenderSync sync;
    sync.BeginFrame();
    std::vector<GlyphNode*> nodes;
    for (uint16_t g = 1; g < 100; ++g) {
        GlyphNode* n = Cache->RasterizeGlyph(BoxRequest(), nullptr, Key(g, 16));
        if (!n) break;
        nodes.push_back(n);
    }
    for (GlyphNode* n : nodes)
        if (!n->pSlot->pFence) {
            FenceHandle* h = sync.InsertFence();
            Cache->GetQueue().SetFence(n->pSlot, h);
            h->Release();
        }
    EXPECT_EQ(Cache->RasterizeGlyph(BoxRequest(), nullptr, Key(500, 16)), nullptr);
    EXPECT_EQ(Cache->LastError, uint32_t(GlyphCache::Error_NoRoom));
    sync.PassAll();
    EXPECT_NE(Cache->RasterizeGlyph(BoxRequest(), nullptr, Key(500, 16)), nullptr);
    Cache->ClearCache();
    sync.EndFrame();
}

TEST_F(GlyphCaches, EffectGlyphsBlurStrengthenAndKnockOut)
{
    Start();
    GlyphKey plain = Key(1, 16);
    GlyphKey knocked = Key(2, 16, GlyphKey::Knockout);
    GlyphKey blurred = Key(3, 16);
    blurred.BlurX = blurred.BlurY = 3 * 16;
    const GlyphNode* a = Cache->RasterizeEffectGlyph(BoxRequest(), nullptr, plain, 16, nullptr);
    const GlyphNode* b = Cache->RasterizeEffectGlyph(BoxRequest(), nullptr, knocked, 16, nullptr);
    const GlyphNode* c = Cache->RasterizeEffectGlyph(BoxRequest(), nullptr, blurred, 16, nullptr);
    ASSERT_TRUE(a && b && c);
    Cache->CommitUploads();
    EXPECT_EQ(NodeTexel(a, 5, 5), 255);
    EXPECT_EQ(NodeTexel(b, 5, 5), 0); // 255 under a kept 255: (255 x 0 + 255) >> 8
    // The blur widens the glyph by its radius on each side and spreads coverage outward.
    EXPECT_EQ(c->Width, a->Width + 6);
    EXPECT_EQ(c->Height, a->Height + 6);
    EXPECT_GT(NodeTexel(c, 3, 8), 0);
    EXPECT_LT(NodeTexel(c, 3, 8), 255);
    // A glyph taller than the effect budget is drawn smaller and scaled back up.
    GlyphKey big = Key(4, 40);
    big.BlurY = 10 * 16;
    GlyphShape* em = BoxOutline(0, -1024, 512, 0);
    const GlyphNode* d = Cache->RasterizeEffectGlyph(Request(em, 0, -1024, 512, 0), nullptr, big, 40, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->Scale, 60.0f / 44.0f, 1e-4f);
    EXPECT_LE(d->Height, 48);
    em->Release();
}

TEST_F(GlyphCaches, CopiesAndBlursFontBitmaps)
{
    Start();
    GlyphRaster* raster = new GlyphRaster();
    ASSERT_TRUE(raster->Resize(3, 2));
    for (uint8_t i = 0; i < 6; ++i) raster->Pixels[i] = uint8_t(40 * (i + 1));
    raster->OriginX = 1;
    raster->OriginY = -2;
    raster->PixelSize = 12;
    GlyphRenderRequest r = BoxRequest();
    r.BitmapSize = 12;
    r.pBitmap = raster;
    const GlyphNode* n = Cache->RasterizeGlyph(r, nullptr, Key(1, 12, GlyphKey::FromBitmap));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Width, 3 + 4 + 1);
    EXPECT_EQ(n->Height, 2 + 4 + 1);
    EXPECT_EQ(n->OriginX, (-1 - 2) * 16);
    EXPECT_EQ(n->OriginY, (2 - 2) * 16);
    GlyphKey shadow = Key(2, 12, GlyphKey::FromBitmap);
    shadow.BlurX = shadow.BlurY = 16;
    const GlyphNode* s = Cache->RasterizeEffectGlyph(r, nullptr, shadow, 12, raster);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Width, 3 + 2 * 3 + 1);
    Cache->CommitUploads();
    EXPECT_EQ(NodeTexel(n, 2, 2), 40);
    EXPECT_EQ(NodeTexel(n, 4, 3), 240);
    EXPECT_EQ(NodeTexel(n, 1, 2), 0);
    EXPECT_GT(NodeTexel(s, 2, 2), 0); // blurred out into the margin

    // A bitmap taller than a slot: refused while the font has an outline, cut without one.
    ASSERT_TRUE(raster->Resize(3, 50));
    r.pBitmap = raster;
    EXPECT_EQ(Cache->RasterizeGlyph(r, nullptr, Key(3, 12, GlyphKey::FromBitmap)), nullptr);
    EXPECT_EQ(Cache->LastError, uint32_t(GlyphCache::Error_TooLarge));
    r.pOutline = nullptr;
    const GlyphNode* cut = Cache->RasterizeGlyph(r, nullptr, Key(3, 12, GlyphKey::FromBitmap));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->Height, 48);
    Cache->RasterizeGlyph(r, nullptr, Key(4, 12, GlyphKey::FromBitmap));
    EXPECT_EQ(Logged->Messages,
              std::vector<std::string>{"Warning: Raster glyph is too big - increase GlyphCacheParams.MaxSlotHeight"});
    raster->Release();
}

TEST_F(GlyphCaches, LostTexturesAreEvictedAndMadeAgain)
{
    Start();
    ASSERT_NE(Cache->RasterizeGlyph(BoxRequest(), nullptr, Key(1, 16)), nullptr);
    Cache->CommitUploads();
    const int made = Textures->TexturesMade;
    Cache->GetTextureImage(0)->OnTextureLost(1);
    EXPECT_FALSE(Cache->IsTextureValid(0));
    EXPECT_EQ(Cache->FindRasterGlyph(nullptr, Key(1, 16)), nullptr);
    EXPECT_NE(Cache->RasterizeGlyph(BoxRequest(), nullptr, Key(1, 16)), nullptr);
    EXPECT_TRUE(Cache->IsTextureValid(0));
    EXPECT_EQ(Textures->TexturesMade, made + 1);
    Cache->CommitUploads();
}

TEST_F(GlyphCaches, DropsTheGlyphsOfAFontReleasedOnAnotherThread)
{
    Start();
    FontCacheHandle* handle = Handle;
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(Cache->GetFontCacheHandle(TheFont), handle);
    EXPECT_EQ(TheFont->pCacheManager.load(), Cache->GetHandleManager());
    ASSERT_NE(Cache->RasterizeGlyph(BoxRequest(), nullptr, Key(1, 16)), nullptr);
    std::thread([font = TheFont] { font->Release(); }).join();
    TheFont = nullptr;
    EXPECT_EQ(handle->pFont, nullptr);
    EXPECT_EQ(Cache->GetHandleManager()->GetReleasedCount(), 1u);
    GlyphKey key = Key(1, 16);
    key.pHandle = handle;
    Cache->PurgeFontHandles();
    EXPECT_EQ(Cache->GetHandleManager()->GetReleasedCount(), 0u);
    EXPECT_EQ(Cache->FindRasterGlyph(nullptr, key), nullptr);

    // A font keeps to one cache: a second renderer's cache gets no handle for it.
    auto* shared = new FixedFont("Shared");
    ASSERT_NE(Cache->GetFontCacheHandle(shared), nullptr);
    GlyphCache* second = new GlyphCache();
    second->Initialize(Hal, Fills.get());
    EXPECT_EQ(second->GetFontCacheHandle(shared), nullptr);
    second->Release();
    shared->Release();
    EXPECT_EQ(Cache->GetHandleManager()->GetReleasedCount(), 1u);
    Cache->PurgeFontHandles();

    // A live font is cut loose when the cache resets: it no longer holds the manager.
    auto* other = new FixedFont("Other");
    ASSERT_NE(Cache->GetFontCacheHandle(other), nullptr);
    Cache->Reset();
    EXPECT_EQ(other->pFontCacheHandle, nullptr);
    EXPECT_EQ(other->pCacheManager.load(), nullptr);
    other->Release();
}

TEST_F(GlyphCaches, TellsDrawingProvidersBeforeEvicting)
{
    GlyphCacheParams p;
    p.TexturePixelWidth = 64;
    p.TexturePixelHeight = 48;
    Start(0x80, p);
    TextMeshProvider drawn(Cache), idle(Cache);
    ASSERT_NE(Cache->RasterizeGlyph(BoxRequest(), &drawn, Key(1, 16)), nullptr);
    drawn.ReleaseSlots(); // the build's walk ends
    drawn.JoinNotifyList();
    idle.JoinNotifyList();
    drawn.JoinNotifyList(); // once only
    EXPECT_EQ(drawn.GetFlags() & TextMeshProvider::Flag_Notify, uint32_t(TextMeshProvider::Flag_Notify));
    EXPECT_TRUE(Cache->IsInNotifyList(&drawn));
    const GlyphSlot* slot = drawn.GetPin(0)->pSlot;
    EXPECT_EQ(slot->PinCount, 0u);
    // Fill the texture: the search for a victim locks the drawn provider's slots and moves both
    // providers to the in-flight list; victims are found among the other slots.
    for (uint16_t g = 2; g < 40; ++g) ASSERT_NE(Cache->RasterizeGlyph(BoxRequest(), nullptr, Key(g, 16)), nullptr);
    EXPECT_FALSE(Cache->IsInNotifyList(&drawn));
    EXPECT_TRUE(Cache->IsInFlight(&drawn));
    EXPECT_TRUE(Cache->IsInFlight(&idle));
    EXPECT_EQ(drawn.GetFlags() & TextMeshProvider::Flag_InFlight, uint32_t(TextMeshProvider::Flag_InFlight));
    EXPECT_EQ(slot->PinCount, 1u);
    EXPECT_NE(Cache->FindRasterGlyph(nullptr, Key(1, 16)), nullptr);
    // Freeing idle providers (here on the way to removing a font) lets go of those with no mesh in
    // use: they leave the list and unlock their slots, whose pin records stay.
    FontCacheHandle unknown;
    Cache->RemoveFont(&unknown);
    EXPECT_FALSE(Cache->IsInFlight(&drawn));
    EXPECT_TRUE(drawn.IsUnlisted());
    EXPECT_EQ(drawn.GetFlags() & (TextMeshProvider::Flag_Notify | TextMeshProvider::Flag_InFlight), 0u);
    EXPECT_EQ(slot->PinCount, 0u);
    EXPECT_NE(Cache->FindRasterGlyph(nullptr, Key(1, 16)), nullptr);
    // Clearing the cache tells the provider, which lets go of everything.
    Cache->ClearCache();
    EXPECT_EQ(drawn.GetPinCount(), 0u);
    EXPECT_EQ(Cache->GetQueue().GetNodeCount(), 0u);
}

TEST_F(GlyphCaches, HandsOutFillsByLayerKind)
{
    Start(0x80, [] {
        GlyphCacheParams p;
        p.TextureCount = 2;
        return p;
    }());
    EXPECT_EQ(Cache->GetFill(4, 0)->GetType(), 12u);
    EXPECT_NE(Cache->GetFill(2, 1), Cache->GetFill(2, 0));
    EXPECT_EQ(Cache->GetFill(3, 1), Cache->GetFill(4, 1));
    EXPECT_EQ(Cache->GetFill(3, 2), nullptr);
    EXPECT_EQ(Cache->GetFill(5, 0), nullptr);
    EXPECT_EQ(Cache->GetFill(11, 0)->GetType(), 1u);
    for (uint32_t kind : {0u, 1u, 8u, 9u, 10u, 12u, 13u}) EXPECT_EQ(Cache->GetFill(kind, 0)->GetType(), 4u) << kind;
    EXPECT_EQ(Cache->GetFill(14, 0), nullptr);
}

TEST_F(GlyphCaches, FollowTheHalThroughShutdownAndRestart)
{
    Start();
    ASSERT_NE(Cache->RasterizeGlyph(BoxRequest(), nullptr, Key(1, 16)), nullptr);
    Cache->CommitUploads();
    ASSERT_TRUE(Hal->Shutdown());
    EXPECT_FALSE(Cache->IsTextureValid(0));
    EXPECT_EQ(Cache->GetHandleManager(), nullptr);
    EXPECT_EQ(Cache->FindRasterGlyph(nullptr, Key(1, 16)), nullptr);
    ASSERT_TRUE(Hal->Initialize(HALInitParams{}));
    EXPECT_TRUE(Cache->IsTextureValid(0));
    EXPECT_NE(Cache->GetHandleManager(), nullptr);
}
