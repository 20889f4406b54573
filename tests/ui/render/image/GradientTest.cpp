#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/render/image/GradientData.h"
#include "ui/render/image/GradientImage.h"
#include "ui/render/image/ImageData.h"
#include "ui/render/image/RowConverters.h"

#include <cmath>
#include <initializer_list>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

using RenderGradients = KernelTest;

namespace {

struct Stop {
    uint8_t Ratio;
    uint32_t Argb;
};

GradientData* MakeGradient(GradientType type, std::initializer_list<Stop> stops, bool linearRGB = false,
                           float focal = 0)
{
    auto* d = new GradientData(type, uint16_t(stops.size()), linearRGB);
    uint16_t i = 0;
    for (const Stop& s : stops) {
        d->Records[i].Ratio = s.Ratio;
        d->Records[i++].SetARGB(s.Argb);
    }
    d->FocalRatio = focal;
    return d;
}

std::vector<uint32_t> Table(const GradientData& d)
{
    std::vector<uint32_t> t(GradientData::TableSize);
    d.BuildColorTable(t.data());
    return t;
}

// Decodes an image into R8G8B8A8 memory and reads it back as ARGB words.
std::vector<uint32_t> Decode(GradientImage& image)
{
    const ImageSize size = image.GetDimensions();
    std::vector<uint8_t> bytes(size_t(size.Width) * size.Height * 4, 0xCD);
    ImageData data;
    data.Format = Image_R8G8B8A8;
    data.LevelCount = 1;
    data.Planes[0] = ImagePlane{size.Width, size.Height, uint64_t(size.Width) * 4, bytes.size(), bytes.data()};
    EXPECT_TRUE(image.DecodeInto(data, CopyBytes, nullptr));
    std::vector<uint32_t> out(size_t(size.Width) * size.Height);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = &bytes[i * 4];
        out[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return out;
}

} // namespace

TEST_F(RenderGradients, ColorTableFollowsTheStops)
{
    struct Case {
        const char* Name;
        std::initializer_list<Stop> Stops;
        bool Linear;
        std::initializer_list<std::pair<unsigned, uint32_t>> Entries;
    } cases[] = {
        {"black to white",
         {{0, 0xFF000000}, {255, 0xFFFFFFFF}},
         false,
         {{0, 0xFF010101}, {127, 0xFF808080}, {254, 0xFFFFFFFF}, {255, 0xFFFFFFFF}}},
        {"equal ratios jump",
         {{100, 0xFFFF0000}, {100, 0xFF0000FF}},
         false,
         {{0, 0xFFFF0000}, {99, 0xFFFF0000}, {100, 0xFF0000FF}, {255, 0xFF0000FF}}},
        // The entry at a stop already lies a step on; the one before the next stop is its colour.
        {"inner stops",
         {{50, 0x00FF0000}, {150, 0xFF0000FF}},
         false,
         {{49, 0x00FF0000}, {50, 0x02FD0002}, {149, 0xFF0000FF}, {200, 0xFF0000FF}}},
        // A stop whose ratio lies behind the ramp's end is passed over: no band of its colour.
        {"decreasing ratio is passed over",
         {{200, 0xFF00FF00}, {100, 0xFFFF0000}},
         false,
         {{0, 0xFF00FF00}, {199, 0xFF00FF00}, {200, 0xFF00FF00}, {255, 0xFF00FF00}}},
        {"out of order between two stops",
         {{0, 0xFF000000}, {200, 0xFF0000C8}, {100, 0xFFFF0000}, {255, 0xFF0000FF}},
         false,
         {{199, 0xFF0000C8}, {200, 0xFF0000C9}, {254, 0xFF0000FF}, {255, 0xFF0000FF}}},
        {"one stop", {{128, 0x80123456}}, false, {{0, 0x80123456}, {255, 0x80123456}}},
        {"no stops is opaque black", {}, false, {{0, 0xFF000000}, {255, 0xFF000000}}},
        // V = 65535 x 128 / 255 = 32896; (32896 / 65535)^(1 / 2.17) x 255 + 0.5 = 186.1. Alpha
        // stays linear: 0 + 65535 x 128 / (255 x 257) = 128.
        {"linear light", {{0, 0x00000000}, {255, 0xFFFFFFFF}}, true, {{127, 0x80BABABA}, {255, 0xFFFFFFFF}}},
    };
    for (const Case& c : cases) {
        GradientData* d = MakeGradient(GradientType_Linear, c.Stops, c.Linear);
        const std::vector<uint32_t> t = Table(*d);
        for (const auto& [index, argb] : c.Entries)
            EXPECT_EQ(t[index], argb) << c.Name << ", entry " << index << std::hex << ": " << t[index];
        d->Release();
    }
    // Out of order: every entry's red stays 0, as in the stops the ramp runs between.
    GradientData* d = MakeGradient(GradientType_Linear, {{0, 0xFF000000}, {200, 0xFF0000C8}, {100, 0xFFFF0000}, {255, 0xFF0000FF}});
    for (uint32_t argb : Table(*d)) EXPECT_EQ((argb >> 16) & 0xFF, 0u) << std::hex << argb;
    d->Release();
}

TEST_F(RenderGradients, ImageSideGrowsWithSteepness)
{
    struct Case {
        const char* Name;
        GradientType Type;
        std::initializer_list<Stop> Stops;
        bool Linear;
        float Focal;
        unsigned Size;
    } cases[] = {
        {"no stops", GradientType_Radial, {}, false, 0, 64},
        {"one stop", GradientType_Radial, {{0, 0xFFFFFFFF}}, false, 0, 64},
        {"equal colours", GradientType_Radial, {{0, 0xFF336699}, {255, 0xFF336699}}, false, 0, 64},
        {"slope 0.1", GradientType_Radial, {{0, 0xFF000000}, {255, 0xFF190000}}, false, 0, 32}, // i = 2
        {"slope 1", GradientType_Radial, {{0, 0xFF000000}, {255, 0xFFFFFFFF}}, false, 0, 64},   // i = 5
        {"slope 255", GradientType_Radial, {{0, 0xFF000000}, {1, 0xFFFFFFFF}}, false, 0, 256},
        {"steepest pair counts", GradientType_Radial, {{0, 0}, {200, 0x10000000}, {210, 0x30000000}}, false, 0, 128},
        {"equal ratios are skipped", GradientType_Radial, {{0, 0}, {0, 0xFFFFFFFF}, {255, 0xFFFFFFFF}}, false, 0, 64},
        {"linear light x 1.5", GradientType_Radial, {{0, 0xFF000000}, {255, 0xFF2D0000}}, true, 0, 64}, // i = 3
        // Two stops at one ratio make a hard ring, in linear light or not.
        {"hard ring", GradientType_Focal, {{0, 0xFF000000}, {128, 0xFF000000}, {128, 0xFFFFFFFF}, {255, 0xFFFFFFFF}}, true, 0, 256},
        {"hard ring, plain", GradientType_Focal, {{0, 0xFF000000}, {128, 0xFF000000}, {128, 0xFFFFFFFF}}, false, 0, 256},
        {"focal 0.5 unchanged", GradientType_Focal, {{0, 0xFF000000}, {255, 0xFFFFFFFF}}, false, 0.5f, 64},
        {"focal 0.9", GradientType_Focal, {{0, 0xFF000000}, {255, 0xFFFFFFFF}}, false, -0.9f, 256}, // i = 15
        {"focal 1.01", GradientType_Focal, {{0, 0xFF000000}, {255, 0xFFFFFFFF}}, false, 1.01f, 256},
        {"focal 2", GradientType_Focal, {{0, 0xFF000000}, {255, 0xFFFFFFFF}}, false, 2.0f, 32},
        {"focal NaN", GradientType_Focal, {{0, 0xFF000000}, {255, 0xFFFFFFFF}}, false, std::nanf(""), 64},
    };
    for (const Case& c : cases) {
        GradientData* d = MakeGradient(c.Type, c.Stops, c.Linear, c.Focal);
        EXPECT_EQ(d->ComputeImageSize(), c.Size) << c.Name;
        // Radial and focal gradients are read from their ramp at each point's ramp position.
        auto* image = new GradientImage(nullptr, d, 0);
        EXPECT_EQ(image->GetWidth(), 256u) << c.Name;
        EXPECT_EQ(image->GetHeight(), 1u) << c.Name;
        EXPECT_EQ(Decode(*image), Table(*d)) << c.Name;
        image->Release();
        d->Release();
    }
    GradientData* linear = MakeGradient(GradientType_Linear, {{0, 0xFF000000}, {1, 0xFFFFFFFF}});
    auto* strip = new GradientImage(nullptr, linear, 0);
    EXPECT_EQ(strip->GetWidth(), 256u);
    EXPECT_EQ(strip->GetHeight(), 1u);
    EXPECT_EQ(Decode(*strip), Table(*linear));
    strip->Release();
    linear->Release();
}

TEST_F(RenderGradients, ImageAnswersAsAnUnmappableGradient)
{
    auto* empty = new GradientImage(nullptr, nullptr, 0);
    EXPECT_EQ(empty->GetImageKind(), uint32_t(ImageKind_Gradient));
    EXPECT_EQ(empty->GetPixelFormat(), uint32_t(Image_R8G8B8A8));
    EXPECT_EQ(empty->GetLevelCount(), 1u);
    EXPECT_EQ(empty->GetUseFlags(), 0u);
    EXPECT_EQ(empty->GetDimensions().Width, 1u);
    EXPECT_EQ(Decode(*empty), std::vector<uint32_t>{0});
    ImageData mapped;
    EXPECT_FALSE(empty->MapPixels(mapped, 0, 1));
    EXPECT_FALSE(empty->UnmapPixels());
    EXPECT_EQ(empty->GetTexture(nullptr), nullptr);

    // A plane too small for the image is refused, not overrun.
    GradientData* d = MakeGradient(GradientType_Linear, {{0, 0xFF000000}, {255, 0xFFFFFFFF}});
    auto* image = new GradientImage(nullptr, d, 0);
    std::vector<uint8_t> bytes(255 * 4);
    ImageData small;
    small.Format = Image_R8G8B8A8;
    small.Planes[0] = ImagePlane{255, 1, 255 * 4, bytes.size(), bytes.data()};
    EXPECT_FALSE(image->DecodeInto(small, CopyBytes, nullptr));
    image->Release();
    d->Release();
    empty->Release();
}

// The focal point a ramp is read with: the data's for a focal gradient, kept off the rim (a focal
// point on it would leave points that no ray from it reaches), none for radial ones and NaN.
TEST_F(RenderGradients, FocalPointOfTheRamp)
{
    const struct {
        const char* Name;
        GradientType Type;
        float Focal, Used;
    } cases[] = {
        {"focal 0", GradientType_Focal, 0, 0},
        {"focal 0.5", GradientType_Focal, 0.5f, 0.5f},
        {"focal -0.75", GradientType_Focal, -0.75f, -0.75f},
        {"focal 1 stays inside", GradientType_Focal, 1.0f, GradientImage::kMaxFocalRatio},
        {"focal -2 stays inside", GradientType_Focal, -2.0f, -GradientImage::kMaxFocalRatio},
        {"focal NaN", GradientType_Focal, std::nanf(""), 0},
        {"radial", GradientType_Radial, 0.5f, 0},
    };
    for (const auto& c : cases) {
        GradientData* d = MakeGradient(c.Type, {{0, 0xFF000000}, {255, 0xFFFFFFFF}}, false, c.Focal);
        auto* image = new GradientImage(nullptr, d, 0);
        EXPECT_FLOAT_EQ(image->GetFocalRatio(), c.Used) << c.Name;
        image->Release();
        d->Release();
    }
}

TEST_F(RenderGradients, MorphBlendsStopsAndFocalPoint)
{
    GradientData* base = MakeGradient(GradientType_Focal, {{0, 0xFF000000}, {100, 0x80FF0000}, {255, 0xFFFFFFFF}}, true, -0.5f);
    GradientData* end = MakeGradient(GradientType_Radial, {{50, 0x00FFFFFF}, {200, 0xFF00FF00}, {255, 0x10203040}}, false, 0.5f);
    base->SetMorphTarget(end);
    struct Case {
        float T;
        uint8_t Ratio1;
        uint32_t Color1;
        float Focal;
    } cases[] = {
        {0.0f, 100, 0x80FF0000, -0.5f},
        {1.0f, 200, 0xFF00FF00, 0.5f},
        // Colours: (e - b) x t + b + 0.5 truncated; ratios truncated.
        {0.5f, 150, 0xC0808000, 0.0f},
        {0.25f, 125, 0xA0BF4000, -0.25f},
    };
    for (const Case& c : cases) {
        GradientData* m = base->CreateMorphBlend(c.T);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Type, GradientType_Focal);
        EXPECT_EQ(m->LinearRGB, 1);
        EXPECT_FALSE(m->IsMorph());
        ASSERT_EQ(m->RecordCount, 3u);
        EXPECT_EQ(m->Records[1].Ratio, c.Ratio1) << c.T;
        EXPECT_EQ(m->Records[1].GetARGB(), c.Color1) << c.T << std::hex << " " << m->Records[1].GetARGB();
        EXPECT_FLOAT_EQ(m->FocalRatio, c.Focal);
        m->Release();
        // The ramp of the morph's image is read with the blended focal point.
        auto* image = new GradientImage(nullptr, base, c.T);
        EXPECT_FLOAT_EQ(image->GetFocalRatio(), c.Focal) << c.T;
        image->Release();
    }
    GradientData* atZero = base->CreateMorphBlend(0);
    EXPECT_TRUE(atZero->Equals(*base));
    atZero->Release();

