// Static text placed on a timeline: the display object it becomes, the layout its text node draws
// (colours, fonts, pen moves and glyphs in record order) and placements whose font is missing.
#include "FontTagWriter.h"
#include "MovieTestSupport.h"
#include "TextTagWriter.h"

#include "ui/player/Sprite.h"
#include "ui/player/StaticTextCharacter.h"
#include "ui/player/StaticTextSnapshotData.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/image/BlurFilter.h"
#include "ui/render/image/FilterSet.h"
#include "ui/render/text/Font.h"
#include "ui/render/text/GlyphRunBuilder.h"
#include "ui/render/text/LayoutRecord.h"
#include "ui/render/text/TextLayout.h"
#include "ui/render/text/TreeText.h"

#include <sstream>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using namespace SwfTest;

namespace {

// The layout drawn by the text node under the object's node, one word per record.
std::string LayoutOf(DisplayObject* object)
{
    auto* node = static_cast<Render::TreeContainer*>(object->GetRenderNode());
    if (!node || node->GetChildCount() != 1) return "no text node";
    auto* text = static_cast<const Render::TreeText*>(node->GetChild(0));
    const Render::TextLayout* layout = text->GetTextData()->pLayout;
    if (!layout) return "";
    std::ostringstream out;
    Render::LayoutRecord rec;
    for (uint64_t at = 0, next; (next = layout->ReadRecord(at, &rec)) != 0; at = next) {
        switch (rec.Kind()) {
        case Render::LayoutRecordKind::TextColor: out << "c" << std::hex << rec.Color() << std::dec << " "; break;
        case Render::LayoutRecordKind::FontSwitch: out << "f" << rec.F32(4) << " "; break;
        case Render::LayoutRecordKind::PenMove: out << "p" << rec.PenX() << "," << rec.PenY() << " "; break;
        case Render::LayoutRecordKind::Glyph: out << "g" << rec.GlyphIndex() << ":" << rec.GlyphAdvance() << " "; break;
        case Render::LayoutRecordKind::MarkBox:
            out << "m" << std::hex << rec.Color() << std::dec << "@" << rec.Box(0) << "-" << rec.Box(2) << " ";
            break;
        case Render::LayoutRecordKind::KeepAlive: out << "k "; break;
        default: out << "?" << int(rec.Kind()) << " "; break;
        }
    }
    return out.str();
}

// The first word of a layout that starts with prefix, or "".
std::string FirstWord(const std::string& layout, char prefix)
{
    std::istringstream in(layout);
    for (std::string word; in >> word;)
        if (word[0] == prefix) return word;
    return "";
}

// Every glyph the text node draws, one line each: font name, glyph index, pen position, size in
// twips and colour, as the layout's records leave them.
std::string GlyphsOf(DisplayObject* object)
{
    auto* node = static_cast<Render::TreeContainer*>(object->GetRenderNode());
    if (!node || node->GetChildCount() != 1) return "no text node";
    const Render::TextLayout* layout = static_cast<const Render::TreeText*>(node->GetChild(0))->GetTextData()->pLayout;
    if (!layout) return "";
    std::ostringstream out;
    float x = 0, y = 0, size = 0;
    uint32_t color = 0;
    const Render::Font* font = nullptr;
    Render::LayoutRecord rec;
    for (uint64_t at = 0, next; (next = layout->ReadRecord(at, &rec)) != 0; at = next) {
        switch (rec.Kind()) {
        case Render::LayoutRecordKind::TextColor: color = rec.Color(); break;
        case Render::LayoutRecordKind::FontSwitch:
            size = rec.F32(4);
            font = static_cast<const Render::Font*>(rec.Pointer(8));
            break;
        case Render::LayoutRecordKind::PenMove:
            x = rec.PenX();
            y = rec.PenY();
            break;
        case Render::LayoutRecordKind::Glyph:
            out << (font && font->GetName() ? font->GetName() : "?") << ":" << rec.GlyphIndex() << "@" << x << "," << y
                << " " << size << " " << std::hex << color << std::dec << "\n";
            x += rec.GlyphAdvance();
            break;
        default: break;
        }
    }
    return out.str();
}

Bytes Font7() { return DefineFont2(7, "Sans", {{'A', GlyphOutlineBox(0, -500, 400, 500), 600}}, {}, {}); }

TextRecordSpec Record(std::optional<uint16_t> font, std::optional<int16_t> x, std::vector<std::pair<uint32_t, int32_t>> glyphs)
{
    TextRecordSpec r;
    r.FontId = font;
    r.Height = font ? 240 : 0;
    r.X = x;
    r.Y = x ? std::optional<int16_t>(-20) : std::nullopt;
    r.Glyphs = std::move(glyphs);
    return r;
}

} // namespace

