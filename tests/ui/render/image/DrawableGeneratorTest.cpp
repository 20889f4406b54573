#include "tests/ui/render/image/DrawableFixture.h"

#include "ui/render/core/Random.h"
#include "ui/render/image/DICommand_PerlinNoise.h"
#include "ui/render/image/DICommand_PixelDissolve.h"

#include <cmath>
#include <map>

using namespace Vantorium;
using namespace Vantorium::Render;

TEST_F(DrawableTest, NoiseDrawsConsecutiveGeneratorValuesColumnByColumnWithinLowAndHigh)
{
    struct Case {
        uint32_t Low, High, Channels;
        bool Grey, Transparent;
    };
    const Case cases[] = {
        {0, 255, DIChannel_Red, false, true},
        {0, 255, 0xF, false, true},
        {0, 255, 0xF, false, false}, // alpha still drawn, written 255
        {100, 110, DIChannel_Green | DIChannel_Alpha, false, true},
        {0, 255, DIChannel_Alpha, true, true},
        {50, 40, DIChannel_Blue, false, true}, // a range upside down gives Low
    };
    for (const Case& c : cases) {
        DrawableImage* d = Make(2, 3, c.Transparent);
        d->SubmitNoise(1234, c.Low, c.High, c.Channels, c.Grey);
        RandomGenerator g;
        g.Seed(1234);
        auto value = [&] { return c.Low + uint32_t(g.NextFloat() * float(c.High > c.Low ? c.High - c.Low : 0)); };
        for (uint32_t x = 0; x < 2; ++x)
            for (uint32_t y = 0; y < 3; ++y) {
                uint32_t r = 0, gr = 0, b = 0, a = 255;
                if (c.Grey) {
                    r = gr = b = value();
                    if (c.Channels & 8) a = value();
                } else {
                    if (c.Channels & 1) r = value();
                    if (c.Channels & 2) gr = value();
                    if (c.Channels & 4) b = value();
                    if (c.Channels & 8) a = value();
                }
                if (!c.Transparent) a = 255;
                EXPECT_EQ(At(d, x, y), a << 24 | r << 16 | gr << 8 | b) << x << "," << y << " case " << c.Channels;
            }
        d->Release();
    }
    DrawableImage* none = Make(3, 3);
    none->SubmitNoise(7, 0, 255, 0, false);
    EXPECT_EQ(All(none), std::vector<uint32_t>(9, 0xFF000000u));
    none->Release();
}

TEST_F(DrawableTest, PerlinNoiseIsRepeatableAndPicksANoiseFunctionPerChannelFromTheSeed)
{
    auto perlin = [&](int32_t seed, uint32_t channels, bool grey, bool transparent, uint32_t octaves,
                      const std::vector<float>& offsets) {
        DrawableImage* d = Make(6, 5, transparent);
        d->SubmitPerlinNoise(7.5f, 3.0f, octaves, seed, false, false, channels, grey, offsets.data(),
                             uint32_t(offsets.size() / 2));
        std::vector<uint32_t> p = All(d);
        d->Release();
        return p;
    };
    const std::vector<float> none;
    const std::vector<uint32_t> all = perlin(0, 0xF, false, true, 3, none);
    EXPECT_EQ(all, perlin(0, 0xF, false, true, 3, none));
    // Seed 0: red uses set 0, green set 5, blue set 2, alpha set 7; a lone red channel of seeds
    // 1, 2 and 3 uses sets 5, 2 and 7.
    const std::vector<uint32_t> s1 = perlin(1, 1, false, true, 3, none), s2 = perlin(2, 1, false, true, 3, none),
                                s3 = perlin(3, 1, false, true, 3, none), s0 = perlin(0, 1, false, true, 3, none);
    bool varied = false;
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ((all[i] >> 16) & 0xFF, (s0[i] >> 16) & 0xFF);
        EXPECT_EQ((all[i] >> 8) & 0xFF, (s1[i] >> 16) & 0xFF);
        EXPECT_EQ(all[i] & 0xFF, (s2[i] >> 16) & 0xFF);
        EXPECT_EQ(all[i] >> 24, (s3[i] >> 16) & 0xFF);
        varied |= all[i] != all[0];
    }
    EXPECT_TRUE(varied);
    // Grey on a transparent image: red computed, copied to green and blue; alpha its own.
    const std::vector<uint32_t> grey = perlin(0, 0xF, true, true, 3, none);
    for (size_t i = 0; i < grey.size(); ++i) {
        EXPECT_EQ(grey[i] & 0x00FFFFFF, ((all[i] >> 16) & 0xFF) * 0x010101u);
        EXPECT_EQ(grey[i] >> 24, all[i] >> 24);
    }
    // Opaque images compute no alpha.
    for (uint32_t p : perlin(0, 0xF, false, false, 3, none)) EXPECT_EQ(p >> 24, 0xFFu);
    // No octaves: zero in every computed channel.
    EXPECT_EQ(perlin(0, 0xF, false, true, 0, none), std::vector<uint32_t>(30, 0));
    // Octaves past the offsets given get none.
    EXPECT_EQ(perlin(4, 0xF, false, true, 2, {5, 5}), perlin(4, 0xF, false, true, 2, {5, 5, 0, 0}));
    EXPECT_NE(perlin(4, 0xF, false, true, 2, {5, 5}), perlin(4, 0xF, false, true, 2, none));
    // Hostile sizes and octave counts end and write bytes.
    perlin(1, 0xF, false, true, 0xFFFFFFFF, none);
    perlin(1, 0xF, false, true, 3, {std::nanf(""), 1e30f});
    DrawableImage* z = Make(2, 2);
    z->SubmitPerlinNoise(0, -0.0f, 4, 9, true, true, 0xF, false, nullptr, 3);
    All(z);
    z->Release();
}