    // The image of a morph gradient is the image of its blend.
    GradientData* half = base->CreateMorphBlend(0.5f);
    auto* morphImage = new GradientImage(nullptr, base, 0.5f);
    auto* plainImage = new GradientImage(nullptr, half, 0);
    EXPECT_EQ(Decode(*morphImage), Decode(*plainImage));
    morphImage->Release();
    plainImage->Release();
    half->Release();
    base->Release();
    end->Release();
}

TEST_F(RenderGradients, MorphTargetWithFewerStopsIsNotOverrun)
{
    GradientData* base = MakeGradient(GradientType_Linear, {{0, 0xFF000000}, {128, 0xFF808080}, {255, 0xFFFFFFFF}});
    struct Case {
        const char* Name;
        std::initializer_list<Stop> Target;
        float T;
        uint32_t Last;
        uint8_t LastRatio;
    } cases[] = {
        {"one stop lends itself to the rest", {{10, 0x00FF0000}}, 1.0f, 0x00FF0000, 10},
        {"an empty target leaves the base", {}, 1.0f, 0xFFFFFFFF, 255},
        {"hostile ratios are clamped", {{0, 0xFF000000}}, 1e30f, 0xFF000000, 0},
        {"NaN reads as 0", {{0, 0xFF000000}}, std::nanf(""), 0x00000000, 0},
    };
    for (const Case& c : cases) {
        GradientData* target = MakeGradient(GradientType_Linear, c.Target);
        base->SetMorphTarget(target);
        GradientData* m = base->CreateMorphBlend(c.T);
        ASSERT_NE(m, nullptr) << c.Name;
        ASSERT_EQ(m->RecordCount, 3u);
        EXPECT_EQ(m->Records[2].GetARGB(), c.Last) << c.Name << std::hex << " " << m->Records[2].GetARGB();
        EXPECT_EQ(m->Records[2].Ratio, c.LastRatio) << c.Name;
        m->Release();
        auto* image = new GradientImage(nullptr, base, c.T);
        EXPECT_EQ(Decode(*image).size(), 256u) << c.Name;
        image->Release();
        target->Release();
    }
    base->Release();
}