TEST_F(MovieTest, StaticTextIsPlacedAndLaysOutItsRecords)
{
    TextRecordSpec first = Record(7, 40, {{0, 100}, {3, -30}});
    TextRecordSpec second = Record(std::nullopt, std::nullopt, {{1, 50}});
    second.Color = 0x10203040;
    MoviePtr movie = Play(Concat({Font7(), DefineText(33, 12, {first, second}), PlaceObject2(1, 12, 100, 0),
                                  ShowFrame(), End()}));
    ASSERT_TRUE(movie) << Log->All();
    Sprite* stage = movie->GetStage();
    DisplayObject* object = stage->GetDisplayList().GetAtDepth(1);
    ASSERT_NE(object, nullptr) << "static text makes a display object";
    EXPECT_EQ(object->GetObjectType(), DisplayObjectBase::Type_StaticText);
    EXPECT_EQ(object->GetId(), 12u);
    EXPECT_EQ(object->GetCharacterDef()->GetType(), CharacterDef::StaticText);
    EXPECT_EQ(stage->GetRenderContainer()->GetChild(0), object->PeekRenderNode());
    // The second record has no style of its own: it goes on where the first one's advances ended.
    EXPECT_EQ(LayoutOf(object), "p40,-20 f240 k g0:100 g3:-30 p110,-20 c10203040 g1:50 ");

    // The tag's bounds (0, -300)-(2000, 100) under the placement, and the point test on them.
    const Render::RectF b = object->GetBounds(object->GetMatrix());
    EXPECT_FLOAT_EQ(b.x1, 100.0f);
    EXPECT_FLOAT_EQ(b.y1, -300.0f);
    EXPECT_FLOAT_EQ(b.x2, 2100.0f);
    EXPECT_FLOAT_EQ(b.y2, 100.0f);
    const auto* text = static_cast<StaticTextCharacter*>(object);
    EXPECT_FLOAT_EQ(text->GetLayoutBounds().y1, -300.0f);
    struct Probe {
        float X, Y;
        bool Hit;
    };
    for (const Probe p : {Probe{0, 0, true}, Probe{2000, 100, true}, Probe{2001, 0, false}, Probe{5, -301, false}})
        EXPECT_EQ(object->PointTestLocal(p.X, p.Y, true), p.Hit) << p.X << "," << p.Y;
    EXPECT_TRUE(movie->Capture());
}

