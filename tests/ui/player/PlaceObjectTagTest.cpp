// Display-list tags read into their fields, every kind, with their optional fields, and tags whose
// announced fields break off.
#include "LoaderTestSupport.h"

#include "ui/player/PlaceObjectTag.h"
#include "ui/player/Stream.h"
#include "ui/render/image/BlurFilterImpl.h"
#include "ui/render/image/GradientFilter.h"

#include <cmath>
#include <functional>

using namespace Vantorium;
using Wqo::PlaceObjectTag;

namespace {

struct PlaceCase {
    const char* Name;
    uint32_t Code;
    std::function<void(SwfTest::BitWriter&)> Write;
    bool Readable;
    std::function<void(const PlaceObjectTag&)> Check;
};

void CxformWithAlpha(SwfTest::BitWriter& w, int32_t mulRed, int32_t addAlpha)
{
    w.Align();
    w.UB(1, 1); // add terms
    w.UB(1, 1); // multiply terms
    w.UB(11, 4);
    for (int32_t v : {mulRed, 256, 256, 256}) w.SB(v, 11);
    for (int32_t v : {0, 0, 0, addAlpha}) w.SB(v, 11);
    w.Align();
}

const std::vector<PlaceCase>& PlaceCases()
{
    static const std::vector<PlaceCase> cases = {
        {"PlaceObject with a colour transform", 4,
         [](SwfTest::BitWriter& w) {
             w.U16(12);
             w.U16(3);
             w.Matrix(65536, 65536, 0, 0, 40, 60);
             w.UB(0, 1);
             w.UB(1, 1);
             w.UB(10, 4);
             for (int32_t v : {128, 256, 256}) w.SB(v, 10);
             w.Align();
         },
         true,
         [](const PlaceObjectTag& t) {
             EXPECT_EQ(t.CharacterId, 12u);
             EXPECT_EQ(t.Depth, 3u);
             EXPECT_EQ(t.Matrix.Tx(), 40);
             EXPECT_TRUE(t.Flags & PlaceObjectTag::Has_Cxform);
             EXPECT_FLOAT_EQ(t.ColorTransform.Mul[0], 0.5f);
         }},
        {"PlaceObject2 with every optional field", 26,
         [](SwfTest::BitWriter& w) {
             w.U8(0x7E);
             w.U16(9);
             w.U16(44);
             w.Matrix(131072, 65536, 0, 0, 0, 20);
             CxformWithAlpha(w, 512, 255);
             w.U16(1000);
             w.String("needle");
             w.U16(12);
         },
         true,
         [](const PlaceObjectTag& t) {
             EXPECT_EQ(t.Depth, 9u);
             EXPECT_EQ(t.CharacterId, 44u);
             EXPECT_FLOAT_EQ(t.Matrix.M[0][0], 2.0f);
             EXPECT_FLOAT_EQ(t.ColorTransform.Mul[0], 2.0f);
             EXPECT_FLOAT_EQ(t.ColorTransform.Add[3], 1.0f);
             EXPECT_EQ(t.Ratio, 1000u);
             EXPECT_STREQ(t.Name.ToCStr(), "needle");
             EXPECT_EQ(t.ClipDepth, 12u);
             EXPECT_FALSE(t.Flags & PlaceObjectTag::Has_Move);
         }},
        {"PlaceObject2 moving a depth without a character", 26,
         [](SwfTest::BitWriter& w) {
             w.U8(0x05);
             w.U16(2);
             w.Matrix(65536, 65536, 0, 0, 5, 5);
         },
         true,
         [](const PlaceObjectTag& t) {
             EXPECT_EQ(t.Flags, uint32_t(PlaceObjectTag::Has_Move | PlaceObjectTag::Has_Matrix));
             EXPECT_EQ(t.CharacterId, 0u);
         }},
        {"PlaceObject3 with a class, filters, blend, cache, visibility and background", 70,
         [](SwfTest::BitWriter& w) {
             w.U8(0x02);
             w.U8(0x6F); // background, visible, class name, cache, blend, filters
             w.U16(4);
             w.String("ui.Button");
             w.U16(77);
             w.U8(2); // two filters: blur, then a gradient glow of 2 colours
             w.U8(1);
             for (int i = 0; i < 9; ++i) w.U8(0);
             w.U8(4);
             w.U8(2);
             for (int i = 0; i < 2 * 5 + 19; ++i) w.U8(0);
             w.U8(3);
             w.U8(1);
             w.U8(0);
             w.Rgba(0x80112233);
         },
         true,
         [](const PlaceObjectTag& t) {
             EXPECT_STREQ(t.ClassName.ToCStr(), "ui.Button");
             EXPECT_EQ(t.CharacterId, 77u);
             EXPECT_EQ(t.BlendMode, 3);
             EXPECT_EQ(t.CacheAsBitmap, 1);
             EXPECT_EQ(t.Visible, 0);
             EXPECT_EQ(t.BackgroundColor, 0x80112233u);
             EXPECT_TRUE(t.Flags & PlaceObjectTag::Has_Filters);
             // The gradient glow keeps its kind and its two stops.
             ASSERT_TRUE(t.Filters);
             ASSERT_EQ(t.Filters->GetFilterCount(), 2u);
             EXPECT_EQ(t.Filters->GetFilter(0)->Kind, Render::FilterKind_Blur);
             ASSERT_EQ(t.Filters->GetFilter(1)->Kind, Render::FilterKind_GradientGlow);
             EXPECT_EQ(static_cast<const Render::GradientFilter*>(t.Filters->GetFilter(1))->GetStopCount(), 2u);
         }},
        {"PlaceObject3 with a drop shadow in the units scripts set", 70,
         [](SwfTest::BitWriter& w) {
             w.U8(0x00);
             w.U8(0x01);
             w.U16(1);
             w.U8(1);
             w.U8(0);             // drop shadow
             w.Rgba(0x80336699);
             w.U32(4 << 16);      // blur x, 4 pixels
             w.U32(6 << 16);      // blur y
             w.U32(51472);        // angle, 0.7854 radians
             w.U32(4 << 16);      // distance
             w.U16(384);          // strength 1.5
             w.U8(0xC0 | 3);      // inner, knockout, not composite: three passes
         },
         true,
         [](const PlaceObjectTag& t) {
             ASSERT_TRUE(t.Filters);
             ASSERT_EQ(t.Filters->GetFilterCount(), 1u);
             const auto* f = static_cast<const Render::BlurFilterImpl*>(t.Filters->GetFilter(0));
             EXPECT_EQ(f->Kind, Render::FilterKind_Shadow);
             EXPECT_FLOAT_EQ(f->Params.BlurX, 80);
             EXPECT_FLOAT_EQ(f->Params.BlurY, 120);
             EXPECT_NEAR(f->Angle, 0.7854, 1e-4);
             EXPECT_FLOAT_EQ(f->Distance, 80);
             EXPECT_NEAR(f->Params.OffsetX, 56.57, 0.01);
             EXPECT_NEAR(f->Params.OffsetY, 56.57, 0.01);
             EXPECT_FLOAT_EQ(f->Params.Strength, 1.5f);
             EXPECT_EQ(f->Params.Passes, 3u);
             EXPECT_EQ(f->Params.Color, 0x80336699u);
             EXPECT_EQ(f->Params.Mode, uint32_t(Render::FilterKind_Shadow) | 0x10 | 0x20 | 0x40);
         }},
        {"PlaceObject3 with a bevel: its shadow colour first, then its highlight", 70,
         [](SwfTest::BitWriter& w) {
             w.U8(0x00);
             w.U8(0x01);
             w.U16(1);
             w.U8(1);
             w.U8(3);
             w.Rgba(0xFF000000);
             w.Rgba(0xFFFFFFFF);
             for (int i = 0; i < 4; ++i) w.U32(2 << 16);
             w.U16(256);
             w.U8(0xA1);
         },
         true,
         [](const PlaceObjectTag& t) {
             ASSERT_TRUE(t.Filters);
             const auto* f = static_cast<const Render::BlurFilterImpl*>(t.Filters->GetFilter(0));
             EXPECT_EQ(f->Kind, Render::FilterKind_Bevel);
             EXPECT_EQ(f->Params.Color, 0xFFFFFFFFu) << "the highlight, as a script's bevel keeps it";
             EXPECT_EQ(f->Params.Color2, 0xFF000000u);
             EXPECT_EQ(f->Params.Mode & 0x20u, 0x20u) << "inner";
         }},
        {"PlaceObject3 with a full gradient bevel of 18 colours", 70,
         [](SwfTest::BitWriter& w) {
             w.U8(0x00);
             w.U8(0x01);
             w.U16(1);
             w.U8(1);
             w.U8(7);
             w.U8(18);
             for (uint32_t i = 0; i < 18; ++i) w.Rgba(0xFF000000u | i);
             for (uint32_t i = 0; i < 18; ++i) w.U8(i * 15);
             for (int i = 0; i < 4; ++i) w.U32(2 << 16);
             w.U16(256);
             w.U8(0x31); // composite source, on top, one pass
         },
         true,
         [](const PlaceObjectTag& t) {
             ASSERT_TRUE(t.Filters);
             ASSERT_EQ(t.Filters->GetFilter(0)->Kind, Render::FilterKind_GradientBevel);
             const auto* f = static_cast<const Render::GradientFilter*>(t.Filters->GetFilter(0));
             ASSERT_EQ(f->GetStopCount(), Render::GradientFilter::kMaxStops) << "the first 16 colours";
             EXPECT_EQ(f->GetStops()[15].GetARGB(), 0xFF00000Fu);
             EXPECT_EQ(f->GetStops()[15].Ratio, 225);
             EXPECT_EQ(f->Params.Mode & Render::BlurMode_Full, Render::BlurMode_Full) << "the full type";
             EXPECT_EQ(f->Params.Passes, 1u);
             EXPECT_NEAR(f->Params.OffsetX, 2 * 20 * std::cos(2.0f), 0.01);
         }},
        {"PlaceObject3 with an empty filter list", 70,
         [](SwfTest::BitWriter& w) {
             w.U8(0x01);
             w.U8(0x01);
             w.U16(1);
             w.U8(0);
         },
         true,
         [](const PlaceObjectTag& t) {
             EXPECT_TRUE(t.Flags & PlaceObjectTag::Has_Filters);
             EXPECT_FALSE(t.Filters) << "a move that takes the filters away";
         }},
        {"RemoveObject", 5,
         [](SwfTest::BitWriter& w) {
             w.U16(12);
             w.U16(3);
         },
         true,
         [](const PlaceObjectTag& t) {
             EXPECT_TRUE(t.Flags & PlaceObjectTag::Remove);
             EXPECT_EQ(t.CharacterId, 12u);
             EXPECT_EQ(t.Depth, 3u);
         }},
        {"RemoveObject2", 28, [](SwfTest::BitWriter& w) { w.U16(8); }, true,
         [](const PlaceObjectTag& t) { EXPECT_EQ(t.Depth, 8u); }},
        {"PlaceObject2 announcing a name it does not hold", 26,
         [](SwfTest::BitWriter& w) {
             w.U8(0x22);
             w.U16(1);
             w.U16(5);
         },
         false, nullptr},
        {"PlaceObject3 with an unknown filter", 70,
         [](SwfTest::BitWriter& w) {
             w.U8(0x00);
             w.U8(0x01);
             w.U16(1);
             w.U8(1);
             w.U8(9);
         },
         false, nullptr},
        {"PlaceObject3 with a filter running past the tag", 70,
         [](SwfTest::BitWriter& w) {
             w.U8(0x00);
             w.U8(0x01);
             w.U16(1);
             w.U8(1);
             w.U8(6);
             w.U8(0);
         },
         false, nullptr},
        {"PlaceObject3 with a gradient bevel whose colours run past the tag", 70,
         [](SwfTest::BitWriter& w) {
             w.U8(0x00);
             w.U8(0x01);
             w.U16(1);
             w.U8(1);
             w.U8(7);
             w.U8(200);
             for (int i = 0; i < 40; ++i) w.U8(0xFF);
         },
         false, nullptr},
        {"PlaceObject3 with a convolution whose matrix runs past the tag", 70,
         [](SwfTest::BitWriter& w) {
             w.U8(0x00);
             w.U8(0x01);
             w.U16(1);
             w.U8(1);
             w.U8(5);
             w.U8(255);
             w.U8(255);
             for (int i = 0; i < 40; ++i) w.U8(0);
         },
         false, nullptr},
        {"RemoveObject cut short", 5, [](SwfTest::BitWriter& w) { w.U16(12); }, false, nullptr},
        {"not a display-list tag", 2, [](SwfTest::BitWriter& w) { w.U16(12); }, false, nullptr},
    };
    return cases;
}

class PlaceObjectReads : public LoaderTest, public ::testing::WithParamInterface<int> {};

} // namespace

