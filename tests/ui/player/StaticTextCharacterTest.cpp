// Static text placed on a timeline: the display object it becomes, the layout its text node draws
// (colours, fonts, pen moves and glyphs in record order) and placements whose font is missing.
#include "FontTagWriter.h"
#include "MovieTestSupport.h"
#include "TextTagWriter.h"

#include "ui/player/Sprite.h"
#include "ui/player/StaticTextCharacter.h"
#include "ui/player/StaticTextSnapshotData.h"
#include "ui/render/core/TreeContainer.h"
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
        default: out << "?" << int(rec.Kind()) << " "; break;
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
    EXPECT_EQ(LayoutOf(object), "c0 f240 p40,-20 g0:100 g3:-30 c10203040 f240 p110,-20 g1:50 ");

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
