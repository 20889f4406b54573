// Text drawn by the back end from movies the tests write: static text in an embedded font, placed
// glyph by glyph from its records; an input field with a selection and its caret; an HTML field
// with bold and coloured runs and an image; text too large for raster glyphs and text as a clip
// layer, both drawn from glyph outlines. Compared with golden images and at pixels worked out by
// hand.
#include "tests/ui/player/FontTagWriter.h"
#include "tests/ui/player/MovieTestSupport.h"
#include "tests/ui/player/TextTagWriter.h"
#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

#include "ui/player/Loader.h"
#include "ui/player/Sprite.h"
#include "ui/player/TextField.h"
#include "ui/player/ZlibSupport.h"
#include "ui/render/text/GlyphCache.h"

using namespace BackEndTest;
using namespace SwfTest;
namespace Wqo = Vantorium::Wqo;
using Vantorium::Ptr;

namespace {

class TextGolden : public BackEnd {
protected:
    void SetUp() override
    {
        GlyphFactory = &GlyphCache::Create;
        BackEnd::SetUp();
    }
    // Loads and starts a movie of the given tags on a stage as large as the target.
    Ptr<Wqo::MovieImpl> Start(const Bytes& tags)
    {
        MovieOptions o;
        o.Width = o.Height = int32_t(Size) * 20;
        o.FrameRate = 10 << 8;
        auto opener = Ptr<MemoryFileOpener>::Adopt(new MemoryFileOpener());
        opener->Files["text.swf"] = Movie(tags, o);
        auto zlib = Ptr<Wqo::ZlibSupport>::Adopt(new Wqo::ZlibSupport());
        Wqo::Loader loader(opener.Get(), zlib.Get());
        auto def = Ptr<Wqo::MovieDefImpl>::Adopt(loader.CreateMovie("text.swf", 2));
        if (!def) return nullptr;
        auto movie = Ptr<Wqo::MovieImpl>::Adopt(def->CreateInstance());
        if (!movie) return nullptr;
        Wqo::MovieImpl::ViewportRecord vp;
        vp.BufferWidth = vp.Width = int32_t(Size);
        vp.BufferHeight = vp.Height = int32_t(Size);
        movie->SetViewport(vp);
        return movie;
    }
    std::vector<Rgba> Draw(Wqo::MovieImpl* movie)
    {
        RTHandle handle(movie->GetRenderRoot());
        EXPECT_TRUE(Renderer->BeginFrame());
        if (handle.NextCapture(Renderer)) Renderer->Display(handle.GetRenderEntry());
        Renderer->EndFrame();
        return Read();
    }
    // The movie of the given tags started and drawn after its first frames; empty when it does not load.
    std::vector<Rgba> DrawMovie(const Bytes& tags)
    {
        Ptr<Wqo::MovieImpl> movie = Start(tags);
        EXPECT_TRUE(movie);
        if (!movie) return {};
        movie->Advance(0.1f, 2, true);
        return Draw(movie.Get());
    }
    // How many pixels of p are not near those of want, the first few reported as failures.
    int CountDiffering(const std::vector<Rgba>& p, const std::vector<Rgba>& want, const char* what) const
    {
        int differing = 0;
        for (uint32_t y = 0; y < Size; ++y)
            for (uint32_t x = 0; x < Size; ++x) {
                const Rgba got = At(p, x, y), due = At(want, x, y);
                if (!Near(got, due) && ++differing <= 4)
                    ADD_FAILURE() << what << " at " << x << "," << y << ": " << int(got.r) << " " << int(got.g)
                                  << " where " << int(due.r) << " " << int(due.g) << " is due";
            }
        return differing;
    }
    // Within a few steps of the colour in every channel: glyph edges are smoothed, their insides not.
    static bool Near(Rgba a, Rgba b)
    {
        return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
    }
    struct Probe {
        uint32_t X, Y;
        Rgba Want;
    };
    // Each probed pixel of a drawn frame near what it must be.
    void ExpectProbes(const std::vector<Rgba>& p, const std::vector<Probe>& probes) const
    {
        ASSERT_EQ(p.size(), size_t(Size) * Size);
        for (const Probe& q : probes) {
            const Rgba got = At(p, q.X, q.Y);
            EXPECT_TRUE(Near(got, q.Want)) << q.X << "," << q.Y << ": " << int(got.r) << " " << int(got.g) << " "
                                           << int(got.b);
        }
    }
};

// Glyphs of an embedded font, in DefineFont3's units (20,480 to the em): a block 8,000 wide and a
// bar 4,000 wide, both 14,000 high on the base line.
Bytes BlockFont(uint16_t id)
{
    Font2Options three;
    three.Code = 75;
    three.Ascent = 16000;
    three.Descent = 4000;
    return DefineFont2(id, "Block",
                       {{'A', GlyphOutlineBox(0, -14000, 8000, 14000), 10000}, {'I', GlyphOutlineBox(0, -14000, 4000, 14000), 6000}},
                       {}, three);
}

// Text of two records in font 1 at 20 pixels on a base line 20 pixels down: a red block from x 2
// and a red bar from x 12, then a green block where the first record's advances end.
std::vector<TextRecordSpec> TwoRecords()
{
    TextRecordSpec first;
    first.FontId = 1;
    first.Height = 400;
    first.Color = 0xFFFF0000u;
    first.X = 40;
    first.Y = 400;
    first.Glyphs = {{0, 200}, {1, 180}};
    TextRecordSpec second;
    second.Color = 0xFF00FF00u;
    second.Glyphs = {{0, 200}};
    return {first, second};
}

// A w x h image of one colour (0xAARRGGBB, opaque), as DefineBitsLossless2.
Bytes SolidImage(uint16_t id, uint16_t w, uint16_t h, uint32_t argb)
{
    Bytes pixels;
    for (uint32_t i = 0; i < uint32_t(w) * h; ++i)
        for (int shift : {24, 16, 8, 0}) pixels.push_back(uint8_t(argb >> shift));
    return Lossless2(id, w, h, pixels);
}

// A field over the whole stage in the block font at 20 pixels, white.
EditTextOptions BlockField(const std::string& text)
{
    EditTextOptions o;
    o.XMax = o.YMax = int32_t(32 * 20);
    o.FontId = 1;
    o.FontHeight = 400;
    o.Color = 0xFFFFFFFFu;
    o.UseOutlines = true;
    o.Text = text;
    return o;
}

} // namespace

