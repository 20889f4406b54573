// Font tags read through the loader: outlines, codes, layout and kerning, the information tags,
// broken tables, and compacted fonts with their outlines.
#include "FontTagWriter.h"
#include "LoaderTestSupport.h"

#include "ui/player/FontCharRanges.h"
#include "ui/player/FontData.h"
#include "ui/player/FontDataCompactedWqo.h"
#include "ui/player/FontResource.h"
#include "ui/render/text/GlyphShape.h"

#include <cmath>
#include <string>

using namespace SwfTest;
using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

class FontTagTest : public LoaderTest {
protected:
    // Loads a movie of the tags given and keeps it; the font of an id, or null.
    Render::Font* LoadFont(const Bytes& tags, uint16_t id)
    {
        // Each movie under its own name: the library shares movies by name.
        Def = Load("fonts" + std::to_string(++Loads) + ".swf", Movie(Concat({tags, ShowFrame(), End()})));
        if (!Def) return nullptr;
        Res = Ptr<Resource>::Adopt(Def->GetResource(id));
        if (!Res || !Resource::IsFontType(Res->GetResourceTypeCode())) return nullptr;
        return static_cast<FontResource*>(Res.Get())->GetFont();
    }
    int CountErrors(const std::string& part) const
    {
        int n = 0;
        for (const auto& m : Log->Messages) n += m.second.find(part) != std::string::npos;
        return n;
    }

    void TearDown() override
    {
        Res = nullptr;
        Def = nullptr;
        LoaderTest::TearDown();
    }

    DefPtr Def;
    Ptr<Resource> Res;
    int Loads = 0;
};

std::vector<FontGlyph> ThreeGlyphs()
{
    return {{'A', GlyphOutlineBox(10, -700, 500, 700), 600}, {'B', GlyphOutlineBox(0, -500, 400, 500), 0xFFFF},
            {0x263A, GlyphOutlineBox(0, 0, 0, 0), 300}};
}

TEST_F(FontTagTest, DefineFont2And3ReadCodesLayoutAndKerningInTheEm)
{
    struct Case {
        uint32_t Code;
        float H; // layout units per em unit
        bool WideOffsets;
    };
    for (const Case c : {Case{48, 1.0f, false}, Case{48, 1.0f, true}, Case{75, 0.05f, false}}) {
        SCOPED_TRACE(c.Code);
        const int32_t u = c.Code == 75 ? 20 : 1; // outline units per em unit
        std::vector<FontGlyph> glyphs = {{'A', GlyphOutlineBox(10 * u, -700 * u, 500 * u, 700 * u), 600},
                                         {'B', GlyphOutlineBox(0, -500 * u, 400 * u, 500 * u), 0xFFFF}};
        Font2Options o;
        o.Code = c.Code;
        o.WideOffsets = c.WideOffsets;
        o.Bold = true;
        o.Ascent = c.Code == 75 ? 20480 : 800;
        Render::Font* f = LoadFont(DefineFont2(7, "Sans", glyphs, {{'A', 'B', -40}, {'B', 'A', 20}}, o), 7);
        ASSERT_NE(f, nullptr) << Log->All();
        EXPECT_STREQ(f->GetName(), "Sans");
        EXPECT_EQ(f->Flags & (FF_Bold | FF_Italic | FF_HasLayout | FF_WideCodes | FF_NotResolved),
                  uint32_t(FF_Bold | FF_HasLayout | FF_WideCodes));
        EXPECT_FLOAT_EQ(f->Ascent, c.Code == 75 ? 1024.0f : 800.0f);
        EXPECT_FLOAT_EQ(f->Descent, 200.0f * c.H);
        ASSERT_EQ(f->GetGlyphIndex('A'), 0);
        EXPECT_EQ(f->GetGlyphIndex('B'), 1);
        EXPECT_EQ(f->GetGlyphIndex('C'), -1);
        EXPECT_EQ(f->GetCharValue(1), 'B');
        EXPECT_EQ(f->GetCharValue(5), -1);
        EXPECT_FLOAT_EQ(f->GetAdvance(0), 600.0f * c.H);
        // Advances are unsigned.
        EXPECT_FLOAT_EQ(f->GetAdvance(1), 65535.0f * c.H);
        EXPECT_FLOAT_EQ(f->GetAdvance(9), 0.0f);
        EXPECT_FLOAT_EQ(f->GetKerningAdjustment('A', 'B'), -40.0f * c.H);
        EXPECT_FLOAT_EQ(f->GetKerningAdjustment('B', 'A'), 20.0f * c.H);
        EXPECT_FLOAT_EQ(f->GetKerningAdjustment('A', 'A'), 0.0f);
        // Bounds come from the outlines, in the em whatever the tag's units.
        Render::GlyphBox box;
        f->GetGlyphBounds(0, &box);
        EXPECT_NEAR(box.X1, 10.0f, 0.05f);
        EXPECT_NEAR(box.Y1, -700.0f, 0.05f);
        EXPECT_NEAR(box.X2, 510.0f, 0.05f);
        EXPECT_NEAR(box.Y2, 0.0f, 0.05f);
        EXPECT_NEAR(f->GetGlyphWidth(0), 500.0f, 0.05f);
        EXPECT_NEAR(f->GetGlyphHeight(0), 700.0f, 0.05f);
        EXPECT_FLOAT_EQ(f->GetGlyphHeight(9), 0.0f);
        ASSERT_EQ(f->GetGlyphShapeCount(), 2u);
        ASSERT_NE(f->GetGlyphShape(0), nullptr);
        EXPECT_FALSE(f->GetGlyphShape(0)->IsEmpty());
        // The glyph's path keeps its one fill on one side, so it is drawn as filled.
        Render::ShapeReadState state(f->GetGlyphShape(0)->FirstPathPosition());
        float start[2];
        uint32_t styles[3];
        ASSERT_NE(f->GetGlyphShape(0)->ReadPathHeader(&state, start, styles), Render::ShapeDataInterface::Header_End);
        EXPECT_NE(styles[0], styles[1]);
        EXPECT_EQ(f->GetGlyphShape(2), nullptr);
        EXPECT_EQ(std::string(f->GetCharRanges().ToCStr()), std::string("0x41-0x42"));
    }
}