TEST_F(DrawableTest, PerlinNoiseKeepsAtMostSixteenOffsets)
{
    std::vector<float> offsets(80);
    for (size_t i = 0; i < offsets.size(); ++i) offsets[i] = float(i);
    DrawableImage* d = Make(1, 1);
    DICommand_PerlinNoise command(d, 1, 1, 1, 0, false, false, 1, false, offsets.data(), 40);
    EXPECT_EQ(command.OffsetCount, 16u);
    EXPECT_EQ(command.Offsets[15].x, 30.0f);
    EXPECT_EQ(command.Offsets[15].y, 31.0f);
    DICommand_PerlinNoise copy(command);
    EXPECT_EQ(copy.OffsetCount, 16u);
    EXPECT_EQ(copy.Offsets[15].y, 31.0f);
    d->Release();
}

TEST_F(DrawableTest, PixelDissolveReplacesEachPixelOnceAcrossCallsThatPassTheSeedOn)
{
    EXPECT_EQ(DICommand_PixelDissolve::Taps(100), 0xB8u);
    EXPECT_EQ(DICommand_PixelDissolve::Taps(1), 0x1u);
    EXPECT_NE(DICommand_PixelDissolve::Taps((uint64_t(1) << 23) + 1), 0u); // past the old table's end
    EXPECT_EQ(DICommand_PixelDissolve::Taps(uint64_t(1) << 40), 0u);

    DrawableImage* d = Make(10, 10);
    // Seed 1 over 100 pixels: 0xB8 is past the region, 0x5C gives index 91.
    uint32_t fill = 1;
    int32_t seed = d->SubmitPixelDissolve(d, {0, 0, 10, 10}, {0, 0}, 1, 1, &fill);
    EXPECT_EQ(seed, 0x5C);
    EXPECT_EQ(At(d, 1, 9), 1u);
    EXPECT_EQ(d->SubmitPixelDissolve(d, {0, 0, 10, 10}, {0, 0}, seed, 0, &fill), seed);
    for (const auto& [count, colour] : {std::pair{29u, 2u}, {30u, 3u}, {40u, 4u}}) {
        fill = colour;
        seed = d->SubmitPixelDissolve(d, {0, 0, 10, 10}, {0, 0}, seed, count, &fill);
    }
    std::map<uint32_t, int> histogram;
    for (uint32_t p : All(d)) ++histogram[p];
    EXPECT_EQ(histogram, (std::map<uint32_t, int>{{1, 1}, {2, 29}, {3, 30}, {4, 40}}));
    d->Release();
}

TEST_F(DrawableTest, PixelDissolveEndsForAnySeedOrCountAndCopiesFromASeparateSource)
{
    for (const int32_t seed : {0, -1, INT32_MIN, INT32_MAX, 0x171}) {
        DrawableImage* d = Make(10, 10);
        uint32_t fill = 0xFF;
        const int32_t next = d->SubmitPixelDissolve(d, {0, 0, 10, 10}, {0, 0}, seed, 100, &fill);
        EXPECT_EQ(All(d), std::vector<uint32_t>(100, 0xFFu)) << seed;
        EXPECT_GT(next, 0);
        EXPECT_LE(next, 100); // a state the region picks
        d->Release();
    }
    // A count far past the region replaces every pixel once and lands where the remainder does.
    DrawableImage* a = Make(10, 10);
    DrawableImage* b = Make(10, 10);
    uint32_t fill = 7;
    const int32_t huge = a->SubmitPixelDissolve(a, {0, 0, 10, 10}, {0, 0}, 5, 0xFFFFFFFF, &fill);
    // 0xFFFFFFFF picks are 100 and then (0xFFFFFFFF - 100) % 100 = 95 more.
    const int32_t same = b->SubmitPixelDissolve(b, {0, 0, 10, 10}, {0, 0}, 5, 195, &fill);
    EXPECT_EQ(huge, same);
    EXPECT_EQ(All(a), All(b));
    a->Release();
    b->Release();

    std::vector<uint32_t> pixels(16);
    for (uint32_t i = 0; i < 16; ++i) pixels[i] = 0x100 + i;
    DrawableImage* source = MakeWith(4, 4, pixels);
    DrawableImage* dest = Make(4, 4, true, 0xEE);
    const int32_t next = dest->SubmitPixelDissolve(source, {0, 0, 4, 4}, {1, 1}, 3, 9, nullptr);
    EXPECT_EQ(next, 3); // a full round of the region's 9 states comes back to the start
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(At(dest, x, y), x && y ? 0x100 + (y - 1) * 4 + (x - 1) : 0xEEu) << x << "," << y;
    // Nothing to do: no pixel and the seed back.
    EXPECT_EQ(dest->SubmitPixelDissolve(source, {0, 0, 4, 4}, {9, 9}, 3, 9, nullptr), 3);
    source->Release();
    dest->Release();
}
