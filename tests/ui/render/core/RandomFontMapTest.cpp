#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/render/core/FontMap.h"
#include "ui/render/core/Random.h"

using namespace Vantorium::Render;

TEST(RenderRandom, SeedFillsTheLagTableWithXorShifts)
{
    Random::State s{};
    Random::Seed(&s, 1);
    // x = 1: x ^= x << 13 -> 0x2001; x ^= x >> 17 -> 0x2001; x ^= x << 5 -> 0x42021.
    EXPECT_EQ(s.Q[0], 0x42021u);
    EXPECT_EQ(s.Carry, 362436u);
    EXPECT_EQ(s.I, 7u);
}

TEST(RenderRandom, FirstStepUsesQ0AndFollowsTheCarryRule)
{
    Random::State s{};
    Random::Seed(&s, 1);
    // t = 0x42021 x 716514398 + 362436 = 193 064 587 826 174: carry = t >> 32 = 44951,
    // x = low word + carry.
    const uint64_t t = uint64_t(0x42021u) * 716514398u + 362436u;
    const uint32_t carry = uint32_t(t >> 32);
    const uint32_t x = uint32_t(t) + carry;
    ASSERT_GE(x, carry) << "this seed does not wrap";
    const uint32_t first = Random::NextInt(&s);
    EXPECT_EQ(first, 0xFFFFFFFEu - x);
    EXPECT_EQ(s.I, 0u);
    EXPECT_EQ(s.Q[0], first);
    EXPECT_EQ(s.Carry, carry);
}

TEST(RenderRandom, EqualSeedsGiveEqualSequencesAndFloatsStayInRange)
{
    RandomGenerator a, b;
    a.Seed(1234);
    b.Seed(1234);
    for (int i = 0; i < 1000; ++i) {
        const float fa = a.NextFloat();
        EXPECT_EQ(fa, b.NextFloat());
        EXPECT_GE(fa, 0.0f);
        EXPECT_LE(fa, 1.0f);
    }
    // The value 0xFFFFFFxx (top 24 bits all ones) reads as exactly 1: x = 0 so Q = 0xFFFFFFFE.
    Random::State s{};
    Random::Seed(&s, 9);
    s.Q[0] = 0;
    s.Carry = 0;
    EXPECT_EQ(Random::NextFloat(&s), 1.0f);
}

using RenderFontMap = KernelTest;

TEST_F(RenderFontMap, LookupsIgnoreAsciiCase)
{
    FontMap map;
    FontMap::Mapping out;
    out.ScaleFactor = 7;
    EXPECT_FALSE(map.GetFontMapping(&out, "Arial"));
    EXPECT_EQ(out.ScaleFactor, 7) << "unchanged on a miss";

    ASSERT_TRUE(map.MapFont("MyFont", "DejaVu Sans", 1.5f, 3));
    ASSERT_TRUE(map.MapFont("_sans", "Liberation Sans"));
    EXPECT_TRUE(map.GetFontMapping(&out, "MYFONT"));
    EXPECT_STREQ(out.TargetName.ToCStr(), "DejaVu Sans");
    EXPECT_EQ(out.ScaleFactor, 1.5f);
    EXPECT_EQ(out.Flags, 3u);
    EXPECT_TRUE(map.GetFontMapping(&out, "_SANS"));
    EXPECT_STREQ(out.TargetName.ToCStr(), "Liberation Sans");
    EXPECT_FALSE(map.GetFontMapping(&out, "MyFon"));
    // Mapping the same name in another case replaces the entry.
    ASSERT_TRUE(map.MapFont("myfont", "Other"));
    EXPECT_TRUE(map.GetFontMapping(&out, "MyFont"));
    EXPECT_STREQ(out.TargetName.ToCStr(), "Other");
}
