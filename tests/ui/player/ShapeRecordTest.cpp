// The shape reader's use of the load arena: records copied into a block, embedded style arrays
// taken out, the spare end given back; a corrupted shape becomes the 2-byte empty shape.
#include "LoaderTestSupport.h"

#include "ui/player/ConstShapeWithStyles.h"
#include "ui/player/PageArena.h"
#include "ui/player/Stream.h"
#include "ui/render/image/GradientData.h"

#include <vector>

using namespace Vantorium;

namespace {

struct ArenaShape {
    SwfTest::Bytes Bytes;
    Wqo::TagInfo Tag;
    std::unique_ptr<Wqo::Stream> In;

    // Positions the stream at the shape's style arrays (after the id and bounds).
    explicit ArenaShape(const SwfTest::Bytes& tag, Log* log = nullptr) : Bytes(tag)
    {
        In = std::make_unique<Wqo::Stream>(Bytes.data(), Bytes.size(), String("s.swf"), log);
        In->OpenTag(&Tag);
        In->ReadU16();
        Render::RectF r;
        In->ReadRect(&r);
    }
};

} // namespace

TEST_F(LoaderTest, ShapeRecordsGiveTheirSpareEndBackToTheArena)
{
    ArenaShape s(SwfTest::RectangleShape(1, 22, 100, 100, 0xFF0000FF, true));
    Wqo::PageArena arena(8192);
    Ptr<Wqo::ConstShapeWithStyles> shape = Ptr<Wqo::ConstShapeWithStyles>::Adopt(new Wqo::ConstShapeWithStyles());
    ASSERT_TRUE(shape->ReadShape(*s.In, arena, 22));
    const uint32_t records = shape->GetRecordSize();
    // The block held everything after the first style arrays; the embedded arrays went.
    EXPECT_EQ(arena.GetFree(), 8192 - records);
    EXPECT_EQ(arena.Alloc(4), shape->GetRecords() + records);
    EXPECT_EQ(shape->FillStyleCount(), 2u);
}

TEST_F(LoaderTest, CorruptedShapeBecomesTheEmptyShape)
{
    struct Case {
        const char* Name;
        uint32_t Kind;
        SwfTest::Bytes Tag;
    };
    SwfTest::Bytes cut = SwfTest::RectangleShape(1, 22, 100, 100);
    // Drop the last bytes of the records (the end record goes) and fix the tag length.
    cut.resize(cut.size() - 3);
    const uint32_t length = uint32_t(cut.size() - 6);
    cut[2] = uint8_t(length);
    cut[3] = uint8_t(length >> 8);
    SwfTest::BitWriter newStyles;
    newStyles.U16(1);
    newStyles.Rect(0, 1, 0, 1);
    newStyles.U8(0); // no fills
    newStyles.U8(0); // no lines
    newStyles.U8(0x11);
    newStyles.UB(0, 1);
    newStyles.UB(0x10, 5); // new styles, which DefineShape (kind 2) may not hold
    newStyles.Align();
    for (int i = 0; i < 12; ++i) newStyles.U8(0);
    const Case cases[] = {{"records cut before their end", 22, cut},
                          {"new styles in DefineShape", 2, SwfTest::Tag(2, newStyles.Data)}};
    for (const Case& c : cases) {
        ArenaShape s(c.Tag, Log.Get());
        Wqo::PageArena arena(8192);
        Ptr<Wqo::ConstShapeWithStyles> shape = Ptr<Wqo::ConstShapeWithStyles>::Adopt(new Wqo::ConstShapeWithStyles());
        EXPECT_FALSE(shape->ReadShape(*s.In, arena, c.Kind)) << c.Name;
        EXPECT_TRUE(shape->IsEmpty()) << c.Name;
        EXPECT_EQ(shape->GetRecordSize(), 2u) << c.Name;
        EXPECT_EQ(shape->GetRecords()[0], 0) << c.Name;
        EXPECT_EQ(shape->GetRecords()[1], 0) << c.Name;
        EXPECT_EQ(arena.GetFree(), 8192 - 2) << c.Name << ": the block was shrunk to the empty shape";
        float p[2];
        uint32_t styles[3];
        Render::ShapeReadState state;
        EXPECT_EQ(shape->ReadPathHeader(&state, p, styles), Render::ShapeDataInterface::Header_End) << c.Name;
    }
    EXPECT_TRUE(Log->Has("Corrupted shape detected in file s.swf"));
}