TEST_F(FontTagTest, FontsWithoutLayoutMeasureTheNominalBox)
{
    Font2Options o;
    o.Layout = false;
    o.WideCodes = false;
    o.Italic = true;
    o.Ansi = true;
    Render::Font* f = LoadFont(DefineFont2(3, "Mono", ThreeGlyphs(), {}, o), 3);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Flags & (FF_HasLayout | FF_Italic | FF_CodePageMask | FF_WideCodes),
              uint32_t(FF_Italic | FF_CodePage_Ansi));
    // Narrow codes keep the low byte of 0x263A.
    EXPECT_EQ(f->GetGlyphIndex(0x3A), 2);
    for (unsigned i : {0u, 1u, 7u, 0xFFFFu}) {
        EXPECT_FLOAT_EQ(f->GetAdvance(i), 512.0f);
        EXPECT_FLOAT_EQ(f->GetGlyphHeight(i), 1024.0f);
    }
    Render::GlyphBox box;
    f->GetGlyphBounds(0xFFFF, &box);
    EXPECT_FLOAT_EQ(box.X2, 512.0f);
    EXPECT_FLOAT_EQ(box.Y2, 1024.0f);
}

TEST_F(FontTagTest, AFontWithoutGlyphsIsANameToResolve)
{
    Font2Options o;
    o.Layout = false;
    Render::Font* f = LoadFont(DefineFont2(4, "Device Serif", {}, {}, o), 4);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->HasGlyphs());
    EXPECT_EQ(f->GetGlyphShapeCount(), 0u);
    EXPECT_TRUE(f->Flags & FF_NotResolved);
    EXPECT_TRUE(f->GetCharRanges().IsEmpty());
}

TEST_F(FontTagTest, KerningPastTheTagKeepsTheRecordsInsideIt)
{
    Font2Options o;
    o.DeclaredKerning = 40;
    Render::Font* f = LoadFont(DefineFont2(5, "K", ThreeGlyphs(), {{'A', 'B', 7}, {'B', 'A', 9}}, o), 5);
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(f->GetKerningAdjustment('A', 'B'), 7.0f);
    EXPECT_FLOAT_EQ(f->GetKerningAdjustment('B', 'A'), 9.0f);
    EXPECT_EQ(CountErrors("kerning table of the font 'K' is longer than tagLength"), 1) << Log->All();
}

