// Static text definitions read through the loader: records and the style fields they carry
// over, colours with and without alpha, fonts, broken records, and readability marks.
#include "FontTagWriter.h"
#include "LoaderTestSupport.h"
#include "TextTagWriter.h"

#include "ui/player/StaticTextDef.h"

#include <string>

using namespace SwfTest;
using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

using StaticTextDefTest = DefinitionLoaderTest<StaticTextDef, Resource::RT_CharDef_StaticText>;

TEST_F(StaticTextDefTest, RecordsCarryTheirStyleOver)
{
    struct Case {
        uint32_t Code;
        uint32_t Color; // as written
        uint32_t Read;  // as held
    };
    for (const Case c : {Case{11, 0x10203040, 0xFF203040}, Case{33, 0x10203040, 0x10203040}}) {
        SCOPED_TRACE(c.Code);
        const Bytes font = DefineFont2(7, "Sans", {{'A', GlyphOutlineBox(0, -500, 400, 500), 600}}, {}, {});
        TextRecordSpec first;
        first.FontId = 7;
        first.Height = 240;
        first.X = 40;
        first.Y = -20;
        first.Glyphs = {{0, 100}, {3, -30}};
        TextRecordSpec second; // no style: goes on after the first record's advances
        second.Color = c.Color;
        second.Glyphs = {{1, 50}};
        StaticTextDef* def = LoadText(Concat({font, DefineText(c.Code, 12, {first, second})}), 12);
        ASSERT_NE(def, nullptr) << Log->All();
        EXPECT_EQ(def->GetType(), CharacterDef::StaticText);
        ASSERT_EQ(def->GetRecordCount(), 2u);
        const StaticTextDef::TextRecord* r0 = def->GetRecord(0);
        const StaticTextDef::TextRecord* r1 = def->GetRecord(1);
        Ptr<Resource> f = Ptr<Resource>::Adopt(Def->GetResource(7));
        EXPECT_EQ(r0->FontRef.GetResourcePtr(), f.Get());
        EXPECT_EQ(r1->FontRef.GetResourcePtr(), f.Get());
        EXPECT_EQ(r0->Color, 0u);
        EXPECT_EQ(r1->Color, c.Read);
        EXPECT_FLOAT_EQ(r0->XOffset, 40.0f);
        EXPECT_FLOAT_EQ(r1->XOffset, 110.0f);
        EXPECT_FLOAT_EQ(r1->YOffset, -20.0f);
        EXPECT_FLOAT_EQ(r1->TextHeight, 240.0f);
        EXPECT_EQ(r1->FontId, 7);
        ASSERT_EQ(r0->Glyphs.GetSize(), 2u);
        EXPECT_EQ(r0->Glyphs[1].Index, 3);
        EXPECT_FLOAT_EQ(r0->Glyphs[1].Advance, -30.0f);
    }
}

TEST_F(StaticTextDefTest, AnEmptyRecordEndsTheText)
{
    TextRecordSpec a, empty, b;
    a.Glyphs = {{1, 10}};
    empty.X = 5;
    b.Glyphs = {{2, 10}};
    StaticTextDef* def = LoadText(DefineText(11, 3, {a, empty, b}), 3);
    ASSERT_NE(def, nullptr) << Log->All();
    EXPECT_EQ(def->GetRecordCount(), 1u);
}

TEST_F(StaticTextDefTest, UnknownFontsAndBrokenRecordsKeepTheDefinition)
{
    TextRecordSpec r;
    r.FontId = 99;
    r.Height = 100;
    r.Glyphs = {{1, 10}};
    StaticTextDef* def = LoadText(DefineText(11, 3, {r}), 3);
    ASSERT_NE(def, nullptr) << Log->All();
    ASSERT_EQ(def->GetRecordCount(), 1u);
    EXPECT_TRUE(def->GetRecord(0)->FontRef.IsNull());
    EXPECT_EQ(def->GetRecord(0)->FontId, 99);

    // Glyph fields wider than 32 bits, and a record claiming more glyphs than the tag holds.
    def = LoadText(Concat({DefineText(11, 4, {}, 40, 8), DefineText(11, 5, {r})}), 4);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->GetRecordCount(), 0u);
    EXPECT_TRUE(Log->Has("40-bit glyph indices")) << Log->All();

    BitWriter b;
    b.U16(6);
    b.Rect(0, 10, 0, 10);
    b.Matrix();
    b.U8(8);
    b.U8(8);
    b.U8(0x80);
    b.U8(200); // 200 glyphs of two bytes, none written
    def = LoadText(Concat({Tag(11, b.Data), DefineText(11, 5, {r})}), 6);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->GetRecordCount(), 0u);
    EXPECT_TRUE(Log->Has("runs past the tag's end")) << Log->All();
    Ptr<Resource> next = Ptr<Resource>::Adopt(Def->GetResource(5));
    EXPECT_NE(next.Get(), nullptr);
}

TEST_F(StaticTextDefTest, PointTestIncludesTheEdgesAndSpritesDropTheirText)
{
    TextRecordSpec r;
    r.Glyphs = {{1, 10}};
    StaticTextDef* def = LoadText(Concat({DefineText(33, 3, {r}), CSMTextSettings(3, 0, 0)}), 3);
    ASSERT_NE(def, nullptr) << Log->All();
    EXPECT_EQ(def->Flags, StaticTextDef::Flag_AAReadability);
    struct Case {
        float X, Y;
        bool Hit;
    };
    for (const Case c : {Case{0, -300, true}, Case{2000, 100, true}, Case{1000, 0, true}, Case{-1, 0, false},
                         Case{1000, 101, false}})
        EXPECT_EQ(def->DefPointTestLocal(c.X, c.Y, true, nullptr), c.Hit) << c.X << "," << c.Y;

    const Bytes sprite = DefineSprite(20, 1, Concat({DefineText(11, 21, {r}), ShowFrame(), End()}));
    EXPECT_EQ(LoadText(sprite, 21), nullptr);
}

} // namespace