TEST_F(MovieTest, StaticTextRunsPutEveryGlyphWhereItsRecordsSay)
{
    const Bytes sans = DefineFont2(7, "Sans",
                                   {{'A', GlyphOutlineBox(0, -500, 400, 500), 600},
                                    {'B', GlyphOutlineBox(0, -500, 400, 500), 600},
                                    {'C', GlyphOutlineBox(0, -500, 400, 500), 600}});
    Font2Options plain;
    plain.Layout = false;
    const Bytes mono = DefineFont2(8, "Mono", {{'A', GlyphOutlineBox(0, -500, 400, 500)}, {'B', GlyphOutlineBox(0, -500, 400, 500)}},
                                   {}, plain);
    Font2Options three;
    three.Code = 75;
    const Bytes serif = DefineFont2(9, "Serif", {{'A', GlyphOutlineBox(0, -10000, 8000, 0), 12000}}, {}, three);

    auto rec = [](std::optional<uint16_t> font, uint16_t height, std::optional<int16_t> x, std::optional<int16_t> y,
                  std::vector<std::pair<uint32_t, int32_t>> glyphs, std::optional<uint32_t> color = std::nullopt) {
        TextRecordSpec r;
        r.FontId = font;
        r.Height = height;
        r.X = x;
        r.Y = y;
        r.Glyphs = std::move(glyphs);
        r.Color = color;
        return r;
    };
    const std::array<int32_t, 4> usual = {0, 2000, -300, 100};
    struct Case {
        const char* Name;
        std::vector<TextRecordSpec> Records;
        std::array<int32_t, 4> Bounds;
        const char* Want;
        float Top; // of the layout bounds
    };
    const Case cases[] = {
        {"a record without offsets goes on where the last one's advances ended",
         {rec(7, 240, 40, -20, {{0, 100}, {2, -30}}), rec({}, 0, {}, {}, {{1, 50}}, 0xFF102030u)},
         usual,
         "Sans:0@40,-20 240 0\nSans:2@140,-20 240 0\nSans:1@110,-20 240 ff102030\n",
         -300},
        {"fonts, sizes and lines change per record; y carries over",
         {rec(7, 240, 0, 0, {{0, 120}}), rec(8, 110, 0, 300, {{1, 60}, {0, 60}}), rec(7, 100, 500, {}, {{2, 50}})},
         usual,
         "Sans:0@0,0 240 0\nMono:1@0,300 110 0\nMono:0@60,300 110 0\nSans:2@500,300 100 0\n",
         -300},
        {"sizes keep to sixteenths of a pixel",
         {rec(7, 241, 0, 0, {{0, 100}}), rec(7, 101, 0, 200, {{0, 100}})},
         usual,
         "Sans:0@0,0 240 0\nSans:0@0,200 100 0\n",
         -300},
        {"an index the font lacks and a negative advance keep their places",
         {rec(7, 200, 10, 10, {{40, 100}, {0, -40}, {1, 0}})},
         usual,
         "Sans:40@10,10 200 0\nSans:0@110,10 200 0\nSans:1@70,10 200 0\n",
         -300},
        {"bounds away from the origin, and a run that reaches above them",
         {rec(7, 240, 600, 100, {{0, 100}})},
         {500, 2000, 200, 600},
         "Sans:0@600,100 240 0\n",
         -140},
        {"an embedded font with its own layout",
         {rec(9, 200, 10, 50, {{0, 80}}, 0x80FF0000u)},
         usual,
         "Serif:0@10,50 200 80ff0000\n",
         -300},
        {"a record whose font is missing draws nothing at all",
         {rec(7, 240, 0, 0, {{0, 100}}), rec(99, 240, 0, 300, {{0, 100}})},
         usual,
         "",
         -300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MoviePtr movie = Play(Concat({sans, mono, serif, DefineText(33, 12, c.Records, 8, 12, c.Bounds),
                                      PlaceObject2(1, 12, 0, 0), ShowFrame(), End()}));
        ASSERT_TRUE(movie) << Log->All();
        auto* text = static_cast<StaticTextCharacter*>(movie->GetStage()->GetDisplayList().GetAtDepth(1));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(GlyphsOf(text), c.Want);
        EXPECT_EQ(text->HasLayout(), *c.Want != 0);
        EXPECT_FLOAT_EQ(text->GetLayoutBounds().y1, c.Top);
    }
}

// CSMTextSettings marks the text for readability: both glyph flag words of its layout say so,
// and the text filter's own words do not wipe that out.
TEST_F(MovieTest, ReadabilityReachesTheLayoutsRasterParameters)
{
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked);
        const Bytes settings = marked ? CSMTextSettings(12, 1, 1) : Bytes();
        MoviePtr movie = Play(Concat({Font7(), DefineText(11, 12, {Record(7, 0, {{0, 100}})}), settings,
                                      PlaceObject2(1, 12), ShowFrame(), End()}));
        ASSERT_TRUE(movie) << Log->All();
        auto* object = movie->GetStage()->GetDisplayList().GetAtDepth(1);
        ASSERT_NE(object, nullptr);
        auto* node = static_cast<Render::TreeContainer*>(object->GetRenderNode());
        ASSERT_EQ(node->GetChildCount(), 1u);
        const Render::TextLayout* layout = static_cast<const Render::TreeText*>(node->GetChild(0))->GetTextData()->pLayout;
        ASSERT_NE(layout, nullptr);
        const uint16_t want = marked ? 0x3 : 0x0;
        EXPECT_EQ(layout->GetRasterParams().Glyph.Flags & 0x3, want);
        EXPECT_EQ(layout->GetRasterParams().Shadow.Flags & 0x3, want);
        EXPECT_EQ(layout->GetRasterParams().Glyph.Flags & 0x80, 0x80) << "the text filter's word is there too";
    }
}

