#include "tests/ui/kernel/KernelTestSupport.h"
#include "tests/ui/render/core/RecordingBackEnd.h"

#include "ui/render/core/PrimitiveFillManager.h"
#include "ui/render/image/GradientData.h"
#include "ui/render/image/GradientImage.h"
#include "ui/render/image/Image.h"

using namespace Vantorium::Render;

namespace {

class TexturedImage : public Image {
public:
    Texture* GetTexture(TextureManager* manager) override
    {
        if (!pTexture && manager) pTexture = manager->CreateTexture(1, 1, 8, 8, 0);
        return pTexture;
    }
    ~TexturedImage() override
    {
        if (pTexture) pTexture->Release();
    }
    Texture* pTexture = nullptr;
};

class PrimitiveFillTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        Hal = new RecordingHAL();
        Manager = new PrimitiveFillManager(Hal);
    }
    void TearDown() override
    {
        delete Manager;
        Hal->Release();
        KernelTest::TearDown();
    }
    RecordingHAL* Hal = nullptr;
    PrimitiveFillManager* Manager = nullptr;
};

} // namespace

TEST_F(PrimitiveFillTest, EqualDescriptionsShareOneFill)
{
    PrimitiveFillData d;
    d.Type = 2;
    d.Color = 0xFF00FF00;
    d.pFormat = &ShapeVertexFormat;
    PrimitiveFill* a = Manager->CreateFill(d);
    PrimitiveFill* b = Manager->CreateFill(d);
    EXPECT_EQ(a, b);
    EXPECT_EQ(Manager->GetFillCount(), 1u);
    d.Color = 0xFF0000FF;
    PrimitiveFill* c = Manager->CreateFill(d);
    EXPECT_NE(c, a);
    a->Release();
    b->Release();
    EXPECT_EQ(Manager->GetFillCount(), 1u);
    c->Release();
    EXPECT_EQ(Manager->GetFillCount(), 0u);

    // Many fills: the set grows and still finds each one.
    std::vector<PrimitiveFill*> fills;
    for (uint32_t i = 0; i < 40; ++i) {
        d.Color = i;
        fills.push_back(Manager->CreateFill(d));
    }
    EXPECT_GE(Manager->GetFillSetCapacity(), 64u);
    for (uint32_t i = 0; i < 40; ++i) {
        d.Color = i;
        PrimitiveFill* again = Manager->CreateFill(d);
        EXPECT_EQ(again, fills[i]);
        again->Release();
    }
    for (PrimitiveFill* f : fills) f->Release();
    EXPECT_EQ(Manager->GetFillCount(), 0u);
}

TEST_F(PrimitiveFillTest, FormatsDifferingOnlyInSkippedElementsCompareEqual)
{
    static constexpr VertexElement withPad[] = {{0, 0x0132}, {4, 0x0274}, {4, 0x0214}, {8, 0x1212}, {0, 0}};
    static constexpr VertexElement other[] = {{0, 0x0132}, {4, 0x0214}, {8, 0x1211}, {0, 0}};
    static constexpr VertexElement shorter[] = {{0, 0x0132}, {4, 0x0214}, {0, 0}};
    VertexFormat padded{12, withPad, nullptr}, different{12, other, nullptr}, cut{12, shorter, nullptr};
    EXPECT_TRUE(VertexFormatsEqual(&ShapeVertexFormat, &padded));
    EXPECT_FALSE(VertexFormatsEqual(&ShapeVertexFormat, &different));
    EXPECT_FALSE(VertexFormatsEqual(&ShapeVertexFormat, &cut));
    EXPECT_FALSE(VertexFormatsEqual(&ShapeVertexFormat, nullptr));

    PrimitiveFillData a, b;
    a.Type = b.Type = 3;
    a.pFormat = &ShapeVertexFormat;
    b.pFormat = &padded;
    PrimitiveFill* fa = Manager->CreateFill(a);
    PrimitiveFill* fb = Manager->CreateFill(b);
    EXPECT_EQ(fa, fb);
    fa->Release();
    fb->Release();
}

TEST_F(PrimitiveFillTest, MergeTable)
{
    struct Case {
        uint32_t kind0, kind1, flags, type;
    } cases[] = {
        {3, 0, 0, 3}, {3, 0, 1, 4}, {6, 0, 1, 4}, {4, 0, 0, 5}, {4, 0, 1, 6}, {4, 3, 2, 7}, {4, 3, 3, 8},
        {4, 4, 2, 9}, {4, 4, 3, 10}, {2, 0, 0, 2}, {1, 0, 0, 1}, {4, 3, 0, 5}, {4, 2, 2, 0}, {2, 0, 1, 0},
    };
    for (const Case& c : cases) {
        const uint32_t k0 = c.kind0 == 6 ? 3 : c.kind0;
        EXPECT_EQ(PrimitiveFillManager::MergedFillType(k0, c.kind1, c.flags), c.type)
            << c.kind0 << "," << c.kind1 << "," << c.flags;
    }
    // Kind 6 with merge flags 1: type 4 carrying the fill data's colour.
    PrimitiveFill* f = Manager->CreateMergedFill(1, &ShapeVertexFormat, FillData::OfKind(6, 0x80123456),
                                                 FillData(), nullptr, nullptr, Hal->Textures, 0.0f);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetType(), 4u);
    EXPECT_EQ(f->GetData().Color, 0x80123456u);
    f->Release();
    EXPECT_EQ(Manager->CreateMergedFill(1, &ShapeVertexFormat, FillData::OfKind(2, 1), FillData(), nullptr, nullptr,
                                        Hal->Textures, 0.0f),
              nullptr);
    // A complex mesh drawn into a mask takes the mask fill whatever its merge flags.
    for (uint32_t flags : {0u, 1u, 2u, 3u}) {
        PrimitiveFill* m = Manager->CreateMergedFill(flags, &ShapeVertexFormat, FillData::OfKind(FillData::Kind_Mask),
                                                     FillData::OfKind(FillData::Kind_Mask), nullptr, nullptr,
                                                     Hal->Textures, 0.0f);
        ASSERT_NE(m, nullptr) << flags;
        EXPECT_EQ(m->GetType(), 1u) << flags;
        m->Release();
    }
}