TEST_F(TextGolden, StaticTextInAnEmbeddedFont)
{
    // 20-pixel glyphs on a base line 20 pixels down: a red block from x 2, a red bar from x 12,
    // then, in green, a block where the first record's advances ended (x 21).
    const Bytes tags = Concat({SetBackgroundColor(0x000000), BlockFont(1),
                               DefineText(33, 2, TwoRecords(), 8, 12, {0, 600, 0, 600}), PlaceObject2(1, 2),
                               ShowFrame(), End()});
    Ptr<Wqo::MovieImpl> movie = Start(tags);
    ASSERT_TRUE(movie);
    movie->Advance(0.1f, 2, true);
    const std::vector<Rgba> p = Draw(movie.Get());
    ASSERT_EQ(p.size(), size_t(Size) * Size);

    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, black{0, 0, 0, 255};
    struct Probe {
        uint32_t X, Y;
        Rgba Want;
        const char* What;
    };
    const Probe probes[] = {
        {5, 14, red, "the block"},          {13, 14, red, "the bar"},
        {11, 14, black, "between them"},    {23, 14, green, "the second record's block"},
        {17, 14, black, "before it"},       {5, 3, black, "above the glyphs"},
        {5, 23, black, "below the base line"},
    };
    for (const Probe& q : probes) {
        const Rgba got = At(p, q.X, q.Y);
        EXPECT_TRUE(Near(got, q.Want)) << q.What << " at " << q.X << "," << q.Y << ": " << int(got.r) << " "
                                       << int(got.g) << " " << int(got.b);
    }
    ExpectGolden("static_text", p);
}

// The static text above with its font written as DefineFont2 (with and without layout) and as
// DefineFont, in their units of 1,024 to the em (DefineFont3's shapes a twentieth as large): each
// draws the same picture.
TEST_F(TextGolden, StaticTextDrawsAlikeInEachFontTag)
{
    const Bytes block = GlyphOutlineBox(0, -700, 400, 700), bar = GlyphOutlineBox(0, -700, 200, 700);
    Font2Options noLayout;
    noLayout.Layout = false;
    const struct {
        const char* Name;
        Bytes Font;
    } cases[] = {{"DefineFont2", DefineFont2(1, "Block", {{'A', block, 500}, {'I', bar, 300}}, {}, {})},
                 {"DefineFont2 without layout", DefineFont2(1, "Block", {{'A', block}, {'I', bar}}, {}, noLayout)},
                 {"DefineFont", DefineFont1(1, {block, bar})},
                 {"DefineFont and DefineFontInfo",
                  Concat({DefineFont1(1, {block, bar}), DefineFontInfo(13, 1, "Block", {'A', 'I'}, false)})}};
    const auto draw = [&](const Bytes& font) {
        return DrawMovie(Concat({SetBackgroundColor(0x000000), font,
                                 DefineText(33, 2, TwoRecords(), 8, 12, {0, 600, 0, 600}), PlaceObject2(1, 2),
                                 ShowFrame(), End()}));
    };
    const std::vector<Rgba> want = draw(BlockFont(1));
    ASSERT_EQ(want.size(), size_t(Size) * Size);
    for (const auto& c : cases) {
        const std::vector<Rgba> p = draw(c.Font);
        ASSERT_EQ(p.size(), want.size()) << c.Name;
        EXPECT_EQ(CountDiffering(p, want, c.Name), 0) << c.Name;
    }
}