TEST_F(FontTagTest, AZeroFirstOffsetKeepsCodesAndLayoutWithoutOutlines)
{
    Font2Options o;
    o.ZeroFirstOffset = true;
    Bytes tag = DefineFont2(6, "Z", ThreeGlyphs(), {}, o);
    Render::Font* f = LoadFont(tag, 6);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Flags & FF_GlyphShapesIncomplete);
    // The value after the zero offset is taken as the code table's offset; here it points into
    // the outlines, so the codes read there are whatever lies there, within the tag.
    EXPECT_EQ(f->GetGlyphShapeCount(), 3u);
    EXPECT_EQ(f->GetGlyphShape(0), nullptr);
}

TEST_F(FontTagTest, BrokenTablesStayInsideTheTag)
{
    // Hand-made DefineFont2 bodies: (flags, glyph count, then the bytes that follow).
    struct Case {
        const char* Name;
        Bytes Body;
    };
    const Case cases[] = {
        // 1000 glyphs declared, two bytes of offsets present.
        {"count", {0x84, 0, 1, 'X', 0xE8, 0x03, 0x04, 0x00}},
        // An outline offset far past the tag.
        {"offset", {0x04, 0, 1, 'Y', 1, 0, 0xF0, 0x7F, 0x06, 0x00, 0x10, 0x00}},
        // Offsets that go backwards.
        {"backwards", {0x04, 0, 1, 'W', 2, 0, 0x08, 0x00, 0x06, 0x00, 0x0A, 0x00, 0x10, 0x00, 0x00, 0x00}},
        // Wide codes whose table runs past the tag.
        {"codes", {0x04, 0, 1, 'V', 1, 0, 0x00, 0x00, 0x04, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Log->Messages.clear();
        BitWriter b;
        b.U16(9);
        b.Append(c.Body);
        Render::Font* f = LoadFont(Tag(48, b.Data, true), 9);
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->HasGlyphs());
        EXPECT_LE(f->GetGlyphShapeCount(), 2u);
    }
}

TEST_F(FontTagTest, DefineFontGetsNameAndCodesFromItsInformationTag)
{
    struct Case {
        uint32_t Code;
        bool Wide;
    };
    for (const Case c : {Case{13, false}, Case{13, true}, Case{62, false}, Case{62, true}}) {
        SCOPED_TRACE(testing::Message() << c.Code << (c.Wide ? " wide" : " narrow"));
        const Bytes tags = Concat({DefineFont1(2, {GlyphOutlineBox(0, -600, 300, 600), GlyphOutlineBox(0, -600, 200, 600)}),
                                   DefineFontInfo(c.Code, 2, "Info", {c.Wide ? uint16_t(0x410) : uint16_t('a'), 'b'},
                                                  c.Wide, true)});
        Render::Font* f = LoadFont(tags, 2);
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->GetName(), "Info");
        EXPECT_TRUE(f->Flags & FF_Bold);
        EXPECT_EQ(bool(f->Flags & FF_WideCodes), c.Wide);
        EXPECT_EQ(f->GetGlyphIndex(c.Wide ? 0x410 : 'a'), 0);
        EXPECT_EQ(f->GetGlyphIndex('b'), 1);
        EXPECT_EQ(f->GetGlyphShapeCount(), 2u);
        EXPECT_FALSE(f->Flags & FF_NotResolved);
        // DefineFont has no layout: the nominal advance.
        EXPECT_FLOAT_EQ(f->GetAdvance(0), 512.0f);
    }
}

TEST_F(FontTagTest, InformationForAnUnknownFontIsReported)
{
    LoadFont(DefineFontInfo(13, 44, "Lost", {'a'}, false), 44);
    EXPECT_TRUE(Log->Has("Wqo_DefineFontInfoLoader - can't find FontResource w/ id 44"));
}