TEST_F(PrimitiveFillTest, FillsFromProviderData)
{
    auto* image = new TexturedImage();
    auto* empty = new Image();
    struct Case {
        FillData data;
        uint32_t type, color;
        bool textured;
    } cases[] = {
        {FillData::OfKind(1), 1, 0, false},
        {FillData::OfKind(2, 0xFF102030), 2, 0xFF102030, false},
        {FillData::OfKind(3, 0xFF102030), 4, 0, false},
        {FillData::OfKind(6, 0xFF102030), 4, 0xFF102030, false},
        {FillData::ImageFill(image, 2), 6, 0, true},
        {FillData::ImageFill(empty, 2), 2, 0xFFFF0000, false}, // no texture: opaque red
    };
    for (const Case& c : cases) {
        PrimitiveFill* f = Manager->CreateFillFromData(c.data, nullptr, Hal->Textures, 0.0f);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetType(), c.type);
        EXPECT_EQ(f->GetData().Color, c.color);
        EXPECT_EQ(f->GetData().pTexture0 != nullptr, c.textured);
        EXPECT_EQ(f->GetFormat(), c.data.pFormat);
        f->Release();
    }
    FillData bad;
    bad.FillKind = 7;
    EXPECT_EQ(Manager->CreateFillFromData(bad, nullptr, Hal->Textures, 0.0f), nullptr);
    image->Release();
    empty->Release();
}

TEST_F(PrimitiveFillTest, OneGradientImagePerGradientAndRatio)
{
    // Black to white; the records are written as the loader writes them.
    auto makeGradient = [] {
        auto* d = new GradientData(GradientType_Linear, 2, false);
        d->Records[0].Ratio = 0;
        d->Records[0].SetARGB(0xFF000000);
        d->Records[1].Ratio = 255;
        d->Records[1].SetARGB(0xFFFFFFFF);
        return d;
    };
    auto* g = makeGradient();
    auto* same = makeGradient();
    GradientImage* a = Manager->GetGradientImage(g, 0.25f);
    GradientImage* b = Manager->GetGradientImage(same, 0.75f); // plain gradients ignore the ratio
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetWidth(), 256u);
    EXPECT_EQ(a->GetHeight(), 1u);

    auto* end = new GradientData(GradientType_Linear, 0, false);
    auto* morph = makeGradient();
    morph->SetMorphTarget(end);
    GradientImage* m1 = Manager->GetGradientImage(morph, 0.25f);
    GradientImage* m2 = Manager->GetGradientImage(morph, 0.25f);
    GradientImage* m3 = Manager->GetGradientImage(morph, 0.5f);
    EXPECT_NE(m1, a);
    EXPECT_EQ(m1, m2);
    EXPECT_NE(m1, m3);
    EXPECT_EQ(Manager->GetGradientImageCount(), 3u);

    // A gradient fill hands its image back and textures the fill with it.
    GradientImage* out = nullptr;
    PrimitiveFill* f = Manager->CreateFillFromData(FillData::Gradient(morph), &out, Hal->Textures, 0.5f);
    EXPECT_EQ(out, m3);
    EXPECT_EQ(f->GetType(), 6u);
    EXPECT_EQ(f->GetData().FillMode0, 3);
    EXPECT_NE(f->GetData().pTexture0, nullptr);
    f->Release();
    out->Release();
    for (GradientImage* i : {a, b, m1, m2, m3}) i->Release();
    EXPECT_EQ(Manager->GetGradientImageCount(), 0u);
    g->Release();
    same->Release();
    morph->Release();
    end->Release();
}

// A morph shape made later may link an end gradient into data the cache already holds: the image
// filed under the old hash must still leave the cache when it goes.
TEST_F(PrimitiveFillTest, GradientImageLeavesTheCacheAfterItsDataTurnsMorph)
{
    auto* g = new GradientData(GradientType_Radial, 2, false);
    g->Records[0].SetARGB(0xFF000000);
    g->Records[1].Ratio = 255;
    g->Records[1].SetARGB(0xFFFF0000);
    auto* end = new GradientData(GradientType_Radial, 2, false);
    GradientImage* plain = Manager->GetGradientImage(g, 0.3f);
    ASSERT_NE(plain, nullptr);
    g->SetMorphTarget(end);
    // The same data at the same ratio may find the plain image again or make its own.
    GradientImage* morph = Manager->GetGradientImage(g, 0.3f);
    ASSERT_NE(morph, nullptr);
    plain->Release();
    morph->Release();
    EXPECT_EQ(Manager->GetGradientImageCount(), 0u);
    g->Release();
    end->Release();
}