// The static text above under a text matrix: moved by whole pixels it draws the same picture moved,
// scaled by 2 about its origin it draws each glyph twice as large from twice as far.
TEST_F(TextGolden, StaticTextFollowsItsTextMatrix)
{
    TextRecordSpec first;
    first.FontId = 1;
    first.Height = 200;
    first.Color = 0xFFFF0000u;
    first.X = 40;
    first.Y = 200;
    first.Glyphs = {{0, 100}, {1, 90}};
    const auto draw = [&](const std::array<int32_t, 4>& matrix) {
        return DrawMovie(Concat({SetBackgroundColor(0x000000), BlockFont(1),
                                 DefineText(33, 2, {first}, 8, 12, {0, 300, 0, 300}, matrix), PlaceObject2(1, 2),
                                 ShowFrame(), End()}));
    };
    const std::vector<Rgba> plain = draw({65536, 65536, 0, 0});
    ASSERT_EQ(plain.size(), size_t(Size) * Size);
    const struct {
        const char* Name;
        std::array<int32_t, 4> Matrix;
        int32_t Scale, Dx, Dy; // pixels
    } cases[] = {{"moved", {65536, 65536, 200, 100}, 1, 10, 5}, {"scaled", {131072, 131072, 0, 0}, 2, 0, 0}};
    for (const auto& c : cases) {
        const std::vector<Rgba> p = draw(c.Matrix);
        ASSERT_EQ(p.size(), plain.size()) << c.Name;
        int differing = 0, lit = 0;
        // Pixel (x, y) of the plain picture is the middle of the block at (x, y) x scale + move.
        for (uint32_t y = 0; y * c.Scale + c.Dy < Size; ++y)
            for (uint32_t x = 0; x * c.Scale + c.Dx < Size; ++x) {
                const Rgba due = At(plain, x, y);
                if (due.r != 0 && due.r != 255) continue; // edges blend by their own share
                const Rgba got = At(p, x * c.Scale + c.Dx + (c.Scale - 1) / 2, y * c.Scale + c.Dy + (c.Scale - 1) / 2);
                lit += due.r == 255;
                if (!Near(got, due) && ++differing <= 4)
                    ADD_FAILURE() << c.Name << " " << x << "," << y << ": " << int(got.r) << " where " << int(due.r)
                                  << " is due";
            }
        EXPECT_EQ(differing, 0) << c.Name;
        EXPECT_GT(lit, 10) << c.Name;
    }
}

// A field in the block font written as DefineFont2, in units of 1,024 to the em with its ascent,
// descent and advances a twentieth of DefineFont3's: the same picture as in the DefineFont3 font.
TEST_F(TextGolden, FieldsDrawAlikeInDefineFont2AndDefineFont3)
{
    const Bytes block = GlyphOutlineBox(0, -700, 400, 700), bar = GlyphOutlineBox(0, -700, 200, 700);
    Font2Options two;
    two.Ascent = 800;
    two.Descent = 200;
    two.Leading = 0;
    const auto draw = [&](const Bytes& font) {
        return DrawMovie(Concat({SetBackgroundColor(0x000000), font, DefineEditText(2, BlockField("AIA")),
                                 PlaceObject2(1, 2), ShowFrame(), End()}));
    };
    const std::vector<Rgba> want = draw(BlockFont(1));
    const std::vector<Rgba> p = draw(DefineFont2(1, "Block", {{'A', block, 500}, {'I', bar, 300}}, {}, two));
    ASSERT_EQ(want.size(), size_t(Size) * Size);
    ASSERT_EQ(p.size(), want.size());
    EXPECT_EQ(CountDiffering(p, want, "DefineFont2"), 0);
    int lit = 0;
    for (const Rgba& due : want) lit += due.r > 128;
    EXPECT_GT(lit, 100) << "the glyphs are drawn";
}