TEST_F(RenderGradients, EqualityAndHashForTheCache)
{
    GradientData* a = MakeGradient(GradientType_Radial, {{0x10, 0x44112233}});
    GradientData* b = MakeGradient(GradientType_Radial, {{0x10, 0x44112233}});
    // Colour bytes 11 22 33 44 as a little-endian word: 0x44332211. 1 ^ 0x4433 ^ 0x10 ^ 0x44332211.
    EXPECT_EQ(a->GetHash(0.5f), 0x44336633u);
    EXPECT_TRUE(a->Equals(*b));

    GradientData* other = MakeGradient(GradientType_Linear, {});
    b->SetMorphTarget(other); // morph targets are not compared
    EXPECT_TRUE(a->Equals(*b));
    // With a target the ratio's bits join: 0.5f is 0x3F000000.
    EXPECT_EQ(b->GetHash(0.5f), 0x44336633u ^ 0x3F00u);
    EXPECT_EQ(b->GetHash(0.0f), 0x44336633u);

    struct Change {
        const char* Name;
        void (*Apply)(GradientData*);
    } changes[] = {
        {"linear light", [](GradientData* d) { d->LinearRGB = 1; }},
        {"type", [](GradientData* d) { d->Type = GradientType_Focal; }},
        {"focal ratio", [](GradientData* d) { d->FocalRatio = 0.25f; }},
        {"ratio", [](GradientData* d) { d->Records[0].Ratio = 0x11; }},
        {"alpha", [](GradientData* d) { d->Records[0].Color[3] = 0; }},
        {"record count", [](GradientData* d) { d->SetRecordCount(2, false); }},
    };
    for (const Change& c : changes) {
        GradientData* changed = MakeGradient(GradientType_Radial, {{0x10, 0x44112233}});
        c.Apply(changed);
        EXPECT_FALSE(a->Equals(*changed)) << c.Name;
        changed->Release();
    }
    a->FocalRatio = b->FocalRatio = std::nanf("");
    EXPECT_FALSE(a->Equals(*b)) << "NaN is never equal";
    a->Release();
    b->Release();
    other->Release();
}

TEST_F(RenderGradients, RecordCountKeepsTheFirstRecords)
{
    GradientData* d = MakeGradient(GradientType_Linear, {{1, 0x01010101}, {2, 0x02020202}});
    GradientRecord* before = d->Records;
    EXPECT_TRUE(d->SetRecordCount(2, true));
    EXPECT_EQ(d->Records, before) << "the same count changes nothing";
    for (const bool global : {true, false}) {
        ASSERT_TRUE(d->SetRecordCount(5, global));
        EXPECT_EQ(d->RecordCount, 5u);
        EXPECT_EQ(d->Records[1].GetARGB(), 0x02020202u);
        ASSERT_TRUE(d->SetRecordCount(1, global));
        EXPECT_EQ(d->Records[0].Ratio, 1);
        ASSERT_TRUE(d->SetRecordCount(2, global));
        d->Records[1].Ratio = 2;
        d->Records[1].SetARGB(0x02020202);
    }
    ASSERT_TRUE(d->SetRecordCount(0, false));
    EXPECT_EQ(d->Records, nullptr);
    EXPECT_EQ(Table(*d)[0], 0xFF000000u);
    d->Release();
}
