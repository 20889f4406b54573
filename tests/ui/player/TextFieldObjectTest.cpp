// Text fields placed on a timeline: the display object each becomes, its document view with the
// definition's text, frame and default formats, the text node that draws it, and fonts that are missing.
#include "FontTagWriter.h"
#include "MovieTestSupport.h"
#include "TextTagWriter.h"

#include "ui/player/Sprite.h"
#include "ui/player/TextField.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/text/DocView.h"
#include "ui/render/text/TreeText.h"

using namespace Vantorium;
using namespace Vantorium::Wqo;
using namespace SwfTest;

TEST_F(MovieTest, TextFieldsArePlacedWithTheirTextAndDrawnByTheirView)
{
    struct Case {
        const char* Name;
        EditTextOptions Options;
        const char* Plain;
        const char* Error; // expected in the log, or null
    };
    EditTextOptions plain;
    plain.Text = "Hello";
    plain.FontId = 7;
    plain.FontHeight = 240;
    plain.Color = 0xFF102030;
    plain.Border = true;
    plain.UseOutlines = true;
    EditTextOptions html = plain;
    html.Text = "<p><b>Hi</b> there</p>";
    html.Html = true;
    html.Border = false;
    // References the parser does not know, and a lone ampersand, stay as written.
    EditTextOptions entities = html;
    entities.Text = "<p>a&bg;b & c&#310;d&#x41;</p>";
    EditTextOptions missing = plain;
    missing.FontId = 99;
    EditTextOptions device = plain; // device text: looked up by name, no handle to the movie's font
    device.UseOutlines = false;
    EditTextOptions empty;
    const Case cases[] = {
        {"plain", plain, "Hello", nullptr},
        {"html", html, "Hi there", nullptr},
        {"html entities", entities, "a&bg;b & c\xC4\xB6" "dA", nullptr},
        {"missing font", missing, "Hello", "Resource for font id = 99 is not found in text field id = 5, def text = 'Hello'"},
        {"device font", device, "Hello", nullptr},
        {"no text", empty, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MoviePtr movie = Play(Concat({DefineFont2(7, "Sans", {{'A', GlyphOutlineBox(0, -500, 400, 500), 600}}, {}, {}),
                                      DefineEditText(5, c.Options), PlaceObject2(1, 5, 100, 40), ShowFrame(), End()}));
        ASSERT_TRUE(movie) << Log->All();
        DisplayObject* object = movie->GetStage()->GetDisplayList().GetAtDepth(1);
        ASSERT_NE(object, nullptr) << "a text field makes a display object";
        EXPECT_EQ(object->GetObjectType(), DisplayObjectBase::Type_TextField);
        EXPECT_EQ(object->GetCharacterDef()->GetType(), CharacterDef::TextField);
        auto* field = static_cast<TextField*>(object);
        Render::Text::DocView* view = field->GetDocView();
        EXPECT_EQ(std::string(view->PlainText().ToCStr()), c.Plain);
        EXPECT_EQ(std::string(field->GetStoredText().ToCStr()), c.Options.Text.value_or(""));
        EXPECT_EQ((field->GetFieldFlags() & TextField::Flag_StoredHtml) != 0, c.Options.Html);
        EXPECT_EQ(view->BorderColor, c.Options.Border ? 0xFF000000u : 0u);

        const Render::Text::TextFormat* format = view->GetDocument()->GetDefaultTextFormat();
        ASSERT_NE(format, nullptr);
        if (c.Options.FontId == 7) {
            EXPECT_STREQ(format->FontName.ToCStr(), "Sans");
            EXPECT_EQ(format->pFontHandle != nullptr, c.Options.UseOutlines);
        }
        if (c.Options.Color) EXPECT_EQ(format->Color, *c.Options.Color);
        if (c.Error) EXPECT_TRUE(Log->Has(c.Error)) << Log->All();

        // The node draws the field's own view; the frame is the tag's rectangle under the placement.
        auto* node = static_cast<const Render::TreeText*>(object->PeekRenderNode());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(movie->GetStage()->GetRenderContainer()->GetChild(0), node);
        EXPECT_EQ(node->GetTextData()->pDocView, view);
        const Render::RectF b = object->GetBounds(object->GetMatrix());
        EXPECT_FLOAT_EQ(b.x1, 100.0f);
        EXPECT_FLOAT_EQ(b.y1, 40.0f);
        EXPECT_FLOAT_EQ(b.x2, 2100.0f);
        EXPECT_FLOAT_EQ(b.y2, 440.0f);
        EXPECT_TRUE(object->PointTestLocal(2000, 400, false));
        EXPECT_FALSE(object->PointTestLocal(2001, 0, false));
        EXPECT_TRUE(movie->Capture());
    }
}

// A host may install no log (the viewer does not): a field whose font id names nothing, or names
// a character that is no font, and an HTML image naming no export are placed all the same, their
// messages dropped.
TEST_F(MovieTest, TextFieldsWithUnresolvedNamesArePlacedWithoutALog)
{
    ASSERT_EQ(Vantorium::Log::GetGlobalLog(), nullptr);
    auto noLog = Ptr<LogState>::Adopt(new LogState(nullptr));
    TheLoader->SetState(StateBag::State_Log, noLog.Get());
    struct Case {
        const char* Name;
        uint16_t FontId;
        const char* Text;
        bool Html;
    };
    const Case cases[] = {
        {"font id not defined", 99, "Hello", false},
        {"font id of a text field", 5, "Hello", false},
        {"image of no export", 7, "<p>a<img src='nothing'>b</p>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EditTextOptions o;
        o.Text = c.Text;
        o.FontId = c.FontId;
        o.FontHeight = 240;
        o.Html = c.Html;
        o.UseOutlines = true;
        MoviePtr movie = Play(Concat({DefineFont2(7, "Sans", {{'A', GlyphOutlineBox(0, -500, 400, 500), 600}}, {}, {}),
                                      DefineEditText(5, o), PlaceObject2(1, 5, 100, 40), ShowFrame(), End()}));
        ASSERT_TRUE(movie);
        DisplayObject* object = movie->GetStage()->GetDisplayList().GetAtDepth(1);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetObjectType(), DisplayObjectBase::Type_TextField);
        EXPECT_TRUE(movie->Capture());
    }
}