TEST_F(TextGolden, AnInputFieldWithASelectionAndItsCaret)
{
    // Black text on white.
    EditTextOptions o = BlockField("AIA");
    o.Color = 0xFF000000u;
    const Bytes tags = Concat({SetBackgroundColor(0xFFFFFF), BlockFont(1), DefineEditText(2, o), PlaceObject2(1, 2),
                               ShowFrame(), End()});
    Ptr<Wqo::MovieImpl> movie = Start(tags);
    ASSERT_TRUE(movie);
    auto* field = static_cast<Wqo::TextField*>(movie->GetStage()->GetDisplayList().GetAtDepth(1));
    ASSERT_NE(field, nullptr);
    // The focus shows the caret and holds it; nothing advances, so it stays shown.
    ASSERT_TRUE(movie->SetFocus(field, 0));
    // A blue selection box with white text, so the black caret at its end shows against it.
    field->GetDocView()->SetSelectionBackground(0xFF0000FFu);
    field->GetDocView()->SetSelectionTextColor(0xFFFFFFFFu);
    field->SetSelection(1, 2);
    ASSERT_TRUE(movie->Capture());
    const std::vector<Rgba> p = Draw(movie.Get());
    ASSERT_EQ(p.size(), size_t(Size) * Size);
    // Glyphs of 20 pixels from x 2, about 10 apart; the line's box runs from y 2 to 21.
    const Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255}, blue{0, 0, 255, 255};
    EXPECT_TRUE(Near(At(p, 5, 10), black)) << "the first letter, not selected";
    EXPECT_TRUE(Near(At(p, 13, 10), white)) << "the selected letter in the selection's text colour";
    EXPECT_TRUE(Near(At(p, 16, 3), blue)) << "the selection's box above it";
    EXPECT_TRUE(Near(At(p, 15, 20), blue)) << "and below it";
    EXPECT_LT(At(p, 18, 20).r, 128) << "the caret where the selection ends, below the last letter";
    EXPECT_TRUE(Near(At(p, 25, 20), white)) << "nothing past it";
    ExpectGolden("input_field", p);
}

TEST_F(TextGolden, AnHtmlFieldWithBoldAndColouredRunsAndAnImage)
{
    EditTextOptions o = BlockField("<b>A</b><font color='#00FF00'>I</font><img src='pic' width='6' height='6'>");
    o.Html = true;
    o.ReadOnly = true;
    const Bytes tags = Concat({SetBackgroundColor(0x000000), BlockFont(1), SolidImage(3, 2, 2, 0xFF0000FFu),
                               ExportAssets({{3, "pic"}}), DefineEditText(2, o), PlaceObject2(1, 2), ShowFrame(), End()});
    Ptr<Wqo::MovieImpl> movie = Start(tags);
    ASSERT_TRUE(movie);
    ASSERT_TRUE(movie->Capture());
    const std::vector<Rgba> p = Draw(movie.Get());
    ASSERT_EQ(p.size(), size_t(Size) * Size);
    const Rgba white{255, 255, 255, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
    EXPECT_TRUE(Near(At(p, 5, 10), white)) << "the bold letter";
    EXPECT_GT(At(p, 1, 10).r, 64) << "bold spreads left of the plain letter, which starts at x 2";
    EXPECT_TRUE(Near(At(p, 13, 10), green)) << "the coloured run";
    EXPECT_TRUE(Near(At(p, 20, 14), blue)) << "the image, 6 pixels square, on the base line";
    EXPECT_TRUE(Near(At(p, 20, 10), black)) << "above the image";
    ExpectGolden("html_field", p);
}

// Three embedded fonts of one name, plain, bold and italic, each with its own 'A': an HTML field
// mixing <b> and <i> draws each run in its own font, not in the plain one made bold or leaning.
TEST_F(TextGolden, BoldAndItalicRunsTakeTheirOwnEmbeddedFonts)
{
    Font2Options plain;
    plain.Code = 75;
    plain.Ascent = 16000;
    plain.Descent = 4000;
    Font2Options bold = plain, italic = plain;
    bold.Bold = true;
    italic.Italic = true;
    // Plain: a block 8,000 wide; bold: a bar 2,000 wide; italic: a bar from 4,000 to 8,000.
    const Bytes fonts = Concat({DefineFont2(1, "Block", {{'A', GlyphOutlineBox(0, -14000, 8000, 14000), 10000}}, {}, plain),
                                DefineFont2(4, "Block", {{'A', GlyphOutlineBox(0, -14000, 2000, 14000), 10000}}, {}, bold),
                                DefineFont2(5, "Block", {{'A', GlyphOutlineBox(4000, -14000, 4000, 14000), 10000}}, {}, italic)});
    // The field names the bold font: its plain run still takes the plain one.
    EditTextOptions o = BlockField("<b>A</b><i>A</i>A");
    o.FontId = 4;
    o.Html = true;
    o.ReadOnly = true;
    const Bytes tags = Concat({SetBackgroundColor(0x000000), fonts, DefineEditText(2, o), PlaceObject2(1, 2), ShowFrame(), End()});
    Ptr<Wqo::MovieImpl> movie = Start(tags);
    ASSERT_TRUE(movie);
    ASSERT_TRUE(movie->Capture());
    const std::vector<Rgba> p = Draw(movie.Get());
    ASSERT_EQ(p.size(), size_t(Size) * Size);
    // Glyphs from x 2, 9.8 pixels apart, 20 pixels to the em.
    const Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255};
    struct Probe {
        uint32_t X;
        Rgba Want;
        const char* What;
    } probes[] = {{2, white, "the bold bar"},     {6, black, "right of it, where the plain block would be"},
                  {13, black, "the italic bar's left, where the plain block would be"},
                  {17, white, "the italic bar"},  {25, white, "the plain block"}};
    for (const Probe& q : probes) {
        const Rgba got = At(p, q.X, 10);
        EXPECT_TRUE(Near(got, q.Want)) << q.What << " at x " << q.X << ": " << int(got.r);
    }
}