// Each record is one run; the runs number the characters the fonts know, so a glyph without a
// character takes no index and the runs after it start where the snapshot counts.
TEST_F(MovieTest, StaticTextRunsNumberTheCharactersTheirFontsKnow)
{
    const Bytes sans = DefineFont2(7, "Sans", {{'A', GlyphOutlineBox(0, -500, 400, 500), 600}, {'B', GlyphOutlineBox(0, -500, 400, 500), 600}});
    MoviePtr movie = Play(Concat({sans, DefineText(11, 12, {Record(7, 0, {{0, 100}, {7, 100}, {1, 100}}), Record(7, 0, {{1, 100}})}),
                                  PlaceObject2(1, 12), ShowFrame(), End()}));
    ASSERT_TRUE(movie) << Log->All();
    auto* text = static_cast<StaticTextCharacter*>(movie->GetStage()->GetDisplayList().GetAtDepth(1));
    ASSERT_NE(text, nullptr);
    const Render::Text::GlyphRunBuilder& runs = text->GetRuns();
    ASSERT_EQ(runs.GetRunCount(), 2u);
    EXPECT_EQ(runs.GetRun(0)->GetTextPos(), 0);
    EXPECT_EQ(runs.GetRun(0)->GetTextLength(), 2u);
    EXPECT_EQ(runs.GetRun(1)->GetTextPos(), 2);
    EXPECT_FALSE(runs.GetRun(0)->IsCompact()) << "fonts with a layout take the large form";

    StaticTextSnapshotData snapshot;
    snapshot.Add(text);
    ASSERT_EQ(snapshot.GetCharCount(), 3u);
    EXPECT_EQ(std::string(snapshot.GetText(0, 3, true).ToCStr()), "AB\nB");
    // The glyph without a character is passed over, but its advance still moves the pen.
    struct Collect : SnapshotGlyphVisitor {
        void Emit(const SnapshotGlyphInfo& info) override { Pens.push_back(info.Matrix.Tx()); }
        std::vector<float> Pens;
    } collect;
    snapshot.GetTextRunInfo(0, 3, &collect);
    EXPECT_EQ(collect.Pens, (std::vector<float>{0, 200, 0}));
    // The third glyph (x 200-300) is the second character; the selection skips the glyph between.
    EXPECT_EQ(snapshot.HitTestTextNearPos(250, -50, 1), 1);
    EXPECT_EQ(snapshot.HitTestTextNearPos(50, -50, 1), 0);
    snapshot.SetSelected(1, 3, true);
    EXPECT_EQ(FirstWord(LayoutOf(text), 'm'), "mffffff00@200-300") << LayoutOf(text);
}