TEST_P(PlaceObjectReads, ReadsTheTagsFields)
{
    const PlaceCase& c = PlaceCases()[size_t(GetParam())];
    SCOPED_TRACE(c.Name);
    SwfTest::BitWriter w;
    c.Write(w);
    const SwfTest::Bytes bytes = SwfTest::Concat({SwfTest::Tag(c.Code, w.Data), SwfTest::Bytes(8, 0xFF)});
    Wqo::Stream in(bytes.data(), bytes.size(), String("t.swf"));
    Wqo::TagInfo tag;
    ASSERT_TRUE(in.OpenTag(&tag));
    // The frame's way in: by the data's place, as recorded while loading.
    in.CloseTag();
    ASSERT_TRUE(in.EnterTag(tag.DataOffset, tag.DataLength));
    PlaceObjectTag t;
    EXPECT_EQ(t.Read(in, c.Code), c.Readable);
    if (c.Readable) {
        c.Check(t);
        EXPECT_EQ(in.Tell(), tag.DataOffset + tag.DataLength) << "every byte of the tag was read";
    }
    EXPECT_FALSE(in.EnterTag(bytes.size() - 2, 5)) << "a place past the data";
}

INSTANTIATE_TEST_SUITE_P(Table, PlaceObjectReads, ::testing::Range(0, int(PlaceCases().size())));