// A field with a border from (4, 4) to (20, 20): its lines run along the pixels right of and
// below each edge, so the right and bottom ones are columns and rows 20, the left and top 4,
// with the white background between them.
TEST_F(TextGolden, AFieldsBorderLinesLieOnItsEdges)
{
    EditTextOptions o;
    o.XMin = o.YMin = 80;
    o.XMax = o.YMax = 400;
    o.Border = true;
    o.ReadOnly = true;
    const Bytes tags = Concat({SetBackgroundColor(0xFF0000), DefineEditText(2, o), PlaceObject2(1, 2), ShowFrame(), End()});
    Ptr<Wqo::MovieImpl> movie = Start(tags);
    ASSERT_TRUE(movie);
    ASSERT_TRUE(movie->Capture());
    const std::vector<Rgba> p = Draw(movie.Get());
    ASSERT_EQ(p.size(), size_t(Size) * Size);
    const Rgba red{255, 0, 0, 255}, white{255, 255, 255, 255}, black{0, 0, 0, 255};
    struct Probe {
        uint32_t X, Y;
        Rgba Want;
    } probes[] = {{3, 12, red},   {4, 12, black},  {5, 12, white},  {19, 12, white}, {20, 12, black}, {21, 12, red},
                  {12, 3, red},   {12, 4, black},  {12, 19, white}, {12, 20, black}, {12, 21, red},   {20, 20, black}};
    for (const Probe& q : probes) {
        const Rgba got = At(p, q.X, q.Y);
        EXPECT_TRUE(Near(got, q.Want)) << q.X << "," << q.Y << ": " << int(got.r) << " " << int(got.g) << " "
                                       << int(got.b);
    }
}