TEST_F(MovieTest, StaticTextWithAMissingFontDrawsNothingAndSaysSoPerPlacement)
{
    // The first record is fine, the second names a font no tag defined.
    const TextRecordSpec good = Record(7, 0, {{0, 100}});
    const TextRecordSpec bad = Record(99, 0, {{0, 100}});
    MoviePtr movie = Play(Concat({Font7(), DefineText(11, 12, {good, bad}), PlaceObject2(1, 12), PlaceObject2(2, 12),
                                  ShowFrame(), End()}));
    ASSERT_TRUE(movie) << Log->All();
    Sprite* stage = movie->GetStage();
    for (int32_t depth : {1, 2}) {
        DisplayObject* object = stage->GetDisplayList().GetAtDepth(depth);
        ASSERT_NE(object, nullptr) << depth;
        EXPECT_FALSE(static_cast<StaticTextCharacter*>(object)->HasLayout());
        EXPECT_EQ(LayoutOf(object), "") << "no half-drawn text";
    }
    const std::string all = Log->All();
    const std::string message = "Text style with undefined font; FontId = 99";
    const size_t firstAt = all.find(message);
    ASSERT_NE(firstAt, std::string::npos) << all;
    EXPECT_NE(all.find(message, firstAt + 1), std::string::npos) << "one error for each placement";
    EXPECT_TRUE(movie->Capture());
}

TEST_F(MovieTest, StaticTextInAnImportedFontWarnsUntilOnePlacementIsLaidOut)
{
    Opener->Files["lib.swf"] = Movie(Concat({Font7(), ExportAssets({{7, "LibSans"}}), ShowFrame(), End()}));
    MoviePtr movie = Play(Concat({Font7(), ImportAssets2("lib.swf", {{9, "LibSans"}}),
                                  DefineText(11, 12, {Record(7, 0, {{0, 100}}), Record(9, 0, {{0, 100}})}),
                                  PlaceObject2(1, 12), PlaceObject2(2, 12), ShowFrame(), End()}));
    ASSERT_TRUE(movie) << Log->All();
    for (int32_t depth : {1, 2}) {
        auto* object = static_cast<StaticTextCharacter*>(movie->GetStage()->GetDisplayList().GetAtDepth(depth));
        ASSERT_NE(object, nullptr) << depth;
        EXPECT_TRUE(object->HasLayout()) << "the imported font draws";
    }
    const std::string all = Log->All();
    const std::string message = "Static text uses imported font! FontId = 9, import name = LibSans";
    const size_t firstAt = all.find(message);
    ASSERT_NE(firstAt, std::string::npos) << all;
    EXPECT_EQ(all.find(message, firstAt + 1), std::string::npos) << "the second placement stays quiet";
    EXPECT_EQ(all.find("FontId = 7, import"), std::string::npos) << "the movie's own font is no import";
}

TEST_F(MovieTest, StaticTextSnapshotsReadAndSearchTheTextOfTheirCharacters)
{
    const Bytes font = DefineFont2(7, "Sans",
                                   {{'A', GlyphOutlineBox(0, -500, 400, 500), 600},
                                    {'B', GlyphOutlineBox(0, -500, 400, 500), 600},
                                    {'C', GlyphOutlineBox(0, -500, 400, 500), 600},
                                    {'D', GlyphOutlineBox(0, -500, 400, 500), 600}},
                                   {}, {});
    // Two lines: the second record starts again at the first one's x.
    MoviePtr movie = Play(Concat({font, DefineText(11, 12, {Record(7, 0, {{0, 100}, {1, 100}}), Record(7, 0, {{2, 100}, {3, 100}})}),
                                  PlaceObject2(1, 12), ShowFrame(), End()}));
    ASSERT_TRUE(movie) << Log->All();
    auto* text = static_cast<StaticTextCharacter*>(movie->GetStage()->GetDisplayList().GetAtDepth(1));
    ASSERT_NE(text, nullptr);
    StaticTextSnapshotData snapshot;
    snapshot.Add(text);
    EXPECT_EQ(snapshot.GetCharCount(), 4u);

    struct Find {
        uint64_t Start;
        const char* Text;
        bool CaseSensitive;
        int64_t At;
    };
    for (const Find f : {Find{0, "bc", false, 1}, Find{0, "bc", true, -1}, Find{0, "BC", true, 1}, Find{0, "CD", true, 2},
                         Find{3, "CD", true, -1}, Find{2, "", true, 2}, Find{0, "DA", true, -1}, Find{9, "A", false, -1}})
        EXPECT_EQ(snapshot.FindText(f.Start, f.Text, f.CaseSensitive), f.At) << f.Start << " " << f.Text;

    struct Get {
        uint64_t Start, End;
        bool KeepLineEnds;
        const char* Text;
    };
    for (const Get g : {Get{1, 3, false, "BC"}, Get{1, 3, true, "B\nC"}, Get{0, 4, true, "AB\nCD"}, Get{2, 2, true, "C"},
                        Get{1, 2, true, "B"}, Get{7, 9, true, ""}})
        EXPECT_EQ(std::string(snapshot.GetText(g.Start, g.End, g.KeepLineEnds).ToCStr()), g.Text) << g.Start << "-" << g.End;
}