TEST_F(FontTagTest, DefineFontWithAZeroOffsetHasNoOutlines)
{
    BitWriter b;
    b.U16(8);
    b.U16(4); // two glyphs
    b.U16(0); // the second offset is 0
    b.Append(GlyphOutlineBox(0, 0, 10, 10));
    Render::Font* f = LoadFont(Tag(10, b.Data, true), 8);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Flags & FF_GlyphShapesIncomplete);
    EXPECT_EQ(f->GetGlyphShapeCount(), 2u);
    EXPECT_EQ(f->GetGlyphShape(0), nullptr);
}

// Compacted fonts.

Bytes BoxOutline(int32_t x, int32_t y, int32_t w, int32_t h)
{
    Bytes o;
    CompactedWriter::SI15(&o, x);
    CompactedWriter::SI15(&o, y);
    CompactedWriter::SI15(&o, x + w);
    CompactedWriter::SI15(&o, y + h);
    CompactedWriter::UI15(&o, 1);
    CompactedWriter::SI15(&o, x);
    CompactedWriter::SI15(&o, y);
    CompactedWriter::UI30(&o, 3 << 1);
    CompactedWriter::Edge(&o, 0, {w}, 12);
    CompactedWriter::Edge(&o, 2, {h}, 12);
    CompactedWriter::Edge(&o, 8, {-2, 2, -3, 1}, 5); // a curve back towards the start
    return o;
}

struct Path {
    float X, Y;
    std::vector<std::vector<float>> Edges; // each: end x, end y (and control first for curves)
};

std::vector<Path> ReadPaths(const Render::GlyphShape& shape)
{
    std::vector<Path> out;
    Render::ShapeReadState st(shape.FirstPathPosition());
    float p[6];
    uint32_t styles[3];
    while (shape.ReadPathHeader(&st, p, styles) != Render::ShapeDataInterface::Header_End) {
        Path path{p[0], p[1], {}};
        int kind;
        while ((kind = shape.ReadPathEdge(&st, p)) != Render::ShapeDataInterface::Edge_End) {
            if (kind == Render::ShapeDataInterface::Edge_Line) path.Edges.push_back({p[0], p[1]});
            else path.Edges.push_back({p[0], p[1], p[2], p[3]});
        }
        out.push_back(path);
    }
    return out;
}