// A bordered field whose right and bottom edges fall between pixels: each pixel shows the stage
// in the share of its area outside the frame and the white background in the share inside the
// border (one pixel wide, right of and below each edge), worked out by area, evenly all along
// each edge, where the border's inner edge blends the background into the border too. The two
// corner pixels of the far corner, where two smoothed edges meet, are left out.
TEST_F(TextGolden, FieldFramesEndingBetweenPixelsCoverTheirShares)
{
    for (int32_t edge : {355, 350, 343}) {
        SCOPED_TRACE(edge);
        EditTextOptions o;
        o.XMin = o.YMin = 80;
        o.XMax = o.YMax = edge;
        o.Border = true;
        o.ReadOnly = true;
        const Bytes tags = Concat({SetBackgroundColor(0xFF0000), DefineEditText(2, o), PlaceObject2(1, 2), ShowFrame(), End()});
        Ptr<Wqo::MovieImpl> movie = Start(tags);
        ASSERT_TRUE(movie);
        ASSERT_TRUE(movie->Capture());
        const std::vector<Rgba> p = Draw(movie.Get());
        ASSERT_EQ(p.size(), size_t(Size) * Size);
        const double lo = 4, hi = edge / 20.0;
        // Length of [a, b) inside the pixel [i, i + 1).
        const auto overlap = [](double a, double b, int i) { return std::max(0.0, std::min(b, i + 1.0) - std::max(a, double(i))); };
        int wrong = 0;
        for (int y = 2; y < 22; ++y)
            for (int x = 2; x < 22; ++x) {
                if (x == y && (x == int(hi) || x == int(hi + 1))) continue;
                const double outer = overlap(lo, hi + 1, x) * overlap(lo, hi + 1, y);
                const double inner = overlap(lo + 1, hi, x) * overlap(lo + 1, hi, y);
                const double stage = 255 * (1 - outer), white = 255 * inner;
                const Rgba got = At(p, uint32_t(x), uint32_t(y));
                if (std::abs(got.r - got.g - stage) > 12 || std::abs(got.g - white) > 12) {
                    if (wrong++ < 6)
                        ADD_FAILURE() << x << "," << y << ": " << int(got.r) << " " << int(got.g) << ", want stage "
                                      << stage << " white " << white;
                }
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Glyphs drawn from their outlines rather than from rasters: static text 100 pixels high, and
// static text and a text field as clip layers over a red square (a mask takes outlines only).
// The block font's 'A' is 0.39 of the size wide and 0.68 high, its 'I' half as wide.
TEST_F(TextGolden, TextDrawnFromGlyphOutlinesShowsItsGlyphs)
{
    const auto staticText = [](uint16_t height, int16_t baseline, uint32_t color) {
        TextRecordSpec record;
        record.FontId = 1;
        record.Height = height;
        record.Color = color;
        record.X = 40;
        record.Y = baseline;
        record.Glyphs = {{0, 200}, {1, 180}};
        return DefineText(33, 2, {record}, 8, 12, {0, 9000, 0, 9000});
    };
    const Rgba white{255, 255, 255, 255}, red{255, 0, 0, 255}, black{0, 0, 0, 255};
    // A red square over the whole stage, to be clipped.
    ShapeRecords r(1, 0);
    r.Change(0, 0, -1, 1).Rect(640, 640);
    const Bytes fill = ShapeTag(32, 3, 640, 640, StyleArrays(32, {0xFFFF0000u}), r.End());
    const struct {
        const char* Name;
        Bytes Tags;
        std::vector<Probe> Probes;
    } cases[] = {
        // Baseline at 72 pixels: the 'A' from x 2 to 41 and from y 3.6 down past the stage.
        {"static text 100 pixels high", Concat({staticText(2000, 1440, 0xFFFFFFFFu), PlaceObject2(1, 2)}),
         {{10, 10, white}, {30, 28, white}, {1, 10, black}, {10, 2, black}}},
        // 20 pixels on a base line at 20: the 'A' from x 2 to 9.8, the 'I' from 12 to 15.9, both
        // from y 6.3.
        {"static text as a clip layer", Concat({staticText(400, 400, 0xFFFFFFFFu), fill, PlaceClip(1, 2, 2), PlaceObject2(2, 3)}),
         {{5, 14, red}, {13, 14, red}, {11, 14, black}, {24, 14, black}, {5, 3, black}}},
        // The field's 'A' from x 2 to 9.8 and its 'I' from 11.8 to 15.7, from y 3.9 to 17.6.
        {"a text field as a clip layer", Concat({DefineEditText(2, BlockField("AI")), fill, PlaceClip(1, 2, 2), PlaceObject2(2, 3)}),
         {{5, 10, red}, {13, 10, red}, {10, 10, black}, {24, 10, black}, {5, 22, black}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Ptr<Wqo::MovieImpl> movie = Start(Concat({SetBackgroundColor(0x000000), BlockFont(1), c.Tags, ShowFrame(), End()}));
        ASSERT_TRUE(movie);
        movie->Advance(0.1f, 2, true);
        const std::vector<Rgba> p = Draw(movie.Get());
        ExpectProbes(p, c.Probes);
    }
}

// A field's layout as the tag gives it: a 4-pixel left margin, a 2-pixel indent on the first line
// of each paragraph and 4 pixels of leading between lines; 10-pixel glyphs.
TEST_F(TextGolden, MarginsIndentAndLeadingPlaceEachLine)
{
    EditTextOptions o = BlockField("A\rA");
    o.FontHeight = 200;
    o.Multiline = true;
    o.ReadOnly = true;
    o.HasLayout = true;
    o.LeftMargin = 80;
    o.Indent = 40;
    o.Leading = 80;
    const Bytes tags = Concat({SetBackgroundColor(0x000000), BlockFont(1), DefineEditText(2, o), PlaceObject2(1, 2), ShowFrame(), End()});
    Ptr<Wqo::MovieImpl> movie = Start(tags);
    ASSERT_TRUE(movie);
    ASSERT_TRUE(movie->Capture());
    const std::vector<Rgba> p = Draw(movie.Get());
    ASSERT_EQ(p.size(), size_t(Size) * Size);
    // The first line's block from x 8 to 11.9 and y 3 to 9.8; the second's from x 8 (indented
    // too: it starts a paragraph) and from y 16.7 to 23.5.
    const Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255};
    struct Probe {
        uint32_t X, Y;
        Rgba Want;
    } probes[] = {{7, 6, black}, {9, 6, white}, {10, 6, white}, {13, 6, black}, {9, 13, black},
                  {7, 20, black}, {9, 20, white}, {10, 20, white}, {13, 20, black}, {9, 25, black}};
    for (const Probe& q : probes) {
        const Rgba got = At(p, q.X, q.Y);
        EXPECT_TRUE(Near(got, q.Want)) << q.X << "," << q.Y << ": " << int(got.r);
    }
}

// HTML paragraphs and runs placed as their tags say, in 20-pixel glyphs (the block 7.8 pixels wide,
// 9.8 apart, from y 3.9 to 17.6) in a 32-pixel field with a 2-pixel gutter; and static text whose
// records change colour, size and line.
TEST_F(TextGolden, HtmlRunsAndStaticRecordsPlaceTheirGlyphs)
{
    const auto html = [](const char* text) {
        EditTextOptions o = BlockField(text);
        o.Html = true;
        o.ReadOnly = true;
        o.Multiline = true;
        return Concat({DefineEditText(2, o), PlaceObject2(1, 2)});
    };
    TextRecordSpec red;
    red.FontId = 1;
    red.Height = 200;
    red.Color = 0xFFFF0000u;
    red.X = 40;
    red.Y = 200;
    red.Glyphs = {{0, 100}};
    TextRecordSpec green; // twice as large, after the red block
    green.FontId = 1;
    green.Height = 400;
    green.Color = 0xFF00FF00u;
    green.Glyphs = {{0, 200}};
    TextRecordSpec blue; // a line down, from the left again
    blue.Color = 0xFF0000FFu;
    blue.X = 40;
    blue.Y = 600;
    blue.Glyphs = {{1, 120}};
    const Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255}, redC{255, 0, 0, 255}, greenC{0, 255, 0, 255},
        blueC{0, 0, 255, 255};
    const struct {
        const char* Name;
        Bytes Tags;
        std::vector<Probe> Probes;
    } cases[] = {
        // From x 11.1 to 18.9.
        {"centred", html("<p align='center'>A</p>"), {{13, 10, white}, {17, 10, white}, {9, 10, black}, {21, 10, black}}},
        // Ending at x 28 or 30, whichever the advance or the ink is set against.
        {"right", html("<p align='right'>A</p>"), {{23, 10, white}, {27, 10, white}, {19, 10, black}, {5, 10, black}}},
        // The second block 4 pixels further on: from x 15.8 to 23.6.
        {"letter spacing", html("<font letterspacing='4'>AA</font>"),
         {{5, 10, white}, {13, 10, black}, {22, 10, white}}},
        // A 10-pixel block from x 2 to 5.9 (y 10.8 to 17.6), then a 20-pixel one from x 6.9.
        {"font size", html("<font size='10'>A</font>A"),
         {{4, 8, black}, {4, 14, white}, {8, 8, white}, {13, 8, white}, {16, 14, black}}},
        // Two lines of 10-pixel glyphs: the block from y 3 to 9.8, the bar from 12.7 to 19.5.
        {"a line break", html("<font size='10'>A<br>I</font>"), {{4, 6, white}, {3, 16, white}, {5, 16, black}, {3, 11, black}}},
        // Red from x 2 to 5.9 on y 10 (top 6.6); green from 6.9 to 14.7, its top at 3.2; blue from
        // 2 to 3.9 on y 30.
        {"static text records (RGB)",
         Concat({DefineText(11, 3, {red, green, blue}, 8, 12, {0, 640, 0, 640}), PlaceObject2(1, 3)}),
         {{3, 8, redC}, {4, 2, black}, {9, 5, greenC}, {13, 8, greenC}, {3, 28, blueC}, {8, 28, black}, {16, 8, black}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Ptr<Wqo::MovieImpl> movie = Start(Concat({SetBackgroundColor(0x000000), BlockFont(1), c.Tags, ShowFrame(), End()}));
        ASSERT_TRUE(movie);
        movie->Advance(0.1f, 2, true);
        ASSERT_TRUE(movie->Capture());
        const std::vector<Rgba> p = Draw(movie.Get());
        ExpectProbes(p, c.Probes);
    }
}

// Fields that size or wrap themselves, and static text in a half transparent colour, in 10-pixel
// glyphs (the block 3.9 pixels wide, 4.9 apart; a space of 2.4).
TEST_F(TextGolden, FieldsWrapAndGrowAroundTheirText)
{
    Font2Options three;
    three.Code = 75;
    three.Ascent = 16000;
    three.Descent = 4000;
    const Bytes font = DefineFont2(1, "Block", {{' ', Bytes{0x10, 0x00}, 5000}, {'A', GlyphOutlineBox(0, -14000, 8000, 14000), 10000}},
                                   {}, three);
    const auto field = [](const char* text, int32_t x0, int32_t x1, int32_t y0, int32_t y1, bool wrap, bool autoSize) {
        EditTextOptions o = BlockField(text);
        o.XMin = x0 * 20;
        o.XMax = x1 * 20;
        o.YMin = y0 * 20;
        o.YMax = y1 * 20;
        o.FontHeight = 200;
        o.ReadOnly = true;
        o.WordWrap = o.Multiline = wrap;
        o.AutoSize = autoSize;
        o.Border = autoSize;
        if (autoSize) o.Color = 0xFF000000u;
        return Concat({DefineEditText(2, o), PlaceObject2(1, 2)});
    };
    TextRecordSpec half;
    half.FontId = 1;
    half.Height = 400;
    half.Color = 0x80FF0000u;
    half.X = 40;
    half.Y = 400;
    half.Glyphs = {{1, 200}};
    const Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255}, red{255, 0, 0, 255}, halfRed{128, 0, 0, 255};
    const struct {
        const char* Name;
        uint32_t Background;
        Bytes Tags;
        std::vector<Probe> Probes;
    } cases[] = {
        // "AA AA" is 22 pixels, the field's room 20: the second word goes to the next line, from x 2
        // and y 12.7 to 19.5.
        {"word wrap", 0x000000, field("AA AA", 0, 24, 0, 32, true, false),
         {{3, 6, white}, {8, 6, white}, {16, 6, black}, {3, 16, white}, {8, 16, white}, {16, 16, black}}},
        // Without wrapping it stays on one line.
        {"no wrap", 0x000000, field("AA AA", 0, 24, 0, 32, false, false), {{16, 6, white}, {3, 16, black}}},
        // A 4-pixel box at (4, 4) grows right and down around "AA" (9.8 by 9.8) and its gutters:
        // white inside its border up to x 17 and y 17, the stage red beyond.
        {"autosize with a border", 0xFF0000, field("AA", 4, 8, 4, 8, false, true),
         {{7, 10, black}, {15, 16, white}, {16, 10, white}, {21, 10, red}, {10, 21, red}, {2, 10, red}}},
        {"static text with alpha", 0x000000, Concat({DefineText(33, 3, {half}, 8, 12, {0, 640, 0, 640}), PlaceObject2(1, 3)}),
         {{5, 14, halfRed}, {12, 14, black}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Ptr<Wqo::MovieImpl> movie = Start(Concat({SetBackgroundColor(c.Background), font, c.Tags, ShowFrame(), End()}));
        ASSERT_TRUE(movie);
        movie->Advance(0.1f, 2, true);
        ASSERT_TRUE(movie->Capture());
        const std::vector<Rgba> p = Draw(movie.Get());
        ExpectProbes(p, c.Probes);
    }
}

// Bold made from a plain font's outlines at a size too large for raster glyphs (60 pixels): the
// bar 'I' is wider by the bold stroke, 0.045 of the size (2.7 pixels), half on each side, and
// exactly as tall. Measured as covered lengths along a row and down a column. An 8-pixel margin
// keeps the widened bar inside the field's text area, to which a line taller than the field is
// clipped.
TEST_F(TextGolden, FauxBoldFromOutlinesWidensGlyphsOnly)
{
    const auto draw = [&](const char* text) {
        EditTextOptions o = BlockField(text);
        o.FontHeight = 1200;
        o.HasLayout = true;
        o.LeftMargin = 160;
        o.Html = true;
        o.ReadOnly = true;
        Ptr<Wqo::MovieImpl> movie =
            Start(Concat({SetBackgroundColor(0x000000), BlockFont(1), DefineEditText(2, o), PlaceObject2(1, 2), ShowFrame(), End()}));
        EXPECT_TRUE(movie);
        if (!movie) return std::vector<Rgba>{};
        EXPECT_TRUE(movie->Capture());
        return Draw(movie.Get());
    };
    const std::vector<Rgba> plain = draw("I"), bold = draw("<b>I</b>");
    ASSERT_EQ(plain.size(), size_t(Size) * Size);
    ASSERT_EQ(bold.size(), size_t(Size) * Size);
    const auto covered = [this](const std::vector<Rgba>& p, uint32_t x, uint32_t y, bool down) {
        double sum = 0;
        for (uint32_t i = 0; i < Size; ++i) sum += At(p, down ? x : i, down ? i : y).r / 255.0;
        return sum;
    };
    // The plain bar runs from x 10 to 21.7 and from y 7.9 down past the stage; the bold one from
    // 8.65 to 23.1.
    EXPECT_NEAR(covered(plain, 0, 20, false), 11.7, 0.3);
    EXPECT_NEAR(covered(bold, 0, 20, false) - covered(plain, 0, 20, false), 2.7, 0.3);
    EXPECT_NEAR(covered(bold, 15, 0, true), covered(plain, 15, 0, true), 0.1) << "as tall";
    const Rgba left = At(bold, 8, 20);
    EXPECT_TRUE(left.r > 64 && left.r < 128) << "a third of the pixel left of the plain bar: " << int(left.r);
    EXPECT_LT(At(bold, 7, 20).r, 8) << "nothing further left";
    EXPECT_GT(At(bold, 22, 20).r, 250) << "the widened right side";
}