// Three static texts of "AB" on a timeline, 3000 twips apart: indices 0-1, 2-3 and 4-5.
class StaticTextSelectionTest : public MovieTest {
protected:
    void SetUp() override
    {
        MovieTest::SetUp();
        const Bytes font = DefineFont2(7, "Sans",
                                       {{'A', GlyphOutlineBox(0, -500, 400, 500), 600}, {'B', GlyphOutlineBox(0, -500, 400, 500), 600}},
                                       {}, {});
        Movie = Play(Concat({font, DefineText(11, 12, {Record(7, 0, {{0, 100}, {1, 100}})}), PlaceObject2(1, 12, 0, 0),
                             PlaceObject2(2, 12, 3000, 0), PlaceObject2(3, 12, 6000, 0), ShowFrame(), End()}));
        ASSERT_TRUE(Movie) << Log->All();
        for (int depth = 1; depth <= 3; ++depth) {
            Texts[depth - 1] = static_cast<StaticTextCharacter*>(Movie->GetStage()->GetDisplayList().GetAtDepth(depth));
            ASSERT_NE(Texts[depth - 1], nullptr);
            Snapshot.Add(Texts[depth - 1]);
        }
    }
    void TearDown() override
    {
        Snapshot = StaticTextSnapshotData();
        Movie = nullptr;
        MovieTest::TearDown();
    }

    MoviePtr Movie;
    StaticTextCharacter* Texts[3] = {};
    StaticTextSnapshotData Snapshot;
};

TEST_F(StaticTextSelectionTest, ASelectionInTheThirdTextIsFoundByItsSnapshotIndex)
{
    ASSERT_EQ(Snapshot.GetCharCount(), 6u);
    Snapshot.SetSelected(4, 6, true);
    EXPECT_FALSE(Texts[0]->HasHighlighter()) << "the first two texts were never selected";
    EXPECT_FALSE(Texts[1]->HasHighlighter());
    struct Case {
        uint64_t Start, End;
        bool Want;
    };
    for (const Case c : {Case{4, 5, true}, Case{5, 6, true}, Case{0, 4, false}, Case{3, 5, true}, Case{6, 9, false}})
        EXPECT_EQ(Snapshot.IsSelected(c.Start, c.End), c.Want) << c.Start << "-" << c.End;
    EXPECT_EQ(std::string(Snapshot.GetSelectedText(false).ToCStr()), "AB");

    // A selection across the first two texts, then part of it taken back.
    Snapshot.SetSelected(1, 3, true);
    EXPECT_EQ(std::string(Snapshot.GetSelectedText(true).ToCStr()), "BAAB");
    Snapshot.SetSelected(4, 5, false);
    EXPECT_EQ(std::string(Snapshot.GetSelectedText(false).ToCStr()), "BAB");
    EXPECT_FALSE(Snapshot.IsSelected(4, 5));
    Snapshot.SetSelected(9, 12, true);
    EXPECT_EQ(std::string(Snapshot.GetSelectedText(false).ToCStr()), "BAB") << "out of range: no change";

    // The selection colour reaches every highlighter and is drawn behind the glyphs.
    Snapshot.SetSelectColor(0xFF00FF00u);
    EXPECT_EQ(Snapshot.GetSelectColor(), 0xFF00FF00u);
    const std::string drawn = LayoutOf(Texts[0]);
    EXPECT_EQ(FirstWord(drawn, 'm'), "mff00ff00@100-200") << drawn;
    const std::string second = LayoutOf(Texts[1]);
    EXPECT_EQ(FirstWord(second, 'm'), "mff00ff00@0-100") << second;
    EXPECT_EQ(FirstWord(LayoutOf(Texts[2]), 'm'), "mff00ff00@100-200") << "only its second letter stays selected";
}