TEST_F(LoaderTest, GradientFillsCarryTheirGradientAndMapTheShapeOntoIt)
{
    struct Case {
        const char* Name;
        uint32_t Kind;
        uint8_t Type;
        uint8_t Head; // spread and interpolation bits
        std::vector<std::pair<uint8_t, uint32_t>> Stops;
        int16_t Focal;
        Render::GradientType Expected;
        bool LinearRGB;
        float FocalRatio;
    };
    const Case cases[] = {
        {"linear, RGB stops", 22, 0x10, 0x00, {{0, 0xFFFF0000}, {255, 0xFF0000FF}}, 0, Render::GradientType_Linear, false, 0},
        {"radial, RGBA, linear light", 32, 0x12, 0x10, {{0, 0x80FF0000}, {128, 0x4000FF00}, {255, 0x000000FF}}, 0,
         Render::GradientType_Radial, true, 0},
        {"focal point at -0.5", 83, 0x13, 0x40, {{10, 0xFF112233}, {20, 0xFF445566}}, -128, Render::GradientType_Focal, false, -0.5f},
        {"fifteen stops, the most the head holds", 32, 0x10, 0x00,
         std::vector<std::pair<uint8_t, uint32_t>>(15, {7, 0xFF010203}), 0, Render::GradientType_Linear, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool rgba = c.Kind == 32 || c.Kind == 83;
        // The gradient square scaled by a half and centred at (1000, 500).
        const SwfTest::Bytes fill = SwfTest::GradientFill(c.Type, rgba, c.Stops, c.Head, 32768, 32768, 1000, 500, c.Focal);
        ArenaShape s(SwfTest::RectangleShape(1, uint16_t(c.Kind), 2000, 1000, 0, false, &fill));
        if (c.Kind == 83) {
            Render::RectF edges;
            s.In->ReadRect(&edges);
            s.In->ReadU8();
        }
        Wqo::PageArena arena(8192);
        auto shape = Ptr<Wqo::ConstShapeWithStyles>::Adopt(new Wqo::ConstShapeWithStyles());
        ASSERT_TRUE(shape->ReadShape(*s.In, arena, c.Kind));
        Render::FillStyle style;
        ASSERT_TRUE(shape->ReadFillStyle(1, &style));
        ASSERT_TRUE(style.pFill);
        const Render::GradientData* g = style.pFill->pGradient.Get();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->Type, c.Expected);
        EXPECT_EQ(g->LinearRGB != 0, c.LinearRGB);
        EXPECT_FLOAT_EQ(g->FocalRatio, c.FocalRatio);
        ASSERT_EQ(g->RecordCount, c.Stops.size());
        for (size_t k = 0; k < c.Stops.size(); ++k) {
            EXPECT_EQ(g->Records[k].Ratio, c.Stops[k].first) << k;
            EXPECT_EQ(g->Records[k].GetARGB(), rgba ? c.Stops[k].second : (c.Stops[k].second | 0xFF000000u)) << k;
        }
        EXPECT_EQ(style.Color, g->Records[0].GetARGB()) << "the first stop stands for the fill where a colour is needed";
        // The square's corners land on the gradient image's corners and its centre in the middle.
        const struct {
            float X, Y, U, V;
        } points[] = {{1000, 500, 0.5f, 0.5f}, {1000 - 8192, 500 - 8192, 0, 0}, {1000 + 8192, 500 + 8192, 1, 1}};
        for (const auto& p : points) {
            float u, v;
            style.pFill->FillMatrix.TransformPoint(p.X, p.Y, &u, &v);
            EXPECT_NEAR(u, p.U, 1e-5f) << p.X;
            EXPECT_NEAR(v, p.V, 1e-5f) << p.Y;
        }
    }

    // A gradient the tag cuts short: the stops read as zeros, nothing past the tag.
    SwfTest::Bytes fill = SwfTest::GradientFill(0x10, false, {{0, 0xFFFF0000}, {255, 0xFF0000FF}});
    SwfTest::BitWriter b;
    b.U16(1);
    b.Rect(0, 10, 0, 10);
    b.U8(1);
    b.Append(SwfTest::Bytes(fill.begin(), fill.end() - 4));
    ArenaShape cut(SwfTest::Tag(22, b.Data, true));
    Wqo::PageArena arena(8192);
    auto shape = Ptr<Wqo::ConstShapeWithStyles>::Adopt(new Wqo::ConstShapeWithStyles());
    EXPECT_FALSE(shape->ReadShape(*cut.In, arena, 22));
}