TEST_F(FontTagTest, CompactedFontsScaleByTheirNominalSize)
{
    for (uint16_t nominal : {uint16_t(1024), uint16_t(256)}) {
        SCOPED_TRACE(nominal);
        const float s = 1024.0f / nominal;
        CompactedWriter w;
        w.Nominal = nominal;
        w.Glyphs = {{'A', 300, BoxOutline(10, -200, 100, 200)}, {'C', 250, {}}, {'D', 120, BoxOutline(0, 0, 0, 0)}};
        w.Glyphs[1].Outline = {0, 0, 0, 0, 0}; // empty bounds, no contours
        w.Kerning = {{'A', 'C', -12}, {'C', 'A', 4}, {'C', 'D', 8}};
        Render::Font* f = LoadFont(w.Tag1005(12), 12);
        ASSERT_NE(f, nullptr) << Log->All();
        EXPECT_STREQ(f->GetName(), "Compact");
        EXPECT_EQ(f->Flags, 0x2u);
        EXPECT_FLOAT_EQ(f->Ascent, 900 * s);
        EXPECT_FLOAT_EQ(f->Leading, 20 * s);
        EXPECT_EQ(f->GetGlyphIndex('A'), 0);
        EXPECT_EQ(f->GetGlyphIndex('D'), 2);
        EXPECT_EQ(f->GetGlyphIndex('B'), -1);
        EXPECT_EQ(f->GetCharValue(1), 'C');
        EXPECT_EQ(f->GetCharValue(3), -1);
        EXPECT_FLOAT_EQ(f->GetAdvance(0), 300 * s);
        EXPECT_FLOAT_EQ(f->GetAdvance(0xFFFF), 512.0f);
        EXPECT_FLOAT_EQ(f->GetKerningAdjustment('A', 'C'), -12 * s);
        EXPECT_FLOAT_EQ(f->GetKerningAdjustment('C', 'D'), 8 * s);
        EXPECT_FLOAT_EQ(f->GetKerningAdjustment('D', 'C'), 0.0f);
        EXPECT_FLOAT_EQ(f->GetGlyphWidth(0), 100 * s);
        EXPECT_FLOAT_EQ(f->GetGlyphHeight(0), 200 * s);
        // Empty bounds measure the advance and no height.
        EXPECT_FLOAT_EQ(f->GetGlyphWidth(1), 250 * s);
        EXPECT_FLOAT_EQ(f->GetGlyphHeight(1), 0.0f);
        Render::GlyphBox box;
        f->GetGlyphBounds(0, &box);
        EXPECT_FLOAT_EQ(box.X1, 10 * s);
        EXPECT_FLOAT_EQ(box.Y1, -200 * s);
        f->GetGlyphBounds(7, &box);
        EXPECT_FLOAT_EQ(box.X2, 512 * s);
        EXPECT_FLOAT_EQ(box.Y2, 1024 * s);
        EXPECT_EQ(std::string(f->GetCharRanges().ToCStr()), std::string("0x41, 0x43-0x44"));

        Render::GlyphShape shape;
        ASSERT_TRUE(f->BuildGlyphShape(0, 0, &shape));
        const std::vector<Path> paths = ReadPaths(shape);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_FLOAT_EQ(paths[0].X, 10 * s);
        EXPECT_FLOAT_EQ(paths[0].Y, -200 * s);
        // Two lines, the curve, and the line that closes the contour.
        ASSERT_EQ(paths[0].Edges.size(), 4u);
        EXPECT_EQ(paths[0].Edges[0], (std::vector<float>{110 * s, -200 * s}));
        EXPECT_EQ(paths[0].Edges[1], (std::vector<float>{110 * s, 0}));
        EXPECT_EQ(paths[0].Edges[2], (std::vector<float>{108 * s, 2 * s, 105 * s, 3 * s}));
        EXPECT_EQ(paths[0].Edges[3], (std::vector<float>{10 * s, -200 * s}));
        // No contours: no outline, and the shape is left empty.
        EXPECT_FALSE(f->BuildGlyphShape(1, 0, &shape));
        EXPECT_TRUE(shape.IsEmpty());
        EXPECT_FALSE(f->BuildGlyphShape(3, 0, &shape));
    }
}

TEST_F(FontTagTest, SharedContoursDecodeAtTheirOwnStart)
{
    CompactedWriter w;
    // Glyph 0 holds a triangle; glyph 1 draws the same edges from another start.
    Bytes first;
    for (int32_t v : {0, 0, 40, 40}) CompactedWriter::SI15(&first, v);
    CompactedWriter::UI15(&first, 1);
    CompactedWriter::SI15(&first, 0);
    CompactedWriter::SI15(&first, 0);
    const uint32_t edgesAt = w.DataStart() + uint32_t(first.size());
    CompactedWriter::UI30(&first, 2 << 1);
    CompactedWriter::Edge(&first, 4, {20, 10}, 6);
    CompactedWriter::Edge(&first, 5, {20, 30}, 10);
    Bytes second;
    for (int32_t v : {0, 0, 40, 40}) CompactedWriter::SI15(&second, v);
    CompactedWriter::UI15(&second, 2);
    CompactedWriter::SI15(&second, 100);
    CompactedWriter::SI15(&second, 50);
    CompactedWriter::UI30(&second, edgesAt << 1 | 1);
    // A second contour after the shared reference, referring to itself: its count is taken as
    // it stands and nothing is followed further.
    const uint32_t selfAt = edgesAt + uint32_t(first.size()) - (edgesAt - w.DataStart()) + uint32_t(second.size());
    CompactedWriter::SI15(&second, 0);
    CompactedWriter::SI15(&second, 0);
    CompactedWriter::UI30(&second, selfAt << 1 | 1);
    w.Glyphs = {{'a', 40, first}, {'b', 40, second}};
    Render::Font* f = LoadFont(w.Tag1005(1), 1);
    ASSERT_NE(f, nullptr);
    Render::GlyphShape a, b;
    ASSERT_TRUE(f->BuildGlyphShape(0, 0, &a));
    const std::vector<Path> pa = ReadPaths(a);
    ASSERT_EQ(pa.size(), 1u);
    ASSERT_EQ(pa[0].Edges.size(), 3u);
    EXPECT_EQ(pa[0].Edges[1], (std::vector<float>{40, 40}));
    // Whatever the self reference decodes to, it ends and stays inside the block.
    if (f->BuildGlyphShape(1, 0, &b)) {
        const std::vector<Path> pb = ReadPaths(b);
        ASSERT_GE(pb.size(), 1u);
        EXPECT_EQ(pb[0].X, 100);
        ASSERT_EQ(pb[0].Edges.size(), 3u);
        EXPECT_EQ(pb[0].Edges[0], (std::vector<float>{120, 60}));
        EXPECT_EQ(pb[0].Edges[1], (std::vector<float>{140, 90}));
    } else {
        EXPECT_TRUE(b.IsEmpty());
    }
}