TEST_F(StaticTextSelectionTest, HitTestsFindTheCharacterAtOrNearAPoint)
{
    // Glyphs are 100 twips wide from x 0; the line runs from about 187 above the baseline at -20
    // to about 47 below it.
    struct Case {
        const char* Name;
        float X, Y, MaxDistance;
        int64_t Want;
    };
    const Case cases[] = {
        {"first glyph", 50, -50, 10, 0},
        {"second glyph", 150, -50, 10, 1},
        {"second text", 3150, -50, 10, 3},
        {"third text", 6020, -100, 10, 4},
        {"left of the first text, near enough", -500, -50, 1000, 0},
        {"too far", -500, -50, 100, -1},
        {"inside the bounds but below the line", 50, 90, 10, -1},
        {"right of the glyphs", 900, -50, 10, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Snapshot.HitTestTextNearPos(c.X, c.Y, c.MaxDistance), c.Want) << c.Name;
}

TEST_F(StaticTextSelectionTest, FiltersBecomeTheTextFilter)
{
    Render::BlurFilterParams params;
    params.BlurX = 80;
    params.BlurY = 40;
    Ptr<Render::BlurFilter> blur = Ptr<Render::BlurFilter>::Adopt(new Render::BlurFilter(params));
    Ptr<Render::FilterSet> set = Ptr<Render::FilterSet>::Adopt(new Render::FilterSet());
    set->AddFilter(blur.Get());
    Texts[0]->SetFilters(set.Get());
    EXPECT_FLOAT_EQ(Texts[0]->GetTextFilter().BlurX, 80);
    EXPECT_FLOAT_EQ(Texts[0]->GetTextFilter().BlurY, 40);
    EXPECT_FLOAT_EQ(Texts[1]->GetTextFilter().BlurX, 0) << "one character's filter only";
    Texts[0]->SetFilters(nullptr);
    EXPECT_FLOAT_EQ(Texts[0]->GetTextFilter().BlurX, 0) << "no filters: the defaults again";
}

TEST_F(StaticTextSelectionTest, RunInfoDescribesEachGlyphOfARange)
{
    struct Collect : SnapshotGlyphVisitor {
        void Emit(const SnapshotGlyphInfo& info) override { Glyphs.push_back(info); }
        std::vector<SnapshotGlyphInfo> Glyphs;
    } collect;
    Snapshot.SetSelected(2, 3, true);
    Snapshot.GetTextRunInfo(1, 4, &collect);
    ASSERT_EQ(collect.Glyphs.size(), 3u);
    struct Want {
        uint32_t IndexInRun;
        float Tx;
        bool Selected;
    };
    // Glyph 1 of the first text, then both glyphs of the second (placed 3000 twips right).
    const Want want[] = {{0, 100, false}, {0, 3000, true}, {1, 3100, false}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const SnapshotGlyphInfo& g = collect.Glyphs[i];
        EXPECT_NE(g.pFont, nullptr);
        EXPECT_EQ(g.IndexInRun, want[i].IndexInRun);
        EXPECT_FLOAT_EQ(g.Matrix.Tx(), want[i].Tx);
        EXPECT_FLOAT_EQ(g.Matrix.Ty(), -20);
        EXPECT_FLOAT_EQ(g.Height, 12);
        EXPECT_EQ(g.Selected, want[i].Selected);
        EXPECT_LT(g.Corners[0], g.Corners[2]) << "the bounds' corners follow the glyph";
    }
    collect.Glyphs.clear();
    Snapshot.GetTextRunInfo(6, 9, &collect);
    Snapshot.GetTextRunInfo(3, 3, &collect);
    EXPECT_TRUE(collect.Glyphs.empty()) << "nothing out of range or empty";
}
