// Text field definitions read through the loader: flag bits, optional fields, font lookup,
// definitions inside sprites, readability marks, short tags, and the empty definition.
#include "FontTagWriter.h"
#include "LoaderTestSupport.h"
#include "TextTagWriter.h"

#include "ui/player/TextFieldDef.h"

#include <string>

using namespace SwfTest;
using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

using TextFieldDefTest = DefinitionLoaderTest<TextFieldDef, Resource::RT_CharDef_TextField>;

TEST_F(TextFieldDefTest, EachTagBitSetsItsFlag)
{
    using T = TextFieldDef;
    struct Case {
        const char* Name;
        void (*Set)(EditTextOptions&);
        uint16_t Flags;
    };
    const Case cases[] = {
        {"none", [](EditTextOptions&) {}, T::Selectable | T::UseDeviceFont},
        {"WordWrap", [](EditTextOptions& o) { o.WordWrap = true; }, 0x0121},
        {"Multiline", [](EditTextOptions& o) { o.Multiline = true; }, 0x0122},
        {"Password", [](EditTextOptions& o) { o.Password = true; }, 0x0124},
        {"ReadOnly", [](EditTextOptions& o) { o.ReadOnly = true; }, 0x0128},
        {"AutoSize", [](EditTextOptions& o) { o.AutoSize = true; }, 0x0130},
        {"NoSelect", [](EditTextOptions& o) { o.NoSelect = true; }, 0x0100},
        {"Border", [](EditTextOptions& o) { o.Border = true; }, 0x0160},
        {"Html", [](EditTextOptions& o) { o.Html = true; }, 0x01A0},
        {"UseOutlines", [](EditTextOptions& o) { o.UseOutlines = true; }, 0x0020},
        {"HasLayout", [](EditTextOptions& o) { o.HasLayout = true; }, 0x0320},
        {"WasStatic", [](EditTextOptions& o) { o.WasStatic = true; }, 0x1120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EditTextOptions o;
        c.Set(o);
        TextFieldDef* def = LoadText(DefineEditText(5, o), 5);
        ASSERT_NE(def, nullptr) << Log->All();
        EXPECT_EQ(def->Flags, c.Flags);
        EXPECT_EQ(def->GetId(), 5u);
        EXPECT_EQ(def->GetType(), CharacterDef::TextField);
    }
}

TEST_F(TextFieldDefTest, NoFontFieldsKeepTheDefaults)
{
    TextFieldDef* def = LoadText(DefineEditText(5, {}), 5);
    ASSERT_NE(def, nullptr) << Log->All();
    EXPECT_FLOAT_EQ(def->FontHeight, 1.0f);
    EXPECT_TRUE(def->FontRef.IsNull());
    EXPECT_EQ(def->FontId, 0u);
    EXPECT_EQ(def->Color, 0xFF000000u);
    EXPECT_EQ(def->MaxLength, 0);
    EXPECT_STREQ(def->DefaultText.ToCStr(), "");
    EXPECT_FLOAT_EQ(def->TextRect.x2, 2000.0f);
    EXPECT_FLOAT_EQ(def->TextRect.y2, 400.0f);
}

TEST_F(TextFieldDefTest, ReadsEveryOptionalFieldAndResolvesTheFont)
{
    EditTextOptions o;
    o.XMin = -40;
    o.YMin = -20;
    o.Text = "<b>hi</b>";
    o.Html = true;
    o.Color = 0x80112233;
    o.MaxLength = 12;
    o.FontId = 7;
    o.FontHeight = 360;
    o.HasLayout = true;
    o.Align = 2;
    o.LeftMargin = 0xFFEC;
    o.RightMargin = 40;
    o.Indent = 0xFFEC;
    o.Leading = 0xFFEC;
    o.VariableName = "_root.score";
    const Bytes font = DefineFont2(7, "Sans", {{'A', GlyphOutlineBox(0, -500, 400, 500), 600}}, {}, {});
    TextFieldDef* def = LoadText(Concat({font, DefineEditText(9, o)}), 9);
    ASSERT_NE(def, nullptr) << Log->All();
    EXPECT_FLOAT_EQ(def->TextRect.x1, -40.0f);
    EXPECT_FLOAT_EQ(def->TextRect.y1, -20.0f);
    EXPECT_EQ(def->FontId, 7u);
    Ptr<Resource> f = Ptr<Resource>::Adopt(Def->GetResource(7));
    ASSERT_NE(f.Get(), nullptr);
    EXPECT_EQ(def->FontRef.GetResourcePtr(), f.Get());
    EXPECT_FLOAT_EQ(def->FontHeight, 360.0f);
    EXPECT_EQ(def->Color, 0x80112233u);
    EXPECT_EQ(def->MaxLength, 12);
    EXPECT_EQ(def->Alignment, int32_t(TextFieldDef::Align_Center));
    EXPECT_FLOAT_EQ(def->LeftMargin, 65516.0f);
    EXPECT_FLOAT_EQ(def->RightMargin, 40.0f);
    EXPECT_FLOAT_EQ(def->Indent, -20.0f);
    EXPECT_FLOAT_EQ(def->Leading, -20.0f);
    EXPECT_STREQ(def->VariableName.ToCStr(), "_root.score");
    EXPECT_STREQ(def->DefaultText.ToCStr(), "<b>hi</b>");
    EXPECT_TRUE(def->IsFlag(TextFieldDef::Html));
}

TEST_F(TextFieldDefTest, FontByClassOrByUnknownId)
{
    EditTextOptions byClass;
    byClass.FontClass = "MyFont";
    byClass.FontHeight = 200;
    byClass.Text = "x";
    TextFieldDef* def = LoadText(DefineEditText(3, byClass), 3);
    ASSERT_NE(def, nullptr) << Log->All();
    EXPECT_STREQ(def->FontClass.ToCStr(), "MyFont");
    EXPECT_FLOAT_EQ(def->FontHeight, 200.0f);
    EXPECT_TRUE(def->FontRef.IsNull());
    EXPECT_STREQ(def->DefaultText.ToCStr(), "x");

    EditTextOptions unknown;
    unknown.FontId = 44;
    unknown.FontHeight = 240;
    def = LoadText(DefineEditText(3, unknown), 3);
    ASSERT_NE(def, nullptr) << Log->All();
    EXPECT_EQ(def->FontId, 44u);
    EXPECT_TRUE(def->FontRef.IsNull());
    EXPECT_FLOAT_EQ(def->FontHeight, 240.0f);
}

TEST_F(TextFieldDefTest, AFontIdHidesTheFontClassField)
{
    // Both bits set: no class string is read; the colour follows the font height.
    EditTextOptions o;
    o.FontId = 1;
    o.FontClassBit = true;
    o.FontHeight = 300;
    o.Color = 0xFF00FF00;
    o.VariableName = "v";
    TextFieldDef* def = LoadText(DefineEditText(2, o), 2);
    ASSERT_NE(def, nullptr) << Log->All();
    EXPECT_STREQ(def->FontClass.ToCStr(), "");
    EXPECT_FLOAT_EQ(def->FontHeight, 300.0f);
    EXPECT_EQ(def->Color, 0xFF00FF00u);
    EXPECT_STREQ(def->VariableName.ToCStr(), "v");
}

TEST_F(TextFieldDefTest, ADefinitionInsideASpriteIsNotRegistered)
{
    const Bytes sprite = DefineSprite(20, 1, Concat({DefineEditText(21, {}), ShowFrame(), End()}));
    EXPECT_EQ(LoadText(Concat({sprite, DefineEditText(22, {})}), 21), nullptr);
    ASSERT_NE(Def.Get(), nullptr) << Log->All();
    Ptr<Resource> later = Ptr<Resource>::Adopt(Def->GetResource(22));
    EXPECT_NE(later.Get(), nullptr) << "the tags after the sprite are still read";
}

TEST_F(TextFieldDefTest, ReadabilityMarksOnlyTextFieldDefinitions)
{
    for (uint32_t flashType : {0u, 1u}) {
        SCOPED_TRACE(flashType);
        TextFieldDef* def = LoadText(Concat({DefineEditText(4, {}), CSMTextSettings(4, flashType, 2, 1.5f, -3.0f)}), 4);
        ASSERT_NE(def, nullptr) << Log->All();
        EXPECT_EQ(def->Flags, TextFieldDef::Selectable | TextFieldDef::UseDeviceFont | TextFieldDef::AAReadability);
    }
    // Settings for an id nobody defined, or for a shape, change nothing and the load goes on.
    TextFieldDef* def = LoadText(Concat({CSMTextSettings(99, 1, 1), RectangleShape(6, 2, 100, 100),
                                         CSMTextSettings(6, 1, 1), DefineEditText(4, {})}),
                                 4);
    ASSERT_NE(def, nullptr) << Log->All();
    EXPECT_FALSE(def->IsFlag(TextFieldDef::AAReadability));
}

TEST_F(TextFieldDefTest, AShortTagGivesZeroFields)
{
    // Flags say text, colour, font and layout follow, but the tag ends after the flag bytes.
    BitWriter b;
    b.U16(8);
    b.Rect(0, 100, 0, 100);
    b.U8(0x87); // HasText, HasTextColor, HasMaxLength, HasFont
    b.U8(0x20); // HasLayout
    TextFieldDef* def = LoadText(Concat({Tag(37, b.Data), DefineEditText(9, {})}), 8);
    ASSERT_NE(def, nullptr) << Log->All();
    EXPECT_EQ(def->FontId, 0u);
    EXPECT_FLOAT_EQ(def->FontHeight, 0.0f);
    EXPECT_EQ(def->Color, 0u);
    EXPECT_EQ(def->Alignment, 0);
    EXPECT_STREQ(def->DefaultText.ToCStr(), "");
    Ptr<Resource> next = Ptr<Resource>::Adopt(Def->GetResource(9));
    EXPECT_NE(next.Get(), nullptr);
}

TEST_F(TextFieldDefTest, TheEmptyDefinitionIsBuiltIn)
{
    TextFieldDef* def = LoadText({}, MovieDataDef::kEmptyTextFieldId);
    ASSERT_NE(def, nullptr) << Log->All();
    EXPECT_EQ(def->Flags, 0x0D28);
    EXPECT_EQ(def->Color, 0xFF000000u);
    EXPECT_FLOAT_EQ(def->FontHeight, 240.0f);
    EXPECT_FLOAT_EQ(def->TextRect.x2 - def->TextRect.x1, 0.0f);
    EXPECT_EQ(def->FontId, 0u);
    EXPECT_STREQ(def->VariableName.ToCStr(), "");
}

} // namespace