TEST_F(FontTagTest, CompactedBlocksThatLieAreRefused)
{
    CompactedWriter w;
    w.Glyphs = {{'A', 300, BoxOutline(0, 0, 100, 100)}};
    const Bytes good = w.Block();
    struct Case {
        const char* Name;
        Bytes Block;
        bool Glyphs;
    };
    Bytes bigCount = good, bigData = good, badOutline = good, shortBlock(good.begin(), good.begin() + 12);
    bigCount[w.DataStart() - 8] = 0xFF;  // glyph count
    bigData[w.DataStart() - 1] = 0x7F;   // glyph data size
    const size_t table = good.size() - 1 - 8;
    badOutline[table + 7] = 0x70;        // outline offset far past the block
    const Case cases[] = {{"short", shortBlock, false}, {"count", bigCount, false}, {"data", bigData, false},
                          {"outline", badOutline, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        BitWriter b;
        b.U16(3);
        b.Append(c.Block);
        Render::Font* f = LoadFont(Tag(1005, b.Data, true), 3);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->HasGlyphs(), c.Glyphs);
        Render::GlyphShape shape;
        EXPECT_FALSE(f->BuildGlyphShape(0, 0, &shape));
        EXPECT_TRUE(shape.IsEmpty());
        Render::GlyphBox box;
        f->GetGlyphBounds(0, &box);
        EXPECT_FLOAT_EQ(f->GetGlyphHeight(0), 0.0f);
    }
}

TEST_F(FontTagTest, CompactedFontWithNominalSizeZeroIsReported)
{
    CompactedWriter w;
    w.Nominal = 0;
    w.Glyphs = {{'A', 300, BoxOutline(0, 0, 100, 100)}};
    Render::Font* f = LoadFont(w.Tag1005(2), 2);
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(f->Ascent, 960.0f);
    EXPECT_FLOAT_EQ(f->Descent, 64.0f);
    EXPECT_EQ(f->Flags, 0u);
    EXPECT_TRUE(Log->Has("Invalid nominal size for DefineCompactedFont, font Compact. Broken wqo file."));
    Render::GlyphShape shape;
    EXPECT_FALSE(f->BuildGlyphShape(0, 0, &shape));
}

TEST_F(FontTagTest, CharRangesAreSortedJoinedAndCut)
{
    struct Case {
        std::vector<uint16_t> Codes;
        const char* Text;
    };
    const Case cases[] = {
        {{}, ""},
        {{0x41}, "0x41-0x41"},
        {{0x41, 0x42, 0x43, 0x45}, "0x41-0x43, 0x45-0x45"},
        {{0x45, 0x41, 0x42, 0x43}, "0x41-0x43, 0x45-0x45"},
        {{0x41, 0x50, 0x42}, "0x41-0x42, 0x50-0x50"},
        {{1, 3, 5, 7, 9}, "0x1, 0x3, 0x5, 0x7, 0x9-0x9"},
        {{1, 3, 5, 7, 9, 11}, "0x1, 0x3, 0x5, 0x7, 0x9 (truncated)"},
        {{0xFFFE, 0xFFFF}, "0xfffe-0xffff"},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(FormatCharRanges(c.Codes.data(), c.Codes.size()).ToCStr()), std::string(c.Text));
}

} // namespace
